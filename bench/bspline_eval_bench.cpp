// Evaluation of a cubic B-spline curve with first and second derivatives, one
// parameter per call, side by side with Open CASCADE's Geom_BSplineCurve::D2 on
// the same curve and the same parameters.
//
// The curve: 40 control points in a box, clamped, with uneven knot gaps; a
// rational twin carries weights 0.5 to 2. The parameters: 4096 random values
// over the whole range, visited in turn, so the span search works as it would
// for scattered queries. Before timing, every parameter is evaluated both ways
// and the results compared; a mismatch stops the benchmark with an error.
#include <benchmark/benchmark.h>

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/pcurve_eval.h"

namespace {

constexpr int kDegree = 3;
constexpr int kPoints = 40;
constexpr int kParams = 4096;

// One curve in both representations.
struct BenchCurve {
    std::vector<double> knots;                // stored knots (kPoints + kDegree - 1)
    std::vector<double> xyz;                  // 3 doubles per control point
    std::vector<double> weights;              // one per point; 1 for the polynomial curve
    bool rational = false;                    // weights used
    Handle(Geom_BSplineCurve) occt;           // the same curve in Open CASCADE
    std::vector<double> params;               // kParams parameters in the range
};

BenchCurve make_curve(bool rational) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> coord(-50.0, 50.0), gap(0.5, 2.0), weight(0.5, 2.0);
    BenchCurve c;
    c.rational = rational;
    c.knots.assign(kDegree, 0.0);
    double k = 0.0;
    for (int i = 0; i < kPoints - kDegree - 1; ++i) c.knots.push_back(k += gap(rng));
    c.knots.insert(c.knots.end(), kDegree, k + gap(rng));
    for (int i = 0; i < 3 * kPoints; ++i) c.xyz.push_back(coord(rng));
    for (int i = 0; i < kPoints; ++i) c.weights.push_back(rational ? weight(rng) : 1.0);

    // Open CASCADE takes distinct knots with multiplicities over the full
    // vector, which has one more copy of each end knot than the stored one.
    std::vector<double> distinct;
    std::vector<int> mults;
    for (double x : c.knots) {
        if (!distinct.empty() && distinct.back() == x) {
            ++mults.back();
        } else {
            distinct.push_back(x);
            mults.push_back(1);
        }
    }
    ++mults.front();
    ++mults.back();
    TColgp_Array1OfPnt poles(1, kPoints);
    TColStd_Array1OfReal occt_weights(1, kPoints);
    for (int i = 0; i < kPoints; ++i) {
        poles.SetValue(i + 1, gp_Pnt(c.xyz[3 * i], c.xyz[3 * i + 1], c.xyz[3 * i + 2]));
        occt_weights.SetValue(i + 1, c.weights[i]);
    }
    TColStd_Array1OfReal occt_knots(1, static_cast<int>(distinct.size()));
    TColStd_Array1OfInteger occt_mults(1, static_cast<int>(mults.size()));
    for (size_t i = 0; i < distinct.size(); ++i) {
        occt_knots.SetValue(static_cast<int>(i) + 1, distinct[i]);
        occt_mults.SetValue(static_cast<int>(i) + 1, mults[i]);
    }
    if (rational) {
        c.occt = new Geom_BSplineCurve(poles, occt_weights, occt_knots, occt_mults, kDegree);
    } else {
        c.occt = new Geom_BSplineCurve(poles, occt_knots, occt_mults, kDegree);
    }

    std::uniform_real_distribution<double> where(c.knots.front(), c.knots.back());
    for (int i = 0; i < kParams; ++i) c.params.push_back(where(rng));
    return c;
}

// Ours: point, first and second derivative (9 doubles) at t.
inline int eval_ours(const BenchCurve& c, double t, double out[9]) {
    return eval_rational_bspline(c.xyz.data(), kPoints, kDegree, c.knots.data(), c.rational ? 1 : 0,
                                 c.weights.data(), 3, 2, t, out);
}

// True when both evaluators agree at every parameter.
bool agree(const BenchCurve& c) {
    for (double t : c.params) {
        double ours[9];
        if (eval_ours(c, t, ours) != 0) return false;
        gp_Pnt P;
        gp_Vec V1, V2;
        c.occt->D2(t, P, V1, V2);
        const double theirs[9] = {P.X(), P.Y(), P.Z(), V1.X(), V1.Y(), V1.Z(), V2.X(), V2.Y(), V2.Z()};
        for (int k = 0; k < 9; ++k) {
            if (!(std::fabs(ours[k] - theirs[k]) <= 1e-9 * (1.0 + std::fabs(theirs[k])))) return false;
        }
    }
    return true;
}

const BenchCurve& curve(bool rational) {
    static const BenchCurve polynomial = make_curve(false);
    static const BenchCurve weighted = make_curve(true);
    return rational ? weighted : polynomial;
}

void run_ours(benchmark::State& state, bool rational) {
    const BenchCurve& c = curve(rational);
    if (!agree(c)) {
        state.SkipWithError("our evaluation differs from Open CASCADE's");
        return;
    }
    size_t i = 0;
    double out[9];
    for (auto _ : state) {
        eval_ours(c, c.params[i], out);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kParams - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void run_occt(benchmark::State& state, bool rational) {
    const BenchCurve& c = curve(rational);
    size_t i = 0;
    gp_Pnt P;
    gp_Vec V1, V2;
    for (auto _ : state) {
        c.occt->D2(c.params[i], P, V1, V2);
        benchmark::DoNotOptimize(P);
        benchmark::DoNotOptimize(V1);
        benchmark::DoNotOptimize(V2);
        i = (i + 1) & (kParams - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CubicD2_Ours(benchmark::State& state) { run_ours(state, false); }
void BM_CubicD2_OpenCascade(benchmark::State& state) { run_occt(state, false); }
void BM_RationalCubicD2_Ours(benchmark::State& state) { run_ours(state, true); }
void BM_RationalCubicD2_OpenCascade(benchmark::State& state) { run_occt(state, true); }

}  // namespace

BENCHMARK(BM_CubicD2_Ours);
BENCHMARK(BM_CubicD2_OpenCascade);
BENCHMARK(BM_RationalCubicD2_Ours);
BENCHMARK(BM_RationalCubicD2_OpenCascade);
