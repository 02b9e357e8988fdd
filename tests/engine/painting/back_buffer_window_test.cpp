// The back buffer that the player windows share: the region of changes gathered between two presents,
// and the copy that a window presents from.
#include "engine/painting/back_buffer_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/painting/changed_region.h"
#include "engine/records/command_param.h"

namespace skenvara {
namespace {

// Whether every pixel of every rectangle in `added` is in the region, and no pixel is in two of the
// region's rectangles (checked pixel by pixel, on a small plane).
::testing::AssertionResult CoversWithoutOverlap(const ChangedRegion& region, const std::vector<Rect>& added) {
    constexpr int kPlane = 80;
    std::vector<int> count(kPlane * kPlane, 0);
    for (size_t i = 0; i < region.size(); ++i) {
        const Rect& r = region[i];
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (++count[static_cast<size_t>(y * kPlane + x)] > 1)
                    return ::testing::AssertionFailure() << "(" << x << "," << y << ") is in two rectangles";
    }
    for (const Rect& r : added)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (count[static_cast<size_t>(y * kPlane + x)] == 0)
                    return ::testing::AssertionFailure()
                           << "(" << x << "," << y << ") was changed but is not in the region";
    return ::testing::AssertionSuccess();
}

TEST(ChangedRegionTest, MergesWhatOverlapsOrTouchesAndKeepsApartWhatLiesApart) {
    const struct {
        const char* why;
        std::vector<Rect> added;
        std::vector<Rect> expected;  // in any order
    } cases[] = {
        {"nothing", {Rect{}, Rect{5, 5, 5, 9}}, {}},
        {"apart", {{0, 0, 10, 10}, {40, 40, 50, 50}}, {{0, 0, 10, 10}, {40, 40, 50, 50}}},
        // Two frames of a move: the box around both is what changed.
        {"overlap", {{0, 10, 40, 30}, {4, 12, 44, 32}}, {{0, 10, 44, 32}}},
        {"side by side", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
        // Touching at a corner only: one box would add two squares that did not change.
        {"corner", {{0, 0, 10, 10}, {10, 10, 20, 20}}, {{0, 0, 10, 10}, {10, 10, 20, 20}}},
        {"inside", {{0, 0, 30, 30}, {5, 5, 10, 10}}, {{0, 0, 30, 30}}},
        // The third joins the first two, which did not touch each other.
        {"bridge", {{0, 0, 10, 10}, {30, 0, 40, 10}, {5, 2, 35, 8}}, {{0, 0, 40, 10}}},
    };
    for (const auto& c : cases) {
        ChangedRegion region;
        for (const Rect& r : c.added) region.Add(r);
        std::vector<Rect> got = region.rects();
        auto order = [](const Rect& a, const Rect& b) {
            return std::tie(a.left, a.top, a.right, a.bottom) < std::tie(b.left, b.top, b.right, b.bottom);
        };
        std::vector<Rect> expected = c.expected;
        std::sort(got.begin(), got.end(), order);
        std::sort(expected.begin(), expected.end(), order);
        EXPECT_EQ(got, expected) << c.why;
        EXPECT_TRUE(CoversWithoutOverlap(region, c.added)) << c.why;
    }
}

// Any series of changes: the region covers each of them, never counts a pixel twice and stays within
// its few rectangles, merging the closest ones when it must.
TEST(ChangedRegionTest, AnySeriesStaysCoveredDisjointAndSmall) {
    std::mt19937 random(7);
    auto next = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int series = 0; series < 200; ++series) {
        ChangedRegion region;
        std::vector<Rect> added;
        const int n = 1 + next(30);
        for (int i = 0; i < n; ++i) {
            const int x = next(76), y = next(76);
            added.push_back(
                Rect{x, y, x + 1 + next(std::min(20, 80 - x)), y + 1 + next(std::min(20, 80 - y))});
            region.Add(added.back());
            ASSERT_LE(region.size(), ChangedRegion::kMaxRects);
            ASSERT_TRUE(CoversWithoutOverlap(region, added)) << "series " << series << ", change " << i;
        }
    }
    // Nine changes far apart: the two closest share a rectangle, the others keep theirs.
    ChangedRegion region;
    for (int i = 0; i < 9; ++i) region.Add(Rect::FromSize(i == 8 ? 3 : i * 9, 0, 2, 2));
    EXPECT_EQ(region.size(), ChangedRegion::kMaxRects);
    EXPECT_EQ(region.Area(), 7 * 4 + 5 * 2);  // (0,0)-(2,2) and (3,0)-(5,2) became one 5 x 2 box
}

// A window that presents from the notice itself, at once, as a window on the player's own thread would:
// the notice comes after the guard is released, or this would wait for itself.
class PresentingWindow : public BackBufferWindow {
public:
    PresentingWindow(int w, int h) : BackBufferWindow(w, h) {}
    void SetExitUrl(const std::string&, int) override {}
    void ClearExitUrl() override {}
    std::vector<Rect> notices;
    Surface presented;

private:
    void PixelsChanged(const Rect& changed) override {
        notices.push_back(changed);
        const std::vector<Rect> areas = TakeChanged();
        presented = CopyForPresent(areas);
    }
};

TEST(BackBufferWindowTest, PresentsOnlyWhatChangedSinceTheLastPresent) {
    PresentingWindow w(40, 30);
    // A new window has not been presented: all of it counts as changed.
    EXPECT_EQ(w.TakeChanged(), std::vector<Rect>{Rect(0, 0, 40, 30)});
    w.SetColour(MakeRgb(200, 0, 0), kSrcCopy);
    ASSERT_EQ(w.notices.size(), 1u);
    EXPECT_EQ(w.notices[0], Rect(0, 0, 40, 30));
    EXPECT_EQ(w.presented.at(39, 29), MakePixel(200, 0, 0));

    // A pixel set behind the guard's back is not copied: only the reported areas are.
    w.BackBuffer().at(0, 0) = MakePixel(0, 200, 0);
    DeviceContext dc(&w.BackBuffer(), w.BackBufferGuard());
    dc.FillSolidRect(5, 6, 3, 2, MakeRgb(0, 0, 200));
    ASSERT_EQ(w.notices.size(), 2u);
    EXPECT_EQ(w.notices[1], Rect(5, 6, 8, 8));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 5 && x < 8 && y >= 6 && y < 8;
            ASSERT_EQ(w.presented.at(x, y), inside ? MakePixel(0, 0, 200) : MakePixel(200, 0, 0))
                << x << "," << y;
        }

    // Reading and drawing nothing is no change; a change reported past the edge is cut to the buffer.
    (void)dc.GetPixel(1, 1);
    dc.FillSolidRect(50, 50, 5, 5, 0);
    EXPECT_EQ(w.notices.size(), 2u);
    w.BackBufferGuard()->Lock();
    w.BackBufferGuard()->Unlock(Rect{-5, 25, 3, 90});
    ASSERT_EQ(w.notices.size(), 3u);
    EXPECT_EQ(w.notices[2], Rect(0, 25, 3, 30));
}

// An overlay is composed over the scene as the window presents, in both ways of presenting, and never
// written into the buffer: moving it reports both places, hiding it brings the scene back.
TEST(BackBufferWindowTest, OverlayIsComposedOverTheSceneAndLeavesItUntouched) {
    PresentingWindow w(40, 30);
    w.SetColour(MakeRgb(200, 0, 0), kSrcCopy);
    const Pixel scene = MakePixel(200, 0, 0), picture = MakePixel(0, 0, 250);
    w.ShowOverlay(Surface(6, 4, picture), Point{36, 2});
    EXPECT_EQ(w.notices.back(), Rect(36, 2, 40, 6));  // cut at the window's edge
    EXPECT_EQ(w.presented.at(36, 2), picture);
    EXPECT_EQ(w.presented.at(39, 5), picture);
    EXPECT_EQ(w.presented.at(35, 2), scene);
    EXPECT_EQ(w.presented.at(36, 6), scene);
    EXPECT_EQ(w.Snapshot().at(36, 2), scene);

    w.ShowOverlay(Surface(6, 4, picture), Point{1, 20});
    EXPECT_EQ(w.notices.back(), Rect(1, 2, 40, 24));
    EXPECT_EQ(w.presented.at(36, 2), scene);
    EXPECT_EQ(w.presented.at(1, 20), picture);
    int layers = 0;
    w.PaintFromBuffer([&](const Surface& layer, Point at) {
        ++layers;
        if (layers == 2) {
            EXPECT_EQ(at, Point(1, 20));
            EXPECT_EQ(layer.at(0, 0), picture);
        }
    });
    EXPECT_EQ(layers, 2);

    w.HideOverlay();
    EXPECT_EQ(w.notices.back(), Rect(1, 20, 7, 24));
    EXPECT_EQ(w.presented.at(1, 20), scene);
    EXPECT_EQ(w.ComposedSnapshot().at(1, 20), scene);
}

// A drawer that holds the guard across many drawings asks whether to report now: when the presenter has
// taken every change (it must be told of the next), or waits for the guard; not while a notice is out.
TEST(BackBufferWindowTest, WantsAReportWhenAllWasTakenOrAPresenterWaits) {
    SurfaceWindow w(8, 8);
    SurfaceGuard* guard = w.BackBufferGuard();
    guard->Lock();
    EXPECT_FALSE(guard->Wanted());  // a new window counts as changed all over, and is yet to be presented
    guard->Unlock(Rect{});
    w.TakeChanged();
    guard->Lock();
    EXPECT_TRUE(guard->Wanted());
    guard->Unlock(Rect{0, 0, 1, 1});
    EXPECT_EQ(w.changes(), 1);
    guard->Lock();
    EXPECT_FALSE(guard->Wanted());
    std::thread presenter([&] { w.TakeChanged(); });
    while (!guard->Wanted()) std::this_thread::yield();  // until the presenter waits for the guard
    guard->Unlock(Rect{});
    presenter.join();
}

// A player drawing while the window presents: once both are done and the window has presented what was
// left, what it presented is what the buffer holds. A change lost between two presents would show here.
TEST(BackBufferWindowTest, NoChangeIsLostWhilePresentingRunsBesideDrawing) {
    SurfaceWindow w(64, 48);
    std::atomic<bool> done{false};
    std::thread player([&] {
        DeviceContext dc(&w.BackBuffer(), w.BackBufferGuard());
        std::mt19937 random(11);
        for (int i = 0; i < 20000; ++i) {
            const int x = static_cast<int>(random() % 60), y = static_cast<int>(random() % 44);
            dc.FillSolidRect(x, y, 1 + static_cast<int>(random() % 4), 1 + static_cast<int>(random() % 4),
                             static_cast<ColorRef>(random() & 0xFFFFFF));
        }
        done = true;
    });
    Surface frame;
    while (!done) frame = w.CopyForPresent(w.TakeChanged());
    player.join();
    frame = w.CopyForPresent(w.TakeChanged());
    const Surface buffer = w.Snapshot();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(frame.at(x, y), buffer.at(x, y)) << x << "," << y;
    EXPECT_EQ(w.changes(), 20000);
}

}  // namespace
}  // namespace skenvara
