// Paint time of the grid's own cell painting for one full viewport of the largest table the
// model holds (300 rows × 3,333 columns), at the start and scrolled into the middle, against
// the toolkit's standard painting of the same viewport.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <memory>

#include "GridData.h"
#include "StrColGrid.h"

namespace {

constexpr int kRows = 300;
constexpr int kCols = 3333;

// data is declared before grid, so it is built first and destroyed last, after the grid made from
// it.
struct TPaintSetup {
    TGridData data;
    std::unique_ptr<TStrColGrid> grid;

    TPaintSetup() {
        static const char* const kWords[] = {
            "東京", "大阪府", "Quillet", "名古屋,中区", "42", "a b c", "札幌市北区\r\n北区", ""};
        std::vector<std::vector<std::string>> rows(kRows);
        // A fixed seed, so every run fills the cells with the same words in the same places.
        unsigned seed = 12345;
        for (auto& row : rows) {
            row.reserve(kCols);
            for (int c = 0; c < kCols; ++c) {
                seed = seed * 1103515245u + 12345u;
                // Bits 16 and up of the state pick one of the eight words, so the empty text and
                // the CRLF text both occur.
                row.emplace_back(kWords[(seed >> 16) % 8]);
            }
        }
        data.LoadRows(std::move(rows), kCols + 1);
        grid = std::make_unique<TStrColGrid>(data);
        grid->SetOptions({TGridOption::goFixedVertLine, TGridOption::goFixedHorzLine,
                          TGridOption::goVertLine, TGridOption::goHorzLine,
                          TGridOption::goRangeSelect, TGridOption::goColSizing,
                          TGridOption::goAlwaysShowEditor});
        // The grid is shown at a fixed 1280 × 800 and pending events run, so it is laid out and
        // its scroll bars have their ranges before any benchmark reads them.
        grid->resize(1280, 800);
        grid->show();
        QApplication::processEvents();
        data.SelectRange(2, 2, 6, 9);
        grid->setFocus();
    }
};

// Built on first use, once for all benchmarks, after main has made the QApplication.
TPaintSetup& Setup() {
    static TPaintSetup setup;
    return setup;
}

// Switches the painting mode, scrolls both bars to 0 or to half their maximum, lets the scroll
// take effect, then times grab(), which paints the whole widget into a pixmap each iteration.
void PaintViewport(benchmark::State& state, bool defaultDrawing, bool middle) {
    TStrColGrid& grid = *Setup().grid;
    grid.SetDefaultDrawing(defaultDrawing);
    QScrollBar* bar = grid.horizontalScrollBar();
    bar->setValue(middle ? bar->maximum() / 2 : 0);
    grid.verticalScrollBar()->setValue(middle ? grid.verticalScrollBar()->maximum() / 2 : 0);
    QApplication::processEvents();
    for (auto _ : state) {
        QPixmap shot = grid.grab();
        benchmark::DoNotOptimize(shot);
    }
    // The cells counter is an estimate: viewport size over the default cell size, plus one for a
    // partly shown column or row.
    const int visibleCols = grid.viewport()->width() / TStrColGrid::DefaultColWidth + 1;
    const int visibleRows = grid.viewport()->height() / TStrColGrid::DefaultRowHeight + 1;
    state.counters["cells"] = visibleCols * visibleRows;
    // Restores the grid's own painting, since the same grid serves the benchmarks that follow.
    grid.SetDefaultDrawing(false);
}

void BM_PaintViewport(benchmark::State& state) {
    PaintViewport(state, false, false);
}
void BM_PaintViewportScrolled(benchmark::State& state) {
    PaintViewport(state, false, true);
}
void BM_StandardPaintViewport(benchmark::State& state) {
    PaintViewport(state, true, false);
}

void BM_ScrollOneColumn(benchmark::State& state) {
    TStrColGrid& grid = *Setup().grid;
    QScrollBar* bar = grid.horizontalScrollBar();
    int value = 0;
    for (auto _ : state) {
        // Wraps to 0 once the maximum is reached, so a long run cycles across the whole width.
        value = value >= bar->maximum() ? 0 : value + 1;
        bar->setValue(value);
        QPixmap shot = grid.grab();
        benchmark::DoNotOptimize(shot);
    }
}

}  // namespace

BENCHMARK(BM_PaintViewport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintViewportScrolled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardPaintViewport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollOneColumn)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The offscreen platform is chosen unless one is set, so the benchmark runs without a display;
    // this must precede the QApplication.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
