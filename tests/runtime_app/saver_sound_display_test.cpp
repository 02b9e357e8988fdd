// A made screen saver that plays a long waited MP3 under Xvfb: its tone reaches the sound output (SDL's
// disk driver, a file) and a mouse movement still ends the saver at once, leaving no file behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/command_registry.h"
#include "engine/media.h"
#include "engine/scene_archive.h"
#include "engine/simple_commands.h"
#include "tests/engine/sound/sound_fixtures.h"
#include "tests/platform/audio/audio_env.h"
#include "tests/runtime_app/saver_process.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with C++ names.
#include <X11/Xlib.h>

namespace skenvara::test {
namespace {

void WriteSoundProject(const std::string& path, ColorRef colour, const std::vector<uint8_t>& mp3) {
    CCommandRegistry registry;
    CCommandList& list = registry.GetCommandList();
    auto cls = std::make_unique<CCls>();
    cls->param.colour = colour;
    list.Insert(0, std::move(cls));
    auto* media = static_cast<CMedia*>(list.Append(std::make_unique<CMedia>()));
    media->kind = kMediaMp3;
    media->display_name = "tone.mp3";
    media->data.assign(mp3.begin(), mp3.end());
    auto* play = static_cast<CPlay*>(list.Append(std::make_unique<CPlay>()));
    play->SetTarget(media);
    media->AddDependent(play);
    play->param.wait.wait = 1;
    SaveSceneToFile(path, list);
}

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
    WriteSoundProject(project, 0x00C08020, mp3);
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
    for (const char* x : {"100", "300"}) {
        int status = -1;
        const pid_t tool = Spawn({"/usr/bin/xdotool", "mousemove", x, "200"}, env);
        ASSERT_TRUE(WaitFor(tool, 5000, &status));
    }
    int status = -1;
    EXPECT_TRUE(WaitFor(saver, 3000, &status)) << "the saver did not end during its sound";
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        KillAndReap(saver);
    }
    EXPECT_EQ(std::system(("test -z \"$(ls -A " + dir.path() + " | grep '^skenvara-')\"").c_str()), 0);
    XCloseDisplay(display);
}

}  // namespace
}  // namespace skenvara::test
