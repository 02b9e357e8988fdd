// A made screen saver that plays a long waited MP3 under Xvfb: its tone reaches the sound output (SDL's
// disk driver, a file) and a mouse movement still ends the saver at once, leaving no file behind.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/media.h"
#include "tests/engine/sound/sound_fixtures.h"
#include "tests/platform/audio/audio_env.h"
#include "tests/runtime_app/saver_process.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with C++ names.
#include <X11/Xlib.h>

namespace skenvara::test {
namespace {

TEST(SaverSoundDisplayTest, WaitedMp3IsHeardAndAMouseMoveEndsTheSaver) {
    ScratchDir dir;
    SoundFolder sounds;
    const std::vector<uint8_t> mp3 = SoundFolder::Read(sounds.Mp3Tone("tone", 44100, 2, 60));
    ASSERT_FALSE(mp3.empty()) << "sox or lame is missing";
    XvfbServer server{640, 480};
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    const std::string project = dir.path() + "/sound.vdq";
    WriteMediaProject(project, 0x00C08020, kMediaMp3, mp3);
    const std::string scr = MakeSaver(SKENVARA_RUNTIME_PROGRAM, project, dir.path(), "Sound");
    ASSERT_FALSE(scr.empty());
    const std::string device_file = dir.path() + "/out.raw";
    std::vector<std::string> env = SaverEnvironment(server.display(), dir.path());
    env.push_back("SDL_AUDIODRIVER=disk");
    env.push_back("SDL_DISKAUDIOFILE=" + device_file);
    pid_t saver = Spawn({scr, "/s"}, env);
    ASSERT_GT(saver, 0);
    EXPECT_TRUE(WaitForPixel(display, DefaultRootWindow(display), 10, 10, 0x2080C0, 15000));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_GT(NonZeroBytes(ReadAll(device_file)), 44100u) << "the tone did not reach the output";
    EXPECT_TRUE(EndsOnMouseMove(saver, env, 10000)) << "the saver did not end during its sound";
    EXPECT_TRUE(NoTemporaryFilesIn(dir.path()));
    XCloseDisplay(display);
}

}  // namespace
}  // namespace skenvara::test
