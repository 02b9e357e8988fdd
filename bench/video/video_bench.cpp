// Video, measured against ffmpeg's command line in the same run (the machine drifts between runs, so
// compare the ratio). Run by hand: build/bench/video/video_bench
// - decoding a 10 s 1280x720 MPEG-4 AVI and converting every picture to 32-bit pixels, as the player does
//   for each picture it shows, against `ffmpeg -threads 1 -i F -pix_fmt bgra -f null -` (goal: within 1.2
//   times); the per-picture time is the counter "per_picture". The tool figure includes starting the
//   process.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/video/video_file.h"
#include "tests/engine/sound/sound_fixtures.h"

namespace skenvara {
namespace {

using test::SoundFolder;

struct Fixtures {
    SoundFolder folder;
    std::string avi = Make();

    std::string Make() const {
        const std::string path = folder.File("hd.avi");
        return SoundFolder::Run(
                   "ffmpeg -v error -y -f lavfi -i testsrc=size=1280x720:rate=25 -t 10 -c:v mpeg4 "
                   "-q:v 4 " +
                   path)
                   ? path
                   : "";
    }
};

Fixtures& Files() {
    static Fixtures fixtures;
    return fixtures;
}

void BM_DecodeAndConvert(benchmark::State& state) {
    if (Files().avi.empty()) return state.SkipWithError("ffmpeg is missing");
    int64_t pictures = 0;
    for (auto _ : state) {
        VideoFile file;
        if (!file.Open(Files().avi)) return state.SkipWithError(file.error().c_str());
        Surface picture(file.width(), file.height());
        double seconds = 0;
        while (file.Next(picture, seconds, nullptr) == VideoFile::Step::Picture) ++pictures;
    }
    // Seconds per picture (shown with a unit prefix: "1.5m" is 1.5 ms), and pictures per file.
    state.counters["per_picture"] = benchmark::Counter(
        static_cast<double>(pictures), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pictures"] =
        benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DecodeAndConvert)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegTool(benchmark::State& state) {
    if (Files().avi.empty()) return state.SkipWithError("ffmpeg is missing");
    const std::string command =
        "ffmpeg -v error -threads 1 -i " + Files().avi + " -pix_fmt bgra -f null - > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
}
BENCHMARK(BM_FfmpegTool)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace skenvara

BENCHMARK_MAIN();
