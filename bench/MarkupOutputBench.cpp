// The output commands on the largest table the window holds (300 × 3,333): the markup bytes
// (what saving writes) and the markup text (what 表示 shows and クリップボードへ copies, before
// Qt gets it), through the streaming writer the commands use and through the tree chain they
// used before.
#include <benchmark/benchmark.h>

#include "MarkupOutput.h"
#include "Stream.h"
#include "TableDocument.h"
#include "TableGenerator.h"

namespace {

void BM_MarkupBytesStreaming(benchmark::State& state) {
    TMarkupWriter writer;
    for (auto _ : state) {
        TMemoryStream stream;
        writer.WriteMarkup(GeneratedTable<300, 3333>(), TOutputPreferences(), stream);
        benchmark::DoNotOptimize(stream.Size());
    }
}

void BM_MarkupBytesTreeChain(benchmark::State& state) {
    TMarkupWriter writer;
    for (auto _ : state) {
        TMemoryStream stream;
        writer.WriteMarkupTree(GeneratedTable<300, 3333>(), TOutputPreferences(), stream);
        benchmark::DoNotOptimize(stream.Size());
    }
}

// The text of 表示 and クリップボードへ: the bytes through a temporary file, lines re-joined.
void BM_MarkupTextStreaming(benchmark::State& state) {
    TMarkupWriter writer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            writer.GetMarkupText(GeneratedTable<300, 3333>(), TOutputPreferences()));
    }
}

// The same text from the tree chain's bytes, as the commands made it before (the temporary
// file left out: it costs both the same).
void BM_MarkupTextTreeChain(benchmark::State& state) {
    TMarkupWriter writer;
    for (auto _ : state) {
        TMemoryStream stream;
        writer.WriteMarkupTree(GeneratedTable<300, 3333>(), TOutputPreferences(), stream);
        benchmark::DoNotOptimize(JoinLinesCrLf(stream.Data()));
    }
}

}  // namespace

// The table is loaded before the first measurement, not inside it.
const bool kLoaded = (GeneratedTable<300, 3333>(), true);

BENCHMARK(BM_MarkupBytesStreaming)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_MarkupBytesTreeChain)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_MarkupTextStreaming)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_MarkupTextTreeChain)->Unit(benchmark::kMillisecond)->Repetitions(5);

BENCHMARK_MAIN();
