// For a benchmark that times two sides of one job side by side: the check
// that both sides agree runs once per program, before anything is timed,
// and a disagreement stops every benchmark that asks with its text.
#ifndef KW_BENCH_BENCH_SIDES_H
#define KW_BENCH_BENCH_SIDES_H

#include <benchmark/benchmark.h>

#include <string>

// Check gives "" when the sides agree, else the first difference.
template <std::string (*Check)()>
bool sides_agree(benchmark::State& state) {
    static const std::string problem = Check();
    if (!problem.empty()) state.SkipWithError(problem.c_str());
    return problem.empty();
}

#endif
