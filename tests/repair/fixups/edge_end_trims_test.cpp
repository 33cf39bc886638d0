// Edge curve ends trimmed to the edge's vertices: conic angles within their
// limits, string end points in the string's direction, pcurve extents with
// the seam of a closed pcurve unwrapped.
#include <gtest/gtest.h>

#include <cmath>

#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "repair/fixups/edge_end_trims.h"
#include "repair/fixups/edge_row_rig.h"

namespace edge_end_trim_tests {

constexpr double kPi = 3.14159265358979323846;

// Each test puts a curve in the block, adds vertex rows, joins them with an edge row, runs one fix
// and reads the curve back by id. A status of 0 does not mean the curve changed, so the tests also
// check its values.
class EdgeEndTrim : public EdgeRowRig {
protected:
    // The default radius matches the circle that arc() builds, so a vertex made with angle a lies
    // exactly on that conic at angle a.
    CPoint on_circle(double a, double r = 5) { return {r * std::cos(a), r * std::sin(a), 0}; }
    // The x and y axes passed here make the conic measure its angles as on_circle does, from +x
    // towards +y.
    int32_t arc(double a0, double a1) {
        return add(GCO_CONIC, make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 5, a0, a1));
    }
    const gco_conic* conic(int32_t id) { return object<gco_conic>(block_, id); }
};

TEST_F(EdgeEndTrim, AConicStartHalfARadianBeforeIsExtendedAndHalfARadianAfterIsKept) {
    // The start vertex at 0.5 lies 0.5 before the arc's start at 1.0, so the start moves back and
    // the arc grows.
    const int32_t grow = arc(1.0, 2.0);
    const int32_t vs = vertex_row(on_circle(0.5)), ve = vertex_row(on_circle(2.0));
    ASSERT_EQ(fix_conic_end_angles(block_.gco_data, grow, edge_row(grow, vs, ve), rows(), row_count()), 0);
    // The comparison has a tolerance because the vertex carries only coordinates, so its angle has
    // to be worked out from them.
    EXPECT_NEAR(conic(grow)->start_angle, 0.5, 1e-9);

    // Here the start vertex at 1.5 lies inside the arc, and moving to it would cut off 0.5. The
    // start stays untouched, hence the exact comparison, and the status is still 0.
    const int32_t keep = arc(1.0, 2.5);
    const int32_t ks = vertex_row(on_circle(1.5)), ke = vertex_row(on_circle(2.5));
    ASSERT_EQ(fix_conic_end_angles(block_.gco_data, keep, edge_row(keep, ks, ke), rows(), row_count()), 0);
    EXPECT_EQ(conic(keep)->start_angle, 1.0);
}

TEST_F(EdgeEndTrim, AConicEndFollowsItsVertexWithinItsLimits) {
    // Grows by 0.4 at the end; shrinks by 0.05 at the start.
    const int32_t c = arc(1.0, 2.0);
    const int32_t vs = vertex_row(on_circle(1.05)), ve = vertex_row(on_circle(2.4));
    ASSERT_EQ(fix_conic_end_angles(block_.gco_data, c, edge_row(c, vs, ve), rows(), row_count()), 0);
    EXPECT_NEAR(conic(c)->start_angle, 1.05, 1e-9);
    EXPECT_NEAR(conic(c)->end_angle, 2.4, 1e-9);
    // Shrinks by 0.3 at the end: more than 0.1, kept.
    const int32_t d = arc(1.0, 2.0);
    // The start vertex sits on the arc's own start, which leaves the end as the only angle in
    // question.
    const int32_t ds = vertex_row(on_circle(1.0)), de = vertex_row(on_circle(1.7));
    ASSERT_EQ(fix_conic_end_angles(block_.gco_data, d, edge_row(d, ds, de), rows(), row_count()), 0);
    EXPECT_EQ(conic(d)->end_angle, 2.0);
}

TEST_F(EdgeEndTrim, TheConicTrimRefusesOtherCurvesAndIgnoresMissingVertices) {
    const int32_t line = add(GCO_STRING, make_line_string({0, 0, 0}, {1, 0, 0}));
    const int32_t vs = vertex_row({0, 0, 0}), ve = vertex_row({1, 0, 0});
    EXPECT_EQ(fix_conic_end_angles(block_.gco_data, line, edge_row(line, vs, ve), rows(), row_count()), -1);
    const int32_t c = arc(1.0, 2.0);
    edge_gap_row row = edge_row(c, vs, ve);
    // Only the end row is made unusable. The call still succeeds, and the start angle must stay at
    // 1.0.
    row.end_vertex_row = 99;
    EXPECT_EQ(fix_conic_end_angles(block_.gco_data, c, row, rows(), row_count()), 0);
    EXPECT_EQ(conic(c)->start_angle, 1.0);
}

TEST_F(EdgeEndTrim, AStringListedAgainstItsVerticesTakesItsFirstPointFromTheEndVertex) {
    const int32_t line = add(GCO_STRING, make_line_string({0, 0, 0}, {10, 0, 0}));
    // The start vertex is near x = 10, the string's last point, and the end vertex near x = 0, its
    // first. Pairing them by position in the row would swap the string's ends.
    const int32_t vs = vertex_row({10.01, 0.002, 0}), ve = vertex_row({-0.01, 0.001, 0});
    ASSERT_EQ(fix_string_edge_ends(block_.gco_data, line, edge_row(line, vs, ve), rows(), row_count()), 0);
    const gco_string* s = object<gco_string>(block_, line);
    // Points are packed as three doubles, so indices 0 and 1 are x and y of the first point, 3 and
    // 4 those of the second. Exact equality requires the vertex coordinates to be taken over
    // unchanged.
    EXPECT_EQ(s->sections[0].points[0], -0.01);
    EXPECT_EQ(s->sections[0].points[1], 0.001);
    EXPECT_EQ(s->sections[0].points[3], 10.01);
    EXPECT_EQ(s->sections[0].points[4], 0.002);
}

TEST_F(EdgeEndTrim, AStringInItsVerticesDirectionTakesTheStartVertexFirst) {
    const int32_t line = add(GCO_STRING, make_line_string({0, 0, 0}, {10, 0, 0}));
    const int32_t vs = vertex_row({0.01, 0.002, 0}), ve = vertex_row({9.99, 0.001, 0});
    ASSERT_EQ(fix_string_edge_ends(block_.gco_data, line, edge_row(line, vs, ve), rows(), row_count()), 0);
    const gco_string* s = object<gco_string>(block_, line);
    EXPECT_EQ(s->sections[0].points[0], 0.01);
    EXPECT_EQ(s->sections[0].points[3], 9.99);
    // The edge row still names the string, so the refusal depends on the curve id passed in.
    EXPECT_EQ(fix_string_edge_ends(block_.gco_data, arc(0, 1), edge_row(line, vs, ve), rows(), row_count()), -1);
}

// A degree-1 pcurve through the points of a square loop (closed).
gco_pcurve* square_loop() {
    // Each point takes four doubles, the last being 1 throughout. The fifth point repeats the
    // first, which closes the loop. With these knots corner k lies at parameter k, so parameter
    // 1.25 is (4, 1).
    const double pts[] = {0, 0, 0, 1, 4, 0, 0, 1, 4, 4, 0, 1, 0, 4, 0, 1, 0, 0, 0, 1};
    const double knots[] = {0, 1, 2, 3, 4};
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, 1, 5, pts, knots, origin, 0, nullptr, 0, 0, 0, 0, 0);
}

TEST_F(EdgeEndTrim, APcurveIsTrimmedBetweenItsVerticesAndEndsOnThem) {
    const int32_t c = add(GCO_PCURVE, square_loop());
    // Both vertices lie 0.0005 outside the square, next to parameters 1.25 and 2.75. Cutting there
    // would give ends on the square, so the ends must also be moved onto the vertices.
    const int32_t vs = vertex_row({4.0005, 1, 0}), ve = vertex_row({1, 4.0005, 0});
    ASSERT_EQ(fix_pcurve_edge_ends(block_.gco_data, c, edge_row(c, vs, ve), rows(), row_count()), 0);
    const gco_pcurve* p = object<gco_pcurve>(block_, c);
    ASSERT_GE(p->npoints, 2);
    const double* a = p->points;
    const double* b = p->points + 4 * (p->npoints - 1);
    // Points are stored relative to the curve's origin, so it is added back before comparing
    // positions.
    EXPECT_NEAR(a[0] + p->origin[0], 4.0005, 1e-12);
    EXPECT_NEAR(a[1] + p->origin[1], 1, 1e-12);
    EXPECT_NEAR(b[0] + p->origin[0], 1, 1e-12);
    EXPECT_NEAR(b[1] + p->origin[1], 4.0005, 1e-12);
    EXPECT_EQ(p->npoints, 3);  // the corner (4, 4) between them stays
}

TEST_F(EdgeEndTrim, AClosedPcurveIsUnwrappedAcrossItsSeamBeforeTheTrim) {
    const int32_t c = add(GCO_PCURVE, square_loop());
    // The start near the end of the loop (3.75), the end near its start (0.25).
    const int32_t vs = vertex_row({0, 1, 0}), ve = vertex_row({1, 0, 0});
    // The end at 0.25 counts as 4.25 once unwrapped, so the kept range 3.75 to 4.25 passes the
    // seam at 4. Sorting the two raw parameters instead would keep 0.25 to 3.75, the long way
    // round with three corners.
    const int st = fix_pcurve_edge_ends(block_.gco_data, c, edge_row(c, vs, ve), rows(), row_count());
    ASSERT_EQ(st, 0);
    const gco_pcurve* p = object<gco_pcurve>(block_, c);
    const double* a = p->points;
    const double* b = p->points + 4 * (p->npoints - 1);
    EXPECT_NEAR(a[0] + p->origin[0], 0, 1e-12);
    EXPECT_NEAR(a[1] + p->origin[1], 1, 1e-12);
    EXPECT_NEAR(b[0] + p->origin[0], 1, 1e-12);
    EXPECT_NEAR(b[1] + p->origin[1], 0, 1e-12);
    // The kept piece runs through the seam corner (0, 0), not round the loop.
    EXPECT_EQ(p->npoints, 3);
}

TEST_F(EdgeEndTrim, APcurveEdgeOnOneVertexRowIsLeftAlone) {
    const int32_t c = add(GCO_PCURVE, square_loop());
    const int32_t v = vertex_row({0, 0, 0});
    // With one row at both ends there is no span to trim to, so the whole loop of five points must
    // survive.
    ASSERT_EQ(fix_pcurve_edge_ends(block_.gco_data, c, edge_row(c, v, v), rows(), row_count()), 0);
    EXPECT_EQ(object<gco_pcurve>(block_, c)->npoints, 5);
    // The wrong curve type is refused even when both ends share a row, so the single-vertex case
    // must not return 0 before the type is checked.
    EXPECT_EQ(fix_pcurve_edge_ends(block_.gco_data, arc(0, 1), edge_row(c, v, v), rows(), row_count()), -1);
}

}  // namespace edge_end_trim_tests
