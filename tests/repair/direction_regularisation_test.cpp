// Direction and plane-offset regularisation over face records.
#include "repair/direction_regularisation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Fills records with directions and planes, runs regularise_directions over the whole array and
// checks the values it rewrites in place. Directions are unit triples; a plane is seven values:
// normal, offset and a point on it. Directions that agree up to sign within the tolerance form one
// cluster across all records, and parallel planes with close offsets are then brought to a common
// offset. The counts are kept apart from the vectors, so a test can make the two disagree.
struct test_record {
    int32_t plane_count = 0;
    std::vector<double> planes;
    int32_t direction_count = 0;
    std::vector<double> directions;
};

// Stores the vector at unit length. It must not be zero, since the division by the length would
// then give NaN.
void add_direction(test_record& r, double x, double y, double z) {
    const double len = std::sqrt(x * x + y * y + z * z);
    r.directions.insert(r.directions.end(), {x / len, y / len, z / len});
    ++r.direction_count;
}

// A plane with unit normal n through point p.
void add_plane(test_record& r, const double n[3], const double p[3]) {
    // The offset solves n . x + d = 0: the plane z = -2.5 has d = 2.5 with its normal up and d =
    // -2.5 with its normal down.
    const double d = -(n[0] * p[0] + n[1] * p[1] + n[2] * p[2]);
    r.planes.insert(r.planes.end(), {n[0], n[1], n[2], d, p[0], p[1], p[2]});
    ++r.plane_count;
}

TEST(DirectionRegularisation, NearlyAxisDirectionBecomesExact) {
    std::vector<test_record> records(1);
    add_direction(records[0], 1e-11, 0, 1);
    EXPECT_EQ(regularise_directions(records.data(), 1, 1e-5, 1e-12), 0);
    EXPECT_EQ(records[0].directions[0], 0.0);
    EXPECT_EQ(records[0].directions[1], 0.0);
    // The checks are exact on purpose: the tilt of 1e-11 has to vanish, not just become smaller.
    EXPECT_EQ(records[0].directions[2], 1.0);
}

TEST(DirectionRegularisation, OppositeDirectionsShareOneClusterAndKeepTheirSense) {
    std::vector<test_record> records(2);
    add_direction(records[0], 1e-11, 0, 1);
    // The two axes differ by about 2e-11 once the sign is ignored. Each record gets the shared
    // axis back with its own sign.
    add_direction(records[1], 0, 2e-11, -1);
    regularise_directions(records.data(), 2, 1e-5, 1e-12);
    EXPECT_EQ(records[0].directions[2], 1.0);
    EXPECT_EQ(records[1].directions[0], 0.0);
    EXPECT_EQ(records[1].directions[1], 0.0);
    EXPECT_EQ(records[1].directions[2], -1.0);
}

// Two unit vectors in the xy plane whose cosine is 1 - k tol^2.
void tilted_pair(test_record& r, double k, double tol) {
    // For small angles the cosine is 1 - angle^2 / 2, so the angle is about tol * sqrt(2k). With
    // tol = 1e-3, k = 5 gives 0.0032 and k = 20 gives 0.0063. The base of 0.4 radians keeps both
    // vectors well away from the coordinate axes, so snapping to an axis plays no part.
    const double angle = std::acos(1.0 - k * tol * tol);
    const double base = 0.4;
    add_direction(r, std::cos(base), std::sin(base), 0);
    add_direction(r, std::cos(base + angle), std::sin(base + angle), 0);
}

TEST(DirectionRegularisation, CloseAxesAreAveragedFarOnesStaySeparate) {
    const double tol = 1e-3;
    std::vector<test_record> near(1), far(1);
    tilted_pair(near[0], 5.0, tol);
    tilted_pair(far[0], 20.0, tol);
    // Copied first, because the call overwrites the directions.
    const std::vector<double> far_before = far[0].directions;
    regularise_directions(near.data(), 1, tol, 1e-12);
    regularise_directions(far.data(), 1, tol, 1e-12);
    // Merged directions must be identical to the last bit, not merely close.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(near[0].directions[i], near[0].directions[3 + i]);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(far[0].directions[i], far_before[i], 1e-15);
    EXPECT_NE(far[0].directions[0], far[0].directions[3]);
}

TEST(DirectionRegularisation, CoplanarOffsetsWithinTenthOfTolSnapToTwoDecimals) {
    const double n[3] = {0, 0, 1};
    // The offsets are 2.5 and 2.500015. Their mean, 2.5000075, is 7.5e-6 from each of them and
    // from 2.50, inside a tenth of tol (1e-5), so the result is 2.50 and not the mean. The
    // differing x and y do not affect the offset.
    const double p1[3] = {3, 4, -2.5}, p2[3] = {-1, 7, -2.500015};
    std::vector<test_record> records(2);
    add_plane(records[0], n, p1);
    add_plane(records[1], n, p2);
    regularise_directions(records.data(), 2, 1e-4, 1e-12);
    EXPECT_DOUBLE_EQ(records[0].planes[3], 2.5);
    EXPECT_DOUBLE_EQ(records[1].planes[3], 2.5);
}

TEST(DirectionRegularisation, CoplanarOffsetsFartherApartGetTheirMean) {
    const double n[3] = {0, 0, 1};
    // Here each offset is 2e-5 from the mean 2.50002, beyond 1e-5, so the mean itself is kept.
    const double p1[3] = {0, 0, -2.5}, p2[3] = {0, 0, -2.50004};
    std::vector<test_record> records(2);
    add_plane(records[0], n, p1);
    add_plane(records[1], n, p2);
    regularise_directions(records.data(), 2, 1e-4, 1e-12);
    EXPECT_NEAR(records[0].planes[3], 2.50002, 1e-12);
    EXPECT_NEAR(records[1].planes[3], 2.50002, 1e-12);
}

TEST(DirectionRegularisation, OppositeNormalsShareTheOffsetWithTheirSigns) {
    const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    // The stored offsets are 2.5 and -2.50004. Turned to the same normal they become 2.5 and
    // 2.50004 with mean 2.50002, which goes back to the second plane negated.
    const double p1[3] = {0, 0, -2.5}, p2[3] = {0, 0, -2.50004};
    std::vector<test_record> records(2);
    add_plane(records[0], up, p1);
    add_plane(records[1], down, p2);
    regularise_directions(records.data(), 2, 1e-4, 1e-12);
    EXPECT_NEAR(records[0].planes[3], 2.50002, 1e-12);
    EXPECT_NEAR(records[1].planes[3], -2.50002, 1e-12);
    EXPECT_EQ(records[1].planes[2], -1.0);
}

TEST(DirectionRegularisation, SinglePlaneKeepsItsOffset) {
    const double n[3] = {0, 0, 1};
    // The offset 2.499995 is only 5e-6 from 2.50, close enough to snap, but without a second plane
    // to agree with it stays.
    const double p[3] = {0, 0, -2.499995};
    std::vector<test_record> records(1);
    add_plane(records[0], n, p);
    regularise_directions(records.data(), 1, 1e-4, 1e-12);
    EXPECT_DOUBLE_EQ(records[0].planes[3], 2.499995);
}

TEST(DirectionRegularisation, PlanesOfDifferentClustersAreNotMerged) {
    const double n1[3] = {0, 0, 1}, n2[3] = {1, 0, 0};
    // The offsets 2.5 and 2.50001 are close enough to merge; only the perpendicular normals keep
    // them apart.
    const double p1[3] = {-2.5, 0, -2.5}, p2[3] = {-2.50001, 0, -2.5};
    std::vector<test_record> records(2);
    add_plane(records[0], n1, p1);
    add_plane(records[1], n2, p2);
    regularise_directions(records.data(), 2, 1e-4, 1e-12);
    EXPECT_DOUBLE_EQ(records[0].planes[3], 2.5);
    EXPECT_DOUBLE_EQ(records[1].planes[3], 2.50001);
}

TEST(DirectionRegularisation, NearlyPerpendicularHeadIsSquared) {
    const double tol = 1e-4;
    const double deg = M_PI / 180.0;
    std::vector<test_record> records(1);
    const double a[3] = {std::cos(0.3), std::sin(0.3), 0};
    add_direction(records[0], a[0], a[1], a[2]);
    const double t = 0.3 + 89.999 * deg;
    // The length is about 0.8 and add_direction brings it to 1. The small z lifts the vector out
    // of the xy plane. Its cosine with the first is about 1.7e-5, below tol, so the pair counts as
    // nearly perpendicular.
    add_direction(records[0], std::cos(t) * 0.8, std::sin(t) * 0.8, 0.6 * std::sin(1e-3));
    regularise_directions(records.data(), 1, tol, 1e-12);
    const double* u = &records[0].directions[0];
    const double* v = &records[0].directions[3];
    EXPECT_NEAR(u[0] * v[0] + u[1] * v[1] + u[2] * v[2], 0.0, 1e-15);
    EXPECT_NEAR(u[0], a[0], 1e-15);   // the first head is the reference
    EXPECT_NEAR(u[1], a[1], 1e-15);
}

TEST(DirectionRegularisation, AxisAlignedHeadIsNeverTurned) {
    const double tol = 1e-4;
    std::vector<test_record> records(1);
    // The cosine with the second head is 2e-5, below tol, so the pair is squared. By order this
    // head would be the reference, but the axis-aligned one takes precedence and this one loses
    // its z.
    add_direction(records[0], 1, 0, 2e-5);   // first head, not axis-aligned
    add_direction(records[0], 0, 0, 1);      // second head, axis-aligned
    regularise_directions(records.data(), 1, tol, 1e-12);
    EXPECT_NEAR(records[0].directions[0], 1.0, 1e-15);
    EXPECT_NEAR(records[0].directions[2], 0.0, 1e-15);
    EXPECT_EQ(records[0].directions[3], 0.0);
    EXPECT_EQ(records[0].directions[4], 0.0);
    EXPECT_EQ(records[0].directions[5], 1.0);
}

TEST(DirectionRegularisation, EmptyAndShortRecordsChangeNothing) {
    // The record type has to be spelled out, since it cannot be deduced from nullptr.
    EXPECT_EQ(regularise_directions<test_record>(nullptr, 3, 1e-4, 1e-12), 0);
    std::vector<test_record> records(1);
    records[0].plane_count = 5;        // more than the array holds
    records[0].direction_count = 2;
    // Three values hold one whole direction although the count says two, and the plane array is
    // empty. The stored counts alone must not decide how far to read.
    records[0].directions = {0, 0, 1};
    EXPECT_EQ(regularise_directions(records.data(), 1, 1e-4, 1e-12), 0);
    EXPECT_EQ(records[0].directions[2], 1.0);
}

TEST(DirectionRegularisation, ZeroDirectionStaysZeroAndJoinsNothing) {
    std::vector<test_record> records(1);
    // Written directly, because add_direction cannot take a zero vector. The count is set by hand
    // to match, and the next add_direction raises it to 2.
    records[0].directions = {0, 0, 0};
    records[0].direction_count = 1;
    add_direction(records[0], 1e-11, 0, 1);
    regularise_directions(records.data(), 1, 1e-5, 1e-12);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(records[0].directions[i], 0.0);
    EXPECT_EQ(records[0].directions[5], 1.0);
}

}  // namespace
