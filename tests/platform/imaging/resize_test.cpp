/*
 * Tests bilinear resizing against a floating-point reference that aligns pixel centres. Exact
 * cases are checked too: a same-size copy, a flat colour at any size, a two-pixel grey upscale
 * with known values, and row padding of a caller's buffer left untouched. Further tests cover
 * palette images mapped back to their nearest entry and the arguments that are refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/imaging/image_resize.h"
#include "test_images.h"

namespace skenvara {
namespace {

// Bilinear with aligned pixel centres, in floating point.
double Reference(const PixelImage& src, int channels, int dw, int dh, int dx, int dy, int c) {
    // Maps a target pixel centre to a source coordinate clamped to the source: with s = 2 and
    // dsize = 4, d = 1 gives 1.5 * 2 / 4 - 0.5 = 0.25, and d = 0 gives -0.25, which is clamped to
    // 0.
    auto coord = [](int d, int s, int dsize) {
        double p = (d + 0.5) * s / dsize - 0.5;
        return std::clamp(p, 0.0, double(s - 1));
    };
    double sx = coord(dx, src.width, dw), sy = coord(dy, src.height, dh);
    // The clamped coordinate is never negative, so truncation is the floor.
    int x0 = int(sx), y0 = int(sy);
    // At the last row or column both neighbours are the same pixel, so the weight on the one past
    // the edge does no harm.
    int x1 = std::min(x0 + 1, src.width - 1), y1 = std::min(y0 + 1, src.height - 1);
    double fx = sx - x0, fy = sy - y0;
    auto at = [&](int x, int y) { return double(src.Row(y)[x * channels + c]); };
    return (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) +
           (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
}

TEST(ImageResize, MatchesFloatingPointBilinear) {
    const PixelImage src = test::Gradient24(192, 108);
    // Covers a downscale, an upscale, a single pixel and a thin strip, all within 1 of the
    // reference.
    for (auto [dw, dh] : {std::pair{128, 72}, std::pair{250, 170}, std::pair{1, 1}, std::pair{191, 3}}) {
        PixelImage out;
        ASSERT_TRUE(ResizeBilinear(src.View(), dw, dh, out));
        ASSERT_EQ(out.width, dw);
        int worst = 0;
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, int(std::lround(std::abs(out.Row(y)[3 * x + c] -
                                                                     Reference(src, 3, dw, dh, x, y, c)))));
        EXPECT_LE(worst, 1) << dw << "x" << dh;
    }
}

TEST(ImageResize, SameSizeCopiesAndFlatStaysFlat) {
    const PixelImage pattern = test::Pattern24(31, 17);
    PixelImage out;
    ASSERT_TRUE(ResizeBilinear(pattern.View(), 31, 17, out));
    EXPECT_EQ(out.pixels, pattern.pixels);

    PixelImage flat = test::Pattern24(9, 7);
    // Every pixel becomes (12, 200, 255), so any blend of neighbours must give the same bytes
    // back.
    for (size_t i = 0; i < flat.pixels.size(); i += 3)
        flat.pixels[i] = 12, flat.pixels[i + 1] = 200, flat.pixels[i + 2] = 255;
    for (auto [dw, dh] : {std::pair{1, 1}, std::pair{4, 3}, std::pair{37, 50}}) {
        ASSERT_TRUE(ResizeBilinear(flat.View(), dw, dh, out));
        for (size_t i = 0; i < out.pixels.size(); i += 3) {
            ASSERT_EQ(out.pixels[i], 12);
            ASSERT_EQ(out.pixels[i + 1], 200);
            ASSERT_EQ(out.pixels[i + 2], 255);
        }
    }
}

TEST(ImageResize, GreyUpscaleInterpolatesBetweenCentres) {
    const uint8_t src[2] = {0, 255};
    uint8_t dst[4] = {};
    // A 2x1 grey source into a 4-byte row; under the reference mapping the targets sit at 0
    // (clamped), 0.25, 0.75 and 1 (clamped), giving 0, 63.75 → 64, 191.25 → 191 and 255.
    ASSERT_TRUE(ResizeBilinear(PixelView{src, 2, 1, 8, 2}, dst, 4, 1, 4));
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(dst[1], 64);
    EXPECT_EQ(dst[2], 191);
    EXPECT_EQ(dst[3], 255);
}

TEST(ImageResize, WritesOnlyInsideTheTargetRows) {
    const PixelImage src = test::Pattern24(10, 10);
    std::vector<uint8_t> target(4 * 20, 0xAB);
    // 5 pixels of 3 bytes fill 15 bytes of each 20-byte row, so bytes 15 to 19 must keep their
    // fill.
    ASSERT_TRUE(ResizeBilinear(src.View(), target.data(), 5, 4, 20));
    for (int y = 0; y < 4; ++y)
        for (int i = 15; i < 20; ++i) EXPECT_EQ(target[size_t(y * 20 + i)], 0xAB);
}

TEST(ImageResize, PaletteImageMapsToTheNearestEntry) {
    PixelImage src = test::Pattern8(2, 1, 3);
    src.palette[0] = {0, 0, 0, 0};
    src.palette[1] = {255, 255, 255, 0};
    src.palette[2] = {128, 128, 128, 0};
    src.pixels = {0, 1};
    PixelImage out;
    // The three targets map to source positions 0 (clamped), 0.5 and 1.17 (clamped to 1): black, a
    // grey midway between black and white that is nearest entry 2, and white.
    ASSERT_TRUE(ResizeBilinear(src.View(), 3, 1, out));
    EXPECT_EQ(out.bits, 8);
    EXPECT_EQ(out.pixels, (std::vector<uint8_t>{0, 2, 1}));
    EXPECT_EQ(out.palette, src.palette);
    EXPECT_EQ(out.palette_size, 3);
}

TEST(ImageResize, LogoToNinetySixByOneHundredTwelve) {
    const PixelImage logo = test::Pattern8(150, 90, 256);
    PixelImage out;
    ASSERT_TRUE(ResizeBilinear(logo.View(), 96, 112, out));
    ASSERT_EQ(out.pixels.size(), size_t(96 * 112));
    // Each result is the nearest palette colour to the interpolated one.
    PixelImage wide;
    // The same resize on the expanded colours gives the interpolated BGR value each output index
    // should be nearest to.
    ASSERT_TRUE(ResizeBilinear(test::Expand(logo).View(), 96, 112, wide));
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        auto distance = [&](const PaletteEntry& e) {
            int b = e.blue - wide.pixels[3 * i], g = e.green - wide.pixels[3 * i + 1],
                r = e.red - wide.pixels[3 * i + 2];
            // Squared distance over blue, green and red; the check compares distances, so a tie
            // between entries passes.
            return b * b + g * g + r * r;
        };
        int best = distance(logo.palette[0]);
        for (int k = 1; k < 256; ++k) best = std::min(best, distance(logo.palette[k]));
        ASSERT_EQ(distance(logo.palette[out.pixels[i]]), best) << i;
    }
}

TEST(ImageResize, RefusesBadArguments) {
    const PixelImage src = test::Pattern24(4, 4);
    uint8_t dst[48];
    // Refused in turn: a null target, zero width, a row stride of 11 bytes where 4 pixels need 12,
    // an empty source view, and a width of 100000.
    EXPECT_EQ(ResizeBilinear(src.View(), nullptr, 4, 4, 12).code(), ImagingError::InvalidArgument);
    EXPECT_EQ(ResizeBilinear(src.View(), dst, 0, 4, 12).code(), ImagingError::InvalidArgument);
    EXPECT_EQ(ResizeBilinear(src.View(), dst, 4, 4, 11).code(), ImagingError::InvalidArgument);
    EXPECT_EQ(ResizeBilinear(PixelView{}, dst, 4, 4, 12).code(), ImagingError::InvalidArgument);
    PixelImage out;
    EXPECT_EQ(ResizeBilinear(src.View(), 100000, 4, out).code(), ImagingError::InvalidArgument);
}

}  // namespace
}  // namespace skenvara
