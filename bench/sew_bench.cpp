// The program's own sewing (sew_solids) beside Open CASCADE's sewing of the
// same faces.
//
// Why: the feature removal sews every open solid of a model before it
// shrink-wraps it; an open solid can hold many thousands of loose faces, and
// the sewing must keep up with a general-purpose sewing of the same faces.
//
// The model: a 100 x 100 grid of bilinear psurface patches over a wavy
// height field (10,000 faces), each face with its own four straight edges,
// curves and vertices (no edge shared), as one open solid. One timed run
// sews all faces:
//   ours    sew_solids with the tolerance 0.1 on a fresh copy of the block
//           (the copy is made with the timer paused);
//   occt    BRepBuilderAPI_Sewing (tolerance 0.1, its defaults) of the same
//           patches, built beforehand as faces of Geom_BSplineSurface.
// Before timing, both sides run once and must agree: one sheet, 19,800
// shared edges and 400 free ones; a difference stops the benchmark with an
// error. Timing: CPU time per run, medians of 5 repetitions, pinned to one
// core (taskset -c N); items are faces. Target: ours at most 1 x occt.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_Sewing.hxx>
#include <TopoDS_Face.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "occt_bilinear_face.h"
#include "blockops/block_copy.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "postread/solid_sewing.h"
#include "support/sew_test_faces.h"

namespace {

constexpr int kGrid = 100;
constexpr double kCell = 10.0;
constexpr double kTol = 0.1;

double height(int i, int j) { return 3.0 * std::sin(0.3 * i) * std::cos(0.2 * j); }
SewPoint corner(int i, int j) { return {i * kCell, j * kCell, height(i, j)}; }

// The block of loose patches: each face from append_sew_face (its plane is
// then replaced by the bilinear psurface through its four corners).
struct PatchModel {
    gco_block block{};
    int32_t solid = -1;
    PatchModel() {
        grow_gco_block(&block, kGrid * kGrid * 14 + 16);
        std::vector<int32_t> faces;
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                const SewPoint a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1), d = corner(i, j + 1);
                const int32_t f = append_sew_face(&block, {a, b, c, d});
                gco_face* face = static_cast<gco_face*>(block.gco_data[f].entity);
                const double pts[16] = {a[0], a[1], a[2], 1, b[0], b[1], b[2], 1,
                                        d[0], d[1], d[2], 1, c[0], c[1], c[2], 1};
                gco_data& surf = block.gco_data[face->surfid];
                void* plane = surf.entity;
                free_plain_object(&plane);
                surf.entity = create_psurface(801, 1, 1, 2, 2, pts, 0.0);
                surf.header->entity_type = GCO_PSURFACE;
                faces.push_back(f);
            }
        solid = append_sew_solid(&block, faces);
    }
    ~PatchModel() { free_gco_block(&block); }
};

const PatchModel& patch_model() {
    static const PatchModel model;
    return model;
}

// The copied solid: the last open solid of the block.
int32_t last_open_solid(const gco_block& b) {
    for (int32_t id = b.num_ents - 1; id >= 0; --id)
        if (slot_entity_type(b.gco_data, id) == GCO_OPEN_SOLID) return id;
    return -1;
}

struct OurResult {
    int status = -1, bodies = 0, shared = 0, free = 0;
};

OurResult sew_ours(const PatchModel& model) {
    gco_block work{};
    gco_block source = model.block;   // copy_gco_block reads it only
    copy_gco_block(&source, &work);
    OurResult out;
    std::vector<int32_t> bodies{last_open_solid(work)};
    int32_t count = 1;
    out.status = sew_solids(&work, bodies, &count, kTol);
    out.bodies = count;
    for (int32_t id = 0; id < work.num_ents; ++id)
        if (slot_entity_type(work.gco_data, id) == GCO_EDGE && work.gco_data[id].he_id >= 0) {
            const auto* e = static_cast<const gco_edge*>(work.gco_data[id].entity);
            out.shared += e->nface == 2;
            out.free += e->nface == 1;
        }
    free_gco_block(&work);
    return out;
}

std::vector<TopoDS_Face> occt_faces() {
    std::vector<TopoDS_Face> faces;
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j)
            faces.push_back(occt_bilinear_face(corner(i, j).data(), corner(i + 1, j).data(),
                                               corner(i, j + 1).data(), corner(i + 1, j + 1).data()));
    return faces;
}

const std::vector<TopoDS_Face>& occt_model() {
    static const std::vector<TopoDS_Face> faces = occt_faces();
    return faces;
}

struct OcctResult {
    int shared = 0, free = 0;
};

OcctResult sew_occt(const std::vector<TopoDS_Face>& faces) {
    BRepBuilderAPI_Sewing sewing(kTol);
    for (const TopoDS_Face& f : faces) sewing.Add(f);
    sewing.Perform();
    OcctResult out;
    out.shared = sewing.NbContigousEdges();
    out.free = sewing.NbFreeEdges();
    benchmark::DoNotOptimize(sewing.SewedShape());
    return out;
}

// Both sides once, with the same counts; the reason when they differ.
std::string check_results() {
    const OurResult ours = sew_ours(patch_model());
    const OcctResult occt = sew_occt(occt_model());
    const int shared = 2 * kGrid * (kGrid - 1), free = 4 * kGrid;
    if (ours.status != 0 || ours.bodies != 1) return "ours: status " + std::to_string(ours.status);
    if (ours.shared != shared || ours.free != free)
        return "ours: " + std::to_string(ours.shared) + " shared, " + std::to_string(ours.free) + " free";
    if (occt.shared != ours.shared || occt.free != ours.free)
        return "occt: " + std::to_string(occt.shared) + " shared, " + std::to_string(occt.free) + " free";
    return "";
}

void BM_SewOurs(benchmark::State& state) {
    static const std::string problem = check_results();
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    const PatchModel& model = patch_model();
    for (auto _ : state) {
        state.PauseTiming();
        gco_block work{};
        gco_block source = model.block;
        copy_gco_block(&source, &work);
        std::vector<int32_t> bodies{last_open_solid(work)};
        int32_t count = 1;
        state.ResumeTiming();
        benchmark::DoNotOptimize(sew_solids(&work, bodies, &count, kTol));
        state.PauseTiming();
        free_gco_block(&work);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}

void BM_SewOcct(benchmark::State& state) {
    static const std::string problem = check_results();
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    const std::vector<TopoDS_Face>& faces = occt_model();
    for (auto _ : state) benchmark::DoNotOptimize(sew_occt(faces).shared);
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}

BENCHMARK(BM_SewOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SewOcct)->Unit(benchmark::kMillisecond);

}  // namespace
