// The wizard's image load of 200 generated 1920 x 1080 JPEGs: the loader thread under its progress dialog
// against the same reads and thumbnails in a loop on the window thread, in the same run; for each, the
// load's time and the largest gap between the ticks of a 10 ms window timer while it ran (how long the
// window stopped answering).
//
//   wizard_loader_bench [ROUNDS]
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "builder/wizard/pages/loading_dlg.h"
#include "builder/wizard/wizard_loader.h"
#include "platform/imaging/image_io.h"

namespace {

using namespace skenvara;

constexpr int kPictures = 200;
constexpr int kWidth = 1920, kHeight = 1080;

std::vector<std::string> WritePictures(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    PixelImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.pixels.resize(size_t(kWidth) * kHeight * 3);
    std::vector<std::string> paths;
    uint32_t noise = 12345;
    for (int i = 0; i < kPictures; ++i) {
        // A gradient with some noise, shifted by the picture's number: every file differs and compresses
        // about as a photograph does.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                noise = noise * 1664525u + 1013904223u;
                uint8_t* p = image.Row(y) + x * 3;
                const uint8_t n = static_cast<uint8_t>((noise >> 24) & 15);
                p[0] = static_cast<uint8_t>(x / 8 + i + n);
                p[1] = static_cast<uint8_t>(y / 4 + i * 7 + n);
                p[2] = static_cast<uint8_t>((x ^ y) / 16 + i * 13 + n);
            }
        const std::string path = (folder / ("photo" + std::to_string(i) + ".jpg")).string();
        if (!SaveJpegFile(path, image.View(), JpegWriteOptions{})) std::abort();
        paths.push_back(path);
    }
    return paths;
}

struct Figures {
    double total_ms = 0;
    double max_gap_ms = 0;
    int long_gaps = 0;  // gaps over 20 ms
    int loaded = 0;
};

// Runs `load` with a 10 ms timer ticking on the window thread and keeps the largest gap between ticks
// (the start and the end count as ticks).
Figures Measure(const std::function<int()>& load) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, max_gap = 0;
    int long_gaps = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        max_gap = std::max(max_gap, now - last);
        long_gaps += now - last > 20'000'000;
        last = now;
    });
    timer.start();
    Figures f;
    f.loaded = load();
    const qint64 end = clock.nsecsElapsed();
    max_gap = std::max(max_gap, end - last);
    f.total_ms = double(end) / 1e6;
    f.max_gap_ms = double(max_gap) / 1e6;
    f.long_gaps = long_gaps;
    return f;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("wizard-loader-bench-" + std::to_string(::getpid()));
    std::printf("writing %d %dx%d JPEGs...\n", kPictures, kWidth, kHeight);
    const std::vector<std::string> paths = WritePictures(folder);

    QWidget page;
    page.show();
    auto one_thread = [&] {
        int n = 0;
        for (const std::string& path : paths) {
            n += WizardLoader::LoadOne(path, WizardLoadJob::Images).image != nullptr;
            // A loop that steps a progress bar lets the window run between files, never during one.
            QCoreApplication::processEvents();
        }
        return n;
    };
    auto threaded = [&] {
        int n = 0;
        WizardLoader loader;
        RunWizardLoad(&page, loader, paths, WizardLoadJob::Images,
                      [&](WizardLoadedFile file) { n += file.image != nullptr; });
        return n;
    };
    std::vector<double> loop_ms, loop_gap, thread_ms, thread_gap, loop_long, thread_long;
    for (int r = 0; r < rounds; ++r) {
        // Alternating which goes first spreads the machine's drift over both.
        for (int k = 0; k < 2; ++k) {
            const bool loop_now = (r + k) % 2 == 0;
            const Figures f =
                Measure(loop_now ? std::function<int()>(one_thread) : std::function<int()>(threaded));
            if (f.loaded != kPictures) std::fprintf(stderr, "only %d of %d loaded\n", f.loaded, kPictures);
            (loop_now ? loop_ms : thread_ms).push_back(f.total_ms);
            (loop_now ? loop_gap : thread_gap).push_back(f.max_gap_ms);
            (loop_now ? loop_long : thread_long).push_back(f.long_gaps);
        }
    }
    std::printf("%d files, %d rounds (medians)\n", kPictures, rounds);
    auto print = [](const char* name, double ms, double gap, double long_gaps) {
        std::printf(
            "%-16s %8.1f ms (%.2f ms a file), largest 10 ms timer gap %6.1f ms, gaps over 20 ms: %.0f\n",
            name, ms, ms / kPictures, gap, long_gaps);
    };
    print("one-thread loop:", Median(loop_ms), Median(loop_gap), Median(loop_long));
    print("loader thread:", Median(thread_ms), Median(thread_gap), Median(thread_long));
    std::printf("(the loader's time includes closing its dialog at the next 100 ms tick)\n");
    std::filesystem::remove_all(folder);
    return 0;
}
