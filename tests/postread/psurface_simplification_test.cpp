// Psurface simplification: a rational B-spline cylinder becomes a GCO
// cylinder that agrees with it, the srev-only mode stops at the srev, straight
// and circular edge pcurves become a string and an arc, and a simpler form
// that would move a vertex is refused.
#include <gtest/gtest.h>

#include <cmath>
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
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "postread/psurface_simplification.h"
#include "support/brep_test_solids.h"
#include "support/postread_test_support.h"
#include "support/revolved_psurfaces.h"

namespace {

// Each test fills a small block by hand, runs simplify_psurfaces on it and then looks at the type
// found in the same slot, because a simplified surface or curve keeps its entity number. A surface
// is reached through a face and a curve through an edge, with the face held by an open solid, so
// the tests append the whole chain. The return value counts the entities changed, and the log text
// is read back through written(). Before the call a test sets simplify_faces or simplify_edges in
// run_options, and it passes -1.0 as the tolerance of the kind it leaves out.
class PsurfaceSimplificationTest : public PostReadTest {
protected:
    void SetUp() override {
        PostReadTest::SetUp();
        run_options.info = 1;
        run_options.simplify_diags = 1;
        b = make_test_block(64);
        append_test_entity(&b, GCO_POINT, create_point(0), 'n');   // id 0 names nothing
    }
    void TearDown() override {
        free_gco_block(&b);
        PostReadTest::TearDown();
    }

    // An open solid of one face without loops on the surface in slot surface.
    int32_t one_face_solid(int32_t surface) {
        // The face has to name its solid before the solid exists, so the number is worked out
        // ahead. With num_ents at 3 the face takes slot 3 and the solid slot 4; appending anything
        // between the two would break the link.
        const int32_t solid = b.num_ents + 1;
        const int32_t face = append_test_entity(&b, GCO_FACE, create_face(2100, solid, surface, 0, 0, 1));
        const int32_t nfaces[1] = {1};
        const int32_t faces[1] = {face};
        return append_test_entity(&b, GCO_OPEN_SOLID, create_bsolid(2400, 1, 1, nfaces, faces), 'n');
    }

    gco_block b{};
};

// Distance from P to its projection on the surface, whose point comes back in the first three
// values of record. A failed projection gives 1e9, so the caller's comparison with the tolerance
// fails instead of passing on an unset record.
double distance_to_surface(gco_block* block, int32_t id, const double P[3]) {
    double record[9];
    double uv[2] = {0, 0};
    if (project_point_to_gco_surface(P, block->gco_data, id, 1e-7, 0, 1, record, uv) != 0) return 1e9;
    return std::sqrt((record[0] - P[0]) * (record[0] - P[0]) + (record[1] - P[1]) * (record[1] - P[1]) +
                     (record[2] - P[2]) * (record[2] - P[2]));
}

TEST_F(PsurfaceSimplificationTest, ARationalCylinderOfRadiusFiveBecomesACylinderThatAgreesWithIt) {
    gco_psurface* original = make_revolved_psurface(5.0, 0.0, 5.0, 10.0, true);
    ASSERT_NE(original, nullptr);
    // Simplification replaces the entity in its slot, so the first psurface is no longer there to
    // compare with afterwards. This second one, built from the same arguments, stands in for the
    // old shape.
    gco_psurface* kept = make_revolved_psurface(5.0, 0.0, 5.0, 10.0, true);
    const int32_t surface = append_test_entity(&b, GCO_PSURFACE, original);
    const int32_t witness = append_test_entity(&b, GCO_PSURFACE, kept);   // not on a face: never simplified
    one_face_solid(surface);
    run_options.simplify_faces = 1;
    const double tol = 0.0001;
    EXPECT_EQ(simplify_psurfaces(&b, b.num_ents, tol, -1.0), 1);
    ASSERT_EQ(b.gco_data[surface].header->entity_type, GCO_CYLINDER);
    EXPECT_EQ(b.gco_data[witness].header->entity_type, GCO_PSURFACE);
    EXPECT_NEAR(object<gco_cylinder>(b, surface)->radius, 5.0, 1e-9);
    // The old surface's points at a grid lie on the new one within tol.
    for (int i = 0; i <= 8; ++i) {
        for (int j = 0; j <= 4; ++j) {
            // The grid takes u from 0 to 4 in steps of 0.5 and v from 0 to 1 in steps of 0.25,
            // which gives 45 points including the edges of that range.
            const double uv[2] = {4.0 * i / 8.0, 1.0 * j / 4.0};
            double P[3];
            // An evaluation that fails must end the test here, since P would hold no values for
            // the distance below.
            ASSERT_EQ(eval_gco_surface(b.gco_data, witness, 1, uv, P), 0);
            EXPECT_LT(distance_to_surface(&b, surface, P), tol) << i << " " << j;
        }
    }
    EXPECT_NE(written().find("SIMP : Psurf entity " + std::to_string(surface) +
                             " changed to surface type Cylinder\n"),
              std::string::npos);
    EXPECT_NE(written().find("SIMP : .... to 0 Srevs, 1 Cylinders, 0 Cones, 0 Spheres and 0 Tori\n"),
              std::string::npos);
    EXPECT_NE(written().find("SIMP : 1 Entities successfully simplified \n"), std::string::npos);
}

TEST_F(PsurfaceSimplificationTest, SrevModeStopsAtTheSurfaceOfRevolution) {
    const int32_t surface = append_test_entity(&b, GCO_PSURFACE, make_revolved_psurface(5.0, 0.0, 5.0, 10.0, true));
    one_face_solid(surface);
    // Mode 3 ends at the surface of revolution. The same surface goes on to a cylinder in mode 1,
    // so the mode alone makes the difference.
    run_options.simplify_faces = 3;
    EXPECT_EQ(simplify_psurfaces(&b, b.num_ents, 0.0001, -1.0), 1);
    EXPECT_EQ(b.gco_data[surface].header->entity_type, GCO_SREVOLUTION);
    // A second pass in srev mode leaves the srev alone.
    EXPECT_EQ(simplify_psurfaces(&b, b.num_ents, 0.0001, -1.0), 0);
    EXPECT_EQ(b.gco_data[surface].header->entity_type, GCO_SREVOLUTION);
    // Mode 1 then takes the srev on to a cylinder.
    run_options.simplify_faces = 1;
    // The input is now a surface of revolution and no longer a psurface, so mode 1 must accept
    // that type as a starting point too.
    EXPECT_EQ(simplify_psurfaces(&b, b.num_ents, 0.0001, -1.0), 1);
    EXPECT_EQ(b.gco_data[surface].header->entity_type, GCO_CYLINDER);
}

TEST_F(PsurfaceSimplificationTest, WithoutDiagnosticsNothingIsWrittenButTheChangesCount) {
    // This overrides the value from SetUp. The return value must still be 1, because callers can
    // rely on the count even when the log is silent.
    run_options.simplify_diags = 0;
    const int32_t surface = append_test_entity(&b, GCO_PSURFACE, make_revolved_psurface(5.0, 0.0, 5.0, 10.0, true));
    one_face_solid(surface);
    run_options.simplify_faces = 1;
    EXPECT_EQ(simplify_psurfaces(&b, b.num_ents, 0.0001, -1.0), 1);
    EXPECT_EQ(written().find("SIMP"), std::string::npos);
}

TEST_F(PsurfaceSimplificationTest, AFaceWithoutSurfaceIsNamedAndTheRestGoesOn) {
    // Slot 999 lies far beyond the few entities in the block, so the surface number leads nowhere.
    // This face comes first in the solid's list, so the good face is reached only if the loop
    // continues after the bad one.
    const int32_t bad_face = append_test_entity(&b, GCO_FACE, create_face(2100, 0, 999, 0, 0, 1));
    const int32_t surface = append_test_entity(&b, GCO_PSURFACE, make_revolved_psurface(5.0, 0.0, 5.0, 10.0, true));
    const int32_t face = append_test_entity(&b, GCO_FACE, create_face(2100, 0, surface, 0, 0, 1));
    const int32_t nfaces[1] = {2};
    const int32_t faces[2] = {bad_face, face};
    append_test_entity(&b, GCO_OPEN_SOLID, create_bsolid(2400, 1, 1, nfaces, faces), 'n');
    run_options.simplify_faces = 1;
    EXPECT_EQ(simplify_psurfaces(&b, b.num_ents, 0.0001, -1.0), 1);
    EXPECT_NE(written().find("SIMP : Face " + std::to_string(bad_face) + " has no surface - not simplified\n"),
              std::string::npos);
    EXPECT_EQ(b.gco_data[surface].header->entity_type, GCO_CYLINDER);
}

TEST_F(PsurfaceSimplificationTest, AVertexOffTheSurfaceKeepsItsGapAndTheCylinderIsTaken) {
    // The vertex lies 0.01 off the psurface (a gap the reader left); the
    // cylinder keeps that gap, so the change stands.
    const int32_t surface = append_test_entity(&b, GCO_PSURFACE, make_revolved_psurface(5.0, 0.0, 5.0, 10.0, true));
    // The vertex sits at radius 5.01, and its gap of 0.01 is ten times the tolerance of 0.001
    // passed below. A guard that looked only at the distance from the vertex to the new cylinder
    // would refuse the change; it has to allow for the gap that was there before.
    const double off[3] = {5.0 + 0.01, 0.0, 5.0};
    const int32_t vertex = append_test_entity(&b, GCO_VERTEX, create_vertex(2300, off, 0, 0, nullptr));
    const int32_t solid = b.num_ents + 1;
    gco_face* f = create_face(2100, solid, surface, 1, 1, 1);
    f->nedges[0] = 1;
    // A negative entry in edgeptr is a point use: the loop consists of the vertex alone, without
    // an edge. This ties the vertex to the face without building any edges.
    f->edgeptr[0] = -vertex;
    append_test_entity(&b, GCO_FACE, f);
    const int32_t nfaces[1] = {1};
    // The face was appended just before the solid, so its number is one less.
    const int32_t faces[1] = {solid - 1};
    append_test_entity(&b, GCO_OPEN_SOLID, create_bsolid(2400, 1, 1, nfaces, faces), 'n');
    run_options.simplify_faces = 1;
    EXPECT_EQ(simplify_psurfaces(&b, b.num_ents, 0.001, -1.0), 1);
    EXPECT_EQ(b.gco_data[surface].header->entity_type, GCO_CYLINDER);
}

// A pcurve of degree 2 through three points on a line.
gco_pcurve* straight_pcurve(const double a[3], const double c[3]) {
    // Each pole is x, y, z and weight. The middle pole is the exact midpoint and the weights are
    // all 1, so the curve has degree 2 in form but is a straight line in shape.
    const double pts[12] = {a[0], a[1], a[2], 1, (a[0] + c[0]) / 2, (a[1] + c[1]) / 2, (a[2] + c[2]) / 2, 1,
                            c[0], c[1], c[2], 1};
    return create_pcurve(700, 2, 3, pts);
}

// A rational quadratic half circle of radius r about the origin in z = 0 from
// (r, 0) through (0, r) to (-r, 0): two spans.
gco_pcurve* half_circle_pcurve(double r) {
    // The corner pole of a quarter circle has weight cos 45 degrees, about 0.7071, and lies at
    // distance r / w from the centre. For r = 5 that is 7.071 at 45 degrees, the point (5, 5),
    // where the tangents at both ends of the quarter meet. The coordinates are stored without
    // being multiplied by the weight.
    const double w = std::cos(M_PI / 4.0);
    std::vector<double> pts;
    auto push = [&](double ang, double rad, double weight) {
        pts.insert(pts.end(), {rad * std::cos(ang), rad * std::sin(ang), 0.0, weight});
    };
    push(0.0, r, 1.0);
    push(M_PI / 4.0, r / w, w);
    push(M_PI / 2.0, r, 1.0);
    push(3.0 * M_PI / 4.0, r / w, w);
    push(M_PI, r, 1.0);
    // Five poles of degree 2 take 5 + 2 - 1 = 6 knots here, with no extra knot at either end. The
    // double knot at 1 joins the two quarters at (0, r).
    const double knots[6] = {0, 0, 1, 1, 2, 2};
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, 2, 5, pts.data(), knots, origin, 0, nullptr, 0, 1, 0, 0, 0);
}

TEST_F(PsurfaceSimplificationTest, StraightAndCircularEdgePcurvesBecomeAStringAndAnArc) {
    const double A[3] = {5, 0, 0}, B[3] = {-5, 0, 0};
    const int32_t plane = append_test_entity(&b, GCO_PLANE, create_plane(0));
    const int32_t line = append_test_entity(&b, GCO_PCURVE, straight_pcurve(B, A));
    const int32_t circle = append_test_entity(&b, GCO_PCURVE, half_circle_pcurve(5.0));
    // Vertices, edges, face and solid refer to one another, so all the numbers are fixed before
    // anything is appended. The appends below must keep exactly this order: va, vb, e1, e2, face,
    // solid.
    const int32_t va = b.num_ents, vb = va + 1, e1 = va + 2, e2 = va + 3, face = va + 4, solid = va + 5;
    const int32_t edges[2] = {e1, e2};
    append_test_entity(&b, GCO_VERTEX, create_vertex(2300, A, solid, 2, edges));
    append_test_entity(&b, GCO_VERTEX, create_vertex(2300, B, solid, 2, edges));
    const int32_t one_face[1] = {face};
    // The ends follow the direction of each curve: the line runs from B to A and the half circle
    // from A to B. Together they close the loop around the half disc.
    const int32_t ends1[2] = {vb, va}, ends2[2] = {va, vb};
    append_test_entity(&b, GCO_EDGE, create_edge(2200, line, 1, one_face, ends1));
    append_test_entity(&b, GCO_EDGE, create_edge(2200, circle, 1, one_face, ends2));
    gco_face* f = create_face(2100, solid, plane, 1, 2, 1);
    f->nedges[0] = 2;
    f->edgeptr[0] = e1;
    f->edgeptr[1] = e2;
    append_test_entity(&b, GCO_FACE, f);
    const int32_t nfaces[1] = {1};
    append_test_entity(&b, GCO_OPEN_SOLID, create_bsolid(2400, 1, 1, nfaces, one_face), 'n');
    run_options.simplify_edges = 1;
    // The count covers both edge curves. The plane under the face is not a candidate, and the face
    // tolerance is -1.0.
    EXPECT_EQ(simplify_psurfaces(&b, b.num_ents, -1.0, 0.00001), 2);
    EXPECT_EQ(b.gco_data[line].header->entity_type, GCO_STRING);
    ASSERT_EQ(b.gco_data[circle].header->entity_type, GCO_CONIC);
    // The half major axis of the conic is the radius when the arc is circular.
    EXPECT_NEAR(object<gco_conic>(b, circle)->hmajor, 5.0, 1e-9);
    EXPECT_NE(written().find("SIMP : Pcurve entity " + std::to_string(line) + " changed to string\n"),
              std::string::npos);
    EXPECT_NE(written().find("SIMP : Pcurve entity " + std::to_string(circle) + " changed to arc\n"),
              std::string::npos);
    EXPECT_NE(written().find("SIMP : .... to 1 Lines and 1 Arcs\n"), std::string::npos);
}

TEST_F(PsurfaceSimplificationTest, AnArcOfRadiusTwoHundredThousandStays) {
    const double A[3] = {200000, 0, 0}, B[3] = {-200000, 0, 0};
    const int32_t plane = append_test_entity(&b, GCO_PLANE, create_plane(0));
    // This is the half circle of the previous test with another radius. There it became an arc at
    // a tolerance of 0.00001, while here even 0.001 does not help, so the size of the arc decides
    // and not the quality of the fit.
    const int32_t circle = append_test_entity(&b, GCO_PCURVE, half_circle_pcurve(200000.0));
    const int32_t va = b.num_ents, vb = va + 1, e = va + 2, face = va + 3, solid = va + 4;
    const int32_t edges[1] = {e};
    append_test_entity(&b, GCO_VERTEX, create_vertex(2300, A, solid, 1, edges));
    append_test_entity(&b, GCO_VERTEX, create_vertex(2300, B, solid, 1, edges));
    const int32_t one_face[1] = {face};
    const int32_t ends[2] = {va, vb};
    append_test_entity(&b, GCO_EDGE, create_edge(2200, circle, 1, one_face, ends));
    gco_face* f = create_face(2100, solid, plane, 1, 1, 1);
    f->nedges[0] = 1;
    f->edgeptr[0] = e;
    append_test_entity(&b, GCO_FACE, f);
    const int32_t nfaces[1] = {1};
    append_test_entity(&b, GCO_OPEN_SOLID, create_bsolid(2400, 1, 1, nfaces, one_face), 'n');
    run_options.simplify_edges = 1;
    // A refused curve is not an error: the count is 0 and the slot keeps its pcurve.
    EXPECT_EQ(simplify_psurfaces(&b, b.num_ents, -1.0, 0.001), 0);
    EXPECT_EQ(b.gco_data[circle].header->entity_type, GCO_PCURVE);
}

}  // namespace
