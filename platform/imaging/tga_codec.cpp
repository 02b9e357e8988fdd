/*
 * Decodes TGA files into PixelImage. ParseHeader checks the 18-byte header's type, depth and
 * colour map and works out where the map and the pixels start. ReadTga checks the size limits and
 * refuses data too short for the pixels. It then builds a palette from the map, or a grey ramp,
 * and pulls one row at a time from PixelStream, which hides whether the data is raw or run-length
 * coded. Rows are placed top-down or bottom-up and mirrored as the descriptor says, and 24-bit
 * output goes through ExpandTo24Bits at the end.
 */
#include "platform/imaging/tga_codec.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/imaging/byte_reader.h"

namespace skenvara {
namespace {

using imaging_detail::ByteReader;

// The image ID, id_length bytes long, follows this fixed header, and then comes the colour map.
constexpr size_t kHeaderSize = 18;

ImagingStatus Fail(ImagingError code, const std::string& what) {
    return ImagingFail(code, "TGA: " + what);
}

enum class Kind { ColourMapped, TrueColour, Grey };

struct TgaHeader {
    Kind kind = Kind::TrueColour;
    bool rle = false;
    int width = 0;
    int height = 0;
    int depth = 0;
    int pixel_bytes = 0;
    bool right_to_left = false;
    bool top_down = false;
    int map_first = 0;
    int map_length = 0;
    int map_entry_bits = 0;
    size_t map_offset = 0;
    size_t pixel_offset = 0;
};

// Whole bytes for a field: 15 or 16 bits give 2, 24 give 3, 32 give 4, 8 give 1.
int EntryBytes(int bits) {
    return (bits + 7) / 8;
}

// 15/16-bit pixels and map entries are 5-5-5 (the top bit, attribute or alpha, is dropped).
PaletteEntry Unpack(const uint8_t* p, int bytes) {
    switch (bytes) {
        case 2: {
            unsigned v = unsigned(p[0] | p[1] << 8);
            // Scales a 5-bit channel to 8 bits by repeating its top bits below it: 31 becomes 255,
            // 16 becomes 132, 0 stays 0.
            auto widen = [](unsigned c) { return uint8_t((c << 3) | (c >> 2)); };
            // The low five bits land in the first field (blue, as the row copy below uses it),
            // then green, then red.
            return {widen(v & 0x1F), widen((v >> 5) & 0x1F), widen((v >> 10) & 0x1F), 0};
        }
        case 3:
        case 4:
            // 24- and 32-bit entries are stored blue, green, red; a fourth byte is ignored.
            return {p[0], p[1], p[2], 0};
        default:
            // A single byte is a grey level, repeated into all three channels.
            return {p[0], p[0], p[0], 0};
    }
}

ImagingStatus ParseHeader(std::span<const uint8_t> data, TgaHeader& h) {
    ByteReader r(data);
    uint8_t id_length = r.U8(), map_type = r.U8(), image_type = r.U8();
    h.map_first = r.U16();
    h.map_length = r.U16();
    h.map_entry_bits = r.U8();
    r.Skip(4);  // origin on screen
    h.width = r.U16();
    h.height = r.U16();
    h.depth = r.U8();
    uint8_t descriptor = r.U8();
    if (r.failed()) return Fail(ImagingError::Truncated, "file ends in the header");
    if (map_type > 1) return Fail(ImagingError::BadHeader, "colour map type " + std::to_string(map_type));
    switch (image_type) {
        case 1:
        case 9:
            h.kind = Kind::ColourMapped;
            break;
        case 2:
        case 10:
            h.kind = Kind::TrueColour;
            break;
        case 3:
        case 11:
            h.kind = Kind::Grey;
            break;
        default:
            return Fail(ImagingError::BadHeader, "image type " + std::to_string(image_type));
    }
    // Types 9, 10 and 11 are the run-length coded forms of 1, 2 and 3.
    h.rle = image_type >= 9;
    const bool depth_ok = h.kind == Kind::TrueColour
                              ? h.depth == 15 || h.depth == 16 || h.depth == 24 || h.depth == 32
                              : h.depth == 8;
    if (!depth_ok) return Fail(ImagingError::Unsupported, std::to_string(h.depth) + " bits per pixel");
    if (h.kind == Kind::ColourMapped) {
        if (map_type != 1 || h.map_length == 0)
            return Fail(ImagingError::BadHeader, "colour-mapped image without map");
        if (h.map_entry_bits != 15 && h.map_entry_bits != 16 && h.map_entry_bits != 24 &&
            h.map_entry_bits != 32)
            return Fail(ImagingError::BadHeader,
                        "colour map entries of " + std::to_string(h.map_entry_bits) + " bits");
    }
    // Either of the top two descriptor bits marks interleaved row storage.
    if ((descriptor & 0xC0) != 0) return Fail(ImagingError::Unsupported, "interleaved rows");
    // Bit 4 means each row runs right to left; bit 5 means the file's first row is the top one.
    h.right_to_left = descriptor & 0x10;
    h.top_down = descriptor & 0x20;
    h.pixel_bytes = EntryBytes(h.depth);
    h.map_offset = kHeaderSize + id_length;
    // Other types may carry a map that they do not use; it is skipped all the same.
    const size_t map_bytes = map_type == 1 ? size_t(h.map_length) * size_t(EntryBytes(h.map_entry_bits)) : 0;
    h.pixel_offset = h.map_offset + map_bytes;
    // ReadTga relies on this check when it subtracts pixel_offset from the data size and reads the
    // map.
    if (h.pixel_offset > data.size()) return Fail(ImagingError::Truncated, "file ends in the colour map");
    return {};
}

// Pixels in file order, from raw data or from run-length packets (which may cross row ends).
class PixelStream {
public:
    PixelStream(const uint8_t* data, size_t size, int pixel_bytes, bool rle)
        : data_(data), size_(size), bytes_(size_t(pixel_bytes)), rle_(rle) {}

    // Fills `out` with n pixels of pixel_bytes each.
    bool Read(uint8_t* out, size_t n) {
        while (n > 0) {
            if (count_ == 0) {
                if (!rle_) {
                    // Raw data is treated as one literal packet of exactly the pixels asked for,
                    // so both modes share the copy below.
                    count_ = n;
                    repeat_ = false;
                } else {
                    if (pos_ >= size_) return false;
                    uint8_t b = data_[pos_++];
                    repeat_ = b & 0x80;
                    // Packet byte: the high bit marks a run, the low seven bits hold the count
                    // minus one; 0x85 repeats the next pixel 6 times, 0x02 means 3 literal pixels
                    // follow.
                    count_ = size_t(b & 0x7F) + 1;
                    if (repeat_) {
                        if (size_ - pos_ < bytes_) return false;
                        std::memcpy(value_, data_ + pos_, bytes_);
                        pos_ += bytes_;
                    }
                }
            }
            size_t take = std::min(count_, n);
            if (repeat_) {
                for (size_t i = 0; i < take; ++i, out += bytes_) std::memcpy(out, value_, bytes_);
            } else {
                // Divides instead of multiplying, so the check for take pixels cannot overflow.
                if ((size_ - pos_) / bytes_ < take) return false;
                std::memcpy(out, data_ + pos_, take * bytes_);
                pos_ += take * bytes_;
                out += take * bytes_;
            }
            count_ -= take;
            n -= take;
        }
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t bytes_;
    bool rle_;
    size_t pos_ = 0;
    size_t count_ = 0;
    bool repeat_ = false;
    uint8_t value_[4] = {};
};

}  // namespace

ImagingStatus ReadTgaSize(std::span<const uint8_t> data, ImageSize& size) {
    size = {};
    TgaHeader h;
    if (auto status = ParseHeader(data, h); !status) return status;
    if (auto status = CheckImageSize(h.width, h.height, ReadOptions{}, "TGA"); !status) return status;
    size = {h.width, h.height};
    return {};
}

ImagingStatus ReadTga(std::span<const uint8_t> data, PixelImage& out, const ReadOptions& options) {
    out = PixelImage{};
    if (options.bits != 8 && options.bits != 24)
        return ImagingFail(ImagingError::InvalidArgument,
                           "TGA: cannot read to " + std::to_string(options.bits) + " bits");
    TgaHeader h;
    if (auto status = ParseHeader(data, h); !status) return status;
    if (auto status = CheckImageSize(h.width, h.height, options, "TGA"); !status) return status;
    if (auto status = CheckDecodedSize(h.width, h.height, options, "TGA"); !status) return status;
    const bool indexed = h.kind != Kind::TrueColour;
    if (options.bits == 8 && !indexed)
        return Fail(ImagingError::NotPaletted, "true-colour image has no 256-colour palette");

    // A packet of up to 128 pixels takes at least 1 + pixel_bytes bytes: refuse before allocating when the
    // data cannot hold the image.
    const uint64_t pixels = uint64_t(h.width) * uint64_t(h.height);
    // This cannot underflow because ParseHeader refused any pixel_offset past the end.
    const uint64_t avail = data.size() - h.pixel_offset;
    const uint64_t bytes = uint64_t(h.pixel_bytes);
    // Example: RLE at 3 bytes a pixel with 400 bytes left allows at most 400/4*128 = 12800 pixels,
    // so a 200x100 image is refused; raw data needs pixels*bytes.
    if ((h.rle && avail / (1 + bytes) * 128 < pixels) || (!h.rle && avail < pixels * bytes))
        return Fail(ImagingError::Truncated, "file ends in the pixels");

    Palette palette{};
    int palette_size = 0;
    if (h.kind == Kind::ColourMapped) {
        const int entry = EntryBytes(h.map_entry_bits);
        const uint8_t* p = data.data() + h.map_offset;
        for (int i = 0; i < h.map_length; ++i, p += entry) {
            // Entries start at map_first: first 16 and length 240 fill indices 16 to 255, and
            // palette_size ends at 256.
            const int index = h.map_first + i;
            if (index > 255) break;  // 8-bit indices cannot reach further
            palette[index] = Unpack(p, entry);
            palette_size = index + 1;
        }
    } else if (h.kind == Kind::Grey) {
        palette = GreyPalette();
        palette_size = 256;
    }

    PixelImage image;
    // Colour-mapped and grey images are decoded as 8-bit indices even when 24 bits are asked for;
    // the expansion happens at the end.
    if (auto status = AllocatePixels(image, h.width, h.height, indexed ? 8 : 24); !status) return status;
    image.palette = palette;
    image.palette_size = palette_size;
    std::vector<uint8_t> row;
    try {
        // Holds one row in file byte order before it is reordered into the image.
        row.resize(size_t(h.width) * size_t(h.pixel_bytes));
    } catch (const std::bad_alloc&) {
        return ImagingFail(ImagingError::OutOfMemory, "TGA: out of memory");
    }
    PixelStream stream(data.data() + h.pixel_offset, data.size() - h.pixel_offset, h.pixel_bytes, h.rle);
    const int width = h.width;
    for (int file_row = 0; file_row < h.height; ++file_row) {
        if (auto status = CheckCancel(options.cancel, "TGA"); !status) return status;
        if (!stream.Read(row.data(), size_t(width)))
            return Fail(ImagingError::Truncated, "file ends in the pixels");
        // Bottom-up by default: file row 0 becomes the last image row.
        uint8_t* dst = image.Row(h.top_down ? file_row : h.height - 1 - file_row);
        if (indexed) {
            for (int x = 0; x < width; ++x) dst[h.right_to_left ? width - 1 - x : x] = row[size_t(x)];
        } else if (h.pixel_bytes >= 3 && !h.right_to_left) {
            const uint8_t* s = row.data();
            for (int x = 0; x < width; ++x, dst += 3, s += h.pixel_bytes)
                dst[0] = s[0], dst[1] = s[1], dst[2] = s[2];
        } else {
            // 15- and 16-bit pixels, and mirrored rows, go through Unpack one pixel at a time.
            for (int x = 0; x < width; ++x) {
                PaletteEntry c = Unpack(row.data() + size_t(x) * size_t(h.pixel_bytes), h.pixel_bytes);
                uint8_t* d = dst + 3 * size_t(h.right_to_left ? width - 1 - x : x);
                d[0] = c.blue, d[1] = c.green, d[2] = c.red;
            }
        }
    }
    // Only the indexed images decoded above still need conversion; ExpandTo24Bits takes the cancel
    // check as well.
    if (options.bits == 24) {
        if (auto status = ExpandTo24Bits(image, options.cancel); !status) return status;
    }
    out = std::move(image);
    return {};
}

}  // namespace skenvara
