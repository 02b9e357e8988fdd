// Every transition effect on a full-HD item at the fastest speed (no pauses), a frame at a time, against
// a memcpy of the item's pixels into the same window: each round times one whole run of the effect and,
// right beside it, as many memcpys as the effect showed frames (at most 256), so that both see the same
// machine and the same memory state for a like time. A frame is the work between two pauses (a run
// without pauses is one frame). One line per effect, then a summary.
//
//   painter_bench [ROUNDS] [ID ...]      (defaults: 3 rounds, every id from 4 to 87)
//
// Goal: no effect's frame above 2x the memcpy, the fades (4, 65, 66) at or below 1x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/paired.h"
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

// No pauses and no stop; counts the pauses, which are the frames the effect shows. The clock moves only
// by the sleeps, so the timed fades compute all their frames.
class CountingPacer : public EffectPacer {
public:
    void Delay(uint32_t, uint32_t) override { ++pauses; }
    bool StopRequested() const override { return false; }
    void SleepMs(int ms) override {
        ++pauses;
        clock += static_cast<uint32_t>(ms > 0 ? ms : 0);
    }
    uint32_t TickCount() const override { return clock; }

    long pauses = 0;
    uint32_t clock = 0;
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

// One run of the effect: seconds per frame; `frames` receives the frames it showed.
double RunEffect(Fixture& f, int id, long& frames) {
    std::memcpy(f.window.data(), f.old_picture.data(), kItemBytes);
    const Rect rect{0, 0, kWidth, kHeight};
    DeviceContext window_dc(&f.window), work_dc(&f.work), image_dc(&f.bitmap);
    CountingPacer pacer;
    const auto start = bench::Clock::now();
    CTransitionPainter painter(id);
    painter.SetImage(&rect, ColorRef{0xE0E0E0}, kSrcCopy);
    painter.SetDCs(&work_dc, &image_dc);
    if (id == kEffectFadeFromBlack || id == kEffectFadeToBlack) painter.SetBitmap(&f.bitmap);
    Point position{0, 0};
    painter.RunTransition(window_dc, &pacer, &position, kMaxEffectSpeed, 0, 0);
    benchmark::ClobberMemory();
    const double seconds = bench::SecondsSince(start);
    frames = std::max(pacer.pauses, 1L);
    return seconds / static_cast<double>(frames);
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

}  // namespace
}  // namespace skenvara

int main(int argc, char** argv) {
    using namespace skenvara;
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    std::vector<int> ids;
    for (int i = 2; i < argc; ++i) ids.push_back(std::atoi(argv[i]));
    if (ids.empty())
        for (int id = kEffectFadeFromBlack; id <= kEffectLast; ++id) ids.push_back(id);
    if (rounds < 1 ||
        std::any_of(ids.begin(), ids.end(), [](int id) { return id < 4 || id > kEffectLast; })) {
        std::fprintf(stderr, "painter_bench: usage: painter_bench [ROUNDS] [ID ...] (ids 4..87)\n");
        return 2;
    }
    DefaultSystemEnvironment().SetScreenSize({kWidth, kHeight}, {kWidth, kHeight});
    Fixture f;
    std::vector<double> medians;
    std::vector<std::pair<double, int>> worst;
    for (const int id : ids) {
        long frames = 1;  // the first round runs the effect first, so the copies follow its count
        const bench::Paired p = bench::RunPaired(
            rounds, bench::RatioKind::Time, [&] { return RunEffect(f, id, frames); },
            [&] { return Memcpy(f, frames); });
        const double ratio = bench::Median(p.ratios);
        medians.push_back(ratio);
        worst.emplace_back(ratio, id);
        bench::PrintPaired("effect " + std::to_string(id) + " " + GetEffectName(id) + ", a frame", "memcpy",
                           p, IsFade(id) ? "<= 1" : "<= 2");
    }
    std::sort(worst.rbegin(), worst.rend());
    const long above = std::count_if(worst.begin(), worst.end(), [](const auto& w) { return w.first > 2; });
    std::printf("\nall %zu effects, a frame against memcpy: median ratio %.2f, above 2x: %ld; slowest:",
                ids.size(), bench::Median(medians), above);
    for (size_t i = 0; i < std::min<size_t>(6, worst.size()); ++i)
        std::printf(" %d (%.2f)", worst[i].second, worst[i].first);
    std::printf("\n");
    return 0;
}
