// GCO surfaces handed to the kernel layer as the body builder hands them
// (kernel_surface_conversion.h) come back, through the layer's test
// evaluator, as the same points the GCO evaluators give at the same
// parameters: within 1e-9 m at 50 parameter pairs each. This pins the
// B-spline surface's row and column order and knots, the origin, the
// quadrics' axes, sense of turning and parameter roles, and the cone's
// angle sign.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/surface_eval.h"
#include "parasolid/kernel_surface_conversion.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_test_support.h"

using namespace kernel_conversion;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A fresh kernel session per test, checked after it (PkTest).
class KernelSurfaceRoundTrip : public PkTest {};

// A GCO evaluator over a list of (u, v) pairs (model units out).
using GcoPoints = std::function<int(int count, const double* uv, double* out)>;
// The kernel layer's (u, v) of a GCO (u, v).
using KernelParameters = std::function<void(double u, double v, double* ku, double* kv)>;

void same_parameters(double u, double v, double* ku, double* kv) {
    *ku = u;
    *kv = v;
}

// A first parameter that is a length: metres in the kernel.
void length_first(double u, double v, double* ku, double* kv) {
    *ku = u / kKernelScale;
    *kv = v;
}

// 50 pairs on a 10 x 5 grid over [u0, u1] x [v0, v1], ends included.
std::vector<double> grid(double u0, double u1, double v0, double v1) {
    std::vector<double> uv;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 5; ++j) {
            uv.push_back(u0 + (u1 - u0) * i / 9.0);
            uv.push_back(v0 + (v1 - v0) * j / 4.0);
        }
    return uv;
}

void expect_same_points(const char* name, int kernel_surface, const GcoPoints& gco, const KernelParameters& to_kernel,
                        const std::vector<double>& uv) {
    const int count = static_cast<int>(uv.size() / 2);
    ASSERT_EQ(count, 50);
    std::vector<double> expected(3 * uv.size() / 2);
    ASSERT_EQ(gco(count, uv.data(), expected.data()), 0) << name;
    for (int i = 0; i < count; ++i) {
        double ku = 0, kv = 0, p[3] = {};
        to_kernel(uv[2 * i], uv[2 * i + 1], &ku, &kv);
        ASSERT_EQ(pk_layer_eval_surface(kernel_surface, ku, kv, p), KI_no_errors) << name;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], expected[3 * i + k] / kKernelScale, 1e-9)
                << name << " at (" << uv[2 * i] << ", " << uv[2 * i + 1] << ") coordinate " << k;
    }
}

// Control points (x, y, z, weight), row by row, in model millimetres: a
// wavy sheet about 400 mm across whose every point differs.
std::vector<double> wavy_net(int ncols, int nrows, bool rational) {
    std::vector<double> net;
    for (int r = 0; r < nrows; ++r)
        for (int c = 0; c < ncols; ++c) {
            net.push_back(-150.0 + 90.0 * c + 7.0 * r);
            net.push_back(-100.0 + 60.0 * r - 5.0 * c);
            net.push_back(20.0 * std::sin(1.3 * c + 0.7 * r) + 3.0 * c * r);
            net.push_back(rational ? 0.6 + 0.3 * ((3 * c + 5 * r) % 5) : 1.0);
        }
    return net;
}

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
