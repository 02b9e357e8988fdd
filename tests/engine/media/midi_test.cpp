/*
 * Tests a MIDI file device that plays a generated one-note song through a sound output. It checks
 * how long a waited play lasts, looping and stopping, the error codes of failed opens, and that a
 * file the device owns is removed with it. It also checks how end-of-song notices reach a
 * notification window. NoticeWindow records each notice on the output's thread and, when given a
 * device, answers it on its own worker through AnswerMciNotify. That answer is what ends waits and
 * restarts looping songs while a window is set. The last test plays songs through the disk driver
 * and measures the written 16-bit PCM's peak level and clipped samples.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/media/mci_device.h"
#include "tests/platform/audio/audio_env.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/wait_until.h"

namespace skenvara {
namespace {

using namespace std::chrono;
using test::SoundFolder;

class MidiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(MidiSoundFontPath().empty()) << "timgm6mb-soundfont is missing";
        // A half-second single-note song made fresh for each test. An empty path means it could
        // not be generated, and then no test here could run.
        note_ = folder_.MidiNote("note", 0.5);
        ASSERT_FALSE(note_.empty()) << "python3-midiutil is missing";
    }
    // Keeps the "dummy" audio driver selected while the fixture lives. The level test selects the
    // "disk" driver inside its own scope instead.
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
    // Waits up to 10 s for the end. The time from just before Play to here is taken as the song's
    // length.
    ASSERT_TRUE(device.finished_event().Wait(10000));
    // The song's length as the synthesizer plays it, with its last note's release.
    const auto song = duration_cast<milliseconds>(steady_clock::now() - start);
    // The note lasts 0.5 s, so 450 ms leaves 50 ms of slack for timer granularity.
    EXPECT_GE(song, milliseconds(450));
    EXPECT_EQ(device.GetMode(), kMciModeStop);

    // The event stays set until it is reset, so without this the next Wait would return at once.
    device.finished_event().Reset();
    device.loop = 1;
    ASSERT_EQ(device.Play(), kMciOk);
    // Past the song's end the looping play has restarted and goes on.
    EXPECT_FALSE(device.finished_event().Wait(song.count() * 13 / 10));
    EXPECT_EQ(device.GetMode(), kMciModePlay);
    start = steady_clock::now();
    EXPECT_EQ(device.Stop(), kMciOk);
    // Stop must end a looping play within 200 ms, wherever the song is.
    EXPECT_LT(steady_clock::now() - start, milliseconds(200));
    EXPECT_EQ(device.GetMode(), kMciModeStop);
    EXPECT_FALSE(device.finished_event().Wait(300)) << "a stopped play reported an end";
}

TEST_F(MidiTest, FailedOpensAndCloseClearTheDeviceAndTheFileGoesWithTheDevice) {
    SoundOutput output;
    std::string temp = folder_.File("copy.mid");
    std::filesystem::copy_file(note_, temp);
    {
        CMidiFileDevice device(&output);
        // A file path set before Open makes the device own that copy. The check after this block
        // expects the copy deleted once the device is destroyed.
        device.file_path = temp;
        ASSERT_EQ(device.Open(note_, false), kMciOk);
        // A failed open also drops the device opened before it: the id falls to 0 and last_error
        // keeps the failure code.
        EXPECT_EQ(device.Open(folder_.File("missing.mid"), false), kMciErrFileNotFound);
        EXPECT_EQ(device.GetDeviceId(), 0u);
        EXPECT_EQ(device.last_error(), kMciErrFileNotFound);
        // Not a MIDI file, and a MIDI file cut inside an event, which would play as silence.
        EXPECT_EQ(device.Open(folder_.File("note.py"), false), kMciErrInvalidFile);
        const std::vector<uint8_t> song = SoundFolder::Read(note_);
        const std::string cut = folder_.File("cut.mid");
        std::ofstream(cut, std::ios::binary)
            .write(reinterpret_cast<const char*>(song.data()), std::streamsize(song.size() - 6));
        EXPECT_EQ(device.Open(cut, false), kMciErrInvalidFile);
        // No open succeeded since the last failure, so Play reports an invalid device id instead
        // of playing.
        EXPECT_EQ(device.Play(), kMciErrInvalidDeviceId);
        ASSERT_EQ(device.Open(note_, false), kMciOk);
        EXPECT_EQ(device.Close(), kMciOk);
        EXPECT_EQ(device.GetDeviceId(), 0u);
        EXPECT_EQ(device.Close(), kMciOk) << "closing a closed device sends nothing";

        CMciDevice plain(&output);
        // The base device refuses the "cdaudio" name, but opening by the sequencer type id
        // succeeds and reports a non-empty product name.
        EXPECT_EQ(plain.Open("cdaudio", false), kMciErrInvalidDeviceName);
        EXPECT_EQ(plain.OpenByTypeId(kMciDevtypeSequencer, true), kMciOk);
        std::string text;
        EXPECT_EQ(plain.GetInfo(kMciInfoProduct, text), kMciOk);
        EXPECT_FALSE(text.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(temp)) << "the device left its file";
}

// Stands in for the saver window: takes each notice on the output's thread and, when it answers, answers
// it on a thread of its own, as the window does on the GUI thread.
class NoticeWindow : public MciNotifyTarget {
public:
    // The worker starts only when a device is given. With nullptr the window records notices but
    // answers none, so a test can answer them by hand.
    explicit NoticeWindow(CMidiFileDevice* answered) : device_(answered) {
        if (device_) worker_ = std::thread([this] { Answer(); });
    }
    // done_ is set under the lock so the worker's wait predicate sees it. The join keeps the
    // worker from outliving the members it uses. Notices still pending at that point are dropped.
    ~NoticeWindow() override {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        if (worker_.joinable()) worker_.join();
    }
    // Each notice goes into both lists: notices_ is the full history read by WaitForNotice, and
    // pending_ is the queue the worker empties.
    void OnMciNotify(uint32_t device_id, uint32_t code) override {
        {
            std::lock_guard lock(mutex_);
            notices_.push_back({device_id, code});
            pending_.push_back({device_id, code});
        }
        changed_.notify_all();
    }
    // Waits for the `n`th notice and gives its device id (0 when none came).
    uint32_t WaitForNotice(size_t n, milliseconds timeout = milliseconds(10000)) {
        std::unique_lock lock(mutex_);
        // n counts from 1: WaitForNotice(3) waits until three notices have come and gives the
        // third one's id.
        if (!changed_.wait_for(lock, timeout, [&] { return notices_.size() >= n; })) return 0;
        // Every notice the device sends is expected to report success.
        EXPECT_EQ(notices_[n - 1].second, kMciNotifySuccessful);
        return notices_[n - 1].first;
    }
    size_t notices() {
        std::lock_guard lock(mutex_);
        return notices_.size();
    }
    // Handed to AnswerMciNotify with each answer. The last window test shows that a notice for
    // another device id only sets this event.
    ManualResetEvent media_event;

private:
    void Answer() {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [&] { return done_ || !pending_.empty(); });
            if (done_) return;
            const auto notice = pending_.front();
            // Takes the oldest notice first, so answers follow the order in which notices arrived.
            pending_.erase(pending_.begin());
            // The lock is released during the answer, so OnMciNotify on the output's thread can
            // still queue notices while the answer opens or plays the song.
            lock.unlock();
            AnswerMciNotify(device_, notice.first, notice.second, media_event);
            lock.lock();
        }
    }

    CMidiFileDevice* device_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<uint32_t, uint32_t>> notices_, pending_;
    bool done_ = false;
    std::thread worker_;
};

TEST_F(MidiTest, WithANotificationWindowTheWindowLoopsTheSongAndEndsTheWait) {
    SoundOutput output;
    CMidiFileDevice device(&output);
    NoticeWindow window(&device);
    device.SetNotifyWindow(&window);
    ASSERT_EQ(device.Open(note_, false), kMciOk);
    const uint32_t first = device.GetDeviceId();
    ASSERT_EQ(device.Play(), kMciOk);
    // With a window set, the device's own end does not set the event; the window's answer does.
    ASSERT_TRUE(device.finished_event().Wait(10000)) << "the window's answer did not end the wait";
    EXPECT_EQ(window.WaitForNotice(1), first);

    // Looping: each end reaches the window, which opens the song again under a new id and plays it.
    device.finished_event().Reset();
    device.loop = 1;
    ASSERT_EQ(device.Play(), kMciOk);
    EXPECT_EQ(window.WaitForNotice(2), first);
    // The third notice comes from the song reopened by the window's answer to the second, so it
    // carries a new device id.
    const uint32_t again = window.WaitForNotice(3);
    EXPECT_NE(again, 0u) << "the song did not play again after its end";
    EXPECT_NE(again, first);
    // A looping play never counts as finished, so the event stays clear through the restarts.
    EXPECT_FALSE(device.finished_event().IsSet());
    EXPECT_EQ(device.Stop(), kMciOk);
    const size_t seen = window.notices();
    // Waits 1.5 s for one more notice than already seen. A result of 0 means none came, so the
    // stop halted the loop.
    EXPECT_EQ(window.WaitForNotice(seen + 1, milliseconds(1500)), 0u) << "a stopped song played on";
    EXPECT_EQ(device.GetMode(), kMciModeStop);
    EXPECT_FALSE(device.finished_event().IsSet());
    EXPECT_FALSE(window.media_event.IsSet());

    // A notice of another device only sets the media event.
    AnswerMciNotify(&device, device.GetDeviceId() + 1000, kMciNotifySuccessful, window.media_event);
    EXPECT_TRUE(window.media_event.IsSet());
    EXPECT_FALSE(device.finished_event().IsSet());
}

TEST_F(MidiTest, ALateNoticeCannotRestartAStoppedSong) {
    SoundOutput output;
    CMidiFileDevice device(&output);
    // Nothing answers the notices, so the test calls PlayAgain itself in place of the window.
    NoticeWindow window(nullptr);  // records the notices, answers none
    device.SetNotifyWindow(&window);
    device.loop = 1;
    ASSERT_EQ(device.Open(note_, false), kMciOk);
    ASSERT_EQ(device.Play(), kMciOk);
    const uint32_t ended = window.WaitForNotice(1);
    ASSERT_NE(ended, 0u);
    EXPECT_FALSE(device.finished_event().IsSet()) << "with a window the device leaves the end to it";
    // Answering the end notice by hand restarts the looping song.
    ASSERT_TRUE(device.PlayAgain(ended));
    EXPECT_EQ(device.GetMode(), kMciModePlay);
    // A notice that was already answered must not start a second play.
    EXPECT_FALSE(device.PlayAgain(ended)) << "the same notice twice";

    const uint32_t ended_again = window.WaitForNotice(2);
    ASSERT_NE(ended_again, 0u);
    // The stop lands between the notice and its answer. The late PlayAgain is then refused and the
    // mode stays stopped.
    EXPECT_EQ(device.Stop(), kMciOk);  // the stop comes before the window answers
    EXPECT_FALSE(device.PlayAgain(ended_again));
    EXPECT_EQ(device.GetMode(), kMciModeStop);
}

// Peak level in dBFS and clipped samples of 16-bit PCM.
struct Level {
    // -200 stands for silence: when every sample is zero, the log is never taken and the peak
    // stays at this value.
    double peak_db = -200;
    size_t clipped = 0;
};

Level Measure(const std::vector<uint8_t>& pcm) {
    int peak = 0;
    Level level;
    // Reads one 16-bit sample every 2 bytes in host byte order. A trailing odd byte is skipped.
    for (size_t i = 0; i + 2 <= pcm.size(); i += 2) {
        int16_t s;
        std::memcpy(&s, &pcm[i], 2);
        peak = std::max(peak, std::abs(int(s)));
        // A sample at either extreme of the 16-bit range counts as clipped.
        level.clipped += s == 32767 || s == -32768;
    }
    // The peak is taken relative to 32768: a peak of 16384 gives 20 × log10(0.5) ≈ -6.0 dBFS, and
    // a peak of 32768 gives 0.
    if (peak > 0) level.peak_db = 20 * std::log10(peak / 32768.0);
    return level;
}

// Through the disk driver: a General MIDI band at full velocity peaks near the level at which waves and
// MP3 play (-6 dBFS), and full chords stay audible without clipping.
TEST_F(MidiTest, FullVelocityBandPeaksNearTheOtherMediaAndFullChordsDoNotClip) {
    // Calls on the MIDI file object m: four programs on channels 0 to 3, plus percussion on
    // channel 9, General MIDI's drum channel. Every note is at the full velocity of 127, over two
    // bars.
    const std::string band = R"(m.addProgramChange(0, 0, 0, 0)
m.addProgramChange(1, 1, 0, 33)
m.addProgramChange(2, 2, 0, 61)
m.addProgramChange(4, 3, 0, 24)
for bar in range(2):
    t = bar * 2
    for n in (60, 64, 67): m.addNote(0, 0, n + bar * 5, t, 2, 127)
    m.addNote(1, 1, 36 + bar * 5, t, 2, 127)
    for n in (72, 76): m.addNote(2, 2, n, t, 1, 127)
    for k in range(4):
        m.addNote(3, 9, 36 if k % 2 == 0 else 38, t + k * 0.5, 0.5, 127)
        m.addNote(3, 9, 42, t + k * 0.5, 0.25, 127)
        m.addNote(4, 3, 52 + k * 2, t + k * 0.5, 0.5, 127)
)";
    const std::string piano = R"(for n in (36, 43, 48, 52, 55, 60, 64, 67, 72, 76):
    m.addNote(0, 0, n, 0, 2, 127)
)";
    const std::string strings = R"(m.addProgramChange(0, 0, 0, 48)
for n in (48, 55, 60, 64, 67, 72):
    m.addNote(0, 0, n, 0, 2, 127)
)";
    struct Song {
        const char* name;
        int tracks;
        std::string body;
        double seconds;  // to play: the notes and their release (the player ends a song 2 s after them)
        double min_db, max_db;
    } songs[] = {
        {"band", 5, band, 2.5, -9, -3},
        {"ten piano notes", 1, piano, 1.5, -20, 0},
        {"six string notes", 1, strings, 1.5, -20, 0},
    };
    for (const Song& song : songs) {
        SCOPED_TRACE(song.name);
        const std::string midi = folder_.Midi("song", song.tracks, song.body);
        ASSERT_FALSE(midi.empty());
        const std::string device_file = folder_.File("song.raw");
        {
            // The disk environment, output and device all end with this block, so the measured
            // file holds finished output.
            test::AudioEnv disk("disk", device_file);
            SoundOutput output;
            ASSERT_TRUE(output.has_device());
            CMidiFileDevice device(&output);
            ASSERT_EQ(device.Open(midi, false), kMciOk);
            std::error_code error;
            // The file's size before the play, so the wait below counts only this play's output.
            const uintmax_t before = std::filesystem::file_size(device_file, error);
            ASSERT_EQ(device.Play(), kMciOk);
            // Seconds × 44100 frames × 4 bytes, for 16-bit stereo: the band's 2.5 s gives 110250
            // frames, or 441000 bytes.
            const auto bytes = uintmax_t(song.seconds * 44100) * 4;
            ASSERT_TRUE(test::WaitForFileSize(device_file, before + bytes, milliseconds(30000)));
        }
        const Level level = Measure(SoundFolder::Read(device_file));
        std::printf("MIDI level, %s: peak %.1f dBFS, %zu samples clipped\n", song.name, level.peak_db,
                    level.clipped);
        EXPECT_GE(level.peak_db, song.min_db);
        EXPECT_LE(level.peak_db, song.max_db);
        EXPECT_EQ(level.clipped, 0u);
    }
}

}  // namespace
}  // namespace skenvara
