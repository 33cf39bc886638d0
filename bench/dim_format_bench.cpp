// Dimension value formatting beside the C library: format_dim_number and
// format_dim_angle over 1,000,000 random values and precisions, and
// snprintf of the same values with the same decimals ("%.*f" of the number,
// or of the angle in degrees). Before anything is timed the sides are
// checked: every number's text must be snprintf's text with the decimals the
// formatter kept, and every angle's degrees, minutes and seconds must add up
// to the degrees within half the step in minutes.
//
//   taskset -c 3 build-rel/bench/dim_format_bench --benchmark_repetitions=5 \
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_sides.h"
#include "catia4/annotations/dim_format.h"

namespace {

constexpr int kValues = 1000000;
constexpr double kBenchPi = 3.141592654;

struct Input {
    double value;       // a length, or an angle in radians
    double precision;   // decimal step
    int decimals;       // decimals of the step
    int code;           // angle display code (6 or 7)
};

const std::vector<Input>& inputs() {
    static const std::vector<Input> all = [] {
        std::mt19937_64 random(20261219);
        std::uniform_real_distribution<double> length(-1000.0, 1000.0), turn(0.0, 2.0 * kBenchPi);
        static const double steps[] = {1.0, 0.1, 0.01, 0.001, 0.0001};
        std::vector<Input> v(kValues);
        for (int i = 0; i < kValues; ++i) {
            const int k = static_cast<int>(random() % 5);
            v[static_cast<size_t>(i)] = {i % 2 ? length(random) : turn(random), steps[k], k, i % 3 ? 7 : 6};
        }
        return v;
    }();
    return all;
}

// Decimals a number's text holds (after its point).
int shown_decimals(const std::string& text) {
    const size_t dot = text.find('.');
    return dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
}

// Degrees of an angle text: D, mark 0xEF, then minutes and a quote, seconds and a double quote.
double degrees_of(const std::string& text) {
    double total = 0.0, part = 0.0;
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) at = 1;
    while (at < text.size()) {
        const char* start = text.c_str() + at;
        char* end = nullptr;
        part = std::strtod(start, &end);
        at += static_cast<size_t>(end - start);
        if (at >= text.size()) break;
        const unsigned char mark = static_cast<unsigned char>(text[at++]);
        total += mark == 0xEF ? part : mark == '\'' ? part / 60.0 : part / 3600.0;
    }
    return negative ? -total : total;
}

std::string check_sides() {
    char reference[64];
    int count = 0;
    int fields[KW_DIM_FIELDS];
    std::string text;
    for (const Input& in : inputs()) {
        if (format_dim_number(in.value, 1, 1, in.precision, 1, &count, fields, &text) != 0)
            return "format_dim_number failed on " + std::to_string(in.value);
        std::snprintf(reference, sizeof reference, "%.*f", shown_decimals(text), in.value);
        if (text != reference) return "number " + text + " against " + reference;
        if (format_dim_angle(in.value, in.code, 1, in.precision, 1, &count, fields, &text) != 0)
            return "format_dim_angle failed on " + std::to_string(in.value);
        const double degrees = in.value / kBenchPi * 180.0;
        // Minutes within half a step of 60 carry into the degrees (both
        // codes), so the shown angle lies within half a step of minutes.
        const double step = in.precision / 60.0;
        if (std::fabs(degrees_of(text) - degrees) > step / 2.0 + 1e-9 * (1.0 + std::fabs(degrees)))
            return "angle " + text + " against " + std::to_string(degrees);
    }
    return "";
}

void BM_format_dim_number(benchmark::State& state) {
    if (!sides_agree<check_sides>(state)) return;
    int count = 0;
    int fields[KW_DIM_FIELDS];
    std::string text;
    for (auto _ : state) {
        for (const Input& in : inputs()) {
            format_dim_number(in.value, 1, 1, in.precision, 1, &count, fields, &text);
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_snprintf_number(benchmark::State& state) {
    if (!sides_agree<check_sides>(state)) return;
    char buffer[64];
    for (auto _ : state) {
        for (const Input& in : inputs()) {
            benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.*f", in.decimals, in.value));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_format_dim_angle(benchmark::State& state) {
    if (!sides_agree<check_sides>(state)) return;
    int count = 0;
    int fields[KW_DIM_FIELDS];
    std::string text;
    for (auto _ : state) {
        for (const Input& in : inputs()) {
            format_dim_angle(in.value, in.code, 1, in.precision, 1, &count, fields, &text);
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_snprintf_angle(benchmark::State& state) {
    if (!sides_agree<check_sides>(state)) return;
    char buffer[64];
    for (auto _ : state) {
        for (const Input& in : inputs()) {
            const int decimals = in.code == 6 ? 0 : in.decimals;
            benchmark::DoNotOptimize(
                std::snprintf(buffer, sizeof buffer, "%.*f", decimals, in.value / kBenchPi * 180.0));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

BENCHMARK(BM_format_dim_number)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_snprintf_number)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_format_dim_angle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_snprintf_angle)->Unit(benchmark::kMillisecond);

}  // namespace
