// Swept primitive bodies: prisms and vases made by the two contour methods
// and by the converter, measured in Open CASCADE against their exact volumes
// and places (BRepCheck valid); the method each takes (method 2 first, method
// 1 for a face with a hole, the converter for a prism between planes); the
// end-pole fix; and the failures: a sweep that fails in a region leaves no
// body behind and fails the method, bad contours stop before the kernel.
#include "parasolid/ps_sweep_bodies.h"

#include <gtest/gtest.h>

#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/gco_types.h"
#include "gco/objects/contours.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_geometry_test_support.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_topology.h"
#include "support/sweep_primitive_models.h"
#include "support/test_constants.h"

namespace {

// A swept body in Open CASCADE: volume (mm^3), centre and box (mm), whether
// it is a valid solid.
struct SweptMeasure {
    double volume = 0.0;
    gp_Pnt centre;
    double zmin = 0.0, zmax = 0.0;
    int type = 0;
    bool valid = false;
};

SweptMeasure measure_swept(int body) {
    SweptMeasure m;
    int ifail = -1;
    ENBYTY(&body, &m.type, &ifail);
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    EXPECT_EQ(pk_layer::complete_body(body, &completed), KI_no_errors);
    if (!completed) return m;
    m.valid = BRepCheck_Analyzer(completed->shape).IsValid();
    GProp_GProps props;
    BRepGProp::VolumeProperties(completed->shape, props, 1e-12);
    m.volume = props.Mass();
    m.centre = props.CentreOfMass();
    Bnd_Box box;
    BRepBndLib::AddOptimal(completed->shape, box, false, false);
    double x0, y0, x1, y1;
    box.Get(x0, y0, m.zmin, x1, y1, m.zmax);
    return m;
}

void expect_solid_of(int body, double volume, const std::string& what) {
    const SweptMeasure m = measure_swept(body);
    EXPECT_EQ(m.type, KI_body_solid) << what;
    EXPECT_TRUE(m.valid) << what;
    EXPECT_NEAR(m.volume, volume, 1e-6 * volume) << what;
}

class SweepBodies : public PsGeometryTest {
protected:
    void SetUp() override {
        PsGeometryTest::SetUp();
        saved_write_status_ = write_status;
        saved_writeents_ = run_options.writeents;
        run_options.writeents = 1;
        ASSERT_EQ(define_ps_attributes(), 0);
    }
    void TearDown() override {
        write_status = saved_write_status_;
        run_options.writeents = saved_writeents_;
        PsGeometryTest::TearDown();
    }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }

    SweepModel model_;
    const double z_[3] = {0, 0, 1};
    const double origin_[3] = {0, 0, 0};

private:
    int32_t saved_write_status_ = 0;
    int32_t saved_writeents_ = 0;
};

}  // namespace

// ---- Prisms ------------------------------------------------------------------------

// A 10 x 10 square swept 5 along z: method 2 makes it, its volume exact.
TEST_F(SweepBodies, SquarePrismByScribing) {
    const int32_t prism = model_.prism({{model_.rectangle(0, 0, 10, 10)}}, kSweepPlaneXY, z_, 0, 5);
    std::vector<int> bodies;
    ASSERT_EQ(linear_sweep_to_ps_bodies(model_.slot(prism), model_.block(), &bodies), 0) << log();
    ASSERT_EQ(bodies.size(), 1u);
    expect_solid_of(bodies[0], 500.0, "square prism");
    EXPECT_TRUE(logged("Method 2 used to create PS swept solid")) << log();
    const SweptMeasure m = measure_swept(bodies[0]);
    EXPECT_NEAR(m.zmin, 0.0, 1e-9);
    EXPECT_NEAR(m.zmax, 5.0, 1e-9);
}

// Method 1 alone gives the same prism, and both give positive volumes for
// loops either way round and sweeps either way along the normal.
TEST_F(SweepBodies, BothMethodsGiveRightSideOutPrisms) {
    for (bool clockwise : {false, true}) {
        for (double length : {5.0, -5.0}) {
            const int32_t prism =
                model_.prism({{model_.rectangle(0, 0, 10, 10, 0.0, clockwise)}}, kSweepPlaneXY, z_, 0, length);
            for (int method : {1, 2}) {
                std::vector<int> bodies;
                const std::string what = "method " + std::to_string(method) + (clockwise ? " clockwise" : "") +
                                         " length " + std::to_string(length);
                ASSERT_EQ(sweep_contours_linear(model_.slot(prism), model_.block(), method, &bodies), 0)
                    << what << log();
                ASSERT_EQ(bodies.size(), 1u) << what;
                expect_solid_of(bodies[0], 500.0, what);
                EXPECT_NEAR(measure_swept(bodies[0]).centre.Z(), length / 2, 1e-9) << what;
            }
        }
    }
}

// A square with a square hole: method 2 cannot take two loops, method 1
// makes it.
TEST_F(SweepBodies, FaceWithAHoleIsMadeByMethodOne) {
    const int32_t prism = model_.prism({{model_.rectangle(0, 0, 10, 10), model_.rectangle(3, 3, 7, 7, 0.0, true)}},
                                       kSweepPlaneXY, z_, 0, 5);
    std::vector<int> bodies;
    ASSERT_EQ(linear_sweep_to_ps_bodies(model_.slot(prism), model_.block(), &bodies), 0) << log();
    ASSERT_EQ(bodies.size(), 1u);
    expect_solid_of(bodies[0], (100.0 - 16.0) * 5.0, "square with a hole");
    EXPECT_TRUE(logged("Method 1 used to create PS swept solid")) << log();
}

// A start distance of -5 moves the face 5 against the direction before the
// sweep to the end distance 3; a start distance of 0 sweeps from the plane.
TEST_F(SweepBodies, StartDistanceMovesTheFaceFirst) {
    struct Case {
        double start, end;
    };
    for (const Case c : {Case{-5.0, 3.0}, Case{0.0, 4.0}, Case{2.0, 6.0}}) {
        const int32_t prism = model_.prism({{model_.rectangle(0, 0, 10, 10)}}, kSweepPlaneXY, z_, c.start, c.end);
        std::vector<int> bodies;
        ASSERT_EQ(linear_sweep_to_ps_bodies(model_.slot(prism), model_.block(), &bodies), 0) << log();
        ASSERT_EQ(bodies.size(), 1u);
        const SweptMeasure m = measure_swept(bodies[0]);
        EXPECT_TRUE(m.valid);
        EXPECT_NEAR(m.volume, 100.0 * (c.end - c.start), 1e-9);
        EXPECT_NEAR(m.zmin, c.start, 1e-9) << c.start;
        EXPECT_NEAR(m.zmax, c.end, 1e-9) << c.start;
    }
}

// A prism between two planes goes straight to the converter, with no
// "Failure to create PS swept solid".
TEST_F(SweepBodies, PrismBetweenPlanesGoesToTheConverter) {
    const double plane1[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0}, plane2[9] = {0, 0, 4, 1, 0, 0, 0, 1, 0};
    const int32_t prism =
        model_.prism({{model_.rectangle(0, 0, 10, 10)}}, kSweepPlaneXY, z_, 0, 4, 2, plane1, plane2);
    std::vector<int> bodies;
    ASSERT_EQ(linear_sweep_to_ps_bodies(model_.slot(prism), model_.block(), &bodies), 0) << log();
    ASSERT_EQ(bodies.size(), 1u);
    expect_solid_of(bodies[0], 400.0, "prism between planes");
    EXPECT_FALSE(logged("Failure to create PS swept solid")) << log();
    EXPECT_FALSE(logged("Method 2 used")) << log();
    EXPECT_TRUE(logged("Linear sweep solid construction successful")) << log();
}

// Two regions through the converter: two bodies.
TEST_F(SweepBodies, TwoRegionsThroughTheConverterGiveTwoBodies) {
    const double plane1[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0}, plane2[9] = {0, 0, 2, 1, 0, 0, 0, 1, 0};
    const int32_t prism = model_.prism({{model_.rectangle(0, 0, 4, 4)}, {model_.rectangle(10, 0, 13, 4)}},
                                       kSweepPlaneXY, z_, 0, 2, 0, plane1, plane2);
    std::vector<int> bodies;
    ASSERT_EQ(linear_sweep_to_ps_bodies(model_.slot(prism), model_.block(), &bodies), 0) << log();
    ASSERT_EQ(bodies.size(), 2u);
    const double total = measure_swept(bodies[0]).volume + measure_swept(bodies[1]).volume;
    EXPECT_NEAR(total, 32.0 + 24.0, 1e-6);
}

// Two regions by the methods: one body each, in order.
TEST_F(SweepBodies, TwoRegionsByTheMethodsGiveTwoBodies) {
    const int32_t prism = model_.prism({{model_.rectangle(0, 0, 4, 4)}, {model_.rectangle(10, 0, 13, 4)}},
                                       kSweepPlaneXY, z_, 0, 2);
    std::vector<int> bodies;
    ASSERT_EQ(linear_sweep_to_ps_bodies(model_.slot(prism), model_.block(), &bodies), 0) << log();
    ASSERT_EQ(bodies.size(), 2u);
    expect_solid_of(bodies[0], 32.0, "first region");
    expect_solid_of(bodies[1], 24.0, "second region");
}

// A region whose sweep fails adds no body and fails the method: no unswept
// face is stored, the solids made for the regions before it are deleted.
TEST_F(SweepBodies, FailedSweepLeavesNoBodyAndFailsTheMethod) {
    const int32_t prism = model_.prism({{model_.rectangle(0, 0, 4, 4)}, {model_.rectangle(10, 0, 13, 4)}},
                                       kSweepPlaneXY, z_, 0, 2);
    const long before = pk_layer_live_entities();
    pk_layer_fail_call("SWEENT", KI_invalid_geometry);
    for (int method : {1, 2}) {
        std::vector<int> bodies = {77};
        EXPECT_EQ(sweep_contours_linear(model_.slot(prism), model_.block(), method, &bodies), KI_invalid_geometry);
        EXPECT_TRUE(bodies.empty()) << method;
        EXPECT_EQ(pk_layer_live_entities(), before) << method;
    }
    pk_layer_fail_call("SWEENT", 0);
    EXPECT_TRUE(logged("Error " + std::to_string(KI_invalid_geometry) + " in linear sweep of contour face")) << log();
}

// An earlier region that fails while the last succeeds still fails the
// method, the later region's solid deleted: the first region's square lies
// far outside the kernel's modelling space, so its curves cannot be made.
TEST_F(SweepBodies, EarlierRegionFailingFailsTheMethod) {
    const int32_t prism = model_.prism({{model_.rectangle(0, 0, 4, 4)}, {model_.rectangle(10, 0, 13, 4)}},
                                       kSweepPlaneXY, z_, 0, 2);
    const cont_dom* first = model_.prism_record(prism)->contour->sols[0]->doms[0];
    for (int k = 0; k < first->curve_count; ++k) {
        auto* line = static_cast<gco_string*>(model_.block()->gco_data[first->curves[k]].entity);
        for (int i = 0; i < 6; ++i) line->sections[0].points[i] *= 1.0e6;
    }
    const long before = pk_layer_live_entities();
    for (int method : {1, 2}) {
        std::vector<int> bodies;
        EXPECT_NE(sweep_contours_linear(model_.slot(prism), model_.block(), method, &bodies), 0) << method;
        EXPECT_TRUE(bodies.empty()) << method;
        EXPECT_EQ(pk_layer_live_entities(), before) << method;
    }
}

// A direction in the contour plane sweeps nothing: refused before the kernel
// by both methods.
TEST_F(SweepBodies, DirectionInTheContourPlaneIsRefused) {
    const double x[3] = {1, 0, 0};
    const int32_t prism = model_.prism({{model_.rectangle(0, 0, 10, 10)}}, kSweepPlaneXY, x, 0, 5);
    const long before = pk_layer_live_entities();
    for (int method : {1, 2}) {
        std::vector<int> bodies;
        EXPECT_EQ(sweep_contours_linear(model_.slot(prism), model_.block(), method, &bodies), -1);
        EXPECT_TRUE(bodies.empty());
    }
    EXPECT_TRUE(logged("Error - linear sweep direction lies in the contour plane")) << log();
    EXPECT_EQ(pk_layer_live_entities(), before);
}

// ---- Contour checks and the end-pole fix ----------------------------------------------

// Bad contours stop in the driver with "Error in contour curves for
// primitive" and their own message: nothing reaches the kernel.
TEST_F(SweepBodies, BadContoursStopBeforeTheKernel) {
    const double a[3] = {0, 0, 0}, b[3] = {10, 10, 0}, c[3] = {10, 0, 0}, d[3] = {0, 10, 0};
    const SweepLoop bow = {model_.line(a, b), model_.line(b, c), model_.line(c, d), model_.line(d, a)};
    const SweepLoop zero = {model_.line(a, c), model_.line(c, b), model_.line(b, b), model_.line(b, a)};
    const int32_t prism_id = model_.prism({{model_.rectangle(0, 0, 1, 1)}}, kSweepPlaneXY, z_, 0, 1);
    struct Case {
        const char* what;
        SweepLoop loop;
        const char* message;
    };
    const Case cases[] = {
        {"crossing", bow, "Error - contour self intersects"},
        {"zero length", zero, "Error - contour curve id"},
        {"out of range", {model_.line(a, c), 123456}, "Error - contour curve id 123456 is not a curve of the model"},
        {"not a curve", {model_.line(a, c), prism_id}, "is not a curve of the model"},
        {"negative", {-3}, "Error - contour curve id -3 is not a curve of the model"},
    };
    const long before = pk_layer_live_entities();
    for (const Case& k : cases) {
        const int32_t prism = model_.prism({{k.loop}}, kSweepPlaneXY, z_, 0, 5);
        std::vector<int> bodies;
        EXPECT_EQ(linear_sweep_to_ps_bodies(model_.slot(prism), model_.block(), &bodies), -1) << k.what;
        EXPECT_TRUE(bodies.empty()) << k.what;
        EXPECT_TRUE(logged(k.message)) << k.what << "\n" << log();
        EXPECT_TRUE(logged("Error in contour curves for primitive")) << k.what;
        EXPECT_EQ(pk_layer_live_entities(), before) << k.what;
    }
}

// A contour without regions, a region without loops, a loop without curves.
TEST_F(SweepBodies, EmptyContoursFail) {
    const long before = pk_layer_live_entities();
    const int32_t empty = model_.prism({}, kSweepPlaneXY, z_, 0, 5);
    std::vector<int> bodies;
    EXPECT_EQ(linear_sweep_to_ps_bodies(model_.slot(empty), model_.block(), &bodies), -1);
    const int32_t no_loops = model_.prism({{}}, kSweepPlaneXY, z_, 0, 5);
    EXPECT_EQ(linear_sweep_to_ps_bodies(model_.slot(no_loops), model_.block(), &bodies), -1);
    const int32_t no_curves = model_.vase({{{}}}, kSweepPlaneXZ, origin_, z_, 0, 1, 1);
    EXPECT_EQ(rotational_sweep_to_ps_bodies(model_.slot(no_curves), model_.block(), &bodies), -1);
    EXPECT_TRUE(bodies.empty());
    // A slot that holds no sweep.
    EXPECT_EQ(linear_sweep_to_ps_bodies(model_.slot(0), model_.block(), &bodies), -1);
    EXPECT_EQ(rotational_sweep_to_ps_bodies(model_.slot(no_loops), model_.block(), &bodies), -1);
    EXPECT_EQ(pk_layer_live_entities(), before);
}

// A pcurve whose first two poles coincide gets its second pole moved 100
// tolerances towards the third, or 10% of the way when the third is closer
// than 1000 tolerances; the last pole likewise; fewer than 3 poles fail.
TEST_F(SweepBodies, EndPoleFixMovesTheSecondPole) {
    const double d = 0.00001;
    const int32_t far = model_.pcurve(2, {0, 0, 0, 0, 0, 0, 10, 0, 0});
    const int32_t near = model_.pcurve(3, {0, 0, 0, 0, 0, 0, 0.005, 0, 0, 0.005, 0, 0});
    const int32_t two = model_.pcurve(1, {1, 1, 1, 1, 1, 1});
    const int32_t clean = model_.pcurve(2, {0, 0, 0, 5, 1, 0, 10, 0, 0});
    auto pole = [&](int32_t id, int k) {
        return static_cast<gco_pcurve*>(model_.block()->gco_data[id].entity)->points + 4 * k;
    };
    const int32_t ids[2] = {far, near};
    ASSERT_EQ(fix_contour_end_poles(2, ids, model_.block()), 0);
    // far: L = 10 > 1000 d: moved 100 d.
    EXPECT_NEAR(pole(far, 1)[0], 100 * d, 1e-15);
    EXPECT_DOUBLE_EQ(pole(far, 1)[3], 1.0);
    // near: L = 0.005 (500 d): 10% of the way; then the end, towards the
    // second pole where it now lies (L = 0.0045).
    EXPECT_NEAR(pole(near, 1)[0], 0.0005, 1e-15);
    EXPECT_NEAR(pole(near, 2)[0], 0.005 - 0.00045, 1e-15);
    const int32_t bad[1] = {two};
    EXPECT_EQ(fix_contour_end_poles(1, bad, model_.block()), -1);
    const int32_t good[1] = {clean};
    EXPECT_EQ(fix_contour_end_poles(1, good, model_.block()), 0);
    EXPECT_DOUBLE_EQ(pole(clean, 1)[0], 5.0);
    // A prism of such a curve fails with the driver's message.
    const double p[3] = {1, 1, 1}, q[3] = {1, 5, 1};
    const int32_t prism = model_.prism({{{two, model_.line(p, q)}}}, kSweepPlaneXY, z_, 0, 5);
    std::vector<int> bodies;
    EXPECT_EQ(linear_sweep_to_ps_bodies(model_.slot(prism), model_.block(), &bodies), -1);
    EXPECT_TRUE(logged("Error in contour curves for primitive")) << log();
}

// ---- Vases ----------------------------------------------------------------------------

// A closed rectangle beside the axis swung a full turn: method 2 keeps
// SWIENT's body, a ring of 2 pi x 3 x 6.
TEST_F(SweepBodies, ClosedProfileSwungAFullTurnKeepsSwientsBody) {
    const double xs[12] = {2, 0, 0, 4, 0, 0, 4, 0, 3, 2, 0, 3};
    const SweepLoop loop = model_.polygon(std::vector<double>(xs, xs + 12));
    const int32_t vase = model_.vase({{loop}}, kSweepPlaneXZ, origin_, z_, 0, 2 * kPi, 1);
    std::vector<int> bodies;
    ASSERT_EQ(rotational_sweep_to_ps_bodies(model_.slot(vase), model_.block(), &bodies), 0) << log();
    ASSERT_EQ(bodies.size(), 1u);
    expect_solid_of(bodies[0], 2 * kPi * 3.0 * 6.0, "ring");
    EXPECT_TRUE(logged("Method 2 used to create PS swept solid")) << log();
    // SWIENT's own body: no solid is made from faces for a closed profile.
    pk_layer_fail_call("CRSOFA", KI_invalid_geometry);
    std::vector<int> swung;
    EXPECT_EQ(swing_contours(model_.slot(vase), model_.block(), 2, &swung), 0) << log();
    pk_layer_fail_call("CRSOFA", 0);
    expect_solid_of(swung.at(0), 2 * kPi * 3.0 * 6.0, "ring without CRSOFA");
    // Method 1 alone gives the same.
    std::vector<int> by_topology;
    ASSERT_EQ(swing_contours(model_.slot(vase), model_.block(), 1, &by_topology), 0) << log();
    expect_solid_of(by_topology.at(0), 2 * kPi * 3.0 * 6.0, "ring by topology");
}

// An open half circle with its ends on the axis swung by more than 6.28318:
// method 2 swings the wire and makes the ball from its faces (CRSOFA).
TEST_F(SweepBodies, OpenProfileSwungAFullTurnBecomesACrsofaSolid) {
    const double x[3] = {0, 0, -1}, y[3] = {1, 0, 0};
    const int32_t arc = model_.arc(origin_, x, y, 10.0, 0.0, kPi);
    const int32_t vase = model_.vase({{{arc}}}, kSweepPlaneXZ, origin_, z_, 0, 2 * kPi, 0);
    std::vector<int> bodies;
    ASSERT_EQ(swing_contours(model_.slot(vase), model_.block(), 2, &bodies), 0) << log();
    ASSERT_EQ(bodies.size(), 1u);
    expect_solid_of(bodies[0], 4.0 / 3.0 * kPi * 1000.0, "ball");
    // The solid is CRSOFA's: without it method 2 makes none, and leaves
    // nothing behind.
    const long before = pk_layer_live_entities();
    pk_layer_fail_call("CRSOFA", KI_invalid_geometry);
    std::vector<int> without;
    EXPECT_EQ(swing_contours(model_.slot(vase), model_.block(), 2, &without), -1);
    pk_layer_fail_call("CRSOFA", 0);
    EXPECT_TRUE(without.empty());
    EXPECT_EQ(pk_layer_live_entities(), before);
    // Through the driver.
    std::vector<int> driven;
    ASSERT_EQ(rotational_sweep_to_ps_bodies(model_.slot(vase), model_.block(), &driven), 0) << log();
    ASSERT_EQ(driven.size(), 1u);
    expect_solid_of(driven[0], 4.0 / 3.0 * kPi * 1000.0, "ball by the driver");
    // Method 1 closes the profile along the axis and swings the half disc.
    std::vector<int> by_topology;
    ASSERT_EQ(swing_contours(model_.slot(vase), model_.block(), 1, &by_topology), 0) << log();
    expect_solid_of(by_topology.at(0), 4.0 / 3.0 * kPi * 1000.0, "ball by topology");
}

// An open line beside the axis swung a quarter turn from a start angle:
// closed to the axis, a quarter of a cylinder of radius 2 and height 3,
// turned first to the start angle; a start angle of 0.000005 turns nothing.
TEST_F(SweepBodies, OpenProfileSwungPartWayIsClosedToTheAxis) {
    const double p[3] = {2, 0, 0}, q[3] = {2, 0, 3};
    for (double start : {0.0, 0.000005, kPi / 2}) {
        const int32_t side = model_.line(p, q);
        const int32_t vase = model_.vase({{{side}}}, kSweepPlaneXZ, origin_, z_, start, start + kPi / 2, 0);
        for (int method : {1, 2}) {
            std::vector<int> bodies;
            ASSERT_EQ(swing_contours(model_.slot(vase), model_.block(), method, &bodies), 0) << method << log();
            ASSERT_EQ(bodies.size(), 1u);
            const SweptMeasure m = measure_swept(bodies[0]);
            EXPECT_TRUE(m.valid) << method;
            EXPECT_NEAR(m.volume, kPi * 4.0 * 3.0 / 4.0, 1e-6 * m.volume) << method;
            // The quarter's centre lies at the angle of the middle of the sweep.
            const double middle = std::atan2(m.centre.Y(), m.centre.X());
            const double turned = start > 0.00001 ? start : 0.0;
            EXPECT_NEAR(middle, turned + kPi / 4, 1e-9) << method << " start " << start;
        }
    }
}

// A failed rotation leaves no unswept body: the region and the method fail.
TEST_F(SweepBodies, FailedRotationLeavesNoBody) {
    const double xs[12] = {2, 0, 0, 4, 0, 0, 4, 0, 3, 2, 0, 3};
    const SweepLoop loop = model_.polygon(std::vector<double>(xs, xs + 12));
    const int32_t vase = model_.vase({{loop}}, kSweepPlaneXZ, origin_, z_, 0.5, 1.5, 1);
    const long before = pk_layer_live_entities();
    pk_layer_fail_call("APPTRA", KI_bad_position);
    for (int method : {1, 2}) {
        std::vector<int> bodies;
        EXPECT_EQ(swing_contours(model_.slot(vase), model_.block(), method, &bodies), KI_bad_position) << method;
        EXPECT_TRUE(bodies.empty());
        EXPECT_EQ(pk_layer_live_entities(), before) << method;
    }
    pk_layer_fail_call("APPTRA", 0);
}

// An open profile swung a full turn whose ends are off the axis makes no
// closed sheet: no solid, nothing left behind by method 2.
TEST_F(SweepBodies, OpenProfileOffTheAxisSwungAFullTurnFailsMethodTwo) {
    const double p[3] = {2, 0, 0}, q[3] = {2, 0, 3};
    const int32_t side = model_.line(p, q);
    const int32_t vase = model_.vase({{{side}}}, kSweepPlaneXZ, origin_, z_, 0, 2 * kPi, 0);
    const long before = pk_layer_live_entities();
    std::vector<int> bodies;
    EXPECT_NE(swing_contours(model_.slot(vase), model_.block(), 2, &bodies), 0);
    EXPECT_TRUE(bodies.empty());
    EXPECT_EQ(pk_layer_live_entities(), before);
    // Method 1 closes it and makes the cylinder.
    ASSERT_EQ(swing_contours(model_.slot(vase), model_.block(), 1, &bodies), 0) << log();
    expect_solid_of(bodies.at(0), kPi * 4.0 * 3.0, "cylinder");
}
