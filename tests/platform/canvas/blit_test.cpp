// Fills, blits, colour-keyed blits, reading back, and the guard around shared surfaces.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <vector>

#include "canvas_test_util.h"
#include "platform/canvas/device_context.h"

namespace skenvara {
namespace {

using testing::FirstDifference;
using testing::Numbered;

// Reference model of the three offered raster operations on raw pixels: copy takes the source,
// paint ORs it in, and AND masks the destination. Any other value fails the test and leaves the
// destination pixel as it was.
Pixel Combine(Pixel d, Pixel s, RasterOp rop) {
    switch (rop) {
        case kSrcCopy:
            return s;
        case kSrcPaint:
            return d | s;
        case kSrcAnd:
            return d & s;
    }
    ADD_FAILURE() << "unexpected raster operation";
    return d;
}

// One blit: destination position x, y and size w, h in the destination's logical coordinates, and
// the source corner sx, sy in source pixels.
struct BlitCase {
    const char* name;
    int x, y, w, h, sx, sy;
};

// A 12 x 10 destination and a 7 x 6 source; positions inside and across every edge of both.
constexpr BlitCase kBlitCases[] = {
    {"inside", 2, 3, 4, 3, 1, 2},
    {"whole source", 0, 0, 7, 6, 0, 0},
    {"across left edge", -3, 2, 6, 3, 0, 0},
    {"across top edge", 2, -4, 3, 6, 0, 0},
    {"across right edge", 9, 1, 7, 4, 0, 0},
    {"across bottom edge", 1, 8, 5, 6, 0, 0},
    {"across all edges", -2, -2, 20, 20, -4, -3},
    {"source origin negative", 3, 3, 5, 4, -2, -1},
    {"source past right and bottom", 0, 0, 7, 6, 4, 3},
    {"entirely left", -10, 0, 5, 5, 0, 0},
    {"entirely below", 0, 10, 5, 5, 0, 0},
    {"source entirely outside", 0, 0, 5, 5, 7, 0},
    {"zero width", 2, 2, 0, 3, 0, 0},
    {"zero height", 2, 2, 3, 0, 0, 0},
    {"negative width", 5, 5, -3, 2, 0, 0},
    {"negative height", 5, 5, 3, -2, 0, 0},
    {"extreme values", INT_MAX - 2, INT_MIN + 1, INT_MAX, INT_MAX, INT_MIN, INT_MAX},
    {"huge size from the origin", 0, 0, INT_MAX, INT_MAX, 0, 0},
};

// Pixel by pixel: what a blit must leave, given the destination's drawable area in device coordinates.
Surface Expected(const Surface& before, const Surface& source, const Rect& area, Point origin,
                 const BlitCase& c, RasterOp rop) {
    // Walks every destination pixel and maps it back to a source pixel. A pixel changes only when
    // it lies in the drawable area, inside the blit rectangle, and over a real source pixel.
    Surface out = before;
    for (int py = 0; py < out.height(); ++py) {
        for (int px = 0; px < out.width(); ++px) {
            // The offsets are 64-bit so that the extreme case, such as INT_MAX - 2 with a shifted
            // origin, cannot overflow. For "across left edge" with no origin, device column 0
            // gives u = 3, so source column 3 lands there.
            const int64_t u = int64_t{px} - origin.x - c.x;  // offset inside the blit
            const int64_t v = int64_t{py} - origin.y - c.y;
            if (!area.Contains(px, py) || u < 0 || v < 0 || u >= c.w || v >= c.h) continue;
            const int64_t sx = u + c.sx;
            const int64_t sy = v + c.sy;
            // A source pixel outside the source surface leaves the destination untouched rather
            // than drawing anything.
            if (sx < 0 || sy < 0 || sx >= source.width() || sy >= source.height()) continue;
            out.at(px, py) =
                Combine(out.at(px, py), source.at(static_cast<int>(sx), static_cast<int>(sy)), rop);
        }
    }
    return out;
}

// How the destination context is set up before each blit: an optional clip in device coordinates
// and a viewport origin.
struct DcSetup {
    const char* name;
    std::optional<Rect> clip;
    Point origin;
};

// The last setup's clip reaches past the surface on three sides, so the drawable area comes only
// from its intersection with the surface bounds.
const DcSetup kSetups[] = {
    {"plain", std::nullopt, {0, 0}},
    {"clip", Rect{1, 2, 10, 8}, {0, 0}},
    {"origin", std::nullopt, {3, -2}},
    {"clip and origin", Rect{-5, 4, 6, 40}, {-1, 1}},
};

// 3 operations × 4 setups × 18 cases, each checked pixel by pixel. BitBlt must return true even
// when nothing is drawn, as for zero, negative or fully outside rectangles.
TEST(BitBlt, EachRasterOpClipsSourceAndDestinationTogether) {
    const Surface source = Numbered(7, 6, 0x5A);
    for (RasterOp rop : {kSrcCopy, kSrcPaint, kSrcAnd}) {
        for (const DcSetup& setup : kSetups) {
            for (const BlitCase& c : kBlitCases) {
                SCOPED_TRACE(::testing::Message()
                             << std::hex << rop << std::dec << " " << setup.name << " " << c.name);
                // Different tags in the red channel keep every destination pixel distinct from
                // every source pixel, so a stray or missing write shows up.
                Surface dest = Numbered(12, 10, 0xA3);
                const Surface before = dest;
                DeviceContext dc(&dest);
                if (setup.clip) dc.SetClipRect(*setup.clip);
                dc.SetViewportOrigin(setup.origin.x, setup.origin.y);
                EXPECT_TRUE(dc.BitBlt(c.x, c.y, c.w, c.h, source, c.sx, c.sy, rop));
                const Rect area = setup.clip ? setup.clip->Intersect(dest.bounds()) : dest.bounds();
                EXPECT_EQ(FirstDifference(dest, Expected(before, source, area, setup.origin, c, rop)), "");
            }
        }
    }
}

// Colour values are 0x00BBGGRR, so red ORed with green gives 0x00FFFF. Per byte, F0 | 3C = FC and
// F0 & 3C = 30.
TEST(BitBlt, RasterOpsCombineColoursAsWindowsDoes) {
    Surface dest(3, 1);
    DeviceContext dc(&dest);
    dc.SetPixel(0, 0, 0x0000FF);  // red
    dc.SetPixel(1, 0, 0xF0F0F0);
    dc.SetPixel(2, 0, 0x123456);
    Surface src(3, 1);
    DeviceContext sdc(&src);
    sdc.SetPixel(0, 0, 0x00FF00);  // green
    sdc.SetPixel(1, 0, 0x3C3C3C);
    sdc.SetPixel(2, 0, 0xABCDEF);

    Surface d = dest;
    DeviceContext(&d).BitBlt(0, 0, 3, 1, sdc, 0, 0, kSrcPaint);
    EXPECT_EQ(ColorRefFromPixel(d.at(0, 0)), 0x00FFFFu);  // yellow
    EXPECT_EQ(ColorRefFromPixel(d.at(1, 0)), 0xFCFCFCu);
    d = dest;
    DeviceContext(&d).BitBlt(0, 0, 3, 1, sdc, 0, 0, kSrcAnd);
    EXPECT_EQ(ColorRefFromPixel(d.at(0, 0)), 0x000000u);
    EXPECT_EQ(ColorRefFromPixel(d.at(1, 0)), 0x303030u);
    d = dest;
    DeviceContext(&d).BitBlt(0, 0, 3, 1, sdc, 0, 0, kSrcCopy);
    EXPECT_EQ(ColorRefFromPixel(d.at(2, 0)), 0xABCDEFu);
    // Every result stays an opaque pixel.
    for (int x = 0; x < 3; ++x) EXPECT_EQ(d.at(x, 0) >> 24, 0xFFu);

    // Unknown raster operations and missing surfaces draw nothing and say so.
    d = dest;
    EXPECT_FALSE(DeviceContext(&d).BitBlt(0, 0, 3, 1, src, 0, 0, 0x00660046 /* XOR, not offered */));
    EXPECT_EQ(FirstDifference(d, dest), "");
    // A context built without a surface refuses the blit, whether it is the destination or, on the
    // next line, the source.
    EXPECT_FALSE(DeviceContext().BitBlt(0, 0, 3, 1, src, 0, 0, kSrcCopy));
    EXPECT_FALSE(DeviceContext(&d).BitBlt(0, 0, 3, 1, DeviceContext(), 0, 0, kSrcCopy));
}

// The source context's origin shifts the corner: (1, 1) plus (2, 3) reads from (3, 4), and the
// last pixel comes from (6, 7). Its 1 × 1 clip does not limit what is read.
TEST(BitBlt, SourceContextOriginAppliesButNotItsClip) {
    Surface src = Numbered(8, 8, 0x11);
    DeviceContext sdc(&src);
    sdc.SetViewportOrigin(2, 3);
    sdc.SetClipRect(Rect{0, 0, 1, 1});
    Surface dest(4, 4);
    DeviceContext(&dest).BitBlt(0, 0, 4, 4, sdc, 1, 1, kSrcCopy);
    EXPECT_EQ(dest.at(0, 0), src.at(3, 4));
    EXPECT_EQ(dest.at(3, 3), src.at(6, 7));
}

// Moving a picture across the window reads and writes the same surface.
TEST(BitBlt, OverlappingBlitsWithinOneSurface) {
    // Each move overlaps source and destination in a different direction: right, left, down and
    // diagonal.
    struct Move {
        int x, y, sx, sy;
    };
    for (RasterOp rop : {kSrcCopy, kSrcPaint, kSrcAnd}) {
        for (Move m : {Move{2, 1, 0, 0}, Move{0, 0, 2, 1}, Move{3, 0, 0, 0}, Move{0, 0, 3, 0},
                       Move{0, 2, 0, 0}, Move{1, 0, 0, 2}}) {
            SCOPED_TRACE(::testing::Message()
                         << rop << " " << m.x << "," << m.y << " from " << m.sx << "," << m.sy);
            Surface s = Numbered(10, 8, 0x42);
            const Surface before = s;
            DeviceContext dc(&s);
            dc.BitBlt(m.x, m.y, 7, 6, dc, m.sx, m.sy, rop);
            const BlitCase c{"", m.x, m.y, 7, 6, m.sx, m.sy};
            // The expected picture is built from the untouched snapshot as both source and
            // destination, so the blit must read every source pixel as it was before any write.
            EXPECT_EQ(FirstDifference(s, Expected(before, before, s.bounds(), {0, 0}, c, rop)), "");
        }
    }
}

// Fill rectangles are logical with exclusive right and bottom edges. They are shifted by the
// origin, then cut to the clip and the 8 × 6 surface.
TEST(FillRect, FillsTheRectangleCutToClipAndSurface) {
    struct FillCase {
        Rect rect;
        std::optional<Rect> clip;
        Point origin;
        Rect expected;  // device pixels that take the colour
    };
    const FillCase cases[] = {
        {{2, 1, 5, 4}, std::nullopt, {0, 0}, {2, 1, 5, 4}},
        {{-3, -3, 2, 2}, std::nullopt, {0, 0}, {0, 0, 2, 2}},
        {{6, 4, 40, 40}, std::nullopt, {0, 0}, {6, 4, 8, 6}},
        {{0, 0, 8, 6}, Rect{1, 1, 3, 9}, {0, 0}, {1, 1, 3, 6}},
        {{0, 0, 2, 2}, std::nullopt, {5, 3}, {5, 3, 7, 5}},
        {{5, 1, 2, 4}, std::nullopt, {0, 0}, {}},  // right before left: nothing
        {{1, 1, 1, 4}, std::nullopt, {0, 0}, {}},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, std::nullopt, {7, 7}, {0, 0, 8, 6}},
        {{9, 0, 12, 6}, std::nullopt, {0, 0}, {}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom);
        Surface s(8, 6, kBlackPixel);
        DeviceContext dc(&s);
        if (c.clip) dc.SetClipRect(*c.clip);
        dc.SetViewportOrigin(c.origin.x, c.origin.y);
        dc.FillRect(c.rect, 0x0000FF);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x) {
                // The ColorRef 0x0000FF (red) must land as the opaque pixel 0xFFFF0000, with red
                // in bits 16–23.
                ASSERT_EQ(s.at(x, y), c.expected.Contains(x, y) ? 0xFFFF0000u : kBlackPixel) << x << "," << y;
            }
        }
    }
    // FillSolidRect takes a width and height. INT_MAX of each from (2, 2) must not wrap, and a
    // zero width draws nothing.
    Surface s(4, 4, kBlackPixel);
    DeviceContext dc(&s);
    dc.FillSolidRect(2, 2, INT_MAX, INT_MAX, 0xFFFFFF);
    EXPECT_EQ(s.at(3, 3), kWhitePixel);
    EXPECT_EQ(s.at(1, 3), kBlackPixel);
    dc.FillSolidRect(0, 0, 0, 4, 0xFFFFFF);
    EXPECT_EQ(s.at(0, 0), kBlackPixel);
}

// The key is compared on the colour bytes alone, so a differing top byte still counts as the key.
TEST(TransparentBlt, CopiesAllButTheKeyColour) {
    constexpr ColorRef kKey = 0xE0E0E0;
    Surface src(4, 2, PixelFromColorRef(kKey));
    src.at(1, 0) = PixelFromColorRef(0x0000FF);
    src.at(3, 1) = PixelFromColorRef(0xE0E0E1);  // one step from the key: copied
    src.at(0, 1) = 0x00E0E0E0u;                  // the key, whatever the top byte holds
    Surface dest = Numbered(6, 3, 0x77);
    const Surface before = dest;
    DeviceContext dc(&dest);
    // At x = -1, source column 0 falls off the left edge, so source (1, 0) lands at device (0, 1).
    EXPECT_TRUE(dc.TransparentBlt(-1, 1, 4, 2, src, 0, 0, kKey));
    Surface expected = before;
    expected.at(0, 1) = PixelFromColorRef(0x0000FF);  // source (1, 0) lands at (0, 1)
    expected.at(2, 2) = PixelFromColorRef(0xE0E0E1);  // source (3, 1)
    EXPECT_EQ(FirstDifference(dest, expected), "");
    // A negative width draws nothing yet still reports success.
    EXPECT_TRUE(dc.TransparentBlt(0, 0, -4, 2, src, 0, 0, kKey));
    EXPECT_EQ(FirstDifference(dest, expected), "");
}

// GetPixel and SetPixel refuse points outside the surface or clip with kInvalidColorRef. A
// successful SetPixel returns the colour it set.
TEST(ReadBack, GetPixelAndCaptureRespectTheirBounds) {
    Surface s = Numbered(6, 4, 0x33);
    DeviceContext dc(&s);
    EXPECT_EQ(dc.GetPixel(2, 3), ColorRefFromPixel(s.at(2, 3)));
    EXPECT_EQ(dc.GetPixel(-1, 0), kInvalidColorRef);
    EXPECT_EQ(dc.GetPixel(6, 0), kInvalidColorRef);
    dc.SetViewportOrigin(1, 1);
    EXPECT_EQ(dc.GetPixel(0, 0), ColorRefFromPixel(s.at(1, 1)));
    dc.SetClipRect(Rect{2, 2, 4, 4});
    // The clip was set in device coordinates and reads back in logical ones, shifted by the origin
    // (1, 1).
    EXPECT_EQ(dc.GetClipBox(), (Rect{1, 1, 3, 3}));
    EXPECT_EQ(dc.GetPixel(0, 0), kInvalidColorRef) << "outside the clip";
    EXPECT_EQ(dc.SetPixel(0, 0, 0xFFFFFF), kInvalidColorRef);
    EXPECT_EQ(s.at(1, 1), MakePixel(0x33, 1, 1));
    EXPECT_EQ(dc.SetPixel(1, 1, 0x00FF00), 0x00FF00u);
    EXPECT_EQ(s.at(2, 2), PixelFromColorRef(0x00FF00));

    // A capture reads the surface whatever the clip; what lies outside the surface comes back black.
    auto shot = dc.Capture(Rect{3, -2, 7, 1});  // device (4, -1) .. (8, 2)
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), 4);
    ASSERT_EQ(shot->height(), 3);
    EXPECT_EQ(shot->at(0, 0), kBlackPixel);
    EXPECT_EQ(shot->at(0, 1), s.at(4, 0));
    EXPECT_EQ(shot->at(1, 2), s.at(5, 1));
    EXPECT_EQ(shot->at(2, 2), kBlackPixel);
    // A width that cannot be captured gives no surface at all. A reversed rectangle, on the next
    // line, gives an empty one.
    EXPECT_FALSE(dc.Capture(Rect{0, 0, INT_MAX, 10}));
    EXPECT_TRUE(dc.Capture(Rect{5, 5, 2, 2})->empty());
}

// A guard that insists on being taken once at a time and records what changed.
class RecordingGuard : public SurfaceGuard {
public:
    // Fails the test on a nested Lock, such as a blit within one surface taking the same guard
    // twice.
    void Lock() override {
        EXPECT_FALSE(held) << "locked twice";
        held = true;
        ++locks;
    }
    // Records the device rectangle reported as changed; it is empty when the operation only read.
    void Unlock(const Rect& changed) override {
        EXPECT_TRUE(held);
        held = false;
        last_change = changed;
    }
    bool held = false;
    int locks = 0;
    Rect last_change{-1, -1, -1, -1};
};

TEST(SurfaceGuard, HeldAroundEachOperationAndToldWhatChanged) {
    RecordingGuard window_guard, other_guard;
    Surface window(20, 10);
    Surface memory(8, 8);
    DeviceContext window_dc(&window, &window_guard);
    DeviceContext memory_dc(&memory);

    window_dc.BitBlt(15, -2, 8, 8, memory_dc, 0, 0, kSrcCopy);
    EXPECT_EQ(window_guard.locks, 1);
    // The 8 × 8 blit at (15, -2) is cut to columns 15–19 and rows 0–5 of the 20 × 10 window.
    EXPECT_EQ(window_guard.last_change, (Rect{15, 0, 20, 6}));

    // Reading the window back into memory: held, nothing changed.
    memory_dc.BitBlt(0, 0, 8, 8, window_dc, 0, 0, kSrcCopy);
    EXPECT_EQ(window_guard.locks, 2);
    EXPECT_TRUE(window_guard.last_change.IsEmpty());

    // Within the window: one guard, taken once.
    window_dc.BitBlt(0, 0, 4, 4, window_dc, 2, 2, kSrcPaint);
    EXPECT_EQ(window_guard.locks, 3);
    EXPECT_EQ(window_guard.last_change, (Rect{0, 0, 4, 4}));

    // Two guarded surfaces: both held.
    Surface second(5, 5);
    DeviceContext second_dc(&second, &other_guard);
    // Reading the window while writing a second guarded surface takes both guards once each, and
    // only the written one reports a change.
    second_dc.BitBlt(0, 0, 5, 5, window_dc, 0, 0, kSrcCopy);
    EXPECT_EQ(window_guard.locks, 4);
    EXPECT_EQ(other_guard.locks, 1);
    EXPECT_EQ(other_guard.last_change, (Rect{0, 0, 5, 5}));

    window_dc.MoveTo(0, 9);
    window_dc.LineTo(5, 9);
    // The line from (0, 9) to (5, 9) sets pixels 0 to 4 of row 9, so the end point is not drawn.
    EXPECT_EQ(window_guard.last_change, (Rect{0, 9, 5, 10}));
    window_dc.FillRect(Rect{-5, -5, 30, 2}, 0);
    EXPECT_EQ(window_guard.last_change, (Rect{0, 0, 20, 2}));
    // The fill left (1, 1) black. Reading it takes the guard again and reports an empty change.
    EXPECT_EQ(window_dc.GetPixel(1, 1), 0u);
    EXPECT_TRUE(window_guard.last_change.IsEmpty());
    EXPECT_FALSE(window_guard.held);
}

}  // namespace
}  // namespace skenvara
