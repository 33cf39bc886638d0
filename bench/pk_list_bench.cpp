// Kernel lists beside plain vectors: fills and reads.
//
// Why: the body builder and the edge readers pass every tag, count and
// control point through kernel lists (PTTGLI, GTTGLI, GTRLLI, ...); a list
// call must cost little more than the vector copy it stands for.
//
// 1,000 integer lists; one timed run is 100,000 fills of n values from
// position 1 (PTINLI) and 100,000 reads of them (GTINLI), list after list,
// with n = 4, 16, 64 and 256.
//   kernel  the layer's PTINLI and GTINLI;
//   plain   the same lists as std::vector<int> indexed like tags, with the
//           same checks of the list and of the 1-based positions, filled and
//           read with std::copy.
// Before timing, one pass of each is run and every list is compared; a
// difference stops the benchmark with an error. The counter op_time is the
// CPU time per fill or read. Target: kernel at most 1.5 x plain. Compare the
// medians of the CPU times over the repetitions, pinned to one core
// (taskset -c N).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_sides.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"

namespace {

constexpr int kLists = 1000;
constexpr int kOperations = 100000;  // fills, and as many reads
constexpr int kMaxValues = 256;

// Values to fill with: a fixed pseudo-random table, read from a moving offset.
const std::vector<int>& source() {
    static const std::vector<int> values = [] {
        std::vector<int> v(kMaxValues * 2);
        uint32_t x = 12345;
        for (int& value : v) value = static_cast<int>((x = x * 1664525u + 1013904223u) >> 8);
        return v;
    }();
    return values;
}

// --- The layer ---------------------------------------------------------------

std::vector<int> make_layer_lists() {
    pk_layer_reset();
    std::vector<int> lists(kLists);
    int type = KI_class_integer_list, ifail = 0;
    for (int& list : lists) CRLIST(&type, &list, &ifail);
    return lists;
}

// One pass: returns a checksum of what was read, or -1 on a failed call.
int64_t layer_pass(const std::vector<int>& lists, int n) {
    int64_t sum = 0;
    int one = 1;
    int buffer[kMaxValues];
    for (int k = 0; k < kOperations; ++k) {
        const int list = lists[static_cast<size_t>(k % kLists)];
        int ifail = 0;
        PTINLI(&list, &one, &n, source().data() + k % kMaxValues, &ifail);
        GTINLI(&list, &one, &n, buffer, &ifail);
        if (ifail != 0) return -1;
        sum += buffer[k % n];
    }
    return sum;
}

// --- Plain vectors ---------------------------------------------------------------

struct PlainLists {
    std::vector<std::vector<int>> lists = std::vector<std::vector<int>>(kLists + 1);  // by tag; 0 unused

    bool fill(int tag, int start, int count, const int* values) {
        if (tag <= 0 || static_cast<size_t>(tag) >= lists.size() || count < 0 || start < 1) return false;
        std::vector<int>& list = lists[static_cast<size_t>(tag)];
        const size_t first = static_cast<size_t>(start - 1);
        if (first > list.size()) return false;
        if (first + static_cast<size_t>(count) > list.size()) list.resize(first + static_cast<size_t>(count));
        std::copy(values, values + count, list.begin() + static_cast<std::ptrdiff_t>(first));
        return true;
    }
    bool read(int tag, int start, int count, int* buffer) const {
        if (tag <= 0 || static_cast<size_t>(tag) >= lists.size() || count < 0 || start < 1) return false;
        const std::vector<int>& list = lists[static_cast<size_t>(tag)];
        const size_t first = static_cast<size_t>(start - 1);
        if (first + static_cast<size_t>(count) > list.size()) return false;
        std::copy_n(list.begin() + static_cast<std::ptrdiff_t>(first), count, buffer);
        return true;
    }
};

int64_t plain_pass(PlainLists& plain, int n) {
    int64_t sum = 0;
    int buffer[kMaxValues];
    for (int k = 0; k < kOperations; ++k) {
        const int list = 1 + k % kLists;
        if (!plain.fill(list, 1, n, source().data() + k % kMaxValues) || !plain.read(list, 1, n, buffer)) return -1;
        sum += buffer[k % n];
    }
    return sum;
}

// --- Both sides compared ---------------------------------------------------------

std::string check_both_sides() {
    for (int n : {4, 16, 64, 256}) {
        const std::vector<int> lists = make_layer_lists();
        PlainLists plain;
        const int64_t a = layer_pass(lists, n);
        const int64_t b = plain_pass(plain, n);
        if (a < 0 || b < 0 || a != b) return "the passes disagree for n = " + std::to_string(n);
        for (int i = 0; i < kLists; ++i) {
            int one = 1, count = n, ifail = 0;
            std::vector<int> got(static_cast<size_t>(n));
            GTINLI(&lists[static_cast<size_t>(i)], &one, &count, got.data(), &ifail);
            if (ifail != 0 || got != plain.lists[static_cast<size_t>(i) + 1])
                return "list " + std::to_string(i) + " differs for n = " + std::to_string(n);
        }
    }
    pk_layer_stop();
    return "";
}

void BM_Lists_kernel(benchmark::State& state) {
    if (!sides_agree<check_both_sides>(state)) return;
    const int n = static_cast<int>(state.range(0));
    const std::vector<int> lists = make_layer_lists();
    for (auto _ : state) benchmark::DoNotOptimize(layer_pass(lists, n));
    state.counters["op_time"] = benchmark::Counter(2.0 * kOperations * state.iterations(),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    pk_layer_stop();
}
BENCHMARK(BM_Lists_kernel)->Arg(4)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_Lists_plain(benchmark::State& state) {
    if (!sides_agree<check_both_sides>(state)) return;
    const int n = static_cast<int>(state.range(0));
    PlainLists plain;
    for (auto _ : state) benchmark::DoNotOptimize(plain_pass(plain, n));
    state.counters["op_time"] = benchmark::Counter(2.0 * kOperations * state.iterations(),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Lists_plain)->Arg(4)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
