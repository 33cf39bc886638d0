// Offset primitives as kernel bodies: a flat patch and a cylindrical patch
// (tabulated cylinders of a line and of an arc) and a conical patch (a
// surface of revolution of a line) become swept bodies of the exact volume
// between their offsets, through a temporary sweep primitive; an inward
// offset past the arc's radius, and a base that is neither, go through the
// offset-solid converter; a face base whose body fails is tried once more at
// a looser tolerance; and refusals leave no body and nothing in the kernel.
#include "parasolid/ps_offset_bodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/generator.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "parasolid/ps_primitive_routes.h"
#include "primitives/primitive_kinds.h"
#include "support/kernel_primitive_bodies.h"
#include "support/test_constants.h"

namespace {

using primitive_kinds::ContourFrame;

constexpr double kOffsetMm3 = 1e9;

class OffsetBodies : public KernelPrimitiveTest {
protected:
    // The offset primitive of the base between d1 and d2.
    int32_t add_offset(int32_t base, double d1, double d2) {
        feature_info* info = create_feature_info(0);
        const int32_t id = model_.add_psol(PSOL_OFFSET, create_pofst(2600, info, base, d1, "d1", d2, "d2"));
        free_feature_info(&info);
        return id;
    }
    int32_t add_surface(gco_psurface* surface) {
        return append_test_entity(&model_.block, GCO_PSURFACE, surface);
    }
    // A plane face of 20 x 10 in the frame of size 10: its id.
    int32_t plane_face_20_by_10() {
        const ContourFrame f(10.0);
        const std::vector<ProjectionCorner> corners = {f.at(0, 0), f.at(20, 0), f.at(20, 10), f.at(0, 10)};
        return add_projection_polygon_face(&model_.block, corners, f.u, f.v, false).face;
    }
    void expect_solid_of_volume(int body, double volume, double relative = 1e-6) {
        ASSERT_GT(body, 0) << log();
        const KernelBodyFacts f = kernel_body_facts(body);
        EXPECT_EQ(f.type, 5601);
        EXPECT_EQ(f.faults, 0) << log();
        EXPECT_NEAR(f.volume * kOffsetMm3, volume, relative * volume);
    }
    int body_ = -1;
};

// A cone patch about the frame's normal through its origin: the line from
// radius r1 at height 0 to radius r2 at height h turned through theta as a
// rational quadratic in u (from the frame's u towards its v), linear in v.
gco_psurface* offset_cone_patch(const ContourFrame& f, double r1, double r2, double h, double theta) {
    const double c = std::cos(theta / 2);
    const double q[3][2] = {{1.0, 0.0}, {1.0, std::tan(theta / 2)}, {std::cos(theta), std::sin(theta)}};
    const double w[3] = {1.0, c, 1.0};
    std::vector<double> net;
    for (int row = 0; row < 2; ++row) {
        const double r = row == 0 ? r1 : r2, z = row == 0 ? 0.0 : h;
        for (int col = 0; col < 3; ++col) {
            const ProjectionCorner p = f.at(r * q[col][0], r * q[col][1], z);
            net.insert(net.end(), p.begin(), p.end());
            net.push_back(w[col]);
        }
    }
    const double uknots[4] = {0, 0, 1, 1}, vknots[2] = {0, 1}, origin[3] = {0, 0, 0};
    return create_psurface(802, 2, 1, 3, 2, net.data(), 0.0, uknots, vknots, origin, 0, 0, 1, 0, 0, 0, 0);
}

// ---- Swept forms ----------------------------------------------------------------

// A flat square patch: the tabulated cylinder of a line, swept as the
// rectangle between the offsets.
TEST_F(OffsetBodies, AFlatPatchBecomesALinearSweptBoxOfItsVolume) {
    const ContourFrame f(10.0);
    const int32_t id = add_offset(add_surface(primitive_kinds::flat_square_patch(f, 30.0)), -10.0, 20.0);
    ASSERT_EQ(offset_primitive_to_ps_body(slot_of(id), &model_.block, &body_), 0) << log();
    expect_solid_of_volume(body_, 30.0 * 30.0 * 30.0);
    EXPECT_TRUE(logged("Offset surface solid created as linear swept solid")) << log();
}

// The cylindrical patch (radius R over theta, length L): a prism of the
// annular sector between R + d1 and R + d2.
TEST_F(OffsetBodies, ACylindricalPatchBecomesAPrismOfItsAnnularSector) {
    const ContourFrame f(10.0);
    const double R = 20.0, theta = kPi / 3, L = 30.0, d1 = -5.0, d2 = 10.0;
    const int32_t id = add_offset(add_surface(primitive_kinds::cylinder_patch(f, R, theta, L)), d1, d2);
    ASSERT_EQ(offset_primitive_to_ps_body(slot_of(id), &model_.block, &body_), 0) << log();
    expect_solid_of_volume(body_, theta / 2 * ((R + d2) * (R + d2) - (R + d1) * (R + d1)) * L);
    EXPECT_TRUE(logged("Offset surface solid created as linear swept solid")) << log();
}

// The offsets given the other way round make the same body.
TEST_F(OffsetBodies, OffsetsInEitherOrderMakeTheSameSweptBody) {
    const ContourFrame f(10.0);
    const double R = 20.0, theta = kPi / 3, L = 30.0;
    const int32_t id = add_offset(add_surface(primitive_kinds::cylinder_patch(f, R, theta, L)), 10.0, -5.0);
    ASSERT_EQ(offset_primitive_to_ps_body(slot_of(id), &model_.block, &body_), 0) << log();
    expect_solid_of_volume(body_, theta / 2 * (30.0 * 30.0 - 15.0 * 15.0) * L);
}

// A cone patch is no tabulated cylinder: it is swung as the rectangle
// between the offsets of its line about its axis.
TEST_F(OffsetBodies, AConePatchBecomesARotationalSweptBody) {
    const ContourFrame f(10.0);
    const double r1 = 20.0, r2 = 30.0, h = 25.0, theta = kPi / 2, d1 = 0.0, d2 = 5.0;
    const int32_t id = add_offset(add_surface(offset_cone_patch(f, r1, r2, h, theta)), d1, d2);
    ASSERT_EQ(offset_primitive_to_ps_body(slot_of(id), &model_.block, &body_), 0) << log();
    // Pappus: the section (slant length x thickness) times the path of its
    // centroid, at the mean radius moved half the thickness along the normal.
    const double slant = std::hypot(h, r2 - r1);
    const double outward = h / slant;   // radial part of the unit normal away from the axis
    const double centroid = 0.5 * (r1 + r2) + 0.5 * (d1 + d2) * outward;
    expect_solid_of_volume(body_, slant * (d2 - d1) * centroid * theta);
    EXPECT_TRUE(logged("Offset surface solid created as rotational swept solid")) << log();
}

// An inward offset past the arc's radius leaves no annulus: the swept form
// fails without a message of its own and the converter has its say.
TEST_F(OffsetBodies, AnInwardOffsetPastTheArcsRadiusLeavesTheSweptForm) {
    const ContourFrame f(10.0);
    const int32_t id = add_offset(add_surface(primitive_kinds::cylinder_patch(f, 20.0, kPi / 3, 30.0)), -25.0, 5.0);
    int swept = -1;
    EXPECT_NE(offset_as_swept_body(slot_of(id), &model_.block, &swept), 0);
    EXPECT_EQ(swept, 0);
    // (The patch is also a surface of revolution of a straight line, whose
    // rectangle between the offsets crosses the axis: that sweep fails too.)
    const int status = offset_primitive_to_ps_body(slot_of(id), &model_.block, &body_);
    EXPECT_FALSE(logged("Offset surface solid created as")) << log();
    EXPECT_EQ(status == 0, body_ > 0);
}

// ---- The converter --------------------------------------------------------------

// A bicubic patch curved both ways is neither a tabulated cylinder nor a
// surface of revolution: the converter's shell.
TEST_F(OffsetBodies, ADoublyCurvedPatchGoesThroughTheConverter) {
    const ContourFrame f(10.0);
    double net[4 * 4 * 4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const double x = 10.0 * c, y = 10.0 * r;
            const ProjectionCorner p = f.at(x, y, 0.002 * (x - 15) * (x - 15) + 0.004 * (y - 15) * (y - 15));
            double* pole = &net[4 * (4 * r + c)];
            for (int i = 0; i < 3; ++i) pole[i] = p[i];
            pole[3] = 1.0;
        }
    const int32_t id = add_offset(add_surface(create_psurface(801, 3, 3, 4, 4, net, 0.0)), 0.0, 4.0);
    int swept = -1;
    EXPECT_NE(offset_as_swept_body(slot_of(id), &model_.block, &swept), 0);
    ASSERT_EQ(offset_primitive_to_ps_body(slot_of(id), &model_.block, &body_), 0) << log();
    ASSERT_GT(body_, 0);
    const KernelBodyFacts facts = kernel_body_facts(body_);
    EXPECT_EQ(facts.type, 5601);
    // About the patch's area (a little over 30 x 30) times 4, less where
    // the normals converge.
    EXPECT_GT(facts.volume * kOffsetMm3, 30.0 * 30.0 * 4.0 * 0.95);
    EXPECT_LT(facts.volume * kOffsetMm3, 30.0 * 30.0 * 4.0 * 1.2);
    EXPECT_FALSE(logged("Offset surface solid created as"));
}

// A plane face as the base: no swept form; the converter's box.
TEST_F(OffsetBodies, APlaneFaceBaseGoesThroughTheConverter) {
    const int32_t id = add_offset(plane_face_20_by_10(), 1.0, 4.0);
    int swept = -1;
    EXPECT_NE(offset_as_swept_body(slot_of(id), &model_.block, &swept), 0);
    ASSERT_EQ(offset_primitive_to_ps_body(slot_of(id), &model_.block, &body_), 0) << log();
    expect_solid_of_volume(body_, 20.0 * 10.0 * 3.0);
    EXPECT_FALSE(logged("retry with relaxed tolerance"));
}

// A face base whose body fails is tried once more, after the retry
// message, and then fails with the kernel's status.
TEST_F(OffsetBodies, AFaceBaseWhoseBodyFailsIsRetriedOnceAtALooserTolerance) {
    const int32_t id = add_offset(plane_face_20_by_10(), 1.0, 4.0);
    pk_layer_fail_call("CRTOBY", KI_invalid_geometry);
    const long before = pk_layer_live_entities();
    EXPECT_NE(offset_primitive_to_ps_body(slot_of(id), &model_.block, &body_), 0);
    pk_layer_fail_call("CRTOBY", 0);
    EXPECT_EQ(body_, 0);
    EXPECT_EQ(times_logged("Offset face solid creation - retry with relaxed tolerance"), 1) << log();
    EXPECT_EQ(pk_layer_live_entities(), before);
}

// A psurface base whose body fails is not retried.
TEST_F(OffsetBodies, APsurfaceBaseWhoseBodyFailsIsNotRetried) {
    const ContourFrame f(10.0);
    const int32_t id = add_offset(add_surface(primitive_kinds::flat_square_patch(f, 30.0)), 0.0, 5.0);
    pk_layer_fail_call("CRTOBY", KI_invalid_geometry);
    pk_layer_fail_call("SWEENT", KI_invalid_geometry);
    EXPECT_NE(offset_primitive_to_ps_body(slot_of(id), &model_.block, &body_), 0);
    pk_layer_fail_call("CRTOBY", 0);
    pk_layer_fail_call("SWEENT", 0);
    EXPECT_EQ(body_, 0);
    EXPECT_FALSE(logged("retry with relaxed tolerance"));
}

// ---- Refusals -------------------------------------------------------------------

TEST_F(OffsetBodies, ABaseOutsideTheModelOrOfAnotherKindGivesNoBody) {
    const int32_t outside = add_offset(model_.block.num_ents + 7, 0.0, 1.0);
    EXPECT_EQ(offset_primitive_to_ps_body(slot_of(outside), &model_.block, &body_), -1);
    EXPECT_TRUE(logged("Error - offset primitive names entity " + std::to_string(model_.block.num_ents + 6) +
                       " outside the model"))
        << log();
    const double o[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    const int32_t plane = append_test_entity(&model_.block, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 0.0, o, u, v));
    const int32_t other = add_offset(plane, 0.0, 1.0);
    EXPECT_NE(offset_primitive_to_ps_body(slot_of(other), &model_.block, &body_), 0);
    EXPECT_TRUE(logged("Error - cannot create offset solid from type 22")) << log();
    EXPECT_EQ(body_, 0);
}

TEST_F(OffsetBodies, TheSweptFormsRefuseWhatTheyCannotSweep) {
    const ContourFrame f(10.0);
    const int32_t id = add_offset(add_surface(primitive_kinds::flat_square_patch(f, 30.0)), 0.0, 5.0);
    EXPECT_NE(offset_as_linear_sweep(slot_of(id), &model_.block, nullptr, 1, &body_), 0);
    EXPECT_NE(offset_as_rotational_sweep(slot_of(id), &model_.block, nullptr, 1, &body_), 0);
    // A tabulated cylinder of an ellipse: no arc radii to offset.
    gco_tcylinder* tcylinder = create_tcylinder(-1);
    ASSERT_NE(tcylinder, nullptr);
    ASSERT_EQ(tcylinder->generator->kind, GCO_CONIC);
    static_cast<gco_conic*>(tcylinder->generator->object)->type = 'e';
    EXPECT_NE(offset_as_linear_sweep(slot_of(id), &model_.block, tcylinder, 1, &body_), 0);
    free_tcylinder(&tcylinder);
    EXPECT_EQ(body_, 0);
}

// The tabulated cylinder of a quarter arc of radius 10 about the z axis
// (the default directrix: (0,0,0) to (0,0,1)), its plane turned by tilt
// about x.
gco_tcylinder* offset_quarter_arc_tcylinder(double tilt) {
    gco_tcylinder* tcylinder = create_tcylinder(-1);
    if (!tcylinder || !tcylinder->generator) return tcylinder;
    const double c = std::cos(tilt), s = std::sin(tilt);
    const double centre[3] = {0, 0, 0}, orient[9] = {1, 0, 0, 0, c, -s, 0, s, c};
    auto* old = static_cast<gco_conic*>(tcylinder->generator->object);
    free_conic(&old);
    tcylinder->generator->object = create_conic(200, centre, 10.0, 0.0, kPi / 2, orient);
    return tcylinder;
}

// An arc out of square with the sweep, or an inward offset reaching or
// passing its radius, fails before any sweep is tried and leaves nothing in the kernel; an arc
// square to it with offsets inside the radius is swept as the prism of its
// annular sector (here 1 long).
TEST_F(OffsetBodies, ALinearSweepNeedsAnArcSquareToItAndOffsetsInsideItsRadius) {
    const ContourFrame f(10.0);
    const int32_t base = add_surface(primitive_kinds::flat_square_patch(f, 30.0));
    const long before = pk_layer_live_entities();
    struct Case {
        double tilt, d1, d2;
        bool swept;
    };
    for (const Case& c : {Case{0.02, -2.0, 3.0, false}, Case{0.0, -12.0, 2.0, false}, Case{0.0, -10.0, 2.0, false},
                          Case{0.0, -2.0, 3.0, true}}) {
        SCOPED_TRACE(std::to_string(c.tilt) + " " + std::to_string(c.d1));
        gco_tcylinder* tcylinder = offset_quarter_arc_tcylinder(c.tilt);
        ASSERT_NE(tcylinder, nullptr);
        const int32_t id = add_offset(base, c.d1, c.d2);
        progress_.close();
        ASSERT_TRUE(progress_.open("ps_route_"));
        body_ = -1;
        const int status = offset_as_linear_sweep(slot_of(id), &model_.block, tcylinder, 1, &body_);
        free_tcylinder(&tcylinder);
        if (!c.swept) {
            EXPECT_NE(status, 0);
            EXPECT_FALSE(logged("PS swept solid")) << log();
            EXPECT_EQ(body_, 0);
            EXPECT_EQ(pk_layer_live_entities(), before);
        } else {
            ASSERT_EQ(status, 0) << log();
            expect_solid_of_volume(body_, kPi / 4 * (13.0 * 13.0 - 8.0 * 8.0));
        }
    }
}

// A straight generator of a surface of revolution must lie in a plane with
// the axis: a skew line fails before any sweep; a line in the plane of the
// axis sweeps a ring of its rectangle about the axis.
TEST_F(OffsetBodies, ARotationalSweepNeedsALineInAPlaneWithTheAxis) {
    const ContourFrame f(10.0);
    const int32_t base = add_surface(primitive_kinds::flat_square_patch(f, 30.0));
    const long before = pk_layer_live_entities();
    for (double z : {1.0, 0.0}) {
        SCOPED_TRACE(z);
        // The default axis (0,0,0) to (0,1,0); the line from (10,0,0) to
        // (10,20,0), or the skew line from (10,0,1) to (12,20,1).
        gco_srevolution* revolution = create_srevolution(-1);
        ASSERT_NE(revolution, nullptr);
        auto* line = static_cast<gco_string*>(revolution->generator->object);
        const double points[6] = {10, 0, z, z != 0.0 ? 12.0 : 10.0, 20, z};
        for (int i = 0; i < 6; ++i) line->sections[0].points[i] = points[i];
        const int32_t id = add_offset(base, 0.0, 2.0);
        progress_.close();
        ASSERT_TRUE(progress_.open("ps_route_"));
        body_ = -1;
        const int status = offset_as_rotational_sweep(slot_of(id), &model_.block, revolution, 1, &body_);
        free_srevolution(&revolution);
        if (z != 0.0) {
            EXPECT_NE(status, 0);
            EXPECT_FALSE(logged("PS swept solid")) << log();
            EXPECT_EQ(body_, 0);
            EXPECT_EQ(pk_layer_live_entities(), before);
        } else {
            ASSERT_EQ(status, 0) << log();
            // A full turn of the 20 x 2 rectangle between radii 10 and 12 (on
            // whichever side the surface's normal gives).
            const KernelBodyFacts facts = kernel_body_facts(body_);
            const double inner = kPi * (12.0 * 12.0 - 10.0 * 10.0) * 20.0;
            const double outer = kPi * (10.0 * 10.0 - 8.0 * 8.0) * 20.0;
            const double v = facts.volume * kOffsetMm3;
            EXPECT_TRUE(std::fabs(v - inner) < 1e-6 * inner || std::fabs(v - outer) < 1e-6 * outer) << v;
        }
    }
}

TEST_F(OffsetBodies, NonFiniteOffsetsLeaveTheSweptForm) {
    const ContourFrame f(10.0);
    const int32_t id = add_offset(add_surface(primitive_kinds::flat_square_patch(f, 30.0)), 0.0, NAN);
    const long before = pk_layer_live_entities();
    EXPECT_NE(offset_as_swept_body(slot_of(id), &model_.block, &body_), 0);
    EXPECT_EQ(body_, 0);
    EXPECT_EQ(pk_layer_live_entities(), before);
}

}  // namespace
