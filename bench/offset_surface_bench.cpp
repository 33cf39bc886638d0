// Both offsets of a psurface of bicubic Bezier patches, ours against Open
// CASCADE's fastest route to an offset B-spline surface of the same accuracy.
//
// The bases: nets of n x n bicubic patches (n = 4, 8, 16) over a 10 x 10
// square, the graph of z = g(x) k(y) with cubic g and k (each patch holds
// the function's own Bezier form, so the patches meet smoothly), curved
// enough that the offsets are not planar (radii of curvature from about 7
// up). The offsets: -0.5 and 1, as an offset primitive asks for both.
//
// Ours: offset_psurface_two, the one call that gives both offsets from one
// sampling of the base. Open CASCADE's: the base as a Geom_BSplineSurface,
// each offset as a Geom_OffsetSurface approximated by
// GeomConvert_ApproxSurface at the smallest 3D tolerance (our measured error
// times a power of two) whose result is no more accurate than ours;
// that is its route from an offset to a B-spline surface (the offset surface
// itself is exact but not a B-spline, and a JT or kernel surface must be
// one). Its continuity and degree decide its time: it runs with C0 and
// degree 3 (the form of ours), and with C1 and degree 5; the faster of the
// two that reaches our error is the reference.
//
// Accuracy, measured the same way for both sides before any timing: each
// result is evaluated on a grid of 10 n + 1 parameters each way and compared
// with the exact offset point at the same parameters (Geom_OffsetSurface's
// D0: the base point moved by the distance along its unit normal); the
// largest distance is the error (parametric, so an upper bound of the
// distance from the offset surface). Ours is then at no larger distance
// than Open CASCADE's result whose time is compared.
//
// Timing: CPU time of the process over 5 repetitions, medians, both sides
// on plain malloc (MMGT_OPT=0, occt_mesh_figures.h). Output: for each n the
// times, the errors and the control points of both results, and the ratio
// of our time to the reference's (target: at most 1.0 at no larger error).
#include <benchmark/benchmark.h>

#include <GeomAbs_Shape.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/objects/psurface.h"
#include "geometry/offset_psurface.h"
#include "geometry/surface_eval.h"
#include "occt_mesh_figures.h"
#include "product_surface.h"

namespace {

constexpr double kOffsets[2] = {-0.5, 1.0};
constexpr int kSizes[] = {4, 8, 16};

// z = g(x) k(y): the cubics' coefficients, lowest power first.
constexpr double kG[4] = {0.5, 0.3, -0.05, 0.002};
constexpr double kK[4] = {1.0, 0.1, -0.02, 0.001};

gco_psurface* our_base(int n) { return our_product_surface(n, kG, kK); }
Handle(Geom_BSplineSurface) occt_base(int n) { return occt_product_surface(n, kG, kK); }

// The grid of parameters on which results are compared.
std::vector<double> grid(int n) {
    std::vector<double> uv;
    const int steps = 10 * n;
    for (int i = 0; i <= steps; ++i)
        for (int j = 0; j <= steps; ++j) uv.insert(uv.end(), {n * i / double(steps), n * j / double(steps)});
    return uv;
}

// The largest distance of points (3 per parameter pair) from the exact offset.
double offset_error(const Handle(Geom_OffsetSurface) & exact, const std::vector<double>& uv,
                    const std::vector<double>& points) {
    double worst = 0.0;
    for (size_t k = 0; 2 * k < uv.size(); ++k) {
        const gp_Pnt p = exact->Value(uv[2 * k], uv[2 * k + 1]);
        worst = std::max(worst, p.Distance(gp_Pnt(points[3 * k], points[3 * k + 1], points[3 * k + 2])));
    }
    return worst;
}

struct Variant {
    const char* name;
    GeomAbs_Shape continuity;
    int degree;
};
const Variant kVariants[] = {{"c0_deg3", GeomAbs_C0, 3}, {"c1_deg5", GeomAbs_C1, 5}};

// Open CASCADE's two offsets at the tolerance; their error and poles.
struct OcctResult {
    bool made = false;
    double error = 0.0;
    long poles = 0;
    double tolerance = 0.0;   // the tolerance it was given
};

OcctResult occt_offsets(const Handle(Geom_BSplineSurface) & base, const Variant& v, double tol, int n,
                        const std::vector<double>* uv) {
    OcctResult r;
    try {
        r.made = true;
        for (double d : kOffsets) {
            Handle(Geom_OffsetSurface) offset = new Geom_OffsetSurface(base, d);
            GeomConvert_ApproxSurface approx(offset, tol, v.continuity, v.continuity, v.degree, v.degree, 16 * n, 0);
            if (!approx.HasResult()) {
                r.made = false;
                return r;
            }
            Handle(Geom_BSplineSurface) s = approx.Surface();
            r.poles += static_cast<long>(s->NbUPoles()) * s->NbVPoles();
            if (uv) {
                std::vector<double> pts;
                for (size_t k = 0; 2 * k < uv->size(); ++k) {
                    const gp_Pnt p = s->Value((*uv)[2 * k], (*uv)[2 * k + 1]);
                    pts.insert(pts.end(), {p.X(), p.Y(), p.Z()});
                }
                r.error = std::max(r.error, offset_error(offset, *uv, pts));
            }
        }
    } catch (const Standard_Failure&) {
        r.made = false;
    }
    return r;
}

// Our two offsets; their error against the exact offsets when uv is given.
struct OurResult {
    bool made = false;
    double error = 0.0;
    long poles = 0;
};

OurResult our_offsets(gco_psurface* base, const Handle(Geom_BSplineSurface) & exact_base,
                      const std::vector<double>* uv) {
    OurResult r;
    gco_psurface* out[2] = {nullptr, nullptr};
    if (offset_psurface_two(base, kOffsets[0], kOffsets[1], &out[0], &out[1]) != 0) return r;
    r.made = true;
    for (int k = 0; k < 2; ++k) {
        r.poles += static_cast<long>(out[k]->ncols) * out[k]->nrows;
        if (uv) {
            std::vector<double> pts(3 * (uv->size() / 2));
            if (eval_psurface_points(out[k], static_cast<int32_t>(uv->size() / 2), uv->data(), pts.data()) != 0) {
                r.made = false;
            } else {
                Handle(Geom_OffsetSurface) exact = new Geom_OffsetSurface(exact_base, kOffsets[k]);
                r.error = std::max(r.error, offset_error(exact, *uv, pts));
            }
        }
        free_psurface(&out[k]);
    }
    return r;
}

// One size's figures, from the check before timing.
struct Case {
    bool ok = false;
    std::string problem;
    OurResult ours;
    OcctResult occt[2];
    int reference = -1;  // the variant that reaches our error, the faster one when both do
};

std::map<int, Case>& cases() {
    static std::map<int, Case> all;
    return all;
}

// Seconds of CPU per call, the least over a few rounds of enough calls.
template <class F>
double cpu_per_call(F f) {
    double best = 1e30;
    for (int round = 0; round < 3; ++round) {
        int calls = 0;
        const std::clock_t start = std::clock();
        do {
            f();
            ++calls;
        } while (std::clock() - start < CLOCKS_PER_SEC / 20);
        best = std::min(best, double(std::clock() - start) / CLOCKS_PER_SEC / calls);
    }
    return best;
}

Case& check_case(int n) {
    auto found = cases().find(n);
    if (found != cases().end()) return found->second;
    Case& c = cases()[n];
    gco_psurface* base = our_base(n);
    const Handle(Geom_BSplineSurface) exact = occt_base(n);
    const std::vector<double> uv = grid(n);
    c.ours = our_offsets(base, exact, &uv);
    free_psurface(&base);
    if (!c.ours.made) {
        c.problem = "ours: offset failed";
        return c;
    }
    double best = 1e30;
    for (int v = 0; v < 2; ++v) {
        // Its results lie well inside the tolerance it is given: the smallest
        // tolerance (our error times 1, 2, 4, ... 1024) whose result is no
        // more accurate than ours is its setting at our accuracy (ours then at
        // no larger distance); a tighter one is slower.
        for (double f = 1.0; f <= 1024.0; f *= 2.0) {
            OcctResult r = occt_offsets(exact, kVariants[v], f * c.ours.error, n, &uv);
            if (!r.made) break;
            r.tolerance = f * c.ours.error;
            c.occt[v] = r;
            if (r.error >= c.ours.error) break;
        }
        if (!c.occt[v].made) continue;
        const double tol = c.occt[v].tolerance;
        const double t = cpu_per_call([&] { occt_offsets(exact, kVariants[v], tol, n, nullptr); });
        if (t < best) {
            best = t;
            c.reference = v;
        }
    }
    c.ok = true;
    return c;
}

void BM_Ours(benchmark::State& state, int n) {
    Case& c = check_case(n);
    if (!c.ok) {
        state.SkipWithError(c.problem.c_str());
        return;
    }
    gco_psurface* base = our_base(n);
    const Handle(Geom_BSplineSurface) exact = occt_base(n);
    for (auto _ : state) benchmark::DoNotOptimize(our_offsets(base, exact, nullptr).made);
    free_psurface(&base);
    state.counters["error"] = c.ours.error;
    state.counters["poles"] = static_cast<double>(c.ours.poles);
}

void BM_Occt(benchmark::State& state, int n, int variant) {
    Case& c = check_case(n);
    if (!c.ok) {
        state.SkipWithError(c.problem.c_str());
        return;
    }
    if (!c.occt[variant].made) {
        state.SkipWithError("no result at our error");
        return;
    }
    const Handle(Geom_BSplineSurface) exact = occt_base(n);
    const double tol = c.occt[variant].tolerance;
    for (auto _ : state) benchmark::DoNotOptimize(occt_offsets(exact, kVariants[variant], tol, n, nullptr).made);
    state.counters["error"] = c.occt[variant].error;
    state.counters["poles"] = static_cast<double>(c.occt[variant].poles);
    state.counters["tolerance"] = tol;
}

void register_benchmarks() {
    for (int n : kSizes) {
        const std::string stem = "Offset/" + std::to_string(n) + "x" + std::to_string(n) + "/";
        register_mesh_benchmark(stem + "ours", [n](benchmark::State& s) { BM_Ours(s, n); });
        for (int v = 0; v < 2; ++v)
            register_mesh_benchmark(stem + "occt_" + kVariants[v].name,
                                    [n, v](benchmark::State& s) { BM_Occt(s, n, v); });
    }
}

// The table after the runs: per size both sides' medians, errors and poles.
class OffsetReporter : public MedianKeepingReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nBoth offsets per net, CPU time medians (microseconds), errors and control points.\n");
        std::printf("%-7s %10s %10s %7s  %-8s %10s %10s %7s %7s\n", "patches", "ours us", "error", "poles", "peer",
                    "peer us", "error", "poles", "time x");
        for (int n : kSizes) {
            const Case& c = cases()[n];
            const std::string stem = "Offset/" + std::to_string(n) + "x" + std::to_string(n) + "/";
            if (!c.ok || c.reference < 0) {
                std::printf("%dx%d    not compared: %s\n", n, n,
                            c.ok ? "no reference reached our error" : c.problem.c_str());
                continue;
            }
            const double ours = medians_[stem + "ours"];
            const double theirs = medians_[stem + "occt_" + kVariants[c.reference].name];
            std::printf("%-7s %10.1f %10.3g %7ld  %-8s %10.1f %10.3g %7ld %7.3f %s\n",
                        (std::to_string(n) + "x" + std::to_string(n)).c_str(), ours, c.ours.error, c.ours.poles,
                        kVariants[c.reference].name, theirs, c.occt[c.reference].error, c.occt[c.reference].poles,
                        ours / theirs, ours <= theirs ? "met" : "missed");
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    run_options.errors = 0;
    OffsetReporter reporter;
    return run_mesh_benchmarks(argc, argv, register_benchmarks, &reporter);
}
