#pragma once
// PNG through libpng: every colour type and depth, interlaced or not. 16-bit samples are scaled to 8 bits,
// alpha and tRNS transparency are dropped (the stored colour is kept).
#include <cstdint>
#include <span>

#include "platform/imaging/pixel_image.h"

namespace skenvara {

// Decodes to `out` in the layout of pixel_image.h. With options.bits == 8 a palette file gives its indices
// and palette and a grey file its grey levels with a grey ramp; a true-colour file gives NotPaletted.
ImagingStatus ReadPng(std::span<const uint8_t> data, PixelImage& out, const ReadOptions& options = {});

// The size from the header alone.
ImagingStatus ReadPngSize(std::span<const uint8_t> data, ImageSize& size);

}  // namespace skenvara
