// 表示 on a table of one 20 MB cell: the time until the output window is shown and painted, and
// the time of quitting the program with it open (the window closed and destroyed). Run it under
// /usr/bin/time -v for the memory peak.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <vector>

#include "MainForm.h"
#include "OutputForm.h"
#include "TableDocument.h"
#include "WindowBenchMain.h"

namespace {

constexpr std::size_t kCellBytes = 20'000'000;

std::unique_ptr<TMainForm> WindowWithOneHugeCell() {
    auto form = std::make_unique<TMainForm>();
    form->show();
    form->Document().LoadTableText({std::string(kCellBytes, 'x')}, TDelimiterKind::dkComma);
    QApplication::processEvents();
    return form;
}

void ShowOutput(TMainForm& form) {
    form.Show1->trigger();
    form.OutputForm->grab();  // laid out and painted once, as on the screen
    QApplication::processEvents();
}

void BM_ShowOneHugeCell(benchmark::State& state) {
    for (auto _ : state) {
        const auto form = WindowWithOneHugeCell();
        QElapsedTimer timer;
        timer.start();
        ShowOutput(*form);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}

void BM_QuitWithTheOutputOfOneHugeCellShown(benchmark::State& state) {
    for (auto _ : state) {
        auto form = WindowWithOneHugeCell();
        ShowOutput(*form);
        QElapsedTimer timer;
        timer.start();
        form->close();
        form.reset();
        QApplication::processEvents();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}

}  // namespace

BENCHMARK(BM_ShowOneHugeCell)->Apply(FiveWindowRuns);
BENCHMARK(BM_QuitWithTheOutputOfOneHugeCellShown)->Apply(FiveWindowRuns);

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv);
}
