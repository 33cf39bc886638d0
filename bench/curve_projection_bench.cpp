// Projection of points onto a cubic B-spline curve, side by side with Open
// CASCADE's GeomAPI_ProjectPointOnCurve and its Extrema_ExtPC on the same curve
// and the same points when Open CASCADE is installed (KW_BENCH_WITH_OCCT);
// without it only our own side is timed.
//
// The curve: 40 control points along a winding path (x advancing, y and z
// swinging), clamped, with uneven knot gaps. The points: 10,000 of them near
// the curve, each a curve point at a random parameter (away from the ends)
// moved off by up to 2 units in every direction (the control points are about
// 10 units apart).
// Before timing, every point is projected every way; with Open CASCADE the
// feet must agree within 1e-7, without it our feet must lie within 1e-5 of
// the nearest points a brute-force search finds (support/pcurve_nearest_point.h),
// or the benchmark stops with an error. With Open CASCADE, random rational
// and polynomial curves of degree 1 to 5 (wild control polygons, corners) are
// checked too: for points near and far, Extrema_ExtPC must find no curve point
// nearer than our foot by more than the tolerance. Our sample table (one per curve) and
// Open CASCADE's curve adaptor are made before the timing starts; each timed
// iteration projects all 10,000 points.
#include <benchmark/benchmark.h>

#if KW_BENCH_WITH_OCCT
#include <Extrema_ExtPC.hxx>
#include <Extrema_POnCurv.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Pnt.hxx>
#endif

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "gco/objects/pcurve.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/pcurve_sample_table.h"
#include "support/pcurve_nearest_point.h"

namespace {

constexpr int kDegree = 3;
constexpr int kPoints = 40;
constexpr int kQueries = 10000;
// Our inversion tolerance (a length), and the agreement asked of the feet:
// with Open CASCADE's, and with the brute-force search's (which locates a
// foot only to about 1e-8 of its span's parameters).
constexpr double kTol = 1e-8;
constexpr double kSameFoot = 1e-7;
constexpr double kSameAsSearch = 1e-5;

struct Setup {
    gco_pcurve* ours = nullptr;          // form 'n' pcurve with its sample table
#if KW_BENCH_WITH_OCCT
    Handle(Geom_BSplineCurve) occt;      // the same curve in Open CASCADE
    GeomAdaptor_Curve adaptor;           // for Extrema_ExtPC
#endif
    std::vector<std::array<double, 3>> queries;   // the points
    bool agree = false;                  // every side gave the same feet
};

#if KW_BENCH_WITH_OCCT
// Our curve of degree p (stored knots, x, y, z, w points, origin) in Open
// CASCADE: distinct knots with multiplicities over the full vector, one more
// copy of each end knot than the stored one; weights when rational.
Handle(Geom_BSplineCurve) occt_curve(int p, const std::vector<double>& knots, const std::vector<double>& points,
                                     const double origin[3], bool rational) {
    std::vector<double> distinct;
    std::vector<int> mults;
    for (double x : knots) {
        if (!distinct.empty() && distinct.back() == x) {
            ++mults.back();
        } else {
            distinct.push_back(x);
            mults.push_back(1);
        }
    }
    ++mults.front();
    ++mults.back();
    const int n = static_cast<int>(points.size() / 4);
    TColgp_Array1OfPnt poles(1, n);
    TColStd_Array1OfReal weights(1, n);
    for (int i = 0; i < n; ++i) {
        poles.SetValue(i + 1, gp_Pnt(points[4 * i] + origin[0], points[4 * i + 1] + origin[1],
                                     points[4 * i + 2] + origin[2]));
        weights.SetValue(i + 1, points[4 * i + 3]);
    }
    TColStd_Array1OfReal occt_knots(1, static_cast<int>(distinct.size()));
    TColStd_Array1OfInteger occt_mults(1, static_cast<int>(mults.size()));
    for (size_t i = 0; i < distinct.size(); ++i) {
        occt_knots.SetValue(static_cast<int>(i) + 1, distinct[i]);
        occt_mults.SetValue(static_cast<int>(i) + 1, mults[i]);
    }
    if (rational) return new Geom_BSplineCurve(poles, weights, occt_knots, occt_mults, p);
    return new Geom_BSplineCurve(poles, occt_knots, occt_mults, p);
}
#endif

Setup make_setup() {
    Setup s;
    std::mt19937 rng(4321);
    std::uniform_real_distribution<double> gap(0.5, 2.0), jitter(-2.0, 2.0), off(-2.0, 2.0);
    std::vector<double> knots(kDegree, 0.0);
    double k = 0.0;
    for (int i = 0; i < kPoints - kDegree - 1; ++i) knots.push_back(k += gap(rng));
    knots.insert(knots.end(), kDegree, k + gap(rng));
    std::vector<double> points;
    for (int i = 0; i < kPoints; ++i) {
        points.insert(points.end(), {10.0 * i + jitter(rng), 30.0 * std::sin(0.3 * i) + jitter(rng),
                                     20.0 * std::cos(0.21 * i) + jitter(rng), 1.0});
    }
    const double origin[3] = {0, 0, 0};
    const double extents[2] = {knots.front(), knots.back()};
    s.ours = create_pcurve(702, kDegree, kPoints, points.data(), knots.data(), origin, 0, extents, 0, 0, 0, 0, 0);
    build_pcurve_sample_table(s.ours);

#if KW_BENCH_WITH_OCCT
    s.occt = occt_curve(kDegree, knots, points, origin, false);
    s.adaptor.Load(s.occt);
#endif

    // Away from the ends, where every method finds an interior foot (Open
    // CASCADE reports no extremum for a foot beyond an end).
    const double R = knots.back() - knots.front();
    std::uniform_real_distribution<double> where(knots.front() + 0.05 * R, knots.back() - 0.05 * R);
    for (int i = 0; i < kQueries; ++i) {
        double t = where(rng), p[3];
        eval_nurbs_pcurve(s.ours, 1, &t, 0, p);
        s.queries.push_back({p[0] + off(rng), p[1] + off(rng), p[2] + off(rng)});
    }
    return s;
}

#if KW_BENCH_WITH_OCCT
// Nearest foot by Extrema_ExtPC on the adaptor; false when it finds none.
bool extrema_foot(const GeomAdaptor_Curve& adaptor, const gp_Pnt& P, gp_Pnt* foot) {
    Extrema_ExtPC ext(P, adaptor);
    if (!ext.IsDone() || ext.NbExt() < 1) return false;
    int best = 1;
    for (int i = 2; i <= ext.NbExt(); ++i) {
        if (ext.SquareDistance(i) < ext.SquareDistance(best)) best = i;
    }
    *foot = ext.Point(best).Value();
    return true;
}
#endif

bool check_agreement(Setup& s) {
    int differ = 0;
    double worst = 0.0;
    for (const std::array<double, 3>& q : s.queries) {
        double foot[3], t = 0, d = 0;
        if (project_point_on_pcurve(s.ours, q.data(), kTol, foot, &t, &d) != 0) {
            std::fprintf(stderr, "ours failed at %.17g %.17g %.17g\n", q[0], q[1], q[2]);
            ++differ;
            continue;
        }
#if KW_BENCH_WITH_OCCT
        const gp_Pnt P(q[0], q[1], q[2]);
        GeomAPI_ProjectPointOnCurve api(P, s.occt);
        gp_Pnt ext_foot;
        if (api.NbPoints() < 1 || !extrema_foot(s.adaptor, P, &ext_foot)) {
            std::fprintf(stderr, "theirs failed at %.17g %.17g %.17g\n", q[0], q[1], q[2]);
            ++differ;
            continue;
        }
        const gp_Pnt ours(foot[0], foot[1], foot[2]);
        const double a = ours.Distance(api.NearestPoint()), b = ours.Distance(ext_foot);
        worst = std::fmax(worst, std::fmax(a, b));
        if (!(a <= kSameFoot && b <= kSameFoot)) ++differ;
#else
        const NearestCurvePoint truth = nearest_pcurve_point(s.ours, q.data());
        const double a = std::sqrt((foot[0] - truth.point[0]) * (foot[0] - truth.point[0]) +
                                   (foot[1] - truth.point[1]) * (foot[1] - truth.point[1]) +
                                   (foot[2] - truth.point[2]) * (foot[2] - truth.point[2]));
        worst = std::fmax(worst, a);
        if (!truth.found || !(a <= kSameAsSearch)) ++differ;
#endif
    }
#if KW_BENCH_WITH_OCCT
    const double asked = kSameFoot;
#else
    const double asked = kSameAsSearch;
#endif
    std::fprintf(stderr, "feet compared: %d points, %d differ by more than %g, largest difference %.3g\n", kQueries,
                 differ, asked, worst);
    return differ == 0;
}

#if KW_BENCH_WITH_OCCT
// Random curves (support/pcurve_nearest_point.h), their Open CASCADE twins
// and the points asked of them.
struct RandomCase {
    gco_pcurve* ours = nullptr;
    Handle(Geom_BSplineCurve) occt;
    GeomAdaptor_Curve adaptor;
    std::vector<std::array<double, 3>> queries;
};

constexpr int kRandomCurves = 500;
constexpr int kRandomQueries = 20;

std::vector<RandomCase>& random_cases() {
    static std::vector<RandomCase> cases = [] {
        std::vector<RandomCase> made;
        std::mt19937 rng(99);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int c = 0; c < kRandomCurves; ++c) {
            const int p = 1 + c % 5;
            const bool rational = (c / 5) % 2 == 1;
            const RandomCurveData r = random_curve_data(rng, p, rational);
            const int n = static_cast<int>(r.points.size() / 4);
            RandomCase rc;
            rc.ours = create_pcurve(702, p, n, r.points.data(), r.knots.data(), r.origin, 0, nullptr, 0,
                                    rational ? 1 : 0, 0, 0, 0);
            rc.occt = occt_curve(p, r.knots, r.points, r.origin, rational);
            rc.adaptor.Load(rc.occt);
            for (int q = 0; q < kRandomQueries; ++q) {
                if (q % 2 == 0) {
                    rc.queries.push_back({12 * unit(rng) - 6, 12 * unit(rng) - 6, 12 * unit(rng) - 6});
                } else {
                    const double t = r.knots.back() * unit(rng);
                    double on[3];
                    eval_nurbs_pcurve(rc.ours, 1, &t, 0, on);
                    rc.queries.push_back({on[0] + 0.2 * unit(rng) - 0.1, on[1] + 0.2 * unit(rng) - 0.1,
                                          on[2] + 0.2 * unit(rng) - 0.1});
                }
            }
            made.push_back(rc);
        }
        return made;
    }();
    return cases;
}

// Our feet on the random curves against Extrema_ExtPC's nearest extremum:
// none may be nearer than ours by more than the tolerance.
bool check_random_curves() {
    int nearer = 0, points = 0;
    double worst = 0.0;
    for (RandomCase& rc : random_cases()) {
        for (const std::array<double, 3>& q : rc.queries) {
            ++points;
            double foot[3], t = 0, d = 0;
            if (project_point_on_pcurve(rc.ours, q.data(), kTol, foot, &t, &d) != 0) {
                std::fprintf(stderr, "ours failed at %.17g %.17g %.17g\n", q[0], q[1], q[2]);
                ++nearer;
                continue;
            }
            gp_Pnt ext_foot;
            const gp_Pnt P(q[0], q[1], q[2]);
            if (!extrema_foot(rc.adaptor, P, &ext_foot)) continue;
            const double by = d - P.Distance(ext_foot);
            worst = std::fmax(worst, by);
            if (by > kTol) ++nearer;
        }
    }
    std::fprintf(stderr,
                 "random curves: %d points, Extrema_ExtPC nearer than our foot by more than %g at %d, by at most %.3g\n",
                 points, kTol, nearer, worst);
    return nearer == 0;
}
#endif

Setup& setup() {
    static Setup s = [] {
        Setup made = make_setup();
        made.agree = check_agreement(made);
#if KW_BENCH_WITH_OCCT
        made.agree = check_random_curves() && made.agree;
#endif
        return made;
    }();
    return s;
}

void BM_ProjectPoints_Ours(benchmark::State& state) {
    Setup& s = setup();
    if (!s.agree) {
        state.SkipWithError("our feet differ from Open CASCADE's");
        return;
    }
    double foot[3], t, d;
    for (auto _ : state) {
        for (const std::array<double, 3>& q : s.queries) {
            project_point_on_pcurve(s.ours, q.data(), kTol, foot, &t, &d);
            benchmark::DoNotOptimize(foot);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

#if KW_BENCH_WITH_OCCT
void BM_ProjectPoints_GeomAPI(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        for (const std::array<double, 3>& q : s.queries) {
            GeomAPI_ProjectPointOnCurve api(gp_Pnt(q[0], q[1], q[2]), s.occt);
            if (api.NbPoints() > 0) {
                gp_Pnt foot = api.NearestPoint();
                benchmark::DoNotOptimize(foot);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_ProjectPoints_ExtremaExtPC(benchmark::State& state) {
    Setup& s = setup();
    gp_Pnt foot;
    for (auto _ : state) {
        for (const std::array<double, 3>& q : s.queries) {
            extrema_foot(s.adaptor, gp_Pnt(q[0], q[1], q[2]), &foot);
            benchmark::DoNotOptimize(foot);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

// The random curves, our side and Extrema_ExtPC's.
void BM_RandomCurves_Ours(benchmark::State& state) {
    if (!setup().agree) {
        state.SkipWithError("our feet differ from Open CASCADE's");
        return;
    }
    double foot[3], t, d;
    for (auto _ : state) {
        for (const RandomCase& rc : random_cases())
            for (const std::array<double, 3>& q : rc.queries) {
                project_point_on_pcurve(rc.ours, q.data(), kTol, foot, &t, &d);
                benchmark::DoNotOptimize(foot);
            }
    }
    state.SetItemsProcessed(state.iterations() * kRandomCurves * kRandomQueries);
}

void BM_RandomCurves_ExtremaExtPC(benchmark::State& state) {
    gp_Pnt foot;
    for (auto _ : state) {
        for (const RandomCase& rc : random_cases())
            for (const std::array<double, 3>& q : rc.queries) {
                extrema_foot(rc.adaptor, gp_Pnt(q[0], q[1], q[2]), &foot);
                benchmark::DoNotOptimize(foot);
            }
    }
    state.SetItemsProcessed(state.iterations() * kRandomCurves * kRandomQueries);
}
#endif

}  // namespace

BENCHMARK(BM_ProjectPoints_Ours)->Unit(benchmark::kMillisecond);
#if KW_BENCH_WITH_OCCT
BENCHMARK(BM_ProjectPoints_GeomAPI)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectPoints_ExtremaExtPC)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomCurves_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomCurves_ExtremaExtPC)->Unit(benchmark::kMillisecond);
#endif
