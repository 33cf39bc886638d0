// The preparation of solids for the kernel, timed beside Open CASCADE:
//   - ours: prepare_block_for_parasolid over a block of 1,000 mixed solids
//     (400 boxes of six planes, 300 closed cylinders whose side is a
//     rational psurface, 300 fillet blocks with a rational psurface fillet),
//     then set_edge_vertex_tolerances on every solid (edge and vertex gaps
//     measured, EDGE_TOL and VERTEX_TOL attached);
//   - Open CASCADE: the same shapes (BRepPrimAPI boxes and cylinders, a box
//     rounded with BRepFilletAPI_MakeFillet, the curved ones made B-spline
//     with BRepBuilderAPI_NurbsConvert), each fixed with ShapeFix_Shape and
//     its largest tolerance read with ShapeAnalysis_ShapeTolerance.
// Before timing, both sides run once: the solid counts must agree and both
// must find the exact shapes exact (our largest deviation and Open
// CASCADE's largest tolerance below 1e-5). Solids per second are reported
// as items processed.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <ShapeAnalysis_ShapeTolerance.hxx>
#include <ShapeFix_Shape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/run_options.h"
#include "occt_mixed_solids.h"
#include "gco/gco_block.h"
#include "repair/kernel_tolerances.h"
#include "repair/parasolid_preparation.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"

namespace {

constexpr int kBoxes = 400, kCylinders = 300, kFilletBlocks = 300;

struct OurSide {
    gco_block block{};
    std::vector<int32_t> solids;
};

// A new, unprepared block of the mixed solids (ours frees it).
void build_our_side(OurSide* s) {
    run_options.units = 1.0;
    s->block = make_test_block(40000);
    s->solids.clear();
    for (int k = 0; k < kBoxes; ++k) s->solids.push_back(append_test_cube(&s->block, 10.0).solid);
    for (int k = 0; k < kCylinders; ++k) s->solids.push_back(append_psurface_cylinder(&s->block, 5.0, 3.0).solid);
    for (int k = 0; k < kFilletBlocks; ++k)
        s->solids.push_back(append_fillet_block(&s->block, 8.0, 6.0, 4.0, 1.5).solid);
}

std::vector<TopoDS_Shape>& occt_side() {
    static std::vector<TopoDS_Shape> side = occt_mixed_solids(kBoxes, kCylinders, kFilletBlocks);
    return side;
}

// Ours: the block preparation, then the tolerances of every solid. The
// largest deviation, or -1 when a step fails.
double run_ours(OurSide& s) {
    if (prepare_block_for_parasolid(&s.block, s.block.num_ents) != 0) return -1;
    double largest = 0;
    for (int32_t solid : s.solids)
        if (set_edge_vertex_tolerances(&s.block, solid, &largest) != 0) return -1;
    return largest;
}

// Open CASCADE: ShapeFix_Shape on every shape and the largest tolerance of
// the result.
double run_occt(const std::vector<TopoDS_Shape>& shapes) {
    double worst = 0;
    ShapeAnalysis_ShapeTolerance tolerance;
    for (const TopoDS_Shape& shape : shapes) {
        ShapeFix_Shape fix(shape);
        fix.Perform();
        worst = std::max(worst, static_cast<double>(tolerance.Tolerance(fix.Shape(), 1)));
    }
    return worst;
}

bool checked() {
    static const bool ok = [] {
        OurSide ours;
        build_our_side(&ours);
        const std::vector<TopoDS_Shape>& theirs = occt_side();
        const double a = run_ours(ours), b = run_occt(theirs);
        free_gco_block(&ours.block);
        std::printf("solids: ours %zu, Open CASCADE %zu; largest deviation %.3g, largest tolerance %.3g\n",
                    ours.solids.size(), theirs.size(), a, b);
        if (ours.solids.size() != theirs.size() || a < 0 || a > 1e-5 || b > 1e-5) {
            std::fprintf(stderr, "the two sides disagree\n");
            return false;
        }
        return true;
    }();
    return ok;
}

void BM_PrepareBlockAndTolerances(benchmark::State& state) {
    if (!checked()) {
        state.SkipWithError("results disagree");
        return;
    }
    OurSide s;
    size_t solids = 0;
    for (auto _ : state) {
        state.PauseTiming();
        build_our_side(&s);
        solids = s.solids.size();
        state.ResumeTiming();
        const double largest = run_ours(s);
        state.PauseTiming();
        free_gco_block(&s.block);
        if (largest < 0) {
            state.ResumeTiming();
            state.SkipWithError("the preparation failed");
            break;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(largest);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(solids));
}
BENCHMARK(BM_PrepareBlockAndTolerances)->Unit(benchmark::kMillisecond);

void BM_OcctShapeFixAndTolerance(benchmark::State& state) {
    if (!checked()) {
        state.SkipWithError("results disagree");
        return;
    }
    const std::vector<TopoDS_Shape>& s = occt_side();
    for (auto _ : state) benchmark::DoNotOptimize(run_occt(s));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.size()));
}
BENCHMARK(BM_OcctShapeFixAndTolerance)->Unit(benchmark::kMillisecond);

}  // namespace
