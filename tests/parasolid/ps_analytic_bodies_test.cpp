// Analytic primitive bodies: spheres, cylinders, cones and tori made as
// kernel solids from their prot records, measured with the kernel's exact
// mass properties against the closed forms; the hollow threshold at its
// limit and just below it; the hollow cylinder's inner body 5% past each
// end; degenerate axes refused before any kernel call; and the kernel's
// refusals (zero radii, an inner radius above the outer, a tube through the
// axis) as the builders' messages with no body.
#include "parasolid/ps_analytic_bodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "parasolid/ps_kernel.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_test_support.h"
#include "support/brep_test_solids.h"
#include "support/test_progress_file.h"

namespace {

constexpr double kAnalyticPi = 3.14159265358979323846;

class AnalyticBodies : public PkTest {
protected:
    void SetUp() override {
        PkTest::SetUp();
        reset_run_options(run_options);
        run_options.scale = 1000.0;
        run_options.screenprint = 0;
        ASSERT_TRUE(progress_.open("ps_analytic_"));
        block_ = make_test_block(16);
        append_test_entity(&block_, GCO_POINT, nullptr, 'n');   // no primitive gets id 0
    }
    void TearDown() override {
        free_gco_block(&block_);
        progress_.close();
        reset_run_options(run_options);
        PkTest::TearDown();
    }

    // A psol of the subtype on a prot record: point1, point2, value1, value2.
    gco_data rotation(int subtype, const double p1[3], const double p2[3], double value1, double value2,
                      double value3 = 1.0) {
        feature_info* info = create_feature_info(0);
        prot* record = create_prot(2600, info, p1, p2, value1, "v1", value2, "v2", value3, "v3");
        free_feature_info(&info);
        psol* solid = create_psol(2600, subtype);
        solid->prim.record = record;
        const int32_t id = append_test_entity(&block_, GCO_PSOL, solid, 'n');
        return block_.gco_data[id];
    }
    bool logged(const std::string& text) const { return progress_.written().find(text) != std::string::npos; }

    gco_block block_{};
    TestProgressFile progress_;
};

// The body's volume in cubic model units (millimetres), from the kernel's
// exact mass properties.
double body_volume_mm3(int body) {
    double amount = 0, mass = 0, centre[3] = {0, 0, 0}, inertia[9] = {0}, periphery = 0;
    const PK_ERROR_code_t code = PK_TOPOL_eval_mass_props(1, &body, 0.99, nullptr, &amount, &mass, centre, inertia,
                                                          &periphery);
    EXPECT_EQ(code, 0);
    return amount * 1e9;
}

// The body's faces (IDCOEN class 5004).
int face_count(int body) {
    int list = 0, count = 0, ifail = 0;
    const int faces = kPsFace;
    IDCOEN(&body, &faces, &list, &count, &ifail);
    EXPECT_EQ(ifail, 0);
    ps_delete_entity(list);
    return count;
}

// The body's box in model units: low x, y, z, then high.
std::vector<double> body_box_mm(int body) {
    PK_BOX_t box;
    EXPECT_EQ(PK_TOPOL_find_box(body, &box), 0);
    std::vector<double> out(6);
    for (int k = 0; k < 6; ++k) out[static_cast<size_t>(k)] = box.coord[k] * 1000.0;
    return out;
}

TEST_F(AnalyticBodies, SphereIsOneFaceOfItsVolume) {
    const double c[3] = {10, -5, 3}, unused[3] = {0, 0, 1};
    int body = 0;
    ASSERT_EQ(sphere_to_ps_body(rotation(PSOL_SPHERE, c, unused, 0.0, 4.0), &body), 0) << progress_.written();
    ASSERT_GT(body, 0);
    EXPECT_EQ(face_count(body), 1);
    EXPECT_NEAR(body_volume_mm3(body), 4.0 / 3.0 * kAnalyticPi * 64.0, 1e-6 * 268.0);
    const std::vector<double> box = body_box_mm(body);
    EXPECT_NEAR(box[0], 6.0, 1e-6);
    EXPECT_NEAR(box[5], 7.0, 1e-6);
}

// Solid cylinder along a slanted axis: three faces, pi r^2 h, and its box
// from the base circle to the end circle.
TEST_F(AnalyticBodies, CylinderRunsFromTheStartPointToTheEndPoint) {
    const double a[3] = {1, 2, 3}, b[3] = {1, 2, 13};
    int body = 0;
    ASSERT_EQ(cylinder_to_ps_body(rotation(PSOL_CYLINDER, a, b, 0.0, 2.0), &body), 0) << progress_.written();
    EXPECT_EQ(face_count(body), 3);
    EXPECT_NEAR(body_volume_mm3(body), kAnalyticPi * 4.0 * 10.0, 1e-6);
    const std::vector<double> box = body_box_mm(body);
    EXPECT_NEAR(box[2], 3.0, 1e-6);
    EXPECT_NEAR(box[5], 13.0, 1e-6);
    EXPECT_NEAR(box[0], -1.0, 1e-6);
    EXPECT_NEAR(box[3], 3.0, 1e-6);
}

// The hollow threshold compares model values: 0.0000009 stays solid, 0.000001
// (the limit itself) becomes hollow (four faces: two tubes, two annuli; a
// sphere with a void: two). In a metre model (kernel scale 1) the kernel
// takes an inner radius of 0.000001.
TEST_F(AnalyticBodies, InnerRadiusThresholdAtItsLimitAndBelow) {
    run_options.scale = 1.0;
    const double a[3] = {0, 0, 0}, b[3] = {0, 0, 2};
    int solid = 0, hollow = 0;
    ASSERT_EQ(cylinder_to_ps_body(rotation(PSOL_CYLINDER, a, b, 0.0000009, 1.0), &solid), 0) << progress_.written();
    EXPECT_EQ(face_count(solid), 3);
    ASSERT_EQ(cylinder_to_ps_body(rotation(PSOL_CYLINDER, a, b, 0.000001, 1.0), &hollow), 0) << progress_.written();
    EXPECT_EQ(face_count(hollow), 4);
    int sphere = 0, hollow_sphere = 0;
    ASSERT_EQ(sphere_to_ps_body(rotation(PSOL_SPHERE, a, b, 0.0000009, 1.0), &sphere), 0);
    EXPECT_EQ(face_count(sphere), 1);
    ASSERT_EQ(sphere_to_ps_body(rotation(PSOL_SPHERE, a, b, 0.000001, 1.0), &hollow_sphere), 0)
        << progress_.written();
    EXPECT_EQ(face_count(hollow_sphere), 2);
}

// In a millimetre model the same threshold holds on model values: 0.000001
// mm is hollowed, and its inner body (1e-9 m) is below the kernel's smallest
// radius, so the inner body's creation fails under its own message; 0.0000009
// is solid with no message at all.
TEST_F(AnalyticBodies, InnerRadiusThresholdComparesModelValues) {
    const double a[3] = {0, 0, 0}, b[3] = {0, 0, 20};
    int body = 0;
    ASSERT_EQ(cylinder_to_ps_body(rotation(PSOL_CYLINDER, a, b, 0.0000009, 1.0), &body), 0);
    ASSERT_EQ(sphere_to_ps_body(rotation(PSOL_SPHERE, a, b, 0.0000009, 1.0), &body), 0);
    EXPECT_EQ(progress_.written(), "");
    EXPECT_EQ(cylinder_to_ps_body(rotation(PSOL_CYLINDER, a, b, 0.000001, 1.0), &body), -1);
    EXPECT_TRUE(logged("Error in inner cylinder creation\n")) << progress_.written();
    EXPECT_EQ(sphere_to_ps_body(rotation(PSOL_SPHERE, a, b, 0.000001, 1.0), &body), -1);
    EXPECT_TRUE(logged("Error in inner sphere creation\n")) << progress_.written();
    EXPECT_FALSE(logged("Error in cylinder creation"));
}

// A hollow cylinder of inner radius 0.5 and radius 1: pi (1 - 0.25) h, the
// hole open at both ends (its box is the outer one), one body.
TEST_F(AnalyticBodies, HollowCylinderIsATubeOpenAtBothEnds) {
    const double a[3] = {5, 0, 0}, b[3] = {5, 0, 8};
    int body = 0;
    ASSERT_EQ(cylinder_to_ps_body(rotation(PSOL_CYLINDER, a, b, 0.5, 1.0), &body), 0) << progress_.written();
    EXPECT_EQ(face_count(body), 4);
    EXPECT_NEAR(body_volume_mm3(body), kAnalyticPi * 0.75 * 8.0, 1e-6);
    const std::vector<double> box = body_box_mm(body);
    EXPECT_NEAR(box[2], 0.0, 1e-6);
    EXPECT_NEAR(box[5], 8.0, 1e-6);
}

// The inner body of a hollow cylinder starts 5% of the height before the
// start point and is 1.1 heights long: it ends 5% past the end point.
TEST_F(AnalyticBodies, InnerCylinderRunsFivePercentPastEachEnd) {
    const double a[3] = {10, 20, 30}, b[3] = {10, 20, 130};
    ps_primitive_axis outer;
    ASSERT_EQ(ps_primitive_axis_of(a, b, &outer), 0);
    EXPECT_NEAR(outer.length, 0.1, 1e-15);
    double base[3], height = 0;
    hollow_cylinder_inner_base(a, b, outer, base, &height);
    EXPECT_NEAR(base[0], 0.010, 1e-15);
    EXPECT_NEAR(base[1], 0.020, 1e-15);
    EXPECT_NEAR(base[2], 0.025, 1e-15);   // 30 - 5 (5% of 100)
    EXPECT_NEAR(height, 0.11, 1e-15);
    EXPECT_NEAR(base[2] + height * outer.direction[2], 0.135, 1e-15);   // 130 + 5
    // Along a slanted axis the same, in each coordinate.
    const double c[3] = {0, 0, 0}, d[3] = {30, 40, 0};
    ps_primitive_axis slanted;
    ASSERT_EQ(ps_primitive_axis_of(c, d, &slanted), 0);
    hollow_cylinder_inner_base(c, d, slanted, base, &height);
    EXPECT_NEAR(base[0], -0.0015, 1e-15);
    EXPECT_NEAR(base[1], -0.002, 1e-15);
    EXPECT_NEAR(height, 0.055, 1e-15);
}

// Coinciding axis points (and points closer than the limit after scaling,
// or not numbers) fail with the zero-height message before any kernel call:
// the session holds no more entities, and no creation message follows.
TEST_F(AnalyticBodies, CoincidingAxisPointsFailWithoutAKernelCall) {
    const double p[3] = {5, 5, 5};
    const double near_p[3] = {5, 5, 5.03};   // 0.03 mm: 3e-5 m, squared 9e-10, below 1e-9
    const double nan_p[3] = {5, std::numeric_limits<double>::quiet_NaN(), 5};
    const long before = pk_layer_live_entities();
    int body = 0;
    EXPECT_EQ(cylinder_to_ps_body(rotation(PSOL_CYLINDER, p, p, 0.0, 2.0), &body), -1);
    EXPECT_EQ(cylinder_to_ps_body(rotation(PSOL_CYLINDER, p, near_p, 0.0, 2.0), &body), -1);
    EXPECT_EQ(cylinder_to_ps_body(rotation(PSOL_CYLINDER, p, nan_p, 0.0, 2.0), &body), -1);
    EXPECT_EQ(cone_to_ps_body(rotation(PSOL_CONE, p, p, 2.0, 1.0), &body), -1);
    EXPECT_EQ(torus_to_ps_body(rotation(PSOL_TORUS, p, p, 5.0, 1.0), &body), -1);
    EXPECT_EQ(body, 0);
    EXPECT_EQ(pk_layer_live_entities(), before);
    EXPECT_TRUE(logged("Error in cylinder definition - zero height\n")) << progress_.written();
    EXPECT_TRUE(logged("Error in cone definition - zero height\n"));
    EXPECT_TRUE(logged("Error in torus definition - degerate axis vector\n"));
    EXPECT_FALSE(logged("creation"));
}

// The axis limit itself: a squared kernel length of 1e-9 (an axis of 31.62
// micrometres in metres, 31.6228 mm in a millimetre model) is accepted, one
// just below refused.
TEST_F(AnalyticBodies, AxisLengthLimitAndJustBelow) {
    const double a[3] = {0, 0, 0};
    const double at[3] = {0, 0, std::sqrt(1e-9) * 1000.0 * (1 + 1e-12)};
    const double below[3] = {0, 0, std::sqrt(1e-9) * 1000.0 * (1 - 1e-6)};
    ps_primitive_axis axis;
    EXPECT_EQ(ps_primitive_axis_of(a, at, &axis), 0);
    EXPECT_NEAR(axis.direction[2], 1.0, 1e-15);
    EXPECT_EQ(ps_primitive_axis_of(a, below, &axis), -1);
    EXPECT_EQ(axis.length, 0.0);
}

// A cone whose end radius is 0 goes to the kernel with radius 0: one cone
// with its apex, a third of the cylinder's volume.
TEST_F(AnalyticBodies, ConeWithZeroEndRadiusHasAnApex) {
    const double a[3] = {0, 0, 0}, b[3] = {0, 6, 0};
    int body = 0;
    ASSERT_EQ(cone_to_ps_body(rotation(PSOL_CONE, a, b, 3.0, 0.0), &body), 0) << progress_.written();
    EXPECT_EQ(face_count(body), 2);
    EXPECT_NEAR(body_volume_mm3(body), kAnalyticPi * 9.0 * 6.0 / 3.0, 1e-6);
    const std::vector<double> box = body_box_mm(body);
    EXPECT_NEAR(box[1], 0.0, 1e-6);
    EXPECT_NEAR(box[4], 6.0, 1e-6);
    // A frustum: pi h (r1^2 + r1 r2 + r2^2) / 3, the first radius at the start.
    int frustum = 0;
    ASSERT_EQ(cone_to_ps_body(rotation(PSOL_CONE, a, b, 3.0, 1.0), &frustum), 0);
    EXPECT_EQ(face_count(frustum), 3);
    EXPECT_NEAR(body_volume_mm3(frustum), kAnalyticPi * 6.0 * (9.0 + 3.0 + 1.0) / 3.0, 1e-6);
    const std::vector<double> fbox = body_box_mm(frustum);
    EXPECT_NEAR(fbox[0], -3.0, 1e-6);
}

// A torus about its axis: 2 pi^2 R r^2, whatever its third value says (it has
// no hollow form).
TEST_F(AnalyticBodies, TorusIgnoresItsThirdValue) {
    const double c[3] = {0, 0, 0}, axis_point[3] = {0, 0, 7};
    int body = 0, other = 0;
    ASSERT_EQ(torus_to_ps_body(rotation(PSOL_TORUS, c, axis_point, 5.0, 1.0, 1.0), &body), 0) << progress_.written();
    ASSERT_EQ(torus_to_ps_body(rotation(PSOL_TORUS, c, axis_point, 5.0, 1.0, 0.5), &other), 0);
    EXPECT_EQ(face_count(body), 1);
    const double exact = 2.0 * kAnalyticPi * kAnalyticPi * 5.0 * 1.0;
    EXPECT_NEAR(body_volume_mm3(body), exact, 1e-6 * exact);
    EXPECT_NEAR(body_volume_mm3(other), exact, 1e-6 * exact);
    const std::vector<double> box = body_box_mm(body);
    EXPECT_NEAR(box[2], -1.0, 1e-6);
    EXPECT_NEAR(box[5], 1.0, 1e-6);
    EXPECT_NEAR(box[3], 6.0, 1e-6);
}

// Bad values the kernel refuses: each builder's own message, no body, and the
// next primitive still builds.
TEST_F(AnalyticBodies, KernelRefusalsGiveTheBuildersMessages) {
    const double a[3] = {0, 0, 0}, b[3] = {0, 0, 10};
    int body = 0;
    EXPECT_EQ(sphere_to_ps_body(rotation(PSOL_SPHERE, a, b, 0.0, 0.0), &body), -1);
    EXPECT_TRUE(logged("Error in sphere creation\n"));
    EXPECT_EQ(cylinder_to_ps_body(rotation(PSOL_CYLINDER, a, b, 0.0, 0.0), &body), -1);
    EXPECT_TRUE(logged("Error in cylinder creation\n"));
    EXPECT_EQ(cone_to_ps_body(rotation(PSOL_CONE, a, b, 0.0, 0.0), &body), -1);
    EXPECT_TRUE(logged("Error in cone creation\n"));
    EXPECT_EQ(torus_to_ps_body(rotation(PSOL_TORUS, a, b, 1.0, 2.0), &body), -1);   // tube through the axis
    EXPECT_TRUE(logged("Error in torus creation\n"));
    // An inner radius above the outer leaves nothing to keep.
    EXPECT_EQ(cylinder_to_ps_body(rotation(PSOL_CYLINDER, a, b, 3.0, 1.0), &body), -1);
    EXPECT_TRUE(logged("Error in subtraction for hollow cylinder\n")) << progress_.written();
    EXPECT_EQ(sphere_to_ps_body(rotation(PSOL_SPHERE, a, b, 3.0, 1.0), &body), -1);
    EXPECT_TRUE(logged("Error in subtraction for hollow sphere\n")) << progress_.written();
    // An inner radius that is not a number is no solid either: the inner
    // body is refused.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(cylinder_to_ps_body(rotation(PSOL_CYLINDER, a, b, nan, 1.0), &body), -1);
    EXPECT_TRUE(logged("Error in inner cylinder creation\n")) << progress_.written();
    EXPECT_EQ(sphere_to_ps_body(rotation(PSOL_SPHERE, a, b, nan, 1.0), &body), -1);
    EXPECT_TRUE(logged("Error in inner sphere creation\n")) << progress_.written();
    int good = 0;
    EXPECT_EQ(sphere_to_ps_body(rotation(PSOL_SPHERE, a, b, 0.0, 1.0), &good), 0);
    EXPECT_GT(good, 0);
}

// The kernel's subtraction failing, its results other than one body, and a
// record missing: each its own message.
TEST_F(AnalyticBodies, HollowingStepsReportTheirFailures) {
    const double a[3] = {0, 0, 0}, b[3] = {0, 0, 10};
    int body = 0;
    pk_layer_fail_call("SUBBYS", 900);
    EXPECT_EQ(sphere_to_ps_body(rotation(PSOL_SPHERE, a, b, 0.5, 1.0), &body), -1);
    EXPECT_TRUE(logged("Error in subtraction for hollow sphere\n"));
    pk_layer_fail_call("SUBBYS", 0);
    pk_layer_fail_call("GTTGLI", 900);
    EXPECT_EQ(cylinder_to_ps_body(rotation(PSOL_CYLINDER, a, b, 0.5, 1.0), &body), -1);
    EXPECT_TRUE(logged("Error in identification of hollow cylinder tag\n")) << progress_.written();
    pk_layer_fail_call("GTTGLI", 0);
    pk_layer_fail_call("IDCOEN", 900);
    EXPECT_EQ(cylinder_to_ps_body(rotation(PSOL_CYLINDER, a, b, 0.5, 1.0), &body), -1);
    EXPECT_TRUE(logged("Error in identification of hollow cylinder\n")) << progress_.written();
    pk_layer_fail_call("IDCOEN", 0);
    pk_layer_fail_call("DELENT", 900);
    EXPECT_EQ(sphere_to_ps_body(rotation(PSOL_SPHERE, a, b, 0.5, 1.0), &body), -1);
    EXPECT_TRUE(logged("Error in clean-up for hollow sphere\n")) << progress_.written();
    pk_layer_fail_call("DELENT", 0);

    psol* empty = create_psol(2600, PSOL_TORUS);
    const int32_t id = append_test_entity(&block_, GCO_PSOL, empty, 'n');
    EXPECT_EQ(torus_to_ps_body(block_.gco_data[id], &body), -1);
    EXPECT_TRUE(logged("Error in torus creation\n"));
}

}  // namespace
