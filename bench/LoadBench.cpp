/*
 * Times loading a generated 300 × 3,333 comma-separated table into one reused document, reporting
 * bytes per second and the cell count.
 */
#include <benchmark/benchmark.h>

#include "TableDocument.h"
#include "TableGenerator.h"

static void BM_LoadTableText(benchmark::State& state) {
    const auto lines = GenerateCsvLines(300, 3333);
    std::size_t bytes = 0;
    for (const auto& line : lines) {
        // The + 2 adds a CR LF per line to the byte count.
        bytes += line.size() + 2;
    }
    TTableDocument doc;
    for (auto _ : state) {
        doc.LoadTableText(lines, TDelimiterKind::dkComma);
        benchmark::DoNotOptimize(doc.Grid().Cells(1, 1));
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["cells"] = 300.0 * 3333;
}
BENCHMARK(BM_LoadTableText)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
