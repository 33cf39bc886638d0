// Boundary-grid intersections: grid numbering, snap tolerances, snapping of
// boundary points onto lines, nodes and diagonals, line, node and diagonal
// crossings, their order along a segment, and bad boundaries and grids.
#include "facet/grid_intersections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "facet/grid_crossing_support.h"
#include "gco/gco_test_support.h"

using namespace gridtest;

namespace {

grid_intersect* find_num(Crossings& c, int32_t num) {
    for (int32_t k = 0; k < c.count; ++k)
        if (c.records[k].num == num) return &c.records[k];
    return nullptr;
}

// Snapping alone, into room for 10 records, from tolerance tol both ways.
int snap_only(Grid& g, Boundary& b, double tol, Crossings* c) {
    c->records.assign(10, grid_intersect{});
    c->utol = c->vtol = tol;
    return snap_boundary_to_grid(&g.block, b.uv.data(), b.npoints(), b.marks.data(), &c->utol, &c->vtol, 0,
                                 c->records.data(), 10, &c->count);
}

}  // namespace

TEST(GridNumbering, DecodeGivesBackNodeAndLineType) {
    const int32_t nv = 7;
    for (int32_t i = 0; i < 5; ++i) {
        for (int32_t j = 0; j < nv; ++j) {
            for (int32_t t = 0; t < 3; ++t) {
                int32_t di = -1, dj = -1, dt = -1;
                decode_line_number(grid_line_number(i, j, t, nv), nv, &di, &dj, &dt);
                EXPECT_EQ(di, i);
                EXPECT_EQ(dj, j);
                EXPECT_EQ(dt, t);
            }
        }
    }
    // Node (2, 3) of a grid with 7 v lines is node 17.
    EXPECT_EQ(grid_line_number(2, 3, 2, nv), 53);
    EXPECT_EQ(grid_node_line_number(2, 3, nv), -51);
    EXPECT_EQ(grid_node_line_number(2, 3, nv, true), -52);
    EXPECT_EQ(grid_triangle_id(2, 3, false, nv), 34);
    EXPECT_EQ(grid_triangle_id(2, 3, true, nv), 35);
    int32_t i = 0, j = 0, t = 0;
    decode_line_number(-3, nv, &i, &j, &t);
    EXPECT_EQ(i, -1);  // node records are not segment numbers
}

TEST(GridNumbering, LoopNeighboursWrapWithinTheirLoop) {
    Boundary b;
    b.add_loop({0, 0, 1, 0, 1, 1});
    b.add_loop({5, 5, 6, 5, 6, 6, 5, 6});
    struct Case {
        int32_t k, prev, next, first, last;
    } cases[] = {{0, 2, 1, 0, 2}, {2, 1, 0, 0, 2}, {3, 6, 4, 3, 6}, {6, 5, 3, 3, 6}, {4, 3, 5, 3, 6}};
    for (const Case& c : cases) {
        int32_t p = 0, n = 0, f = 0, l = 0;
        boundary_neighbours(b.marks.data(), b.npoints(), c.k, &p, &n);
        boundary_loop_bounds(b.marks.data(), b.npoints(), c.k, &f, &l);
        EXPECT_EQ(p, c.prev) << c.k;
        EXPECT_EQ(n, c.next) << c.k;
        EXPECT_EQ(f, c.first) << c.k;
        EXPECT_EQ(l, c.last) << c.k;
    }
}

TEST(SnapTolerances, CloseDistinctPointsLowerTheRelativelyFartherDirection) {
    // 0.01 apart in u and 0.002 in v with both tolerances 0.05: u is
    // relatively farther apart, so the u tolerance drops to 0.45 x 0.01.
    Boundary b;
    b.add_loop({0.3, 0.3, 0.31, 0.302, 0.8, 0.9, 0.2, 0.9});
    double ut = 0.05, vt = 0.05;
    limit_snap_tolerances(b.uv.data(), b.marks.data(), b.npoints(), &ut, &vt);
    EXPECT_NEAR(ut, 0.0045, 1e-12);
    EXPECT_DOUBLE_EQ(vt, 0.05);

    // Coincident points change nothing.
    Boundary c;
    c.add_loop({0.3, 0.3, 0.3, 0.3, 0.8, 0.9, 0.2, 0.9});
    ut = vt = 0.05;
    limit_snap_tolerances(c.uv.data(), c.marks.data(), c.npoints(), &ut, &vt);
    EXPECT_DOUBLE_EQ(ut, 0.05);
    EXPECT_DOUBLE_EQ(vt, 0.05);
}

// Long boundaries with many close points: the tolerances come out as a
// walk of every pair of points in order gives them, each pair tried with
// the windows as they are when it comes. The loops are convex octagons whose
// sides each run one way in u and in v (no turning point but the corners,
// whose neighbours lie far away), with the points on the sides in bunches
// of close ones, so that the pairs alone lower the tolerances.
TEST(SnapTolerances, LongBoundariesLowerTheTolerancesAsAWalkOfAllPairs) {
    uint32_t seed = 99;
    auto unit = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    const double corners[8][2] = {{2, 0}, {6, 0.5}, {8, 2}, {7.5, 6}, {6, 8}, {2, 7.5}, {0, 6}, {0.5, 2}};
    for (int trial = 0; trial < 40; ++trial) {
        Boundary b;
        std::vector<double> pts;
        for (int side = 0; side < 8; ++side) {
            const double* A = corners[side];
            const double* B = corners[(side + 1) % 8];
            pts.insert(pts.end(), {A[0], A[1]});
            // Bunches of 2 to 4 points, a few thousandths apart, kept a
            // tenth of the side away from its corners.
            const int bunches = 3 + trial % 9;
            for (int k = 0; k < bunches; ++k) {
                double t = 0.1 + 0.8 * (k + 0.5 * unit()) / bunches;
                const int size = 2 + static_cast<int>(unit() * 3);
                for (int q = 0; q < size; ++q, t += 0.0005 + 0.002 * unit())
                    pts.insert(pts.end(), {A[0] + t * (B[0] - A[0]), A[1] + t * (B[1] - A[1])});
            }
        }
        b.add_loop(pts);
        ASSERT_GE(b.npoints(), 64);
        const double ut0 = 0.004 + 0.01 * unit(), vt0 = 0.004 + 0.01 * unit();
        double f = 2 * ut0, g = 2 * vt0, want_u = ut0, want_v = vt0;
        const double* uv = b.uv.data();
        for (int32_t k = 0; k < b.npoints(); ++k)
            for (int32_t m = k + 1; m < b.npoints(); ++m) {
                const double du = uv[2 * m] - uv[2 * k], dv = uv[2 * m + 1] - uv[2 * k + 1];
                if (!(du * du < f * f && dv * dv < g * g) || !(du * du > 1e-10 || dv * dv > 1e-10)) continue;
                const double ru = std::fabs(du) / f, rv = std::fabs(dv) / g;
                if (ru > rv) {
                    f = f * ru * 0.9;
                    want_u = f / 2;
                } else {
                    g = g * rv * 0.9;
                    want_v = g / 2;
                }
            }
        double ut = ut0, vt = vt0;
        limit_snap_tolerances(b.uv.data(), b.marks.data(), b.npoints(), &ut, &vt);
        EXPECT_EQ(ut, want_u) << trial;
        EXPECT_EQ(vt, want_v) << trial;
        EXPECT_TRUE(ut < ut0 || vt < vt0) << trial;
    }
}

TEST(SnapTolerances, TurningPointLowersTheOtherDirection) {
    // The boundary turns back in u at (0.5, 0.51) with its neighbours 0.02
    // and 0.01 away in v: the v tolerance drops to 0.45 x |P.v - N.v|.
    Boundary b;
    b.add_loop({0.0, 0.0, 0.2, 0.5, 0.5, 0.51, 0.2, 0.53, 0.0, 2.0});
    double ut = 0.01, vt = 0.05;
    limit_snap_tolerances(b.uv.data(), b.marks.data(), b.npoints(), &ut, &vt);
    EXPECT_NEAR(vt, 0.45 * 0.03, 1e-12);
    EXPECT_DOUBLE_EQ(ut, 0.01);
}

TEST(SnapBoundary, PointsMoveOntoNodesLinesAndDiagonals) {
    Grid g(unit_lines(4), unit_lines(4));
    Boundary b;
    // Near node (1, 1); near u line 2 only; near the diagonal of cell (2, 0)
    // (v = u - 2 at u = 2.4); on nothing.
    b.add_loop({1.004, 0.997, 2.003, 0.5, 2.4, 0.403, 2.6, 2.3});
    Crossings c;
    ASSERT_EQ(snap_only(g, b, 0.01, &c), 0);
    ASSERT_EQ(c.count, 3);

    EXPECT_EQ(b.uv[0], 1.0);
    EXPECT_EQ(b.uv[1], 1.0);
    const grid_intersect& node = c.records[0];
    EXPECT_EQ(node.num, -((1 * 4 + 1) * 3));
    EXPECT_EQ(node.tline, 0.0);
    EXPECT_EQ(node.seg, 0);
    EXPECT_EQ(node.tseg, 0.0);
    EXPECT_EQ(node.cross_sign, 0);
    EXPECT_EQ(node.catid, -1);
    // Directions to the next and from the previous (snapped) point.
    EXPECT_DOUBLE_EQ(node.out_dir[0], 1.0);
    EXPECT_DOUBLE_EQ(node.out_dir[1], -0.5);
    EXPECT_DOUBLE_EQ(node.in_dir[0], 1.0 - 2.6);
    EXPECT_DOUBLE_EQ(node.in_dir[1], 1.0 - 2.3);

    const grid_intersect& line = c.records[1];
    EXPECT_EQ(b.uv[2], 2.0);
    EXPECT_EQ(line.num, (2 * 4 + 0) * 3 + 0);
    EXPECT_DOUBLE_EQ(line.tline, 0.5);
    EXPECT_EQ(line.seg, 1);

    const grid_intersect& diag = c.records[2];
    EXPECT_NEAR(b.uv[5], 0.4, 1e-12);
    EXPECT_NEAR(diag.v, 0.4, 1e-12);
    EXPECT_EQ(diag.num, (2 * 4 + 0) * 3 + 2);
    EXPECT_NEAR(diag.tline, 0.4, 1e-12);
    EXPECT_EQ(diag.seg, 2);

    // The far point is unchanged and has no record.
    EXPECT_EQ(b.uv[6], 2.6);
    EXPECT_EQ(b.uv[7], 2.3);
}

TEST(SnapBoundary, LoweredTolerancesKeepTheirAspect) {
    // Two points 0.004 apart in u and 0.005 in v lower the v tolerance to
    // 0.00225; the u tolerance follows in the same ratio, and both points
    // still come within it of u line 1.
    Grid g(unit_lines(3), unit_lines(3));
    Boundary b;
    b.add_loop({0.998, 0.5, 1.002, 0.505, 1.5, 1.7, 0.5, 1.7});
    Crossings c;
    ASSERT_EQ(snap_only(g, b, 0.01, &c), 0);
    EXPECT_NEAR(c.vtol, 0.00225, 1e-12);
    EXPECT_NEAR(c.utol, 0.00225, 1e-12);
    EXPECT_EQ(b.uv[0], 1.0);
    EXPECT_EQ(b.uv[2], 1.0);
    EXPECT_EQ(c.count, 2);
}

TEST(SegmentCrossings, SquareCrossesEveryLineOnceWithSenses) {
    Grid g(unit_lines(4), unit_lines(4));
    Boundary b;
    b.add_loop({0.5, 0.4, 2.5, 0.4, 2.5, 2.6, 0.5, 2.6});
    Crossings c;
    ASSERT_EQ(find_crossings(g, b, 0.01, &c), 0);
    EXPECT_EQ(c.nsnapped, 0);
    // Bottom segment: u lines 1 and 2 (sense +1, boundary runs towards +u).
    const grid_intersect* u1 = find_num(c, (1 * 4 + 0) * 3 + 0);
    ASSERT_NE(u1, nullptr);
    EXPECT_EQ(u1->seg, 0);
    EXPECT_EQ(u1->cross_sign, 1);
    EXPECT_NEAR(u1->tseg, 0.25, 1e-12);
    EXPECT_NEAR(u1->tline, 0.4, 1e-12);
    // Right segment runs towards +v across v line 1: sense -1.
    const grid_intersect* v1 = find_num(c, (2 * 4 + 1) * 3 + 1);
    ASSERT_NE(v1, nullptr);
    EXPECT_EQ(v1->seg, 1);
    EXPECT_EQ(v1->cross_sign, -1);
    EXPECT_NEAR(v1->tline, 0.5, 1e-12);
    // Top segment, towards -u: u line 1 in row 2, sense -1.
    const grid_intersect* top = find_num(c, (1 * 4 + 2) * 3 + 0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->cross_sign, -1);
    EXPECT_NEAR(top->tline, 0.6, 1e-12);
    // Crossings of one segment come in tseg order and chain their vectors.
    for (int32_t k = 1; k < c.count; ++k) {
        const grid_intersect& a = c.records[k - 1];
        const grid_intersect& r = c.records[k];
        if (a.seg != r.seg) continue;
        EXPECT_LT(a.tseg, r.tseg);
        EXPECT_NEAR(r.in_dir[0], r.u - a.u, 1e-12);
        EXPECT_NEAR(r.in_dir[1], r.v - a.v, 1e-12);
        EXPECT_NEAR(a.out_dir[0], r.u - a.u, 1e-12);
        EXPECT_NEAR(a.out_dir[1], r.v - a.v, 1e-12);
    }
    // Every record lies on its line.
    for (int32_t k = 0; k < c.count; ++k) {
        const grid_intersect& r = c.records[k];
        ASSERT_GE(r.num, 0);
        int32_t i = 0, j = 0, t = 0;
        decode_line_number(r.num, 4, &i, &j, &t);
        if (t == 0) {
            EXPECT_NEAR(r.u, g.u[i], 1e-12);
        } else if (t == 1) {
            EXPECT_NEAR(r.v, g.v[j], 1e-12);
        } else {
            EXPECT_NEAR((r.v - g.v[j]) / (g.v[j + 1] - g.v[j]), (r.u - g.u[i]) / (g.u[i + 1] - g.u[i]), 1e-9);
        }
    }
}

TEST(SegmentCrossings, SegmentAlongAULineCrossesANodeAsAlongU) {
    Grid g(unit_lines(4), unit_lines(4));
    Boundary b;
    b.add_loop({1.0, 0.5, 1.0, 2.5, 0.5, 2.5});
    Crossings c;
    ASSERT_EQ(find_crossings(g, b, 0.01, &c), 0);
    // Node (1, 1) and node (1, 2) are crossed along the u line.
    EXPECT_NE(find_num(c, -((1 * 4 + 1) * 3) - 1), nullptr);
    EXPECT_NE(find_num(c, -((1 * 4 + 2) * 3) - 1), nullptr);
    EXPECT_EQ(find_num(c, -((1 * 4 + 1) * 3)), nullptr);
}

TEST(SegmentCrossings, EndOnALineGivesNoCrossingWithThatLine) {
    Grid g(unit_lines(4), unit_lines(4));
    Boundary b;
    // The first point lies on u line 1 (a vertex record); the segment from it
    // crosses u line 2 only.
    b.add_loop({1.0, 0.3, 2.5, 0.45, 2.5, 2.7});
    Crossings c;
    ASSERT_EQ(find_crossings(g, b, 0.01, &c), 0);
    int on_u1 = 0;
    for (int32_t k = 0; k < c.count; ++k)
        if (c.records[k].num >= 0 && c.records[k].num % 3 == 0 && c.records[k].num / 12 == 1 &&
            c.records[k].v < 1.0)
            ++on_u1;
    EXPECT_EQ(on_u1, 1);  // the vertex record only
    EXPECT_EQ(c.nsnapped, 1);
    EXPECT_NE(find_num(c, (2 * 4 + 0) * 3 + 0), nullptr);
}

TEST(SegmentCrossings, DiagonalCrossingsAndParallelSegments) {
    Grid g(unit_lines(3), unit_lines(3));
    Crossings c;
    c.records.assign(4, grid_intersect{});
    // Across the diagonal of cell (0, 0) from its upper to its lower triangle.
    const double a[2] = {0.2, 0.7}, b[2] = {0.7, 0.2};
    ASSERT_EQ(add_diagonal_crossing(&g.block, a, b, 3, 0, 0, 0.01, c.records.data(), 4, &c.count), 0);
    ASSERT_EQ(c.count, 1);
    const grid_intersect& r = c.records[0];
    EXPECT_EQ(r.num, 2);
    EXPECT_NEAR(r.u, 0.45, 1e-12);
    EXPECT_NEAR(r.v, 0.45, 1e-12);
    EXPECT_NEAR(r.tseg, 0.5, 1e-12);
    EXPECT_NEAR(r.tline, 0.45, 1e-12);
    EXPECT_EQ(r.seg, 3);
    EXPECT_EQ(r.cross_sign, 1);
    const double a2[2] = {0.7, 0.2}, b2[2] = {0.2, 0.7};
    ASSERT_EQ(add_diagonal_crossing(&g.block, a2, b2, 3, 0, 0, 0.01, c.records.data(), 4, &c.count), 0);
    EXPECT_EQ(c.records[1].cross_sign, -1);

    // A segment parallel to the diagonal gives nothing.
    const double p0[2] = {0.1, 0.2}, p1[2] = {0.6, 0.7};
    ASSERT_EQ(add_diagonal_crossing(&g.block, p0, p1, 0, 0, 0, 0.01, c.records.data(), 4, &c.count), 0);
    EXPECT_EQ(c.count, 2);
    // A crossing practically at a segment end is dropped.
    const double e0[2] = {0.5001, 0.4999}, e1[2] = {0.9, 0.1};
    ASSERT_EQ(add_diagonal_crossing(&g.block, e0, e1, 0, 0, 0, 0.01, c.records.data(), 4, &c.count), 0);
    EXPECT_EQ(c.count, 2);
}

// The window near a segment end in which a diagonal crossing is taken for
// the end itself reaches, across the diagonal, as far as the u tolerance; an
// end that far off the diagonal but not snapped onto it (the snap goes by the
// v tolerance) leaves the boundary crossing the diagonal there, and the
// crossing is kept: without it the tracer finds the diagonal crossed once.
TEST(SegmentCrossings, CrossingNearAnEndThatLiesOffTheDiagonalIsKept) {
    Grid g({0.0, 2.0}, {0.0, 1.0});
    Crossings c;
    c.records.assign(2, grid_intersect{});
    // Up the line u = 1 to 0.03 above the diagonal (v = 0.5 there), within
    // the window of tolerance 0.1 and well past a tenth of it.
    const double a[2] = {1.0, 0.2}, b[2] = {1.0, 0.53};
    ASSERT_EQ(add_diagonal_crossing(&g.block, a, b, 4, 0, 0, 0.1, c.records.data(), 2, &c.count), 0);
    ASSERT_EQ(c.count, 1);
    EXPECT_EQ(c.records[0].num, 2);
    EXPECT_EQ(c.records[0].seg, 4);
    EXPECT_NEAR(c.records[0].u, 1.0, 1e-12);
    EXPECT_NEAR(c.records[0].v, 0.5, 1e-12);
}

TEST(SegmentCrossings, IntersectionParametersAndParallelLines) {
    struct Case {
        double a0[2], a1[2], b0[2], b1[2];
        double s, t;
        bool parallel;
    } cases[] = {
        {{0, 0}, {2, 0}, {1, -1}, {1, 1}, 0.5, 0.5, false},
        {{0, 0}, {4, 4}, {0, 4}, {4, 0}, 0.5, 0.5, false},
        {{0, 0}, {1, 0}, {3, -1}, {3, 1}, 3.0, 0.5, false},  // beyond the ends: still the line parameters
        {{0, 0}, {1, 1}, {0, 1}, {1, 2}, -10, -10, true},
        {{0, 0}, {1, 1}, {2, 2}, {3, 3}, -10, -10, true},
    };
    for (const Case& c : cases) {
        double s = 0, t = 0, det = 1;
        intersect_2d_segments(c.a0, c.a1, c.b0, c.b1, &s, &t, &det);
        EXPECT_NEAR(s, c.s, 1e-12);
        EXPECT_NEAR(t, c.t, 1e-12);
        EXPECT_EQ(det == 0.0, c.parallel);
    }
}

TEST(SegmentCrossings, OrderingSortsByTsegAndChainsVectors) {
    std::vector<grid_intersect> r(3, grid_intersect{});
    const double A[2] = {0, 0}, B[2] = {3, 3};
    const double ts[3] = {0.7, 0.2, 0.5};
    for (int k = 0; k < 3; ++k) {
        r[k].tseg = ts[k];
        r[k].u = r[k].v = 3 * ts[k];
        r[k].in_dir[0] = r[k].in_dir[1] = r[k].u - A[0];
        r[k].out_dir[0] = r[k].out_dir[1] = B[0] - r[k].u;
        r[k].num = k;
    }
    order_segment_crossings(r.data(), 0, 3);
    EXPECT_EQ(r[0].num, 1);
    EXPECT_EQ(r[1].num, 2);
    EXPECT_EQ(r[2].num, 0);
    EXPECT_NEAR(r[0].in_dir[0], 0.6, 1e-12);   // still from the segment start
    EXPECT_NEAR(r[0].out_dir[0], 0.9, 1e-12);  // to the next crossing
    EXPECT_NEAR(r[1].in_dir[0], 0.9, 1e-12);
    EXPECT_NEAR(r[1].out_dir[0], 0.6, 1e-12);
    EXPECT_NEAR(r[2].out_dir[0], 0.9, 1e-12);  // still to the segment end
}

TEST(GridCrossingsBadInput, NaNPointsBadGridsAndFullArraysFailWithAMessage) {
    Boundary good;
    good.add_loop({0.5, 0.4, 2.5, 0.4, 2.5, 2.6, 0.5, 2.6});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> us, vs;
        int nan_at;  // index into uv set to NaN, or -1
        double tol;
        int32_t capacity;
        const char* message;
    } cases[] = {
        {"nan point", unit_lines(4), unit_lines(4), 3, 0.01, 100, "has no valid (u,v)"},
        {"zero spacing", {0, 1, 1, 3}, unit_lines(4), -1, 0.01, 100, "strictly increasing"},
        {"nan grid", {0, 1, nan, 3}, unit_lines(4), -1, 0.01, 100, "strictly increasing"},
        {"one line", {0}, unit_lines(4), -1, 0.01, 100, "too few lines"},
        {"zero tolerance", unit_lines(4), unit_lines(4), -1, 0.0, 100, "not positive"},
        {"nan tolerance", unit_lines(4), unit_lines(4), -1, nan, 100, "not positive"},
        {"full array", unit_lines(4), unit_lines(4), -1, 0.01, 5, "list full"},
    };
    for (const Case& c : cases) {
        Grid g(c.us, c.vs);
        Boundary b = good;
        if (c.nan_at >= 0) b.uv[static_cast<size_t>(c.nan_at)] = nan;
        Crossings out;
        ProgressCapture console;
        // The record vector holds exactly the capacity: a write past it is a
        // heap overflow for the sanitizer build.
        const int status = find_crossings(g, b, c.tol, &out, c.capacity);
        const std::string text = console.text();
        EXPECT_EQ(status, -1) << c.name;
        EXPECT_NE(text.find(c.message), std::string::npos) << c.name << ": " << text;
        EXPECT_LE(out.count, c.capacity) << c.name;
    }
}

TEST(GridCrossingsBadInput, FullArrayIsNeverWrittenPast) {
    Grid g(unit_lines(4), unit_lines(4));
    const double a[2] = {0.5, 0.4}, b[2] = {2.5, 0.45};
    grid_line_range r{0, 3, 0, 1};
    std::vector<int32_t> um(4, -1), vm(4, -1);
    std::vector<grid_intersect> recs(2, grid_intersect{});
    recs[1].num = 424242;
    int32_t count = 1;
    ProgressCapture console;
    EXPECT_EQ(add_u_line_crossing(&g.block, a, b, 0, 1, 0.25, r, 0.01, um.data(), vm.data(), recs.data(), 1, &count),
              -1);
    EXPECT_EQ(add_v_line_crossing(&g.block, a, b, 0, 0, 0.5, r, 0.01, um.data(), vm.data(), recs.data(), 1, &count),
              -1);
    const double d0[2] = {0.2, 0.7}, d1[2] = {0.7, 0.2};
    EXPECT_EQ(add_diagonal_crossing(&g.block, d0, d1, 0, 0, 0, 0.01, recs.data(), 1, &count), -1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(recs[1].num, 424242);
    EXPECT_NE(console.text().find("list full"), std::string::npos);
}

TEST(GridCrossingsListing, SolidDiagnosticsListEveryRecord) {
    std::vector<grid_intersect> recs(2, grid_intersect{});
    recs[0].num = -15;
    recs[0].seg = 0;
    recs[0].u = 1.0;
    recs[0].v = 1.0;
    recs[0].catid = 4;
    recs[1].num = 26;
    recs[1].seg = 2;
    recs[1].u = 2.25;
    recs[1].v = 0.5;
    recs[1].catid = -1;
    const int32_t saved = run_options.soldiags;
    {
        ProgressCapture log;
        run_options.soldiags = 0;
        print_grid_intersects(recs.data(), 2, 1);
        EXPECT_EQ(log.text().find("Intersects"), std::string::npos);
        run_options.soldiags = 1;
        print_grid_intersects(recs.data(), 2, 1);
        const std::string text = log.text();
        EXPECT_NE(text.find("Intersects of boundary with grid - first 1 snapped\n"), std::string::npos) << text;
        EXPECT_NE(text.find("ln type = 0, const u, 1 const v, 2 diag\n"), std::string::npos);
        EXPECT_NE(text.find("0 num  -15  seg    0   u  1.00000, v  1.00000  catid 4\n"), std::string::npos) << text;
        EXPECT_NE(text.find("1 num   26  seg    2   u  2.25000, v  0.50000  catid -1\n"), std::string::npos) << text;
    }
    run_options.soldiags = saved;
}

TEST(GridCrossingsBadInput, RepeatedAndCollinearPointsGiveFiniteRecords) {
    // A repeated point, a spike that turns back along a v line and a run of
    // collinear points: the tolerances may drop to nothing, but every record
    // made is finite and lies in the grid.
    Grid g(unit_lines(5), unit_lines(5));
    Boundary b;
    b.add_loop({0.5, 0.5, 3.5, 0.5, 3.5, 0.5, 3.5, 2.5, 3.5, 3.5, 2.2, 3.5, 2.8, 3.5, 1.5, 3.5, 0.5, 3.5});
    Crossings c;
    ASSERT_EQ(find_crossings(g, b, 0.01, &c), 0);
    EXPECT_GE(c.utol, 0.0);
    EXPECT_GE(c.vtol, 0.0);
    for (int32_t k = 0; k < c.count; ++k) {
        const grid_intersect& r = c.records[k];
        for (double x : {r.u, r.v, r.tseg, r.tline, r.in_dir[0], r.in_dir[1], r.out_dir[0], r.out_dir[1]})
            EXPECT_TRUE(std::isfinite(x)) << k;
        EXPECT_GE(r.u, 0.0);
        EXPECT_LE(r.u, 4.0);
        EXPECT_GE(r.seg, 0);
        EXPECT_LT(r.seg, b.npoints());
    }
}
