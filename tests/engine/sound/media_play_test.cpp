/*
 * Tests that play and stop commands on media items make sound through a scene thread. The fixture
 * appends CMedia items to a command list, together with CPlay and CStop commands that target them.
 * Each test then runs a CSceneThread over that list, with a SoundOutput as its sound host. The
 * tests check the frames a disk audio device writes, that Kill ends a long waited sound promptly
 * and leaves no temporary files, and that many start and kill cycles end cleanly. A last test
 * checks how CMedia::LoadFile picks the kind from a file and handles an MP3 that does not decode.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/back_buffer_window.h"
#include "engine/media.h"
#include "engine/scene_thread.h"
#include "platform/util/temp_folder.h"
#include "tests/engine/sound/sound_fixtures.h"
#include "tests/platform/audio/audio_env.h"
#include "tests/platform/audio/wave_bytes.h"
#include "tests/support/engine_fixtures.h"

namespace skenvara {
namespace {

using namespace std::chrono;
using test::SoundFolder;
using test::SoundingFrames;
using test::TempFilesLeft;

class MediaPlayTest : public ::testing::Test {
protected:
    // The list takes ownership through Append, so the returned pointer is only a view into it. The
    // bytes are copied into data.
    CMedia* AddMedia(MediaKind kind, std::vector<uint8_t> bytes) {
        auto* media = static_cast<CMedia*>(list.Append(std::make_unique<CMedia>()));
        media->kind = kind;
        media->data.assign(bytes.begin(), bytes.end());
        media->display_name = "sound";
        return media;
    }
    // The play both targets the media and is registered as one of its dependents, so the link
    // exists in both directions. The tests pass wait=true with a finite count to play a sound
    // several times, infinite=true to wait on a sound that only Kill ends, and wait=false with
    // loop=true for sounds that run on in the background.
    CPlay* AddPlay(CMedia* media, int count, bool infinite, bool wait = true, bool loop = false) {
        auto* play = static_cast<CPlay*>(list.Append(std::make_unique<CPlay>()));
        play->SetTarget(media);
        media->AddDependent(play);
        play->param.wait.count = count;
        play->param.wait.infinite = infinite;
        play->param.wait.wait = wait;
        play->param.wait.loop = loop;
        return play;
    }
    void AddStop(CMedia* media) {
        auto* stop = static_cast<CStop*>(list.Append(std::make_unique<CStop>()));
        stop->SetTarget(media);
        media->AddDependent(stop);
    }

    test::ScopedEnvironment env;
    SurfaceWindow window{32, 24};
    CCommandList list;
    SoundFolder folder;
};

TEST_F(MediaPlayTest, WaitedCountPlaysTheWaveThatManyTimes) {
    const std::vector<uint8_t> noise = test::NoisePcm(4410);  // 100 ms, never silent
    const std::string device_file = folder.File("out.raw");
    {
        test::AudioEnv audio("disk", device_file);
        SoundOutput output;
        CMedia* media = AddMedia(kMediaWave, test::MakeWave(1, 2, 44100, 16, noise));
        AddPlay(media, 3, false);
        PlayerHosts hosts;
        hosts.sound = &output;
        CSceneThread player(window, list, {}, hosts);
        ASSERT_TRUE(player.Start());
        ASSERT_TRUE(player.WaitFinished(5000));
        std::this_thread::sleep_for(milliseconds(60));
    }
    // The noise is never silent, so each of the three plays adds all of its frames: 3 × 4410 =
    // 13230 sounding frames.
    EXPECT_EQ(SoundingFrames(test::ReadAll(device_file)), 3 * 4410u);
}

// Kill in the middle of a minute-long waited sound of each kind returns at once and leaves no file.
TEST_F(MediaPlayTest, KillEndsAWaitedSoundOfEveryKindAtOnce) {
    test::AudioEnv audio("dummy");
    SoundOutput output;
    const std::string mp3 = folder.Mp3Tone("long", 44100, 2, 60);
    const std::string midi = folder.MidiNote("long", 60);
    ASSERT_FALSE(mp3.empty() || midi.empty()) << "sox, lame or python3-midiutil is missing";
    struct Case {
        const char* name;
        MediaKind kind;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"wave", kMediaWave, test::MakeWave(1, 2, 44100, 16, test::NoisePcm(44100 * 60))},
        {"MP3", kMediaMp3, SoundFolder::Read(mp3)},
        {"MIDI", kMediaMidi, SoundFolder::Read(midi)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's media and play, so each player sees only this case's single
        // play.
        list.RemoveAll();
        AddPlay(AddMedia(c.kind, std::move(c.bytes)), 1, true);
        PlayerHosts hosts;
        hosts.sound = &output;
        CSceneThread player(window, list, {}, hosts);
        ASSERT_TRUE(player.Start());
        // Long enough for the sound to be decoded and playing, even in a sanitizer build.
        std::this_thread::sleep_for(milliseconds(1000));
        // One second into a minute-long sound the player must still be busy; otherwise the Kill
        // below would not meet a sound in progress.
        EXPECT_FALSE(player.IsFinished());
        // Far inside the minute the sound lasts, also on a loaded machine: a Kill that waited for the
        // sound would show. How fast it ends is measured in bench/sound.
        const auto start = steady_clock::now();
        player.Kill();
        EXPECT_LT(steady_clock::now() - start, seconds(10));
        // Kill must not leave behind any temporary file made for the sound, whichever of the three
        // kinds it was.
        EXPECT_EQ(TempFilesLeft(), 0u);
    }
}

TEST_F(MediaPlayTest, PlayAndKillCyclesEndCleanly) {
    test::AudioEnv audio("dummy");
    SoundOutput output;
    const std::vector<uint8_t> midi = SoundFolder::Read(folder.MidiNote("note", 1));
    ASSERT_FALSE(midi.empty());
    CMedia* wave = AddMedia(kMediaWave, test::MakeWave(1, 2, 44100, 16, test::NoisePcm(44100)));
    CMedia* song = AddMedia(kMediaMidi, midi);
    // Two looping background plays, a stop of the wave, and then a play of the wave that only Kill
    // ends. Kill therefore lands at different points in this sequence from cycle to cycle.
    AddPlay(wave, 1, false, false, true);
    AddPlay(song, 1, false, false, true);
    AddStop(wave);
    AddPlay(wave, 1, true);
    PlayerHosts hosts;
    hosts.sound = &output;
    for (int cycle = 0; cycle < 200; ++cycle) {
        CSceneThread player(window, list, {}, hosts);
        ASSERT_TRUE(player.Start());
        // Even cycles kill at once. Odd cycles first wait 500 µs × (cycle % 7): cycle 5 waits 2.5
        // ms, and cycle 7 waits 0.
        if (cycle % 2) std::this_thread::sleep_for(microseconds(500 * (cycle % 7)));
        player.Kill();
        // Kill returns only once the thread has finished, so a new player can be built over the
        // same list in the next cycle.
        ASSERT_TRUE(player.IsFinished());
    }
    EXPECT_EQ(TempFilesLeft(), 0u);
}

TEST_F(MediaPlayTest, LoadFileTakesTheKindFromTheExtensionAndRefusesMp3ThatDoesNotDecode) {
    test::AudioEnv audio("dummy");
    test::RecordingNotifier notifier;
    const std::string tone = folder.Mp3Tone("tone", 44100, 2, 0.2);
    ASSERT_FALSE(tone.empty());
    // A copy under an upper-case name checks that the extension is matched regardless of case.
    const std::string upper = folder.File("TONE.MP3");
    std::filesystem::copy_file(tone, upper);
    CMedia media;
    ASSERT_TRUE(media.LoadFile(upper, true));
    EXPECT_EQ(media.kind, kMediaMp3);
    EXPECT_EQ(media.display_name, "TONE.MP3");
    // The whole file is kept as bytes, not a decoded form.
    EXPECT_EQ(media.data.size(), std::filesystem::file_size(tone));

    const std::string song = folder.MidiNote("song", 0.2);
    ASSERT_TRUE(media.LoadFile(song, true));
    EXPECT_EQ(media.kind, kMediaMidi);

    // A frame header with nothing that decodes after it.
    const std::string bad = folder.File("bad.mp3");
    std::vector<uint8_t> bytes(300, 0);
    bytes[0] = 0xFF, bytes[1] = 0xFB, bytes[2] = 0x90, bytes[3] = 0x44;
    std::ofstream(bad, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 300);
    EXPECT_FALSE(media.LoadFile(bad, true));
    // A failed load leaves the media empty and its kind back at wave, not at MP3.
    EXPECT_TRUE(media.data.empty());
    EXPECT_EQ(media.kind, kMediaWave);
    // With the second argument true, the failure is reported through the notifier exactly once.
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], "There was an error during decoding of MP3 file. ");
    // With false, the same failure is reported to no one, so the count stays at one.
    EXPECT_FALSE(media.LoadFile(bad, false));
    EXPECT_EQ(notifier.messages.size(), 1u);
}

}  // namespace
}  // namespace skenvara
