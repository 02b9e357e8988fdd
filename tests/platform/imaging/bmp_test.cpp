/*
 * Reads BMP files built by test::MakeBmp in many layouts and checks their pixels, size and
 * palette, then checks that the writer's output reads back. A value-parameterised suite runs each
 * BmpCase twice: once through the default 24-bit read, compared with the image MakeBmp reports,
 * and once through the 8-bit index read, which only paletted layouts may pass. Separate tests
 * decode a hand-built RLE8 stream, encode views at widths that need row padding and views with
 * padded rows, and check the views the writer refuses.
 */
#include <gtest/gtest.h>

#include "platform/imaging/bmp_codec.h"
#include "test_images.h"

namespace skenvara {
namespace {

using test::BmpLayout;

struct BmpCase {
    const char* name;
    BmpLayout layout;
    int width;
    int height;
};

// Layouts of 8 bits or fewer get a paletted source with as many colours as the depth can index,
// e.g. 1 << 4 = 16 for bpp 4; deeper layouts get a 24-bit pattern.
PixelImage SourceFor(const BmpCase& c) {
    if (c.layout.bpp <= 8) return test::Pattern8(c.width, c.height, 1 << c.layout.bpp);
    return test::Pattern24(c.width, c.height);
}

class BmpReadTest : public testing::TestWithParam<BmpCase> {};

TEST_P(BmpReadTest, ReadsEveryPixel) {
    const BmpCase& c = GetParam();
    PixelImage expected;
    // The reader is compared with `expected`, which MakeBmp fills from the file it built, not with
    // the source image.
    std::vector<uint8_t> file = test::MakeBmp(SourceFor(c), c.layout, &expected);

    PixelImage image;
    ImagingStatus status = ReadBmp(file, image);
    ASSERT_TRUE(status) << status.message();
    EXPECT_EQ(image.bits, 24);
    EXPECT_EQ(test::MaxDifference(image, expected), 0);

    // ReadBmpSize must report the same width and height from the header alone.
    ImageSize size;
    ASSERT_TRUE(ReadBmpSize(file, size));
    EXPECT_EQ(size, (ImageSize{c.width, c.height}));
}

TEST_P(BmpReadTest, EightBitsGiveIndicesOrNotPaletted) {
    const BmpCase& c = GetParam();
    const PixelImage source = SourceFor(c);
    std::vector<uint8_t> file = test::MakeBmp(source, c.layout);
    PixelImage image;
    ImagingStatus status = ReadBmp(file, image, {.bits = 8});
    // Layouts over 8 bits have no palette to index, so they must fail with NotPaletted, store that
    // code as the last error and leave the output empty.
    if (c.layout.bpp > 8) {
        EXPECT_EQ(status.code(), ImagingError::NotPaletted);
        EXPECT_EQ(LastImagingError(), ImagingError::NotPaletted);
        EXPECT_TRUE(image.empty());
        return;
    }
    ASSERT_TRUE(status) << status.message();
    EXPECT_EQ(image.bits, 8);
    // An 8-bit read keeps the stored indices, so RLE and top-down layouts must still give the
    // source's indices byte for byte.
    EXPECT_EQ(image.pixels, source.pixels);
    EXPECT_EQ(image.palette_size, 1 << c.layout.bpp);
    for (int i = 0; i < image.palette_size; ++i) EXPECT_EQ(image.palette[i], source.palette[i]) << i;
}

// Odd widths exercise row padding and partial bytes at 1 and 4 bits.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BmpReadTest,
    testing::Values(
        BmpCase{"bpp1", {.bpp = 1}, 13, 5}, BmpCase{"bpp4", {.bpp = 4}, 11, 6},
        BmpCase{"bpp8", {.bpp = 8}, 7, 4}, BmpCase{"bpp24", {.bpp = 24}, 5, 3},
        BmpCase{"bpp32", {.bpp = 32}, 6, 5}, BmpCase{"bpp16_555", {.bpp = 16}, 9, 4},
        BmpCase{"bpp8_top_down", {.bpp = 8, .top_down = true}, 7, 4},
        BmpCase{"bpp24_top_down", {.bpp = 24, .top_down = true}, 5, 3},
        BmpCase{"bpp32_top_down", {.bpp = 32, .top_down = true}, 3, 7},
        BmpCase{"rle8", {.bpp = 8, .compression = 1}, 19, 6},
        BmpCase{"rle4", {.bpp = 4, .compression = 2}, 17, 5},
        BmpCase{"bitfields565", {.bpp = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F}}, 9, 4},
        BmpCase{"bitfields32_rgbx",
                {.bpp = 32, .compression = 3, .masks = {0xFF000000, 0x00FF0000, 0x0000FF00}},
                4,
                3},
        BmpCase{"core_header_bpp8", {.bpp = 8, .core_header = true}, 6, 3},
        BmpCase{"core_header_bpp24", {.bpp = 24, .core_header = true}, 6, 3}),
    [](const testing::TestParamInfo<BmpCase>& p) { return std::string(p.param.name); });

TEST(BmpCodec, RleDeltaSkipsPixelsAndClipsOverlongRuns) {
    // 4x3 RLE8, bottom row first: a run of 6 that overflows the row, end of line, delta (1, 0), a run of
    // two, delta (0, 1) into the top row, one pixel, end of bitmap. Unwritten pixels stay index 0.
    BmpLayout layout{.bpp = 8, .compression = 1};
    std::vector<uint8_t> file = test::MakeBmp(test::Pattern8(4, 3, 8), layout);
    // The pixel data offset, from the low two bytes of its field; everything after it is replaced
    // by the hand-made stream.
    const size_t offset = file[10] | file[11] << 8;
    file.resize(offset);
    // Read as count, value pairs: 6,5 fills the 4-pixel bottom row with 5 and drops two; 0,0 goes
    // to the middle row; 0,2,1,0 moves x to 1; 2,7 writes x 1 and 2; 0,2,0,1 goes up a row with x
    // still 3; 1,3 writes the top row's last pixel; 0,1 ends.
    for (uint8_t b : {6, 5, 0, 0, 0, 2, 1, 0, 2, 7, 0, 2, 0, 1, 1, 3, 0, 1}) file.push_back(b);
    PixelImage image;
    ImagingStatus status = ReadBmp(file, image, {.bits = 8});
    ASSERT_TRUE(status) << status.message();
    // Rows here run top first, so the file's last-written row comes first.
    const std::vector<uint8_t> expected = {0, 0, 0, 3,  //
                                           0, 7, 7, 0,  //
                                           5, 5, 5, 5};
    EXPECT_EQ(image.pixels, expected);
}

TEST(BmpCodec, WritesEightAndTwentyFourBitFilesThatReadBack) {
    // At 8 bits widths 1, 2, 3 and 5 need 3, 2, 1 and 3 padding bytes to reach a multiple of four,
    // at 24 bits 1, 2, 3 and 1; 96 needs none either way.
    for (int width : {1, 2, 3, 5, 96}) {
        PixelImage logo = test::Pattern8(width, 7, 256);
        std::vector<uint8_t> file;
        ASSERT_TRUE(EncodeBmp(logo.View(), file));
        // Byte 28 is the low byte of the bits-per-pixel field, so a paletted view must be written
        // at 8 bits.
        EXPECT_EQ(file[28], 8);
        PixelImage back;
        ASSERT_TRUE(ReadBmp(file, back, {.bits = 8}));
        EXPECT_EQ(back.pixels, logo.pixels) << width;
        EXPECT_EQ(back.palette, logo.palette);
        EXPECT_EQ(back.palette_size, 256);

        PixelImage photo = test::Pattern24(width, 5);
        ASSERT_TRUE(EncodeBmp(photo.View(), file));
        ASSERT_TRUE(ReadBmp(file, back));
        EXPECT_EQ(test::MaxDifference(back, photo), 0) << width;
    }
}

TEST(BmpCodec, WriterTakesAViewWithPaddedRows) {
    PixelImage image = test::Pattern24(3, 2);
    // Each 16-byte row holds 9 bytes of pixels and 7 bytes of 0xEE that must not reach the file.
    std::vector<uint8_t> padded(2 * 16, 0xEE);
    for (int y = 0; y < 2; ++y) std::copy_n(image.Row(y), 9, padded.begin() + 16 * y);
    std::vector<uint8_t> file;
    ASSERT_TRUE(EncodeBmp(PixelView{padded.data(), 3, 2, 24, 16}, file));
    PixelImage back;
    ASSERT_TRUE(ReadBmp(file, back));
    EXPECT_EQ(test::MaxDifference(back, image), 0);
}

TEST(BmpCodec, WriterRefusesBadViews) {
    std::vector<uint8_t> file;
    uint8_t pixel[3] = {};
    // An empty view, a 32-bit view, and a 24-bit view two pixels wide whose 3-byte stride is
    // shorter than its 6 bytes of pixels; none may leave anything in `file`.
    EXPECT_EQ(EncodeBmp(PixelView{}, file).code(), ImagingError::InvalidArgument);
    EXPECT_EQ(EncodeBmp(PixelView{pixel, 1, 1, 32, 4}, file).code(), ImagingError::InvalidArgument);
    EXPECT_EQ(EncodeBmp(PixelView{pixel, 2, 1, 24, 3}, file).code(), ImagingError::InvalidArgument);
    EXPECT_TRUE(file.empty());
}

}  // namespace
}  // namespace skenvara
