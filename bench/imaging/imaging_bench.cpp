// JPEG decoding and progressive encoding of a 1920 x 1080 photograph-like picture through the imaging
// layer, each against libjpeg-turbo called here on the same bytes or pixels (the least any caller pays),
// the two alternating round by round, one line each; then the rate of bilinear resizing. Run by hand:
//   build/bench/imaging/imaging_bench [ROUNDS] [--benchmark_filter=Resize]      (default 15 rounds)
// Goals: decoding and encoding within 1.2x of libjpeg-turbo.
#include <benchmark/benchmark.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/libjpeg_peer.h"
#include "bench/paired.h"
#include "platform/imaging/image_resize.h"
#include "platform/imaging/jpeg_codec.h"

namespace skenvara {
namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// Smooth shading, a few textures and mild noise: about what a photograph costs a JPEG coder.
PixelImage PhotoLike() {
    PixelImage p;
    p.width = kWidth, p.height = kHeight, p.bits = 24;
    p.pixels.resize(size_t(kWidth) * kHeight * 3);
    uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = int((seed >> 16) & 15) - 8;
            const double t = std::sin(x * 0.013) * std::cos(y * 0.021);
            const double ripple = x > 900 && y > 400 ? 40 * std::sin((x + y) * 0.35) : 0;
            uint8_t* d = p.Row(y) + 3 * x;
            auto clamp = [](double v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
            d[0] = clamp(90 + 60 * t + x * 0.03 + ripple + noise);
            d[1] = clamp(120 + 50 * std::sin(y * 0.007 + t) + ripple * 0.5 + noise);
            d[2] = clamp(150 - 70 * t + y * 0.05 + noise);
        }
    }
    return p;
}

struct Fixture {
    PixelImage photo = PhotoLike();
    std::vector<uint8_t> jpeg;
    Fixture() {
        if (!EncodeJpeg(photo.View(), {.quality = 90}, jpeg)) std::abort();
    }
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

double DecodeWithLayer(const std::vector<uint8_t>& jpeg) {
    const auto start = bench::Clock::now();
    PixelImage image;
    if (!ReadJpeg(jpeg, image)) std::abort();
    benchmark::DoNotOptimize(image.pixels.data());
    return bench::SecondsSince(start);
}

// The least any caller of libjpeg-turbo pays: default error handler, one reused row buffer.
double DecodeWithLibjpeg(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& row) {
    const auto start = bench::Clock::now();
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(row.data());
    return bench::SecondsSince(start);
}

double EncodeWithLayer(const PixelImage& photo) {
    const auto start = bench::Clock::now();
    std::vector<uint8_t> out;
    if (!EncodeJpeg(photo.View(), {.quality = 100, .progressive = true}, out)) std::abort();
    benchmark::DoNotOptimize(out.data());
    return bench::SecondsSince(start);
}

// The same settings straight into libjpeg-turbo's own memory destination.
double EncodeWithLibjpeg(const PixelImage& photo) {
    const auto start = bench::Clock::now();
    bench::EncodeProgressiveWithLibjpeg(
        photo.width, photo.height, 3, JCS_EXT_BGR, [&](int y) { return photo.Row(y); },
        [](const unsigned char* bytes, unsigned long) { benchmark::DoNotOptimize(bytes); });
    return bench::SecondsSince(start);
}

void CompareJpeg(int rounds) {
    const Fixture& f = Data();
    std::vector<uint8_t> row(size_t(kWidth) * 3);
    const bench::Paired decode = bench::RunPaired(
        rounds, bench::RatioKind::Time, [&] { return DecodeWithLayer(f.jpeg); },
        [&] { return DecodeWithLibjpeg(f.jpeg, row); });
    bench::PrintPaired("decode a 1920x1080 JPEG", "libjpeg-turbo in-process", decode, "<= 1.2");
    const bench::Paired encode = bench::RunPaired(
        rounds, bench::RatioKind::Time, [&] { return EncodeWithLayer(f.photo); },
        [&] { return EncodeWithLibjpeg(f.photo); });
    bench::PrintPaired("encode a 1920x1080 progressive JPEG at quality 100", "libjpeg-turbo in-process",
                       encode, "<= 1.2");
}

// Items are destination pixels: items_per_second is output megapixels per second.
void BM_Resize24(benchmark::State& state) {
    const PixelImage& photo = Data().photo;
    const int w = int(state.range(0)), h = int(state.range(1));
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 3);
    for (auto _ : state) {
        if (!ResizeBilinear(photo.View(), out.data(), w, h, size_t(w) * 3))
            state.SkipWithError("resize failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * w * h);
    state.counters["src_Mpx_per_s"] =
        benchmark::Counter(double(kWidth) * kHeight * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Resize24)->Args({1280, 720})->Args({2560, 1440})->Args({96, 112})->Unit(benchmark::kMillisecond);

void BM_Resize8Grey(benchmark::State& state) {
    std::vector<uint8_t> grey(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = Data().photo.pixels[3 * i + 1];
    const PixelView src{grey.data(), kWidth, kHeight, 8, size_t(kWidth)};
    std::vector<uint8_t> out(1280 * 720);
    for (auto _ : state) {
        if (!ResizeBilinear(src, out.data(), 1280, 720, 1280)) state.SkipWithError("resize failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1280 * 720);
}
BENCHMARK(BM_Resize8Grey)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace skenvara

int main(int argc, char** argv) {
    const int rounds = argc > 1 && argv[1][0] != '-' ? std::atoi(argv[1]) : 15;
    skenvara::CompareJpeg(rounds > 0 ? rounds : 15);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
