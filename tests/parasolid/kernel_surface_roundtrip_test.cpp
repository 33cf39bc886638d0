// GCO surfaces handed to the kernel layer as the body builder hands them
// (kernel_surface_conversion.h) come back, through the layer's test
// evaluator, as the same points the GCO evaluators give at the same
// parameters: within 1e-9 m at 50 parameter pairs each. This pins the
// B-spline surface's row and column order and knots, the origin, the
// quadrics' axes, sense of turning and parameter roles, the cone's angle
// sign, and the swept and ruled surfaces' generators, their parameters and
// their placing (turned to the start angle, moved to the directrix).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/string_eval.h"
#include "geometry/surface_eval.h"
#include "parasolid/kernel_surface_conversion.h"
#include "parasolid/kernel_surface_points.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_test_support.h"

using namespace kernel_conversion;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A fresh kernel session per test, checked after it (PkTest).
class KernelSurfaceRoundTrip : public PkTest {};

struct PsurfaceCase {
    const char* name;
    int udegree, vdegree, ncols, nrows;
    bool rational;
    std::vector<double> uknots, vknots;  // stored knots ('n' form); empty for the clamped 's' form
};

gco_psurface* psurface_of(const PsurfaceCase& c) {
    const std::vector<double> net = wavy_net(c.ncols, c.nrows, c.rational);
    const double origin[3] = {12.5, -40.0, 275.0};
    if (c.uknots.empty()) return create_psurface(800, c.udegree, c.vdegree, c.ncols, c.nrows, net.data(), 0.0);
    return create_psurface(802, c.udegree, c.vdegree, c.ncols, c.nrows, net.data(), 0.0, c.uknots.data(),
                           c.vknots.data(), origin, 0, 0, c.rational ? 1 : 0, 0, 0, 0, 0);
}

}  // namespace

TEST_F(KernelSurfaceRoundTrip, PsurfacesGiveTheirPoints) {
    const PsurfaceCase cases[] = {
        {"4 x 3 psurface of degrees 3 x 2", 3, 2, 4, 3, false, {0.5, 0.5, 0.5, 2.0, 2.0, 2.0}, {-1, -1, 1, 1}},
        {"rational psurface", 3, 2, 6, 5, true, {0, 0, 0, 0.4, 1.1, 2, 2, 2}, {0, 0, 0.25, 0.25, 0.8, 1}},
        {"clamped integer knots", 2, 3, 5, 4, false, {}, {}},
        {"unclamped knots", 2, 2, 5, 4, true, {-0.5, 0.0, 1.0, 1.5, 2.5, 3.5}, {1, 2, 2.5, 3, 4}},
    };
    for (const PsurfaceCase& c : cases) {
        gco_psurface* s = psurface_of(c);
        ASSERT_NE(s, nullptr) << c.name;
        int kernel = 0;
        ASSERT_EQ(make_bspline_surface(s, &kernel), KI_no_errors) << c.name;
        const std::vector<double> uk = kernel_knots(s, true), vk = kernel_knots(s, false);
        const std::vector<double> uv = grid(uk[static_cast<std::size_t>(c.udegree)], uk[static_cast<std::size_t>(c.ncols)],
                                            vk[static_cast<std::size_t>(c.vdegree)], vk[static_cast<std::size_t>(c.nrows)]);
        expect_same_points(
            c.name, kernel, [s](int n, const double* in, double* out) { return eval_psurface_points(s, n, in, out); },
            same_parameters, uv);
        free_psurface(&s);
    }
}

TEST_F(KernelSurfaceRoundTrip, PlaneGivesItsPoints) {
    const double org[3] = {120.0, -35.0, 410.0}, normal[3] = {1.0, 2.0, -0.5};
    double uvec[3], vvec[3];
    kernel_reference_axis(normal, uvec);
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    const double n[3] = {normal[0] / length, normal[1] / length, normal[2] / length};
    vvec[0] = n[1] * uvec[2] - n[2] * uvec[1];
    vvec[1] = n[2] * uvec[0] - n[0] * uvec[2];
    vvec[2] = n[0] * uvec[1] - n[1] * uvec[0];
    gco_plane* plane = create_plane(2500, n[0], n[1], n[2], n[0] * org[0] + n[1] * org[1] + n[2] * org[2], org, uvec,
                                    vvec);
    ASSERT_NE(plane, nullptr);
    int kernel = 0;
    ASSERT_EQ(make_plane(plane, &kernel), KI_no_errors);
    expect_same_points(
        "plane", kernel, [plane](int c, const double* in, double* out) { return eval_plane_points(plane, c, in, out); },
        [](double u, double v, double* ku, double* kv) {
            *ku = u / kKernelScale;
            *kv = v / kKernelScale;
        },
        grid(-300.0, 250.0, -120.0, 400.0));
    free_plain_object(reinterpret_cast<void**>(&plane));
}

TEST_F(KernelSurfaceRoundTrip, QuadricsGiveTheirPoints) {
    const double centre[3] = {-80.0, 45.0, 130.0}, axis[3] = {0.3, -0.2, 0.9};
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    const double n[3] = {axis[0] / length, axis[1] / length, axis[2] / length};
    double reference[3];
    kernel_reference_axis(n, reference);

    gco_cylinder* cylinder = create_cylinder(3000, 35.0, centre, reference, n);
    ASSERT_NE(cylinder, nullptr);
    int kernel = 0;
    ASSERT_EQ(make_cylinder(cylinder, &kernel), KI_no_errors);
    expect_same_points(
        "cylinder", kernel,
        [cylinder](int c, const double* in, double* out) { return eval_cylinder_points(cylinder, c, in, out); },
        length_first, grid(-60.0, 90.0, -1.0, 2 * kPi + 0.5));
    free_cylinder(&cylinder);

    for (double angle : {kPi / 6, -kPi / 6}) {
        gco_cone* cone = create_cone(3100, 40.0, angle, centre, reference, n);
        ASSERT_NE(cone, nullptr);
        ASSERT_EQ(make_cone(cone, &kernel), KI_no_errors);
        expect_same_points(
            angle > 0 ? "cone of angle +pi/6" : "cone of angle -pi/6", kernel,
            [cone](int c, const double* in, double* out) { return eval_cone_points(cone, c, in, out); },
            length_first, grid(-70.0, 50.0, 0.0, 2 * kPi));
        free_cone(&cone);
    }

    const double world_x[3] = {1, 0, 0}, world_z[3] = {0, 0, 1};
    gco_sphere* sphere = create_sphere(3200, 55.0, centre, world_x, world_z);
    ASSERT_NE(sphere, nullptr);
    ASSERT_EQ(make_sphere(sphere, &kernel), KI_no_errors);
    expect_same_points(
        "sphere", kernel, [sphere](int c, const double* in, double* out) { return eval_sphere_points(sphere, c, in, out); },
        same_parameters, grid(-kPi / 2, kPi / 2, -0.5, 2 * kPi));
    free_sphere(&sphere);

    gco_torus* torus = create_torus(3300, 60.0, 15.0, centre, reference, n);
    ASSERT_NE(torus, nullptr);
    ASSERT_EQ(make_torus(torus, &kernel), KI_no_errors);
    expect_same_points(
        "torus", kernel, [torus](int c, const double* in, double* out) { return eval_torus_points(torus, c, in, out); },
        same_parameters, grid(0.0, 2 * kPi, -kPi, kPi));
    free_torus(&torus);
}

// --- Surfaces made from generator curves ----------------------------------------

namespace {

// A generator holding the curve, which the caller keeps.
gco_generator* generator_of(int kind, void* curve) { return create_generator(1200, kind, &curve); }

}  // namespace

// A surface of revolution of a string (held as its degree-1 pcurve, as the
// builder leaves it), starting at 0.4 rad: the kernel's angle 0 is the GCO
// angle 0.4, reached by turning the generator with CREROT and APPTRA.
TEST_F(KernelSurfaceRoundTrip, RevolutionOfAStringGivesItsPoints) {
    gco_string* generator_string = string_through({60, 10, 20, 90, 25, 55, 75, 40, 120, 110, 30, 160});
    gco_pcurve* pcurve = nullptr;
    ASSERT_EQ(string_to_pcurve(generator_string, &pcurve), 0);
    gco_generator* generator = generator_of(6, pcurve);
    gco_string* axis = string_through({10, -5, 0, 25, 5, 100});
    for (double end : {2.5, 0.4 + 2 * kPi}) {
        gco_srevolution* s = create_srevolution(1300, 0.4, end, &axis, &generator);
        ASSERT_NE(s, nullptr);
        int kernel = 0;
        double start = 0;
        ASSERT_EQ(make_revolution(s, &kernel, &start), KI_no_errors) << end;
        EXPECT_EQ(start, 0.4);
        expect_same_points(
            end < 3 ? "revolution of a string, part of a turn" : "revolution of a string, a full turn", kernel,
            [s](int c, const double* in, double* out) { return eval_srev_points(s, c, in, out); },
            [start](double u, double v, double* ku, double* kv) {
                *ku = u;
                *kv = v - start;
            },
            grid(0.0, 3.0, 0.4, end));
        free_srevolution(&s);
    }
    free_generator(&generator);
    free_string(&axis);
    free_pcurve(&pcurve);
    free_string(&generator_string);
}

// A tabulated cylinder of a circular arc (made as the circle trimmed
// between the arc's ends) whose directrix starts away from the world origin
// along its own direction: the generator moves there with CRETRA and APPTRA.
TEST_F(KernelSurfaceRoundTrip, TabulatedCylinderOfAnArcGivesItsPoints) {
    const double normal[3] = {0.2 / 0.9695359714832659, -0.3 / 0.9695359714832659, 0.9 / 0.9695359714832659};
    double x[3];
    kernel_reference_axis(normal, x);
    const double y[3] = {normal[1] * x[2] - normal[2] * x[1], normal[2] * x[0] - normal[0] * x[2],
                         normal[0] * x[1] - normal[1] * x[0]};
    // Columns x, y, normal: the arc's angles are the kernel circle's.
    const double orient[9] = {x[0], y[0], normal[0], x[1], y[1], normal[1], x[2], y[2], normal[2]};
    const double centre[3] = {40.0, -25.0, 60.0};
    const double vertex[3] = {x[0] * centre[0] + x[1] * centre[1] + x[2] * centre[2],
                              y[0] * centre[0] + y[1] * centre[1] + y[2] * centre[2],
                              normal[0] * centre[0] + normal[1] * centre[1] + normal[2] * centre[2]};
    gco_conic* arc = create_conic(200, vertex, 35.0, 0.3, 2.2, orient);
    ASSERT_NE(arc, nullptr);
    // The directrix from 50 mm out along (1, 2, 2) / 3, 240 mm long.
    gco_string* directrix = string_through({50.0 / 3, 100.0 / 3, 100.0 / 3, 290.0 / 3, 580.0 / 3, 580.0 / 3});
    gco_tcylinder* t = create_tcylinder(1100, 0.0, 1.0, 3, static_cast<void*>(&directrix), 2, static_cast<void*>(&arc));
    ASSERT_NE(t, nullptr);
    int kernel = 0;
    ASSERT_EQ(make_sweep(t, &kernel), KI_no_errors);
    expect_same_points(
        "tabulated cylinder of an arc", kernel,
        [t](int c, const double* in, double* out) { return eval_tcyl_points(t, c, in, out); }, same_parameters,
        grid(0.3, 2.2, -0.25, 1.25));
    free_tcylinder(&t);
    free_string(&directrix);
    free_conic(&arc);
}

// A ruled surface of two strings of different lengths and point counts:
// both run from 0 to 1 in step, each span taking an equal share.
TEST_F(KernelSurfaceRoundTrip, RuledSurfaceOfTwoStringsGivesItsPoints) {
    gco_string* first = string_through({0, 0, 0, 40, 5, 10, 90, -5, 20, 150, 0, 15});
    gco_string* second = string_through({-10, 80, 30, 70, 95, 45, 160, 85, 60});
    gco_generator* g1 = generator_of(3, first);
    gco_generator* g2 = generator_of(3, second);
    gco_string* kept = string_through({0, 0, 0, 1, 1, 1});
    gco_rsurface* r = create_rsurface(1400, 0, 0, 0.0, 1.0, &kept, &g1, &g2);
    ASSERT_NE(r, nullptr);
    int kernel = 0;
    ASSERT_EQ(make_ruled(r, &kernel), KI_no_errors);
    expect_same_points(
        "ruled surface of two strings", kernel,
        [r](int c, const double* in, double* out) { return eval_rsurface_points(r, c, in, out); }, same_parameters,
        grid(0.0, 1.0, 0.0, 1.0));
    free_rsurface(&r);
    free_string(&kept);
    free_generator(&g1);
    free_generator(&g2);
    free_string(&first);
    free_string(&second);
}
