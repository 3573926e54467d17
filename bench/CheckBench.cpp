// The accessibility check at scale: 20,000 rows × 12 columns whose first column is th from row
// 2 down (about 260,000 findings before grouping). The window lays the table out on its own
// thread, then checks and groups the findings on another; each part is timed apart, and the
// memory the whole check takes above the table is reported as a counter (run it alone, with
// --benchmark_filter=Group, for the figure).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "AccessibilityCheck.h"
#include "RunStatistics.h"
#include "TableDocument.h"
#include "TableGenerator.h"
#include "TableLayout.h"

namespace {

TTableDocument& HeadedColumnTable() {
    static TTableDocument& table = []() -> TTableDocument& {
        TTableDocument& doc = GeneratedTable<20000, 12>();
        doc.SetCellsTh({1, 2, 1, 20000}, true);
        return doc;
    }();
    return table;
}

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// What the process holds now; the peak above it is at most what the check took.
double ResidentMiB() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

void BM_CheckLayoutOnTheWindowsThread(benchmark::State& state) {
    const TTableDocument& doc = HeadedColumnTable();
    for (auto _ : state) {
        benchmark::DoNotOptimize(LayoutTables(doc.Grid(), doc.Model(), TOutputPreferences{}));
    }
}

void BM_CheckAndGroupOffTheWindowsThread(benchmark::State& state) {
    const TTableDocument& doc = HeadedColumnTable();
    const TTableLayout layout = LayoutTables(doc.Grid(), doc.Model(), TOutputPreferences{});
    const double before = ResidentMiB();
    std::size_t groups = 0;
    for (auto _ : state) {
        groups = GroupFindings(CheckLayout(layout, TOutputPreferences{})).size();
    }
    state.counters["groups"] = static_cast<double>(groups);
    state.counters["peak_MiB_above_table"] = PeakMiB() - before;
}

}  // namespace

BENCHMARK(BM_CheckLayoutOnTheWindowsThread)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->Apply(ReportMinMedianMax);
BENCHMARK(BM_CheckAndGroupOffTheWindowsThread)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->Apply(ReportMinMedianMax);
BENCHMARK_MAIN();
