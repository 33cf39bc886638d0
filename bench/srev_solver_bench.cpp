// Surfaces of revolution re-solved against their neighbours, beside Open
// CASCADE's shape healing:
//   - ours: solve_srev_constraints on 200 clusters, each a cylinder of
//     radius 2 about z from 0 to 5 (solved before) and a coaxial cylinder
//     from 5 to 10 whose axis is moved by 0.0005 and radius by 0.0003 (a
//     type 3 constraint), sharing a half-circle edge at z = 5 whose vertices
//     are off by up to 0.0002: the perturbed cylinder's axis and generator
//     move onto its neighbour's and the edge and vertices are refitted;
//   - Open CASCADE: the same 200 pairs as cylindrical faces sewn into
//     shells (BRepBuilderAPI_Sewing, tolerance 1e-3), healed with
//     ShapeFix_Shape.
// Before timing both run once: our largest edge gap (the shared edge
// sampled at 11 points against both surfaces) must lie below the gap
// tolerance 1e-6 and Open CASCADE's healed shapes must be valid
// (BRepCheck_Analyzer); both largest gaps are printed (Open CASCADE's as the
// largest edge tolerance it leaves). Faces per second are the solved
// revolution faces (ours) and the healed faces (Open CASCADE) as items.
// Run pinned: taskset -c 3 srev_solver_bench --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Tool.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <ShapeFix_Shape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax3.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/surface_inversion.h"
#include "repair/constraints/constraint_sets.h"
#include "repair/constraints/srev_solver.h"
#include "support/brep_test_solids.h"
#include "support/constraint_test_surfaces.h"

namespace {

constexpr int kClusters = 200;
constexpr double kPi = 3.141592653589793;
constexpr double kGapTol = 1e-6;

// The perturbation of cluster i: an axis offset, tilt and radius change.
void perturbation(int i, double* dx, double* dy, double* dr) {
    const double a = 0.37 * i;
    *dx = 0.0005 * std::cos(a);
    *dy = 0.0005 * std::sin(a);
    *dr = 0.0003 * std::cos(1.7 * a);
}

// Our side: the block, the tables and the sets of all the clusters.
struct OurSide {
    gco_block block{};
    std::vector<int32_t> surfaces;
    std::vector<std::vector<int32_t>> face_edges;
    std::vector<face_edge_rows> faces;
    std::vector<edge_gap_row> edges;
    std::vector<vertex_gap_row> vertices;
    surface_constraint_set* sets = nullptr;

    ~OurSide() { clear(); }
    void clear() {
        if (sets) free_constraint_sets(sets, static_cast<int32_t>(surfaces.size()));
        sets = nullptr;
        for (face_edge_rows& f : faces) std::free(f.rows);
        faces.clear();
        free_gco_block(&block);
        surfaces.clear();
        face_edges.clear();
        edges.clear();
        vertices.clear();
    }
    int32_t vertex(const CPoint& p) {
        gco_vertex* v = create_vertex(-1);
        for (int k = 0; k < 3; ++k) v->org[k] = p[k];
        vertices.push_back(vertex_gap_row{});
        vertices.back().vertex = append_test_entity(&block, GCO_VERTEX, v);
        return static_cast<int32_t>(vertices.size()) - 1;
    }
    void build() {
        clear();
        block = make_test_block(16 * kClusters);
        for (int i = 0; i < kClusters; ++i) {
            double dx, dy, dr;
            perturbation(i, &dx, &dy, &dr);
            const double x0 = 20.0 * i;
            const int32_t nb = append_test_entity(
                &block, GCO_SREVOLUTION,
                make_line_srev({x0, 0, 0}, {x0, 0, 10}, {x0 + 2, 0, 0}, {x0 + 2, 0, 10}, 0, 2 * kPi));
            const int32_t own = append_test_entity(
                &block, GCO_SREVOLUTION,
                make_line_srev({x0 + dx, dy, 5}, {x0 + dx, -dy, 10}, {x0 + 2 + dr, dy, 5}, {x0 + 2 + dr, -dy, 10}, 0,
                               2 * kPi));
            const int32_t arc = append_test_entity(
                &block, GCO_CONIC, make_test_arc({x0, 0, 5.0001}, {1, 0, 0}, {0, 1, 0}, 2.0001, 0, kPi));
            const int32_t v0 = vertex({x0 + 2.0002, 0, 5.0001}), v1 = vertex({x0 - 2.0001, 0.0001, 5.0002});
            gco_edge* e = create_edge(-1);
            e->curvid = arc;
            e->vertid[0] = vertices[v0].vertex;
            e->vertid[1] = vertices[v1].vertex;
            edge_gap_row r;
            r.edge = append_test_entity(&block, GCO_EDGE, e);
            r.start_vertex_row = v0;
            r.end_vertex_row = v1;
            r.surface_a = own;
            r.surface_b = nb;
            edges.push_back(r);
            surfaces.push_back(nb);
            surfaces.push_back(own);
            face_edges.push_back({static_cast<int32_t>(edges.size()) - 1});
            face_edges.push_back({static_cast<int32_t>(edges.size()) - 1});
        }
        const int32_t n = static_cast<int32_t>(surfaces.size());
        sets = create_constraint_sets(n, surfaces.data());
        faces.assign(n, face_edge_rows{});
        for (int32_t s = 0; s < n; ++s) {
            allocate_constraint_set_arrays(&sets[s], 2);
            faces[s].count = static_cast<int32_t>(face_edges[s].size());
            faces[s].rows = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * faces[s].count));
            for (int32_t k = 0; k < faces[s].count; ++k) faces[s].rows[k] = face_edges[s][k];
            if (s % 2 == 1) {
                surface_constraint c;
                c.type = 3;
                c.surf_gco_id = surfaces[s - 1];
                c.face_id = s - 1;
                insert_constraint(&sets[s], 0, c);
                sets[s].fconstraint = 1;
                append_before(&sets[s], s - 1);
            }
        }
    }
    srev_solve_context context() {
        srev_solve_context ctx;
        ctx.slots = block.gco_data;
        ctx.sets = sets;
        ctx.set_count = static_cast<int32_t>(surfaces.size());
        ctx.faces = faces.data();
        ctx.edges = edges.data();
        ctx.edge_count = static_cast<int32_t>(edges.size());
        ctx.vertices = vertices.data();
        ctx.vertex_count = static_cast<int32_t>(vertices.size());
        return ctx;
    }
    // Solves every perturbed cylinder; the number that failed.
    int solve() {
        const srev_solve_context ctx = context();
        int failed = 0;
        for (int32_t s = 1; s < ctx.set_count; s += 2)
            if (solve_srev_constraints(ctx, s, kGapTol, 1e-4) != 0) ++failed;
        return failed;
    }
    double surface_distance(int32_t surface, const double p[3]) {
        double rec[9], uv[2] = {0, 0};
        if (project_point_to_gco_surface(p, block.gco_data, surface, 1e-11, 0, 0, rec, uv) != 0) return 1e9;
        return std::sqrt((p[0] - rec[0]) * (p[0] - rec[0]) + (p[1] - rec[1]) * (p[1] - rec[1]) +
                         (p[2] - rec[2]) * (p[2] - rec[2]));
    }
    double largest_gap() {
        double worst = 0;
        for (const edge_gap_row& r : edges) {
            const gco_edge* e = object<gco_edge>(block, r.edge);
            for (int i = 0; i <= 10; ++i) {
                const double t = i / 10.0;
                double p[3];
                if (eval_gco_curve(block.gco_data, e->curvid, 1, &t, 1, p) != 0) return 1e9;
                worst = std::max({worst, surface_distance(r.surface_a, p), surface_distance(r.surface_b, p)});
            }
        }
        return worst;
    }
};

// Open CASCADE's side: the pairs sewn into shells.
std::vector<TopoDS_Shape> occt_shells() {
    std::vector<TopoDS_Shape> out;
    for (int i = 0; i < kClusters; ++i) {
        double dx, dy, dr;
        perturbation(i, &dx, &dy, &dr);
        const double x0 = 20.0 * i;
        Handle(Geom_CylindricalSurface) a = new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(x0, 0, 0), gp_Dir(0, 0, 1)), 2);
        const gp_Dir tilt(0, -2 * dy, 5);
        Handle(Geom_CylindricalSurface) b =
            new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(x0 + dx, dy, 5), tilt, gp_Dir(1, 0, 0)), 2 + dr);
        BRepBuilderAPI_MakeFace fa(a, 0, kPi, 0, 5, 1e-7);
        BRepBuilderAPI_MakeFace fb(b, 0, kPi, 0, 5, 1e-7);
        BRepBuilderAPI_Sewing sewing(1e-3);
        sewing.Add(fa.Face());
        sewing.Add(fb.Face());
        sewing.Perform();
        out.push_back(sewing.SewedShape());
    }
    return out;
}

double largest_tolerance(const std::vector<TopoDS_Shape>& shapes, bool* valid) {
    double worst = 0;
    *valid = true;
    for (const TopoDS_Shape& s : shapes) {
        if (!BRepCheck_Analyzer(s).IsValid()) *valid = false;
        for (TopExp_Explorer e(s, TopAbs_EDGE); e.More(); e.Next())
            worst = std::max(worst, BRep_Tool::Tolerance(TopoDS::Edge(e.Current())));
    }
    return worst;
}

std::vector<TopoDS_Shape> heal(const std::vector<TopoDS_Shape>& shapes) {
    std::vector<TopoDS_Shape> out;
    out.reserve(shapes.size());
    for (const TopoDS_Shape& s : shapes) {
        ShapeFix_Shape fix(s);
        fix.Perform();
        out.push_back(fix.Shape());
    }
    return out;
}

const std::vector<TopoDS_Shape>& originals() {
    static const std::vector<TopoDS_Shape> shells = occt_shells();
    return shells;
}

bool checked() {
    static const bool ok = [] {
        run_options.units = 1.0;
        OurSide ours;
        ours.build();
        const double before = ours.largest_gap();
        const int failed = ours.solve();
        const double after = ours.largest_gap();
        bool valid = false;
        const double occt_before = largest_tolerance(originals(), &valid);
        const double occt_after = largest_tolerance(heal(originals()), &valid);
        std::printf("revolution faces %d; largest edge gap: ours %.3g before, %.3g after (%d failed); "
                    "Open CASCADE edge tolerance %.3g before, %.3g after ShapeFix_Shape (valid %d)\n",
                    kClusters, before, after, failed, occt_before, occt_after, valid ? 1 : 0);
        if (failed != 0 || after > kGapTol || !valid) {
            std::fprintf(stderr, "the two sides disagree\n");
            return false;
        }
        return true;
    }();
    return ok;
}

void BM_SolveSrevConstraints(benchmark::State& state) {
    if (!checked()) {
        state.SkipWithError("results disagree");
        return;
    }
    OurSide s;
    for (auto _ : state) {
        state.PauseTiming();
        s.build();
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.solve());
    }
    state.SetItemsProcessed(state.iterations() * kClusters);
}
BENCHMARK(BM_SolveSrevConstraints)->Unit(benchmark::kMillisecond);

void BM_OcctShapeFixShape(benchmark::State& state) {
    if (!checked()) {
        state.SkipWithError("results disagree");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<TopoDS_Shape> copies;
        for (const TopoDS_Shape& s : originals()) copies.push_back(BRepBuilderAPI_Copy(s).Shape());
        state.ResumeTiming();
        benchmark::DoNotOptimize(heal(copies));
    }
    state.SetItemsProcessed(state.iterations() * kClusters * 2);
}
BENCHMARK(BM_OcctShapeFixShape)->Unit(benchmark::kMillisecond);

}  // namespace
