#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "canvas_test_util.h"
#include "platform/canvas/device_context.h"

namespace skenvara {
namespace {

using testing::FirstDifference;

constexpr Pixel kPaper = 0xFF0000FFu;  // blue: untouched
constexpr ColorRef kInk = 0x0000FF;    // red
constexpr ColorRef kGapColour = 0x00FF00;

// The Windows one-pixel pen styles, as on/off runs from the start of a line.
std::string Pattern(std::initializer_list<int> runs, size_t length) {
    std::string period;
    bool on = true;
    for (int run : runs) {
        period.append(static_cast<size_t>(run), on ? '#' : '.');
        on = !on;
    }
    std::string out;
    while (out.size() < length) out += period;
    return out.substr(0, length);
}

struct StyleCase {
    PenStyle style;
    std::string pattern;  // 60 pixels
};

std::vector<StyleCase> StyleCases() {
    return {
        {PenStyle::Solid, std::string(60, '#')},
        {PenStyle::Dash, Pattern({18, 6}, 60)},
        {PenStyle::Dot, Pattern({3, 3}, 60)},
        {PenStyle::DashDot, Pattern({9, 6, 3, 6}, 60)},
        {PenStyle::DashDotDot, Pattern({9, 3, 3, 3, 3, 3}, 60)},
    };
}

char Classify(Pixel p) {
    if (p == PixelFromColorRef(kInk)) return '#';
    if (p == PixelFromColorRef(kGapColour)) return '-';
    if (p == kPaper) return '.';
    return '?';
}

// Draws one line and reads the pixels back along the given path.
std::string DrawAndRead(PenStyle style, BackgroundMode mode, Point from, Point to, int step_x, int step_y,
                        int count) {
    Surface s(64, 64, kPaper);
    DeviceContext dc(&s);
    dc.SetBkMode(mode);
    dc.SetBkColor(kGapColour);
    dc.SelectPen(Pen{style, 1, kInk});
    dc.MoveTo(from.x, from.y);
    dc.LineTo(to.x, to.y);
    std::string seen;
    for (int i = 0; i < count; ++i) seen += Classify(s.at(from.x + i * step_x, from.y + i * step_y));
    return seen;
}

TEST(Pen, OnePixelStylesFollowTheirPatternPixelByPixel) {
    for (const StyleCase& c : StyleCases()) {
        SCOPED_TRACE(static_cast<int>(c.style));
        std::string opaque = c.pattern;
        for (char& ch : opaque) ch = ch == '.' ? '-' : ch;  // gaps in the background colour
        // Rightwards, leftwards (the pattern starts at the start point), down and up; the end point is
        // not drawn.
        EXPECT_EQ(DrawAndRead(c.style, BackgroundMode::Transparent, {1, 2}, {61, 2}, 1, 0, 61),
                  c.pattern + ".");
        EXPECT_EQ(DrawAndRead(c.style, BackgroundMode::Opaque, {1, 2}, {61, 2}, 1, 0, 61), opaque + ".");
        EXPECT_EQ(DrawAndRead(c.style, BackgroundMode::Transparent, {62, 5}, {2, 5}, -1, 0, 61),
                  c.pattern + ".");
        EXPECT_EQ(DrawAndRead(c.style, BackgroundMode::Opaque, {3, 0}, {3, 60}, 0, 1, 61), opaque + ".");
        EXPECT_EQ(DrawAndRead(c.style, BackgroundMode::Transparent, {3, 62}, {3, 2}, 0, -1, 61),
                  c.pattern + ".");
        EXPECT_EQ(DrawAndRead(c.style, BackgroundMode::Opaque, {0, 0}, {60, 60}, 1, 1, 61), opaque + ".");
    }
}

std::vector<Point> DrawnPixels(const Surface& s) {
    std::vector<Point> out;
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            if (s.at(x, y) != kPaper) out.push_back({x, y});
        }
    }
    return out;
}

TEST(Pen, BresenhamStepsAlongTheLongerAxis) {
    // Shallow: y = 0.3 x rounded (halves away from the start), one pixel per column, end left out.
    Surface s(12, 12, kPaper);
    DeviceContext dc(&s);
    dc.SelectPen(Pen{PenStyle::Solid, 1, kInk});
    dc.MoveTo(0, 0);
    dc.LineTo(10, 3);
    const int ys[] = {0, 0, 1, 1, 1, 2, 2, 2, 2, 3};
    std::vector<Point> want;
    for (int x = 0; x < 10; ++x) want.push_back({x, ys[x]});
    std::vector<Point> got = DrawnPixels(s);
    std::sort(got.begin(), got.end(), [](Point a, Point b) { return a.x < b.x; });
    EXPECT_EQ(got, want);

    // Steep and leftwards-up: the same shape with the axes swapped and mirrored.
    s.Fill(kPaper);
    dc.MoveTo(10, 11);
    dc.LineTo(7, 1);
    want.clear();
    for (int k = 0; k < 10; ++k) want.push_back({10 - ys[k], 11 - k});
    got = DrawnPixels(s);
    std::sort(got.begin(), got.end(), [](Point a, Point b) { return a.y > b.y; });
    EXPECT_EQ(got, want);
}

TEST(Pen, CurrentPositionAndEmptyLines) {
    Surface s(8, 8, kPaper);
    DeviceContext dc(&s);
    EXPECT_EQ(dc.GetPen(), (Pen{PenStyle::Solid, 1, 0}));  // the default black pen
    EXPECT_EQ(dc.MoveTo(3, 3), (Point{0, 0}));
    dc.LineTo(3, 3);  // to the start point: nothing to draw
    EXPECT_TRUE(DrawnPixels(s).empty());
    dc.LineTo(5, 3);
    EXPECT_EQ(dc.GetCurrentPosition(), (Point{5, 3}));
    EXPECT_EQ(DrawnPixels(s), (std::vector<Point>{{3, 3}, {4, 3}}));
    dc.LineTo(5, 5);  // continues from (5, 3)
    EXPECT_EQ(s.at(5, 3), kBlackPixel);
    EXPECT_EQ(s.at(5, 4), kBlackPixel);
    EXPECT_EQ(s.at(5, 5), kPaper);

    const Pen previous = dc.SelectPen(Pen{PenStyle::Null, 5, kInk});
    EXPECT_EQ(previous.style, PenStyle::Solid);
    s.Fill(kPaper);
    dc.MoveTo(0, 0);
    dc.LineTo(7, 7);
    EXPECT_TRUE(DrawnPixels(s).empty());
    EXPECT_EQ(dc.GetCurrentPosition(), (Point{7, 7}));

    // Widths 0 and below draw as one pixel; a style number nobody knows draws solid.
    for (Pen pen : {Pen{PenStyle::Solid, 0, kInk}, Pen{PenStyle::Solid, -4, kInk},
                    Pen{static_cast<PenStyle>(9), 1, kInk}}) {
        s.Fill(kPaper);
        dc.SelectPen(pen);
        dc.MoveTo(0, 1);
        dc.LineTo(6, 1);
        EXPECT_EQ(DrawnPixels(s).size(), 6u);
    }
}

// Clipping a line must not move its pixels nor shift its pattern.
TEST(Pen, ClippedLineKeepsItsPixelsAndPattern) {
    struct Case {
        Point a, b;
    };
    for (Case c : {Case{{-1000, -300}, {1000, 317}}, Case{{1050, 700}, {-40, -9}},
                   Case{{30, -500}, {20, 900}}, Case{{-7, 20}, {70, 21}}}) {
        SCOPED_TRACE(::testing::Message() << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y);
        // Unclipped: on a big surface that holds the whole line, shifted by (1100, 600).
        Surface big(2300, 1600, kPaper);
        DeviceContext big_dc(&big);
        big_dc.SetBkColor(kGapColour);
        big_dc.SelectPen(Pen{PenStyle::DashDotDot, 1, kInk});
        big_dc.MoveTo(c.a.x + 1100, c.a.y + 600);
        big_dc.LineTo(c.b.x + 1100, c.b.y + 600);

        Surface small(64, 48, kPaper);
        DeviceContext dc(&small);
        dc.SetBkColor(kGapColour);
        dc.SelectPen(Pen{PenStyle::DashDotDot, 1, kInk});
        dc.SetClipRect(Rect{5, 3, 60, 40});
        dc.MoveTo(c.a.x, c.a.y);
        dc.LineTo(c.b.x, c.b.y);
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                const Pixel want = Rect{5, 3, 60, 40}.Contains(x, y) ? big.at(x + 1100, y + 600) : kPaper;
                ASSERT_EQ(small.at(x, y), want) << x << "," << y;
            }
        }
    }
}

TEST(Pen, FarAwayEndPointsCostNothing) {
    Surface s(100, 100, kPaper);
    DeviceContext dc(&s);
    dc.SelectPen(Pen{PenStyle::Dot, 1, kInk});
    dc.SetViewportOrigin(INT_MAX, INT_MIN);  // pushes device coordinates past the int range
    dc.MoveTo(INT_MIN, INT_MAX);
    dc.LineTo(INT_MIN + 10, INT_MAX);
    EXPECT_TRUE(DrawnPixels(s).empty());
    dc.SetViewportOrigin(0, 0);
    dc.MoveTo(INT_MIN, INT_MIN / 2);
    dc.LineTo(INT_MAX, INT_MAX / 2);  // through (0, 0) with slope 1/2: crosses the surface
    const std::vector<Point> drawn = DrawnPixels(s);
    ASSERT_FALSE(drawn.empty());
    for (Point p : drawn) EXPECT_NEAR(p.y, p.x / 2.0, 1.0) << p.x;
    EXPECT_LE(drawn.size(), 100u);
}

// Wide pens draw solid, with round ends reaching half the width past each end point.
TEST(Pen, WidePenCoversTheWidthWithRoundEnds) {
    Surface s(12, 9, kPaper);
    DeviceContext dc(&s);
    dc.SelectPen(Pen{PenStyle::Dash, 3, kInk});  // the style does not apply to a wide pen
    dc.MoveTo(3, 4);
    dc.LineTo(6, 4);
    EXPECT_EQ(dc.GetCurrentPosition(), (Point{6, 4}));
    std::vector<Point> want;
    for (int y = 3; y <= 5; ++y) {
        for (int x = 2; x <= 7; ++x) want.push_back({x, y});
    }
    EXPECT_EQ(DrawnPixels(s), want);

    // Even widths: exactly that many rows or columns along the line.
    for (int width : {2, 4, 6}) {
        SCOPED_TRACE(width);
        Surface v(30, 30, kPaper);
        DeviceContext vdc(&v);
        vdc.SelectPen(Pen{PenStyle::Solid, width, kInk});
        vdc.MoveTo(15, 5);
        vdc.LineTo(15, 25);
        int covered = 0;
        for (int x = 0; x < 30; ++x) covered += v.at(x, 15) != kPaper;
        EXPECT_EQ(covered, width);
        Surface h(30, 30, kPaper);
        DeviceContext hdc(&h);
        hdc.SelectPen(Pen{PenStyle::DashDot, width, kInk});
        hdc.MoveTo(5, 15);
        hdc.LineTo(25, 15);
        covered = 0;
        for (int y = 0; y < 30; ++y) covered += h.at(15, y) != kPaper;
        EXPECT_EQ(covered, width);
    }

    // Diagonal, width 5: every pixel within 2.5 of the segment, no other.
    Surface d(40, 40, kPaper);
    DeviceContext ddc(&d);
    ddc.SelectPen(Pen{PenStyle::Solid, 5, kInk});
    ddc.MoveTo(8, 10);
    ddc.LineTo(30, 25);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const double t = std::clamp(((x - 8) * 22.0 + (y - 10) * 15.0) / (22.0 * 22 + 15 * 15), 0.0, 1.0);
            const double ex = x - (8 + 22 * t);
            const double ey = y - (10 + 15 * t);
            const double dist = std::sqrt(ex * ex + ey * ey);
            if (std::abs(dist - 2.5) < 1e-6) continue;  // on the edge: either way
            ASSERT_EQ(d.at(x, y) != kPaper, dist < 2.5) << x << "," << y;
        }
    }
}

TEST(Pen, HugeWidthFillsTheClipAndEnds) {
    Surface s(50, 40, kPaper);
    DeviceContext dc(&s);
    dc.SetClipRect(Rect{10, 10, 20, 20});
    dc.SelectPen(Pen{PenStyle::Solid, INT_MAX, kInk});
    dc.MoveTo(INT_MIN, 0);
    dc.LineTo(INT_MAX, 0);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 50; ++x) {
            ASSERT_EQ(s.at(x, y) != kPaper, (Rect{10, 10, 20, 20}.Contains(x, y))) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace skenvara
