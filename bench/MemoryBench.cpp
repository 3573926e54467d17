// What a loaded table costs on the heap beyond its texts: grid and model together, in bytes per
// cell, for a table of many narrow rows and one of a million rows (the bound is 64 bytes), and
// how long the load takes. The heap is read from the allocator (glibc), so the figure is exact
// and does not depend on what else the process holds.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "TableDocument.h"
#include "TableGenerator.h"

namespace {

long long HeapInUse() {
    return static_cast<long long>(mallinfo2().uordblks);
}

void BM_LoadedTableBytesPerCell(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const int cols = static_cast<int>(state.range(1));
    const auto lines = GenerateCsvLines(rows, cols);
    for (auto _ : state) {
        const long long before = HeapInUse();
        TTableDocument table;
        table.LoadTableText(lines, TDelimiterKind::dkComma);
        state.PauseTiming();
        const long long held = HeapInUse() - before;
        long long texts = 0;
        for (int r = 1; r < table.Grid().RowCount(); ++r) {
            for (const std::string& text : table.Grid().RowTexts(r)) {
                texts += static_cast<long long>(text.size());
            }
        }
        const double cells = static_cast<double>(rows) * cols;
        state.counters["bytes_per_cell"] = static_cast<double>(held - texts) / cells;
        state.counters["text_MB"] = static_cast<double>(texts) / 1e6;
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_LoadedTableBytesPerCell)
    ->Args({100'000, 20})
    ->Args({1'000'000, 10})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

BENCHMARK_MAIN();
