// Kernel surfaces of GCO surfaces: every surface type made by
// create_ps_surface and evaluated through the kernel layer against the GCO
// evaluators; the knots, origins and angles the kernel is handed; the fixes
// of surfaces of revolution; bad surfaces refused with a message.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_test_support.h"
#include "parasolid/kernel_surface_conversion.h"
#include "parasolid/kernel_surface_points.h"
#include "parasolid/ps_geometry_test_support.h"
#include "parasolid/ps_surfaces.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_test_support.h"
#include "support/revolved_psurfaces.h"
#include "support/test_constants.h"

namespace {


// Builds GCO surfaces, turns them into kernel surfaces and samples both, so that a difference in
// shape or in parameters shows up as a difference in points. A test puts its object in a slot for
// create_ps_surface, or hands it straight to one of the create_ps_ functions, and gets back a
// status and a kernel tag. expect_same_points then takes the tag, a GCO evaluator, a mapping from
// GCO to kernel parameters and a grid of parameter pairs. The conversion may change the GCO
// surface it is given, as it does for surfaces of revolution, so evaluators and mappings are set
// up after the call. Refused surfaces are checked by status, by an untouched tag and by the text
// in log().
class PsSurfaces : public PsGeometryTest {};

using surftest::OneSlot;
using kernel_conversion::expect_same_points;
using kernel_conversion::GcoPoints;
using kernel_conversion::grid;
using kernel_conversion::length_first;
using kernel_conversion::string_through;
using kernel_conversion::wavy_net;
using ToKernel = kernel_conversion::KernelParameters;
constexpr auto same = kernel_conversion::same_parameters;

// Only pointers to the knots are passed on, so the caller must size the vectors: a direction with
// n control points and degree d stores n + d - 1 knots. Six columns of degree 3 take 8 u knots and
// five rows of degree 2 take 6 v knots. The origin lies well away from zero, so an origin that got
// lost in the conversion would shift the points.
gco_psurface* nurbs_psurface(int udegree, int vdegree, int ncols, int nrows, const std::vector<double>& uknots,
                             const std::vector<double>& vknots, bool rational) {
    const std::vector<double> net = wavy_net(ncols, nrows, rational);
    const double origin[3] = {12.5, -40.0, 275.0};
    return create_psurface(802, udegree, vdegree, ncols, nrows, net.data(), 0.0, uknots.data(), vknots.data(), origin,
                           0, 0, rational ? 1 : 0, 0, 0, 0, 0);
}

// A surface of revolution of the string about the axis string (both copied).
gco_srevolution* revolution(const std::vector<double>& generator_points, double start, double end,
                            const std::vector<double>& axis_points = {10, -5, 0, 25, 5, 100}) {
    gco_string* curve = string_through(generator_points);
    gco_generator* generator = create_generator(1200, GCO_STRING, static_cast<void*>(&curve));
    gco_string* axis = string_through(axis_points);
    gco_srevolution* s = create_srevolution(1300, start, end, &axis, &generator);
    // The srevolution holds its own copies, so the three inputs are released here and the caller
    // frees only the result.
    free_generator(&generator);
    free_string(&axis);
    free_string(&curve);
    return s;
}

// The kernel parameters of a surface of revolution made by the builder: u
// the generator's (a string generator held as its degree-1 pcurve), v the
// angle from the srevolution's start angle as it stands after the call.
ToKernel from_start(const gco_srevolution* s) {
    // The start angle is taken by value, so this must be called after the conversion, which may
    // move it. With a start moved from 0.4 to 0.3979, the GCO angle 0.4 becomes the kernel angle
    // 0.0021.
    const double start = s->start_angle;
    return [start](double u, double v, double* ku, double* kv) {
        *ku = u;
        *kv = v - start;
    };
}

}  // namespace

// Psurfaces, rational and not, with stored and with clamped integer knots.
TEST_F(PsSurfaces, PsurfacesGiveTheirPoints) {
    struct Case {
        const char* what;
        gco_psurface* surface;
        double u0, u1, v0, v1;
    };
    // The net is not rational, and its 5 columns and 4 rows must match the counts given to
    // create_psurface for the clamped case below.
    const std::vector<double> flat = wavy_net(5, 4, false);
    Case cases[] = {
        {"psurface", nurbs_psurface(3, 2, 6, 5, {0, 0, 0, 0.4, 1.1, 2, 2, 2}, {0, 0, 0.25, 0.8, 1, 1}, false), 0, 2,
         0, 1},
        {"rational psurface", nurbs_psurface(3, 2, 6, 5, {0, 0, 0, 0.4, 1.1, 2, 2, 2}, {0, 0, 0.25, 0.8, 1, 1}, true),
         0, 2, 0, 1},
        {"clamped psurface", create_psurface(800, 2, 3, 5, 4, flat.data(), 0.0), 0, 3, 0, 1},
    };
    for (Case& c : cases) {
        OneSlot slot(GCO_PSURFACE, c.surface);
        const char* name = nullptr;
        int surface = 0;
        ASSERT_EQ(create_ps_surface(slot.slots(), &name, &surface), 0) << c.what;
        EXPECT_STREQ(name, "psurf");
        // Read back from the slot after the conversion, so the evaluator works on the object the
        // slot holds now and not on a pointer taken before the call.
        const gco_psurface* s = static_cast<gco_psurface*>(slot.slot.entity);
        expect_same_points(
            c.what, surface, [s](int n, const double* in, double* out) { return eval_psurface_points(s, n, in, out); },
            same, grid(c.u0, c.u1, c.v0, c.v1));
    }
}

// Stored u knots 0, 0, 0, 1, 1, 1 of a cubic with 4 columns go to the kernel
// as 0, 0, 0, 0, 1, 1, 1, 1: the kernel surface spans exactly [0, 1] in u.
TEST_F(PsSurfaces, StoredKnotsGetOneMoreEndKnotAtEachEnd) {
    // Four columns of degree 3 store 4 + 3 - 1 = 6 knots, while a full knot vector has 4 + 3 + 1 =
    // 8, hence one more at each end.
    gco_psurface* psurface = nurbs_psurface(3, 1, 4, 2, {0, 0, 0, 1, 1, 1}, {0, 1}, false);
    int surface = 0;
    ASSERT_EQ(create_ps_bspline_surface(psurface, &surface), 0);
    expect_same_points(
        "cubic of four columns", surface,
        [psurface](int n, const double* in, double* out) { return eval_psurface_points(psurface, n, in, out); }, same,
        grid(0, 1, 0, 1));
    double p[3];
    // Points inside [0, 1] would agree even if the kernel surface reached further, so the ends are
    // pinned by evaluating just outside them, where the kernel has to refuse.
    EXPECT_EQ(pk_layer_eval_surface(surface, -0.001, 0.5, p), KI_bad_value);
    EXPECT_EQ(pk_layer_eval_surface(surface, 1.001, 0.5, p), KI_bad_value);
    free_psurface(&psurface);
}

// A psurface with an inner knot of full multiplicity is first tried as a
// surface of revolution: a full cylinder made of rational quadratic circles
// becomes the kernel's surface of revolution on the cylinder, a wavy net
// goes as a B-spline, and a plain clamped cubic is not tried.
TEST_F(PsSurfaces, FullInnerKnotIsTriedAsARevolutionFirst) {
    gco_psurface* cylinder = make_revolved_psurface(3.0, -1.0, 3.0, 4.0, false);
    int surface = 0;
    ASSERT_EQ(psurface_as_ps_revolution(cylinder, &surface), 0);
    // The pairs are in the parameters of the kernel's surface of revolution: first the place along
    // the generator, then the angle, here 1 and 4 radians, on different sides of the axis.
    const std::array<std::array<double, 2>, 2> params = {{{0.25, 1.0}, {0.75, 4.0}}};
    for (const auto& uv : params) {
        double p[3];
        ASSERT_EQ(pk_layer_eval_surface(surface, uv[0], uv[1], p), KI_no_errors);
        // Kernel lengths are the model's divided by the kernel scale.
        EXPECT_NEAR(std::hypot(p[0], p[1]) * kPsTestScale, 3.0, 1e-6);
        // The height is only held between the ends of the cylinder, -1 and 4, with a little room
        // for rounding. The radius is the same along the whole generator, so it can be checked
        // exactly without knowing how the generator is parametrised.
        EXPECT_GT(p[2] * kPsTestScale, -1.0 - 1e-9);
        EXPECT_LT(p[2] * kPsTestScale, 4.0 + 1e-9);
    }
    free_psurface(&cylinder);

    // The inner knot 0.5 appears three times, the full multiplicity for degree 3, and the count is
    // 7 + 3 - 1 = 9. That qualifies the psurface for the attempt, but its wavy net is no surface
    // of revolution, so the answer is -1.
    gco_psurface* joined = nurbs_psurface(3, 1, 7, 2, {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1}, {0, 1}, false);
    EXPECT_EQ(psurface_as_ps_revolution(joined, &surface), -1);
    OneSlot slot(GCO_PSURFACE, joined);
    const char* name = nullptr;
    // The -1 of the attempt is not an error for the whole conversion: create_ps_surface still
    // succeeds with the same psurface, and the parameters stay the psurface's own.
    ASSERT_EQ(create_ps_surface(slot.slots(), &name, &surface), 0);
    expect_same_points(
        "psurface of a full inner knot", surface,
        [joined](int n, const double* in, double* out) { return eval_psurface_points(joined, n, in, out); }, same,
        grid(0, 1, 0, 1));

    // Here 0.5 appears once in a cubic, below full multiplicity, so the same -1 comes without a
    // try.
    gco_psurface* plain = nurbs_psurface(3, 1, 5, 2, {0, 0, 0, 0.5, 1, 1, 1}, {0, 1}, false);
    EXPECT_EQ(psurface_as_ps_revolution(plain, &surface), -1);
    free_psurface(&plain);
}

// Planes and quadrics.
TEST_F(PsSurfaces, PlanesAndQuadricsGiveTheirPoints) {
    const double centre[3] = {-80.0, 45.0, 130.0};
    const double length = std::sqrt(0.3 * 0.3 + 0.2 * 0.2 + 0.9 * 0.9);
    const double n[3] = {0.3 / length, -0.2 / length, 0.9 / length};
    double x[3];
    // The reference direction comes from the kernel's own rule for the normal n. The mappings used
    // below add no angle offset, so with another x direction the angles would start elsewhere and
    // the points would differ by a rotation about n.
    kernel_conversion::kernel_reference_axis(n, x);
    // This is n cross x, which completes a right-handed frame; the reverse order would mirror the
    // plane's second parameter.
    const double y[3] = {n[1] * x[2] - n[2] * x[1], n[2] * x[0] - n[0] * x[2], n[0] * x[1] - n[1] * x[0]};
    const double world_x[3] = {1, 0, 0}, world_z[3] = {0, 0, 1};
    // Both parameters of a plane are lengths, so both are scaled. The cylinder and cone have a
    // length and an angle and use length_first, while the sphere and torus have two angles, which
    // need no scaling.
    const ToKernel lengths = [](double u, double v, double* ku, double* kv) {
        *ku = u / kPsTestScale;
        *kv = v / kPsTestScale;
    };
    struct Case {
        const char* name;
        int type;
        void* object;
        ToKernel to_kernel;
        std::vector<double> uv;
    };
    Case cases[] = {
        {"plane", GCO_PLANE,
         create_plane(2500, n[0], n[1], n[2], n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2], centre, x, y),
         lengths, grid(-300, 250, -120, 400)},
        {"cylinder", GCO_CYLINDER, create_cylinder(3000, 35.0, centre, x, n), length_first,
         grid(-60, 90, -1, 2 * kPi)},
        {"cone", GCO_CONE, create_cone(3100, 40.0, kPi / 6, centre, x, n), length_first, grid(-70, 50, 0, 2 * kPi)},
        {"sphere", GCO_SPHERE, create_sphere(3200, 55.0, centre, world_x, world_z), same,
         grid(-kPi / 2, kPi / 2, -0.5, 2 * kPi)},
        {"torus", GCO_TORUS, create_torus(3300, 60.0, 15.0, centre, x, n), same, grid(0, 2 * kPi, -kPi, kPi)},
    };
    for (Case& c : cases) {
        ASSERT_NE(c.object, nullptr) << c.name;
        OneSlot slot(c.type, c.object);
        const char* name = nullptr;
        int surface = 0;
        ASSERT_EQ(create_ps_surface(slot.slots(), &name, &surface), 0) << c.name;
        EXPECT_STREQ(name, c.name);
        gco_data* s = slot.slots();
        // The general evaluator picks the surface type from the slot, so one lambda serves all
        // five cases. It holds a pointer into slot and must not outlive this pass of the loop.
        const GcoPoints gco = [s](int count, const double* in, double* out) {
            return eval_gco_surface(s, 0, count, in, out);
        };
        expect_same_points(c.name, surface, gco, c.to_kernel, c.uv);
    }
}

// A plane whose origin lies 600 m out along x is made at its point nearest
// the world origin; a cylinder whose centre point lies 600 m out at the foot
// of the world origin on its axis; when that point too lies outside the
// modelling space, the 911 message and a failure.
TEST_F(PsSurfaces, OriginsOutsideTheModellingSpaceMoveToTheNearestPoint) {
    const double far[3] = {600000.0, 50.0, 70.0};
    const double ux[3] = {1, 0, 0}, uy[3] = {0, 1, 0}, uz[3] = {0, 0, 1};
    // The plane is z = 70, so its point nearest the world origin is (0, 0, 70), or 0.07 in kernel
    // lengths. Evaluating at (0, 0) returns the origin the kernel was given, which is how the move
    // becomes visible.
    gco_plane* plane = create_plane(2500, 0.0, 0.0, 1.0, 70.0, far, ux, uy);
    int surface = 0;
    ASSERT_EQ(create_ps_plane(plane, &surface), 0);
    double p[3];
    ASSERT_EQ(pk_layer_eval_surface(surface, 0.0, 0.0, p), KI_no_errors);
    EXPECT_NEAR(p[0], 0.0, 1e-12);
    EXPECT_NEAR(p[1], 0.0, 1e-12);
    EXPECT_NEAR(p[2], 0.07, 1e-12);
    free_plain_object(reinterpret_cast<void**>(&plane));

    // The axis runs along x through y = 50, z = 70, so the foot of the world origin on it is (0,
    // 50, 70). The point at (0, 0) must therefore have x = 0 and lie 0.02 from the axis; its angle
    // about the axis is left open.
    gco_cylinder* cylinder = create_cylinder(3000, 20.0, far, uy, ux);
    ASSERT_EQ(create_ps_cylinder(cylinder, &surface), 0);
    ASSERT_EQ(pk_layer_eval_surface(surface, 0.0, 0.0, p), KI_no_errors);
    EXPECT_NEAR(std::fabs(p[0]), 0.0, 1e-12);
    EXPECT_NEAR(std::hypot(p[1] - 0.05, p[2] - 0.07), 0.02, 1e-12);
    free_cylinder(&cylinder);

    // The plane x = 600 m and a cylinder about an axis along z 600 m out.
    gco_plane* outside = create_plane(2500, 1.0, 0.0, 0.0, 600000.0, far, uy, uz);
    int none = 0;
    EXPECT_EQ(create_ps_plane(outside, &none), -1);
    gco_cylinder* far_cylinder = create_cylinder(3000, 20.0, far, ux, uz);
    EXPECT_EQ(create_ps_cylinder(far_cylinder, &none), -1);
    EXPECT_EQ(none, 0);
    // Taken once after both failures, so this one text has to contain both messages.
    const std::string text = log();
    EXPECT_NE(text.find("Error 911 in creation of plane - origin is outside modeller space "), std::string::npos)
        << text;
    EXPECT_NE(text.find("Error 911 in creation of cylinder - origin is outside modeller space "), std::string::npos)
        << text;
    free_plain_object(reinterpret_cast<void**>(&outside));
    free_cylinder(&far_cylinder);
}

// Swept surfaces: a surface of revolution of a string over part of a turn
// (its generator extended at both ends, its angles pushed out by 0.1 % of
// their range, its string held as its degree-1 pcurve), a tabulated
// cylinder of an arc and a ruled surface of a string and a pcurve.
TEST_F(PsSurfaces, SweptSurfacesGiveTheirPoints) {
    {
        OneSlot slot(GCO_SREVOLUTION, revolution({60, 10, 20, 90, 25, 55, 75, 40, 120, 110, 30, 160}, 0.4, 2.5));
        gco_srevolution* held = static_cast<gco_srevolution*>(slot.slot.entity);
        // The conversion rewrites the surface in the slot, so the copy has to be made first; it is
        // the only record of the surface as given.
        gco_srevolution* original = copy_srevolution(&held);
        const char* name = nullptr;
        int surface = 0;
        ASSERT_EQ(create_ps_surface(slot.slots(), &name, &surface), 0);
        EXPECT_STREQ(name, "srev");
        gco_srevolution* s = static_cast<gco_srevolution*>(slot.slot.entity);
        // Each end moves out by a thousandth of the range 2.1: the start becomes 0.4004 - 0.0025 =
        // 0.3979 and the end 2.5025 - 0.0004 = 2.5021.
        EXPECT_DOUBLE_EQ(s->start_angle, 1.001 * 0.4 - 0.001 * 2.5);
        EXPECT_DOUBLE_EQ(s->end_angle, 1.001 * 2.5 - 0.001 * 0.4);
        ASSERT_EQ(s->generator->kind, GCO_PCURVE);
        const auto* pcurve = static_cast<const gco_pcurve*>(s->generator->object);
        // Still four points, so the extension adds none. Four string points span parameters 0 to
        // 3, and a thousandth of that at both ends gives -0.003 and 3.003.
        EXPECT_EQ(pcurve->npoints, 4);
        EXPECT_DOUBLE_EQ(pcurve->extents[0], -0.003);
        EXPECT_DOUBLE_EQ(pcurve->extents[1], 3.003);
        expect_same_points(
            "revolution of a string", surface,
            [s](int n, const double* in, double* out) { return eval_srev_points(s, n, in, out); }, from_start(s),
            grid(-0.003, 3.003, s->start_angle, s->end_angle));
        // Every point of the string is kept: over the string's own range the
        // kernel surface is the surface as it was given.
        expect_same_points(
            "revolution of a string, as given", surface,
            [original](int n, const double* in, double* out) { return eval_srev_points(original, n, in, out); },
            from_start(s), grid(0.0, 3.0, 0.4, 2.5));
        free_srevolution(&original);
    }
    {
        const double orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        const double vertex[3] = {40.0, -25.0, 60.0};
        gco_conic* arc = create_conic(200, vertex, 35.0, 0.3, 2.2, orient);
        // Two points that differ by (80, 160, 160), a length of exactly 240, so a directrix that
        // is not of unit length has to be carried through the conversion.
        gco_string* directrix = string_through({50.0 / 3, 100.0 / 3, 100.0 / 3, 290.0 / 3, 580.0 / 3, 580.0 / 3});
        OneSlot slot(GCO_TCYLINDER, create_tcylinder(1100, 0.0, 1.0, 3, static_cast<void*>(&directrix), 2,
                                                     static_cast<void*>(&arc)));
        free_string(&directrix);
        free_conic(&arc);
        const char* name = nullptr;
        int surface = 0;
        ASSERT_EQ(create_ps_surface(slot.slots(), &name, &surface), 0);
        EXPECT_STREQ(name, "tcyl");
        gco_tcylinder* t = static_cast<gco_tcylinder*>(slot.slot.entity);
        expect_same_points(
            "tabulated cylinder of an arc", surface,
            [t](int n, const double* in, double* out) { return eval_tcyl_points(t, n, in, out); }, same,
            grid(0.3, 2.2, -0.25, 1.25));
    }
    {
        // Four points against three: the two strings differ in their own ranges, yet the ruled
        // surface runs from 0 to 1 in both parameters, so the curves have to be matched over that
        // common range.
        gco_string* first = string_through({0, 0, 0, 40, 5, 10, 90, -5, 20, 150, 0, 15});
        gco_string* second = string_through({-10, 80, 30, 70, 95, 45, 160, 85, 60});
        gco_generator* g1 = create_generator(1200, GCO_STRING, static_cast<void*>(&first));
        gco_generator* g2 = create_generator(1200, GCO_STRING, static_cast<void*>(&second));
        gco_string* kept = string_through({0, 0, 0, 1, 1, 1});
        OneSlot slot(GCO_RSURFACE, create_rsurface(1400, 0, 0, 0.0, 1.0, &kept, &g1, &g2));
        free_string(&kept);
        free_generator(&g1);
        free_generator(&g2);
        free_string(&first);
        free_string(&second);
        const char* name = nullptr;
        int surface = 0;
        ASSERT_EQ(create_ps_surface(slot.slots(), &name, &surface), 0);
        EXPECT_STREQ(name, "rsurf");
        gco_rsurface* r = static_cast<gco_rsurface*>(slot.slot.entity);
        expect_same_points(
            "ruled surface of two strings", surface,
            [r](int n, const double* in, double* out) { return eval_rsurface_points(r, n, in, out); }, same,
            grid(0.0, 1.0, 0.0, 1.0));
    }
}

// A generator end on the axis is not extended past it: the surface closes
// there instead of reaching across the axis.
TEST_F(PsSurfaces, GeneratorEndOnTheAxisIsNotExtended) {
    // The axis is the z axis; the generator starts on it.
    gco_srevolution* s = revolution({3e-5, 0, 10, 60, 0, 40, 50, 0, 90}, 0.0, 2 * kPi, {0, 0, 0, 0, 0, 100});
    int surface = 0;
    ASSERT_EQ(create_ps_revolution_surface(s, &surface), 0);
    const auto* pcurve = static_cast<const gco_pcurve*>(s->generator->object);
    EXPECT_DOUBLE_EQ(pcurve->extents[0], 0.0);
    EXPECT_DOUBLE_EQ(pcurve->extents[1], 2.002);
    // Exact zeros are expected: the end is put onto the axis, not left at 3e-5, so that the
    // surface closes in a point there.
    EXPECT_EQ(pcurve->points[0], 0.0);
    EXPECT_EQ(pcurve->points[1], 0.0);
    // A full turn keeps its angles.
    EXPECT_EQ(s->start_angle, 0.0);
    // Pushing the ends out by a thousandth, as for part of a turn, would make the sweep longer
    // than a whole turn.
    EXPECT_EQ(s->end_angle, 2 * kPi);
    expect_same_points(
        "revolution closing on its axis", surface,
        [s](int n, const double* in, double* out) { return eval_srev_points(s, n, in, out); }, from_start(s),
        grid(0, 2, 0, 2 * kPi));
    free_srevolution(&s);
}

// A sweep angle of 6.2832 (a whole turn within the GCO closure tolerance,
// but above the kernel's) goes as 6.28318530717958.
TEST_F(PsSurfaces, SweepAngleJustAboveAWholeTurnIsAWholeTurn) {
    // The angle exceeds a whole turn by about 1.5e-5.
    gco_srevolution* s = revolution({60, 10, 20, 90, 25, 55}, 0.0, 6.2832);
    int surface = 0;
    ASSERT_EQ(create_ps_revolution_surface(s, &surface), 0) << log();
    double p[3];
    // Only the status counts. The kernel has to accept the end of the whole turn as a parameter of
    // the surface; the point itself is not compared.
    EXPECT_EQ(pk_layer_eval_surface(surface, 0.5, 6.28318530717958, p), KI_no_errors);
    free_srevolution(&s);
}

// A start angle of 5e-8 is taken as 0 (also in the surface) and the
// generator is not turned; -5e-8 turns it by -1e-7.
TEST_F(PsSurfaces, TinyStartAnglesSnap) {
    // The large radius makes tiny angles measurable: 5e-8 at radius 400 moves a point by 2e-5, or
    // 2e-8 in kernel lengths, far above the 1e-12 allowed below.
    const double radius_out = 400.0;
    for (double start : {5e-8, -5e-8}) {
        gco_srevolution* s =
            revolution({radius_out, 0, 20, radius_out + 30, 0, 80}, start, start + 2 * kPi, {0, 0, 0, 0, 0, 100});
        int surface = 0;
        ASSERT_EQ(create_ps_revolution_surface(s, &surface), 0);
        // The kernel angle 0 stands for this GCO angle. For the negative start it is twice the
        // start angle, and the surface itself keeps -5e-8, so from_start would not fit here.
        const double turned = start > 0 ? 0.0 : -1e-7;
        EXPECT_EQ(s->start_angle, start > 0 ? 0.0 : start);
        for (double u : {0.0, 0.5, 1.0}) {
            const double uv[2] = {u, turned};
            double gco[3], kernel[3];
            ASSERT_EQ(eval_srev_points(s, 1, uv, gco), 0);
            ASSERT_EQ(pk_layer_eval_surface(surface, u, 0.0, kernel), KI_no_errors);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(kernel[k], gco[k] / kPsTestScale, 1e-12) << start << " " << u;
        }
        free_srevolution(&s);
    }
}

// Bad surfaces: each fails with a non-zero status and its message.
TEST_F(PsSurfaces, BadSurfacesFailWithAMessage) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double origin[3] = {0, 0, 0}, ux[3] = {1, 0, 0}, uy[3] = {0, 1, 0};
    // Each make builds its object, spoils it where needed, runs the conversion, frees the object
    // and returns the status. The lambdas capture the constants above by reference, so the table
    // must not leave this function.
    struct Case {
        const char* what;
        std::function<int(int*)> make;
        const char* message;
    };
    const Case cases[] = {
        {"sphere centre not a number",
         [&](int* tag) {
             const double centre[3] = {nan, 0, 0};
             gco_sphere* s = create_sphere(3202, 10.0, centre);
             const int status = create_ps_sphere(s, tag);
             free_sphere(&s);
             return status;
         },
         "Error 911 in creation of sphere"},
        {"torus 600 m out",
         [&](int* tag) {
             // A torus has a fixed centre and cannot slide along itself as a plane or a cylinder's
             // axis point can, so 600 m out is refused at once.
             const double centre[3] = {600000.0, 0, 0};
             gco_torus* t = create_torus(3302, 50.0, 10.0, centre);
             const int status = create_ps_torus(t, tag);
             free_torus(&t);
             return status;
         },
         "Error 911 in creation of torus"},
        {"cone of a zero axis",
         [&](int* tag) {
             gco_cone* c = create_cone(3102, 10.0, 0.3, origin);
             // The axis is cleared after create_cone has returned, so it is the conversion that
             // meets the zero vector.
             for (double& d : c->centre_vector) d = 0.0;
             const int status = create_ps_cone(c, tag);
             free_cone(&c);
             return status;
         },
         "Error 9021 in creation of cone"},
        {"plane of parallel directions",
         [&](int* tag) {
             gco_plane* p = create_plane(2500, 0.0, 0.0, 1.0, 0.0, origin, ux, uy);
             // With both directions equal their cross product is zero, and no normal can be
             // formed.
             for (int k = 0; k < 3; ++k) p->vvec[k] = p->uvec[k];
             const int status = create_ps_plane(p, tag);
             free_plain_object(reinterpret_cast<void**>(&p));
             return status;
         },
         "Error in evaluation of plane normal"},
        {"plane origin not a number",
         [&](int* tag) {
             gco_plane* p = create_plane(2500, 0.0, 0.0, 1.0, 0.0, origin, ux, uy);
             p->org[1] = nan;
             const int status = create_ps_plane(p, tag);
             free_plain_object(reinterpret_cast<void**>(&p));
             return status;
         },
         "Error 911 in creation of plane - origin is outside modeller space "},
        {"psurface of too few columns for its degree",
         [&](int* tag) {
             gco_psurface* s = nurbs_psurface(3, 1, 4, 2, {0, 0, 0, 1, 1, 1}, {0, 1}, false);
             // Degree 4 needs at least 5 columns and there are 4. The degree is set back before
             // the free, so that the object again agrees with its arrays.
             s->udegree = 4;
             const int status = create_ps_bspline_surface(s, tag);
             s->udegree = 3;
             free_psurface(&s);
             return status;
         },
         "Error in creation of surface - 4 x 2 control points do not suit degrees 4 and 1"},
        {"psurface without its knots",
         [&](int* tag) {
             gco_psurface* s = nurbs_psurface(3, 1, 4, 2, {0, 0, 0, 1, 1, 1}, {0, 1}, false);
             // The array is kept aside and put back after the call, so that free_psurface gets a
             // complete object and the knots are not lost.
             double* knots = s->vknots;
             s->vknots = nullptr;
             const int status = create_ps_bspline_surface(s, tag);
             s->vknots = knots;
             free_psurface(&s);
             return status;
         },
         "Error in creation of surface - psurface of form 110 without its control points or knots"},
        {"psurface of decreasing knots",
         [&](int* tag) {
             // The count of 6 is right and only the order is wrong, with 0.5 after 1, so the size
             // check cannot be what refuses it.
             gco_psurface* s = nurbs_psurface(3, 1, 4, 2, {0, 0, 0, 1, 0.5, 0.5}, {0, 1}, false);
             const int status = create_ps_bspline_surface(s, tag);
             free_psurface(&s);
             return status;
         },
         "Error 978 in creation of surface"},
        {"psurface control point not a number",
         [&](int* tag) {
             gco_psurface* s = nurbs_psurface(3, 1, 4, 2, {0, 0, 0, 1, 1, 1}, {0, 1}, false);
             s->rows[1][2] = nan;
             const int status = create_ps_bspline_surface(s, tag);
             free_psurface(&s);
             return status;
         },
         "Error 911 in creation of surface"},
        {"revolution without a generator",
         [&](int* tag) {
             gco_srevolution* s = revolution({60, 10, 20, 90, 25, 55}, 0.0, 1.0);
             free_generator(&s->generator);
             const int status = create_ps_revolution_surface(s, tag);
             free_srevolution(&s);
             return status;
         },
         "Error in creation of srev generator curve"},
        {"revolution without an axis",
         [&](int* tag) {
             gco_srevolution* s = revolution({60, 10, 20, 90, 25, 55}, 0.0, 1.0);
             free_string(&s->axis);
             const int status = create_ps_revolution_surface(s, tag);
             free_srevolution(&s);
             return status;
         },
         "Error in creation of surface of revolution - no axis of two points"},
        {"revolution about an axis of no length",
         [&](int* tag) {
             // The axis has its two points, unlike in the case before, but they coincide, which
             // gives a different message.
             gco_srevolution* s = revolution({60, 10, 20, 90, 25, 55}, 0.0, 1.0, {5, 5, 5, 5, 5, 5});
             const int status = create_ps_revolution_surface(s, tag);
             free_srevolution(&s);
             return status;
         },
         "Error in creation of surface of revolution - axis of no direction"},
        {"tabulated cylinder without a generator",
         [&](int* tag) {
             gco_tcylinder* t = create_tcylinder(-1);
             free_generator(&t->generator);
             const int status = create_ps_sweep_surface(t, tag);
             free_tcylinder(&t);
             return status;
         },
         "Error in creation of tcyl generator curve"},
        {"tabulated cylinder without a directrix",
         [&](int* tag) {
             gco_tcylinder* t = create_tcylinder(-1);
             free_generator(&t->directrix);
             const int status = create_ps_sweep_surface(t, tag);
             free_tcylinder(&t);
             return status;
         },
         "Error in creation of sweep surface - no directrix of two points"},
        {"ruled surface without its second curve",
         [&](int* tag) {
             gco_rsurface* r = create_rsurface(-1);
             // Only the second curve is taken away, so a conversion that looked at the first one
             // alone would miss it.
             free_generator(&r->curves[1]);
             const int status = create_ps_ruled_surface(r, tag);
             free_rsurface(&r);
             return status;
         },
         "Error in creation of rsurf generator curve"},
    };
    for (const Case& c : cases) {
        int tag = 0;
        EXPECT_NE(c.make(&tag), 0) << c.what;
        EXPECT_EQ(tag, 0) << c.what;
        // log() can hold the messages of several calls, so a new case needs a text that no earlier
        // case logs, or it could pass on an old message.
        EXPECT_NE(log().find(c.message), std::string::npos) << c.what << "\n" << log();
    }
}

// A type that has no kernel surface: the blank name, the message and the
// type code; an empty slot fails too.
TEST_F(PsSurfaces, UnsupportedTypeGivesItsCode) {
    const double p[6] = {0, 0, 0, 1, 1, 1};
    OneSlot slot(GCO_STRING, create_string(301, 2, p, 304));
    const char* name = nullptr;
    int surface = 0;
    // The status is the type code itself, not a general failure value, and the same number, 3,
    // ends the message.
    EXPECT_EQ(create_ps_surface(slot.slots(), &name, &surface), GCO_STRING);
    EXPECT_STREQ(name, " ");
    EXPECT_NE(log().find("Error in creation of unsupported surface type 3"), std::string::npos) << log();
    gco_data empty{};
    set_unused_slot(empty);
    EXPECT_NE(create_ps_surface(&empty, &name, &surface), 0);
    // Neither the unsupported type nor the empty slot may write a tag, so surface still has its
    // first value after both calls.
    EXPECT_EQ(surface, 0);
}
