// Analytic surfaces as surfaces of revolution over a face's range: each
// result, evaluated over a grid of the range, gives the analytic surface's
// points (string generators after the map of u onto 0 .. 1), on tilted frames
// and across the angle seam; ranges that admit no generator and bad surface
// data give -1 and no surface. Whole surfaces: the generators' lengths and
// ends (the cone's apex, the torus tube's ends on the axis), the reversed
// axis of a cone with its apex at the centre, the orthonormal frame a sphere
// or torus is given, and bad data refused with the object left alone.
#include "geometry/analytic_srevolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/surfaces.h"
#include "geometry/surface_eval.h"
#include "support/test_constants.h"

namespace {


// A tilted orthonormal frame: centre, reference axis X and centre vector Z.
struct Frame {
    // The centre lies off the origin and the axes are tilted, so a conversion that forgot the
    // centre or assumed the coordinate axes would give visibly wrong points.
    double c[3] = {1.5, -2.0, 0.75};
    double x[3] = {0, 0, 0};
    double z[3] = {0, 0, 0};
    Frame() {
        const double a = 0.4, b = -0.7;   // rotations about x, then z
        const double X[3] = {1, 0, 0}, Z[3] = {0, 0, 1};
        // Both steps are rotations, so the images of X and Z stay unit vectors at right angles. X
        // lies on the first rotation's axis and is moved by the second alone, giving about (0.765,
        // -0.644, 0); Z becomes about (-0.251, -0.298, 0.921).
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
            // A range is stored as {u0, v0, u1, v1}, so the u ends are at 0 and 2 and the v ends
            // at 1 and 3. Steps 0 and 8 hit both ends exactly enough to test the edges of the
            // range too.
            const double u = range[0] + (range[2] - range[0]) * i / 8.0;
            const double v = range[1] + (range[3] - range[1]) * j / 8.0;
            // Only u is mapped. The angle v must mean the same on both surfaces, which holds when
            // the axis has the direction of Z and angle 0 is at X.
            const double uv[2] = {u, v}, suv[2] = {map(u), v};
            double expect[3], got[3];
            ASSERT_EQ(analytic(uv, expect), 0);
            ASSERT_EQ(eval_srev_points(srev, 1, suv, got), 0);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], expect[k], 1e-9) << "u " << u << " v " << v;
        }
    }
    // The angles must come back as given, even beyond 2 pi. A range of 5.5 to 7.5 that was moved
    // back by a turn would give the same points but fail here.
    EXPECT_DOUBLE_EQ(srev->start_angle, range[1]);
    EXPECT_DOUBLE_EQ(srev->end_angle, range[3]);
}

// For arc generators: the arc's own angle is already the surface's u, so nothing is mapped.
double same(double u) { return u; }

}  // namespace

TEST(AnalyticSrevolution, CylinderOverItsRangeAndAcrossTheSeam) {
    Frame f;
    gco_cylinder* cyl = create_cylinder(3000, 2.5, f.c, f.x, f.z);
    ASSERT_NE(cyl, nullptr);
    // The second range starts below the centre, at u = -1, and its angles run from 5.5 to 7.5,
    // across 2 pi at about 6.28. The same cylinder serves both ranges.
    for (const auto& range : {std::vector<double>{2, 0.3, 5, 2.9}, std::vector<double>{-1, 5.5, 0.5, 7.5}}) {
        gco_srevolution* s = nullptr;
        ASSERT_EQ(cylinder_to_srevolution_range(cyl, range.data(), &s), 0);
        ASSERT_EQ(s->generator->kind, 3);
        const double u0 = range[0], u1 = range[2];
        // The generator is a straight string whose parameter runs from 0 to 1. For the range 2 ..
        // 5, u = 3.5 maps to (3.5 - 2) / 3 = 0.5.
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
        // The comparison runs over the shortened u range, because the generator has no points
        // beyond the apex. In the second case the face starts at about -5.17 but the grid at
        // -4.17. The angles are not shortened.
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
    // A full turn that starts at 4.0 instead of 0, so the end angle is about 10.28 and the seam
    // lies inside the range.
    const double srange[4] = {-kPi / 2, 4.0, kPi / 3, 4.0 + 2 * kPi};   // pole to latitude, across the seam
    gco_srevolution* s = nullptr;
    ASSERT_EQ(sphere_to_srevolution_range(sphere, srange, &s), 0);
    EXPECT_EQ(s->generator->kind, 2);
    expect_same_surface(s, [&](const double* uv, double* p) { return eval_sphere_points(sphere, 1, uv, p); },
                        srange, same);
    free_srevolution(&s);
    free_sphere(&sphere);

    struct Case {
        // R is the distance of the tube's centre from the axis and rho the tube's radius. Where
        // the tube reaches the axis, only the part on the outer side, with R + rho cos(u) above 0,
        // can be turned into a surface of revolution.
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
    // 3.5 and 4.5 both lie past pi, on a part of the circle that is equally reached from -2.78 to
    // -1.78. The same points result, with angles inside -pi .. pi.
    const double up[4] = {3.5, 0, 4.5, 1};
    gco_srevolution* s = nullptr;
    ASSERT_EQ(torus_to_srevolution_range(near, up, &s), 0);
    const gco_conic* arc = static_cast<const gco_conic*>(s->generator->object);
    EXPECT_NEAR(arc->start_angle, 3.5 - 2 * kPi, 1e-12);
    EXPECT_NEAR(arc->end_angle, 4.5 - 2 * kPi, 1e-12);
    free_srevolution(&s);
    // Here no whole turn helps: 4.0 is above pi, and one turn down 2.0 becomes -4.28, below -pi.
    // The arc would have to pass the point nearest the axis, so the range is refused.
    const double across[4] = {2.0, 0, 4.0, 1};   // one end each side of pi
    EXPECT_EQ(torus_to_srevolution_range(near, across, &s), -1);
    EXPECT_EQ(s, nullptr);
    free_torus(&near);

    // Spindle R = rho / 2: the limit is pi - acos(1 / 2) = 2 pi / 3.
    gco_torus* spindle = create_torus(3300, 1.0, 2.0, f.c, f.x, f.z);
    // The limit is about 2.094 on both sides. 2.0 is inside it, 2.5 is beyond the upper end, and
    // -2.2 is beyond the lower end.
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
    // The last two entries need a check of their own. NaN makes every ordering comparison false,
    // so a plain test for reversed ends lets it through, and infinity passes because 0 is less
    // than it.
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

    // From here on the range is valid, so each refusal has to come from the object. Bad values are
    // stored in the fields of finished objects, which leaves it to the conversion to find them.
    const double ok[4] = {0, 0, 1, 1};
    cyl->radius = 0.0;
    EXPECT_EQ(cylinder_to_srevolution_range(cyl, ok, &s), -1);
    // The radius is put back before the centre is spoiled. Otherwise the zero radius would still
    // cause the refusal and the NaN would go untested.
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

// ---- Whole surfaces -----------------------------------------------------------------

namespace {

// Distance of P from the line through c along the unit vector z.
double distance_from_axis(const double P[3], const double c[3], const double z[3]) {
    // Splits P - c into the part along z and the rest, whose length is the distance. For d = (3,
    // 0, 4) and z = (0, 0, 1), along is 4, the rest is (3, 0, 0) and the distance 3.
    const double d[3] = {P[0] - c[0], P[1] - c[1], P[2] - c[2]};
    const double along = d[0] * z[0] + d[1] * z[1] + d[2] * z[2];
    double sq = 0.0;
    for (int k = 0; k < 3; ++k) sq += (d[k] - along * z[k]) * (d[k] - along * z[k]);
    return std::sqrt(sq);
}

double length_between(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The two points of a one-section, two-point string (checked).
const double* two_points(const gco_string* s) {
    // The checks are EXPECTs because the function returns a value. The pointer leads into the
    // string itself: six doubles, the second point at + 3, valid until the surface that owns the
    // string is freed.
    EXPECT_EQ(s->num_sections, 1);
    EXPECT_EQ(s->sections[0].num_points, 2);
    return s->sections[0].points;
}

// A tolerance of 0.0 demands exactly equal coordinates. The tests use it where a point must be the
// centre itself and not a computed neighbour.
void expect_point(const double* got, const double* want, double tol, const char* what) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tol) << what << " [" << k << "]";
}

// The point c + a x + b z.
void combine(const double c[3], double a, const double x[3], double b, const double z[3], double out[3]) {
    // The vectors are used at the length they have, not normalised, so a and b are distances only
    // when x and z are unit vectors.
    for (int k = 0; k < 3; ++k) out[k] = c[k] + a * x[k] + b * z[k];
}

// The srevolution at (u, v) of a grid over [u0, u1] x [0, 2 pi] agrees with the
// analytic surface at (map_u(u), map_v(v)).
void expect_whole_surface(gco_srevolution* srev, const std::function<int(const double*, double*)>& analytic,
                          double u0, double u1, const std::function<double(double)>& map_u,
                          const std::function<double(double)>& map_v) {
    for (int i = 0; i <= 8; ++i) {
        for (int j = 0; j <= 8; ++j) {
            // Both parameters are mapped here, unlike in expect_same_surface, because a surface
            // turned about the reversed axis runs through its angles the other way. The last
            // column, v = 2 pi, must fall on the first again.
            const double u = u0 + (u1 - u0) * i / 8.0, v = 2 * kPi * j / 8.0;
            const double suv[2] = {u, v}, auv[2] = {map_u(u), map_v(v)};
            double expect[3], got[3];
            ASSERT_EQ(analytic(auv, expect), 0);
            ASSERT_EQ(eval_srev_points(srev, 1, suv, got), 0);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], expect[k], 1e-9) << "u " << u << " v " << v;
        }
    }
}

double keep_angle(double v) { return v; }

}  // namespace

TEST(AnalyticSrevolutionWhole, CylinderGeneratorRunsFiveRadiiUpTheAxis) {
    Frame f;
    gco_cylinder* cyl = create_cylinder(3000, 2.0, f.c, f.x, f.z);
    ASSERT_NE(cyl, nullptr);
    gco_srevolution* s = nullptr;
    ASSERT_EQ(cylinder_to_srevolution(cyl, &s), 0);
    EXPECT_DOUBLE_EQ(s->start_angle, 0.0);
    EXPECT_DOUBLE_EQ(s->end_angle, 2 * kPi);
    // The axis is a string from the centre to the point one unit along Z. Its direction decides
    // which way the angle v runs.
    const double* axis = two_points(s->axis);
    double top[3];
    combine(f.c, 0.0, f.x, 1.0, f.z, top);
    expect_point(axis, f.c, 1e-12, "axis start");
    expect_point(axis + 3, top, 1e-12, "axis end");
    ASSERT_EQ(s->generator->kind, GCO_STRING);
    const double* g = two_points(static_cast<const gco_string*>(s->generator->object));
    double a[3], b[3];
    combine(f.c, 2.0, f.x, 0.0, f.z, a);
    // The radius is 2, so five radii make 10: the generator goes from c + 2 X to c + 2 X + 10 Z,
    // parallel to the axis.
    combine(f.c, 2.0, f.x, 10.0, f.z, b);
    expect_point(g, a, 1e-12, "generator start");
    expect_point(g + 3, b, 1e-12, "generator end");
    EXPECT_NEAR(length_between(g, g + 3), 10.0, 1e-12);
    EXPECT_NEAR(distance_from_axis(g, f.c, f.z), 2.0, 1e-12);
    EXPECT_NEAR(distance_from_axis(g + 3, f.c, f.z), 2.0, 1e-12);
    // The string's parameter 0 .. 1 covers heights 0 to 10, so t = 0.5 is compared with the
    // cylinder at u = 5.
    expect_whole_surface(
        s, [&](const double* uv, double* p) { return eval_cylinder_points(cyl, 1, uv, p); }, 0.0, 1.0,
        [](double t) { return 10.0 * t; }, keep_angle);
    free_srevolution(&s);
    free_cylinder(&cyl);
}

TEST(AnalyticSrevolutionWhole, ConeGeneratorEndsAtTheApexOrAfterFive) {
    Frame f;
    struct Case {
        double angle, radius;
        double length;       // expected generator length
        bool ends_on_axis;   // the generator reaches the apex
    };
    // A narrowing cone loses sin of the angle in radius per unit of slant. From radius 1 at -pi /
    // 4 the apex comes after 1 / 0.7071 = 1.414, before five. From radius 10 it would take 14.14,
    // so the generator is cut at five, where the radius is still about 6.46.
    const Case cases[] = {
        {-kPi / 4, 1.0, std::sqrt(2.0), true},
        {-kPi / 4, 10.0, 5.0, false},
        {-0.3, 1e-4, 1e-4 / std::sin(0.3), true},   // not below 1e-4: still to the apex
        {0.5, 2.0, 5.0, false},                      // widening: always five
        {0.0, 2.0, 5.0, false},
        {0.3, 5e-5, 5.0, false},                     // small radius of a widening cone stays
    };
    for (const Case& c : cases) {
        gco_cone* cone = create_cone(3100, c.radius, c.angle, f.c, f.x, f.z);
        ASSERT_NE(cone, nullptr);
        gco_srevolution* s = nullptr;
        ASSERT_EQ(cone_to_srevolution(cone, &s), 0) << c.angle << " " << c.radius;
        // In these cases the conversion must not touch the cone's radius. Setting it to 0 is
        // reserved for a narrowing cone with a radius closer to 0 than 1e-4.
        EXPECT_EQ(cone->radius, c.radius);
        const double* axis = two_points(s->axis);
        expect_point(axis, f.c, 1e-12, "axis start");
        ASSERT_EQ(s->generator->kind, GCO_STRING);
        const double* g = two_points(static_cast<const gco_string*>(s->generator->object));
        double a[3], b[3];
        combine(f.c, c.radius, f.x, 0.0, f.z, a);
        // Starts from a, not from the centre, and goes sideways by length * sin and along Z by
        // length * cos. In the first case that is -1 and +1, so the end is the point on the axis
        // one unit above the centre.
        combine(a, c.length * std::sin(c.angle), f.x, c.length * std::cos(c.angle), f.z, b);
        expect_point(g, a, 1e-12, "generator start");
        expect_point(g + 3, b, 1e-12, "generator end");
        EXPECT_NEAR(length_between(g, g + 3), c.length, 1e-12);
        if (c.ends_on_axis)
            EXPECT_NEAR(distance_from_axis(g + 3, f.c, f.z), 0.0, 1e-12);
        else
            EXPECT_GT(distance_from_axis(g + 3, f.c, f.z), 1e-3);
        const double L = c.length;
        expect_whole_surface(
            s, [&](const double* uv, double* p) { return eval_cone_points(cone, 1, uv, p); }, 0.0, 1.0,
            [L](double t) { return L * t; }, keep_angle);
        free_srevolution(&s);
        free_cone(&cone);
    }
}

TEST(AnalyticSrevolutionWhole, NarrowingConeWithItsApexAtTheCentreTurnsAboutTheReversedAxis) {
    Frame f;
    const double angle = -0.3, sa = std::sin(angle), ca = std::cos(angle);
    // All four radii are closer to 0 than 1e-4, on either side of it, and are treated as an apex
    // at the centre. The cone is created with radius 1 and the small value stored afterwards.
    for (double r : {5e-5, 0.0, -5e-5, 9.9e-5}) {
        gco_cone* cone = create_cone(3100, 1.0, angle, f.c, f.x, f.z);
        ASSERT_NE(cone, nullptr);
        cone->radius = r;
        gco_srevolution* s = nullptr;
        ASSERT_EQ(cone_to_srevolution(cone, &s), 0) << r;
        // The conversion writes the 0 into the cone itself, so the later comparison evaluates the
        // cone with its apex exactly at the centre.
        EXPECT_EQ(cone->radius, 0.0) << r;
        const double* axis = two_points(s->axis);
        double top[3], end[3];
        combine(f.c, 0.0, f.x, 1.0, f.z, top);
        // The order of the two points is swapped compared with the other surfaces: the axis starts
        // one unit up and ends at the centre, so it points along -Z.
        expect_point(axis, top, 1e-12, "axis start");
        expect_point(axis + 3, f.c, 1e-12, "axis end");
        const double* g = two_points(static_cast<const gco_string*>(s->generator->object));
        // Above its apex this cone has no positive radius, so the generator goes down. sa is
        // negative, about -0.296, which makes the end c + 1.48 X - 4.78 Z, the cone's point at u =
        // -5.
        combine(f.c, -5.0 * sa, f.x, -5.0 * ca, f.z, end);
        expect_point(g, f.c, 0.0, "generator start");
        expect_point(g + 3, end, 1e-12, "generator end");
        // Angle 0 is X: the generator leaves the axis towards X.
        const double d[3] = {g[3] - g[0], g[4] - g[1], g[5] - g[2]};
        EXPECT_GT(d[0] * f.x[0] + d[1] * f.x[1] + d[2] * f.x[2], 0.0);
        // About the reversed axis the angle runs the other way round.
        expect_whole_surface(
            s, [&](const double* uv, double* p) { return eval_cone_points(cone, 1, uv, p); }, 0.0, 1.0,
            [](double t) { return -5.0 * t; }, [](double v) { return -v; });
        free_srevolution(&s);
        free_cone(&cone);
    }
}

TEST(AnalyticSrevolutionWhole, SphereArcRunsFromPoleToPoleThroughX) {
    Frame f;
    gco_sphere* sphere = create_sphere(3200, 3.0, f.c, f.x, f.z);
    ASSERT_NE(sphere, nullptr);
    gco_srevolution* s = nullptr;
    ASSERT_EQ(sphere_to_srevolution(sphere, &s), 0);
    ASSERT_EQ(s->generator->kind, GCO_CONIC);
    const auto* arc = static_cast<const gco_conic*>(s->generator->object);
    EXPECT_EQ(arc->type, 'a');
    EXPECT_DOUBLE_EQ(arc->hmajor, 3.0);
    EXPECT_DOUBLE_EQ(arc->start_angle, -kPi / 2);
    EXPECT_DOUBLE_EQ(arc->end_angle, kPi / 2);
    // Three (u, v) pairs evaluated in one call, giving nine coordinates: the two poles and,
    // between them, the point at latitude 0 and angle 0, which has to lie on X.
    const double uv[6] = {-kPi / 2, 0.0, 0.0, 0.0, kPi / 2, 0.0};
    double p[9], want[3];
    ASSERT_EQ(eval_srev_points(s, 3, uv, p), 0);
    combine(f.c, 0.0, f.x, -3.0, f.z, want);
    expect_point(p, want, 1e-12, "south pole");
    combine(f.c, 3.0, f.x, 0.0, f.z, want);
    expect_point(p + 3, want, 1e-12, "on X");
    combine(f.c, 0.0, f.x, 3.0, f.z, want);
    expect_point(p + 6, want, 1e-12, "north pole");
    expect_whole_surface(
        s, [&](const double* q, double* out) { return eval_sphere_points(sphere, 1, q, out); }, -kPi / 2, kPi / 2,
        keep_angle, keep_angle);
    free_srevolution(&s);
    free_sphere(&sphere);
}

// Z not perpendicular to X (and X not of unit length): the object gets the
// orthonormal frame, and the surface of revolution is the sphere on it, both
// poles included.
TEST(AnalyticSrevolutionWhole, SphereWithASlantedAxisIsMadeOnTheOrthonormalFrame) {
    const double c[3] = {1.0, 2.0, -1.0}, x[3] = {2.0, 0.0, 0.0}, z[3] = {0.9, 0.0, 1.2};
    const double unit_x[3] = {1.0, 0.0, 0.0}, perpendicular[3] = {0.0, 0.0, 1.0};
    gco_sphere* sphere = create_sphere(3202, 2.0, c);
    ASSERT_NE(sphere, nullptr);
    // The sphere is created without axes and the slanted ones are stored directly, so the
    // conversion meets them unchanged.
    std::copy(x, x + 3, sphere->reference_axis);
    std::copy(z, z + 3, sphere->centre_vector);
    gco_srevolution* s = nullptr;
    ASSERT_EQ(sphere_to_srevolution(sphere, &s), 0);
    // X is only scaled to unit length. Z then loses its part along X: (0.9, 0, 1.2) becomes (0, 0,
    // 1.2) and, at unit length, (0, 0, 1). The corrected axes are stored in the sphere.
    expect_point(sphere->reference_axis, unit_x, 1e-15, "own X");
    expect_point(sphere->centre_vector, perpendicular, 1e-15, "own Z");
    const double* axis = two_points(s->axis);
    double top[3], want[3];
    combine(c, 0.0, x, 1.0, perpendicular, top);
    expect_point(axis, c, 0.0, "axis start");
    expect_point(axis + 3, top, 1e-15, "axis end");
    const double ends[4] = {-kPi / 2, 0.0, kPi / 2, 0.0};
    double p[6];
    ASSERT_EQ(eval_srev_points(s, 2, ends, p), 0);
    combine(c, 0.0, x, -2.0, perpendicular, want);
    expect_point(p, want, 1e-12, "arc start");
    combine(c, 0.0, x, 2.0, perpendicular, want);
    expect_point(p + 3, want, 1e-12, "arc end");
    for (int i = 0; i <= 6; ++i) {
        for (int j = 0; j < 8; ++j) {
            const double q[2] = {-kPi / 2 + kPi * i / 6.0, 2 * kPi * j / 8.0};
            double got[3];
            ASSERT_EQ(eval_srev_points(s, 1, q, got), 0);
            // Catches an arc drawn in slanted axes. With Z scaled to (0.6, 0, 0.8) but not made
            // perpendicular, the arc's point at 45 degrees would be about 2.53 from the centre
            // instead of 2.
            EXPECT_NEAR(length_between(got, c), 2.0, 1e-12);
        }
    }
    // The sphere is evaluated on the frame the conversion gave it, so this comparison makes sense
    // only after the conversion.
    expect_whole_surface(
        s, [&](const double* q, double* out) { return eval_sphere_points(sphere, 1, q, out); }, -kPi / 2, kPi / 2,
        keep_angle, keep_angle);
    free_srevolution(&s);
    free_sphere(&sphere);
}

TEST(AnalyticSrevolutionWhole, TorusArcByHowTheTubeMeetsTheAxis) {
    Frame f;
    struct Case {
        double R, rho;
        double start, end;   // expected arc angles
        bool ends_on_axis;
    };
    // The tube meets the axis where R + rho cos(u) = 0, that is at acos(-R / rho) to both sides of
    // 0. For R = 1, rho = 2 this is acos(-0.5) = 2 pi / 3, for R = 0 it is pi / 2, and for R =
    // -0.5, rho = 1 it is pi / 3.
    const Case cases[] = {
        {2.0, 1.0, 0.0, 2 * kPi, false},                        // ring torus: the whole circle
        {1.00005, 1.0, -kPi, kPi, false},                      // just clear of the axis
        {1.0, 2.0, -2 * kPi / 3, 2 * kPi / 3, true},           // spindle: the outer part
        {0.0, 2.0, -kPi / 2, kPi / 2, true},                   // a sphere
        {-0.5, 1.0, -std::acos(0.5), std::acos(0.5), true},    // centre circle behind the axis
    };
    for (const Case& c : cases) {
        gco_torus* torus = create_torus(3300, c.R, c.rho, f.c, f.x, f.z);
        ASSERT_NE(torus, nullptr);
        gco_srevolution* s = nullptr;
        ASSERT_EQ(torus_to_srevolution(torus, &s), 0) << c.R;
        ASSERT_EQ(s->generator->kind, GCO_CONIC);
        const auto* arc = static_cast<const gco_conic*>(s->generator->object);
        EXPECT_DOUBLE_EQ(arc->hmajor, c.rho);
        EXPECT_NEAR(arc->start_angle, c.start, 1e-14) << c.R;
        EXPECT_NEAR(arc->end_angle, c.end, 1e-14) << c.R;
        // The expected end angles are evaluated on the surface itself, so the test also shows that
        // the arc's angle is measured from X, with the ends at the axis where the table says so.
        const double ends[4] = {c.start, 0.0, c.end, 0.0};
        double p[6];
        ASSERT_EQ(eval_srev_points(s, 2, ends, p), 0);
        if (c.ends_on_axis) {
            EXPECT_NEAR(distance_from_axis(p, f.c, f.z), 0.0, 1e-12) << c.R;
            EXPECT_NEAR(distance_from_axis(p + 3, f.c, f.z), 0.0, 1e-12) << c.R;
        }
        // With R = 0 the half circle of radius 2 runs from c - 2 Z to c + 2 Z, which are the poles
        // of a sphere. This fixes the direction of the arc, which the distance from the axis alone
        // leaves open.
        if (c.R == 0.0) {
            double want[3];
            combine(f.c, 0.0, f.x, -c.rho, f.z, want);
            expect_point(p, want, 1e-12, "R 0 start");
            combine(f.c, 0.0, f.x, c.rho, f.z, want);
            expect_point(p + 3, want, 1e-12, "R 0 end");
        }
        expect_whole_surface(
            s, [&](const double* q, double* out) { return eval_torus_points(torus, 1, q, out); }, c.start, c.end,
            keep_angle, keep_angle);
        free_srevolution(&s);
        free_torus(&torus);
    }
}

// The tube centre lies at R along the unit X even when X is not of unit length.
TEST(AnalyticSrevolutionWhole, TorusWithASlantedAxisIsMadeOnTheOrthonormalFrame) {
    const double c[3] = {0.5, -1.0, 2.0}, x[3] = {0.0, 3.0, 0.0}, z[3] = {0.0, -0.5, 2.0};
    gco_torus* torus = create_torus(3302, 4.0, 1.0, c);
    ASSERT_NE(torus, nullptr);
    std::copy(x, x + 3, torus->reference_axis);
    std::copy(z, z + 3, torus->centre_vector);
    gco_srevolution* s = nullptr;
    ASSERT_EQ(torus_to_srevolution(torus, &s), 0);
    // Expected frame: X scaled from length 3 to 1, and Z freed of its part along X, so (0, -0.5,
    // 2) becomes (0, 0, 2) and then (0, 0, 1).
    const double unit_x[3] = {0.0, 1.0, 0.0}, unit_z[3] = {0.0, 0.0, 1.0};
    expect_point(torus->reference_axis, unit_x, 1e-15, "own X");
    expect_point(torus->centre_vector, unit_z, 1e-15, "own Z");
    const double q[2] = {0.0, 0.0};
    double p[3], want[3];
    ASSERT_EQ(eval_srev_points(s, 1, q, p), 0);
    // The outermost point lies R + rho = 4 + 1 = 5 from the centre. Had the stored X of length 3
    // been used for R, the tube's centre alone would be 12 away.
    combine(c, 5.0, unit_x, 0.0, unit_z, want);
    expect_point(p, want, 1e-12, "outer point at angle 0");
    expect_whole_surface(
        s, [&](const double* uv, double* out) { return eval_torus_points(torus, 1, uv, out); }, 0.0, 2 * kPi,
        keep_angle, keep_angle);
    free_srevolution(&s);
    free_torus(&torus);
}

namespace {

// The frame changes that leave a quadric without a usable frame.
template <typename Quadric>
void spoil_frame(Quadric* q, int which) {
    // One template serves all four surface types because their centre, axis and reference fields
    // have the same names. Each case changes one of the three vectors and leaves the radii and
    // angles valid, so only the frame can be the cause of a refusal.
    const double inf = std::numeric_limits<double>::infinity();
    double* c = q->centre_point;
    double* x = q->reference_axis;
    double* z = q->centre_vector;
    switch (which) {
        case 0: c[1] = kNaN; break;
        case 1: x[2] = inf; break;
        case 2: z[0] = kNaN; break;
        case 3: z[0] = z[1] = z[2] = 0.0; break;          // zero axis
        case 4: std::copy(z, z + 3, x); break;            // X along Z
        // Cases 4 and 5 put X on the line of Z, once in the same direction and once opposite with
        // length 2. In both, nothing of X remains across Z to fix angle 0.
        case 5: for (int k = 0; k < 3; ++k) x[k] = -2.0 * z[k]; break;
        case 6: x[0] = x[1] = x[2] = 0.0; break;
        default: break;
    }
}
// The number of cases in the switch of spoil_frame, which must be kept in step with it. A case
// beyond this count is never run; a count too high reaches the default, which leaves the frame
// usable, and the expected refusal does not come.
const int kFrameSpoils = 7;

// The conversion refuses the object: -1, no surface, the object unchanged.
template <typename Quadric>
void expect_refused(int (*convert)(Quadric*, gco_srevolution**), Quadric* q, const std::string& what) {
    // The copy is compared as raw bytes afterwards. A comparison by value would fail on fields
    // holding NaN even if nothing had changed, since NaN is not equal to itself.
    const Quadric before = *q;
    gco_srevolution* s = nullptr;
    EXPECT_EQ(convert(q, &s), -1) << what;
    EXPECT_EQ(s, nullptr) << what;
    EXPECT_EQ(std::memcmp(&before, q, sizeof before), 0) << what;
}

// Gives the conversion the exact function type that expect_refused takes, with a non-const object
// pointer. The other three conversions can be passed directly.
int convert_cylinder(gco_cylinder* q, gco_srevolution** out) { return cylinder_to_srevolution(q, out); }

}  // namespace

TEST(AnalyticSrevolutionWhole, BadFramesAreRefusedAndChangeNothing) {
    Frame f;
    // Each round makes new objects, so one change to a frame never adds to another.
    for (int which = 0; which < kFrameSpoils; ++which) {
        const std::string what = "frame change " + std::to_string(which);
        gco_cylinder* cyl = create_cylinder(3000, 2.0, f.c, f.x, f.z);
        spoil_frame(cyl, which);
        expect_refused(convert_cylinder, cyl, what);
        free_cylinder(&cyl);
        // This cone passes the apex rule, so a conversion that stored the new radius before
        // checking the frame would return -1 with a changed object, and the byte comparison would
        // show it.
        gco_cone* cone = create_cone(3100, 2e-5, -0.3, f.c, f.x, f.z);   // its radius would become 0
        spoil_frame(cone, which);
        expect_refused(cone_to_srevolution, cone, what);
        free_cone(&cone);
        gco_sphere* sphere = create_sphere(3200, 2.0, f.c, f.x, f.z);
        spoil_frame(sphere, which);
        expect_refused(sphere_to_srevolution, sphere, what);
        free_sphere(&sphere);
        gco_torus* torus = create_torus(3300, 3.0, 1.0, f.c, f.x, f.z);
        spoil_frame(torus, which);
        expect_refused(torus_to_srevolution, torus, what);
        free_torus(&torus);
    }
}

TEST(AnalyticSrevolutionWhole, BadRadiiAndAnglesAreRefusedAndChangeNothing) {
    Frame f;
    const double inf = std::numeric_limits<double>::infinity();
    // The object is created with radius 1 and the bad value stored afterwards. NaN has to be
    // caught separately from the sign, since a test for r <= 0 is false for it.
    for (double r : {kNaN, inf, 0.0, -1.0}) {
        gco_cylinder* cyl = create_cylinder(3000, 1.0, f.c, f.x, f.z);
        cyl->radius = r;
        expect_refused(convert_cylinder, cyl, "cylinder radius " + std::to_string(r));
        free_cylinder(&cyl);
        gco_sphere* sphere = create_sphere(3200, 1.0, f.c, f.x, f.z);
        sphere->radius = r;
        expect_refused(sphere_to_srevolution, sphere, "sphere radius " + std::to_string(r));
        free_sphere(&sphere);
    }
    struct ConeCase {
        double radius, angle;
    };
    // The zero radius is refused only because the angle is 0 as well; with a narrowing angle it is
    // the apex at the centre and accepted. In the same way -5e-5 counts as 0 on a narrowing cone,
    // while -1 does not.
    const ConeCase cones[] = {
        {kNaN, 0.3}, {2.0, kNaN}, {2.0, inf}, {inf, -0.3},
        {0.0, 0.0},     // a cylinder of radius 0: on its axis
        {-1.0, -0.3},   // negative radii, past the apex tolerance
        {-1.0, 0.5},
    };
    for (const ConeCase& c : cones) {
        gco_cone* cone = create_cone(3100, 1.0, 0.2, f.c, f.x, f.z);
        cone->radius = c.radius;
        cone->cone_angle = c.angle;
        expect_refused(cone_to_srevolution, cone, "cone " + std::to_string(c.radius) + " " + std::to_string(c.angle));
        free_cone(&cone);
    }
    struct TorusCase {
        double R, rho;
    };
    // With R = -1 and rho = 1 the tube's outermost point just reaches the axis, and with R = -2 it
    // stays behind it, so there is no outer part to turn. R = -0.5 with rho = 1 still has one and
    // is converted.
    const TorusCase tori[] = {{3.0, kNaN}, {3.0, 0.0}, {3.0, -1.0}, {kNaN, 1.0}, {inf, 1.0}, {-1.0, 1.0}, {-2.0, 1.0}};
    for (const TorusCase& c : tori) {
        gco_torus* torus = create_torus(3300, 3.0, 1.0, f.c, f.x, f.z);
        torus->major_radius = c.R;
        torus->minor_radius = c.rho;
        expect_refused(torus_to_srevolution, torus, "torus " + std::to_string(c.R) + " " + std::to_string(c.rho));
        free_torus(&torus);
    }
    gco_srevolution* s = nullptr;
    EXPECT_EQ(cylinder_to_srevolution(nullptr, &s), -1);
    EXPECT_EQ(cone_to_srevolution(nullptr, &s), -1);
    EXPECT_EQ(sphere_to_srevolution(nullptr, &s), -1);
    EXPECT_EQ(torus_to_srevolution(nullptr, &s), -1);
    gco_sphere* sphere = create_sphere(3200, 1.0, f.c, f.x, f.z);
    // A missing place for the result is refused as well, even though the sphere itself is valid.
    EXPECT_EQ(sphere_to_srevolution(sphere, nullptr), -1);
    free_sphere(&sphere);
}
