// Analytic surfaces as surfaces of revolution over a face's range: each
// result, evaluated over a grid of the range, gives the analytic surface's
// points (string generators after the map of u onto 0 .. 1), on tilted frames
// and across the angle seam; ranges that admit no generator and bad surface
// data give -1 and no surface.
#include "geometry/analytic_srevolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/surfaces.h"
#include "geometry/surface_eval.h"
#include "support/test_constants.h"

namespace {


// A tilted orthonormal frame: centre, reference axis X and centre vector Z.
struct Frame {
    double c[3] = {1.5, -2.0, 0.75};
    double x[3] = {0, 0, 0};
    double z[3] = {0, 0, 0};
    Frame() {
        const double a = 0.4, b = -0.7;   // rotations about x, then z
        const double X[3] = {1, 0, 0}, Z[3] = {0, 0, 1};
        auto rot = [&](const double v[3], double out[3]) {
            const double y1 = std::cos(a) * v[1] - std::sin(a) * v[2], z1 = std::sin(a) * v[1] + std::cos(a) * v[2];
            out[0] = std::cos(b) * v[0] - std::sin(b) * y1;
            out[1] = std::sin(b) * v[0] + std::cos(b) * y1;
            out[2] = z1;
        };
        rot(X, x);
        rot(Z, z);
    }
};

// The srevolution at (map(u), v) agrees with the surface at (u, v) over a 9 x 9 grid of the range.
void expect_same_surface(gco_srevolution* srev, const std::function<int(const double*, double*)>& analytic,
                         const double range[4], const std::function<double(double)>& map) {
    for (int i = 0; i <= 8; ++i) {
        for (int j = 0; j <= 8; ++j) {
            const double u = range[0] + (range[2] - range[0]) * i / 8.0;
            const double v = range[1] + (range[3] - range[1]) * j / 8.0;
            const double uv[2] = {u, v}, suv[2] = {map(u), v};
            double expect[3], got[3];
            ASSERT_EQ(analytic(uv, expect), 0);
            ASSERT_EQ(eval_srev_points(srev, 1, suv, got), 0);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], expect[k], 1e-9) << "u " << u << " v " << v;
        }
    }
    EXPECT_DOUBLE_EQ(srev->start_angle, range[1]);
    EXPECT_DOUBLE_EQ(srev->end_angle, range[3]);
}

double same(double u) { return u; }

}  // namespace

TEST(AnalyticSrevolution, CylinderOverItsRangeAndAcrossTheSeam) {
    Frame f;
    gco_cylinder* cyl = create_cylinder(3000, 2.5, f.c, f.x, f.z);
    ASSERT_NE(cyl, nullptr);
    for (const auto& range : {std::vector<double>{2, 0.3, 5, 2.9}, std::vector<double>{-1, 5.5, 0.5, 7.5}}) {
        gco_srevolution* s = nullptr;
        ASSERT_EQ(cylinder_to_srevolution_range(cyl, range.data(), &s), 0);
        ASSERT_EQ(s->generator->kind, 3);
        const double u0 = range[0], u1 = range[2];
        expect_same_surface(
            s, [&](const double* uv, double* p) { return eval_cylinder_points(cyl, 1, uv, p); }, range.data(),
            [&](double u) { return (u - u0) / (u1 - u0); });
        free_srevolution(&s);
    }
    free_cylinder(&cyl);
}

TEST(AnalyticSrevolution, ConeGeneratorsStopAtTheApex) {
    Frame f;
    struct Case {
        double angle;       // cone angle
        double range[4];    // face range
        double start, end;  // expected generator range in u
    };
    // Radius 2: the apex lies at -2 / sin(a).
    const double apex_pos = -2.0 / std::sin(0.5), apex_neg = -2.0 / std::sin(-0.5);
    const Case cases[] = {
        {0.5, {-1, 0, 3, 2}, -1, 3},
        {0.5, {apex_pos - 1, 0, 3, 2}, apex_pos, 3},   // starts below the apex: from the apex
        {-0.5, {-1, 0.5, apex_neg + 1, 6.5}, -1, apex_neg},
        {0.0, {-3, 0, 4, 1}, -3, 4},
    };
    for (const Case& c : cases) {
        gco_cone* cone = create_cone(3100, 2.0, c.angle, f.c, f.x, f.z);
        ASSERT_NE(cone, nullptr);
        gco_srevolution* s = nullptr;
        ASSERT_EQ(cone_to_srevolution_range(cone, c.range, &s), 0) << c.angle;
        const double grid[4] = {c.start, c.range[1], c.end, c.range[3]};
        expect_same_surface(
            s, [&](const double* uv, double* p) { return eval_cone_points(cone, 1, uv, p); }, grid,
            [&](double u) { return (u - c.start) / (c.end - c.start); });
        free_srevolution(&s);
        free_cone(&cone);
    }
}

TEST(AnalyticSrevolution, SphereAndTorusKeepTheirParameters) {
    Frame f;
    gco_sphere* sphere = create_sphere(3200, 3.0, f.c, f.x, f.z);
    ASSERT_NE(sphere, nullptr);
    const double srange[4] = {-kPi / 2, 4.0, kPi / 3, 4.0 + 2 * kPi};   // pole to latitude, across the seam
    gco_srevolution* s = nullptr;
    ASSERT_EQ(sphere_to_srevolution_range(sphere, srange, &s), 0);
    EXPECT_EQ(s->generator->kind, 2);
    expect_same_surface(s, [&](const double* uv, double* p) { return eval_sphere_points(sphere, 1, uv, p); },
                        srange, same);
    free_srevolution(&s);
    free_sphere(&sphere);

    struct Case {
        double R, rho;
        double range[4];
    };
    const Case cases[] = {
        {4.0, 1.0, {-1.0, 0.2, 5.0, 3.0}},         // ring torus, any minor range
        {1.00005, 1.0, {-3.0, 0.0, 3.0, 6.0}},    // just past touching, inside one turn
        {1.0, 2.0, {-2.0, 1.0, 2.0, 2.0}},        // spindle, inside the limit 2 pi / 3
    };
    for (const Case& c : cases) {
        gco_torus* torus = create_torus(3300, c.R, c.rho, f.c, f.x, f.z);
        ASSERT_NE(torus, nullptr);
        ASSERT_EQ(torus_to_srevolution_range(torus, c.range, &s), 0) << c.R;
        expect_same_surface(s, [&](const double* uv, double* p) { return eval_torus_points(torus, 1, uv, p); },
                            c.range, same);
        free_srevolution(&s);
        free_torus(&torus);
    }
}

TEST(AnalyticSrevolution, TorusRangesMovedByATurnOrRefused) {
    Frame f;
    // Just past touching: both ends beyond pi move down one turn.
    gco_torus* near = create_torus(3300, 1.00005, 1.0, f.c, f.x, f.z);
    const double up[4] = {3.5, 0, 4.5, 1};
    gco_srevolution* s = nullptr;
    ASSERT_EQ(torus_to_srevolution_range(near, up, &s), 0);
    const gco_conic* arc = static_cast<const gco_conic*>(s->generator->object);
    EXPECT_NEAR(arc->start_angle, 3.5 - 2 * kPi, 1e-12);
    EXPECT_NEAR(arc->end_angle, 4.5 - 2 * kPi, 1e-12);
    free_srevolution(&s);
    const double across[4] = {2.0, 0, 4.0, 1};   // one end each side of pi
    EXPECT_EQ(torus_to_srevolution_range(near, across, &s), -1);
    EXPECT_EQ(s, nullptr);
    free_torus(&near);

    // Spindle R = rho / 2: the limit is pi - acos(1 / 2) = 2 pi / 3.
    gco_torus* spindle = create_torus(3300, 1.0, 2.0, f.c, f.x, f.z);
    const double inside[4] = {-1.0, 0, 2.0, 1}, beyond[4] = {-1.0, 0, 2.5, 1}, below[4] = {-2.2, 0, 1.0, 1};
    ASSERT_EQ(torus_to_srevolution_range(spindle, inside, &s), 0);
    free_srevolution(&s);
    EXPECT_EQ(torus_to_srevolution_range(spindle, beyond, &s), -1);
    EXPECT_EQ(torus_to_srevolution_range(spindle, below, &s), -1);
    EXPECT_EQ(s, nullptr);
    free_torus(&spindle);
}

TEST(AnalyticSrevolution, RangesWithoutAGeneratorAndBadDataAreRefused) {
    Frame f;
    gco_cylinder* cyl = create_cylinder(3000, 2.0, f.c, f.x, f.z);
    gco_cone* cone = create_cone(3100, 2.0, 0.5, f.c, f.x, f.z);
    gco_sphere* sphere = create_sphere(3200, 2.0, f.c, f.x, f.z);
    gco_torus* torus = create_torus(3300, 3.0, 1.0, f.c, f.x, f.z);
    const double apex = -2.0 / std::sin(0.5);
    const std::vector<std::vector<double>> bad_ranges = {
        {5, 0, 2, 1},          // u reversed
        {2, 0, 2, 1},          // u span 0
        {0, 1, 1, 1},          // v span 0
        {0, 2, 1, 1},          // v reversed
        {kNaN, 0, 1, 1},
        {0, 0, 1, std::numeric_limits<double>::infinity()},
    };
    gco_srevolution* s = nullptr;
    for (const auto& r : bad_ranges) {
        EXPECT_EQ(cylinder_to_srevolution_range(cyl, r.data(), &s), -1);
        EXPECT_EQ(cone_to_srevolution_range(cone, r.data(), &s), -1);
        EXPECT_EQ(sphere_to_srevolution_range(sphere, r.data(), &s), -1);
        EXPECT_EQ(torus_to_srevolution_range(torus, r.data(), &s), -1);
    }
    // A cone range wholly beyond the apex.
    const double far[4] = {apex - 3, 0, apex - 1, 1};
    EXPECT_EQ(cone_to_srevolution_range(cone, far, &s), -1);
    EXPECT_EQ(s, nullptr);

    const double ok[4] = {0, 0, 1, 1};
    cyl->radius = 0.0;
    EXPECT_EQ(cylinder_to_srevolution_range(cyl, ok, &s), -1);
    cyl->radius = 2.0;
    cyl->centre_point[1] = kNaN;
    EXPECT_EQ(cylinder_to_srevolution_range(cyl, ok, &s), -1);
    sphere->radius = 0.0;
    EXPECT_EQ(sphere_to_srevolution_range(sphere, ok, &s), -1);
    sphere->radius = 2.0;
    for (int k = 0; k < 3; ++k) sphere->reference_axis[k] = f.z[k];   // X along Z: no plane for the arc
    EXPECT_EQ(sphere_to_srevolution_range(sphere, ok, &s), -1);
    torus->minor_radius = 0.0;
    EXPECT_EQ(torus_to_srevolution_range(torus, ok, &s), -1);
    torus->minor_radius = kNaN;
    EXPECT_EQ(torus_to_srevolution_range(torus, ok, &s), -1);
    cone->cone_angle = 0.0;
    cone->radius = 0.0;   // a cylinder on its axis
    EXPECT_EQ(cone_to_srevolution_range(cone, ok, &s), -1);
    cone->radius = -1.0;
    cone->cone_angle = 0.5;
    EXPECT_EQ(cone_to_srevolution_range(cone, ok, &s), -1);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(cylinder_to_srevolution_range(nullptr, ok, &s), -1);
    EXPECT_EQ(sphere_to_srevolution_range(sphere, nullptr, &s), -1);
    free_cylinder(&cyl);
    free_cone(&cone);
    free_sphere(&sphere);
    free_torus(&torus);
}
