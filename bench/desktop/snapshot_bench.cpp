// A 1920 x 1080 desktop snapshot written as a JPEG (progressive, quality 100) against libjpeg-turbo called
// here on the same pixels with the same settings, writing the same kind of file, the two alternating round
// by round with the heap handed back to the system before each (as a one-off snapshot in a long-running
// program meets it: its buffers are fresh memory, whose first touches cost microseconds a page on this
// kind of virtual machine). The desktop is a private Xvfb covered by a photo-like window (gradients and
// noise), so that the encoder does real work. The snapshot's figure includes asking the X server for the
// pixels. Then the parts of it: the capture alone and the encoding alone. Run by hand:
//   build/bench/desktop/snapshot_bench [ROUNDS] [--benchmark_filter=...]      (default 15 rounds)
// Goal: the snapshot within 1.3x of libjpeg-turbo's encoding alone.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/libjpeg_peer.h"
#include "bench/paired.h"
#include "platform/desktop/desktop_snapshot.h"
#include "platform/desktop/x11_pictures.h"
#include "platform/imaging/jpeg_codec.h"
#include "platform/util/temp_folder.h"
#include "tests/support/xvfb_server.h"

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

// The peer: the same pixels encoded by libjpeg-turbo into its own memory destination, and written.
double EncodeWithLibjpeg(const QImage& desktop, const std::string& path) {
    const auto start = bench::Clock::now();
    bool written = false;
    bench::EncodeProgressiveWithLibjpeg(
        desktop.width(), desktop.height(), 4, JCS_EXT_BGRX, [&](int y) { return desktop.constScanLine(y); },
        [&](const unsigned char* bytes, unsigned long size) {
            FILE* file = std::fopen(path.c_str(), "wb");
            written = file && std::fwrite(bytes, 1, size, file) == size;
            if (file) std::fclose(file);
        });
    if (!written) std::abort();
    return bench::SecondsSince(start);
}

double Snapshot(const std::string& path) {
    const auto start = bench::Clock::now();
    if (!CaptureDesktopToJpeg(path)) std::abort();
    return bench::SecondsSince(start);
}

void CompareSnapshot(int rounds) {
    DesktopCapture capture;
    capture.Start();
    const QImage desktop = capture.Finish().convertToFormat(QImage::Format_RGB32);
    const std::string ours = GetTempFilePath("desktop.jpg"), theirs = GetTempFilePath("libjpeg.jpg");
    const bench::Paired p = bench::RunPaired(
        rounds, bench::RatioKind::Time,
        [&] {
            malloc_trim(0);
            return Snapshot(ours);
        },
        [&] {
            malloc_trim(0);
            return EncodeWithLibjpeg(desktop, theirs);
        });
    bench::PrintPaired("1920x1080 desktop snapshot to a progressive JPEG at quality 100",
                       "libjpeg-turbo in-process on the same pixels", p, "<= 1.3");
}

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
    const int rounds = argc > 1 && argv[1][0] != '-' ? std::atoi(argv[1]) : 15;
    skenvara::CompareSnapshot(rounds > 0 ? rounds : 15);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    skenvara::CleanupTempFolder();
    return 0;
}
