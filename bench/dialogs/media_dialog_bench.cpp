// The media dialog's file choice and test play (offscreen Qt), measured against their floors in the same
// run:
// - "Set &media/flash" of a 100 MB MP3 against ReadWholeFile of the same file, alternating round by round
//   (goal: within 1.2 times; the MP3 check decodes only the first frames); one line;
// - "&Play" of a wave and of an MP3 to the first sounding bytes at SDL's disk driver (goal: under 50 ms).
//   The figure includes the driver's writes reaching the file, so it is an upper bound;
// - "&Play" of a video to its first picture painted in the preview (goal: under 300 ms).
// Run by hand: build/bench/dialogs/media_dialog_bench [ROUNDS] [--benchmark_filter=...]  (default 8 rounds)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bench/bench_environment.h"
#include "bench/paired.h"
#include "builder/dialogs/media/media_hosts.h"
#include "builder/dialogs/media/media_object_dialog.h"
#include "builder/dialogs/media/media_preview_dialog.h"
#include "builder/profile/builder_profile.h"
#include "builder/profile/builder_services.h"
#include "platform/audio/sound_output.h"
#include "platform/util/data_files.h"
#include "tests/platform/audio/wave_bytes.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/video_fixtures.h"

namespace skenvara {
namespace {

using test::SoundFolder;

struct Fixtures {
    SoundFolder folder;
    std::string mp3 = MakeLargeMp3();
    std::string tone = folder.Mp3Tone("tone", 44100, 2, 2);

    // A 10-second tone repeated to 100 MB: MP3 frames follow one another as they came.
    std::string MakeLargeMp3() {
        const std::string piece = folder.Mp3Tone("piece", 44100, 2, 10);
        if (piece.empty()) std::abort();
        const std::vector<uint8_t> bytes = SoundFolder::Read(piece);
        const std::string path = folder.File("large.mp3");
        std::ofstream out(path, std::ios::binary);
        for (size_t written = 0; written < 100u << 20; written += bytes.size())
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
};

Fixtures& Files() {
    static Fixtures fixtures;
    return fixtures;
}

// "Set &media/flash" of the 100 MB MP3 against reading the same file whole, alternating round by round.
void CompareSetMedia(int rounds) {
    const std::string& path = Files().mp3;
    const QString qpath = QString::fromStdString(path);
    BuilderServices services(BuilderConfigRoot());
    CMedia media;
    CMediaObjectDlg d(services, media);
    const bench::Paired p = bench::RunPaired(
        rounds, bench::RatioKind::Time,
        [&] {
            const auto start = bench::Clock::now();
            d.LoadMediaFile(qpath);
            if (d.media().kind != kMediaMp3) std::abort();
            return bench::SecondsSince(start);
        },
        [&] {
            const auto start = bench::Clock::now();
            ReadWholeFileResult file = ReadWholeFile(path);
            if (!file.ok) std::abort();
            benchmark::DoNotOptimize(file.bytes.data());
            return bench::SecondsSince(start);
        });
    bench::PrintPaired("\"Set &media/flash\" of a 100 MB MP3", "reading the file whole", p, "<= 1.2");
}

size_t FirstSoundingByte(const std::string& raw, size_t from) {
    std::ifstream in(raw, std::ios::binary);
    in.seekg(std::streamoff(from));
    char c;
    for (size_t at = from; in.get(c); ++at)
        if (c != 0) return at;
    return 0;
}

// From the click to the first sounding byte in the disk driver's file.
void PlayToFirstPcm(benchmark::State& state, const std::vector<uint8_t>& bytes, MediaKind kind) {
    SoundFolder folder;
    const std::string raw = folder.File("out.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    SoundOutput output;
    BuilderServices services(BuilderConfigRoot());
    services.dialog_sound_output = &output;
    CMedia media;
    media.kind = kind;
    media.data.assign(bytes.begin(), bytes.end());
    CMediaObjectDlg d(services, media);
    for (auto _ : state) {
        // Silence first, so that every round starts on an idle device.
        d.stop_button()->click();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::error_code ec;
        const size_t from = static_cast<size_t>(std::filesystem::file_size(raw, ec));
        const auto start = std::chrono::steady_clock::now();
        d.play_button()->click();
        while (FirstSoundingByte(raw, from) == 0) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) {
                state.SkipWithError("no sound reached the disk driver's file");
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    d.stop_button()->click();
}

void BM_PlayWaveToFirstPcm(benchmark::State& state) {
    PlayToFirstPcm(state, test::MakeWave(1, 2, 44100, 16, test::NoisePcm(44100)), kMediaWave);
}
BENCHMARK(BM_PlayWaveToFirstPcm)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_PlayMp3ToFirstPcm(benchmark::State& state) {
    PlayToFirstPcm(state, SoundFolder::Read(Files().tone), kMediaMp3);
}
BENCHMARK(BM_PlayMp3ToFirstPcm)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// From the click to the first picture of a 640 x 480 MPEG-4 video painted in the preview, which is then
// closed: the time includes writing the file, reading the video's size, the window and the first decode.
void BM_PlayVideoToFirstPicture(benchmark::State& state) {
    SoundFolder folder;
    const test::VideoSpec spec{"vga", "-c:v mpeg4 -q:v 4", 640, 480, 25, 4.0, false};
    const std::string avi = test::MakeAvi(folder, spec);
    if (avi.empty()) std::abort();
    SoundOutput output;
    BuilderServices services(BuilderConfigRoot());
    services.dialog_sound_output = &output;
    services.preview_media = &CMediaPreviewDlg::Preview;
    CMedia media;
    media.kind = kMediaAvi;
    const std::vector<uint8_t> bytes = SoundFolder::Read(avi);
    media.data.assign(bytes.begin(), bytes.end());
    CMediaObjectDlg d(services, media);
    d.show();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double seconds = -1;
        // The preview runs modally: a timer on its loop watches for the first picture and closes it.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* preview = qobject_cast<CMediaPreviewDlg*>(QApplication::activeModalWidget());
            if (!preview || !preview->video_view() || preview->video_view()->pictures_presented() == 0)
                return;
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            watch.stop();
            preview->reject();
        });
        watch.start(1);
        start = std::chrono::steady_clock::now();
        d.play_button()->click();
        if (seconds < 0) std::abort();
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_PlayVideoToFirstPicture)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace skenvara

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // SDL picks its driver once, when the first output opens (the dialogs' own output may be the first):
    // every output here is on the disk driver, and each play measurement names its own file.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    QApplication app(argc, argv);
    skenvara::BenchEnvironment env;
    const int rounds = argc > 1 && argv[1][0] != '-' ? std::atoi(argv[1]) : 8;
    skenvara::CompareSetMedia(rounds > 0 ? rounds : 8);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
