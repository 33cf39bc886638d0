// The open-solid fallback of the body builder (every face its own kernel
// sheet body, the sheets sewn, the small-body report) beside Open CASCADE
// making the same faces directly and sewing them.
//
// Why: every open solid, and every B-rep solid that does not become one
// body, takes this road: one face at a time through the per-face sheet
// builder (its tries, roll-back marks and the read-back of the kernel edges),
// then one sewing of all sheets. A model's skins can hold hundreds of faces.
// Target: ours at most 4 x occt.
//
// The model: one open solid (type 27) of 500 curved faces, a 25 x 20 grid of
// 10 mm bilinear psurface patches over the height field
// z = 3 sin(0.3 i) cos(0.2 j) (twisted, so no patch is planar), sharing
// their 546 vertices and 1,045 straight string edges (955 between two faces,
// 90 on the border), each edge a straight line that lies on both patches.
// One timed run, in a fresh kernel session (reset with the timer paused):
//   ours    open_solid_to_ps_bodies with the default options: the faces
//           separated into one-face open solids, each prepared and made a
//           sheet body (tries, roll-back marks, read-back of the kernel
//           edges), the sheets sewn (PK_BODY_sew_bodies, tolerance 1e-4 m,
//           five iterations) and the bodies reported;
//   occt    the same 500 surfaces as degree-1 Geom_BSplineSurface faces
//           bounded by their natural edges (BRepBuilderAPI_MakeFace with
//           the surface's bounds), sewn by BRepBuilderAPI_Sewing at 0.1 mm
//           with analysis of degenerate shapes, cutting and non-manifold
//           mode off. That is its fastest path for the same accuracy: the
//           faces' edges meet end to end, so nothing needs cutting (the
//           cut and the degenerate analysis only add passes over the
//           edges), and the natural-bounds face comes with its parameter
//           curves, so nothing has to be projected. The sewing with its
//           default options runs beside it as the check of that choice
//           (about 5% more instructions on this model, callgrind).
// Before timing, both sides run once and must agree: one sheet of 500
// faces, 1,045 edges of which 90 free (ours: the sheet's edges, 90 being
// 2 x 1,045 - 4 x 500; occt: the sewing's free and contiguous edges) and
// areas equal within 1e-6 relative; a difference stops the benchmark with an
// error. Timing: CPU time per run, medians of 5 repetitions, pinned to one
// core (taskset -c N); items are faces; the label gives the bodies made.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_sides.h"
#include "occt_bilinear_face.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_routes.h"
#include "platform/pk/pk.h"
#include "support/brep_test_solids.h"

namespace {

constexpr int kNu = 25, kNv = 20;           // patches along x and y
constexpr int kFaces = kNu * kNv;           // 500
constexpr int kEdgesH = kNu * (kNv + 1);    // edges along x
constexpr int kEdgesW = (kNu + 1) * kNv;    // edges along y
constexpr int kEdges = kEdgesH + kEdgesW;   // 1,045
constexpr int kFreeEdges = 2 * (kNu + kNv); // 90
constexpr double kCell = 10.0;              // mm
constexpr double kSewMm = 0.1;              // the program's default sewing gap, 1e-4 m

double grid_height(int i, int j) { return 3.0 * std::sin(0.3 * i) * std::cos(0.2 * j); }
void grid_corner(int i, int j, double p[3]) {
    p[0] = i * kCell;
    p[1] = j * kCell;
    p[2] = grid_height(i, j);
}

// The open solid, built slot by slot in a block whose ids follow from the
// grid: vertices, curves, edges, surfaces, faces, the solid.
struct GridSolid {
    gco_block block{};
    int32_t solid = -1;
    GridSolid() {
        block = make_test_block(1 + (kNu + 1) * (kNv + 1) + 2 * kEdges + 2 * kFaces + 1);
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');  // slot 0: id 0 means none
        const int32_t vbase = block.num_ents;
        const int32_t cbase = vbase + (kNu + 1) * (kNv + 1);
        const int32_t ebase = cbase + kEdges;
        const int32_t sbase = ebase + kEdges;
        const int32_t fbase = sbase + kFaces;
        solid = fbase + kFaces;
        auto V = [&](int i, int j) { return vbase + i * (kNv + 1) + j; };
        auto H = [&](int i, int j) { return i * (kNv + 1) + j; };            // V(i,j) to V(i+1,j)
        auto W = [&](int i, int j) { return kEdgesH + i * kNv + j; };        // V(i,j) to V(i,j+1)
        auto F = [&](int i, int j) { return fbase + i * kNv + j; };
        for (int i = 0; i <= kNu; ++i)
            for (int j = 0; j <= kNv; ++j) {
                std::vector<int32_t> edges;
                if (i > 0) edges.push_back(ebase + H(i - 1, j));
                if (i < kNu) edges.push_back(ebase + H(i, j));
                if (j > 0) edges.push_back(ebase + W(i, j - 1));
                if (j < kNv) edges.push_back(ebase + W(i, j));
                double p[3];
                grid_corner(i, j, p);
                append_test_entity(&block, GCO_VERTEX,
                                   create_vertex(2300, p, static_cast<int>(solid), static_cast<int>(edges.size()),
                                                 edges.data()));
            }
        struct EdgeEnds {
            int i0, j0, i1, j1;
        };
        std::vector<EdgeEnds> ends(kEdges);
        for (int i = 0; i < kNu; ++i)
            for (int j = 0; j <= kNv; ++j) ends[H(i, j)] = {i, j, i + 1, j};
        for (int i = 0; i <= kNu; ++i)
            for (int j = 0; j < kNv; ++j) ends[W(i, j)] = {i, j, i, j + 1};
        for (const EdgeEnds& e : ends) {
            double p[6];
            grid_corner(e.i0, e.j0, p);
            grid_corner(e.i1, e.j1, p + 3);
            append_test_entity(&block, GCO_STRING, create_string(303, p, 304));
        }
        for (int k = 0; k < kEdges; ++k) {
            const EdgeEnds& e = ends[k];
            int32_t faces[2] = {-1, -1};
            int n = 0;
            if (k < kEdgesH) {  // between the patches below and above
                if (e.j0 > 0) faces[n++] = F(e.i0, e.j0 - 1);
                if (e.j0 < kNv) faces[n++] = F(e.i0, e.j0);
            } else {            // between the patches left and right
                if (e.i0 > 0) faces[n++] = F(e.i0 - 1, e.j0);
                if (e.i0 < kNu) faces[n++] = F(e.i0, e.j0);
            }
            const int32_t verts[2] = {V(e.i0, e.j0), V(e.i1, e.j1)};
            append_test_entity(&block, GCO_EDGE, create_edge(2200, static_cast<int>(cbase + k), n, faces, verts));
        }
        for (int i = 0; i < kNu; ++i)
            for (int j = 0; j < kNv; ++j) {
                // Bezier patch of degree 1 x 1: the four corners, u along x.
                double pts[16];
                const int corners[4][2] = {{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}};
                for (int c = 0; c < 4; ++c) {
                    grid_corner(corners[c][0], corners[c][1], pts + 4 * c);
                    pts[4 * c + 3] = 1.0;
                }
                append_test_entity(&block, GCO_PSURFACE, create_psurface(801, 1, 1, 2, 2, pts, 0.0));
            }
        for (int i = 0; i < kNu; ++i)
            for (int j = 0; j < kNv; ++j) {
                gco_face* face = create_face(2100, static_cast<int>(solid), static_cast<int>(sbase + i * kNv + j), 1,
                                             4, 1);
                face->nedges[0] = 4;
                const int32_t uses[4] = {ebase + H(i, j), ebase + W(i + 1, j), ebase + H(i, j + 1), ebase + W(i, j)};
                const int32_t dirs[4] = {1, 1, -1, -1};
                for (int k = 0; k < 4; ++k) {
                    face->edgeptr[k] = uses[k];
                    face->direction[k] = dirs[k];
                }
                append_test_entity(&block, GCO_FACE, face);
            }
        std::vector<int32_t> faceids;
        for (int f = 0; f < kFaces; ++f) faceids.push_back(fbase + f);
        const int32_t nfaces[1] = {kFaces};
        append_test_entity(&block, GCO_OPEN_SOLID, create_bsolid(2400, 1, 1, nfaces, faceids.data()), 'n');
    }
    ~GridSolid() { free_gco_block(&block); }
};

GridSolid& grid_solid() {
    static GridSolid model;
    return model;
}

// A fresh kernel session and body builder state, as at the start of an
// export.
void fresh_kernel_session() {
    reset_run_options(run_options);
    run_options.info = 0;
    run_options.errors = 0;
    run_options.screenprint = 0;
    run_options.scale = 1000.0;
    run_options.units = 1.0;
    pk_layer_reset();
    ps_attribute_defs() = PsAttributeDefs{};
    ps_output_state() = body_builder_output{};
    ps_output_state().xt_output = 1;
    error_counter = 0;
}

struct OurResult {
    int status = -1;
    std::vector<int> bodies;
    int faces_made = 0, faces_failed = 0;
};

// The fallback road on the grid solid: open_solid_to_ps_bodies (the faces
// separated, each prepared and made a sheet body, the sheets sewn, the
// report's small bodies dropped, the solid's attributes given to the rest).
OurResult fallback_ours(GridSolid& model) {
    OurResult out;
    out.status = open_solid_to_ps_bodies(&model.block, model.solid, &out.bodies, &out.faces_made, &out.faces_failed);
    return out;
}

// The faces, edges and area (mm^2) of a kernel sheet body.
struct SheetFacts {
    int type = 0, faces = -1, edges = -1;
    double area = 0;
};

SheetFacts facts_of_sheet(int body) {
    SheetFacts f;
    PK_BODY_ask_type(body, &f.type);
    PK_BODY_ask_faces(body, &f.faces, nullptr);
    PK_BODY_ask_edges(body, &f.edges, nullptr);
    double amount = 0, mass = 0, periphery = 0, c[3], m[9];
    const PK_TOPOL_t topol = body;
    if (PK_TOPOL_eval_mass_props(1, &topol, 0.9, nullptr, &amount, &mass, c, m, &periphery) == 0)
        f.area = amount * 1e6;
    return f;
}

std::vector<TopoDS_Face> occt_grid_faces() {
    std::vector<TopoDS_Face> faces;
    faces.reserve(kFaces);
    for (int i = 0; i < kNu; ++i)
        for (int j = 0; j < kNv; ++j) {
            double p00[3], p10[3], p01[3], p11[3];
            grid_corner(i, j, p00);
            grid_corner(i + 1, j, p10);
            grid_corner(i, j + 1, p01);
            grid_corner(i + 1, j + 1, p11);
            faces.push_back(occt_bilinear_face(p00, p10, p01, p11));
        }
    return faces;
}

struct OcctResult {
    int shells = 0, faces = 0, free = 0, contiguous = 0;
    double area = 0;
};

// Faces made and sewn (with the sewing's default options when asked, as a
// check of the choice above); the counts and area only when asked (not
// timed).
OcctResult sew_occt_grid(bool measure, bool default_options = false) {
    const std::vector<TopoDS_Face> faces = occt_grid_faces();
    BRepBuilderAPI_Sewing sewing(kSewMm, true, default_options, default_options, false);
    for (const TopoDS_Face& f : faces) sewing.Add(f);
    sewing.Perform();
    const TopoDS_Shape sewn = sewing.SewedShape();
    OcctResult out;
    out.free = sewing.NbFreeEdges();
    out.contiguous = sewing.NbContigousEdges();
    if (measure) {
        TopTools_IndexedMapOfShape map;
        TopExp::MapShapes(sewn, TopAbs_SHELL, map);
        out.shells = map.Extent();
        map.Clear();
        TopExp::MapShapes(sewn, TopAbs_FACE, map);
        out.faces = map.Extent();
        GProp_GProps props;
        BRepGProp::SurfaceProperties(sewn, props, 1e-10);
        out.area = props.Mass();
    }
    benchmark::DoNotOptimize(sewn);
    return out;
}

std::string check_fallback_sides() {
    fresh_kernel_session();
    const OurResult ours = fallback_ours(grid_solid());
    if (ours.status != 0 || ours.bodies.size() != 1 || ours.faces_failed != 0)
        return "ours: status " + std::to_string(ours.status) + ", " + std::to_string(ours.bodies.size()) +
               " bodies, " + std::to_string(ours.faces_failed) + " faces failed";
    const SheetFacts sheet = facts_of_sheet(ours.bodies[0]);
    if (sheet.type != KI_body_sheet || sheet.faces != kFaces || sheet.edges != kEdges)
        return "ours: type " + std::to_string(sheet.type) + ", " + std::to_string(sheet.faces) + " faces, " +
               std::to_string(sheet.edges) + " edges";
    for (bool defaults : {false, true}) {
        const OcctResult occt = sew_occt_grid(true, defaults);
        if (occt.shells != 1 || occt.faces != kFaces || occt.free != kFreeEdges ||
            occt.contiguous != kEdges - kFreeEdges || !(std::fabs(sheet.area - occt.area) <= 1e-6 * occt.area))
            return std::string("occt") + (defaults ? " (default options)" : "") + " differs from ours";
    }
    const OcctResult occt = sew_occt_grid(true);
    if (occt.shells != 1 || occt.faces != kFaces || occt.free != kFreeEdges || occt.contiguous != kEdges - kFreeEdges)
        return "occt: " + std::to_string(occt.shells) + " shells, " + std::to_string(occt.faces) + " faces, " +
               std::to_string(occt.free) + " free, " + std::to_string(occt.contiguous) + " contiguous edges";
    if (!(std::fabs(sheet.area - occt.area) <= 1e-6 * occt.area)) {
        char text[128];
        std::snprintf(text, sizeof text, "areas differ: ours %.9f, occt %.9f mm^2", sheet.area, occt.area);
        return text;
    }
    pk_layer_reset();
    return "";
}

void BM_OpenSolidFallback_ours(benchmark::State& state) {
    if (!sides_agree<check_fallback_sides>(state)) return;
    GridSolid& model = grid_solid();
    size_t bodies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fresh_kernel_session();
        state.ResumeTiming();
        const OurResult r = fallback_ours(model);
        bodies = r.bodies.size();
        benchmark::DoNotOptimize(r.status);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFaces);
    state.SetLabel(std::to_string(bodies) + " body of " + std::to_string(kFaces) + " faces");
    pk_layer_reset();
}

void BM_OpenSolidFallback_occt(benchmark::State& state) {
    if (!sides_agree<check_fallback_sides>(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(sew_occt_grid(false).free);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFaces);
    state.SetLabel("1 shell of " + std::to_string(kFaces) + " faces");
}

void BM_OpenSolidFallback_occt_default_options(benchmark::State& state) {
    if (!sides_agree<check_fallback_sides>(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(sew_occt_grid(false, true).free);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFaces);
    state.SetLabel("1 shell of " + std::to_string(kFaces) + " faces");
}

BENCHMARK(BM_OpenSolidFallback_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSolidFallback_occt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSolidFallback_occt_default_options)->Unit(benchmark::kMillisecond);

}  // namespace
