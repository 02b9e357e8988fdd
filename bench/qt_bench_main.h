#pragma once
// The main() of the widget benchmarks: the offscreen platform unless QT_QPA_PLATFORM says otherwise, a
// QApplication and this machine's clocks with a 1920 x 1080 screen around `paired` (the comparisons with
// their peers, one line each) and the benchmark run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <functional>

#include "bench/bench_environment.h"

namespace skenvara {

inline int RunQtBenchmarks(int argc, char** argv, const std::function<void()>& paired = {}) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    BenchEnvironment env;
    if (paired) paired();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace skenvara
