// B-spline surfaces made and evaluated through the kernel layer, beside the
// same surfaces built directly as Open CASCADE's Geom_BSplineSurface.
//
// Why: the body builder hands every psurface face to the kernel as CRBSPS
// data (control points row by row in metres, full knot vectors); the layer
// checks the data, scales it to millimetres, builds the Open CASCADE
// surface and keeps it behind a tag. That must cost little more than
// building the surface directly.
//
// 10,000 surfaces of 6 x 5 control points, degrees 3 x 2, rational, with
// uneven clamped knots; each is made and then evaluated at 16 parameter
// pairs. One timed run makes and evaluates all of them, then lets them go.
//   kernel  CRBSPS from the caller's arrays (points row by row, flat knots),
//           pk_layer_eval_surface at each pair (the layer's (u, v) mapped to
//           the surface's, the point scaled back to metres), and
//           pk_layer_reset at the end (every surface released);
//   direct  the same arrays turned into Open CASCADE's poles, weights,
//           distinct knots and multiplicities, a Geom_BSplineSurface, Value
//           at each pair, and the handles released at the end: the path a
//           caller holding the same data would take to the same surface.
// Before timing, every surface is made both ways and every point compared
// (within 1e-12 m); a difference stops the benchmark with an error. Timing:
// CPU time per run, medians of 5 repetitions, pinned to one core (taskset
// -c N); items are surfaces. Target: kernel at most 1.3 x direct. Both sides
// allocate through the same malloc (Open CASCADE's MMGT_OPT unset or 0).
#include <benchmark/benchmark.h>

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench_sides.h"
#include "occt_bspline_support.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"

namespace {

constexpr int kSurfaces = 10000;
constexpr int kColumns = 6, kRows = 5, kDegreeU = 3, kDegreeV = 2;
constexpr int kPairs = 16;

// One surface's data as the caller holds it.
struct SurfaceInput {
    std::vector<double> points;      // row by row: x, y, z (metres), weight
    std::vector<double> u_knots, v_knots;  // flat
    std::vector<double> pairs;       // kPairs (u, v) inside the range
};

std::vector<double> flat(const BenchKnots& k) {
    std::vector<double> f;
    for (size_t i = 0; i < k.distinct.size(); ++i) f.insert(f.end(), static_cast<size_t>(k.mults[i]), k.distinct[i]);
    return f;
}

const std::vector<SurfaceInput>& inputs() {
    static const std::vector<SurfaceInput> all = [] {
        std::mt19937 rng(2024);
        std::uniform_real_distribution<double> coordinate(-0.2, 0.2), weight(0.5, 2.0), unit(0.0, 1.0);
        std::vector<SurfaceInput> v(kSurfaces);
        for (SurfaceInput& s : v) {
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kColumns; ++c)
                    s.points.insert(s.points.end(), {0.05 * c + coordinate(rng) * 0.1, 0.05 * r + coordinate(rng) * 0.1,
                                                     coordinate(rng), weight(rng)});
            s.u_knots = flat(make_bench_knots(rng, kDegreeU, kColumns));
            s.v_knots = flat(make_bench_knots(rng, kDegreeV, kRows));
            for (int i = 0; i < kPairs; ++i) {
                s.pairs.push_back(s.u_knots.front() + (s.u_knots.back() - s.u_knots.front()) * unit(rng));
                s.pairs.push_back(s.v_knots.front() + (s.v_knots.back() - s.v_knots.front()) * unit(rng));
            }
        }
        return v;
    }();
    return all;
}

// --- The layer ----------------------------------------------------------------

// Makes and evaluates every surface; the sum of the points' coordinates
// (out, when given, every point), or NaN on a failed call.
double layer_run(std::vector<double>* out) {
    const int dimension = 4, order_u = kDegreeU + 1, order_v = kDegreeV + 1, ncols = kColumns, nrows = kRows,
              none = 0;
    double sum = 0.0;
    for (const SurfaceInput& s : inputs()) {
        int surface = 0, state = 0, ifail = 0;
        CRBSPS(&dimension, &order_u, &order_v, &ncols, &nrows, s.points.data(), s.u_knots.data(), s.v_knots.data(),
               &none, &state, &surface, &ifail);
        if (ifail != 0) return std::nan("");
        for (int i = 0; i < kPairs; ++i) {
            double p[3];
            if (pk_layer_eval_surface(surface, s.pairs[2 * i], s.pairs[2 * i + 1], p) != 0) return std::nan("");
            sum += p[0] + p[1] + p[2];
            if (out) out->insert(out->end(), p, p + 3);
        }
    }
    pk_layer_reset();
    return sum;
}

// --- Directly -------------------------------------------------------------------

double direct_run(std::vector<double>* out) {
    std::vector<Handle(Geom_BSplineSurface)> made;
    made.reserve(kSurfaces);
    double sum = 0.0;
    for (const SurfaceInput& s : inputs()) {
        TColgp_Array2OfPnt poles(1, kColumns, 1, kRows);
        TColStd_Array2OfReal weights(1, kColumns, 1, kRows);
        const double* p = s.points.data();
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kColumns; ++c, p += 4) {
                poles.ChangeValue(c, r).SetCoord(p[0], p[1], p[2]);
                weights.ChangeValue(c, r) = p[3];
            }
        std::vector<double> uk, vk;
        std::vector<int> um, vm;
        for (double k : s.u_knots) {
            if (!uk.empty() && uk.back() == k) ++um.back();
            else uk.push_back(k), um.push_back(1);
        }
        for (double k : s.v_knots) {
            if (!vk.empty() && vk.back() == k) ++vm.back();
            else vk.push_back(k), vm.push_back(1);
        }
        made.push_back(new Geom_BSplineSurface(poles, weights, occt_reals(uk), occt_reals(vk), occt_ints(um),
                                               occt_ints(vm), kDegreeU, kDegreeV));
        for (int i = 0; i < kPairs; ++i) {
            const gp_Pnt q = made.back()->Value(s.pairs[2 * i], s.pairs[2 * i + 1]);
            sum += q.X() + q.Y() + q.Z();
            if (out) out->insert(out->end(), {q.X(), q.Y(), q.Z()});
        }
    }
    made.clear();
    return sum;
}

// --- Both sides compared ----------------------------------------------------------

std::string check_both_sides() {
    if (!occt_allocator_is_malloc()) return "Open CASCADE's MMGT_OPT is set: the sides would allocate differently";
    std::vector<double> a, b;
    if (std::isnan(layer_run(&a)) || std::isnan(direct_run(&b))) return "a call failed";
    if (a.size() != b.size()) return "the sides give different numbers of points";
    for (size_t i = 0; i < a.size(); ++i)
        if (!(std::fabs(a[i] - b[i]) <= 1e-12)) return "point coordinate " + std::to_string(i) + " differs";
    return "";
}

void BM_Surfaces_kernel(benchmark::State& state) {
    if (!sides_agree<check_both_sides>(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(layer_run(nullptr));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSurfaces);
    pk_layer_stop();
}
BENCHMARK(BM_Surfaces_kernel)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_Surfaces_direct(benchmark::State& state) {
    if (!sides_agree<check_both_sides>(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(direct_run(nullptr));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSurfaces);
}
BENCHMARK(BM_Surfaces_direct)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
