// B-spline curve evaluation side by side with the entry points of Open
// CASCADE that fit each access pattern.
//
// Curves: degree 3 and 5, 200 control points in a box, clamped, with uneven
// knot gaps; each has a rational twin with weights 0.5 to 2. Parameters: 4096
// values over the whole range, visited either in random order (scattered
// queries: every call finds its span afresh) or sorted (a walk along the curve,
// as a facetter makes: about 20 parameters per span). Orders: the point (D0),
// with the first derivative (D1), with the first two (D2).
//
// Open CASCADE paths:
//   geom     Geom_BSplineCurve::Dn, which rebuilds the flat knots on every call;
//   bsplclib BSplCLib::LocateParameter and BSplCLib::Dn on flat knots built once;
//   cache    BSplCLib_Cache, rebuilt only when the parameter leaves its span;
//   adaptor  GeomAdaptor_Curve::Dn, which keeps such a cache for its curve.
// The cache path is Open CASCADE's best for sorted parameters, one call each:
// it is what the adaptor does without the adaptor's type dispatch, and for a
// parameter on the cached span it costs the validity test and a Horner
// evaluation of the span's polynomial. For random parameters the bsplclib
// path is its best (the cache would be rebuilt on nearly every call).
// Ours:
//   ours     eval_bspline_curve_cached, one parameter per call, with one
//            bspline_span_cache kept across calls (its key compared every call);
//   list     eval_bspline_curve_list, all 4096 parameters in one call, as the
//            pcurve evaluators and a facetter's walk call it;
//   kernel   eval_rational_bspline, the plain evaluation without a cache.
//
// Before timing, every path is evaluated at every parameter and compared with
// our plain kernel; a difference above 1e-10 relative stops the benchmark with
// an error. Each benchmark name reads order/degree/kind/access/path; the
// counter eval_time is the time per evaluation (for list, the time of a call
// over the number of parameters). Timing: CPU time, medians of 5 repetitions
// (pin the program to one core, e.g. taskset -c 3; the repetitions may be
// interleaved with --benchmark_enable_random_interleaving=true). Both sides
// allocate through the same malloc (Open CASCADE's MMGT_OPT must be unset or
// 0; neither side allocates while timed).
#include <benchmark/benchmark.h>

#include <BSplCLib.hxx>
#include <BSplCLib_Cache.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "occt_bspline_support.h"
#include "geometry/bspline_curve_eval.h"
#include "geometry/pcurve_eval.h"

namespace {

constexpr int kPoints = 200;
constexpr int kParams = 4096;

// One curve in both representations.
struct BenchCurve {
    int degree = 0;
    bool rational = false;
    std::vector<double> knots;     // stored knots (kPoints + degree - 1)
    std::vector<double> xyz;       // 3 doubles per control point
    std::vector<double> weights;   // one per point; 1 for the polynomial curve
    std::vector<double> random;    // kParams parameters in random order
    std::vector<double> sorted;    // the same parameters, ascending

    // Open CASCADE's arrays: flat knots (the full vector), poles, weights.
    std::unique_ptr<TColStd_Array1OfReal> flat;
    std::unique_ptr<TColgp_Array1OfPnt> poles;
    std::unique_ptr<TColStd_Array1OfReal> occt_weights;
    Handle(Geom_BSplineCurve) occt;

    const TColStd_Array1OfReal* weights_or_null() const { return rational ? occt_weights.get() : nullptr; }
    bspline_curve_view view() const {
        return bspline_curve_view{xyz.data(), weights.data(), knots.data(), kPoints, degree, 3, 3, 1, rational ? 1 : 0};
    }
};

BenchCurve* make_curve(int degree, bool rational) {
    std::mt19937 rng(1234 + degree);
    std::uniform_real_distribution<double> coord(-50.0, 50.0), gap(0.5, 2.0), weight(0.5, 2.0);
    auto c = new BenchCurve;
    c->degree = degree;
    c->rational = rational;
    c->knots.assign(degree, 0.0);
    double k = 0.0;
    for (int i = 0; i < kPoints - degree - 1; ++i) c->knots.push_back(k += gap(rng));
    c->knots.insert(c->knots.end(), degree, k + gap(rng));
    for (int i = 0; i < 3 * kPoints; ++i) c->xyz.push_back(coord(rng));
    for (int i = 0; i < kPoints; ++i) c->weights.push_back(rational ? weight(rng) : 1.0);

    // The full vector has one more copy of each end knot than the stored one.
    const int nflat = kPoints + degree + 1;
    c->flat = std::make_unique<TColStd_Array1OfReal>(1, nflat);
    c->flat->SetValue(1, c->knots.front());
    for (size_t i = 0; i < c->knots.size(); ++i) c->flat->SetValue(static_cast<int>(i) + 2, c->knots[i]);
    c->flat->SetValue(nflat, c->knots.back());
    c->poles = std::make_unique<TColgp_Array1OfPnt>(1, kPoints);
    c->occt_weights = std::make_unique<TColStd_Array1OfReal>(1, kPoints);
    for (int i = 0; i < kPoints; ++i) {
        c->poles->SetValue(i + 1, gp_Pnt(c->xyz[3 * i], c->xyz[3 * i + 1], c->xyz[3 * i + 2]));
        c->occt_weights->SetValue(i + 1, c->weights[i]);
    }
    // Geom_BSplineCurve takes distinct knots with multiplicities.
    std::vector<double> distinct;
    std::vector<int> mults;
    for (int i = 1; i <= nflat; ++i) {
        const double x = c->flat->Value(i);
        if (!distinct.empty() && distinct.back() == x) {
            ++mults.back();
        } else {
            distinct.push_back(x);
            mults.push_back(1);
        }
    }
    TColStd_Array1OfReal occt_knots(1, static_cast<int>(distinct.size()));
    TColStd_Array1OfInteger occt_mults(1, static_cast<int>(mults.size()));
    for (size_t i = 0; i < distinct.size(); ++i) {
        occt_knots.SetValue(static_cast<int>(i) + 1, distinct[i]);
        occt_mults.SetValue(static_cast<int>(i) + 1, mults[i]);
    }
    if (rational) {
        c->occt = new Geom_BSplineCurve(*c->poles, *c->occt_weights, occt_knots, occt_mults, degree);
    } else {
        c->occt = new Geom_BSplineCurve(*c->poles, occt_knots, occt_mults, degree);
    }

    std::uniform_real_distribution<double> where(c->knots.front(), c->knots.back());
    for (int i = 0; i < kParams; ++i) c->random.push_back(where(rng));
    c->sorted = c->random;
    std::sort(c->sorted.begin(), c->sorted.end());
    return c;
}

const BenchCurve& curve(int degree, bool rational) {
    static BenchCurve* curves[2][2] = {{make_curve(3, false), make_curve(3, true)},
                                       {make_curve(5, false), make_curve(5, true)}};
    return *curves[degree == 5 ? 1 : 0][rational ? 1 : 0];
}

// ---- The evaluators, each writing (order + 1) x 3 doubles ----------------------

// Results of Open CASCADE's entry points into 9 doubles.
inline void store(const gp_Pnt& P, const gp_Vec& V1, const gp_Vec& V2, double out[9]) {
    out[0] = P.X(), out[1] = P.Y(), out[2] = P.Z();
    out[3] = V1.X(), out[4] = V1.Y(), out[5] = V1.Z();
    out[6] = V2.X(), out[7] = V2.Y(), out[8] = V2.Z();
}

// D0, D1 or D2 of an Open CASCADE evaluator that has them as members (a
// Geom_BSplineCurve, a BSplCLib_Cache, a GeomAdaptor_Curve), into 9 doubles.
template <int Order, class Target>
void occt_eval(Target& target, double t, double out[9]) {
    gp_Pnt P;
    gp_Vec V1, V2;
    if (Order == 0) target.D0(t, P);
    if (Order == 1) target.D1(t, P, V1);
    if (Order == 2) target.D2(t, P, V1, V2);
    store(P, V1, V2, out);
}

struct OursCached {
    bspline_curve_view v;
    bspline_span_cache cache;
    explicit OursCached(const BenchCurve& c) : v(c.view()) { reset_bspline_span_cache(&cache); }
    template <int Order>
    void eval(double t, double out[9]) {
        eval_bspline_curve_cached(&v, &cache, Order, t, out);
    }
};

// Our list evaluation: the whole list in one call (one parameter alone as
// OursCached).
struct OursList : OursCached {
    using OursCached::OursCached;
    template <int Order>
    void eval_all(const std::vector<double>& params, double* out) {
        eval_bspline_curve_list(&v, &cache, Order, static_cast<int32_t>(params.size()), params.data(), out);
    }
};

struct OursKernel {
    const BenchCurve& c;
    explicit OursKernel(const BenchCurve& curve) : c(curve) {}
    template <int Order>
    void eval(double t, double out[9]) {
        eval_rational_bspline(c.xyz.data(), kPoints, c.degree, c.knots.data(), c.rational ? 1 : 0,
                              c.weights.data(), 3, Order, t, out);
    }
};

struct OcctGeom {
    const BenchCurve& c;
    explicit OcctGeom(const BenchCurve& curve) : c(curve) {}
    template <int Order>
    void eval(double t, double out[9]) {
        occt_eval<Order>(*c.occt, t, out);
    }
};

struct OcctBSplCLib {
    const BenchCurve& c;
    explicit OcctBSplCLib(const BenchCurve& curve) : c(curve) {}
    template <int Order>
    void eval(double t, double out[9]) {
        gp_Pnt P;
        gp_Vec V1, V2;
        double u = t;
        // A fresh search, as Geom_BSplineCurve makes it (an index kept from a
        // larger parameter is not searched down from).
        int index = 0;
        BSplCLib::LocateParameter(c.degree, *c.flat, nullptr, t, false, index, u);
        if (Order == 0) BSplCLib::D0(u, index, c.degree, false, *c.poles, c.weights_or_null(), *c.flat, nullptr, P);
        if (Order == 1)
            BSplCLib::D1(u, index, c.degree, false, *c.poles, c.weights_or_null(), *c.flat, nullptr, P, V1);
        if (Order == 2)
            BSplCLib::D2(u, index, c.degree, false, *c.poles, c.weights_or_null(), *c.flat, nullptr, P, V1, V2);
        store(P, V1, V2, out);
    }
};

struct OcctCache {
    const BenchCurve& c;
    Handle(BSplCLib_Cache) cache;
    explicit OcctCache(const BenchCurve& curve)
        : c(curve), cache(new BSplCLib_Cache(curve.degree, false, *curve.flat, *curve.poles, curve.weights_or_null())) {
        cache->BuildCache(curve.knots.front(), *c.flat, *c.poles, c.weights_or_null());
    }
    template <int Order>
    void eval(double t, double out[9]) {
        if (!cache->IsCacheValid(t)) cache->BuildCache(t, *c.flat, *c.poles, c.weights_or_null());
        occt_eval<Order>(*cache, t, out);
    }
};

struct OcctAdaptor {
    GeomAdaptor_Curve adaptor;
    explicit OcctAdaptor(const BenchCurve& curve) : adaptor(curve.occt) {}
    template <int Order>
    void eval(double t, double out[9]) {
        occt_eval<Order>(adaptor, t, out);
    }
};

// True when the n values of another evaluator are those of our plain kernel
// within 1e-10 relative.
bool close_to_kernel(const double* kernel, const double* theirs, int n) {
    for (int k = 0; k < n; ++k) {
        if (!(std::fabs(kernel[k] - theirs[k]) <= 1e-10 * (1.0 + std::fabs(kernel[k])))) return false;
    }
    return true;
}

// True when the evaluator agrees with our plain kernel at every parameter.
template <class Evaluator, int Order>
bool agrees(const BenchCurve& c, const std::vector<double>& params) {
    Evaluator e(c);
    OursKernel reference(c);
    for (double t : params) {
        double theirs[9] = {0}, ours[9] = {0};
        e.template eval<Order>(t, theirs);
        reference.template eval<Order>(t, ours);
        if (!close_to_kernel(ours, theirs, 3 * (Order + 1))) return false;
    }
    return true;
}

// Time per evaluation, from evals evaluations per iteration.
void count_evaluations(benchmark::State& state, double evals) {
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(evals));
    state.counters["eval_time"] =
        benchmark::Counter(evals, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The parameters of a benchmark, once the evaluator is seen to agree with our
// plain kernel on all of them; null (and the benchmark skipped) otherwise.
template <class Evaluator, int Order>
const std::vector<double>* checked_params(benchmark::State& state, const BenchCurve& c, bool sorted) {
    if (!occt_allocator_is_malloc()) {
        state.SkipWithError("MMGT_OPT is set: Open CASCADE would not allocate through malloc");
        return nullptr;
    }
    const std::vector<double>& params = sorted ? c.sorted : c.random;
    if (agrees<Evaluator, Order>(c, params)) return &params;
    state.SkipWithError("the evaluations differ");
    return nullptr;
}

template <class Evaluator, int Order>
void run(benchmark::State& state, int degree, bool rational, bool sorted) {
    const BenchCurve& c = curve(degree, rational);
    const std::vector<double>* checked = checked_params<Evaluator, Order>(state, c, sorted);
    if (checked == nullptr) return;
    const std::vector<double>& params = *checked;
    Evaluator e(c);
    size_t i = 0;
    double out[9];
    for (auto _ : state) {
        e.template eval<Order>(params[i], out);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kParams - 1);
    }
    count_evaluations(state, 1.0);
}

template <int Order>
void run_list(benchmark::State& state, int degree, bool rational, bool sorted) {
    const BenchCurve& c = curve(degree, rational);
    const std::vector<double>* checked = checked_params<OursList, Order>(state, c, sorted);
    if (checked == nullptr) return;
    const std::vector<double>& params = *checked;
    // The list call must give what one call per parameter gives.
    OursList e(c);
    std::vector<double> all(params.size() * 3 * (Order + 1));
    e.template eval_all<Order>(params, all.data());
    OursKernel reference(c);
    for (size_t i = 0; i < params.size(); ++i) {
        double ours[9];
        reference.template eval<Order>(params[i], ours);
        if (!close_to_kernel(ours, &all[i * 3 * (Order + 1)], 3 * (Order + 1))) {
            state.SkipWithError("the list evaluation differs");
            return;
        }
    }
    for (auto _ : state) {
        e.template eval_all<Order>(params, all.data());
        benchmark::DoNotOptimize(all.data());
    }
    count_evaluations(state, static_cast<double>(params.size()));
}

std::string bench_name(int order, int degree, bool rational, bool sorted, const char* path) {
    return "D" + std::to_string(order) + "/deg" + std::to_string(degree) + "/" + (rational ? "rational" : "polynomial") +
           "/" + (sorted ? "sorted" : "random") + "/" + path;
}

template <class Evaluator, int Order>
void add(const char* path, int degree, bool rational, bool sorted) {
    benchmark::RegisterBenchmark(bench_name(Order, degree, rational, sorted, path).c_str(),
                                 [=](benchmark::State& state) { run<Evaluator, Order>(state, degree, rational, sorted); })
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->MinTime(0.2);
}

template <int Order>
void add_list(int degree, bool rational, bool sorted) {
    benchmark::RegisterBenchmark(bench_name(Order, degree, rational, sorted, "list").c_str(),
                                 [=](benchmark::State& state) { run_list<Order>(state, degree, rational, sorted); })
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->MinTime(0.2);
}

template <int Order>
void add_order() {
    for (int degree : {3, 5}) {
        for (bool rational : {false, true}) {
            for (bool sorted : {false, true}) {
                add<OursCached, Order>("ours", degree, rational, sorted);
                add_list<Order>(degree, rational, sorted);
                add<OursKernel, Order>("kernel", degree, rational, sorted);
                add<OcctGeom, Order>("geom", degree, rational, sorted);
                add<OcctBSplCLib, Order>("bsplclib", degree, rational, sorted);
                add<OcctCache, Order>("cache", degree, rational, sorted);
                add<OcctAdaptor, Order>("adaptor", degree, rational, sorted);
            }
        }
    }
}

[[maybe_unused]] const int registered = [] {
    add_order<0>();
    add_order<1>();
    add_order<2>();
    return 0;
}();

}  // namespace
