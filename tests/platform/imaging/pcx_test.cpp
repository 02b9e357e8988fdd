/*
 * Builds PCX files from known patterns in four layouts (one 8-bit plane, three 8-bit colour
 * planes, one 1-bit plane, four 1-bit planes), with and without RLE. Each file is read back three
 * ways: as 24-bit colour, as 8-bit indices, and for its size alone. A separate test hand-writes
 * pixel data whose single run spans both scan lines.
 */
#include <gtest/gtest.h>

#include "platform/imaging/pcx_codec.h"
#include "test_images.h"

namespace skenvara {
namespace {

// One layout: bits per pixel in each plane, plane count, whether the header marks RLE, and the
// image size.
struct PcxCase {
    const char* name;
    int bpp;
    int planes;
    bool rle;
    int width;
    int height;
};

class PcxReadTest : public testing::TestWithParam<PcxCase> {};

TEST_P(PcxReadTest, ReadsEveryPixel) {
    const PcxCase& c = GetParam();
    // Only the three-plane 8-bit layouts carry colour directly; the others store palette indices.
    const bool indexed = c.planes == 1 || c.bpp == 1;
    // The colour count follows the layout: 256 for 8-bit, otherwise 1 << planes, so 16 for ega16
    // and 2 for mono.
    PixelImage source = indexed ? test::Pattern8(c.width, c.height, c.bpp == 8 ? 256 : 1 << c.planes)
                                : test::Pattern24(c.width, c.height);
    PixelImage expected = source;
    if (c.bpp == 1 && c.planes == 1) {  // monochrome: black and white whatever the header says
        expected.palette[0] = {0, 0, 0, 0};
        expected.palette[1] = {255, 255, 255, 0};
    }
    std::vector<uint8_t> file = test::MakePcx(source, c.bpp, c.planes, c.rle);

    PixelImage image;
    ImagingStatus status = ReadPcx(file, image);
    ASSERT_TRUE(status) << status.message();
    EXPECT_EQ(test::MaxDifference(image, indexed ? test::Expand(expected) : expected), 0);

    // Asking for 8 bits must return the stored indices, and is refused for three-plane colour.
    status = ReadPcx(file, image, {.bits = 8});
    if (!indexed) {
        EXPECT_EQ(status.code(), ImagingError::NotPaletted);
    } else {
        ASSERT_TRUE(status) << status.message();
        EXPECT_EQ(image.pixels, source.pixels);
        EXPECT_EQ(image.palette[1], expected.palette[1]);
    }
    ImageSize size;
    ASSERT_TRUE(ReadPcxSize(file, size));
    EXPECT_EQ(size, (ImageSize{c.width, c.height}));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PcxReadTest,
    testing::Values(PcxCase{"vga256", 8, 1, true, 13, 7}, PcxCase{"vga256_raw", 8, 1, false, 5, 3},
                    PcxCase{"rgb24", 8, 3, true, 11, 6}, PcxCase{"rgb24_raw", 8, 3, false, 4, 4},
                    PcxCase{"mono", 1, 1, true, 21, 5}, PcxCase{"ega16", 1, 4, true, 19, 6}),
    [](const testing::TestParamInfo<PcxCase>& p) { return std::string(p.param.name); });

TEST(PcxCodec, RunsMayCrossLineEnds) {
    // A 4x2 8-bit image whose eight pixels all have index 9, coded as one run of 8.
    PixelImage source = test::Pattern8(4, 2, 256);
    // With width 4 and 8 bits a scan line is ((4 * 8 + 15) / 16) * 2 = 4 bytes, so a run of 8
    // fills both lines.
    std::vector<uint8_t> file = test::MakePcx(source, 8, 1, true);
    // Keeps the 128-byte header and drops the encoded pixels.
    std::vector<uint8_t> crafted(file.begin(), file.begin() + 128);
    // 0xC0 | 8 is a count byte for 8 copies of the next byte.
    crafted.push_back(0xC8);
    crafted.push_back(9);
    // The last 769 bytes are the 0x0C marker and the 256 three-byte palette entries.
    crafted.insert(crafted.end(), file.end() - 769, file.end());
    PixelImage image;
    ImagingStatus status = ReadPcx(crafted, image, {.bits = 8});
    ASSERT_TRUE(status) << status.message();
    EXPECT_EQ(image.pixels, std::vector<uint8_t>(8, 9));
}

}  // namespace
}  // namespace skenvara
