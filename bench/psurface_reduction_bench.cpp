// The reduction of high-degree psurfaces to degree 3, ours against Open
// CASCADE's GeomConvert_ApproxSurface at the same tolerance on the same
// surfaces.
//
// Sources (fixed seed): a degree 16 x 16 surface of 20 x 20 control points,
// a degree 7 x 5 surface of 14 x 10 points, and the same 7 x 5 net with
// weights from 0.7 to 1.4 (rational); uneven clamped knots, a net over about
// 12 x 12 units whose heights follow a smooth function with a little noise.
//
// Ours: reduce_psurface_degree on a copy of the source (the copy is timed with
// it) at the tolerance 0.01. Open CASCADE's: GeomConvert_ApproxSurface of the
// same surface as a Geom_BSplineSurface, tolerance 0.01, C1 in both directions
// (our cubic pieces join with C1), degree 3 at most in both, 10000 segments at
// most, precision code 0.
//
// Accuracy, checked before any timing: each result and the source evaluated
// at the same (u, v) on a 61 x 61 grid over the source's parameter box (both
// results keep the source's parameters); the largest distance is the error,
// and both must stay within the tolerance. The table gives the patches
// (spans in u x spans in v) of each result.
//
// Timing: CPU time of the process over 5 repetitions, medians, both sides on
// plain malloc (occt_mesh_figures.h). Output: per surface the times, errors,
// patches and the ratio of our time to Open CASCADE's (target: at most 1.0).
#include <benchmark/benchmark.h>

#include <GeomConvert_ApproxSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "conditioning/psurface_degree_reduction.h"
#include "gco/objects/psurface.h"
#include "geometry/surface_eval.h"
#include "occt_bspline_support.h"
#include "occt_mesh_figures.h"

namespace {

constexpr double kTol = 0.01;
constexpr int kCheckGrid = 61;

struct SourceKind {
    const char* name;
    int udegree, vdegree, ncols, nrows;
    bool rational;
};

constexpr SourceKind kSources[] = {
    {"16x16", 16, 16, 20, 20, false},
    {"7x5", 7, 5, 14, 10, false},
    {"7x5rational", 7, 5, 14, 10, true},
};

// Both forms of one source surface.
struct Source {
    gco_psurface* ours = nullptr;
    Handle(Geom_BSplineSurface) occt;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
};

Source make_source(const SourceKind& kind) {
    std::mt19937 rng(1234 + kind.udegree * 31 + kind.vdegree + (kind.rational ? 7 : 0));
    std::uniform_real_distribution<double> noise(-0.2, 0.2), weight(0.7, 1.4);
    const BenchKnots uk = make_bench_knots(rng, kind.udegree, kind.ncols);
    const BenchKnots vk = make_bench_knots(rng, kind.vdegree, kind.nrows);
    std::vector<double> net;
    TColgp_Array2OfPnt poles(1, kind.ncols, 1, kind.nrows);
    TColStd_Array2OfReal weights(1, kind.ncols, 1, kind.nrows);
    for (int r = 0; r < kind.nrows; ++r) {
        for (int c = 0; c < kind.ncols; ++c) {
            const double x = 12.0 * c / (kind.ncols - 1), y = 12.0 * r / (kind.nrows - 1);
            const double z = 2.0 * std::sin(0.5 * x) * std::cos(0.4 * y) + noise(rng);
            const double w = kind.rational ? weight(rng) : 1.0;
            net.insert(net.end(), {x, y, z, w});
            poles.SetValue(c + 1, r + 1, gp_Pnt(x, y, z));
            weights.SetValue(c + 1, r + 1, w);
        }
    }
    Source s;
    const double origin[3] = {0.0, 0.0, 0.0};
    s.ours = create_psurface(802, kind.udegree, kind.vdegree, kind.ncols, kind.nrows, net.data(), 0.0, uk.stored.data(),
                             vk.stored.data(), origin, 0, 0, kind.rational ? 1 : 0, 0, 0, 0, 0);
    const TColStd_Array1OfReal uks = occt_reals(uk.distinct), vks = occt_reals(vk.distinct);
    const TColStd_Array1OfInteger ums = occt_ints(uk.mults), vms = occt_ints(vk.mults);
    if (kind.rational)
        s.occt = new Geom_BSplineSurface(poles, weights, uks, vks, ums, vms, kind.udegree, kind.vdegree);
    else
        s.occt = new Geom_BSplineSurface(poles, uks, vks, ums, vms, kind.udegree, kind.vdegree);
    s.u0 = uk.distinct.front();
    s.u1 = uk.distinct.back();
    s.v0 = vk.distinct.front();
    s.v1 = vk.distinct.back();
    return s;
}

// Ours: the reduced copy of the source (null on failure).
gco_psurface* our_reduction(gco_psurface* source) {
    gco_psurface* copy = copy_psurface(&source);
    if (copy && reduce_psurface_degree(copy, kTol) != 0) free_psurface(&copy);
    return copy;
}

Handle(Geom_BSplineSurface) occt_reduction(const Handle(Geom_BSplineSurface) & source) {
    try {
        GeomConvert_ApproxSurface approx(source, kTol, GeomAbs_C1, GeomAbs_C1, 3, 3, 10000, 0);
        if (!approx.IsDone() || !approx.HasResult()) return nullptr;
        return approx.Surface();
    } catch (const Standard_Failure&) {
        return nullptr;
    }
}

// Distinct values among count stored knots.
int distinct_spans(const double* knots, int count) {
    int spans = 0;
    for (int i = 1; i < count; ++i)
        if (knots[i] > knots[i - 1]) ++spans;
    return spans;
}

struct Case {
    bool ok = false;
    std::string problem;
    double our_error = 0.0, occt_error = 0.0;
    int our_upatches = 0, our_vpatches = 0, occt_upatches = 0, occt_vpatches = 0;
    Source source;
};

std::map<std::string, Case>& cases() {
    static std::map<std::string, Case> all;
    return all;
}

Case& check_case(const SourceKind& kind) {
    auto found = cases().find(kind.name);
    if (found != cases().end()) return found->second;
    Case& c = cases()[kind.name];
    c.source = make_source(kind);
    if (!c.source.ours) {
        c.problem = "ours: source not made";
        return c;
    }
    gco_psurface* ours = our_reduction(c.source.ours);
    if (!ours) {
        c.problem = "ours: reduction failed";
        return c;
    }
    const Handle(Geom_BSplineSurface) theirs = occt_reduction(c.source.occt);
    if (theirs.IsNull()) {
        free_psurface(&ours);
        c.problem = "Open CASCADE: approximation failed";
        return c;
    }
    std::vector<double> uv;
    for (int i = 0; i < kCheckGrid; ++i)
        for (int k = 0; k < kCheckGrid; ++k)
            uv.insert(uv.end(), {c.source.u0 + (c.source.u1 - c.source.u0) * k / (kCheckGrid - 1),
                                 c.source.v0 + (c.source.v1 - c.source.v0) * i / (kCheckGrid - 1)});
    const int32_t n = kCheckGrid * kCheckGrid;
    std::vector<double> src(3 * static_cast<size_t>(n)), red(3 * static_cast<size_t>(n));
    if (eval_psurface_points(c.source.ours, n, uv.data(), src.data()) != 0 ||
        eval_psurface_points(ours, n, uv.data(), red.data()) != 0) {
        free_psurface(&ours);
        c.problem = "ours: evaluation failed";
        return c;
    }
    for (int32_t j = 0; j < n; ++j) {
        const gp_Pnt exact = c.source.occt->Value(uv[2 * j], uv[2 * j + 1]);
        const gp_Pnt mine(red[3 * j], red[3 * j + 1], red[3 * j + 2]);
        // The two evaluations of the source agree before the results are measured.
        if (exact.Distance(gp_Pnt(src[3 * j], src[3 * j + 1], src[3 * j + 2])) > 1e-9) {
            c.problem = "the source's two evaluations disagree";
            free_psurface(&ours);
            return c;
        }
        c.our_error = std::max(c.our_error, exact.Distance(mine));
        c.occt_error = std::max(c.occt_error, exact.Distance(theirs->Value(uv[2 * j], uv[2 * j + 1])));
    }
    c.our_upatches = distinct_spans(ours->uknots, ours->ncols + ours->udegree - 1);
    c.our_vpatches = distinct_spans(ours->vknots, ours->nrows + ours->vdegree - 1);
    c.occt_upatches = theirs->NbUKnots() - 1;
    c.occt_vpatches = theirs->NbVKnots() - 1;
    free_psurface(&ours);
    if (c.our_error > kTol || c.occt_error > kTol) {
        c.problem = "a result strays beyond the tolerance (ours " + std::to_string(c.our_error) + ", Open CASCADE " +
                    std::to_string(c.occt_error) + ")";
        return c;
    }
    c.ok = true;
    return c;
}

void BM_Ours(benchmark::State& state, const SourceKind& kind) {
    Case& c = check_case(kind);
    if (!c.ok) {
        state.SkipWithError(c.problem.c_str());
        return;
    }
    for (auto _ : state) {
        gco_psurface* r = our_reduction(c.source.ours);
        benchmark::DoNotOptimize(r);
        if (r) free_psurface(&r);
    }
    state.counters["error"] = c.our_error;
}

void BM_Occt(benchmark::State& state, const SourceKind& kind) {
    Case& c = check_case(kind);
    if (!c.ok) {
        state.SkipWithError(c.problem.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(occt_reduction(c.source.occt).IsNull());
    state.counters["error"] = c.occt_error;
}

std::string stem(const SourceKind& kind) { return std::string("Reduce/") + kind.name + "/"; }

void register_benchmarks() {
    for (const SourceKind& kind : kSources) {
        register_mesh_benchmark(stem(kind) + "ours", [&kind](benchmark::State& s) { BM_Ours(s, kind); });
        register_mesh_benchmark(stem(kind) + "occt", [&kind](benchmark::State& s) { BM_Occt(s, kind); });
    }
}

// The table after the runs: per surface both sides' medians, errors and patches.
class ReductionReporter : public MedianKeepingReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf(
            "\nReduction to degree 3 at %g, CPU time medians (microseconds), largest distances from the "
            "source and patches (u x v).\n",
            kTol);
        std::printf("%-12s %10s %9s %9s %10s %9s %9s %7s\n", "surface", "ours us", "error", "patches", "occt us",
                    "error", "patches", "time x");
        for (const SourceKind& kind : kSources) {
            const Case& c = cases()[kind.name];
            if (!c.ok) {
                std::printf("%-12s not compared: %s\n", kind.name, c.problem.empty() ? "not run" : c.problem.c_str());
                continue;
            }
            const double ours = medians_[stem(kind) + "ours"], theirs = medians_[stem(kind) + "occt"];
            const std::string op = std::to_string(c.our_upatches) + "x" + std::to_string(c.our_vpatches);
            const std::string tp = std::to_string(c.occt_upatches) + "x" + std::to_string(c.occt_vpatches);
            std::printf("%-12s %10.1f %9.3g %9s %10.1f %9.3g %9s %7.3f %s\n", kind.name, ours, c.our_error, op.c_str(),
                        theirs, c.occt_error, tp.c_str(), ours / theirs, ours <= theirs ? "met" : "missed");
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    run_options.errors = 0;
    run_options.info = 0;
    run_options.debug = 0;
    ReductionReporter reporter;
    return run_mesh_benchmarks(argc, argv, register_benchmarks, &reporter);
}
