// The small-feature fix, timed beside Open CASCADE:
//   - ours: on each of 10 prisms of height 4 over a square of side 10 whose
//     top side is broken by 100 tiny edges of 0.0005 (so 200 short edges of
//     the prism, at its bottom and its top, and 100 sliver side faces
//     between them), the analysis the body builder runs first
//     (check_viewer_tols) and then fix_solid_analysis, at the body builder's
//     fix tolerance 0.0025;
//   - Open CASCADE: the same prisms (BRepBuilderAPI_MakePolygon,
//     BRepBuilderAPI_MakeFace, BRepPrimAPI_MakePrism), each fixed with
//     ShapeFix_Wireframe::FixSmallEdges (small edges dropped) and then
//     ShapeFix_FixSmallFace at the same precision.
// Before timing, both sides run once and report the edges and faces each
// removed; both must leave no edge shorter than the tolerance, ours a solid
// whose links hold (check_brep_solid) and Open CASCADE a shape that
// BRepCheck_Analyzer finds valid. Solids per second are reported as items
// processed.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <ShapeFix_FixSmallFace.hxx>
#include <ShapeFix_Wireframe.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <cstdio>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "geometry/brep_link_check.h"
#include "repair/brep_preparation.h"
#include "repair/solid_tolerances.h"
#include "support/brep_test_solids.h"
#include "support/small_feature_solids.h"

namespace {

constexpr int kSolids = 10, kTinyEdges = 100;
constexpr double kSide = 10.0, kHeight = 4.0, kTinyLength = 0.0005, kFixTolerance = 0.0025;

const std::vector<PolygonPoint>& prism_polygon() {
    static const std::vector<PolygonPoint> p = square_with_tiny_edges(kSide, kTinyEdges, kTinyLength);
    return p;
}

struct OurSide {
    gco_block block{};
    std::vector<TestSolid> solids;
};

void build_our_side(OurSide* s) {
    run_options.units = 1.0;
    s->block = make_test_block(20000);
    s->solids.clear();
    for (int k = 0; k < kSolids; ++k) s->solids.push_back(append_polygon_prism(&s->block, prism_polygon(), kHeight));
}

// Ours: the analysis and the fix of every solid. 0, or -1 when a step fails.
int run_ours(OurSide& s) {
    for (const TestSolid& t : s.solids) {
        if (check_viewer_tols(&s.block, t.solid, kFixTolerance, kFixTolerance, kFixTolerance) != 0) return -1;
        if (fix_solid_analysis(&s.block, kFixTolerance, t.solid) != 0) return -1;
    }
    return 0;
}

// The faces, the distinct edges and the edges shorter than the tolerance
// (by their end vertices) of one of our solids.
struct Counts {
    long faces = 0, edges = 0, short_edges = 0;
};

Counts our_counts(const gco_block& b, int32_t solid) {
    Counts c;
    const auto* brep = static_cast<const gco_brep*>(b.gco_data[solid].entity);
    std::vector<char> seen(static_cast<size_t>(b.num_ents), 0);
    for (int32_t i = 0; i < brep->nfaces[0]; ++i) {
        const auto* face = slot_object<gco_face>(b.gco_data, brep->faceid[i], GCO_FACE);
        if (face == nullptr) continue;
        ++c.faces;
        int32_t n = 0;
        for (int32_t d = 0; d < face->ndom; ++d) n += face->nedges[d];
        for (int32_t k = 0; k < n; ++k) {
            const int32_t e = face->edgeptr[k];
            if (e <= 0 || seen[static_cast<size_t>(e)]) continue;
            seen[static_cast<size_t>(e)] = 1;
            ++c.edges;
            const auto* edge = slot_object<gco_edge>(b.gco_data, e, GCO_EDGE);
            const auto* v0 = edge ? slot_object<gco_vertex>(b.gco_data, edge->vertid[0], GCO_VERTEX) : nullptr;
            const auto* v1 = edge ? slot_object<gco_vertex>(b.gco_data, edge->vertid[1], GCO_VERTEX) : nullptr;
            if (v0 && v1 &&
                std::hypot(v0->org[0] - v1->org[0], v0->org[1] - v1->org[1], v0->org[2] - v1->org[2]) < kFixTolerance)
                ++c.short_edges;
        }
    }
    return c;
}

TopoDS_Shape occt_prism() {
    BRepBuilderAPI_MakePolygon polygon;
    for (const PolygonPoint& p : prism_polygon()) polygon.Add(gp_Pnt(p[0], p[1], 0.0));
    polygon.Close();
    const TopoDS_Face base = BRepBuilderAPI_MakeFace(polygon.Wire(), Standard_True).Face();
    return BRepPrimAPI_MakePrism(base, gp_Vec(0, 0, kHeight)).Shape();
}

std::vector<TopoDS_Shape>& occt_side() {
    static std::vector<TopoDS_Shape> side(kSolids, occt_prism());
    return side;
}

TopoDS_Shape occt_fix(const TopoDS_Shape& shape) {
    ShapeFix_Wireframe wireframe(shape);
    wireframe.SetPrecision(kFixTolerance);
    wireframe.ModeDropSmallEdges() = Standard_True;
    wireframe.FixSmallEdges();
    ShapeFix_FixSmallFace small_faces;
    small_faces.Init(wireframe.Shape());
    small_faces.SetPrecision(kFixTolerance);
    small_faces.Perform();
    return small_faces.FixShape();
}

Counts occt_counts(const TopoDS_Shape& shape) {
    Counts c;
    TopTools_IndexedMapOfShape faces, edges;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    c.faces = faces.Extent();
    c.edges = edges.Extent();
    for (int i = 1; i <= edges.Extent(); ++i) {
        TopoDS_Vertex a, b;
        TopExp::Vertices(TopoDS::Edge(edges(i)), a, b);
        if (!a.IsNull() && !b.IsNull() && BRep_Tool::Pnt(a).Distance(BRep_Tool::Pnt(b)) < kFixTolerance)
            ++c.short_edges;
    }
    return c;
}

bool checked() {
    static const bool ok = [] {
        OurSide ours;
        build_our_side(&ours);
        const Counts before = our_counts(ours.block, ours.solids[0].solid);
        const int status = run_ours(ours);
        bool links = true;
        Counts after;
        for (const TestSolid& t : ours.solids) {
            links = links && check_brep_solid(&ours.block, t.solid) == 0;
            const Counts c = our_counts(ours.block, t.solid);
            after.faces += c.faces;
            after.edges += c.edges;
            after.short_edges += c.short_edges;
        }
        free_gco_block(&ours.block);
        const Counts theirs_before = occt_counts(occt_side()[0]);
        Counts theirs_after;
        bool valid = true;
        for (const TopoDS_Shape& shape : occt_side()) {
            const TopoDS_Shape fixed = occt_fix(shape);
            valid = valid && BRepCheck_Analyzer(fixed).IsValid();
            const Counts c = occt_counts(fixed);
            theirs_after.faces += c.faces;
            theirs_after.edges += c.edges;
            theirs_after.short_edges += c.short_edges;
        }
        std::printf("per solid before: ours %ld faces, %ld edges (%ld short); Open CASCADE %ld faces, %ld edges "
                    "(%ld short)\n",
                    before.faces, before.edges, before.short_edges, theirs_before.faces, theirs_before.edges,
                    theirs_before.short_edges);
        std::printf("removed per solid: ours %ld faces, %ld edges, %ld short left; Open CASCADE %ld faces, %ld "
                    "edges, %ld short left; links hold %d, shapes valid %d\n",
                    before.faces - after.faces / kSolids, before.edges - after.edges / kSolids,
                    after.short_edges / kSolids, theirs_before.faces - theirs_after.faces / kSolids,
                    theirs_before.edges - theirs_after.edges / kSolids, theirs_after.short_edges / kSolids,
                    links ? 1 : 0, valid ? 1 : 0);
        if (status != 0 || !links || after.short_edges != 0 || theirs_after.short_edges != 0 ||
            before.faces != theirs_before.faces || before.edges != theirs_before.edges) {
            std::fprintf(stderr, "the two sides disagree\n");
            return false;
        }
        return true;
    }();
    return ok;
}

void BM_AnalysisAndFixSolidAnalysis(benchmark::State& state) {
    if (!checked()) {
        state.SkipWithError("results disagree");
        return;
    }
    OurSide s;
    for (auto _ : state) {
        state.PauseTiming();
        build_our_side(&s);
        state.ResumeTiming();
        const int status = run_ours(s);
        state.PauseTiming();
        free_gco_block(&s.block);
        state.ResumeTiming();
        if (status != 0) {
            state.SkipWithError("the fix failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSolids);
}
BENCHMARK(BM_AnalysisAndFixSolidAnalysis)->Unit(benchmark::kMillisecond);

void BM_OcctFixSmallEdgesAndSmallFaces(benchmark::State& state) {
    if (!checked()) {
        state.SkipWithError("results disagree");
        return;
    }
    const std::vector<TopoDS_Shape>& shapes = occt_side();
    for (auto _ : state)
        for (const TopoDS_Shape& shape : shapes) benchmark::DoNotOptimize(occt_fix(shape));
    state.SetItemsProcessed(state.iterations() * kSolids);
}
BENCHMARK(BM_OcctFixSmallEdgesAndSmallFaces)->Unit(benchmark::kMillisecond);

}  // namespace
