// Curve moves: a pcurve rotated and translated keeps its geometry as p M + t
// with the origin rotated and the control points translated; strings and
// conics move every evaluated point by the vector; matrix_times_vector3's
// product and columns; empty holders.
#include "transform/curve_transforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/conic_eval.h"
#include "geometry/pcurve_eval.h"

namespace {

// Applied to row vectors this takes (x, y, z) to (-y, x, z), a quarter turn about z.
const double kRotZ90[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};   // rows (0,1,0), (-1,0,0), (0,0,1)

TEST(CurveTransforms, PcurveRotationMovesOriginAndTranslationMovesControlPoints) {
    const double points[8] = {0, 1, 0, 1, 2, 1, 0, 1};
    gco_pcurve* curve = create_pcurve(701, 1, 2, points);
    ASSERT_NE(curve, nullptr);
    curve->origin[0] = 1;   // first control point's geometry is (1, 1, 0)
    // Gives the curve a sample table so that the check after the rotation can tell that
    // rotate_pcurve leaves the pointer null.
    curve->samples = static_cast<pcurve_sample_table*>(std::calloc(1, sizeof(pcurve_sample_table)));
    const double t[3] = {5, 0, 0};
    ASSERT_EQ(rotate_pcurve(kRotZ90, &curve), 0);
    EXPECT_EQ(curve->samples, nullptr);
    ASSERT_EQ(translate_pcurve(t, &curve), 0);
    // The origin (1, 0, 0) turns to (0, 1, 0) and does not take up t. The first control point (0,
    // 1, 0) turns to (-1, 0, 0) and then moves to (4, 0, 0); adding t to both would count it twice
    // in the sum.
    EXPECT_NEAR(curve->origin[0], 0, 1e-15);
    EXPECT_NEAR(curve->origin[1], 1, 1e-15);
    EXPECT_NEAR(curve->points[0], 4, 1e-15);
    EXPECT_NEAR(curve->points[1], 0, 1e-15);
    EXPECT_NEAR(curve->points[3], 1, 1e-15);   // weight kept
    // (1, 1, 0) M + t = (-1, 1, 0) + (5, 0, 0) = (4, 1, 0)
    EXPECT_NEAR(curve->points[0] + curve->origin[0], 4, 1e-15);
    EXPECT_NEAR(curve->points[1] + curve->origin[1], 1, 1e-15);
    free_pcurve(&curve);
}

TEST(CurveTransforms, StringPointsMapAsRowVectors) {
    gco_string* s = create_string(300, 2, 1.0, 0.0, 0.0, 1.0, 2.0, 3.0, 302, 0.0, 0.0, 1.0, 0.0, 0.0, 2.0, 304);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(transform_string_points(kRotZ90, &s), 0);
    const double t[3] = {1, 1, 1};
    ASSERT_EQ(translate_string(t, &s), 0);
    const double* p = s->sections[0].points;
    EXPECT_DOUBLE_EQ(p[0], 1);    // (1,0,0) M = (0,1,0), + t
    EXPECT_DOUBLE_EQ(p[1], 2);
    EXPECT_DOUBLE_EQ(p[2], 1);
    EXPECT_DOUBLE_EQ(p[3], -1);   // (1,2,3) M = (-2,1,3), + t
    EXPECT_DOUBLE_EQ(p[4], 2);
    EXPECT_DOUBLE_EQ(p[5], 4);
    // The second section must move as well: its last point (0, 0, 2) keeps z under the rotation
    // and gains 1.
    EXPECT_DOUBLE_EQ(s->sections[1].points[5], 3);
    free_string(&s);
}

TEST(CurveTransforms, ConicMovesByTheModelSpaceVector) {
    const double vertex[3] = {1, 2, 3};
    const double s = std::sqrt(0.5);
    // The frame is turned by 45 degrees, so a vector applied along the conic's own axes without
    // conversion would move the points in the wrong direction and fail the comparison below.
    const double orient[9] = {s, -s, 0, s, s, 0, 0, 0, 1};   // rotated frame
    gco_conic* c = create_conic(204, vertex, 0.3, 4.0, 2.0, 0.0, 6.0, orient);
    ASSERT_NE(c, nullptr);
    const double params[3] = {0.0, 1.7, 4.2};
    double before[9], after[9];
    ASSERT_EQ(eval_conic(c, 3, params, 0, before), 0);
    const double t[3] = {10, -3, 0.5};
    ASSERT_EQ(translate_conic_in_local_axes(t, &c), 0);
    ASSERT_EQ(eval_conic(c, 3, params, 0, after), 0);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[3 * i + k], before[3 * i + k] + t[k], 1e-12);
    free_conic(&c);
}

TEST(CurveTransforms, MatrixTimesVectorGivesProductAndColumns) {
    const double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const double v[3] = {1, 0, -1};
    double out[3], c0[3], c1[3], c2[3];
    // Here the vector stands on the right: the first row gives 1 - 3 = -2, where the row-vector
    // product would give 1 - 7 = -6. c0, c1 and c2 receive the matrix columns, (1, 4, 7), (2, 5,
    // 8) and (3, 6, 9).
    EXPECT_DOUBLE_EQ(matrix_times_vector3(v, a, out, c0, c1, c2), -2);
    EXPECT_DOUBLE_EQ(out[0], -2);
    EXPECT_DOUBLE_EQ(out[1], -2);
    EXPECT_DOUBLE_EQ(c0[1], 4);
    EXPECT_DOUBLE_EQ(c1[2], 8);
    EXPECT_DOUBLE_EQ(c2[0], 3);
}

TEST(CurveTransforms, EmptyHoldersFail) {
    const double t[3] = {1, 2, 3};
    gco_string* s = nullptr;
    gco_pcurve* p = nullptr;
    gco_conic* c = nullptr;
    // A holder that contains null and a null holder, as in the translate_pcurve call, must both be
    // answered with -1.
    EXPECT_EQ(transform_string_points(kRotZ90, &s), -1);
    EXPECT_EQ(translate_string(t, &s), -1);
    EXPECT_EQ(rotate_pcurve(kRotZ90, &p), -1);
    EXPECT_EQ(translate_pcurve(t, nullptr), -1);
    EXPECT_EQ(translate_conic_in_local_axes(t, &c), -1);
}

}  // namespace
