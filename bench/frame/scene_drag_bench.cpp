// One drag-over event on the scene list, the cursor moving between two lines, with 5,000 lines against 50:
// the drop side looks at the lines under the cursor only (goal: within 1.5x, each under 1 ms). Then the
// auto-scroll of a drag held in the margin below 5,000 lines: one step of it against a plain scrollTo over
// the same distance, each with the repaint it causes (goal: within 1.5x). Each pair alternates round by
// round, one line each. Then the lines the auto-scroll moves per second on its own timer at the default
// scroll time (Google Benchmark). Run with QT_QPA_PLATFORM=offscreen (set here when unset):
//   scene_drag_bench [ROUNDS] [--benchmark_filter=...]      (default 9 rounds)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDragMoveEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QTimer>
#include <cstdlib>

#include "bench/paired.h"
#include "bench/qt_bench_main.h"
#include "builder/core/scene_doc.h"
#include "builder/frame/scene_data_source.h"
#include "builder/frame/scene_view.h"
#include "builder/profile/builder_profile.h"
#include "builder/profile/builder_services.h"
#include "engine/scene/command_registry.h"

namespace skenvara {
namespace {

// Seconds per drag-over event, over 200 events, the cursor moving between lines 3 and 4 of a list of
// `lines` lines.
double DragOver(int lines) {
    BuilderServices services(BuilderConfigRoot());
    CSceneDoc doc;
    for (int i = 0; i < lines; ++i) doc.GetCommandList().Append(MakeCommand(kCmdWait));
    CSceneView view(services, doc);
    view.resize(600, 400);
    view.show();
    view.OnInitialUpdate();
    view.SelectLines({0}, 0);
    std::unique_ptr<CSceneDataSource> data(view.BeginDrag(0));
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    const QPoint a = view.visualRect(view.Model().index(3)).center();
    const QPoint b = view.visualRect(view.Model().index(4)).center();
    QDragEnterEvent enter(a, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    QCoreApplication::processEvents();
    constexpr int kMoves = 200;
    const auto start = bench::Clock::now();
    for (int i = 0; i < kMoves; ++i) {
        QDragMoveEvent move(i % 2 ? a : b, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
        QCoreApplication::processEvents();
    }
    const double seconds = bench::SecondsSince(start) / kMoves;
    QDragLeaveEvent leave;
    QApplication::sendEvent(view.viewport(), &leave);
    view.EndDrag();
    return seconds;
}

constexpr int kScrollLines = 5000;

// A list of 5,000 lines with a drag of line 0 held in the margin below the lines, so that it scrolls.
struct HeldInTheMargin {
    explicit HeldInTheMargin(int scroll_time) {
        doc.GetRegistry().GetOptions().scroll_time = scroll_time;
        for (int i = 0; i < kScrollLines; ++i) doc.GetCommandList().Append(MakeCommand(kCmdWait));
        view.resize(600, 400);
        view.show();
        view.OnInitialUpdate();
        view.SelectLines({0}, 0);
        data.reset(view.BeginDrag(0));
        const QPoint margin(100, view.viewport()->height() - 4);
        QDragEnterEvent enter(margin, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &enter);
        QDragMoveEvent move(margin, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
        QCoreApplication::processEvents();
    }
    ~HeldInTheMargin() {
        QDragLeaveEvent leave;
        QApplication::sendEvent(view.viewport(), &leave);
        view.EndDrag();
    }
    int TopLine() const { return view.indexAt(QPoint(10, 1)).row(); }
    void Rewind() {
        view.verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
    }

    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    BuilderServices services{BuilderConfigRoot()};
    CSceneDoc doc;
    CSceneView view{services, doc};
    std::unique_ptr<CSceneDataSource> data;
};

constexpr int kSteps = 50;

// Seconds per auto-scroll step and its repaint, over kSteps steps; the timer's own ticks are kept out by a
// long scroll time.
double AutoScrollSteps() {
    HeldInTheMargin held(1000000);
    double seconds = 0;
    for (int done = 0; done < kSteps;) {
        const auto start = bench::Clock::now();
        const bool stepped = held.view.AutoScrollStep();
        if (stepped) QCoreApplication::processEvents();
        seconds += bench::SecondsSince(start);
        if (stepped)
            ++done;
        else
            held.Rewind();
    }
    return seconds / kSteps;
}

// Seconds per scrollTo one auto-scroll step further down, with its repaint, over kSteps of them.
double ScrollToSteps() {
    HeldInTheMargin held(1000000);
    held.view.AutoScrollStep();
    QCoreApplication::processEvents();
    const int step = held.TopLine();  // lines per auto-scroll step
    held.Rewind();
    const int visible =
        held.view.viewport()->height() / held.view.visualRect(held.view.Model().index(0)).height();
    int bottom = visible - 1;
    double seconds = 0;
    for (int i = 0; i < kSteps; ++i) {
        bottom += step;
        if (bottom >= kScrollLines) {
            held.Rewind();
            bottom = visible - 1 + step;
        }
        const auto start = bench::Clock::now();
        held.view.scrollTo(held.view.Model().index(bottom), QAbstractItemView::EnsureVisible);
        QCoreApplication::processEvents();
        seconds += bench::SecondsSince(start);
    }
    return seconds / kSteps;
}

void CompareDrags(int rounds) {
    const bench::Paired over = bench::RunPaired(
        rounds, bench::RatioKind::Time, [] { return DragOver(5000); }, [] { return DragOver(50); });
    bench::PrintPaired("a drag-over event on 5,000 lines", "on 50 lines", over, "<= 1.5, each under 1 ms");
    const bench::Paired scroll =
        bench::RunPaired(rounds, bench::RatioKind::Time, AutoScrollSteps, ScrollToSteps);
    bench::PrintPaired("an auto-scroll step below 5,000 lines", "scrollTo over the same distance", scroll,
                       "<= 1.5");
}

// The auto-scroll on its own timer at the default scroll time (10 ms) for one second of wall time.
void BM_AutoScrollRate(benchmark::State& state) {
    for (auto _ : state) {
        HeldInTheMargin held(10);
        const int top = held.TopLine();
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.counters["lines_per_s"] = double(held.TopLine() - top) / seconds;
    }
}
BENCHMARK(BM_AutoScrollRate)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace skenvara

int main(int argc, char** argv) {
    const int rounds = argc > 1 && argv[1][0] != '-' ? std::atoi(argv[1]) : 9;
    return skenvara::RunQtBenchmarks(argc, argv, [&] { skenvara::CompareDrags(rounds > 0 ? rounds : 9); });
}
