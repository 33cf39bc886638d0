// Surface redefinition before solving: the defining planes and directions
// described from srevs, tcylinders and planes, and written back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/solid_fix_debug.h"
#include "repair/fixups/surface_redefinition.h"
#include "support/brep_test_solids.h"
#include "support/constraint_test_surfaces.h"
#include "support/test_progress_file.h"

namespace surface_redefinition_tests {

// Tests a pair of steps on surfaces held in a block: describe functions read a surface into a
// record of planes and directions plus a generator kind, and fix functions write such a record
// back. Between the two, many tests edit the record to play the part of a harmonised one, then
// read the entity again through its id to see what moved. A plane takes seven numbers in the
// record, four coefficients and a point on it; a direction takes three. The kind that describe
// reports is handed on to fix for the same surface. Trace text goes to a progress file, and the
// global switches behind it are put back after each test.
double dot_of(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Builds a curve of degree 1 through the points, each with weight 1. Points are relative to the
// origin, so the model point is their sum. Degree 1 needs as many knots as points, and the knots 0
// to n - 1 put point i at parameter i.
gco_pcurve* polyline_pcurve(const std::vector<CPoint>& pts, const CPoint& origin) {
    std::vector<double> p, k;
    for (const CPoint& q : pts) p.insert(p.end(), {q[0], q[1], q[2], 1});
    const int n = static_cast<int>(pts.size());
    for (int i = 0; i < n; ++i) k.push_back(i);
    const double o[3] = {origin[0], origin[1], origin[2]};
    return create_pcurve(702, 1, n, p.data(), k.data(), o, 0, nullptr, 0, 0, 0, 0, 0);
}

// Owns the block that the tests fill and the progress file that the traced ones open. Debug and
// info are global, so their values are saved before a test can change them.
class SurfaceRedefinition : public ::testing::Test {
protected:
    void SetUp() override {
        block_ = make_test_block(16);
        saved_debug_ = run_options.debug;
        saved_info_ = run_options.info;
    }
    void TearDown() override {
        // Runs for every test, including those that never called trace_on.
        progress_.close();
        fix_solid_debug = 0;
        run_options.debug = saved_debug_;
        run_options.info = saved_info_;
        free_gco_block(&block_);
    }
    // Tests call this right before the step they watch, after any describe call, so the file holds
    // only the text of that step.
    void trace_on() {
        run_options.debug = 1;
        run_options.info = 1;
        fix_solid_debug = 1;
        // A failed ASSERT leaves only this helper. The calling test goes on and would then fail on
        // its missing text.
        ASSERT_TRUE(progress_.open("redef_"));
    }
    // Hands an object to the block and returns the id by which describe and fix find it. Tests do
    // not free what they add here.
    int32_t add(int type, void* object) { return append_test_entity(&block_, type, object); }
    gco_block block_{};
    TestProgressFile progress_;
    int saved_debug_ = 0, saved_info_ = 0;
};

TEST_F(SurfaceRedefinition, APcurveIsStraightPlanarOrNeither) {
    // What the numbers mean depends on the result: 2 gives a line with its unit direction in the
    // first three, 1 gives the four coefficients of a plane, 0 means neither, and -1 means the
    // curve has no extent.
    double out[4];
    // The third point is 1e-9 off the line, far inside the tolerance of 1e-6, so the curve still
    // counts as straight.
    gco_pcurve* line = polyline_pcurve({{0, 0, 0}, {1, 1, 0}, {2, 2, 1e-9}, {3, 3, 0}}, {0, 0, 0});
    EXPECT_EQ(pcurve_plane_or_line(line, 1e-6, out), 2);
    EXPECT_NEAR(out[0], std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(out[1], std::sqrt(0.5), 1e-12);
    gco_pcurve* flat = polyline_pcurve({{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 2, 5}}, {0, 0, 1});
    ASSERT_EQ(pcurve_plane_or_line(flat, 1e-6, out), 1);
    EXPECT_NEAR(std::fabs(out[2]), 1, 1e-12);
    // d for the model points: z = 6.
    EXPECT_NEAR(out[2] * 6 + out[3], 0, 1e-12);
    // The first three points fix the plane z = 0 and the last one rises 1 above it.
    gco_pcurve* twisted = polyline_pcurve({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}, {0, 0, 0});
    EXPECT_EQ(pcurve_plane_or_line(twisted, 1e-6, out), 0);
    // Both points coincide, so there is no direction to find, which is reported as -1 and not as a
    // line.
    gco_pcurve* point = polyline_pcurve({{1, 1, 1}, {1, 1, 1}}, {0, 0, 0});
    EXPECT_EQ(pcurve_plane_or_line(point, 1e-6, out), -1);
    for (gco_pcurve* p : {line, flat, twisted, point}) free_pcurve(&p);
}

TEST_F(SurfaceRedefinition, ACylinderGeneratorPlaneHoldsTheAxisThroughTheFallbackProduct) {
    // The generator is parallel to the axis, so their cross product is zero and gives no normal.
    // The axis direction crossed with the offset from axis to generator still does: (0, 0, 1) x
    // (3, 4, 0) = (-4, 3, 0), or (-0.8, 0.6, 0) at unit length.
    const int32_t srev = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 2}, {3, 4, 0}, {3, 4, 5}, 0, 1));
    surface_definition_record r;
    int32_t kind = -1;
    ASSERT_EQ(describe_srev_definition(block_.gco_data, srev, 1e-5, &r, &kind), 0);
    EXPECT_EQ(kind, kGeneratorOther);
    ASSERT_EQ(r.plane_count, 1);
    ASSERT_EQ(r.direction_count, 1);
    const double* N = r.planes.data();
    // The plane through the axis and the generator: normal along (-4, 3, 0).
    EXPECT_NEAR(std::fabs(N[0]), 0.8, 1e-12);
    EXPECT_NEAR(std::fabs(N[1]), 0.6, 1e-12);
    EXPECT_NEAR(N[2], 0, 1e-12);
    EXPECT_NEAR(N[3], 0, 1e-12);  // through the origin
    EXPECT_NEAR(r.planes[6], 2.5, 1e-12);  // its point: the generator's middle
    // The axis runs from z = 0 to z = 2, but the record stores its direction at unit length.
    EXPECT_EQ(r.directions[2], 1);
}

TEST_F(SurfaceRedefinition, ATcylinderWithAStraightPcurveRecordsNoDirectionAndProjectsOntoItsPlane) {
    // The generator runs along x and the directrix along (0, 1, 1), so the surface lies in the
    // plane z = y.
    gco_pcurve* gen = polyline_pcurve({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0, 0});
    gco_string* dir = make_line_string({0, 0, 0}, {0, 1, 1});
    const int32_t tcyl =
        add(GCO_TCYLINDER, create_tcylinder(1100, 0.0, 1.0, 3, static_cast<void*>(&dir), 6, static_cast<void*>(&gen)));
    free_string(&dir);
    free_pcurve(&gen);
    surface_definition_record r;
    int32_t kind = -1;
    ASSERT_EQ(describe_tcyl_definition(block_.gco_data, tcyl, 1e-5, &r, &kind), 0);
    EXPECT_EQ(kind, kGeneratorStraight);
    EXPECT_EQ(r.plane_count, 1);
    EXPECT_EQ(r.direction_count, 0);
    // The harmonised plane: z = y + 0.01, slightly off the surface.
    const double s = std::sqrt(0.5);
    // The point (0, 0, 0.01) satisfies these coefficients: s * 0.01 - 0.01 * s = 0. Coefficients
    // and point have to describe the same plane.
    r.planes = {0, -s, s, -0.01 * s, 0, 0, 0.01};
    ASSERT_EQ(fix_tcyl_definition(block_.gco_data, tcyl, 1e-5, r, kind), 0);
    const gco_tcylinder* t = object<gco_tcylinder>(block_, tcyl);
    const gco_pcurve* p = static_cast<const gco_pcurve*>(t->generator->object);
    // Every generator point started with z - y = 0 and is projected along the normal, moving by
    // (0, -0.005, 0.005), which makes the difference 0.01. The stride is 4 because each point
    // carries a weight.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p->points[4 * i + 2] - p->points[4 * i + 1], 0.01, 1e-12) << i;
    // The surface, generator point plus D0 plus a fraction of D1 - D0, lies
    // in the plane: D0 is (0, 0, 0) and D1 - D0 runs in the plane.
    const double* D = static_cast<const gco_string*>(t->directrix->object)->sections[0].points;
    EXPECT_EQ(D[0], 0);
    EXPECT_EQ(D[2], 0);
    EXPECT_NEAR(D[5] - D[4], 0, 1e-12);
}

TEST_F(SurfaceRedefinition, ATcylinderDirectrixTakesTheRecordDirectionAndKeepsItsStartAndLength) {
    // The directrix leans by 0.001 in x over a height of 3, a small error of the kind the recorded
    // direction is meant to remove.
    const int32_t tcyl = add(GCO_TCYLINDER, make_line_tcyl({0, 0, 0}, {0, 5, 0}, {2, 0, 0}, {2.001, 0, 3}, 0, 1));
    surface_definition_record r;
    int32_t kind = -1;
    ASSERT_EQ(describe_tcyl_definition(block_.gco_data, tcyl, 1e-5, &r, &kind), 0);
    r.directions = {0, 0, 1};
    r.direction_count = 1;
    // With the planes gone only the direction can act on the surface. The counts are kept apart
    // from the vectors, so both have to be changed together.
    r.planes.clear();
    r.plane_count = 0;
    const double before[3] = {2, 0, 0};
    ASSERT_EQ(fix_tcyl_definition(block_.gco_data, tcyl, 1e-5, r, kind), 0);
    const double* D = static_cast<const gco_string*>(object<gco_tcylinder>(block_, tcyl)->directrix->object)
                          ->sections[0]
                          .points;
    // The start must stay exactly in place, because the directrix start is added to every
    // generator point and moving it would shift the whole surface.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(D[k], before[k]) << k;
    EXPECT_NEAR(D[3], 2, 1e-12);
    EXPECT_NEAR(D[4], 0, 1e-12);
    // The new end is the start plus the old length along the new direction: sqrt(0.001^2 + 3^2),
    // slightly more than 3. Keeping z = 3 instead would shorten the directrix.
    EXPECT_NEAR(D[5], std::hypot(0.001, 3), 1e-12);
}

TEST_F(SurfaceRedefinition, APlaneAlreadyOnItsRecordWritesNoTraceAndOnlySquaresItsVectors) {
    // The u vector has a y part of 0.001 and is not square to v, although both lie in the plane z
    // = 3. Only that should be corrected.
    const double org[3] = {1, 2, 3}, u[3] = {1, 0.001, 0}, v[3] = {0, 1, 0};
    gco_plane* made = create_plane(2500, 0.0, 0.0, 1.0, -3.0, org, u, v);
    const int32_t plane = add(GCO_PLANE, made);
    gco_face* face = create_face(-1);
    // The describe call for planes is given the face and reaches the plane through surfid, whereas
    // the fix call takes the plane's own id.
    face->surfid = plane;
    const int32_t f = add(GCO_FACE, face);
    surface_definition_record r;
    ASSERT_EQ(describe_plane_definition(block_.gco_data, f, 1e-9, &r), 0);
    ASSERT_EQ(r.plane_count, 1);
    trace_on();
    ASSERT_EQ(fix_plane_coefficients(block_.gco_data, plane, r, 0), 0);
    // The missing text proves something only because the trace is switched on here: the
    // coefficients did not change, so nothing is reported.
    EXPECT_EQ(progress_.written().find("Plane fixes"), std::string::npos);
    const gco_plane* p = object<gco_plane>(block_, plane);
    EXPECT_NEAR(dot_of(p->uvec, p->vvec), 0, 1e-15);
    EXPECT_NEAR(p->uvec[2], 0, 1e-15);
    EXPECT_NEAR(p->vvec[2], 0, 1e-15);
    EXPECT_EQ(p->c, 1);
    EXPECT_EQ(p->d, -3);
}

TEST_F(SurfaceRedefinition, APlaneTakesAHarmonisedRecordWithItsTrace) {
    const double org[3] = {0, 0, 1}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    const int32_t plane = add(GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, -1.0, org, u, v));
    surface_definition_record r;
    const double t = 0.0005;
    // The normal is tilted by 0.0005 towards x and d moves from -1 to -1.002. The old origin (0,
    // 0, 1) is then about 0.002 off the new plane.
    r.planes = {std::sin(t), 0, std::cos(t), -1.002, 0, 0, 0};
    r.plane_count = 1;
    trace_on();
    ASSERT_EQ(fix_plane_coefficients(block_.gco_data, plane, r, 0), 0);
    const std::string text = progress_.written();
    EXPECT_NE(text.find(" Plane fixes a 0.000000000 to 0.000500000"), std::string::npos) << text;
    EXPECT_NE(text.find("             d -1.000000000 to -1.002000000"), std::string::npos) << text;
    const gco_plane* p = object<gco_plane>(block_, plane);
    // New coefficients alone would leave the origin and the u vector on the old plane, so fix has
    // to move both along with them.
    EXPECT_NEAR(p->a * p->org[0] + p->b * p->org[1] + p->c * p->org[2] + p->d, 0, 1e-15);
    EXPECT_NEAR(p->a * p->uvec[0] + p->c * p->uvec[2], 0, 1e-15);
    // Two planes in the record: nothing changes.
    r.planes.insert(r.planes.end(), r.planes.begin(), r.planes.end());
    r.plane_count = 2;
    // Copied before the call because p points at the live entity, where a change would show on
    // both sides of the comparison.
    const double a = p->a;
    // A record with more than one plane is passed over with result 0, so the return value does not
    // tell the caller that nothing was written.
    ASSERT_EQ(fix_plane_coefficients(block_.gco_data, plane, r, 0), 0);
    EXPECT_EQ(p->a, a);
}

TEST_F(SurfaceRedefinition, ACircleInAPlaneThroughTheAxisKeepsItsCentreAndTurnsExactlyAcrossIt) {
    // A circle of radius 1 about (5, 0, 0) in a plane that holds the z axis
    // direction but for 5e-8.
    const double tilt = 5e-8;
    // The circle's normal is X x Y = (0, -cos(tilt), sin(tilt)), so its z part is 5e-8 where a
    // plane holding the axis direction would have exactly 0.
    gco_conic* arc = make_test_arc({5, 0, 0}, {1, 0, 0}, {0, std::sin(tilt), std::cos(tilt)}, 1, 0, 3);
    const int32_t srev = add(GCO_SREVOLUTION, make_arc_srev({0, 0, 0}, {0, 0, 1}, arc, 0, 1));
    surface_definition_record r;
    int32_t kind = -1;
    ASSERT_EQ(describe_srev_definition(block_.gco_data, srev, 1e-5, &r, &kind), 0);
    ASSERT_EQ(fix_srev_definition(block_.gco_data, srev, 1e-5, r, kind), 0);
    const gco_conic* c = static_cast<const gco_conic*>(object<gco_srevolution>(block_, srev)->generator->object);
    double C[3], Z[3];
    for (int i = 0; i < 3; ++i) {
        // The vertex is stored in the conic's own frame, so the centre in space is orient times
        // vertex. Turning orient without working out the vertex again would swing the centre away
        // from (5, 0, 0).
        C[i] = c->orient[i][0] * c->vertex.x + c->orient[i][1] * c->vertex.y + c->orient[i][2] * c->vertex.z;
        Z[i] = c->orient[i][2];
    }
    EXPECT_NEAR(C[0], 5, 1e-12);
    EXPECT_NEAR(C[1], 0, 1e-12);
    EXPECT_NEAR(C[2], 0, 1e-12);
    // The normal started 5e-8 away from square to the axis and must now be square to within
    // rounding.
    EXPECT_LT(std::fabs(Z[2]), 1e-15);
}

TEST_F(SurfaceRedefinition, AStraightPcurveGeneratorMovesIntoThePlaneAndTheAxisTakesTheDirection) {
    // The generator lies in y = 0.001, just beside the plane y = 0 that holds the axis.
    gco_pcurve* gen = polyline_pcurve({{2, 0.001, 0}, {3, 0.001, 4}}, {0, 0, 0});
    void* holder = gen;
    gco_generator* g = create_generator(1200, 6, &holder);
    gco_string* axis = make_line_string({0, 0, 0}, {0.0001, 0, 3});
    const int32_t srev = add(GCO_SREVOLUTION, create_srevolution(1300, 0.0, 1.0, &axis, &g));
    free_string(&axis);
    free_generator(&g);
    free_pcurve(&gen);
    surface_definition_record r;
    int32_t kind = -1;
    ASSERT_EQ(describe_srev_definition(block_.gco_data, srev, 1e-5, &r, &kind), 0);
    EXPECT_EQ(kind, kGeneratorStraight);
    r.planes = {0, 1, 0, 0, 0, 0, 0};  // harmonised: y = 0
    // The stored axis leans by 0.0001 in x. The record replaces this with a direction straight
    // along z.
    r.directions = {0, 0, 1};
    trace_on();
    ASSERT_EQ(fix_srev_definition(block_.gco_data, srev, 1e-5, r, kind), 0);
    const gco_srevolution* s = object<gco_srevolution>(block_, srev);
    const gco_pcurve* p = static_cast<const gco_pcurve*>(s->generator->object);
    // Index 1 is the y of the first point and index 5 that of the second, as each point takes four
    // numbers.
    EXPECT_EQ(p->points[1], 0);
    EXPECT_EQ(p->points[5], 0);
    const double* A = s->axis->sections[0].points;
    EXPECT_EQ(A[3], 0);
    // The axis end is now the start plus the unit direction, so the old length of 3 is not kept,
    // unlike the length of a tcylinder's directrix.
    EXPECT_EQ(A[5], 1);
    const std::string text = progress_.written();
    EXPECT_NE(text.find("srev pcurve start point 2.000000000, 0.001000000, 0.000000000"), std::string::npos) << text;
    EXPECT_NE(text.find("           modded point 2.000000000, 0.000000000, 0.000000000"), std::string::npos);
    EXPECT_NE(text.find("original srev axis\n   0.000000000, 0.000000000, 0.000000000   0.000100000"),
              std::string::npos);
}

TEST_F(SurfaceRedefinition, AnSrevRecordWithoutAPlaneIsRefusedUnchanged) {
    const int32_t srev = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 2}, {3, 4, 0}, {3, 4, 5}, 0, 1));
    surface_definition_record r;
    // A direction across the axis makes any partial write visible: had it been applied before the
    // missing plane was noticed, the axis end would no longer be at z = 2.
    r.directions = {1, 0, 0};
    r.direction_count = 1;
    EXPECT_EQ(fix_srev_definition(block_.gco_data, srev, 1e-5, r, 0), -1);
    EXPECT_EQ(object<gco_srevolution>(block_, srev)->axis->sections[0].points[5], 2);
    // An axis of three points is no two-point section.
    const double three[9] = {0, 0, 0, 0, 0, 1, 0, 0, 2};
    gco_string* bent = create_string(301, 3, three, 304);
    // The generator is an ordinary line of two points, so the refusal can only come from the axis.
    gco_string* line = make_line_string({1, 0, 0}, {1, 0, 1});
    void* h = line;
    gco_generator* g = create_generator(1200, 3, &h);
    const int32_t other = add(GCO_SREVOLUTION, create_srevolution(1300, 0.0, 1.0, &bent, &g));
    free_string(&bent);
    free_string(&line);
    free_generator(&g);
    int32_t kind = 0;
    EXPECT_EQ(describe_srev_definition(block_.gco_data, other, 1e-5, &r, &kind), -1);
}

}  // namespace surface_redefinition_tests

namespace surface_redefinition_tests {

// A tcylinder whose generator string sits at the origin and whose
// directrix starts at (2, 0, 0): the recorded plane is where the surface
// is, and writing it back does not move the surface.
TEST_F(SurfaceRedefinition, ATcylinderStringPlaneIsWhereTheSurfaceLies) {
    // Surface points are generator plus directrix points: the generator's middle (0, 2.5, 0) and
    // the directrix start (2, 0, 0) give (2, 2.5, 0).
    const int32_t tcyl = add(GCO_TCYLINDER, make_line_tcyl({0, 0, 0}, {0, 5, 0}, {2, 0, 0}, {2.001, 0, 3}, 0, 1));
    surface_definition_record r;
    int32_t kind = -1;
    ASSERT_EQ(describe_tcyl_definition(block_.gco_data, tcyl, 1e-5, &r, &kind), 0);
    ASSERT_EQ(r.plane_count, 1);
    // The plane holds the surface point (2, 2.5, 0).
    const double* P = r.planes.data();
    // A plane taken from the generator alone would run through x = 0 and miss this point by about
    // 2.
    EXPECT_NEAR(P[0] * 2 + P[1] * 2.5 + P[3], 0, 1e-12);
    // The record goes back unedited, so describe followed by fix has to leave the surface where it
    // was.
    ASSERT_EQ(fix_tcyl_definition(block_.gco_data, tcyl, 1e-5, r, kind), 0);
    const gco_tcylinder* t = object<gco_tcylinder>(block_, tcyl);
    const double* G = static_cast<const gco_string*>(t->generator->object)->sections[0].points;
    const double* D = static_cast<const gco_string*>(t->directrix->object)->sections[0].points;
    // Both generator ends are added to the directrix start, since the plane may shift either curve
    // as long as their sum stays at x = 2.
    EXPECT_NEAR(G[0] + D[0], 2, 1e-9);
    EXPECT_NEAR(G[3] + D[0], 2, 1e-9);
}

}  // namespace surface_redefinition_tests

namespace surface_redefinition_tests {

// A planar pcurve generator of a tcylinder gives its own plane and the two
// end planes that hold its end tangents and the vector direction.
TEST_F(SurfaceRedefinition, APlanarTcylinderGeneratorGivesItsPlaneAndTwoEndPlanes) {
    // The path runs along x and then along y, so the tangents at its two ends differ and each
    // gives an end plane of its own.
    gco_pcurve* gen = polyline_pcurve({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 0, 0});
    gco_string* dir = make_line_string({0, 0, 0}, {0, 0, 3});
    const int32_t tcyl =
        add(GCO_TCYLINDER, create_tcylinder(1100, 0.0, 1.0, 3, static_cast<void*>(&dir), 6, static_cast<void*>(&gen)));
    free_string(&dir);
    free_pcurve(&gen);
    surface_definition_record r;
    int32_t kind = -1;
    ASSERT_EQ(describe_tcyl_definition(block_.gco_data, tcyl, 1e-5, &r, &kind), 0);
    EXPECT_EQ(kind, kGeneratorPlanar);
    ASSERT_EQ(r.plane_count, 3);
    EXPECT_EQ(r.direction_count, 1);
    // The generator's plane z = 0, the start plane y = 0 (tangent along x),
    // the end plane x = 1 (tangent along y).
    EXPECT_NEAR(std::fabs(r.planes[2]), 1, 1e-12);
    // Planes are packed seven numbers apart, so the second begins at 7 and the third at 14.
    EXPECT_NEAR(std::fabs(r.planes[7 + 1]), 1, 1e-12);
    EXPECT_NEAR(r.planes[7 + 3], 0, 1e-12);
    EXPECT_NEAR(std::fabs(r.planes[14 + 0]), 1, 1e-12);
    // Puts x = 1 into the plane equation, which works for a normal of either sign.
    EXPECT_NEAR(r.planes[14 + 0] + r.planes[14 + 3], 0, 1e-12);
}

TEST_F(SurfaceRedefinition, AConicChangeIsTracedWithItsOrientRows) {
    gco_conic* c = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 0, 1);
    // Room for what the trace prints: three numbers of the origin, the radius and nine of the
    // orient matrix.
    double saved[13];
    trace_on();
    // Step 1 stores the conic in saved and step 2 compares it with the present state. With nothing
    // changed in between, neither step writes anything.
    trace_conic_change(c, saved, 1, 1e-9, "tcyl conic");
    trace_conic_change(c, saved, 2, 1e-9, "tcyl conic");
    EXPECT_EQ(progress_.written().find("tcyl conic"), std::string::npos);
    // Only the radius changes, yet the trace gives the whole conic: the start lines come from the
    // saved values and the modded line from the present ones.
    c->hmajor = 2.5;
    trace_conic_change(c, saved, 2, 1e-9, "tcyl conic");
    const std::string text = progress_.written();
    EXPECT_NE(text.find("tcyl conic start origin 0.000000000 0.000000000 0.000000000  radius 2.000000000\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("conic orient start 1.000000000 0.000000000 0.000000000\n"), std::string::npos);
    EXPECT_NE(text.find("tcyl conic modded origin 0.000000000 0.000000000 0.000000000  radius 2.500000000\n"),
              std::string::npos);
    free_conic(&c);
}

TEST_F(SurfaceRedefinition, APlaneWhoseUvecRunsAlongTheRecordNormalIsRefused) {
    const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    const int32_t plane = add(GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, u, v));
    surface_definition_record r;
    // The new normal (1, 0, 0) is the plane's own u vector. Projecting u into the new plane leaves
    // a zero vector, so no u direction can be formed and the record is refused.
    r.planes = {1, 0, 0, 0, 0, 0, 0};
    r.plane_count = 1;
    EXPECT_EQ(fix_plane_coefficients(block_.gco_data, plane, r, 0), -1);
    // The refusal has to come before any write: the plane keeps its old normal along z.
    EXPECT_EQ(object<gco_plane>(block_, plane)->c, 1);
}

}  // namespace surface_redefinition_tests
