#pragma once
// JPEG through libjpeg-turbo. The library's errors end the one call with an error status (never exit());
// a file that ends early is an error, not a half-grey picture.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/imaging/pixel_image.h"

namespace skenvara {

// Decodes to `out` in the layout of pixel_image.h. Grey, YCbCr, RGB and (Adobe) CMYK files are read; with
// options.bits == 8 only a grey file can be given (with a grey ramp as palette), others give NotPaletted.
// With a cover size in the options the pixels may come at a scale of n/8 (see ReadOptions).
ImagingStatus ReadJpeg(std::span<const uint8_t> data, PixelImage& out, const ReadOptions& options = {});

// The size from the headers alone.
ImagingStatus ReadJpegSize(std::span<const uint8_t> data, ImageSize& size);

struct JpegWriteOptions {
    int quality = 90;          // 0..100
    bool progressive = false;  // progressive scans (smaller files, same pixels)
};

// Encodes a 24-bit or 32-bit (blue, green, red, unused) view, or an 8-bit view through its palette, as a
// JFIF file with no density. The same pixels give the same file at 24 and at 32 bits.
ImagingStatus EncodeJpeg(const PixelView& image, const JpegWriteOptions& options, std::vector<uint8_t>& out);

}  // namespace skenvara
