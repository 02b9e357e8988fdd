// A transition effect as the user sees it in a made screen saver: the saver runs full screen on the
// caller's X server (1920 x 1080 for the figures), shows a 1920 x 1080 picture with the effect at the
// default (fastest) speed over a black screen, and the time from the first changed pixel on its window to
// the last is taken from outside, with the X DAMAGE extension (each present of the saver reaches the
// server as drawing on its window). Against it, in this process and alternating round by round, the
// engine alone runs the same effect on a bare surface of the same size.
//
//   effect_run_bench --display :N [--runtime PROGRAM] [--rounds 3] [ID ...]     (default ids: 77 43 81)
//   bench/saver/effect_run_bench.sh [BUILD_DIR] [ROUNDS] [ID ...]    starts its own Xvfb at 1920x1080x24
//
// Goal: every effect within 1.5x of the engine alone.
#include <poll.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/paired.h"
#include "bench/saver/x_damage.h"
#include "engine/base/environment.h"
#include "engine/commands/image_text.h"
#include "engine/commands/object_commands.h"
#include "engine/commands/simple_commands.h"
#include "engine/painting/effect_names.h"
#include "engine/painting/transition_painter.h"
#include "engine/scene/command_registry.h"
#include "engine/scene/scene_archive.h"
#include "tests/runtime/app/saver_process.h"
#include "tools/scene/sample_scene.h"

namespace {

using namespace skenvara;
using namespace skenvara::test;
using namespace skenvara::bench;
using std::chrono::milliseconds;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The black screen stays this long before the picture comes; the effect's first change is the first
// drawing on the window after at least kQuiet without any.
constexpr int kWaitMs = 4000;
constexpr auto kQuiet = milliseconds(1500);
// No drawing for this long after the effect's last: it is over.
constexpr auto kOver = milliseconds(2500);

// Cls black, a wait, then the picture at (0, 0) with the effect at the default speed.
void WriteEffectProject(const std::string& path, int effect) {
    CCommandRegistry registry;
    CCommandList& list = registry.GetCommandList();
    auto cls = std::make_unique<CCls>();
    cls->param.colour = 0x000000;
    list.Append(std::move(cls));
    auto wait = std::make_unique<CWait>();
    wait->param.milliseconds = kWaitMs;
    list.Append(std::move(wait));
    auto image = std::make_unique<CImageText>();
    const std::vector<uint8_t> bmp = MakeSampleBmp(kWidth, kHeight);
    image->image.assign(bmp.begin(), bmp.end());
    image->display_name = "picture.bmp";
    CImageText* target = image.get();
    list.Append(std::move(image));
    auto show = std::make_unique<CShow>();
    CDisplayParam& d = show->param.display;
    d.start_x_mode = d.start_y_mode = d.end_x_mode = d.end_y_mode = kPosAbsolute;
    d.start_x = d.start_y = d.end_x = d.end_y = 0;
    d.effect = effect;
    d.effect_speed = 100;  // the default: the fastest
    show->SetTarget(target);
    target->AddDependent(show.get());
    list.Append(std::move(show));
    list.Number();
    SaveSceneToFile(path, list);
}

// Seconds from the first changed pixel of the effect to its last, or nullopt when the run could not be
// read (the window came too late to see the quiet before the effect, or never).
std::optional<double> RunSaver(xcb_connection_t* c, uint8_t first_event, const std::string& scr,
                               const std::vector<std::string>& env) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const pid_t pid = Spawn({scr, "/s"}, env);
    xcb_window_t window = 0;
    const auto began = Clock::now();
    while (!window && Clock::now() - began < std::chrono::seconds(20)) {
        window = FindWindow(c, screen->root, kWidth, kHeight);
        if (!window) std::this_thread::sleep_for(milliseconds(5));
    }
    std::optional<double> result;
    if (window) {
        const uint32_t damage = CreateDamage(c, window, kReportRawRectangles);
        xcb_flush(c);
        auto last = Clock::now();  // of any drawing; first the damage object's making
        std::optional<Clock::time_point> first_change, last_change;
        const auto end = Clock::now() + std::chrono::seconds(120);
        while (Clock::now() < end && !xcb_connection_has_error(c)) {
            if (last_change && Clock::now() - *last_change >= kOver) {
                result = std::chrono::duration<double>(*last_change - *first_change).count();
                break;
            }
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&p, 1, 50);
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                const bool ours = (e->response_type & 0x7F) == first_event &&
                                  reinterpret_cast<const DamageNotify*>(e)->damage == damage;
                std::free(e);
                if (!ours) continue;
                const auto now = Clock::now();
                if (!first_change && now - last >= kQuiet) first_change = now;
                if (first_change) last_change = now;
                last = now;
            }
        }
    }
    KillAndReap(pid);
    return result;
}

Surface Picture(uint32_t seed) {
    Surface s(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            s.at(x, y) = kOpaque | ((seed * 2654435761u + static_cast<uint32_t>(x * 31 + y * 17)) & 0xFFFFFF);
    return s;
}

class NoPauses : public EffectPacer {
public:
    void Delay(uint32_t, uint32_t) override {}
    bool StopRequested() const override { return false; }
    void SleepMs(int ms) override { std::this_thread::sleep_for(milliseconds(std::max(ms, 0))); }
    uint32_t TickCount() const override {
        return static_cast<uint32_t>(
            std::chrono::duration_cast<milliseconds>(Clock::now().time_since_epoch()).count());
    }
};

// The engine alone: the whole run of the effect over a black screen on a bare surface.
double RunEngine(int effect, Surface& bitmap) {
    Surface window(kWidth, kHeight, kBlackPixel);
    Surface work(kWidth, kHeight);
    DeviceContext window_dc(&window), work_dc(&work), image_dc(&bitmap);
    const Rect rect{0, 0, kWidth, kHeight};
    NoPauses pacer;
    const auto start = Clock::now();
    CTransitionPainter painter(effect, Size{kWidth, kHeight});
    painter.SetImage(&rect, ColorRef{0xFFFFFF}, kSrcCopy);
    painter.SetDCs(&work_dc, &image_dc);
    if (effect == kEffectFadeFromBlack || effect == kEffectFadeToBlack) painter.SetBitmap(&bitmap);
    Point position{0, 0};
    painter.RunTransition(window_dc, &pacer, &position, kMaxEffectSpeed, 0, 0);
    return SecondsSince(start);
}

int Usage() {
    std::fprintf(
        stderr,
        "usage: effect_run_bench --display :N [--runtime PROGRAM] [--rounds N] [ID ...] (ids 4..87)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string display, runtime = SKENVARA_RUNTIME_PROGRAM;
    int rounds = 3;
    std::vector<int> ids;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--display" && i + 1 < argc)
            display = argv[++i];
        else if (arg == "--runtime" && i + 1 < argc)
            runtime = argv[++i];
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (!arg.empty() && arg[0] != '-')
            ids.push_back(std::atoi(arg.c_str()));
        else
            return Usage();
    }
    if (ids.empty()) ids = {77, 43, 81};
    if (display.empty() || rounds < 1 ||
        std::any_of(ids.begin(), ids.end(), [](int id) { return id < 4 || id > kEffectLast; }))
        return Usage();

    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    uint8_t first_event = 0;
    if (xcb_connection_has_error(c) || !InitDamage(c, &first_event)) {
        std::fprintf(stderr, "effect_run_bench: cannot open display %s with the DAMAGE extension\n",
                     display.c_str());
        return 1;
    }
    DefaultSystemEnvironment().SetScreenSize({kWidth, kHeight}, {kWidth, kHeight});
    Surface bitmap = Picture(2);
    // One home for every run: the machine is calibrated by the first saver only.
    ScratchDir dir;
    const std::vector<std::string> env = SaverEnvironment(display, dir.path());
    for (const int id : ids) {
        const std::string project = dir.path() + "/effect" + std::to_string(id) + ".vdq";
        WriteEffectProject(project, id);
        const std::string scr = MakeSaver(runtime, project, dir.path(), "Effect" + std::to_string(id));
        if (scr.empty()) {
            std::fprintf(stderr, "effect_run_bench: cannot make a screen saver from %s\n", runtime.c_str());
            return 1;
        }
        int misses = 0;
        const Paired p = RunPaired(
            rounds, RatioKind::Time,
            [&] {
                for (;;) {
                    if (const std::optional<double> s = RunSaver(c, first_event, scr, env)) return *s;
                    if (++misses > 3) {
                        std::fprintf(stderr, "effect_run_bench: the saver's effect %d could not be seen\n",
                                     id);
                        std::exit(1);
                    }
                }
            },
            [&] { return RunEngine(id, bitmap); });
        PrintPaired("saver at 1920x1080, effect " + std::to_string(id) + " " + GetEffectName(id) +
                        ", first to last changed pixel",
                    "the engine alone", p, "<= 1.5");
    }
    xcb_disconnect(c);
    return 0;
}
