// What the undo history costs on a table of 900,000 cells (a column taken back keeps its slots,
// so the largest table would run out of them after one): a command watched whole (a column in
// and out again), one watched within its cells (a typed text), taking each back, and the
// recovery file's markup that the window writes a moment after changes.
#include <benchmark/benchmark.h>

#include "RecoveryMarkup.h"
#include "TableDocument.h"
#include "TableGenerator.h"

namespace {

class TKeep : public TStepSink {
public:
    void StepTaken(TTableStep step) override { Steps.push_back(std::move(step)); }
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
        state.PauseTiming();
        state.counters["step bytes"] = static_cast<double>(keep.Steps.back().Cost());
        keep.Steps.clear();
        state.ResumeTiming();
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

BENCHMARK_MAIN();
