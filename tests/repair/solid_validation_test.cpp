// Pole edges and pole domains of faces on surfaces with collapsed sides, and
// the validation of solids: faces on closed surfaces split along the seam
// into pieces of the same sense with single-valued loops, the old surface
// deleted, KWC_VALIDATE "OFF" leaving the solid alone, a face whose rebuild
// fails taken out of its solid while the others are still validated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "facet/face_from_surface.h"
#include "facet/face_preparation.h"
#include "geometry/face_topology.h"
#include "geometry/pcurve_edit.h"
#include "geometry/surface_param_range.h"
#include "repair/degenerate_surface_edges.h"
#include "repair/face_boundary_measure.h"
#include "repair/solid_validation.h"
#include "support/brep_test_solids.h"
#include "support/console_capture.h"
#include "support/facet_test_faces.h"
#include "support/test_constants.h"
#include "support/topology_invariants.h"

namespace solid_validation_tests {

constexpr double kTurn = 2 * kPi;
const double kC[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kZ[3] = {0, 0, 1};

int32_t count_entries(const gco_face* f) {
    int32_t n = 0;
    for (int32_t l = 0; l < f->ndom; ++l) n += f->nedges[l];
    return n;
}

double uv_area(const gco_face* f) {
    double a = 0;
    for (int32_t e = 0; e < count_entries(f); ++e) {
        const gco_pcurve* c = f->curvelist[e];
        if (!c) continue;
        for (int32_t i = 1; i < c->npoints; ++i) {
            const double u0 = c->points[4 * (i - 1)] + c->origin[0], v0 = c->points[4 * (i - 1) + 1] + c->origin[1];
            const double u1 = c->points[4 * i] + c->origin[0], v1 = c->points[4 * i + 1] + c->origin[1];
            a += 0.5 * (u0 * v1 - u1 * v0);
        }
    }
    return a;
}

// A surface at id 1 and a face at id 2 whose loops are polylines of (u, v)
// points (a loop of one point is a vertex loop of vertex 3), no edges.
struct BareFace {
    gco_block block = make_test_block(16);
    explicit BareFace(int type, void* surface, const std::vector<std::vector<double>>& loops, bool closed = true) {
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
        append_test_entity(&block, type, surface);
        int total = 0;
        for (const auto& l : loops) total += l.size() == 2 ? 1 : static_cast<int>(l.size() / 2) - (closed ? 0 : 1);
        gco_face* f = create_face(2100, 0, 1, static_cast<int>(loops.size()), total, 1);
        int i = 0;
        for (size_t d = 0; d < loops.size(); ++d) {
            const auto& l = loops[d];
            const int pts = static_cast<int>(l.size() / 2);
            const int n = pts == 1 ? 1 : pts - (closed ? 0 : 1);
            f->nedges[d] = n;
            for (int k = 0; k < n; ++k, ++i) {
                const int m = pts == 1 ? 0 : (k + 1) % pts;
                f->edgeptr[i] = pts == 1 ? -3 : 100 + i;
                create_uv_line(l[2 * k], l[2 * k + 1], l[2 * m], l[2 * m + 1], &f->curvelist[i]);
            }
        }
        append_test_entity(&block, GCO_FACE, f);
        const double org[3] = {0, 0, 0};
        append_test_entity(&block, GCO_VERTEX, create_vertex(2300, org, 0, 0, nullptr));
    }
    ~BareFace() { free_gco_block(&block); }
    gco_face* face() { return static_cast<gco_face*>(block.gco_data[2].entity); }
};

TEST(DegenerateSurfaceEdges, SphereCapBoundedByOneCircleGetsOnePoleDomainOnItsSide) {
    // The circle at u = 1 (latitude) run so that the cap towards u_max lies on its left.
    BareFace bf(GCO_SPHERE, create_sphere(3200, 2.0, kC, kX, kZ), {{1.0, kTurn, 1.0, 0.0}}, false);
    int32_t pu = 0, pv = 0;
    double r[4];
    surface_param_range(bf.block.gco_data, 1, &pu, &pv, r);
    ASSERT_EQ(pu, 3);
    int32_t count = bf.block.num_ents;
    ASSERT_EQ(process_degenerate_surface_edges(&bf.block, 2, pu, pv, &count), 0);
    const gco_face* f = bf.face();
    ASSERT_EQ(f->ndom, 2);
    EXPECT_EQ(f->nedges[0], 1);
    EXPECT_LT(f->edgeptr[0], 0);  // a vertex loop at the pole
    double p[6];
    ASSERT_EQ(pcurve_end_points(f->curvelist[0], p), 0);
    EXPECT_NEAR(p[0], r[2], 1e-12);  // along u_max, running up
    EXPECT_NEAR(p[3], r[2], 1e-12);
    EXPECT_LT(p[1], p[4]);
    EXPECT_EQ(count, 5);  // one new pole vertex
    // The cap run the other way round lies towards u_min: the pole domain runs down u_min.
    BareFace low(GCO_SPHERE, create_sphere(3200, 2.0, kC, kX, kZ), {{-1.0, 0.0, -1.0, kTurn}}, false);
    count = low.block.num_ents;
    ASSERT_EQ(process_degenerate_surface_edges(&low.block, 2, pu, pv, &count), 0);
    ASSERT_EQ(low.face()->ndom, 2);
    ASSERT_EQ(pcurve_end_points(low.face()->curvelist[0], p), 0);
    EXPECT_NEAR(p[0], r[0], 1e-12);
    EXPECT_GT(p[1], p[4]);
}

TEST(DegenerateSurfaceEdges, PoleDomainAtASideThatIsNoPoleIsRefused) {
    BareFace bf(GCO_SPHERE, create_sphere(3200, 2.0, kC, kX, kZ), {{1.0, kTurn, 1.0, 0.0}}, false);
    int32_t count = bf.block.num_ents;
    // Only the start side is a pole: the cap towards u_max cannot be closed.
    EXPECT_EQ(process_degenerate_surface_edges_u(1, &bf.block, 2, &count), -1);
    EXPECT_EQ(bf.face()->ndom, 1);
}

TEST(DegenerateSurfaceEdges, LoopThroughTheConeApexGetsOnePoleEdgeAlongThePoleSide) {
    BareFace bf(GCO_CONE, create_cone(3100, 0.0, kPi / 6, kC, kX, kZ), {{0.0, 1.0, 5.0, 1.0, 5.0, 2.0, 0.0, 2.0}},
                false);
    int32_t pu = 0, pv = 0;
    double r[4];
    surface_param_range(bf.block.gco_data, 1, &pu, &pv, r);
    ASSERT_EQ(pu, 1);
    ASSERT_DOUBLE_EQ(r[0], 0.0);
    int32_t count = bf.block.num_ents;
    ASSERT_EQ(process_degenerate_surface_edges(&bf.block, 2, pu, pv, &count), 0);
    const gco_face* f = bf.face();
    ASSERT_EQ(f->ndom, 1);
    ASSERT_EQ(f->nedges[0], 4);
    int pole_edges = 0;
    for (int32_t e = 0; e < 4; ++e) {
        if (f->edgeptr[e] != 0) continue;
        ++pole_edges;
        double p[6];
        ASSERT_EQ(pcurve_end_points(f->curvelist[e], p), 0);
        EXPECT_NEAR(p[0], 0.0, 1e-12);
        EXPECT_NEAR(p[3], 0.0, 1e-12);
        EXPECT_NEAR(p[1], 2.0, 1e-12);  // down along u_min from the last end to the first start
        EXPECT_NEAR(p[4], 1.0, 1e-12);
    }
    EXPECT_EQ(pole_edges, 1);
    EXPECT_EQ(count, bf.block.num_ents);  // no pole domain, no new vertex
}

// A cone side cut just off its apex: a closed (u, v) rectangle whose near
// side lies at u = 5e-5 from the pole side u = 0, within the parameter snap
// tolerance. Its corners move onto the pole only when the surface puts them
// within the model's point tolerance of the apex.
struct ApexCornerCase {
    double point_tolerance;
    double corner_u;  // where the rectangle's near corners end up
};

class DegenerateSurfaceApexCorners : public ::testing::TestWithParam<ApexCornerCase> {};

TEST_P(DegenerateSurfaceApexCorners, NearCornersMoveOntoThePoleOnlyWithinThePointTolerance) {
    const ApexCornerCase c = GetParam();
    const double saved = run_options.catia_point_tol;
    run_options.catia_point_tol = c.point_tolerance;
    const double near = 5e-5;
    BareFace bf(GCO_CONE, create_cone(3100, 0.0, kPi / 6, kC, kX, kZ), {{near, 1.0, 5.0, 1.0, 5.0, 2.0, near, 2.0}});
    int32_t pu = 0, pv = 0;
    double r[4];
    surface_param_range(bf.block.gco_data, 1, &pu, &pv, r);
    ASSERT_EQ(pu, 1);
    int32_t count = bf.block.num_ents;
    const int status = process_degenerate_surface_edges(&bf.block, 2, pu, pv, &count);
    run_options.catia_point_tol = saved;
    ASSERT_EQ(status, 0);
    const gco_face* f = bf.face();
    ASSERT_EQ(f->ndom, 1);
    ASSERT_EQ(f->nedges[0], 4);
    // The near side runs from (near, 2) to (near, 1); its ends and the
    // bottom side's start stay together wherever they go.
    double side[6], bottom[6];
    ASSERT_EQ(pcurve_end_points(f->curvelist[3], side), 0);
    ASSERT_EQ(pcurve_end_points(f->curvelist[0], bottom), 0);
    EXPECT_NEAR(side[3], c.corner_u, 1e-15);
    EXPECT_NEAR(bottom[0], c.corner_u, 1e-15);
    EXPECT_NEAR(side[0], near, 1e-15);
    EXPECT_EQ(count, bf.block.num_ents);
}

// At the default point tolerance (1e-3) the corner, 5e-5 from the apex in
// space, joins the pole; at 1e-7 it lies far off it and stays.
INSTANTIATE_TEST_SUITE_P(Tolerances, DegenerateSurfaceApexCorners,
                         ::testing::Values(ApexCornerCase{1e-3, 0.0}, ApexCornerCase{1e-7, 5e-5}));

TEST(DegenerateSurfaceEdges, FaceWithAnEntryWithoutUvCurveIsLeftAlone) {
    BareFace bf(GCO_CONE, create_cone(3100, 0.0, kPi / 6, kC, kX, kZ), {{0.0, 1.0, 5.0, 1.0, 5.0, 2.0, 0.0, 2.0}},
                false);
    free_pcurve(&bf.face()->curvelist[1]);
    int32_t count = bf.block.num_ents;
    EXPECT_EQ(process_degenerate_surface_edges(&bf.block, 2, 1, 0, &count), 0);
    EXPECT_EQ(bf.face()->nedges[0], 3);
}

// ---- Validation ---------------------------------------------------------------

struct SolidFixture {
    gco_block block = make_test_block(256);
    TestSolid solid;
    int32_t saved_errors = run_options.errors;
    bool ok = false;
    SolidFixture(int type, void* surface, const std::vector<std::vector<double>>& loops, int dirn = 1) {
        run_options.errors = 1;
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
        ok = append_uv_polygon_face(&block, type, surface, loops, 1, dirn, &solid);
    }
    ~SolidFixture() {
        free_gco_block(&block);
        run_options.errors = saved_errors;
        unsetenv("KWC_VALIDATE");
    }
    gco_brep* brep() { return static_cast<gco_brep*>(block.gco_data[solid.solid].entity); }
    gco_face* face(int32_t id) { return static_cast<gco_face*>(block.gco_data[id].entity); }
    std::vector<int32_t> faces() {
        const gco_brep* b = brep();
        return std::vector<int32_t>(b->faceid, b->faceid + b->nfaces[0]);
    }
};

// Every control point of the face's curves within [lo, hi] in coordinate k.
bool within(const gco_face* f, int k, double lo, double hi) {
    for (int32_t e = 0; e < count_entries(f); ++e) {
        const gco_pcurve* c = f->curvelist[e];
        if (!c) continue;
        for (int32_t i = 0; i < c->npoints; ++i) {
            const double x = c->points[4 * i + k] + c->origin[k];
            if (x < lo || x > hi) return false;
        }
    }
    return true;
}

TEST(ValidateSolid, CylinderFaceAcrossTheSeamIsSplitAndTheOldSurfaceDeleted) {
    SolidFixture fx(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ), {{0.0, 5.9, 1.0, 5.9, 1.0, 6.6, 0.0, 6.6}});
    ASSERT_TRUE(fx.ok);
    const int32_t surface = fx.solid.surfaces[0];
    ASSERT_EQ(validate_solid(&fx.block, fx.solid.solid), 0);
    const std::vector<int32_t> faces = fx.faces();
    ASSERT_EQ(faces.size(), 2u);
    double total = 0;
    const double tol = 5e-6 * kTurn;
    for (int32_t f : faces) {
        const gco_face* face = fx.face(f);
        EXPECT_EQ(face->solid, fx.solid.solid);
        EXPECT_EQ(face->dirn, 1);
        EXPECT_GT(uv_area(face), 0);
        total += uv_area(face);
        // Single-valued: at most half a period in v.
        EXPECT_TRUE(within(face, 1, 0 - tol, kPi + tol) || within(face, 1, kPi - tol, kTurn + tol)) << f;
    }
    EXPECT_NEAR(total, 0.7, 1e-9);
    EXPECT_EQ(fx.block.gco_data[surface].he_id, -1);
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
}

TEST(ValidateSolid, SphereFaceWithOneLoopAcrossTheSeamIsSplitIntoSingleValuedPieces) {
    SolidFixture fx(GCO_SPHERE, create_sphere(3200, 2.0, kC, kX, kZ), {{-0.5, 5.9, 0.5, 5.9, 0.5, 6.6, -0.5, 6.6}});
    ASSERT_TRUE(fx.ok);
    ASSERT_EQ(validate_solid(&fx.block, fx.solid.solid), 0);
    const std::vector<int32_t> faces = fx.faces();
    ASSERT_EQ(faces.size(), 2u);
    const double tol = 5e-6 * kTurn;
    for (int32_t f : faces) {
        EXPECT_EQ(fx.face(f)->dirn, 1);
        EXPECT_GT(uv_area(fx.face(f)), 0);
        EXPECT_TRUE(within(fx.face(f), 1, 0 - tol, kPi + tol) || within(fx.face(f), 1, kPi - tol, kTurn + tol)) << f;
    }
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
}

TEST(ValidateSolid, FaceOfNegativeSenseIsSplitIntoPiecesOfTheSameSense) {
    // Stored walked backwards (clockwise in (u, v)): handled reversed and
    // given back with its own sense. (On a sphere such a loop would bound the
    // rest of the sphere.)
    SolidFixture fx(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ), {{0.0, 5.9, 1.0, 5.9, 1.0, 6.6, 0.0, 6.6}},
                    -1);
    ASSERT_TRUE(fx.ok);
    ASSERT_EQ(validate_solid(&fx.block, fx.solid.solid), 0);
    const std::vector<int32_t> faces = fx.faces();
    ASSERT_EQ(faces.size(), 2u);
    for (int32_t f : faces) {
        EXPECT_EQ(fx.face(f)->dirn, -1);
        EXPECT_LT(uv_area(fx.face(f)), 0);  // stored walked backwards, as on entry
    }
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
}

TEST(ValidateSolid, OffLeavesTheSolidAloneOtherValuesValidate) {
    for (const char* value : {"OFF", "off", "ON", ""}) {
        SolidFixture fx(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ),
                        {{0.0, 5.9, 1.0, 5.9, 1.0, 6.6, 0.0, 6.6}});
        ASSERT_TRUE(fx.ok);
        setenv("KWC_VALIDATE", value, 1);
        const int32_t before = fx.block.num_ents;
        EXPECT_EQ(validate_solid(&fx.block, fx.solid.solid), 0) << value;
        if (std::string(value) == "OFF") {
            EXPECT_EQ(fx.block.num_ents, before);
            EXPECT_EQ(fx.faces().size(), 1u);
            EXPECT_EQ(fx.face(fx.solid.faces[0])->nedges[0], 4);
        } else {
            EXPECT_EQ(fx.faces().size(), 2u) << value;
        }
    }
}

TEST(ValidateSolid, FaceInsideOneCellIsLeftAsItWas) {
    SolidFixture fx(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ), {{0.0, 1.0, 1.0, 1.0, 1.0, 2.0, 0.0, 2.0}});
    ASSERT_TRUE(fx.ok);
    const int32_t before = fx.block.num_ents;
    ASSERT_EQ(validate_solid(&fx.block, fx.solid.solid), 0);
    EXPECT_EQ(fx.block.num_ents, before);
    EXPECT_EQ(fx.faces().size(), 1u);
    EXPECT_EQ(fx.face(fx.solid.faces[0])->surfid, fx.solid.surfaces[0]);
}

TEST(ValidateSolid, FaceWhoseRebuildFailsLeavesTheSolidAndTheRunGoesOn) {
    // A cylinder face whose (u, v) curves are gone and whose edges have no
    // usable curve (its 2D edges cannot be made), then a cylinder face across
    // the seam, in one solid.
    SolidFixture fx(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ), {{0.0, 1.0, 1.0, 1.0, 1.0, 2.0, 0.0, 2.0}});
    ASSERT_TRUE(fx.ok);
    TestSolid second;
    ASSERT_TRUE(append_uv_polygon_face(&fx.block, GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ),
                                       {{2.0, 5.9, 3.0, 5.9, 3.0, 6.6, 2.0, 6.6}}, 1, 1, &second));
    gco_face* bad = fx.face(fx.solid.faces[0]);
    for (int32_t e = 0; e < count_entries(bad); ++e) {
        free_pcurve(&bad->curvelist[e]);
        static_cast<gco_edge*>(fx.block.gco_data[bad->edgeptr[e]].entity)->curvid = 0;  // a point
    }
    // Move the second face into the first solid.
    gco_brep* b = fx.brep();
    b->faceid = static_cast<int32_t*>(std::realloc(b->faceid, 2 * sizeof(int32_t)));
    b->faceid[1] = second.faces[0];
    b->nfaces[0] = 2;
    fx.face(second.faces[0])->solid = fx.solid.solid;
    for (int32_t v : second.vertices) static_cast<gco_vertex*>(fx.block.gco_data[v].entity)->solid = fx.solid.solid;
    auto* other = static_cast<gco_brep*>(fx.block.gco_data[second.solid].entity);
    other->nfaces[0] = 0;
    fx.block.gco_data[second.solid].he_id = -1;
    EXPECT_NE(validate_solid(&fx.block, fx.solid.solid), 0);
    const std::vector<int32_t> faces = fx.faces();
    // The bad face is gone; the second face was still split in two.
    ASSERT_EQ(faces.size(), 2u);
    for (int32_t f : faces) EXPECT_NE(f, fx.solid.faces[0]);
    EXPECT_EQ(fx.block.gco_data[fx.solid.faces[0]].he_id, -1);
}

// Console lines on for a test (the run options' default), put back after.
struct ScreenOn {
    int32_t saved = run_options.screenprint;
    ScreenOn() { run_options.screenprint = 1; }
    ~ScreenOn() { run_options.screenprint = saved; }
};

// The solid of FaceWhoseRebuildFails...: its first face cannot be rebuilt.
void break_first_face(SolidFixture& fx) {
    gco_face* bad = fx.face(fx.solid.faces[0]);
    for (int32_t e = 0; e < count_entries(bad); ++e) {
        free_pcurve(&bad->curvelist[e]);
        static_cast<gco_edge*>(fx.block.gco_data[bad->edgeptr[e]].entity)->curvid = 0;
    }
}

TEST(ValidateSolid, FaceLeftOutIsReportedOnTheConsoleNamingTheSolid) {
    SolidFixture fx(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ), {{0.0, 1.0, 1.0, 1.0, 1.0, 2.0, 0.0, 2.0}});
    ASSERT_TRUE(fx.ok);
    break_first_face(fx);
    ScreenOn screen;
    const int32_t solid_he = fx.block.gco_data[fx.solid.solid].he_id;
    const int32_t face_he = fx.block.gco_data[fx.solid.faces[0]].he_id;
    ConsoleCapture console;
    EXPECT_NE(validate_solid(&fx.block, fx.solid.solid), 0);
    const std::string text = console.text();
    const std::string expected = "Warning - face gco id " + std::to_string(face_he) + " of solid gco id " +
                                 std::to_string(solid_he) + " left out";
    EXPECT_NE(text.find(expected), std::string::npos) << "[" << text << "]";
}

// Every edge from slot first on that the faces use has two faces, each
// using it once.
void expect_closed_edge_uses(SolidFixture& fx, const std::vector<int32_t>& faces, int32_t first) {
    std::vector<int> uses(static_cast<std::size_t>(fx.block.num_ents), 0);
    for (int32_t id : faces) {
        const gco_face* f = fx.face(id);
        for (int32_t e = 0; e < count_entries(f); ++e)
            if (f->edgeptr[e] > 0) ++uses[static_cast<std::size_t>(f->edgeptr[e])];
    }
    for (int32_t id = 0; id < fx.block.num_ents; ++id) {
        if (id < first || uses[static_cast<std::size_t>(id)] == 0) continue;
        EXPECT_EQ(uses[static_cast<std::size_t>(id)], 2) << "edge " << id;
        const auto* edge = static_cast<const gco_edge*>(fx.block.gco_data[id].entity);
        EXPECT_EQ(edge->nface, 2) << "edge " << id;
        EXPECT_NE(edge->faceid[0], edge->faceid[1]) << "edge " << id;
    }
}

TEST(ValidateSolid, TorusFaceAcrossTheSeamIsSplitIntoTwoCellFaces) {
    SolidFixture fx(GCO_TORUS, create_torus(3300, 5.0, 1.0, kC, kX, kZ), {{5.9, 1.0, 6.6, 1.0, 6.6, 2.0, 5.9, 2.0}});
    ASSERT_TRUE(fx.ok);
    EXPECT_EQ(validate_solid(&fx.block, fx.solid.solid), 0);
    const std::vector<int32_t> faces = fx.faces();
    ASSERT_EQ(faces.size(), 2u);
    for (int32_t id : faces) {
        const gco_face* f = fx.face(id);
        EXPECT_NE(f->surfid, fx.solid.surfaces[0]);
        EXPECT_TRUE(within(f, 1, 1.0 - 1e-9, 2.0 + 1e-9));
        EXPECT_TRUE(within(f, 0, 0.0 - 1e-9, kPi + 1e-6) || within(f, 0, kPi - 1e-6, 2 * kPi + 1e-9));
    }
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
}

TEST(ValidateSolid, TorusFaceWithItsLoopInCellOneGetsThreeFreeEdgeFaces) {
    // The face is the whole torus but a hole in cell 1 (a clockwise loop):
    // the face of cell 1 holds the hole, the other three cells are bounded
    // by grid edges alone.
    SolidFixture fx(GCO_TORUS, create_torus(3300, 5.0, 1.0, kC, kX, kZ), {{1.0, 1.0, 1.0, 2.0, 2.0, 2.0, 2.0, 1.0}});
    ASSERT_TRUE(fx.ok);
    const int32_t first = fx.block.num_ents;
    EXPECT_EQ(validate_solid(&fx.block, fx.solid.solid), 0);
    const std::vector<int32_t> faces = fx.faces();
    ASSERT_EQ(faces.size(), 4u);
    EXPECT_EQ(faces[0], fx.solid.faces[0]);
    const double P = 2 * kPi, t = 1e-6;
    int cells[4] = {0, 0, 0, 0};
    for (int32_t id : faces) {
        const gco_face* f = fx.face(id);
        EXPECT_NE(f->surfid, fx.solid.surfaces[0]);
        EXPECT_EQ(f->dirn, fx.face(fx.solid.faces[0])->dirn);
        const int cu = within(f, 0, -t, 0.5 * P + t) ? 0 : within(f, 0, 0.5 * P - t, P + t) ? 1 : -1;
        const int cv = within(f, 1, -t, 0.5 * P + t) ? 0 : within(f, 1, 0.5 * P - t, P + t) ? 1 : -1;
        ASSERT_GE(cu, 0);
        ASSERT_GE(cv, 0);
        ++cells[cu + 2 * cv];
    }
    for (int c = 0; c < 4; ++c) EXPECT_EQ(cells[c], 1) << "cell " << c + 1;
    // The cell-1 face has its outer grid loop and the hole.
    EXPECT_EQ(fx.face(faces[0])->ndom, 2);
    expect_closed_edge_uses(fx, faces, first);
    // The hole's edges still bound the cell-1 face only.
    for (int32_t e : fx.solid.edges) {
        const auto* edge = static_cast<const gco_edge*>(fx.block.gco_data[e].entity);
        EXPECT_EQ(edge->faceid[0], faces[0]);
    }
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
}

TEST(EstimateSolidSplitSize, SeamCrossingFaceCountsPieces) {
    SolidFixture fx(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ), {{0.0, 5.9, 1.0, 5.9, 1.0, 6.6, 0.0, 6.6}});
    ASSERT_TRUE(fx.ok);
    int32_t faces = -1, ents = -1;
    ASSERT_EQ(estimate_solid_split_size(&fx.block, fx.solid.solid, &faces, &ents), 0);
    EXPECT_GE(faces, 0);
    EXPECT_GT(ents, 0);
    EXPECT_EQ(estimate_solid_split_size(&fx.block, fx.solid.faces[0], &faces, &ents), -1);
    EXPECT_EQ(lowest_solid_entity_id(&fx.block, fx.solid.faces[0]), -1);
    EXPECT_GE(lowest_solid_entity_id(&fx.block, fx.solid.solid), 0);
}

}  // namespace solid_validation_tests

// Checks of the pieces a validation makes of faces on closed surfaces, made
// independently of the split's own bookkeeping: for a table of faces across
// the seam (or the half-period lines) of cylinders, spheres, cones and tori,
// every piece's loops close, its (u, v) extent is at most half a period in
// each closed direction, its boundary measure is negative (counter-clockwise
// round its region), the pieces' measures add up to the face's, and the
// block passes the topology checker.
namespace seam_split_table_tests {

using solid_validation_tests::count_entries;

constexpr double kTurn = 2 * kPi;
const double kC[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kZ[3] = {0, 0, 1};

struct Case {
    std::string name;
    int type;
    void* (*surface)();
    std::vector<std::vector<double>> loops;
    std::size_t min_pieces;  // a patch narrower than half a period may stay whole
    // A whole solid instead of one face of (u, v) polygons: built into the
    // block, its first face the one split (its other faces are not checked).
    bool (*solid)(gco_block* block, TestSolid* out) = nullptr;
};

// A solid of the facet test cases moved into the block.
bool facet_case_solid(const char* name, gco_block* block, TestSolid* out) {
    FacetTestCase c;
    if (!make_facet_test_case(name, &c)) return false;
    free_gco_block(block);
    *block = c.block;
    c.block = gco_block{};
    *out = c.solid;
    return true;
}

// Cylinder of radius 4 and height 5 with plane caps: the side is one face
// across its seam (the seam edge used twice), bounded by the two circles.
bool capped_cylinder(gco_block* block, TestSolid* out) { return facet_case_solid("capped_cylinder", block, out); }

// The whole cone from its apex (a pole entry) to slant 1, across its seam.
bool cone_through_apex(gco_block* block, TestSolid* out) { return facet_case_solid("cone_with_apex", block, out); }

// The whole sphere from pole to pole, and the whole ring torus, each one
// face across its seams.
bool sphere_of_one_face(gco_block* block, TestSolid* out) { return facet_case_solid("sphere_with_poles", block, out); }
bool torus_of_one_face(gco_block* block, TestSolid* out) { return facet_case_solid("torus", block, out); }

// A closed psurface tube: a degree-1 band of 13 x 2 points whose rows run
// round a 12-gon of radius 2 (first point = last) at z = 0 and z = 3, closed
// in u; its face is the whole band, across its seam.
bool psurface_tube(gco_block* block, TestSolid* out) {
    std::vector<double> net;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c <= 12; ++c) {
            const double a = kTurn * (c % 12) / 12.0;
            net.insert(net.end(), {2.0 * std::cos(a), 2.0 * std::sin(a), 3.0 * r, 1.0});
        }
    double uk[13];
    for (int k = 0; k <= 12; ++k) uk[k] = k;
    const double vk[2] = {0, 1}, zero[3] = {0, 0, 0};
    gco_psurface* tube = create_psurface(802, 1, 1, 13, 2, net.data(), 0.0, uk, vk, zero, 0, 0, 0, 1, 0, 0, 0);
    if (!tube) return false;
    const int32_t surf = append_test_entity(block, GCO_PSURFACE, tube);
    if (grow_gco_block(block, 32) != 0) return false;
    int32_t solid = -1, next = block->num_ents;
    if (make_face_from_surface(block, surf, &solid, &next) != 0) return false;
    block->num_ents = std::max(block->num_ents, next);
    out->solid = solid;
    out->faces = {solid + 1};
    out->surfaces = {surf};
    return true;
}

void* cylinder() { return create_cylinder(3000, 2.0, kC, kX, kZ); }
void* sphere() { return create_sphere(3200, 2.0, kC, kX, kZ); }
void* cone() { return create_cone(3100, 0.0, kPi / 6, kC, kX, kZ); }
void* torus() { return create_torus(3300, 5.0, 1.0, kC, kX, kZ); }

const Case kCases[] = {
    {"cylinder_patch_across_the_seam", GCO_CYLINDER, cylinder, {{0.0, 5.9, 1.0, 5.9, 1.0, 6.6, 0.0, 6.6}}, 2},
    {"cylinder_patch_across_the_half_period", GCO_CYLINDER, cylinder, {{0.0, 2.9, 1.0, 2.9, 1.0, 3.6, 0.0, 3.6}}, 1},
    {"sphere_patch_across_the_seam", GCO_SPHERE, sphere, {{-0.5, 5.9, 0.5, 5.9, 0.5, 6.6, -0.5, 6.6}}, 2},
    {"cone_patch_across_the_seam", GCO_CONE, cone, {{1.0, 5.9, 3.0, 5.9, 3.0, 6.6, 1.0, 6.6}}, 2},
    {"torus_patch_across_u_mid", GCO_TORUS, torus, {{2.0, 1.0, 4.0, 1.0, 4.0, 2.0, 2.0, 2.0}}, 1},
    {"torus_patch_across_the_v_seam", GCO_TORUS, torus, {{1.0, 5.9, 2.0, 5.9, 2.0, 6.6, 1.0, 6.6}}, 2},
    {"torus_with_a_hole_in_cell_one", GCO_TORUS, torus, {{1.0, 1.0, 1.0, 2.0, 2.0, 2.0, 2.0, 1.0}}, 4},
    {"torus_patch_across_both_seams", GCO_TORUS, torus, {{5.9, 5.9, 6.6, 5.9, 6.6, 6.6, 5.9, 6.6}}, 4},
    {"capped_cylinder_with_one_side_face", 0, nullptr, {}, 2, capped_cylinder},
    {"cone_through_its_apex", 0, nullptr, {}, 2, cone_through_apex},
    {"closed_psurface_tube", 0, nullptr, {}, 2, psurface_tube},
    {"sphere_of_one_face", 0, nullptr, {}, 2, sphere_of_one_face},
    {"torus_of_one_face", 0, nullptr, {}, 4, torus_of_one_face},
};

// Shown by name when a row fails.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SeamSplitTable : public ::testing::TestWithParam<Case> {};

TEST_P(SeamSplitTable, PiecesAreSingleValuedClosedAndCoverTheFace) {
    const Case& c = GetParam();
    const int32_t saved_errors = run_options.errors;
    run_options.errors = 1;
    gco_block block = make_test_block(256);
    append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    TestSolid solid;
    const bool built = c.solid ? c.solid(&block, &solid)
                               : append_uv_polygon_face(&block, c.type, c.surface(), c.loops, 1, 1, &solid);
    ASSERT_TRUE(built);
    const std::vector<int32_t> unchecked(solid.faces.begin() + 1, solid.faces.end());
    int32_t cu = 0, cv = 0;
    double range[4] = {0, 0, 0, 0};
    ASSERT_EQ(check_surface_closed(block.gco_data, solid.surfaces[0], &cu, &cv, range), 0);
    const double P[2] = {range[2] - range[0], range[3] - range[1]};
    double whole = 0;
    ASSERT_EQ(face_boundary_measure(block.gco_data, block.num_ents, solid.faces[0], &whole), 0);
    ASSERT_LT(whole, 0);

    ASSERT_EQ(validate_solid(&block, solid.solid), 0);
    const auto* brep = static_cast<const gco_brep*>(block.gco_data[solid.solid].entity);
    const std::vector<int32_t> faces(brep->faceid, brep->faceid + brep->nfaces[0]);
    const int32_t closed[2] = {cu, cv};
    double sum = 0;
    std::size_t pieces = 0;
    for (int32_t id : faces) {
        if (std::find(unchecked.begin(), unchecked.end(), id) != unchecked.end()) continue;
        ++pieces;
        ASSERT_EQ(slot_entity_type(block.gco_data, id), 25) << id;
        // A face whose edges carry no (u, v) curves gets sampled ones from
        // its edges, on the piece's own surface.
        if (count_entries(static_cast<const gco_face*>(block.gco_data[id].entity)) > 0 &&
            !static_cast<const gco_face*>(block.gco_data[id].entity)->curvelist[0]) {
            ASSERT_EQ(generate_face_loops(block.gco_data, id), 0) << c.name << " face " << id;
        }
        const auto* f = static_cast<const gco_face*>(block.gco_data[id].entity);
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        int32_t base = 0;
        for (int32_t l = 0; l < f->ndom; ++l) {
            const int32_t m = f->nedges[l];
            for (int32_t k = 0; k < m; ++k) {
                const gco_pcurve* a = f->curvelist[base + k];
                const gco_pcurve* b = f->curvelist[base + (k + 1) % m];
                ASSERT_TRUE(a && b && a->points && b->points && a->npoints > 0 && b->npoints > 0);
                for (int32_t i = 0; i < a->npoints; ++i)
                    for (int d = 0; d < 2; ++d) {
                        const double x = a->points[4 * i + d] + a->origin[d];
                        lo[d] = std::min(lo[d], x);
                        hi[d] = std::max(hi[d], x);
                    }
                // The loop closes: each curve ends where the next starts.
                for (int d = 0; d < 2; ++d) {
                    const double end = a->points[4 * (a->npoints - 1) + d] + a->origin[d];
                    const double start = b->points[d] + b->origin[d];
                    const double scale = closed[d] == 1 ? P[d] : 1.0;
                    EXPECT_LE(std::fabs(end - start), 1e-6 * scale)
                        << c.name << " face " << id << " loop " << l << " entry " << k << " direction " << d;
                }
            }
            base += m;
        }
        for (int d = 0; d < 2; ++d) {
            if (closed[d] != 1) continue;
            EXPECT_LE(hi[d] - lo[d], 0.5 * P[d] + 5e-6 * P[d]) << c.name << " face " << id << " direction " << d;
        }
        double measure = 0;
        ASSERT_EQ(face_boundary_measure(block.gco_data, block.num_ents, id, &measure), 0) << id;
        EXPECT_LT(measure, 0) << c.name << " face " << id;
        sum += measure;
    }
    EXPECT_GE(pieces, c.min_pieces) << c.name;
    EXPECT_NEAR(sum, whole, 1e-4 * std::fabs(whole)) << c.name;
    EXPECT_TRUE(block_topology_violations(&block).empty()) << join_violations(block_topology_violations(&block));
    free_gco_block(&block);
    run_options.errors = saved_errors;
}

INSTANTIATE_TEST_SUITE_P(Faces, SeamSplitTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace seam_split_table_tests
