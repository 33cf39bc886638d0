// Features of smart CSG solids read by the CSG pass, against the same solids
// read without their features.
//
// Two models of KW_BENCH_FEATURE_SOLIDS (default 1,000) smart CSG solids,
// placed apart along x, each with its local solid and its facetted form, as
// solids in a model file carry them (catia_csg_models.h):
//   - featured: (Transform, (Thick, (Chamfer, (Fillet, box, fillet of
//     radius 5), chamfer of offsets 1 and 2), thickness of offset 1),
//     translation), four features per solid;
//   - plain: the same box alone, the cheapest history a solid can have and
//     the reading the features are added to.
// The files are written by the test-only writers in a child process; each
// side opens its own file before it runs.
//
// BM_FeatureRead: the CSG pass as the model reader runs it with `smart`
// (read_csg_gco into a fresh block and id map, made and freed outside the
// timed part): per solid the history and local solid decoded, the box read,
// and each feature's record read into a feature psol with its texts and
// pick record. Items are features. The fillet, chamfer and thickness carry
// no picks, so no edge or face is searched (the pick search has its own
// benchmark, pick_search_bench.cpp) and the thickness, with no faces, is not
// split: every feature is one psol.
// BM_PlainRead: the same pass over the plain model. Items are solids.
// feature_overhead on BM_FeatureRead: the CPU time of one featured read over
// that of one plain read, measured in the same process, less 1 (target: at
// most 0.5).
//
// Agreement first: the featured read must give one csol of four steps and
// the box and its four features as psols per solid; the plain read one csol
// and one box per solid.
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
#include "support/catia_csg_models.h"
#include "support/catia_csg_writer.h"
#include "support/catia_feature_writer.h"
#include "support/catia_primitive_writer.h"

namespace {

using bench_csg::ReadTarget;
using bench_csg::read_csg_pass;

constexpr int kFeaturesPerSolid = 4;

int64_t solid_count() { return bench_models::env_number("KW_BENCH_FEATURE_SOLIDS", 1000); }

// One solid at x: the box, then (featured) its four features, its local
// solid and the CSG solid with its facets.
void add_solid(CatiaWriterModel& m, double x, bool featured) {
    const int box = catia_add_primitive(m, catia_cuboid_primitive({x, 0, 0}, {20, 0, 0}, {0, 20, 0}, {0, 0, 20}));
    CatiaCsgSolid s;
    if (featured) {
        CatiaFilletItem radius;
        radius.radius = 5;
        const int fillet = catia_add_primitive(m, catia_fillet_primitive({{radius}}));
        const int chamfer = catia_add_primitive(m, catia_chamfer_primitive({{{22, 1, 2}}}));
        const int thickness = catia_add_primitive(m, catia_thickness_primitive({1}));
        const int move =
            catia_add_primitive(m, catia_transform_primitive(1, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 30}));
        s.tokens = {csg_op(30),      csg_op(28),      csg_op(13),      csg_op(11),     csg_operand(1),
                    csg_operand(2), csg_operand(3), csg_operand(4), csg_operand(5)};
        s.operands = {box, fillet, chamfer, thickness, move};
    } else {
        s.tokens = {csg_operand(1)};
        s.operands = {box};
    }
    m.entities.push_back(catia_csg_local_solid({csg_operand(1)}));
    catia_add_solid_facets(m.entities.back(), x);
    s.local_solids = {static_cast<int>(m.entities.size()) - 1};
    catia_add_csg_solid_with_facets(m, s);
}

struct FeatureFile {
    std::string path;
    int64_t entities = 0;   // upper bound of the entities one read makes
    bool written = false;
};

FeatureFile& feature_file(bool featured) {
    static FeatureFile files[2];
    FeatureFile& file = files[featured ? 1 : 0];
    if (!file.path.empty()) return file;
    const int64_t n = solid_count();
    file.path = bench_models::model_path(featured ? "feature_read_bench" : "feature_read_bench_plain");
    file.entities = n * (kFeaturesPerSolid + 3);
    file.written = bench_models::write_model(file.path, [n, featured] {
                       CatiaWriterModel m;
                       m.title = "FEATURE READ BENCHMARK MODEL";
                       for (int64_t s = 0; s < n; ++s) add_solid(m, 40.0 * static_cast<double>(s), featured);
                       return m;
                   }) > 0;
    return file;
}

// The open model: -1 none, else 0 plain or 1 featured.
int open_model = -1;

// Opens the side's model (closing the other one) with the run set up as the
// reader sets it for `smart` and the CSG solids; false when it cannot.
bool use_model(bool featured) {
    FeatureFile& file = feature_file(featured);
    if (!file.written) return false;
    if (open_model == (featured ? 1 : 0)) return true;
    if (open_model >= 0) close_cat_model(0);
    open_model = -1;
    // The heap is kept between iterations (see csg_read_bench.cpp): both
    // sides free everything they read after each iteration.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    reset_run_options(run_options);
    run_options.screenprint = 0;
    run_options.smart = 1;
    select_all_entity_types();
    entmask[MASK_CSG] = 1;
    char title[81] = "";
    if (open_cat_model(title, file.path.c_str(), 0, 0) != 0) return false;
    open_model = featured ? 1 : 0;
    return true;
}

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// True when the block holds, per solid, one csol of `steps` steps and the
// psols of the given sub-types in that order.
bool read_agrees(const gco_block& block, int64_t solids, int32_t steps, const std::vector<int>& subtypes) {
    int64_t csols = 0;
    std::vector<int> kinds;
    for (int32_t i = 0; i < block.num_ents; ++i) {
        const int type = slot_entity_type(block.gco_data, i);
        if (type == GCO_CSOL) {
            const auto* c = static_cast<const csol*>(block.gco_data[i].entity);
            if (!c || c->nops != steps) return false;
            ++csols;
        } else if (type == GCO_PSOL) {
            kinds.push_back(static_cast<const psol*>(block.gco_data[i].entity)->subtype);
        }
    }
    if (csols != solids || kinds.size() != static_cast<size_t>(solids) * subtypes.size()) return false;
    for (size_t k = 0; k < kinds.size(); ++k)
        if (kinds[k] != subtypes[k % subtypes.size()]) return false;
    return true;
}

// Checks the side's read once; an error text when it does not agree.
const char* check_side(bool featured) {
    if (!use_model(featured)) return "the model file could not be written or opened";
    FeatureFile& file = feature_file(featured);
    ReadTarget check(file.entities);
    const bool read = read_csg_pass(check);
    const bool agrees =
        featured ? read_agrees(check.block, solid_count(), kFeaturesPerSolid,
                               {PSOL_BOX, PSOL_FILLET, PSOL_CHAMFER, PSOL_THICKNESS, PSOL_TRANSFORMATION})
                 : read_agrees(check.block, solid_count(), 1, {PSOL_BOX});
    if (!read || !agrees)
        return featured ? "the featured read did not give one box and its four features per solid"
                        : "the plain read did not give one box per solid";
    return nullptr;
}

// CPU seconds of one read of the side's model, made and timed by the loop
// body; the block is made and freed outside the time.
double timed_read(bool featured) {
    auto target = std::make_unique<ReadTarget>(feature_file(featured).entities);
    const double start = cpu_seconds();
    read_csg_pass(*target);
    return cpu_seconds() - start;
}

// CPU seconds of one plain read, the least of a few.
double plain_seconds() {
    if (!use_model(false)) return 0;
    double best = 1e30;
    for (int k = 0; k < 5; ++k) best = std::min(best, timed_read(false));
    return best;
}

void BM_FeatureRead(benchmark::State& state) {
    if (const char* error = check_side(false)) {
        state.SkipWithError(error);
        return;
    }
    if (const char* error = check_side(true)) {
        state.SkipWithError(error);
        return;
    }
    const double plain = plain_seconds();
    use_model(true);
    double spent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<ReadTarget>(feature_file(true).entities);
        state.ResumeTiming();
        const double start = cpu_seconds();
        read_csg_pass(*target);
        spent += cpu_seconds() - start;
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    const int64_t features = solid_count() * kFeaturesPerSolid;
    state.SetItemsProcessed(state.iterations() * features);
    state.counters["features"] = static_cast<double>(features);
    if (state.iterations() > 0 && plain > 0)
        state.counters["feature_overhead"] = spent / static_cast<double>(state.iterations()) / plain - 1.0;
}
BENCHMARK(BM_FeatureRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PlainRead(benchmark::State& state) {
    if (const char* error = check_side(false)) {
        state.SkipWithError(error);
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<ReadTarget>(feature_file(false).entities);
        state.ResumeTiming();
        read_csg_pass(*target);
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * solid_count());
    state.counters["solids"] = static_cast<double>(solid_count());
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
