#include "platform/audio/wave_player.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/platform/audio/audio_env.h"
#include "tests/platform/audio/wave_bytes.h"
#include "tests/support/scratch_dir.h"

namespace skenvara {
namespace {

using namespace std::chrono;
using test::AudioEnv;

class WavePlayerTest : public ::testing::Test {
protected:
    std::string File(const std::string& name) const { return scratch_ / name; }

    test::ScratchDir scratch_{"skenvara-audio"};
    const std::string& dir_ = scratch_.path();
};

// A 440 Hz tone at half of full scale, made by sox with `options` (rate, channels, encoding); empty when
// sox is missing.
std::vector<uint8_t> SoxWave(const std::string& dir, const std::string& options, double seconds = 0.2) {
    const std::string path = dir + "/sox.wav";
    const std::string command = "sox -n " + options + " " + path + " synth " + std::to_string(seconds) +
                                " sine 440 vol 0.5 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return test::ReadAll(path);
}

bool Contains(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// Plays `wave` waited on a fresh output on the disk driver; what the device got, and Play's result.
std::vector<uint8_t> PlayToDevice(const std::string& device_file, const std::vector<uint8_t>& wave,
                                  bool* played) {
    {
        AudioEnv env("disk", device_file);
        SoundOutput output;
        EXPECT_TRUE(output.has_device());
        WavePlayer player(output);
        *played = player.Play(wave, true, false);
    }
    return test::ReadAll(device_file);
}

// The left channel of a tone as the device got it (16-bit stereo at 44.1 kHz): from its first to its
// last clearly sounding frame (codecs leave a faint tail), how often it rises through the middle (with
// some hysteresis, so that dither does not count), and its peak.
struct ToneSeen {
    double seconds = 0;
    double cycles_per_second = 0;
    int peak = 0;
};

ToneSeen Analyse(const std::vector<uint8_t>& pcm) {
    std::vector<int> left;
    for (size_t i = 0; i + 4 <= pcm.size(); i += 4) {
        int16_t s;
        std::memcpy(&s, &pcm[i], 2);
        left.push_back(s);
    }
    constexpr int kHysteresis = 3000;
    const auto sounding = [](int s) { return std::abs(s) > kHysteresis; };
    const auto first = std::find_if(left.begin(), left.end(), sounding);
    const auto last = std::find_if(left.rbegin(), left.rend(), sounding).base();
    ToneSeen seen;
    if (first >= last) return seen;
    seen.seconds = double(last - first) / 44100;
    int rises = 0;
    bool low = false;
    for (auto it = first; it != last; ++it) {
        seen.peak = std::max(seen.peak, std::abs(*it));
        if (*it < -kHysteresis) low = true;
        if (low && *it > kHysteresis) {
            ++rises;
            low = false;
        }
    }
    seen.cycles_per_second = rises / seen.seconds;
    return seen;
}

bool IsExtensible(const std::vector<uint8_t>& wave) {
    return wave.size() > 22 && wave[20] == 0xFE && wave[21] == 0xFF;
}

// Every integer width and float, each as sox writes it and in the other layout (plain or extensible),
// and the compressed encodings: each must reach the device as the tone it holds, at its length, pitch
// and level.
TEST_F(WavePlayerTest, EveryEncodingReachesTheDeviceAsItsTone) {
    struct Encoding {
        const char* name;
        const char* sox;
        bool both_layouts;
    } encodings[] = {
        {"8-bit", "-r 22050 -c 1 -b 8 -e unsigned-integer", true},
        {"16-bit", "-r 44100 -c 2 -b 16", true},
        {"24-bit", "-r 48000 -c 2 -b 24", true},
        {"32-bit", "-r 44100 -c 1 -b 32", true},
        {"32-bit float", "-r 32000 -c 2 -b 32 -e floating-point", true},
        {"64-bit float", "-r 44100 -c 1 -b 64 -e floating-point", true},
        {"IMA ADPCM", "-r 22050 -c 1 -e ima-adpcm", false},
        {"MS ADPCM", "-r 11025 -c 2 -e ms-adpcm", false},
        {"mu-law", "-r 8000 -c 1 -e u-law", false},
        {"A-law", "-r 8000 -c 1 -e a-law", false},
    };
    constexpr double kSeconds = 0.3;
    for (const Encoding& encoding : encodings) {
        const std::vector<uint8_t> written = SoxWave(dir_, encoding.sox, kSeconds);
        ASSERT_FALSE(written.empty()) << "sox could not make the " << encoding.name << " fixture";
        std::vector<std::vector<uint8_t>> waves{written};
        if (encoding.both_layouts) waves.push_back(test::SwapFormatLayout(written));
        for (const std::vector<uint8_t>& wave : waves) {
            SCOPED_TRACE(std::string(encoding.name) + (IsExtensible(wave) ? " extensible" : " plain"));
            bool played = false;
            const ToneSeen seen = Analyse(PlayToDevice(File("out.raw"), wave, &played));
            EXPECT_TRUE(played);
            // The whole tone, to its last frame: SDL's resampler alone drops the last 512 frames it is given.
            EXPECT_NEAR(seen.seconds, kSeconds, 0.01);
            EXPECT_NEAR(seen.cycles_per_second, 440, 10);
            // Half of full scale is 16,384; the compressed encodings are off by some steps.
            EXPECT_NEAR(seen.peak, 16384, 1500);
        }
    }
}

// A wave in the output's format reaches the device byte for byte; what cannot be read plays nothing and
// says so.
TEST_F(WavePlayerTest, WavesReachTheDeviceExactlyOrAreRefused) {
    const std::vector<uint8_t> noise = test::NoisePcm(4410);
    const std::vector<uint8_t> good = test::MakeWave(1, 2, 44100, 16, noise);
    // As a writer to a pipe leaves it: no lengths known.
    std::vector<uint8_t> streamed = good;
    for (size_t at : {4, 40}) std::fill_n(streamed.begin() + long(at), 4, 0xFF);
    struct Case {
        const char* name;
        std::vector<uint8_t> wave;
        bool plays;
    } cases[] = {
        {"16-bit stereo in the output's format", good, true},
        {"lengths past the end of the file", streamed, true},
        {"truncated header", {good.begin(), good.begin() + 30}, false},
        {"not RIFF", std::vector<uint8_t>(noise.begin(), noise.begin() + 400), false},
        {"GSM, which no reader decodes", SoxWave(dir_, "-r 8000 -c 1 -e gsm-full-rate"), false},
        // Resampled to the output's rate, three samples would make three seconds.
        {"three samples at 1 Hz", test::MakeWave(1, 1, 1, 16, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60}), false},
        {"64-bit float at 1 Hz", test::MakeWave(3, 1, 1, 64, std::vector<uint8_t>(24, 0x3F)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.wave.empty()) << "the fixture could not be made (is sox installed?)";
        bool played = false;
        const std::vector<uint8_t> written = PlayToDevice(File("out.raw"), c.wave, &played);
        EXPECT_EQ(played, c.plays);
        if (c.plays)
            EXPECT_TRUE(Contains(written, noise));
        else
            EXPECT_EQ(test::NonZeroBytes(written), 0u);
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
        // The loop goes round until the owner stops it: here once a dozen rounds reached the output (a
        // loaded machine's device may take far longer than their 120 ms).
        EXPECT_TRUE(test::WaitUntil(
            [&] { return test::NonZeroBytes(test::ReadAll(device_file)) / 4 > 12 * 441u; }, seconds(10)));
        player.Stop();
        played = steady_clock::now() - start;
        EXPECT_TRUE(test::WaitForOutputToMoveOn(device_file));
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
    // Nothing to wait on: what is checked is that the thread does not wake in a while.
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

// Opening audio brings up SDL's events, which by default take SIGTERM for a quit event: the builder then
// outlived a logout. With audio open the process must still end on SIGTERM.
TEST(SoundOutputDeathTest, AProcessWithAudioOpenStillEndsOnSigterm) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            AudioEnv env("dummy");
            SoundOutput output;
            // Ends the process here, unless a handler takes the signal and lets it go on to exit 0.
            ::kill(::getpid(), SIGTERM);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
}  // namespace skenvara
