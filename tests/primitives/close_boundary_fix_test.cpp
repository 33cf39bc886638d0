// Spreading of collapsed Bezier segments on the boundary lines of a close
// primitive's psurface: which segments are tested, how far their points
// move, and when the spreading cannot be done.
#include <gtest/gtest.h>

#include <vector>

#include "gco/objects/psurface.h"
#include "primitives/close_boundary_fix.h"

namespace {

// A surface of one row of points row0 (x, y, z each) along u, of degree
// udeg on the u knots given, over a second row at y = 5, degree 1 in v;
// code 802 (NURBS) or 800 (B-spline, no knots).
gco_psurface* fix_test_surface(int code, int udeg, const std::vector<double>& row0, const std::vector<double>& uknots) {
    const int n = static_cast<int>(row0.size() / 3);
    std::vector<double> points;
    for (int j = 0; j < n; ++j) points.insert(points.end(), {row0[3 * j], row0[3 * j + 1], row0[3 * j + 2], 1.0});
    for (int j = 0; j < n; ++j) points.insert(points.end(), {double(j), 5.0, 0.0, 1.0});
    const double vknots[2] = {0, 1}, origin[3] = {0, 0, 0};
    if (code == 800) return create_psurface(800, udeg, 1, n, 2, points.data(), 0.0);
    return create_psurface(802, udeg, 1, n, 2, points.data(), 0.0, uknots.data(), vknots, origin, 0, 0, 0, 0, 0, 0, 0);
}

// Three cubic segments; the middle one (P3 .. P6) collapsed at (3, 0, 0) and
// followed by P7 at (3, far, 0).
std::vector<double> fix_test_row(double far) {
    return {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 3, far, 0, 3, far + 1, 0, 3, far + 2, 0};
}

const std::vector<double> kFixBezierKnots = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};

TEST(CloseBoundaryFix, ACollapsedCubicSegmentFansOutTowardsTheNextDistinctPoint) {
    // |P7 - P5| above 8 tolerances: steps of 2 tolerances; below: a quarter of it.
    const struct { double far, step; } cases[] = {{1.0, 0.002}, {0.006, 0.0015}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.far);
        gco_psurface* s = fix_test_surface(802, 3, fix_test_row(c.far), kFixBezierKnots);
        EXPECT_EQ(fix_degenerate_psurface_boundary(s, 0.001), 1);
        const double* row = s->rows[0];
        EXPECT_EQ(row[4 * 3 + 1], 0.0);  // the segment's first point stays
        for (int j = 1; j <= 3; ++j) {
            EXPECT_DOUBLE_EQ(row[4 * (3 + j)], 3.0) << j;
            EXPECT_NEAR(row[4 * (3 + j) + 1], j * c.step, 1e-15) << j;
        }
        EXPECT_EQ(row[4 * 7 + 1], c.far);  // the distinct point stays
        free_psurface(&s);
    }
}

TEST(CloseBoundaryFix, TwoCollapsedSegmentsInARowAreSpreadByOneWalk) {
    // P3 .. P9 at (3, 0, 0): the walk from the first segment passes over the
    // second's points, each adding one step; the second is then no longer
    // collapsed.
    std::vector<double> row = {0, 0, 0, 1, 0, 0, 2, 0, 0};
    for (int j = 3; j <= 9; ++j) row.insert(row.end(), {3, 0, 0});
    row.insert(row.end(), {3, 1, 0, 3, 2, 0, 3, 3, 0});
    gco_psurface* s = fix_test_surface(802, 3, row, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4});
    EXPECT_EQ(fix_degenerate_psurface_boundary(s, 0.001), 1);
    for (int j = 3; j <= 9; ++j) EXPECT_NEAR(s->rows[0][4 * j + 1], 0.002 * (j - 3), 1e-15) << j;
    free_psurface(&s);
}

TEST(CloseBoundaryFix, SurfacesWithoutATestedSegmentAreNeverChanged) {
    const std::vector<double> collapsed_first = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0,
                                                 5, 0, 0, 6, 0, 0, 7, 0, 0, 8, 0, 0, 9, 0, 0};
    const struct {
        const char* name;
        int code;
        std::vector<double> row, knots;
    } cases[] = {
        {"not NURBS", 800, fix_test_row(1.0), {}},
        {"smooth B-spline boundary", 802, fix_test_row(1.0), {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 7, 7}},
        {"collapsed segment at the first knot", 802, collapsed_first, kFixBezierKnots},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gco_psurface* s = fix_test_surface(c.code, 3, c.row, c.knots);
        const std::vector<double> before(s->rows[0], s->rows[0] + 4 * 2 * s->ncols);
        EXPECT_EQ(fix_degenerate_psurface_boundary(s, 0.001), 0);
        EXPECT_EQ(std::vector<double>(s->rows[0], s->rows[0] + 4 * 2 * s->ncols), before);
        free_psurface(&s);
    }
}

TEST(CloseBoundaryFix, SegmentsWithoutRoomToSpreadFail) {
    // Degree 2, P2 .. P4 collapsed: the segment starts at index 2.
    gco_psurface* s = fix_test_surface(802, 2, {0, 0, 0, 1, 0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0}, {0, 0, 1, 1, 2, 2});
    EXPECT_EQ(fix_degenerate_psurface_boundary(s, 0.001), -1);
    free_psurface(&s);
    // Nothing distinct after the segment: -1 too.
    s = fix_test_surface(802, 3, {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0},
                         {0, 0, 0, 1, 1, 1, 2, 2, 2});
    EXPECT_EQ(fix_degenerate_psurface_boundary(s, 0.001), -1);
    free_psurface(&s);
    // The point before the segment on its first point: no room backwards.
    std::vector<double> row = fix_test_row(1.0);
    row[3 * 2] = 3.0;
    s = fix_test_surface(802, 3, row, kFixBezierKnots);
    EXPECT_EQ(fix_degenerate_psurface_boundary(s, 0.001), -1);
    free_psurface(&s);
}

TEST(CloseBoundaryFix, CollapseIsABoxTestPerCoordinate) {
    // The segment's points step 0.0009 in x, y and z: 0.0016 apart, yet within
    // the tolerance in each coordinate of the first.
    std::vector<double> row = fix_test_row(1.0);
    for (int j = 1; j <= 3; ++j)
        for (int i = 0; i < 3; ++i) row[3 * (3 + j) + i] += (j == 3 ? 0.0009 : 0.0003 * j);
    gco_psurface* s = fix_test_surface(802, 3, row, kFixBezierKnots);
    EXPECT_EQ(fix_degenerate_psurface_boundary(s, 0.001), 1);
    free_psurface(&s);
}

}  // namespace
