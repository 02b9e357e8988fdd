#pragma once
// Icon and bitmap files for the make step's tests, put together from parts, and the programs' own art
// that the build draws (default_logo.bmp, default_icon.ico) as the valid starting point.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/read_file.h"

namespace skenvara::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadBytes(const std::string& path) {
    return test::ReadFileOrEmpty(path);
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void Put32At(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = uint8_t(v >> (8 * i));
}

// One image with the directory record that names it.
struct IconImage {
    uint8_t width = 32, height = 32, colours = 16;
    uint16_t planes = 1, bit_count = 4;
    Bytes bytes;
};

// The directory, then the images in order.
inline Bytes IconFileOf(const std::vector<IconImage>& images) {
    Bytes b = {0, 0, 1, 0, uint8_t(images.size()), uint8_t(images.size() >> 8)};
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (const IconImage& i : images) {
        b.insert(b.end(), {i.width, i.height, i.colours, 0, uint8_t(i.planes), uint8_t(i.planes >> 8),
                           uint8_t(i.bit_count), uint8_t(i.bit_count >> 8)});
        b.resize(b.size() + 8);
        Put32At(b, b.size() - 8, uint32_t(i.bytes.size()));
        Put32At(b, b.size() - 4, offset);
        offset += uint32_t(i.bytes.size());
    }
    for (const IconImage& i : images) b.insert(b.end(), i.bytes.begin(), i.bytes.end());
    return b;
}

// A bitmap-header icon image of side x side pixels, `bits` a pixel, with its palette, colours and mask
// (all zero past the header).
inline Bytes IconImageBytes(int side, int bits, uint32_t compression = 0) {
    const size_t palette = bits <= 8 ? (size_t(1) << bits) * 4 : 0;
    const size_t colour_row = (size_t(side) * bits + 31) / 32 * 4, mask_row = (size_t(side) + 31) / 32 * 4;
    Bytes b(40 + palette + (colour_row + mask_row) * side, 0);
    Put32At(b, 0, 40), Put32At(b, 4, uint32_t(side)), Put32At(b, 8, uint32_t(side * 2));
    b[12] = 1, b[14] = uint8_t(bits);
    Put32At(b, 16, compression);
    return b;
}

// The images of the build's own icon file: the 32 x 32 one, then the 16 x 16 one.
inline Bytes DefaultIconImage(int side) {
    const Bytes file = ReadBytes(SKENVARA_DEFAULT_ICON);
    const size_t record = 6 + (side == 32 ? 0 : 16);
    const uint32_t bytes = file.at(record + 8) | file.at(record + 9) << 8;
    const uint32_t offset = file.at(record + 12) | file.at(record + 13) << 8;
    return Bytes(file.begin() + offset, file.begin() + offset + bytes);
}

}  // namespace skenvara::testing
