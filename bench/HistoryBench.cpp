// What the undo history costs on a table of 900,000 cells: a column in and out again, one
// typed text, taking each back, and the recovery file's markup that the window writes a moment
// after changes. Then every structural command with its step, its undo and its redo on a
// 100,000 × 20 table: each costs what it changes, not a copy of the table.
#include <benchmark/benchmark.h>

#include "RecoveryMarkup.h"
#include "RunStatistics.h"
#include "TableDocument.h"
#include "TableGenerator.h"

namespace {

class TKeep : public TStepSink {
public:
    void StepTaken(TTableStep step) override { Steps.push_back(std::move(step)); }
    void TableReplaced() override { Steps.clear(); }
    // Counts the last step's bytes, outside the time measured, and forgets the steps.
    void Report(benchmark::State& state) {
        state.PauseTiming();
        state.counters["step bytes"] = static_cast<double>(Steps.back().Cost());
        Steps.clear();
        state.ResumeTiming();
    }
    std::vector<TTableStep> Steps;
};

}  // namespace

static void BM_InsertColumnAndUndo(benchmark::State& state) {
    TTableDocument& doc = GeneratedTable<300, 3000>();
    TKeep keep;
    doc.SetStepSink(&keep);
    for (auto _ : state) {
        doc.InsertCol(1'000);
        doc.Undo(keep.Steps.back());
        keep.Report(state);
    }
    doc.SetStepSink(nullptr);
}
BENCHMARK(BM_InsertColumnAndUndo)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

static void BM_TypedTextAndUndo(benchmark::State& state) {
    TTableDocument& doc = GeneratedTable<300, 3000>();
    TKeep keep;
    doc.SetStepSink(&keep);
    int n = 0;
    for (auto _ : state) {
        doc.SetCellText(5, 5, "typed " + std::to_string(++n));
        doc.Undo(keep.Steps.back());
        keep.Steps.clear();
    }
    doc.SetStepSink(nullptr);
}
BENCHMARK(BM_TypedTextAndUndo)->Unit(benchmark::kMicrosecond)->Repetitions(5);

static void BM_RecoveryMarkup(benchmark::State& state) {
    const TTableDocument& doc = GeneratedTable<300, 3000>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(RecoveryMarkup(doc).size());
    }
}
BENCHMARK(BM_RecoveryMarkup)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);

// The recovery copy of a 100,000 × 20 table, which the window writes two seconds after a change.
static void BM_RecoveryMarkupOfALongTable(benchmark::State& state) {
    const TTableDocument& doc = GeneratedTable<100'000, 20>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(RecoveryMarkup(doc).size());
    }
}
BENCHMARK(BM_RecoveryMarkupOfALongTable)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(3)
    ->Apply(ReportMinMedianMax);

// Each structural command on a 100,000 × 20 table, done, taken back and done again.
static void BM_StructuralCommandOnALongTable(benchmark::State& state) {
    TTableDocument& doc = GeneratedTable<100'000, 20>();
    const auto command = static_cast<int>(state.range(0));
    TKeep keep;
    doc.SetStepSink(&keep);
    for (auto _ : state) {
        switch (command) {
            case 0:
                doc.InsertRow(50'000);
                break;
            case 1:
                doc.DeleteRow(50'000);
                break;
            case 2:
                doc.InsertCol(10);
                break;
            case 3:
                doc.DeleteCol(10);
                break;
            case 4:
                doc.InsertCell(10, 50'000);
                break;
            default:
                doc.DeleteCell(10, 50'000);
                break;
        }
        doc.Undo(keep.Steps.back());
        doc.Redo(keep.Steps.back());
        doc.Undo(keep.Steps.back());
        keep.Report(state);
    }
    doc.SetStepSink(nullptr);
    static const char* const kNames[] = {"insert row",    "delete row",  "insert column",
                                         "delete column", "insert cell", "delete cell"};
    state.SetLabel(kNames[command]);
}
BENCHMARK(BM_StructuralCommandOnALongTable)
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->Apply(ReportMinMedianMax);

BENCHMARK_MAIN();
