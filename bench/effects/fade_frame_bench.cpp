// Cost of one frame of the fades at 1920 x 1080: the timed fades (4, 65) scale the whole item once a
// frame, the background fade (66) steps it once a frame. The pacer never waits, so every frame is drawn;
// the counter "frame" is the time of one frame, the final copy or fill spread over the frames.
#include <benchmark/benchmark.h>

#include "engine/painting/effects/effect_context.h"
#include "engine/painting/effects/fade_effects.h"

namespace {

using namespace skenvara;

class FreePacer : public EffectPacer {
public:
    void Delay(uint32_t, uint32_t) override {}
    bool StopRequested() const override { return false; }
    void SleepMs(int) override {}
    uint32_t TickCount() const override { return 0; }
};

void BM_FadeFrame(benchmark::State& state) {
    const int id = static_cast<int>(state.range(0));
    constexpr int kWidth = 1920;
    constexpr int kHeight = 1080;
    Surface window_surface(kWidth, kHeight, MakePixel(0, 0, 0));
    Surface work_surface(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            work_surface.at(x, y) = MakePixel(255, static_cast<uint8_t>(x), static_cast<uint8_t>(y));
    }
    DeviceContext window(&window_surface);
    DeviceContext work(&work_surface);
    FreePacer pacer;
    const int frames = id == 66 ? 255 : 256;
    for (auto _ : state) {
        window_surface.Fill(MakePixel(0, 0, 0));  // so that every run of 66 has its 255 frames to go
        EffectContext ctx{id,      window,      work, &work_surface,         kWidth,
                          kHeight, Point{0, 0}, 1000, Size{kWidth, kHeight}, 0,
                          pacer};
        RunFadeEffect(ctx);
        benchmark::DoNotOptimize(window_surface.data());
    }
    state.counters["frame"] = benchmark::Counter(
        frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FadeFrame)->Arg(4)->Arg(65)->Arg(66)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
