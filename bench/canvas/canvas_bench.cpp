// Blit throughput on full-HD frames: the whole-frame copies the effects end with, and the one-pixel
// column strips most of them are made of. Compare with the plain memcpy of a frame in the same run.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/canvas/device_context.h"

namespace skenvara {
namespace {

// Every source frame and every destination except the stretch targets is this size.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Each pixel gets an opaque colour mixed from seed, x and y and masked to 24 bits, so neighbours
// differ and seeds 1 and 2 give different source and destination frames.
Surface Frame(Pixel seed) {
    Surface s(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            s.at(x, y) = kOpaque | ((seed * 2654435761u + x * 31u + y * 17u) & 0xFFFFFF);
    }
    return s;
}

void BM_MemcpyFrame(benchmark::State& state) {
    Surface src = Frame(1);
    Surface dst = Frame(2);
    const size_t bytes = static_cast<size_t>(kWidth) * kHeight * sizeof(Pixel);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        // Makes the copy's writes observable, so the loop is not optimised away.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

void BM_BlitFrame(benchmark::State& state) {
    // The raster op arrives as the integer argument; any op other than copy and AND is labelled
    // SRCPAINT.
    const auto rop = static_cast<RasterOp>(state.range(0));
    Surface src = Frame(1);
    Surface dst = Frame(2);
    DeviceContext dc(&dst);
    for (auto _ : state) {
        dc.BitBlt(0, 0, kWidth, kHeight, src, 0, 0, rop);
        benchmark::ClobberMemory();
    }
    // Counted as one whole frame per iteration, the same as the memcpy, so the throughputs compare
    // directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * sizeof(Pixel));
    state.SetLabel(rop == kSrcCopy ? "SRCCOPY" : rop == kSrcAnd ? "SRCAND" : "SRCPAINT");
}
BENCHMARK(BM_BlitFrame)->Arg(kSrcCopy)->Arg(kSrcAnd)->Arg(kSrcPaint)->Unit(benchmark::kMicrosecond);

// One column of 1080 rows, walking across the frame as a wipe does.
void BM_BlitColumnStrip(benchmark::State& state) {
    Surface src = Frame(1);
    Surface dst = Frame(2);
    DeviceContext dc(&dst);
    int x = 0;
    for (auto _ : state) {
        dc.BitBlt(x, 0, 1, kHeight, src, x, 0, kSrcCopy);
        benchmark::ClobberMemory();
        // Wraps from 1919 back to 0, so the strip walks every column in turn and never leaves the
        // frame.
        x = x + 1 == kWidth ? 0 : x + 1;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kHeight);
}
BENCHMARK(BM_BlitColumnStrip)->Unit(benchmark::kMicrosecond);

// One row of 1920 pixels, as the horizontal wipes and bars copy.
void BM_BlitRowStrip(benchmark::State& state) {
    Surface src = Frame(1);
    Surface dst = Frame(2);
    DeviceContext dc(&dst);
    int y = 0;
    for (auto _ : state) {
        dc.BitBlt(0, y, kWidth, 1, src, 0, y, kSrcCopy);
        benchmark::ClobberMemory();
        // Wraps from 1079 back to 0, so every row is copied in turn.
        y = y + 1 == kHeight ? 0 : y + 1;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth);
}
BENCHMARK(BM_BlitRowStrip)->Unit(benchmark::kMicrosecond);

void BM_StretchFrame(benchmark::State& state) {
    const auto mode = static_cast<StretchMode>(state.range(0));
    Surface src = Frame(1);
    // The destination size comes from the arguments: the full frame shrunk to 160 x 120 in both
    // modes, and enlarged to 2560 x 1440 with nearest only.
    Surface dst(state.range(1), state.range(2));
    DeviceContext dc(&dst);
    dc.SetStretchMode(mode);
    for (auto _ : state) {
        dc.StretchBlt(0, 0, dst.width(), dst.height(), src, 0, 0, kWidth, kHeight, kSrcCopy);
        benchmark::ClobberMemory();
    }
    state.SetLabel(mode == StretchMode::Nearest ? "nearest" : "smooth");
}
BENCHMARK(BM_StretchFrame)
    ->Args({static_cast<int>(StretchMode::Nearest), 160, 120})
    ->Args({static_cast<int>(StretchMode::Smooth), 160, 120})
    ->Args({static_cast<int>(StretchMode::Nearest), 2560, 1440})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace skenvara

BENCHMARK_MAIN();
