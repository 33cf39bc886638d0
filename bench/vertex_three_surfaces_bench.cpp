// A vertex moved onto the common point of three surfaces, side by side with
// Open CASCADE.
//
// What is compared: ours is fix_vertex_three_surfaces (tolerance 1e-9) from a
// start point near the meeting point, on the surfaces in the slots of a
// block. Open CASCADE's, for three planes, is IntAna_Int3Pln; for the curved
// triples GeomAPI_IntSS of the first two surfaces (tolerance 1e-9) and
// GeomAPI_IntCS of each intersection curve with the third surface, the
// intersection point nearest the start taken.
//
// The triples: three tilted planes through a point; two planes and a
// cylinder of radius 2 (a plane tilted 11 degrees and z = 0.5); a plane
// x = 1, a cylinder of radius 1.5 about z and a bicubic B-spline sheet of
// 4 x 4 control points waving about z = 0.3. Each runs from 64 start points
// spread around the meeting point (up to 0.05 away).
//
// Accuracy: before anything is timed every start of every triple must give
// the same point on both sides within 1e-9; otherwise the benchmark stops
// with an error. Timing: CPU time of all the starts of a triple, medians of
// repetitions (run pinned to one core, e.g. taskset -c 3).
#include <benchmark/benchmark.h>

#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_IntSS.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <IntAna_Int3Pln.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/surfaces.h"
#include "repair/fixups/vertex_fixes.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"

namespace {

struct Plane3 {
    double o[3], u[3], v[3];
};

void unit(double a[3]) {
    const double l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    for (int k = 0; k < 3; ++k) a[k] /= l;
}

gp_Pln occt_plane(const Plane3& p) {
    const double n[3] = {p.u[1] * p.v[2] - p.u[2] * p.v[1], p.u[2] * p.v[0] - p.u[0] * p.v[2],
                         p.u[0] * p.v[1] - p.u[1] * p.v[0]};
    return gp_Pln(gp_Ax3(gp_Pnt(p.o[0], p.o[1], p.o[2]), gp_Dir(n[0], n[1], n[2]), gp_Dir(p.u[0], p.u[1], p.u[2])));
}

struct Triple {
    const char* name = "";
    int kind = 0;                      // 0 three planes, 1 two planes and a cylinder, 2 plane, cylinder, sheet
    int32_t ids[3] = {0, 0, 0};        // our surfaces
    gp_Pln planes[3];                  // kind 0
    Handle(Geom_Surface) surfaces[3];  // kinds 1 and 2
    std::vector<std::array<double, 3>> starts;
    std::vector<std::array<double, 3>> ours, theirs;
};

struct Bench {
    gco_block block{};
    Triple triples[3];
};

int32_t add_plane(gco_block* b, const Plane3& p) {
    return append_gap_plane(b, {p.o[0], p.o[1], p.o[2]}, {p.u[0], p.u[1], p.u[2]}, {p.v[0], p.v[1], p.v[2]});
}

int32_t add_cylinder(gco_block* b, double r) {
    const double c[3] = {0, 0, 0}, a[3] = {1, 0, 0}, n[3] = {0, 0, 1};
    return append_test_entity(b, GCO_CYLINDER, create_cylinder(3000, r, c, a, n));
}

void spread_starts(Triple* t, const double X[3]) {
    for (int i = 0; i < 64; ++i) {
        const double s = 0.05 * (i + 1) / 64.0;
        t->starts.push_back({X[0] + s * std::cos(1.3 * i), X[1] + s * std::sin(0.7 * i), X[2] + s * std::cos(2.1 * i)});
    }
}

Bench& bench() {
    static Bench* b = [] {
        auto* out = new Bench;
        out->block = make_test_block(64);
        gco_block* blk = &out->block;
        // Three planes through X.
        {
            Triple& t = out->triples[0];
            t.name = "three planes";
            const double X[3] = {0.3, -1.2, 2.5};
            Plane3 p[3] = {{{X[0], X[1], X[2]}, {1, 0, 0}, {0, 0.6, 0.8}},
                           {{X[0], X[1], X[2]}, {0, 1, 0}, {0.8, 0, 0.6}},
                           {{X[0], X[1], X[2]}, {0.6, 0.8, 0}, {0, 0, 1}}};
            for (int s = 0; s < 3; ++s) {
                t.ids[s] = add_plane(blk, p[s]);
                t.planes[s] = occt_plane(p[s]);
            }
            spread_starts(&t, X);
        }
        // Two planes and a cylinder.
        {
            Triple& t = out->triples[1];
            t.kind = 1;
            t.name = "two planes, cylinder";
            Plane3 a = {{0, 1, 0}, {1, 0, 0}, {0, 0.2, -1}};
            unit(a.v);
            Plane3 z = {{0, 0, 0.5}, {1, 0, 0}, {0, 1, 0}};
            t.ids[0] = add_plane(blk, a);
            t.ids[1] = add_plane(blk, z);
            t.ids[2] = add_cylinder(blk, 2.0);
            t.surfaces[0] = new Geom_Plane(occt_plane(a));
            t.surfaces[1] = new Geom_Plane(occt_plane(z));
            t.surfaces[2] = new Geom_CylindricalSurface(gp_Ax3(gp::Origin(), gp::DZ(), gp::DX()), 2.0);
            const double y = 1 - 0.2 * 0.5;   // plane a is y + 0.2 z = 1
            const double X[3] = {std::sqrt(4 - y * y), y, 0.5};
            spread_starts(&t, X);
        }
        // A plane, a cylinder and a B-spline sheet.
        {
            Triple& t = out->triples[2];
            t.kind = 2;
            t.name = "plane, cylinder, psurface";
            Plane3 x1 = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            std::vector<GapPoint> net;
            TColgp_Array2OfPnt poles(1, 4, 1, 4);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    const double px = -2 + 4.0 * c / 3, py = -2 + 4.0 * r / 3;
                    const double pz = 0.3 + 0.1 * std::sin(1.7 * c + 0.9 * r);
                    net.push_back({px, py, pz});
                    poles.SetValue(c + 1, r + 1, gp_Pnt(px, py, pz));
                }
            t.ids[0] = add_plane(blk, x1);
            t.ids[1] = add_cylinder(blk, 1.5);
            t.ids[2] = append_gap_psurface(blk, 3, 3, 4, 4, net);
            TColStd_Array1OfReal knots(1, 2);
            knots.SetValue(1, 0);
            knots.SetValue(2, 1);
            TColStd_Array1OfInteger mults(1, 2);
            mults.SetValue(1, 4);
            mults.SetValue(2, 4);
            t.surfaces[0] = new Geom_Plane(occt_plane(x1));
            t.surfaces[1] = new Geom_CylindricalSurface(gp_Ax3(gp::Origin(), gp::DZ(), gp::DX()), 1.5);
            t.surfaces[2] = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
            const double X[3] = {1, std::sqrt(1.25), 0.3};
            spread_starts(&t, X);
        }
        return out;
    }();
    return *b;
}

bool run_ours(Bench& b, Triple& t, bool keep) {
    bool ok = true;
    for (size_t i = 0; i < t.starts.size(); ++i) {
        double P[3] = {t.starts[i][0], t.starts[i][1], t.starts[i][2]}, d[3];
        if (fix_vertex_three_surfaces(b.block.gco_data, t.ids, P, d, 1e-9) != 0) ok = false;
        if (keep) t.ours.push_back({P[0], P[1], P[2]});
        benchmark::DoNotOptimize(P);
    }
    return ok;
}

bool run_occt(Triple& t, bool keep) {
    bool ok = true;
    for (size_t i = 0; i < t.starts.size(); ++i) {
        const gp_Pnt S(t.starts[i][0], t.starts[i][1], t.starts[i][2]);
        gp_Pnt best;
        double best_d = 1e300;
        if (t.kind == 0) {
            IntAna_Int3Pln x(t.planes[0], t.planes[1], t.planes[2]);
            if (!x.IsDone() || x.IsEmpty()) ok = false;
            else best = x.Value(), best_d = 0;
        } else {
            GeomAPI_IntSS ss(t.surfaces[0], t.surfaces[1], 1e-9);
            if (!ss.IsDone()) ok = false;
            for (int c = 1; ok && c <= ss.NbLines(); ++c) {
                GeomAPI_IntCS cs(ss.Line(c), t.surfaces[2]);
                if (!cs.IsDone()) continue;
                for (int k = 1; k <= cs.NbPoints(); ++k) {
                    const double d = cs.Point(k).Distance(S);
                    if (d < best_d) best = cs.Point(k), best_d = d;
                }
            }
            if (best_d > 1e299) ok = false;
        }
        if (keep) t.theirs.push_back({best.X(), best.Y(), best.Z()});
        benchmark::DoNotOptimize(best);
    }
    return ok;
}

bool checked() {
    static const bool ok = [] {
        Bench& b = bench();
        bool all = true;
        for (Triple& t : b.triples) {
            const bool a = run_ours(b, t, true), c = run_occt(t, true);
            double worst = 0;
            for (size_t i = 0; i < t.starts.size(); ++i)
                for (int k = 0; k < 3; ++k) worst = std::fmax(worst, std::fabs(t.ours[i][k] - t.theirs[i][k]));
            std::printf("%s: ours %s, Open CASCADE %s, largest difference %.3g\n", t.name, a ? "ok" : "failed",
                        c ? "ok" : "failed", worst);
            if (!a || !c || worst > 1e-9) all = false;
        }
        if (!all) std::fprintf(stderr, "the two sides disagree\n");
        return all;
    }();
    return ok;
}

void BM_FixVertexThreeSurfaces(benchmark::State& state) {
    if (!checked()) {
        state.SkipWithError("results disagree");
        return;
    }
    Bench& b = bench();
    Triple& t = b.triples[state.range(0)];
    state.SetLabel(t.name);
    for (auto _ : state) benchmark::DoNotOptimize(run_ours(b, t, false));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(t.starts.size()));
}
BENCHMARK(BM_FixVertexThreeSurfaces)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_OcctThreeSurfaces(benchmark::State& state) {
    if (!checked()) {
        state.SkipWithError("results disagree");
        return;
    }
    Triple& t = bench().triples[state.range(0)];
    state.SetLabel(t.name);
    for (auto _ : state) benchmark::DoNotOptimize(run_occt(t, false));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(t.starts.size()));
}
BENCHMARK(BM_OcctThreeSurfaces)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
