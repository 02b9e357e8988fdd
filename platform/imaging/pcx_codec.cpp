/*
 * Decodes PCX files into PixelImage buffers. ParseHeader reads and checks the 128-byte header: the
 * window, bit depth, plane count and row length. ReadPcx then picks the palette (the trailing
 * 256-colour block, a black-and-white pair, or the header's 16-colour table) and refuses data too
 * short for the pixels it claims. It pulls each row's plane bytes through PlaneStream, which
 * undoes run-length coding and carries an unfinished run into the next row. Indexed rows become
 * 8-bit indices and three- or four-plane rows become blue-green-red, and an 8-bit result is
 * widened to 24 bits when the options ask for it. ReadPcxSize stops after the header.
 */
#include "platform/imaging/pcx_codec.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "platform/imaging/byte_reader.h"

namespace skenvara {
namespace {

using imaging_detail::ByteReader;

constexpr size_t kHeaderSize = 128;
constexpr size_t kVgaPaletteSize = 769;  // 0x0C, then 256 RGB triples

ImagingStatus Fail(ImagingError code, const std::string& what) {
    return ImagingFail(code, "PCX: " + what);
}

struct PcxHeader {
    bool rle = false;
    int bpp = 0;
    int planes = 0;
    int64_t width = 0;
    int64_t height = 0;
    size_t bytes_per_line = 0;
    uint8_t ega[48] = {};
};

ImagingStatus ParseHeader(std::span<const uint8_t> data, PcxHeader& h, const ReadOptions& options) {
    if (data.size() < kHeaderSize) return Fail(ImagingError::Truncated, "file ends in the header");
    ByteReader r(data);
    if (r.U8() != 0x0A) return Fail(ImagingError::UnknownFormat, "not a PCX file");
    r.U8();  // version: the layout below tells us everything it would
    uint8_t encoding = r.U8();
    h.bpp = r.U8();
    // The window bounds are inclusive: xmin 0 and xmax 639 give a width of 640.
    int xmin = r.U16(), ymin = r.U16(), xmax = r.U16(), ymax = r.U16();
    r.Skip(4);  // resolution
    for (uint8_t& b : h.ega) b = r.U8();
    r.U8();
    h.planes = r.U8();
    h.bytes_per_line = r.U16();
    if (encoding > 1) return Fail(ImagingError::BadHeader, "encoding " + std::to_string(encoding));
    h.rle = encoding == 1;
    // Width and height are worked out in 64 bits, so the widest window (0 to 65535) gives 65536
    // without overflow.
    if (xmax < xmin || ymax < ymin) return Fail(ImagingError::BadHeader, "window ends before it starts");
    h.width = int64_t(xmax) - xmin + 1;
    h.height = int64_t(ymax) - ymin + 1;
    if (auto status = CheckImageSize(h.width, h.height, options, "PCX"); !status) return status;
    // Two layouts are accepted. In the first, 1 bit per pixel is spread over one to four planes,
    // each plane giving one bit of the index. In the second, 8 bits come in one plane (indexed),
    // or in three or four planes (red, green, blue, then alpha).
    const bool planar_bits = h.bpp == 1 && h.planes >= 1 && h.planes <= 4;
    const bool bytes = h.bpp == 8 && (h.planes == 1 || h.planes == 3 || h.planes == 4);
    if (!planar_bits && !bytes)
        return Fail(ImagingError::Unsupported,
                    std::to_string(h.bpp) + " bits in " + std::to_string(h.planes) + " planes");
    // Each plane's row must hold width * bpp bits rounded up to whole bytes; for example, width 10
    // at 1 bit needs 2 bytes. Longer rows are allowed, and their padding is read and then dropped.
    if (h.bytes_per_line < size_t((h.width * h.bpp + 7) / 8))
        return Fail(ImagingError::BadHeader,
                    "rows of " + std::to_string(h.bytes_per_line) + " bytes are too short");
    return {};
}

// Decodes the (possibly run-length coded) plane bytes one scan line at a time. Runs may cross line ends,
// as some writers do.
class PlaneStream {
public:
    PlaneStream(const uint8_t* data, size_t size, bool rle) : data_(data), size_(size), rle_(rle) {}

    // Fills exactly n bytes. It spends any pending run first, and leaves the rest of a run in run_
    // for the next call. It returns false when the data ends before n bytes are produced.
    bool Line(uint8_t* out, size_t n) {
        size_t done = 0;
        while (done < n) {
            if (run_ > 0) {
                size_t take = std::min(run_, n - done);
                std::fill_n(out + done, take, value_);
                done += take;
                run_ -= take;
                continue;
            }
            if (pos_ >= size_) return false;
            uint8_t b = data_[pos_++];
            // With RLE, a byte whose two top bits are set is a count (its low six bits, 0 to 63)
            // followed by the value: 0xC3 0x7F gives three 0x7F bytes. A count of 0 yields
            // nothing, and the loop reads on. Without RLE every byte is literal.
            if (rle_ && (b & 0xC0) == 0xC0) {
                // A count byte with no value byte after it means the data ended.
                if (pos_ >= size_) return false;
                run_ = b & 0x3F;
                value_ = data_[pos_++];
            } else {
                out[done++] = b;
            }
        }
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    bool rle_;
    size_t pos_ = 0;
    // Kept between calls so that a run crossing a line end goes on in the next line.
    size_t run_ = 0;
    uint8_t value_ = 0;
};

}  // namespace

ImagingStatus ReadPcxSize(std::span<const uint8_t> data, ImageSize& size) {
    size = {};
    PcxHeader h;
    if (auto status = ParseHeader(data, h, ReadOptions{}); !status) return status;
    size = {int(h.width), int(h.height)};
    return {};
}

ImagingStatus ReadPcx(std::span<const uint8_t> data, PixelImage& out, const ReadOptions& options) {
    out = PixelImage{};
    if (options.bits != 8 && options.bits != 24)
        return ImagingFail(ImagingError::InvalidArgument,
                           "PCX: cannot read to " + std::to_string(options.bits) + " bits");
    PcxHeader h;
    if (auto status = ParseHeader(data, h, options); !status) return status;
    if (auto status = CheckDecodedSize(h.width, h.height, options, "PCX"); !status) return status;
    // One plane or 1-bit pixels hold palette indices; 8 bits in three or four planes is true
    // colour.
    const bool indexed = h.bpp == 1 || h.planes == 1;
    if (options.bits == 8 && !indexed)
        return Fail(ImagingError::NotPaletted, "24-bit image has no 256-colour palette");

    size_t pixel_end = data.size();
    Palette palette{};
    int palette_size = 0;
    // The block's triples are red, green, blue, stored here as blue, green, red. The pixel bytes
    // end where the block begins.
    if (h.bpp == 8 && h.planes == 1) {
        if (data.size() < kHeaderSize + kVgaPaletteSize || data[data.size() - kVgaPaletteSize] != 0x0C)
            return Fail(ImagingError::BadData, "the 256-colour palette is missing");
        pixel_end = data.size() - kVgaPaletteSize;
        const uint8_t* p = data.data() + pixel_end + 1;
        for (int i = 0; i < 256; ++i, p += 3) palette[i] = {p[2], p[1], p[0], 0};
        palette_size = 256;
    } else if (h.bpp == 1 && h.planes == 1) {
        palette[1] = {255, 255, 255, 0};  // monochrome files ignore the header palette
        palette_size = 2;
    } else if (h.bpp == 1) {
        // Only 1 << planes entries count: two planes give 4 colours, four planes give 16.
        for (int i = 0; i < 16; ++i) palette[i] = {h.ega[3 * i + 2], h.ega[3 * i + 1], h.ega[3 * i], 0};
        palette_size = 1 << h.planes;
    }

    // A run of at most 63 bytes takes two bytes, so this many plane bytes cannot come from fewer: refuse
    // before allocating for them.
    const size_t line_bytes = h.bytes_per_line * size_t(h.planes);
    const uint64_t total = uint64_t(line_bytes) * uint64_t(h.height);
    const uint64_t avail = pixel_end - kHeaderSize;
    // For example, 1260 plane bytes need at least 20 file bytes after the header, since 20 * 63 =
    // 1260. With 19 bytes the file is refused here.
    if ((h.rle && avail * 63 < total * 2) || (!h.rle && avail < total))
        return Fail(ImagingError::Truncated, "file ends in the pixels");

    PixelImage image;
    if (auto status = AllocatePixels(image, int(h.width), int(h.height), indexed ? 8 : 24); !status)
        return status;
    image.palette = palette;
    image.palette_size = palette_size;
    std::vector<uint8_t> line;
    try {
        line.resize(line_bytes);
    } catch (const std::bad_alloc&) {
        return ImagingFail(ImagingError::OutOfMemory, "PCX: out of memory");
    }
    // The stream ends where the palette block starts, so no run can read palette bytes as pixels.
    PlaneStream stream(data.data() + kHeaderSize, pixel_end - kHeaderSize, h.rle);
    const int width = image.width;
    for (int y = 0; y < image.height; ++y) {
        if (auto status = CheckCancel(options.cancel, "PCX"); !status) return status;
        if (!stream.Line(line.data(), line_bytes))
            return Fail(ImagingError::Truncated, "file ends in the pixels");
        uint8_t* dst = image.Row(y);
        if (h.bpp == 8 && h.planes == 1) {
            // Only `width` bytes are copied; the padding at the end of bytes_per_line is dropped.
            std::copy_n(line.data(), width, dst);
        } else if (h.bpp == 8) {  // planes of red, green, blue (and alpha, dropped)
            const uint8_t* r = line.data();
            const uint8_t* g = r + h.bytes_per_line;
            const uint8_t* b = g + h.bytes_per_line;
            for (int x = 0; x < width; ++x, dst += 3) dst[0] = b[x], dst[1] = g[x], dst[2] = r[x];
        } else {  // one bit of the index in each plane
            for (int x = 0; x < width; ++x) {
                int index = 0;
                for (int p = 0; p < h.planes; ++p)
                    index |= ((line[size_t(p) * h.bytes_per_line + size_t(x >> 3)] >> (7 - (x & 7))) & 1)
                             << p;
                dst[x] = uint8_t(index);
            }
        }
    }
    // The 8-bit indices go through the palette here; with options.bits == 8 they are returned as
    // they are.
    if (options.bits == 24) {
        if (auto status = ExpandTo24Bits(image, options.cancel); !status) return status;
    }
    out = std::move(image);
    return {};
}

}  // namespace skenvara
