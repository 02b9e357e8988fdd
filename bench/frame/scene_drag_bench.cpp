// One drag-over event on the scene list, the cursor moving between two lines, with 5,000 lines against 50:
// the drop side looks at the lines under the cursor only, so the two should be within 1.5x and each under
// 1 ms. Run with QT_QPA_PLATFORM=offscreen (set here when unset).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDragMoveEvent>
#include <cstdlib>

#include "bench/qt_bench_main.h"
#include "builder/core/scene_doc.h"
#include "builder/frame/scene_data_source.h"
#include "builder/frame/scene_view.h"
#include "engine/command_registry.h"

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

}  // namespace
}  // namespace skenvara

int main(int argc, char** argv) {
    return skenvara::RunQtBenchmarks(argc, argv);
}
