// Time from the exec of a screen saver file with "/s" to its first frame on an X server (Xvfb, started
// here), and the saver's peak memory. The machine calibration is done once before timing, as on every
// start but the first. SKENVARA_BENCH_RUNTIME names another runtime program to time (an older build, for
// a before-and-after figure).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/scene/command_registry.h"
#include "engine/scene/scene_archive.h"
#include "platform/canvas/colour.h"
#include "tests/runtime_app/saver_process.h"
#include "tools/scene/sample_scene.h"

#include <X11/Xlib.h>

namespace {

using namespace skenvara;
using namespace skenvara::test;

struct Setup {
    ScratchDir dir;
    XvfbServer server{1920, 1080};
    Display* display = nullptr;
    std::vector<std::string> env;
    Setup() {
        display = XOpenDisplay(server.display().c_str());
        env = SaverEnvironment(server.display(), dir.path());
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

// One run: exec, wait for `rgb` at (4, 4), then end the saver; returns seconds to the frame and the peak
// resident size in KiB.
bool RunOnce(const std::string& scr, uint32_t rgb, double* seconds, long* max_rss_kib) {
    Setup& s = Shared();
    // Clear the screen so that a frame of the previous run does not count.
    XSetWindowBackground(s.display, DefaultRootWindow(s.display), 0);
    XClearWindow(s.display, DefaultRootWindow(s.display));
    XSync(s.display, False);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Spawn({scr, "/s"}, s.env);
    bool seen = false;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        if (ScreenPixel(s.display, DefaultRootWindow(s.display), 4, 4) == rgb) {
            seen = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::kill(pid, SIGTERM);
    int status;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    *max_rss_kib = usage.ru_maxrss;
    return seen;
}

std::string MakeScr(bool sample) {
    Setup& s = Shared();
    const std::string project = s.dir.path() + (sample ? "/sample.vdq" : "/cls.vdq");
    if (sample) {
        CCommandRegistry registry;
        BuildSampleScene(registry.GetCommandList());
        SaveSceneToFile(project, registry.GetCommandList());
    } else {
        WriteClsProject(project, 0x00C08020);
    }
    const char* other = std::getenv("SKENVARA_BENCH_RUNTIME");
    return MakeSaver(other && *other ? other : SKENVARA_RUNTIME_PROGRAM, project, s.dir.path(),
                     sample ? "Sample" : "Cls");
}

void BM_FirstFrame(benchmark::State& state) {
    const bool sample = state.range(0) == 1;
    const std::string scr = MakeScr(sample);
    const uint32_t rgb = sample ? 0x000040 : 0x2080C0;
    double seconds;
    long rss = 0, peak = 0;
    RunOnce(scr, rgb, &seconds, &rss);  // calibrates the machine once
    for (auto _ : state) {
        if (!RunOnce(scr, rgb, &seconds, &rss)) {
            state.SkipWithError("the first frame did not appear");
            break;
        }
        state.SetIterationTime(seconds);
        peak = std::max(peak, rss);
    }
    state.counters["peak_rss_MiB"] = double(peak) / 1024.0;
}
BENCHMARK(BM_FirstFrame)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"sample"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
