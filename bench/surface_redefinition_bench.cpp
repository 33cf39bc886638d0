// The bicubic redefinition of a primitive's psurface from a grid of its
// points, ours against Open CASCADE's interpolation of the same grid.
//
// The source: a net of 2 x 2 bicubic patches over a 10 x 10 square, the graph
// of z = g(x) k(y) with cubic g and k (each patch holds the function's own
// Bezier form), curved in both directions. Grids: 8 x 8, 16 x 16 and 32 x 32
// points (counts 7, 15 and 31).
//
// Ours: redefine_primitive_surface on a slot holding a copy of the source:
// boundary parameters at equal arc lengths, the grid of surface points and the
// Hermite net (the copy of the source is timed with it). Open CASCADE's:
// GeomAPI_PointsToBSplineSurface::Interpolate (degree 3, C2) through the very
// grid of points ours samples (taken from util_redefine_surf and
// sample_surface_grid before timing); only the interpolation is timed, the
// points are given to it.
//
// Accuracy, measured the same way for both results before any timing: each
// result is evaluated on a grid of 4 n + 1 parameters each way over its whole
// range (n the count), and every point is projected onto the source
// (GeomAPI_ProjectPointOnSurf on the source as a Geom_BSplineSurface); the
// largest distance is the error, the distance from the sampled surface. The
// two results are parameterised differently (ours by grid index, Open
// CASCADE's by chord length), so they are compared with the source through
// its nearest points, not at shared parameters. Both results must pass
// through the grid points (checked at our integer parameters, and by
// projecting the grid onto Open CASCADE's result).
//
// Timing: CPU time of the process over 5 repetitions, medians, both sides on
// plain malloc (MMGT_OPT=0, occt_mesh_figures.h). Output: for each grid the
// times, the errors and the ratio of our time to Open CASCADE's (target: at
// most 1.0).
#include <benchmark/benchmark.h>

#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/psurface.h"
#include "geometry/primitive_surface_redefinition.h"
#include "geometry/surface_eval.h"
#include "occt_mesh_figures.h"
#include "product_surface.h"

namespace {

constexpr int kGrids[] = {8, 16, 32};
constexpr int kPatches = 2;

constexpr double kG[4] = {0.5, 0.6, -0.12, 0.006};
constexpr double kK[4] = {1.0, 0.3, -0.06, 0.004};

gco_psurface* our_source() { return our_product_surface(kPatches, kG, kK); }
Handle(Geom_BSplineSurface) occt_source() { return occt_product_surface(kPatches, kG, kK); }

// A one-entity slot array owning a psurface.
struct BenchSlot {
    gco_data slot{};
    explicit BenchSlot(gco_psurface* s) {
        slot.header = create_entity_header(601, GCO_PSURFACE);
        slot.entity = s;
    }
    ~BenchSlot() { free_gco_entity_slot(&slot, 0); }
    BenchSlot(const BenchSlot&) = delete;
    BenchSlot& operator=(const BenchSlot&) = delete;
};

// Ours: the source copied into the slot, then redefined.
bool our_redefinition(gco_psurface* source, BenchSlot* slot, int grid) {
    with_holder<gco_psurface>(slot->slot.entity, [](gco_psurface** old) {
        if (*old) free_psurface(old);
        return 0;
    });
    slot->slot.entity = copy_psurface(&source);
    return redefine_primitive_surface(&slot->slot, 0, grid - 1, grid - 1) == 0;
}

Handle(Geom_BSplineSurface) occt_interpolation(const TColgp_Array2OfPnt& points) {
    try {
        GeomAPI_PointsToBSplineSurface fit;
        fit.Interpolate(points);
        if (!fit.IsDone()) return nullptr;
        return fit.Surface();
    } catch (const Standard_Failure&) {
        return nullptr;
    }
}

// The largest distance of points from the source (by projection).
double distance_from_source(const Handle(Geom_BSplineSurface) & source, const std::vector<gp_Pnt>& points, bool* ok) {
    double worst = 0.0;
    for (const gp_Pnt& p : points) {
        GeomAPI_ProjectPointOnSurf projection(p, source);
        if (projection.NbPoints() == 0) {
            *ok = false;
            return 0.0;
        }
        worst = std::max(worst, projection.LowerDistance());
    }
    return worst;
}

struct Case {
    bool ok = false;
    std::string problem;
    double our_error = 0.0, occt_error = 0.0;
    double our_through_grid = 0.0, occt_through_grid = 0.0;  // largest miss of the grid points
    TColgp_Array2OfPnt points;
};

std::map<int, Case>& cases() {
    static std::map<int, Case> all;
    return all;
}

Case& check_case(int grid) {
    auto found = cases().find(grid);
    if (found != cases().end()) return found->second;
    Case& c = cases()[grid];
    const int n = grid - 1;
    gco_psurface* source = our_source();
    const Handle(Geom_BSplineSurface) exact = occt_source();
    BenchSlot slot(nullptr);
    std::vector<double> A(n + 1), B(n + 1), C(n + 1), D(n + 1), pts(3 * grid * grid);
    double L[4];
    slot.slot.entity = copy_psurface(&source);
    if (util_redefine_surf(&slot.slot, 0, n, n, A.data(), B.data(), C.data(), D.data(), L) != 0 ||
        sample_surface_grid(&slot.slot, 0, n, n, A.data(), B.data(), C.data(), D.data(), pts.data()) != 0) {
        c.problem = "ours: no grid";
        free_psurface(&source);
        return c;
    }
    c.points.Resize(1, grid, 1, grid, false);
    for (int i = 0; i < grid; ++i)
        for (int k = 0; k < grid; ++k) {
            const double* p = &pts[3 * (i * grid + k)];
            c.points.SetValue(k + 1, i + 1, gp_Pnt(p[0], p[1], p[2]));
        }
    if (!our_redefinition(source, &slot, grid)) {
        c.problem = "ours: redefinition failed";
        free_psurface(&source);
        return c;
    }
    free_psurface(&source);
    const Handle(Geom_BSplineSurface) theirs = occt_interpolation(c.points);
    if (theirs.IsNull()) {
        c.problem = "Open CASCADE: interpolation failed";
        return c;
    }
    // Both through the grid.
    for (int i = 0; i < grid; ++i)
        for (int k = 0; k < grid; ++k) {
            const double uv[2] = {static_cast<double>(k), static_cast<double>(i)};
            double p[3];
            if (eval_gco_surface(&slot.slot, 0, 1, uv, p) != 0) {
                c.problem = "ours: evaluation failed";
                return c;
            }
            const gp_Pnt& g = c.points.Value(k + 1, i + 1);
            c.our_through_grid = std::max(c.our_through_grid, g.Distance(gp_Pnt(p[0], p[1], p[2])));
            GeomAPI_ProjectPointOnSurf on_theirs(g, theirs);
            c.occt_through_grid =
                std::max(c.occt_through_grid, on_theirs.NbPoints() ? on_theirs.LowerDistance() : 1e30);
        }
    // Dense samples of both, projected onto the source.
    const int steps = 4 * n;
    std::vector<double> uv;
    for (int i = 0; i <= steps; ++i)
        for (int k = 0; k <= steps; ++k) uv.insert(uv.end(), {n * k / double(steps), n * i / double(steps)});
    std::vector<double> ours(3 * (uv.size() / 2));
    if (eval_gco_surface(&slot.slot, 0, static_cast<int32_t>(uv.size() / 2), uv.data(), ours.data()) != 0) {
        c.problem = "ours: evaluation failed";
        return c;
    }
    std::vector<gp_Pnt> our_points, their_points;
    for (size_t j = 0; j < ours.size(); j += 3) our_points.emplace_back(ours[j], ours[j + 1], ours[j + 2]);
    double u1, u2, v1, v2;
    theirs->Bounds(u1, u2, v1, v2);
    for (int i = 0; i <= steps; ++i)
        for (int k = 0; k <= steps; ++k)
            their_points.push_back(theirs->Value(u1 + (u2 - u1) * k / steps, v1 + (v2 - v1) * i / steps));
    bool ok = true;
    c.our_error = distance_from_source(exact, our_points, &ok);
    c.occt_error = distance_from_source(exact, their_points, &ok);
    if (!ok) {
        c.problem = "a projection onto the source failed";
        return c;
    }
    if (c.our_through_grid > 1e-7 || c.occt_through_grid > 1e-7) {
        c.problem = "a result misses the grid";
        return c;
    }
    c.ok = true;
    return c;
}

void BM_Ours(benchmark::State& state, int grid) {
    Case& c = check_case(grid);
    if (!c.ok) {
        state.SkipWithError(c.problem.c_str());
        return;
    }
    gco_psurface* source = our_source();
    BenchSlot slot(nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(our_redefinition(source, &slot, grid));
    free_psurface(&source);
    state.counters["error"] = c.our_error;
}

void BM_Occt(benchmark::State& state, int grid) {
    Case& c = check_case(grid);
    if (!c.ok) {
        state.SkipWithError(c.problem.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(occt_interpolation(c.points).IsNull());
    state.counters["error"] = c.occt_error;
}

std::string stem(int grid) { return "Redefine/" + std::to_string(grid) + "x" + std::to_string(grid) + "/"; }

void register_benchmarks() {
    for (int grid : kGrids) {
        register_mesh_benchmark(stem(grid) + "ours", [grid](benchmark::State& s) { BM_Ours(s, grid); });
        register_mesh_benchmark(stem(grid) + "occt", [grid](benchmark::State& s) { BM_Occt(s, grid); });
    }
}

// The table after the runs: per grid both sides' medians and errors.
class RedefinitionReporter : public MedianKeepingReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRedefinition per grid, CPU time medians (microseconds) and distances from the source.\n");
        std::printf("%-7s %10s %10s %10s %10s %7s\n", "grid", "ours us", "error", "occt us", "error", "time x");
        for (int grid : kGrids) {
            const Case& c = cases()[grid];
            if (!c.ok) {
                std::printf("%dx%d    not compared: %s\n", grid, grid, c.problem.c_str());
                continue;
            }
            const double ours = medians_[stem(grid) + "ours"], theirs = medians_[stem(grid) + "occt"];
            std::printf("%-7s %10.1f %10.3g %10.1f %10.3g %7.3f %s\n",
                        (std::to_string(grid) + "x" + std::to_string(grid)).c_str(), ours, c.our_error, theirs,
                        c.occt_error, ours / theirs, ours <= theirs ? "met" : "missed");
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    run_options.errors = 0;
    run_options.info = 0;
    run_options.debug = 0;
    RedefinitionReporter reporter;
    return run_mesh_benchmarks(argc, argv, register_benchmarks, &reporter);
}
