// One libFuzzer entry point per decoder (the reader is chosen when building, by SKENVARA_FUZZ_READER),
// plus one that goes through type detection. Each input is read at 24 and at 8 bits and sized; whatever
// decodes is also resized, so that odd sizes reach the resampler.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/imaging/bmp_codec.h"
#include "platform/imaging/image_io.h"
#include "platform/imaging/image_resize.h"
#include "platform/imaging/jpeg_codec.h"
#include "platform/imaging/pcx_codec.h"
#include "platform/imaging/png_codec.h"
#include "platform/imaging/tga_codec.h"

namespace {

using namespace skenvara;

ImagingStatus Read(std::span<const uint8_t> data, PixelImage& out, const ReadOptions& options) {
    return SKENVARA_FUZZ_READER(data, out, options);
}

ImagingStatus Size(std::span<const uint8_t> data, ImageSize& size) {
    return SKENVARA_FUZZ_SIZE(data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    // Smaller limits than the defaults keep each run fast; the checks are the same code.
    for (int bits : {24, 8}) {
        PixelImage image;
        ImagingStatus status = Read(bytes, image, {.bits = bits, .max_side = 4096, .max_pixels = 4u << 20});
        if (!status) {
            if (!image.empty()) __builtin_trap();
            continue;
        }
        if (image.pixels.size() != size_t(image.width) * size_t(image.height) * size_t(bits / 8))
            __builtin_trap();
        PixelImage small;
        (void)ResizeBilinear(image.View(), image.width / 3 + 1, image.height * 2 % 97 + 1, small);
    }
    // Shown smaller, under a limit of decoded pixels: the scale choice of the readers that scale, and the
    // limit of the others.
    PixelImage scaled;
    const ImagingStatus status = Read(bytes, scaled,
                                      {.max_side = 4096,
                                       .max_pixels = 4u << 20,
                                       .max_decoded_pixels = 1u << 18,
                                       .cover_width = 300,
                                       .cover_height = 200});
    if (status && uint64_t(scaled.width) * uint64_t(scaled.height) > (1u << 18)) __builtin_trap();
    ImageSize image_size;
    (void)Size(bytes, image_size);
    return 0;
}
