// Surfaces of revolution re-solved against their neighbours, beside Open
// CASCADE's shape healing, on the fixture solids scaled up:
//   - the solids: 68 plates with a cylinder boss whose fillet ring is moved,
//     68 shafts whose torus groove floor is moved and widened, and 8 boxes
//     with filleted edges whose eight sphere corners are moved each its own
//     way: 200
//     perturbed revolution faces (axes moved by up to 0.0005, a groove's
//     centre circle widened by up to 0.0003), each solid's perturbation
//     its own;
//   - ours: the constraint step of each solid (the tolerance-check tables,
//     the cluster walk, the ordering, and the surface-of-revolution and
//     plane solvers in the solution order);
//   - Open CASCADE: the same solids built as Open CASCADE solids (planes
//     and surfaces of revolution of the same generators, the same edge
//     curves and vertices, shared edges, no parameter curves) healed with
//     ShapeFix_Shape.
// Before timing both run once and are checked: both sides describe the same
// solids (every edge curve sampled on both sides within 1e-12, and the
// largest gap before healing measured on both within 1e-9); after our solve
// no solid failed and every edge lies on both its surfaces within the gap
// tolerance 1e-6; Open CASCADE's healed plates and shafts are valid
// (BRepCheck_Analyzer; its healed boxes are not, and are counted).
// The largest remaining edge gap of both is printed: on both sides the
// largest distance of an edge curve sample from the surfaces of its faces
// (GeomAPI_ProjectPointOnSurf on Open CASCADE surfaces: ours rebuilt from
// our solved surfaces), and Open CASCADE's largest edge tolerance. Faces per second are the perturbed revolution faces on both
// sides (items).
// Run pinned: taskset -c 3 srev_solver_bench --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeSegment.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <ShapeFix_Shape.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListIteratorOfListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "repair/constraints/constraint_order.h"
#include "repair/constraints/constraint_walk.h"
#include "repair/constraints/plane_solver.h"
#include "repair/constraints/srev_solver.h"
#include "repair/gap_rows.h"
#include "occt_gco_solid.h"
#include "support/brep_test_solids.h"
#include "support/fillet_fixture_solids.h"

namespace {

constexpr int kPlates = 68, kShafts = 68, kBoxes = 8;
constexpr int kRevolutionFaces = kPlates + kShafts + 8 * kBoxes;  // the perturbed ones: 200
constexpr double kGapTol = 1e-6, kHealTol = 1e-3;

// The perturbation of solid i: an axis offset (at the axis's first point,
// so also a tilt) and a widening.
void perturbation(int i, double* dx, double* dy, double* dr) {
    const double a = 0.37 * i;
    *dx = 0.0005 * std::cos(a);
    *dy = 0.0005 * std::sin(a);
    *dr = 0.0003 * (0.5 + 0.5 * std::cos(1.7 * a));
}

gco_srevolution* srev_at(gco_block& b, int32_t id) {
    return slot_object<gco_srevolution>(b.gco_data, id, GCO_SREVOLUTION);
}

void move_axis(gco_block& b, int32_t id, double dx, double dy) {
    gco_srevolution* s = srev_at(b, id);
    s->axis->sections[0].points[0] += dx;
    s->axis->sections[0].points[1] += dy;
    if (s->cache) free_srev_eval_cache(&s->cache);
}

// One fixture solid in its own block.
struct Solid {
    gco_block block{};
    TestSolid solid;
};

// The solids, perturbed.
void build_solids(std::vector<Solid>* out) {
    for (Solid& s : *out) free_gco_block(&s.block);
    out->assign(kPlates + kShafts + kBoxes, Solid{});
    int i = 0;
    for (int k = 0; k < kPlates; ++k, ++i) {
        Solid& s = (*out)[i];
        s.block = make_test_block(64);
        const FixtureSolid f = append_boss_plate(&s.block, 20, 4, 5, 10, 2);
        double dx, dy, dr;
        perturbation(i, &dx, &dy, &dr);
        move_axis(s.block, f.solid.surfaces[6], dx, dy);  // the fillet ring
        s.solid = f.solid;
    }
    for (int k = 0; k < kShafts; ++k, ++i) {
        Solid& s = (*out)[i];
        s.block = make_test_block(64);
        const FixtureSolid f = append_grooved_shaft(&s.block, 10, 10, 3, 7, 4);
        double dx, dy, dr;
        perturbation(i, &dx, &dy, &dr);
        const int32_t groove = f.solid.surfaces[4];
        move_axis(s.block, groove, dx, dy);
        static_cast<gco_conic*>(srev_at(s.block, groove)->generator->object)->vertex.x += dr;
        s.solid = f.solid;
    }
    for (int k = 0; k < kBoxes; ++k, ++i) {
        Solid& s = (*out)[i];
        s.block = make_test_block(128);
        const FixtureSolid f = append_rounded_box(&s.block, 10, 2);
        for (size_t j = 18; j < f.solid.surfaces.size(); ++j) {
            double dx, dy, dr;
            perturbation(i + static_cast<int>(j), &dx, &dy, &dr);
            move_axis(s.block, f.solid.surfaces[j], dx, 0.6 * dy);
        }
        s.solid = f.solid;
    }
}

// Our constraint step of one solid: the summed solver statuses.
int solve_solid(Solid& s, gap_tables* tables) {
    if (build_gap_tables(&s.block, s.solid.solid, tables) < -2) return -1;
    constraint_walk walk{};
    if (begin_constraint_walk(&walk, &s.block, tables, kHealTol) != 0) {
        end_constraint_walk(&walk);
        return -1;
    }
    constraint_order order;
    begin_constraint_order(&order, &s.block, walk.sets, tables->face_count);
    const srev_solve_context sctx = make_srev_solve_context(&s.block, tables, walk.sets);
    const plane_solve_context pctx = make_plane_solve_context(&s.block, tables, walk.sets);
    std::vector<bool> seen(static_cast<size_t>(tables->face_count), false);
    int sum = 0;
    std::vector<int32_t> solution;
    for (int32_t start = 0; start < tables->face_count; ++start) {
        if (seen[start]) continue;
        const int n = walk_constraint_cluster(&walk, start);
        if (n <= 0) continue;
        const std::vector<int32_t> cluster = walk.cluster;
        for (int32_t m : cluster) seen[m] = true;
        solution.clear();
        if (order_constraint_cluster(&order, cluster.data(), n, 0.01, solution) != 0) sum -= 1;
        for (int32_t m : solution) {
            const int32_t type = slot_entity_type(s.block.gco_data, walk.sets[m].surf_gco_id);
            if (type == GCO_SREVOLUTION) sum += solve_srev_constraints(sctx, m, kGapTol, kHealTol);
            else if (type == GCO_PLANE) sum += solve_plane_constraints(pctx, m);
        }
    }
    end_constraint_walk(&walk);
    return sum;
}

int solve_all(std::vector<Solid>& solids) {
    int failed = 0;
    for (Solid& s : solids) {
        gap_tables tables{};
        if (solve_solid(s, &tables) != 0) ++failed;
        free_gap_tables(&tables);
    }
    return failed;
}

// --- Open CASCADE's side -----------------------------------------------

void conic_frame(const gco_conic* c, double C[3], double X[3], double Y[3], double Z[3]) {
    const double v[3] = {c->vertex.x, c->vertex.y, c->vertex.z};
    for (int i = 0; i < 3; ++i) {
        C[i] = c->orient[i][0] * v[0] + c->orient[i][1] * v[1] + c->orient[i][2] * v[2];
        X[i] = c->orient[i][0];
        Y[i] = c->orient[i][1];
        Z[i] = c->orient[i][2];
    }
}

Handle(Geom_Circle) occt_circle(const gco_conic* c) {
    double C[3], X[3], Y[3], Z[3];
    conic_frame(c, C, X, Y, Z);
    return new Geom_Circle(gp_Ax2(gp_Pnt(C[0], C[1], C[2]), gp_Dir(Z[0], Z[1], Z[2]), gp_Dir(X[0], X[1], X[2])),
                           c->hmajor);
}

// A face surface: planes, and surfaces of revolution of a two-point line
// (lengthened by a tenth at each end, so that an edge just past the
// generator's end is measured to the surface, not to its boundary) or of a
// circular arc (its whole circle, for the same reason).
Handle(Geom_Surface) occt_surface(const gco_block& b, int32_t id) {
    const int32_t type = slot_entity_type(b.gco_data, id);
    if (type == GCO_PLANE) {
        const gco_plane* p = static_cast<const gco_plane*>(b.gco_data[id].entity);
        const gp_Dir n(p->uvec[1] * p->vvec[2] - p->uvec[2] * p->vvec[1], p->uvec[2] * p->vvec[0] - p->uvec[0] * p->vvec[2],
                       p->uvec[0] * p->vvec[1] - p->uvec[1] * p->vvec[0]);
        return new Geom_Plane(gp_Ax3(gp_Pnt(p->org[0], p->org[1], p->org[2]), n,
                                     gp_Dir(p->uvec[0], p->uvec[1], p->uvec[2])));
    }
    if (type != GCO_SREVOLUTION) return Handle(Geom_Surface)();
    const gco_srevolution* s = static_cast<const gco_srevolution*>(b.gco_data[id].entity);
    const double* A = s->axis->sections[0].points;
    const gp_Ax1 axis(gp_Pnt(A[0], A[1], A[2]), gp_Dir(A[3] - A[0], A[4] - A[1], A[5] - A[2]));
    Handle(Geom_Curve) generator;
    if (s->generator->kind == GCO_STRING) {
        const double* G = static_cast<const gco_string*>(s->generator->object)->sections[0].points;
        const double d[3] = {0.1 * (G[3] - G[0]), 0.1 * (G[4] - G[1]), 0.1 * (G[5] - G[2])};
        generator = GC_MakeSegment(gp_Pnt(G[0] - d[0], G[1] - d[1], G[2] - d[2]),
                                   gp_Pnt(G[3] + d[0], G[4] + d[1], G[5] + d[2]))
                        .Value();
    } else if (s->generator->kind == GCO_CONIC) {
        generator = occt_circle(static_cast<const gco_conic*>(s->generator->object));
    } else {
        return Handle(Geom_Surface)();
    }
    return new Geom_SurfaceOfRevolution(generator, axis);
}

// An edge curve with its parameter range: an arc over its angles, a
// two-point string as a line from its first point.
bool occt_curve(const gco_block& b, int32_t id, Handle(Geom_Curve)* curve, double* t0, double* t1) {
    const int32_t type = slot_entity_type(b.gco_data, id);
    if (type == GCO_CONIC) {
        const gco_conic* c = static_cast<const gco_conic*>(b.gco_data[id].entity);
        if (c->type != 'a') return false;
        *curve = occt_circle(c);
        *t0 = c->start_angle;
        *t1 = c->end_angle;
        return true;
    }
    if (type == GCO_STRING)
        return occt_string_line(static_cast<const gco_string*>(b.gco_data[id].entity), curve, t0, t1);
    return false;
}

// The solid as an Open CASCADE solid (occt_gco_solid.h) on our edge curves
// and surfaces rebuilt.
bool occt_solid(const Solid& s, TopoDS_Shape* out, double* curve_mismatch) {
    return occt_gco_solid(s.block, s.solid.vertices, s.solid.edges, s.solid.faces, occt_curve, occt_surface, out,
                          curve_mismatch);
}

// The largest distance of an edge curve (11 samples) from its faces'
// surfaces, measured as on Open CASCADE's side: projected with
// GeomAPI_ProjectPointOnSurf on the surfaces rebuilt as Open CASCADE ones,
// whose generators run a little past their ends.
double our_largest_gap(const std::vector<Solid>& solids) {
    double worst = 0;
    for (const Solid& s : solids) {
        const double gap = our_edges_projected_gap(s.block, s.solid.edges, occt_surface);
        if (gap < 0) return 1e9;
        worst = std::max(worst, gap);
    }
    return worst;
}

std::vector<Solid>& our_solids() {
    static std::vector<Solid> solids;
    return solids;
}

const std::vector<TopoDS_Shape>& occt_originals() {
    static const std::vector<TopoDS_Shape> shapes = [] {
        std::vector<TopoDS_Shape> out;
        std::vector<Solid> solids;
        build_solids(&solids);
        double mismatch = 0;
        for (const Solid& s : solids) {
            TopoDS_Shape shape;
            if (!occt_solid(s, &shape, &mismatch)) return std::vector<TopoDS_Shape>();
            out.push_back(shape);
        }
        for (Solid& s : solids) free_gco_block(&s.block);
        if (mismatch > 1e-12) {
            std::fprintf(stderr, "edge curves differ between the sides by %.3g\n", mismatch);
            return std::vector<TopoDS_Shape>();
        }
        return out;
    }();
    return shapes;
}

bool checked() {
    static const bool ok = [] {
        run_options.units = 1.0;
        std::vector<Solid> solids;
        build_solids(&solids);
        const double before = our_largest_gap(solids);
        const int failed = solve_all(solids);
        const double after = our_largest_gap(solids);

        for (Solid& s : solids) free_gco_block(&s.block);
        const std::vector<TopoDS_Shape>& shapes = occt_originals();
        if (shapes.empty()) {
            std::fprintf(stderr, "the solids could not be built for Open CASCADE\n");
            return false;
        }
        double tol_before = 0, tol_after = 0, occt_after = 0;
        double occt_before = 0;
        // Valid healed solids: plates and shafts, boxes.
        int valid_round = 0, valid_boxes = 0;
        int faces = 0;
        for (size_t i = 0; i < shapes.size(); ++i) {
            const TopoDS_Shape& s = shapes[i];
            occt_before = std::max(occt_before, occt_largest_gap(s, &tol_before));
            const TopoDS_Shape healed = occt_shape_fix(s, kHealTol);
            if (BRepCheck_Analyzer(healed).IsValid()) ++(i < kPlates + kShafts ? valid_round : valid_boxes);
            occt_after = std::max(occt_after, occt_largest_gap(healed, &tol_after));
            for (TopExp_Explorer f(healed, TopAbs_FACE); f.More(); f.Next()) ++faces;
        }
        std::printf("solids %zu, perturbed revolution faces %d, faces (Open CASCADE, healed) %d\n", shapes.size(),
                    kRevolutionFaces, faces);
        std::printf("largest edge gap before: ours %.3g, Open CASCADE %.3g\n", before, occt_before);
        std::printf("largest edge gap after: ours %.3g (%d solids failed); Open CASCADE %.3g after ShapeFix_Shape "
                    "(largest edge tolerance %.3g; valid: plates and shafts %d of %d, boxes %d of %d)\n",
                    after, failed, occt_after, tol_after, valid_round, kPlates + kShafts, valid_boxes, kBoxes);
        if (std::fabs(before - occt_before) > 1e-9) {
            std::fprintf(stderr, "the two sides measure different solids\n");
            return false;
        }
        // Open CASCADE's healing of the boxes (sphere corners at their
        // poles) is not valid by its own check; it is timed all the same,
        // and the plates and shafts must come out valid.
        if (failed != 0 || after > kGapTol || valid_round != kPlates + kShafts) {
            std::fprintf(stderr, "a side failed its check\n");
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
    std::vector<Solid>& solids = our_solids();
    for (auto _ : state) {
        state.PauseTiming();
        build_solids(&solids);
        state.ResumeTiming();
        benchmark::DoNotOptimize(solve_all(solids));
    }
    for (Solid& s : solids) free_gco_block(&s.block);
    solids.clear();
    state.SetItemsProcessed(state.iterations() * kRevolutionFaces);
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
        for (const TopoDS_Shape& s : occt_originals()) copies.push_back(BRepBuilderAPI_Copy(s).Shape());
        state.ResumeTiming();
        for (const TopoDS_Shape& s : copies) benchmark::DoNotOptimize(occt_shape_fix(s, kHealTol));
    }
    state.SetItemsProcessed(state.iterations() * kRevolutionFaces);
}
BENCHMARK(BM_OcctShapeFixShape)->Unit(benchmark::kMillisecond);

}  // namespace
