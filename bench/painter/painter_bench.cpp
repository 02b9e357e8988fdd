// Every transition effect on a full-HD item at the fastest speed (no pauses), against one memcpy of the
// item's pixels measured in the same run. After the table a summary gives the median ratio to memcpy,
// the slowest effects and the time per frame of the three fades.
//
// Goals: median within 4x of memcpy, none above 20x; each frame of ids 4, 65 and 66 under 1 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/painting/effect_names.h"
#include "engine/painting/transition_painter.h"
#include "engine/player/environment.h"

namespace skenvara {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr size_t kItemBytes = size_t{kWidth} * kHeight * sizeof(Pixel);

using Clock = std::chrono::steady_clock;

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

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

double MeasureMemcpySeconds() {
    Fixture& f = Shared();
    std::vector<double> runs;
    for (int i = 0; i < 41; ++i) {
        const auto start = Clock::now();
        std::memcpy(f.window.data(), f.bitmap.data(), kItemBytes);
        benchmark::ClobberMemory();
        runs.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

double g_memcpy_seconds = 0;

struct EffectFigures {
    double seconds_per_run = 0;
    double frames = 0;
};
std::map<int, EffectFigures> g_figures;

void BM_MemcpyItem(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        std::memcpy(f.window.data(), f.bitmap.data(), kItemBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kItemBytes));
}

void BM_Effect(benchmark::State& state) {
    const int id = static_cast<int>(state.range(0));
    Fixture& f = Shared();
    const Rect rect{0, 0, kWidth, kHeight};
    double total = 0;
    long pauses = 0;
    for (auto _ : state) {
        std::memcpy(f.window.data(), f.old_picture.data(), kItemBytes);
        DeviceContext window_dc(&f.window), work_dc(&f.work), image_dc(&f.bitmap);
        CountingPacer pacer;
        const auto start = Clock::now();
        CTransitionPainter painter(id);
        painter.SetImage(&rect, ColorRef{0xE0E0E0}, kSrcCopy);
        painter.SetDCs(&work_dc, &image_dc);
        if (id == kEffectFadeFromBlack || id == kEffectFadeToBlack) painter.SetBitmap(&f.bitmap);
        Point position{0, 0};
        painter.RunTransition(window_dc, &pacer, &position, kMaxEffectSpeed, 0, 0);
        benchmark::ClobberMemory();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        pauses += pacer.pauses;
    }
    const auto runs = static_cast<double>(state.iterations());
    EffectFigures& figures = g_figures[id];
    figures.seconds_per_run = total / runs;
    figures.frames = static_cast<double>(pauses) / runs;
    state.counters["x_memcpy"] = figures.seconds_per_run / g_memcpy_seconds;
    state.counters["frames"] = figures.frames;
    if (figures.frames > 0) {
        state.counters["ms_per_frame"] = 1000.0 * figures.seconds_per_run / figures.frames;
        state.counters["frame_x_memcpy"] = figures.seconds_per_run / figures.frames / g_memcpy_seconds;
    }
    state.SetLabel(GetEffectName(id));
}

double Median(std::vector<std::pair<double, int>>& sorted) {
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2].first : (sorted[n / 2 - 1].first + sorted[n / 2].first) / 2;
}

// Ratios to memcpy per whole run and per frame (a run divided by its pauses; a run without pauses is one
// frame), with the slowest ids of each.
void PrintRatios(const char* title, std::vector<std::pair<double, int>> ratios) {
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    const long above =
        std::count_if(ratios.begin(), ratios.end(), [](const auto& r) { return r.first > 20; });
    std::printf("%s: median %.2fx memcpy, above 20x: %ld of %zu; slowest:", title, Median(ratios), above, n);
    for (size_t i = 0; i < std::min<size_t>(8, n); ++i)
        std::printf(" %d (%.1fx)", ratios[n - 1 - i].second, ratios[n - 1 - i].first);
    std::printf("\n");
}

void PrintSummary() {
    if (g_figures.empty()) return;
    std::vector<std::pair<double, int>> per_run, per_frame;
    for (const auto& [id, figures] : g_figures) {
        per_run.emplace_back(figures.seconds_per_run / g_memcpy_seconds, id);
        per_frame.emplace_back(figures.seconds_per_run / std::max(figures.frames, 1.0) / g_memcpy_seconds,
                               id);
    }
    std::printf("\nmemcpy of the %dx%d item: %.3f ms\n", kWidth, kHeight, g_memcpy_seconds * 1000);
    PrintRatios("per run  ", per_run);
    PrintRatios("per frame", per_frame);
    for (int id : {kEffectFadeFromBlack, kEffectFadeToBlack, kEffectFadeFromBackground}) {
        const auto it = g_figures.find(id);
        if (it == g_figures.end()) continue;
        const EffectFigures& figures = it->second;
        if (figures.frames > 0)
            std::printf("id %2d %-24s %6.0f frames, %.3f ms per frame (goal < 1 ms)\n", id, GetEffectName(id),
                        figures.frames, 1000 * figures.seconds_per_run / figures.frames);
        else
            std::printf("id %2d %-24s no frames (drawn at once), %.3f ms\n", id, GetEffectName(id),
                        1000 * figures.seconds_per_run);
    }
}

}  // namespace
}  // namespace skenvara

int main(int argc, char** argv) {
    using namespace skenvara;
    DefaultSystemEnvironment().SetScreenSize({kWidth, kHeight}, {kWidth, kHeight});
    g_memcpy_seconds = MeasureMemcpySeconds();

    benchmark::RegisterBenchmark("BM_MemcpyItem", BM_MemcpyItem)->Unit(benchmark::kMillisecond);
    for (int id = kEffectFadeFromBlack; id <= kEffectLast; ++id)
        benchmark::RegisterBenchmark("BM_Effect", BM_Effect)
            ->Arg(id)
            ->UseManualTime()
            ->MinTime(0.2)
            ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
