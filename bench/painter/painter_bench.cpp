// Every transition effect on a full-HD item, two ways in each round:
// - a frame on a bare surface (the engine alone) against a memcpy of the item's pixels into the same
//   window, as many memcpys as the effect showed frames (at most 256), so that both see the same machine
//   and memory state for a like time. A frame is the work between two pauses (a run without pauses is one
//   frame);
// - the whole run in a window presented as the screen saver presents its own (the back buffer's guard,
//   its changed region and a presenting thread that copies what changed into an image in memory and on to
//   a screen, at most once a frame of a 60 Hz screen; bench/presented_window.h), from the first present of a
//   changed pixel to the last, against the whole run on the bare surface: what the user sees against
//   what the engine does.
// The three runs of a round go in an order that rotates round by round. One line per effect and way, then a
// summary.
//
//   painter_bench [--speed S] [--frame-ms MS] [ROUNDS] [ID ...]
//       (defaults: speed 1000, a present at most every 16.7 ms, 3 rounds, every id from 4 to 87)
//
// At the default speed 1000 (the fastest, the default of a scene) the pauses last nothing; a lower speed
// pauses for real, (1000 - S) x 10 us a pause, on both sides alike. --frame-ms 0 presents as soon as the
// window is told of a change (as the saver did before it kept to the screen's refresh).
//
// Goals: no effect's frame above 2x the memcpy, the fades (4, 65, 66) at or below 1x; every effect's
// presented run within 1.5x of its bare run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/paired.h"
#include "bench/presented_window.h"
#include "engine/base/environment.h"
#include "engine/painting/effect_names.h"
#include "engine/painting/transition_painter.h"

namespace skenvara {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr size_t kItemBytes = size_t{kWidth} * kHeight * sizeof(Pixel);

Surface Picture(uint32_t seed) {
    Surface s(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            s.at(x, y) =
                kOpaque |
                ((seed * 2654435761u + static_cast<uint32_t>(x) * 31u + static_cast<uint32_t>(y) * 17u) &
                 0xFFFFFF);
    return s;
}

// Never stopped; counts the pauses, which are the frames the effect shows. At speed 1000 nothing waits
// and the clock moves only by the sleeps, so the timed fades compute all their frames. At a lower speed
// the pauses and sleeps last their time against a deadline, so that an overslept pause is taken from the
// next one, as the player's pauses are.
class CountingPacer : public EffectPacer {
public:
    explicit CountingPacer(int speed) : real_(speed < kMaxEffectSpeed) {}

    void Delay(uint32_t speed, uint32_t scale) override {
        ++pauses;
        if (real_ && speed < scale) Wait(std::chrono::microseconds(10 * (scale - speed)));
    }
    bool StopRequested() const override { return false; }
    void SleepMs(int ms) override {
        ++pauses;
        ms = std::max(ms, 0);
        if (real_)
            Wait(std::chrono::milliseconds(ms));
        else
            clock_ += static_cast<uint32_t>(ms);
    }
    uint32_t TickCount() const override {
        if (!real_) return clock_;
        return static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(bench::Clock::now() - start_).count());
    }

    long pauses = 0;

private:
    void Wait(bench::Clock::duration d) {
        deadline_ = std::max(deadline_ + d, bench::Clock::now() - std::chrono::milliseconds(50));
        std::this_thread::sleep_until(deadline_);
    }

    bool real_;
    uint32_t clock_ = 0;
    bench::Clock::time_point start_ = bench::Clock::now();
    bench::Clock::time_point deadline_ = start_;
};

struct Fixture {
    Surface old_picture = Picture(1);
    Surface bitmap = Picture(2);
    Surface window = Picture(1);
    Surface work = Surface(kWidth, kHeight);
};

bool IsFade(int id) {
    return id == kEffectFadeFromBlack || id == kEffectFadeToBlack || id == kEffectFadeFromBackground;
}

// One run of the effect on `window_dc` (already showing the old picture); `frames` receives the frames
// it showed. Seconds of the whole run.
double Run(Fixture& f, DeviceContext& window_dc, int id, int speed, long& frames) {
    const Rect rect{0, 0, kWidth, kHeight};
    DeviceContext work_dc(&f.work), image_dc(&f.bitmap);
    CountingPacer pacer(speed);
    const auto start = bench::Clock::now();
    CTransitionPainter painter(id, Size{kWidth, kHeight});
    painter.SetImage(&rect, ColorRef{0xE0E0E0}, kSrcCopy);
    painter.SetDCs(&work_dc, &image_dc);
    if (id == kEffectFadeFromBlack || id == kEffectFadeToBlack) painter.SetBitmap(&f.bitmap);
    Point position{0, 0};
    painter.RunTransition(window_dc, &pacer, &position, speed, 0, 0);
    benchmark::ClobberMemory();
    frames = std::max(pacer.pauses, 1L);
    return bench::SecondsSince(start);
}

double RunBare(Fixture& f, int id, int speed, long& frames) {
    std::memcpy(f.window.data(), f.old_picture.data(), kItemBytes);
    DeviceContext window_dc(&f.window);
    return Run(f, window_dc, id, speed, frames);
}

// From the first changed pixel on the window's screen to the last: the ends of the first and the last
// present of the run. `presents` receives how many frames the screen showed.
double RunPresented(Fixture& f, bench::PresentedWindow& window, int id, int speed, long& presents) {
    DeviceContext window_dc(&window.BackBuffer(), window.BackBufferGuard());
    window_dc.BitBlt(0, 0, kWidth, kHeight, f.old_picture, 0, 0, kSrcCopy);
    window.WaitPresented();
    window.TakePresentTimes();
    long frames = 0;
    Run(f, window_dc, id, speed, frames);
    window.WaitPresented();
    const std::vector<bench::Clock::time_point> times = window.TakePresentTimes();
    presents = static_cast<long>(times.size());
    return times.empty() ? 0 : std::chrono::duration<double>(times.back() - times.front()).count();
}

// A single copy of a third of a millisecond beside a run of a tenth of a second meets none of the
// neighbours' interruptions the run meets, and gives ratios from 0.2 to 3 on a loaded machine.
constexpr long kMostCopies = 256;

double Memcpy(Fixture& f, long frames) {
    const long copies = std::clamp(frames, 1L, kMostCopies);
    const auto start = bench::Clock::now();
    for (long i = 0; i < copies; ++i) {
        std::memcpy(f.window.data(), f.bitmap.data(), kItemBytes);
        benchmark::ClobberMemory();
    }
    return bench::SecondsSince(start) / static_cast<double>(copies);
}

struct Results {
    bench::Paired frame;      // a frame on the bare surface against memcpy
    bench::Paired presented;  // the presented run against the bare run
    long presents = 0;        // frames the screen showed in the last presented run
};

Results Measure(Fixture& f, bench::PresentedWindow& window, int id, int speed, int rounds) {
    Results r;
    long frames = 1;  // the first round runs the effect first, so the copies follow its count
    for (int round = 0; round < rounds; ++round) {
        double bare = 0, presented = 0, copy = 0;
        bench::RunRotated(
            round, [&] { bare = RunBare(f, id, speed, frames); },
            [&] { presented = RunPresented(f, window, id, speed, r.presents); },
            [&] { copy = Memcpy(f, frames); });
        const double frame = bare / static_cast<double>(frames);
        r.frame.ours.push_back(frame);
        r.frame.peer.push_back(copy);
        r.frame.ratios.push_back(frame / copy);
        r.presented.ours.push_back(presented);
        r.presented.peer.push_back(bare);
        r.presented.ratios.push_back(presented / bare);
    }
    return r;
}

void PrintSlowest(std::vector<std::pair<double, int>> worst) {
    std::sort(worst.rbegin(), worst.rend());
    std::printf("; slowest:");
    for (size_t i = 0; i < std::min<size_t>(6, worst.size()); ++i)
        std::printf(" %d (%.2f)", worst[i].second, worst[i].first);
    std::printf("\n");
}

long CountAtLeast(const std::vector<std::pair<double, int>>& v, double bound) {
    return std::count_if(v.begin(), v.end(), [&](const auto& w) { return w.first >= bound; });
}

int Usage() {
    std::fprintf(stderr,
                 "painter_bench: usage: painter_bench [--speed 100..1000] [--frame-ms MS] [ROUNDS] [ID ...] "
                 "(ids 4..87)\n");
    return 2;
}

}  // namespace
}  // namespace skenvara

int main(int argc, char** argv) {
    using namespace skenvara;
    int speed = kMaxEffectSpeed;
    double frame_ms = 1000.0 / 60;
    int first = 1;
    for (; first + 1 < argc && argv[first][0] == '-'; first += 2) {
        if (std::strcmp(argv[first], "--speed") == 0)
            speed = std::atoi(argv[first + 1]);
        else if (std::strcmp(argv[first], "--frame-ms") == 0)
            frame_ms = std::atof(argv[first + 1]);
        else
            return Usage();
    }
    const int rounds = argc > first ? std::atoi(argv[first]) : 3;
    std::vector<int> ids;
    for (int i = first + 1; i < argc; ++i) ids.push_back(std::atoi(argv[i]));
    if (ids.empty())
        for (int id = kEffectFadeFromBlack; id <= kEffectLast; ++id) ids.push_back(id);
    if (rounds < 1 || speed < kMinEffectSpeed || speed > kMaxEffectSpeed || frame_ms < 0 ||
        std::any_of(ids.begin(), ids.end(), [](int id) { return id < 4 || id > kEffectLast; })) {
        return Usage();
    }
    DefaultSystemEnvironment().SetScreenSize({kWidth, kHeight}, {kWidth, kHeight});
    Fixture f;
    bench::PresentedWindow window(kWidth, kHeight,
                                  std::chrono::microseconds(static_cast<long>(frame_ms * 1000)));
    std::vector<double> frame_medians, presented_medians;
    std::vector<std::pair<double, int>> frame_worst, presented_worst;
    const std::string at_speed = speed == kMaxEffectSpeed ? "" : " at speed " + std::to_string(speed);
    for (const int id : ids) {
        const Results r = Measure(f, window, id, speed, rounds);
        const std::string name = "effect " + std::to_string(id) + " " + GetEffectName(id);
        const double frame = bench::Median(r.frame.ratios);
        const double presented = bench::Median(r.presented.ratios);
        frame_medians.push_back(frame);
        frame_worst.emplace_back(frame, id);
        presented_medians.push_back(presented);
        presented_worst.emplace_back(presented, id);
        bench::PrintPaired(name + ", a frame on a bare surface" + at_speed, "memcpy", r.frame,
                           IsFade(id) ? "<= 1" : "<= 2");
        bench::PrintPaired(name + ", first to last changed pixel presented (" + std::to_string(r.presents) +
                               " frames)" + at_speed,
                           "the run on a bare surface", r.presented, "<= 1.5");
    }
    std::printf(
        "\nall %zu effects, a frame on a bare surface against memcpy: median ratio %.2f, above 2x: %ld",
        ids.size(), bench::Median(frame_medians),
        std::count_if(frame_worst.begin(), frame_worst.end(), [](const auto& w) { return w.first > 2; }));
    PrintSlowest(frame_worst);
    std::printf(
        "all %zu effects, presented against a bare surface%s: median ratio %.2f, "
        "1.5x or more: %ld, 3x or more: %ld, 5x or more: %ld",
        ids.size(), at_speed.c_str(), bench::Median(presented_medians), CountAtLeast(presented_worst, 1.5),
        CountAtLeast(presented_worst, 3), CountAtLeast(presented_worst, 5));
    PrintSlowest(presented_worst);
    return 0;
}
