// A 1920 x 1080 desktop snapshot written as a JPEG (progressive, quality 100), against cjpeg given the
// same pixels as a PPM with the same settings. The desktop is a private Xvfb covered by a photo-like
// window (gradients and noise), so that the encoder does real work. Run by hand:
//   build/bench/desktop/snapshot_bench
// The snapshot figure includes asking the X server for the pixels; the cjpeg figure includes starting
// the process and reading the PPM, as cjpeg always does. Each snapshot figure counts the page faults it
// took: whether a loop of snapshots reuses its memory depends on the allocator's trimming, so the cold
// figure (heap trimmed before each snapshot) is the one to compare with a fresh cjpeg process.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/desktop_snapshot.h"
#include "platform/desktop/x11_pictures.h"
#include "platform/imaging/jpeg_codec.h"
#include "platform/util/temp_folder.h"
#include "tests/support/xvfb_server.h"

extern char** environ;

namespace skenvara {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

QImage PhotoLikePicture() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const int noise = static_cast<int>(random.bounded(24));
            row[x] = qRgb((x * 255 / kWidth + noise) & 0xFF, (y * 255 / kHeight + noise) & 0xFF,
                          ((x + y) / 12 + noise) & 0xFF);
        }
    }
    return image;
}

class PictureWindow : public QWidget {
public:
    explicit PictureWindow(QImage picture) : picture_(std::move(picture)) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, picture_); }

private:
    QImage picture_;
};

// Page faults of this process so far: on this kind of virtual machine each first touch of a fresh page costs
// microseconds, so the memory that a snapshot takes fresh from the system shows in its time.
long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void BM_CaptureDesktopToJpeg(benchmark::State& state) {
    const std::string path = GetTempFilePath("desktop.jpg");
    const long faults = MinorFaults();
    for (auto _ : state)
        if (!CaptureDesktopToJpeg(path)) state.SkipWithError("no desktop picture");
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.counters["faults"] =
        benchmark::Counter(double(MinorFaults() - faults), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CaptureDesktopToJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the heap handed back to the system before each snapshot, as a one-off snapshot in a long
// running program meets it: every buffer of the snapshot is then fresh memory.
void BM_CaptureDesktopToJpegColdHeap(benchmark::State& state) {
    const std::string path = GetTempFilePath("desktop.jpg");
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const long before = MinorFaults();
        state.ResumeTiming();
        if (!CaptureDesktopToJpeg(path)) state.SkipWithError("no desktop picture");
        faults += MinorFaults() - before;
    }
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CaptureDesktopToJpegColdHeap)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts of the snapshot figure: asking the X server for the pixels, and encoding them.
void BM_CaptureOnly(benchmark::State& state) {
    for (auto _ : state) {
        DesktopCapture capture;
        capture.Start();
        benchmark::DoNotOptimize(capture.Finish());
    }
}
BENCHMARK(BM_CaptureOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// Encoding the server's 32-bit pixels where they lie (what the snapshot does on this server), and the
// same pixels copied to 24 bits first.
void BM_EncodeOnly(benchmark::State& state) {
    DesktopCapture capture;
    capture.Start();
    const QImage desktop = capture.Finish();
    if (!capture.bgrx()) {
        state.SkipWithError("the server's pixels are not blue-green-red-unused");
        return;
    }
    std::vector<uint8_t> out;
    for (auto _ : state)
        if (!EncodeJpeg(BgrxView(desktop), JpegWriteOptions{100, true}, out))
            state.SkipWithError("encode failed");
}
BENCHMARK(BM_EncodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Encode24Only(benchmark::State& state) {
    DesktopCapture capture;
    capture.Start();
    const PixelImage pixels = PixelImageFromQImage(capture.Finish());
    std::vector<uint8_t> out;
    for (auto _ : state)
        if (!EncodeJpeg(pixels.View(), JpegWriteOptions{100, true}, out))
            state.SkipWithError("encode failed");
}
BENCHMARK(BM_Encode24Only)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertOnly(benchmark::State& state) {
    DesktopCapture capture;
    capture.Start();
    const QImage desktop = capture.Finish();
    for (auto _ : state) benchmark::DoNotOptimize(PixelImageFromQImage(desktop));
}
BENCHMARK(BM_ConvertOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CjpegProcess(benchmark::State& state) {
    // The same pixels as the snapshot takes, once.
    DesktopCapture capture;
    capture.Start();
    const QImage desktop = capture.Finish();
    const std::string ppm = GetTempFilePath("desktop.ppm");
    const std::string out = GetTempFilePath("cjpeg.jpg");
    if (desktop.isNull() ||
        !desktop.convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(ppm), "PPM")) {
        state.SkipWithError("no desktop picture");
        return;
    }
    std::vector<std::string> args = {"cjpeg", "-quality", "100", "-progressive", "-outfile", out, ppm};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start cjpeg (libjpeg-turbo-progs)");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("cjpeg failed");
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_CjpegProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace skenvara

int main(int argc, char** argv) {
    skenvara::test::XvfbServer server(skenvara::kWidth, skenvara::kHeight);
    if (!server.ok()) return 1;
    qputenv("DISPLAY", server.display().c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    skenvara::PictureWindow window(skenvara::PhotoLikePicture());
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setGeometry(0, 0, skenvara::kWidth, skenvara::kHeight);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    QTest::qWait(300);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    skenvara::CleanupTempFolder();
    return 0;
}
