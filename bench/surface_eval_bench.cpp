// Evaluation of a bicubic B-spline surface with first derivatives on a grid,
// side by side with Open CASCADE's Geom_BSplineSurface::D1 on the same surface
// and the same parameter pairs.
//
// The surface: 20 x 20 control points in a box, clamped in both directions,
// with uneven knot gaps; a rational twin carries weights 0.5 to 2. The grid:
// 100 x 100 pairs over the whole parameter range, v in the outer loop and u in
// the inner one (the order a facetter walks a face in). Ours evaluates the
// grid in one psurface_eval_batch call, as its callers do; Open CASCADE one D1
// call per pair. Before timing, every pair is evaluated both ways and the
// results compared; a mismatch stops the benchmark with an error.
#include <benchmark/benchmark.h>

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <random>
#include <vector>

#include "occt_bspline_support.h"
#include "gco/objects/psurface.h"
#include "geometry/surface_eval.h"

namespace {

constexpr int kDegree = 3;
constexpr int kPoints = 20;   // per direction
constexpr int kGrid = 100;    // pairs per direction

// One surface in both representations, and the grid.
struct BenchSurface {
    gco_psurface* ours = nullptr;
    Handle(Geom_BSplineSurface) occt;
    std::vector<double> uv;   // kGrid x kGrid pairs, u fastest
};

BenchSurface make_surface(bool rational) {
    std::mt19937 rng(4321);
    std::uniform_real_distribution<double> coord(-50.0, 50.0), weight(0.5, 2.0);
    BenchKnots ku = make_bench_knots(rng, kDegree, kPoints), kv = make_bench_knots(rng, kDegree, kPoints);
    std::vector<double> net;   // rows (v) of columns (u): x, y, z, w
    TColgp_Array2OfPnt poles(1, kPoints, 1, kPoints);
    TColStd_Array2OfReal weights(1, kPoints, 1, kPoints);
    for (int r = 0; r < kPoints; ++r) {
        for (int c = 0; c < kPoints; ++c) {
            const double x = coord(rng), y = coord(rng), z = coord(rng), w = rational ? weight(rng) : 1.0;
            net.insert(net.end(), {x, y, z, w});
            poles.SetValue(c + 1, r + 1, gp_Pnt(x, y, z));
            weights.SetValue(c + 1, r + 1, w);
        }
    }
    BenchSurface s;
    const double origin[3] = {0.0, 0.0, 0.0};
    s.ours = create_psurface(802, kDegree, kDegree, kPoints, kPoints, net.data(), 0.0, ku.stored.data(),
                             kv.stored.data(), origin, 0, 0, rational ? 1 : 0, 0, 0, 0, 0);
    if (rational) {
        s.occt = new Geom_BSplineSurface(poles, weights, occt_reals(ku.distinct), occt_reals(kv.distinct),
                                         occt_ints(ku.mults), occt_ints(kv.mults), kDegree, kDegree);
    } else {
        s.occt = new Geom_BSplineSurface(poles, occt_reals(ku.distinct), occt_reals(kv.distinct),
                                         occt_ints(ku.mults), occt_ints(kv.mults), kDegree, kDegree);
    }
    const double u0 = ku.stored.front(), u1 = ku.stored.back();
    const double v0 = kv.stored.front(), v1 = kv.stored.back();
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            s.uv.push_back(u0 + (u1 - u0) * i / (kGrid - 1));
            s.uv.push_back(v0 + (v1 - v0) * j / (kGrid - 1));
        }
    }
    return s;
}

// True when both evaluators agree at every pair of the grid.
bool agree(const BenchSurface& s) {
    std::vector<double> ours(9 * kGrid * kGrid);
    if (psurface_eval_batch(s.ours, kGrid * kGrid, s.uv.data(), ours.data()) != 0) return false;
    for (int k = 0; k < kGrid * kGrid; ++k) {
        gp_Pnt P;
        gp_Vec Du, Dv;
        s.occt->D1(s.uv[2 * k], s.uv[2 * k + 1], P, Du, Dv);
        const double theirs[9] = {P.X(), P.Y(), P.Z(), Du.X(), Du.Y(), Du.Z(), Dv.X(), Dv.Y(), Dv.Z()};
        for (int c = 0; c < 9; ++c) {
            if (!(std::fabs(ours[9 * k + c] - theirs[c]) <= 1e-9 * (1.0 + std::fabs(theirs[c])))) return false;
        }
    }
    return true;
}

const BenchSurface& surface(bool rational) {
    static const BenchSurface polynomial = make_surface(false);
    static const BenchSurface weighted = make_surface(true);
    return rational ? weighted : polynomial;
}

void run_ours(benchmark::State& state, bool rational) {
    const BenchSurface& s = surface(rational);
    if (!agree(s)) {
        state.SkipWithError("our evaluation differs from Open CASCADE's");
        return;
    }
    std::vector<double> out(9 * kGrid * kGrid);
    for (auto _ : state) {
        psurface_eval_batch(s.ours, kGrid * kGrid, s.uv.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}

void run_occt(benchmark::State& state, bool rational) {
    const BenchSurface& s = surface(rational);
    std::vector<double> out(9 * kGrid * kGrid);
    for (auto _ : state) {
        for (int k = 0; k < kGrid * kGrid; ++k) {
            gp_Pnt P;
            gp_Vec Du, Dv;
            s.occt->D1(s.uv[2 * k], s.uv[2 * k + 1], P, Du, Dv);
            double* o = &out[9 * k];
            o[0] = P.X(), o[1] = P.Y(), o[2] = P.Z();
            o[3] = Du.X(), o[4] = Du.Y(), o[5] = Du.Z();
            o[6] = Dv.X(), o[7] = Dv.Y(), o[8] = Dv.Z();
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}

void BM_BicubicGridD1_Ours(benchmark::State& state) { run_ours(state, false); }
void BM_BicubicGridD1_OpenCascade(benchmark::State& state) { run_occt(state, false); }
void BM_RationalBicubicGridD1_Ours(benchmark::State& state) { run_ours(state, true); }
void BM_RationalBicubicGridD1_OpenCascade(benchmark::State& state) { run_occt(state, true); }

}  // namespace

BENCHMARK(BM_BicubicGridD1_Ours);
BENCHMARK(BM_BicubicGridD1_OpenCascade);
BENCHMARK(BM_RationalBicubicGridD1_Ours);
BENCHMARK(BM_RationalBicubicGridD1_OpenCascade);
