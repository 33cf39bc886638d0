// Contour curves read by the CSG prism reader, against the same curves read
// as standalone elements.
//
// The model: KW_BENCH_CONTOUR_PRISMS (default 1,000) CSG solids, each one
// prism whose contour is a hexagon with rounded corners: six lines and six
// arcs (conics on one shared xy plane), 12 curves, swept 10 between two limit
// planes. The twelve curves of every prism are elements of the model in
// their own right, as a profile drawn in CATIA is; each solid carries its
// facetted form, as solids in a model file do (catia_csg_models.h). The file is written by
// the test-only writers in a child process and opened once.
//
// BM_ContourRead: the CSG pass as the model reader runs it (read_csg_gco
// into a fresh block and id map): per prism the contour description and
// parameter block decoded, the twelve curves read (lines become strings,
// arcs conics), converted to pcurves, placed, chained, joined and fitted into
// the contour plane, oriented, and the psol built. Items are curves.
// BM_ElementRead: the same curves read by the element readers: the model's
// whole read with the CSG solids left out of the run's type
// list, which reads every line and arc (and the plane) once as a standalone
// element into a fresh block (get_cat_gco, the reader's entry, which also
// counts the model's entities and makes the id map). Items are curves too, so the two rates
// compare; contour_ratio on BM_ContourRead is its CPU time per curve over
// the element read's (target: at most 2).
//
// Agreement first: the CSG pass must give one psol per prism whose contour
// holds twelve curves, and the element read twelve curves per prism (strings
// and conics) plus the plane.
//
// Pin the program to one core (e.g. taskset -c 3); CPU time, Release build.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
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
#include "base/run_status.h"
#include "catia4/model/catia_input.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/contours.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "bench_csg_pass.h"
#include "bench_model_files.h"
#include "support/catia_csg_models.h"
#include "support/catia_csg_writer.h"
#include "support/catia_model_writer.h"
#include "support/catia_primitive_writer.h"

namespace {

using bench_csg::ReadTarget;

constexpr int kCurvesPerPrism = 12;
constexpr double kPiBench = 3.14159265358979323846;

int64_t prism_count() { return bench_models::env_number("KW_BENCH_CONTOUR_PRISMS", 1000); }

// The contour of one prism about (cx, 0): corner arcs of radius 1 on a
// hexagon of circumradius 5, joined by the lines between their ends, in
// counter-clockwise order (arc 0, line 0, arc 1, ...). Element indices.
std::vector<int> add_rounded_hexagon(CatiaWriterModel& m, int plane, double cx) {
    const double R = 5.0, rho = 1.0, d = rho / std::sin(kPiBench / 3.0);
    std::vector<int> elements;
    auto corner = [&](int k, double c[2]) {
        const double t = k * kPiBench / 3.0;
        c[0] = cx + (R - d) * std::cos(t);
        c[1] = (R - d) * std::sin(t);
    };
    for (int k = 0; k < 6; ++k) {
        const double t = k * kPiBench / 3.0;
        double c[2], next[2];
        corner(k, c);
        corner((k + 1) % 6, next);
        m.entities.push_back(catia_conic({0, c[0], c[1], rho, 0, t - kPiBench / 6.0, t + kPiBench / 6.0}, plane));
        elements.push_back(static_cast<int>(m.entities.size()) - 1);
        const double n = t + kPiBench / 6.0;  // the outward normal of side k
        const CatiaPoint3 a = {c[0] + rho * std::cos(n), c[1] + rho * std::sin(n), 0.0};
        const CatiaPoint3 b = {next[0] + rho * std::cos(n), next[1] + rho * std::sin(n), 0.0};
        m.entities.push_back(catia_line(a, b));
        elements.push_back(static_cast<int>(m.entities.size()) - 1);
    }
    return elements;
}

struct ContourFile {
    std::string path;
    int64_t prisms = 0;
    bool open = false;
};

ContourFile& contour_file() {
    static ContourFile file;
    if (!file.path.empty()) return file;
    file.prisms = prism_count();
    file.path = bench_models::model_path("contour_read_bench");
    const int64_t n = file.prisms;
    const int64_t size = bench_models::write_model(file.path, [n] {
        CatiaWriterModel m;
        m.title = "CONTOUR READ BENCHMARK MODEL";
        m.entities.push_back(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
        const int plane = 0;
        for (int64_t s = 0; s < n; ++s) {
            const std::vector<int> contour = add_rounded_hexagon(m, plane, 20.0 * static_cast<double>(s));
            const int prism = catia_add_primitive(
                m, catia_prism_primitive({contour}, {0, 0, 1}, {0, 0, 1, 0}, {0, 0, 1, -10}, {0, 0, 1, 0}));
            CatiaCsgSolid solid;
            solid.tokens = {csg_operand(1)};
            solid.operands = {prism};
            catia_add_csg_solid_with_facets(m, solid);
        }
        return m;
    });
    // The heap is kept between iterations (see csg_read_bench.cpp): both
    // sides free everything they read after each iteration.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    reset_run_options(run_options);
    run_options.screenprint = 0;
    char title[81] = "";
    file.open = size > 0 && open_cat_model(title, file.path.c_str(), 0, 0) == 0;
    return file;
}

// The run's type list for one side: the CSG solids only, or every type but
// them.
void select_side(bool csg) {
    select_all_entity_types();
    entmask[MASK_CSG] = csg ? 1 : 0;
}

bool read_contours(ReadTarget& target) { return bench_csg::read_csg_pass(target); }

// The element side reads through the model reader's own entry, which makes
// its id map and block and counts the entities first (a walk of the index
// only, small beside the reading).
bool read_elements(gco_block* block) {
    read_status = 0;
    return get_cat_gco(block) == 0 && read_status == 0;
}

int64_t entity_total(int64_t prisms) { return prisms * (kCurvesPerPrism + 2) + 1; }

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Psols whose contour holds twelve curves.
int64_t prisms_read(const gco_block& block) {
    int64_t good = 0;
    for (int32_t i = 0; i < block.num_ents; ++i) {
        if (slot_entity_type(block.gco_data, i) != GCO_PSOL) continue;
        const auto* solid = static_cast<const psol*>(block.gco_data[i].entity);
        const auto* sweep = solid ? static_cast<const plswp*>(solid->prim.record) : nullptr;
        if (!sweep || !sweep->contour || sweep->contour->nsols != 1) continue;
        const cont_sol* sol = sweep->contour->sols[0];
        if (sol && sol->ndoms == 1 && sol->doms[0]->curve_count == kCurvesPerPrism) ++good;
    }
    return good;
}

// Strings and conics made by the element read.
int64_t curves_read(const gco_block& block) {
    int64_t curves = 0;
    for (int32_t i = 0; i < block.num_ents; ++i) {
        const int type = slot_entity_type(block.gco_data, i);
        curves += type == GCO_STRING || type == GCO_CONIC;
    }
    return curves;
}

// CPU seconds per curve of one element read, the least of a few.
double element_seconds_per_curve(int64_t prisms) {
    select_side(false);
    double best = 1e30;
    for (int k = 0; k < 5; ++k) {
        gco_block block{nullptr, 0, 0, 1};
        const double start = cpu_seconds();
        read_elements(&block);
        best = std::min(best, cpu_seconds() - start);
        free_gco_block(&block);
    }
    return best / static_cast<double>(prisms * kCurvesPerPrism);
}

void BM_ContourRead(benchmark::State& state) {
    ContourFile& file = contour_file();
    if (!file.open) {
        state.SkipWithError("the model file could not be written or opened");
        return;
    }
    const double element = element_seconds_per_curve(file.prisms);
    select_side(true);
    {
        ReadTarget check(entity_total(file.prisms));
        if (!read_contours(check) || prisms_read(check.block) != file.prisms) {
            state.SkipWithError("the CSG read did not give one prism of twelve contour curves per solid");
            return;
        }
    }
    double spent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<ReadTarget>(entity_total(file.prisms));
        state.ResumeTiming();
        const double start = cpu_seconds();
        read_contours(*target);
        spent += cpu_seconds() - start;
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    const int64_t curves = file.prisms * kCurvesPerPrism;
    state.SetItemsProcessed(state.iterations() * curves);
    state.counters["curves"] = static_cast<double>(curves);
    if (state.iterations() > 0 && element > 0)
        state.counters["contour_ratio"] =
            spent / static_cast<double>(state.iterations()) / static_cast<double>(curves) / element;
}
BENCHMARK(BM_ContourRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ElementRead(benchmark::State& state) {
    ContourFile& file = contour_file();
    if (!file.open) {
        state.SkipWithError("the model file could not be written or opened");
        return;
    }
    select_side(false);
    const int64_t curves = file.prisms * kCurvesPerPrism;
    {
        gco_block check{nullptr, 0, 0, 1};
        const bool read = read_elements(&check);
        const int64_t made = curves_read(check);
        free_gco_block(&check);
        if (!read || made != curves) {
            state.SkipWithError("the element read did not give twelve curves per prism");
            return;
        }
    }
    for (auto _ : state) {
        gco_block block{nullptr, 0, 0, 1};
        read_elements(&block);
        // Releasing the block is the run's end, not part of the read.
        state.PauseTiming();
        free_gco_block(&block);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * curves);
    state.counters["curves"] = static_cast<double>(curves);
}
BENCHMARK(BM_ElementRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
