// Cost of the post-read stages beside reading the model they run on: a
// model of 1,000 B-rep solids of 12 planar faces each (decagonal prisms: ten
// sides and two caps; 12,000 faces) and 500 cylinders (two planar caps and
// two half-cylinder side faces on polynomial surfaces, read as psurfaces;
// 2,000 faces) written by the test-only writer and read whole with
// get_cat_gco (the reference), then
//   - analyse: analyse_part with the tolerance 0.001 on the read block (the
//     tolerance analysis of every solid and the report of its exceptions);
//   - simplify_faces: simplify_psurfaces in faces mode 1 with the faces
//     tolerance 0.01 (the cubic arcs of the sides lie within 0.003 of their
//     circles) on the model read again before each pass (that read is not
//     timed), so that each pass turns every side psurface into a cylinder.
// Faces per second count the model's faces in each; the target is each
// stage's time below the read's.
//
// The result is checked before timing: every prism must arrive as a closed
// B-rep solid of one shell of 12 faces and every cylinder of one shell of 4,
// the analysis must leave every edge within the tolerance (EDGE_TOL written
// and at most 0.001), and the simplification must turn exactly the two side
// psurfaces of each cylinder into cylinders and change nothing else (planes
// are as simple as they come).
//
// KW_BENCH_SOLIDS chooses another prism count (half as many cylinders).
// KW_BENCH_ANALYSIS_MESSAGES names a file that receives, from the checked
// analysis, its messages (information level) and then every attribute of
// every slot it left, so that two builds' analyses can be compared byte for
// byte.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/message_log.h"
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
constexpr int kCylinderFaces = 4;
constexpr double kTolerance = 0.001;
constexpr double kFacesTolerance = 0.01;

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
    int64_t solids = 0;                          // prisms
    int64_t cylinders() const { return (solids + 1) / 2; }
    int64_t faces() const { return solids * kFaces + cylinders() * kCylinderFaces; }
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
            if (k % 2 == 0) catia_add_cylinder_volume(m, 5.0 + 0.01 * static_cast<double>(k % 5), 6.0, {x, y, 20.0});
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

// The closed B-rep solids of one shell of faces faces.
int64_t closed_solids(const gco_block& block, int faces) {
    int64_t n = 0;
    for (int32_t s = 0; s < block.num_ents; ++s) {
        if (slot_entity_type(block.gco_data, s) != GCO_BREP) continue;
        const auto* b = static_cast<const gco_brep*>(block.gco_data[s].entity);
        if (b->nshells == 1 && b->nfaces[0] == faces) ++n;
    }
    return n;
}

int64_t slots_of_type(const gco_block& block, int type) {
    int64_t n = 0;
    for (int32_t s = 0; s < block.num_ents; ++s) n += slot_entity_type(block.gco_data, s) == type;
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

// Every attribute row of every slot: slot, key, name, type and values.
void write_attributes(const gco_block& block, std::FILE* out) {
    for (int32_t id = 0; id < block.num_ents; ++id) {
        const gco_attribute_list* list = block.gco_data[id].attributes;
        for (int r = 0; list && list->attributes && r < list->num_attributes; ++r) {
            const gco_attribute& a = list->attributes[r];
            std::fprintf(out, "%d %d %s %c", id, a.key, a.name, a.value_type);
            for (int v = 0; a.values && v < a.num_values; ++v) {
                switch (a.value_type) {
                    case 'd': std::fprintf(out, " %.17g", a.values[v].d); break;
                    case 'f': std::fprintf(out, " %.9g", a.values[v].f); break;
                    case 'i': std::fprintf(out, " %d", a.values[v].i); break;
                    case 's': std::fprintf(out, " %d", a.values[v].s); break;
                    case 't': std::fprintf(out, " %s", a.values[v].t ? a.values[v].t : "(null)"); break;
                    default: std::fprintf(out, " %d", a.values[v].c); break;
                }
            }
            std::fputc('\n', out);
        }
    }
}

// "" when the model and the stages' results are as expected, else what is not.
std::string check_model() {
    const BenchFile& file = bench_file();
    if (file.size <= 0) return "the model was not written";
    gco_block& block = read_block();
    if (block.num_ents <= 0) return "the model was not read";
    const int64_t prisms = closed_solids(block, kFaces), cylinders = closed_solids(block, kCylinderFaces);
    if (prisms != file.solids || cylinders != file.cylinders())
        return std::to_string(prisms) + " prisms and " + std::to_string(cylinders) + " cylinders read";
    const int64_t psurfaces = slots_of_type(block, GCO_PSURFACE);
    if (psurfaces != 2 * file.cylinders() || slots_of_type(block, GCO_CYLINDER) != 0)
        return std::to_string(psurfaces) + " psurfaces read";
    prepare_options();
    const char* messages = std::getenv("KW_BENCH_ANALYSIS_MESSAGES");
    std::FILE* out = messages && *messages ? std::fopen(messages, "w") : nullptr;
    if (out) {
        set_progress_stream(out);
        run_options.info = 1;
    }
    const int analysed = analyse_part(&block, kTolerance, -1);
    if (out) {
        set_progress_stream(nullptr);
        run_options.info = 0;
        write_attributes(block, out);
        std::fclose(out);
    }
    if (analysed != 0) return "the analysis failed";
    if (!edges_within_tolerance(&block)) return "an edge is not within the tolerance";
    gco_block copy{nullptr, 0, 0, 1};
    if (!bench_models::read_model(file.path, &copy) || copy.num_ents != block.num_ents) {
        free_gco_block(&copy);
        return "the model could not be read again";
    }
    const int64_t planes = slots_of_type(copy, GCO_PLANE);
    run_options.simplify_faces = 1;
    const int changed = simplify_psurfaces(&copy, copy.num_ents, kFacesTolerance, -1.0);
    run_options.simplify_faces = 0;
    std::string problem;
    if (changed != psurfaces || slots_of_type(copy, GCO_PSURFACE) != 0 ||
        slots_of_type(copy, GCO_CYLINDER) != psurfaces || slots_of_type(copy, GCO_PLANE) != planes)
        problem = std::to_string(changed) + " of " + std::to_string(psurfaces) + " psurfaces simplified, " +
                  std::to_string(slots_of_type(copy, GCO_CYLINDER)) + " cylinders made";
    free_gco_block(&copy);
    return problem;
}

bool checked() {
    static const std::string problem = check_model();
    if (!problem.empty()) std::fprintf(stderr, "post_read_stages_bench: %s\n", problem.c_str());
    return problem.empty();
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
    for (auto _ : state) {
        state.PauseTiming();
        gco_block copy{nullptr, 0, 0, 1};
        if (!bench_models::read_model(bench_file().path, &copy)) {
            state.SkipWithError("the model could not be read");
            free_gco_block(&copy);
            break;
        }
        run_options.simplify_faces = 1;
        state.ResumeTiming();
        benchmark::DoNotOptimize(simplify_psurfaces(&copy, copy.num_ents, kFacesTolerance, -1.0));
        state.PauseTiming();
        run_options.simplify_faces = 0;
        free_gco_block(&copy);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * bench_file().faces());
}

BENCHMARK(BM_ReadModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Analyse)->Unit(benchmark::kMillisecond);
// Each pass needs a fresh read (not timed): a fixed count of passes.
BENCHMARK(BM_SimplifyFaces)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
