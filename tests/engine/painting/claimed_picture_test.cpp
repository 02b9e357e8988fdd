// Pictures whose header claims far more than their file holds, played by the player: one picture may take
// no more than the picture budget (it is decoded at the scale the screen shows, or refused with the image
// message before its pixels are allocated), and the player's stop ends a decoding under way.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "engine/commands/image_text.h"
#include "engine/commands/simple_commands.h"
#include "engine/painting/back_buffer_window.h"
#include "engine/painting/bitmap_maker.h"
#include "engine/player/scene_thread.h"
#include "platform/sync/thread.h"
#include "test_images.h"
#include "tests/support/engine_fixtures.h"
#include "tests/support/peak_memory.h"
#include "tests/support/picture_scene.h"

namespace skenvara {
namespace {

using namespace std::chrono;

constexpr ColorRef kClsColour = MakeRgb(10, 200, 30);

// A window that says when the Cls colour first showed on it.
class DrawnWindow : public BackBufferWindow {
public:
    DrawnWindow(int width, int height) : BackBufferWindow(width, height) {}
    void SetExitUrl(const std::string&, int) override {}
    void ClearExitUrl() override {}
    ManualResetEvent cleared;

private:
    void PixelsChanged(const Rect&) override {
        if (!cleared.IsSet() && Snapshot().at(0, 0) == PixelFromColorRef(kClsColour)) cleared.Set();
    }
};

class ClaimedPictureTest : public ::testing::Test {
protected:
    test::ScopedEnvironment env;
    test::RecordingNotifier notifier;
    CCommandList list;
};

// 16 x 16 pixels in a file claiming 16384 x 16384 (1 GiB as a bitmap, 768 MiB decoded). At its own size it
// is more than one picture may take: refused with the image message, before anything of its size is
// allocated. Full screen it is decoded at the scale that covers the screen.
TEST_F(ClaimedPictureTest, OnePictureStaysWithinThePictureBudget) {
    const std::vector<uint8_t> jpeg = test::MakeJpegClaiming(test::Gradient24(16, 16), 16384, 16384);
    for (const bool full_screen : {false, true}) {
        SCOPED_TRACE(full_screen ? "full screen" : "own size");
        list.RemoveAll();
        notifier.messages.clear();
        CImageText* item = test::AppendShownPicture(list, jpeg, full_screen);
        ASSERT_TRUE(item->Check());
        EXPECT_EQ(item->GetBitmapSize(), (Size{16384, 16384}));
        DrawnWindow window(env.screen.cx, env.screen.cy);
        test::PeakMemory peak;
        {
            CSceneThread player(window, list);
            ASSERT_TRUE(player.Start());
            ASSERT_TRUE(player.WaitFinished(60000));
        }
        std::printf("%s: the peak grew by %llu MiB\n", full_screen ? "full screen" : "own size",
                    static_cast<unsigned long long>(peak.GrowthMiB()));
        RecordProperty(full_screen ? "full_screen_peak_mib" : "own_size_peak_mib", int(peak.GrowthMiB()));
        EXPECT_LT(peak.GrowthMiB(), 100u * test::kShadowFactor);
        if (full_screen) {
            EXPECT_TRUE(notifier.messages.empty());
            EXPECT_TRUE(item->IsShown());
        } else {
            EXPECT_EQ(notifier.messages, std::vector<std::string>{std::string(kImageFailedMessage)});
            EXPECT_FALSE(item->IsShown());
        }
    }
}

// A picture's check reads its header and holds its size to the limits of drawing it; it decodes nothing.
// It decoded every pixel at a JPEG's smallest scale, so a file of a few hundred bytes claiming 16384 x 16384
// cost seconds (and the coefficients of its whole size when progressive).
TEST_F(ClaimedPictureTest, ACheckReadsOnlyThePicturesHeader) {
    const PixelImage small = test::Gradient24(16, 16);
    std::vector<uint8_t> bmp = test::MakeBmp(small, {});
    for (size_t at : {18, 22}) bmp[at] = 0, bmp[at + 1] = 0x40;  // width, height 16384
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        Size size;  // 0 x 0: refused
    };
    const Case cases[] = {
        {"baseline JPEG", test::MakeJpegClaiming(small, 16384, 16384), {16384, 16384}},
        {"progressive JPEG", test::MakeJpegClaiming(small, 16384, 16384, true), {16384, 16384}},
        // Only a JPEG is decoded smaller than its own size: this one is more than a picture may take.
        {"BMP", bmp, {0, 0}},
    };
    for (const Case& c : cases) {
        list.RemoveAll();
        CImageText* item = test::AppendShownPicture(list, c.file, false);
        ResetLargestPixelAllocation();
        EXPECT_TRUE(item->Check()) << c.name;
        EXPECT_EQ(item->GetBitmapSize(), c.size) << c.name;
        EXPECT_EQ(LargestPixelAllocation(), 0u) << c.name;
    }
    EXPECT_TRUE(notifier.messages.empty());
}

// A progressive file claiming 8192 x 8192 takes seconds to decode even for a small screen (every
// coefficient of its own size is read). Killing the player while it decodes ends the decoding there: the
// picture is never drawn (a decoding that ran to its end would still have drawn it), and nothing is said
// about it.
TEST_F(ClaimedPictureTest, KillEndsADecodingUnderWay) {
    const std::vector<uint8_t> jpeg = test::MakeJpegClaiming(test::Gradient24(16, 16), 8192, 8192, true);
    auto cls = std::make_unique<CCls>();
    cls->param.colour = kClsColour;
    list.Append(std::move(cls));
    CImageText* item = test::AppendShownPicture(list, jpeg, true);
    DrawnWindow window(env.screen.cx, env.screen.cy);
    CSceneThread player(window, list);
    ASSERT_TRUE(player.Start());
    // The Cls has painted; the picture is decoded next.
    ASSERT_TRUE(window.cleared.Wait(10000));
    const auto start = steady_clock::now();
    player.Kill();
    const auto took = duration_cast<milliseconds>(steady_clock::now() - start);
    std::printf("kill during the decoding took %lld ms\n", static_cast<long long>(took.count()));
    EXPECT_FALSE(item->IsShown());
    EXPECT_TRUE(notifier.messages.empty());
    // Meant to take a few milliseconds (bench/give_up measures it); bounded loosely so that a loaded
    // machine or a sanitizer build cannot fail it.
    EXPECT_LT(took, seconds(5));
}

// The bitmap maker hands its cancel check to the decoder: a stop set from another thread while the file
// is decoded ends the decoding there, with the Cancelled error and no bitmap.
TEST(BitmapMakerStopTest, AStopFromAnotherThreadEndsTheDecoding) {
    test::ScopedEnvironment env;
    const std::vector<uint8_t> jpeg = test::MakeJpegClaiming(test::Gradient24(16, 16), 8192, 8192, true);
    // The resample and the bitmap ask once a row of their 800 x 600 pixels: more questions than both
    // together come from the decoding itself (once for every row of blocks of every scan).
    constexpr int kAskedInTheDecoding = 2 * 600 + 100;
    int asked_times = 0;  // decoder thread only
    ManualResetEvent asked, stop;
    std::optional<Surface> made;
    ImagingError error = ImagingError::None;
    Thread decoder;
    ASSERT_TRUE(decoder.Start([&] {
        CBitmapMaker maker;
        maker.set_cancel([&] {
            if (++asked_times == kAskedInTheDecoding) asked.Set();
            return stop.IsSet();
        });
        made = maker.CreateBitmapFromMemory(jpeg, nullptr, 800, 600);
        error = LastImagingError();
    }));
    // A deadline, not a bound: under the address sanitizer on a busy two-core machine the decoding took
    // over ten seconds to ask as often.
    ASSERT_TRUE(asked.Wait(120000)) << "the cancel check was never asked";
    const auto start = steady_clock::now();
    stop.Set();
    decoder.Join();
    const auto took = duration_cast<milliseconds>(steady_clock::now() - start);
    std::printf("the decoding ended %lld ms after the stop\n", static_cast<long long>(took.count()));
    // Meant to take a few milliseconds; bounded loosely so that a loaded machine or a sanitizer build
    // (whose freeing of the decoder's large buffer alone can take a second) cannot fail it.
    EXPECT_LT(took, seconds(5));
    EXPECT_FALSE(made);
    EXPECT_EQ(error, ImagingError::Cancelled);
}

}  // namespace
}  // namespace skenvara
