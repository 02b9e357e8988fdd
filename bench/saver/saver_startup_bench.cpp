// Time from the exec of a screen saver file with "/s" to its first frame on the caller's X server at
// 1920 x 1080, against the exec of a Qt 6 Widgets hello-world window (hello_window) to its colour on the
// same server, alternating run by run; and the peak resident memory of each, once its memory has settled
// after the first frame, each saver run against the hello world's of its round. The machine calibration is
// done once before timing, as on every start but the first. Scenes: one Cls, and the sample project
// (which shows a web page later on).
//
//   saver_startup_bench [--display :N] [--runs 10]      (without --display, the one in DISPLAY)
//   bench/saver/startup_bench.sh [BUILD_DIR] [RUNS]     starts its own Xvfb at 1920x1080 and runs this
//
// Goals: the first frame within 1.5x of the hello world's, any scene; the memory of a saver that has
// shown no page within 2x of the hello world's.
// SKENVARA_BENCH_RUNTIME names another runtime program to time (an older build, for a before-and-after
// figure).
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "bench/paired.h"
#include "engine/scene/command_registry.h"
#include "engine/scene/scene_archive.h"
#include "tests/runtime/app/saver_process.h"
#include "tools/scene/sample_scene.h"

#include <X11/Xlib.h>

namespace {

using namespace skenvara;
using namespace skenvara::test;

struct Run {
    double seconds = -1;  // -1: the colour never came
    long peak_kib = 0;
};

// The resident memory of `pid` in KiB (VmRSS), or -1 once it is gone.
long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Waits until the memory of `pid` has not grown for half a second (at most 10 s): what a program takes
// just after its first frame (a saver's image shared with the X server, made on a thread of its own)
// counts as much as what it took before.
void WaitForMemoryToSettle(pid_t pid) {
    const auto start = bench::Clock::now();
    long most = ResidentKiB(pid);
    auto grew = start;
    while (most >= 0 && bench::SecondsSince(grew) < 0.5 && bench::SecondsSince(start) < 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const long now = ResidentKiB(pid);
        if (now > most) {
            most = now;
            grew = bench::Clock::now();
        }
        if (now < 0) break;
    }
}

// Exec of `argv`, then wait for `rgb` at (4, 4) of the root window; the program ends once its memory
// settled.
Run RunOnce(Display* d, const std::vector<std::string>& argv, const std::vector<std::string>& env,
            uint32_t rgb) {
    // Clear the screen so that a frame of the previous run does not count.
    XSetWindowBackground(d, DefaultRootWindow(d), 0);
    XClearWindow(d, DefaultRootWindow(d));
    XSync(d, False);
    Run run;
    const auto start = bench::Clock::now();
    const pid_t pid = Spawn(argv, env);
    while (bench::SecondsSince(start) < 20) {
        if (ScreenPixel(d, DefaultRootWindow(d), 4, 4) == rgb) {
            run.seconds = bench::SecondsSince(start);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    WaitForMemoryToSettle(pid);
    ::kill(pid, SIGTERM);
    int status;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    run.peak_kib = usage.ru_maxrss;
    return run;
}

std::string MakeScr(const std::string& folder, bool sample) {
    const std::string project = folder + (sample ? "/sample.vdq" : "/cls.vdq");
    if (sample) {
        CCommandRegistry registry;
        BuildSampleScene(registry.GetCommandList());
        SaveSceneToFile(project, registry.GetCommandList());
    } else {
        WriteClsProject(project, 0x00C08020);
    }
    const char* other = std::getenv("SKENVARA_BENCH_RUNTIME");
    return MakeSaver(other && *other ? other : SKENVARA_RUNTIME_PROGRAM, project, folder,
                     sample ? "Sample" : "Cls");
}

int Usage() {
    std::fprintf(stderr, "saver_startup_bench: usage: saver_startup_bench [--display :N] [--runs N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* env_display = std::getenv("DISPLAY");
    std::string display = env_display ? env_display : "";
    int runs = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--display")
            display = argv[i + 1];
        else if (key == "--runs")
            runs = std::atoi(argv[i + 1]);
        else
            return Usage();
    }
    if (display.empty() || runs < 1 || argc % 2 == 0) return Usage();
    Display* d = XOpenDisplay(display.c_str());
    if (!d) {
        std::fprintf(stderr, "saver_startup_bench: cannot open display %s\n", display.c_str());
        return 1;
    }
    ScratchDir dir("skenvara-startup-bench");
    std::vector<std::string> env = SaverEnvironment(display, dir.path());
    // As root the web engine refuses to start with its sandbox, and the sample scene would be timed without
    // its page; the tests run it without the sandbox there, and so does this.
    if (::geteuid() == 0) env.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
    const std::vector<std::string> hello = {SKENVARA_HELLO_WINDOW, "102030"};
    for (const bool sample : {false, true}) {
        const std::string scr = MakeScr(dir.path(), sample);
        const uint32_t rgb = sample ? 0x000040 : 0x2080C0;
        RunOnce(d, {scr, "/s"}, env, rgb);  // calibrates the machine once
        RunOnce(d, hello, env, 0x102030);   // and brings the hello world's libraries into the page cache
        bench::Paired memory;
        bool failed = false;
        const bench::Paired p = bench::RunPaired(
            runs, bench::RatioKind::Time,
            [&] {
                const Run r = RunOnce(d, {scr, "/s"}, env, rgb);
                failed |= r.seconds < 0;
                memory.ours.push_back(static_cast<double>(r.peak_kib));
                return r.seconds;
            },
            [&] {
                const Run r = RunOnce(d, hello, env, 0x102030);
                failed |= r.seconds < 0;
                memory.peer.push_back(static_cast<double>(r.peak_kib));
                return r.seconds;
            });
        // Each saver run against the hello world's of its own round.
        for (size_t i = 0; i < memory.ours.size(); ++i)
            memory.ratios.push_back(memory.ours[i] / memory.peer[i]);
        if (failed) std::printf("(a first frame did not appear within 20 s in some runs)\n");
        const std::string scene = sample ? "the sample scene" : "a one-Cls scene";
        bench::PrintPaired("exec to first frame at 1920x1080, " + scene, "Qt 6 hello-world window", p,
                           "<= 1.5");
        bench::PrintPaired("peak resident memory once settled after the first frame, " + scene,
                           "Qt 6 hello-world window", memory, sample ? "<= 2, until a page shows" : "<= 2",
                           bench::FormatKiB);
    }
    XCloseDisplay(d);
    return 0;
}
