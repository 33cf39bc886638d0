// The facetted-solid massage and conversion into a GCO B-rep beside Open
// CASCADE building and sewing the same planar facets.
//
// Why: with remove_fsol (and on the primitive route) every facetted solid is
// massaged and converted before it reaches the kernel; a CAD mesh of
// hundreds of thousands of facets must not cost more than building the same
// faces directly.
//
// The model: a closed triangulated sphere of radius 50 (a UV mesh) of about
// 20,000 or 200,000 triangles, every point moved by up to 1e-5 mm and every
// stored normal tilted by about 1e-6, so that the massage has every point
// to look at and every triangle to redefine. One timed run:
//   ours    massage_fsol of a copy of the facetted solid (the copy not
//           timed), then convert_fsol_to_brep, the B-rep array freed;
//   direct  per facet BRepBuilderAPI_MakePolygon of its points (closed) and
//           BRepBuilderAPI_MakeFace (planar), then BRepBuilderAPI_Sewing of
//           all faces (tolerance 1e-3 mm).
// Before timing, both sides run once on the smaller model and must agree:
// our B-rep has one closed shell (complet 0) of as many faces as facets, and
// the sewn shell has as many faces and no free edge; a difference stops the
// benchmark with an error. Timing: CPU time per run, medians of 5
// repetitions, pinned to one core (taskset -c N); items are facets. The
// counters peak_ratio and massage_ratio give the peak resident growth of a
// run of our side, and of its massage alone, (in a child process, from the
// massage's start) over the facetted solid's own bytes.
// Targets: ours at most 0.5 x direct; peak memory at most 3 x the solid's.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench_memory.h"
#include "bench_sides.h"
#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/facetted_solids.h"
#include "parasolid/fsol_conversion.h"
#include "primitives/brep_entity_block.h"
#include "repair/fsol_massage.h"
#include "support/fsol_test_solids.h"

namespace {

// The sphere mesh of about facets triangles, perturbed as described.
fsol* make_mesh(int facets) {
    const int nu = static_cast<int>(std::lround(std::sqrt(facets / 0.8)));
    const int nv = std::max(3, facets / (2 * nu) + 1);
    std::vector<FsolPoint> points;
    std::vector<FsolFacet> loops;
    append_test_uv_sphere(&points, &loops, 50.0, nu, nv);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-1e-5, 1e-5);
    for (FsolPoint& p : points)
        for (double& c : p) c += jitter(random);
    fsol* solid = make_test_fsol(points, loops);
    for (int32_t f = 0; f < solid->nfac; ++f) {
        double* n = solid->facets[f].normal;
        n[0] += 1e-6 * jitter(random) * 1e5;
        const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int k = 0; k < 3; ++k) n[k] /= l;
    }
    return solid;
}

// The solid's own bytes: its record, points, facet records and loop lists.
long solid_bytes(const fsol* solid) {
    long bytes = sizeof(fsol) + static_cast<long>(solid->npts) * sizeof(Avector) +
                 static_cast<long>(solid->nfac) * sizeof(fsol_facet);
    for (int32_t f = 0; f < solid->nfac; ++f) bytes += static_cast<long>(solid->facets[f].polys[0] + 1) * 4;
    return bytes;
}

struct Mesh {
    fsol* solid = nullptr;
    explicit Mesh(int facets) : solid(make_mesh(facets)) {}
    ~Mesh() { free_fsol(&solid); }
};

// Ours: massage a copy, convert it; the face count and the completeness flag.
int ours(const fsol* source, bool time_copy, benchmark::State* state, int32_t* faces, int32_t* complet) {
    if (state && !time_copy) state->PauseTiming();
    fsol* original = const_cast<fsol*>(source);
    fsol* copy = copy_fsol(&original);
    gco_data slot = test_fsol_slot(copy);
    if (state && !time_copy) state->ResumeTiming();
    massage_fsol(copy);
    gco_data* brep = nullptr;
    int32_t count = 0;
    const int status = convert_fsol_to_brep(&slot, &brep, &count);
    if (status == 0) {
        const gco_brep* b = static_cast<const gco_brep*>(brep[0].entity);
        if (faces) *faces = b->nshells == 1 ? b->nfaces[0] : -1;
        if (complet) *complet = b->complet;
        free_brep_entity_block(&brep, count);
    }
    free_test_fsol_slot(&slot);
    return status;
}

// Direct: faces made and sewn; the sewn shape.
TopoDS_Shape direct(const fsol* solid) {
    BRepBuilderAPI_Sewing sewing(1e-3);
    for (int32_t f = 0; f < solid->nfac; ++f) {
        const int32_t* loop = solid->facets[f].polys;
        BRepBuilderAPI_MakePolygon polygon;
        for (int32_t j = 1; j <= loop[0]; ++j) {
            const double* x = solid->points[loop[j]];
            polygon.Add(gp_Pnt(x[0], x[1], x[2]));
        }
        polygon.Close();
        BRepBuilderAPI_MakeFace face(polygon.Wire(), true);
        if (face.IsDone()) sewing.Add(face.Face());
    }
    sewing.Perform();
    return sewing.SewedShape();
}

std::string check_both_sides() {
    reset_run_options(run_options);
    run_options.screenprint = 0;
    Mesh mesh(20000);
    int32_t faces = 0, complet = -1;
    if (ours(mesh.solid, true, nullptr, &faces, &complet) != 0) return "our conversion failed";
    if (complet != 0) return "our B-rep is not closed";
    const TopoDS_Shape sewn = direct(mesh.solid);
    int direct_faces = 0;
    for (TopExp_Explorer e(sewn, TopAbs_FACE); e.More(); e.Next()) ++direct_faces;
    if (faces != direct_faces || faces != mesh.solid->nfac)
        return "face counts differ: ours " + std::to_string(faces) + ", direct " + std::to_string(direct_faces) +
               ", facets " + std::to_string(mesh.solid->nfac);
    TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
    TopExp::MapShapesAndAncestors(sewn, TopAbs_EDGE, TopAbs_FACE, edge_faces);
    for (int i = 1; i <= edge_faces.Extent(); ++i)
        if (edge_faces(i).Extent() != 2) return "the sewn shell has a free edge";
    return "";
}

void BM_FsolToBrep_ours(benchmark::State& state) {
    if (!sides_agree<check_both_sides>(state)) return;
    run_options.screenprint = 0;
    Mesh mesh(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ours(mesh.solid, false, &state, nullptr, nullptr));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * mesh.solid->nfac);
    // Peak heap growth of one run, in a child, over the solid's own bytes.
    long values[3] = {0, 0, 0};
    const fsol* solid = mesh.solid;
    if (runInChild(
            [solid](long* out) {
                // Resident growth over the run of each stage: the peak
                // resident size, reset before the stage, less the resident
                // size at its start.
                fsol* original = const_cast<fsol*>(solid);
                fsol* copy = copy_fsol(&original);
                gco_data slot = test_fsol_slot(copy);
                // The heap's free blocks (of the timed runs) go back to the
                // system first, so that the stages' growth shows.
                malloc_trim(0);
                const long start = statusKb("VmRSS:");
                resetPeakMemory();
                massage_fsol(copy);
                out[1] = (statusKb("VmHWM:") - start) * 1024;
                gco_data* brep = nullptr;
                int32_t count = 0;
                if (convert_fsol_to_brep(&slot, &brep, &count) != 0) return false;
                out[0] = (statusKb("VmHWM:") - start) * 1024;
                free_brep_entity_block(&brep, count);
                free_test_fsol_slot(&slot);
                return out[0] > 0;
            },
            values))
    {
        state.counters["peak_ratio"] = static_cast<double>(values[0]) / static_cast<double>(solid_bytes(solid));
        state.counters["massage_ratio"] = static_cast<double>(values[1]) / static_cast<double>(solid_bytes(solid));
    }
}
BENCHMARK(BM_FsolToBrep_ours)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_FsolToBrep_direct(benchmark::State& state) {
    if (!sides_agree<check_both_sides>(state)) return;
    Mesh mesh(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(direct(mesh.solid));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * mesh.solid->nfac);
}
BENCHMARK(BM_FsolToBrep_direct)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
