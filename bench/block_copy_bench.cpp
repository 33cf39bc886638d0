// Block copy and in-place transform of a block of about 200,000 mixed
// entities (every object type of the GCO library, with attributes and the
// references between them). Reports entities per second, and the memory the
// copy adds relative to the memory the source block holds (measured with
// mallinfo2 before and after building each).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include "blockops/block_copy.h"
#include "transform/entity_transforms.h"
#include "support/mixed_block.h"

namespace {

constexpr int32_t kPatterns = 200000 / kMixedPatternSize;

size_t heap_in_use() { return mallinfo2().uordblks; }

void BM_CopyBlock(benchmark::State& state) {
    const size_t before_source = heap_in_use();
    gco_block source = make_mixed_block(kPatterns);
    const size_t source_bytes = heap_in_use() - before_source;
    double copy_bytes = 0;
    for (auto _ : state) {
        gco_block target{nullptr, 0, 0, 1};
        const size_t before = heap_in_use();
        copy_gco_block(&source, &target);
        copy_bytes = static_cast<double>(heap_in_use() - before);
        state.PauseTiming();
        free_gco_block(&target);
        state.ResumeTiming();
    }
    state.counters["entities_per_s"] =
        benchmark::Counter(static_cast<double>(source.num_ents) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["entities"] = source.num_ents;
    state.counters["copy_over_source_memory"] = copy_bytes / static_cast<double>(source_bytes);
    free_gco_block(&source);
}
BENCHMARK(BM_CopyBlock)->Unit(benchmark::kMillisecond);

void BM_TransformBlockInPlace(benchmark::State& state) {
    gco_block block = make_mixed_block(kPatterns);
    gco_transform t{{0, 1, 0, -1, 0, 0, 0, 0, 1}, {1, 2, 3}};
    for (auto _ : state) benchmark::DoNotOptimize(transform_gco_block(&block, &t));
    state.counters["entities_per_s"] =
        benchmark::Counter(static_cast<double>(block.num_ents) * state.iterations(), benchmark::Counter::kIsRate);
    free_gco_block(&block);
}
BENCHMARK(BM_TransformBlockInPlace)->Unit(benchmark::kMillisecond);

}  // namespace
