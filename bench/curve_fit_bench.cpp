// The B-spline fit of conics, strings and pcurves beside Open CASCADE's
// GeomConvert_ApproxCurve on the same curves.
//
// Why: the solid repairs and the sewing refit edge curves by B-splines of
// degree 3; a model with many curved edges must not pay more for the fit,
// nor get heavier curves, than a general approximation would give.
//
// The table: 40 circular arcs (radius 1 to 50, sweeps 0.5 to 6 radians), 20
// ellipses (axes 3 to 40, ratio up to 4, sweeps 1 to 6), 20 parabolas
// (a 1 to 20, ranges across the vertex), 20 cubic pcurves of 8 random
// control points on uneven knots, and 20 strings of 12 points. One timed
// run:
//   ours  curve_to_bspline_fit of every curve at degree 3, reference degree
//         1, tolerance 1e-4, no surfaces; the pcurves freed;
//   occt  GeomConvert_ApproxCurve of the same curve (Geom_TrimmedCurve of a
//         Geom_Circle, Geom_Ellipse or Geom_Parabola, a Geom_BSplineCurve, a
//         degree-1 Geom_BSplineCurve for a string) with tolerance 1e-4,
//         continuity C2, at most 1000 segments, degree at most 3.
// Before timing, both sides fit the table once: every fit must succeed and
// lie within 1.5e-4 of its curve at 200 parameters (both measured the same
// way, by our projection onto the curve entity); a failure stops the
// benchmark with an error. The counters give the control points of each
// side over the table (ours_points, occt_points, points_ratio) and the
// largest measured deviation of each (ours_dev, occt_dev). Timing: CPU time
// per table, medians of 5 repetitions, pinned to one core (taskset -c N).
// Targets: ours at most 2 x occt in time, at most 1.5 x its control points.
#include <benchmark/benchmark.h>

#include <GeomAbs_Shape.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Parabola.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench_sides.h"
#include "occt_bspline_support.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/pcurve_eval.h"
#include "repair/fixups/curve_bspline_fit.h"
#include "support/brep_test_solids.h"

namespace {

constexpr double kTol = 1e-4;
constexpr double kPi = 3.14159265358979323846;

struct Table {
    gco_block block{};
    std::vector<int32_t> ids;
    std::vector<Handle(Geom_Curve)> occt;
    Table();
    ~Table() { free_gco_block(&block); }
};

Table::Table() {
    block = make_test_block(256);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> uni(0.0, 1.0);
    const double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, vertex[3] = {0, 0, 0};
    const gp_Ax2 axes(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    for (int i = 0; i < 40; ++i) {
        const double r = 1 + 49 * uni(rng), a0 = uni(rng), a1 = a0 + 0.5 + 5.5 * uni(rng);
        ids.push_back(append_test_entity(&block, GCO_CONIC, create_conic(200, vertex, r, a0, a1, frame)));
        occt.push_back(new Geom_TrimmedCurve(new Geom_Circle(axes, r), a0, a1));
    }
    for (int i = 0; i < 20; ++i) {
        const double A = 3 + 37 * uni(rng), B = A / (1 + 3 * uni(rng)), a0 = uni(rng), a1 = a0 + 1 + 5 * uni(rng);
        ids.push_back(append_test_entity(&block, GCO_CONIC, create_conic(204, vertex, 0.0, A, B, a0, a1, frame)));
        occt.push_back(new Geom_TrimmedCurve(new Geom_Ellipse(axes, A, B), a0, a1));
    }
    for (int i = 0; i < 20; ++i) {
        const double a = 1 + 19 * uni(rng), h0 = -a * (0.2 + 2.5 * uni(rng)), h1 = a * (0.2 + 2.5 * uni(rng));
        ids.push_back(append_test_entity(&block, GCO_CONIC, create_conic(208, vertex, 0.0, a, h0, h1, frame)));
        // x = h^2 / a: the focal length is a / 4.
        occt.push_back(new Geom_TrimmedCurve(new Geom_Parabola(axes, a / 4), h0, h1));
    }
    for (int i = 0; i < 20; ++i) {
        const BenchKnots k = make_bench_knots(rng, 3, 8);
        std::vector<double> p4;
        TColgp_Array1OfPnt poles(1, 8);
        for (int j = 0; j < 8; ++j) {
            const double x = 10.0 * j, y = 8 * (uni(rng) - 0.5), z = 8 * (uni(rng) - 0.5);
            p4.insert(p4.end(), {x, y, z, 1.0});
            poles.SetValue(j + 1, gp_Pnt(x, y, z));
        }
        const double origin[3] = {0, 0, 0};
        ids.push_back(append_test_entity(&block, GCO_PCURVE,
                                         create_pcurve(702, 3, 8, p4.data(), k.stored.data(), origin, 0,
                                                       static_cast<const double*>(nullptr), 0, 0, 0, 0, 0)));
        occt.push_back(new Geom_BSplineCurve(poles, occt_reals(k.distinct), occt_ints(k.mults), 3));
    }
    for (int i = 0; i < 20; ++i) {
        std::vector<double> pts;
        TColgp_Array1OfPnt poles(1, 12);
        std::vector<double> knots;
        std::vector<int> mults;
        for (int j = 0; j < 12; ++j) {
            const double x = 3.0 * j, y = std::sin(0.7 * j + i), z = 0.3 * j * uni(rng);
            pts.insert(pts.end(), {x, y, z});
            poles.SetValue(j + 1, gp_Pnt(x, y, z));
            knots.push_back(j);
            mults.push_back(j == 0 || j == 11 ? 2 : 1);
        }
        gco_string* s = create_string(301, 12, pts.data(), 304);
        ids.push_back(append_test_entity(&block, GCO_STRING, s));
        occt.push_back(new Geom_BSplineCurve(poles, occt_reals(knots), occt_ints(mults), 1));
    }
}

Table& table() {
    static Table t;
    return t;
}

// Largest distance from the curve evaluated by point(t), t over [a, b], to
// the curve entity id.
template <class Point>
double deviation(gco_data* slots, int32_t id, double a, double b, Point point) {
    double worst = 0;
    for (int i = 0; i <= 200; ++i) {
        double P[3], F[3], param = 0, dist = 0;
        point(a + (b - a) * i / 200, P);
        if (project_point_on_curve_entity(slots, id, P, 1e-10, F, &param, &dist) != 0) return 1e30;
        worst = std::max(worst, dist);
    }
    return worst;
}

struct Figures {
    long ours_points = 0, occt_points = 0;
    double ours_dev = 0, occt_dev = 0;
    std::string problem;
};

Figures measure() {
    Table& t = table();
    Figures f;
    for (size_t i = 0; i < t.ids.size() && f.problem.empty(); ++i) {
        gco_pcurve* pc = nullptr;
        if (curve_to_bspline_fit(t.block.gco_data, t.ids[i], 3, 1, -1, -1, kTol, &pc) != 0 || pc == nullptr) {
            f.problem = "our fit failed on curve " + std::to_string(i);
            if (pc) free_pcurve(&pc);
            break;
        }
        f.ours_points += pc->npoints;
        f.ours_dev = std::max(f.ours_dev, deviation(t.block.gco_data, t.ids[i], pc->knots[0],
                                                    pc->knots[pc->npoints + pc->degree - 2],
                                                    [&](double u, double P[3]) { eval_pcurve(pc, 1, &u, 0, P); }));
        free_pcurve(&pc);
        GeomConvert_ApproxCurve approx(t.occt[i], kTol, GeomAbs_C2, 1000, 3);
        if (!approx.HasResult()) {
            f.problem = "Open CASCADE found no approximation of curve " + std::to_string(i);
            break;
        }
        const Handle(Geom_BSplineCurve) c = approx.Curve();
        f.occt_points += c->NbPoles();
        f.occt_dev = std::max(f.occt_dev, deviation(t.block.gco_data, t.ids[i], c->FirstParameter(),
                                                    c->LastParameter(), [&](double u, double P[3]) {
                                                        const gp_Pnt p = c->Value(u);
                                                        P[0] = p.X();
                                                        P[1] = p.Y();
                                                        P[2] = p.Z();
                                                    }));
    }
    if (f.problem.empty() && !(f.ours_dev <= 1.5 * kTol))
        f.problem = "our fits deviate by " + std::to_string(f.ours_dev);
    if (f.problem.empty() && !(f.occt_dev <= 1.5 * kTol))
        f.problem = "Open CASCADE's fits deviate by " + std::to_string(f.occt_dev);
    return f;
}

const Figures& figures() {
    static const Figures f = measure();
    return f;
}

std::string check() { return figures().problem; }

void counters(benchmark::State& state) {
    const Figures& f = figures();
    state.counters["ours_points"] = static_cast<double>(f.ours_points);
    state.counters["occt_points"] = static_cast<double>(f.occt_points);
    state.counters["points_ratio"] = f.occt_points ? double(f.ours_points) / double(f.occt_points) : 0.0;
    state.counters["ours_dev"] = f.ours_dev;
    state.counters["occt_dev"] = f.occt_dev;
}

void BM_CurveFitOurs(benchmark::State& state) {
    if (!sides_agree<check>(state)) return;
    Table& t = table();
    for (auto _ : state) {
        for (int32_t id : t.ids) {
            gco_pcurve* pc = nullptr;
            benchmark::DoNotOptimize(curve_to_bspline_fit(t.block.gco_data, id, 3, 1, -1, -1, kTol, &pc));
            if (pc) free_pcurve(&pc);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(t.ids.size()));
    counters(state);
}

void BM_CurveFitOcct(benchmark::State& state) {
    if (!sides_agree<check>(state)) return;
    Table& t = table();
    for (auto _ : state) {
        for (const Handle(Geom_Curve)& c : t.occt) {
            GeomConvert_ApproxCurve approx(c, kTol, GeomAbs_C2, 1000, 3);
            benchmark::DoNotOptimize(approx.HasResult());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(t.occt.size()));
    counters(state);
}

}  // namespace

BENCHMARK(BM_CurveFitOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurveFitOcct)->Unit(benchmark::kMillisecond);
