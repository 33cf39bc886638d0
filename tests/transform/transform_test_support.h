// Helpers of the transform tests: records from a matrix and a translation, the
// four general transforms the property tests run through (a rotation, a
// mirror, a scaled permutation and a scaled mirror), and point comparison.
#ifndef KW_TESTS_GCO_TRANSFORM_TRANSFORM_TEST_SUPPORT_H
#define KW_TESTS_GCO_TRANSFORM_TRANSFORM_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "transform/transform_record.h"

namespace transformtest {

inline gco_transform make_transform(std::initializer_list<double> m, std::initializer_list<double> t = {0, 0, 0}) {
    gco_transform out{};
    std::copy(m.begin(), m.end(), out.matrix);
    std::copy(t.begin(), t.end(), out.translation);
    return out;
}

inline const gco_transform kGeneral[] = {
    make_transform({0, 1, 0, -1, 0, 0, 0, 0, 1}, {5, -2, 1}),          // rotation
    make_transform({-1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 3, 0}),           // mirror
    make_transform({0, 3, 0, 0, 0, 3, 3, 0, 0}, {1, 1, 1}),            // scaled permutation
    make_transform({0, -2.5, 0, 2.5, 0, 0, 0, 0, -2.5}, {-4, 0, 2}),   // scaled mirror
};

inline const char* const kGeneralNames[] = {"rotation", "mirror", "scaled permutation", "scaled mirror"};

inline void expect_same_points(const double* a, const double* b, int n, double tolerance = 1e-9) {
    for (int i = 0; i < 3 * n; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "coordinate " << i;
}

// p M + t for n points (3 doubles each), in place.
inline void map_points(const gco_transform& t, double* points, int n) {
    for (int i = 0; i < n; ++i) transform_position(t, points + 3 * i);
}

}  // namespace transformtest

#endif
