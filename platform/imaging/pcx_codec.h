#pragma once
// ZSoft PCX files: 8-bit with the 256-colour palette at the end, 24-bit (three planes; a fourth plane of
// alpha is dropped), and 1-bit with one to four planes (monochrome, or EGA colours from the header).
#include <cstdint>
#include <span>

#include "platform/imaging/pixel_image.h"

namespace skenvara {

// Decodes to `out` in the layout of pixel_image.h. With options.bits == 8 a palette file gives its
// indices and palette; a 24-bit file gives NotPaletted.
ImagingStatus ReadPcx(std::span<const uint8_t> data, PixelImage& out, const ReadOptions& options = {});

// The size from the header alone.
ImagingStatus ReadPcxSize(std::span<const uint8_t> data, ImageSize& size);

}  // namespace skenvara
