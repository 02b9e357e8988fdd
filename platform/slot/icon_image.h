#pragma once
// The pixels of one 16-colour icon image as a slot carries it (and as an icon file holds it): a 40-byte
// bitmap header whose height counts the colour rows and the mask rows, a palette, 4-bit colours and a
// 1-bit mask, both bottom-up with rows padded to 4 bytes. The windows and the desktop entry show it.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/canvas/surface.h"

namespace skenvara {

// The image top row first; a pixel whose mask bit is set is transparent (0), every other pixel is its
// palette colour, opaque. nullopt unless the header is a 40-byte one of 1 to 256 pixels a side, one
// plane, 4 bits, uncompressed, at most 16 colours, and the bytes hold the palette, colours and mask.
std::optional<Surface> DecodeIconImage(std::span<const uint8_t> image);

}  // namespace skenvara
