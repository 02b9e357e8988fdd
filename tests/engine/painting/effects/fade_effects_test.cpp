// The fades: frames computed here from the level rule (v x level / 256) and the one-step-a-frame rule,
// the frame clock of the timed fades, and how each fade answers a stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/engine/painting/effects/effect_scene.h"

namespace skenvara::test {
namespace {

// Returns the pixel a timed fade shows at `level`: each colour byte is multiplied by the level and
// divided by 256, truncating. So 200 at level 128 gives 100, level 0 gives black, and 255 at level
// 255 gives 254, not 255.
Pixel Scaled(Pixel p, int level) {
    const auto scale = [level](uint8_t c) { return static_cast<uint8_t>(c * level / 256); };
    return MakePixel(scale(PixelRed(p)), scale(PixelGreen(p)), scale(PixelBlue(p)));
}

// `from` after `steps` frames of moving each colour byte one step toward `to`.
Pixel Stepped(Pixel from, Pixel to, int steps) {
    // The signed difference b - a is clamped to ±steps, so a byte stops on its target and never
    // overshoots. From 10 toward 13, two steps give 12 and five steps give 13; the result always
    // stays between a and b.
    const auto step = [steps](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(a + std::clamp(b - a, -steps, steps));
    };
    return MakePixel(step(PixelRed(from), PixelRed(to)), step(PixelGreen(from), PixelGreen(to)),
                     step(PixelBlue(from), PixelBlue(to)));
}

// Gives the largest absolute difference over the three colour bytes. Under the one-step-a-frame
// rule this is the number of frames a pixel needs to reach the other.
int Distance(Pixel a, Pixel b) {
    return std::max({std::abs(PixelRed(a) - PixelRed(b)), std::abs(PixelGreen(a) - PixelGreen(b)),
                     std::abs(PixelBlue(a) - PixelBlue(b))});
}

// `id` picks the fade (4 counts the level up, 65 counts it down, as the loop below reads it).
// `speed` goes to the effect, and `period` is the sleep each frame after the first must ask for.
struct TimedCase {
    int id;
    int speed;
    int period;  // ms a frame
};

class TimedFadeTest : public testing::TestWithParam<TimedCase> {};

TEST_P(TimedFadeTest, ShowsEveryLevelOnItsOwnClockWithoutDelays) {
    const TimedCase c = GetParam();
    EffectScene scene(24, 16, 9, 5, Point{3, 2});
    std::vector<Surface> frames;
    // Copies the window at every pause, so frames[f] lines up with sleeps[f] and holds exactly one
    // picture per recorded pause.
    scene.pacer.on_pause = [&] { frames.push_back(scene.window_surface); };
    scene.Run(c.id, c.speed);

    EXPECT_TRUE(scene.pacer.delays.empty());
    // There is one sleep per level from 0 to 255. The first sleep is 0 ms because that frame is
    // already due; every later one is the case's period, and none goes through the delay call.
    ASSERT_EQ(scene.pacer.sleeps.size(), 256u);
    EXPECT_EQ(scene.pacer.sleeps[0], 0);
    EXPECT_TRUE(std::all_of(scene.pacer.sleeps.begin() + 1, scene.pacer.sleeps.end(),
                            [&](int ms) { return ms == c.period; }));
    for (int f = 0; f < 256; ++f) {
        // Id 4 shows level f at frame f. Id 65 shows 255 - f, so its frame 0 is the image at level
        // 255 and its frame 255 is black.
        const int level = c.id == 4 ? f : 255 - f;
        ASSERT_TRUE(scene.Shows(frames[f], [&](int u, int v) { return Scaled(NewPixel(u, v), level); }))
            << "frame " << f;
    }
}

// Each instance pairs a fade and a speed with the frame period the test expects, and is named from
// both, e.g. "Id65_Speed100".
INSTANTIATE_TEST_SUITE_P(Speeds, TimedFadeTest,
                         testing::Values(TimedCase{4, 1000, 1}, TimedCase{4, 550, 6}, TimedCase{4, 100, 10},
                                         TimedCase{65, 1000, 2}, TimedCase{65, 100, 11}),
                         [](const auto& p) {
                             return "Id" + std::to_string(p.param.id) + "_Speed" +
                                    std::to_string(p.param.speed);
                         });

// A tick_cost of 3 makes every clock read jump three 1 ms frames, so the fades must drop levels
// they are late for. Fewer than 100 of the 256 pauses remain, the sampled level still moves only
// one way, and the last picture is still reached.
TEST(TimedFade, SkipsLateFramesOnASlowMachine) {
    for (int id : {4, 65}) {
        EffectScene scene(24, 16, 9, 5, Point{3, 2});
        scene.pacer.tick_cost = 3;  // every clock read costs three frames of 1 ms
        std::vector<int> levels;
        scene.pacer.on_pause = [&] { levels.push_back(PixelBlue(scene.window_surface.at(3, 2))); };
        scene.Run(id, 1000);
        EXPECT_LT(scene.pacer.sleeps.size(), 100u) << id;
        if (id == 4) {
            EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end())) << id;
            EXPECT_TRUE(scene.ShowsNewImage());
        } else {
            EXPECT_TRUE(std::is_sorted(levels.rbegin(), levels.rend())) << id;
            EXPECT_TRUE(scene.Shows(scene.window_surface, [](int, int) { return kBlackPixel; }));
        }
    }
}

// With stop set from the start, no pause happens at all. When the stop arrives after ten pauses,
// exactly ten sleeps are recorded. In both cases the window ends on the fade's last picture: the
// image for 4, black for 65.
TEST(TimedFade, StopEndsAtOnceWithTheLastPicture) {
    for (int id : {4, 65}) {
        for (int stop_after : {0, 10}) {
            EffectScene scene(24, 16, 9, 5, Point{3, 2});
            scene.pacer.stop = stop_after == 0;
            scene.pacer.stop_after_pauses = stop_after;
            scene.Run(id, 100);
            EXPECT_EQ(scene.pacer.sleeps.size(), static_cast<size_t>(stop_after)) << id;
            if (id == 4) {
                EXPECT_TRUE(scene.ShowsNewImage()) << id;
            } else {
                EXPECT_TRUE(scene.Shows(scene.window_surface, [](int, int) { return kBlackPixel; })) << id;
            }
        }
    }
}

TEST(TimedFade, WithoutABitmapOnlyTheLastPictureIsShown) {
    EffectScene scene(24, 16, 9, 5, Point{3, 2});
    // The context is built by hand with nullptr in the bitmap place. With no bitmap to scale, the
    // fade paints only its final picture and never sleeps.
    EffectContext ctx{4,           scene.window, scene.work,     nullptr, 9,          5,
                      Point{3, 2}, 1000,         Size{800, 600}, 0,       scene.pacer};
    RunFadeFromBlack(ctx);
    EXPECT_TRUE(scene.pacer.sleeps.empty());
    EXPECT_TRUE(scene.ShowsNewImage());
}

TEST(FrameFade, EveryByteMovesOneStepAFrameUntilTheImageIsReached) {
    EffectScene scene(40, 30, 23, 17, Point{6, 5});
    std::vector<Surface> frames;
    scene.pacer.on_pause = [&] { frames.push_back(scene.window_surface); };
    scene.Run(66, 300);

    // `longest` is the largest byte distance from the old background to any pixel of the 23 x 17
    // image. That count of frames is exactly what the one-step fade must draw.
    int longest = 0;
    for (int v = 0; v < 17; ++v) {
        for (int u = 0; u < 23; ++u) longest = std::max(longest, Distance(kOldPixel, NewPixel(u, v)));
    }
    ASSERT_EQ(frames.size(), static_cast<size_t>(longest));
    for (const auto& call : scene.pacer.delays) EXPECT_EQ(call, (RecordingPacer::DelayCall{300, 1000}));
    for (size_t f = 0; f < frames.size(); ++f) {
        // Frame f is taken after f + 1 steps, because each frame moves the bytes before it pauses.
        const int steps = static_cast<int>(f) + 1;
        ASSERT_TRUE(
            scene.Shows(frames[f], [&](int u, int v) { return Stepped(kOldPixel, NewPixel(u, v), steps); }))
            << "frame " << f;
    }
    EXPECT_TRUE(scene.ShowsNewImage());
}

TEST(FrameFade, BackgroundThatIsAlreadyTheImageTakesOneFrame) {
    EffectScene scene(40, 30, 23, 17, Point{6, 5});
    scene.window.BitBlt(6, 5, 23, 17, scene.work, 0, 0, kSrcCopy);
    scene.Run(66);
    // Even with nothing left to move, one frame is drawn and paced before the fade sees that it is
    // done.
    EXPECT_EQ(scene.pacer.delays.size(), 1u);
    EXPECT_TRUE(scene.ShowsNewImage());
}

TEST(FrameFade, StopEndsAfterTheFirstFrameWithoutAPause) {
    EffectScene scene(40, 30, 23, 17, Point{6, 5});
    scene.pacer.stop = true;
    scene.Run(66);
    // The stop is noticed after the first frame and before its pause, so no delay is recorded. The
    // window is left one step from the background.
    EXPECT_TRUE(scene.pacer.delays.empty());
    EXPECT_TRUE(scene.Shows(scene.window_surface,
                            [](int u, int v) { return Stepped(kOldPixel, NewPixel(u, v), 1); }));
}

TEST(FrameFade, PartOffTheWindowFadesFromBlackInCount) {
    // Visible bytes are 3 steps from the image; the part off the window counts as black, 0x36 steps away.
    const Pixel image = MakePixel(0x14, 0x25, 0x36);
    EffectScene scene(40, 30, 20, 10, Point{-5, 4});
    scene.work_surface.Fill(image);
    scene.Run(66);
    // The frame count comes from the off-window part: measured from black, its largest byte, 0x36,
    // is the farthest, far more than the 3 steps the visible bytes need.
    EXPECT_EQ(scene.pacer.delays.size(), 0x36u);
    EXPECT_TRUE(scene.Shows(scene.window_surface, [&](int, int) { return image; }));
}

TEST(Fades, KeepToTheWindowsOriginAndClip) {
    const Rect clip{10, 8, 60, 40};  // device coordinates
    for (int id : {4, 65, 66}) {
        EffectScene scene(80, 56, 70, 50, Point{0, 0});
        scene.window.SetViewportOrigin(4, 2);
        scene.window.SetClipRect(clip);
        scene.Run(id);
        int wrong = 0;
        for (int y = 0; y < 56; ++y) {
            for (int x = 0; x < 80; ++x) {
                Pixel want = kOldPixel;
                // The viewport origin moves the 70 x 50 item to (4, 2)-(74, 52) in device pixels.
                // A pixel may change only inside both that rectangle and the clip, where id 65
                // ends black and the others end on the image.
                if (clip.Contains(x, y) && x >= 4 && y >= 2 && x < 74 && y < 52) {
                    want = id == 65 ? kBlackPixel : NewPixel(x - 4, y - 2);
                }
                wrong += scene.window_surface.at(x, y) != want;
            }
        }
        EXPECT_EQ(wrong, 0) << "id " << id;
    }
}

}  // namespace
}  // namespace skenvara::test
