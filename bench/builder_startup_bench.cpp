// Start-up of the builder on the caller's X server: from exec of `skenvara sample.vdq` to its main window
// mapped, against the exec of a Qt 6 hello-world window (hello_window) to its window mapped, alternating
// run by run. One start before timing takes over the settings and registers the project type, as a
// user's first start does; the runs that count are the everyday starts after it.
//
//   builder_startup_bench [--display :N] [--runs 15]      (without --display, the one in DISPLAY)
//   bench/builder_startup.sh [BUILD_DIR] [RUNS]           starts its own Xvfb and runs this
//
// Goal: within 3x of the hello world (the builder opens a project and fills its scene list).
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// A top-level window whose name begins with `prefix` is viewable.
bool WindowMapped(Display* d, const std::string& prefix) {
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return false;
    bool found = false;
    for (unsigned int i = 0; i < n && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes a;
        if (XFetchName(d, children[i], &name) && name) {
            found = std::string(name).rfind(prefix, 0) == 0 && XGetWindowAttributes(d, children[i], &a) &&
                    a.map_state == IsViewable;
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

double TimeToWindow(Display* d, const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& prefix) {
    const auto start = bench::Clock::now();
    const pid_t pid = Spawn(argv, env);
    double seconds = -1;
    while (bench::SecondsSince(start) < 30) {
        if (WindowMapped(d, prefix)) {
            seconds = bench::SecondsSince(start);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ::kill(pid, SIGTERM);
    int status;
    ::waitpid(pid, &status, 0);
    XSync(d, False);
    return seconds;
}

// Windows come and go between listing them and asking for their names.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    XSetErrorHandler(IgnoreXError);
    const char* env_display = std::getenv("DISPLAY");
    std::string display = env_display ? env_display : "";
    int runs = 15;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--display")
            display = argv[i + 1];
        else if (key == "--runs")
            runs = std::atoi(argv[i + 1]);
    }
    if (display.empty() || runs < 1 || argc % 2 == 0) {
        std::fprintf(stderr,
                     "builder_startup_bench: usage: builder_startup_bench [--display :N] [--runs N]\n");
        return 2;
    }
    Display* d = XOpenDisplay(display.c_str());
    if (!d) {
        std::fprintf(stderr, "builder_startup_bench: cannot open display %s\n", display.c_str());
        return 1;
    }
    ScratchDir dir("skenvara-builder-startup");
    const std::string project = dir.path() + "/sample.vdq";
    {
        CCommandRegistry registry;
        BuildSampleScene(registry.GetCommandList());
        SaveSceneToFile(project, registry.GetCommandList());
    }
    std::vector<std::string> env = SaverEnvironment(display, dir.path());
    env.push_back("QT_QPA_PLATFORM=xcb");
    const std::vector<std::string> builder = {SKENVARA_BUILDER_PROGRAM, project};
    const std::vector<std::string> hello = {SKENVARA_HELLO_WINDOW, "102030"};
    TimeToWindow(d, builder, env, "sample");
    TimeToWindow(d, hello, env, "hello_window");
    bool failed = false;
    const bench::Paired p = bench::RunPaired(
        runs, bench::RatioKind::Time,
        [&] {
            const double s = TimeToWindow(d, builder, env, "sample");
            failed |= s < 0;
            return s;
        },
        [&] {
            const double s = TimeToWindow(d, hello, env, "hello_window");
            failed |= s < 0;
            return s;
        });
    if (failed) std::printf("(a window did not appear within 30 s in some runs)\n");
    bench::PrintPaired("exec of the builder with the sample project to its main window mapped",
                       "Qt 6 hello-world window", p, "<= 3");
    XCloseDisplay(d);
    return 0;
}
