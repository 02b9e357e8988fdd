// A made screen saver that plays a long waited video under Xvfb: the video's pixels show at the Play
// command's place over the scene, and a mouse movement still ends the saver at once, leaving no file.
#include <gtest/gtest.h>

#include "engine/commands/media.h"
#include "tests/runtime/app/saver_display_fixture.h"
#include "tests/runtime/app/saver_process.h"
#include "tests/support/video_fixtures.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with C++ names.
#include <X11/Xlib.h>

namespace skenvara::test {
namespace {

constexpr int kX = 200, kY = 120;

class SaverVideoDisplayTest : public SaverOnXvfbTest {};

TEST_F(SaverVideoDisplayTest, VideoShowsAtItsPlaceOverTheScene) {
    SoundFolder folder;
    // One colour all over, so that any of its pictures gives the pixel ffmpeg decodes.
    const VideoSpec spec{"colour", "-c:v mjpeg -q:v 3 -pix_fmt yuvj420p", 64, 48, 5, 60, false};
    const std::string avi = folder.File("colour.avi");
    ASSERT_TRUE(SoundFolder::Run("ffmpeg -v error -y -f lavfi -i color=c=0x2060E0:size=64x48:rate=5 -t 60 " +
                                 std::string(spec.codec) + " " + avi))
        << "ffmpeg is missing";
    const std::vector<Surface> frames = ReferenceFrames(folder, avi, spec.width, spec.height);
    ASSERT_FALSE(frames.empty());
    const uint32_t video_rgb = frames[0].at(10, 10) & 0xFFFFFF;

    const std::string project = dir_.path() + "/video.vdq";
    WriteMediaProject(project, 0x00104080, kMediaAvi, SoundFolder::Read(avi), {.x = kX, .y = kY});
    const std::string scr = MakeSaver(SKENVARA_RUNTIME_PROGRAM, project, dir_.path(), "Video");
    ASSERT_FALSE(scr.empty());
    env_.push_back("SDL_AUDIODRIVER=dummy");
    const pid_t saver = Spawn({scr, "/s"}, env_);
    ASSERT_GT(saver, 0);
    EXPECT_TRUE(WaitForPixels(display_, DefaultRootWindow(display_),
                              {{kX + 10, kY + 10, video_rgb},
                               {kX + 63, kY + 47, video_rgb},
                               {kX - 1, kY, 0x804010},
                               {kX + 64, kY + 48, 0x804010},
                               {10, 10, 0x804010}},
                              15000))
        << "at the video: " << std::hex
        << ScreenPixel(display_, DefaultRootWindow(display_), kX + 10, kY + 10) << ", expected " << video_rgb;
    EXPECT_TRUE(EndsOnMouseMove(saver, env_, 10000)) << "the saver did not end during its video";
    EXPECT_TRUE(NoTemporaryFilesIn(dir_.path()));
}

}  // namespace
}  // namespace skenvara::test
