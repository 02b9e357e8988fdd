#include "platform/audio/wave_player.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/audio/wave_decoder.h"
#include "tests/platform/audio/audio_env.h"
#include "tests/platform/audio/wave_bytes.h"

namespace skenvara {
namespace {

using namespace std::chrono;
using test::AudioEnv;

class WavePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/skenvara-audio-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string File(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
};

std::vector<uint8_t> SoxWave(const std::string& dir, const std::string& options) {
    const std::string path = dir + "/sox.wav";
    const std::string command = "sox -n " + options + " " + path + " synth 0.2 sine 440 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return test::ReadAll(path);
}

bool Contains(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// Each wave is played waited on the disk driver; the device file must hold exactly what was expected.
TEST_F(WavePlayerTest, WavesReachTheDeviceAsSdlConvertsThem) {
    const std::vector<uint8_t> noise = test::NoisePcm(4410);
    std::vector<uint8_t> eight_bit(2205);
    for (size_t i = 0; i < eight_bit.size(); ++i) eight_bit[i] = static_cast<uint8_t>(i * 7 % 250 + 3);
    std::vector<uint8_t> mu_law(4000);
    for (size_t i = 0; i < mu_law.size(); ++i) mu_law[i] = static_cast<uint8_t>(i % 120);
    const std::vector<uint8_t> good = test::MakeWave(1, 2, 44100, 16, noise);
    struct Case {
        const char* name;
        std::vector<uint8_t> wave;
        bool plays;
    } cases[] = {
        {"16-bit stereo in the output's format", good, true},
        {"8-bit mono 22,050 Hz", test::MakeWave(1, 1, 22050, 8, eight_bit), true},
        {"IMA ADPCM", SoxWave(dir_, "-r 22050 -c 1 -e ima-adpcm"), true},
        {"mu-law", test::MakeWave(7, 1, 8000, 8, mu_law), true},
        {"truncated header", {good.begin(), good.begin() + 30}, false},
        {"not RIFF", std::vector<uint8_t>(noise.begin(), noise.begin() + 400), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.wave.empty()) << "the fixture could not be made (is sox installed?)";
        const std::string device_file = File("out.raw");
        {
            AudioEnv env("disk", device_file);
            SoundOutput output;
            ASSERT_TRUE(output.has_device());
            WavePlayer player(output);
            EXPECT_EQ(player.Play(c.wave, true, false), c.plays);
            std::this_thread::sleep_for(milliseconds(60));
        }
        const std::vector<uint8_t> written = test::ReadAll(device_file);
        ASSERT_FALSE(written.empty());
        if (!c.plays) {
            EXPECT_EQ(test::NonZeroBytes(written), 0u);
            continue;
        }
        const auto expected = std::string(c.name).starts_with("16-bit") ? noise : *DecodeWave(c.wave);
        EXPECT_TRUE(Contains(written, expected));
    }
}

TEST_F(WavePlayerTest, LoopingSoundRepeatsUntilStopAndIsSilentAfterIt) {
    const std::vector<uint8_t> noise = test::NoisePcm(441);  // 10 ms
    const std::string device_file = File("loop.raw");
    steady_clock::duration played{};
    {
        AudioEnv env("disk", device_file);
        SoundOutput output;
        WavePlayer player(output);
        const auto start = steady_clock::now();
        ASSERT_TRUE(player.Play(test::MakeWave(1, 2, 44100, 16, noise), false, true));
        std::this_thread::sleep_for(milliseconds(300));
        player.Stop();
        played = steady_clock::now() - start;
        std::this_thread::sleep_for(milliseconds(200));
    }
    const std::vector<uint8_t> written = test::ReadAll(device_file);
    const double played_frames = duration<double>(played).count() * 44100;
    const size_t sounding_frames = test::NonZeroBytes(written) / 4;
    EXPECT_GT(sounding_frames, 10 * 441u) << "the sound did not loop";
    // What was handed to the device before the stop, and not a buffer more.
    EXPECT_LE(sounding_frames, played_frames + 2 * SoundOutput::kBufferFrames);
}

TEST_F(WavePlayerTest, WithoutDeviceOrMutedWaitedSoundsKeepTheirLength) {
    const std::vector<uint8_t> wave = test::MakeWave(1, 2, 44100, 16, test::NoisePcm(44100 / 4));
    for (bool no_device : {true, false}) {
        SCOPED_TRACE(no_device ? "no device" : "muted");
        const std::string device_file = File("mute.raw");
        {
            AudioEnv env(no_device ? "no-such-driver" : "disk", device_file);
            SoundOutput output;
            EXPECT_EQ(output.has_device(), !no_device);
            output.SetMute(true);
            WavePlayer player(output);
            const auto start = steady_clock::now();
            ASSERT_TRUE(player.Play(wave, true, false));
            EXPECT_GE(steady_clock::now() - start, milliseconds(225));
        }
        if (!no_device) {
            EXPECT_EQ(test::NonZeroBytes(test::ReadAll(device_file)), 0u);
        }
    }
}

// The voluntary context switches of this process's thread named `name` once it is asleep (waited for up
// to five seconds), or -1 when there is no such thread.
long WakeUpsOfSleepingThread(const std::string& name) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string thread_name;
            if (!std::getline(comm, thread_name) || thread_name != name) continue;
            std::ifstream status(task.path() / "status");
            bool asleep = false;
            long switches = -1;
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("State:", 0) == 0) asleep = line.find("(sleeping)") != std::string::npos;
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0) switches = std::stol(line.substr(24));
            }
            if (asleep) return switches;
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
    return -1;
}

// Without a device a clock thread stands in for one; with no sound to play it sleeps instead of mixing
// silence, and a sound that comes later still plays its length.
TEST_F(WavePlayerTest, WithoutDeviceTheClockSleepsUntilASoundComes) {
    AudioEnv env("no-such-driver");
    SoundOutput output;
    ASSERT_FALSE(output.has_device());
    const long before = WakeUpsOfSleepingThread("skenvara-sound");
    ASSERT_GE(before, 0);
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(WakeUpsOfSleepingThread("skenvara-sound"), before);

    WavePlayer player(output);
    const auto start = steady_clock::now();
    ASSERT_TRUE(player.Play(test::MakeWave(1, 2, 44100, 16, test::NoisePcm(44100 / 5)), true, false));
    EXPECT_GE(steady_clock::now() - start, milliseconds(150));
    EXPECT_GT(WakeUpsOfSleepingThread("skenvara-sound"), before);
}

TEST_F(WavePlayerTest, StopEventEndsAWaitedPlay) {
    AudioEnv env("dummy");
    SoundOutput output;
    WavePlayer player(output);
    // A minute of sound.
    const std::vector<uint8_t> wave =
        test::MakeWave(1, 2, 44100, 16, std::vector<uint8_t>(44100 * 4 * 60, 0x11));
    ManualResetEvent stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(milliseconds(50));
        stop.Set();
    });
    const auto start = steady_clock::now();
    ASSERT_TRUE(player.Play(wave, true, false, &stop));
    // Far inside the minute the sound lasts, also on a loaded machine.
    EXPECT_LT(steady_clock::now() - start, seconds(20));
    stopper.join();
}

}  // namespace
}  // namespace skenvara
