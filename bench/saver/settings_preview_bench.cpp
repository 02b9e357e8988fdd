// The settings dialog and the preview of a screen saver on the caller's X server (1920 x 1080):
// - exec of "/c" until the dialog is mapped against exec of "/s" until its first frame, alternating in the
//   same run (the median of 10 pairs' ratios), with a keyring holding the password and with none;
// - the preview ("/p N") over 10 s: its CPU time (goal under 2% of a core) and the name's steps (goal
//   500 +- 10), followed by capturing the top of the name every 20 ms.
// Run it through tests/support/with_keyring.sh for the keyring case; without one only the no-keyring case
// runs.
//   settings_preview_bench [--display :N]      (without --display, the one in DISPLAY)
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bench/paired.h"
#include "bench/saver/proc_cpu.h"
#include "runtime/saver/preview_name.h"
#include "runtime/saver/saver_password.h"
#include "tests/runtime/app/saver_process.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace skenvara;
using namespace skenvara::test;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kCls = 0x2080C0;

bool SettingsDialogMapped(Display* d) {
    Window root_return, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &n)) return false;
    bool found = false;
    for (unsigned int i = 0; i < n && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes a;
        if (XFetchName(d, children[i], &name) && name) {
            found = std::string(name) == "Settings" && XGetWindowAttributes(d, children[i], &a) &&
                    a.map_state == IsViewable;
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

// Seconds from exec to the dialog (settings) or the scene's colour (run); -1 on a time-out.
double TimeToScreen(Display* d, const std::string& scr, bool settings, const std::vector<std::string>& env) {
    XSetWindowBackground(d, DefaultRootWindow(d), 0);
    XClearWindow(d, DefaultRootWindow(d));
    XSync(d, False);
    const auto start = Clock::now();
    const pid_t pid = Spawn({scr, settings ? "/c" : "/s"}, env);
    double seconds = -1;
    while (Clock::now() - start < std::chrono::seconds(20)) {
        if (settings ? SettingsDialogMapped(d) : ScreenPixel(d, DefaultRootWindow(d), 4, 4) == kCls) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ::kill(pid, SIGTERM);
    int status;
    ::waitpid(pid, &status, 0);
    return seconds;
}

void CompareStarts(Display* d, const std::string& scr, const std::vector<std::string>& env,
                   const std::string& what) {
    TimeToScreen(d, scr, false, env);  // calibrates the machine once
    const bench::Paired p = bench::RunPaired(
        10, bench::RatioKind::Time, [&] { return TimeToScreen(d, scr, true, env); },
        [&] { return TimeToScreen(d, scr, false, env); });
    bench::PrintPaired("/c to the settings dialog, " + what, "/s to the first frame", p,
                       "<= 1, both < 300 ms");
}

// The highest row right of the logo that shows the name's colour: the top of its first character, a
// fixed distance below the name's position while the name is whole; -1 when no row shows it.
int NameTopRow(Display* d, Window w, int width, int height) {
    XImage* image =
        XGetImage(d, w, kPreviewLogoWidth, 0, width - kPreviewLogoWidth, height, AllPlanes, ZPixmap);
    if (!image) return -1;
    int top = -1;
    for (int y = 0; y < height && top < 0; ++y)
        for (int x = 0; x < width - kPreviewLogoWidth; ++x)
            if ((XGetPixel(image, x, y) & 0xFFFFFF) == 0xDCFFFF) {
                top = y;
                break;
            }
    XDestroyImage(image);
    return top;
}

void MeasurePreview(Display* d, const std::string& scr, const std::vector<std::string>& env) {
    const int width = 320, height = 240;
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, width, height, 0, 0, 0);
    XMapWindow(d, w);
    XSync(d, False);
    const pid_t pid = Spawn({scr, "/p", std::to_string(w)}, env);
    const int name_height = RenderPreviewName("Bench").height();
    const int period = height + name_height;
    int previous = -1;
    while (previous < name_height) {  // the name has come up whole: measuring starts
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        previous = NameTopRow(d, w, width, height);
    }
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    const double cpu_start = bench::CpuSecondsFromStat(stat);
    const auto start = Clock::now();
    long steps = 0;
    auto last = start;
    while (Clock::now() - start < std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int row = NameTopRow(d, w, width, height);
        // Only while the whole name is below the top: then its highest coloured row is its first
        // character's, at a fixed distance from its position.
        if (row < name_height) continue;
        steps += row <= previous ? previous - row : previous - row + period;
        previous = row;
        last = Clock::now();
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = bench::CpuSecondsFromStat(stat) - cpu_start;
    // Steps are counted up to the last sample that saw the whole name: scaled to 10 s from there.
    const double counted = std::chrono::duration<double>(last - start).count();
    std::printf(
        "preview      %.2f%% of a core over %.1f s (goal < 2%%), %.0f steps in 10 s (goal 500 +- 10)\n",
        100 * cpu / elapsed, elapsed, counted > 0 ? steps * 10 / counted : 0.0);
    // Per thread, to see where the time goes.
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        std::printf("             thread %-16s %.2f s in all\n", name.c_str(),
                    bench::CpuSecondsFromStat(task.path() / "stat"));
    }
    XDestroyWindow(d, w);
    XSync(d, False);
    int status;
    ::waitpid(pid, &status, 0);
}

// Windows of the program under test come and go between listing them and asking for their names; Xlib's
// default handler would end the benchmark on the first such BadWindow.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    XSetErrorHandler(IgnoreXError);
    const char* env_display = std::getenv("DISPLAY");
    std::string display = env_display ? env_display : "";
    if (argc == 3 && std::string(argv[1]) == "--display") display = argv[2];
    if (display.empty() || (argc != 1 && argc != 3)) {
        std::fprintf(stderr, "settings_preview_bench: usage: settings_preview_bench [--display :N]\n");
        return 2;
    }
    ScratchDir dir("skenvara-settings-bench");
    Display* d = XOpenDisplay(display.c_str());
    const std::string project = dir.path() + "/cls.vdq";
    WriteClsProject(project, 0x00C08020);
    const std::string scr = MakeSaver(SKENVARA_RUNTIME_PROGRAM, project, dir.path(), "Bench");
    if (!d || scr.empty()) return 1;
    std::filesystem::create_directories(dir.path() + "/config/Velquorin/Screen Saver");
    std::ofstream(dir.path() + "/config/Velquorin/Screen Saver/Bench.ini")
        << "[Settings]\nUseAuth=1\nUsername=u\n";

    std::vector<std::string> env = SaverEnvironment(display, dir.path());
    std::vector<std::string> no_bus = env;
    no_bus.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/skenvara-bus");
    const bool preview_only = std::getenv("BENCH_PREVIEW_ONLY") != nullptr;
    if (!preview_only) CompareStarts(d, scr, no_bus, "no keyring");
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (preview_only) {
    } else if (bus && StoreSecret(SaverPasswordKey("Bench"), "pw") == SecretResult::Ok) {
        std::vector<std::string> keyring = env;
        keyring.push_back(std::string("DBUS_SESSION_BUS_ADDRESS=") + bus);
        CompareStarts(d, scr, keyring, "keyring");
    } else {
        std::printf("keyring: not measured: run through tests/support/with_keyring.sh\n");
    }
    MeasurePreview(d, scr, no_bus);
    XCloseDisplay(d);
    return 0;
}
