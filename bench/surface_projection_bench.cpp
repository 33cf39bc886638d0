// Projection of points onto a bicubic B-spline surface, side by side with
// Open CASCADE's GeomAPI_ProjectPointOnSurf on the same surface and the same
// points.
//
// The surface: 20 x 20 control points, clamped in both directions with uneven
// knot gaps, over a gently waving sheet (the control points about 5 units
// apart, heights up to about 4 units, jittered). The points: 10,000 of them,
// each a surface point at a random parameter pair moved along the normal by up
// to 1 unit either way, so that the foot is that surface point.
// Before timing, every point is projected both ways; the feet must agree
// within 1e-7, or the benchmark stops with an error. Ours goes through the
// surface dispatcher (project_point_to_gco_surface, no start guess); its
// iso-curve cache is built by the check before the timing starts, as it is by
// the first inversion of a run. Open CASCADE's projector is initialised with
// the surface once (its sample grid built then) and performs point after
// point, seeking every extremum (its default) or the minimum only; its
// per-point constructor, which builds the grid for every point, is timed as
// well.
#include <benchmark/benchmark.h>

#include <Extrema_ExtFlag.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "occt_bspline_support.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/psurface.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "math/vector_math.h"

namespace {

constexpr int kDegree = 3;
constexpr int kPoints = 20;   // per direction
constexpr int kQueries = 10000;
// Our inversion tolerance (a length), and the agreement asked of the feet.
constexpr double kTol = 1e-9;
constexpr double kSameFoot = 1e-7;

struct Setup {
    entity_header header{};           // the psurface's header (type 7)
    gco_data slot{};                  // one-slot entity array holding our surface
    Handle(Geom_BSplineSurface) occt; // the same surface in Open CASCADE
    double range[4] = {0, 0, 0, 0};   // {u_min, v_min, u_max, v_max}
    std::vector<gp_Pnt> queries;      // the points
    bool agree = false;               // both gave the same feet
};

void make_setup(Setup& s) {
    std::mt19937 rng(2468);
    std::uniform_real_distribution<double> jitter(-0.5, 0.5), off(-1.0, 1.0);
    BenchKnots ku = make_bench_knots(rng, kDegree, kPoints), kv = make_bench_knots(rng, kDegree, kPoints);
    std::vector<double> net;   // rows (v) of columns (u): x, y, z, w
    TColgp_Array2OfPnt poles(1, kPoints, 1, kPoints);
    for (int r = 0; r < kPoints; ++r) {
        for (int c = 0; c < kPoints; ++c) {
            const double x = 5.0 * c + jitter(rng), y = 5.0 * r + jitter(rng);
            const double z = 3.0 * std::sin(0.3 * x) * std::cos(0.25 * y) + jitter(rng);
            net.insert(net.end(), {x, y, z, 1.0});
            poles.SetValue(c + 1, r + 1, gp_Pnt(x, y, z));
        }
    }
    const double origin[3] = {0.0, 0.0, 0.0};
    gco_psurface* ours = create_psurface(802, kDegree, kDegree, kPoints, kPoints, net.data(), 0.0, ku.stored.data(),
                                         kv.stored.data(), origin, 0, 0, 0, 0, 0, 0, 0);
    s.header.entity_type = GCO_PSURFACE;
    s.slot.header = &s.header;
    s.slot.entity = ours;
    s.occt = new Geom_BSplineSurface(poles, occt_reals(ku.distinct), occt_reals(kv.distinct), occt_ints(ku.mults),
                                     occt_ints(kv.mults), kDegree, kDegree);
    s.range[0] = ku.stored.front();
    s.range[1] = kv.stored.front();
    s.range[2] = ku.stored.back();
    s.range[3] = kv.stored.back();

    // Surface points away from the sides, moved along the normal.
    const double wu = s.range[2] - s.range[0], wv = s.range[3] - s.range[1];
    std::uniform_real_distribution<double> pu(s.range[0] + 0.02 * wu, s.range[2] - 0.02 * wu);
    std::uniform_real_distribution<double> pv(s.range[1] + 0.02 * wv, s.range[3] - 0.02 * wv);
    while (static_cast<int>(s.queries.size()) < kQueries) {
        const double uv[2] = {pu(rng), pv(rng)};
        double rec[9], n[3];
        psurface_eval_batch(ours, 1, uv, rec);
        cross_product(rec + 3, rec + 6, n);
        if (normalise_vector(n) != 0) continue;
        const double h = off(rng);
        s.queries.emplace_back(rec[0] + h * n[0], rec[1] + h * n[1], rec[2] + h * n[2]);
    }
}

// Open CASCADE's projector on the surface, seeking every extremum or (min_only)
// the minimum.
void init_projector(const Setup& s, bool min_only, GeomAPI_ProjectPointOnSurf& api) {
    api.Init(s.occt, s.range[0], s.range[2], s.range[1], s.range[3]);
    if (min_only) api.SetExtremaFlag(Extrema_ExtFlag_MIN);
}

bool check_agreement(Setup& s, bool min_only) {
    GeomAPI_ProjectPointOnSurf api;
    init_projector(s, min_only, api);
    int differ = 0;
    double worst = 0.0;
    for (const gp_Pnt& P : s.queries) {
        const double q[3] = {P.X(), P.Y(), P.Z()};
        double rec[9], uv[2] = {0.0, 0.0};
        if (project_point_to_gco_surface(q, &s.slot, 0, kTol, 0, 0, rec, uv) != 0) {
            std::fprintf(stderr, "ours failed at %.17g %.17g %.17g\n", q[0], q[1], q[2]);
            ++differ;
            continue;
        }
        api.Perform(P);
        if (api.NbPoints() < 1) {
            std::fprintf(stderr, "theirs failed at %.17g %.17g %.17g\n", q[0], q[1], q[2]);
            ++differ;
            continue;
        }
        const double d = gp_Pnt(rec[0], rec[1], rec[2]).Distance(api.NearestPoint());
        worst = std::fmax(worst, d);
        if (!(d <= kSameFoot)) ++differ;
    }
    std::fprintf(stderr, "feet compared (%s): %d points, %d differ by more than %g, largest difference %.3g\n",
                 min_only ? "minimum only" : "every extremum", kQueries, differ, kSameFoot, worst);
    return differ == 0;
}

Setup& setup() {
    static Setup s = [] {
        Setup made;
        make_setup(made);
        made.agree = check_agreement(made, false) && check_agreement(made, true);
        return made;
    }();
    return s;
}

void BM_ProjectPointsOnSurface_Ours(benchmark::State& state) {
    Setup& s = setup();
    if (!s.agree) {
        state.SkipWithError("our feet differ from Open CASCADE's");
        return;
    }
    double rec[9], uv[2];
    for (auto _ : state) {
        for (const gp_Pnt& P : s.queries) {
            const double q[3] = {P.X(), P.Y(), P.Z()};
            project_point_to_gco_surface(q, &s.slot, 0, kTol, 0, 0, rec, uv);
            benchmark::DoNotOptimize(rec);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void run_geomapi(benchmark::State& state, bool min_only) {
    Setup& s = setup();
    GeomAPI_ProjectPointOnSurf api;
    init_projector(s, min_only, api);
    for (auto _ : state) {
        for (const gp_Pnt& P : s.queries) {
            api.Perform(P);
            if (api.NbPoints() > 0) {
                gp_Pnt foot = api.NearestPoint();
                benchmark::DoNotOptimize(foot);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_ProjectPointsOnSurface_GeomAPI(benchmark::State& state) { run_geomapi(state, false); }
void BM_ProjectPointsOnSurface_GeomAPIMinimumOnly(benchmark::State& state) { run_geomapi(state, true); }

void BM_ProjectPointsOnSurface_GeomAPIPerPoint(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        for (const gp_Pnt& P : s.queries) {
            GeomAPI_ProjectPointOnSurf api(P, s.occt);
            if (api.NbPoints() > 0) {
                gp_Pnt foot = api.NearestPoint();
                benchmark::DoNotOptimize(foot);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

}  // namespace

BENCHMARK(BM_ProjectPointsOnSurface_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectPointsOnSurface_GeomAPI)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectPointsOnSurface_GeomAPIMinimumOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectPointsOnSurface_GeomAPIPerPoint)->Unit(benchmark::kMillisecond)->Iterations(1);
