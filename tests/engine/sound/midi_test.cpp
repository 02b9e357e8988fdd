/*
 * Tests the MIDI file device and the plain device it builds on, using a dummy audio backend. SetUp
 * requires a sound font and writes a half-second single-note MIDI file that both tests open. The
 * first test times a waited play through the device's finished event, then checks that a looping
 * play runs past the song's end and that Stop ends it without raising the event. The second test
 * checks that failed opens and Close reset the device id, and that the file named in file_path is
 * removed when the device is destroyed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/mci_device.h"
#include "tests/engine/sound/sound_fixtures.h"
#include "tests/platform/audio/audio_env.h"

namespace skenvara {
namespace {

using namespace std::chrono;
using test::SoundFolder;

class MidiTest : public ::testing::Test {
protected:
    // A failed ASSERT here ends the test before its body runs, which is how missing tools surface.
    void SetUp() override {
        ASSERT_FALSE(MidiSoundFontPath().empty()) << "timgm6mb-soundfont is missing";
        note_ = folder_.MidiNote("note", 0.5);
        ASSERT_FALSE(note_.empty()) << "python3-midiutil is missing";
    }
    test::AudioEnv env_{"dummy"};
    SoundFolder folder_;
    std::string note_;
};

TEST_F(MidiTest, WaitedPlayLastsTheSongAndLoopingPlayRestartsUntilStopped) {
    SoundOutput output;
    CMidiFileDevice device(&output);
    ASSERT_EQ(device.Open(note_, false), kMciOk);
    EXPECT_NE(device.GetDeviceId(), 0u);
    EXPECT_EQ(device.GetMode(), kMciModeStop);
    auto start = steady_clock::now();
    ASSERT_EQ(device.Play(), kMciOk);
    EXPECT_EQ(device.GetMode(), kMciModePlay);
    // finished_event is raised when a non-looping play reaches its end; 10 s is a ceiling far
    // above the half-second song.
    ASSERT_TRUE(device.finished_event().Wait(10000));
    // The song's length as the synthesizer plays it, with its last note's release.
    const auto song = duration_cast<milliseconds>(steady_clock::now() - start);
    // 450 ms sits just under the 500 ms note, which leaves room for timer slack.
    EXPECT_GE(song, milliseconds(450));
    EXPECT_EQ(device.GetMode(), kMciModeStop);

    // The event is still set from the first play; without a reset, the Wait below would return at
    // once.
    device.finished_event().Reset();
    device.loop = 1;
    ASSERT_EQ(device.Play(), kMciOk);
    // Past the song's end the looping play has restarted and goes on.
    EXPECT_FALSE(device.finished_event().Wait(song.count() * 13 / 10));
    EXPECT_EQ(device.GetMode(), kMciModePlay);
    start = steady_clock::now();
    EXPECT_EQ(device.Stop(), kMciOk);
    EXPECT_LT(steady_clock::now() - start, milliseconds(200));
    EXPECT_EQ(device.GetMode(), kMciModeStop);
    // A play ended by Stop must not raise the finished event afterwards.
    EXPECT_FALSE(device.finished_event().Wait(300)) << "a stopped play reported an end";
}

TEST_F(MidiTest, FailedOpensAndCloseClearTheDeviceAndTheFileGoesWithTheDevice) {
    SoundOutput output;
    std::string temp = folder_.File("copy.mid");
    std::filesystem::copy_file(note_, temp);
    {
        CMidiFileDevice device(&output);
        device.file_path = temp;
        ASSERT_EQ(device.Open(note_, false), kMciOk);
        // A failed open also drops the device that was open before it, and records the error in
        // last_error.
        EXPECT_EQ(device.Open(folder_.File("missing.mid"), false), kMciErrFileNotFound);
        EXPECT_EQ(device.GetDeviceId(), 0u);
        EXPECT_EQ(device.last_error(), kMciErrFileNotFound);
        // Not a MIDI file.
        EXPECT_EQ(device.Open(folder_.File("note.py"), false), kMciErrInvalidFile);
        // After a failed open there is no device, so Play is refused.
        EXPECT_EQ(device.Play(), kMciErrInvalidDeviceId);
        ASSERT_EQ(device.Open(note_, false), kMciOk);
        EXPECT_EQ(device.Close(), kMciOk);
        EXPECT_EQ(device.GetDeviceId(), 0u);
        EXPECT_EQ(device.Close(), kMciOk) << "closing a closed device sends nothing";

        CMciDevice plain(&output);
        EXPECT_EQ(plain.Open("cdaudio", false), kMciErrInvalidDeviceName);
        EXPECT_EQ(plain.OpenByTypeId(kMciDevtypeSequencer, true), kMciOk);
        std::string text;
        EXPECT_EQ(plain.GetInfo(kMciInfoProduct, text), kMciOk);
        EXPECT_FALSE(text.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(temp)) << "the device left its file";
}

}  // namespace
}  // namespace skenvara
