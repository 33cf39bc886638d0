// Signed (u, v) measure of a face: a counter-clockwise rectangle measures
// minus twice its area and a clockwise one plus twice it; a face without
// loops measures the whole (u, v) rectangle on a torus and nothing on a
// cylinder; on a cylinder a loop whose curves lie a period apart is measured
// continuous and the curves' origins come back as they were.
#include "repair/face_boundary_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "support/brep_test_solids.h"
#include "support/test_constants.h"

namespace {

// A face on the surface with one loop of straight (u, v) lines through the
// corners (closing back to the first), no edges behind them.
int32_t append_uv_polygon_face(gco_block* block, int32_t surface, const std::vector<std::array<double, 2>>& c) {
    const int n = static_cast<int>(c.size());
    gco_face* face = create_face(2100, 0, surface, 1, n, 1);
    face->nedges[0] = n;
    for (int k = 0; k < n; ++k) {
        const auto& a = c[k];
        const auto& b = c[(k + 1) % n];
        create_uv_line(a[0], a[1], b[0], b[1], &face->curvelist[k]);
    }
    return append_test_entity(block, GCO_FACE, face);
}

class FaceBoundaryMeasure : public ::testing::Test {
protected:
    void SetUp() override {
        block_ = make_test_block(16);
        const double p[3] = {0, 0, 0};
        append_test_entity(&block_, GCO_POINT, create_point(101, p));
    }
    void TearDown() override { free_gco_block(&block_); }
    int measure(int32_t face, double* value) {
        return face_boundary_measure(block_.gco_data, block_.num_ents, face, value);
    }
    gco_block block_{};
};

TEST_F(FaceBoundaryMeasure, ARectangleCounterClockwiseIsMinusTwiceItsAreaClockwisePlus) {
    const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, w[3] = {0, 1, 0};
    const int32_t plane = append_test_entity(&block_, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, u, w));
    const double a = 4.0, b = 1.5;
    const int32_t ccw = append_uv_polygon_face(&block_, plane, {{0, 0}, {a, 0}, {a, b}, {0, b}});
    const int32_t cw = append_uv_polygon_face(&block_, plane, {{0, 0}, {0, b}, {a, b}, {a, 0}});
    double value = 0.0;
    ASSERT_EQ(measure(ccw, &value), 0);
    EXPECT_NEAR(value, -2 * a * b, 1e-9);
    ASSERT_EQ(measure(cw, &value), 0);
    EXPECT_NEAR(value, 2 * a * b, 1e-9);
}

TEST_F(FaceBoundaryMeasure, NoLoopsMeasureTheWholeTorusAndNothingOnACylinder) {
    const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    const int32_t torus = append_test_entity(&block_, GCO_TORUS, create_torus(3300, 5.0, 1.0, c, x, z));
    const int32_t cylinder = append_test_entity(&block_, GCO_CYLINDER, create_cylinder(3000, 2.0, c, x, z));
    gco_face* on_torus = create_face(2100, 0, torus, 0, 0, 1);
    gco_face* on_cylinder = create_face(2100, 0, cylinder, 0, 0, 1);
    const int32_t f1 = append_test_entity(&block_, GCO_FACE, on_torus);
    const int32_t f2 = append_test_entity(&block_, GCO_FACE, on_cylinder);
    double value = 1.0;
    ASSERT_EQ(measure(f1, &value), 0);
    EXPECT_NEAR(value, -2 * (2 * kPi) * (2 * kPi), 1e-9);
    value = 1.0;
    EXPECT_EQ(measure(f2, &value), -1);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(measure(torus, &value), -1);   // not a face
}

}  // namespace
