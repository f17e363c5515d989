#pragma once
// A benchmark main that prints, after the usual table, the ratio of each measurement to its
// reference measured in the same run: "name / reference = time ratio (CPU ratio)", from
// wall-clock time per iteration and, in brackets, from the CPU time of the process per
// iteration (the steadier figure on a loaded machine). A ratio of 2.0 means the measurement
// took twice as long as its reference.

#include "BenchSize.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct BenchRatio {
    std::string Name;      // the measurement: function and arguments ("BM_ComplexFFT/1024")
    std::string Reference; // its reference in the same run
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // A single run, or the median of repetitions (--benchmark_repetitions).
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations <= 0) continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            Seconds[shortName(run)] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            CpuSeconds[shortName(run)] = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Seconds;    // wall-clock seconds per iteration, by name
    std::map<std::string, double> CpuSeconds; // CPU seconds per iteration, by name

    // The function name and its arguments ("BM_ComplexFFT/1024"), without the option
    // suffixes ("/iterations:3", "/real_time") that the table adds.
    static std::string shortName(const Run& run)
    {
        const auto& n = run.run_name;
        return n.args.empty() ? n.function_name : n.function_name + "/" + n.args;
    }
};

// Runs the benchmarks selected on the command line and prints the ratios of those pairs that
// both ran.
inline void RunBenchmarksWithRatios(const std::vector<BenchRatio>& ratios)
{
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool heading = false;
    for (const BenchRatio& r : ratios) {
        const auto a = reporter.Seconds.find(r.Name), b = reporter.Seconds.find(r.Reference);
        if (a == reporter.Seconds.end() || b == reporter.Seconds.end() || b->second <= 0.0) continue;
        if (!heading) std::printf("\nTime ratios (measurement / reference, same run):\n");
        heading = true;
        const double cpuReference = reporter.CpuSeconds[r.Reference];
        const double cpu = cpuReference > 0.0 ? reporter.CpuSeconds[r.Name] / cpuReference : 0.0;
        std::printf("  %-40s / %-40s = %6.2f  (CPU %.2f)\n", r.Name.c_str(), r.Reference.c_str(), a->second / b->second,
                    cpu);
    }
    std::fflush(stdout);
}

// The largest difference of two results relative to the largest value of the second (the
// reference).
template <typename Values> double RelativeDifference(const Values& a, const Values& b)
{
    double diff = 0.0, largest = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        diff = std::max(diff, std::fabs(static_cast<double>(a[i]) - static_cast<double>(b[i])));
        largest = std::max(largest, std::fabs(static_cast<double>(b[i])));
    }
    return largest > 0.0 ? diff / largest : diff;
}
