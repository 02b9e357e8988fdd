// JPEG decoding through the imaging layer against libjpeg-turbo used directly and against the djpeg
// program on the same file, and the rate of bilinear resizing. Run by hand:
//   build/bench/imaging/imaging_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The djpeg figure includes starting a process and writing a PPM to /dev/null, as djpeg always does.
#include <benchmark/benchmark.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/imaging/image_resize.h"
#include "platform/imaging/jpeg_codec.h"

extern char** environ;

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
    std::string path;
    Fixture() {
        if (!EncodeJpeg(photo.View(), {.quality = 90}, jpeg)) std::abort();
        char name[] = "/tmp/skenvara-bench-XXXXXX.jpg";
        int fd = mkstemps(name, 4);
        if (fd < 0) std::abort();
        ::close(fd);
        path = name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    }
    ~Fixture() { std::remove(path.c_str()); }
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

void BM_JpegDecodeLayer(benchmark::State& state) {
    const auto& jpeg = Data().jpeg;
    for (auto _ : state) {
        PixelImage image;
        if (!ReadJpeg(jpeg, image)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.counters["file_kB"] = double(jpeg.size()) / 1024;
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_JpegDecodeLayer)->Unit(benchmark::kMillisecond);

// The least any caller of libjpeg-turbo pays: default error handler, one reused row buffer.
void BM_JpegDecodeLibjpegDirect(benchmark::State& state) {
    const auto& jpeg = Data().jpeg;
    std::vector<uint8_t> row(size_t(kWidth) * 3);
    for (auto _ : state) {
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
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_JpegDecodeLibjpegDirect)->Unit(benchmark::kMillisecond);

void Spawn(benchmark::State& state, std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        state.SkipWithError(("cannot start " + args[0]).c_str());
        return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError((args[0] + " failed").c_str());
}

void BM_DjpegProcess(benchmark::State& state) {
    const std::string path = Data().path;
    for (auto _ : state) Spawn(state, {"djpeg", "-outfile", "/dev/null", path});
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_DjpegProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// What starting any process costs here, to read the djpeg figure against.
void BM_ProcessStartOnly(benchmark::State& state) {
    for (auto _ : state) Spawn(state, {"true"});
}
BENCHMARK(BM_ProcessStartOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegEncodeProgressive100(benchmark::State& state) {
    const PixelImage& photo = Data().photo;
    for (auto _ : state) {
        std::vector<uint8_t> out;
        if (!EncodeJpeg(photo.View(), {.quality = 100, .progressive = true}, out))
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_JpegEncodeProgressive100)->Unit(benchmark::kMillisecond);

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

BENCHMARK_MAIN();
