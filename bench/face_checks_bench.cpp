// The face checks of the tolerance analysis timed beside Open CASCADE's wire
// analysis, on 1,000 generated planar faces of five kinds (200 each):
//   - convex polygons of 4 to 8 corners (nothing to find),
//   - bow-ties whose first and third edges cross (a self-intersection),
//   - dents, a corner pushed to within 0.0005 of the opposite edge (a narrow
//     place),
//   - thin strips 0.002 wide (slivers),
//   - spikes, two neighbouring edges running back along each other 0.0008
//     apart (a narrow edge pair).
// Ours: for each face, the hull trees of its edge curves are built and
// check_face_tolerances runs with the tolerances 0.01 (as the tolerance
// analysis does for one face, trees included), then the trees are freed.
// Open CASCADE: ShapeAnalysis_Wire on the same polygon as a wire on its
// plane face, CheckSelfIntersection (self-intersecting edges, intersecting
// neighbours and non-neighbours) and CheckSmall.
// Before timing both sides run once: the faces that Open CASCADE finds
// self-intersecting must be exactly those with a "FACE_SELF_INTERSECT", and
// those are the bow-ties. Faces per second are reported as the items
// processed.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <ShapeAnalysis_Wire.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/gco_block.h"
#include "repair/face_checks.h"
#include "repair/face_self_intersection.h"
#include "repair/face_tolerance_checks.h"
#include "support/brep_test_solids.h"
#include "support/face_check_faces.h"

namespace {

constexpr int kFaces = 1000;
constexpr double kTol = 0.01;

using Polygon = std::vector<std::array<double, 2>>;

// Face i: kind i % 5, placed at x = 3 (i / 5) so that no two overlap.
Polygon face_polygon(int i) {
    const double x0 = 3.0 * (i / 5);
    const int kind = i % 5;
    Polygon p;
    switch (kind) {
    case 0: {
        const int n = 4 + (i / 5) % 5;
        for (int k = 0; k < n; ++k) {
            const double a = 2.0 * 3.141592653589793 * k / n;
            p.push_back({x0 + 1.0 + std::cos(a), 1.0 + std::sin(a)});
        }
        break;
    }
    case 1:
        p = {{x0, 0}, {x0 + 1, 1}, {x0 + 1, 0}, {x0, 1}};
        break;
    case 2:
        p = {{x0, 0}, {x0 + 2, 0}, {x0 + 2, 1}, {x0 + 1, 0.0005}, {x0, 1}};
        break;
    case 3:
        p = {{x0, 0}, {x0 + 1, 0}, {x0 + 1, 0.002}, {x0, 0.002}};
        break;
    default:
        p = {{x0 + 1, 0}, {x0 + 2, 0}, {x0 + 1, 0.0008}, {x0, 1}, {x0, -1}};
        break;
    }
    return p;
}

struct OurFaces {
    gco_block block = make_test_block(16 * kFaces);
    std::vector<TestPlanarFace> faces;
    OurFaces() {
        for (int i = 0; i < kFaces; ++i) {
            const Polygon p = face_polygon(i);
            std::vector<int> loop;
            for (int k = 0; k < static_cast<int>(p.size()); ++k) loop.push_back(k);
            faces.push_back(append_planar_test_face(&block, p, {loop}));
        }
    }
    ~OurFaces() { free_gco_block(&block); }
};

// The checks of one face, trees included. 1 when it got a self-intersection.
int check_our_face(gco_block* block, const TestPlanarFace& f, std::vector<double>& values,
                   std::vector<curve_hull_tree*>& trees) {
    trees.clear();
    bool built = true;
    for (int32_t c : f.curves) {
        curve_hull_tree* t = nullptr;
        if (build_curve_hull_tree(block, c, &t) != 0) built = false;
        trees.push_back(t);
    }
    check_face_tolerances(block, f.face, kTol, kTol, kTol, built ? trees.data() : nullptr,
                          static_cast<int32_t>(trees.size()), values);
    for (curve_hull_tree* t : trees) free_curve_hull_tree(t);
    int index = -1;
    return find_attribute_by_key(block->gco_data, f.face, kFaceSelfIntersectKey, &index) == 0 ? 1 : 0;
}

void clear_face_attributes(OurFaces& ours) {
    for (const TestPlanarFace& f : ours.faces) free_attributes(&ours.block.gco_data[f.face].attributes);
}

struct OcctFace {
    TopoDS_Wire wire;
    TopoDS_Face face;
};

std::vector<OcctFace> build_occt_faces() {
    std::vector<OcctFace> out;
    const gp_Pln plane(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    for (int i = 0; i < kFaces; ++i) {
        BRepBuilderAPI_MakePolygon poly;
        for (const auto& q : face_polygon(i)) poly.Add(gp_Pnt(q[0], q[1], 0));
        poly.Close();
        OcctFace f;
        f.wire = poly.Wire();
        f.face = BRepBuilderAPI_MakeFace(plane, f.wire, Standard_True).Face();
        out.push_back(f);
    }
    return out;
}

// 1 when Open CASCADE finds the wire self-intersecting.
int check_occt_face(const OcctFace& f) {
    ShapeAnalysis_Wire analysis(f.wire, f.face, 1e-7);
    const bool crossing = analysis.CheckSelfIntersection();
    analysis.CheckSmall(kTol);
    return crossing ? 1 : 0;
}

bool checked_once() {
    static const bool ok = [] {
        OurFaces ours;
        const std::vector<OcctFace> occt = build_occt_faces();
        std::vector<double> values;
        std::vector<curve_hull_tree*> trees;
        int agree = 0, bow_ties = 0;
        for (int i = 0; i < kFaces; ++i) {
            const int a = check_our_face(&ours.block, ours.faces[i], values, trees);
            const int b = check_occt_face(occt[i]);
            if (a == b && a == (i % 5 == 1 ? 1 : 0)) ++agree;
            if (a == 1) ++bow_ties;
        }
        std::printf("faces %d, self-intersecting (ours) %d, agreeing with Open CASCADE %d\n", kFaces, bow_ties, agree);
        return agree == kFaces;
    }();
    return ok;
}

void BM_FaceChecks_Ours(benchmark::State& state) {
    if (!checked_once()) {
        state.SkipWithError("the sides disagree");
        return;
    }
    OurFaces ours;
    std::vector<double> values;
    std::vector<curve_hull_tree*> trees;
    for (auto _ : state) {
        int found = 0;
        for (const TestPlanarFace& f : ours.faces) found += check_our_face(&ours.block, f, values, trees);
        benchmark::DoNotOptimize(found);
        state.PauseTiming();
        clear_face_attributes(ours);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFaces);
}
BENCHMARK(BM_FaceChecks_Ours)->Unit(benchmark::kMillisecond);

void BM_FaceChecks_OcctShapeAnalysisWire(benchmark::State& state) {
    if (!checked_once()) {
        state.SkipWithError("the sides disagree");
        return;
    }
    const std::vector<OcctFace> faces = build_occt_faces();
    for (auto _ : state) {
        int found = 0;
        for (const OcctFace& f : faces) found += check_occt_face(f);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kFaces);
}
BENCHMARK(BM_FaceChecks_OcctShapeAnalysisWire)->Unit(benchmark::kMillisecond);

}  // namespace
