#pragma once
// Small image files made in memory for the imaging tests, each written by code of its own (not by the
// layer's writers), together with the pixels that a correct reader must give.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/imaging/pixel_image.h"

namespace skenvara::test {

// A 24-bit image whose every pixel differs from its neighbours in every channel.
PixelImage Pattern24(int width, int height);
// A smooth 24-bit image, for lossy round trips.
PixelImage Gradient24(int width, int height);
// An 8-bit image using `colours` distinct palette entries.
PixelImage Pattern8(int width, int height, int colours);

// How far two 24-bit images are apart: the largest channel difference (-1 when sizes differ).
int MaxDifference(const PixelImage& a, const PixelImage& b);
double MeanDifference(const PixelImage& a, const PixelImage& b);

// 24-bit expected pixels of an 8-bit image.
PixelImage Expand(const PixelImage& indexed);

struct BmpLayout {
    int bpp = 24;
    uint32_t compression = 0;  // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields
    bool top_down = false;
    bool core_header = false;       // 12-byte OS/2 header, 3-byte palette entries
    uint32_t masks[3] = {0, 0, 0};  // red, green, blue for bit fields
};
// `image` is 8-bit for bpp <= 8 (indices must fit), 24-bit otherwise. Returns the file and, in
// `expected`, the 24-bit pixels a reader must give (quantised for 16 bits and narrow masks).
std::vector<uint8_t> MakeBmp(const PixelImage& image, const BmpLayout& layout,
                             PixelImage* expected = nullptr);

// TGA of type 1/9 (from an 8-bit image), 2/10 (24-bit image, depth 15/16/24/32) or 3/11 (8-bit image,
// grey levels = indices). Runs of the RLE types cross row ends on purpose.
struct TgaLayout {
    int image_type = 2;
    int depth = 24;
    bool top_down = false;
    bool right_to_left = false;
    int map_first = 0;
    int map_entry_bits = 24;
    int id_length = 0;
};
std::vector<uint8_t> MakeTga(const PixelImage& image, const TgaLayout& layout,
                             PixelImage* expected = nullptr);

// PCX of 8 bits x 1 plane (8-bit image), 8 x 3 (24-bit image), 1 x 1 or 1 x 4 (8-bit image).
std::vector<uint8_t> MakePcx(const PixelImage& image, int bpp, int planes, bool rle = true);

// PNG through libpng. `samples` is the image as stored: colour type and depth as named, values made
// from a pattern; `expected` the 24-bit pixels, `expected8` the 8-bit ones (palette and grey types).
struct PngCase {
    int color_type;  // PNG_COLOR_TYPE_*
    int bit_depth;
    bool interlaced = false;
    bool transparency = false;  // a tRNS chunk (grey, RGB, palette)
};
std::vector<uint8_t> MakePng(const PngCase& c, int width, int height, PixelImage* expected,
                             PixelImage* expected8 = nullptr);

// JPEG through libjpeg directly: grey (8-bit levels) or Adobe CMYK of one flat colour.
std::vector<uint8_t> MakeGreyJpeg(const PixelImage& grey, int quality);
std::vector<uint8_t> MakeCmykJpeg(int width, int height, uint8_t c, uint8_t m, uint8_t y, uint8_t k);
// A JPEG of the 24-bit `colour` whose frame header then claims claimed_width x claimed_height: its data
// hold the blocks of the small picture only, and a decoder fills the rest.
std::vector<uint8_t> MakeJpegClaiming(const PixelImage& colour, int claimed_width, int claimed_height,
                                      bool progressive = false);

// A fresh temporary folder (removed by the caller) and file helpers.
std::string TempDir();
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace skenvara::test
