// Point inversion onto surface entities through the dispatcher.
#include "geometry/surface_inversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "gco/gco_test_support.h"
#include "geometry/curve_inversion_support.h"
#include "geometry/surface_eval.h"
#include "geometry/rsurface_inversion.h"
#include "geometry/surface_newton.h"
#include "geometry/surface_test_support.h"
#include "math/vector_math.h"

using namespace surftest;

namespace {

// Both vectors have unit length (0.1296 + 0.2304 + 0.64 = 1 and 0.64 + 0.36 = 1) and are
// perpendicular (0.288 - 0.288 = 0), so they form a valid frame. The axis leans against all three
// coordinate axes, so a mix-up of components shows in the result.
const double kAxis[3] = {0.36, 0.48, 0.8};
const double kRef[3] = {0.8, -0.6, 0.0};
const double kInversionCentre[3] = {1, -2, 0.5};

// One row of the random-point test: a surface, the parameter box where the true feet are taken,
// and how far from the surface the test points may lie.
struct PropertyCase {
    const char* name;
    // Returns the type code together with the untyped object. The two must agree, since the code
    // is what tells later calls how to read the pointer. Nothing is built until the row is run.
    std::function<std::pair<int, void*>()> make;
    double u0, u1, v0, v1;   // sampling box of the feet
    // Must stay below the radius of curvature, or the nearest point may jump to another part of
    // the surface. The cylinder of radius 2 uses 1, and the torus with a tube of radius 1 uses
    // 0.5.
    double h;                // largest offset along the normal
};

// The boxes avoid places where a normal or an angle is ambiguous. The sphere stops at u = 1.5,
// short of the pole at pi/2 = 1.5708, where d/dv vanishes. Angular ranges stop just short of a
// full turn: 0 to 6.28 for the cylinder, -3.1 to 3.1 for the cone, matching the ranges in which
// their inversions report angles.
std::vector<PropertyCase> property_cases() {
    return {
        {"psurface bicubic", [] { return std::make_pair(GCO_PSURFACE, static_cast<void*>(random_psurface(3, 3, 8, 7, false, 11, 0, 3, 0, 2))); }, 0, 3, 0, 2, 0.2},
        {"psurface rational", [] { return std::make_pair(GCO_PSURFACE, static_cast<void*>(random_psurface(3, 2, 6, 5, true, 12, 0, 1, 0, 2))); }, 0, 1, 0, 2, 0.2},
        {"psurface bilinear", [] { return std::make_pair(GCO_PSURFACE, static_cast<void*>(random_psurface(1, 1, 5, 4, false, 13, 0, 4, 0, 3))); }, 0, 4, 0, 3, 0.05},
        {"tcylinder pcurve", [] { return std::make_pair(GCO_TCYLINDER, static_cast<void*>(tcylinder_with(generator_taking(GCO_PCURVE, cubic_pcurve({0, 0, 0, 1, 1, 2, 0, 1, 2, 1, 0.5, 1, 3, 0, 1, 1}, 0, 2)), 0, 1, {0, 0, 0, 0.2, 0.3, 3}))); }, 0, 2, 0, 1, 0.1},
        {"tcylinder arc", [] { return std::make_pair(GCO_TCYLINDER, static_cast<void*>(tcylinder_with(arc_generator(0.3, 2.5), -1, 2))); }, 0.3, 2.5, -1, 2, 0.5},
        {"srevolution arc", [] { return std::make_pair(GCO_SREVOLUTION, static_cast<void*>(srevolution_with(generator_taking(GCO_CONIC, arc(5, 0, 0, 1.5, -2, 2)), {0, 0, 0, 0, 0, 1}))); }, -2, 2, 0, 6.28, 0.5},
        {"srevolution pcurve", [] { return std::make_pair(GCO_SREVOLUTION, static_cast<void*>(srevolution_with(generator_taking(GCO_PCURVE, cubic_pcurve({2, 0, 0, 1, 3, 0, 1, 1, 2.5, 0, 2, 1, 3, 0, 3, 1}, 0, 1)), {0, 0, 0, 0, 0, 1}))); }, 0, 1, 0, 6.28, 0.3},
        {"srevolution string", [] { return std::make_pair(GCO_SREVOLUTION, static_cast<void*>(srevolution_with(string_generator({2, 0, 0, 3, 0, 2}), {0, 0, 0, 0, 0, 1}))); }, 0, 1, 0, 6.28, 0.3},
        {"rsurface pcurves", [] { return std::make_pair(GCO_RSURFACE, static_cast<void*>(rsurface_with(0, generator_taking(GCO_PCURVE, cubic_pcurve({0, 0, 0, 1, 1, 0, 1, 1, 2, 0, -1, 1, 3, 0, 0, 1})), generator_taking(GCO_PCURVE, cubic_pcurve({0, 2, 0, 1, 1, 2, 0.5, 1, 2, 2, 0, 1, 3, 2, 1, 1}))))); }, 0, 1, 0, 1, 0.1},
        {"rsurface arc string jdir", [] { return std::make_pair(GCO_RSURFACE, static_cast<void*>(rsurface_with(1, arc_generator(0, 1.5), string_generator({1, 2, 5, 3, 4, 5})))); }, 0, 1, 0, 1, 0.1},
        {"plane", [] { const double o[3] = {1, 2, 3}, u[3] = {1, 0, 0}, v[3] = {0, 0.6, 0.8}; return std::make_pair(GCO_PLANE, static_cast<void*>(create_plane(2500, 0.0, -0.8, 0.6, 0.0, o, u, v))); }, -5, 5, -5, 5, 3},
        {"cylinder", [] { return std::make_pair(GCO_CYLINDER, static_cast<void*>(create_cylinder(3000, 2.0, kInversionCentre, kRef, kAxis))); }, -3, 3, 0, 6.28, 1},
        {"cone", [] { return std::make_pair(GCO_CONE, static_cast<void*>(create_cone(3100, 2.0, 0.4, kInversionCentre, kRef, kAxis))); }, -2, 3, -3.1, 3.1, 0.5},
        {"sphere", [] { return std::make_pair(GCO_SPHERE, static_cast<void*>(create_sphere(3200, 3.0, kInversionCentre, kRef, kAxis))); }, -1.5, 1.5, -3.1, 3.1, 1},
        {"torus", [] { return std::make_pair(GCO_TORUS, static_cast<void*>(create_torus(3300, 4.0, 1.0, kInversionCentre, kRef, kAxis))); }, -3.1, 3.1, -3.1, 3.1, 0.5},
    };
}

}  // namespace

// Wraps each surface as a pair of functions, one evaluating and one inverting, and lets
// check_offset_feet compare them. A new surface type needs just a row in property_cases, unless
// its inversion uses a parametrisation that differs from the common evaluator's.
TEST(SurfaceInversion, FeetOfRandomPointsNearEverySurfaceType) {
    for (const PropertyCase& c : property_cases()) {
        SCOPED_TRACE(c.name);
        auto made = c.make();
        // Shared ownership, because both lambdas below capture the slot and std::function copies
        // what it holds. The entity lives as long as the last of those copies.
        auto slot = std::make_shared<OneSlot>(made.first, made.second);
        // The ruled surface's inversion gives d/du by the relative parameter.
        const bool ruled = made.first == GCO_RSURFACE;
        OffsetFeet feet{[slot, ruled](const double* uv, double* rec) {
                            // The evaluator must use the same u as the inversion. Rescaling u
                            // leaves the point alone but scales d/du, so entries 3 to 5 of the
                            // record would disagree although the foot is right.
                            if (ruled) return eval_rsurface_uv_derivs(uv, static_cast<gco_rsurface*>(slot->slots()->entity), rec);
                            return eval_gco_surface_derivs(slot->slots(), 0, 1, uv, rec);
                        },
                        [slot](const double* P, double* uv, double* rec) {
                            // The dispatcher takes the record before uv, the reverse of the
                            // lambda's own parameter order.
                            return project_point_to_gco_surface(P, slot->slots(), 0, 1e-8, 0, 1, rec, uv);
                        },
                        c.u0, c.u1, c.v0, c.v1, c.h};
        // Angles come back in each surface's own range: the foot is checked,
        // not the parameters.
        feet.same_foot = false;
        check_offset_feet(feet, 100);
    }
}

// ---- Closed forms --------------------------------------------------------------------------------

namespace {

// An axis-aligned frame at the origin, so that the expected angles and heights can be read
// straight off the coordinates of P.
const double kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1}, kO[3] = {0, 0, 0};

// Inverts P through the dispatcher onto a one-slot entity; uv and the record out.
int invert(int type, void* object, const double P[3], double uv[2], double rec[9]) {
    OneSlot slot(type, object);
    return project_point_to_gco_surface(P, slot.slots(), 0, 1e-9, 0, 1, rec, uv);
}

}  // namespace

TEST(SurfaceInversion, ClosedFormAngles) {
    struct Case {
        const char* name;
        int type;
        std::function<void*()> make;
        double P[3];
        // Expected parameters. On the cylinder and the cone u runs along the axis and v is the
        // angle; on the sphere u is the latitude; on the torus u goes round the tube and v round
        // the ring.
        double u, v;
    };
    // The rows pin down the angle conventions. A point on the axis has no direction and gets v =
    // 0, and so does the cone point about 1.4e-7 away, where a plain arctangent would give -pi/4.
    // The cylinder reports angles from 0 up to 2 pi, so -pi/2 becomes 1.5 pi, while the cone keeps
    // -pi/2. An angle of -1e-12 snaps to 0 instead of wrapping to almost 2 pi, but -1e-9 does
    // wrap.
    const std::vector<Case> cases = {
        {"cylinder, on the axis", GCO_CYLINDER, [] { return static_cast<void*>(create_cylinder(3000, 2.0, kO, kX, kZ)); },
         {0, 0, 1.5}, 1.5, 0.0},
        {"cylinder, 1e-12 below the x axis", GCO_CYLINDER,
         [] { return static_cast<void*>(create_cylinder(3000, 2.0, kO, kX, kZ)); }, {1, -1e-12, 0}, 0.0, 0.0},
        {"cylinder, 1e-9 below the x axis", GCO_CYLINDER,
         [] { return static_cast<void*>(create_cylinder(3000, 2.0, kO, kX, kZ)); }, {1, -1e-9, 0}, 0.0,
         2 * kPi - 1e-9},
        {"cylinder at -pi/2", GCO_CYLINDER, [] { return static_cast<void*>(create_cylinder(3000, 2.0, kO, kX, kZ)); },
         {0, -3, 0}, 0.0, 1.5 * kPi},
        {"cone at -pi/2", GCO_CONE, [] { return static_cast<void*>(create_cone(3100, 2.0, 0.0, kO, kX, kZ)); },
         {0, -3, 0.5}, 0.5, -0.5 * kPi},
        {"cone, 1e-7 from the axis", GCO_CONE, [] { return static_cast<void*>(create_cone(3100, 2.0, 0.0, kO, kX, kZ)); },
         {1e-7, -1e-7, 0.5}, 0.5, 0.0},
        {"sphere, on the axis above the centre", GCO_SPHERE,
         [] { return static_cast<void*>(create_sphere(3200, 3.0, kO, kX, kZ)); }, {0, 0, 5}, 0.5 * kPi, 0.0},
        {"torus, at its centre", GCO_TORUS, [] { return static_cast<void*>(create_torus(3300, 10.0, 2.0, kO, kX, kZ)); },
         {0, 0, 0}, kPi, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The -99 lies far from every expected value, so a parameter that was never written cannot
        // pass by chance.
        double uv[2] = {-99, -99}, rec[9];
        ASSERT_EQ(invert(c.type, c.make(), c.P, uv, rec), 0);
        EXPECT_NEAR(uv[0], c.u, 1e-12);
        // Near 2 pi neighbouring doubles are about 8.9e-16 apart, so this bound allows one
        // rounding step there. It is tight enough to tell 0 from the unsnapped -1e-12.
        EXPECT_NEAR(uv[1], c.v, 1e-15);
    }
    // The torus foot from its centre lies on the inner equator.
    double uv[2], rec[9];
    const double centre[3] = {0, 0, 0};
    ASSERT_EQ(invert(GCO_TORUS, create_torus(3300, 10.0, 2.0, kO, kX, kZ), centre, uv, rec), 0);
    // Ring radius 10 less tube radius 2 gives 8.
    EXPECT_NEAR(std::sqrt(squared_distance(rec, centre)), 8.0, 1e-12);
}

TEST(SurfaceInversion, NegativeTorusRadiiDescribeTheSameTorus) {
    gco_torus* t = create_torus(3300, 10.0, 2.0, kO, kX, kZ);
    const double P[3] = {7.0, 3.0, 1.5};
    double uv[2], rec[9];
    ASSERT_EQ(project_point_to_torus(P, t, rec, uv), 0);
    struct Case {
        const char* name;
        double R, r;
    };
    for (const Case& c : {Case{"negative minor radius", 10.0, -2.0}, Case{"negative major radius", -10.0, 2.0},
                          Case{"both negative", -10.0, -2.0}, Case{"tube wider than the ring", 1.0, -2.0}}) {
        SCOPED_TRACE(c.name);
        t->major_radius = c.R;
        t->minor_radius = c.r;
        double uv2[2], rec2[9];
        ASSERT_EQ(project_point_to_torus(P, t, rec2, uv2), 0);
        // Negating the minor radius alone is undone by a half turn round the tube, and v stays
        // put. With a negative major radius v changes as well, so the angles are not compared
        // there.
        if (c.R == 10.0) {
            EXPECT_NEAR(uv2[0], uv[0] + kPi, 1e-12) << "the tube angle turns by pi";
            EXPECT_NEAR(uv2[1], uv[1], 1e-12);
        }
        // Leaves out the last case: its ring radius is 1, which is a different torus with a
        // different foot. That case is covered by the record check below.
        if (std::fabs(c.R) == 10.0) {
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(rec2[k], rec[k], 1e-12) << "the same foot";
        }
        // The record is the surface at the angles found.
        OneSlot check(GCO_TORUS, copy_torus(&t));
        double at[9];
        ASSERT_EQ(eval_gco_surface_derivs(check.slots(), 0, 1, uv2, at), 0);
        for (int k = 0; k < 9; ++k) EXPECT_NEAR(rec2[k], at[k], 1e-12);
    }
    free_torus(&t);
}

TEST(SurfaceInversion, PlaneDirectionsAreTakenAsStored) {
    const double org[3] = {1, 2, 3}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    gco_plane* plane = create_plane(2500, 0.0, 0.0, 1.0, 3.0, org, u, v);
    // P - org is (3, 3, 4). The stored vector is used without normalising, so u = 3 * 2 = 6 and
    // the point is 1 + 6 * 2 = 13 in x. A true projection would have u = 1.5 and x = 4. Changing
    // this treatment would change the results for planes stored with such vectors.
    plane->uvec[0] = 2.0;   // length 2, still perpendicular to vvec
    const double P[3] = {4, 5, 7};
    double uv[2], rec[9];
    ASSERT_EQ(project_point_to_plane(P, plane, rec, uv), 0);
    EXPECT_DOUBLE_EQ(uv[0], 6.0);   // twice the signed distance along u
    EXPECT_DOUBLE_EQ(uv[1], 3.0);
    EXPECT_DOUBLE_EQ(rec[0], 13.0);   // org + u uvec: off the true projection
    EXPECT_DOUBLE_EQ(rec[1], 5.0);
    EXPECT_DOUBLE_EQ(rec[2], 3.0);
    free_plain_object(reinterpret_cast<void**>(&plane));
}

TEST(SurfaceInversion, UnsupportedTypeIsReportedWithoutFallback) {
    gco_data slot{};
    entity_header* header = create_entity_header(601, 11);
    int dummy = 0;
    slot.header = header;
    // A non-null entity keeps this case apart from the empty slot below, so that the type code is
    // what gets rejected.
    slot.entity = &dummy;
    const double P[3] = {1, 2, 3};
    double uv[2] = {0.25, 0.75}, rec[9];
    ProgressCapture capture;
    EXPECT_EQ(project_point_to_gco_surface(P, &slot, 0, 1e-6, 1, 0, rec, uv), -1);
    EXPECT_EQ(capture.text(), "Unsupported surface for normal evaluation type 11\n");
    // Exact comparison: on this failure the caller's uv must be left as it was.
    EXPECT_EQ(uv[0], 0.25);
    EXPECT_EQ(uv[1], 0.75);
    free_entity_header(&header);
    // An empty slot or a point that is not a number fails quietly.
    gco_data empty{};
    EXPECT_EQ(project_point_to_gco_surface(P, &empty, 0, 1e-6, 0, 0, rec, uv), -1);
    OneSlot sphere(GCO_SPHERE, create_sphere(3200, 3.0, kO, kX, kZ));
    // The slot holds a valid sphere, so the failure can come from the point alone. One bad
    // coordinate is enough.
    const double nan_point[3] = {std::nan(""), 0, 0};
    EXPECT_EQ(project_point_to_gco_surface(nan_point, sphere.slots(), 0, 1e-6, 0, 0, rec, uv), -1);
    // The captured text is still the single line from the first call, which shows that the two
    // later failures printed nothing.
    EXPECT_EQ(capture.text(), "Unsupported surface for normal evaluation type 11\n");
}

TEST(SurfaceInversion, DegenerateQuadricFrameFailsThroughTheFallback) {
    // The reference axis along the axis: no frame, and no iso curves either.
    gco_cylinder* c = create_cylinder(3000, 2.0, kO, kX, kZ);
    // Turns the reference axis from x to z, which is the cylinder's own axis. Their cross product
    // is then zero and no second direction can be formed.
    c->reference_axis[0] = 0.0;
    c->reference_axis[2] = 1.0;
    const double P[3] = {3, 0, 1};
    double uv[2] = {0, 0}, rec[9];
    // The direct call comes first, because invert puts c into a slot that ends with that call.
    EXPECT_EQ(project_point_to_cylinder(P, c, rec, uv), -1);
    EXPECT_EQ(invert(GCO_CYLINDER, c, P, uv, rec), -1);
}

// ---- Fallback --------------------------------------------------------------------------------------

TEST(SurfaceInversion, FallbackFindsTheFootFromIsoCurves) {
    struct Case {
        const char* name;
        int type;
        std::function<void*()> make;
        // The known foot and a signed offset along the normal. The sphere's -0.5 puts P on the
        // opposite side from the cross product of the derivatives.
        double uv0[2], h;
    };
    const std::vector<Case> cases = {
        // No start search of its own: the sampled start.
        {"cylinder", GCO_CYLINDER, [] { return static_cast<void*>(create_cylinder(3000, 2.0, kInversionCentre, kRef, kAxis)); },
         {1.3, 2.2}, 0.4},
        {"sphere", GCO_SPHERE, [] { return static_cast<void*>(create_sphere(3200, 3.0, kInversionCentre, kRef, kAxis)); },
         {0.4, 1.0}, -0.5},
        // The type's own start search.
        {"psurface", GCO_PSURFACE, [] { return static_cast<void*>(random_psurface(3, 3, 6, 6, false, 71)); },
         {0.45, 0.55}, 0.05},
        {"tcylinder", GCO_TCYLINDER, [] { return static_cast<void*>(tcylinder_with(arc_generator(0.3, 2.5), -1, 2)); },
         {1.2, 0.5}, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneSlot slot(c.type, c.make());
        double rec0[9], n[3];
        ASSERT_EQ(eval_gco_surface_derivs(slot.slots(), 0, 1, c.uv0, rec0), 0);
        // Entries 3 to 5 of the record are d/du and 6 to 8 are d/dv, so their cross product is the
        // normal. Normalising fails if the two are parallel, so uv0 must be a regular point.
        cross_product(rec0 + 3, rec0 + 6, n);
        ASSERT_EQ(normalise_vector(n), 0);
        // Built from a known foot: the inversion should lead back to rec0, since the offsets are
        // small.
        const double P[3] = {rec0[0] + c.h * n[0], rec0[1] + c.h * n[1], rec0[2] + c.h * n[2]};
        double uv[2] = {0, 0}, rec[9];
        ASSERT_EQ(project_point_to_surface_fallback(P, slot.slots(), 0, 1e-4, 0, rec, uv), 0);
        // Ten times the tolerance passed in, as the fallback is iterative and need not land
        // exactly.
        EXPECT_LT(std::sqrt(squared_distance(rec, rec0)), 1e-3);
        double check[9];
        ASSERT_EQ(eval_gco_surface_derivs(slot.slots(), 0, 1, uv, check), 0);
        // No tolerance here: the record has to be the evaluation at the very uv returned, not at
        // an earlier step of the iteration.
        for (int k = 0; k < 9; ++k) EXPECT_EQ(rec[k], check[k]);
    }
}

TEST(SurfaceInversion, FallbackKeepsTheGivenStart) {
    OneSlot slot(GCO_CYLINDER, create_cylinder(3000, 2.0, kO, kX, kZ));
    const double P[3] = {0, 3, 1};   // foot at u = 1, v = pi / 2
    // Started near the foot the refinement converges there; any use_start
    // other than 0 keeps uv as the start.
    for (int use_start : {1, 2}) {
        // A start about 0.1 away in u and 0.07 in v. The results are accepted within 1e-5, ten
        // times the tolerance asked for.
        double uv[2] = {0.9, 1.5}, rec[9];
        ASSERT_EQ(project_point_to_surface_fallback(P, slot.slots(), 0, 1e-6, use_start, rec, uv), 0);
        EXPECT_NEAR(uv[0], 1.0, 1e-5);
        EXPECT_NEAR(uv[1], 0.5 * kPi, 1e-5);
    }
}

// ---- Caches and runs -------------------------------------------------------------------------------

namespace {

// The surfaces of a small model, made afresh on every call.
struct Model {
    // Held by pointer so that each slot keeps its address when the vector grows.
    std::vector<std::unique_ptr<OneSlot>> surfaces;
    Model() {
        surfaces.emplace_back(new OneSlot(GCO_PSURFACE, random_psurface(3, 3, 8, 8, false, 81, 0, 2, 0, 2)));
        surfaces.emplace_back(new OneSlot(GCO_TCYLINDER, tcylinder_with(arc_generator(0.3, 2.5), -1, 2)));
        surfaces.emplace_back(new OneSlot(
            GCO_SREVOLUTION, srevolution_with(generator_taking(GCO_CONIC, arc(5, 0, 0, 1.5, -2, 2)), {0, 0, 0, 0, 0, 1})));
    }
};

// Inverts a fixed set of points onto every surface of the model.
std::vector<double> answers(Model& m) {
    std::vector<double> out;
    // Restarted on every call, so that two runs get the same points and can be compared value by
    // value.
    Random rnd(99);
    for (auto& s : m.surfaces) {
        for (int i = 0; i < 15; ++i) {
            // Braces evaluate their entries from left to right, so the coordinates draw from the
            // generator in a fixed order.
            const double P[3] = {rnd(-1, 3), rnd(-1, 3), rnd(-1, 1)};
            double uv[2] = {0, 0}, rec[9];
            out.push_back(project_point_to_gco_surface(P, s->slots(), 0, 1e-7, 0, 1, rec, uv));
            out.insert(out.end(), {uv[0], uv[1], rec[0], rec[1], rec[2]});
        }
    }
    return out;
}

}  // namespace

// Runs the same model cold, then again after a different model has come and gone, then once more
// with its caches filled. All three runs must agree to the last bit.
TEST(SurfaceInversion, AnswersDoNotDependOnAnEarlierModel) {
    std::vector<double> first;
    {
        Model b;
        // The block ends the first model's life here, so the later runs cannot share its objects.
        first = answers(b);
    }
    {
        // Another model whose caches are built and freed first; its freed
        // objects' memory is free for the next model to take.
        Model a;
        for (auto& s : a.surfaces) {
            void* e = s->slots()->entity;
            if (s->slots()->header->entity_type == GCO_PSURFACE) {
                gco_psurface* p = static_cast<gco_psurface*>(e);
                // Each pole takes four consecutive numbers, and the third is scaled by -3; for
                // column 2 that is index 10. The shape changes while the sizes stay the same, so
                // data carried over from this model would give visibly different feet.
                for (int r = 0; r < p->nrows; ++r)
                    for (int c = 0; c < p->ncols; ++c) p->rows[r][4 * c + 2] *= -3.0;
            }
        }
        // The answers are dropped; the run is there to fill the caches with this model's data.
        answers(a);
    }
    // Placed after the other model is destroyed and before the next is built, because a new object
    // may be given the address of a freed one.
    reset_surface_inversion_state();
    Model b_again;
    const std::vector<double> second = answers(b_again);
    ASSERT_EQ(first.size(), second.size());
    // The printed index locates a mismatch: i / 90 is the surface, and within it each point takes
    // six values. Index 100 is surface 1, point 1, coordinate y.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
    // And the warm caches of this model give the cold answers again.
    const std::vector<double> warm = answers(b_again);
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], warm[i]) << i;
}
