/*
 * Makes deterministic test images and writes them as BMP, TGA, PCX, PNG and JPEG byte streams,
 * mostly together with the image a correct reader must decode. Generators fill 24-bit BGR or 8-bit
 * indexed images. The BMP, TGA and PCX makers lay out headers field by field through a
 * little-endian byte builder and then write the pixel rows, raw or run-length encoded; along the
 * way they work out the expected image with the same precision loss a reader sees. PNG bytes come
 * from libpng writing into a vector, and JPEG bytes from libjpeg's memory destination. Comparison
 * helpers reduce two images to a byte difference, and file helpers write bytes into a fresh
 * temporary directory.
 */
#include "test_images.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace skenvara::test {
namespace {

// Appends integers little-endian: U16 writes the low byte first and U32 the low half first, as the
// BMP, TGA and PCX headers need.
class Bytes {
public:
    void U8(uint32_t v) { b_.push_back(uint8_t(v)); }
    void U16(uint32_t v) { U8(v), U8(v >> 8); }
    void U32(uint32_t v) { U16(v), U16(v >> 16); }
    void Append(const std::vector<uint8_t>& v) { b_.insert(b_.end(), v.begin(), v.end()); }
    // Overwrites four bytes already written, for header fields whose value is known only later; at
    // + 4 must not exceed size().
    void PutU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b_[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
    size_t size() const { return b_.size(); }
    std::vector<uint8_t>& bytes() { return b_; }

private:
    std::vector<uint8_t> b_;
};

// A black 24-bit image holding w * h * 3 zero bytes.
PixelImage Blank24(int w, int h) {
    PixelImage p;
    p.width = w, p.height = h, p.bits = 24;
    p.pixels.assign(size_t(w) * size_t(h) * 3, 0);
    return p;
}

// Widens v in 0..max to 0..255, rounding to nearest: v = 16 with max = 31 gives (4080 + 15) / 31 =
// 132.
int Scale(uint32_t v, uint32_t max) {
    return int((uint64_t(v) * 255 + max / 2) / max);
}

// Counts the mask's trailing zero bits; a zero mask gives 0.
int Shift(uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++s;
    return s;
}

// Quantises one 8-bit channel into a mask's bits, and what a reader widens it back to.
uint32_t Pack(uint8_t v, uint32_t mask) {
    int s = Shift(mask);
    uint32_t max = mask >> s;
    // Scales to the field's range with rounding, then shifts into place: v = 200 into 0x3E0 gives
    // shift 5, max 31 and (6200 + 127) / 255 = 24, which Unpack widens back to 197.
    return ((uint32_t(v) * max + 127) / 255) << s;
}
uint8_t Unpack(uint32_t px, uint32_t mask) {
    int s = Shift(mask);
    uint32_t max = mask >> s;
    // Isolates the field and widens it with Scale, so a field with all bits set reads back as 255.
    return uint8_t(Scale((px & mask) >> s, max));
}

// Encodes one row as BMP RLE8 data, or as RLE4 when four is set; row holds one index per byte.
void RleRow8(Bytes& out, const uint8_t* row, int width, bool four) {
    // Encoded runs for repeats, literal runs (3 or more) for the rest; RLE4 runs alternate two nibbles.
    int x = 0;
    while (x < width) {
        int run = 1;
        // An RLE4 run repeats a pair of pixels, so the pixel at offset run must equal row[x] at
        // even offsets and row[x + 1] at odd ones.
        if (four) {
            while (x + run < width && run < 255 && row[x + run] == row[x + (run & 1)]) ++run;
        } else {
            while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
        }
        // Absolute mode needs at least 3 pixels, so when fewer remain they go out as short encoded
        // runs.
        if (run >= 3 || width - x < 3) {
            out.U8(uint32_t(run));
            // RLE4 packs the pair into one byte, high nibble first; a run of one leaves the low
            // nibble 0.
            out.U8(four ? uint32_t(row[x] << 4 | (run > 1 ? row[x + 1] : 0)) : row[x]);
            x += run;
            continue;
        }
        // A literal run grows from 3 until three equal pixels start or 255 is reached; the check
        // above has made sure 3 pixels remain.
        int lit = 3;
        while (x + lit < width && lit < 255 &&
               !(x + lit + 2 < width && row[x + lit] == row[x + lit + 1] && row[x + lit] == row[x + lit + 2]))
            ++lit;
        // A zero byte followed by a count of 3 or more marks absolute mode.
        out.U8(0);
        out.U8(uint32_t(lit));
        // RLE4 literal bytes hold two pixels each, so 5 pixels take 3 bytes.
        size_t bytes = four ? size_t(lit + 1) / 2 : size_t(lit);
        for (size_t i = 0; i < bytes; ++i) {
            if (four) {
                uint8_t hi = row[x + 2 * int(i)], lo = 2 * int(i) + 1 < lit ? row[x + 2 * int(i) + 1] : 0;
                out.U8(uint32_t(hi << 4 | lo));
            } else {
                out.U8(row[x + int(i)]);
            }
        }
        // Absolute data is padded to an even byte count.
        if (bytes & 1) out.U8(0);
        x += lit;
    }
}

}  // namespace

// Gives each pixel its own BGR bytes, wrapping past 255, so a misplaced pixel shows up as a
// difference.
PixelImage Pattern24(int w, int h) {
    PixelImage p = Blank24(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* d = p.Row(y) + 3 * x;
            d[0] = uint8_t(x * 53 + y * 17);
            d[1] = uint8_t(x * 7 + y * 91 + 30);
            d[2] = uint8_t(x * x + y * 3 + 200);
        }
    return p;
}

// Smooth ramps: blue rises from 40 to 200 across, green rises from 30 to 210 down, and red falls
// from 200 along x + y; a width or height of 1 uses divisor 1.
PixelImage Gradient24(int w, int h) {
    PixelImage p = Blank24(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* d = p.Row(y) + 3 * x;
            d[0] = uint8_t(40 + 160 * x / (w > 1 ? w - 1 : 1));
            d[1] = uint8_t(30 + 180 * y / (h > 1 ? h - 1 : 1));
            d[2] = uint8_t(200 - 100 * (x + y) / (w + h));
        }
    return p;
}

// Indices differ by 1 within each column pair and by 5 from pair to pair, wrapping at colours,
// which must be at least 1.
PixelImage Pattern8(int w, int h, int colours) {
    PixelImage p;
    p.width = w, p.height = h, p.bits = 8;
    p.pixels.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.Row(y)[x] = uint8_t(((x / 2) * 5 + y * 3 + (x & 1)) % colours);
    for (int i = 0; i < colours; ++i)
        p.palette[i] = {uint8_t(i * 37 + 5), uint8_t(i * 91 + 11), uint8_t(250 - i), 0};
    p.palette_size = colours;
    return p;
}

// Largest difference of any byte, or -1 when size, depth or pixel count differ, so an expected 0
// fails.
int MaxDifference(const PixelImage& a, const PixelImage& b) {
    if (a.width != b.width || a.height != b.height || a.bits != b.bits || a.pixels.size() != b.pixels.size())
        return -1;
    int worst = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return worst;
}

// Average byte difference, or 1e9 when the pixel counts differ or there are no pixels.
double MeanDifference(const PixelImage& a, const PixelImage& b) {
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum / double(a.pixels.size());
}

// Turns indices into BGR bytes through the palette.
PixelImage Expand(const PixelImage& in) {
    PixelImage p = Blank24(in.width, in.height);
    for (size_t i = 0; i < in.pixels.size(); ++i) {
        const PaletteEntry& e = in.palette[in.pixels[i]];
        p.pixels[3 * i] = e.blue, p.pixels[3 * i + 1] = e.green, p.pixels[3 * i + 2] = e.red;
    }
    return p;
}

// Writes a BMP: the 14-byte file header with its size and data offset patched in at the end, a
// 12-byte core or 40-byte info header, masks for bitfields, a palette of 1 << bpp entries for up
// to 8 bits, and then the rows.
std::vector<uint8_t> MakeBmp(const PixelImage& image, const BmpLayout& l, PixelImage* expected) {
    const int w = image.width, h = image.height;
    Bytes b;
    b.U8('B'), b.U8('M'), b.U32(0), b.U32(0), b.U32(0);
    const int colours = l.bpp <= 8 ? 1 << l.bpp : 0;
    if (l.core_header) {
        b.U32(12), b.U16(uint32_t(w)), b.U16(uint32_t(h)), b.U16(1), b.U16(uint32_t(l.bpp));
    } else {
        // In the info header a negative height marks top-down rows.
        b.U32(40), b.U32(uint32_t(w)), b.U32(uint32_t(l.top_down ? -h : h)), b.U16(1), b.U16(uint32_t(l.bpp));
        b.U32(l.compression), b.U32(0), b.U32(2835), b.U32(2835), b.U32(uint32_t(colours)), b.U32(0);
    }
    uint32_t masks[3] = {l.masks[0], l.masks[1], l.masks[2]};
    // Compression 3 stores the three masks after the header; 16- and 32-bit images without it use
    // 5-5-5 and 8-8-8 masks, which are set here only to compute what a reader sees.
    if (l.compression == 3) {
        for (uint32_t m : masks) b.U32(m);
    } else if (l.bpp == 16) {
        masks[0] = 0x7C00, masks[1] = 0x3E0, masks[2] = 0x1F;
    } else if (l.bpp == 32) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }
    for (int i = 0; i < colours; ++i) {
        b.U8(image.palette[i].blue), b.U8(image.palette[i].green), b.U8(image.palette[i].red);
        // Core palette entries take 3 bytes and info palette entries 4.
        if (!l.core_header) b.U8(0);
    }
    b.PutU32(10, uint32_t(b.size()));
    // Indexed files read back as 24-bit through their palette; 16- and 32-bit pixels are
    // overwritten below with their quantised values.
    PixelImage want = l.bpp <= 8 ? Expand(image) : image;
    if (l.compression == 1 || l.compression == 2) {
        for (int row = 0; row < h; ++row) {
            // RLE rows are written bottom-up whatever top_down says; each ends with 0, 0, and the
            // last with 0, 1 to end the bitmap.
            RleRow8(b, image.Row(h - 1 - row), w, l.compression == 2);
            b.U8(0), b.U8(row == h - 1 ? 1 : 0);
        }
    } else {
        // Rows pad to 4 bytes: 5 pixels at 24 bits need (120 + 31) / 32 * 4 = 16 bytes.
        const size_t stride = (size_t(w) * size_t(l.bpp) + 31) / 32 * 4;
        for (int row = 0; row < h; ++row) {
            const int y = l.top_down ? row : h - 1 - row;
            std::vector<uint8_t> line(stride, 0);
            const uint8_t* s = image.Row(y);
            uint8_t* e = want.Row(y);
            for (int x = 0; x < w; ++x) {
                switch (l.bpp) {
                    case 1:
                        // 1-bit pixels fill each byte from its high bit; for 4-bit pixels the even
                        // pixel takes the high nibble.
                        line[size_t(x / 8)] |= uint8_t(s[x] << (7 - x % 8));
                        break;
                    case 4:
                        line[size_t(x / 2)] |= uint8_t(s[x] << (x % 2 ? 0 : 4));
                        break;
                    case 8:
                        line[size_t(x)] = s[x];
                        break;
                    case 24:
                        std::memcpy(&line[size_t(3 * x)], s + 3 * x, 3);
                        break;
                    case 16:
                    case 32: {
                        // masks[0] takes red, masks[1] green and masks[2] blue, read from the BGR
                        // source.
                        uint32_t px = Pack(s[3 * x + 2], masks[0]) | Pack(s[3 * x + 1], masks[1]) |
                                      Pack(s[3 * x], masks[2]);
                        for (int i = 0; i < l.bpp / 8; ++i)
                            line[size_t(x * l.bpp / 8 + i)] = uint8_t(px >> (8 * i));
                        // The expected pixel is what the stored fields widen back to, not the
                        // source value.
                        e[3 * x] = Unpack(px, masks[2]), e[3 * x + 1] = Unpack(px, masks[1]);
                        e[3 * x + 2] = Unpack(px, masks[0]);
                        break;
                    }
                }
            }
            b.Append(line);
        }
    }
    b.PutU32(2, uint32_t(b.size()));
    if (expected) *expected = want;
    return b.bytes();
}

std::vector<uint8_t> MakeTga(const PixelImage& image, const TgaLayout& l, PixelImage* expected) {
    const int w = image.width, h = image.height;
    // Types 1 and 9 are colour-mapped, 3 and 11 are grey, and 9 and up are run-length encoded.
    const bool mapped = l.image_type == 1 || l.image_type == 9;
    const bool grey = l.image_type == 3 || l.image_type == 11;
    const bool rle = l.image_type >= 9;
    const int map_bytes = (l.map_entry_bits + 7) / 8;
    // Entries below map_first are not written, yet indices still count from the start of the full
    // palette.
    const int map_length = mapped ? image.palette_size - l.map_first : 0;
    Bytes b;
    b.U8(uint32_t(l.id_length)), b.U8(mapped ? 1 : 0), b.U8(uint32_t(l.image_type));
    b.U16(uint32_t(mapped ? l.map_first : 0)), b.U16(uint32_t(map_length)),
        b.U8(mapped ? uint32_t(l.map_entry_bits) : 0);
    b.U16(0), b.U16(0), b.U16(uint32_t(w)), b.U16(uint32_t(h)), b.U8(uint32_t(l.depth));
    // Descriptor bit 5 marks top-down rows and bit 4 right-to-left columns; the low bits declare 8
    // alpha bits at depth 32.
    b.U8((l.top_down ? 0x20u : 0u) | (l.right_to_left ? 0x10u : 0u) | (l.depth == 32 ? 8u : 0u));
    for (int i = 0; i < l.id_length; ++i) b.U8(uint32_t('a' + i % 26));
    // Two bytes hold 5 bits each of blue, green and red with the top bit set; four bytes add an
    // alpha of 0x7F after BGR.
    auto put_colour = [&](std::vector<uint8_t>& out, uint8_t bl, uint8_t g, uint8_t r, int bytes) {
        if (bytes == 2) {
            uint32_t v = uint32_t(bl >> 3) | uint32_t(g >> 3) << 5 | uint32_t(r >> 3) << 10 | 0x8000;
            out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8));
        } else {
            out.push_back(bl), out.push_back(g), out.push_back(r);
            if (bytes == 4) out.push_back(0x7F);
        }
    };
    // Widens a colour cut to 5 bits by repeating its top bits: 200 keeps 25, giving 200 | 6 = 206.
    auto widen = [](uint8_t c) { return uint8_t(((c >> 3) << 3) | ((c >> 3) >> 2)); };
    PixelImage want = Blank24(w, h);
    for (int i = 0; i < map_length; ++i) {
        std::vector<uint8_t> e;
        const PaletteEntry& p = image.palette[l.map_first + i];
        put_colour(e, p.blue, p.green, p.red, map_bytes);
        b.Append(e);
    }
    // Pixels in file order.
    const int pb = (l.depth + 7) / 8;
    // Each pixel is kept as its own byte vector so that RLE can compare whole pixels.
    std::vector<std::vector<uint8_t>> pixels;
    for (int row = 0; row < h; ++row) {
        const int y = l.top_down ? row : h - 1 - row;
        for (int col = 0; col < w; ++col) {
            const int x = l.right_to_left ? w - 1 - col : col;
            std::vector<uint8_t> px;
            uint8_t* e = want.Row(y) + 3 * x;
            // Mapped and grey pixels are a single index byte; grey expects the index in all three
            // channels, and mapped expects the palette colour, widened when map entries are 2
            // bytes.
            if (mapped || grey) {
                uint8_t index = image.Row(y)[x];
                px.push_back(index);
                PaletteEntry c = grey ? PaletteEntry{index, index, index, 0} : image.palette[index];
                if (mapped && map_bytes == 2) c = {widen(c.blue), widen(c.green), widen(c.red), 0};
                e[0] = c.blue, e[1] = c.green, e[2] = c.red;
            } else {
                const uint8_t* s = image.Row(y) + 3 * x;
                put_colour(px, s[0], s[1], s[2], pb);
                // 16-bit true colour drops the low 3 bits of each channel, so the expected value
                // is widened.
                if (pb == 2)
                    e[0] = widen(s[0]), e[1] = widen(s[1]), e[2] = widen(s[2]);
                else
                    e[0] = s[0], e[1] = s[1], e[2] = s[2];
            }
            pixels.push_back(px);
        }
    }
    if (!rle) {
        for (auto& p : pixels) b.Append(p);
    } else {
        // RLE packets run across row ends because pixels is one flat list.
        size_t i = 0;
        while (i < pixels.size()) {
            size_t run = 1;
            while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i]) ++run;
            // Two to 128 equal pixels make a run packet: 0x80 | (count - 1), then the pixel once.
            if (run >= 2) {
                b.U8(uint32_t(0x80 | (run - 1)));
                b.Append(pixels[i]);
                i += run;
                continue;
            }
            size_t lit = 1;
            // A raw packet takes up to 128 pixels and stops before two equal ones, which start a
            // run instead; its header is count - 1.
            while (i + lit < pixels.size() && lit < 128 &&
                   !(i + lit + 1 < pixels.size() && pixels[i + lit] == pixels[i + lit + 1]))
                ++lit;
            b.U8(uint32_t(lit - 1));
            for (size_t k = 0; k < lit; ++k) b.Append(pixels[i + k]);
            i += lit;
        }
    }
    if (expected) *expected = want;
    return b.bytes();
}

// Writes a PCX: a 128-byte header with a 16-entry palette, then each scan line as its planes one
// after another, raw or RLE, and for a single 8-bit plane a 256-colour palette after a 0x0C
// marker.
std::vector<uint8_t> MakePcx(const PixelImage& image, int bpp, int planes, bool rle) {
    const int w = image.width, h = image.height;
    // Each plane line is rounded up to an even byte count: 13 pixels at 8 bits give 14 bytes, and
    // 21 pixels at 1 bit give 4.
    const int bytes_per_line = ((w * bpp + 15) / 16) * 2;
    Bytes b;
    b.U8(0x0A), b.U8(5), b.U8(rle ? 1 : 0), b.U8(uint32_t(bpp));
    // The window runs from (10, 20) to inclusive far corners, so the width is xmax - xmin + 1.
    b.U16(10), b.U16(20), b.U16(uint32_t(10 + w - 1)), b.U16(uint32_t(20 + h - 1));
    b.U16(72), b.U16(72);
    for (int i = 0; i < 16; ++i) {
        const PaletteEntry& p = image.palette[i];
        b.U8(p.red), b.U8(p.green), b.U8(p.blue);
    }
    b.U8(0), b.U8(uint32_t(planes)), b.U16(uint32_t(bytes_per_line)), b.U16(1), b.U16(0), b.U16(0);
    while (b.size() < 128) b.U8(0);
    for (int y = 0; y < h; ++y) {
        std::vector<uint8_t> line(size_t(bytes_per_line) * size_t(planes), 0);
        for (int p = 0; p < planes; ++p) {
            uint8_t* dst = &line[size_t(p) * size_t(bytes_per_line)];
            for (int x = 0; x < w; ++x) {
                if (bpp == 8 && planes == 1)
                    dst[x] = image.Row(y)[x];
                else if (bpp == 8)
                    dst[x] = image.Row(y)[3 * x + (2 - p)];  // red plane first
                else
                    dst[x / 8] |= uint8_t(((image.Row(y)[x] >> p) & 1) << (7 - x % 8));
            }
        }
        if (!rle) {
            b.Append(line);
            continue;
        }
        // Runs stop at the end of each scan line and at 63, the most a count byte holds; padding
        // bytes are encoded too.
        size_t i = 0;
        while (i < line.size()) {
            size_t run = 1;
            while (i + run < line.size() && run < 63 && line[i + run] == line[i]) ++run;
            // A lone byte of 0xC0 or more would read as a count, so it goes out as a run of one.
            if (run > 1 || line[i] >= 0xC0) b.U8(uint32_t(0xC0 | run));
            b.U8(line[i]);
            i += run;
        }
    }
    if (bpp == 8 && planes == 1) {
        b.U8(0x0C);
        for (int i = 0; i < 256; ++i)
            b.U8(image.palette[i].red), b.U8(image.palette[i].green), b.U8(image.palette[i].blue);
    }
    return b.bytes();
}

namespace {

// Appends libpng's output to the vector passed as the io pointer.
void PngWrite(png_structp png, png_bytep data, size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void PngFlush(png_structp) {}

}  // namespace

// Writes a PNG through libpng, filling expected with the 24-bit image a reader must produce and
// expected8 with the 8-bit indices and palette; neither takes alpha into account.
std::vector<uint8_t> MakePng(const PngCase& c, int w, int h, PixelImage* expected, PixelImage* expected8) {
    const bool palette = c.color_type == PNG_COLOR_TYPE_PALETTE;
    const bool colour = (c.color_type & PNG_COLOR_MASK_COLOR) != 0;
    const bool alpha = (c.color_type & PNG_COLOR_MASK_ALPHA) != 0;
    // Palette and grey have one sample per pixel, grey with alpha two, RGB three and RGBA four.
    const int channels = palette ? 1 : (colour ? 3 : 1) + (alpha ? 1 : 0);
    const uint32_t max = (1u << c.bit_depth) - 1;
    // Palettes stop at 200 entries, so at depth 8 indices 200 to 255 go unused.
    const int colours = palette ? std::min(1 << c.bit_depth, 200) : 0;
    PixelImage want = Blank24(w, h);
    PixelImage want8;
    want8.width = w, want8.height = h, want8.bits = 8;
    want8.pixels.resize(size_t(w) * size_t(h));
    png_color plte[256] = {};
    for (int i = 0; i < colours; ++i) plte[i] = {uint8_t(255 - i * 3), uint8_t(i * 29), uint8_t(i * 71 + 9)};
    if (palette) {
        for (int i = 0; i < colours; ++i) want8.palette[i] = {plte[i].blue, plte[i].green, plte[i].red, 0};
        want8.palette_size = colours;
    } else {
        for (int i = 0; i < 256; ++i) want8.palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
        want8.palette_size = 256;
    }
    // Samples: 8-bit values v stored as v (depth 8), v * 257 (depth 16) or v scaled down (depth < 8).
    const int row_samples = w * channels;
    const int sample_bytes = c.bit_depth == 16 ? 2 : 1;
    // Rows start zeroed because samples below 8 bits are OR-ed in.
    std::vector<std::vector<uint8_t>> rows(size_t(h),
                                           std::vector<uint8_t>(size_t(row_samples * sample_bytes + 8), 0));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* e = want.Row(y) + 3 * x;
            for (int ch = 0; ch < channels; ++ch) {
                uint32_t v8 = uint32_t(x * 61 + y * 23 + ch * 97 + 13) & 255;
                uint32_t sample;
                uint8_t value;  // what an 8-bit reader must see
                if (palette) {
                    sample = uint32_t(x * 3 + y * 5) % uint32_t(colours);
                    value = uint8_t(sample);
                } else if (c.bit_depth < 8) {
                    // Low depths keep v8 modulo the level count and scale up: at depth 2, sample 2
                    // reads as 2 * 255 / 3 = 170.
                    sample = v8 % (max + 1);
                    value = uint8_t(sample * 255 / max);
                } else {
                    // At depth 16 both bytes equal v8, so a reader taking the high byte sees v8.
                    sample = c.bit_depth == 16 ? v8 * 257 : v8;
                    value = uint8_t(v8);
                }
                const int index = x * channels + ch;
                std::vector<uint8_t>& row = rows[size_t(y)];
                if (c.bit_depth == 16) {
                    row[size_t(2 * index)] = uint8_t(sample >> 8),
                                   row[size_t(2 * index + 1)] = uint8_t(sample);
                } else {
                    const int bit = index * c.bit_depth;
                    // Samples pack from the high bit: at depth 2, sample index 5 starts at bit 10,
                    // in byte 1, shifted left by 8 - 2 - 2 = 4.
                    row[size_t(bit / 8)] |= uint8_t(sample << (8 - c.bit_depth - bit % 8));
                }
                if (palette) {
                    e[0] = plte[sample].blue, e[1] = plte[sample].green, e[2] = plte[sample].red;
                    want8.Row(y)[x] = value;
                } else if (!colour && ch == 0) {
                    e[0] = e[1] = e[2] = value;
                    want8.Row(y)[x] = value;
                } else if (colour && ch < 3) {
                    e[2 - ch] = value;  // samples are R, G, B
                }
            }
        }
    }
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, and the jump is turned into an exception.
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng failed to write a test image");
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), c.bit_depth, c.color_type,
                 c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette) png_set_PLTE(png, info, plte, colours);
    if (c.transparency) {
        // A palette tRNS gives alphas to the first entries, at most 4 and no more than the palette
        // holds; grey and colour types get a key colour instead.
        png_byte alphas[4] = {0, 128, 0, 255};
        png_color_16 key = {};
        key.gray = 1, key.red = 1, key.green = 2, key.blue = 3;
        png_set_tRNS(png, info, palette ? alphas : nullptr, palette ? std::min(4, colours) : 0,
                     palette ? nullptr : &key);
    }
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (expected) *expected = want;
    if (expected8) *expected8 = want8;
    return out;
}

namespace {

// Encodes tightly packed rows with libjpeg into a buffer that libjpeg allocates, then copies the
// result into a vector.
std::vector<uint8_t> CompressJpeg(int w, int h, int components, J_COLOR_SPACE space, const uint8_t* pixels,
                                  int quality, bool progressive = false) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(w), cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = components, cinfo.in_color_space = space;
    // The input colour space has to be set before jpeg_set_defaults, which chooses its settings
    // from it.
    jpeg_set_defaults(&cinfo);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + size_t(cinfo.next_scanline) * size_t(w * components));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    // jpeg_mem_dest allocates with malloc, so the buffer is freed here once it has been copied.
    std::free(buffer);
    return out;
}

}  // namespace

std::vector<uint8_t> MakeGreyJpeg(const PixelImage& grey, int quality) {
    return CompressJpeg(grey.width, grey.height, 1, JCS_GRAYSCALE, grey.pixels.data(), quality);
}

std::vector<uint8_t> MakeCmykJpeg(int w, int h, uint8_t c, uint8_t m, uint8_t y, uint8_t k) {
    std::vector<uint8_t> pixels;
    // A w x h image of one CMYK colour.
    for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), {c, m, y, k});
    return CompressJpeg(w, h, 4, JCS_CMYK, pixels.data(), 95);
}

std::vector<uint8_t> MakeJpegClaiming(const PixelImage& colour, int claimed_width, int claimed_height,
                                      bool progressive) {
    // Encodes the BGR pixels at quality 90, then writes the claimed size into the frame header
    // while the pixel data stays at the real size.
    std::vector<uint8_t> file =
        CompressJpeg(colour.width, colour.height, 3, JCS_EXT_BGR, colour.pixels.data(), 90, progressive);
    // The frame header: FF C0 (baseline) or FF C2 (progressive), length, precision, height, width.
    for (size_t i = 2; i + 9 <= file.size(); ++i) {
        // Takes the first SOF0 or SOF2 marker; bytes i + 5..6 hold the height and i + 7..8 the
        // width, big-endian, and the loop bound keeps i + 8 inside the file.
        if (file[i] != 0xFF || (file[i + 1] != 0xC0 && file[i + 1] != 0xC2)) continue;
        file[i + 5] = uint8_t(claimed_height >> 8), file[i + 6] = uint8_t(claimed_height);
        file[i + 7] = uint8_t(claimed_width >> 8), file[i + 8] = uint8_t(claimed_width);
        return file;
    }
    throw std::runtime_error("no frame header in the JPEG");
}

std::string TempDir() {
    char name[] = "/tmp/skenvara-imaging-XXXXXX";
    // mkdtemp replaces the XXXXXX and creates the directory; a failure throws.
    if (!mkdtemp(name)) throw std::runtime_error("mkdtemp failed");
    return name;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Writes the bytes unchanged in binary mode, replacing any file at path.
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace skenvara::test
