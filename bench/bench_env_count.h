// How many items a benchmark takes: a count it may read from an environment
// variable, so that a profile under valgrind can take fewer.
#ifndef KW_BENCH_BENCH_ENV_COUNT_H
#define KW_BENCH_BENCH_ENV_COUNT_H

#include <climits>
#include <cstdlib>

// The value of the environment variable name when it is a count from 1 to
// most; fallback when it is unset or any other value.
inline int bench_env_count(const char* name, int fallback, int most = INT_MAX) {
    const char* text = std::getenv(name);
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n >= 1 && n <= most ? n : fallback;
}

#endif
