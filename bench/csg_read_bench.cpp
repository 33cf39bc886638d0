// Throughput of the CSG solid reading pass against the entity walk of the
// same file.
//
// The model: KW_BENCH_CSG_SOLIDS (default 2,000) CSG solids, each the
// history (Subtract, (Union box cylinder), sphere) of three primitives, the
// solids placed apart along x. The file is written by the test-only writers
// in a child process and opened once.
//
// BM_CsgRead: the CSG pass as the model reader runs it (read_csg_gco with
// the CSG mask into a fresh block with a fresh id map), every solid decoded,
// every primitive read into a psol and every solid stored as a csol. The id
// map and the block (sized for the solids, as the reader sizes it from the
// entity count) are made and freed outside the timed part. Items are solids. The result is checked
// first: one csol of two steps per solid, three psols per solid.
// BM_EntityWalk: the walk of every entity of the master workspace with each
// entity's data copied out (bench_model_walk.h), the reader's cheapest pass
// over the same file. Items are solids too, so the two rates compare.
// walk_ratio on BM_CsgRead: the CPU time of one CSG read over that of one
// walk, both measured in the same process (target: at most 4).
//
// Pin the program to one core (e.g. taskset -c 3); CPU time, Release build.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/csg/csg_reader.h"
#include "catia4/model/model_file.h"
#include "catia4/model/model_state.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/primitive_solids.h"
#include "bench_csg_pass.h"
#include "bench_model_files.h"
#include "bench_model_walk.h"
#include "support/catia_csg_models.h"

namespace {

int64_t solid_count() { return bench_models::env_number("KW_BENCH_CSG_SOLIDS", 2000); }

struct CsgFile {
    std::string path;
    int64_t solids = 0;
    bool open = false;
};

// The model file, written and opened on first use.
CsgFile& csg_file() {
    static CsgFile file;
    if (!file.path.empty()) return file;
    file.solids = solid_count();
    file.path = bench_models::model_path("csg_read_bench");
    const int64_t n = file.solids;
    const int64_t size = bench_models::write_model(file.path, [n] {
        CatiaWriterModel m;
        m.title = "CSG READ BENCHMARK MODEL";
        for (int64_t s = 0; s < n; ++s) catia_add_box_cylinder_sphere_solid(m, 20.0 * static_cast<double>(s), 1, 2);
        return m;
    });
    // The heap is kept between iterations: each iteration frees every entity
    // it read, and glibc would otherwise hand the top of the heap back to the
    // system and fault it in again on the next read, which a reader filling
    // one block per model never does. The walk allocates nothing, so the
    // setting is the same for both sides.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    reset_run_options(run_options);
    run_options.screenprint = 0;
    select_all_entity_types();
    entmask[MASK_CSG] = 1;
    char title[81] = "";
    file.open = size > 0 && open_cat_model(title, file.path.c_str(), 0, 0) == 0;
    return file;
}

// One CSG pass into a fresh block; the csol and psol counts, and whether
// every csol has the two steps of its history.
struct CsgReadResult {
    int64_t csols = 0;
    int64_t psols = 0;
    bool two_steps = true;
};

CsgReadResult read_csg_once(int64_t solids) {
    CsgReadResult result;
    bench_csg::ReadTarget target(4 * solids);
    if (!bench_csg::read_csg_pass(target)) result.two_steps = false;
    const gco_block& block = target.block;
    for (int32_t i = 0; i < block.num_ents; ++i) {
        const int type = slot_entity_type(block.gco_data, i);
        if (type == GCO_PSOL) ++result.psols;
        if (type != GCO_CSOL) continue;
        ++result.csols;
        if (static_cast<const csol*>(block.gco_data[i].entity)->nops != 2) result.two_steps = false;
    }
    return result;
}

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// CPU seconds of one walk, the least of a few.
double walk_seconds() {
    double best = 1e30;
    for (int k = 0; k < 5; ++k) {
        const double start = cpu_seconds();
        bench_models::walk_current_workspace(nullptr);
        best = std::min(best, cpu_seconds() - start);
    }
    return best;
}

void BM_CsgRead(benchmark::State& state) {
    CsgFile& file = csg_file();
    if (!file.open) {
        state.SkipWithError("the model file could not be written or opened");
        return;
    }
    const CsgReadResult check = read_csg_once(file.solids);
    if (check.csols != file.solids || check.psols != 3 * file.solids || !check.two_steps) {
        state.SkipWithError("the CSG read did not give one csol of two steps and three psols per solid");
        return;
    }
    const double walk = walk_seconds();
    double spent = 0;
    for (auto _ : state) {
        // The map and block are made and freed outside the timed part, as the
        // model reader makes them once per model before its passes.
        state.PauseTiming();
        auto target = std::make_unique<bench_csg::ReadTarget>(4 * file.solids);
        state.ResumeTiming();
        const double start = cpu_seconds();
        bench_csg::read_csg_pass(*target);
        spent += cpu_seconds() - start;
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * file.solids);
    state.counters["csols"] = static_cast<double>(check.csols);
    state.counters["psols"] = static_cast<double>(check.psols);
    if (state.iterations() > 0 && walk > 0)
        state.counters["walk_ratio"] = spent / static_cast<double>(state.iterations()) / walk;
}
BENCHMARK(BM_CsgRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_EntityWalk(benchmark::State& state) {
    CsgFile& file = csg_file();
    if (!file.open) {
        state.SkipWithError("the model file could not be written or opened");
        return;
    }
    int64_t walked = 0;
    for (auto _ : state) walked = bench_models::walk_current_workspace(nullptr);
    if (walked < file.solids) {
        state.SkipWithError("the walk did not reach every solid");
        return;
    }
    state.SetItemsProcessed(state.iterations() * file.solids);
    state.counters["entities"] = static_cast<double>(walked);
}
BENCHMARK(BM_EntityWalk)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
