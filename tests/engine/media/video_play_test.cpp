#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/commands/media.h"
#include "engine/commands/simple_commands.h"
#include "engine/media/mci_media_wnd.h"
#include "engine/media/player_wnd.h"
#include "engine/painting/back_buffer_window.h"
#include "engine/player/scene_thread.h"
#include "platform/audio/sound_output.h"
#include "platform/util/temp_folder.h"
#include "tests/platform/audio/audio_env.h"
#include "tests/support/engine_fixtures.h"
#include "tests/support/video_fixtures.h"

namespace skenvara {
namespace {

using namespace std::chrono;
using test::SoundFolder;

constexpr ColorRef kSceneColour = MakeRgb(30, 140, 200);
constexpr Point kAt{13, 7};

size_t TempFilesLeft() {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(GetTempFolderPath()))
        n += entry.is_regular_file();
    return n;
}

// A window that keeps what it showed at the video's place each time the overlay changed.
class RecordingWindow : public BackBufferWindow {
public:
    RecordingWindow(int width, int height, Rect video) : BackBufferWindow(width, height), video_(video) {}
    void SetExitUrl(const std::string&, int) override {}
    void ClearExitUrl() override {}

    std::vector<Surface> shown() {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    // Waits until at least `n` pictures were shown.
    bool WaitShown(size_t n, milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return shown_.size() >= n; });
    }

private:
    void PixelsChanged(const Rect& changed) override {
        if (changed != video_) return;
        const Surface now = ComposedSnapshot();
        Surface crop(video_.Width(), video_.Height());
        for (int y = 0; y < crop.height(); ++y)
            std::memcpy(crop.row(y), now.row(video_.top + y) + video_.left, size_t(crop.width()) * 4);
        {
            std::lock_guard lock(mutex_);
            shown_.push_back(std::move(crop));
        }
        changed_.notify_all();
    }

    Rect video_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Surface> shown_;
};

// The index of the reference frame each shown picture equals; -1 for none (the scene, once the video has
// gone).
std::vector<int> Indexes(const std::vector<Surface>& shown, const std::vector<Surface>& reference) {
    std::vector<int> out;
    for (const Surface& s : shown) {
        int found = -1;
        for (size_t i = 0; i < reference.size() && found < 0; ++i)
            if (test::HoldsAt(s, reference[i], 0, 0)) found = int(i);
        out.push_back(found);
    }
    return out;
}

bool AllOf(const Surface& s, Pixel p) {
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.at(x, y) != p) return false;
    return true;
}

class VideoPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        avi = test::MakeAvi(folder, test::kMjpeg);
        ASSERT_FALSE(avi.empty()) << "ffmpeg is missing";
        reference = test::ReferenceFrames(folder, avi, test::kMjpeg.width, test::kMjpeg.height);
        ASSERT_EQ(reference.size(), 10u);
        AddScene();
    }
    // The scene beneath the video: the window in one colour.
    void AddScene() { Add<CCls>()->param.colour = kSceneColour; }
    template <class T>
    T* Add() {
        return static_cast<T*>(list.Append(std::make_unique<T>()));
    }
    CMedia* AddMedia(std::vector<uint8_t> bytes) {
        auto* media = Add<CMedia>();
        media->kind = kMediaAvi;
        media->data.assign(bytes.begin(), bytes.end());
        media->display_name = "video";
        return media;
    }
    CPlay* AddPlay(CMedia* media, bool wait, int count = 1) {
        auto* play = Add<CPlay>();
        play->SetTarget(media);
        media->AddDependent(play);
        play->param.wait.wait = wait;
        play->param.wait.count = count;
        play->param.wait.x = kAt.x;
        play->param.wait.y = kAt.y;
        return play;
    }
    void AddWait(int ms) { Add<CWait>()->param.milliseconds = ms; }
    void AddStop(CMedia* media) {
        auto* stop = Add<CStop>();
        stop->SetTarget(media);
        media->AddDependent(stop);
    }
    // After the play: the scene alone shows, all of it the scene's colour, and no file is left.
    void ExpectSceneAloneAndNoFile() {
        const Surface scene = window.Snapshot();
        EXPECT_TRUE(AllOf(scene, PixelFromColorRef(kSceneColour)));
        EXPECT_TRUE(test::HoldsAt(window.ComposedSnapshot(), scene, 0, 0));
        EXPECT_EQ(TempFilesLeft(), 0u);
    }

    test::ScopedEnvironment env;
    SoundFolder folder;
    std::string avi;
    std::vector<Surface> reference;
    RecordingWindow window{96, 64, Rect::FromSize(kAt.x, kAt.y, test::kMjpeg.width, test::kMjpeg.height)};
    CCommandList list;
};

// A waited play shows every picture once, in order, equal to ffmpeg's at the place, paced by the
// timestamps; a count of 2 shows the video twice. The scene beneath is never drawn on.
TEST_F(VideoPlayTest, WaitedPlayShowsEachPictureInOrderOverTheScene) {
    for (int count : {1, 2}) {
        SCOPED_TRACE(count);
        list.RemoveAll();
        AddScene();
        RecordingWindow w{96, 64, Rect::FromSize(kAt.x, kAt.y, test::kMjpeg.width, test::kMjpeg.height)};
        AddPlay(AddMedia(SoundFolder::Read(avi)), true, count);
        CSceneThread player(w, list);
        const auto start = steady_clock::now();
        ASSERT_TRUE(player.Start());
        ASSERT_TRUE(player.WaitFinished(30000));
        // Ten pictures at 10 a second, each standing its tenth.
        EXPECT_GE(steady_clock::now() - start, milliseconds(900 * count));
        std::vector<int> expected;
        for (int round = 0; round < count; ++round) {
            for (int i = 0; i < 10; ++i) expected.push_back(i);
            expected.push_back(-1);  // each waited play closes its window at its end
        }
        EXPECT_EQ(Indexes(w.shown(), reference), expected);
        const Surface scene = w.Snapshot();
        EXPECT_TRUE(AllOf(scene, PixelFromColorRef(kSceneColour)));
        EXPECT_TRUE(test::HoldsAt(w.ComposedSnapshot(), scene, 0, 0));
        EXPECT_EQ(TempFilesLeft(), 0u);
    }
}

// A play that does not wait repeats the video under the scene's later commands until a Stop; then the
// scene shows alone again.
TEST_F(VideoPlayTest, UnwaitedPlayRepeatsUntilStop) {
    CMedia* media = AddMedia(SoundFolder::Read(avi));
    AddPlay(media, false);
    AddWait(2500);
    AddStop(media);
    CSceneThread player(window, list);
    ASSERT_TRUE(player.Start());
    ASSERT_TRUE(player.WaitFinished(30000));
    const std::vector<int> seen = Indexes(window.shown(), reference);
    // Two rounds at least in 2.5 s, the last perhaps cut by the stop, which takes the picture away.
    ASSERT_GE(seen.size(), 16u);
    for (size_t i = 0; i + 1 < seen.size(); ++i) EXPECT_EQ(seen[i], int(i % 10)) << "picture " << i;
    EXPECT_EQ(seen.back(), -1);
    ExpectSceneAloneAndNoFile();
}

// The end of the scene stops an unwaited video as a Stop would.
TEST_F(VideoPlayTest, EndOfSceneStopsAnUnwaitedVideo) {
    AddPlay(AddMedia(SoundFolder::Read(avi)), false);
    AddWait(300);
    CSceneThread player(window, list);
    ASSERT_TRUE(player.Start());
    ASSERT_TRUE(player.WaitFinished(30000));
    EXPECT_GE(window.shown().size(), 1u);
    ExpectSceneAloneAndNoFile();
}

// Kill in the middle of a minute-long waited video ends the player at once.
TEST_F(VideoPlayTest, KillEndsAWaitedVideoAtOnce) {
    const test::VideoSpec minute{"minute", "-c:v mjpeg -q:v 9 -pix_fmt yuvj420p", 48, 32, 5, 60, false};
    const std::string long_avi = test::MakeAvi(folder, minute);
    ASSERT_FALSE(long_avi.empty());
    AddPlay(AddMedia(SoundFolder::Read(long_avi)), true);
    CSceneThread player(window, list);
    ASSERT_TRUE(player.Start());
    ASSERT_TRUE(window.WaitShown(2, seconds(20)));
    EXPECT_FALSE(player.IsFinished());
    const auto start = steady_clock::now();
    player.Kill();
    const auto took = duration_cast<milliseconds>(steady_clock::now() - start);
    EXPECT_TRUE(player.IsFinished());
    // Meant to be well under 200 ms; bounded loosely so that a loaded machine cannot fail it.
    EXPECT_LT(took, seconds(2));
    std::printf("kill in a waited video took %lld ms\n", static_cast<long long>(took.count()));
    ExpectSceneAloneAndNoFile();
}

// The player's stop event reaches the video's own work: a play under way ends by itself once it is set
// (before the player comes to stop the video), and no file is opened any more.
TEST_F(VideoPlayTest, PlayerStopEndsPlayingAndOpening) {
    ManualResetEvent player_stop;
    VideoPlayback playback(window, nullptr, &player_stop);
    ASSERT_TRUE(playback.Open(avi)) << playback.error();
    playback.MoveTo(kAt);
    ASSERT_TRUE(playback.Play(/*repeat=*/true, /*mute=*/true));
    ASSERT_TRUE(window.WaitShown(1, seconds(20)));
    player_stop.Set();
    EXPECT_TRUE(playback.ended_event().Wait(10000));
    playback.Close();
    EXPECT_FALSE(playback.Open(avi));
    EXPECT_NE(playback.error().find("stopped"), std::string::npos) << playback.error();
}

// A video larger than the window, placed before its top left corner, shows the part that lies in the
// window (only that part is converted); its last picture stays until the play is closed.
TEST_F(VideoPlayTest, AVideoBeyondTheWindowShowsThePartInIt) {
    SurfaceWindow small(30, 20);
    VideoPlayback playback(small, nullptr);
    ASSERT_TRUE(playback.Open(avi)) << playback.error();
    playback.MoveTo(Point{-10, -6});
    ASSERT_TRUE(playback.Play(/*repeat=*/false, /*mute=*/true));
    ASSERT_TRUE(playback.ended_event().Wait(20000));
    EXPECT_TRUE(playback.failure().empty()) << playback.failure();
    Surface part(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) part.at(x, y) = reference.back().at(10 + x, 6 + y);
    EXPECT_TRUE(test::HoldsAt(small.ComposedSnapshot(), part, 0, 0));
    playback.Close();
}

// A waited video whose pictures turn larger on the way than its decoder may hold ends there, and the
// scene says why with the media message.
TEST_F(VideoPlayTest, AVideoThatOutgrowsItsBudgetSaysWhy) {
    test::RecordingNotifier notifier;
    const std::string small = test::MakeH264(folder, "small", 64, 64, 3);
    const std::string full = test::MakeH264(folder, "full", 8192, 8192, 1, "color", "yuv444p");
    ASSERT_FALSE(small.empty() || full.empty()) << "ffmpeg with libx264 is missing";
    std::vector<uint8_t> turning = SoundFolder::Read(small);
    const std::vector<uint8_t> tail = SoundFolder::Read(full);
    turning.insert(turning.end(), tail.begin(), tail.end());
    AddPlay(AddMedia(turning), true);
    CSceneThread player(window, list);
    ASSERT_TRUE(player.Start());
    ASSERT_TRUE(player.WaitFinished(30000));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_NE(notifier.messages[0].find(kMediaCannotPlayMessage), std::string::npos) << notifier.messages[0];
    EXPECT_NE(notifier.messages[0].find("MiB at once"), std::string::npos) << notifier.messages[0];
    ExpectSceneAloneAndNoFile();
}

// A play that the player's stop ends while the video opens has not failed: the scene ends without a word
// (the stopped opening was said to be a video that cannot be played).
TEST_F(VideoPlayTest, AStopWhileAVideoOpensSaysNothing) {
    test::RecordingNotifier notifier;
    CMedia* media = AddMedia(SoundFolder::Read(avi));
    CSceneThread player(window, list);
    player.stop_event().Set();
    for (bool wait : {true, false})
        EXPECT_FALSE(media->PlayInScene(wait, false, player, Rect::FromSize(kAt.x, kAt.y, 0, 0), -1));
    EXPECT_TRUE(notifier.messages.empty()) << notifier.messages[0];
    player.media().StopVideo();
    EXPECT_EQ(TempFilesLeft(), 0u);
}

// Bytes that are no video play nothing, waited or not, and the scene goes on.
TEST_F(VideoPlayTest, BadFilesPlayNothing) {
    std::vector<uint8_t> cut = SoundFolder::Read(avi);
    cut.resize(200);
    for (bool wait : {true, false}) {
        AddPlay(AddMedia({'n', 'o', ' ', 'v', 'i', 'd', 'e', 'o'}), wait);
        AddPlay(AddMedia(cut), wait);
        AddPlay(AddMedia({}), wait);
    }
    CSceneThread player(window, list);
    ASSERT_TRUE(player.Start());
    ASSERT_TRUE(player.WaitFinished(10000));
    EXPECT_TRUE(window.shown().empty());
    ExpectSceneAloneAndNoFile();
}

// The video's sound reaches the output; the mute flag keeps it out. The window's file goes with it.
TEST(VideoSoundTest, SoundPlaysUnlessMuted) {
    const auto sounding_samples = [](const std::string& file) {
        const std::vector<uint8_t> pcm = test::ReadAll(file);
        size_t sounding = 0;
        for (size_t i = 0; i + 1 < pcm.size(); i += 2) sounding += pcm[i] != 0 || pcm[i + 1] != 0;
        return sounding;
    };
    // A second of a sine tone in 16-bit stereo: nearly every sample sounds.
    constexpr size_t kMostOfTheTone = 44100 * 2 * 8 / 10;
    SoundFolder folder;
    const std::string avi = test::MakeAvi(folder, test::kMpeg4Pcm);
    ASSERT_FALSE(avi.empty()) << "ffmpeg is missing";
    for (uint8_t mute : {0, 1}) {
        SCOPED_TRACE(int(mute));
        const std::string device_file = folder.File("out" + std::to_string(mute) + ".raw");
        const std::string copy = folder.File("copy.avi");
        std::filesystem::copy_file(avi, copy);
        {
            test::AudioEnv audio("disk", device_file);
            SoundOutput output;
            SurfaceWindow window(80, 60);
            CMciMediaWnd video(&output, nullptr);
            video.mute = mute;
            video.CreateAndPlay(-1, 0, 0, window, copy);
            EXPECT_EQ(video.video_width, 64);
            EXPECT_EQ(video.video_height, 48);
            // The last picture stays until the window closes; then the scene shows alone.
            EXPECT_FALSE(test::HoldsAt(window.ComposedSnapshot(), window.Snapshot(), 0, 0));
            // The output runs on its own clock, which a loaded machine can hold back behind the video's:
            // the sound is waited for before the close drops what is still queued.
            if (mute)
                EXPECT_TRUE(test::WaitForOutputToMoveOn(device_file));
            else
                EXPECT_TRUE(test::WaitUntil([&] { return sounding_samples(device_file) > kMostOfTheTone; },
                                            std::chrono::seconds(20), std::chrono::milliseconds(20)));
            video.StopAndClose();
            EXPECT_TRUE(test::HoldsAt(window.ComposedSnapshot(), window.Snapshot(), 0, 0));
            EXPECT_FALSE(std::filesystem::exists(copy));
        }
        const size_t sounding = sounding_samples(device_file);
        if (mute)
            EXPECT_EQ(sounding, 0u);
        else
            EXPECT_GT(sounding, kMostOfTheTone);
    }
}

// The Safe calls act only on a window that exists: without one each refuses; with one they open the file,
// play it at the place given, stop and close it.
TEST_F(VideoPlayTest, PlayerWindowSafeCallsNeedTheWindow) {
    CPlayerWnd player(nullptr);
    EXPECT_FALSE(player.SafeOpen(avi));
    EXPECT_FALSE(player.SafePlay(false, kAt.x, kAt.y));
    EXPECT_FALSE(player.SafeStop());
    EXPECT_FALSE(player.SafeClose());

    ASSERT_TRUE(player.Create(window));
    EXPECT_FALSE(player.SafePlay(false, kAt.x, kAt.y));  // nothing open yet
    ASSERT_TRUE(player.SafeOpen(avi));
    ASSERT_TRUE(player.SafePlay(false, kAt.x, kAt.y));
    // The window keeps only pictures drawn exactly at kAt.
    EXPECT_TRUE(window.WaitShown(2, seconds(20)));
    EXPECT_TRUE(player.SafeStop());
    EXPECT_TRUE(player.SafeClose());
    EXPECT_FALSE(player.is_open());
    EXPECT_FALSE(player.SafeClose());
}

// A file that does not open keeps its reason and plays nothing.
TEST(VideoWindowTest, FailedOpenKeepsTheError) {
    SoundFolder folder;
    SurfaceWindow window(20, 20);
    CMciMediaWnd video(nullptr, nullptr);
    video.CreateAndPlay(-1, 0, 0, window, folder.File("missing.avi"));
    EXPECT_FALSE(video.last_error.empty());
    EXPECT_EQ(video.video_width, 0);
    video.SetError("");
    EXPECT_EQ(video.last_error, "Error code not known.");
}

}  // namespace
}  // namespace skenvara
