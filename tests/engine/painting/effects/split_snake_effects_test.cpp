// The split, strip, diagonal, snake, spiral and roll transitions: every one ends on the new image inside
// the item and leaves the rest of the window alone, pauses as its family does, and the frames of a few
// of them match the geometry they are drawn by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/painting/effect_table.h"
#include "engine/painting/effects/effect_context.h"
#include "tests/support/effect_fixtures.h"

namespace skenvara {
namespace {

using test::RecordingPacer;
using DelayCall = RecordingPacer::DelayCall;

class CountingGuard : public SurfaceGuard {
public:
    int depth = 0;
    Rect changed_union;
    void Lock() override { ++depth; }
    void Unlock(const Rect& changed) override {
        --depth;
        if (changed.IsEmpty()) return;
        changed_union = changed_union.IsEmpty() ? changed
                                                : Rect{std::min(changed_union.left, changed.left),
                                                       std::min(changed_union.top, changed.top),
                                                       std::max(changed_union.right, changed.right),
                                                       std::max(changed_union.bottom, changed.bottom)};
    }
};

// Distinct, position-dependent pictures, so that a pixel from the wrong place shows.
Pixel OldAt(int x, int y) {
    return kOpaque | (static_cast<Pixel>(x) << 12) | static_cast<Pixel>(y) | 0x800000u;
}
Pixel NewAt(int u, int v) {
    return kOpaque | (static_cast<Pixel>(u) << 10) | static_cast<Pixel>(v + 1) | 0x400000u;
}

struct Scene {
    Surface window_pixels;
    Surface work_pixels;
    DeviceContext window;
    DeviceContext work;
    RecordingPacer pacer;

    Scene(int window_w, int window_h, int w, int h)
        : window_pixels(window_w, window_h), work_pixels(w, h), window(&window_pixels), work(&work_pixels) {
        for (int y = 0; y < window_h; ++y)
            for (int x = 0; x < window_w; ++x) window_pixels.at(x, y) = OldAt(x, y);
        for (int v = 0; v < h; ++v)
            for (int u = 0; u < w; ++u) work_pixels.at(u, v) = NewAt(u, v);
    }

    void Run(int id, Point position, int speed) {
        EffectContext ctx{
            id,    window,         work, nullptr, work_pixels.width(), work_pixels.height(), position,
            speed, Size{800, 600}, 0,    pacer};
        FindEffect(id)->kernel(ctx);
    }
};

std::vector<int> AllIds() {
    return test::EffectIdsOf({EffectFamily::Split, EffectFamily::Snake});
}

// First pixel of the window that is not what the finished effect must leave, as text; empty when all
// are right.
std::string FirstWrongPixel(const Surface& window, Point at, int w, int h) {
    for (int y = 0; y < window.height(); ++y) {
        for (int x = 0; x < window.width(); ++x) {
            const bool inside = x >= at.x && x < at.x + w && y >= at.y && y < at.y + h;
            const Pixel want = inside ? NewAt(x - at.x, y - at.y) : OldAt(x, y);
            if (window.at(x, y) != want) {
                return "(" + std::to_string(x) + "," + std::to_string(y) +
                       (inside ? ") inside" : ") outside");
            }
        }
    }
    return {};
}

TEST(SplitSnakeEffects, EveryEffectEndsOnTheNewImageAndTouchesNothingElse) {
    struct Case {
        int w, h;
        Point at;
    };
    constexpr int kWindowW = 120;
    constexpr int kWindowH = 80;
    const Case cases[] = {
        {1, 1, {5, 5}},      {3, 3, {0, 0}},     {9, 7, {10, 3}},   {7, 50, {2, 9}},
        {101, 40, {11, 30}}, {16, 20, {100, 1}}, {50, 7, {90, 76}}, {40, 30, {119, 79}},
        {24, 17, {104, 70}}, {120, 80, {0, 0}},  {8, 8, {112, 0}},  {200, 100, {-5, -7}},
    };
    for (int id : AllIds()) {
        for (const Case& c : cases) {
            Scene scene(kWindowW, kWindowH, c.w, c.h);
            scene.Run(id, c.at, 1000);
            EXPECT_EQ(FirstWrongPixel(scene.window_pixels, c.at, c.w, c.h), "")
                << "id " << id << " item " << c.w << "x" << c.h << " at " << c.at.x << "," << c.at.y;
        }
    }
}

TEST(SplitSnakeEffects, GuardIsReleasedAtEveryPauseAndCoversTheItem) {
    for (int id : AllIds()) {
        Scene scene(60, 40, 33, 21);
        CountingGuard guard;
        scene.window.SetGuard(&guard);
        bool paused_under_lock = false;
        scene.pacer.on_pause = [&] { paused_under_lock = paused_under_lock || guard.depth != 0; };
        scene.Run(id, Point{4, 6}, 1000);
        EXPECT_FALSE(paused_under_lock) << "id " << id;
        EXPECT_EQ(guard.depth, 0) << "id " << id;
        EXPECT_EQ(guard.changed_union, (Rect{4, 6, 37, 27})) << "id " << id;
    }
}

std::vector<DelayCall> Repeat(DelayCall call, size_t n) {
    return std::vector<DelayCall>(n, call);
}

TEST(SplitSnakeEffects, PacingFollowsEachFamily) {
    struct Case {
        int id, w, h, speed;
        std::vector<DelayCall> want;
    };
    const auto steps = [](int speed, size_t n) { return Repeat({static_cast<uint32_t>(speed), 1000}, n); };
    // The diagonal bands: a half pause on steps 0, 15, 30 ... up to the last step, the first one after
    // which the band's half no longer reaches the far side and the width passed W.
    const auto diagonal = [](int w, int h, int speed, bool top_left) {
        const double r = static_cast<double>(w) / h;
        const double reach = top_left ? h * r : (h + 1) * r;
        int s = 0;
        while (reach - s / 2 > 0 || w >= s) ++s;
        return Repeat({static_cast<uint32_t>(speed / 2), 1000}, static_cast<size_t>(s / 15 + 1));
    };
    const auto roll = [](int speed, size_t n) {
        return Repeat({static_cast<uint32_t>(speed), speed == 100 ? 3000u : 2000u}, n);
    };
    const Case cases[] = {
        {49, 12, 10, 400, steps(400, 6)},
        {50, 12, 9, 400, steps(400, 5)},
        {52, 11, 4, 250, steps(250, 6)},
        {53, 5, 9, 250, steps(250, 9 / 2 + 2)},
        {57, 16, 20, 300, steps(300, 41)},
        {60, 16, 20, 300, steps(300, 41)},
        {62, 37, 23, 501, diagonal(37, 23, 501, true)},
        {64, 23, 37, 777, diagonal(23, 37, 777, false)},
        {61, 30, 20, 999, steps(999, 21)},
        // Lanes: 31 / 8 + 1 columns of 21 + 1 steps, a pause at every tenth step counted from 0; 73
        // starts one lane past the edge and pauses on every ninth.
        {67, 31, 21, 600, steps(600, 4 * 3)},
        {73, 31, 21, 600, steps(600, 5 * 3)},
        {74, 31, 21, 600, steps(600, (21 / 8 + 2) * (31 / 10 + 1))},
        // Rolls of 40 rows: a band of 4, the front over 0 .. 43 (84), 0 .. 44 (85), 0 .. 24 (87).
        {84, 10, 40, 100, roll(100, 44)},
        {85, 10, 40, 700, roll(700, 45)},
        {87, 10, 40, 1000, roll(1000, 25)},
        // A roll shorter than 10 rows gets a band of one row.
        {84, 10, 7, 500, roll(500, 8)},
    };
    for (const Case& c : cases) {
        Scene scene(c.w + 4, c.h + 4, c.w, c.h);
        scene.Run(c.id, Point{2, 2}, c.speed);
        EXPECT_EQ(scene.pacer.delays, c.want) << "id " << c.id;
    }
}

TEST(SplitSnakeEffects, CountedRollsPauseByLinesVisited) {
    // Roll Right over 30 columns: band 3, front 0 .. 32; step e visits the columns from the last flat one
    // to e - 1, the last flat one being max(e - 3, 0) once the front has passed it.
    int visited = 0;
    int last_flat = 0;
    for (int e = 0; e <= 32; ++e) {
        const int f = std::max(e - 3, 0);
        for (int c = last_flat; c <= e - 1; ++c) {
            ++visited;
            if (c <= f) last_flat = c;
        }
    }
    Scene scene(34, 10, 30, 6);
    scene.Run(82, Point{1, 1}, 200);
    EXPECT_EQ(scene.pacer.delays, Repeat({200, 1000}, static_cast<size_t>(visited / 75)));
    ASSERT_GT(visited / 75, 0);
}

using FrameModel = std::function<Pixel(int u, int v, int step)>;

// Compares the item part of every recorded frame (from `first` on, `count` of them) with the model.
void ExpectFrames(const Scene& scene, Point at, int w, int h, size_t first, size_t count,
                  const FrameModel& model, int id) {
    ASSERT_GE(scene.pacer.snapshots.size(), first + count) << "id " << id;
    for (size_t i = first; i < first + count; ++i) {
        const Surface& frame = scene.pacer.snapshots[i];
        for (int v = 0; v < h; ++v) {
            for (int u = 0; u < w; ++u) {
                ASSERT_EQ(frame.at(at.x + u, at.y + v), model(u, v, static_cast<int>(i)))
                    << "id " << id << " frame " << i << " at " << u << "," << v;
            }
        }
    }
}

TEST(SplitSnakeEffects, FramesFollowTheGeometry) {
    const Point at{3, 2};
    const auto old_at = [at](int u, int v) { return OldAt(at.x + u, at.y + v); };
    {
        // Split Horizontal In: after step k rows 0 .. k and, from step 1, rows H - k .. H - 1 are new.
        const int w = 7, h = 11;
        Scene scene(20, 20, w, h);
        scene.pacer.snapshot_of = &scene.window_pixels;
        scene.Run(49, at, 1000);
        ExpectFrames(
            scene, at, w, h, 0, 6,
            [&](int u, int v, int k) {
                return (v <= k || (k >= 1 && v >= h - k)) ? NewAt(u, v) : old_at(u, v);
            },
            49);
    }
    {
        // Split Scroll Horizontal In: after step k the top k rows show new rows c - k .., the bottom k
        // rows new rows c ..; checked while the two do not meet.
        const int w = 6, h = 14, c = h / 2;
        Scene scene(20, 20, w, h);
        scene.pacer.snapshot_of = &scene.window_pixels;
        scene.Run(53, at, 1000);
        ExpectFrames(
            scene, at, w, h, 0, c + 1,
            [&](int u, int v, int k) {
                if (v < k) return NewAt(u, c - k + v);
                if (v >= h - k) return NewAt(u, c + v - (h - k));
                return old_at(u, v);
            },
            53);
    }
    {
        // Snake Shift Left-to-Right on 20 x 23: column lanes at 0, 8, 16 (down, up, down), 24 steps
        // each, a pause at z = 0, 10, 20. Within the lane being drawn, going down the top z rows are
        // the last z rows of new and the old lane is pushed below them; going up the reverse.
        const int w = 20, h = 23;
        Scene scene(30, 30, w, h);
        scene.pacer.snapshot_of = &scene.window_pixels;
        scene.Run(71, at, 1000);
        const int zs[] = {0, 10, 20};
        ExpectFrames(
            scene, at, w, h, 0, 9,
            [&](int u, int v, int step) {
                const int lane = step / 3;
                const int z = zs[step % 3];
                if (u / 8 < lane) return NewAt(u, v);
                if (u / 8 > lane) return old_at(u, v);
                if (lane % 2 == 0) return v < z ? NewAt(u, h - z + v) : old_at(u, v - z);
                return v >= h - z ? NewAt(u, v - (h - z)) : old_at(u, v + z);
            },
            71);
    }
    {
        // Roll Bottom over 30 rows (band 3): after step e the rows up to f = max(e - 3, 0) are flat and
        // the rows f + 1 .. e - 1 show new rows mirrored about the band, from f + e - v.
        const int w = 5, h = 30, band = 3;
        Scene scene(20, 40, w, h);
        scene.pacer.snapshot_of = &scene.window_pixels;
        scene.Run(84, at, 1000);
        ExpectFrames(
            scene, at, w, h, 1, h,
            [&](int u, int v, int e) {
                const int f = std::max(e - band, 0);
                if (v <= f) return NewAt(u, v);
                if (v <= e - 1) return NewAt(u, f + e - v);
                return old_at(u, v);
            },
            84);
    }
    {
        // Diagonal Split (Top-Left) In on 12 x 6 (ratio 2): after step s row i shows its last
        // 2 (s - i) pixels and row 5 - i its first 2 (s - i).
        const int w = 12, h = 6;
        Scene scene(20, 20, w, h);
        scene.pacer.snapshot_of = &scene.window_pixels;
        scene.Run(61, at, 1000);
        ExpectFrames(
            scene, at, w, h, 0, h + 1,
            [&](int u, int v, int s) {
                const int from_top = std::max(0, 2 * (s - v));
                const int from_bottom = std::max(0, 2 * (s - (h - 1 - v)));
                return (u >= w - from_top || u < from_bottom) ? NewAt(u, v) : old_at(u, v);
            },
            61);
    }
    {
        // Strips Right-Down on 10 x 12 (two bands): after step t band i shows its first t - 8 i columns.
        const int w = 10, h = 12;
        Scene scene(20, 20, w, h);
        scene.pacer.snapshot_of = &scene.window_pixels;
        scene.Run(59, at, 1000);
        ExpectFrames(
            scene, at, w, h, 0, 8 * 2 + w,
            [&](int u, int v, int t) { return u < t - 8 * (v / 8) ? NewAt(u, v) : old_at(u, v); }, 59);
    }
}

TEST(SplitSnakeEffects, ColumnRollFramesMatchLineByLineCopies) {
    // The column rolls replayed one whole column at a time as their lines are defined, on an item that
    // runs off the window's right edge, so that rolled columns come from the part nobody sees. The item
    // is compared wherever the window shows it, at every pause.
    const int w = 120, h = 5, band = 12;
    const Point at{20, 1};
    for (const int id : {82, 83, 86}) {
        Scene scene(80, 8, w, h);
        scene.pacer.snapshot_of = &scene.window_pixels;
        scene.Run(id, at, 1000);

        const bool near = id != 83;
        const bool far = id != 82;
        const bool two_sided = near && far;
        const int last_front = id == 82 ? band + w - 1 : id == 83 ? band + w : band + w / 2;
        const int mirror_limit = two_sided ? w / 2 + 1 : w;
        const int count_every = two_sided ? 50 : 75;
        std::vector<std::vector<Pixel>> model(h, std::vector<Pixel>(w));
        for (int v = 0; v < h; ++v)
            for (int u = 0; u < w; ++u) model[v][u] = OldAt(at.x + u, at.y + v);
        const auto column = [&](int to, int from) {
            if (to < 0 || to >= w || from < 0 || from >= w) return;
            for (int v = 0; v < h; ++v) model[v][to] = NewAt(from, v);
        };
        size_t pause = 0;
        int last_flat = 0;
        int visited = 0;
        for (int e = 0; e <= last_front; ++e) {
            const int f = std::max(e - band, 0);
            for (int c = last_flat; c <= e - 1; ++c) {
                int from = -1;
                if (c <= f) {
                    from = c;
                    last_flat = c;
                } else if (c < mirror_limit) {
                    from = f + e - c;
                }
                if (from >= 0 && near) column(c, from);
                if (from >= 0 && far) column(w - c, w - from);
                if (++visited % count_every != 0) continue;
                ASSERT_LT(pause, scene.pacer.snapshots.size()) << "id " << id;
                const Surface& frame = scene.pacer.snapshots[pause++];
                for (int v = 0; v < h; ++v) {
                    for (int u = 0; at.x + u < frame.width(); ++u) {
                        ASSERT_EQ(frame.at(at.x + u, at.y + v), model[v][u])
                            << "id " << id << " pause " << pause << " at " << u << "," << v;
                    }
                }
            }
        }
        EXPECT_EQ(pause, scene.pacer.snapshots.size()) << "id " << id;
        EXPECT_GT(pause, 10u) << "id " << id;
    }
}

}  // namespace
}  // namespace skenvara
