/*
 * Checks the bitmap header field by field, then derives the byte offsets of the palette, colour
 * rows and mask rows from the width and height. The total is checked against the span before any
 * pixel is read, and only then are rows copied, top row first, into a new surface.
 */
#include "platform/slot/icon_image.h"

#include <algorithm>
#include <iterator>

#include "platform/imaging/byte_reader.h"

namespace skenvara {

namespace {
constexpr uint32_t kHeaderBytes = 40;
constexpr int32_t kMaxSide = 256;

// Row bytes rounded up to a multiple of 4: width 20 gives (80 + 31) / 32 * 4 = 12 at 4 bits and
// (20 + 31) / 32 * 4 = 4 at 1 bit.
size_t RowBytes(int32_t width, int bits) {
    return (static_cast<size_t>(width) * bits + 31) / 32 * 4;
}
}  // namespace

std::optional<Surface> DecodeIconImage(std::span<const uint8_t> image) {
    imaging_detail::ByteReader r(image);
    const uint32_t header_bytes = r.U32();
    const int32_t width = r.I32(), both_heights = r.I32();
    const uint16_t planes = r.U16(), bits = r.U16();
    const uint32_t compression = r.U32();
    r.Skip(12);  // image size and resolutions: readers ignore them, the sizes below are what counts
    const uint32_t colours_used = r.U32();
    if (r.failed() || header_bytes != kHeaderBytes || width < 1 || width > kMaxSide || both_heights < 2 ||
        both_heights % 2 != 0 || both_heights / 2 > kMaxSide || planes != 1 || bits != 4 ||
        compression != 0 || colours_used > 16)
        return std::nullopt;
    // The stored height counts colour rows and mask rows, so 64 means 32 rows of each.
    const int32_t height = both_heights / 2;
    const uint32_t colours = colours_used == 0 ? 16 : colours_used;
    const size_t colour_row = RowBytes(width, 4), mask_row = RowBytes(width, 1);
    const size_t palette_at = kHeaderBytes, colours_at = palette_at + colours * 4;
    const size_t mask_at = colours_at + colour_row * static_cast<size_t>(height);
    // The mask rows end the image, so this one check bounds every index below; any bytes after
    // them are ignored.
    if (image.size() < mask_at + mask_row * static_cast<size_t>(height)) return std::nullopt;

    Pixel palette[16];
    std::fill(std::begin(palette), std::end(palette), kBlackPixel);  // what an index past the colours reads
    for (uint32_t i = 0; i < colours; ++i) {
        const uint8_t* entry = &image[palette_at + i * 4];  // blue, green, red, unused
        palette[i] = MakePixel(entry[2], entry[1], entry[0]);
    }
    auto surface = Surface::Create(width, height);
    if (!surface) return std::nullopt;
    for (int32_t y = 0; y < height; ++y) {
        // Rows are stored bottom-up, so output row 0 reads the last stored row.
        const size_t stored_row = static_cast<size_t>(height - 1 - y);
        const uint8_t* colour = &image[colours_at + stored_row * colour_row];
        const uint8_t* mask = &image[mask_at + stored_row * mask_row];
        Pixel* out = surface->row(y);
        for (int32_t x = 0; x < width; ++x) {
            const bool clear = (mask[x / 8] >> (7 - x % 8)) & 1;
            // The even pixel of each byte is the high nibble.
            const uint8_t index = (colour[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
            out[x] = clear ? 0 : palette[index];
        }
    }
    return surface;
}

}  // namespace skenvara
