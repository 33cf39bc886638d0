// B-spline curves made and evaluated through the kernel layer beside the
// same curves made directly as Open CASCADE's Geom_BSplineCurve.
//
// Why: the body builder hands the kernel every pcurve of every edge through
// CRBSPC, and the readers and checks evaluate kernel curves through ENPOPC;
// the layer's tags, checks and unit scaling must cost little beside the
// Open CASCADE curve it keeps.
//
// One timed run is 100,000 curves (from 1,000 distinct inputs, each used
// 100 times), each made and evaluated at 10 parameters spread over its
// interval, then released:
//   kernel  CRBSPC (the data checked, the knot vector grouped into distinct
//           knots and multiplicities, the points scaled to millimetres, a
//           tag handed out), ENPOPC 10 times (tag looked up, parameter
//           checked, point scaled back to metres), DELENT;
//   direct  from the same input (control points in metres, the full knot
//           vector), Open CASCADE's arrays (poles, weights, distinct knots
//           and their multiplicities) and a Geom_BSplineCurve, D0 10 times,
//           the handle released: the least a caller holding the kernel's
//           input must do to have the curve in Open CASCADE.
// Curves: cubic, clamped, uneven knot gaps, 8 or 32 control points in a box
// of +-0.4 m, plain or rational (weights 0.5 to 2). Before timing, both
// sides are run over the 1,000 inputs and every point compared; a
// difference above 1e-12 m stops the benchmark with an error. The counter
// curve_time is the CPU time per curve (made, 10 points, released). Target:
// kernel at most 1.3 x direct. Compare the medians of the CPU times over the
// repetitions, pinned to one core (taskset -c N); Open CASCADE's MMGT_OPT must
// be unset or 0, so that both sides allocate through malloc.
#include <benchmark/benchmark.h>

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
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

constexpr int kCurves = 100000;
constexpr int kInputs = 1000;  // distinct inputs; curve i is made from input i mod kInputs
constexpr int kEvaluations = 10;
constexpr int kDegree = 3;

// One curve's input as the kernel takes it.
struct CurveInput {
    int dimension = 3;
    int count = 0;
    std::vector<double> points;      // metres, weight after each point when rational
    std::vector<double> knots;       // the full vector
    double parameters[kEvaluations];  // spread over [knot(degree), knot(count)]
};

std::vector<CurveInput> make_inputs(int count, bool rational) {
    std::mt19937 rng(20240611u + static_cast<unsigned>(count) * 2u + (rational ? 1u : 0u));
    std::uniform_real_distribution<double> coordinate(-0.4, 0.4);
    std::uniform_real_distribution<double> weight(0.5, 2.0);
    std::vector<CurveInput> inputs(kInputs);
    for (CurveInput& input : inputs) {
        input.dimension = rational ? 4 : 3;
        input.count = count;
        const BenchKnots k = make_bench_knots(rng, kDegree, count);
        input.knots.push_back(k.stored.front());
        input.knots.insert(input.knots.end(), k.stored.begin(), k.stored.end());
        input.knots.push_back(k.stored.back());
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < 3; ++c) input.points.push_back(coordinate(rng));
            if (rational) input.points.push_back(weight(rng));
        }
        const double t0 = input.knots[kDegree], t1 = input.knots[static_cast<size_t>(count)];
        for (int e = 0; e < kEvaluations; ++e) input.parameters[e] = t0 + (t1 - t0) * (e + 0.5) / kEvaluations;
    }
    return inputs;
}

const std::vector<CurveInput>& inputs(int count, bool rational) {
    static const std::vector<CurveInput> sets[4] = {make_inputs(8, false), make_inputs(8, true),
                                                    make_inputs(32, false), make_inputs(32, true)};
    return sets[(count == 8 ? 0 : 2) + (rational ? 1 : 0)];
}

// --- The kernel layer ------------------------------------------------------------

// Makes, evaluates and deletes the first n curves; their points go to
// `points` when given. False on a failed call.
bool kernel_pass(const std::vector<CurveInput>& curves, int n, double* sum, std::vector<double>* points) {
    const int order = kDegree + 1, zero = 0;
    for (int i = 0; i < n; ++i) {
        const CurveInput& input = curves[static_cast<size_t>(i % kInputs)];
        int curve = 0, state = 0, ifail = 0;
        CRBSPC(&input.dimension, &order, &input.count, input.points.data(), input.knots.data(), &zero, &state, &curve,
               &ifail);
        if (ifail != 0) return false;
        for (int e = 0; e < kEvaluations; ++e) {
            double point[3];
            ENPOPC(&curve, &input.parameters[e], point, &ifail);
            if (ifail != 0) return false;
            *sum += point[0] + point[1] + point[2];
            if (points) points->insert(points->end(), point, point + 3);
        }
        DELENT(&curve, &ifail);
        if (ifail != 0) return false;
    }
    return true;
}

// --- Open CASCADE directly ---------------------------------------------------------

bool direct_pass(const std::vector<CurveInput>& curves, int n, double* sum, std::vector<double>* points) {
    for (int i = 0; i < n; ++i) {
        const CurveInput& input = curves[static_cast<size_t>(i % kInputs)];
        const bool rational = input.dimension == 4;
        TColgp_Array1OfPnt poles(1, input.count);
        TColStd_Array1OfReal weights(1, rational ? input.count : 1);
        for (int k = 0; k < input.count; ++k) {
            const double* p = &input.points[static_cast<size_t>(k * input.dimension)];
            poles.SetValue(k + 1, gp_Pnt(p[0], p[1], p[2]));
            if (rational) weights.SetValue(k + 1, p[3]);
        }
        std::vector<double> values;
        std::vector<int> mults;
        for (double knot : input.knots) {
            if (!values.empty() && values.back() == knot) {
                ++mults.back();
            } else {
                values.push_back(knot);
                mults.push_back(1);
            }
        }
        const TColStd_Array1OfReal knots = occt_reals(values);
        const TColStd_Array1OfInteger multiplicities = occt_ints(mults);
        Handle(Geom_BSplineCurve) curve =
            rational ? new Geom_BSplineCurve(poles, weights, knots, multiplicities, kDegree)
                     : new Geom_BSplineCurve(poles, knots, multiplicities, kDegree);
        for (int e = 0; e < kEvaluations; ++e) {
            gp_Pnt point;
            curve->D0(input.parameters[e], point);
            *sum += point.X() + point.Y() + point.Z();
            if (points) points->insert(points->end(), {point.X(), point.Y(), point.Z()});
        }
    }
    return true;
}

// --- Both sides compared -------------------------------------------------------------

std::string check_both_sides() {
    if (!occt_allocator_is_malloc()) return "MMGT_OPT is set: Open CASCADE would not allocate through malloc";
    for (int count : {8, 32}) {
        for (bool rational : {false, true}) {
            std::vector<double> ours, theirs;
            double a = 0, b = 0;
            pk_layer_reset();
            if (!kernel_pass(inputs(count, rational), kInputs, &a, &ours)) return "a kernel call failed";
            direct_pass(inputs(count, rational), kInputs, &b, &theirs);
            for (size_t i = 0; i < ours.size(); ++i)
                if (!(std::fabs(ours[i] - theirs[i]) <= 1e-12))
                    return "the sides differ at value " + std::to_string(i) + " of the " + std::to_string(count) +
                           (rational ? "-point rational curves" : "-point curves");
        }
    }
    pk_layer_stop();
    return "";
}

void set_counters(benchmark::State& state) {
    state.counters["curve_time"] = benchmark::Counter(static_cast<double>(kCurves) * state.iterations(),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Both sides' cases: 8 or 32 control points, plain or rational.
void curve_arguments(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"points", "rational"})
        ->Args({8, 0})
        ->Args({8, 1})
        ->Args({32, 0})
        ->Args({32, 1})
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
}

void BM_Curves_kernel(benchmark::State& state) {
    if (!sides_agree<check_both_sides>(state)) return;
    const std::vector<CurveInput>& curves = inputs(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        pk_layer_reset();  // a fresh tag table for each run
        state.ResumeTiming();
        double sum = 0;
        if (!kernel_pass(curves, kCurves, &sum, nullptr)) {
            state.SkipWithError("a kernel call failed");
            break;
        }
        benchmark::DoNotOptimize(sum);
    }
    set_counters(state);
    pk_layer_stop();
}
BENCHMARK(BM_Curves_kernel)->Apply(curve_arguments);

void BM_Curves_direct(benchmark::State& state) {
    if (!sides_agree<check_both_sides>(state)) return;
    const std::vector<CurveInput>& curves = inputs(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        double sum = 0;
        direct_pass(curves, kCurves, &sum, nullptr);
        benchmark::DoNotOptimize(sum);
    }
    set_counters(state);
}
BENCHMARK(BM_Curves_direct)->Apply(curve_arguments);

}  // namespace
