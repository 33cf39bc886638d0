// Plane and iso-line (u, v) curves: exact maps on planes, iso lines out of
// poles and iso lines through samples.
#include "geometry/edge_uv_plane_iso.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/surface_param_range.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/conic_conversion.h"
#include "geometry/edge_uv_test_support.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_trim.h"
#include "geometry/surface_eval.h"

namespace {

using curve_test::TestBlock;
using edge_uv_test::kPi;

// The tilted plane org (1, 2, 3), u (1, 0, 0), v (0, 0.6, 0.8).
gco_plane* tilted_plane() {
    const double org[3] = {1, 2, 3}, u[3] = {1, 0, 0}, v[3] = {0, 0.6, 0.8};
    return create_plane(2500, 0.0, -0.8, 0.6, 0.2, org, u, v);
}

void plane_point(double u, double v, double out[3]) {
    out[0] = 1 + u;
    out[1] = 2 + 0.6 * v;
    out[2] = 3 + 0.8 * v;
}

// The surface point of a (u, v) pcurve at t.
void image(gco_data* slots, int surf, const gco_pcurve* uv_curve, double t, double out[3]) {
    double uv3[3];
    ASSERT_EQ(eval_pcurve(uv_curve, 1, &t, 0, uv3), 0);
    const double uv[2] = {uv3[0], uv3[1]};
    ASSERT_EQ(eval_gco_surface(slots, surf, 1, uv, out), 0);
}

void expect_point(const double* got, const double* want, double tol = 1e-12) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tol) << "coordinate " << k;
}

}  // namespace

// An arc on a tilted plane maps exactly: at every parameter the plane point
// of the (u, v) curve is the arc's rational curve point; sense -1 reverses it
// and swaps the ends.
TEST(EdgeUvPlane, ArcMapsExactly) {
    TestBlock block(2);
    block.put(0, GCO_PLANE, tilted_plane());
    double centre[3];
    plane_point(1.5, 0.5, centre);
    const double orient[9] = {1, 0, 0, 0, 0.6, -0.8, 0, 0.8, 0.6};   // columns uvec, vvec, normal
    // The conic's vertex is given in its local frame.
    double vertex[3];
    for (int j = 0; j < 3; ++j) vertex[j] = orient[j] * centre[0] + orient[3 + j] * centre[1] + orient[6 + j] * centre[2];
    block.put(1, GCO_CONIC, create_conic(200, vertex, 2.0, 0.3, 2.5, orient));
    gco_data* s = block.slots();
    gco_pcurve* rational = nullptr;
    ASSERT_EQ(conic_to_nurbs_pcurve(static_cast<gco_conic*>(s[1].entity), &rational), 0);
    double start, end;
    ASSERT_EQ(get_pcurve_extents(rational, &start, &end), 0);
    for (int sense : {1, -1}) {
        gco_pcurve* out = nullptr;
        double ends[6];
        ASSERT_EQ(plane_edge_uv_curve(s, 0, 1, sense, ends, &out), 0);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->degree, rational->degree);
        EXPECT_EQ(out->npoints, rational->npoints);
        for (int i = 0; i <= 10; ++i) {
            const double t = start + (end - start) * i / 10.0;
            double want[3], got[3];
            ASSERT_EQ(eval_pcurve(rational, 1, &t, 0, want), 0);
            image(s, 0, out, sense > 0 ? t : end - t, got);   // reversed: the point of t at end - t
            expect_point(got, want);
        }
        double first[3], last[3];
        ASSERT_EQ(eval_pcurve(rational, 1, &start, 0, first), 0);
        ASSERT_EQ(eval_pcurve(rational, 1, &end, 0, last), 0);
        expect_point(ends, sense > 0 ? first : last);
        expect_point(ends + 3, sense > 0 ? last : first);
        for (int i = 0; i < out->npoints; ++i) EXPECT_EQ(out->points[4 * i + 2], 0.0);
        free_pcurve(&out);
    }
    free_pcurve(&rational);
}

// A string maps to a degree-1 curve through its points' plane coordinates; a
// trimmed pcurve entity maps only its trimmed piece and is left unchanged.
TEST(EdgeUvPlane, StringsAndTrimmedPcurves) {
    TestBlock block(3);
    block.put(0, GCO_PLANE, tilted_plane());
    std::vector<double> xyz;
    const double uv[6] = {0, 0, 2, 1, 3, -1};
    for (int i = 0; i < 3; ++i) {
        double p[3];
        plane_point(uv[2 * i], uv[2 * i + 1], p);
        xyz.insert(xyz.end(), p, p + 3);
    }
    block.put(1, GCO_STRING, surftest::string_through(xyz));
    std::vector<double> cp;
    for (int i = 0; i < 4; ++i) {
        double p[3];
        plane_point(i, 0.5 * i * i, p);
        cp.insert(cp.end(), {p[0], p[1], p[2], 1.0});
    }
    gco_pcurve* cubic = surftest::cubic_pcurve(cp);
    cubic->trim_flag = 1;
    cubic->extents[0] = 0.25;
    cubic->extents[1] = 0.75;
    block.put(2, GCO_PCURVE, cubic);
    gco_data* s = block.slots();
    gco_pcurve* out = nullptr;
    double ends[6];
    ASSERT_EQ(plane_edge_uv_curve(s, 0, 1, 1, ends, &out), 0);
    ASSERT_EQ(out->degree, 1);
    ASSERT_EQ(out->npoints, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(out->points[4 * i] + out->origin[0], uv[2 * i], 1e-12);
        EXPECT_NEAR(out->points[4 * i + 1] + out->origin[1], uv[2 * i + 1], 1e-12);
    }
    expect_point(ends, xyz.data());
    expect_point(ends + 3, xyz.data() + 6);
    free_pcurve(&out);

    ASSERT_EQ(plane_edge_uv_curve(s, 0, 2, 1, ends, &out), 0);
    EXPECT_EQ(cubic->trim_flag, 1);   // the entity's own curve stays as it was
    double a, b;
    ASSERT_EQ(get_pcurve_extents(out, &a, &b), 0);
    for (int i = 0; i <= 4; ++i) {
        double t0 = 0.25 + 0.5 * i / 4.0, t1 = a + (b - a) * i / 4.0, want[3], got[3];
        ASSERT_EQ(eval_pcurve(cubic, 1, &t0, 0, want), 0);
        image(s, 0, out, t1, got);
        expect_point(got, want, 1e-10);
    }
    free_pcurve(&out);
}

TEST(EdgeUvPlane, UnsupportedAndBadCurves) {
    TestBlock block(4);
    block.put(0, GCO_PLANE, tilted_plane());
    const double c[3] = {0, 0, 0};
    block.put(1, GCO_SPHERE, create_sphere(3202, 1.0, c));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    block.put(2, GCO_STRING, surftest::string_through({0, 0, 0, nan, 1, 0}));
    block.put(3, GCO_STRING, surftest::string_through({0, 0, 0, 1, 1, 0}));
    gco_data* s = block.slots();
    gco_pcurve* out = nullptr;
    double ends[6];
    {
        ProgressCapture capture;
        EXPECT_EQ(plane_edge_uv_curve(s, 0, 1, 1, ends, &out), -1);
        EXPECT_EQ(capture.text(), "Error in creation of edge curve - unsupported curve type 33\n");
    }
    ProgressCapture quiet;
    EXPECT_EQ(plane_edge_uv_curve(s, 0, 2, 1, ends, &out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(plane_edge_uv_curve(s, 1, 3, 1, ends, &out), -1);   // not a plane
    EXPECT_EQ(out, nullptr);
}

namespace {

// A sphere of radius 3 about the origin (pole codes u 3) and meridian arcs at
// longitude 0.5 over the given latitudes.
struct SphereMeridians {
    TestBlock block{6};
    SphereMeridians() {
        const double c[3] = {0, 0, 0};
        block.put(0, GCO_SPHERE, create_sphere(3202, 3.0, c));
        const double x[3] = {std::cos(0.5), std::sin(0.5), 0.0}, z[3] = {std::sin(0.5), -std::cos(0.5), 0.0};
        const double orient[9] = {x[0], 0, z[0], x[1], 0, z[1], 0, 1, 0};   // columns x, (0, 0, 1), z
        block.put(1, GCO_CONIC, create_conic(200, c, 3.0, 0.0, kPi / 2, orient));           // equator to north pole
        block.put(2, GCO_CONIC, create_conic(200, c, 3.0, -kPi / 2, kPi / 2, orient));      // pole to pole
        block.put(3, GCO_CONIC, create_conic(200, c, 3.0, kPi / 2, kPi / 2 + 2 * kPi, orient));   // pole round to pole
        block.put(4, GCO_CONIC, create_conic(200, c, 3.0, 0.2, 1.0, orient));              // no pole
        block.put(5, GCO_CONIC, create_conic(200, c, 3.0, -kPi / 2, 0.0, orient));         // south pole to equator
    }
    gco_data* slots() { return block.slots(); }
};

void expect_line(const gco_pcurve* c, double u0, double v0, double u1, double v1) {
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->degree, 1);
    ASSERT_EQ(c->npoints, 2);
    EXPECT_NEAR(c->points[0] + c->origin[0], u0, 1e-7);
    EXPECT_NEAR(c->points[1] + c->origin[1], v0, 1e-7);
    EXPECT_NEAR(c->points[4] + c->origin[0], u1, 1e-7);
    EXPECT_NEAR(c->points[5] + c->origin[1], v1, 1e-7);
}

}  // namespace

TEST(EdgeUvIsoAtPole, MeridiansOfASphere) {
    SphereMeridians m;
    gco_data* s = m.slots();
    const double tol = 0.001;
    gco_pcurve* out = nullptr;
    double ends[6];
    ASSERT_EQ(edge_uv_iso_line_at_pole(s, 0, 1, 3, 0, tol, 1, ends, &out), 0);
    expect_line(out, 0.0, 0.5, kPi / 2, 0.5);
    const double north[3] = {0, 0, 3}, equator[3] = {3 * std::cos(0.5), 3 * std::sin(0.5), 0};
    expect_point(ends, equator, 1e-12);
    expect_point(ends + 3, north, 1e-12);
    free_pcurve(&out);
    // Reversed: the line runs into the equator, the ends swap.
    ASSERT_EQ(edge_uv_iso_line_at_pole(s, 0, 1, 3, 0, tol, -1, ends, &out), 0);
    expect_line(out, kPi / 2, 0.5, 0.0, 0.5);
    expect_point(ends, north, 1e-12);
    free_pcurve(&out);
    // From pole to pole: the whole u range at the middle point's v.
    ASSERT_EQ(edge_uv_iso_line_at_pole(s, 0, 2, 3, 0, tol, 1, ends, &out), 0);
    expect_line(out, -kPi / 2, 0.5, kPi / 2, 0.5);
    free_pcurve(&out);
    // From the south pole (the start side).
    ASSERT_EQ(edge_uv_iso_line_at_pole(s, 0, 5, 3, 0, tol, 1, ends, &out), 0);
    expect_line(out, -kPi / 2, 0.5, 0.0, 0.5);
    free_pcurve(&out);
    // Both ends on the same pole, or no end on a pole: no line.
    ProgressCapture quiet;
    EXPECT_EQ(edge_uv_iso_line_at_pole(s, 0, 3, 3, 0, tol, 1, ends, &out), -1);
    EXPECT_EQ(edge_uv_iso_line_at_pole(s, 0, 4, 3, 0, tol, 1, ends, &out), -1);
    // The south-pole edge with only the end side named as a pole.
    EXPECT_EQ(edge_uv_iso_line_at_pole(s, 0, 5, 2, 0, tol, 1, ends, &out), -1);
    EXPECT_EQ(out, nullptr);
}

namespace {

// Samples of a cylinder of radius 2 about the z axis at the (u, v) given.
struct CylinderSamples {
    TestBlock block{4};
    std::vector<double> F, uv;
    CylinderSamples() {
        const double c[3] = {0, 0, 0};
        block.put(0, GCO_CYLINDER, create_cylinder(3002, 2.0, c));
        block.put(1, GCO_STRING, surftest::string_through({2 * std::cos(1.0), 2 * std::sin(1.0), -1.0,
                                                            2 * std::cos(1.0), 2 * std::sin(1.0), 2.0}));
        const double o[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, centre[3] = {0, 0, 0.5};
        block.put(2, GCO_CONIC, create_conic(200, centre, 2.0, 0.5, 2.0, o));
        block.put(3, GCO_STRING, surftest::string_through({12, 0, -1, 12, 0, 2}));   // far off the surface
    }
    void fill(const std::vector<double>& at) {
        uv = at;
        F.resize(3 * at.size() / 2);
        ASSERT_EQ(eval_gco_surface(block.slots(), 0, static_cast<int>(at.size() / 2), uv.data(), F.data()), 0);
    }
    int n() const { return static_cast<int>(uv.size() / 2); }
};

}  // namespace

TEST(EdgeUvIsoLines, LinesThroughSamples) {
    CylinderSamples c;
    gco_data* s = c.block.slots();
    gco_pcurve* out = nullptr;
    // Along the axis at v = 1: v held between the ends.
    std::vector<double> line;
    for (int i = 0; i < 7; ++i) line.insert(line.end(), {-1.0 + 0.5 * i, 1.0});
    c.fill(line);
    ASSERT_EQ(make_iso_uv_curve(s, 0, 1, c.F.data(), c.uv.data(), c.n(), 1e-6, &out), 0);
    expect_line(out, -1.0, 1.0, 2.0, 1.0);
    free_pcurve(&out);
    // Around the axis at u = 0.5: u held.
    std::vector<double> circle;
    for (int i = 0; i < 7; ++i) circle.insert(circle.end(), {0.5, 0.5 + 0.25 * i});
    c.fill(circle);
    ASSERT_EQ(make_iso_uv_curve(s, 0, 2, c.F.data(), c.uv.data(), c.n(), 1e-6, &out), 0);
    expect_line(out, 0.5, 0.5, 0.5, 2.0);
    free_pcurve(&out);
    // The last sample off by 0.005 in u: u held at the value of the first two.
    std::vector<double> near = circle;
    near[12] += 0.005;
    c.fill(near);
    ASSERT_EQ(make_iso_uv_curve(s, 0, 2, c.F.data(), c.uv.data(), c.n(), 0.01, &out), 0);
    expect_line(out, 0.5, 0.5, 0.5, 2.0);
    free_pcurve(&out);
    double deviation = -1;
    ASSERT_EQ(iso_line_at_value(s, 0, 2, c.F.data(), c.uv.data(), c.n(), 1, 0.5, 0.01, &out, &deviation), 0);
    EXPECT_NEAR(deviation, 0.005, 1e-9);   // the last foot lies 0.005 along the axis from the held line
    free_pcurve(&out);
    // A helix holds neither.
    std::vector<double> helix;
    for (int i = 0; i < 7; ++i) helix.insert(helix.end(), {0.3 * i, 0.2 * i});
    c.fill(helix);
    EXPECT_EQ(make_iso_uv_curve(s, 0, 1, c.F.data(), c.uv.data(), c.n(), 1e-6, &out), -1);
    EXPECT_EQ(out, nullptr);
}

// Feet far from the surface (a curve off its surface), too few samples and
// values that are not numbers make no line.
TEST(EdgeUvIsoLines, BadSamplesMakeNoLine) {
    CylinderSamples c;
    gco_data* s = c.block.slots();
    std::vector<double> line;
    for (int i = 0; i < 5; ++i) line.insert(line.end(), {0.5 * i, 1.0});
    c.fill(line);
    std::vector<double> far = c.F;
    for (size_t i = 0; i < far.size(); i += 3) far[i] += 10.0;
    gco_pcurve* out = nullptr;
    ProgressCapture quiet;
    EXPECT_EQ(make_iso_uv_curve(s, 0, 3, far.data(), c.uv.data(), c.n(), 1e-6, &out), -1);
    EXPECT_EQ(make_iso_uv_curve(s, 0, 1, c.F.data(), c.uv.data(), 1, 1e-6, &out), -1);
    std::vector<double> bad = c.uv;
    bad[5] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(make_iso_uv_curve(s, 0, 1, c.F.data(), bad.data(), c.n(), 1e-6, &out), -1);
    EXPECT_EQ(iso_line_at_value(s, 0, 1, c.F.data(), c.uv.data(), c.n(), 3, 1.0, 1e-6, &out, nullptr), -1);
    EXPECT_EQ(out, nullptr);
}
