#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// The repetitions of a benchmark reported as their mean, median, min and max only.
inline void ReportMinMedianMax(benchmark::internal::Benchmark* bench) {
    bench
        ->ComputeStatistics(
            "min",
            [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics(
            "max",
            [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
        ->ReportAggregatesOnly(true);
}
