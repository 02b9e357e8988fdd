/*
 * Tests DeviceContext::StretchBlt, which scales a source rectangle into a destination rectangle in
 * Nearest or Smooth stretch mode and combines it through a raster op. Each test draws through a
 * DeviceContext and checks every pixel against an expected picture built from coordinate
 * arithmetic, from a copy taken before drawing, or from an unclipped run of the same call. The
 * cases cover sampling at pixel centres, clipping that must not shift the picture, source areas
 * outside the source, sizes that draw nothing, raster ops, averaging when shrinking, blending when
 * growing, and copying within one surface.
 */
#include <gtest/gtest.h>

#include <climits>

#include "canvas_test_util.h"
#include "platform/canvas/device_context.h"

namespace skenvara {
namespace {

using testing::FirstDifference;
using testing::Numbered;

// Doubling both axes, destination (x, y) takes source (x / 2, y / 2): for example, destination (5,
// 3) reads source (2, 1).
TEST(StretchBlt, NearestGrowsEachPixelIntoABlock) {
    const Surface src = Numbered(3, 2, 0x10);
    Surface dest(6, 4);
    DeviceContext dc(&dest);
    EXPECT_TRUE(dc.StretchBlt(0, 0, 6, 4, src, 0, 0, 3, 2, kSrcCopy));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) EXPECT_EQ(dest.at(x, y), src.at(x / 2, y / 2)) << x << "," << y;
    }
}

TEST(StretchBlt, NearestTakesThePixelUnderEachCentre) {
    const Surface src = Numbered(4, 4, 0x10);
    Surface dest(2, 2);
    // Four source pixels over two: the centre of destination pixel 0 is at 0.5, which maps to
    // source 1.0, so source pixel 1 is taken; destination pixel 1 maps to 3.0, giving source pixel
    // 3.
    DeviceContext(&dest).StretchBlt(0, 0, 2, 2, src, 0, 0, 4, 4, kSrcCopy);
    EXPECT_EQ(dest.at(0, 0), src.at(1, 1));
    EXPECT_EQ(dest.at(1, 1), src.at(3, 3));

    // 3 source columns over 5: centres at 0.3, 0.9, 1.5, 2.1, 2.7 source pixels.
    const Surface row = Numbered(3, 1, 0x20);
    Surface wide(5, 1);
    DeviceContext(&wide).StretchBlt(0, 0, 5, 1, row, 0, 0, 3, 1, kSrcCopy);
    // Each of those centres is truncated to the source pixel it falls in: 0.3 and 0.9 give 0, 1.5
    // gives 1, and 2.1 and 2.7 give 2.
    const int expected[] = {0, 0, 1, 2, 2};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(wide.at(x, 0), row.at(expected[x], 0)) << x;
}

// Clipping never shifts the picture: what shows is exactly that part of the unclipped result.
TEST(StretchBlt, ClippedResultMatchesThePartOfTheWholeResult) {
    const Surface src = Numbered(5, 3, 0x30);
    struct Case {
        int x, y, w, h;
    };
    for (StretchMode mode : {StretchMode::Nearest, StretchMode::Smooth}) {
        for (Case c : {Case{-7, -3, 23, 17}, Case{4, 5, 13, 11}, Case{-2, 1, 3, 2}, Case{6, -9, 2, 30}}) {
            SCOPED_TRACE(::testing::Message()
                         << static_cast<int>(mode) << " " << c.x << "," << c.y << " " << c.w << "x" << c.h);
            // `whole` is the same scaling drawn unclipped at the origin of its own surface, so
            // destination pixel (x, y) must equal whole (x - c.x, y - c.y). For the case at (-7,
            // -3), destination (1, 0) must equal whole (8, 3).
            Surface whole(c.w, c.h, kWhitePixel);
            DeviceContext whole_dc(&whole);
            whole_dc.SetStretchMode(mode);
            whole_dc.StretchBlt(0, 0, c.w, c.h, src, 0, 0, 5, 3, kSrcCopy);

            Surface dest(10, 8, kWhitePixel);
            DeviceContext dc(&dest);
            dc.SetStretchMode(mode);
            dc.SetClipRect(Rect{1, 0, 9, 7});
            // Both the clip and the destination rectangle limit what is drawn; every pixel outside
            // either must keep the white fill.
            dc.StretchBlt(c.x, c.y, c.w, c.h, src, 0, 0, 5, 3, kSrcCopy);
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 10; ++x) {
                    const bool inside =
                        Rect{1, 0, 9, 7}.Contains(x, y) && Rect::FromSize(c.x, c.y, c.w, c.h).Contains(x, y);
                    ASSERT_EQ(dest.at(x, y), inside ? whole.at(x - c.x, y - c.y) : kWhitePixel)
                        << x << "," << y;
                }
            }
        }
    }
}

TEST(StretchBlt, LeavesPixelsWhoseSourceLiesOutsideTheSource) {
    const Surface src = Numbered(4, 4, 0x40);
    Surface dest(8, 8, kWhitePixel);
    // Source x from -2: the left quarter of the destination maps outside.
    DeviceContext(&dest).StretchBlt(0, 0, 8, 8, src, -2, 0, 4, 4, kSrcCopy);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // With the source starting at -2, destination column x maps to source column x / 2 -
            // 2. Columns 0 to 3 give -2 or -1 and stay white, while column 5 reads source column
            // 0.
            const Pixel want = x < 4 ? kWhitePixel : src.at(x / 2 - 2, y / 2);
            ASSERT_EQ(dest.at(x, y), want) << x << "," << y;
        }
    }
}

TEST(StretchBlt, SizesThatDrawNothing) {
    const Surface src = Numbered(4, 4, 0x50);
    struct Case {
        int w, h, sw, sh;
    };
    // A zero or negative size on either side draws nothing, yet the call still reports true. A
    // negative destination and source together do not mirror the picture; they also draw nothing.
    for (Case c :
         {Case{0, 4, 4, 4}, Case{4, -4, 4, 4}, Case{4, 4, 0, 4}, Case{8, 8, 4, -4}, Case{-8, -8, -4, -4}}) {
        Surface dest = Numbered(6, 6, 0x51);
        const Surface before = dest;
        EXPECT_TRUE(DeviceContext(&dest).StretchBlt(0, 0, c.w, c.h, src, 0, 0, c.sw, c.sh, kSrcCopy));
        EXPECT_EQ(FirstDifference(dest, before), "") << c.w << " " << c.h << " " << c.sw << " " << c.sh;
    }
    // Far-away rectangles and huge scales end at once and draw only what they reach.
    Surface dest(6, 6, kWhitePixel);
    DeviceContext dc(&dest);
    // The destination starts at INT_MIN and is INT_MAX wide, so it ends just before INT_MIN +
    // INT_MAX = -1 and touches no destination pixel.
    EXPECT_TRUE(dc.StretchBlt(INT_MIN, INT_MIN, INT_MAX, INT_MAX, src, 0, 0, 4, 4, kSrcCopy));
    // Six destination pixels span about INT_MAX source pixels starting at INT_MIN. Even the last
    // centre maps to about -1.8e8, which lies outside the 4 by 4 source.
    EXPECT_TRUE(dc.StretchBlt(0, 0, 6, 6, src, INT_MIN, INT_MIN, INT_MAX, INT_MAX, kSrcCopy));
    dc.SetStretchMode(StretchMode::Smooth);
    // The first centre already maps to about INT_MAX / 12, far past source column 3, so Smooth
    // mode draws nothing either.
    EXPECT_TRUE(dc.StretchBlt(0, 0, 6, 6, src, 0, 0, INT_MAX, INT_MAX, kSrcCopy));
    EXPECT_EQ(FirstDifference(dest, Surface(6, 6, kWhitePixel)), "");
    // Ten source pixels to one: only the centre of destination pixel (2, 2) lands on the source.
    for (StretchMode mode : {StretchMode::Nearest, StretchMode::Smooth}) {
        Surface out(6, 6, kWhitePixel);
        DeviceContext odc(&out);
        odc.SetStretchMode(mode);
        // At ten source pixels per destination pixel, the centre of column i maps to -25 + (i +
        // 0.5) * 10. Column 2 gives 0, the only value inside 0 to 3; columns 1 and 3 give -10 and
        // 10.
        odc.StretchBlt(0, 0, 6, 6, src, -25, -25, 60, 60, kSrcCopy);
        Surface expected(6, 6, kWhitePixel);
        expected.at(2, 2) = out.at(2, 2);
        EXPECT_EQ(FirstDifference(out, expected), "");
        EXPECT_NE(out.at(2, 2), kWhitePixel);
        if (mode == StretchMode::Nearest) {
            EXPECT_EQ(out.at(2, 2), src.at(0, 0));
        }
    }
}

TEST(StretchBlt, CombinesWithTheRasterOp) {
    Surface src(1, 1, PixelFromColorRef(0x0F0F0F));
    Surface dest(4, 2, PixelFromColorRef(0x3C3C3C));
    DeviceContext dc(&dest);
    // AND: 0x0F & 0x3C = 0x0C in each channel. OR, two lines below: 0x0F | 0x3C = 0x3F.
    dc.StretchBlt(0, 0, 2, 2, src, 0, 0, 1, 1, kSrcAnd);
    dc.StretchBlt(2, 0, 2, 2, src, 0, 0, 1, 1, kSrcPaint);
    EXPECT_EQ(ColorRefFromPixel(dest.at(1, 1)), 0x0C0C0Cu);
    EXPECT_EQ(ColorRefFromPixel(dest.at(3, 1)), 0x3F3F3Fu);
    // StretchBlt reports false for this raster-op value.
    EXPECT_FALSE(dc.StretchBlt(0, 0, 2, 2, src, 0, 0, 1, 1, 0x00BB0226));
}

TEST(StretchBlt, SmoothAveragesWhenShrinking) {
    // A checkerboard of black and white shrunk by two turns mid grey; flat areas stay exactly flat.
    Surface board(4, 4);
    for (int y = 0; y < 4; ++y) {
        // Every 2 by 2 block holds two black and two white pixels, so an averaging shrink gives
        // 127.5 per channel. Equal red and blue show that the result stays grey.
        for (int x = 0; x < 4; ++x) board.at(x, y) = (x + y) % 2 ? kWhitePixel : kBlackPixel;
    }
    Surface dest(2, 2);
    DeviceContext dc(&dest);
    dc.SetStretchMode(StretchMode::Smooth);
    dc.StretchBlt(0, 0, 2, 2, board, 0, 0, 4, 4, kSrcCopy);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            EXPECT_NEAR(PixelRed(dest.at(x, y)), 128, 1);
            EXPECT_EQ(PixelRed(dest.at(x, y)), PixelBlue(dest.at(x, y)));
        }
    }

    const Pixel flat = PixelFromColorRef(0x204080);
    Surface plain(7, 5, flat);
    // These sizes cover a shrink (3 by 2), a grow (17 by 13), and a mix of both (7 by 1).
    // Averaging equal pixels must reproduce the colour exactly, with no rounding drift.
    for (auto [w, h] : {std::pair{3, 2}, std::pair{17, 13}, std::pair{7, 1}}) {
        Surface out(w, h);
        DeviceContext odc(&out);
        odc.SetStretchMode(StretchMode::Smooth);
        odc.StretchBlt(0, 0, w, h, plain, 0, 0, 7, 5, kSrcCopy);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(out.at(x, y), flat) << w << "x" << h << " at " << x << "," << y;
        }
    }
}

TEST(StretchBlt, SmoothBlendsWhenGrowing) {
    Surface two(2, 1);
    two.at(0, 0) = kBlackPixel;
    two.at(1, 0) = kWhitePixel;
    Surface out(8, 1);
    DeviceContext dc(&out);
    dc.SetStretchMode(StretchMode::Smooth);
    dc.StretchBlt(0, 0, 8, 1, two, 0, 0, 2, 1, kSrcCopy);
    EXPECT_EQ(out.at(0, 0), kBlackPixel);
    EXPECT_EQ(out.at(7, 0), kWhitePixel);
    // The green channel must not fall from left to right. The checks on pixels 4 and 3 require at
    // least one blended value between black and white on each side of the middle.
    for (int x = 1; x < 8; ++x) EXPECT_GE(PixelGreen(out.at(x, 0)), PixelGreen(out.at(x - 1, 0))) << x;
    EXPECT_GT(PixelGreen(out.at(4, 0)), 0);
    EXPECT_LT(PixelGreen(out.at(3, 0)), 255);
}

TEST(StretchBlt, WithinOneSurfaceReadsTheOldPixels) {
    Surface s = Numbered(8, 8, 0x60);
    const Surface before = s;
    DeviceContext dc(&s);
    // The destination overlaps the source on the same surface. When destination (1, 0) is written
    // with old (0, 0), destination (2, 0) still needs old (1, 0), so StretchBlt must read the
    // pixels as they were before it started writing.
    dc.StretchBlt(0, 0, 8, 8, dc, 0, 0, 4, 4, kSrcCopy);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) ASSERT_EQ(s.at(x, y), before.at(x / 2, y / 2)) << x << "," << y;
    }
}

}  // namespace
}  // namespace skenvara
