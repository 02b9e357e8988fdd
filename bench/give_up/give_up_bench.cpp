// How long the player takes to give up work that it is told to stop, and how much memory the work took, for
// pictures and videos whose headers claim far more than their files hold, and for a real video of the
// largest size. Each case plays in a child process of its own (so that its peak memory is its own) on a
// 1920 x 1080 window: the player starts, is left to work for SETTLE milliseconds, and is then killed; the
// time that Kill takes is the time to give up. A case that ended before the kill says so.
//
//   give_up_bench [SETTLE_MS]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_environment.h"
#include "engine/base/engine_services.h"
#include "engine/base/notifier.h"
#include "engine/commands/media.h"
#include "engine/painting/back_buffer_window.h"
#include "engine/player/scene_thread.h"
#include "test_images.h"
#include "tests/support/h264_size_patch.h"
#include "tests/support/picture_scene.h"
#include "tests/support/video_fixtures.h"

namespace {

using namespace skenvara;
using Clock = std::chrono::steady_clock;
using test::SoundFolder;

class QuietNotifier : public Notifier {
public:
    int MessageBox(std::string_view text, MessageIcon, MessageButtons) override {
        ++messages;
        last = text;
        return IDOK;
    }
    int messages = 0;
    std::string last;

private:
    ScopedEngineServices installed_{EngineServicesInForce().With(this)};
};

std::string PeakMemory() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return line.substr(line.find_first_not_of(" \t", 6));
    return "?";
}

void AddPicture(CCommandList& list, const std::vector<uint8_t>& bytes, bool full_screen) {
    // Checked as a screen saver checks its scene when it loads it.
    test::AppendShownPicture(list, bytes, full_screen)->Check();
}

void AddWaitedVideo(CCommandList& list, const std::vector<uint8_t>& bytes) {
    auto media = std::make_unique<CMedia>();
    media->kind = kMediaAvi;
    media->data.assign(bytes.begin(), bytes.end());
    CMedia* target = static_cast<CMedia*>(list.Append(std::move(media)));
    auto play = std::make_unique<CPlay>();
    play->SetTarget(target);
    target->AddDependent(play.get());
    play->param.wait.wait = 1;
    play->param.wait.count = 1;
    list.Append(std::move(play));
    list.Number();
}

// Runs in the child: plays, kills after `settle_ms`, prints one line.
int PlayAndKill(const char* name, const std::function<void(CCommandList&)>& build, int settle_ms) {
    BenchEnvironment env;
    QuietNotifier notifier;
    CCommandList list;
    build(list);
    SurfaceWindow window(1920, 1080);
    CSceneThread player(window, list);
    player.Start();
    const bool ended_early = player.WaitFinished(settle_ms);
    const auto start = Clock::now();
    player.Kill();
    const double kill_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("%-52s kill %8.1f ms%s, peak memory %s, %d message(s) %s\n", name, kill_ms,
                ended_early ? " (had ended)" : "", PeakMemory().c_str(), notifier.messages,
                notifier.last.c_str());
    std::fflush(stdout);  // the child ends with _exit
    return 0;
}

void RunCase(const char* name, const std::function<void(CCommandList&)>& build, int settle_ms) {
    std::fflush(stdout);  // or the child prints the parent's buffered lines again
    const pid_t child = fork();
    if (child == 0) _exit(PlayAndKill(name, build, settle_ms));
    int status = 0;
    waitpid(child, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const int settle_ms = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    SoundFolder folder;
    const std::vector<uint8_t> jpeg = test::MakeJpegClaiming(test::Gradient24(16, 16), 16384, 16384);
    const std::vector<uint8_t> progressive =
        test::MakeJpegClaiming(test::Gradient24(16, 16), 8192, 8192, /*progressive=*/true);
    const std::string small = test::MakeH264(folder, "small", 64, 64, 3);
    std::printf("making an 8192 x 8192 video (this takes a while)...\n");
    std::fflush(stdout);
    const std::string large = test::MakeH264(folder, "large", 8192, 8192, 3);
    // 4:4:4, in 8 and in 10 bits a sample: a decoded picture of 192 and of 384 MiB.
    const std::string full = test::MakeH264(folder, "full", 8192, 8192, 3, "color", "yuv444p");
    const std::string deep = test::MakeH264(folder, "deep", 8192, 8192, 3, "color", "yuv444p10le");
    if (small.empty() || large.empty() || full.empty() || deep.empty()) {
        std::fprintf(stderr, "give_up_bench: ffmpeg with libx264 is needed\n");
        return 1;
    }
    const std::vector<uint8_t> claiming_video = test::PatchH264Size(SoundFolder::Read(small), 16000, 16000);
    const std::vector<uint8_t> large_video = SoundFolder::Read(large);
    std::printf("settle %d ms; 1920 x 1080 window\n", settle_ms);

    RunCase(
        "JPEG 16x16 claiming 16384x16384, own size", [&](CCommandList& l) { AddPicture(l, jpeg, false); },
        settle_ms);
    RunCase(
        "JPEG 16x16 claiming 16384x16384, full screen", [&](CCommandList& l) { AddPicture(l, jpeg, true); },
        settle_ms);
    RunCase(
        "progressive JPEG claiming 8192x8192, full screen",
        [&](CCommandList& l) { AddPicture(l, progressive, true); }, settle_ms);
    RunCase(
        "H.264 whose SPS claims 16000x16000, waited play",
        [&](CCommandList& l) { AddWaitedVideo(l, claiming_video); }, settle_ms);
    RunCase(
        "H.264 of 8192x8192, waited play", [&](CCommandList& l) { AddWaitedVideo(l, large_video); },
        settle_ms);
    const std::vector<uint8_t> full_video = SoundFolder::Read(full), deep_video = SoundFolder::Read(deep);
    RunCase(
        "H.264 4:4:4 of 8192x8192, waited play", [&](CCommandList& l) { AddWaitedVideo(l, full_video); },
        settle_ms);
    RunCase(
        "H.264 4:4:4 10-bit of 8192x8192, waited play",
        [&](CCommandList& l) { AddWaitedVideo(l, deep_video); }, settle_ms);
    return 0;
}
