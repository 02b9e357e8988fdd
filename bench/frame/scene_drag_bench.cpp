// One drag-over event on the scene list, the cursor moving between two lines, with 5,000 lines against 50:
// the drop side looks at the lines under the cursor only, so the two should be within 1.5x and each under
// 1 ms. Then the auto-scroll of a drag held in the margin below 5,000 lines: one step of it against a plain
// scrollTo over the same distance (each with the repaint it causes), and the lines it scrolls per second on
// its own timer at the default scroll time. Run with QT_QPA_PLATFORM=offscreen (set here when unset).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDragMoveEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QTimer>
#include <cstdlib>

#include "bench/qt_bench_main.h"
#include "builder/core/scene_doc.h"
#include "builder/frame/scene_data_source.h"
#include "builder/frame/scene_view.h"
#include "engine/scene/command_registry.h"

namespace skenvara {
namespace {

void BM_DragOver(benchmark::State& state) {
    CSceneDoc doc;
    for (int64_t i = 0; i < state.range(0); ++i) doc.GetCommandList().Append(MakeCommand(kCmdWait));
    CSceneView view(doc);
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
    bool flip = false;
    for (auto _ : state) {
        QDragMoveEvent move(flip ? a : b, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
        QCoreApplication::processEvents();
        flip = !flip;
    }
    QDragLeaveEvent leave;
    QApplication::sendEvent(view.viewport(), &leave);
    view.EndDrag();
}
BENCHMARK(BM_DragOver)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);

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
    CSceneDoc doc;
    CSceneView view{doc};
    std::unique_ptr<CSceneDataSource> data;
};

// One auto-scroll step and its repaint; the timer's own ticks are kept out by a long scroll time.
void BM_AutoScrollTick(benchmark::State& state) {
    HeldInTheMargin held(1000000);
    int64_t ticks = 0, lines = 0;
    for (auto _ : state) {
        const int top = held.TopLine();
        if (!held.view.AutoScrollStep()) {
            state.PauseTiming();
            held.Rewind();
            state.ResumeTiming();
            continue;
        }
        QCoreApplication::processEvents();
        lines += held.TopLine() - top;
        ++ticks;
    }
    state.counters["lines_per_tick"] = ticks ? double(lines) / double(ticks) : 0;
}
BENCHMARK(BM_AutoScrollTick)->Unit(benchmark::kMicrosecond);

// scrollTo one line further down each time, the distance of one auto-scroll step, with its repaint.
void BM_ScrollToSameDistance(benchmark::State& state) {
    HeldInTheMargin held(1000000);
    held.view.AutoScrollStep();
    QCoreApplication::processEvents();
    const int step = held.TopLine();  // lines per auto-scroll step
    held.Rewind();
    const int visible =
        held.view.viewport()->height() / held.view.visualRect(held.view.Model().index(0)).height();
    int bottom = visible - 1;
    for (auto _ : state) {
        bottom += step;
        if (bottom >= kScrollLines) {
            state.PauseTiming();
            held.Rewind();
            bottom = visible - 1 + step;
            state.ResumeTiming();
        }
        held.view.scrollTo(held.view.Model().index(bottom), QAbstractItemView::EnsureVisible);
        QCoreApplication::processEvents();
    }
    state.counters["lines_per_tick"] = step;
}
BENCHMARK(BM_ScrollToSameDistance)->Unit(benchmark::kMicrosecond);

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
    return skenvara::RunQtBenchmarks(argc, argv);
}
