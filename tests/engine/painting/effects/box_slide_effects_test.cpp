// Box, cross, grid, cover, uncover, wipe and shift transitions, run directly on a window surface: the
// picture they end on, their pauses, and some frames against the geometry they are meant to draw.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/painting/effect_table.h"
#include "engine/painting/effects/effect_context.h"
#include "tests/support/effect_fixtures.h"

namespace skenvara {
namespace {

constexpr int kWindowWidth = 160;
constexpr int kWindowHeight = 120;
constexpr Pixel kGarbage = 0xFF00FF00;  // work surface beyond the item: must never reach the window

// Every pixel of either picture is unique, and the two never share a value, so a shifted or stale pixel
// shows.
Pixel NewPixel(int u, int v) {
    return 0xFF000000u | (static_cast<Pixel>(u) << 12) | static_cast<Pixel>(v);
}
Pixel OldPixel(int x, int y) {
    return 0xFF800000u | (static_cast<Pixel>(x & 0x3FF) << 11) | static_cast<Pixel>(y & 0x7FF);
}

using test::RecordingPacer;
using Call = RecordingPacer::DelayCall;

// A window showing the old picture, a work surface holding the new image, and the pacer.
class EffectRun {
public:
    EffectRun(int width, int height, Point position = {20, 10})
        : width_(width),
          height_(height),
          position_(position),
          window_surface_(kWindowWidth, kWindowHeight),
          work_surface_(width + 7, height + 5, kGarbage) {
        for (int y = 0; y < kWindowHeight; ++y) {
            for (int x = 0; x < kWindowWidth; ++x) window_surface_.at(x, y) = OldPixel(x, y);
        }
        for (int v = 0; v < height; ++v) {
            for (int u = 0; u < width; ++u) work_surface_.at(u, v) = NewPixel(u, v);
        }
    }

    void Run(int id, int speed = 1000) {
        DeviceContext window(&window_surface_);
        DeviceContext work(&work_surface_);
        EffectContext ctx{id,        window, work,
                          nullptr,   width_, height_,
                          position_, speed,  Size{kWindowWidth, kWindowHeight},
                          0xFFFFFF,  pacer};
        FindEffect(id)->kernel(ctx);
    }

    // The item's pixels as the window shows them now, row by row; pixels off the window read as 0.
    std::vector<Pixel> ItemPixels() const {
        std::vector<Pixel> out;
        for (int v = 0; v < height_; ++v) {
            for (int u = 0; u < width_; ++u) out.push_back(WindowAt(position_.x + u, position_.y + v));
        }
        return out;
    }

    // What ItemPixels should read when pixel (u, v) of the item shows `pixel(u, v)`.
    std::vector<Pixel> Expected(const std::function<Pixel(int, int)>& pixel) const {
        std::vector<Pixel> out;
        for (int v = 0; v < height_; ++v) {
            for (int u = 0; u < width_; ++u) {
                const bool visible =
                    Rect{0, 0, kWindowWidth, kWindowHeight}.Contains(position_.x + u, position_.y + v);
                out.push_back(visible ? pixel(u, v) : 0);
            }
        }
        return out;
    }
    // The old picture as the item saw it before the effect.
    Pixel OldAt(int u, int v) const { return OldPixel(position_.x + u, position_.y + v); }

    // Number of window pixels outside the item that no longer show the old picture.
    int ChangedOutsideItem() const {
        const Rect item = Rect::FromSize(position_.x, position_.y, width_, height_);
        int changed = 0;
        for (int y = 0; y < kWindowHeight; ++y) {
            for (int x = 0; x < kWindowWidth; ++x) {
                if (!item.Contains(x, y) && window_surface_.at(x, y) != OldPixel(x, y)) ++changed;
            }
        }
        return changed;
    }

    RecordingPacer pacer;

private:
    Pixel WindowAt(int x, int y) const {
        return Rect{0, 0, kWindowWidth, kWindowHeight}.Contains(x, y) ? window_surface_.at(x, y) : 0;
    }

    int width_;
    int height_;
    Point position_;
    Surface window_surface_;
    Surface work_surface_;
};

std::vector<int> AllIds() {
    return test::EffectIdsOf({EffectFamily::Box, EffectFamily::Slide});
}

// The item ends as the new image and nothing around it changes, whatever the size and wherever the item
// lies; sizes include odd sides, tall narrow and wide flat items.
class FinalPicture : public testing::TestWithParam<int> {};

TEST_P(FinalPicture, EndsOnNewImageAtEverySizeAndPosition) {
    const int id = GetParam();
    struct Case {
        int width;
        int height;
        Point position;
    };
    const std::vector<Case> cases = {
        {1, 1, {5, 5}},      {3, 3, {5, 5}},      {9, 7, {30, 20}},     {7, 50, {3, 40}},
        {101, 40, {20, 60}}, {2, 2, {0, 0}},      {50, 7, {100, 110}},  {40, 40, {-15, -9}},
        {81, 43, {120, 90}}, {3, 10, {150, 115}}, {17, 33, {-16, 100}}, {160, 120, {0, 0}},
    };
    for (const Case& c : cases) {
        EffectRun run(c.width, c.height, c.position);
        run.Run(id);
        const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                                  std::to_string(c.position.x) + "," + std::to_string(c.position.y);
        EXPECT_EQ(run.ItemPixels(), run.Expected(NewPixel)) << "id " << id << ", " << where;
        EXPECT_EQ(run.ChangedOutsideItem(), 0) << "id " << id << ", " << where;
    }
    // Every small size: the rounding of the diagonal extents and the odd-side cases differ from one
    // ratio of the sides to the next.
    for (int height = 1; height <= 24; ++height) {
        for (int width = 1; width <= 24; ++width) {
            EffectRun run(width, height);
            run.Run(id);
            ASSERT_EQ(run.ItemPixels(), run.Expected(NewPixel))
                << "id " << id << ", " << width << "x" << height;
            ASSERT_EQ(run.ChangedOutsideItem(), 0) << "id " << id << ", " << width << "x" << height;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllIds, FinalPicture, testing::ValuesIn(AllIds()),
                         [](const auto& p) { return "Id" + std::to_string(p.param); });

// Pauses: how many and with which arguments.
TEST(EffectPacing, CallsMatchEachEffectsPacing) {
    struct Case {
        int id;
        int width;
        int height;
        size_t count;
        Call call;
    };
    const int speed = 400;
    const std::vector<Case> cases = {
        {79, 101, 40, 21 * 5, {800, 3000}},  // box: five pauses on the doubled speed, 21 steps
        {80, 9, 7, 21 * 5, {800, 3000}},
        {81, 50, 7, 81 * 3, {400, 1000}},  // triple: three pauses per step, n = 0..80
        {7, 3, 3, 2, {400, 1000}},         // rings 0, 1 and an empty one that ends it
        {8, 100, 10, 50, {400, 1000}},     // 51 rings from the centre, the rows done after 6
        {9, 300, 100, 50, {400, 1000}},    // dy 0..50, the last step ends it
        {77, 9, 7, 10, {400, 1000}},       // one per s = 0..W
        {21, 9, 100, 101, {400, 1000}},    // j = 0..H, a pause after each
        {29, 9, 100, 100, {400, 1000}},    // j = 1..H
        {40, 9, 7, 9, {400, 1000}},        // columns 0..W-1
        {25, 100, 25, 25, {400, 1000}},    // fy 0..26 by 1; the step that takes it past H ends it
    };
    for (const Case& c : cases) {
        EffectRun run(c.width, c.height);
        run.Run(c.id, speed);
        EXPECT_EQ(run.pacer.delays.size(), c.count) << "id " << c.id;
        for (const Call& call : run.pacer.delays) ASSERT_EQ(call, c.call) << "id " << c.id;
    }
}

// Frame by frame: the window at every pause against the picture that the effect's geometry gives.
struct FrameCase {
    const char* name;
    int id;
    int width;
    int height;
    // What item pixel (u, v) shows at pause `frame`, given the new and the old pixel there.
    std::function<Pixel(const EffectRun&, int frame, int u, int v)> expected;
    int frames;
};

class Frames : public testing::TestWithParam<FrameCase> {};

TEST_P(Frames, EveryPauseShowsTheGeometry) {
    const FrameCase& c = GetParam();
    EffectRun run(c.width, c.height, {-2, 30});  // two columns off the window's left edge
    std::vector<std::vector<Pixel>> frames;
    run.pacer.on_pause = [&] { frames.push_back(run.ItemPixels()); };
    run.Run(c.id);
    ASSERT_EQ(static_cast<int>(frames.size()), c.frames);
    for (int f = 0; f < c.frames; ++f) {
        EXPECT_EQ(frames[f], run.Expected([&](int u, int v) { return c.expected(run, f, u, v); }))
            << c.name << " frame " << f;
    }
}

constexpr int kW = 11;
constexpr int kH = 8;

INSTANTIATE_TEST_SUITE_P(
    Geometry, Frames,
    testing::Values(
        // Wipe Down: after step j rows 0..j are new.
        FrameCase{
            "WipeDown", 37, kW, kH,
            [](const EffectRun& r, int j, int u, int v) { return v <= j ? NewPixel(u, v) : r.OldAt(u, v); },
            kH},
        // Wipe Left: after the step for column W-1-f, columns from there on are new.
        FrameCase{"WipeLeft", 39, kW, kH,
                  [](const EffectRun& r, int f, int u, int v) {
                      return u >= kW - 1 - f ? NewPixel(u, v) : r.OldAt(u, v);
                  },
                  kW},
        // Cover Down: the bottom j rows of the new image slide in over the top.
        FrameCase{"CoverDown", 21, kW, kH,
                  [](const EffectRun& r, int j, int u, int v) {
                      return v < j ? NewPixel(u, kH - j + v) : r.OldAt(u, v);
                  },
                  kH + 1},
        // Uncover Down: the old picture moves down by j, the rows above it are new.
        FrameCase{"UncoverDown", 29, kW, kH,
                  [](const EffectRun& r, int f, int u, int v) {
                      const int j = f + 1;
                      return v < j ? NewPixel(u, v) : r.OldAt(u, v - j);
                  },
                  kH},
        // Box In: after ring k every pixel within k of an edge (the right and bottom edges counted from
        // W and H) is new; rings continue until the shorter side is used up.
        FrameCase{"BoxIn", 7, kW, kH,
                  [](const EffectRun& r, int k, int u, int v) {
                      const int ring = std::min(std::min(u, v), std::min(kW - u, kH - v));
                      return ring <= k ? NewPixel(u, v) : r.OldAt(u, v);
                  },
                  kH / 2}),
    [](const testing::TestParamInfo<FrameCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace skenvara
