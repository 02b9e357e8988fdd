/*
 * Encodes small PNGs with libpng across every colour type, several bit depths, interlacing and
 * tRNS. The tests check the reader's 24-bit output, its 8-bit output where one exists, and the
 * size-only read, all against what the writer says a reader must see. A last test checks that the
 * pixel-count and side limits refuse an image one over the limit and accept it at the limit.
 */
#include <gtest/gtest.h>

#include <png.h>

#include "platform/imaging/png_codec.h"
#include "test_images.h"

namespace skenvara {
namespace {

using test::PngCase;

// Builds the test name from colour type, depth and flags, e.g. "rgb16_interlaced_trns"; any colour
// type not listed is called palette.
std::string Name(const PngCase& c) {
    std::string type;
    switch (c.color_type) {
        case PNG_COLOR_TYPE_GRAY:
            type = "grey";
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            type = "grey_alpha";
            break;
        case PNG_COLOR_TYPE_RGB:
            type = "rgb";
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            type = "rgba";
            break;
        default:
            type = "palette";
            break;
    }
    return type + std::to_string(c.bit_depth) + (c.interlaced ? "_interlaced" : "") +
           (c.transparency ? "_trns" : "");
}

class PngReadTest : public testing::TestWithParam<PngCase> {};

TEST_P(PngReadTest, ReadsEveryPixel) {
    const PngCase& c = GetParam();
    PixelImage expected, expected8;
    // The 13x9 file comes with two expectations: the BGR image, and the 8-bit indices with their
    // palette (a grey ramp for grey types).
    std::vector<uint8_t> file = test::MakePng(c, 13, 9, &expected, &expected8);

    PixelImage image;
    ImagingStatus status = ReadPng(file, image);
    ASSERT_TRUE(status) << status.message();
    // Every colour type, grey included, comes back as 24-bit when no depth is asked for.
    EXPECT_EQ(image.bits, 24);
    EXPECT_EQ(test::MaxDifference(image, expected), 0);

    status = ReadPng(file, image, {.bits = 8});
    // RGB and RGBA have no 8-bit form, while grey, grey with alpha and palette images do; palette
    // also has the colour bit set, so it is excluded by hand.
    if (c.color_type & PNG_COLOR_MASK_COLOR && c.color_type != PNG_COLOR_TYPE_PALETTE) {
        EXPECT_EQ(status.code(), ImagingError::NotPaletted);
    } else {
        ASSERT_TRUE(status) << status.message();
        EXPECT_EQ(image.pixels, expected8.pixels);
        EXPECT_EQ(image.palette_size, expected8.palette_size);
        EXPECT_EQ(image.palette, expected8.palette);
    }
    ImageSize size;
    ASSERT_TRUE(ReadPngSize(file, size));
    EXPECT_EQ(size, (ImageSize{13, 9}));
}

INSTANTIATE_TEST_SUITE_P(
    ColourTypesAndDepths, PngReadTest,
    testing::Values(PngCase{PNG_COLOR_TYPE_GRAY, 1}, PngCase{PNG_COLOR_TYPE_GRAY, 2},
                    PngCase{PNG_COLOR_TYPE_GRAY, 4}, PngCase{PNG_COLOR_TYPE_GRAY, 8},
                    PngCase{PNG_COLOR_TYPE_GRAY, 16}, PngCase{PNG_COLOR_TYPE_GRAY, 8, false, true},
                    PngCase{PNG_COLOR_TYPE_GRAY_ALPHA, 8}, PngCase{PNG_COLOR_TYPE_GRAY_ALPHA, 16},
                    PngCase{PNG_COLOR_TYPE_RGB, 8}, PngCase{PNG_COLOR_TYPE_RGB, 16},
                    PngCase{PNG_COLOR_TYPE_RGB, 8, true}, PngCase{PNG_COLOR_TYPE_RGB, 16, false, true},
                    PngCase{PNG_COLOR_TYPE_RGB_ALPHA, 8}, PngCase{PNG_COLOR_TYPE_RGB_ALPHA, 16, true},
                    PngCase{PNG_COLOR_TYPE_PALETTE, 1}, PngCase{PNG_COLOR_TYPE_PALETTE, 2},
                    PngCase{PNG_COLOR_TYPE_PALETTE, 4}, PngCase{PNG_COLOR_TYPE_PALETTE, 8},
                    PngCase{PNG_COLOR_TYPE_PALETTE, 8, true, true}, PngCase{PNG_COLOR_TYPE_GRAY, 2, true}),
    [](const testing::TestParamInfo<PngCase>& p) { return Name(p.param); });

TEST(PngCodec, LimitsAreCheckedFromTheHeader) {
    std::vector<uint8_t> file = test::MakePng({PNG_COLOR_TYPE_RGB, 8}, 40, 30, nullptr);
    PixelImage image;
    // 40 x 30 is 1200 pixels, so 1199 is one short.
    EXPECT_EQ(ReadPng(file, image, {.max_pixels = 1199}).code(), ImagingError::TooLarge);
    EXPECT_FALSE(ReadPng(file, image, {.max_side = 39}));
    // A refused read leaves the image empty.
    EXPECT_TRUE(image.empty());
    // Both limits are inclusive: exactly 40 wide and exactly 1200 pixels pass.
    EXPECT_TRUE(ReadPng(file, image, {.max_side = 40, .max_pixels = 1200}));
}

}  // namespace
}  // namespace skenvara
