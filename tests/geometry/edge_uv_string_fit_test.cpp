// Direct fit of string edge (u, v) curves: strings on a plane, a cylinder
// (across its seam), a sphere (into its pole) and a cone give pcurves whose
// surface image stays on the string (measured in 3D at dense samples); the
// compactness rule decides between passes; closed, degenerate, non-finite and
// off-surface strings give -1 and no output. The piecewise (u, v) fit and the
// pole-end repair of string samples are checked on their own.
#include "geometry/edge_uv_string_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_test_support.h"
#include "geometry/edge_uv_seams.h"
#include "geometry/edge_uv_test_support.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_test_support.h"

namespace {

using curve_test::TestBlock;
using edge_uv_test::kPi;

double xyz_distance(const double* a, const double* b) {
    return std::sqrt(std::pow(a[0] - b[0], 2) + std::pow(a[1] - b[1], 2) + std::pow(a[2] - b[2], 2));
}

// 3D points of the surface in slot 0 along a (u, v) path at n parameters.
std::vector<double> points_along(gco_data* slots, const std::function<void(double, double[2])>& path, int n) {
    std::vector<double> xyz;
    for (int i = 0; i < n; ++i) {
        double uv[2], P[3];
        path(static_cast<double>(i) / (n - 1), uv);
        EXPECT_EQ(eval_gco_surface(slots, 0, 1, uv, P), 0);
        xyz.insert(xyz.end(), P, P + 3);
    }
    return xyz;
}

// Largest distance from the surface image of the pcurve (401 parameters over
// its extents) to the string in slot 1; HUGE_VAL for a (u, v) that is not
// finite. uv_ends receives the (u, v) of both ends.
double worst_fit_distance(gco_data* slots, const gco_pcurve* pc, double uv_ends[4]) {
    const int n = 401;
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = pc->extents[0] + (pc->extents[1] - pc->extents[0]) * i / (n - 1);
        double p[3];
        if (eval_pcurve(pc, 1, &t, 0, p) != 0 || !std::isfinite(p[0]) || !std::isfinite(p[1])) return HUGE_VAL;
        if (i == 0) uv_ends[0] = p[0], uv_ends[1] = p[1];
        if (i == n - 1) uv_ends[2] = p[0], uv_ends[3] = p[1];
        double S[3], foot[3], param = 0.0, dist = 0.0;
        if (eval_gco_surface(slots, 0, 1, p, S) != 0) return HUGE_VAL;
        if (project_point_to_gco_curve(slots, 1, S, foot, &param, &dist) != 0) return HUGE_VAL;
        if (!(dist <= worst)) worst = dist;
    }
    return worst;
}

struct StringCase {
    const char* name;
    int type;
    std::function<void*()> make;
    std::function<void(double, double[2])> path;  // (u, v) of the string at t in [0, 1]
    double tol;                                    // 3D distance allowed
};

std::vector<StringCase> string_cases() {
    const double c[3] = {1, 2, 3}, a[3] = {1, 0, 0}, n[3] = {0, 0.6, 0.8};
    return {
        {"plane, curved", GCO_PLANE,
         [] {
             const double org[3] = {1, 2, 3}, u[3] = {1, 0, 0}, v[3] = {0, 0.6, 0.8};
             return static_cast<void*>(create_plane(2500, 0.0, -0.8, 0.6, 0.2, org, u, v));
         },
         [](double t, double uv[2]) {
             uv[0] = -2 + 5 * t;
             uv[1] = 1 + std::sin(2 * t);
         },
         1e-4},
        {"cylinder, across the seam", GCO_CYLINDER,
         [=] { return static_cast<void*>(create_cylinder(3000, 2.0, c, a, n)); },
         [](double t, double uv[2]) {
             uv[0] = -1 + 2 * t + 0.3 * t * t;
             uv[1] = 5.5 + 1.5 * t;  // through v = 2 pi
         },
         1e-3},
        {"sphere, into the pole", GCO_SPHERE, [=] { return static_cast<void*>(create_sphere(3200, 3.0, c, a, n)); },
         [](double t, double uv[2]) {
             uv[0] = 0.2 + (kPi / 2 - 0.2) * t;
             uv[1] = 1.0 + 0.8 * t * t;
         },
         1e-3},
        {"sphere, out of the south pole", GCO_SPHERE,
         [=] { return static_cast<void*>(create_sphere(3200, 3.0, c, a, n)); },
         [](double t, double uv[2]) {
             uv[0] = -kPi / 2 + (kPi / 2 + 0.3) * t;
             uv[1] = 2.0 + 0.5 * t * t;
         },
         1e-3},
        {"cone", GCO_CONE, [=] { return static_cast<void*>(create_cone(3100, 2.0, 0.3, c, a, n)); },
         [](double t, double uv[2]) {
             uv[0] = -1 + 3 * t;
             uv[1] = 0.5 + 2.0 * t + 0.5 * std::sin(3 * t);
         },
         1e-3},
    };
}

}  // namespace

// Strings through 601 points of a smooth (u, v) path on each surface: both
// senses give a compact pcurve whose image stays on the string, whose ends
// lie at the reported ends, and the ends follow the sense.
TEST(EdgeUvStringFit, StringsOnSurfacesStayOnTheString) {
    for (const auto& k : string_cases()) {
        SCOPED_TRACE(k.name);
        TestBlock block(2);
        block.put(0, k.type, k.make());
        const std::vector<double> xyz = points_along(block.slots(), k.path, 601);
        block.put(1, GCO_STRING, surftest::string_through(xyz));
        for (int sense : {1, -1}) {
            SCOPED_TRACE(sense);
            double ends[6];
            gco_pcurve* out = nullptr;
            ASSERT_EQ(make_string_edge_uv_curve_fit(block.slots(), 0, 1, sense, ends, &out), 0);
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(out->degree, 3);
            EXPECT_LT(out->npoints, 451 / 2);
            double uv_ends[4];
            EXPECT_LT(worst_fit_distance(block.slots(), out, uv_ends), k.tol);
            double S[6];
            ASSERT_EQ(eval_gco_surface(block.slots(), 0, 2, uv_ends, S), 0);
            EXPECT_LT(xyz_distance(S, ends), k.tol);
            EXPECT_LT(xyz_distance(S + 3, ends + 3), k.tol);
            const double* first = xyz.data();
            const double* last = xyz.data() + xyz.size() - 3;
            EXPECT_LT(xyz_distance(ends, sense > 0 ? first : last), 1e-9);
            EXPECT_LT(xyz_distance(ends + 3, sense > 0 ? last : first), 1e-9);
            free_pcurve(&out);
        }
    }
}

// The (u, v) curve of a string across the cylinder's seam runs on without a
// jump of a period: its v values change monotonically over 1.5 radians.
TEST(EdgeUvStringFit, SeamCrossingIsContinuous) {
    const auto k = string_cases()[1];
    TestBlock block(2);
    block.put(0, k.type, k.make());
    block.put(1, GCO_STRING, surftest::string_through(points_along(block.slots(), k.path, 301)));
    double ends[6];
    gco_pcurve* out = nullptr;
    ASSERT_EQ(make_string_edge_uv_curve_fit(block.slots(), 0, 1, 1, ends, &out), 0);
    double prev = 0.0;
    for (int i = 0; i <= 200; ++i) {
        const double t = out->extents[0] + (out->extents[1] - out->extents[0]) * i / 200.0;
        double p[3];
        ASSERT_EQ(eval_pcurve(out, 1, &t, 0, p), 0);
        if (i > 0) {
            EXPECT_LT(std::fabs(p[1] - prev), 0.1) << i;
        }
        prev = p[1];
    }
    double first[3], last[3];
    const double t0 = out->extents[0], t1 = out->extents[1];
    ASSERT_EQ(eval_pcurve(out, 1, &t0, 0, first), 0);
    ASSERT_EQ(eval_pcurve(out, 1, &t1, 0, last), 0);
    EXPECT_NEAR(std::fabs(last[1] - first[1]), 1.5, 1e-3);
    free_pcurve(&out);
}

// A straight string on a plane is a two-point line at the first pass; a
// string that needs more control points than the first pass allows (10 of
// 21 samples) is refitted from denser samples and accepted there; a string
// with a wiggle that is not compact at 21 samples and cannot be fitted in
// pieces of 10 at 51 ends with -1, as does a zigzag.
TEST(EdgeUvStringFit, CompactnessDecidesBetweenPasses) {
    const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    struct Case {
        const char* name;
        std::function<void(double, double[2])> path;
        int points;                // string points
        int status, min_ctrl, max_ctrl;
    };
    const std::vector<Case> cases = {
        {"straight", [](double t, double uv[2]) { uv[0] = 1 + 4 * t, uv[1] = 2 - t; }, 50, 0, 2, 2},
        {"one wave", [](double t, double uv[2]) { uv[0] = 10 * t, uv[1] = 0.1 * std::sin(2 * kPi * t); }, 2000, 0,
         10, 50},
        {"fast wiggle", [](double t, double uv[2]) { uv[0] = t, uv[1] = 0.003 * std::sin(5 * kPi * t * t * t); }, 2000,
         -1, 0, 0},
        {"zigzag", [](double t, double uv[2]) { uv[0] = 10 * t, uv[1] = 0; }, 2000, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestBlock block(2);
        block.put(0, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, u, v));
        std::vector<double> xyz = points_along(block.slots(), c.path, c.points);
        if (std::string(c.name) == "zigzag") {
            for (std::size_t i = 0; i < xyz.size() / 3; ++i) xyz[3 * i + 1] = (i % 2) ? 0.3 : -0.3;
        }
        block.put(1, GCO_STRING, surftest::string_through(xyz));
        double ends[6];
        gco_pcurve* out = nullptr;
        ASSERT_EQ(make_string_edge_uv_curve_fit(block.slots(), 0, 1, 1, ends, &out), c.status);
        if (c.status != 0) {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_NE(out, nullptr);
        EXPECT_GE(out->npoints, c.min_ctrl);
        EXPECT_LE(out->npoints, c.max_ctrl);
        double uv_ends[4];
        EXPECT_LT(worst_fit_distance(block.slots(), out, uv_ends), 1e-3);
        free_pcurve(&out);
    }
}

// Strings that have no direct fit: -1, *out untouched, nothing read beyond
// the string (the sanitizer build watches the reads).
TEST(EdgeUvStringFit, BadStringsGiveNoCurve) {
    const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<double> xyz;
    };
    std::vector<double> circle;
    for (int i = 0; i <= 40; ++i) {
        const double a = 2 * kPi * i / 40;
        circle.insert(circle.end(), {std::cos(a), std::sin(a), 0.0});
    }
    circle[circle.size() - 3] = 1.0, circle[circle.size() - 2] = 0.0;  // closes exactly
    const std::vector<Case> cases = {
        {"closed", circle},
        {"zero length", {1, 1, 0, 1, 1, 0, 1, 1, 0}},
        {"NaN coordinate", {0, 0, 0, 1, nan, 0, 2, 0, 0}},
        {"infinite coordinate", {0, 0, 0, 1, 1, 0, inf, 0, 0}},
        {"far above the plane", {0, 0, 10, 1, 0.5, 10, 2, 0, 10}},
        {"partly off the plane", {0, 0, 0, 1, 0.5, 0.5, 2, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestBlock block(2);
        block.put(0, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, u, v));
        block.put(1, GCO_STRING, surftest::string_through(c.xyz));
        double ends[6] = {7, 7, 7, 7, 7, 7};
        gco_pcurve* out = nullptr;
        EXPECT_EQ(make_string_edge_uv_curve_fit(block.slots(), 0, 1, 1, ends, &out), -1);
        EXPECT_EQ(out, nullptr);
    }
}

// Slots that do not hold what the fit needs: -1 without output.
TEST(EdgeUvStringFit, WrongSlotsGiveNoCurve) {
    const double c[3] = {0, 0, 0};
    TestBlock block(3);
    block.put(0, GCO_CYLINDER, create_cylinder(3002, 2.0, c));
    block.put(1, GCO_STRING, surftest::string_through({2, 0, 0, 0, 2, 1}));
    block.put(2, GCO_CONIC, surftest::arc(0, 0, 0, 2, 0.1, 1.0));
    double ends[6];
    gco_pcurve* out = nullptr;
    EXPECT_EQ(make_string_edge_uv_curve_fit(block.slots(), 0, 2, 1, ends, &out), -1);  // not a string
    EXPECT_EQ(make_string_edge_uv_curve_fit(block.slots(), 1, 1, 1, ends, &out), -1);  // not a surface
    EXPECT_EQ(make_string_edge_uv_curve_fit(block.slots(), 0, -1, 1, ends, &out), -1);
    EXPECT_EQ(make_string_edge_uv_curve_fit(nullptr, 0, 1, 1, ends, &out), -1);
    EXPECT_EQ(out, nullptr);
}

// The piecewise fit on its own: a line of samples gives a line; samples of a
// cubic and a wavy run over several pieces come back within a few times the
// fit tolerance 1e-4 (a cubic piece may leave its Bezier by twice that, a C1
// joint moves by up to it) and exactly at the end samples; bad arguments
// give -1.
TEST(EdgeUvStringFit, PiecewiseFit) {
    struct Case {
        const char* name;
        std::function<void(double, double[2])> path;
        int count, a;
        int status, degree;
        double tol;  // (u, v) distance allowed at the samples
    };
    const std::vector<Case> cases = {
        {"line", [](double t, double uv[2]) { uv[0] = 2 * t, uv[1] = 1 - t; }, 21, 20, 0, 1, 1e-12},
        {"two samples", [](double t, double uv[2]) { uv[0] = t, uv[1] = t; }, 2, 20, 0, 1, 1e-12},
        {"cubic", [](double t, double uv[2]) { uv[0] = t, uv[1] = t * t * t - t; }, 21, 20, 0, 3, 3e-4},
        {"waves in five pieces",
         [](double t, double uv[2]) { uv[0] = 3 * t, uv[1] = 0.2 * std::sin(5 * t); }, 51, 10, 0, 3, 6e-4},
        {"count not a multiple", [](double t, double uv[2]) { uv[0] = t, uv[1] = t * t; }, 22, 10, -1, 0, 0},
        {"piece too short", [](double t, double uv[2]) { uv[0] = t, uv[1] = t * t; }, 4, 3, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> uv(2 * static_cast<std::size_t>(c.count));
        for (int i = 0; i < c.count; ++i) c.path(static_cast<double>(i) / (c.count - 1), &uv[2 * i]);
        gco_pcurve* out = nullptr;
        ASSERT_EQ(fit_uv_points_piecewise(uv.data(), c.count, c.a, &out), c.status);
        if (c.status != 0) {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->degree, c.degree);
        // Every sample lies on the curve: the nearest of 4001 curve points.
        std::vector<double> dense(3 * 4001);
        std::vector<double> t(4001);
        for (int i = 0; i <= 4000; ++i) t[i] = out->extents[0] + (out->extents[1] - out->extents[0]) * i / 4000.0;
        ASSERT_EQ(eval_pcurve(out, 4001, t.data(), 0, dense.data()), 0);
        double worst = 0.0;
        for (int i = 0; i < c.count; ++i) {
            double best = HUGE_VAL;
            for (int j = 0; j <= 4000; ++j)
                best = std::fmin(best, std::hypot(dense[3 * j] - uv[2 * i], dense[3 * j + 1] - uv[2 * i + 1]));
            worst = std::fmax(worst, best);
        }
        // The chords of the dense polyline add at most a tiny amount.
        EXPECT_LT(worst, c.tol + 1e-5);
        // The curve starts and ends exactly at the end samples.
        EXPECT_NEAR(dense[0], uv[0], 1e-12);
        EXPECT_NEAR(dense[1], uv[1], 1e-12);
        EXPECT_NEAR(dense[3 * 4000], uv[2 * (c.count - 1)], 1e-12);
        EXPECT_NEAR(dense[3 * 4000 + 1], uv[2 * (c.count - 1) + 1], 1e-12);
        free_pcurve(&out);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> bad = {0, 0, 0.5, nan, 1, 1};
    gco_pcurve* out = nullptr;
    EXPECT_EQ(fit_uv_points_piecewise(bad.data(), 3, 2, &out), -1);
    EXPECT_EQ(fit_uv_points_piecewise(nullptr, 21, 20, &out), -1);
    EXPECT_EQ(fit_uv_points_piecewise(bad.data(), 3, 0, &out), -1);
    EXPECT_EQ(out, nullptr);
}

// End samples at a pole side take their free coordinate on the line through
// the next two samples; others are left alone.
TEST(EdgeUvStringFit, PoleEndsOfStringSamples) {
    const double R[4] = {-kPi / 2, 0.0, kPi / 2, 2 * kPi};  // sphere: u poles at both ends
    struct Case {
        const char* name;
        std::vector<double> uv;
        int pu, pv;
        std::vector<double> expected;
    };
    const double h = kPi / 2;
    const std::vector<Case> cases = {
        {"start at the south pole", {-h, 4.0, -h + 0.1, 1.1, -h + 0.2, 1.2, 0.0, 1.5}, 3, 0,
         {-h, 1.0, -h + 0.1, 1.1, -h + 0.2, 1.2, 0.0, 1.5}},
        {"end at the north pole", {0.0, 1.0, h - 0.2, 2.0, h - 0.1, 2.2, h, 5.0}, 3, 0,
         {0.0, 1.0, h - 0.2, 2.0, h - 0.1, 2.2, h, 2.4}},
        {"three samples take the neighbour", {-h, 4.0, -h + 0.1, 1.1, -h + 0.2, 1.2}, 3, 0,
         {-h, 1.1, -h + 0.1, 1.1, -h + 0.2, 1.2}},
        {"neighbours on one iso line", {-h, 4.0, 0.3, 1.1, 0.3, 1.2, 0.5, 1.5}, 3, 0,
         {-h, 1.1, 0.3, 1.1, 0.3, 1.2, 0.5, 1.5}},
        {"no pole named", {-h, 4.0, -h + 0.1, 1.1, -h + 0.2, 1.2, 0.0, 1.5}, 0, 0,
         {-h, 4.0, -h + 0.1, 1.1, -h + 0.2, 1.2, 0.0, 1.5}},
        {"pole named at the other side", {-h, 4.0, -h + 0.1, 1.1, -h + 0.2, 1.2, 0.0, 1.5}, 2, 0,
         {-h, 4.0, -h + 0.1, 1.1, -h + 0.2, 1.2, 0.0, 1.5}},
        {"v pole: u is free", {0.3, 0.0, 0.4, 0.1, 0.5, 0.2, 0.9, 0.5}, 0, 1,
         {0.3, 0.0, 0.4, 0.1, 0.5, 0.2, 0.9, 0.5}},
        {"v pole moves u", {0.9, 0.0, 0.4, 0.1, 0.5, 0.2, 0.9, 0.5}, 0, 1,
         {0.3, 0.0, 0.4, 0.1, 0.5, 0.2, 0.9, 0.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> uv = c.uv;
        const int32_t count = static_cast<int32_t>(uv.size() / 2);
        EXPECT_EQ(fix_string_uv_ends_at_poles(count, 1e-5, uv.data(), c.pu, c.pv, R), 0);
        for (std::size_t i = 0; i < uv.size(); ++i) EXPECT_NEAR(uv[i], c.expected[i], 1e-12) << i;
    }
}
