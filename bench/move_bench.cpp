// A Move of a 400x300 picture across a 1920x1080 window at the fastest speed: the processor time per
// frame (the millisecond every Move frame waits at the least is not counted), against copying the frame's
// union rectangle (404x300 pixels) once, measured in the same run.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstring>

#include "bench/bench_environment.h"
#include "engine/commands/image_text.h"
#include "engine/commands/object_commands.h"
#include "engine/painting/back_buffer_window.h"
#include "engine/player/scene_thread.h"
#include "tools/scene/sample_scene.h"

namespace {

using namespace skenvara;

void BM_MoveFrame(benchmark::State& state) {
    BenchEnvironment env;
    CCommandList list;
    auto image = std::make_unique<CImageText>();
    const std::vector<uint8_t> bmp = MakeSampleBmp(400, 300);
    image->image.assign(bmp.begin(), bmp.end());
    CImageText* target = image.get();
    list.Append(std::move(image));
    auto move = std::make_unique<CMove>();
    CDisplayParam& d = move->param.display;
    d.start_x_mode = d.start_y_mode = d.end_x_mode = d.end_y_mode = kPosAbsolute;
    d.start_x = 0;
    d.end_x = 1520;
    d.start_y = d.end_y = 390;
    d.step_x = 4;
    d.move_speed = 100000;
    d.restore_after_hide = 0;
    move->SetTarget(target);
    target->AddDependent(move.get());
    list.Append(std::move(move));
    list.Number();
    target->Check();
    const int frames = 1520 / 4 + 1;
    auto cpu_seconds = [] {
        timespec t{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    for (auto _ : state) {
        SurfaceWindow window(1920, 1080);
        CSceneThread player(window, list);
        const double before = cpu_seconds();
        player.Start();
        player.WaitFinished(-1);
        state.SetIterationTime(cpu_seconds() - before);
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations() * frames),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MoveFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

// One copy of the union rectangle of two neighbouring frames, row by row as a blit does it.
void BM_UnionCopy(benchmark::State& state) {
    Surface from(1920, 1080), to(1920, 1080);
    for (auto _ : state) {
        for (int y = 0; y < 300; ++y) std::memcpy(to.row(390 + y) + 100, from.row(390 + y) + 100, 404 * 4);
        benchmark::DoNotOptimize(to.data());
    }
    state.counters["us_per_copy"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnionCopy);

}  // namespace

BENCHMARK_MAIN();
