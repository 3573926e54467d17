// 読み上げ on the largest table the window holds (300 × 3,333): a move asks for one cell of the
// table formed already; a change forms the cell's table once more.
#include <benchmark/benchmark.h>

#include "CellAnnouncement.h"
#include "TableDocument.h"
#include "TableGenerator.h"

namespace {

TTableDocument& HeaderedTable() {
    static TTableDocument& table = [] () -> TTableDocument& {
        TTableDocument& doc = GeneratedTable<300, 3333>();
        doc.ApplyTheadRule(1, 1, true);
        doc.ApplyRowKind(1, 1, TRowKind::rkThead);
        doc.SetCellsTh({1, 2, 1, 300}, true);
        return doc;
    }();
    return table;
}

void BM_AnnounceMove(benchmark::State& state) {
    TTableDocument& doc = HeaderedTable();
    TCellAnnouncer announcer(doc);
    const TOutputPreferences preferences;
    announcer.Announce(2, 2, preferences);
    int col = 2;
    for (auto _ : state) {
        col = col % 3333 + 1;
        benchmark::DoNotOptimize(announcer.Announce(col, 150, preferences));
    }
}

void BM_AnnounceAfterChange(benchmark::State& state) {
    TTableDocument& doc = HeaderedTable();
    TCellAnnouncer announcer(doc);
    const TOutputPreferences preferences;
    bool flip = false;
    for (auto _ : state) {
        doc.SetCellText(3000, 150, (flip = !flip) ? "a" : "b");
        benchmark::DoNotOptimize(announcer.Announce(3000, 150, preferences));
    }
}

}  // namespace

BENCHMARK(BM_AnnounceMove);
BENCHMARK(BM_AnnounceAfterChange)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
