// Cost of one frame of the fades at 1920 x 1080 against a memcpy of the frame into the same window,
// interleaved round by round: the timed fades (4, 65) scale the whole item once a frame, the background
// fade (66) steps it once a frame. The pacer never waits, so every frame is drawn; a frame's time is the
// whole run (with the final copy or fill) over its frames. The yardstick copies the frame as many times
// as the fade draws it, in one run: a single copy of a third of a millisecond would meet neither the
// neighbours' interruptions nor the cache they leave that a run of a tenth of a second meets.
//
//   fade_frame_bench [ROUNDS]      (default 15)
//
// Goal: each fade's frame at or below 1x the memcpy.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "bench/paired.h"
#include "engine/painting/effects/effect_context.h"
#include "engine/painting/effects/fade_effects.h"

namespace {

using namespace skenvara;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class FreePacer : public EffectPacer {
public:
    void Delay(uint32_t, uint32_t) override {}
    bool StopRequested() const override { return false; }
    void SleepMs(int) override {}
    uint32_t TickCount() const override { return 0; }
};

struct Frames {
    Surface window = Surface(kWidth, kHeight, MakePixel(0, 0, 0));
    Surface work = Surface(kWidth, kHeight);
    Frames() {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                work.at(x, y) = MakePixel(255, static_cast<uint8_t>(x), static_cast<uint8_t>(y));
    }
};

int FrameCount(int id) {
    return id == 66 ? 255 : 256;
}

double FadeFrame(Frames& f, int id) {
    f.window.Fill(MakePixel(0, 0, 0));  // so that every run of 66 has its 255 frames to go
    DeviceContext window(&f.window);
    DeviceContext work(&f.work);
    FreePacer pacer;
    const auto start = bench::Clock::now();
    EffectContext ctx{id, window, work, &f.work, kWidth, kHeight, Point{0, 0}, 1000, Size{kWidth, kHeight},
                      0,  pacer};
    RunFadeEffect(ctx);
    benchmark::DoNotOptimize(f.window.data());
    return bench::SecondsSince(start) / FrameCount(id);
}

double MemcpyFrame(Frames& f, int frames) {
    const auto start = bench::Clock::now();
    for (int i = 0; i < frames; ++i) {
        std::memcpy(f.window.data(), f.work.data(), f.window.stride_bytes() * kHeight);
        benchmark::ClobberMemory();
    }
    return bench::SecondsSince(start) / frames;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    if (rounds < 1) {
        std::fprintf(stderr, "fade_frame_bench: usage: fade_frame_bench [ROUNDS]\n");
        return 2;
    }
    Frames f;
    for (const int id : {4, 65, 66}) {
        const bench::Paired p = bench::RunPaired(
            rounds, bench::RatioKind::Time, [&] { return FadeFrame(f, id); },
            [&] { return MemcpyFrame(f, FrameCount(id)); });
        bench::PrintPaired("fade " + std::to_string(id) + ", a frame at 1920x1080", "memcpy of the frame", p,
                           "<= 1");
    }
    return 0;
}
