// The screen saver presenting a Move: a 400x300 picture sliding across a 1920x1080 saver window and back,
// one step of 4 pixels every 10 ms (or as fast as the player draws, with --speed 100000). Run on an X
// server that the caller started (bench/saver/present_bench.sh starts Xvfb); prints, for the measured
// seconds after a warm-up, the frames the saver presented per second and the CPU it used (from
// /proc/PID/stat, all its threads: the player's drawing as well as the presenting), and the part of it
// that the GUI thread, which presents, used (/proc/PID/task/PID/stat).
//
// Presents are counted from outside, with the X DAMAGE extension on the saver's window, so that any build
// of the runtime can be measured: one "non-empty" report per present (the report is acknowledged at once,
// and the rectangles of one present reach the server together, milliseconds before the next present), and
// the pixels of every drawing the server did on the window.
//
//   saver_present_bench --display :N [--runtime PROGRAM] [--seconds 10] [--warmup 3] [--speed 99000]
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/saver/proc_cpu.h"
#include "bench/saver/x_damage.h"
#include "engine/commands/image_text.h"
#include "engine/commands/object_commands.h"
#include "engine/commands/simple_commands.h"
#include "engine/scene/command_registry.h"
#include "engine/scene/scene_archive.h"
#include "tests/runtime/app/saver_process.h"
#include "tools/scene/sample_scene.h"

namespace {

using namespace skenvara;
using namespace skenvara::test;
using namespace skenvara::bench;

// --- the saver ---------------------------------------------------------------------------------------

// user + system time of `pid`, all threads, in seconds; with `gui_only`, of its main thread alone (the GUI
// thread, which presents).
double CpuSeconds(pid_t pid, bool gui_only = false) {
    const std::string p = std::to_string(pid);
    return skenvara::bench::CpuSecondsFromStat(gui_only ? "/proc/" + p + "/task/" + p + "/stat"
                                                        : "/proc/" + p + "/stat");
}

// A 400x300 picture moving from the left edge to the right one and back, for ever, at mid height.
void WriteMoveProject(const std::string& path, int speed) {
    CCommandRegistry registry;
    CCommandList& list = registry.GetCommandList();
    auto image = std::make_unique<CImageText>();
    const std::vector<uint8_t> bmp = MakeSampleBmp(400, 300);
    image->image.assign(bmp.begin(), bmp.end());
    image->display_name = "gradient.bmp";
    CImageText* target = image.get();
    list.Append(std::move(image));
    list.Append(std::make_unique<CRepeat>());
    for (bool back : {false, true}) {
        auto move = std::make_unique<CMove>();
        CDisplayParam& d = move->param.display;
        d.start_x_mode = back ? kPosRightBottom : kPosLeftTop;
        d.end_x_mode = back ? kPosLeftTop : kPosRightBottom;
        d.start_y_mode = d.end_y_mode = kPosCentre;
        d.step_x = 4;
        d.move_speed = speed;
        d.keep_background = 0;
        d.restore_after_hide = 0;
        move->SetTarget(target);
        target->AddDependent(move.get());
        list.Append(std::move(move));
    }
    auto until = std::make_unique<CUntil>();
    until->param.infinite = 1;
    list.Append(std::move(until));
    list.Number();
    SaveSceneToFile(path, list);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: saver_present_bench --display :N [--runtime PROGRAM] [--seconds S] [--warmup S] "
                 "[--speed 0..100000]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string display, runtime = SKENVARA_RUNTIME_PROGRAM;
    double seconds = 10, warmup = 3;
    int speed = 99000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--display")
            display = value;
        else if (key == "--runtime")
            runtime = value;
        else if (key == "--seconds")
            seconds = std::atof(value.c_str());
        else if (key == "--warmup")
            warmup = std::atof(value.c_str());
        else if (key == "--speed")
            speed = std::atoi(value.c_str());
        else
            return Usage();
    }
    if (display.empty() || argc % 2 == 0) return Usage();

    ScratchDir dir;
    const std::string project = dir.path() + "/move.vdq";
    WriteMoveProject(project, speed);
    const std::string scr = MakeSaver(runtime, project, dir.path(), "Move");
    if (scr.empty()) {
        std::fprintf(stderr, "saver_present_bench: cannot make a screen saver from %s\n", runtime.c_str());
        return 1;
    }
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "saver_present_bench: cannot open display %s\n", display.c_str());
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    uint8_t first_event = 0;
    if (!InitDamage(c, &first_event)) {
        std::fprintf(stderr, "saver_present_bench: the X server has no DAMAGE extension\n");
        return 1;
    }

    const pid_t pid = Spawn({scr, "/s"}, SaverEnvironment(display, dir.path()));
    // The first start calibrates the machine for a second; the warm-up covers it and the start-up.
    std::this_thread::sleep_for(std::chrono::duration<double>(warmup));
    const xcb_window_t window =
        FindWindow(c, screen->root, screen->width_in_pixels, screen->height_in_pixels);
    if (!window) {
        std::fprintf(stderr, "saver_present_bench: the saver's window did not appear\n");
        KillAndReap(pid);
        return 1;
    }
    const uint32_t counting = CreateDamage(c, window, kReportNonEmpty);
    const uint32_t raw = CreateDamage(c, window, kReportRawRectangles);
    // A new damage object reports the whole window at once: those reports are no present. They have
    // arrived once a round trip has; then the count starts from an empty region.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) std::free(e);
    SendDamage(c, kDamageSubtract, {counting, 0, 0}, false);
    xcb_flush(c);

    long long presents = 0, pixels = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = CpuSeconds(pid), gui0 = CpuSeconds(pid, true);
    const auto end = t0 + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        ::poll(&p, 1, static_cast<int>(std::max<long long>(1, left.count())));
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7F) == first_event) {
                const auto* n = reinterpret_cast<const DamageNotify*>(e);
                if (n->damage == counting) {
                    ++presents;
                    SendDamage(c, kDamageSubtract, {counting, 0, 0}, false);
                    xcb_flush(c);
                } else if (n->damage == raw) {
                    pixels += static_cast<long long>(n->width) * n->height;
                }
            }
            std::free(e);
        }
        if (xcb_connection_has_error(c)) break;
    }
    const double cpu1 = CpuSeconds(pid), gui1 = CpuSeconds(pid, true);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ::kill(pid, SIGTERM);
    int status = 0;
    if (!WaitFor(pid, 10000, &status)) KillAndReap(pid);
    xcb_disconnect(c);

    const double cpu = cpu1 - cpu0;
    std::printf("saver %s\n", runtime.c_str());
    std::printf("  presents        %lld in %.1f s: %.1f per second\n", presents, elapsed, presents / elapsed);
    std::printf("  pixels/present  %.0f\n", presents ? double(pixels) / double(presents) : 0.0);
    std::printf("  cpu             %.2f s: %.1f %% of one core\n", cpu, 100.0 * cpu / elapsed);
    std::printf("  cpu/present     %.3f ms\n", presents ? 1000.0 * cpu / double(presents) : 0.0);
    std::printf("  gui/present     %.3f ms (the GUI thread's part)\n",
                presents ? 1000.0 * (gui1 - gui0) / double(presents) : 0.0);
    return presents > 0 ? 0 : 1;
}
