#pragma once

// What every benchmark of a window shares: each run opens a window of its own, so it is run
// five times and timed by hand around the step measured; and the program's main, which runs
// offscreen unless told otherwise, with the window's settings in a folder of their own.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "RunStatistics.h"

inline void FiveWindowRuns(benchmark::internal::Benchmark* bench) {
    bench->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
    ReportMinMedianMax(bench);
}

inline int RunWindowBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("XDG_STATE_HOME", config.path().toUtf8());
    qputenv("HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
