/*
 * Decodes Windows and OS/2 bitmap files into PixelImage and writes them back. ParseHeader turns
 * the file and info headers into a BmpHeader (size, row order, depth, compression, channel masks,
 * palette placement and pixel offset) and checks every offset it keeps against the data size.
 * ReadBmp then checks the image size limits and that the pixel bytes are present before
 * allocating, reads the palette, and hands the rows to DecodeRle or DecodeUncompressed, which
 * index the span through those checked offsets. ReadBmpSize stops after the header and size
 * checks, and EncodeBmp writes an uncompressed bottom-up file with a 40-byte info header.
 */
#include "platform/imaging/bmp_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string>

#include "platform/imaging/byte_reader.h"

namespace skenvara {
namespace {

using imaging_detail::ByteReader;

// Compression codes as the info header stores them; ParseHeader accepts the first four and code 6,
// rejects JPEG and PNG, and treats any other value as a bad header.
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5, kAlphaBitFields = 6;
// "BM", the file size, two reserved words and the pixel offset: 2 + 4 + 4 + 4 bytes.
constexpr size_t kFileHeaderSize = 14;

ImagingStatus Fail(ImagingError code, const std::string& what) {
    return ImagingFail(code, "BMP: " + what);
}

// palette_entry_size is 3 for 12-byte core headers and 4 otherwise; palette_count stays 0 for
// images of more than 8 bits.
struct BmpHeader {
    size_t pixel_offset = 0;
    int64_t width = 0;
    int64_t height = 0;  // always positive; top_down says the row order
    bool top_down = false;
    int bpp = 0;
    uint32_t compression = kRgb;
    uint32_t masks[3] = {0, 0, 0};  // red, green, blue for 16 and 32 bits
    size_t palette_offset = 0;
    int palette_entry_size = 4;
    int palette_count = 0;
};

ImagingStatus ParseHeader(std::span<const uint8_t> data, BmpHeader& h) {
    ByteReader r(data);
    // When the first read fails, the || skips the second, and failed() tells an empty file from a
    // wrong signature.
    if (r.U8() != 'B' || r.U8() != 'M') {
        if (r.failed()) return Fail(ImagingError::Truncated, "file ends in the file header");
        return Fail(ImagingError::UnknownFormat, "not a bitmap file");
    }
    r.Skip(8);  // file size and reserved words: often wrong, never needed
    uint32_t pixel_offset = r.U32();
    uint32_t info_size = r.U32();
    if (r.failed()) return Fail(ImagingError::Truncated, "file ends in the file header");
    if (info_size < 12)
        return Fail(ImagingError::BadHeader, "info header of " + std::to_string(info_size) + " bytes");
    // The 18 bytes read so far succeeded, so data.size() - 14 cannot wrap.
    if (info_size > data.size() - kFileHeaderSize)
        return Fail(ImagingError::Truncated, "file ends in the info header");

    const bool core = info_size == 12;
    // OS/2 2.x headers number their compressions differently; only the common ones mean the same.
    const bool os2 = info_size == 16 || info_size == 64;
    uint32_t colors_used = 0;
    if (core) {
        // Core headers store width and height as unsigned 16-bit values, so these files are always
        // bottom-up.
        h.width = r.U16();
        h.height = r.U16();
        r.U16();  // planes
        h.bpp = r.U16();
        h.palette_entry_size = 3;
    } else {
        h.width = r.I32();
        int64_t height = r.I32();
        r.U16();  // planes: written as 1, ignored like everyone does
        h.bpp = r.U16();
        // Shorter headers keep compression at kRgb, so a 16-byte OS/2 header is read as
        // uncompressed.
        if (info_size >= 20) h.compression = r.U32();
        if (info_size >= 36) {
            r.Skip(12);  // image size, resolution
            // Offset 32 of the info header; 0 means the full palette for the depth.
            colors_used = r.U32();
        }
        h.top_down = height < 0;
        // The height is read into int64_t, so negating INT32_MIN cannot overflow.
        h.height = height < 0 ? -height : height;
    }
    if (r.failed()) return Fail(ImagingError::Truncated, "file ends in the info header");
    if (h.width <= 0 || h.height <= 0)
        return Fail(ImagingError::BadHeader,
                    "size " + std::to_string(h.width) + "x" + std::to_string(h.height));

    size_t after_info = kFileHeaderSize + info_size;
    switch (h.compression) {
        case kRgb:
            if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 16 && h.bpp != 24 && h.bpp != 32)
                return Fail(ImagingError::BadHeader, std::to_string(h.bpp) + " bits per pixel");
            break;
        case kRle8:
        case kRle4:
            if (h.bpp != (h.compression == kRle8 ? 8 : 4))
                return Fail(ImagingError::BadHeader,
                            "run-length coding at " + std::to_string(h.bpp) + " bits");
            // DecodeRle fills rows from the bottom only, so top-down run-length files are refused.
            if (h.top_down) return Fail(ImagingError::BadHeader, "top-down rows with run-length coding");
            break;
        case kBitFields:
        case kAlphaBitFields:
            if (os2) return Fail(ImagingError::Unsupported, "OS/2 Huffman or RLE24 coding");
            if (h.bpp != 16 && h.bpp != 32)
                return Fail(ImagingError::BadHeader, "bit fields at " + std::to_string(h.bpp) + " bits");
            {
                // Version 3 headers keep the masks after the header; later versions inside it.
                ByteReader m(data, kFileHeaderSize + 40);
                for (uint32_t& mask : h.masks) mask = m.U32();
                if (m.failed()) return Fail(ImagingError::Truncated, "file ends in the colour masks");
                // Masks stored after the header push the palette and pixels back; a 40-byte header
                // with code 3 puts them at 14 + 40 + 12 = 66.
                if (info_size < 52) after_info += h.compression == kAlphaBitFields ? 16 : 12;
            }
            break;
        case kJpeg:
        case kPng:
            return Fail(ImagingError::Unsupported, "embedded JPEG or PNG data");
        default:
            return Fail(ImagingError::BadHeader, "compression " + std::to_string(h.compression));
    }
    // Uncompressed 16- and 32-bit files get the default 5-5-5 and 8-8-8 masks in place of any
    // values read.
    if (h.compression == kRgb && h.bpp == 16) {
        h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
    } else if (h.compression == kRgb && h.bpp == 32) {
        h.masks[0] = 0xFF0000, h.masks[1] = 0x00FF00, h.masks[2] = 0x0000FF;
    }
    if (after_info > data.size()) return Fail(ImagingError::Truncated, "file ends in the colour masks");

    h.palette_offset = after_info;
    if (h.bpp <= 8) {
        int max_colors = 1 << h.bpp;
        // A count of 0, or one above 1 << bpp, means the full palette; at 4 bits that is 16
        // entries.
        int count = colors_used == 0 || colors_used > uint32_t(max_colors) ? max_colors : int(colors_used);
        // A palette may not overlap the pixels; writers that claim more entries than they store exist.
        if (pixel_offset >= after_info && pixel_offset <= data.size()) {
            size_t room = (pixel_offset - after_info) / size_t(h.palette_entry_size);
            count = int(std::min<size_t>(size_t(count), room));
        }
        if (count == 0) return Fail(ImagingError::BadHeader, "palette image without palette");
        // after_info is at most data.size() here, so the subtraction cannot wrap.
        if (size_t(count) * size_t(h.palette_entry_size) > data.size() - after_info)
            return Fail(ImagingError::Truncated, "file ends in the palette");
        h.palette_count = count;
    }
    size_t header_end = after_info + size_t(h.palette_count) * size_t(h.palette_entry_size);
    // With no offset given, the pixels are taken to start right after the palette.
    if (pixel_offset == 0) pixel_offset = uint32_t(header_end);  // some writers leave it out
    if (pixel_offset < kFileHeaderSize + info_size)
        return Fail(ImagingError::BadHeader,
                    "pixel offset " + std::to_string(pixel_offset) + " inside the header");
    if (pixel_offset > data.size()) return Fail(ImagingError::Truncated, "file ends before the pixels");
    h.pixel_offset = pixel_offset;
    return {};
}

// Copies the first three stored bytes of each entry (blue, green, red in file order) and drops the
// fourth; ParseHeader has already checked that all entries lie inside the data.
void ReadPalette(std::span<const uint8_t> data, const BmpHeader& h, PixelImage& image) {
    const uint8_t* p = data.data() + h.palette_offset;
    for (int i = 0; i < h.palette_count; ++i, p += h.palette_entry_size)
        image.palette[i] = {p[0], p[1], p[2], 0};
    image.palette_size = h.palette_count;
}

// One channel of a bit-field pixel scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    // A zero mask leaves max at 0, so Get returns 0 for that channel.
    explicit Channel(uint32_t m) : mask(m) {
        if (m == 0) return;
        shift = std::countr_zero(m);
        max = m >> shift;
    }
    uint8_t Get(uint32_t px) const {
        if (max == 0) return 0;
        uint32_t v = (px & mask) >> shift;
        // Rounds to the nearest of 0..255: a 5-bit mask 0x7C00 gives shift 10 and max 31, so a
        // value of 16 becomes (16 * 255 + 15) / 31 = 132 and 31 becomes 255.
        return uint8_t((uint64_t(v) * 255 + max / 2) / max);
    }
};

uint64_t RowStride(const BmpHeader& h) {
    // Rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 * 4 = 12 bytes.
    return (uint64_t(h.width) * uint64_t(h.bpp) + 31) / 32 * 4;
}

// Checked before allocating, so that a short file never costs a large buffer.
ImagingStatus CheckPixelBytes(std::span<const uint8_t> data, const BmpHeader& h) {
    // Run-length data has no size known in advance; DecodeRle checks each read instead.
    if (h.compression == kRle4 || h.compression == kRle8) return {};
    const uint64_t last_row = (uint64_t(h.width) * uint64_t(h.bpp) + 7) / 8;  // its padding may be left out
    // Width 3 at 24 bits with height 2 needs 12 + 9 = 21 bytes after the pixel offset; height is
    // at least 1, so height - 1 cannot go negative.
    if (RowStride(h) * uint64_t(h.height - 1) + last_row > data.size() - h.pixel_offset)
        return Fail(ImagingError::Truncated, "file ends in the pixels");
    return {};
}

// Relies on CheckPixelBytes: no row read here goes past the last row's unpadded bytes.
ImagingStatus DecodeUncompressed(std::span<const uint8_t> data, const BmpHeader& h, PixelImage& image,
                                 const CancelCheck& cancel) {
    const int width = int(h.width), height = int(h.height);
    const uint64_t stride = RowStride(h);

    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);
    for (int file_row = 0; file_row < height; ++file_row) {
        if (auto status = CheckCancel(cancel, "BMP"); !status) return status;
        const uint8_t* src = data.data() + h.pixel_offset + size_t(file_row) * stride;
        // A bottom-up file stores the image's last row first.
        uint8_t* dst = image.Row(h.top_down ? file_row : height - 1 - file_row);
        switch (h.bpp) {
            case 1:
                // At 1 and 4 bits the leftmost pixel is in the most significant bits of each byte.
                for (int x = 0; x < width; ++x) dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
                break;
            case 4:
                for (int x = 0; x < width; ++x) dst[x] = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
                break;
            case 8:
                std::memcpy(dst, src, size_t(width));
                break;
            case 24:
                // The stored blue, green, red byte order is kept, as the 16- and 32-bit paths
                // write blue first too.
                std::memcpy(dst, src, size_t(width) * 3);
                break;
            case 16:
                for (int x = 0; x < width; ++x, dst += 3) {
                    uint32_t px = uint32_t(src[2 * x] | src[2 * x + 1] << 8);
                    dst[0] = blue.Get(px), dst[1] = green.Get(px), dst[2] = red.Get(px);
                }
                break;
            case 32:
                // Default masks take the byte-copy path and drop the fourth byte; 0xFF00 is the
                // same value as 0x00FF00.
                if (h.masks[0] == 0xFF0000 && h.masks[1] == 0xFF00 && h.masks[2] == 0xFF) {
                    for (int x = 0; x < width; ++x, dst += 3, src += 4)
                        dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
                } else {
                    for (int x = 0; x < width; ++x, dst += 3, src += 4) {
                        uint32_t px = uint32_t(src[0]) | uint32_t(src[1]) << 8 | uint32_t(src[2]) << 16 |
                                      uint32_t(src[3]) << 24;
                        dst[0] = blue.Get(px), dst[1] = green.Get(px), dst[2] = red.Get(px);
                    }
                }
                break;
        }
    }
    return {};
}

// RLE4/RLE8: pairs of (count, index) runs and escapes (end of line, end of bitmap, delta, literal runs).
// Pixels that runs or deltas put outside the image are dropped; pixels never written stay index 0.
ImagingStatus DecodeRle(std::span<const uint8_t> data, const BmpHeader& h, PixelImage& image,
                        const CancelCheck& cancel) {
    const int64_t width = h.width, height = h.height;
    const bool four = h.compression == kRle4;
    const uint8_t* d = data.data();
    size_t p = h.pixel_offset;
    const size_t end = data.size();
    int64_t x = 0, y = 0;  // y counts file rows from the bottom
    // Pixels right of the width are counted but not stored; y is below height whenever put runs,
    // because the loop is left as soon as an end of line or delta takes y to height.
    auto put = [&](uint8_t index) {
        if (x < width) image.Row(int(height - 1 - y))[x] = index;
        ++x;
    };
    // Asked every so many codes rather than per row: deltas and literal runs may fill rows in any order.
    constexpr unsigned kCodesPerCheck = 4096;
    unsigned codes = 0;
    while (y < height) {
        if (++codes % kCodesPerCheck == 0) {
            if (auto status = CheckCancel(cancel, "BMP"); !status) return status;
        }
        // p never passes end: it moves only after these checks, and the literal case clamps its
        // padding.
        if (end - p < 2) return Fail(ImagingError::Truncated, "run-length data ends before the image does");
        uint8_t count = d[p], value = d[p + 1];
        p += 2;
        if (count > 0) {
            // In RLE4 a run alternates the two nibbles: count 5 with value 0x12 gives 1, 2, 1, 2,
            // 1.
            for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        switch (value) {
            case 0:  // end of line
                x = 0;
                ++y;
                break;
            case 1:  // end of bitmap
                return {};
            case 2:  // delta
                if (end - p < 2) return Fail(ImagingError::Truncated, "run-length data ends in a delta");
                x += d[p];
                // A delta moves right and, as y counts from the bottom, up the image; pixels it
                // skips keep index 0.
                y += d[p + 1];
                p += 2;
                break;
            default: {  // literal run, padded to a 16-bit boundary
                // RLE4 packs two pixels a byte: 3 pixels take 2 bytes, while in RLE8 3 pixels take
                // 3 bytes padded to 4.
                size_t bytes = four ? (size_t(value) + 1) / 2 : value;
                size_t padded = (bytes + 1) & ~size_t(1);
                if (end - p < bytes)
                    return Fail(ImagingError::Truncated, "run-length data ends in a literal run");
                for (int i = 0; i < value; ++i)
                    put(four ? ((i & 1) ? d[p + i / 2] & 0x0F : d[p + i / 2] >> 4) : d[p + i]);
                // A missing final pad byte is tolerated instead of moving p past the end.
                p += std::min(padded, end - p);
                break;
            }
        }
    }
    // Reaching the top row without an end-of-bitmap code is accepted.
    return {};
}

}  // namespace

ImagingStatus ReadBmpSize(std::span<const uint8_t> data, ImageSize& size) {
    // Cleared first, so a failure leaves a zero size; the limits are those of a default
    // ReadOptions.
    size = {};
    BmpHeader h;
    if (auto status = ParseHeader(data, h); !status) return status;
    if (auto status = CheckImageSize(h.width, h.height, ReadOptions{}, "BMP"); !status) return status;
    size = {int(h.width), int(h.height)};
    return {};
}

ImagingStatus ReadBmp(std::span<const uint8_t> data, PixelImage& out, const ReadOptions& options) {
    // The work happens in a local image that is moved into out only on success, so out stays empty
    // after any failure.
    out = PixelImage{};
    BmpHeader h;
    if (auto status = ParseHeader(data, h); !status) return status;
    if (auto status = CheckImageSize(h.width, h.height, options, "BMP"); !status) return status;
    if (auto status = CheckDecodedSize(h.width, h.height, options, "BMP"); !status) return status;
    const bool indexed = h.bpp <= 8;
    if (options.bits == 8 && !indexed)
        return Fail(ImagingError::NotPaletted,
                    std::to_string(h.bpp) + "-bit image has no 256-colour palette");
    if (options.bits != 8 && options.bits != 24)
        return ImagingFail(ImagingError::InvalidArgument,
                           "BMP: cannot read to " + std::to_string(options.bits) + " bits");

    // Done after the size checks and before AllocatePixels, so a truncated file fails without a
    // large allocation.
    if (auto status = CheckPixelBytes(data, h); !status) return status;

    PixelImage image;
    // Images of 8 bits or fewer decode to palette indices, deeper ones to 24 bits.
    if (auto status = AllocatePixels(image, int(h.width), int(h.height), indexed ? 8 : 24); !status)
        return status;
    if (indexed) ReadPalette(data, h, image);
    ImagingStatus status = h.compression == kRle4 || h.compression == kRle8
                               ? DecodeRle(data, h, image, options.cancel)
                               : DecodeUncompressed(data, h, image, options.cancel);
    if (!status) return status;
    // A 24-bit request passes the decoded image, indexed or not, through ExpandTo24Bits.
    if (options.bits == 24) {
        if (auto expanded = ExpandTo24Bits(image, options.cancel); !expanded) return expanded;
    }
    out = std::move(image);
    return {};
}

ImagingStatus EncodeBmp(const PixelView& image, std::vector<uint8_t>& out) {
    out.clear();
    if (auto status = CheckView(image, "BMP writer"); !status) return status;
    // With CheckView passed first, the depth gives the bytes per pixel.
    const int bytes_per_pixel = image.bits / 8;
    const size_t row_bytes = size_t(image.width) * size_t(bytes_per_pixel);
    // Rows are padded to 4 bytes: width 5 at 24 bits gives 15 bytes and a stride of 16.
    const size_t stride = (row_bytes + 3) & ~size_t(3);
    const size_t palette_bytes = image.bits == 8 ? 256 * 4 : 0;
    // 54 bytes of headers, plus 1024 bytes of palette for an 8-bit view.
    const size_t offset = kFileHeaderSize + 40 + palette_bytes;
    const size_t file_size = offset + stride * size_t(image.height);
    try {
        // The zero fill supplies the row padding and every header field left at 0.
        out.assign(file_size, 0);
    } catch (const std::bad_alloc&) {
        return ImagingFail(ImagingError::OutOfMemory, "BMP writer: out of memory");
    }
    uint8_t* p = out.data();
    auto put16 = [&p](uint32_t v) { *p++ = uint8_t(v), *p++ = uint8_t(v >> 8); };
    auto put32 = [&p](uint32_t v) {
        *p++ = uint8_t(v), *p++ = uint8_t(v >> 8), *p++ = uint8_t(v >> 16), *p++ = uint8_t(v >> 24);
    };
    *p++ = 'B', *p++ = 'M';
    // The file header fields in order: file size, reserved words, pixel offset.
    put32(uint32_t(file_size));
    put32(0);
    put32(uint32_t(offset));
    put32(40);
    put32(uint32_t(image.width));
    put32(uint32_t(image.height));  // positive: bottom-up, the form every reader knows
    put16(1);
    put16(uint32_t(image.bits));
    put32(kRgb);
    put32(uint32_t(stride * size_t(image.height)));
    put32(0), put32(0);  // no resolution
    // Colours used: 256 for 8-bit files, 0 otherwise; the following field, important colours, is
    // 0.
    put32(image.bits == 8 ? 256 : 0);
    put32(0);
    if (image.bits == 8) {
        const Palette grey = GreyPalette();
        // A view without a palette is written with GreyPalette.
        const PaletteEntry* palette = image.palette ? image.palette : grey.data();
        for (int i = 0; i < 256; ++i)
            *p++ = palette[i].blue, *p++ = palette[i].green, *p++ = palette[i].red, *p++ = 0;
    }
    // Rows go out last row first, and advancing by stride leaves the zeroed padding between them.
    for (int y = image.height - 1; y >= 0; --y, p += stride) std::memcpy(p, image.Row(y), row_bytes);
    return {};
}

}  // namespace skenvara
