// Curve services of the checking code that the geometry library calls:
// clamped segment projection, line projection, uniform knot values, the
// closed test of pcurves, evaluation at known spans, and projection by GCO
// type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "geometry/pcurve_eval.h"
#include "geometry/curve_closure.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/pcurve_span_eval.h"
#include "geometry/uniform_knots.h"

namespace {

// Builds small curves whose answers can be worked out by hand, passes them to the curve services
// and compares status, parameter, foot and distance with those numbers. A service returns 0 on
// success and -1 when it refuses its input, so a status is asserted before the outputs of a
// successful call are read. Curves come from the create functions and are freed either directly
// with free_pcurve or through a gco_data slot that holds them together with an entity header.
// Several outputs start at values that no valid answer has, so a service that leaves one unwritten
// is noticed.
const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Points are groups of x, y, z and weight, so the control point count is the length divided by 4.
// The knot list holds points + degree - 1 values, one fewer at each end than the textbook form: 4
// points of degree 2 take {0, 0, 1, 2, 2}. The origin (1, 2, 3) is added to the control points on
// evaluation, so a curve meant to start at (0, 0, 0) has to be given (-1, -2, -3). Passing extents
// also sets the trim flag. The caller frees the result.
gco_pcurve* nurbs(int degree, const std::vector<double>& points, const std::vector<double>& knots, int rational = 0,
                  const double* extents = nullptr) {
    const double origin[3] = {1, 2, 3};
    return create_pcurve(702, degree, static_cast<int>(points.size() / 4), points.data(), knots.data(), origin,
                         extents ? 1 : 0, extents, 0, rational, 0, 0, 0);
}

}  // namespace

TEST(CurveServices, SegmentAndLineProjection) {
    const double A[3] = {0, 0, 0}, B[3] = {2, 0, 0};
    struct Case {
        double P[3];
        double s, foot_x, dist;
    };
    // The segment has length 2 along x, so the unclamped parameter is x / 2. For x = 3 that is
    // 1.5, clamped to 1, which puts the foot at x = 2 and the distance at sqrt(1 + 1). For x = -1
    // it is -0.5, clamped to 0.
    const Case cases[] = {
        {{1, 1, 0}, 0.5, 1, 1}, {{3, 0, 1}, 1, 2, std::sqrt(2.0)}, {{-1, 0, 0}, 0, 0, 1}, {{2, 3, 4}, 1, 2, 5}};
    for (const Case& k : cases) {
        double foot[3], s = -9, d = -9;
        ASSERT_EQ(closest_point_on_segment_clamped(A, B, k.P, 3, foot, &s, &d), 0);
        EXPECT_EQ(s, k.s);
        EXPECT_NEAR(foot[0], k.foot_x, 1e-15);
        EXPECT_NEAR(d, k.dist, 1e-15);
    }
    // Over two coordinates the z of the point plays no part.
    const double P[3] = {3, 0, 7};
    // With two coordinates the foot is (2, 0) and the distance 1; counting z = 7 would give
    // sqrt(50).
    double foot[3], s = 0, d = 0;
    ASSERT_EQ(closest_point_on_segment_clamped(A, B, P, 2, foot, &s, &d), 0);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(closest_point_on_segment_clamped(A, B, P, 4, foot, &s, &d), -1);
    // The line through A along d is not limited: parameter 1.5 beyond A + d.
    ASSERT_EQ(project_point_to_line_dir(A, B, P, 3, foot, &s, &d), 0);
    // The second argument is now a direction, and s counts multiples of it, not length: 3 * 2 / 4
    // = 1.5. The foot is (3, 0, 0), which leaves only the z difference of 7.
    EXPECT_DOUBLE_EQ(s, 1.5);
    EXPECT_DOUBLE_EQ(d, 7.0);
}

TEST(CurveServices, UniformKnots) {
    int32_t count = -1;
    double* values = nullptr;
    int32_t* mults = nullptr;
    // Degree 3 with 7 points gives 7 - 3 + 1 = 5 distinct knots. The end multiplicity equals the
    // degree, so the multiplicities add up to 9 = 7 + 3 - 1, the same short knot form that nurbs
    // takes.
    ASSERT_EQ(uniform_knots(3, 7, &count, &values, &mults), 0);
    ASSERT_EQ(count, 5);
    const int32_t want[5] = {3, 1, 1, 1, 3};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(values[i], i);
        EXPECT_EQ(mults[i], want[i]);
    }
    // The arrays belong to the caller and are released with std::free. This has to come before the
    // next call, which sets the pointer to null on failure.
    std::free(values);
    std::free(mults);
    // Degree 3 needs at least 4 points. A refusal also resets count and values, so the old pointer
    // does not survive it.
    EXPECT_EQ(uniform_knots(3, 3, &count, &values, &mults), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(values, nullptr);
    EXPECT_EQ(uniform_knots(0, 3, &count, &values, &mults), -1);
}

TEST(CurveServices, ClosedTest) {
    struct Case {
        std::vector<double> xyz;
        int closed;
    };
    const Case cases[] = {
        {{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0}, 1},            // ends meet, the middle elsewhere
        {{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0.002}, 0},        // ends apart
        {{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0.0005}, 1},       // ends within the first tolerance
        {{0, 0, 0, 1e-7, 0, 0, 0, 1e-7, 0, 0, 0, 0}, 0},      // all within 1e-6: open
        {{0, 0, 0, 2e-6, 0, 0, 0, 0, 0, 0, 0, 0}, 1},         // decided at the last pass
        {{0, 0, 0, 0, 0, 0}, 0},                               // two points: open
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(&k - cases);
        std::vector<double> pts;
        // Each point gets weight 1. The origin that nurbs adds shifts all points alike and leaves
        // their distances as listed.
        for (size_t i = 0; i < k.xyz.size(); i += 3) pts.insert(pts.end(), {k.xyz[i], k.xyz[i + 1], k.xyz[i + 2], 1});
        const int m = static_cast<int>(pts.size() / 4);
        std::vector<double> knots;
        for (int i = 0; i < m; ++i) knots.push_back(i);
        gco_pcurve* c = nurbs(1, pts, knots);
        int32_t closed = -1;
        double range[2];
        ASSERT_EQ(bspline_curve_sample_check(c, &closed, range), 0);
        EXPECT_EQ(closed, k.closed);
        EXPECT_EQ(range[0], 0.0);
        // The range runs from the first to the last knot, and the knots are 0 .. m - 1.
        EXPECT_EQ(range[1], m - 1.0);
        free_pcurve(&c);
    }
    // Trimmed: the points at 0, 0.5 and 1 of the extents decide.
    const std::vector<double> square = {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1};
    // Parameter k lies on corner k of the square. Extents 0 .. 4 sample (0, 0), (1, 1) and (0, 0),
    // so the ends meet with the middle elsewhere. Extents 0 .. 2 sample (0, 0), (1, 0) and (1, 1),
    // so the ends stay apart although the whole curve is closed.
    const double whole[2] = {0, 4}, part[2] = {0, 2};
    gco_pcurve* c = nurbs(1, square, {0, 1, 2, 3, 4}, 0, whole);
    int32_t closed = -1;
    double range[2];
    ASSERT_EQ(bspline_curve_sample_check(c, &closed, range), 0);
    EXPECT_EQ(closed, 1);
    free_pcurve(&c);
    c = nurbs(1, square, {0, 1, 2, 3, 4}, 0, part);
    ASSERT_EQ(bspline_curve_sample_check(c, &closed, range), 0);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(range[1], 2.0);
    free_pcurve(&c);
    EXPECT_EQ(bspline_curve_sample_check(nullptr, &closed, range), -1);
}

// The closed test of a curve entity by type: a conic by its sweep, a string
// never, a pcurve by its points; any other type is an error.
TEST(CurveServices, ClosedTestOfCurveEntities) {
    const double centre[3] = {0, 0, 0};
    const double two_pi = 2 * 3.14159265358979323846;
    // The sweep counts without its sign, so 2 pi down to 0 is as closed as 1 to 1 + 2 pi, and the
    // range keeps its given order. The string ends where it starts and is still reported open.
    struct Case {
        const char* what;
        int type;
        void* object;
        int status, closed;
        double r0, r1;
    } cases[] = {
        {"full circle", GCO_CONIC, create_conic(200, centre, 2.0, 1.0, 1.0 + two_pi, kIdentity), 0, 1, 1.0, 1.0 + two_pi},
        {"circle reversed", GCO_CONIC, create_conic(200, centre, 2.0, two_pi, 0.0, kIdentity), 0, 1, two_pi, 0.0},
        {"arc short by 2e-5", GCO_CONIC, create_conic(200, centre, 2.0, 0.0, two_pi - 2e-5, kIdentity), 0, 0, 0.0,
         two_pi - 2e-5},
        {"string", GCO_STRING, create_string(301, 3, std::vector<double>{0, 0, 0, 1, 0, 0, 0, 0, 0}.data(), 304), 0, 0,
         0.0, 1.0},
        {"closed pcurve", GCO_PCURVE, nurbs(1, {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0, 1}, {0, 1, 2, 3}), 0, 1,
         0.0, 3.0},
        {"a plane", GCO_PLANE, create_plane(-1), -1, 0, 0.0, 0.0},
    };
    // Has to exist before the first call, since it collects the messages compared at the end.
    ProgressCapture capture;
    for (Case& k : cases) {
        SCOPED_TRACE(k.what);
        gco_data slot{};
        slot.header = create_entity_header(601, k.type);
        slot.entity = k.object;
        int32_t closed = -1;
        double range[2] = {0, 0};
        const int status = check_curve_closed(&slot, &closed, range);
        EXPECT_EQ(status, k.status);
        EXPECT_EQ(closed, k.closed);
        if (status == 0) {
            EXPECT_NEAR(range[0], k.r0, 1e-12);
            EXPECT_NEAR(range[1], k.r1, 1e-12);
        }
        // Frees the header and the object from the case table, so each object is used for one pass
        // only.
        free_gco_entity_slot(&slot, 0);
    }
    gco_data empty{};
    int32_t closed = -1;
    double range[2];
    EXPECT_EQ(check_curve_closed(&empty, &closed, range), -1);
    EXPECT_EQ(closed, 0);
    // One line comes from the plane and one from the empty slot. Being open is a result, not an
    // error, so the string and the short arc write nothing.
    EXPECT_EQ(capture.text(), "Error in checking of curve for closed condition\n"
                              "Error in checking of curve for closed condition\n");
}

TEST(CurveServices, EvaluationAtKnownSpans) {
    // A rational quadratic whose weights are all equal: evaluated without
    // them, and marked polynomial.
    const std::vector<double> pts = {0, 0, 0, 2, 1, 2, 0, 2, 2, 0, 1, 2, 3, 1, 0, 2};
    gco_pcurve* c = nurbs(2, pts, {0, 0, 1, 2, 2}, 1);
    const double params[3] = {0.0, 0.5, 1.5};
    const int32_t spans[3] = {0, 0, 1};
    // Three parameters, each with a point and a first derivative of three coordinates: 3 * 2 * 3 =
    // 18 values.
    double got[18], want[18];
    ASSERT_EQ(eval_pcurve_at_spans(c, 3, params, 0, spans, 1, got), 0);
    EXPECT_EQ(c->rational, 0);
    ASSERT_EQ(eval_nurbs_pcurve_derivs(c, 3, params, 0, want), 0);
    for (int k = 0; k < 18; ++k) EXPECT_NEAR(got[k], want[k], 1e-14);
    // A parameter off its span extrapolates that span; a hint outside the
    // control points fails; no derivatives gives zeros.
    const int32_t last[1] = {1};
    ASSERT_EQ(eval_pcurve_at_spans(c, 1, params, 0, last, 0, got), 0);
    EXPECT_EQ(got[3], 0.0);
    // On a quadratic, span s uses control points s to s + 2. Span 1 ends at the last point, index
    // 3; span 2 would need index 4.
    const int32_t bad[1] = {2};
    EXPECT_EQ(eval_pcurve_at_spans(c, 1, params, 0, bad, 1, got), -1);
    // Flag 1 maps over the extents of a trimmed curve.
    c->trim_flag = 1;
    c->extents[0] = 0.5;
    c->extents[1] = 1.5;
    // Half way through the extents is 0.5 + 0.5 * (1.5 - 0.5) = 1.0. That is the raw parameter
    // given to the reference call with flag 0, and it is where span 1 begins.
    const double half = 0.5, mid = 1.0;
    const int32_t one[1] = {1};
    ASSERT_EQ(eval_pcurve_at_spans(c, 1, &half, 1, one, 1, got), 0);
    ASSERT_EQ(eval_nurbs_pcurve_derivs(c, 1, &mid, 0, want), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-14);
    free_pcurve(&c);
}

TEST(CurveServices, ProjectionByType) {
    std::vector<gco_data> slots(4);
    const double centre[3] = {0, 0, 0};
    slots[0].header = create_entity_header(601, GCO_CONIC);
    slots[0].entity = create_conic(200, centre, 1.0, 0.0, 3.0, kIdentity);
    const double pts[6] = {0, 0, 0, 2, 0, 0};
    slots[1].header = create_entity_header(601, GCO_STRING);
    slots[1].entity = create_string(301, 2, pts, 304);
    slots[2].header = create_entity_header(601, GCO_PCURVE);
    slots[2].entity = nurbs(1, {-1, -2, -3, 1, 1, -2, -3, 1}, {0, 1});
    slots[3].header = create_entity_header(601, GCO_PLANE);
    const double P[3] = {0.5, 0.5, 0};
    double foot[3], t = 0, d = 0;
    ASSERT_EQ(project_point_on_curve_entity(slots.data(), 0, P, 1e-9, foot, &t, &d), 0);
    EXPECT_NEAR(t, std::atan2(0.5, 0.5), 1e-12);
    ASSERT_EQ(project_point_on_curve_entity(slots.data(), 1, P, 1e-9, foot, &t, &d), 0);
    // The foot (0.5, 0, 0) lies a quarter of the way along the string of length 2.
    EXPECT_NEAR(t, 0.25, 1e-12);
    ASSERT_EQ(project_point_on_curve_entity(slots.data(), 2, P, 1e-9, foot, &t, &d), 0);
    EXPECT_NEAR(t, 0.25, 1e-9);   // (0, 0, 0) to (2, 0, 0) over 0 .. 1
    EXPECT_EQ(project_point_on_curve_entity(slots.data(), 3, P, 1e-9, foot, &t, &d), -1);
    EXPECT_EQ(project_point_on_curve_entity(slots.data(), -1, P, 1e-9, foot, &t, &d), -1);

    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(closest_point_on_curve_by_type(slots[i].entity, slots[i].header->entity_type, P, foot, &t, &d), 0);
    }
    // With hminor equal to the size given at creation, the ellipse is the same circle, so the
    // angle must again be pi / 4, here to a looser tolerance.
    gco_conic* conic = static_cast<gco_conic*>(slots[0].entity);
    conic->type = 'e';
    conic->hminor = 1.0;
    ASSERT_EQ(closest_point_on_curve_by_type(conic, GCO_CONIC, P, foot, &t, &d), 0);
    EXPECT_NEAR(t, std::atan2(0.5, 0.5), 1e-7);
    conic->type = 'z';
    EXPECT_EQ(closest_point_on_curve_by_type(conic, GCO_CONIC, P, foot, &t, &d), -1);
    EXPECT_EQ(project_point_on_curve_entity(slots.data(), 0, P, 1e-9, foot, &t, &d), -1);
    // A valid type is put back so that the next refusal can come only from the entity type passed
    // in.
    conic->type = 'a';
    EXPECT_EQ(closest_point_on_curve_by_type(conic, GCO_PLANE, P, foot, &t, &d), -1);
    for (int i = 0; i < 3; ++i) free_gco_entity_slot(slots.data(), i);
    // The last slot has a header but no object, so only the header is released.
    free_entity_header(&slots[3].header);
}
