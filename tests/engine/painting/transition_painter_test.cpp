/*
 * Tests CTransitionPainter end to end: clipping an item to the display, composing it onto the work
 * bitmap, the background modes without a transition, and RunTransition driving every effect.
 * ShowItem repeats the Image/Text command's sequence (clip, size a work surface to the visible
 * part, SetImage, SetDCs, SetBitmap for the two whole-picture fades, RunTransition). Expected
 * paints the finished picture over a copy of the old window, and SamePixels compares the two and
 * reports the first difference. A RecordingPacer whose clock advances kDrawMs per reading records
 * every delay, sleep and poll, which lets the tests check pacing, clamped speeds and stop handling
 * against the effect table.
 */
#include "engine/painting/transition_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/painting/effect_names.h"
#include "tests/support/effect_fixtures.h"
#include "tests/support/engine_fixtures.h"

namespace skenvara {
namespace {

using test::RecordingPacer;

// Milliseconds the recording pacer's clock moves at each reading, as if drawing took time, so that the
// timed fades skip frames and stay quick.
constexpr uint32_t kDrawMs = 3;

// Old and new pictures are far apart in every channel, so that no partial fade or half-drawn effect
// can pass for the finished one.
Surface OldPicture(int w, int h) {
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.at(x, y) = MakePixel((x * 7) & 63, (y * 5) & 63, ((x ^ y) * 3) & 63);
    return s;
}

Surface NewImage(int w, int h) {
    // Every channel of the new image lies in 192..255, at least 129 above any old channel, so even
    // a nearly finished fade differs from the end picture.
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.at(x, y) = MakePixel(192 + ((x * 11) & 63), 192 + ((y * 13) & 63), 192 + ((x + y) & 63));
    return s;
}

// Returns true when both surfaces match; otherwise writes into `where` the first differing pixel
// in row order, or that the sizes differ.
bool SamePixels(const Surface& a, const Surface& b, std::string* where) {
    if (a.width() != b.width() || a.height() != b.height()) {
        *where = "sizes differ";
        return false;
    }
    for (int y = 0; y < a.height(); ++y) {
        // Equal rows are skipped with one memcmp of width * sizeof(Pixel) bytes, and only a row
        // that differs is scanned pixel by pixel for the report.
        if (std::memcmp(a.row(y), b.row(y), static_cast<size_t>(a.width()) * sizeof(Pixel)) == 0) continue;
        for (int x = 0; x < a.width(); ++x)
            if (a.at(x, y) != b.at(x, y)) {
                // snprintf bounds the message to the 96-byte buffer, truncating it if it were ever
                // longer.
                char text[96];
                std::snprintf(text, sizeof text, "first difference at (%d, %d): %08X, expected %08X", x, y,
                              a.at(x, y), b.at(x, y));
                *where = text;
                return false;
            }
    }
    return true;
}

// Shows `bitmap` with effect `id` at (x, y) on `window` the way the Image/Text command does: ids other
// than the two bitmap fades are clipped to the display first, an empty visible part is not run.
struct ShowResult {
    // This is where RunTransition left the item; for clipped effects it is moved onto the screen
    // edge.
    Point position;
    // Stays false when the visible part is empty and nothing was run.
    bool ran = false;
};

ShowResult ShowItem(int id, Surface& window, Surface& bitmap, int x, int y, int speed, EffectPacer* pacer) {
    Rect rect{0, 0, bitmap.width(), bitmap.height()};
    Point source;
    // For every other id, rect becomes the visible part in display coordinates and source becomes
    // the offset into the bitmap where that part starts, e.g. (30, 0) for an item at x = -30.
    if (!EffectFadesWholePicture(id))
        ClipImageToScreen(0, 0, bitmap.width(), bitmap.height(), x, y, &rect, &source);
    ShowResult result{Point{x, y}, false};
    // An item wholly off the display returns here with ran false and the window untouched.
    if (rect.IsEmpty()) return result;

    // Whatever the work bitmap held before must not show through.
    Surface work(rect.Width(), rect.Height(), MakePixel(255, 0, 255));
    DeviceContext work_dc(&work);
    DeviceContext image_dc(&bitmap);
    DeviceContext window_dc(&window);
    // The painter takes the display resolution from the shared environment, so each test sets
    // env.display before drawing.
    CTransitionPainter painter(id, Env().DisplayResolution());
    painter.SetImage(&rect, ColorRef{0x00FF00}, kSrcCopy);
    painter.SetDCs(&work_dc, &image_dc);
    if (EffectFadesWholePicture(id)) painter.SetBitmap(&bitmap);
    // The source offset tells the effect which part of the bitmap the clipped rectangle starts
    // with; result.position is passed in as (x, y) and read back after the run.
    painter.RunTransition(window_dc, pacer, &result.position, speed, source.x, source.y);
    result.ran = true;
    return result;
}

// What the window must show once effect `id` has finished.
Surface Expected(int id, const Surface& old, const Surface& bitmap, int x, int y) {
    Surface expected = old;
    DeviceContext dc(&expected);
    if (id == kEffectFadeToBlack)
        dc.FillSolidRect(x, y, bitmap.width(), bitmap.height(), 0);
    else
        dc.BitBlt(x, y, bitmap.width(), bitmap.height(), bitmap, 0, 0, kSrcCopy);
    return expected;
}

// ---------------------------------------------------------------------------------------------------
// Clipping

struct ClipCase {
    // Item rectangle as left, top, right, bottom; only its size takes part, as the case with a
    // non-zero origin shows.
    const char* name;
    Rect item;
    Point at;
    // The expected visible rectangle, in display coordinates.
    Rect visible;
    // The expected offset into the item where the visible part starts; it is non-zero only on a
    // side that was cut.
    Point offset;
};

// A 100 x 50 item at (-30, 20) keeps columns 30..99, so the visible rectangle is {0, 20, 70, 70}
// and the offset is (30, 0). Cuts at the right or bottom shorten the rectangle but leave the
// offset 0.
TEST(ClipImageToScreenTest, CutsTheItemToTheDisplay) {
    test::ScopedEnvironment env;
    env.display = {800, 600};
    const ClipCase cases[] = {
        {"inside", {0, 0, 100, 50}, {10, 20}, {10, 20, 110, 70}, {0, 0}},
        {"item rectangle not at the origin", {5, 7, 105, 57}, {10, 20}, {10, 20, 110, 70}, {0, 0}},
        {"at the bottom-right corner exactly", {0, 0, 100, 50}, {700, 550}, {700, 550, 800, 600}, {0, 0}},
        {"partly left", {0, 0, 100, 50}, {-30, 20}, {0, 20, 70, 70}, {30, 0}},
        {"partly above", {0, 0, 100, 50}, {10, -20}, {10, 0, 110, 30}, {0, 20}},
        {"partly right", {0, 0, 100, 50}, {750, 20}, {750, 20, 800, 70}, {0, 0}},
        {"partly below", {0, 0, 100, 50}, {10, 580}, {10, 580, 110, 600}, {0, 0}},
        {"top-left corner", {0, 0, 100, 50}, {-30, -20}, {0, 0, 70, 30}, {30, 20}},
        {"bottom-right corner", {0, 0, 100, 50}, {790, 590}, {790, 590, 800, 600}, {0, 0}},
        {"larger than the display", {0, 0, 1000, 700}, {-50, -60}, {0, 0, 800, 600}, {50, 60}},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Pre-filled with -1 so that a field the function leaves unset fails the comparison.
        Rect visible{-1, -1, -1, -1};
        Point offset{-1, -1};
        EXPECT_TRUE(ClipImageToScreen(c.item.left, c.item.top, c.item.right, c.item.bottom, c.at.x, c.at.y,
                                      &visible, &offset));
        EXPECT_EQ(visible, c.visible);
        EXPECT_EQ(offset, c.offset);
    }
}

TEST(ClipImageToScreenTest, AnItemOffTheScreenIsEmpty) {
    test::ScopedEnvironment env;
    env.display = {800, 600};
    // The positions include items ending exactly on the left edge (-100 for a 100-wide item),
    // starting exactly on the right or bottom edge (800, 600), and both int extremes. Each must
    // give an empty rectangle, a non-negative offset and a true result.
    const Point positions[] = {{900, 20},  {800, 20},  {10, 600},          {-100, 20},
                               {-200, 20}, {10, -500}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}};
    for (const Point& at : positions) {
        SCOPED_TRACE(::testing::Message() << at.x << "," << at.y);
        Rect visible;
        Point offset;
        EXPECT_TRUE(ClipImageToScreen(0, 0, 100, 50, at.x, at.y, &visible, &offset));
        EXPECT_TRUE(visible.IsEmpty());
        EXPECT_GE(offset.x, 0);
        EXPECT_GE(offset.y, 0);
    }
}

// ---------------------------------------------------------------------------------------------------
// Composing and the modes without a transition

class PainterTest : public ::testing::Test {
protected:
    test::ScopedEnvironment env;
    static constexpr ColorRef kBrush = 0x00336699;  // red 0x99, green 0x66, blue 0x33
    static constexpr Pixel kBrushPixel = PixelFromColorRef(kBrush);
};

TEST_F(PainterTest, ComposeTakesTheVisiblePartFromTheSourceOffset) {
    Surface image = NewImage(10, 8);
    // The work surface matches the item rectangle's 4 x 3 size and starts white, so any pixel
    // DrawImage fails to write would show.
    Surface work(4, 3, kWhitePixel);
    DeviceContext work_dc(&work), image_dc(&image);
    const Rect rect{50, 60, 54, 63};  // only its size counts
    CTransitionPainter painter(kEffectNone, env.display);
    painter.SetImage(&rect, kBrush, kSrcCopy);
    painter.SetDCs(&work_dc, &image_dc);

    painter.DrawImage(2, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(work.at(x, y), image.at(2 + x, 3 + y)) << x << "," << y;

    // Where the source runs out of the image, the background stays.
    painter.DrawImage(7, 6);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const Pixel want = (7 + x < 10 && 6 + y < 8) ? image.at(7 + x, 6 + y) : kBrushPixel;
            EXPECT_EQ(work.at(x, y), want) << x << "," << y;
        }
}

TEST_F(PainterTest, ComposeUsesTheRasterOperationAndTheDefaultBrush) {
    Surface image(2, 1, MakePixel(0x0F, 0x00, 0xF0));
    Surface work(2, 1);
    DeviceContext work_dc(&work), image_dc(&image);
    const Rect rect{0, 0, 2, 1};
    CTransitionPainter painter(kEffectNone, env.display);
    painter.SetImage(&rect, kBrush, kSrcPaint);
    painter.SetDCs(&work_dc, &image_dc);
    painter.DrawImage(0, 0);
    // kSrcPaint ORs the image into the brush background.
    EXPECT_EQ(work.at(0, 0), kBrushPixel | MakePixel(0x0F, 0x00, 0xF0));

    // Without a brush the background is white, so kSrcAnd leaves exactly the image's pixel.
    painter.SetImage(&rect, std::nullopt, kSrcAnd);
    painter.DrawImage(0, 0);
    EXPECT_EQ(work.at(1, 0), MakePixel(0x0F, 0x00, 0xF0));  // white AND the image
}

// The icon is drawn at the work's top-left over the brush. Its pixel in the key colour (ColorRef
// 0x808000, i.e. MakePixel(0, 128, 128)) is left out and shows the brush, and the blank black
// image shows nowhere.
TEST_F(PainterTest, AnIconIsDrawnOnTheBackgroundWithItsKeyColourLeftOut) {
    Surface icon(2, 2, MakePixel(1, 2, 3));
    icon.at(1, 1) = MakePixel(0, 128, 128);
    Surface image(4, 4, kBlackPixel);  // a blank bitmap as large as the item
    Surface work(4, 4);
    DeviceContext work_dc(&work), image_dc(&image);
    const Rect rect{0, 0, 4, 4};
    CTransitionPainter painter(kEffectNone, env.display);
    painter.SetImage(&rect, kBrush, kSrcCopy, &icon, ColorRef{0x808000});
    painter.SetDCs(&work_dc, &image_dc);
    painter.DrawImage(0, 0);
    EXPECT_EQ(work.at(0, 0), MakePixel(1, 2, 3));
    EXPECT_EQ(work.at(1, 1), kBrushPixel);
    EXPECT_EQ(work.at(3, 3), kBrushPixel);
}

TEST_F(PainterTest, NoneDrawsTheItemAtTheExplicitRectangleOrThePosition) {
    Surface image = NewImage(5, 4);
    Surface work(5, 4);
    Surface window = OldPicture(40, 30);
    const Surface old = window;
    DeviceContext work_dc(&work), image_dc(&image), window_dc(&window);
    const Rect explicit_rect{12, 9, 17, 13};
    CTransitionPainter painter(kEffectNone, env.display);
    painter.SetImage(&explicit_rect, kBrush, kSrcCopy);
    painter.SetDCs(&work_dc, &image_dc);
    painter.DrawBackground();
    const Point position{3, 2};
    // With an explicit rectangle the item lands at that rectangle's top-left, (12, 9), and the
    // position argument is ignored.
    painter.BlitImage(window_dc, &explicit_rect, &position);
    std::string where;
    EXPECT_TRUE(SamePixels(window, Expected(kEffectNone, old, image, 12, 9), &where)) << where;

    window = old;
    // With no rectangle the item goes to the given position, (3, 2).
    painter.BlitImage(window_dc, nullptr, &position);
    EXPECT_TRUE(SamePixels(window, Expected(kEffectNone, old, image, 3, 2), &where)) << where;
}

TEST_F(PainterTest, TileRepeatsTheItemUpToTheDisplayEdges) {
    env.display = {1024, 768};
    Surface image = NewImage(100, 100);
    Surface work(1024, 768, kWhitePixel);
    Surface window(1024, 768);
    DeviceContext work_dc(&work), image_dc(&image), window_dc(&window);
    const Rect rect{0, 0, 100, 100};
    CTransitionPainter painter(kEffectTile, env.display);
    painter.SetImage(&rect, kBrush, kSrcCopy);
    painter.SetDCs(&work_dc, &image_dc);
    painter.DrawBackground();
    // With no rectangle and no position, the tile mode copies the whole display-sized work surface
    // to the window.
    painter.BlitImage(window_dc, nullptr, nullptr);

    // Eleven columns (0..10, the last cut at 1024) and eight rows (the last cut at 768), so every
    // display pixel shows the item's pixel at the same place in its tile.
    Surface expected(1024, 768);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) expected.at(x, y) = image.at(x % 100, y % 100);
    std::string where;
    EXPECT_TRUE(SamePixels(work, expected, &where)) << where;
    EXPECT_TRUE(SamePixels(window, expected, &where)) << where;
}

TEST_F(PainterTest, TileWithAnIconTilesTheIconOverTheBackground) {
    env.display = {10, 6};
    Surface icon(2, 2, MakePixel(9, 9, 9));
    icon.at(1, 0) = MakePixel(0, 128, 128);
    Surface image(10, 6);  // display-sized, as for a tiled icon
    Surface work(10, 6);
    DeviceContext work_dc(&work), image_dc(&image);
    const Rect rect{0, 0, 3, 3};
    CTransitionPainter painter(kEffectTile, env.display);
    painter.SetImage(&rect, kBrush, kSrcCopy, &icon, ColorRef{0x808000});
    painter.SetDCs(&work_dc, &image_dc);
    painter.DrawBackground();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            const int u = x % 3, v = y % 3;
            // Tiles repeat every 3 x 3, the item rectangle's size, not the icon's 2 x 2. In each
            // tile the third row and column, and the icon's key-coloured pixel at (1, 0), show the
            // brush.
            const Pixel want = (u < 2 && v < 2 && !(u == 1 && v == 0)) ? MakePixel(9, 9, 9) : kBrushPixel;
            EXPECT_EQ(work.at(x, y), want) << x << "," << y;
        }
}

TEST_F(PainterTest, TileOrStretchOfAnEmptyItemLeavesTheBackground) {
    env.display = {16, 12};
    Surface image = NewImage(4, 4);
    for (int id : {kEffectTile, kEffectStretch}) {
        SCOPED_TRACE(id);
        Surface work(16, 12);
        DeviceContext work_dc(&work), image_dc(&image);
        // A rectangle with zero width gives nothing to tile or stretch, so only the brush fill
        // remains on the work.
        const Rect rect{5, 5, 5, 9};  // zero wide
        CTransitionPainter painter(id, env.display);
        painter.SetImage(&rect, kBrush, kSrcCopy);
        painter.SetDCs(&work_dc, &image_dc);
        painter.DrawBackground();
        std::string where;
        EXPECT_TRUE(SamePixels(work, Surface(16, 12, kBrushPixel), &where)) << where;
    }
}

TEST_F(PainterTest, StretchScalesTheItemOverTheDisplay) {
    env.display = {8, 6};
    Surface image(2, 2);
    const Pixel colours[4] = {MakePixel(255, 0, 0), MakePixel(0, 255, 0), MakePixel(0, 0, 255),
                              MakePixel(255, 255, 0)};
    image.at(0, 0) = colours[0];
    image.at(1, 0) = colours[1];
    image.at(0, 1) = colours[2];
    image.at(1, 1) = colours[3];
    Surface work(8, 6);
    Surface window(8, 6);
    DeviceContext work_dc(&work), image_dc(&image), window_dc(&window);
    const Rect rect{0, 0, 2, 2};
    CTransitionPainter painter(kEffectStretch, env.display);
    painter.SetImage(&rect, kBrush, kSrcCopy);
    painter.SetDCs(&work_dc, &image_dc);
    painter.DrawBackground();
    painter.BlitImage(window_dc, nullptr, nullptr);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            // The 2 x 2 item stretched to 8 x 6 covers 4 x 3 pixels per source pixel, so (x, y)
            // shows colour (y / 3) * 2 + x / 4.
            EXPECT_EQ(window.at(x, y), colours[(y / 3) * 2 + x / 4]) << x << "," << y;
        }
}

TEST_F(PainterTest, TransitionIdsDoNothingInTheBackgroundModes) {
    Surface image = NewImage(4, 4);
    Surface work(4, 4, kWhitePixel);
    Surface window = OldPicture(20, 20);
    const Surface old = window;
    DeviceContext work_dc(&work), image_dc(&image), window_dc(&window);
    const Rect rect{0, 0, 4, 4};
    const Point at{2, 2};
    // Id 21 is a transition, so neither DrawBackground nor BlitImage draws: the work stays white
    // and the window unchanged.
    CTransitionPainter painter(21, env.display);
    painter.SetImage(&rect, kBrush, kSrcCopy);
    painter.SetDCs(&work_dc, &image_dc);
    painter.DrawBackground();
    painter.BlitImage(window_dc, &rect, &at);
    EXPECT_EQ(work.at(0, 0), kWhitePixel);
    std::string where;
    EXPECT_TRUE(SamePixels(window, old, &where)) << where;
}

// ---------------------------------------------------------------------------------------------------
// RunTransition set-up

TEST_F(PainterTest, IdsWithoutATransitionOnlyCompose) {
    Surface image = NewImage(6, 5);
    // Each of these ids falls outside the transitions. RunTransition only composes the image into
    // the work surface, leaving the window as it was and pausing nowhere.
    for (int id : {-1, 0, 1, 2, 3, kEffectCount, 1000}) {
        SCOPED_TRACE(id);
        Surface work(6, 5);
        Surface window = OldPicture(30, 30);
        const Surface old = window;
        DeviceContext work_dc(&work), image_dc(&image), window_dc(&window);
        const Rect rect{0, 0, 6, 5};
        CTransitionPainter painter(id, env.display);
        painter.SetImage(&rect, kBrush, kSrcCopy);
        painter.SetDCs(&work_dc, &image_dc);
        RecordingPacer pacer(kDrawMs);
        Point at{4, 4};
        painter.RunTransition(window_dc, &pacer, &at, 1000, 0, 0);
        std::string where;
        EXPECT_TRUE(SamePixels(window, old, &where)) << where;
        EXPECT_TRUE(SamePixels(work, image, &where)) << where;
        EXPECT_TRUE(pacer.delays.empty());
    }
}

TEST_F(PainterTest, AClippedItemStartsAtTheScreenEdge) {
    Surface image = NewImage(6, 5);
    const struct {
        Point source;
        Point at;
        Point after;
    } cases[] = {
        {{0, 0}, {4, 7}, {4, 7}},
        {{3, 0}, {-3, 7}, {0, 7}},
        {{0, 2}, {4, -2}, {4, 0}},
        {{3, 2}, {-3, -2}, {0, 0}},
    };
    for (const auto& c : cases) {
        Surface work(3, 3);
        Surface window(30, 30);
        DeviceContext work_dc(&work), image_dc(&image), window_dc(&window);
        const Rect rect{0, 0, 3, 3};
        // The source offsets match an item cut at the left, the top or both, so RunTransition must
        // move a negative position up to 0. The window pixel there must then be the bitmap's pixel
        // at the offset; no pacer is passed.
        CTransitionPainter painter(kEffectFadeFromBackground, env.display);
        painter.SetImage(&rect, kBrush, kSrcCopy);
        painter.SetDCs(&work_dc, &image_dc);
        Point at = c.at;
        painter.RunTransition(window_dc, nullptr, &at, 1000, c.source.x, c.source.y);
        EXPECT_EQ(at, c.after);
        EXPECT_EQ(window.at(c.after.x, c.after.y), image.at(c.source.x, c.source.y));
    }
}

TEST(EffectSpeedTest, ClampsToTheRangeTheEffectsArePacedFor) {
    // Speeds are clamped into 100..1000: e.g. 99 gives 100, 1150 gives 1000, and the int extremes
    // land on the nearer bound.
    const std::pair<int, int> cases[] = {{INT_MIN, 100}, {-5, 100},      {0, 100},     {99, 100},
                                         {100, 100},     {550, 550},     {1000, 1000}, {1001, 1000},
                                         {1150, 1000},   {INT_MAX, 1000}};
    for (auto [in, out] : cases) EXPECT_EQ(ClampEffectSpeed(in), out) << in;
}

// Speeds from a file or a script can be anything; each effect must get one it can pace, and still end
// on the new image.
TEST_F(PainterTest, EveryEffectToleratesSpeedsOutOfRange) {
    env.display = {40, 30};
    Surface bitmap = NewImage(9, 7);
    const Surface old = OldPicture(40, 30);
    std::vector<std::string> failures;
    for (int id = kEffectFadeFromBlack; id <= kEffectLast; ++id) {
        // Each out-of-range speed must reach the effect clamped. A delay outside 50..2000 ms, or
        // with a scale under 1000, counts as a failure, as does a window that does not end on the
        // expected picture.
        for (int speed : {INT_MIN, -1, 0, 99, 1001, 1150, 1199, INT_MAX}) {
            Surface window = old;
            RecordingPacer pacer(kDrawMs);
            ShowItem(id, window, bitmap, 5, 6, speed, &pacer);
            std::string where;
            for (auto [n, scale] : pacer.delays)
                if (n < 50 || n > 2000 || scale < 1000)
                    where = "Delay(" + std::to_string(n) + ", " + std::to_string(scale) + ")";
            if (where.empty() && SamePixels(window, Expected(id, old, bitmap, 5, 6), &where)) continue;
            failures.push_back("effect " + std::to_string(id) + " speed " + std::to_string(speed) + ": " +
                               where);
        }
    }
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

TEST_F(PainterTest, TheEffectIsPacedAtTheClampedSpeed) {
    env.display = {40, 30};
    Surface bitmap = NewImage(9, 7);
    for (auto [given, paced] : {std::pair{400, 400}, {1150, 1000}, {-5, 100}, {INT_MAX, 1000}}) {
        SCOPED_TRACE(given);
        Surface window = OldPicture(40, 30);
        RecordingPacer pacer(kDrawMs);
        // The 9 x 7 bitmap gives seven pauses, each at the clamped speed over a scale of 1000.
        ShowItem(13, window, bitmap, 5, 6, given, &pacer);  // Random Bars Horizontal: a pause per row
        ASSERT_EQ(pacer.delays.size(), 7u);
        for (auto [n, scale] : pacer.delays) {
            EXPECT_EQ(n, static_cast<uint32_t>(paced));
            EXPECT_EQ(scale, 1000u);
        }
    }
}

// Each effect pauses as its row in the effect table says.
TEST_F(PainterTest, EveryEffectIsPacedAsItsRowSays) {
    env.display = {60, 40};
    Surface bitmap = NewImage(33, 21);
    const uint32_t speed = 400;
    std::vector<std::string> failures;
    for (const EffectRow& row : kEffectTable) {
        // Only the ids without a transition are drawn by the painter itself.
        if (!row.kernel) {
            if (row.family != EffectFamily::Plain)
                failures.push_back("effect " + std::to_string(row.id) + ": no kernel");
            continue;
        }
        Surface window = OldPicture(60, 40);
        RecordingPacer pacer(kDrawMs);
        ShowItem(row.id, window, bitmap, 5, 6, static_cast<int>(speed), &pacer);
        const size_t n = pacer.delays.size();
        auto all = [&](RecordingPacer::DelayCall call) {
            return n > 0 && std::all_of(pacer.delays.begin(), pacer.delays.end(),
                                        [&](const RecordingPacer::DelayCall& d) { return d == call; });
        };
        bool paced = false;
        // Each pacing kind is checked by what the recorder saw. Triple and Box also need their
        // delay counts to be multiples of 3 and 5. OwnClock sleeps without delays, Unpaced only
        // polls, and Frame polls at least once per delay.
        switch (row.pacing) {
            case EffectPacing::None:
                paced = n == 0 && pacer.sleeps.empty();
                break;
            case EffectPacing::Step:
            case EffectPacing::Counted:
                paced = all({speed, 1000});
                break;
            case EffectPacing::HalfEvery15th:
                paced = all({speed / 2, 1000});
                break;
            case EffectPacing::Triple:
                paced = all({speed, 1000}) && n % 3 == 0;
                break;
            case EffectPacing::Box:
                paced = all({2 * speed, 3000}) && n % 5 == 0;
                break;
            case EffectPacing::Roll:
                // The roll scale grows as the speed drops: 400 gives (700 / 1000 + 2) * 1000 =
                // 2000, and 100 gives (1000 / 1000 + 2) * 1000 = 3000.
                paced = all({speed, ((1100 - speed) / 1000 + 2) * 1000});
                break;
            case EffectPacing::OwnClock:
                paced = n == 0 && !pacer.sleeps.empty();
                break;
            case EffectPacing::Unpaced:
                paced = n == 0 && pacer.sleeps.empty() && pacer.polls > 0;
                break;
            case EffectPacing::Frame:
                paced = all({speed, 1000}) && pacer.polls >= static_cast<int>(n);
                break;
        }
        if (!paced)
            failures.push_back("effect " + std::to_string(row.id) + " \"" + row.name +
                               "\": " + std::to_string(n) + " delays, " +
                               std::to_string(pacer.sleeps.size()) + " sleeps");
    }
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

TEST(IsMultipleOfTest, Table) {
    const struct {
        int a, b;
        bool want;
    } cases[] = {{0, 15, true},      {15, 15, true}, {30, 15, true}, {31, 15, false},
                 {-30, 15, true},    {7, 0, false},  {0, 0, false},  {INT_MIN, -1, true},
                 {INT_MIN, 2, true}, {9, -3, true},  {10, -3, false}};
    // A zero divisor is never a match, not even for 0, while INT_MIN with -1 is expected to give
    // true.
    for (const auto& c : cases) EXPECT_EQ(IsMultipleOf(c.a, c.b), c.want) << c.a << " % " << c.b;
}

TEST(PickRandomEffectIdTest, AlwaysATransitionAndRepeatableForTheSameClocks) {
    test::ScopedEnvironment env;
    std::set<int> seen;
    // There are 1334 samples, each with a different tick and millisecond. Calling again with the
    // same pair must give the same id, and together the samples must hit every transition id at
    // least once.
    for (uint32_t tick = 0; tick < 4000; tick += 3) {
        const int millis = static_cast<int>(tick % 1000);
        const int id = PickRandomEffectId(tick * 7919u, millis);
        ASSERT_GE(id, kEffectFadeFromBlack);
        ASSERT_LE(id, kEffectLast);
        EXPECT_EQ(PickRandomEffectId(tick * 7919u, millis), id);
        seen.insert(id);
    }
    // Every id can come up.
    EXPECT_EQ(seen.size(), static_cast<size_t>(kEffectLast - kEffectFadeFromBlack + 1));
}

// ---------------------------------------------------------------------------------------------------
// Every effect, every size, inside and across each screen edge: the effect ends on the new image inside
// the item's visible rectangle (id 65: black) and leaves the rest of the window alone.

struct SizeCase {
    int width;
    int height;
    Size display;
    // Set for the largest case so that only the two corner positions are run, keeping the test
    // short.
    bool few_positions;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " on " << c.display.cx << "x" << c.display.cy;
}

std::vector<Point> PositionsFor(const SizeCase& c) {
    const int w = c.width, h = c.height, dw = c.display.cx, dh = c.display.cy;
    // The inside position sits a third of the way into the free space, e.g. a 9 x 7 item on 48 x
    // 36 at (13, 9).
    const Point inside{(dw - w) / 3, (dh - h) / 3};
    // Across the top-left corner (a source offset on both axes) and the bottom-right one (both sides cut).
    if (c.few_positions) return {{-w / 3, -h / 4}, {dw - w / 2, dh - h / 3}};
    return {
        inside,
        {-(w / 2), inside.y},          // across the left edge
        {inside.x, -(h / 2)},          // across the top edge
        {dw - (w + 1) / 2, inside.y},  // across the right edge
        {inside.x, dh - (h + 1) / 2},  // across the bottom edge
        {-(w / 3), -(h / 3)},          // across the top-left corner
        {dw - w / 3, dh - h / 3},      // across the bottom-right corner
        {dw + 5, inside.y},            // off the screen
    };
}

class EveryEffectTest : public ::testing::TestWithParam<SizeCase> {
protected:
    test::ScopedEnvironment env;
};

TEST_P(EveryEffectTest, EndsOnTheNewImageAndTouchesNothingElse) {
    const SizeCase& c = GetParam();
    env.display = c.display;
    env.screen = c.display;
    Surface bitmap = NewImage(c.width, c.height);
    const Surface old = OldPicture(c.display.cx, c.display.cy);
    std::vector<std::string> failures;
    // Each position is run with every transition. A clipped effect that ran must report its
    // position moved to at least (0, 0), while the two whole-picture fades keep theirs; all
    // failures are gathered and printed at once.
    for (const Point& at : PositionsFor(c)) {
        for (int id = kEffectFadeFromBlack; id <= kEffectLast; ++id) {
            Surface window = old;
            RecordingPacer pacer(kDrawMs);
            const ShowResult shown = ShowItem(id, window, bitmap, at.x, at.y, 1000, &pacer);
            std::string where;
            const bool whole_item = EffectFadesWholePicture(id);
            if (shown.ran && shown.position != Point{whole_item ? at.x : std::max(at.x, 0),
                                                     whole_item ? at.y : std::max(at.y, 0)})
                where = "position not moved to the screen edge";
            else if (SamePixels(window, Expected(id, old, bitmap, at.x, at.y), &where))
                continue;
            failures.push_back("effect " + std::to_string(id) + " \"" + GetEffectName(id) + "\" at " +
                               std::to_string(at.x) + "," + std::to_string(at.y) + ": " + where);
        }
    }
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures:\n" << ::testing::PrintToString(failures);
}

std::string SizeName(const ::testing::TestParamInfo<SizeCase>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EveryEffectTest,
                         ::testing::Values(SizeCase{1, 1, {48, 36}, false}, SizeCase{3, 3, {48, 36}, false},
                                           SizeCase{9, 7, {48, 36}, false}, SizeCase{7, 50, {64, 80}, false},
                                           SizeCase{101, 40, {160, 120}, false},
                                           SizeCase{64, 32, {160, 120}, false},
                                           SizeCase{640, 480, {800, 600}, true}),
                         SizeName);

TEST(EffectRunTest, RunsWithoutAPacer) {
    test::ScopedEnvironment env;
    env.display = {48, 36};
    Surface bitmap = NewImage(9, 7);
    const Surface old = OldPicture(48, 36);
    for (int id = kEffectFadeFromBlack; id <= kEffectLast; ++id) {
        SCOPED_TRACE(id);
        Surface window = old;
        // Every effect must still finish with no pacer, here on an item cut at the left edge and
        // running past the bottom (30 + 7 > 36).
        ShowItem(id, window, bitmap, -2, 30, 1000, nullptr);
        std::string where;
        EXPECT_TRUE(SamePixels(window, Expected(id, old, bitmap, -2, 30), &where)) << where;
    }
}

// A stop request ends only Dissolve and Fade From Background early; every other effect merely loses its
// pauses and still ends on the new image.
TEST(EffectRunTest, AStopShortensOnlyDissolveAndFadeFromBackground) {
    test::ScopedEnvironment env;
    env.display = {160, 120};
    Surface bitmap = NewImage(64, 32);
    const Surface old = OldPicture(160, 120);
    for (int id = kEffectFadeFromBlack; id <= kEffectLast; ++id) {
        SCOPED_TRACE(::testing::Message() << "effect " << id << " \"" << GetEffectName(id) << "\"");
        Surface window = old;
        RecordingPacer pacer(kDrawMs);
        pacer.stop = true;
        ShowItem(id, window, bitmap, 20, 30, 100, &pacer);
        std::string where;
        const bool finished = SamePixels(window, Expected(id, old, bitmap, 20, 30), &where);
        // Ids 5 and 66 must stop short of the finished picture and must have polled the pacer,
        // which is how they saw the stop.
        if (id == 5 || id == 66) {
            EXPECT_FALSE(finished);
            EXPECT_GT(pacer.polls, 0);
        } else {
            EXPECT_TRUE(finished) << where;
        }
    }
}

}  // namespace
}  // namespace skenvara
