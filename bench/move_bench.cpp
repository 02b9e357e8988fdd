// A Move of a 400x300 picture across a 1920x1080 window at the fastest speed: the processor time per
// frame (the millisecond every Move frame waits at the least is not counted), against copying the union
// rectangle of two neighbouring frames (404x300 pixels) once, as many times as the Move has frames, the
// two alternating round by round in the same run and both timed by the process's processor clock.
//
//   move_bench [ROUNDS]      (default 9)
//
// Goal: a frame within 1.5x the copy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <time.h>

#include "bench/bench_environment.h"
#include "bench/paired.h"
#include "engine/commands/image_text.h"
#include "engine/commands/object_commands.h"
#include "engine/painting/back_buffer_window.h"
#include "engine/player/scene_thread.h"
#include "tools/scene/sample_scene.h"

namespace {

using namespace skenvara;

constexpr int kFrames = 1520 / 4 + 1;

// Processor seconds of every thread of the process so far.
double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BuildMove(CCommandList& list) {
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
}

// Seconds per frame of one whole play of the Move.
double MoveFrame(CCommandList& list) {
    SurfaceWindow window(1920, 1080);
    const double start = CpuSeconds();
    CSceneThread player(window, list);
    player.Start();
    player.WaitFinished(-1);
    return (CpuSeconds() - start) / kFrames;
}

// Seconds per copy of the union rectangle, row by row as a blit does it.
double UnionCopy(Surface& from, Surface& to) {
    const double start = CpuSeconds();
    for (int i = 0; i < kFrames; ++i) {
        for (int y = 0; y < 300; ++y) std::memcpy(to.row(390 + y) + 100, from.row(390 + y) + 100, 404 * 4);
        benchmark::ClobberMemory();
    }
    return (CpuSeconds() - start) / kFrames;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
    if (rounds < 1) {
        std::fprintf(stderr, "move_bench: usage: move_bench [ROUNDS]\n");
        return 2;
    }
    BenchEnvironment env;
    CCommandList list;
    BuildMove(list);
    Surface from(1920, 1080), to(1920, 1080);
    const bench::Paired p = bench::RunPaired(
        rounds, bench::RatioKind::Time, [&] { return MoveFrame(list); }, [&] { return UnionCopy(from, to); });
    bench::PrintPaired("a frame of a Move of 400x300 on 1920x1080", "one copy of its 404x300 union", p,
                       "<= 1.5");
    return 0;
}
