// Lines and planes: projection onto degenerate and proper segments, the
// parallel limits of the line intersections, and the three-plane point.
#include "geometry/lines_planes.h"

#include "math/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

// The outputs start at 7, so one the call fails to write shows up as a mismatch. In the fourth row
// t = (P - A).(B - A) / |B - A|^2 = 2 / 4 = 0.5, which puts the foot at z = 1 + 0.5 * 2 = 2 and
// leaves a distance of 3.
TEST(PointLineProjection, TableOfCases) {
    struct Case {
        double A[3], B[3], P[3];
        double foot[3], t, distance;
    } cases[] = {
        // point-like segment, P equally far from both: B wins the tie
        {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, 1, 1},
        // point-like (|B - A|^2 = 1e-14) but P nearer to A
        {{0, 0, 0}, {1e-7, 0, 0}, {-1, 0, 0}, {0, 0, 0}, 0, 1},
        // projection beyond B is not clamped
        {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, 0, 0}, 2, 1},
        {{1, 1, 1}, {1, 1, 3}, {1, 4, 2}, {1, 1, 2}, 0.5, 3},
        {{0, 0, 0}, {2, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, -0.5, 0},
    };
    for (const auto& c : cases) {
        double foot[3] = {7, 7, 7}, t = 7, d = 7;
        // The second row tells the point-like branch from the plain formula: the formula would
        // give t = -1e-7 / 1e-14 = -1e7 and a foot on P at distance 0, while the row expects t =
        // 0, the foot at A and distance 1.
        ASSERT_EQ(point_line_projection(c.A, c.B, c.P, 3, foot, &t, &d), 0);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(foot[i], c.foot[i], 1e-15);
        EXPECT_NEAR(t, c.t, 1e-15);
        EXPECT_NEAR(d, c.distance, 1e-15);
    }
}

TEST(PointLineProjection, TwoDimensionsWriteTwoCoordinates) {
    const double A[3] = {0, 0, 5}, B[3] = {0, 0, -5}, P[3] = {1, 0, 0};
    double foot[3] = {7, 7, 7}, t = 7, d = 7;
    // in x and y the segment is a point; z plays no part
    ASSERT_EQ(point_line_projection(A, B, P, 2, foot, &t, &d), 0);
    EXPECT_EQ(foot[0], 0.0);
    EXPECT_EQ(foot[1], 0.0);
    // The third coordinate keeps its start value: with dimension 2 a caller may pass a two-element
    // foot.
    EXPECT_EQ(foot[2], 7.0);
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(d, 1.0);

    // The z values are far apart so that any use of them would show. In x and y alone, t = (1 * 4
    // + 3 * 0) / 16 = 0.25, the foot is at x = 1 and the distance is 3.
    const double A2[3] = {0, 0, 9}, B2[3] = {4, 0, -9}, P2[3] = {1, 3, 100};
    ASSERT_EQ(point_line_projection(A2, B2, P2, 2, foot, &t, &d), 0);
    EXPECT_DOUBLE_EQ(foot[0], 1.0);
    EXPECT_EQ(foot[2], 7.0);
    EXPECT_DOUBLE_EQ(t, 0.25);
    EXPECT_DOUBLE_EQ(d, 3.0);

    // Dimensions other than 2 and 3 are refused before anything is written, so t still holds the
    // 0.25 of the call above.
    EXPECT_EQ(point_line_projection(A2, B2, P2, 4, foot, &t, &d), -1);
    EXPECT_EQ(point_line_projection(A2, B2, P2, 1, foot, &t, &d), -1);
    EXPECT_EQ(t, 0.25);
}

// The intersection routines return 1 for a crossing and 0 for none, unlike the projection, where 0
// means success. Both parameters are 1 here: (0, 0) + 1 * (1, 0) and (1, -1) + 1 * (0, 1) both
// give (1, 0).
TEST(LineIntersection2d, CrossingAndParallelLimits) {
    const double P1[2] = {0, 0}, D1[2] = {1, 0}, P2[2] = {1, -1}, D2[2] = {0, 1};
    double t1 = 7, t2 = 7, pt[2] = {7, 7};
    ASSERT_EQ(line_intersection_2d(P1, D1, P2, D2, &t1, &t2, pt), 1);
    EXPECT_DOUBLE_EQ(t1, 1);
    EXPECT_DOUBLE_EQ(t2, 1);
    EXPECT_DOUBLE_EQ(pt[0], 1);
    EXPECT_DOUBLE_EQ(pt[1], 0);

    // The sines bracket the parallel limit from both sides: 5e-5 counts as parallel and 2e-4 still
    // crosses.
    struct Case {
        double sine;
        int result;
    } cases[] = {{5e-5, 0}, {2e-4, 1}, {0.0, 0}};
    for (const auto& c : cases) {
        // A unit vector whose y component is its sine against D1 = (1, 0), so the case value is
        // the quantity the limit applies to.
        const double Dk[2] = {std::sqrt(1 - c.sine * c.sine), c.sine};
        // Starting one unit above the first line, the sine 2e-4 puts the crossing at t2 = -1 /
        // 2e-4 = -5000. With parameters that large, x is compared more loosely than y.
        const double Q[2] = {0, 1};
        // The reset is needed in each round: the 2e-4 case writes t1, and the parallel case after
        // it expects to find 7.
        t1 = t2 = 7;
        EXPECT_EQ(line_intersection_2d(P1, D1, Q, Dk, &t1, &t2, pt), c.result) << c.sine;
        if (c.result == 1) {
            // the crossing lies on both lines
            EXPECT_NEAR(P1[1] + t1 * D1[1], Q[1] + t2 * Dk[1], 1e-9);
            EXPECT_NEAR(P1[0] + t1 * D1[0], Q[0] + t2 * Dk[0], 1e-6);
        } else {
            EXPECT_EQ(t1, 7.0);
        }
    }
    // Perpendicular to D2, so only its length of 1e-7 can make the call report no crossing.
    const double tiny[2] = {1e-7, 0};
    EXPECT_EQ(line_intersection_2d(P1, tiny, P2, D2, &t1, &t2, pt), 0);
}

TEST(LineIntersection3d, SkewCrossingNearParallelAndParallel) {
    double t1 = 7, t2 = 7, pt[3] = {7, 7, 7};
    {
        // These lines pass each other at a distance of 1 and still count as intersecting. The
        // point returned is the one on the first line, (0, 0, 0), not the midpoint (0, 0, 0.5).
        const double P1[3] = {0, 0, 0}, D1[3] = {1, 0, 0}, P2[3] = {0, 0, 1}, D2[3] = {0, 1, 0};
        ASSERT_EQ(line_intersection_3d(P1, D1, P2, D2, &t1, &t2, pt), 1);
        EXPECT_NEAR(t1, 0, 1e-15);
        EXPECT_NEAR(t2, 0, 1e-15);
        for (double v : pt) EXPECT_NEAR(v, 0, 1e-15);
    }
    {
        const double P1[3] = {0, 0, 0}, D1[3] = {1, 1, 0}, P2[3] = {2, 0, 0}, D2[3] = {0, 1, 0};
        ASSERT_EQ(line_intersection_3d(P1, D1, P2, D2, &t1, &t2, pt), 1);
        EXPECT_NEAR(t1, 2, 1e-14);
        EXPECT_NEAR(t2, 2, 1e-14);
        EXPECT_NEAR(pt[0], 2, 1e-14);
        EXPECT_NEAR(pt[1], 2, 1e-14);
    }
    {
        // sine 1e-7: below the frame tolerance, solved in the xy plane, where
        // the cross product's z over |D1| |D2| is 1e-7 >= 1e-8
        const double P1[3] = {0, 0, 0}, D1[3] = {1, 0, 0}, P2[3] = {0, 1e-7, 0}, D2[3] = {1, 1e-7, 0};
        // Equal y values need 0 = 1e-7 + 1e-7 * t2, so t2 = -1, and equal x values then give t1 =
        // -1.
        ASSERT_EQ(line_intersection_3d(P1, D1, P2, D2, &t1, &t2, pt), 1);
        EXPECT_NEAR(t1, -1, 1e-6);
        EXPECT_NEAR(t2, -1, 1e-6);
    }
    {
        // sine 1e-9: the coordinate-plane test fails too
        const double P1[3] = {0, 0, 0}, D1[3] = {1, 0, 0}, P2[3] = {0, 1, 0}, D2[3] = {1, 1e-9, 0};
        t1 = 7;
        EXPECT_EQ(line_intersection_3d(P1, D1, P2, D2, &t1, &t2, pt), 0);
        EXPECT_EQ(t1, 7.0);
    }
    {
        // Opposite directions of different length are parallel too, and a zero vector has no
        // direction to intersect with.
        const double P1[3] = {0, 0, 0}, D1[3] = {0, 0, 2}, P2[3] = {1, 1, 0}, D2[3] = {0, 0, -1};
        EXPECT_EQ(line_intersection_3d(P1, D1, P2, D2, &t1, &t2, pt), 0);
        const double zero[3] = {0, 0, 0};
        EXPECT_EQ(line_intersection_3d(P1, zero, P2, D2, &t1, &t2, pt), 0);
    }
}

TEST(LinePlaneIntersect, PointAndDegenerateCases) {
    // Neither N nor D has unit length, so the result must not depend on their scale. The line
    // reaches z = 2 at parameter 2, which gives (1 + 2, 1, 0 + 2).
    const double Q[3] = {0, 0, 2}, N[3] = {0, 0, 5};
    const double P[3] = {1, 1, 0}, D[3] = {1, 0, 1};
    double out[3] = {7, 7, 7};
    ASSERT_EQ(line_plane_intersect(P, D, Q, N, out), 0);
    EXPECT_NEAR(out[0], 3, 1e-14);
    EXPECT_NEAR(out[1], 1, 1e-14);
    EXPECT_NEAR(out[2], 2, 1e-14);

    // One buffer goes through all the failing calls and is checked once at the end, so a write by
    // any of them is caught.
    double untouched[3] = {7, 7, 7};
    const double in_plane_P[3] = {0, 0, 2}, in_plane_D[3] = {1, 1, 0};
    EXPECT_EQ(line_plane_intersect(in_plane_P, in_plane_D, Q, N, untouched), -1);  // lies in the plane
    EXPECT_EQ(line_plane_intersect(P, in_plane_D, Q, N, untouched), -1);           // parallel, off the plane
    // The direction is perfectly usable; the length of 1e-5 alone causes the refusal, and the same
    // holds for short_D below.
    const double short_N[3] = {0, 0, 1e-5};
    EXPECT_EQ(line_plane_intersect(P, D, Q, short_N, untouched), -1);
    const double short_D[3] = {0, 0, 1e-5};
    EXPECT_EQ(line_plane_intersect(P, short_D, Q, N, untouched), -1);
    for (double v : untouched) EXPECT_EQ(v, 7.0);
}

TEST(IntersectThreePlanes, CoordinatePlanesAndParallelNormals) {
    const double P1[3] = {1, 0, 0}, N1[3] = {1, 0, 0};
    const double P2[3] = {0, 2, 0}, N2[3] = {0, 1, 0};
    const double P3[3] = {0, 0, 3}, N3[3] = {0, 0, 1};
    double out[3] = {7, 7, 7};
    ASSERT_EQ(intersect_three_planes(P1, N1, P2, N2, P3, N3, out), 0);
    EXPECT_DOUBLE_EQ(out[0], 1);
    EXPECT_DOUBLE_EQ(out[1], 2);
    EXPECT_DOUBLE_EQ(out[2], 3);
    // the same planes in another order
    ASSERT_EQ(intersect_three_planes(P3, N3, P1, N1, P2, N2, out), 0);
    EXPECT_DOUBLE_EQ(out[0], 1);
    EXPECT_DOUBLE_EQ(out[1], 2);
    EXPECT_DOUBLE_EQ(out[2], 3);

    // Opposite normals count as parallel, so the test has to look at the size of their dot product
    // and not its sign.
    const double Nup[3] = {0, 0, 1}, Ndown[3] = {0, 0, -1};
    EXPECT_EQ(intersect_three_planes(P1, N1, P3, Nup, P2, Ndown, out), -1);

    // normals pairwise far from parallel but all in the yz plane: no common
    // point, and no division by the zero x components
    const double Na[3] = {0, 1, 0}, Nb[3] = {0, 0, 1}, Nc[3] = {0, 0.6, 0.8};
    EXPECT_EQ(intersect_three_planes(P1, Na, P2, Nb, P3, Nc, out), -1);
}

// The planes are built around a chosen point X, so the expected answer is known without solving
// anything.
TEST(IntersectThreePlanes, RandomPlanesThroughAKnownPoint) {
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    int solved = 0;
    for (int trial = 0; trial < 200; ++trial) {
        double X[3] = {10 * u(rng), 10 * u(rng), 10 * u(rng)};
        double N[3][3], P[3][3];
        for (int k = 0; k < 3; ++k) {
            for (int i = 0; i < 3; ++i) N[k][i] = u(rng);
            if (normalise_vector(N[k]) != 0) continue;
            // a point of the plane through X, moved along the plane
            double along[3], off[3] = {u(rng), u(rng), u(rng)};
            // The cross product is perpendicular to N[k], so adding a multiple of it to X stays in
            // the plane. This keeps the given points away from X, and returning one of them would
            // not pass.
            cross_product(N[k], off, along);
            for (int i = 0; i < 3; ++i) P[k][i] = X[i] + 3 * along[i];
        }
        // For unit normals the determinant approaches zero as they become coplanar, and the error
        // of the solution grows as it shrinks.
        double det = N[0][0] * (N[1][1] * N[2][2] - N[1][2] * N[2][1]) -
                     N[0][1] * (N[1][0] * N[2][2] - N[1][2] * N[2][0]) +
                     N[0][2] * (N[1][0] * N[2][1] - N[1][1] * N[2][0]);
        if (std::fabs(det) < 0.05) continue;  // keep to well-conditioned triples
        double out[3];
        int r = intersect_three_planes(P[0], N[0], P[1], N[1], P[2], N[2], out);
        bool parallel = false;
        for (int k = 0; k < 3; ++k) {
            // The modulus pairs the normals as (0, 1), (1, 2) and (2, 0).
            if (std::fabs(std::fabs(dot3(N[k], N[(k + 1) % 3])) - 1) < 5e-5) parallel = true;
        }
        if (parallel) {
            EXPECT_EQ(r, -1);
            continue;
        }
        ASSERT_EQ(r, 0) << trial;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], X[i], 1e-9) << trial;
        ++solved;
    }
    // Trials can be skipped above, so this makes sure that enough of them really reached the
    // comparison with X.
    EXPECT_GT(solved, 100);
}
