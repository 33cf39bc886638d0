// B-rep preparation of a solid of psurface faces, timed beside Open CASCADE:
//   - one open solid of 500 faces, each on its own bicubic psurface and
//     bounded by the rectangle of its whole (u, v) range, half of them on a
//     sheet creased along u = 1 and v = 1 (a C0 knot line each way), half on
//     a tube closed in u (its first and last columns meet; the interior u
//     knots are simple) whose radius bends at v = 1 (a C0 knot line in v).
//     prepare_brep copies the solid, splits every sheet into four faces at
//     its knot lines and every tube at its v line and once across its
//     closure, and divides the edge curves at their C0 knots;
//   - the same 500 faces as Open CASCADE faces on Geom_BSplineSurface (the
//     tubes' faces with a seam edge), in one compound, through
//     ShapeUpgrade_ShapeDivideContinuity (C1 criterion for the surfaces, the
//     3D curves and the (u, v) curves) and then ShapeUpgrade_ShapeDivideClosed
//     (one split point).
// Before timing both sides prepare the solid once: each must make four
// faces of every face, 2000 in all. Faces per second (of the 500) are
// reported as the items processed, the pieces made as a counter.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Builder.hxx>
#include <Geom_BSplineSurface.hxx>
#include <GeomAbs_Shape.hxx>
#include <ShapeUpgrade_ShapeDivideClosed.hxx>
#include <ShapeUpgrade_ShapeDivideContinuity.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pnt.hxx>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "bench_sides.h"
#include "blockops/block_copy.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/psurface.h"
#include "repair/brep_split.h"
#include "support/brep_test_solids.h"
#include "support/facet_test_faces.h"

namespace {

constexpr int kFaces = 500;     // half sheets, half tubes
constexpr int kDegree = 3;
constexpr int kPiecesPerFace = 4;

// ---- The two surfaces, as control nets -----------------------------------------------

struct Net {
    int ncols = 0, nrows = 0;
    std::vector<std::array<double, 3>> points;   // row after row (v), u fastest
    std::vector<double> uknots, vknots;         // our storage: ncols + degree - 1 knots
    double u_end = 0, v_end = 0;                // the range is [0, u_end] x [0, v_end]
    bool uclosed = false;
};

// Knots 0 0 0 1 1 1 2 2 2 (a C0 knot at 1) and their Greville abscissae.
const double kCreaseKnots[] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
const double kCreaseGreville[] = {0, 1.0 / 3, 2.0 / 3, 1, 4.0 / 3, 5.0 / 3, 2};

// A sheet over [0, 2]^2 shifted by dx: x = u, y = v, z creased along u = 1
// and v = 1 (linear pieces between them, so the Greville points give it
// exactly).
Net sheet(double dx) {
    Net n;
    n.ncols = n.nrows = 7;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            const double u = kCreaseGreville[c], v = kCreaseGreville[r];
            n.points.push_back({dx + u, v, 0.3 * std::fabs(u - 1) + 0.3 * std::fabs(v - 1)});
        }
    n.uknots.assign(std::begin(kCreaseKnots), std::end(kCreaseKnots));
    n.vknots = n.uknots;
    n.u_end = n.v_end = 2;
    return n;
}

// A tube about the z axis through (dx, 0): in u a clamped cubic through
// eight poles whose first and last are one (seven on a circle), knots
// 0 0 0 1 2 3 4 5 5 5; in v the radius 1 + 0.3 |v - 1| and the height
// 1.5 v (exact through the Greville points of the creased knots).
Net tube(double dx) {
    Net n;
    n.ncols = 8;
    n.nrows = 7;
    for (int r = 0; r < 7; ++r) {
        const double v = kCreaseGreville[r];
        const double radius = 1 + 0.3 * std::fabs(v - 1);
        for (int c = 0; c < 8; ++c) {
            const double a = 2 * M_PI * (c % 7) / 7.0;
            n.points.push_back({dx + radius * std::cos(a), radius * std::sin(a), 1.5 * v});
        }
    }
    n.uknots = {0, 0, 0, 1, 2, 3, 4, 5, 5, 5};
    n.vknots.assign(std::begin(kCreaseKnots), std::end(kCreaseKnots));
    n.u_end = 5;
    n.v_end = 2;
    n.uclosed = true;
    return n;
}

Net face_net(int k) { return k % 2 == 0 ? sheet(3.0 * k) : tube(3.0 * k); }

// ---- Ours ------------------------------------------------------------------------------------

gco_psurface* our_surface(const Net& n) {
    std::vector<double> pts;
    for (const auto& p : n.points) pts.insert(pts.end(), {p[0], p[1], p[2], 1.0});
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, kDegree, kDegree, n.ncols, n.nrows, pts.data(), 0.0, n.uknots.data(), n.vknots.data(),
                           origin, 0, 0, 0, n.uclosed ? 1 : 0, 0, 0, 0);
}

struct OurSolid {
    gco_block block = make_test_block(16 * kFaces);
    int32_t solid = -1;
    ~OurSolid() { free_gco_block(&block); }
};

// The 500 faces, each made as the only face of its own open solid, then one
// open solid naming them all. false when a face cannot be made.
bool build_our_solid(OurSolid* out, int count = kFaces) {
    append_test_entity(&out->block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    std::vector<int32_t> faces;
    for (int k = 0; k < count; ++k) {
        const Net n = face_net(k);
        TestSolid s;
        if (!append_uv_polygon_face(&out->block, GCO_PSURFACE, our_surface(n),
                                    {{0, 0, n.u_end, 0, n.u_end, n.v_end, 0, n.v_end}}, 4, 1, &s))
            return false;
        faces.push_back(s.faces[0]);
    }
    const int32_t counts[1] = {count};
    out->solid = append_test_entity(&out->block, GCO_OPEN_SOLID, create_bsolid(2400, 0, 1, counts, faces.data()));
    return out->solid > 0;
}

// Prepares the solid of a copy of the block; pieces receives the faces of
// the prepared solid. false when the preparation fails or splits nothing.
bool prepare_our_copy(const OurSolid& ours, int* pieces) {
    gco_block work{nullptr, 0, 0, 0};
    gco_block source = ours.block;
    if (copy_gco_block(&source, &work) != 0) return false;
    int32_t flag = 0;
    gco_block prepared{nullptr, 0, 0, 0xFFFFFFFFu};
    const int status = prepare_brep(&work, ours.solid, &flag, &prepared);
    bool ok = status == 0 && flag == 1 && prepared.gco_data != nullptr;
    if (ok && pieces) {
        const auto* s = static_cast<const gco_brep*>(prepared.gco_data[0].entity);
        *pieces = 0;
        for (int32_t i = 0; i < s->nshells; ++i) *pieces += s->nfaces[i];
    }
    free_gco_block(&prepared);
    free_gco_block(&work);
    return ok;
}

// ---- Open CASCADE ---------------------------------------------------------------------

// Our stored knots (first and last repeated degree times) as Open CASCADE's
// distinct knots and multiplicities (the ends degree + 1).
void occt_knots(const std::vector<double>& stored, TColStd_Array1OfReal* knots, TColStd_Array1OfInteger* mults) {
    std::vector<double> k;
    std::vector<int> m;
    for (size_t i = 0; i < stored.size(); ++i) {
        if (!k.empty() && stored[i] == k.back()) ++m.back();
        else {
            k.push_back(stored[i]);
            m.push_back(1);
        }
    }
    m.front() += 1;
    m.back() += 1;
    knots->Resize(1, static_cast<int>(k.size()), false);
    mults->Resize(1, static_cast<int>(m.size()), false);
    for (size_t i = 0; i < k.size(); ++i) {
        knots->SetValue(static_cast<int>(i) + 1, k[i]);
        mults->SetValue(static_cast<int>(i) + 1, m[i]);
    }
}

TopoDS_Compound build_occt_faces(int count = kFaces) {
    TopoDS_Compound all;
    BRep_Builder builder;
    builder.MakeCompound(all);
    for (int k = 0; k < count; ++k) {
        const Net n = face_net(k);
        TColgp_Array2OfPnt poles(1, n.ncols, 1, n.nrows);
        for (int r = 0; r < n.nrows; ++r)
            for (int c = 0; c < n.ncols; ++c) {
                const auto& p = n.points[static_cast<size_t>(r * n.ncols + c)];
                poles.SetValue(c + 1, r + 1, gp_Pnt(p[0], p[1], p[2]));
            }
        TColStd_Array1OfReal uk(1, 1), vk(1, 1);
        TColStd_Array1OfInteger um(1, 1), vm(1, 1);
        occt_knots(n.uknots, &uk, &um);
        occt_knots(n.vknots, &vk, &vm);
        Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, uk, vk, um, vm, kDegree, kDegree);
        builder.Add(all, BRepBuilderAPI_MakeFace(s, 0, n.u_end, 0, n.v_end, 1e-7).Face());
    }
    return all;
}

// Divides the compound at C1 breaks, then its closed faces; pieces receives
// the faces made. false when a stage throws.
bool divide_occt(const TopoDS_Compound& faces, int* pieces) {
    try {
        ShapeUpgrade_ShapeDivideContinuity continuity(faces);
        continuity.SetBoundaryCriterion(GeomAbs_C1);
        continuity.SetPCurveCriterion(GeomAbs_C1);
        continuity.SetSurfaceCriterion(GeomAbs_C1);
        continuity.Perform();
        ShapeUpgrade_ShapeDivideClosed closed(continuity.Result());
        closed.SetNbSplitPoints(1);
        closed.Perform();
        const TopoDS_Shape result = closed.Result();
        if (pieces) {
            *pieces = 0;
            for (TopExp_Explorer e(result, TopAbs_FACE); e.More(); e.Next()) ++*pieces;
        }
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}

// ---- The check and the timings ----------------------------------------------------------

// Pieces made of the first count faces by both sides; "" when both make
// four of each face.
std::string check_count(int count) {
    OurSolid ours;
    if (!build_our_solid(&ours, count)) return "our faces could not be built";
    int a = 0, b = 0;
    if (!prepare_our_copy(ours, &a)) return "our preparation failed or split nothing";
    if (!divide_occt(build_occt_faces(count), &b)) return "Open CASCADE's division threw";
    std::fprintf(stderr, "brep_preparation_bench: %d faces, pieces ours %d, Open CASCADE %d\n", count, a, b);
    if (a != count * kPiecesPerFace || b != count * kPiecesPerFace) {
        char text[160];
        std::snprintf(text, sizeof text, "pieces of %d faces: ours %d, Open CASCADE %d, expected %d", count, a, b,
                      count * kPiecesPerFace);
        return text;
    }
    return "";
}

// A sheet alone, a sheet and a tube, then all the faces.
std::string check_sides() {
    run_options.errors = 0;
    for (int count : {1, 2, kFaces}) {
        const std::string problem = check_count(count);
        if (!problem.empty()) return problem;
    }
    return "";
}

void BM_BrepPreparation_Ours(benchmark::State& state) {
    if (!sides_agree<check_sides>(state)) return;
    OurSolid ours;
    build_our_solid(&ours);
    int pieces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gco_block work{nullptr, 0, 0, 0};
        gco_block source = ours.block;
        copy_gco_block(&source, &work);
        state.ResumeTiming();
        int32_t flag = 0;
        gco_block prepared{nullptr, 0, 0, 0xFFFFFFFFu};
        benchmark::DoNotOptimize(prepare_brep(&work, ours.solid, &flag, &prepared));
        state.PauseTiming();
        if (prepared.gco_data != nullptr) pieces = static_cast<const gco_brep*>(prepared.gco_data[0].entity)->nfaces[0];
        free_gco_block(&prepared);
        free_gco_block(&work);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFaces);
    state.counters["pieces"] = pieces;
}
BENCHMARK(BM_BrepPreparation_Ours)->Unit(benchmark::kMillisecond);

void BM_BrepPreparation_OcctDivideContinuityClosed(benchmark::State& state) {
    if (!sides_agree<check_sides>(state)) return;
    int pieces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const TopoDS_Compound faces = build_occt_faces();
        state.ResumeTiming();
        benchmark::DoNotOptimize(divide_occt(faces, &pieces));
    }
    state.SetItemsProcessed(state.iterations() * kFaces);
    state.counters["pieces"] = pieces;
}
BENCHMARK(BM_BrepPreparation_OcctDivideContinuityClosed)->Unit(benchmark::kMillisecond);

}  // namespace
