// A made screen saver's first frame as its installer leaves it on a bare Debian 12 root (the libraries it
// carries, from its own folder) against the same saver file run on the builder's machine with the
// system's libraries: the same scene on the same Xvfb (inside the root, 1920x1080), started with -root,
// alternating round by round; from the exec to the scene's colour on the screen. Also the installer's
// size and the time its --install takes there. Needs root (chroot, mount) and the portable test's root
// (tests/portable/make_root.sh makes it once).
//
//   portable_startup_bench [--runs 10]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "bench/paired.h"
#include "tests/portable/bare_root.h"
#include "tests/runtime/app/saver_process.h"

#include <X11/Xlib.h>

namespace {

using namespace skenvara;

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}
using namespace skenvara::test;

constexpr uint32_t kColour = 0x2080C0;  // what the scene's one Cls shows

// `start()`, then the seconds until the scene's colour shows at (4, 4) of the root window (-1: never
// within 20 s); the saver is ended after.
double TimeFirstFrame(Display* d, const std::function<pid_t()>& start) {
    // Clear the screen so that a frame of the previous run does not count.
    XSetWindowBackground(d, DefaultRootWindow(d), 0);
    XClearWindow(d, DefaultRootWindow(d));
    XSync(d, False);
    const auto begin = bench::Clock::now();
    const pid_t pid = start();
    double seconds = -1;
    while (pid > 0 && bench::SecondsSince(begin) < 20) {
        if (ScreenPixel(d, DefaultRootWindow(d), 4, 4) == kColour) {
            seconds = bench::SecondsSince(begin);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    if (!WaitFor(pid, 10000, &status)) KillAndReap(pid);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 10;
    if (argc == 3 && std::string(argv[1]) == "--runs") runs = std::atoi(argv[2]);
    if ((argc != 1 && argc != 3) || runs < 1) {
        std::fprintf(stderr, "usage: portable_startup_bench [--runs N]\n");
        return 2;
    }
    BareRoot root;
    std::string why;
    bool unavailable = false;
    if (!root.Start("1920x1080x24", &why, &unavailable)) {
        std::fprintf(stderr, "portable_startup_bench: no bare root: %s\n", why.c_str());
        return 1;
    }
    Display* d = root.display();
    ScratchDir dir("skenvara-portable-bench");
    const std::string project = dir.path() + "/cls.vdq";
    WriteClsProject(project, 0x00C08020);  // 0xBBGGRR of kColour

    const std::string installer = root.MakeInstaller(project, "Bench");
    const std::string scr = MakeSaver(SKENVARA_RUNTIME_PROGRAM, project, dir.path(), "Bench");
    if (installer.empty() || scr.empty()) {
        std::fprintf(stderr, "portable_startup_bench: the saver was not made\n");
        return 1;
    }
    const auto install_start = bench::Clock::now();
    std::string said;
    const int installed = root.AsUser({installer, "--install"}, &said);
    const double install_seconds = bench::SecondsSince(install_start);
    if (installed != 0 && installed != 3) {
        std::fprintf(stderr, "portable_startup_bench: the install failed (%d): %s\n", installed,
                     said.c_str());
        return 1;
    }
    std::printf("Xvfb %s 1920x1080 in the root, load average before: %s\n", root.display_name().c_str(),
                LoadAverage().c_str());
    std::printf("installer of a one-Cls scene: %.1f MB, --install in the root: %s\n",
                std::filesystem::file_size(root.path() + installer) / 1e6,
                bench::FormatSeconds(install_seconds).c_str());

    const std::string installed_saver =
        std::string(BareRoot::kHome) + "/.local/share/skenvara/savers/Bench.scr";
    auto in_root = [&] {
        return root.SpawnAsUser(
            {installed_saver, "-root"},
            {"DISPLAY=" + root.display_name(), "XDG_RUNTIME_DIR=" + std::string(BareRoot::kHome) + "/.run"});
    };
    const std::vector<std::string> env = SaverEnvironment(root.display_name(), dir.path());
    auto on_builder = [&] { return Spawn({scr, "-root"}, env); };
    // Each calibrates the machine once for its user and brings its libraries into the page cache.
    TimeFirstFrame(d, in_root);
    TimeFirstFrame(d, on_builder);
    bool failed = false;
    const bench::Paired p = bench::RunPaired(
        runs, bench::RatioKind::Time,
        [&] {
            const double s = TimeFirstFrame(d, in_root);
            failed |= s < 0;
            return s;
        },
        [&] {
            const double s = TimeFirstFrame(d, on_builder);
            failed |= s < 0;
            return s;
        });
    if (failed) std::printf("(a first frame did not appear within 20 s in some runs)\n");
    bench::PrintPaired("exec to first frame, installed in the bare root",
                       "the same saver on the builder's machine", p, "report");
    std::printf("load average after: %s\n", LoadAverage().c_str());
    return failed ? 1 : 0;
}
