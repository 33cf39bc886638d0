// Strings: evaluation and extrapolation under both parameter flags, reversal
// and splitting of the first section only, the nearest-point rules (on a span,
// the corner rule, extrapolation on one-section strings only), the line of a
// two-point string, conversion to a degree-1 pcurve that agrees with the string,
// length, and bad input.
#include "geometry/string_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/pcurve_eval.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Owns a string made of the given sections.
struct StringFixture {
    // Each inner list becomes one section, and its size over three is the point count, so nine
    // doubles give three points. An empty outer list leaves a string without sections.
    // modify_string gets the address of a local copy, so the member keeps the address that
    // create_string returned.
    explicit StringFixture(const std::vector<std::vector<double>>& sections) {
        string = create_string(0);
        for (const auto& s : sections) {
            gco_string* h = string;
            modify_string(&h, 1, static_cast<int>(s.size() / 3), s.data());
        }
    }
    ~StringFixture() {
        if (string) free_string(&string);
    }
    gco_string* string = nullptr;
};

// Two spans of length 1 that meet at a right angle. Native parameters therefore run from 0 to 2,
// one unit per span, and the total length is 2.
const std::vector<double> kElbow = {0, 0, 0, 1, 0, 0, 1, 1, 0};   // (0,0,0) (1,0,0) (1,1,0)

void expect_vec(const double* got, double x, double y, double z) {
    EXPECT_NEAR(got[0], x, 1e-12);
    EXPECT_NEAR(got[1], y, 1e-12);
    EXPECT_NEAR(got[2], z, 1e-12);
}

}  // namespace

// With flag 1 the parameter is a fraction of the whole section and is multiplied by the number of
// spans; the other flags tried here take it as native. On the elbow, 0.25 with flag 1 is native
// 0.5, the middle of span 0.
struct StringEvalCase {
    double param;
    int flag;
    double x, y, z, dx, dy, dz;
};

TEST(StringEval, PointsDerivativesAndExtrapolation) {
    StringFixture f({kElbow});
    // Traced for 1.5 with flag 1: native 3.0 lies past the end, so span 1 is kept with u = 3 - 1 =
    // 2, which gives (1, 0, 0) + 2 * (0, 1, 0) = (1, 2, 0).
    const StringEvalCase cases[] = {
        {0.25, 1, 0.5, 0, 0, 1, 0, 0},     // derivative per native unit, not scaled by L
        {0.75, 1, 1, 0.5, 0, 0, 1, 0},
        {1.5, 1, 1, 2, 0, 0, 1, 0},        // beyond the end: last span extended
        {-0.5, 1, -1, 0, 0, 1, 0, 0},      // before the start: first span extended
        {2.0, 0, 1, 1, 0, 0, 1, 0},        // native end: span 1, u = 1
        {1.0, 0, 1, 0, 0, 0, 1, 0},        // on the inner point: span 1
        {0.999, 0, 0.999, 0, 0, 1, 0, 0},
        {1.0, 2, 1, 0, 0, 0, 1, 0},        // flag other than 1: native
    };
    for (const StringEvalCase& c : cases) {
        SCOPED_TRACE("param " + std::to_string(c.param) + " flag " + std::to_string(c.flag));
        double p[3], d[6];
        ASSERT_EQ(eval_string(f.string, 1, &c.param, c.flag, p), 0);
        // The derivative call writes six doubles per parameter, the point first and then the
        // derivative, so its first half must match the result of eval_string.
        ASSERT_EQ(eval_string_derivs(f.string, 1, &c.param, c.flag, d), 0);
        expect_vec(p, c.x, c.y, c.z);
        expect_vec(d, c.x, c.y, c.z);
        expect_vec(d + 3, c.dx, c.dy, c.dz);
    }
}

TEST(StringEval, ReversalTouchesTheFirstSectionOnly) {
    StringFixture f({kElbow, {5, 5, 5, 6, 6, 6}});
    reverse_string(&f.string);
    const double* a = f.string->sections[0].points;
    expect_vec(a, 1, 1, 0);
    expect_vec(a + 3, 1, 0, 0);
    expect_vec(a + 6, 0, 0, 0);
    const double* b = f.string->sections[1].points;
    expect_vec(b, 5, 5, 5);
    expect_vec(b + 3, 6, 6, 6);
    // A null string and a null address both count as nothing to do. The function gives no status,
    // so coming back at all is the check.
    gco_string* none = nullptr;
    reverse_string(&none);
    reverse_string(nullptr);
}

TEST(StringEval, SplitCutsTheFirstSpanAtItsMiddle) {
    gco_data slots[2] = {};
    slots[0].he_id = 9;
    slots[0].header = create_entity_header(601, GCO_STRING);
    slots[0].entity = create_string(302, 0.0, 0.0, 0.0, 2.0, 0.0, 0.0, 304);
    // The span from x = 0 to x = 2 is cut at x = 1. Slot 0 keeps the first half and slot 1
    // receives the second, so the cut point is stored in both strings.
    ASSERT_EQ(split_string_in_two(slots, 0, 1), 0);
    auto first = static_cast<gco_string*>(slots[0].entity);
    auto second = static_cast<gco_string*>(slots[1].entity);
    ASSERT_NE(second, nullptr);
    expect_vec(first->sections[0].points, 0, 0, 0);
    expect_vec(first->sections[0].points + 3, 1, 0, 0);
    expect_vec(second->sections[0].points, 1, 0, 0);
    expect_vec(second->sections[0].points + 3, 2, 0, 0);
    EXPECT_EQ(slots[1].he_id, 9);
    ASSERT_NE(slots[1].header, nullptr);
    EXPECT_EQ(slots[1].header->entity_type, GCO_STRING);

    // A string whose first section has one point cannot be split.
    gco_data lone[2] = {};
    lone[0].header = create_entity_header(601, GCO_STRING);
    lone[0].entity = create_string(300, 1, 1.0, 2.0, 3.0, 304);
    EXPECT_EQ(split_string_in_two(lone, 0, 1), -1);
    // A failed split must leave the target slot empty, which is also why the cleanup loop can
    // leave lone[1] out.
    EXPECT_EQ(lone[1].entity, nullptr);
    EXPECT_EQ(lone[1].header, nullptr);

    for (gco_data* s : {&slots[0], &slots[1], &lone[0]}) {
        auto str = static_cast<gco_string*>(s->entity);
        free_string(&str);
        free_entity_header(&s->header);
    }
}

struct ClosestCase {
    const char* what;
    double P[3];
    int sections;   // 1: the elbow alone; 2: the elbow and a far section
    int status;
    double param, distance;
    double foot[3];
};

TEST(StringEval, ClosestParameter) {
    // In the corner case (2, -1, 0) lies past the end of span 0, so the foot is taken on the line
    // of span 1, at (1, -1, 0). There u = -1, which gives the parameter 1 - 1 = 0 and the distance
    // 2 - 1 = 1. Past the end of the string, (1, 3, 0) gives u = 3 on span 1 and so the parameter
    // 4.
    const ClosestCase cases[] = {
        {"on the first span", {0.5, 0.2, 0}, 1, 0, 0.5, 0.2, {0.5, 0, 0}},
        {"before the start, one section", {-1, 0.5, 0}, 1, 0, -1.0, 0.5, {-1, 0, 0}},
        {"corner beyond the first span", {2, -1, 0}, 1, 0, 0.0, 1.0, {1, -1, 0}},
        {"beyond the end, one section", {1, 3, 0}, 1, 0, 4.0, 0.0, {1, 3, 0}},
        // Two sections: no extrapolation before the start; the corner rule and
        // the second section's span find other candidates.
        {"before the start, two sections", {-1, 0.5, 0}, 2, 0, 1.5, 2.0, {1, 0.5, 0}},
    };
    for (const ClosestCase& c : cases) {
        SCOPED_TRACE(c.what);
        // End points are not candidates by themselves. With two sections, (0, 0, 0) is only about
        // 1.12 away from (-1, 0.5, 0), yet the expected foot is the perpendicular one on span 1,
        // at distance 2.
        StringFixture f(c.sections == 1 ? std::vector<std::vector<double>>{kElbow}
                                        : std::vector<std::vector<double>>{kElbow, {10, 10, 0, 11, 10, 0}});
        double foot[3], param = 0, distance = 0;
        ASSERT_EQ(string_closest_param(f.string, c.P, foot, &param, &distance), c.status);
        EXPECT_NEAR(param, c.param, 1e-12);
        EXPECT_NEAR(distance, c.distance, 1e-12);
        expect_vec(foot, c.foot[0], c.foot[1], c.foot[2]);
        double foot2[3], param2 = 0, distance2 = 0;
        // The second entry point must land on exactly the same parameter, hence no tolerance.
        ASSERT_EQ(project_point_on_string(f.string, c.P, foot2, &param2, &distance2), c.status);
        EXPECT_EQ(param2, param);
    }

    // No span accepted, or nothing to search: -1 and outputs untouched.
    StringFixture empty({});
    StringFixture single({{1, 1, 1}});
    double foot[3] = {7, 7, 7}, param = 7, distance = 7;
    const double P[3] = {0, 0, 0};
    EXPECT_EQ(string_closest_param(empty.string, P, foot, &param, &distance), -1);
    EXPECT_EQ(string_closest_param(single.string, P, foot, &param, &distance), -1);
    EXPECT_EQ(string_closest_param(nullptr, P, foot, &param, &distance), -1);
    EXPECT_EQ(param, 7);
    EXPECT_EQ(distance, 7);
}

TEST(StringEval, LineDirection) {
    double points[6], direction[3];
    // The difference of the end points is (0, 0, 4); dividing it by its length 4 gives the unit
    // direction (0, 0, 1).
    StringFixture line({{1, 2, 3, 1, 2, 7}});
    ASSERT_EQ(string_line_direction(line.string, points, direction), 0);
    expect_vec(points, 1, 2, 3);
    expect_vec(points + 3, 1, 2, 7);
    expect_vec(direction, 0, 0, 1);

    StringFixture three({kElbow});
    // Each of these sections alone would make a valid line, so it is the number of sections that
    // causes the refusal.
    StringFixture two_sections({{0, 0, 0, 1, 0, 0}, {0, 0, 0, 1, 0, 0}});
    {
        ProgressCapture capture;
        EXPECT_EQ(string_line_direction(three.string, points, direction), -1);
        EXPECT_EQ(string_line_direction(two_sections.string, points, direction), -1);
        EXPECT_EQ(capture.text(), "");   // silently
    }
    StringFixture tiny({{0, 0, 0, 1e-6, 0, 0}});
    ProgressCapture capture;
    EXPECT_EQ(string_line_direction(tiny.string, points, direction), -1);
    EXPECT_EQ(capture.text(), "ERROR: string length too small (< 0. 0000000001) - not processed\n");
}

TEST(StringEval, ToPcurveAgreesWithTheString) {
    // The spans have lengths 1, 2 and about 3.16, yet each takes one unit of parameter in both
    // forms. At s = 2.5 string and curve must both give the middle of the last span, (2.5, 2,
    // 0.5).
    StringFixture f({{0, 0, 0, 1, 0, 0, 1, 2, 0, 4, 2, 1}});
    gco_pcurve* curve = nullptr;
    ASSERT_EQ(string_to_pcurve(f.string, &curve), 0);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->type, 'n');
    EXPECT_EQ(curve->degree, 1);
    EXPECT_EQ(curve->npoints, 4);
    // Four points come with the four knots 0, 1, 2, 3: the end knots are not repeated, and the
    // range is 0 to 3.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(curve->knots[i], i);
    EXPECT_EQ(curve->extents[0], 0.0);
    EXPECT_EQ(curve->extents[1], 3.0);
    EXPECT_EQ(curve->trim_flag, 0);
    // Pcurve points take four doubles each, so index 3 is the weight of the first point.
    EXPECT_EQ(curve->points[3], 1.0);
    const double s[5] = {0.0, 0.4, 1.0, 2.5, 3.0};
    double from_string[15], from_curve[15];
    ASSERT_EQ(eval_string(f.string, 5, s, 0, from_string), 0);
    ASSERT_EQ(eval_pcurve(curve, 5, s, 0, from_curve), 0);
    for (int i = 0; i < 15; ++i) EXPECT_NEAR(from_curve[i], from_string[i], 1e-12);
    free_pcurve(&curve);

    StringFixture single({{1, 1, 1}});
    // A non-null value that points to no curve: only a write by the function can turn it into
    // null, so the check below proves that the output is cleared on failure. It must not be read
    // or freed.
    gco_pcurve* none = reinterpret_cast<gco_pcurve*>(1);
    EXPECT_EQ(string_to_pcurve(single.string, &none), -1);
    EXPECT_EQ(none, nullptr);
}

// Every section's points in order, a section's first point left out where
// it repeats the point before it; a point repeated inside a section, or a
// gap between sections, is kept.
TEST(StringEval, PolylinePcurveRunsThroughEverySection) {
    struct Case {
        const char* what;
        std::vector<std::vector<double>> sections;
        std::vector<double> points;   // the pcurve's points, x y z each
    };
    // The three joined sections hold 2 + 3 + 2 = 7 points, and two of them repeat the point
    // before, which leaves 5. In the last case the lone (1, 0, 0) vanishes altogether, while (1,
    // 0, 4) stays because it differs.
    const Case cases[] = {
        {"one section", {{0, 0, 0, 1, 0, 0, 1, 2, 0}}, {0, 0, 0, 1, 0, 0, 1, 2, 0}},
        {"three joined sections",
         {{0, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 2, 0, 3, 2, 0}, {3, 2, 0, 3, 2, 5}},
         {0, 0, 0, 1, 0, 0, 1, 2, 0, 3, 2, 0, 3, 2, 5}},
        {"sections with a gap", {{0, 0, 0, 1, 0, 0}, {2, 0, 0, 2, 1, 0}}, {0, 0, 0, 1, 0, 0, 2, 0, 0, 2, 1, 0}},
        {"a single point after a section", {{0, 0, 0, 1, 0, 0}, {1, 0, 0}, {1, 0, 4}}, {0, 0, 0, 1, 0, 0, 1, 0, 4}},
    };
    for (const Case& c : cases) {
        StringFixture f(c.sections);
        gco_pcurve* curve = nullptr;
        ASSERT_EQ(string_to_polyline_pcurve(f.string, &curve), 0) << c.what;
        const int n = static_cast<int>(c.points.size() / 3);
        EXPECT_EQ(curve->degree, 1) << c.what;
        ASSERT_EQ(curve->npoints, n) << c.what;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(curve->knots[i], i) << c.what;
            expect_vec(curve->points + 4 * i, c.points[3 * i], c.points[3 * i + 1], c.points[3 * i + 2]);
        }
        EXPECT_EQ(curve->extents[1], n - 1.0) << c.what;
        free_pcurve(&curve);
    }

    // Fewer than two points in all, or a section whose points are missing.
    StringFixture repeated({{1, 1, 1}, {1, 1, 1}});
    gco_pcurve* none = reinterpret_cast<gco_pcurve*>(1);
    // Both sections hold the same point, so joining them leaves one point, too few for a curve.
    EXPECT_EQ(string_to_polyline_pcurve(repeated.string, &none), -1);
    EXPECT_EQ(none, nullptr);
    StringFixture broken({{0, 0, 0, 1, 0, 0}, {2, 0, 0, 3, 0, 0}});
    // The pointer is kept aside and put back later, because the fixture's destructor still has to
    // release this string with its array.
    double* kept = broken.string->sections[1].points;
    broken.string->sections[1].points = nullptr;
    EXPECT_EQ(string_to_polyline_pcurve(broken.string, &none), -1);
    broken.string->sections[1].points = kept;
    EXPECT_EQ(string_to_polyline_pcurve(nullptr, &none), -1);
}

TEST(StringEval, Length) {
    double length = -1;
    // The elbow adds up to 1 + 1 = 2; a sum over both sections would give 102.
    StringFixture f({kElbow, {0, 0, 0, 100, 0, 0}});
    ASSERT_EQ(string_length(f.string, &length), 0);
    EXPECT_DOUBLE_EQ(length, 2.0);   // first section only
    StringFixture single({{1, 1, 1}});
    ASSERT_EQ(string_length(single.string, &length), 0);
    EXPECT_EQ(length, 0.0);
    EXPECT_EQ(string_length(nullptr, &length), -1);
}

TEST(StringEval, BadInputWritesNothing) {
    StringFixture f({kElbow});
    StringFixture single({{1, 1, 1}});
    StringFixture empty({});
    double out[12];
    for (double& x : out) x = 123.0;
    const double t[2] = {0.0, 1.0};
    // The NaN stands behind a valid value, so a check that looked at the first parameter only
    // would let the batch through.
    const double with_nan[2] = {0.5, kNaN};
    EXPECT_EQ(eval_string(f.string, 2, with_nan, 1, out), -1);
    EXPECT_EQ(eval_string_derivs(f.string, 2, with_nan, 1, out), -1);
    EXPECT_EQ(eval_string(single.string, 2, t, 1, out), -1);   // one point only
    EXPECT_EQ(eval_string(empty.string, 2, t, 1, out), -1);
    EXPECT_EQ(eval_string(nullptr, 2, t, 1, out), -1);
    EXPECT_EQ(eval_string(f.string, -2, t, 1, out), -1);
    EXPECT_EQ(eval_string(f.string, 2, nullptr, 1, out), -1);
    EXPECT_EQ(eval_string_derivs(f.string, 2, t, 1, nullptr), -1);
    const double far[1] = {1e300};
    EXPECT_EQ(eval_string(f.string, 1, far, 0, out), 0);   // far but finite: extrapolated, no overflow

    // A section whose count promises points it does not hold.
    gco_string_section broken{3, nullptr};
    gco_string damaged{3, 1, &broken};
    // The far evaluation above succeeded and wrote a point, so the marks are laid again. The loop
    // at the end therefore speaks for the calls made from here on.
    for (double& x : out) x = 123.0;
    EXPECT_EQ(eval_string(&damaged, 2, t, 1, out), -1);
    double foot[3], param, distance;
    const double P[3] = {0, 0, 0};
    EXPECT_EQ(string_closest_param(&damaged, P, foot, &param, &distance), -1);
    EXPECT_EQ(string_length(&damaged, &distance), -1);
    // reverse_string reports nothing, so this call shows only that a section without its points is
    // not dereferenced.
    gco_string* holder = &damaged;
    reverse_string(&holder);
    for (double x : out) EXPECT_EQ(x, 123.0);
}
