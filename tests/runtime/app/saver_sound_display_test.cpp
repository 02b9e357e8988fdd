// Made screen savers under Xvfb with SDL's disk driver as the sound output (a file): a long waited MP3's
// tone reaches it and a mouse movement still ends the saver at once, leaving no file behind; a looping
// MIDI song goes on past its end, played again by the saver window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "engine/commands/media.h"
#include "engine/commands/simple_commands.h"
#include "engine/scene/command_registry.h"
#include "engine/scene/scene_archive.h"
#include "tests/platform/audio/audio_env.h"
#include "tests/runtime/app/saver_display_fixture.h"
#include "tests/runtime/app/saver_process.h"
#include "tests/support/sound_fixtures.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with C++ names.
#include <X11/Xlib.h>

namespace skenvara::test {
namespace {

// An Xvfb server and a folder for one made saver whose sound goes to a file.
class SaverSoundDisplayTest : public SaverOnXvfbTest {
protected:
    void SetUp() override {
        SaverOnXvfbTest::SetUp();
        if (HasFatalFailure()) return;
        env_.push_back("SDL_AUDIODRIVER=disk");
        env_.push_back("SDL_DISKAUDIOFILE=" + device_file_);
    }
    // Makes a saver of the scene and runs it with "/s" until its colour shows; 0 on failure.
    pid_t StartSaver(int kind, const std::vector<uint8_t>& bytes, MediaPlayOptions play) {
        const std::string project = dir_.path() + "/sound.vdq";
        WriteMediaProject(project, 0x00C08020, kind, bytes, play);
        const std::string scr = MakeSaver(SKENVARA_RUNTIME_PROGRAM, project, dir_.path(), "Sound");
        if (scr.empty()) return 0;
        const pid_t saver = Spawn({scr, "/s"}, env_);
        if (saver <= 0) return 0;
        EXPECT_TRUE(WaitForPixel(display_, DefaultRootWindow(display_), 10, 10, 0x2080C0, 15000));
        return saver;
    }
    // Waits for the saver to end by itself with exit code 0, leaving no media file.
    void ExpectEnded(pid_t saver, int within_ms, const char* why) {
        int status = -1;
        EXPECT_TRUE(WaitFor(saver, within_ms, &status)) << why;
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
        } else {
            KillAndReap(saver);
        }
        EXPECT_TRUE(NoTemporaryFilesIn(dir_.path())) << "a media file was left";
    }

    SoundFolder sounds_;
    const std::string device_file_ = dir_.path() + "/out.raw";
};

TEST_F(SaverSoundDisplayTest, WaitedMp3IsHeardAndAMouseMoveEndsTheSaver) {
    const std::vector<uint8_t> mp3 = SoundFolder::Read(sounds_.Mp3Tone("tone", 44100, 2, 60));
    ASSERT_FALSE(mp3.empty()) << "sox or lame is missing";
    const pid_t saver = StartSaver(kMediaMp3, mp3, {.name = "tone.mp3"});
    ASSERT_GT(saver, 0);
    // A quarter of a second of the tone; a loaded machine may take a while to start the sound.
    size_t heard = 0;
    for (int i = 0; i < 100 && heard <= 44100u; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        heard = NonZeroBytes(ReadAll(device_file_));
    }
    EXPECT_GT(heard, 44100u) << "the tone did not reach the output";
    // Well inside the minute the sound lasts, with room for a loaded machine and a sanitizer's exit.
    EXPECT_TRUE(EndsOnMouseMove(saver, env_, 10000)) << "the saver did not end during its sound";
    EXPECT_TRUE(NoTemporaryFilesIn(dir_.path()));
}

TEST_F(SaverSoundDisplayTest, LoopingMidiSongPlaysPastItsEnd) {
    const std::vector<uint8_t> song = SoundFolder::Read(sounds_.MidiNote("note", 0.5));
    ASSERT_FALSE(song.empty()) << "python3-midiutil is missing";
    const pid_t saver = StartSaver(kMediaMidi, song, {.wait = false, .loop = true, .name = "note.mid"});
    ASSERT_GT(saver, 0);
    // The note and its release last under two seconds; a song played once would be silent by then.
    const size_t second = 44100 * 4;
    size_t heard_from = 0;
    for (int i = 0; i < 100 && heard_from == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::vector<uint8_t> out = ReadAll(device_file_);
        if (NonZeroBytes(out) > 0) heard_from = out.size();
    }
    ASSERT_GT(heard_from, 0u) << "the song did not reach the output";
    size_t written = 0;
    for (int i = 0; i < 200 && written < heard_from + 5 * second; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        written = ReadAll(device_file_).size();
    }
    const std::vector<uint8_t> out = ReadAll(device_file_);
    ASSERT_GE(out.size(), heard_from + 5 * second);
    const std::vector<uint8_t> last(out.begin() + static_cast<std::ptrdiff_t>(heard_from + 4 * second),
                                    out.begin() + static_cast<std::ptrdiff_t>(heard_from + 5 * second));
    EXPECT_GT(NonZeroBytes(last), 1000u) << "the song was not played again";
    // As the daemon ends a saver: the player stops the song and the song's file goes.
    ::kill(saver, SIGTERM);
    ExpectEnded(saver, 10000, "the saver did not end on SIGTERM");
}

}  // namespace
}  // namespace skenvara::test
