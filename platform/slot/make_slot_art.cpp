// Draws the programs' own logo and icons at build time and writes them three ways: as C++ initialisers
// for the slot objects, and as a bitmap file and an icon file (the defaults that the builder can show
// and that tests start from).
//   make_slot_art OUT.inc OUT_LOGO.bmp OUT_ICON.ico
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/imaging/bmp_codec.h"
#include "platform/slot/program_slot.h"

namespace {

using skenvara::PaletteEntry;
using Bytes = std::vector<uint8_t>;

// Little-endian: low byte first.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8));
}
// Low half first, so the four bytes come out little-endian.
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xffff), Put16(b, v >> 16);
}

// A night sky over the sea with a rising sun: a gradient of 192 blues, 32 sun colours, 32 light ones.
Bytes DrawLogoFile() {
    const int w = skenvara::kSlotLogoWidth, h = skenvara::kSlotLogoHeight;
    skenvara::Palette palette{};
    // Palette indices 0 to 191 are the sky gradient, 192 to 223 the sun and 224 to 255 the light
    // colours used for stars.
    for (int i = 0; i < 192; ++i)
        palette[i] = {uint8_t(60 + i / 2), uint8_t(8 + i / 6), uint8_t(10 + i / 3), 0};
    for (int i = 0; i < 32; ++i) palette[192 + i] = {uint8_t(20 + i * 2), uint8_t(120 + i * 4), 250, 0};
    for (int i = 0; i < 32; ++i) palette[224 + i] = {uint8_t(200 + i), uint8_t(200 + i), uint8_t(200 + i), 0};
    std::vector<uint8_t> pixels(size_t(w) * h);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t& p = pixels[size_t(y) * w + x];
            // The sky index runs from 0 on the top row to 191 on the bottom row; h must be above
            // 1.
            p = uint8_t(y * 191 / (h - 1));
            const double dx = x - 48.0, dy = y - 66.0, r = std::sqrt(dx * dx + dy * dy);
            // Sun centred at (48, 66) with radius 22: index 223 at the centre, falling toward 192
            // at the rim.
            if (r < 22) p = uint8_t(223 - int(r * 31 / 22));
            const double sea = 74 + 3 * std::sin(x / 6.0);
            // Below a wavy line at 74 ± 3, the sea overwrites the sky and the sun; every seventh
            // diagonal gets 20 added.
            if (y > sea) p = uint8_t(40 + (y - 74) * 2 + ((x + y) % 7 == 0 ? 20 : 0));
            // The fixed seed makes the stars the same on every build. The seed advances for every
            // pixel, so the pattern depends on the whole scan order.
            seed = seed * 1103515245 + 12345;
            // Roughly one eligible pixel in 97 becomes a star, and only on sky pixels above row
            // 50.
            if (y < 50 && p < 192 && (seed >> 16) % 97 == 0) p = uint8_t(224 + (seed >> 8) % 32);
        }
    }
    skenvara::PixelView view{pixels.data(), w, h, 8, size_t(w), palette.data(), 256};
    Bytes file;
    // An empty result fails main's size check.
    if (!skenvara::EncodeBmp(view, file)) return {};
    return file;
}

// A screen with a sun over a wave, in the 16 colours every icon reader knows; clear outside the frame.
Bytes DrawIconImage(int side) {
    static const PaletteEntry kColours[16] = {
        {0, 0, 0, 0},       {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
        {128, 0, 0, 0},     {128, 0, 128, 0}, {128, 128, 0, 0}, {192, 192, 192, 0},
        {128, 128, 128, 0}, {0, 0, 255, 0},   {0, 255, 0, 0},   {0, 255, 255, 0},
        {255, 0, 0, 0},     {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0},
    };
    // For side 32 the strides are 16 and 4 bytes, and for side 16 they are 8 and 4.
    const int colour_stride = (side * 4 + 31) / 32 * 4, mask_stride = (side + 31) / 32 * 4;
    Bytes b;
    // Header fields: size 40, width, doubled height (colour rows plus mask rows), 1 plane, 4 bits,
    // no compression.
    Put32(b, 40), Put32(b, side), Put32(b, side * 2), Put16(b, 1), Put16(b, 4), Put32(b, 0);
    // Image size, then zero resolutions and zero colour counts (0 colours used reads as all 16).
    // For side 32 the whole image is 40 + 64 + (16 + 4) * 32 = 744 bytes.
    Put32(b, (colour_stride + mask_stride) * side), Put32(b, 0), Put32(b, 0), Put32(b, 0), Put32(b, 0);
    for (const PaletteEntry& c : kColours)
        b.push_back(c.blue), b.push_back(c.green), b.push_back(c.red), b.push_back(0);
    const int edge = side / 16;                   // one pixel at 16, two at 32
    auto colour = [&](int x, int y) -> uint8_t {  // y counts from the top
        // The frame is edge pixels at the left and right, 2 * edge rows at the top and 3 * edge
        // rows at the bottom.
        const bool frame = x < edge || x >= side - edge || y < 2 * edge || y >= side - 3 * edge;
        // The bottom 2 * edge rows hold the stand in the middle third and colour 0 elsewhere;
        // `clear` masks that colour-0 area.
        if (y >= side - 2 * edge) return (x > side / 3 && x < side * 2 / 3) ? 8 : 0;  // the stand
        if (frame) return 7;
        const int dx = x - side / 2, dy = y - side / 2;
        // A disc of radius side / 5 around the centre, since side² / 25 is its squared radius.
        if (dx * dx + dy * dy < side * side / 25) return 11;  // yellow
        // The wave line drops by edge in every other pair of columns, which gives it a stepped
        // edge.
        if (y > side * 5 / 8 + (x % 4 < 2 ? 0 : edge)) return 6;
        return 4;
    };
    // Must mark exactly the colour-0 pixels of the bottom rows, or the icon shows black where it
    // should be clear.
    auto clear = [&](int x, int y) { return y >= side - 2 * edge && !(x > side / 3 && x < side * 2 / 3); };
    for (int y = side - 1; y >= 0; --y) {  // bottom-up
        Bytes row(colour_stride, 0);
        // The even x goes in the high nibble, the order DecodeIconImage reads.
        for (int x = 0; x < side; ++x) row[x / 2] |= uint8_t(colour(x, y) << (x % 2 ? 0 : 4));
        b.insert(b.end(), row.begin(), row.end());
    }
    for (int y = side - 1; y >= 0; --y) {
        Bytes row(mask_stride, 0);
        for (int x = 0; x < side; ++x)
            if (clear(x, y)) row[x / 8] |= uint8_t(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

Bytes IconFile(const Bytes& large, const Bytes& small) {
    Bytes b;
    // Icon directory header: reserved 0, type 1 (icon), two images.
    Put16(b, 0), Put16(b, 1), Put16(b, 2);
    // Image data starts after the 6-byte header and two 16-byte entries, at 38.
    uint32_t offset = 6 + 2 * 16;
    for (const Bytes* image : {&large, &small}) {
        const uint8_t side = image == &large ? 32 : 16;
        // Width and height, 16 colours, reserved. The sides are fixed at 32 and 16, so callers
        // must pass the images in that order.
        b.push_back(side), b.push_back(side), b.push_back(16), b.push_back(0);
        // The data is appended in the same order as the entries, which keeps each offset right.
        Put16(b, 1), Put16(b, 4), Put32(b, uint32_t(image->size())), Put32(b, offset);
        offset += uint32_t(image->size());
    }
    b.insert(b.end(), large.begin(), large.end());
    b.insert(b.end(), small.begin(), small.end());
    return b;
}

std::string Initialiser(const char* name, const uint8_t* data, size_t size) {
    // Emits a macro whose value is a brace initialiser, 16 bytes to a line with line
    // continuations; the trailing comma is legal in an initialiser.
    std::string s = std::string("#define ") + name + " { \\\n";
    char hex[8];
    for (size_t i = 0; i < size; ++i) {
        // "0xff," takes 5 characters plus the NUL, so 8 bytes suffice.
        std::snprintf(hex, sizeof hex, "0x%02x,", data[i]);
        s += hex;
        if (i % 16 == 15 || i + 1 == size) s += " \\\n";
    }
    return s + "}\n";
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // The stream state after the flush reports an open failure too.
    return bool(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_slot_art OUT.inc OUT_LOGO.bmp OUT_ICON.ico\n");
        return 2;
    }
    const Bytes logo = DrawLogoFile(), small = DrawIconImage(16), large = DrawIconImage(32);
    // The BMP file carries a 14-byte file header ahead of what the slot holds; the sizes must
    // match the slot's exactly, or the built slot would not fit.
    if (logo.size() != 14 + skenvara::kSlotLogoBytes || small.size() != skenvara::kSlotSmallIconBytes ||
        large.size() != skenvara::kSlotLargeIconBytes) {
        std::fprintf(stderr, "make_slot_art: the drawn art does not fit the slot\n");
        return 1;
    }
    const std::string inc = "// Made by make_slot_art: the programs' own logo and icons.\n" +
                            Initialiser("SKENVARA_DEFAULT_LOGO", logo.data() + 14, logo.size() - 14) +
                            Initialiser("SKENVARA_DEFAULT_SMALL_ICON", small.data(), small.size()) +
                            Initialiser("SKENVARA_DEFAULT_LARGE_ICON", large.data(), large.size());
    const Bytes ico = IconFile(large, small);
    // Files are written in order and writing stops at the first failure, so earlier files may
    // already be replaced.
    if (!WriteFile(argv[1], inc) || !WriteFile(argv[2], std::string(logo.begin(), logo.end())) ||
        !WriteFile(argv[3], std::string(ico.begin(), ico.end()))) {
        std::fprintf(stderr, "make_slot_art: cannot write the art\n");
        return 1;
    }
    return 0;
}
