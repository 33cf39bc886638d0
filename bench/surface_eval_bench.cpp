// Evaluation of a bicubic B-spline surface with first derivatives, side by
// side with Open CASCADE's cached evaluation of the same surface at the same
// parameter pairs.
//
// What is compared, per pair: the point and both first derivatives.
//   batch    ours: every pair in one psurface_eval_batch call, as the
//            facetter and the edge curve samplers call it;
//   pair     ours: one pair per eval_gco_surface_derivs call (the type
//            dispatcher on a one-slot entity array), as the inversion and
//            one-off callers evaluate;
//   adaptor  Open CASCADE: one pair per GeomAdaptor_Surface::D1 call. That is
//            its best path for pairs that walk over the surface: the adaptor
//            keeps the polynomial of the current patch (BSplSLib_Cache) and
//            rebuilds it only when a pair leaves the patch, where
//            Geom_BSplineSurface::D1 finds the spans and evaluates the basis
//            for every pair.
//
// The surface: 20 x 20 control points in a box, clamped in both directions,
// with uneven knot gaps; a rational twin carries weights 0.5 to 2. The pairs:
// 100 x 100 over the whole parameter range, either in grid order (v in the
// outer loop, u in the inner one: the order a facetter walks a face in) or
// scattered (the same pairs shuffled: every pair may lie on another patch).
//
// Before timing, every path is evaluated at every pair and compared with
// Open CASCADE's Geom_BSplineSurface::D1 (within 1e-9 relative); a mismatch
// stops the benchmark with an error. Timing: CPU time per iteration over all
// pairs, medians of 5 repetitions (pin the program to one core, e.g. taskset
// -c 3); items are pairs. Both sides allocate through the same malloc (Open
// CASCADE's MMGT_OPT must be unset or 0).
#include <benchmark/benchmark.h>

#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "occt_bspline_support.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/psurface.h"
#include "geometry/surface_eval.h"

namespace {

constexpr int kDegree = 3;
constexpr int kPoints = 20;   // per direction
constexpr int kGrid = 100;    // pairs per direction
constexpr int kPairs = kGrid * kGrid;

// One surface in both representations, and the pairs in both orders.
struct BenchSurface {
    entity_header header{};
    gco_data slot{};
    gco_psurface* ours = nullptr;
    Handle(Geom_BSplineSurface) occt;
    std::vector<double> grid;        // kPairs pairs, u fastest
    std::vector<double> scattered;   // the same pairs shuffled
};

BenchSurface* make_surface(bool rational) {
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
    auto s = new BenchSurface;
    const double origin[3] = {0.0, 0.0, 0.0};
    s->ours = create_psurface(802, kDegree, kDegree, kPoints, kPoints, net.data(), 0.0, ku.stored.data(),
                              kv.stored.data(), origin, 0, 0, rational ? 1 : 0, 0, 0, 0, 0);
    s->header.entity_type = GCO_PSURFACE;
    s->slot.header = &s->header;
    s->slot.entity = s->ours;
    if (rational) {
        s->occt = new Geom_BSplineSurface(poles, weights, occt_reals(ku.distinct), occt_reals(kv.distinct),
                                          occt_ints(ku.mults), occt_ints(kv.mults), kDegree, kDegree);
    } else {
        s->occt = new Geom_BSplineSurface(poles, occt_reals(ku.distinct), occt_reals(kv.distinct),
                                          occt_ints(ku.mults), occt_ints(kv.mults), kDegree, kDegree);
    }
    const double u0 = ku.stored.front(), u1 = ku.stored.back();
    const double v0 = kv.stored.front(), v1 = kv.stored.back();
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            s->grid.push_back(u0 + (u1 - u0) * i / (kGrid - 1));
            s->grid.push_back(v0 + (v1 - v0) * j / (kGrid - 1));
        }
    }
    std::vector<int> order(kPairs);
    for (int k = 0; k < kPairs; ++k) order[k] = k;
    std::shuffle(order.begin(), order.end(), rng);
    for (int k : order) {
        s->scattered.push_back(s->grid[2 * k]);
        s->scattered.push_back(s->grid[2 * k + 1]);
    }
    return s;
}

BenchSurface& surface(bool rational) {
    static BenchSurface* polynomial = make_surface(false);
    static BenchSurface* weighted = make_surface(true);
    return rational ? *weighted : *polynomial;
}

// ---- The paths, each filling 9 doubles per pair ----------------------------------------

enum Path { kBatch, kPair, kAdaptor };

void store(const gp_Pnt& P, const gp_Vec& Du, const gp_Vec& Dv, double* o) {
    o[0] = P.X(), o[1] = P.Y(), o[2] = P.Z();
    o[3] = Du.X(), o[4] = Du.Y(), o[5] = Du.Z();
    o[6] = Dv.X(), o[7] = Dv.Y(), o[8] = Dv.Z();
}

// Runs one path over the pairs into out; false when our evaluation fails.
bool evaluate(BenchSurface& s, Path path, const std::vector<double>& uv, GeomAdaptor_Surface& adaptor,
              double* out) {
    switch (path) {
        case kBatch: return psurface_eval_batch(s.ours, kPairs, uv.data(), out) == 0;
        case kPair:
            for (int k = 0; k < kPairs; ++k) {
                if (eval_gco_surface_derivs(&s.slot, 0, 1, &uv[2 * k], out + 9 * k) != 0) return false;
            }
            return true;
        case kAdaptor: {
            gp_Pnt P;
            gp_Vec Du, Dv;
            for (int k = 0; k < kPairs; ++k) {
                adaptor.D1(uv[2 * k], uv[2 * k + 1], P, Du, Dv);
                store(P, Du, Dv, out + 9 * k);
            }
            return true;
        }
    }
    return false;
}

// "" when the path agrees with Geom_BSplineSurface::D1 at every pair.
std::string check(BenchSurface& s, Path path, const std::vector<double>& uv) {
    if (!occt_allocator_is_malloc()) return "MMGT_OPT is set: Open CASCADE would not allocate through malloc";
    std::vector<double> out(9 * kPairs);
    GeomAdaptor_Surface adaptor(s.occt);
    if (!evaluate(s, path, uv, adaptor, out.data())) return "our evaluation failed";
    for (int k = 0; k < kPairs; ++k) {
        gp_Pnt P;
        gp_Vec Du, Dv;
        s.occt->D1(uv[2 * k], uv[2 * k + 1], P, Du, Dv);
        double theirs[9];
        store(P, Du, Dv, theirs);
        for (int c = 0; c < 9; ++c) {
            if (!(std::fabs(out[9 * k + c] - theirs[c]) <= 1e-9 * (1.0 + std::fabs(theirs[c]))))
                return "the evaluations differ";
        }
    }
    return "";
}

void run(benchmark::State& state, bool rational, bool scattered, Path path) {
    BenchSurface& s = surface(rational);
    const std::vector<double>& uv = scattered ? s.scattered : s.grid;
    const std::string problem = check(s, path, uv);
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    std::vector<double> out(9 * kPairs);
    GeomAdaptor_Surface adaptor(s.occt);
    for (auto _ : state) {
        evaluate(s, path, uv, adaptor, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}

[[maybe_unused]] const int registered = [] {
    const char* paths[] = {"batch", "pair", "adaptor"};
    for (bool rational : {false, true}) {
        for (bool scattered : {false, true}) {
            for (int p = 0; p < 3; ++p) {
                const std::string name = std::string("D1/") + (rational ? "rational" : "polynomial") + "/" +
                                         (scattered ? "scattered" : "grid") + "/" + paths[p];
                benchmark::RegisterBenchmark(name.c_str(),
                                             [=](benchmark::State& st) {
                                                 run(st, rational, scattered, static_cast<Path>(p));
                                             })
                    ->Unit(benchmark::kMicrosecond)
                    ->Repetitions(5)
                    ->ReportAggregatesOnly(true);
            }
        }
    }
    return 0;
}();

}  // namespace
