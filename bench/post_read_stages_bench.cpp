// Cost of the post-read stages beside reading the model they run on: a
// model of 1,000 B-rep solids of 12 planar faces each (decagonal prisms: ten
// sides and two caps; 12,000 faces) written by the test-only writer and read
// whole with get_cat_gco (the reference), then
//   - analyse: analyse_part with the tolerance 0.001 on the read block (the
//     tolerance analysis of every solid and the report of its exceptions);
//   - simplify_faces: simplify_psurfaces in faces mode 1 on the read block.
// Faces per second count the model's faces in each; the target is each
// stage's time below the read's.
//
// The result is checked before timing: every prism must arrive as a closed
// B-rep solid of one shell of 12 faces, the analysis must leave every edge
// within the tolerance (EDGE_TOL written and at most 0.001), and the
// simplification must change nothing (planes are as simple as they come).
//
// KW_BENCH_SOLIDS chooses another solid count.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "base/selection_masks.h"
#include "bench_model_files.h"
#include "gco/attribute_list.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "postread/part_analysis.h"
#include "postread/psurface_simplification.h"
#include "repair/solid_tolerances.h"
#include "support/catia_model_writer.h"

namespace {

constexpr int kSides = 10;
constexpr int kFaces = kSides + 2;
constexpr double kTolerance = 0.001;

// A prism of kSides sides of radius r and height h about (x, y, 0): the
// sides, the top and the bottom, each plane's u x v pointing out and each
// loop counter-clockwise about it.
std::vector<CatiaWriterPlanarSide> prism_sides(double r, double h, double x, double y) {
    std::vector<std::array<double, 3>> ring;
    for (int k = 0; k < kSides; ++k) {
        const double a = 2.0 * M_PI * k / kSides;
        ring.push_back({x + r * std::cos(a), y + r * std::sin(a), 0.0});
    }
    std::vector<CatiaWriterPlanarSide> sides;
    for (int k = 0; k < kSides; ++k) {
        const auto& p = ring[k];
        const auto& q = ring[(k + 1) % kSides];
        const double dx = q[0] - p[0], dy = q[1] - p[1];
        const double len = std::sqrt(dx * dx + dy * dy);
        CatiaWriterPlanarSide s;
        s.origin = p;
        s.u = {dx / len, dy / len, 0.0};
        s.v = {0.0, 0.0, 1.0};
        s.loops = {{{0.0, 0.0}, {len, 0.0}, {len, h}, {0.0, h}}};
        sides.push_back(s);
    }
    CatiaWriterPlanarSide top;
    top.origin = {x, y, h};
    top.u = {1, 0, 0};
    top.v = {0, 1, 0};
    top.loops.emplace_back();
    for (const auto& p : ring) top.loops[0].push_back({p[0] - x, p[1] - y});
    sides.push_back(top);
    CatiaWriterPlanarSide bottom;   // u x v = -z: the loop runs the other way
    bottom.origin = {x, y, 0.0};
    bottom.u = {0, 1, 0};
    bottom.v = {1, 0, 0};
    bottom.loops.emplace_back();
    for (auto p = ring.rbegin(); p != ring.rend(); ++p) bottom.loops[0].push_back({(*p)[1] - y, (*p)[0] - x});
    sides.push_back(bottom);
    return sides;
}

struct BenchFile {
    std::string path;
    int64_t size = 0;
    int64_t solids = 0;
    int64_t faces() const { return solids * kFaces; }
};

const BenchFile& bench_file() {
    static BenchFile file = [] {
        BenchFile f;
        f.solids = bench_models::env_number("KW_BENCH_SOLIDS", 1000);
        f.path = bench_models::model_path("post_read_stages_bench");
        CatiaWriterModel head;
        head.title = "POST READ STAGES BENCHMARK MODEL";
        f.size = bench_models::write_model_in_pieces(f.path, head, f.solids, [](CatiaWriterModel& m, int64_t k) {
            const double x = 30.0 * static_cast<double>(k % 40), y = 30.0 * static_cast<double>(k / 40);
            const double r = 10.0 + 0.01 * static_cast<double>(k % 7);
            catia_add_planar_volume(m, prism_sides(r, 8.0, x, y), std::vector<int>(kFaces, 1));
        });
        return f;
    }();
    return file;
}

void prepare_options() {
    reset_run_options(run_options);
    run_options.screenprint = 0;
    run_options.info = 0;
    select_all_entity_types();
}

int64_t closed_prisms(const gco_block& block) {
    int64_t n = 0;
    for (int32_t s = 0; s < block.num_ents; ++s) {
        if (slot_entity_type(block.gco_data, s) != GCO_BREP) continue;
        const auto* b = static_cast<const gco_brep*>(block.gco_data[s].entity);
        if (b->nshells == 1 && b->nfaces[0] == kFaces) ++n;
    }
    return n;
}

// Every edge of the block carries an EDGE_TOL of at most the tolerance.
bool edges_within_tolerance(gco_block* block) {
    int64_t edges = 0;
    for (int32_t e = 0; e < block->num_ents; ++e) {
        if (slot_entity_type(block->gco_data, e) != GCO_EDGE) continue;
        int index = -1, count = 1;
        double v = -1.0;
        if (find_attribute_by_key(block->gco_data, e, kEdgeTolAttr, &index) != 0 ||
            get_attribute_doubles(block->gco_data, e, index, &count, &v) != 0 || v > kTolerance)
            return false;
        ++edges;
    }
    return edges > 0;
}

// The model read once, for the stages to run on.
gco_block& read_block() {
    static gco_block block = [] {
        gco_block b{nullptr, 0, 0, 1};
        prepare_options();
        if (!bench_models::read_model(bench_file().path, &b)) free_gco_block(&b);
        return b;
    }();
    return block;
}

bool checked() {
    static const bool ok = [] {
        const BenchFile& file = bench_file();
        if (file.size <= 0) return false;
        gco_block& block = read_block();
        if (block.num_ents <= 0 || closed_prisms(block) != file.solids) return false;
        prepare_options();
        if (analyse_part(&block, kTolerance, -1) != 0 || !edges_within_tolerance(&block)) return false;
        run_options.simplify_faces = 1;
        const bool unchanged = simplify_psurfaces(&block, block.num_ents, kTolerance, -1.0) == 0;
        run_options.simplify_faces = 0;
        return unchanged;
    }();
    return ok;
}

void BM_ReadModel(benchmark::State& state) {
    if (!checked()) {
        state.SkipWithError("the model or the stages' results are not as expected");
        return;
    }
    prepare_options();
    for (auto _ : state) {
        gco_block block{nullptr, 0, 0, 1};
        if (!bench_models::read_model(bench_file().path, &block)) {
            state.SkipWithError("the model could not be read");
            free_gco_block(&block);
            return;
        }
        benchmark::DoNotOptimize(block.num_ents);
        state.PauseTiming();
        free_gco_block(&block);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * bench_file().faces());
}

void BM_Analyse(benchmark::State& state) {
    if (!checked()) {
        state.SkipWithError("the model or the stages' results are not as expected");
        return;
    }
    prepare_options();
    gco_block& block = read_block();
    for (auto _ : state) benchmark::DoNotOptimize(analyse_part(&block, kTolerance, -1));
    state.SetItemsProcessed(state.iterations() * bench_file().faces());
}

void BM_SimplifyFaces(benchmark::State& state) {
    if (!checked()) {
        state.SkipWithError("the model or the stages' results are not as expected");
        return;
    }
    prepare_options();
    run_options.simplify_faces = 1;
    gco_block& block = read_block();
    for (auto _ : state) benchmark::DoNotOptimize(simplify_psurfaces(&block, block.num_ents, kTolerance, -1.0));
    run_options.simplify_faces = 0;
    state.SetItemsProcessed(state.iterations() * bench_file().faces());
}

BENCHMARK(BM_ReadModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Analyse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimplifyFaces)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
