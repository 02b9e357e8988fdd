#pragma once
// Truevision TGA files: colour-mapped (8-bit indices), true colour (15, 16, 24, 32 bits) and grey (8
// bits), uncompressed or run-length coded, with any of the four origins.
#include <cstdint>
#include <span>

#include "platform/imaging/pixel_image.h"

namespace skenvara {

// Decodes to `out` in the layout of pixel_image.h. With options.bits == 8 a colour-mapped file gives its
// indices and palette and a grey file its levels with a grey ramp; a true-colour file gives NotPaletted.
ImagingStatus ReadTga(std::span<const uint8_t> data, PixelImage& out, const ReadOptions& options = {});

// The size from the header alone.
ImagingStatus ReadTgaSize(std::span<const uint8_t> data, ImageSize& size);

}  // namespace skenvara
