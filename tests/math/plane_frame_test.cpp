// Plane frames: unit, right-handed frames from interleaved plane values,
// degenerate planes refused, and frames placed by a 3x4 matrix (mirrors and
// scales included) staying unit and right-handed.
#include "math/plane_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

void expect_triple(const double* p, double x, double y, double z) {
    EXPECT_NEAR(p[0], x, 1e-12);
    EXPECT_NEAR(p[1], y, 1e-12);
    EXPECT_NEAR(p[2], z, 1e-12);
}

TEST(PlaneFrame, InterleavedPlaneGivesUnitRightHandedFrame) {
    // O (1, 2, 3), U (2, 0, 0), V (1, 5, 0): V is not perpendicular to U.
    const double plane[9] = {1, 2, 1, 2, 0, 5, 3, 0, 0};
    double frame[12];
    ASSERT_EQ(make_plane_frame(plane, frame), 0);
    expect_triple(frame, 1, 2, 3);
    expect_triple(frame + 3, 1, 0, 0);
    expect_triple(frame + 6, 0, 1, 0);
    expect_triple(frame + 9, 0, 0, 1);
}

TEST(PlaneFrame, DegeneratePlanesAreRefused) {
    const double short_u[9] = {0, 0.001, 0, 0, 0, 1, 0, 0, 0};
    const double parallel[9] = {0, 1, 2, 0, 0, 0, 0, 0, 0};
    const double not_a_number[9] = {0, NAN, 0, 0, 0, 1, 0, 0, 0};
    for (const double* plane : {short_u, parallel, not_a_number}) {
        double frame[12] = {7};
        EXPECT_EQ(make_plane_frame(plane, frame), -1);
        EXPECT_EQ(frame[0], 7);
    }
}

TEST(PlaneFrame, PlacedFrameStaysUnitAndRightHanded) {
    const double frame[12] = {1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Scale 2 and a quarter turn about z, moved by (0, 0, 4).
    const double turn[12] = {0, 2, 0, -2, 0, 0, 0, 0, 2, 0, 0, 4};
    double out[12];
    ASSERT_EQ(transform_plane_frame(turn, frame, out), 0);
    expect_triple(out, 0, 2, 4);
    expect_triple(out + 3, 0, 1, 0);
    expect_triple(out + 6, -1, 0, 0);
    expect_triple(out + 9, 0, 0, 1);
    // A mirror in z: the normal is recomputed from the placed axes.
    const double mirror[12] = {1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0};
    ASSERT_EQ(transform_plane_frame(mirror, frame, out), 0);
    expect_triple(out + 9, 0, 0, 1);
    // In place.
    double same[12];
    std::copy(frame, frame + 12, same);
    ASSERT_EQ(transform_plane_frame(turn, same, same), 0);
    expect_triple(same + 3, 0, 1, 0);
}

TEST(PlaneFrame, FrameFlattenedByTheMatrixIsRefused) {
    const double frame[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double flatten_y[12] = {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    double out[12] = {5};
    EXPECT_EQ(transform_plane_frame(flatten_y, frame, out), -1);
    EXPECT_EQ(out[0], 5);
}

}  // namespace
