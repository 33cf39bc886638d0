// The placement of a facetted solid brought in by a primitive: points by the
// whole transform (scale included), facets reversed under a mirror so that
// they keep facing outwards; nothing to place is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "gco/objects/facetted_solids.h"
#include "transform/solid_transforms.h"
#include "transform/transform_test_support.h"

namespace {

using namespace transformtest;

// Three points and one facet group of one triangle (3, 0, 1, 2).
fsol* primitive_triangle() {
    fsol* object = create_fsol(2851, 3, 1);
    const double points[3][3] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
    for (int i = 0; i < 3; ++i) std::memcpy(object->points[i], points[i], sizeof points[i]);
    object->facets[0].npoly = 1;
    object->facets[0].polys = static_cast<int32_t*>(std::malloc(4 * sizeof(int32_t)));
    const int32_t polygon[4] = {3, 0, 1, 2};
    std::memcpy(object->facets[0].polys, polygon, sizeof polygon);
    return object;
}

TEST(PrimitiveDataTransform, PointsFollowTheTransformAndMirrorsReverseTheFacets) {
    for (size_t k = 0; k < std::size(kGeneral); ++k) {
        SCOPED_TRACE(kGeneralNames[k]);
        const gco_transform& t = kGeneral[k];
        fsol* object = primitive_triangle();
        double expected[9] = {1, 0, 0, 0, 2, 0, 0, 0, 3};
        map_points(t, expected, 3);
        ASSERT_EQ(transform_primitive_data(0, &t, &object), 0);
        expect_same_points(object->points[0], expected, 3);
        double d = 0.0;
        matrix_determinant(&t, &d);
        EXPECT_EQ(object->facets[0].polys[1], d < 0 ? 2 : 0);
        EXPECT_EQ(object->facets[0].polys[3], d < 0 ? 0 : 2);
        free_fsol(&object);
    }
}

TEST(PrimitiveDataTransform, NothingToPlaceIsRefused) {
    fsol* none = nullptr;
    EXPECT_EQ(transform_primitive_data(0, &kGeneral[0], &none), -1);
    EXPECT_EQ(transform_primitive_data(0, &kGeneral[0], nullptr), -1);
    fsol* object = primitive_triangle();
    EXPECT_EQ(transform_primitive_data(0, nullptr, &object), -1);
    const gco_transform flat = make_transform({0, 0, 0, 0, 1, 0, 0, 0, 1});
    EXPECT_EQ(transform_primitive_data(0, &flat, &object), -1);
    EXPECT_EQ(object->points[1][1], 2.0);
    free_fsol(&object);
}

}  // namespace
