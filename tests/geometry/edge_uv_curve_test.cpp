// Edge (u, v) curve generation: for curves lying on every kind of surface the
// surface image of the made pcurve must stay on the 3D curve (measured in 3D
// at dense samples), across seams and into poles; curves off their surface
// and bad input fail in bounded time without output.
#include "geometry/edge_uv_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/conic_conversion.h"
#include "geometry/curve_dispatch.h"
#include "geometry/edge_uv_test_support.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"

namespace {

using curve_test::TestBlock;
using edge_uv_test::kPi;

// Largest distance from the surface image of uv_curve (at 401 parameters of
// its extents) to the 3D curve in slot curve; also checks that every (u, v)
// is finite and returns the (u, v) image of the ends.
double worst_distance(gco_data* slots, int surf, int curve, const gco_pcurve* uv_curve, double uv_ends[4]) {
    const int n = 401;
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = uv_curve->extents[0] + (uv_curve->extents[1] - uv_curve->extents[0]) * i / (n - 1);
        double p[3];
        if (eval_pcurve(uv_curve, 1, &t, 0, p) != 0 || !std::isfinite(p[0]) || !std::isfinite(p[1]))
            return HUGE_VAL;
        if (i == 0) uv_ends[0] = p[0], uv_ends[1] = p[1];
        if (i == n - 1) uv_ends[2] = p[0], uv_ends[3] = p[1];
        const double uv[2] = {p[0], p[1]};
        double S[3], foot[3], param = 0.0, dist = 0.0;
        if (eval_gco_surface(slots, surf, 1, uv, S) != 0) return HUGE_VAL;
        if (project_point_to_gco_curve(slots, curve, S, foot, &param, &dist) != 0) return HUGE_VAL;
        if (!(dist <= worst)) worst = dist;
    }
    return worst;
}

double distance(const double* a, const double* b) {
    return std::sqrt(std::pow(a[0] - b[0], 2) + std::pow(a[1] - b[1], 2) + std::pow(a[2] - b[2], 2));
}

// The surface image of the pcurve's start and end must be the reported ends.
void expect_ends(gco_data* slots, int surf, const double uv_ends[4], const double ends[6], double tol) {
    double S[6];
    ASSERT_EQ(eval_gco_surface(slots, surf, 2, uv_ends, S), 0);
    EXPECT_LT(distance(S, ends), tol);
    EXPECT_LT(distance(S + 3, ends + 3), tol);
}

}  // namespace

// A string through 601 points of a gently curved (u, v) path on each surface
// type: both senses give a pcurve whose image stays on the string and starts
// where the sense says.
TEST(EdgeUvCurve, StringOnEverySurfaceType) {
    for (const auto& z : edge_uv_test::surface_zoo()) {
        SCOPED_TRACE(z.name);
        TestBlock block(2);
        block.put(0, z.type, z.make());
        const edge_uv_test::Path path{z.u0 + 0.1 * (z.u1 - z.u0), z.v0 + 0.1 * (z.v1 - z.v0),
                                      z.u1 - 0.2 * (z.u1 - z.u0), z.v1 - 0.3 * (z.v1 - z.v0), 1.0};
        const auto samples = edge_uv_test::sample_path(block.slots(), 0, path, 601);
        block.put(1, GCO_STRING, surftest::string_through(samples.points));
        for (int sense : {1, -1}) {
            SCOPED_TRACE(sense);
            double ends[6];
            gco_pcurve* out = nullptr;
            ASSERT_EQ(make_edge_uv_curve_general_tol(block.slots(), 0, 1, sense, 1e-3, ends, &out), 0);
            double uv_ends[4];
            EXPECT_LT(worst_distance(block.slots(), 0, 1, out, uv_ends), 1e-3);
            expect_ends(block.slots(), 0, uv_ends, ends, 1e-3);
            const double* first = samples.points.data();
            const double* last = samples.points.data() + samples.points.size() - 3;
            EXPECT_LT(distance(ends, sense > 0 ? first : last), 1e-9);
            free_pcurve(&out);
        }
    }
}

namespace {

struct ConicCase {
    const char* name;
    int surface_type;  // on the surface made by make_surface below
    char kind;         // 'a' arc, 'e' ellipse
    double vertex[3];
    double a, b, start, end;
    double orient[9];
    bool as_pcurve;  // hand the conic over as a NURBS pcurve
};

void* make_surface(int type) {
    const double c[3] = {0, 0, 0};
    switch (type) {
        case GCO_CYLINDER: return create_cylinder(3002, 2.0, c);
        case GCO_SPHERE: return create_sphere(3202, 3.0, c);
        default: {
            const double org[3] = {1, 2, 3}, u[3] = {1, 0, 0}, v[3] = {0, 0.6, 0.8};
            return create_plane(2500, 0.0, -0.8, 0.6, 0.2, org, u, v);
        }
    }
}

}  // namespace

// Exact conics on planes, cylinders and spheres, as conics (general route) and
// as NURBS pcurves (pcurve route): across the cylinder's seam, a latitude of
// the sphere, a meridian into the pole, and an oblique ellipse on a cylinder.
TEST(EdgeUvCurve, ConicsAndPcurvesAcrossSeamsAndIntoPoles) {
    const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double meridian[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};  // the arc in the x-z plane
    const double s = 1 / std::sqrt(2.0);
    const double oblique[9] = {1, 0, 0, 0, s, -s, 0, s, s};  // plane tilted 45 degrees about x
    const std::vector<ConicCase> cases = {
        {"plane arc", GCO_PLANE, 'a', {1, 3.6, 0.2}, 1.5, 0, 0.3, 2.5, {1, 0, 0, 0, 0.6, -0.8, 0, 0.8, 0.6}, false},
        {"cylinder arc across the seam", GCO_CYLINDER, 'a', {0, 0, 1}, 2.0, 0, 5.5, 7.0, {1, 0, 0, 0, 1, 0, 0, 0, 1}, false},
        {"cylinder arc across the seam as pcurve", GCO_CYLINDER, 'a', {0, 0, 1}, 2.0, 0, 5.5, 7.0, {1, 0, 0, 0, 1, 0, 0, 0, 1}, true},
        {"cylinder oblique ellipse", GCO_CYLINDER, 'e', {0, 0, 0}, 2.0, 2.0 * std::sqrt(2.0), 0.3, 2.8, {0}, false},
        {"sphere latitude", GCO_SPHERE, 'a', {0, 0, 1}, std::sqrt(8.0), 0, 0.5, 4.0, {1, 0, 0, 0, 1, 0, 0, 0, 1}, false},
        {"sphere meridian into the pole", GCO_SPHERE, 'a', {0, 0, 0}, 3.0, 0, 0.4, kPi / 2, {0}, false},
        {"sphere meridian into the pole as pcurve", GCO_SPHERE, 'a', {0, 0, 0}, 3.0, 0, 0.4, kPi / 2, {0}, true},
    };
    // The vertex of a conic is given in its local frame.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double orient[9];
        const double* from = c.orient[0] == 0 && c.orient[4] == 0 ? (c.kind == 'e' ? oblique : meridian) : c.orient;
        for (int k = 0; k < 9; ++k) orient[k] = from[k];
        (void)I;
        gco_conic* conic = c.kind == 'a' ? create_conic(200, c.vertex, c.a, c.start, c.end, orient)
                                         : create_conic(204, c.vertex, kPi / 2, c.b, c.a, c.start, c.end, orient);
        ASSERT_NE(conic, nullptr);
        TestBlock block(2);
        block.put(0, c.surface_type, make_surface(c.surface_type));
        if (c.as_pcurve) {
            gco_pcurve* pc = nullptr;
            ASSERT_EQ(conic_to_nurbs_pcurve(conic, &pc), 0);
            block.put(1, GCO_PCURVE, pc);
            free_conic(&conic);
        } else {
            block.put(1, GCO_CONIC, conic);
        }
        for (int sense : {1, 0}) {
            double ends[6];
            gco_pcurve* out = nullptr;
            const int made = c.as_pcurve ? make_edge_uv_curve_pcurve(block.slots(), 0, 1, sense, ends, &out)
                                         : make_edge_uv_curve_general(block.slots(), 0, 1, sense, ends, &out);
            ASSERT_EQ(made, 0) << "sense " << sense;
            double uv_ends[4];
            EXPECT_LT(worst_distance(block.slots(), 0, 1, out, uv_ends), 1e-4) << "sense " << sense;
            expect_ends(block.slots(), 0, uv_ends, ends, 1e-4);
            double curve_ends[6];
            ASSERT_EQ(gco_curve_end_points(block.slots(), 1, curve_ends), 0);
            EXPECT_LT(distance(ends, sense > 0 ? curve_ends : curve_ends + 3), 1e-6);
            free_pcurve(&out);
        }
    }
}

// Curves off their surface: a circle of radius 3 tilted through a cylinder
// of radius 2, and a line through the centre of a sphere (whose projection
// jumps across the sphere). Every route ends within its pass limit, either
// with a finite pcurve or with nothing, and puts the forcing switches back.
TEST(EdgeUvCurve, CurvesOffTheirSurfaceEndWithinThePassLimit) {
    const double c[3] = {0, 0, 0}, s = 1 / std::sqrt(2.0);
    const double tilted[9] = {1, 0, 0, 0, s, -s, 0, s, s};
    struct Case {
        int surface_type;
        void* surface;
        gco_conic* conic;
    };
    const std::vector<Case> cases = {
        {GCO_CYLINDER, create_cylinder(3002, 2.0, c), create_conic(200, c, 3.0, 0.2, 5.0, tilted)},
        {GCO_SPHERE, create_sphere(3202, 3.0, c), nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.surface_type);
        TestBlock block(3);
        block.put(0, k.surface_type, k.surface);
        gco_pcurve* pc = nullptr;
        if (k.conic != nullptr) {
            ASSERT_EQ(conic_to_nurbs_pcurve(k.conic, &pc), 0);
            block.put(1, GCO_CONIC, k.conic);
        } else {
            block.put(1, GCO_STRING, surftest::string_through({-2, 0.3, 0.1, 2, -0.2, 0.2}));
            pc = curve_test::nurbs(1, {-2, 0.3, 0.1, 1, 2, -0.2, 0.2, 1}, {0, 1});
        }
        block.put(2, GCO_PCURVE, pc);
        run_options.make_face_force = 0;
        run_options.make_face_force_pass = 0;
        for (int route = 0; route < 4; ++route) {
            SCOPED_TRACE(route);
            double ends[6] = {0};
            gco_pcurve* out = nullptr;
            int made = -1;
            switch (route) {
                case 0: made = make_edge_uv_curve_general(block.slots(), 0, 1, 1, ends, &out); break;
                case 1: made = make_edge_uv_curve_general_tol(block.slots(), 0, 1, 1, 1e-4, ends, &out); break;
                case 2: made = make_edge_uv_curve_pcurve(block.slots(), 0, 2, 1, ends, &out); break;
                default: made = make_edge_uv_curve_pcurve_tol(block.slots(), 0, 2, 1, 1e-4, ends, &out); break;
            }
            if (made == 0) {
                ASSERT_NE(out, nullptr);
                for (int i = 0; i < 4 * out->npoints; ++i) EXPECT_TRUE(std::isfinite(out->points[i]));
                free_pcurve(&out);
            } else {
                EXPECT_EQ(out, nullptr);
            }
            EXPECT_EQ(run_options.make_face_force, 0);
            EXPECT_EQ(run_options.make_face_force_pass, 0);
        }
    }
}

// Bad input: a zero-length string, a string with a NaN point, a bad
// tolerance, an empty curve slot and a pcurve given to the pcurve route as
// another type fail without output.
TEST(EdgeUvCurve, BadInputFailsWithoutOutput) {
    const double c[3] = {0, 0, 0}, nan = std::numeric_limits<double>::quiet_NaN();
    TestBlock block(5);
    block.put(0, GCO_CYLINDER, create_cylinder(3002, 2.0, c));
    block.put(1, GCO_STRING, surftest::string_through({2, 0, 1, 2, 0, 1}));
    block.put(2, GCO_STRING, surftest::string_through({2, 0, 0, nan, 0, 1, 0, 2, 2}));
    block.put(3, GCO_STRING, surftest::string_through({2, 0, 0, 0, 2, 1}));
    double ends[6];
    gco_pcurve* out = nullptr;
    EXPECT_EQ(make_edge_uv_curve_general_tol(block.slots(), 0, 1, 1, 1e-3, ends, &out), -1);
    EXPECT_EQ(make_edge_uv_curve_general_tol(block.slots(), 0, 2, 1, 1e-3, ends, &out), -1);
    EXPECT_EQ(make_edge_uv_curve_general_tol(block.slots(), 0, 3, 1, nan, ends, &out), -1);
    EXPECT_EQ(make_edge_uv_curve_general_tol(block.slots(), 0, 3, 1, 0.0, ends, &out), -1);
    EXPECT_EQ(make_edge_uv_curve_general(block.slots(), 0, 4, 1, ends, &out), -1);
    EXPECT_EQ(make_edge_uv_curve_pcurve(block.slots(), 0, 3, 1, ends, &out), -1);
    EXPECT_EQ(make_edge_uv_curve_general(block.slots(), 3, 0, 1, ends, &out), -1);
    EXPECT_EQ(out, nullptr);
}
