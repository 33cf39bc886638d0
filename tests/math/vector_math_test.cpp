// Vector and 3x3 matrix helpers: degenerate limits, exact special angles,
// aliasing of inputs and outputs, and the two matrix application forms.
#include "math/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include "support/test_constants.h"

namespace {


void expect_vec(const double* got, double x, double y, double z, double tol = 1e-12) {
    EXPECT_NEAR(got[0], x, tol);
    EXPECT_NEAR(got[1], y, tol);
    EXPECT_NEAR(got[2], z, tol);
}

}  // namespace

TEST(NormaliseVector, LimitsOfBothForms) {
    struct Case {
        double in[3];
        int result;        // normalise_vector
        double out[3];     // normalise_vector result vector
        double zero_out[3];  // normalise_vector_or_zero result vector
    } cases[] = {
        // squared length 1e-12: below 1e-10 fails; length 1e-6 below 1e-5: zero
        {{1e-6, 0, 0}, -1, {1e-6, 0, 0}, {0, 0, 0}},
        {{1e-3, 0, 0}, 0, {1, 0, 0}, {1, 0, 0}},
        {{3, 4, 0}, 0, {0.6, 0.8, 0}, {0.6, 0.8, 0}},
        // between the two limits: length 2e-5 normalises under both
        {{0, 2e-5, 0}, 0, {0, 1, 0}, {0, 1, 0}},
        // length 5e-6: squared 2.5e-11 fails; below 1e-5 becomes zero
        {{0, 0, 5e-6}, -1, {0, 0, 5e-6}, {0, 0, 0}},
        {{0, 0, 0}, -1, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        double v[3] = {c.in[0], c.in[1], c.in[2]};
        EXPECT_EQ(normalise_vector(v), c.result) << c.in[0] << " " << c.in[1] << " " << c.in[2];
        expect_vec(v, c.out[0], c.out[1], c.out[2]);
        double w[3] = {c.in[0], c.in[1], c.in[2]};
        normalise_vector_or_zero(w);
        expect_vec(w, c.zero_out[0], c.zero_out[1], c.zero_out[2]);
    }
}

TEST(NormaliseVector, NotANumberFailsInsteadOfSpreading) {
    double v[3] = {kNaN, 1, 0};
    EXPECT_EQ(normalise_vector(v), -1);
    EXPECT_EQ(v[1], 1.0);
    double w[3] = {kNaN, 1, 0};
    normalise_vector_or_zero(w);
    expect_vec(w, 0, 0, 0);
}

TEST(UnitCrossProduct, TableOfCases) {
    struct Case {
        double a[3], b[3], tol;
        int result;
        double out[3];  // expected out (untouched: stays at the 7s sentinel)
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 1e-6, 0, {0, 0, 1}},
        {{2, 0, 0}, {0, 0, 3}, 1e-9, 0, {0, -1, 0}},
        // parallel unit vectors: sine 0, raw cross product (0, 0, 0) left in out
        {{1, 0, 0}, {1, 0, 0}, 1e-6, -1, {0, 0, 0}},
        {{0, 1, 0}, {0, -2, 0}, 1e-6, -1, {0, 0, 0}},
        // an operand shorter than tol: out untouched
        {{1e-7, 0, 0}, {0, 1, 0}, 1e-6, -1, {7, 7, 7}},
        // sine 1e-7 below tol 1e-6: raw cross product left
        {{1, 0, 0}, {1, 1e-7, 0}, 1e-6, -1, {0, 0, 1e-7}},
        // a zero operand with tol 0 must still fail, not divide by zero
        {{0, 0, 0}, {0, 1, 0}, 0.0, -1, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        double out[3] = {7, 7, 7};
        EXPECT_EQ(unit_cross_product(c.a, c.b, out, c.tol), c.result);
        expect_vec(out, c.out[0], c.out[1], c.out[2], 1e-15);
    }
}

TEST(UnitCrossProduct, OutputMayBeAnOperand) {
    double a[3] = {0, 3, 0};
    double b[3] = {0, 0, 2};
    EXPECT_EQ(unit_cross_product(a, b, a, 1e-9), 0);
    expect_vec(a, 1, 0, 0);
}

TEST(CrossAndDot, EntryPointsAgreeAndAlias) {
    const double a[3] = {1, 2, 3};
    const double b[3] = {-4, 5, 0.5};
    double c1[3], c2[3], c3[3];
    cross_product(a, b, c1);
    cross_product_wrap(a, b, c2);
    vector_cross(a, b, c3);
    expect_vec(c1, 2 * 0.5 - 3 * 5, 3 * -4 - 1 * 0.5, 1 * 5 - 2 * -4, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c1[i], c2[i]);
        EXPECT_EQ(c1[i], c3[i]);
    }
    double d = 0;
    dot_product(a, b, &d);
    EXPECT_EQ(d, -4 + 10 + 1.5);
    EXPECT_EQ(dot3(a, b), d);
    EXPECT_NEAR(dot3(a, c1), 0.0, 1e-12);

    double self[3] = {1, 2, 3};
    cross_product(self, b, self);
    expect_vec(self, c1[0], c1[1], c1[2], 0);
}

TEST(Distances, BothFormsAndDifferences) {
    const double a[3] = {1, 2, 3};
    const double b[3] = {4, 6, 3};
    double d1 = 0, d2 = 0, m = 0;
    point_distance(a, b, &d1);
    vector_distance(a, b, &d2);
    EXPECT_DOUBLE_EQ(d1, 5.0);
    EXPECT_DOUBLE_EQ(d2, 5.0);
    double diff[3], sum[3], copy[3];
    vector_between_points(a, b, diff);
    expect_vec(diff, -3, -4, 0, 0);
    vector_magnitude(diff, &m);
    EXPECT_DOUBLE_EQ(m, 5.0);
    add_vectors3(a, b, sum);
    expect_vec(sum, 5, 8, 6, 0);
    copy_vector3(a, copy);
    expect_vec(copy, 1, 2, 3, 0);

    double x = 1.5, y = -2.5;
    swap_doubles(&x, &y);
    EXPECT_EQ(x, -2.5);
    EXPECT_EQ(y, 1.5);
    int32_t i = 3, j = 9;
    swap_ints(&i, &j);
    EXPECT_EQ(i, 9);
    EXPECT_EQ(j, 3);
}

TEST(AngleBetweenVectors, ExactSpecialValuesAndDegenerate) {
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, mx[3] = {-1, 0, 0};
    EXPECT_EQ(angle_between_vectors(x, y), 2.0 * std::atan(1.0));
    EXPECT_EQ(angle_between_vectors(x, mx), 4.0 * std::atan(1.0));
    EXPECT_EQ(angle_between_vectors(x, x), 0.0);
    // both of length 1e-4: product 1e-8 below 1e-6
    const double s1[3] = {1e-4, 0, 0}, s2[3] = {0, 1e-4, 0};
    EXPECT_EQ(angle_between_vectors(s1, s2), 0.0);
    // one short, one long: the product test passes, the angle is real
    const double s3[3] = {0, 1e-4, 0}, big[3] = {100, 0, 0};
    EXPECT_EQ(angle_between_vectors(big, s3), 2.0 * std::atan(1.0));
    const double d[3] = {1, 1, 0};
    EXPECT_NEAR(angle_between_vectors(x, d), kPi / 4, 1e-15);
    const double n[3] = {kNaN, 0, 0};
    EXPECT_EQ(angle_between_vectors(n, x), 0.0);
}

TEST(PlanarDirectionAngles, QuadrantsAndCoincidentPoints) {
    struct Case {
        double a[3], b[3];
        double angle, opposite;
    } cases[] = {
        {{0, -1, 0}, {0, 0, 0}, 3 * kPi / 2, 5 * kPi / 2},
        {{1, 1, 0}, {0, 0, 0}, kPi / 4, 5 * kPi / 4},
        {{-1, 0, 0}, {0, 0, 0}, kPi, 2 * kPi},
        {{5, 3, 7}, {4, 3, 7}, 0, kPi},
        {{2, 2, 2}, {2, 2, 2}, 0, kPi},  // zero vector
    };
    for (const auto& c : cases) {
        double angle = -1, opposite = -1;
        planar_direction_angles(c.a, c.b, &angle, &opposite);
        EXPECT_NEAR(angle, c.angle, 1e-12);
        EXPECT_NEAR(opposite, c.opposite, 1e-12);
    }
}

TEST(EstimateSegmentLength, StraightArcAndDegenerateRecords) {
    // straight line: the chord
    const double s0[6] = {0, 0, 0, 6, 8, 0}, s1[6] = {3, 4, 0, 3, 4, 0};
    double len = -1;
    estimate_segment_length(s0, s1, &len);
    EXPECT_DOUBLE_EQ(len, 5.0);

    // quarter of the unit circle: both tangents at 45 degrees to the chord, the
    // factor (pi/4) / sin(pi/4) turns the chord sqrt(2) into the arc pi/2
    const double q0[6] = {1, 0, 0, 0, 1, 0}, q1[6] = {0, 1, 0, -1, 0, 0};
    estimate_segment_length(q0, q1, &len);
    EXPECT_NEAR(len, kPi / 2, 1e-14);

    // only one usable tangent
    const double q1_flat[6] = {0, 1, 0, 0, 0, 1e-6};
    estimate_segment_length(q0, q1_flat, &len);
    EXPECT_NEAR(len, std::sqrt(2.0) * (kPi / 4) / std::sin(kPi / 4), 1e-14);

    // no usable tangent: the chord
    const double n0[6] = {1, 0, 0, 0, 0, 0}, n1[6] = {0, 1, 0, 0, 0, 0};
    estimate_segment_length(n0, n1, &len);
    EXPECT_DOUBLE_EQ(len, std::sqrt(2.0));

    // chord below 1e-6
    const double c0[6] = {1, 1, 1, 1, 0, 0}, c1[6] = {1 + 5e-7, 1, 1, 1, 0, 0};
    estimate_segment_length(c0, c1, &len);
    EXPECT_EQ(len, 0.0);
}

TEST(Matrices, ProductMayOverwriteAnOperand) {
    const double A[9] = {1, 2, 0, -1, 3, 4, 0.5, 0, 2};
    const double B[9] = {2, 0, 1, 1, 1, 0, 0, -3, 1};
    double separate[9];
    multiply_matrix3(A, B, separate);
    // (0, 0) = 1*2 + 2*1 + 0*0 ; (1, 2) = -1*1 + 3*0 + 4*1 ; (2, 1) = 0.5*0 + 0*1 + 2*-3
    EXPECT_EQ(separate[0], 4.0);
    EXPECT_EQ(separate[5], 3.0);
    EXPECT_EQ(separate[7], -6.0);
    double inA[9], inB[9];
    for (int k = 0; k < 9; ++k) inA[k] = A[k], inB[k] = B[k];
    multiply_matrix3(inA, B, inA);
    multiply_matrix3(A, inB, inB);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(inA[k], separate[k]);
        EXPECT_EQ(inB[k], separate[k]);
    }
}

TEST(Matrices, RowAndColumnFormsAreTransposed) {
    const double M[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    double row[3] = {1, -1, 2};
    rotate_vector(row, M);  // row form: v M
    expect_vec(row, 1 - 4 + 14, 2 - 5 + 16, 3 - 6 + 20, 0);
    const double v[3] = {1, -1, 2};
    double col[3];
    rotate_point_by_matrix(M, v, col);  // column form: M v
    expect_vec(col, 1 - 2 + 6, 4 - 5 + 12, 7 - 8 + 20, 0);
    double same[3] = {1, -1, 2};
    rotate_point_by_matrix(M, same, same);
    expect_vec(same, col[0], col[1], col[2], 0);

    // the first nine values of a transform record are its matrix; the
    // translation row is not read
    const double transform[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 100, 200, 300};
    double pts[6] = {1, 0, 0, 0, 2, 5};
    EXPECT_EQ(transform_point_array(pts, 2, transform), 0);
    expect_vec(pts, 0, 1, 0, 0);
    expect_vec(pts + 3, -2, 0, 5, 0);
    EXPECT_EQ(transform_point_array(pts, -1, transform), -1);
    EXPECT_EQ(transform_point_array(nullptr, 3, transform), -1);
    EXPECT_EQ(transform_point_array(nullptr, 0, transform), 0);
}

TEST(Matrices, RotationAngleFromFirstRow) {
    const double s = std::sin(kPi / 6), c = std::cos(kPi / 6);
    struct Case {
        double m00, m01, angle;
    } cases[] = {
        {c, s, -kPi / 6},            // m01 > 0, m00 >= 0: asin(-m01)
        {-c, s, kPi / 6},            // m01 > 0, m00 < 0: asin(m01)
        {c, -s, kPi / 6},            // m01 <= 0: acos(m00)
        {-1, 0, kPi},
        {1.0000000000000002, 0, 0},  // rounding past 1 must not give NaN
        {-1.0000000000000002, -0.0, kPi},
    };
    for (const auto& k : cases) {
        const double M[9] = {k.m00, k.m01, 0, 0, 0, 0, 0, 0, 1};
        double angle = kNaN;
        EXPECT_EQ(rotation_angle_from_matrix(M, &angle), 0);
        EXPECT_NEAR(angle, k.angle, 1e-15) << k.m00 << " " << k.m01;
    }
}

TEST(MakeAxisFrame, OrthonormalFrameAndLocalCoordinates) {
    const double P[3] = {1, 2, 3};
    double X[3] = {2, 0, 0}, Y[3] = {1, 1, 0};
    double local[3], frame[9];
    ASSERT_EQ(make_axis_frame(P, X, Y, local, frame), 0);
    expect_vec(X, 1, 0, 0);
    expect_vec(Y, 0, 1, 0);
    expect_vec(local, 1, 2, 3);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(frame[k], identity[k], 1e-15);

    // a tilted frame: columns orthonormal, and frame (column form) takes the
    // local coordinates back to P
    const double Q[3] = {-3, 0.5, 7};
    double X2[3] = {1, 1, 1}, Y2[3] = {0, 2, -1};
    ASSERT_EQ(make_axis_frame(Q, X2, Y2, local, frame), 0);
    double back[3];
    rotate_point_by_matrix(frame, local, back);
    expect_vec(back, Q[0], Q[1], Q[2]);
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            double d = frame[a] * frame[b] + frame[3 + a] * frame[3 + b] + frame[6 + a] * frame[6 + b];
            EXPECT_NEAR(d, a == b ? 1.0 : 0.0, 1e-15);
        }
    }
    EXPECT_NEAR(dot3(X2, Y2), 0.0, 1e-15);
}

TEST(MakeAxisFrame, DegenerateDirectionsLeaveEverythingUntouched) {
    const double P[3] = {1, 2, 3};
    struct Case {
        double X[3], Y[3];
    } cases[] = {
        {{1e-6, 0, 0}, {0, 1, 0}},  // X too short to normalise
        {{2, 0, 0}, {4, 0, 0}},     // X and Y parallel
        {{2, 0, 0}, {0, 0, 0}},     // Y zero
    };
    for (const auto& c : cases) {
        double X[3] = {c.X[0], c.X[1], c.X[2]}, Y[3] = {c.Y[0], c.Y[1], c.Y[2]};
        double local[3] = {7, 7, 7}, frame[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
        EXPECT_EQ(make_axis_frame(P, X, Y, local, frame), -1);
        expect_vec(X, c.X[0], c.X[1], c.X[2], 0);
        expect_vec(Y, c.Y[0], c.Y[1], c.Y[2], 0);
        expect_vec(local, 7, 7, 7, 0);
        for (double f : frame) EXPECT_EQ(f, 7.0);
    }
}
