#pragma once
// The sizes of a bench's inputs: the full size in a measuring run, a tiny one in the smoke run
// of the tests (QUODAX_BENCH_SMOKE set in the environment), which runs every benchmark once to
// show that it runs: a failure there is an error ("ERROR OCCURRED" or a failed exit), never a
// time.

#include <benchmark/benchmark.h>

#include <cstdlib>

inline bool BenchSmokeRun()
{
    static const bool smoke = std::getenv("QUODAX_BENCH_SMOKE") != nullptr;
    return smoke;
}

template <typename T> T BenchSize(T full, T tiny) { return BenchSmokeRun() ? tiny : full; }

// The iterations of a benchmark that sets its own count: that count in a measuring run, one in
// the smoke run.
inline benchmark::IterationCount BenchIterations(benchmark::IterationCount full) { return BenchSmokeRun() ? 1 : full; }
