#pragma once
// What the user's art must be to replace a slot's part byte for byte: a patched program keeps its length
// and the layout that it reads its logo and icons with.
#include <cstdint>
#include <span>

namespace skenvara {

// A bitmap file of 14 + kSlotLogoBytes bytes: "BM", its pixels right after a 40-byte header and a
// 256-entry palette, 96 x 112 pixels bottom-up, one plane, 8 bits, uncompressed.
bool FitsLogoSlot(std::span<const uint8_t> bitmap_file);

// An icon image of IconImageBytes(side) bytes: a 40-byte header of side x 2*side pixels (colours and
// mask), one plane, 4 bits, uncompressed, at most 16 palette entries.
bool FitsIconSlot(std::span<const uint8_t> icon_image, uint32_t side);

}  // namespace skenvara
