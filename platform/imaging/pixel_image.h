#pragma once
// Pixel buffers of the imaging layer.
//
// Layout, the same for every reader, writer and resizer:
// - rows run top to bottom; each row is `width` pixels, tightly packed (no padding), so the stride of a
//   PixelImage is width * 3 for 24 bits and width for 8 bits;
// - a 24-bit pixel is three bytes in the order blue, green, red (the byte order of a Windows DIB);
// - an 8-bit pixel is an index into a 256-entry palette of blue, green, red, reserved entries. Entries at
//   and beyond palette_size are black, so any index is safe to look up.
// Alpha channels are dropped when decoding (the colour under a transparent pixel is kept as stored).
// Views (PixelView) may carry a larger stride, for pixels that live in someone else's buffer. A view may
// also hold 32-bit pixels: four bytes blue, green, red and one unused (a little-endian 0x00RRGGBB word),
// as screen pictures arrive. Only the JPEG writer reads those; every other consumer refuses them, so a
// picture in that form is encoded where it lies instead of being copied to 24 bits first.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imaging/imaging_error.h"
#include "platform/sync/cancel_check.h"

namespace skenvara {

struct PaletteEntry {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};
static_assert(sizeof(PaletteEntry) == 4);

using Palette = std::array<PaletteEntry, 256>;

// Decoders refuse images beyond these sizes before allocating anything.
constexpr int kMaxImageSide = 16384;
constexpr uint64_t kMaxImagePixels = uint64_t(256) << 20;  // 256 megapixels

struct ReadOptions {
    int bits = 24;  // 24, or 8 for palette (or grey) images; 8 from a true-colour image is NotPaletted
    // Limits of the image's own size, as its header gives it.
    int max_side = kMaxImageSide;
    uint64_t max_pixels = kMaxImagePixels;
    // The most pixels the read may return (and, for JPEG, four bytes each of working memory). Only JPEG
    // returns fewer pixels than its own size, so for the other formats this is one more limit of the
    // header's size; a JPEG beyond it is decoded at a smaller scale when a cover size allows one.
    uint64_t max_decoded_pixels = kMaxImagePixels;
    // The pixels will be shown no larger than this (0: at their own size on that side). A reader that can
    // decode at a reduced scale (JPEG) may return the smallest scale that still covers it on both sides,
    // or a smaller one when that one passes max_decoded_pixels; the others return the image's own size.
    int cover_width = 0;
    int cover_height = 0;
    // Asked between rows (and between a JPEG's scans): when it says stop, the read fails with Cancelled.
    CancelCheck cancel = {};
};

struct ImageSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// A read-only look at pixels in the layout above, with its own stride.
struct PixelView {
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bits = 24;  // 8, 24, or 32 (blue, green, red, unused) for the consumers that say so
    size_t stride = 0;
    const PaletteEntry* palette = nullptr;  // 256 entries, for 8 bits; null means a grey ramp
    int palette_size = 0;

    const uint8_t* Row(int y) const { return pixels + size_t(y) * stride; }
};

struct PixelImage {
    int width = 0;
    int height = 0;
    int bits = 24;
    std::vector<uint8_t> pixels;
    Palette palette{};
    int palette_size = 0;  // entries that the file gave (8 bits only)

    int BytesPerPixel() const { return bits / 8; }
    size_t Stride() const { return size_t(width) * size_t(BytesPerPixel()); }
    bool empty() const { return pixels.empty(); }
    uint8_t* Row(int y) { return pixels.data() + size_t(y) * Stride(); }
    const uint8_t* Row(int y) const { return pixels.data() + size_t(y) * Stride(); }
    PixelView View() const {
        return {pixels.data(), width, height, bits, Stride(), bits == 8 ? palette.data() : nullptr,
                palette_size};
    }
};

// Checks an image's own width and height against the options' limits (names the format in the error
// text).
ImagingStatus CheckImageSize(int64_t width, int64_t height, const ReadOptions& options, const char* format);
// Checks the size of the pixels a read is about to return against max_decoded_pixels (TooLarge).
ImagingStatus CheckDecodedSize(int64_t width, int64_t height, const ReadOptions& options, const char* format);
// Cancelled when the options' cancel check says stop.
ImagingStatus CheckCancel(const CancelCheck& cancel, const char* format);

// Sizes `image` for width x height at `bits` (8 or 24), zero-filled; OutOfMemory when that fails. The size
// must have passed CheckImageSize.
ImagingStatus AllocatePixels(PixelImage& image, int width, int height, int bits);

// The largest pixel buffer that AllocatePixels made on this thread since the last reset, in bytes: what a
// decoder committed to before it could know whether the data holds those pixels.
uint64_t LargestPixelAllocation();
void ResetLargestPixelAllocation();

// Turns an 8-bit image into 24 bits through its palette (a 24-bit image is left as it is).
ImagingStatus ExpandTo24Bits(PixelImage& image, const CancelCheck& cancel = {});

// A grey ramp: entry i is (i, i, i).
Palette GreyPalette();

// Checks that a view is well formed (non-null pixels, positive size, 8 or 24 bits, stride large enough).
ImagingStatus CheckView(const PixelView& view, const char* operation);

// The same, and also takes 32-bit blue-green-red-unused pixels: for the JPEG writer alone.
ImagingStatus CheckViewOrBgrx(const PixelView& view, const char* operation);

}  // namespace skenvara
