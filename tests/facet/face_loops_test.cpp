// Sampled (u, v) curves of face edges, the loop generation that uses them,
// the winding of a loop around a closed surface and the comparison of two
// (u, v) curves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "geometry/edge_uv_sampled.h"
#include "geometry/face_test_support.h"
#include "geometry/face_topology.h"
#include "geometry/loop_wrap_direction.h"
#include "geometry/surface_param_range.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/conic_conversion.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_test_support.h"
#include "geometry/pcurve_edit.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_test_support.h"
#include "support/test_constants.h"

namespace {

using curve_test::TestBlock;
using face_test::edge_on;
using face_test::face_with;
const double kI[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double kOrigin[3] = {0, 0, 0};

gco_face* face_in(TestBlock& b, int id) { return static_cast<gco_face*>(b[id].entity); }

double cpu(const gco_pcurve* c, int i, int k) { return c->points[4 * i + k] + c->origin[k]; }

double distance(const double* a, const double* b) {
    return std::sqrt(std::pow(a[0] - b[0], 2) + std::pow(a[1] - b[1], 2) + std::pow(a[2] - b[2], 2));
}

// Largest distance from the surface point at each control point of the
// polyline (u, v) curve to the 3D curve.
double worst_vertex_distance(gco_data* slots, int surf, int curve, const gco_pcurve* c) {
    double worst = 0.0;
    for (int i = 0; i < c->npoints; ++i) {
        const double uv[2] = {cpu(c, i, 0), cpu(c, i, 1)};
        double S[3], foot[3], t = 0, dist = 0;
        if (eval_gco_surface(slots, surf, 1, uv, S) != 0) return HUGE_VAL;
        if (project_point_to_gco_curve(slots, curve, S, foot, &t, &dist) != 0) return HUGE_VAL;
        if (!(dist <= worst)) worst = dist;
    }
    return worst;
}

}  // namespace

// A straight two-point string on a plane: five samples, a degree-1 curve with
// parameters 0 to 4; reversed by a sense of -1 with its ends swapped.
TEST(SampledEdgeUvCurve, TwoPointStringGivesFiveSamplesBothWays) {
    TestBlock b(2);
    const double org[3] = {1, 2, 3}, u[3] = {1, 0, 0}, v[3] = {0, 0.6, 0.8};
    b.put(0, GCO_PLANE, create_plane(2500, 0.0, -0.8, 0.6, 0.2, org, u, v));
    b.put(1, GCO_STRING, surftest::string_through({1, 2, 3, 3, 2.6, 3.8}));  // (u, v) (0, 0) to (2, 1)
    double ends[6];
    gco_pcurve* c = nullptr;
    ASSERT_EQ(make_edge_uv_curve_sampled(b.slots(), 0, 1, 1, ends, &c), 0);
    ASSERT_EQ(c->degree, 1);
    ASSERT_EQ(c->npoints, 5);
    EXPECT_EQ(c->extents[0], 0.0);
    EXPECT_EQ(c->extents[1], 4.0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(cpu(c, i, 0), 0.5 * i, 1e-9);
        EXPECT_NEAR(cpu(c, i, 1), 0.25 * i, 1e-9);
        EXPECT_EQ(c->points[4 * i + 3], 1.0);
    }
    const double first[3] = {1, 2, 3}, last[3] = {3, 2.6, 3.8};
    EXPECT_LT(distance(ends, first), 1e-12);
    EXPECT_LT(distance(ends + 3, last), 1e-12);

    gco_pcurve* r = nullptr;
    ASSERT_EQ(make_edge_uv_curve_sampled(b.slots(), 0, 1, -1, ends, &r), 0);
    ASSERT_EQ(r->npoints, 5);
    EXPECT_NEAR(cpu(r, 0, 0), 2.0, 1e-9);
    EXPECT_NEAR(cpu(r, 4, 1), 0.0, 1e-9);
    EXPECT_LT(distance(ends, last), 1e-12);
    EXPECT_LT(distance(ends + 3, first), 1e-12);
    free_pcurve(&c);
    free_pcurve(&r);
}

// The samples on a plane (u = x, v = y) by the curve's break parameters:
// four steps between neighbours, 4 b - 3 samples for b of them. A conic has one
// interval per started radian, an excess below 1e-5 not counting; a string one
// per span; a pcurve its distinct knots, clipped to its trimmed range. The
// curve runs 0 to N - 1 through the samples; a sense below 1 reverses it and
// its 3D ends.
TEST(SampledEdgeUvCurve, SamplesFollowTheBreakParameters) {
    struct Case {
        const char* name;
        std::function<void(TestBlock&)> put_curve;
        int sense;
        int samples;
        std::vector<double> first, last;   // 3D start and end along the edge's curve
    };
    auto arc_over = [](double a0, double a1) {
        return [a0, a1](TestBlock& b) { b.put(1, GCO_CONIC, create_conic(200, kOrigin, 1.0, a0, a1, kI)); };
    };
    const double c1 = std::cos(1.0), s1 = std::sin(1.0);
    const std::vector<double> net = curve_test::unit_weights({0, 0, 0, 1, 0, 0, 2, 1, 0, 3, 1, 0, 4, 0, 0});
    const std::vector<double> knots = {0, 0, 1, 1.5, 2, 2};
    const double trim[2] = {0.5, 1.8};
    const std::vector<Case> cases = {
        {"arc of 0.3 radian", arc_over(0.0, 0.3), 1, 5, {1, 0, 0}, {std::cos(0.3), std::sin(0.3), 0}},
        {"arc of 1 + 5e-6 radian", arc_over(0.0, 1.0 + 5e-6), 1, 5, {1, 0, 0},
         {std::cos(1.0 + 5e-6), std::sin(1.0 + 5e-6), 0}},
        {"arc of 1 + 2e-5 radian", arc_over(0.0, 1.0 + 2e-5), 1, 9, {1, 0, 0},
         {std::cos(1.0 + 2e-5), std::sin(1.0 + 2e-5), 0}},
        {"arc of 1 radian, sense 0", arc_over(0.0, 1.0), 0, 5, {1, 0, 0}, {c1, s1, 0}},
        {"string of three points",
         [](TestBlock& b) { b.put(1, GCO_STRING, surftest::string_through({0, 0, 0, 2, 0, 0, 2, 3, 0})); }, 1, 9,
         {0, 0, 0}, {2, 3, 0}},
        {"pcurve of three knot spans", [&](TestBlock& b) { b.put(1, GCO_PCURVE, curve_test::nurbs(2, net, knots)); },
         1, 13, {0, 0, 0}, {4, 0, 0}},
        {"trimmed pcurve", [&](TestBlock& b) { b.put(1, GCO_PCURVE, curve_test::nurbs(2, net, knots, 0, trim)); },
         -1, 13, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestBlock b(2);
        const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
        b.put(0, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, u, v));
        k.put_curve(b);
        std::vector<double> first = k.first, last = k.last;
        if (first.empty()) {   // the trimmed pcurve: its ends at the trimmed range
            double p[6];
            ASSERT_EQ(eval_gco_curve(b.slots(), 1, 2, trim, 0, p), 0);
            first.assign(p, p + 3);
            last.assign(p + 3, p + 6);
        }
        double ends[6];
        gco_pcurve* c = nullptr;
        ASSERT_EQ(make_edge_uv_curve_sampled(b.slots(), 0, 1, k.sense, ends, &c), 0);
        ASSERT_EQ(c->npoints, k.samples);
        EXPECT_EQ(c->degree, 1);
        for (int i = 0; i < k.samples; ++i) EXPECT_EQ(c->knots[i], i) << i;
        const bool reversed = k.sense < 1;
        const std::vector<double>& start = reversed ? last : first;
        const std::vector<double>& end = reversed ? first : last;
        EXPECT_LT(distance(ends, start.data()), 1e-9);
        EXPECT_LT(distance(ends + 3, end.data()), 1e-9);
        EXPECT_NEAR(cpu(c, 0, 0), start[0], 1e-9);
        EXPECT_NEAR(cpu(c, 0, 1), start[1], 1e-9);
        EXPECT_NEAR(cpu(c, k.samples - 1, 0), end[0], 1e-9);
        EXPECT_NEAR(cpu(c, k.samples - 1, 1), end[1], 1e-9);
        free_pcurve(&c);
    }
}

// The middle sample of a string of three points is its corner.
TEST(SampledEdgeUvCurve, StringSpansMeetAtASample) {
    TestBlock b(2);
    const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    b.put(0, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, u, v));
    b.put(1, GCO_STRING, surftest::string_through({0, 0, 0, 2, 0, 0, 2, 3, 0}));
    double ends[6];
    gco_pcurve* c = nullptr;
    ASSERT_EQ(make_edge_uv_curve_sampled(b.slots(), 0, 1, 1, ends, &c), 0);
    ASSERT_EQ(c->npoints, 9);
    EXPECT_NEAR(cpu(c, 2, 0), 1.0, 1e-9);
    EXPECT_NEAR(cpu(c, 4, 0), 2.0, 1e-9);
    EXPECT_NEAR(cpu(c, 4, 1), 0.0, 1e-9);
    EXPECT_NEAR(cpu(c, 6, 1), 1.5, 1e-9);
    free_pcurve(&c);
}

// A full circle round a cylinder: 7 intervals of its 2 pi range, 29 samples,
// continuous across the seam and once around in v.
TEST(SampledEdgeUvCurve, FullCircleOnACylinderRunsOnceAroundTheSeam) {
    TestBlock b(2);
    const double at[3] = {0, 0, 1};
    b.put(0, GCO_CYLINDER, create_cylinder(3002, 2.0, kOrigin));
    b.put(1, GCO_CONIC, create_conic(200, at, 2.0, 1.0, 1.0 + 2 * kPi, kI));
    double ends[6];
    gco_pcurve* c = nullptr;
    ASSERT_EQ(make_edge_uv_curve_sampled(b.slots(), 0, 1, 1, ends, &c), 0);
    ASSERT_EQ(c->npoints, 29);
    for (int i = 1; i < 29; ++i) {
        EXPECT_NEAR(cpu(c, i, 0), 1.0, 1e-6);
        EXPECT_GT(cpu(c, i, 1), cpu(c, i - 1, 1));
    }
    EXPECT_NEAR(cpu(c, 28, 1) - cpu(c, 0, 1), 2 * kPi, 1e-6);
    EXPECT_LT(worst_vertex_distance(b.slots(), 0, 1, c), 1e-6);
    free_pcurve(&c);
}

// A meridian of a sphere into its north pole, as a conic and as a NURBS
// pcurve: every sample lies on the arc, and the pole end takes the v of its
// neighbour so that the last piece follows the meridian.
TEST(SampledEdgeUvCurve, SphereMeridianEndsAtThePoleAlongItsIsoLine) {
    const double meridian[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};  // the x-z plane
    const double v_of_meridian = 0.0;
    for (bool as_pcurve : {false, true}) {
        SCOPED_TRACE(as_pcurve);
        TestBlock b(2);
        b.put(0, GCO_SPHERE, create_sphere(3202, 3.0, kOrigin));
        gco_conic* arc = create_conic(200, kOrigin, 3.0, 0.4, kPi / 2, meridian);
        if (as_pcurve) {
            gco_pcurve* pc = nullptr;
            ASSERT_EQ(conic_to_nurbs_pcurve(arc, &pc), 0);
            b.put(1, GCO_PCURVE, pc);
            free_conic(&arc);
        } else {
            b.put(1, GCO_CONIC, arc);
        }
        double ends[6];
        gco_pcurve* c = nullptr;
        ASSERT_EQ(make_edge_uv_curve_sampled(b.slots(), 0, 1, 1, ends, &c), 0);
        EXPECT_LT(worst_vertex_distance(b.slots(), 0, 1, c), 1e-5);
        const int n = c->npoints;
        EXPECT_NEAR(cpu(c, 0, 0), 0.4, 1e-6);
        EXPECT_NEAR(cpu(c, n - 1, 0), kPi / 2, 1e-6);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(std::remainder(cpu(c, i, 1) - v_of_meridian, 2 * kPi), 0.0, 1e-6);
        EXPECT_NEAR(cpu(c, n - 1, 1), cpu(c, n - 2, 1), 1e-9);
        const double pole[3] = {0, 0, 3};
        EXPECT_LT(distance(ends + 3, pole), 1e-9);
        free_pcurve(&c);
    }
}

// A psurface receives the closure flags its closure test computes; a curve whose
// points are not finite, an empty curve slot and a surface slot holding a
// curve fail without a curve.
TEST(SampledEdgeUvCurve, ClosureFlagsAndBadInput) {
    TestBlock b(4);
    gco_psurface* ps = surftest::random_psurface(3, 3, 6, 5, false, 7);
    // Flags that sum to 0 are not trusted: the closure test computes them.
    ps->uclosed = -1;
    ps->vclosed = 1;
    b.put(0, GCO_PSURFACE, ps);
    double uv[2] = {0.3, 0.4}, P[6];
    ASSERT_EQ(eval_gco_surface(b.slots(), 0, 1, uv, P), 0);
    uv[0] = 0.6;
    ASSERT_EQ(eval_gco_surface(b.slots(), 0, 1, uv, P + 3), 0);
    b.put(1, GCO_STRING, surftest::string_through({P[0], P[1], P[2], P[3], P[4], P[5]}));
    b.put(2, GCO_STRING, surftest::string_through({P[0], P[1], P[2], std::nan(""), P[4], P[5]}));
    double ends[6];
    gco_pcurve* c = nullptr;
    ASSERT_EQ(make_edge_uv_curve_sampled(b.slots(), 0, 1, 1, ends, &c), 0);
    EXPECT_EQ(ps->uclosed, 0);
    EXPECT_EQ(ps->vclosed, 0);
    free_pcurve(&c);
    EXPECT_EQ(make_edge_uv_curve_sampled(b.slots(), 0, 2, 1, ends, &c), -1);
    EXPECT_EQ(make_edge_uv_curve_sampled(b.slots(), 0, 3, 1, ends, &c), -1);
    EXPECT_EQ(make_edge_uv_curve_sampled(b.slots(), 1, 1, 1, ends, &c), -1);
    EXPECT_EQ(c, nullptr);
}

namespace {

// A cylinder (radius 2 round the z axis) with the bottom circle, the top
// circle and a seam line as edges 4, 5, 6, and a rectangle of four strings
// away from the seam as edges 11 to 14.
void cylinder_block(TestBlock& b) {
    const double top[3] = {0, 0, 2};
    b.put(0, GCO_CYLINDER, create_cylinder(3002, 2.0, kOrigin));
    b.put(1, GCO_CONIC, create_conic(200, kOrigin, 2.0, 0.0, 2 * kPi, kI));
    b.put(2, GCO_CONIC, create_conic(200, top, 2.0, 0.0, 2 * kPi, kI));
    b.put(3, GCO_STRING, surftest::string_through({2, 0, 0, 2, 0, 2}));
    b.put(4, GCO_EDGE, edge_on(1));
    b.put(5, GCO_EDGE, edge_on(2));
    b.put(6, GCO_EDGE, edge_on(3));
    // A patch between angles 1 and 2 and heights 0.5 and 1.5: two arcs and
    // two straight lines.
    const double low[3] = {0, 0, 0.5}, high[3] = {0, 0, 1.5};
    b.put(7, GCO_CONIC, create_conic(200, low, 2.0, 1.0, 2.0, kI));
    b.put(8, GCO_CONIC, create_conic(200, high, 2.0, 1.0, 2.0, kI));
    const double c1 = 2 * std::cos(1.0), s1 = 2 * std::sin(1.0), c2 = 2 * std::cos(2.0), s2 = 2 * std::sin(2.0);
    b.put(9, GCO_STRING, surftest::string_through({c2, s2, 0.5, c2, s2, 1.5}));
    b.put(10, GCO_STRING, surftest::string_through({c1, s1, 1.5, c1, s1, 0.5}));
    for (int k = 0; k < 4; ++k) b.put(11 + k, GCO_EDGE, edge_on(7 + k));
}

}  // namespace

// Loops on a cylinder: a circle run either way wraps 2 or -2 (the cylinder is
// closed in v); a patch beside the seam does not wrap; a face on a plane
// never does. A face without curves gets them for the question and loses
// them again after a non-zero answer.
TEST(LoopWrapDirection, CylinderLoopsWrapByTheirDirection) {
    TestBlock b(20);
    cylinder_block(b);
    b.put(15, GCO_FACE, face_with(0, {{{4, 1}}, {{5, -1}}}));
    b.put(16, GCO_FACE, face_with(0, {{{11, 1}, {14, 1}, {12, -1}, {13, 1}}}));
    b.put(17, GCO_FACE, face_with(0, {{{6, 1}, {5, 1}, {6, -1}, {4, -1}}}));
    const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    b.put(18, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, u, v));
    b.put(19, GCO_FACE, face_with(18, {{{11, 1}, {14, 1}, {12, -1}, {13, 1}}}));

    EXPECT_EQ(loop_wrap_direction(b.slots(), 15, 0), 2);
    EXPECT_EQ(face_in(b, 15)->curvelist[0], nullptr);  // made for the question, then freed
    EXPECT_EQ(loop_wrap_direction(b.slots(), 15, 1), -2);

    ASSERT_EQ(generate_face_topology(b.slots(), 15, 1e-4, 0), 0);
    gco_pcurve* kept = face_in(b, 15)->curvelist[0];
    EXPECT_EQ(loop_wrap_direction(b.slots(), 15, 0), 2);
    EXPECT_EQ(face_in(b, 15)->curvelist[0], kept);  // curves the face had stay

    EXPECT_EQ(loop_wrap_direction(b.slots(), 16, 0), 0);
    EXPECT_NE(face_in(b, 16)->curvelist[0], nullptr);  // kept after a zero answer
    // The seam face runs once around in v and back: it does not wind.
    EXPECT_EQ(loop_wrap_direction(b.slots(), 17, 0), 0);
    EXPECT_EQ(loop_wrap_direction(b.slots(), 19, 0), 0);
    EXPECT_EQ(loop_wrap_direction(b.slots(), 15, 5), -1);  // no such loop
}

// A tabulated cylinder swept from a full circle is closed in u: a loop of
// two (u, v) curves that runs once around it from the end of the range to
// its start wraps -1, and the same loop run the other way 1. The curves a
// face already has are answered from as they are.
TEST(LoopWrapDirection, TabulatedCylinderLoopWrapsInUByItsDirection) {
    TestBlock b(4);
    b.put(0, GCO_TCYLINDER, surftest::tcylinder_with(surftest::arc_generator(0.0, 2 * kPi), 0.0, 2.0));
    int32_t uc = 0, vc = 0;
    double range[4] = {0, 0, 0, 0};
    ASSERT_EQ(check_surface_closed(b.slots(), 0, &uc, &vc, range), 0);
    ASSERT_EQ(uc, 1);
    ASSERT_EQ(vc, 0);
    const double u0 = range[0], u1 = range[2], um = 0.5 * (u0 + u1), v = 0.5 * (range[1] + range[3]);
    for (const bool falling : {true, false}) {
        const int id = falling ? 1 : 2;
        b.put(id, GCO_FACE, face_with(0, {{{0, 1}, {0, 1}}}));
        const double a = falling ? u1 : u0, c = falling ? u0 : u1;
        face_in(b, id)->curvelist[0] = create_uv_line(a, v, um, v, nullptr);
        face_in(b, id)->curvelist[1] = create_uv_line(um, v, c, v, nullptr);
        EXPECT_EQ(loop_wrap_direction(b.slots(), id, 0), falling ? -1 : 1);
        EXPECT_NE(face_in(b, id)->curvelist[0], nullptr);  // the face's own curves stay
    }
    // The same loop stopping half way round does not wrap.
    b.put(3, GCO_FACE, face_with(0, {{{0, 1}, {0, 1}}}));
    face_in(b, 3)->curvelist[0] = create_uv_line(u0, v, um, v, nullptr);
    face_in(b, 3)->curvelist[1] = create_uv_line(um, v, u0, v + 0.5, nullptr);
    EXPECT_EQ(loop_wrap_direction(b.slots(), 3, 0), 0);
}

// The loop generation turns an earlier failed mark -9999 into -9998 and
// succeeds on a good face; a face whose edge cannot be mapped is marked
// -9999 again with the error message; the completion fills only the entries
// that have no curve and names its failures "simple edge".
TEST(FaceLoops, FailedMarksAreRetriedAndSetAnew) {
    TestBlock b(22);
    cylinder_block(b);
    b.put(15, GCO_FACE, face_with(0, {{{6, 1}, {5, 1}, {6, -1}, {4, -1}}}));
    b.put(16, GCO_EDGE, edge_on(0));  // its "curve" is the cylinder
    b.put(17, GCO_FACE, face_with(0, {{{16, 1}}}));
    b.put(18, GCO_FACE, face_with(0, {{{11, 1}, {14, 1}, {12, -1}, {13, 1}}}));

    b[15].he_id = kFailedFace;
    {
        ProgressCapture log;
        EXPECT_EQ(generate_face_loops(b.slots(), 15), 0);
        EXPECT_EQ(log.text(), "");
    }
    EXPECT_EQ(b[15].he_id, kRetriedFace);
    const gco_face* f = face_in(b, 15);
    for (int i = 0; i < 4; ++i) ASSERT_NE(f->curvelist[i], nullptr);
    // The loop closes in (u, v) after the alignment.
    for (int i = 0; i < 4; ++i) {
        const gco_pcurve* a = f->curvelist[i];
        const gco_pcurve* n = f->curvelist[(i + 1) % 4];
        EXPECT_NEAR(cpu(a, a->npoints - 1, 0), cpu(n, 0, 0), 1e-6) << i;
        EXPECT_NEAR(cpu(a, a->npoints - 1, 1), cpu(n, 0, 1), 1e-6) << i;
    }

    b[17].he_id = kFailedFace;
    {
        ProgressCapture log;
        EXPECT_EQ(generate_face_loops(b.slots(), 17), -1);
        EXPECT_NE(log.text().find("Error in generation of face 17 edge data\n"), std::string::npos);
    }
    EXPECT_EQ(b[17].he_id, kFailedFace);
    {
        ProgressCapture log;
        EXPECT_EQ(complete_face_loops(b.slots(), 17), -1);
        EXPECT_NE(log.text().find("Error in generation of face 17 simple edge data\n"), std::string::npos);
    }

    // Completion: entries 0 and 2 keep their curves, 1 and 3 get new ones.
    gco_face* g = face_in(b, 18);
    ASSERT_EQ(generate_face_loops(b.slots(), 18), 0);
    gco_pcurve* keep0 = g->curvelist[0];
    gco_pcurve* keep2 = g->curvelist[2];
    free_pcurve(&g->curvelist[1]);
    free_pcurve(&g->curvelist[3]);
    EXPECT_EQ(complete_face_loops(b.slots(), 18), 0);
    EXPECT_EQ(g->curvelist[0], keep0);
    EXPECT_EQ(g->curvelist[2], keep2);
    EXPECT_NE(g->curvelist[1], nullptr);
    EXPECT_NE(g->curvelist[3], nullptr);
    EXPECT_EQ(b[18].he_id, 118);
}

// Two (u, v) curves compare equal (1), equal in space but stored with another
// origin or parameter start (2), or different (0).
TEST(PcurvesMatch, EqualShiftedAndDifferent) {
    gco_pcurve* a = curve_test::nurbs(2, {0, 0, 0, 1, 1, 2, 0, 1, 3, 1, 0, 1, 4, 4, 0, 1}, {0, 0, 0.5, 1, 1});
    gco_pcurve* same = copy_pcurve(&a);
    EXPECT_EQ(pcurves_match(a, same, 1e-9), 1);

    // Origin moved by (5, -1) and the control points back by as much.
    gco_pcurve* moved = copy_pcurve(&a);
    moved->origin[0] += 5;
    moved->origin[1] -= 1;
    for (int i = 0; i < moved->npoints; ++i) {
        moved->points[4 * i] -= 5;
        moved->points[4 * i + 1] += 1;
    }
    EXPECT_EQ(pcurves_match(a, moved, 1e-9), 2);

    // The same knot spacings from another start: 2.
    gco_pcurve* later = copy_pcurve(&a);
    for (int k = 0; k < later->npoints + later->degree - 1; ++k) later->knots[k] += 3;
    later->extents[0] += 3;
    later->extents[1] += 3;
    EXPECT_EQ(pcurves_match(a, later, 1e-9), 2);

    // Moved in space, another knot spacing, another weight, another count: 0.
    gco_pcurve* shifted = copy_pcurve(&a);
    shifted->origin[1] += 0.01;
    EXPECT_EQ(pcurves_match(a, shifted, 1e-9), 0);
    gco_pcurve* spaced = copy_pcurve(&a);
    spaced->knots[2] = 0.6;
    EXPECT_EQ(pcurves_match(a, spaced, 1e-9), 0);
    gco_pcurve* heavy = copy_pcurve(&a);
    heavy->points[7] = 2.0;
    EXPECT_EQ(pcurves_match(a, heavy, 1e-9), 0);
    gco_pcurve* line = create_uv_line(0, 0, 4, 4, nullptr);
    EXPECT_EQ(pcurves_match(a, line, 1e-9), 0);
    EXPECT_EQ(pcurves_match(a, nullptr, 1e-9), 0);
    for (gco_pcurve* c : {a, same, moved, later, shifted, spaced, heavy, line}) free_pcurve(&c);
}
