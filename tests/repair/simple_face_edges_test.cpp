// Simple face edges and boundary extensions: the failure marks, a plane face
// left alone, the turn-back test of a pcurve extension, a string edge
// reaching its vertex.
#include "repair/simple_face_edges.h"

#include <gtest/gtest.h>

#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/pcurve_edit.h"
#include "geometry/surface_param_range.h"
#include "support/brep_test_solids.h"

namespace {

// Builds a straight (u, v) curve of degree 1 over the knots 0 to 1: two control points, each
// stored as u, v, 0 and weight 1. The tests store the result in a face's curvelist and never free
// it themselves.
gco_pcurve* simple_edges_line(double u0, double v0, double u1, double v1) {
    const double pts[8] = {u0, v0, 0, 1, u1, v1, 0, 1};
    const double knots[2] = {0, 1};
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, 1, 2, pts, knots, origin, 0, nullptr, 0, 0, 0, 0, 1);
}

TEST(SimpleFaceEdges, FaceWithAllCurvesLosesItsFailureMark) {
    gco_block block = make_test_block(16);
    TestSolid cube = append_test_cube(&block, 1.0);
    // Give the first face (u, v) curves through the normal route, then mark
    // it failed: the fallback takes it over.
    const int32_t face = cube.faces[0];
    gco_face* f = object<gco_face>(block, face);
    // Without this precondition the later non-null checks would prove nothing, since the curves
    // could have been there from the start.
    for (int32_t i = 0; i < f->nedges[0]; ++i) ASSERT_EQ(f->curvelist[i], nullptr);
    EXPECT_EQ(generate_simple_face_edges(block.gco_data, face), 0);
    // The face is looked up again after the call, so the loop reads what the slot holds now and
    // not a pointer taken before.
    f = object<gco_face>(block, face);
    for (int32_t i = 0; i < f->nedges[0]; ++i) EXPECT_NE(f->curvelist[i], nullptr);
    // Every edge use has its curve by now, so the second call has only the mark to settle: -9999
    // must become -9998, with 0 returned both times.
    block.gco_data[face].he_id = -9999;
    EXPECT_EQ(generate_simple_face_edges(block.gco_data, face), 0);
    EXPECT_EQ(block.gco_data[face].he_id, -9998);
    free_gco_block(&block);
}

TEST(SimpleFaceEdges, PlaneFaceNeverReachesTheRangeBounds) {
    gco_block block = make_test_block(8);
    // An entry without data takes the first slot, so the entities under test get later ids.
    append_test_entity(&block, GCO_POINT, nullptr);
    const int32_t plane = append_test_entity(&block, GCO_PLANE, create_plane(0));
    gco_face* f = create_face(2100, 0, plane, 1, 2, 1);
    f->nedges[0] = 2;
    // The two curves run from u 0 to 5 and straight back, enclosing no area. That is enough here,
    // because a plane must give 0 whatever its loop looks like.
    f->curvelist[0] = simple_edges_line(0, 0, 5, 0);
    f->curvelist[1] = simple_edges_line(5, 0, 0, 0);
    const int32_t face = append_test_entity(&block, GCO_FACE, f);
    EXPECT_EQ(extend_surface_at_face_bounds(block.gco_data, face), 0);
    free_gco_block(&block);
}

TEST(SimpleFaceEdges, ExtensionTurningBackIsRefused) {
    // A cubic whose first span bends hard: extending far before its start
    // would make the end derivative vanish.
    const double pts[16] = {0, 0, 0, 1, 1, 0, 0, 1, 3, 1, 0, 1, 4, 1, 0, 1};
    gco_pcurve* c = create_pcurve(701, 3, 4, pts);
    EXPECT_EQ(check_pcurve_extension(c, 0.5), 0);    // inside the range
    // Over [0, 1] the derivative is 3((1-t)^2 (1,0) + 2t(1-t) (2,1) + t^2 (1,0)). At t = -1 it is
    // (-9, -12), against (3, 0) at the start: the extension would run backwards.
    EXPECT_EQ(check_pcurve_extension(c, -1.0), -1);
    // At t = -0.01 the derivative is about (2.94, -0.06), still close to the start direction.
    EXPECT_EQ(check_pcurve_extension(c, -0.01), 0);  // a short extension is safe
    free_pcurve(&c);
    // A straight cubic never turns back.
    const double line[16] = {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1};
    gco_pcurve* s = create_pcurve(701, 3, 4, line);
    // Evenly spaced control points on a line give the derivative (3, 0) at every parameter, so
    // even five range lengths before the start the direction holds.
    EXPECT_EQ(check_pcurve_extension(s, -5.0), 0);
    free_pcurve(&s);
}

TEST(SimpleFaceEdges, PcurveEdgeReachesItsVertexBeyondItsEnd) {
    gco_block block = make_test_block(8);
    append_test_entity(&block, GCO_POINT, nullptr);
    const double pts[8] = {0, 0, 0, 1, 1, 0, 0, 1};
    const double knots[2] = {0, 1};
    const double origin[3] = {0, 0, 0};
    // Parameter and x agree on this line, so the extents trim it to x from 0.2 to 0.8. The first
    // vertex lies on the start; the second, at 0.9, is 0.1 past the end.
    const double extents[2] = {0.2, 0.8};
    const int32_t curve = append_test_entity(
        &block, GCO_PCURVE, create_pcurve(702, 1, 2, pts, knots, origin, 1, extents, 0, 0, 0, 0, 0));
    const double p0[3] = {0.2, 0, 0}, p1[3] = {0.9, 0, 0};
    const int32_t none[1] = {0};
    const int32_t v0 = append_test_entity(&block, GCO_VERTEX, create_vertex(2300, p0, 0, 0, none));
    const int32_t v1 = append_test_entity(&block, GCO_VERTEX, create_vertex(2300, p1, 0, 0, none));
    const int32_t faces[2] = {-1, -1}, verts[2] = {v0, v1};
    const int32_t edge = append_test_entity(&block, GCO_EDGE, create_edge(2200, curve, 0, faces, verts));
    const int32_t list[1] = {edge};
    // Vertex and edge name each other. The vertex had to exist before the edge could take its id,
    // so it is now replaced in the same slot by one that lists the edge.
    gco_vertex* end = object<gco_vertex>(block, v1);
    free_vertex(&end);
    block.gco_data[v1].entity = create_vertex(2300, p1, 0, 1, list);
    extend_vertex_edge_curves(block.gco_data, v1);
    // The curve now runs from its old start (0.2, 0, 0) to beyond the vertex:
    // the shortfall of 0.1 doubled.
    double ends[6];
    // The six values are the start point followed by the end point, so index 3 is the x of the
    // end: 0.8 + 2 * 0.1 = 1.0.
    ASSERT_EQ(pcurve_end_points(object<gco_pcurve>(block, curve), ends), 0);
    EXPECT_NEAR(ends[0], 0.2, 1e-9);
    EXPECT_NEAR(ends[3], 1.0, 1e-9);
    free_gco_block(&block);
}

}  // namespace

namespace {

TEST(SimpleFaceEdges, TcylinderFaceAtItsRangeEndGetsTheRangeMovedBeyondIt) {
    gco_block block = make_test_block(8);
    append_test_entity(&block, GCO_POINT, nullptr);
    // Generator the line (0,0,0)-(3,1,0) as a pcurve (u in [0, 1]), directrix
    // (0,0,0)-(0,0,1).
    const double gpts[8] = {0, 0, 0, 1, 3, 1, 0, 1};
    gco_pcurve* generator = create_pcurve(701, 1, 2, gpts);
    const double dpts[8] = {0, 0, 0, 1, 0, 0, 1, 1};
    gco_pcurve* directrix = create_pcurve(701, 1, 2, dpts);
    gco_tcylinder* t = create_tcylinder(1100, 0.0, 1.0, GCO_PCURVE, &directrix, GCO_PCURVE, &generator);
    // Both input curves are released before the null check, so a failed creation does not leave
    // them behind.
    free_pcurve(&generator);
    free_pcurve(&directrix);
    ASSERT_NE(t, nullptr);
    const int32_t surf = append_test_entity(&block, GCO_TCYLINDER, t);
    int32_t uc = 0, vc = 0;
    // The range is ordered u low, v low, u high, v high.
    double before[4];
    ASSERT_EQ(check_surface_closed(block.gco_data, surf, &uc, &vc, before), 0);
    // The case needs a surface open in u, with a real range end for the face to touch.
    ASSERT_EQ(uc, 0);
    gco_face* f = create_face(2100, 0, surf, 1, 2, 1);
    f->nedges[0] = 2;
    // The face starts a fifth of the way into the u range and ends exactly at its upper bound,
    // while in v it keeps a fifth clear on both sides. Only the upper u bound is touched.
    const double u_lo = before[0] + 0.2 * (before[2] - before[0]);
    const double v_lo = before[1] + 0.2 * (before[3] - before[1]), v_hi = before[1] + 0.8 * (before[3] - before[1]);
    f->curvelist[0] = simple_edges_line(u_lo, v_lo, before[2], v_lo);
    f->curvelist[1] = simple_edges_line(before[2], v_hi, u_lo, v_hi);
    const int32_t face = append_test_entity(&block, GCO_FACE, f);
    EXPECT_EQ(extend_surface_at_face_bounds(block.gco_data, face), 1);
    double after[4];
    ASSERT_EQ(check_surface_closed(block.gco_data, surf, &uc, &vc, after), 0);
    // The bound moves out by 5e-5 of the face's own u width, not of the surface's: for a range of
    // [0, 1] the face is 0.8 wide and the new end is 1.00004. The untouched lower bound must stay
    // put.
    EXPECT_NEAR(after[2], before[2] + 5e-5 * (before[2] - u_lo), 1e-12);
    EXPECT_NEAR(after[0], before[0], 1e-12);
    free_gco_block(&block);
}

}  // namespace
