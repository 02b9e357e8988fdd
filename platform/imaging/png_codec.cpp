#include "platform/imaging/png_codec.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace skenvara {
namespace {

// Ancillary chunks (text, ICC profiles) are never needed; this caps what libpng may inflate for one.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

// The most that deflate can expand: a 258-byte match costs at least two bits.
constexpr uint64_t kMaxDeflateRatio = 1032;

// Bits a pixel takes in the compressed stream, from IHDR's bit depth and colour type (the least when the
// header is damaged: libpng refuses it later).
uint64_t BitsPerPixel(uint8_t bit_depth, uint8_t colour_type) {
    const int channels = colour_type == 2 ? 3 : colour_type == 4 ? 2 : colour_type == 6 ? 4 : 1;
    return uint64_t(std::max<int>(bit_depth, 1)) * uint64_t(channels);
}

struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool truncated = false;
    const CancelCheck* cancel = nullptr;
    bool cancelled = false;
    char message[200] = {};
    // What the header said, and what the transforms make of it.
    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, color_type = 0;
    size_t row_bytes = 0;
    int channels = 0;
    int out_depth = 0;

    ~Reader() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// libpng's callbacks. The error callback must not return; it jumps to the setjmp of the small function
// that called into the library, where nothing has a destructor.
void OnRead(png_structp png, png_bytep out, size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (r->size - r->pos < n) {
        r->truncated = true;
        png_error(png, "file ends early");
    }
    std::memcpy(out, r->data + r->pos, n);
    r->pos += n;
}

void OnError(png_structp png, png_const_charp message) {
    auto* r = static_cast<Reader*>(png_get_error_ptr(png));
    std::snprintf(r->message, sizeof r->message, "%s", message ? message : "error");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Called after each row of each pass.
void OnRow(png_structp png, png_uint_32, int) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (r->cancel && Cancelled(*r->cancel)) {
        r->cancelled = true;
        png_error(png, "stopped");
    }
}

// Reads the header and sets the transforms for 24-bit BGR (or 8-bit indices / grey levels).
bool ReadHeader(Reader& r, int max_side, bool eight_bits) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_read_fn(r.png, &r, OnRead);
    png_set_user_limits(r.png, png_uint_32(max_side), png_uint_32(max_side));
    png_set_chunk_malloc_max(r.png, kMaxChunkBytes);
    png_read_info(r.png, r.info);
    r.width = png_get_image_width(r.png, r.info);
    r.height = png_get_image_height(r.png, r.info);
    r.bit_depth = png_get_bit_depth(r.png, r.info);
    r.color_type = png_get_color_type(r.png, r.info);
    const bool palette = r.color_type == PNG_COLOR_TYPE_PALETTE;
    const bool grey = (r.color_type & PNG_COLOR_MASK_COLOR) == 0;
    if (eight_bits && !palette && !grey) return true;  // the caller refuses it
    if (r.bit_depth == 16) png_set_scale_16(r.png);
    if ((r.color_type & PNG_COLOR_MASK_ALPHA) || png_get_valid(r.png, r.info, PNG_INFO_tRNS))
        png_set_strip_alpha(r.png);
    if (eight_bits) {
        if (palette)
            png_set_packing(r.png);
        else
            png_set_expand_gray_1_2_4_to_8(r.png);
    } else {
        if (palette) png_set_palette_to_rgb(r.png);
        if (grey) {
            png_set_expand_gray_1_2_4_to_8(r.png);
            png_set_gray_to_rgb(r.png);
        }
        png_set_bgr(r.png);
    }
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    r.row_bytes = png_get_rowbytes(r.png, r.info);
    r.channels = png_get_channels(r.png, r.info);
    r.out_depth = png_get_bit_depth(r.png, r.info);
    return true;
}

bool ReadRows(Reader& r, png_bytepp rows) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_read_status_fn(r.png, OnRow);
    png_read_image(r.png, rows);
    // The chunks after the image data are not needed; a file cut after its last pixel still reads.
    return true;
}

ImagingStatus FailFrom(const Reader& r) {
    if (r.cancelled) return ImagingFail(ImagingError::Cancelled, "PNG: stopped");
    if (r.truncated) return ImagingFail(ImagingError::Truncated, "PNG: file ends early");
    return ImagingFail(ImagingError::CodecFailure, std::string("PNG: ") + r.message);
}

ImagingStatus Open(Reader& r, std::span<const uint8_t> data, const ReadOptions& options) {
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0)
        return ImagingFail(data.size() < 8 ? ImagingError::Truncated : ImagingError::UnknownFormat,
                           "PNG: no PNG signature");
    // The size first, from IHDR (which must come first), so that an oversized image is named as such
    // rather than by libpng's own limit message.
    if (data.size() >= 26 && std::memcmp(data.data() + 12, "IHDR", 4) == 0) {
        auto be32 = [&](size_t at) {
            return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
                   data[at + 3];
        };
        const uint32_t width = be32(16), height = be32(20);
        if (width != 0 && height != 0) {
            if (auto status = CheckImageSize(width, height, options, "PNG"); !status) return status;
            if (auto status = CheckDecodedSize(width, height, options, "PNG"); !status) return status;
            // Deflate expands at most about 1032:1, so a file this short cannot hold the pixels it claims:
            // refuse before a buffer of their size is made.
            const uint64_t bits = uint64_t(width) * height * BitsPerPixel(data[24], data[25]);
            if (uint64_t(data.size()) * kMaxDeflateRatio < bits / 8)
                return ImagingFail(ImagingError::Truncated, "PNG: file too short for " +
                                                                std::to_string(width) + "x" +
                                                                std::to_string(height) + " pixels");
        }
    }
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, OnError, OnWarning);
    if (r.png) r.info = png_create_info_struct(r.png);
    if (!r.png || !r.info) return ImagingFail(ImagingError::OutOfMemory, "PNG: out of memory");
    r.data = data.data();
    r.size = data.size();
    return {};
}

}  // namespace

ImagingStatus ReadPngSize(std::span<const uint8_t> data, ImageSize& size) {
    size = {};
    Reader r;
    if (auto status = Open(r, data, ReadOptions{}); !status) return status;
    if (!ReadHeader(r, kMaxImageSide, false)) return FailFrom(r);
    if (auto status = CheckImageSize(r.width, r.height, ReadOptions{}, "PNG"); !status) return status;
    size = {int(r.width), int(r.height)};
    return {};
}

ImagingStatus ReadPng(std::span<const uint8_t> data, PixelImage& out, const ReadOptions& options) {
    out = PixelImage{};
    if (options.bits != 8 && options.bits != 24)
        return ImagingFail(ImagingError::InvalidArgument,
                           "PNG: cannot read to " + std::to_string(options.bits) + " bits");
    const bool eight = options.bits == 8;
    Reader r;
    if (auto status = Open(r, data, options); !status) return status;
    if (!ReadHeader(r, options.max_side, eight)) return FailFrom(r);
    if (auto status = CheckImageSize(r.width, r.height, options, "PNG"); !status) return status;
    if (auto status = CheckDecodedSize(r.width, r.height, options, "PNG"); !status) return status;
    const bool palette = r.color_type == PNG_COLOR_TYPE_PALETTE;
    if (eight && !palette && (r.color_type & PNG_COLOR_MASK_COLOR))
        return ImagingFail(ImagingError::NotPaletted, "PNG: true-colour image has no 256-colour palette");
    const int bytes = eight ? 1 : 3;
    if (r.out_depth != 8 || r.channels != bytes || r.row_bytes != size_t(r.width) * size_t(bytes))
        return ImagingFail(ImagingError::Unsupported, "PNG: unexpected row layout after conversion");

    PixelImage image;
    if (auto status = AllocatePixels(image, int(r.width), int(r.height), options.bits); !status)
        return status;
    std::vector<png_bytep> rows;
    try {
        rows.resize(r.height);
    } catch (const std::bad_alloc&) {
        return ImagingFail(ImagingError::OutOfMemory, "PNG: out of memory");
    }
    for (int y = 0; y < image.height; ++y) rows[size_t(y)] = image.Row(y);
    r.cancel = &options.cancel;
    if (!ReadRows(r, rows.data())) return FailFrom(r);

    if (eight && palette) {
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(r.png, r.info, &entries, &count) == PNG_INFO_PLTE && entries) {
            if (count > 256) count = 256;
            for (int i = 0; i < count; ++i)
                image.palette[i] = {entries[i].blue, entries[i].green, entries[i].red, 0};
            image.palette_size = count;
        }
    } else if (eight) {
        image.palette = GreyPalette();
        image.palette_size = 256;
    }
    out = std::move(image);
    return {};
}

}  // namespace skenvara
