// The tolerance analysis of solids, timed beside Open CASCADE:
//   - ours: check_viewer_tols on every solid of a block of about 1,000 mixed
//     faces: 60 boxes (six planes each), 100 closed cylinders whose side is a
//     rational psurface (with two plane caps) and 50 fillet blocks (six
//     planes and a rational psurface fillet) - the edge gaps, continuity
//     classes and forms, vertex gaps and edge lengths stored as attributes;
//   - Open CASCADE: the same shapes (BRepPrimAPI boxes and cylinders, a box
//     with BRepFilletAPI_MakeFillet on the same edge, the curved faces made
//     B-spline with BRepBuilderAPI_NurbsConvert), every edge of every face
//     checked with ShapeAnalysis_Edge::CheckSameParameter, which measures the
//     deviation of the edge's 3D curve from its curve on the face.
// Before timing, both sides run once: the face counts must agree, and every
// edge must come out exact on both sides (our EDGE_TOL and Open CASCADE's
// deviation below 1e-5). Faces per second are reported as items processed.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/run_options.h"
#include "occt_mixed_solids.h"
#include "gco/attribute_list.h"
#include "gco/gco_block.h"
#include "repair/solid_tolerances.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"

namespace {

constexpr int kBoxes = 60, kCylinders = 100, kFilletBlocks = 50;

struct OurSide {
    gco_block block{};
    std::vector<TestSolid> solids;
    int faces = 0;
};

OurSide& our_side() {
    static OurSide side = [] {
        OurSide s;
        run_options.units = 1.0;
        s.block = make_test_block(4096);
        for (int k = 0; k < kBoxes; ++k) s.solids.push_back(append_test_cube(&s.block, 10.0));
        for (int k = 0; k < kCylinders; ++k) s.solids.push_back(append_psurface_cylinder(&s.block, 5.0, 3.0));
        for (int k = 0; k < kFilletBlocks; ++k) s.solids.push_back(append_fillet_block(&s.block, 8.0, 6.0, 4.0, 1.5));
        for (const TestSolid& t : s.solids) s.faces += static_cast<int>(t.faces.size());
        return s;
    }();
    return side;
}

struct OcctSide {
    std::vector<TopoDS_Shape> shapes;
    int faces = 0;
};

OcctSide& occt_side() {
    static OcctSide side = [] {
        OcctSide s;
        s.shapes = occt_mixed_solids(kBoxes, kCylinders, kFilletBlocks);
        for (const TopoDS_Shape& shape : s.shapes)
            for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) ++s.faces;
        return s;
    }();
    return side;
}

// Ours: the analysis of every solid, with the body builder's tolerances. 0,
// or -1 when a solid fails.
int run_ours(OurSide& s) {
    const double t = 0.0025;
    for (const TestSolid& solid : s.solids)
        if (check_viewer_tols(&s.block, solid.solid, t, t, t) != 0) return -1;
    return 0;
}

// The largest EDGE_TOL written, or -1 when an edge has none.
double largest_edge_tol(OurSide& s) {
    double worst = 0;
    for (const TestSolid& solid : s.solids) {
        for (int32_t e : solid.edges) {
            int index = -1, count = 1;
            double v = -1;
            if (find_attribute_by_key(s.block.gco_data, e, kEdgeTolAttr, &index) != 0 ||
                get_attribute_doubles(s.block.gco_data, e, index, &count, &v) != 0)
                return -1;
            worst = std::max(worst, v);
        }
    }
    return worst;
}

// Open CASCADE: CheckSameParameter on every edge of every face. The largest
// deviation.
double run_occt(const OcctSide& s) {
    ShapeAnalysis_Edge analysis;
    double worst = 0;
    for (const TopoDS_Shape& shape : s.shapes)
        for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
            const TopoDS_Face& face = TopoDS::Face(f.Current());
            for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
                Standard_Real deviation = 0;
                analysis.CheckSameParameter(TopoDS::Edge(e.Current()), face, deviation);
                worst = std::max(worst, deviation);
            }
        }
    return worst;
}

bool checked() {
    static const bool ok = [] {
        OurSide& ours = our_side();
        const OcctSide& theirs = occt_side();
        const double a = run_ours(ours) == 0 ? largest_edge_tol(ours) : -1, b = run_occt(theirs);
        std::printf("faces: ours %d, Open CASCADE %d; largest EDGE_TOL %.3g, largest deviation %.3g\n", ours.faces,
                    theirs.faces, a, b);
        if (std::abs(ours.faces - theirs.faces) > 0 || a < 0 || a > 1e-5 || b > 1e-5) {
            std::fprintf(stderr, "the two sides disagree\n");
            return false;
        }
        return true;
    }();
    return ok;
}

void BM_CheckViewerTols(benchmark::State& state) {
    if (!checked()) {
        state.SkipWithError("results disagree");
        return;
    }
    OurSide& s = our_side();
    for (auto _ : state) benchmark::DoNotOptimize(run_ours(s));
    state.SetItemsProcessed(state.iterations() * s.faces);
}
BENCHMARK(BM_CheckViewerTols)->Unit(benchmark::kMillisecond);

void BM_OcctCheckSameParameter(benchmark::State& state) {
    if (!checked()) {
        state.SkipWithError("results disagree");
        return;
    }
    const OcctSide& s = occt_side();
    for (auto _ : state) benchmark::DoNotOptimize(run_occt(s));
    state.SetItemsProcessed(state.iterations() * s.faces);
}
BENCHMARK(BM_OcctCheckSameParameter)->Unit(benchmark::kMillisecond);

}  // namespace
