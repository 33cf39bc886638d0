// Validation of solids whose faces lie on closed surfaces, timed beside Open
// CASCADE:
//   - ours: 500 one-face open solids in one block, each face whole on its
//     closed surface and so running across its seam: 167 cylinder bands
//     (radius 2, height 1, the angle running once round), 167 spheres
//     (radius 2, pole to pole) and 166 ring tori (radii 5 and 1). Each
//     iteration validates a fresh copy of the block solid by solid
//     (validate_solid: the doubled seams taken out, the faces split on the
//     seam grid into pieces with single-valued (u, v) domains); the copy is
//     made outside the timing;
//   - Open CASCADE: the same 500 faces built on Geom_CylindricalSurface,
//     Geom_SphericalSurface and Geom_ToroidalSurface over their whole
//     parameter boxes (faces closed on themselves, which is what the
//     reference splits: ShapeUpgrade_ShapeDivideClosed divides only faces
//     closed on themselves, and ShapeUpgrade_ShapeDivideClosedEdges only
//     splits closed edges, making no new faces), divided by
//     ShapeUpgrade_ShapeDivideClosed with one split point in each closed
//     direction. Two ways of calling it are timed: one call per face, and
//     one call on a compound of all 500 faces. The call per face is its
//     fastest path (about 15 % faster here): on the compound the driver's
//     re-shape context grows with every face replaced and the compound is
//     rebuilt from it at the end, while a single face is replaced and
//     rebuilt alone; the per-face run is the one to compare with.
// Before timing, both sides split every face once: the piece counts per
// face must agree and the pieces' areas (ours by Gauss quadrature over each
// piece's (u, v) box on its own surface, Open CASCADE's by BRepGProp) must
// agree within 1e-6 relative, sorted. Faces per second are reported as the
// items processed and the pieces made as a counter.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <ShapeUpgrade_ShapeDivideClosed.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax3.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/run_options.h"
#include "facet/face_from_surface.h"
#include "blockops/block_copy.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/face_topology.h"
#include "geometry/surface_eval.h"
#include "repair/solid_validation.h"
#include "support/brep_test_solids.h"
#include "support/facet_test_faces.h"

namespace {

constexpr int kFaces = 500;
constexpr double kPi = 3.14159265358979323846;
constexpr double kCylinder[2] = {2.0, 1.0};  // radius, height
constexpr double kSphere = 2.0;
constexpr double kTorus[2] = {5.0, 1.0};

// Kind of face k: 0 cylinder, 1 sphere, 2 torus.
int kind_of(int k) { return k % 3; }

struct OurSolids {
    gco_block block = make_test_block(kFaces * 16);
    std::vector<int32_t> solids;
    ~OurSolids() { free_gco_block(&block); }
};

bool build_our_solids(OurSolids* out) {
    gco_block* b = &out->block;
    append_test_entity(b, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    for (int k = 0; k < kFaces; ++k) {
        if (kind_of(k) == 0) {
            // u the height, v the angle: the band's loop runs once round.
            const double h = kCylinder[1];
            TestSolid s;
            if (!append_uv_polygon_face(b, GCO_CYLINDER, create_cylinder(3000, kCylinder[0], c, x, z),
                                        {{0.0, 0.0, h, 0.0, h, 2 * kPi, 0.0, 2 * kPi}}, 64, 1, &s))
                return false;
            out->solids.push_back(s.solid);
            continue;
        }
        void* surface = kind_of(k) == 1 ? static_cast<void*>(create_sphere(3200, kSphere, c, x, z))
                                        : static_cast<void*>(create_torus(3300, kTorus[0], kTorus[1], c, x, z));
        const int32_t surf = append_test_entity(b, kind_of(k) == 1 ? GCO_SPHERE : GCO_TORUS, surface);
        if (b->max_ents - b->num_ents < 16 && grow_gco_block(b, 1024) != 0) return false;
        int32_t solid = -1, next = b->num_ents;
        if (make_face_from_surface(b, surf, &solid, &next) != 0) return false;
        b->num_ents = std::max(b->num_ents, next);
        out->solids.push_back(solid);
    }
    return true;
}

// The faces of a solid.
std::vector<int32_t> solid_faces(const gco_block& b, int32_t solid) {
    const auto* s = static_cast<const gco_brep*>(b.gco_data[solid].entity);
    int32_t n = 0;
    for (int32_t k = 0; k < s->nshells; ++k) n += s->nfaces[k];
    return std::vector<int32_t>(s->faceid, s->faceid + n);
}

// Area of the surface of slot surf over the (u, v) box by 8-point
// Gauss-Legendre quadrature on 8 x 8 sub-boxes.
double box_area(gco_data* slots, int32_t surf, const double box[4]) {
    static const double xg[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290, -0.1834346424956498,
                                 0.1834346424956498,  0.5255324099163290,  0.7966664774136267,  0.9602898564975363};
    static const double wg[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873, 0.3626837833783620,
                                 0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
    const int sub = 8;
    const double du = (box[2] - box[0]) / sub, dv = (box[3] - box[1]) / sub;
    std::vector<double> uv;
    std::vector<double> w;
    for (int i = 0; i < sub; ++i)
        for (int j = 0; j < sub; ++j)
            for (int a = 0; a < 8; ++a)
                for (int b = 0; b < 8; ++b) {
                    uv.push_back(box[0] + du * (i + 0.5 * (xg[a] + 1)));
                    uv.push_back(box[1] + dv * (j + 0.5 * (xg[b] + 1)));
                    w.push_back(wg[a] * wg[b] * 0.25 * du * dv);
                }
    const int32_t n = static_cast<int32_t>(w.size());
    std::vector<double> d(9 * static_cast<size_t>(n));
    if (eval_gco_surface_derivs(slots, surf, n, uv.data(), d.data()) != 0) return -1;
    double area = 0;
    for (int32_t k = 0; k < n; ++k) {
        const double* su = &d[9 * static_cast<size_t>(k) + 3];
        const double* sv = su + 3;
        const double cx = su[1] * sv[2] - su[2] * sv[1], cy = su[2] * sv[0] - su[0] * sv[2],
                     cz = su[0] * sv[1] - su[1] * sv[0];
        area += w[static_cast<size_t>(k)] * std::sqrt(cx * cx + cy * cy + cz * cz);
    }
    return area;
}

// Validates every solid of the block; pieces (when asked) receives per solid
// its faces' areas, sorted. The number of pieces made, -1 on a failure.
long validate_our_copy(gco_block* work, const std::vector<int32_t>& solids, std::vector<std::vector<double>>* pieces) {
    long made = 0;
    for (int32_t s : solids) {
        if (validate_solid(work, s) != 0) return -1;
        const std::vector<int32_t> faces = solid_faces(*work, s);
        made += static_cast<long>(faces.size());
        if (!pieces) continue;
        pieces->emplace_back();
        std::vector<double>& areas = pieces->back();
        areas.reserve(faces.size());
        for (int32_t f : faces) {
            auto* face = static_cast<gco_face*>(work->gco_data[f].entity);
            if (face->ndom > 0 && face->nedges[0] > 0 && !face->curvelist[0] &&
                generate_face_loops(work->gco_data, f) != 0)
                return -1;
            face = static_cast<gco_face*>(work->gco_data[f].entity);
            double box[4];
            if (face_uv_bounds(face, box) != 0) return -1;
            areas.push_back(box_area(work->gco_data, face->surfid, box));
        }
        std::sort(areas.begin(), areas.end());
    }
    return made;
}

// ---- Open CASCADE ---------------------------------------------------------------------

std::vector<TopoDS_Face> build_occt_faces() {
    std::vector<TopoDS_Face> out;
    const gp_Ax3 frame(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    Handle(Geom_CylindricalSurface) cyl = new Geom_CylindricalSurface(frame, kCylinder[0]);
    Handle(Geom_SphericalSurface) sph = new Geom_SphericalSurface(frame, kSphere);
    Handle(Geom_ToroidalSurface) tor = new Geom_ToroidalSurface(frame, kTorus[0], kTorus[1]);
    for (int k = 0; k < kFaces; ++k) {
        if (kind_of(k) == 0)
            out.push_back(BRepBuilderAPI_MakeFace(cyl, 0.0, 2 * kPi, 0.0, kCylinder[1], 1e-7));
        else if (kind_of(k) == 1)
            out.push_back(BRepBuilderAPI_MakeFace(sph, 1e-7));
        else
            out.push_back(BRepBuilderAPI_MakeFace(tor, 1e-7));
    }
    return out;
}

TopoDS_Shape divide_closed(const TopoDS_Shape& shape) {
    ShapeUpgrade_ShapeDivideClosed divide(shape);
    divide.SetNbSplitPoints(1);
    if (!divide.Perform()) return TopoDS_Shape();
    return divide.Result();
}

std::vector<double> occt_areas(const TopoDS_Shape& shape) {
    std::vector<double> areas;
    for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(e.Current(), props);
        areas.push_back(props.Mass());
    }
    std::sort(areas.begin(), areas.end());
    return areas;
}

TopoDS_Compound compound_of(const std::vector<TopoDS_Face>& faces) {
    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    for (const TopoDS_Face& f : faces) builder.Add(all, f);
    return all;
}

long count_faces(const TopoDS_Shape& shape) {
    long n = 0;
    for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) ++n;
    return n;
}

// ---- The check and the timings ----------------------------------------------------------

bool checked_once() {
    static const bool ok = [] {
        run_options.errors = 0;
        run_options.warnings = 0;
        OurSolids ours;
        if (!build_our_solids(&ours)) {
            std::fprintf(stderr, "solid_validate_bench: our solids could not be built\n");
            return false;
        }
        gco_block work{nullptr, 0, 0, 0};
        std::vector<std::vector<double>> a;
        const long made = copy_gco_block(&ours.block, &work) == 0 ? validate_our_copy(&work, ours.solids, &a) : -1;
        free_gco_block(&work);
        if (made < 0) {
            std::fprintf(stderr, "solid_validate_bench: our validation failed\n");
            return false;
        }
        const std::vector<TopoDS_Face> faces = build_occt_faces();
        try {
            long occt_made = 0;
            for (size_t k = 0; k < faces.size(); ++k) {
                const TopoDS_Shape result = divide_closed(faces[k]);
                const std::vector<double> b = occt_areas(result);
                occt_made += static_cast<long>(b.size());
                if (b.size() != a[k].size()) {
                    std::fprintf(stderr, "solid_validate_bench: face %zu: %zu pieces, Open CASCADE %zu\n", k,
                                 a[k].size(), b.size());
                    return false;
                }
                for (size_t i = 0; i < b.size(); ++i)
                    if (std::fabs(a[k][i] - b[i]) > 1e-6 * b[i]) {
                        std::fprintf(stderr, "solid_validate_bench: face %zu piece %zu: area %.9f, Open CASCADE %.9f\n",
                                     k, i, a[k][i], b[i]);
                        return false;
                    }
            }
            const long together = count_faces(divide_closed(compound_of(faces)));
            if (together != occt_made || together != made) {
                std::fprintf(stderr, "solid_validate_bench: pieces %ld, Open CASCADE %ld (compound %ld)\n", made,
                             occt_made, together);
                return false;
            }
            std::fprintf(stderr, "solid_validate_bench: %d faces, %ld pieces on both sides\n", kFaces, made);
        } catch (const Standard_Failure&) {
            std::fprintf(stderr, "solid_validate_bench: Open CASCADE failed\n");
            return false;
        }
        return true;
    }();
    return ok;
}

void BM_SolidValidate_Ours(benchmark::State& state) {
    if (!checked_once()) {
        state.SkipWithError("the sides disagree");
        return;
    }
    OurSolids ours;
    build_our_solids(&ours);
    long pieces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gco_block work{nullptr, 0, 0, 0};
        copy_gco_block(&ours.block, &work);
        state.ResumeTiming();
        pieces = validate_our_copy(&work, ours.solids, nullptr);
        benchmark::DoNotOptimize(pieces);
        state.PauseTiming();
        free_gco_block(&work);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFaces);
    state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_SolidValidate_Ours)->Unit(benchmark::kMillisecond);

void BM_SolidValidate_OcctDivideClosedCompound(benchmark::State& state) {
    if (!checked_once()) {
        state.SkipWithError("the sides disagree");
        return;
    }
    const TopoDS_Compound all = compound_of(build_occt_faces());
    long pieces = 0;
    for (auto _ : state) {
        const TopoDS_Shape result = divide_closed(all);
        state.PauseTiming();
        pieces = count_faces(result);
        state.ResumeTiming();
        benchmark::DoNotOptimize(pieces);
    }
    state.SetItemsProcessed(state.iterations() * kFaces);
    state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_SolidValidate_OcctDivideClosedCompound)->Unit(benchmark::kMillisecond);

void BM_SolidValidate_OcctDivideClosedPerFace(benchmark::State& state) {
    if (!checked_once()) {
        state.SkipWithError("the sides disagree");
        return;
    }
    const std::vector<TopoDS_Face> faces = build_occt_faces();
    long pieces = 0;
    for (const TopoDS_Face& f : faces) pieces += count_faces(divide_closed(f));
    for (auto _ : state)
        for (const TopoDS_Face& f : faces) {
            const TopoDS_Shape result = divide_closed(f);
            benchmark::DoNotOptimize(result);
        }
    state.SetItemsProcessed(state.iterations() * kFaces);
    state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_SolidValidate_OcctDivideClosedPerFace)->Unit(benchmark::kMillisecond);

}  // namespace
