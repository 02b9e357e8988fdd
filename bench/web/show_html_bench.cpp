// Time from a ShowHTML to the page's pixels on screen, with the web engine already warm, against a bare
// QWebEngineView loading the same file into the same window. Rounds alternate between the two; the first
// of each is left out (it starts the web engine). Prints the medians and their ratio.
//   show_html_bench [ROUNDS]   (QT_QPA_PLATFORM=offscreen unless a platform is set; as root the
//   sandbox is turned off as the tests do)
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/bench_environment.h"
#include "engine/commands/html_commands.h"
#include "engine/model/command_list.h"
#include "engine/painting/back_buffer_window.h"
#include "engine/player/scene_thread.h"
#include "web/window_web_hosts.h"

namespace {

using namespace skenvara;

constexpr QRgb kColour = 0xFF20A040;
const char kPage[] = "<!doctype html><html><body style='margin:0;background:#20a040'></body></html>";

// Milliseconds until `stage` shows the page's colour in the middle of its first 200 x 100 pixels.
double WaitForColour(QWidget& stage, const QElapsedTimer& clock) {
    while (clock.elapsed() < 30000) {
        QApplication::processEvents(QEventLoop::AllEvents, 2);
        if (stage.grab(QRect(100, 50, 1, 1)).toImage().pixel(0, 0) == kColour)
            return clock.nsecsElapsed() / 1e6;
    }
    return -1;
}

void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 9;
    BenchEnvironment env;

    QWidget stage;
    stage.setGeometry(0, 0, 800, 600);
    stage.setStyleSheet("background:black");
    stage.show();
    QTemporaryDir dir;
    const QString file = dir.filePath("page.html");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(kPage) < 0) return 1;
    out.close();

    SurfaceWindow window(800, 600);
    WindowWebHosts hosts(&stage, WebHostOptions{});
    CCommandList list;
    auto* show = static_cast<CShowHtml*>(list.Append(std::make_unique<CShowHtml>()));
    show->display.start_x_mode = show->display.start_y_mode = kPosAbsolute;
    show->display.end_x = 200;
    show->display.end_y = 100;
    show->name = "page.html";
    show->data.assign(kPage, kPage + sizeof kPage - 1);

    std::vector<double> engine, bare;
    for (int round = 0; round < rounds; ++round) {
        {
            QElapsedTimer clock;
            clock.start();
            CSceneThread player(window, list, PlayerSettings{}, PlayerHosts{.web = &hosts});
            player.Start();
            const double ms = WaitForColour(stage, clock);
            if (round > 0) engine.push_back(ms);
            player.Kill();
            while (hosts.open_hosts() > 0) QApplication::processEvents(QEventLoop::AllEvents, 5);
            Settle(100);
        }
        {
            QElapsedTimer clock;
            clock.start();
            auto* view = new QWebEngineView(&stage);
            view->setGeometry(0, 0, 200, 100);
            view->show();
            view->load(QUrl::fromLocalFile(file));
            const double ms = WaitForColour(stage, clock);
            if (round > 0) bare.push_back(ms);
            delete view;
            Settle(100);
        }
    }
    const double e = Median(engine), b = Median(bare);
    std::printf("ShowHTML to page pixels: %.1f ms (median of %zu)\n", e, engine.size());
    std::printf("bare QWebEngineView:     %.1f ms (median of %zu)\n", b, bare.size());
    std::printf("ratio %.2fx (goal 1.5x)\n", b > 0 ? e / b : 0.0);
    return 0;
}
