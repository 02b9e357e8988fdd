#include "platform/imaging/jpeg_codec.h"

// clang-format off
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace skenvara {
namespace {

// Progressive files may carry any number of scans, each costing a pass over the whole image; real files
// have about ten. Beyond this the file is refused rather than decoded for minutes.
constexpr int kMaxScans = 256;

// libjpeg reports errors through these callbacks; error_exit must not return, so it jumps back to the
// setjmp in the one small function that called into the library. Nothing with a destructor lives in
// those functions, so the jump leaks nothing: the caller destroys the library object afterwards.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int code;
    char message[JMSG_LENGTH_MAX];
    const CancelCheck* cancel;  // asked between rows and scans; null when nothing stops the decoding
};

// Codes of our own beside libjpeg's message codes.
constexpr int kOwnFailure = -1;
constexpr int kStopped = -2;

void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->code = cinfo->err->msg_code;
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
    // A missing end of data is the one warning that means lost pixels; the others (extra bytes between
    // markers and the like) are common in files that display fine.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) OnError(cinfo);
    if (level < 0) cinfo->err->num_warnings++;
}

void OnOutput(j_common_ptr) {}

void InstallErrorManager(ErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    err.pub.output_message = OnOutput;
    err.code = 0;
    err.message[0] = '\0';
    err.cancel = nullptr;
}

// Marks the decoding stopped when the cancel check says so; the caller then leaves the library.
bool StopAsked(ErrorManager& err) {
    if (!err.cancel || !Cancelled(*err.cancel)) return false;
    err.code = kStopped;
    std::snprintf(err.message, sizeof err.message, "stopped");
    return true;
}

// Called for every row of coefficients read; a multi-scan file reads them all (into its whole-image buffer)
// before the first row of pixels comes out.
void OnProgress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (d->input_scan_number > kMaxScans) {
        err->code = kOwnFailure;
        std::snprintf(err->message, sizeof err->message, "more than %d scans", kMaxScans);
        std::longjmp(err->jump, 1);
    }
    if (StopAsked(*err)) std::longjmp(err->jump, 1);
}

ImagingStatus FailFrom(const ErrorManager& err) {
    ImagingError code = ImagingError::CodecFailure;
    if (err.code == kStopped)
        code = ImagingError::Cancelled;
    else if (err.code == JWRN_JPEG_EOF)
        code = ImagingError::Truncated;
    else if (err.code == JERR_IMAGE_TOO_BIG || err.code == JERR_NO_BACKING_STORE)
        code = ImagingError::TooLarge;  // the second: the whole-image buffer passes the memory limit
    else if (err.code == JERR_NO_SOI)
        code = ImagingError::UnknownFormat;
    return ImagingFail(code, std::string("JPEG: ") + err.message);
}

struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
};

// The smallest of libjpeg's scales n/8 whose output still covers cover_width x cover_height; the whole
// size when a side is to be shown at its own length. Scaling in the inverse DCT costs a fraction of a full
// decode and its memory, which a picture shown at screen size never needs. When that scale gives more than
// `max_pixels`, a smaller one that does not (the caller enlarges it a little); without a cover size the
// pixels are shown as they are and the scale stays whole.
void ChooseScale(jpeg_decompress_struct& c, int cover_width, int cover_height, uint64_t max_pixels) {
    if (cover_width <= 0 || cover_height <= 0) return;
    auto side = [](JDIMENSION length, unsigned n) { return (uint64_t(length) * n + 7) / 8; };
    unsigned n = 1;
    while (n < 8 && (side(c.image_width, n) < uint64_t(cover_width) ||
                     side(c.image_height, n) < uint64_t(cover_height)))
        ++n;
    while (n > 1 && side(c.image_width, n) * side(c.image_height, n) > max_pixels) --n;
    if (n < 8) {
        c.scale_num = n;
        c.scale_denom = 8;
    }
}

struct HeaderRequest {
    bool grey_out = false;
    int cover_width = 0;
    int cover_height = 0;
    uint64_t max_pixels = kMaxImagePixels;
};

// Reads the headers and fixes the output colour space (BGR, grey or CMYK for our own conversion) and scale.
// libjpeg's own memory (the whole-image buffer of a progressive file, which does not shrink with the
// scale) is held to four bytes for each pixel that may be returned.
bool DecodeHeader(Decoder& d, const uint8_t* data, size_t size, const HeaderRequest& request) {
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    const uint64_t work_bytes = request.max_pixels * 4;
    d.cinfo.mem->max_memory_to_use =
        long(std::min<uint64_t>(work_bytes, uint64_t(std::numeric_limits<long>::max())));
    d.cinfo.progress = &d.progress;
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d.cinfo, TRUE);
    switch (d.cinfo.jpeg_color_space) {
        case JCS_GRAYSCALE:
            d.cinfo.out_color_space = request.grey_out ? JCS_GRAYSCALE : JCS_EXT_BGR;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            d.cinfo.out_color_space = JCS_CMYK;
            break;
        default:
            d.cinfo.out_color_space = JCS_EXT_BGR;
            break;
    }
    ChooseScale(d.cinfo, request.cover_width, request.cover_height, request.max_pixels);
    jpeg_calc_output_dimensions(&d.cinfo);
    return true;
}

// A memory source never suspends, so a read of no rows means the library is stuck.
bool Stalled(ErrorManager& err) {
    err.code = kOwnFailure;
    std::snprintf(err.message, sizeof err.message, "decoder returned no rows");
    return false;
}

// Decodes every row into `rows`; CMYK rows go through `cmyk_row` (width * 4 bytes) first.
bool DecodePixels(Decoder& d, JSAMPROW* rows, JSAMPROW cmyk_row) {
    if (setjmp(d.err.jump)) return false;
    jpeg_start_decompress(&d.cinfo);
    const JDIMENSION height = d.cinfo.output_height, width = d.cinfo.output_width;
    // Each read gives at most one row of blocks: the cancel check is asked that often.
    if (cmyk_row == nullptr) {
        while (d.cinfo.output_scanline < height) {
            if (StopAsked(d.err)) return false;
            if (jpeg_read_scanlines(&d.cinfo, rows + d.cinfo.output_scanline,
                                    height - d.cinfo.output_scanline) == 0)
                return Stalled(d.err);
        }
    } else {
        // Adobe writes CMYK inverted (0 = full ink); others write it plain.
        const bool inverted = d.cinfo.saw_Adobe_marker;
        while (d.cinfo.output_scanline < height) {
            if (StopAsked(d.err)) return false;
            JSAMPROW dst = rows[d.cinfo.output_scanline];
            if (jpeg_read_scanlines(&d.cinfo, &cmyk_row, 1) != 1) return Stalled(d.err);
            const uint8_t* s = cmyk_row;
            for (JDIMENSION x = 0; x < width; ++x, s += 4, dst += 3) {
                unsigned c = s[0], m = s[1], y = s[2], k = s[3];
                if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
                dst[0] = uint8_t((y * k + 127) / 255);
                dst[1] = uint8_t((m * k + 127) / 255);
                dst[2] = uint8_t((c * k + 127) / 255);
            }
        }
    }
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

struct DecoderHolder {
    Decoder d{};
    DecoderHolder() {
        InstallErrorManager(d.err);
        d.cinfo.err = &d.err.pub;
        d.progress.progress_monitor = OnProgress;
    }
    ~DecoderHolder() { jpeg_destroy_decompress(&d.cinfo); }
    DecoderHolder(const DecoderHolder&) = delete;
    DecoderHolder& operator=(const DecoderHolder&) = delete;
};

// The file is written straight into the caller's vector, reserved up front at the size of the raw 24-bit
// pixels (more than files of them take in practice): the library's own memory destination would double
// its buffer through fresh memory and leave a last copy to make, while reserved pages that the file never
// reaches are never touched. A larger file still grows, by copies.
struct VectorDestination {
    jpeg_destination_mgr pub;
    std::vector<uint8_t>* out;
};

constexpr size_t kDestinationStep = 64 * 1024;

void GrowDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
    const size_t used = d->out->size();
    bool grown = true;
    try {
        d->out->resize(used + kDestinationStep);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    // Outside the handler: the error exit jumps away.
    if (!grown) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    d->pub.next_output_byte = d->out->data() + used;
    d->pub.free_in_buffer = kDestinationStep;
}

void InitDestination(j_compress_ptr cinfo) {
    reinterpret_cast<VectorDestination*>(cinfo->dest)->out->clear();
    GrowDestination(cinfo);
}

boolean EmptyDestination(j_compress_ptr cinfo) {
    GrowDestination(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
    d->out->resize(d->out->size() - d->pub.free_in_buffer);
}

struct Encoder {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    VectorDestination dest;
};

bool EncodePixels(Encoder& e, const PixelView& v, const PaletteEntry* palette, JSAMPROW wide_row, int quality,
                  bool progressive) {
    if (setjmp(e.err.jump)) return false;
    jpeg_create_compress(&e.cinfo);
    e.dest.pub.init_destination = InitDestination;
    e.dest.pub.empty_output_buffer = EmptyDestination;
    e.dest.pub.term_destination = TermDestination;
    e.cinfo.dest = &e.dest.pub;
    e.cinfo.image_width = JDIMENSION(v.width);
    e.cinfo.image_height = JDIMENSION(v.height);
    // libjpeg-turbo reads the unused fourth byte of a 32-bit pixel past; an 8-bit row is widened to 24 bits.
    const bool bgrx = v.bits == 32;
    e.cinfo.input_components = bgrx ? 4 : 3;
    e.cinfo.in_color_space = bgrx ? JCS_EXT_BGRX : JCS_EXT_BGR;
    jpeg_set_defaults(&e.cinfo);
    jpeg_set_quality(&e.cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&e.cinfo);
    e.cinfo.density_unit = 0;  // no density: an aspect ratio of 1:1
    e.cinfo.X_density = 1;
    e.cinfo.Y_density = 1;
    jpeg_start_compress(&e.cinfo, TRUE);
    while (e.cinfo.next_scanline < e.cinfo.image_height) {
        const uint8_t* src = v.Row(int(e.cinfo.next_scanline));
        JSAMPROW row;
        if (palette != nullptr) {
            for (int x = 0; x < v.width; ++x) {
                const PaletteEntry& p = palette[src[x]];
                wide_row[3 * x] = p.blue, wide_row[3 * x + 1] = p.green, wide_row[3 * x + 2] = p.red;
            }
            row = wide_row;
        } else {
            row = const_cast<JSAMPROW>(src);  // libjpeg only reads it
        }
        jpeg_write_scanlines(&e.cinfo, &row, 1);
    }
    jpeg_finish_compress(&e.cinfo);
    return true;
}

}  // namespace

ImagingStatus ReadJpegSize(std::span<const uint8_t> data, ImageSize& size) {
    size = {};
    DecoderHolder h;
    if (!DecodeHeader(h.d, data.data(), data.size(), HeaderRequest{})) return FailFrom(h.d.err);
    if (auto status = CheckImageSize(h.d.cinfo.image_width, h.d.cinfo.image_height, ReadOptions{}, "JPEG");
        !status)
        return status;
    size = {int(h.d.cinfo.image_width), int(h.d.cinfo.image_height)};
    return {};
}

ImagingStatus ReadJpeg(std::span<const uint8_t> data, PixelImage& out, const ReadOptions& options) {
    out = PixelImage{};
    if (options.bits != 8 && options.bits != 24)
        return ImagingFail(ImagingError::InvalidArgument,
                           "JPEG: cannot read to " + std::to_string(options.bits) + " bits");
    DecoderHolder h;
    jpeg_decompress_struct& cinfo = h.d.cinfo;
    const HeaderRequest request{options.bits == 8, options.cover_width, options.cover_height,
                                options.max_decoded_pixels};
    if (!DecodeHeader(h.d, data.data(), data.size(), request)) return FailFrom(h.d.err);
    // The file's own size is held to the limits, whatever the scale it is decoded at.
    if (auto status = CheckImageSize(cinfo.image_width, cinfo.image_height, options, "JPEG"); !status)
        return status;
    if (auto status = CheckDecodedSize(cinfo.output_width, cinfo.output_height, options, "JPEG"); !status)
        return status;
    h.d.err.cancel = &options.cancel;
    if (options.bits == 8 && cinfo.out_color_space != JCS_GRAYSCALE)
        return ImagingFail(ImagingError::NotPaletted, "JPEG: colour image has no 256-colour palette");

    PixelImage image;
    if (auto status = AllocatePixels(image, int(cinfo.output_width), int(cinfo.output_height), options.bits);
        !status)
        return status;
    std::vector<JSAMPROW> rows;
    std::vector<uint8_t> cmyk;
    try {
        rows.resize(size_t(image.height));
        if (cinfo.out_color_space == JCS_CMYK) cmyk.resize(size_t(image.width) * 4);
    } catch (const std::bad_alloc&) {
        return ImagingFail(ImagingError::OutOfMemory, "JPEG: out of memory");
    }
    for (int y = 0; y < image.height; ++y) rows[size_t(y)] = image.Row(y);
    if (!DecodePixels(h.d, rows.data(), cmyk.empty() ? nullptr : cmyk.data())) return FailFrom(h.d.err);
    if (options.bits == 8) {
        image.palette = GreyPalette();
        image.palette_size = 256;
    }
    out = std::move(image);
    return {};
}

ImagingStatus EncodeJpeg(const PixelView& image, const JpegWriteOptions& options, std::vector<uint8_t>& out) {
    out.clear();
    if (auto status = CheckViewOrBgrx(image, "JPEG writer"); !status) return status;
    if (options.quality < 0 || options.quality > 100)
        return ImagingFail(ImagingError::InvalidArgument,
                           "JPEG writer: quality " + std::to_string(options.quality));
    const Palette grey = GreyPalette();
    const PaletteEntry* palette = image.bits == 8 ? (image.palette ? image.palette : grey.data()) : nullptr;
    std::vector<uint8_t> wide_row;
    try {
        if (palette) wide_row.resize(size_t(image.width) * 3);
    } catch (const std::bad_alloc&) {
        return ImagingFail(ImagingError::OutOfMemory, "JPEG writer: out of memory");
    }

    // Without the reservation the file still grows, by copies.
    try {
        out.reserve(size_t(image.width) * size_t(image.height) * 3 + kDestinationStep);
    } catch (const std::bad_alloc&) {
    }

    Encoder e{};
    InstallErrorManager(e.err);
    e.cinfo.err = &e.err.pub;
    e.dest.out = &out;
    const bool ok = EncodePixels(e, image, palette, wide_row.data(), options.quality, options.progressive);
    jpeg_destroy_compress(&e.cinfo);
    if (ok) return {};
    out.clear();
    return ImagingFail(
        e.err.code == JERR_OUT_OF_MEMORY ? ImagingError::OutOfMemory : ImagingError::CodecFailure,
        std::string("JPEG writer: ") + e.err.message);
}

}  // namespace skenvara
