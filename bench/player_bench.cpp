// Pacing of the scene player: the CPU a scene uses while it sits in a Wait, and how exactly a series of
// calibrated pauses keeps its total length (pauses of 100 us, 1 ms and 10 ms adding up to one second).
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>

#include "engine/commands/simple_commands.h"
#include "engine/painting/back_buffer_window.h"
#include "engine/player/scene_thread.h"

namespace {

using namespace skenvara;

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void BM_CpuDuringWait(benchmark::State& state) {
    const int wait_ms = static_cast<int>(state.range(0));
    double cpu_share = 0;
    for (auto _ : state) {
        CCommandList list;
        auto wait = std::make_unique<CWait>();
        wait->param.milliseconds = wait_ms;
        list.Append(std::move(wait));
        SurfaceWindow window(64, 64);
        CSceneThread player(window, list);
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = CpuSeconds();
        player.Start();
        player.WaitFinished(-1);
        const double cpu = CpuSeconds() - cpu_start;
        const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu_share = cpu / real;
    }
    state.counters["cpu_percent_of_one_core"] = cpu_share * 100;
}
BENCHMARK(BM_CpuDuringWait)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// speed = scale - pause/10us; one second in all.
void BM_DelaySeries(benchmark::State& state) {
    const uint32_t pause_us = static_cast<uint32_t>(state.range(0));
    const uint32_t scale = 100000;
    const uint32_t speed = scale - pause_us / 10;
    const int count = static_cast<int>(1'000'000 / pause_us);
    double error = 0;
    for (auto _ : state) {
        CCommandList list;
        SurfaceWindow window(8, 8);
        CSceneThread player(window, list);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) player.Delay(speed, scale);
        const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        error = (real - 1.0) * 100;
    }
    state.counters["error_percent"] = error;
}
BENCHMARK(BM_DelaySeries)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
