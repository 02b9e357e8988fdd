// Cost of one frame of the fades at 1920 x 1080, two ways in each round, in a rotating order:
// - on a bare surface (the engine alone) against a memcpy of the frame into the same window: the timed
//   fades (4, 65) scale the whole item once a frame, the background fade (66) steps it once a frame. The
//   yardstick copies the frame as many times as the fade draws it, in one run: a single copy of a third of
//   a millisecond would meet neither the neighbours' interruptions nor the cache they leave that a run of
//   a tenth of a second meets;
// - in a window presented as the screen saver presents its own (bench/presented_window.h), from the first
//   present of a changed pixel to the last, against the bare run.
// The pacer never waits, so every frame is drawn; a frame's time is the whole run (with the final copy or
// fill) over its frames. Both runs go through the painter, as the Image/Text command runs them.
//
//   fade_frame_bench [ROUNDS]      (default 15)
//
// Goals: each fade's frame at or below 1x the memcpy; presented within 1.5x of the bare run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/paired.h"
#include "bench/presented_window.h"
#include "engine/base/environment.h"
#include "engine/painting/transition_painter.h"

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
    Surface image = Surface(kWidth, kHeight);
    Surface work = Surface(kWidth, kHeight);
    Frames() {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                image.at(x, y) = MakePixel(255, static_cast<uint8_t>(x), static_cast<uint8_t>(y));
    }
};

int FrameCount(int id) {
    return id == 66 ? 255 : 256;
}

// The whole fade on `window_dc`, which shows black (so that every run of 66 has its 255 frames to go).
double Fade(Frames& f, DeviceContext& window_dc, int id) {
    DeviceContext work(&f.work), image(&f.image);
    const Rect rect{0, 0, kWidth, kHeight};
    FreePacer pacer;
    const auto start = bench::Clock::now();
    CTransitionPainter painter(id, Size{kWidth, kHeight});
    painter.SetImage(&rect, ColorRef{0}, kSrcCopy);
    painter.SetDCs(&work, &image);
    painter.SetBitmap(&f.image);
    Point position{0, 0};
    painter.RunTransition(window_dc, &pacer, &position, kMaxEffectSpeed, 0, 0);
    benchmark::ClobberMemory();
    return bench::SecondsSince(start);
}

double BareFrame(Frames& f, int id) {
    f.window.Fill(MakePixel(0, 0, 0));
    DeviceContext window(&f.window);
    return Fade(f, window, id) / FrameCount(id);
}

// From the end of the first present of the fade to the end of its last, a frame's share.
double PresentedFrame(Frames& f, bench::PresentedWindow& window, int id) {
    DeviceContext dc(&window.BackBuffer(), window.BackBufferGuard());
    dc.FillSolidRect(0, 0, kWidth, kHeight, 0);
    window.WaitPresented();
    window.TakePresentTimes();
    Fade(f, dc, id);
    window.WaitPresented();
    const std::vector<bench::Clock::time_point> times = window.TakePresentTimes();
    if (times.empty()) return 0;
    return std::chrono::duration<double>(times.back() - times.front()).count() / FrameCount(id);
}

double MemcpyFrame(Frames& f, int frames) {
    const auto start = bench::Clock::now();
    for (int i = 0; i < frames; ++i) {
        std::memcpy(f.window.data(), f.image.data(), f.window.stride_bytes() * kHeight);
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
    DefaultSystemEnvironment().SetScreenSize({kWidth, kHeight}, {kWidth, kHeight});
    Frames f;
    bench::PresentedWindow window(kWidth, kHeight);
    for (const int id : {4, 65, 66}) {
        bench::Paired frame, presented;
        for (int round = 0; round < rounds; ++round) {
            double bare = 0, shown = 0, copy = 0;
            bench::RunRotated(
                round, [&] { bare = BareFrame(f, id); }, [&] { shown = PresentedFrame(f, window, id); },
                [&] { copy = MemcpyFrame(f, FrameCount(id)); });
            frame.ours.push_back(bare);
            frame.peer.push_back(copy);
            frame.ratios.push_back(bare / copy);
            presented.ours.push_back(shown);
            presented.peer.push_back(bare);
            presented.ratios.push_back(shown / bare);
        }
        const std::string name = "fade " + std::to_string(id) + ", a frame at 1920x1080";
        bench::PrintPaired(name, "memcpy of the frame", frame, "<= 1");
        bench::PrintPaired(name + " presented (first to last changed pixel)", "on a bare surface", presented,
                           "<= 1.5");
    }
    return 0;
}
