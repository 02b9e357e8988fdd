// The cell, bar and band effects: the pauses they make, what a stop does to them, their frames against
// the geometry worked out here pixel by pixel, and the random orders against a plain list of keys from
// which each pick is removed.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "engine/base/random_generator.h"
#include "tests/engine/painting/effects/effect_scene.h"
#include "tests/support/engine_fixtures.h"

namespace skenvara::test {
namespace {

// "Id11_10x40": the effect and the item's size, which tell the cases of a table apart.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& p) {
    return "Id" + std::to_string(p.param.id) + "_" + std::to_string(p.param.w) + "x" +
           std::to_string(p.param.h);
}

struct PacingCase {
    int id;
    int w;
    int h;
    size_t delays;
};

class CellPacingTest : public testing::TestWithParam<PacingCase> {};

TEST_P(CellPacingTest, PausesAsManyTimesAsTheStepsGo) {
    const PacingCase c = GetParam();
    EffectScene scene(c.w + 6, c.h + 4, c.w, c.h, Point{3, 2});
    scene.Run(c.id, 350);
    EXPECT_EQ(scene.pacer.delays,
              std::vector<RecordingPacer::DelayCall>(c.delays, RecordingPacer::DelayCall{350, 1000}));
    EXPECT_TRUE(scene.ShowsNewImage());
}

TEST_P(CellPacingTest, StopOnlyCutsTheDissolveShort) {
    const PacingCase c = GetParam();
    EffectScene scene(c.w + 6, c.h + 4, c.w, c.h, Point{3, 2});
    scene.pacer.stop = true;
    scene.Run(c.id, 350);
    EXPECT_EQ(scene.pacer.delays.size(), c.delays);
    if (c.id != 5) {
        EXPECT_TRUE(scene.ShowsNewImage());
        return;
    }
    // One cell, then the stop is seen.
    EXPECT_EQ(scene.pacer.polls, 1);
    int shown = 0;
    for (int v = 0; v < c.h; ++v) {
        for (int u = 0; u < c.w; ++u) shown += scene.window_surface.at(3 + u, 2 + v) == NewPixel(u, v);
    }
    EXPECT_GE(shown, 1);
    EXPECT_LE(shown, 16);
}

// The dissolve never pauses, so the window can only show its progress between batches of cells: a notice
// per cell (1,500 here) would flood its presenting.
TEST(DissolveTest, ReportsItsCellsInFewBatches) {
    EffectScene scene(206, 124, 200, 120, Point{3, 2});
    scene.Run(5, 350);
    EXPECT_TRUE(scene.ShowsNewImage());
    EXPECT_GE(scene.guard.changes(), 32);
    EXPECT_LE(scene.guard.changes(), 64);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, CellPacingTest,
    testing::Values(PacingCase{5, 45, 37, 0}, PacingCase{6, 37, 21, 15},
                    PacingCase{11, 10, 40, 48},  // 3 bands, 16 passes; lines 40..47 not drawn
                    PacingCase{11, 9, 32, 48}, PacingCase{12, 40, 10, 48}, PacingCase{13, 7, 20, 20},
                    PacingCase{14, 7, 20, 7}, PacingCase{15, 30, 20, 31}, PacingCase{16, 30, 20, 21},
                    PacingCase{17, 64, 32, 240},  // 4 x 2 cells, worked as 5 x 3
                    PacingCase{18, 64, 32, 240}, PacingCase{18, 64, 48, 192}, PacingCase{19, 45, 37, 144},
                    PacingCase{20, 64, 16, 160}),
    CaseName<PacingCase>);

// The pause after which item pixel (u, v) shows the new image, for the effects that copy every pixel
// once: 16 passes over bands of 16 lines (11, 12), and two passes over 16 x 16 cells whose numbering
// alternates in parity (17, 18 by cell parity; 19, 20 by line parity, shifted between rows or cells).
int RevealPause(int id, int w, int h, int u, int v) {
    if (id == 11) return (v % 16) * (h / 16 + 1) + v / 16;
    if (id == 12) return (u % 16) * (w / 16 + 1) + u / 16;
    int rows = (h + 15) / 16;
    int columns = (w + 15) / 16;
    if ((id == 18 ? rows : columns) % 2 == 0) {
        ++rows;
        ++columns;
    }
    const int cells = rows * columns;
    const int r = v / 16;
    const int c = u / 16;
    const int j = id == 18 ? c * rows + r : r * columns + c;
    const int offset = id == 17 || id == 19 ? u % 16 : v % 16;
    if (id == 17 || id == 18) {
        const int even_cells = (cells + 1) / 2;
        return j % 2 == 0 ? offset * even_cells + j / 2 : 16 * even_cells + offset * (cells / 2) + j / 2;
    }
    const bool shifted = (id == 19 ? r : r + c) % 2 == 1;
    const int pass = shifted ? 1 - offset % 2 : offset % 2;
    return pass * 8 * cells + (offset / 2) * cells + j;
}

// Alternate bands after step d: even bands show the image's far end at their near edge, odd the reverse.
Pixel SlidingBands(int id, int w, int h, int d, int u, int v) {
    if (id == 15) {
        if ((v / 8) % 2 == 0) return u < d ? NewPixel(w - d + u, v) : kOldPixel;
        return u >= w - d ? NewPixel(u - (w - d), v) : kOldPixel;
    }
    if ((u / 8) % 2 == 0) return v < d ? NewPixel(u, h - d + v) : kOldPixel;
    return v >= h - d ? NewPixel(u, v - (h - d)) : kOldPixel;
}

struct FrameCase {
    int id;
    int w;
    int h;
};

class CellFramesTest : public testing::TestWithParam<FrameCase> {};

TEST_P(CellFramesTest, EveryFrameMatchesTheGeometry) {
    const FrameCase c = GetParam();
    EffectScene scene(c.w + 6, c.h + 4, c.w, c.h, Point{3, 2});
    std::vector<Surface> frames;
    scene.pacer.on_pause = [&] { frames.push_back(scene.window_surface); };
    scene.Run(c.id);
    ASSERT_FALSE(frames.empty());
    for (size_t n = 0; n < frames.size(); ++n) {
        const auto d = static_cast<int>(n);
        const std::function<Pixel(int, int)> expected =
            c.id == 15 || c.id == 16
                ? std::function<Pixel(int, int)>(
                      [&](int u, int v) { return SlidingBands(c.id, c.w, c.h, d, u, v); })
                : [&](int u, int v) {
                      return RevealPause(c.id, c.w, c.h, u, v) <= d ? NewPixel(u, v) : kOldPixel;
                  };
        ASSERT_TRUE(scene.Shows(frames[n], expected)) << "after pause " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Ids, CellFramesTest,
                         testing::Values(FrameCase{11, 21, 37}, FrameCase{12, 37, 21}, FrameCase{15, 30, 20},
                                         FrameCase{15, 21, 13}, FrameCase{16, 21, 13}, FrameCase{17, 45, 37},
                                         FrameCase{17, 64, 32}, FrameCase{18, 37, 45}, FrameCase{18, 64, 32},
                                         FrameCase{19, 45, 37}, FrameCase{19, 64, 40}, FrameCase{20, 45, 37},
                                         FrameCase{20, 64, 40}),
                         CaseName<FrameCase>);

// The order in which a list of `count` keys gives them up when every pick removes one.
std::vector<int> ListOrder(int count) {
    CRandomGenerator random(0);
    std::vector<int> list(static_cast<size_t>(count));
    std::iota(list.begin(), list.end(), 0);
    std::vector<int> order;
    while (!list.empty()) {
        random.SetRange(0, static_cast<unsigned>(list.size() - 1));
        int i = random.Next();
        if (i > static_cast<int>(list.size()) - 1) i = 0;
        order.push_back(list[static_cast<size_t>(i)]);
        list.erase(list.begin() + i);
    }
    return order;
}

struct RandomCase {
    int id;
    int w;
    int h;
    int keys;
    std::function<int(int, int)> key;  // the key that reveals item pixel (u, v)
};

class RandomOrderTest : public testing::TestWithParam<RandomCase> {};

TEST_P(RandomOrderTest, PiecesAppearInTheOrderOfAListOfKeys) {
    const RandomCase& c = GetParam();
    ScopedEnvironment env;  // seeds from a fixed clock
    const std::vector<int> order = ListOrder(c.keys);
    std::vector<int> step_of(order.size());
    for (size_t n = 0; n < order.size(); ++n) step_of[static_cast<size_t>(order[n])] = static_cast<int>(n);

    EffectScene scene(c.w + 6, c.h + 4, c.w, c.h, Point{3, 2});
    std::vector<Surface> frames;
    // The dissolve does not pause; it looks for a stop after every cell.
    (c.id == 5 ? scene.pacer.on_poll : scene.pacer.on_pause) = [&] {
        frames.push_back(scene.window_surface);
    };
    scene.Run(c.id);
    ASSERT_EQ(frames.size(), order.size());
    for (size_t n = 0; n < frames.size(); ++n) {
        ASSERT_TRUE(scene.Shows(frames[n],
                                [&](int u, int v) {
                                    return step_of[static_cast<size_t>(c.key(u, v))] <= static_cast<int>(n)
                                               ? NewPixel(u, v)
                                               : kOldPixel;
                                }))
            << "after piece " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ids, RandomOrderTest,
    testing::Values(RandomCase{5, 45, 37, 12 * 10, [](int u, int v) { return (u / 4) * 10 + v / 4; }},
                    RandomCase{6, 37, 21, 5 * 3, [](int u, int v) { return (u / 8) * 3 + v / 8; }},
                    RandomCase{13, 7, 20, 20, [](int, int v) { return v; }},
                    RandomCase{14, 9, 5, 9, [](int u, int) { return u; }}),
    CaseName<RandomCase>);

}  // namespace
}  // namespace skenvara::test
