// Tabulated-cylinder solving of fillet clusters, side by side with Open
// CASCADE's shape fix.
//
// What is compared: 200 fillet strips (tests/support/tcyl_fixture_solids.h),
// half between two planes and half between two flat tabulated cylinders,
// each fillet's vector tilted by 0.0005 and its arc centre moved by 0.0003
// off the walls. Ours solves every fillet through solve_tcyl_constraints
// against its two walls (double type 6), the state of the block and tables
// put back untimed before each pass. Open CASCADE's side is the same strip
// built as a shape (the perturbed fillet surface and the two wall planes,
// bounded faces sewn into a shell at 0.001) given to ShapeFix_Shape, a fresh
// copy of the sewn shells each pass (untimed).
//
// Accuracy: before anything is timed ours must bring every shared edge onto
// both its surfaces within 1e-6 and Open CASCADE's fixed shells must keep
// their three faces; the largest remaining edge gap of both sides (shared
// edges sampled at 11 points, projected with GeomAPI_ProjectPointOnSurf onto
// the surfaces on both sides) is printed with the faces per second. Timing:
// CPU time of a pass over the 200 strips, medians of repetitions (run
// pinned to one core, e.g. taskset -c 3).
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Curve.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <ShapeFix_Shape.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/surface_inversion.h"
#include "repair/constraints/constraint_sets.h"
#include "repair/constraints/tcyl_operations.h"
#include "repair/constraints/tcyl_solver.h"
#include "repair/gap_rows.h"
#include "support/brep_test_solids.h"
#include "support/tcyl_fixture_solids.h"

namespace {

constexpr int kStrips = 200;
constexpr double kRadius = 2.0, kLength = 5.0, kTilt = 0.0005, kShift = 0.0003, kGapTol = 1e-6;
constexpr double kPi = 3.141592653589793;

struct Strip {
    TcylFilletStrip ids;
    double x0 = 0, y0 = 0;
    gap_tables tables{};
    surface_constraint_set* sets = nullptr;
    int32_t fillet_set = -1;
    // The state put back before each pass.
    gco_conic conic{};
    double directrix[6] = {0, 0, 0, 0, 0, 0};
    std::vector<std::vector<double>> rows;   // ruling curve points and vertex positions
    std::vector<vertex_gap_row> vertex_rows;
};

struct Bench {
    gco_block block{};
    std::vector<Strip> strips;
    std::vector<TopoDS_Shape> shells;
    bool ok = true;
};

double* curve_points(gco_block& b, int32_t edge) {
    const gco_edge* e = static_cast<gco_edge*>(b.gco_data[edge].entity);
    return static_cast<gco_string*>(b.gco_data[e->curvid].entity)->sections[0].points;
}

void save_state(Bench& bench, Strip& s) {
    gco_tcylinder* t = static_cast<gco_tcylinder*>(bench.block.gco_data[s.ids.fillet].entity);
    s.conic = *static_cast<gco_conic*>(t->generator->object);
    std::memcpy(s.directrix, static_cast<gco_string*>(t->directrix->object)->sections[0].points, sizeof s.directrix);
    s.rows.clear();
    for (int w = 0; w < 2; ++w) {
        const double* p = curve_points(bench.block, s.ids.ruling[w]);
        s.rows.emplace_back(p, p + 6);
    }
    for (int32_t v : s.ids.solid.vertices) {
        const double* o = static_cast<gco_vertex*>(bench.block.gco_data[v].entity)->org;
        s.rows.emplace_back(o, o + 3);
    }
    s.vertex_rows.assign(s.tables.vertices, s.tables.vertices + s.tables.vertex_count);
}

void restore_state(Bench& bench, Strip& s) {
    gco_tcylinder* t = static_cast<gco_tcylinder*>(bench.block.gco_data[s.ids.fillet].entity);
    *static_cast<gco_conic*>(t->generator->object) = s.conic;
    std::memcpy(static_cast<gco_string*>(t->directrix->object)->sections[0].points, s.directrix, sizeof s.directrix);
    if (t->cache) free_tcyl_eval_cache(&t->cache);
    size_t k = 0;
    for (int w = 0; w < 2; ++w, ++k) std::memcpy(curve_points(bench.block, s.ids.ruling[w]), s.rows[k].data(), 48);
    for (int32_t v : s.ids.solid.vertices)
        std::memcpy(static_cast<gco_vertex*>(bench.block.gco_data[v].entity)->org, s.rows[k++].data(), 24);
    for (int32_t i = 0; i < s.tables.vertex_count; ++i) {
        vertex_gap_row& r = s.tables.vertices[i];
        const vertex_gap_row& o = s.vertex_rows[i];
        r.ctype = o.ctype;
        r.set_curve = o.set_curve;
        r.set_curve2 = o.set_curve2;
        r.set_end = o.set_end;
        r.set_end2 = o.set_end2;
    }
}

int solve_all(Bench& bench) {
    int failed = 0;
    for (Strip& s : bench.strips) {
        const tcyl_solve_context ctx = make_tcyl_solve_context(&bench.block, &s.tables, s.sets);
        if (solve_tcyl_constraints(ctx, s.fillet_set, kGapTol, 0.01) != 0) ++failed;
    }
    return failed;
}

// Largest distance of the ruling edges of our strips from their surfaces.
double our_gap(Bench& bench) {
    double worst = 0;
    for (Strip& s : bench.strips)
        for (int w = 0; w < 2; ++w) {
            const gco_edge* e = static_cast<gco_edge*>(bench.block.gco_data[s.ids.ruling[w]].entity);
            for (int i = 0; i <= 10; ++i) {
                const double t = i / 10.0;
                double P[3], rec[9], uv[2] = {0, 0};
                if (eval_gco_curve(bench.block.gco_data, e->curvid, 1, &t, 1, P) != 0) return 1e300;
                const int32_t surfaces[2] = {s.ids.fillet, s.ids.wall[w]};
                for (int32_t sf : surfaces) {
                    if (project_point_to_gco_surface(P, bench.block.gco_data, sf, 1e-12, 0, 0, rec, uv) != 0)
                        return 1e300;
                    worst = std::fmax(worst, std::sqrt((P[0] - rec[0]) * (P[0] - rec[0]) +
                                                       (P[1] - rec[1]) * (P[1] - rec[1]) +
                                                       (P[2] - rec[2]) * (P[2] - rec[2])));
                }
            }
        }
    return worst;
}

// The strip as a shell: the perturbed fillet and the two walls, sewn.
TopoDS_Shape occt_strip(double x0, double y0) {
    const double cx = x0 + kRadius, cy = y0 + kRadius;
    const gp_Ax2 ax(gp_Pnt(cx + kShift, cy - kShift, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    Handle(Geom_Surface) fillet = new Geom_SurfaceOfLinearExtrusion(
        new Geom_Circle(ax, kRadius), gp_Dir(kTilt, 0, std::sqrt(1 - kTilt * kTilt)));
    BRepBuilderAPI_Sewing sewing(1e-3);
    sewing.Add(BRepBuilderAPI_MakeFace(fillet, kPi, 1.5 * kPi, 0, kLength, 1e-7).Face());
    const gp_Pln wall0(gp_Ax3(gp_Pnt(x0, cy, 0), gp_Dir(1, 0, 0), gp_Dir(0, 1, 0)));
    const gp_Pln wall1(gp_Ax3(gp_Pnt(cx, y0, 0), gp_Dir(0, -1, 0), gp_Dir(1, 0, 0)));
    sewing.Add(BRepBuilderAPI_MakeFace(wall0, 0, 2 * kRadius, 0, kLength).Face());
    sewing.Add(BRepBuilderAPI_MakeFace(wall1, 0, 2 * kRadius, 0, kLength).Face());
    sewing.Perform();
    return sewing.SewedShape();
}

// Largest distance of the shape's two-face edges from both faces' surfaces.
double occt_gap(const TopoDS_Shape& shape, int* faces) {
    TopTools_IndexedDataMapOfShapeListOfShape map;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, map);
    int nf = 0;
    for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next()) ++nf;
    *faces = nf;
    double worst = 0;
    for (int i = 1; i <= map.Extent(); ++i) {
        const TopTools_ListOfShape& adj = map(i);
        if (adj.Extent() != 2) continue;
        const TopoDS_Edge& e = TopoDS::Edge(map.FindKey(i));
        double a = 0, b = 0;
        Handle(Geom_Curve) c = BRep_Tool::Curve(e, a, b);
        if (c.IsNull()) continue;
        for (TopTools_ListOfShape::Iterator it(adj); it.More(); it.Next()) {
            Handle(Geom_Surface) s = BRep_Tool::Surface(TopoDS::Face(it.Value()));
            for (int k = 0; k <= 10; ++k) {
                GeomAPI_ProjectPointOnSurf p(c->Value(a + (b - a) * k / 10.0), s);
                if (p.NbPoints() > 0) worst = std::fmax(worst, p.LowerDistance());
            }
        }
    }
    return worst;
}

Bench& bench() {
    static Bench* b = nullptr;
    if (b) return *b;
    b = new Bench;
    run_options.units = 1.0;
    b->block = make_test_block(64 * kStrips);
    b->strips.resize(kStrips);
    for (int i = 0; i < kStrips; ++i) {
        Strip& s = b->strips[i];
        s.x0 = 10.0 * (i % 20);
        s.y0 = 10.0 * (i / 20);
        s.ids = append_tcyl_fillet_strip(&b->block, s.x0, s.y0, kRadius, kLength, i % 2 == 1, kTilt, kShift);
        if (build_gap_tables(&b->block, s.ids.solid.solid, &s.tables) < -2) b->ok = false;
        std::vector<int32_t> surfaces;
        for (int32_t f = 0; f < s.tables.face_count; ++f)
            surfaces.push_back(static_cast<gco_face*>(b->block.gco_data[s.tables.faces[f].face].entity)->surfid);
        s.sets = create_constraint_sets(s.tables.face_count, surfaces.data());
        int32_t wall_set[2] = {-1, -1};
        for (int32_t f = 0; f < s.tables.face_count; ++f) {
            allocate_constraint_set_arrays(&s.sets[f], 4);
            if (surfaces[f] == s.ids.fillet) s.fillet_set = f;
            for (int w = 0; w < 2; ++w)
                if (surfaces[f] == s.ids.wall[w]) wall_set[w] = f;
        }
        for (int w = 0; w < 2; ++w) {
            surface_constraint c;
            c.type = 6;
            c.surf_gco_id = s.ids.wall[w];
            c.face_id = wall_set[w];
            insert_constraint(&s.sets[s.fillet_set], s.sets[s.fillet_set].nconstraint, c);
            append_before(&s.sets[s.fillet_set], wall_set[w]);
        }
        save_state(*b, s);
        b->shells.push_back(occt_strip(s.x0, s.y0));
    }
    // Accuracy before timing.
    const double before = our_gap(*b);
    const int failed = solve_all(*b);
    const double ours = our_gap(*b);
    double theirs = 0;
    bool faces_ok = true;
    for (const TopoDS_Shape& shell : b->shells) {
        ShapeFix_Shape fix(BRepBuilderAPI_Copy(shell).Shape());
        fix.Perform();
        int nf = 0;
        theirs = std::fmax(theirs, occt_gap(fix.Shape(), &nf));
        faces_ok = faces_ok && nf == 3;
    }
    std::printf("tcyl fillet strips: %d, largest edge gap before %.3g, ours after %.3g, Open CASCADE after %.3g\n",
                kStrips, before, ours, theirs);
    if (failed != 0 || !(ours <= kGapTol) || !faces_ok || !b->ok) {
        std::fprintf(stderr, "tcyl solver bench: results disagree (failed %d, gap %.3g, faces %s)\n", failed, ours,
                     faces_ok ? "ok" : "lost");
        std::exit(1);
    }
    for (Strip& s : b->strips) restore_state(*b, s);
    return *b;
}

void BM_Ours_SolveTcylFillets(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        state.PauseTiming();
        for (Strip& s : b.strips) restore_state(b, s);
        state.ResumeTiming();
        benchmark::DoNotOptimize(solve_all(b));
    }
    state.counters["faces_per_s"] = benchmark::Counter(double(kStrips), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Occt_ShapeFixShape(benchmark::State& state) {
    Bench& b = bench();
    std::vector<TopoDS_Shape> copies;
    for (auto _ : state) {
        state.PauseTiming();
        copies.clear();
        for (const TopoDS_Shape& shell : b.shells) copies.push_back(BRepBuilderAPI_Copy(shell).Shape());
        state.ResumeTiming();
        for (const TopoDS_Shape& shape : copies) {
            ShapeFix_Shape fix(shape);
            fix.Perform();
            benchmark::DoNotOptimize(fix.Shape());
        }
    }
    state.counters["faces_per_s"] = benchmark::Counter(double(kStrips), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_Ours_SolveTcylFillets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Occt_ShapeFixShape)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
