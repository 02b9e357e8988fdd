#pragma once
// Windows and OS/2 bitmap files: reading 1, 4, 8, 16, 24 and 32 bits a pixel (uncompressed, RLE4, RLE8 and
// bit fields; bottom-up and top-down), and writing 8-bit (with palette) and 24-bit files.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/imaging/pixel_image.h"

namespace skenvara {

// Decodes to `out` in the layout of pixel_image.h. With options.bits == 8 a file of 1, 4 or 8 bits gives
// its indices and palette; a deeper file gives NotPaletted.
ImagingStatus ReadBmp(std::span<const uint8_t> data, PixelImage& out, const ReadOptions& options = {});

// The size from the headers alone.
ImagingStatus ReadBmpSize(std::span<const uint8_t> data, ImageSize& size);

// Encodes an 8-bit view (its palette, or a grey ramp, as 256 entries) or a 24-bit view as a bottom-up
// uncompressed bitmap file.
ImagingStatus EncodeBmp(const PixelView& image, std::vector<uint8_t>& out);

}  // namespace skenvara
