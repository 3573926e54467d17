// Time of one preview refresh on the largest table the model holds (300 rows × 3,333
// columns): the window around the current cell built, written as markup and laid out; and of
// following the current cell inside the window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <algorithm>
#include <vector>

#include "PreviewDock.h"
#include "RunStatistics.h"
#include "TableDocument.h"
#include "TableGenerator.h"

namespace {

struct TPreviewSetup {
    TTableDocument document;
    QMainWindow window;
    TPreviewDock* dock;

    TPreviewSetup() {
        document.LoadTableText(GenerateCsvLines(300, 3333), TDelimiterKind::dkComma);
        dock = new TPreviewDock(
            document, [] { return TOutputPreferences{}; }, &window);
        window.addDockWidget(Qt::BottomDockWidgetArea, dock);
        window.resize(1000, 800);
        window.show();
        QApplication::processEvents();
    }
};

// Made in main, after the application object and gone before it.
TPreviewSetup* gSetup = nullptr;

TPreviewSetup& Setup() {
    return *gSetup;
}

void Refresh(benchmark::State& state, int col, int row) {
    TPreviewSetup& setup = Setup();
    setup.document.ViewState().SetCurrent(col, row);
    for (auto _ : state) {
        setup.dock->Refresh();
    }
}

// The markup of the window alone, without Qt's layout.
void BM_PreviewMarkupInTheMiddle(benchmark::State& state) {
    TPreviewSetup& setup = Setup();
    TMarkupWriter writer;
    const TGridRect window = PreviewWindowAround(3333, 300, 1666, 150);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            BuildPreviewMarkup(setup.document, TOutputPreferences{}, writer, window));
    }
}

void BM_PreviewRefreshAtStart(benchmark::State& state) {
    Refresh(state, 1, 1);
}

void BM_PreviewRefreshInTheMiddle(benchmark::State& state) {
    Refresh(state, 1666, 150);
}

// The grid's current cell moved inside the rows shown: only the highlight follows.
void BM_PreviewFollowInsideTheWindow(benchmark::State& state) {
    TPreviewSetup& setup = Setup();
    setup.document.ViewState().SetCurrent(1666, 150);
    setup.dock->Refresh();
    int step = 0;
    for (auto _ : state) {
        setup.document.ViewState().SetCurrent(1666 + step % 2, 150);
        setup.dock->FollowCurrent();
        ++step;
    }
}

}  // namespace

BENCHMARK(BM_PreviewMarkupInTheMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewRefreshAtStart)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->Apply(ReportMinMedianMax);
BENCHMARK(BM_PreviewFollowInsideTheWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewRefreshInTheMiddle)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->Apply(ReportMinMedianMax);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    TPreviewSetup setup;
    gSetup = &setup;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
