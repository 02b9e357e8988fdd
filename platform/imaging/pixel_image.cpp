/*
 * Size checks, pixel allocation and palette helpers that the readers share. A reader checks the
 * header's size with CheckImageSize and the size it will return with CheckDecodedSize before
 * calling AllocatePixels. AllocatePixels also records, for each thread, the largest byte count
 * asked for. View checks go through CheckViewOf, whose two wrappers differ only in accepting
 * 32-bit pixels.
 */
#include "platform/imaging/pixel_image.h"

#include <new>
#include <string>
#include <utility>

namespace skenvara {

ImagingStatus CheckImageSize(int64_t width, int64_t height, const ReadOptions& options, const char* format) {
    // A width or height of zero or less is a BadHeader and is refused before the limits are
    // tested. The product is taken in 64 bits, so 16384 x 16384 cannot overflow.
    if (width <= 0 || height <= 0)
        return ImagingFail(ImagingError::BadHeader, std::string(format) + ": image has no pixels (" +
                                                        std::to_string(width) + "x" + std::to_string(height) +
                                                        ")");
    if (width > options.max_side || height > options.max_side ||
        uint64_t(width) * uint64_t(height) > options.max_pixels)
        return ImagingFail(ImagingError::TooLarge, std::string(format) + ": image of " +
                                                       std::to_string(width) + "x" + std::to_string(height) +
                                                       " is too large");
    return {};
}

ImagingStatus CheckDecodedSize(int64_t width, int64_t height, const ReadOptions& options,
                               const char* format) {
    // Sizes of zero or less pass here; CheckImageSize refuses them.
    if (width > 0 && height > 0 && uint64_t(width) * uint64_t(height) > options.max_decoded_pixels)
        return ImagingFail(ImagingError::TooLarge, std::string(format) + ": " + std::to_string(width) + "x" +
                                                       std::to_string(height) +
                                                       " pixels are more than may be decoded at once");
    return {};
}

ImagingStatus CheckCancel(const CancelCheck& cancel, const char* format) {
    if (Cancelled(cancel)) return ImagingFail(ImagingError::Cancelled, std::string(format) + ": stopped");
    return {};
}

namespace {
// thread_local, so decodes on other threads neither raise nor reset this thread's figure.
thread_local uint64_t g_largest_allocation = 0;
}

uint64_t LargestPixelAllocation() {
    return g_largest_allocation;
}
void ResetLargestPixelAllocation() {
    g_largest_allocation = 0;
}

ImagingStatus AllocatePixels(PixelImage& image, int width, int height, int bits) {
    // Recorded before the allocation is tried, so a request that fails still counts. bits / 8 is 1
    // for 8 bits and 3 for 24.
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(bits / 8);
    if (bytes > g_largest_allocation) g_largest_allocation = bytes;
    image.width = width;
    image.height = height;
    image.bits = bits;
    image.palette = Palette{};
    image.palette_size = 0;
    try {
        image.pixels.assign(size_t(width) * size_t(height) * size_t(bits / 8), 0);
    } catch (const std::bad_alloc&) {
        // After a failure the image is reset to empty, so no width or height is left without
        // pixels.
        image = PixelImage{};
        return ImagingFail(ImagingError::OutOfMemory, "out of memory for " + std::to_string(width) + "x" +
                                                          std::to_string(height) + " pixels");
    }
    return {};
}

ImagingStatus ExpandTo24Bits(PixelImage& image, const CancelCheck& cancel) {
    if (image.bits != 8) return {};
    PixelImage wide;
    // The 8-bit image stays untouched until the end. On OutOfMemory or Cancelled the caller still
    // holds it.
    if (auto status = AllocatePixels(wide, image.width, image.height, 24); !status) return status;
    for (int y = 0; y < image.height; ++y) {
        if (auto status = CheckCancel(cancel, "palette expansion"); !status) return status;
        const uint8_t* src = image.Row(y);
        uint8_t* dst = wide.Row(y);
        for (int x = 0; x < image.width; ++x, dst += 3) {
            // The palette always has 256 entries, so every byte value indexes a real entry.
            const PaletteEntry& e = image.palette[src[x]];
            dst[0] = e.blue;
            dst[1] = e.green;
            dst[2] = e.red;
        }
    }
    image = std::move(wide);
    return {};
}

Palette GreyPalette() {
    Palette p;
    for (int i = 0; i < 256; ++i) p[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    return p;
}

namespace {

ImagingStatus CheckViewOf(const PixelView& view, const char* operation, bool bgrx_too) {
    if (view.pixels == nullptr || view.width <= 0 || view.height <= 0)
        return ImagingFail(ImagingError::InvalidArgument, std::string(operation) + ": no pixels");
    if (view.bits != 8 && view.bits != 24 && !(bgrx_too && view.bits == 32))
        return ImagingFail(ImagingError::InvalidArgument,
                           std::string(operation) + ": " + std::to_string(view.bits) + " bits per pixel");
    // The stride must cover one row's bytes: width 100 at 24 bits needs at least 300. Views carry
    // no options, so the fixed side limit applies.
    if (view.width > kMaxImageSide || view.height > kMaxImageSide ||
        view.stride < size_t(view.width) * size_t(view.bits / 8))
        return ImagingFail(ImagingError::InvalidArgument, std::string(operation) + ": bad size or stride");
    return {};
}

}  // namespace

ImagingStatus CheckView(const PixelView& view, const char* operation) {
    return CheckViewOf(view, operation, false);
}

ImagingStatus CheckViewOrBgrx(const PixelView& view, const char* operation) {
    return CheckViewOf(view, operation, true);
}

}  // namespace skenvara
