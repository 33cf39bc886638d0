// Faces split along an iso line, timed beside Open CASCADE:
//   - a table of three faces, on a bicubic psurface (a wavy sheet), a surface
//     of revolution (a cone's generator line turned about y) and a tabulated
//     cylinder (the unit circle swept along z), each bounded by a rectangle of
//     its (u, v) box, is split at the middle of the face's u range by
//     split_face_at_param: the edges cut, the new faces assembled with their
//     cut edges and their own trimmed surfaces. Each iteration splits fresh
//     copies of the three faces (the copies are made outside the timing);
//   - the same three faces built as Open CASCADE faces on Geom_BSplineSurface,
//     Geom_SurfaceOfRevolution and Geom_SurfaceOfLinearExtrusion over the same
//     parameter rectangles, split by ShapeUpgrade_FaceDivide whose
//     ShapeUpgrade_SplitSurface is given the same split value (in Open
//     CASCADE's own parameter of that direction: the revolution's line runs
//     with its length, its angle in u).
// Before timing, both sides split every face once: each must give two faces,
// and the pieces' shares of the split direction's range must agree within
// 1e-6. Faces per second are reported as the items processed.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepTools.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeUpgrade_FaceDivide.hxx>
#include <ShapeUpgrade_SplitSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_HSequenceOfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/run_options.h"
#include "blockops/block_copy.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/face_topology.h"
#include "repair/degenerate_span_split.h"
#include "support/brep_test_solids.h"
#include "support/facet_test_faces.h"

namespace {

constexpr int kNet = 6;      // control points per direction of the psurface
constexpr int kDegree = 3;

// The parameter rectangles of the three faces: u0, v0, u1, v1.
constexpr double kBoxes[3][4] = {{0.1, 0.1, 2.9, 2.9}, {0.2, 0.3, 0.9, 2.0}, {0.3, 0.1, 2.5, 0.9}};

double net_z(int r, int c) { return 0.3 * std::sin(0.9 * c) * std::cos(0.7 * r); }

// Clamped knots of the psurface: 0 (degree times) 1 .. kNet - degree (degree times).
std::vector<double> net_knots() {
    std::vector<double> k;
    for (int i = 0; i < kNet + kDegree - 1; ++i) k.push_back(std::min(std::max(0, i - kDegree + 1), kNet - kDegree));
    return k;
}

gco_psurface* make_psurface() {
    std::vector<double> pts;
    for (int r = 0; r < kNet; ++r)
        for (int c = 0; c < kNet; ++c) pts.insert(pts.end(), {double(c), double(r), net_z(r, c), 1.0});
    const std::vector<double> k = net_knots();
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, kDegree, kDegree, kNet, kNet, pts.data(), 0.0, k.data(), k.data(), origin, 0, 0, 0,
                           0, 0, 0, 0);
}

struct OurFaces {
    gco_block block = make_test_block(256);
    std::vector<int32_t> faces;
    ~OurFaces() { free_gco_block(&block); }
};

// The three faces in one block, each the only face of its open solid.
bool build_our_faces(OurFaces* out) {
    append_test_entity(&out->block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    void* surfaces[3] = {make_psurface(), create_srevolution(-1), create_tcylinder(-1)};
    const int types[3] = {GCO_PSURFACE, GCO_SREVOLUTION, GCO_TCYLINDER};
    for (int k = 0; k < 3; ++k) {
        const double* b = kBoxes[k];
        TestSolid s;
        if (!append_uv_polygon_face(&out->block, types[k], surfaces[k], {{b[0], b[1], b[2], b[1], b[2], b[3], b[0], b[3]}},
                                    1, 1, &s))
            return false;
        out->faces.push_back(s.faces[0]);
    }
    return true;
}

// Splits the three faces of a copy of the block; shares receives per face
// the two pieces' shares of the u range (smaller first). false on a failure.
bool split_our_copy(gco_block* work, const std::vector<int32_t>& faces, std::vector<double>* shares) {
    if (work->max_ents < work->num_ents + 200 && grow_gco_block(work, 200) != 0) return false;
    for (size_t k = 0; k < faces.size(); ++k) {
        const double mid = 0.5 * (kBoxes[k][0] + kBoxes[k][2]);
        int32_t count = work->num_ents, n = 0;
        int32_t* ids = nullptr;
        const int status = split_face_at_param(work, faces[k], 1, mid, &count, &n, &ids);
        work->num_ents = count;
        if (status != 0 || n != 1) {
            std::free(ids);
            return false;
        }
        if (shares) {
            double a[4], b[4];
            face_uv_bounds(static_cast<gco_face*>(work->gco_data[faces[k]].entity), a);
            face_uv_bounds(static_cast<gco_face*>(work->gco_data[ids[0]].entity), b);
            const double w = kBoxes[k][2] - kBoxes[k][0];
            const double s1 = (a[2] - a[0]) / w, s2 = (b[2] - b[0]) / w;
            shares->push_back(std::min(s1, s2));
            shares->push_back(std::max(s1, s2));
        }
        std::free(ids);
    }
    return true;
}

// ---- Open CASCADE ---------------------------------------------------------------------

// A split tool that cuts at one given value of one direction.
class OneValueSplit : public ShapeUpgrade_SplitSurface {
public:
    OneValueSplit(double value, bool in_u) : value_(value), in_u_(in_u) {}
    void Compute(const Standard_Boolean) override {
        Handle(TColStd_HSequenceOfReal) values = new TColStd_HSequenceOfReal;
        values->Append(value_);
        if (in_u_) SetUSplitValues(values);
        else SetVSplitValues(values);
    }

private:
    double value_;
    bool in_u_;
};

struct OcctFace {
    TopoDS_Face face;
    double value = 0;     // split value in Open CASCADE's parameter
    bool in_u = true;     // the direction of that parameter
    double lo = 0, hi = 0;  // the face's range in that direction
};

std::vector<OcctFace> build_occt_faces() {
    std::vector<OcctFace> out;
    {
        TColgp_Array2OfPnt poles(1, kNet, 1, kNet);
        for (int r = 0; r < kNet; ++r)
            for (int c = 0; c < kNet; ++c) poles.SetValue(c + 1, r + 1, gp_Pnt(c, r, net_z(r, c)));
        const int spans = kNet - kDegree;
        TColStd_Array1OfReal knots(1, spans + 1);
        TColStd_Array1OfInteger mults(1, spans + 1);
        for (int i = 0; i <= spans; ++i) {
            knots.SetValue(i + 1, i);
            mults.SetValue(i + 1, i == 0 || i == spans ? kDegree + 1 : 1);
        }
        Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, knots, knots, mults, mults, kDegree, kDegree);
        const double* b = kBoxes[0];
        OcctFace f;
        f.face = BRepBuilderAPI_MakeFace(s, b[0], b[2], b[1], b[3], 1e-7);
        f.value = 0.5 * (b[0] + b[2]);
        f.in_u = true;
        f.lo = b[0];
        f.hi = b[2];
        out.push_back(f);
    }
    {
        // Our generator: the string (0,0,0)-(1,1,1), its parameter 0 .. 1;
        // Open CASCADE's line runs with its length (sqrt 3 per unit).
        const double L = std::sqrt(3.0);
        Handle(Geom_Line) line = new Geom_Line(gp_Pnt(0, 0, 0), gp_Dir(1, 1, 1));
        Handle(Geom_TrimmedCurve) gen = new Geom_TrimmedCurve(line, 0.0, L);
        Handle(Geom_SurfaceOfRevolution) s = new Geom_SurfaceOfRevolution(gen, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0)));
        const double* b = kBoxes[1];
        OcctFace f;
        f.face = BRepBuilderAPI_MakeFace(s, b[1], b[3], b[0] * L, b[2] * L, 1e-7);
        f.value = 0.5 * (b[0] + b[2]) * L;
        f.in_u = false;
        f.lo = b[0] * L;
        f.hi = b[2] * L;
        out.push_back(f);
    }
    {
        Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 1.0);
        Handle(Geom_SurfaceOfLinearExtrusion) s = new Geom_SurfaceOfLinearExtrusion(circle, gp_Dir(0, 0, 1));
        const double* b = kBoxes[2];
        OcctFace f;
        f.face = BRepBuilderAPI_MakeFace(s, b[0], b[2], b[1], b[3], 1e-7);
        f.value = 0.5 * (b[0] + b[2]);
        f.in_u = true;
        f.lo = b[0];
        f.hi = b[2];
        out.push_back(f);
    }
    return out;
}

// Splits one face; shares as for ours. false when the result is not two faces.
bool split_occt(const OcctFace& f, std::vector<double>* shares) {
    try {
        ShapeUpgrade_FaceDivide divide(f.face);
        divide.SetContext(new ShapeBuild_ReShape);
        divide.SetSplitSurfaceTool(new OneValueSplit(f.value, f.in_u));
        divide.SetSurfaceSegmentMode(Standard_True);
        if (!divide.Perform()) return false;
        const TopoDS_Shape result = divide.Result();
        std::vector<double> s;
        for (TopExp_Explorer e(result, TopAbs_FACE); e.More(); e.Next()) {
            double u0, u1, v0, v1;
            BRepTools::UVBounds(TopoDS::Face(e.Current()), u0, u1, v0, v1);
            s.push_back(f.in_u ? (u1 - u0) / (f.hi - f.lo) : (v1 - v0) / (f.hi - f.lo));
        }
        if (s.size() != 2) return false;
        std::sort(s.begin(), s.end());
        if (shares) shares->insert(shares->end(), s.begin(), s.end());
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}

// ---- The check and the timings ----------------------------------------------------------

bool checked_once() {
    static const bool ok = [] {
        run_options.errors = 0;
        OurFaces ours;
        if (!build_our_faces(&ours)) {
            std::fprintf(stderr, "face_split_bench: our faces could not be built\n");
            return false;
        }
        gco_block work{nullptr, 0, 0, 0};
        std::vector<double> a, b;
        const bool ours_ok = copy_gco_block(&ours.block, &work) == 0 && split_our_copy(&work, ours.faces, &a);
        free_gco_block(&work);
        bool occt_ok = true;
        for (const OcctFace& f : build_occt_faces()) occt_ok = split_occt(f, &b) && occt_ok;
        if (!ours_ok || !occt_ok || a.size() != b.size()) {
            std::fprintf(stderr, "face_split_bench: a split failed (ours %d, Open CASCADE %d)\n", ours_ok, occt_ok);
            return false;
        }
        for (size_t i = 0; i < a.size(); ++i)
            if (std::fabs(a[i] - b[i]) > 1e-6) {
                std::fprintf(stderr, "face_split_bench: face %zu piece shares differ: %.9f and %.9f\n", i / 2, a[i],
                             b[i]);
                return false;
            }
        return true;
    }();
    return ok;
}

void BM_FaceSplit_Ours(benchmark::State& state) {
    if (!checked_once()) {
        state.SkipWithError("the sides disagree");
        return;
    }
    OurFaces ours;
    build_our_faces(&ours);
    for (auto _ : state) {
        state.PauseTiming();
        gco_block work{nullptr, 0, 0, 0};
        copy_gco_block(&ours.block, &work);
        grow_gco_block(&work, 200);
        state.ResumeTiming();
        const bool ok = split_our_copy(&work, ours.faces, nullptr);
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        free_gco_block(&work);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_FaceSplit_Ours)->Unit(benchmark::kMicrosecond);

void BM_FaceSplit_OcctFaceDivide(benchmark::State& state) {
    if (!checked_once()) {
        state.SkipWithError("the sides disagree");
        return;
    }
    const std::vector<OcctFace> faces = build_occt_faces();
    for (auto _ : state)
        for (const OcctFace& f : faces) benchmark::DoNotOptimize(split_occt(f, nullptr));
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_FaceSplit_OcctFaceDivide)->Unit(benchmark::kMicrosecond);

}  // namespace
