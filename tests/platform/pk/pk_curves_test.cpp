// Curves of the kernel layer: lines, circles, ellipses, B-spline and trimmed
// curves made, evaluated and read back; the codes and the nothing-made of
// bad data.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/pk/pk_curve_test_support.h"
#include "platform/pk/pk_test_support.h"
#include "support/test_constants.h"

using namespace pk_test;

namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();

// A tolerance of 0 asks for equal values, though 0 and -0 still match.
void expect_near_xyz(const Xyz& actual, const Xyz& expected, double tolerance, const std::string& what = "") {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " coordinate " << i;
}

Xyz add(const Xyz& a, const Xyz& b, double s = 1.0) { return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]}; }

// The curve compared with the reference at 50 parameters over its interval.
void expect_curve_is(int curve, int dimension, int order, const std::vector<double>& points,
                     const std::vector<double>& knots) {
    const int n = static_cast<int>(points.size()) / dimension;
    double t0 = 0, t1 = 0;
    // A fatal assertion in a helper leaves only the helper; the calling test goes on with its next
    // statement.
    ASSERT_EQ(encupa(curve, &t0, &t1), KI_no_errors);
    // The curve runs from knot order - 1 to knot n, counted from 0: 0 to 1 for kCubicKnots, but 3
    // to 7 for the uniform knots 0 to 10 with order 4 and seven points. The ends are compared
    // exactly because they are given knots, not calculated values.
    EXPECT_EQ(t0, knots[order - 1]);
    EXPECT_EQ(t1, knots[n]);
    for (int i = 0; i < 50; ++i) {
        // Dividing by 49 puts the first and last of the 50 samples on the two ends, where the
        // choice of knot span is most delicate.
        const double t = t0 + (t1 - t0) * i / 49.0;
        expect_near_xyz(point_at(curve, t), de_boor(dimension, order, points, knots, t), 1e-13, "t " + std::to_string(t));
    }
}

// The next tag the session would hand out.
int next_tag() {
    // The probe uses up a tag itself, so two probes with nothing between them differ by exactly 1:
    // a list with tag 10 gives 11, and the next list, tag 11, gives 12. If a call in between took
    // tag 11, the second probe would give 13. This counts on deleted tags not being handed out
    // again at once.
    int list = 0;
    EXPECT_EQ(crlist(KI_class_integer_list, &list), KI_no_errors);
    EXPECT_EQ(delent(list), KI_no_errors);
    return list + 1;
}

// A cubic with seven control points and two inner knots.
const std::vector<double> kCubicPoints = {0, 0, 0, 0.1, 0.05, 0, 0.2, -0.03, 0.01, 0.3, 0.0, 0.02,
                                          0.35, 0.1, 0.0, 0.45, 0.12, -0.05, 0.5, 0.0, 0.0};
// Seven points of order 4 need 7 + 4 = 11 knots. With each end value repeated four times, the
// curve starts on the first control point and ends on the last.
const std::vector<double> kCubicKnots = {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1};

}  // namespace

TEST_F(PkTest, LineParameterIsTheDistanceInMetres) {
    int line = 0;
    // The direction (0.03, 0, 0.04) is 0.05 long. Its length sets the interval [0, 0.05], while
    // evaluation goes along the unit vector (0.6, 0, 0.8).
    ASSERT_EQ(crlicu({0.1, 0.2, 0.3}, {0.03, 0, 0.04}, &line), KI_no_errors);
    EXPECT_EQ(class_of(line), KI_class_curve);
    double t0 = -1, t1 = -1;
    ASSERT_EQ(encupa(line, &t0, &t1), KI_no_errors);
    EXPECT_EQ(t0, 0.0);
    // The length comes from a square root. Neighbouring doubles near 0.05 are about 7e-18 apart,
    // so this allows one step of rounding.
    EXPECT_NEAR(t1, 0.05, 1e-17);
    // 0.1 + 0.05 * 0.6 = 0.13 and 0.3 + 0.05 * 0.8 = 0.34.
    expect_near_xyz(point_at(line, 0.05), {0.13, 0.2, 0.34}, 1e-15);
    // The line has no ends.
    expect_near_xyz(point_at(line, -1.0), {0.1 - 0.6, 0.2, 0.3 - 0.8}, 1e-15);
    double t = 0;
    ASSERT_EQ(enpapc(line, {0.13, 0.2, 0.34}, &t), KI_no_errors);
    EXPECT_NEAR(t, 0.05, 1e-15);
    CurveForm form;
    ASSERT_EQ(outcur(line, &form), KI_no_errors);
    EXPECT_EQ(form.type, KI_curve_line);
    expect_near_xyz(form.point, {0.1, 0.2, 0.3}, 2e-16);
    expect_near_xyz(form.first, {0.6, 0, 0.8}, 2e-16);
    // A line has no second axis, and the cells come back as exact zeros.
    expect_near_xyz(form.second, {0, 0, 0}, 0);
}

TEST_F(PkTest, CircleReadsBackItsCentreAxisAndRadius) {
    int circle = 0;
    const Xyz centre = {0.1, -0.2, 0.3};
    // The normal is given with length 2 and must come back as a unit vector, so its length has no
    // effect on the circle.
    ASSERT_EQ(crcicu(centre, {0, 0, 2}, 0.25, &circle), KI_no_errors);
    CurveForm form;
    ASSERT_EQ(outcur(circle, &form), KI_no_errors);
    EXPECT_EQ(form.type, KI_curve_circle);
    expect_near_xyz(form.point, centre, 2e-16);
    expect_near_xyz(form.first, {0, 0, 1}, 0);
    expect_near_xyz(form.second, {1, 0, 0}, 0);
    EXPECT_NEAR(form.lengths[0], 0.25, 2e-16);
    EXPECT_EQ(form.lengths[1], 0.0);
    // Angle 0 on the x axis, turning right-handed about the normal.
    expect_near_xyz(point_at(circle, 0), add(centre, {0.25, 0, 0}), 1e-15);
    expect_near_xyz(point_at(circle, kPi / 2), add(centre, {0, 0.25, 0}), 1e-15);
    double t0 = -1, t1 = -1;
    ASSERT_EQ(encupa(circle, &t0, &t1), KI_no_errors);
    EXPECT_EQ(t0, 0.0);
    EXPECT_EQ(t1, 2 * kPi);
    // Closed: any angle; ENPAPC gives [0, 2 pi).
    expect_near_xyz(point_at(circle, 2 * kPi + kPi / 2), add(centre, {0, 0.25, 0}), 1e-15);
    double t = 0;
    // The point straight below the centre must give 3/2 pi and not -pi/2.
    ASSERT_EQ(enpapc(circle, add(centre, {0, -0.25, 0}), &t), KI_no_errors);
    EXPECT_NEAR(t, 1.5 * kPi, 1e-12);
    // At the seam the answer must be the low end of the range: a result just under 2 pi would
    // describe the same point but fail here.
    ASSERT_EQ(enpapc(circle, add(centre, {0.25, 0, 0}), &t), KI_no_errors);
    EXPECT_NEAR(t, 0.0, 1e-12);
}

// The x axis is fixed by the normal alone: the world axis with the smallest
// absolute component of the unit normal, made perpendicular to it.
TEST_F(PkTest, CircleXAxisFollowsItsRule) {
    // For the normal (1, 1, 1) the three components tie and the x axis is taken. Less its part
    // along the normal, (1, 0, 0) becomes (2/3, -1/3, -1/3), which scaled to unit length is (2,
    // -1, -1) / sqrt(6).
    const double r6 = 1 / std::sqrt(6.0);
    // (0.9, 0.1, 0.3): the y axis, less its part along the normal.
    const double length = std::sqrt(0.91);
    const Xyz n = {0.9 / length, 0.1 / length, 0.3 / length};
    Xyz y_less_normal = {-n[1] * n[0], 1 - n[1] * n[1], -n[1] * n[2]};
    // Taking from a unit vector its part along the unit normal, here n[1] long, leaves a vector of
    // length sqrt(1 - n[1]^2).
    const double y_length = std::sqrt(1 - n[1] * n[1]);
    for (double& c : y_less_normal) c /= y_length;
    // Ties go to the earlier axis: normals along z or y give the x axis, and a normal along x
    // gives the y axis. The row with -3 shows that neither the sign nor the length of the normal
    // matters.
    const struct {
        Xyz normal;
        Xyz x_axis;
    } rows[] = {
        {{0, 0, 1}, {1, 0, 0}},
        {{0, 0, -3}, {1, 0, 0}},
        {{1, 0, 0}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}},
        {{1, 1, 1}, {2 * r6, -r6, -r6}},
        {{0.9, 0.1, 0.3}, y_less_normal},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.normal[0] << " " << row.normal[1] << " " << row.normal[2]);
        int circle = 0;
        ASSERT_EQ(crcicu({0, 0, 0}, row.normal, 1, &circle), KI_no_errors);
        CurveForm form;
        ASSERT_EQ(outcur(circle, &form), KI_no_errors);
        expect_near_xyz(form.second, row.x_axis, 1e-15);
        // With the centre at the origin and radius 1, the point at angle 0 is the x axis itself,
        // so the read-back and the evaluation are held to one expected value.
        expect_near_xyz(point_at(circle, 0), row.x_axis, 1e-15);
    }
}

TEST_F(PkTest, EllipseReadsBackItsAxesAndRadii) {
    int ellipse = 0;
    const Xyz centre = {0, 0.1, 0};
    // The major axis is given unnormalised as (1, 1, 0). The minor axis is not given at all: it is
    // the normal crossed with the major axis, (0, 0, 1) x (h, h, 0) = (-h, h, 0).
    ASSERT_EQ(crelcu(centre, {0, 0, 1}, 0.3, {1, 1, 0}, 0.1, &ellipse), KI_no_errors);
    CurveForm form;
    ASSERT_EQ(outcur(ellipse, &form), KI_no_errors);
    const double h = 1 / std::sqrt(2.0);
    EXPECT_EQ(form.type, KI_curve_ellipse);
    expect_near_xyz(form.point, centre, 2e-16);
    expect_near_xyz(form.first, {h, h, 0}, 2e-16);
    expect_near_xyz(form.second, {-h, h, 0}, 2e-16);
    EXPECT_NEAR(form.lengths[0], 0.3, 2e-16);
    EXPECT_NEAR(form.lengths[1], 0.1, 2e-16);
    // Parameter 0 is the end of the major axis and pi / 2 the end of the minor one, each at its
    // own radius.
    expect_near_xyz(point_at(ellipse, 0), add(centre, {0.3 * h, 0.3 * h, 0}), 1e-15);
    expect_near_xyz(point_at(ellipse, kPi / 2), add(centre, {-0.1 * h, 0.1 * h, 0}), 1e-15);
    // A major axis off the plane by rounding is made perpendicular.
    int nearly = 0;
    // Both radii are 0.3 here, so a minor radius equal to the major one is taken; the table of bad
    // data below refuses only a larger one. A tilt of 1e-12 is corrected, while the axis (0, 0.1,
    // 1) in that table gets KI_bad_vector.
    ASSERT_EQ(crelcu(centre, {0, 0, 1}, 0.3, {1, 0, 1e-12}, 0.3, &nearly), KI_no_errors);
    expect_near_xyz(point_at(nearly, 0), add(centre, {0.3, 0, 0}), 1e-15);
}

// Every bad argument: its code, no entity, no tag used and the output cell
// left as it was.
TEST_F(PkTest, CurvesOfBadDataMakeNothing) {
    // These five entities serve as arguments of the rows and are the five counted as live at the
    // end. The list and the point are there for the wrong-class rows.
    int circle = 0, line = 0, bspline = 0, list = 0, point = 0;
    ASSERT_EQ(crcicu({0, 0, 0}, {0, 0, 1}, 0.1, &circle), KI_no_errors);
    ASSERT_EQ(crlicu({0, 0, 0}, {1, 0, 0}, &line), KI_no_errors);
    ASSERT_EQ(crbspc(3, 4, 7, kCubicPoints, kCubicKnots, &bspline), KI_no_errors);
    ASSERT_EQ(crlist(KI_class_integer_list, &list), KI_no_errors);
    ASSERT_EQ(crcapo(0, 0, 0, &point), KI_no_errors);
    std::vector<double> decreasing = kCubicKnots;
    // Index 5 holds the middle knot 0.5; 0.2 puts it below the 0.25 before it.
    decreasing[5] = 0.2;
    std::vector<double> close_knots = kCubicKnots;
    // The next double above 0.25: the knots still increase, but the span between them is too short
    // to use.
    close_knots[5] = std::nextafter(0.25, 1.0);
    std::vector<double> nan_knot = kCubicKnots;
    nan_knot[5] = kNan;
    // Nine points of order 4 need 13 knots. Here 0.5 stands five times, one more than the order,
    // so the count is right and the multiplicity alone is at fault.
    std::vector<double> inner_five = {0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1};
    // Four numbers to a point, the fourth being the weight; the last point has weight 0.
    std::vector<double> zero_weight = {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 0};
    std::vector<double> negative_weight = zero_weight;
    negative_weight[7] = -1;
    std::vector<double> four_knots = {0, 0, 0, 0, 1, 1, 1, 1};
    std::vector<double> outside = kCubicPoints;
    // Index 10 is the y of the fourth point, since 10 = 3 * 3 + 1.
    outside[10] = 501;
    std::vector<double> nan_point = kCubicPoints;
    nan_point[4] = kNan;
    // Order 2 on knots 0 1 1 2: the interval [knot 1, knot 2] is empty.
    std::vector<double> two_points = {0, 0, 0, 1, 0, 0};
    // A break (order 3, the inner knot three times) where the pieces do not meet.
    std::vector<double> apart = {0, 0, 0, 0.1, 0.1, 0, 0.2, 0, 0, 0.2, 0.01, 0, 0.3, 0.1, 0, 0.4, 0, 0};
    // The value 1 stands three times, the order, so points 0 to 2 and 3 to 5 form separate pieces.
    // The first ends at (0.2, 0, 0) and the second starts at (0.2, 0.01, 0), which leaves a gap of
    // 0.01.
    std::vector<double> break_knots = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    // Short buffers: the counts are refused before anything is read.
    std::vector<double> short_buffer(4, 0.0);

    // Each row wraps its call in a function, so the call itself runs between the two tag probes in
    // the loop. Some positions are refused for the extent and not the centre: a circle at x = 499
    // with radius 2 reaches 501, and an ellipse at y = 499.8 with a major radius of 0.3 along (1,
    // 1, 0) reaches about 500.012 at the end of that axis.
    const struct {
        const char* what;
        int code;
        std::function<int(int*)> call;
    } rows[] = {
        {"line point outside", KI_bad_position, [](int* c) { return crlicu({600, 0, 0}, {1, 0, 0}, c); }},
        {"line point NaN", KI_bad_position, [](int* c) { return crlicu({kNan, 0, 0}, {1, 0, 0}, c); }},
        {"line end outside", KI_bad_position, [](int* c) { return crlicu({499, 0, 0}, {2, 0, 0}, c); }},
        {"line direction zero", KI_bad_vector, [](int* c) { return crlicu({0, 0, 0}, {0, 0, 0}, c); }},
        {"line direction NaN", KI_bad_vector, [](int* c) { return crlicu({0, 0, 0}, {1, kNan, 0}, c); }},
        {"line direction infinite", KI_bad_vector,
         [](int* c) { return crlicu({0, 0, 0}, {std::numeric_limits<double>::infinity(), 0, 0}, c); }},
        {"line shorter than precision", KI_bad_vector, [](int* c) { return crlicu({0, 0, 0}, {1e-9, 0, 0}, c); }},
        {"circle centre outside", KI_bad_position, [](int* c) { return crcicu({0, -501, 0}, {0, 0, 1}, 1, c); }},
        {"circle centre NaN", KI_bad_position, [](int* c) { return crcicu({0, 0, kNan}, {0, 0, 1}, 1, c); }},
        {"circle past the space", KI_bad_position, [](int* c) { return crcicu({499, 0, 0}, {0, 0, 1}, 2, c); }},
        {"circle radius 0", KI_bad_value, [](int* c) { return crcicu({0, 0, 0}, {0, 0, 1}, 0, c); }},
        {"circle radius negative", KI_bad_value, [](int* c) { return crcicu({0, 0, 0}, {0, 0, 1}, -1, c); }},
        {"circle radius NaN", KI_bad_value, [](int* c) { return crcicu({0, 0, 0}, {0, 0, 1}, kNan, c); }},
        {"circle radius below precision", KI_bad_value, [](int* c) { return crcicu({0, 0, 0}, {0, 0, 1}, 1e-9, c); }},
        {"circle normal zero", KI_bad_vector, [](int* c) { return crcicu({0, 0, 0}, {0, 0, 0}, 1, c); }},
        {"ellipse minor above major", KI_bad_value,
         [](int* c) { return crelcu({0, 0, 0}, {0, 0, 1}, 0.1, {1, 0, 0}, 0.2, c); }},
        {"ellipse minor 0", KI_bad_value, [](int* c) { return crelcu({0, 0, 0}, {0, 0, 1}, 0.1, {1, 0, 0}, 0, c); }},
        {"ellipse major NaN", KI_bad_value,
         [](int* c) { return crelcu({0, 0, 0}, {0, 0, 1}, kNan, {1, 0, 0}, 0.1, c); }},
        {"ellipse axis along normal", KI_bad_vector,
         [](int* c) { return crelcu({0, 0, 0}, {0, 0, 1}, 0.2, {0, 0.1, 1}, 0.1, c); }},
        {"ellipse axis zero", KI_bad_vector,
         [](int* c) { return crelcu({0, 0, 0}, {0, 0, 1}, 0.2, {0, 0, 0}, 0.1, c); }},
        {"ellipse normal NaN", KI_bad_vector,
         [](int* c) { return crelcu({0, 0, 0}, {kNan, 0, 1}, 0.2, {1, 0, 0}, 0.1, c); }},
        {"ellipse past the space", KI_bad_position,
         [](int* c) { return crelcu({0, 499.8, 0}, {0, 0, 1}, 0.3, {1, 1, 0}, 0.1, c); }},
        {"bspline 7 points order 4 10 knots", KI_wrong_count,
         [](int* c) { return crbspc(3, 4, 7, kCubicPoints, kCubicKnots, c, 10); }},
        {"bspline knot count in the millions", KI_wrong_count,
         [&](int* c) { return crbspc(3, 4, 7, kCubicPoints, short_buffer, c, 3000000); }},
        {"bspline counts past 32 bits", KI_wrong_count,
         [&](int* c) { return crbspc(4, 4, 1 << 30, short_buffer, short_buffer, c); }},
        {"bspline fewer points than order", KI_wrong_count,
         [&](int* c) { return crbspc(3, 4, 3, kCubicPoints, kCubicKnots, c); }},
        {"bspline negative count", KI_wrong_count, [&](int* c) { return crbspc(3, 4, -5, short_buffer, short_buffer, c); }},
        {"bspline decreasing knot", KI_bad_knots, [&](int* c) { return crbspc(3, 4, 7, kCubicPoints, decreasing, c); }},
        {"bspline knots too close to tell apart", KI_bad_knots,
         [&](int* c) { return crbspc(3, 4, 7, kCubicPoints, close_knots, c); }},
        {"bspline NaN knot", KI_bad_knots, [&](int* c) { return crbspc(3, 4, 7, kCubicPoints, nan_knot, c); }},
        {"bspline empty interval", KI_bad_knots,
         [&](int* c) { return crbspc(3, 2, 2, two_points, {0, 1, 1, 2}, c); }},
        {"bspline order 1", KI_bad_order, [&](int* c) { return crbspc(3, 1, 7, kCubicPoints, kCubicKnots, c); }},
        {"bspline order 27", KI_bad_order, [&](int* c) { return crbspc(3, 27, 7, kCubicPoints, kCubicKnots, c); }},
        {"bspline inner multiplicity 5 order 4", KI_bad_multiplicity,
         [&](int* c) { return crbspc(3, 4, 9, std::vector<double>(27, 0.0), inner_five, c); }},
        {"bspline dimension 2", KI_bad_value, [&](int* c) { return crbspc(2, 4, 7, kCubicPoints, kCubicKnots, c); }},
        {"bspline zero weight", KI_bad_value, [&](int* c) { return crbspc(4, 4, 4, zero_weight, four_knots, c); }},
        {"bspline negative weight", KI_bad_value,
         [&](int* c) { return crbspc(4, 4, 4, negative_weight, four_knots, c); }},
        {"bspline point outside", KI_bad_position, [&](int* c) { return crbspc(3, 4, 7, outside, kCubicKnots, c); }},
        {"bspline point NaN", KI_bad_position, [&](int* c) { return crbspc(3, 4, 7, nan_point, kCubicKnots, c); }},
        {"bspline break apart", KI_curve_break, [&](int* c) { return crbspc(3, 3, 6, apart, break_knots, c); }},
        {"trim circle backwards", KI_bad_value, [&](int* c) { return crtrcu(circle, 2, 1, c); }},
        {"trim circle past a turn", KI_bad_value, [&](int* c) { return crtrcu(circle, 1, 1 + 2 * kPi + 1e-6, c); }},
        {"trim circle NaN", KI_bad_value, [&](int* c) { return crtrcu(circle, kNan, 1, c); }},
        {"trim line backwards", KI_bad_value, [&](int* c) { return crtrcu(line, 0.5, 0.5, c); }},
        {"trim line end outside", KI_bad_position, [&](int* c) { return crtrcu(line, 0, 600, c); }},
        {"trim bspline past its end", KI_bad_value, [&](int* c) { return crtrcu(bspline, 0.5, 1.01, c); }},
        {"trim bspline before its start", KI_bad_value, [&](int* c) { return crtrcu(bspline, -0.01, 0.5, c); }},
        {"trim list", KI_wrong_class, [&](int* c) { return crtrcu(list, 0, 1, c); }},
        {"trim point", KI_wrong_class, [&](int* c) { return crtrcu(point, 0, 1, c); }},
        {"trim unknown tag", KI_bad_tag, [&](int* c) { return crtrcu(99999, 0, 1, c); }},
        {"arc option 1", KI_bad_token, [&](int* c) { return crcupc(circle, {0.1, 0, 0}, {0, 0.1, 0}, c, 1); }},
        {"arc point off the circle", KI_not_on_curve,
         [&](int* c) { return crcupc(circle, {0.1, 0, 0}, {0, 0.1 + 1e-6, 0}, c); }},
        {"arc point outside", KI_bad_position, [&](int* c) { return crcupc(circle, {0.1, 0, 0}, {0, 600, 0}, c); }},
        {"part of a line backwards", KI_wrong_order, [&](int* c) { return crcupc(line, {0.5, 0, 0}, {0.2, 0, 0}, c); }},
        {"rotation by 5e-12", KI_no_rotation, [](int* c) { return crerot({0, 0, 0}, {0, 0, 1}, 5e-12, c); }},
        {"rotation by -5e-12", KI_no_rotation, [](int* c) { return crerot({0, 0, 0}, {0, 0, 1}, -5e-12, c); }},
        {"rotation by NaN", KI_bad_value, [](int* c) { return crerot({0, 0, 0}, {0, 0, 1}, kNan, c); }},
        {"rotation axis zero", KI_bad_vector, [](int* c) { return crerot({0, 0, 0}, {0, 0, 0}, 1, c); }},
        {"rotation point outside", KI_bad_position, [](int* c) { return crerot({0, 0, 501}, {0, 0, 1}, 1, c); }},
        {"translation NaN", KI_bad_value, [](int* c) { return cretra({1, 0, 0}, kNan, c); }},
        {"translation too long", KI_bad_value, [](int* c) { return cretra({1, 0, 0}, 1000.5, c); }},
        {"translation direction zero", KI_bad_vector, [](int* c) { return cretra({0, 0, 0}, 1, c); }},
    };
    for (const auto& row : rows) {
        const int before = next_tag();
        // -7 is neither 0 nor a tag the layer hands out, so any write to the output cell shows,
        // even one that clears it.
        int made = -7;
        EXPECT_EQ(row.call(&made), row.code) << row.what;
        EXPECT_EQ(made, -7) << row.what;
        // The second probe must be one above the first; a larger step means the refused call took
        // a tag, even if it deleted the entity again.
        EXPECT_EQ(next_tag(), before + 1) << row.what << ": a tag was used";
    }
    // Only the entities made at the top are left, so neither the refused calls nor the probes
    // leave anything behind.
    EXPECT_EQ(pk_layer_live_entities(), 5);
}

// OUBSPC of a curve made by CRBSPC gives back its order, points and knots.
TEST_F(PkTest, BSplineCurveGivesBackItsData) {
    // The weights 0.7071 and 2.5 differ from 1, so a read-back that gave positions multiplied by
    // their weights would show at once.
    const std::vector<double> rational_points = {0, 0, 0, 1, 0.1, 0.1, 0, 0.7071, 0.25, -0.1, 0.05, 2.5,
                                                 0.3, 0, 0, 1};
    const std::vector<double> rational_knots = {0, 0, 0, 0.4, 1, 1, 1};
    // The point and knot members are references: the vectors they name must outlive the table.
    const struct {
        int dimension, order, count;
        const std::vector<double>& points;
        const std::vector<double>& knots;
    } rows[] = {
        {3, 4, 7, kCubicPoints, kCubicKnots},
        {4, 3, 4, rational_points, rational_knots},
    };
    for (const auto& row : rows) {
        int curve = 0;
        ASSERT_EQ(crbspc(row.dimension, row.order, row.count, row.points, row.knots, &curve), KI_no_errors);
        BSplineForm form;
        ASSERT_EQ(oubspc(curve, &form), KI_no_errors);
        EXPECT_EQ(form.dimension, row.dimension);
        EXPECT_EQ(form.order, row.order);
        EXPECT_EQ(form.count, row.count);
        ASSERT_EQ(form.points.size(), row.points.size());
        // Coordinates may differ by a rounding step, while the knots must come back exactly.
        for (std::size_t i = 0; i < row.points.size(); ++i) EXPECT_NEAR(form.points[i], row.points[i], 2e-16) << i;
        EXPECT_EQ(form.knots, row.knots);
        EXPECT_TRUE(form.properties.empty());
        expect_curve_is(curve, row.dimension, row.order, row.points, row.knots);
        CurveForm shape;
        ASSERT_EQ(outcur(curve, &shape), KI_no_errors);
        EXPECT_EQ(shape.type, KI_curve_bspline);
        // Both rows repeat their end knots order times, so the curve's ends are the first and last
        // control points and can be compared with the input directly.
        expect_near_xyz(shape.point, {row.points[0], row.points[1], row.points[2]}, 2e-16);
        // The index of the last point's x: 21 - 3 = 18 for the plain curve and 16 - 4 = 12 for the
        // rational one, whose trailing weight is left out of the comparison.
        const std::size_t last = row.points.size() - static_cast<std::size_t>(row.dimension);
        expect_near_xyz(shape.first, {row.points[last], row.points[last + 1], row.points[last + 2]}, 2e-16);
        // Deleting the curve in each round lets the count after the loop show lists that were left
        // over.
        ASSERT_EQ(delent(curve), KI_no_errors);
    }
    // The lists were deleted by the reader: nothing is left.
    EXPECT_EQ(pk_layer_live_entities(), 0);
    // Weights all 1 are still dimension 4 when read back.
    int unit_weights = 0;
    const std::vector<double> ones = {0, 0, 0, 1, 0.1, 0, 0, 1, 0.2, 0.1, 0, 1};
    ASSERT_EQ(crbspc(4, 3, 3, ones, {0, 0, 0, 1, 1, 1}, &unit_weights), KI_no_errors);
    BSplineForm form;
    ASSERT_EQ(oubspc(unit_weights, &form), KI_no_errors);
    EXPECT_EQ(form.dimension, 4);
    EXPECT_EQ(form.points, ones);
}

// End knots repeated fewer than order times: the same curve over
// [knot(order - 1), knot(count)] as the knots define, and OUBSPC gives the
// knots back as given.
TEST_F(PkTest, UnclampedKnotsGiveTheSameCurveOverTheirInterval) {
    const std::vector<double> points = {0, 0, 0, 0.1, 0.2, 0, 0.2, -0.1, 0.05, 0.3, 0.15, 0,
                                        0.4, 0, -0.05, 0.5, 0.1, 0, 0.6, 0.0, 0.1};
    // The same seven positions with weights from 0.5 to 3, so plain and rational curves go through
    // the same shapes of knot vector.
    const std::vector<double> weighted = {0, 0, 0, 1, 0.1, 0.2, 0, 2, 0.2, -0.1, 0.05, 0.5, 0.3, 0.15, 0, 1,
                                          0.4, 0, -0.05, 3, 0.5, 0.1, 0, 1, 0.6, 0.0, 0.1, 0.8};
    // In the last row the interval is [knot 2, knot 7] = [1, 4], but its first non-empty span
    // begins at knot 3 and its last at knot 5. The first and last control points therefore shape
    // no part of the curve, and still have to come back from OUBSPC.
    const struct {
        const char* what;
        int dimension, order;
        const std::vector<double>& points;
        std::vector<double> knots;
    } rows[] = {
        {"uniform cubic", 3, 4, points, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"uniform rational cubic", 4, 4, weighted, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"start clamped only", 3, 4, points, {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7}},
        {"end clamped only", 4, 3, weighted, {0, 1, 2, 3, 4, 5, 6, 7, 7, 7}},
        {"repeated inner knot near the end", 3, 3, points, {0, 0.5, 1, 2, 2, 3, 4, 5, 5.5, 6}},
        {"end value repeated order times after another", 3, 3, points, {0, 1, 1, 1, 2, 3, 4, 4, 4, 5}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The count follows from the data: 21 / 3 and 28 / 4 both give 7, so order 4 needs 11
        // knots and order 3 needs 10.
        const int count = static_cast<int>(row.points.size()) / row.dimension;
        int curve = 0;
        ASSERT_EQ(crbspc(row.dimension, row.order, count, row.points, row.knots, &curve), KI_no_errors);
        expect_curve_is(curve, row.dimension, row.order, row.points, row.knots);
        BSplineForm form;
        ASSERT_EQ(oubspc(curve, &form), KI_no_errors);
        EXPECT_EQ(form.order, row.order);
        EXPECT_EQ(form.count, count);
        // Exact equality for points and knots: values worked out again from a form with repeated
        // end knots could differ by rounding, or in number, and would fail here.
        EXPECT_EQ(form.points, row.points);
        EXPECT_EQ(form.knots, row.knots);
    }
}

// An inner knot repeated order times is a break: taken where the two pieces
// meet (the curve is continuous there), with weights on either side that
// need not agree.
TEST_F(PkTest, BreakWhereThePiecesMeetIsTaken) {
    const std::vector<double> knots = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    // The third and fourth points are both (0.2, 0, 0), so the first piece ends where the second
    // begins.
    const std::vector<double> meeting = {0, 0, 0, 0.1, 0.1, 0, 0.2, 0, 0, 0.2, 0, 0, 0.3, 0.1, 0, 0.4, 0, 0};
    // The two points at the break have weights 1 and 3. Multiplied out they are (0.2, 0, 0, 1) and
    // (0.6, 0, 0, 3), which differ, yet dividing by the weight gives the same position. The test
    // for a gap has to compare positions, not the weighted numbers.
    const std::vector<double> weighted = {0, 0, 0, 1, 0.1, 0.1, 0, 2, 0.2, 0, 0, 1,
                                          0.2, 0, 0, 3, 0.3, 0.1, 0, 0.5, 0.4, 0, 0, 1};
    int plain = 0, rational = 0;
    ASSERT_EQ(crbspc(3, 3, 6, meeting, knots, &plain), KI_no_errors);
    expect_curve_is(plain, 3, 3, meeting, knots);
    ASSERT_EQ(crbspc(4, 3, 6, weighted, knots, &rational), KI_no_errors);
    expect_curve_is(rational, 4, 3, weighted, knots);
    BSplineForm form;
    ASSERT_EQ(oubspc(rational, &form), KI_no_errors);
    // Both points at the break must come back, each with its own weight; merging them would lose
    // the change of weight.
    EXPECT_EQ(form.points, weighted);
    EXPECT_EQ(form.knots, knots);
}

// OUTRCU of a trimmed circle gives the circle and its two parameters; the
// parameters may pass 2 pi and stay as given.
TEST_F(PkTest, TrimmedCircleReadsBackItsBasisAndParameters) {
    int circle = 0;
    const Xyz centre = {0.01, 0.02, 0.03};
    // A tilted normal that is not of unit length, so that all three coordinates take part in the
    // comparisons.
    ASSERT_EQ(crcicu(centre, {0, 1, 1}, 0.2, &circle), KI_no_errors);
    // The rows cover an arc within the first turn, one that crosses 2 pi (5.0 to about 8.14), one
    // wholly beyond it and one with negative angles.
    const struct {
        double t1, t2;
    } rows[] = {{0.5, 2.5}, {5.0, 5.0 + kPi}, {7.0, 9.0}, {-3.0, -1.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.t1 << " " << row.t2);
        int trimmed = 0;
        ASSERT_EQ(crtrcu(circle, row.t1, row.t2, &trimmed), KI_no_errors);
        int basis = 0;
        std::array<double, 6> ends{};
        std::array<double, 2> parameters{};
        ASSERT_EQ(outrcu(trimmed, &basis, &ends, &parameters), KI_no_errors);
        EXPECT_EQ(basis, circle);
        // Compared exactly: bringing 7.0 into [0, 2 pi) would give about 0.717 and fail.
        EXPECT_EQ(parameters[0], row.t1);
        EXPECT_EQ(parameters[1], row.t2);
        expect_near_xyz({ends[0], ends[1], ends[2]}, point_at(circle, row.t1), 1e-15);
        expect_near_xyz({ends[3], ends[4], ends[5]}, point_at(circle, row.t2), 1e-15);
        double t0 = 0, t1 = 0;
        ASSERT_EQ(encupa(trimmed, &t0, &t1), KI_no_errors);
        EXPECT_EQ(t0, row.t1);
        EXPECT_EQ(t1, row.t2);
        for (int i = 0; i <= 10; ++i) {
            const double t = row.t1 + (row.t2 - row.t1) * i / 10.0;
            // The trimmed curve is not parametrised afresh: the same t gives the same point on it
            // and on its basis.
            expect_near_xyz(point_at(trimmed, t), point_at(circle, t), 1e-15);
        }
        // Outside its interval the trimmed curve has no points.
        Xyz unused;
        EXPECT_EQ(enpopc(trimmed, row.t2 + 0.01, &unused), KI_bad_value);
        double t = 0;
        // The answer must lie in the trimmed curve's own interval. For 7.0 to 9.0 the middle is
        // 8.0, although the same point on the full circle has the angle 8 - 2 pi, about 1.717.
        ASSERT_EQ(enpapc(trimmed, point_at(circle, 0.5 * (row.t1 + row.t2)), &t), KI_no_errors);
        EXPECT_NEAR(t, 0.5 * (row.t1 + row.t2), 1e-12);
        CurveForm form;
        ASSERT_EQ(outcur(trimmed, &form), KI_no_errors);
        EXPECT_EQ(form.type, KI_curve_trimmed);
        // For a trimmed curve OUTCUR gives the two ends, not the centre and axis of the circle
        // beneath; those are reached through the basis.
        expect_near_xyz(form.point, point_at(circle, row.t1), 1e-15);
        expect_near_xyz(form.first, point_at(circle, row.t2), 1e-15);
    }
    // ENENTY: category, class, curve type.
    for (int curve : {circle}) {
        int trimmed = 0;
        ASSERT_EQ(crtrcu(curve, 1.0, 2.0, &trimmed), KI_no_errors);
        for (const auto& row : {std::make_pair(curve, KI_curve_circle), std::make_pair(trimmed, KI_curve_trimmed)}) {
            // The buffer has room for the largest number of codes; n says how many were written.
            int codes[KI_max_entity_codes] = {}, n = 0, ifail = -1;
            ENENTY(&row.first, codes, &n, &ifail);
            ASSERT_EQ(ifail, KI_no_errors);
            // Comparing whole vectors checks the number of codes as well as their values and
            // order.
            EXPECT_EQ(std::vector<int>(codes, codes + n),
                      (std::vector<int>{KI_category_geometry, KI_class_curve, row.second}));
        }
    }
    // t2 equal to t1: the whole turn.
    int whole = 0;
    // Equal parameters mean a whole turn on a circle, starting at the given angle. On a line the
    // same input is refused with KI_bad_value, as there is no turn to make.
    ASSERT_EQ(crtrcu(circle, 1.0, 1.0, &whole), KI_no_errors);
    double t0 = 0, t1 = 0;
    ASSERT_EQ(encupa(whole, &t0, &t1), KI_no_errors);
    EXPECT_EQ(t0, 1.0);
    EXPECT_EQ(t1, 1.0 + 2 * kPi);
    // The trimmed curve keeps its geometry when its basis goes.
    const Xyz at_two = point_at(circle, 2.0);
    // The point was taken before this, as the circle cannot be evaluated once it is deleted.
    ASSERT_EQ(delent(circle), KI_no_errors);
    EXPECT_EQ(point_at(whole, 2.0), at_two);
    int basis = 0;
    std::array<double, 6> ends{};
    std::array<double, 2> parameters{};
    ASSERT_EQ(outrcu(whole, &basis, &ends, &parameters), KI_no_errors);
    // The tag of the deleted circle is still reported, so a basis tag read back is no proof that
    // the basis exists.
    EXPECT_EQ(basis, circle);
}

// Trims of lines (parameters in metres), B-splines and trimmed curves.
TEST_F(PkTest, TrimsOfOtherCurvesKeepTheirParameters) {
    int line = 0, bspline = 0;
    ASSERT_EQ(crlicu({0.1, 0, 0}, {0, 0.5, 0}, &line), KI_no_errors);
    ASSERT_EQ(crbspc(3, 4, 7, kCubicPoints, kCubicKnots, &bspline), KI_no_errors);
    // The line was made 0.5 long, yet its trim runs from -0.2 to 0.7: a line has no ends, so it
    // can be trimmed beyond both points it was made from. A B-spline can be trimmed up to the ends
    // of its interval, as the last row shows.
    const struct {
        int basis;
        double t1, t2;
    } rows[] = {{line, -0.2, 0.7}, {bspline, 0.1, 0.8}, {bspline, 0.0, 1.0}};
    for (const auto& row : rows) {
        int trimmed = 0;
        ASSERT_EQ(crtrcu(row.basis, row.t1, row.t2, &trimmed), KI_no_errors);
        double t0 = 0, t1 = 0;
        ASSERT_EQ(encupa(trimmed, &t0, &t1), KI_no_errors);
        EXPECT_EQ(t0, row.t1);
        EXPECT_EQ(t1, row.t2);
        // A trim of the trim, inside it.
        int inner = 0;
        // The inner trim takes the second quarter of the outer one: for -0.2 to 0.7 that is 0.025
        // to 0.25.
        const double a = row.t1 + 0.25 * (row.t2 - row.t1), b = row.t1 + 0.5 * (row.t2 - row.t1);
        ASSERT_EQ(crtrcu(trimmed, a, b, &inner), KI_no_errors);
        for (int i = 0; i <= 8; ++i) {
            const double t = a + (b - a) * i / 8.0;
            // The trim of a trim is compared with the original basis, not with the outer trim, so
            // a shift of parameter at either level would show.
            expect_near_xyz(point_at(inner, t), point_at(row.basis, t), 1e-15);
            expect_near_xyz(point_at(trimmed, t), point_at(row.basis, t), 1e-15);
        }
        int unused = -7;
        // Reaching past the trim is refused even where the basis goes on: for the B-spline trimmed
        // to 0.1 and 0.8 the asked end is 0.87, still inside the basis interval [0, 1].
        EXPECT_EQ(crtrcu(trimmed, row.t1, row.t2 + 0.1 * (row.t2 - row.t1), &unused), KI_bad_value);
    }
    // Parameters count metres along the unit direction, so 0.7 gives y = 0.7 although the
    // direction was given as (0, 0.5, 0).
    expect_near_xyz(point_at(line, 0.7), {0.1, 0.7, 0}, 1e-15);
}

// CRCUPC: the arc from one point to another along the curve, 2 pi added
// across the seam of a circle or an ellipse; equal points the whole turn.
TEST_F(PkTest, ArcBetweenTwoPointsRunsAcrossTheSeam) {
    int circle = 0, ellipse = 0, line = 0;
    ASSERT_EQ(crcicu({0, 0, 0}, {0, 0, 1}, 0.1, &circle), KI_no_errors);
    ASSERT_EQ(crelcu({0, 0, 0}, {1, 0, 0}, 0.2, {0, 1, 0}, 0.1, &ellipse), KI_no_errors);
    ASSERT_EQ(crlicu({0, 0, 0}, {1, 0, 0}, &line), KI_no_errors);
    // A second angle that is not beyond the first gets a turn added: from 5.0 to 1.0 becomes [5.0,
    // 7.283], and from 2.0 to 2.0 becomes [2.0, 8.283]. The line row keeps its values, having no
    // seam.
    const struct {
        int curve;
        double from, to;        // parameters of the two points
        double first, second;   // the part's interval
    } rows[] = {
        {circle, 1.0, 2.0, 1.0, 2.0},
        {circle, 5.0, 1.0, 5.0, 1.0 + 2 * kPi},
        {circle, 2.0, 2.0, 2.0, 2.0 + 2 * kPi},
        {ellipse, 4.0, 0.5, 4.0, 0.5 + 2 * kPi},
        {line, 0.25, 0.75, 0.25, 0.75},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.curve << " " << row.from << " " << row.to);
        int part = 0;
        // The curve is given points and has to find their parameters again, which is why the
        // interval is compared within 1e-12 and not exactly.
        ASSERT_EQ(crcupc(row.curve, point_at(row.curve, row.from), point_at(row.curve, row.to), &part), KI_no_errors);
        double t0 = 0, t1 = 0;
        ASSERT_EQ(encupa(part, &t0, &t1), KI_no_errors);
        EXPECT_NEAR(t0, row.first, 1e-12);
        EXPECT_NEAR(t1, row.second, 1e-12);
        int basis = 0;
        std::array<double, 6> ends{};
        std::array<double, 2> parameters{};
        ASSERT_EQ(outrcu(part, &basis, &ends, &parameters), KI_no_errors);
        // The part refers to the curve that was passed in, not to a copy of it.
        EXPECT_EQ(basis, row.curve);
        expect_near_xyz({ends[0], ends[1], ends[2]}, point_at(row.curve, row.from), 1e-14);
        expect_near_xyz({ends[3], ends[4], ends[5]}, point_at(row.curve, row.to), 1e-14);
    }
}

// A quarter turn about z moves ENPOPC(line, 0) from (1, 0, 0) to (0, 1, 0);
// a roll-back puts the line back.
TEST_F(PkTest, QuarterTurnMovesTheLineAndRollBackPutsItBack) {
    int line = 0, turn = 0;
    ASSERT_EQ(crlicu({1, 0, 0}, {0, 0, 0.5}, &line), KI_no_errors);
    ASSERT_EQ(crerot({0, 0, 0}, {0, 0, 1}, kPi / 2, &turn), KI_no_errors);
    EXPECT_EQ(class_of(turn), KI_class_transform);
    int mark = 0;
    // The mark comes after the line and the turn are made and before the line is moved, so rolling
    // back undoes the move and leaves the line to be evaluated.
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    ASSERT_EQ(apptra(line, turn), KI_no_errors);
    // The line is parallel to the z axis through (1, 0, 0), so turning about z moves its position
    // and leaves its direction alone.
    expect_near_xyz(point_at(line, 0), {0, 1, 0}, 1e-15);
    expect_near_xyz(point_at(line, 0.5), {0, 1, 0.5}, 1e-15);
    double t0 = -1, t1 = -1;
    ASSERT_EQ(encupa(line, &t0, &t1), KI_no_errors);
    // Turning a line does not change its length, and the interval must stay exactly as it was.
    EXPECT_EQ(t1, 0.5);
    ASSERT_EQ(rolblm(), KI_no_errors);
    // Exact equality: the old data has to be put back. Turning the line back by a quarter would
    // leave rounding behind, since cos(pi / 2) is not exactly 0 in doubles.
    EXPECT_EQ(point_at(line, 0), (Xyz{1, 0, 0}));
}

// A translation moves points, lines, circles, ellipses, B-splines (with the
// data OUBSPC gives back) and trimmed curves; parameters stay.
TEST_F(PkTest, TranslationMovesEveryKindOfGeometry) {
    int point = 0, line = 0, circle = 0, ellipse = 0, clamped = 0, unclamped = 0, trimmed = 0;
    ASSERT_EQ(crcapo(0.1, 0.2, 0.3, &point), KI_no_errors);
    ASSERT_EQ(crlicu({0, 0, 0}, {0, 0.3, 0}, &line), KI_no_errors);
    ASSERT_EQ(crcicu({0, 0, 0.1}, {1, 2, 3}, 0.05, &circle), KI_no_errors);
    ASSERT_EQ(crelcu({0.2, 0, 0}, {0, 0, 1}, 0.2, {1, 0, 0}, 0.1, &ellipse), KI_no_errors);
    ASSERT_EQ(crbspc(3, 4, 7, kCubicPoints, kCubicKnots, &clamped), KI_no_errors);
    const std::vector<double> uniform = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_EQ(crbspc(3, 4, 7, kCubicPoints, uniform, &unclamped), KI_no_errors);
    // The arc from 6 to 8 crosses 2 pi at about 6.283, and both the circle and this trim of it are
    // moved below.
    ASSERT_EQ(crtrcu(circle, 6, 8, &trimmed), KI_no_errors);
    const int curves[] = {line, circle, ellipse, clamped, unclamped, trimmed};
    std::vector<std::vector<Xyz>> before;
    for (int curve : curves) {
        double t0 = 0, t1 = 0;
        ASSERT_EQ(encupa(curve, &t0, &t1), KI_no_errors);
        std::vector<Xyz> samples;
        // Samples are taken before the move because APPTRA changes the entity itself and leaves no
        // copy to compare with.
        for (int i = 0; i <= 6; ++i) samples.push_back(point_at(curve, t0 + (t1 - t0) * i / 6.0));
        before.push_back(samples);
    }
    int shift = 0;
    ASSERT_EQ(cretra({1, 1, 0}, 0.5, &shift), KI_no_errors);
    // The distance holds for the unit direction, so (1, 1, 0) with 0.5 gives about 0.3536 along x
    // and along y.
    const double h = 0.5 / std::sqrt(2.0);
    const Xyz move = {h, h, 0};
    // The circle and its trim are each moved once, and each must end up one shift away. If the
    // trim drew its points from the circle, it would be moved twice.
    for (int entity : {point, line, circle, ellipse, clamped, unclamped, trimmed})
        ASSERT_EQ(apptra(entity, shift), KI_no_errors) << entity;
    double position[3] = {};
    ASSERT_EQ(outpoi(point, position), KI_no_errors);
    expect_near_xyz({position[0], position[1], position[2]}, add({0.1, 0.2, 0.3}, move), 1e-15);
    for (std::size_t c = 0; c < before.size(); ++c) {
        // The interval is read again after the move. Had it changed, the samples would fall on
        // other points than before and the comparison would fail.
        double t0 = 0, t1 = 0;
        ASSERT_EQ(encupa(curves[c], &t0, &t1), KI_no_errors);
        for (int i = 0; i <= 6; ++i)
            expect_near_xyz(point_at(curves[c], t0 + (t1 - t0) * i / 6.0), add(before[c][i], move), 1e-15,
                        "curve " + std::to_string(c));
    }
    BSplineForm form;
    ASSERT_EQ(oubspc(unclamped, &form), KI_no_errors);
    EXPECT_EQ(form.knots, uniform);
    // The points are plain triples, so i % 3 picks the matching coordinate of the shift.
    for (std::size_t i = 0; i < kCubicPoints.size(); ++i)
        EXPECT_NEAR(form.points[i], kCubicPoints[i] + move[i % 3], 1e-15) << i;
}

TEST_F(PkTest, TransformationThatWouldLeaveTheModellingSpaceChangesNothing) {
    int point = 0, circle = 0, bspline = 0, list = 0, shift = 0, turn = 0;
    ASSERT_EQ(crcapo(499, 0, 0, &point), KI_no_errors);
    ASSERT_EQ(crcicu({498, 0, 0}, {0, 0, 1}, 1, &circle), KI_no_errors);
    ASSERT_EQ(crbspc(3, 4, 7, kCubicPoints, kCubicKnots, &bspline), KI_no_errors);
    ASSERT_EQ(crlist(KI_class_integer_list, &list), KI_no_errors);
    // Moving by 1.5 takes the point from x = 499 to 500.5. The circle's centre only goes from 498
    // to 499.5, but its edge goes from 499 to 500.5, so the refusal has to look at the extent of
    // the curve.
    ASSERT_EQ(cretra({1, 0, 0}, 1.5, &shift), KI_no_errors);
    ASSERT_EQ(crerot({0, 0, 0}, {0, 0, 1}, 1, &turn), KI_no_errors);
    EXPECT_EQ(apptra(point, shift), KI_bad_position);
    EXPECT_EQ(apptra(circle, shift), KI_bad_position);
    EXPECT_EQ(apptra(list, shift), KI_wrong_class);
    // A transformation cannot itself be transformed, and in the next call a point cannot serve as
    // the transformation; both give KI_wrong_class.
    EXPECT_EQ(apptra(shift, turn), KI_wrong_class);
    EXPECT_EQ(apptra(bspline, point), KI_wrong_class);
    EXPECT_EQ(apptra(bspline, 99999), KI_bad_tag);
    double position[3] = {};
    ASSERT_EQ(outpoi(point, position), KI_no_errors);
    // The refused move must not have been applied, in whole or in part.
    EXPECT_EQ(position[0], 499);
    expect_near_xyz(point_at(circle, 0), {499, 0, 0}, 1e-12);
}

// Chord points lie on the curve, from the first point to the second, with
// chords no longer than asked, tangents turning no more than asked and
// middles within the tolerance.
TEST_F(PkTest, ChordPointsFollowTheCurveWithinTheTolerances) {
    const double r = 0.1;
    int circle = 0, line = 0, bspline = 0;
    ASSERT_EQ(crcicu({0, 0, 0}, {0, 0, 1}, r, &circle), KI_no_errors);
    ASSERT_EQ(crlicu({0, 0, 0}, {0.1, 0.1, 0}, &line), KI_no_errors);
    ASSERT_EQ(crbspc(3, 4, 7, kCubicPoints, kCubicKnots, &bspline), KI_no_errors);
    // In the first row the tolerance sets the step: with radius 0.1, a middle no further than 1e-6
    // from the arc allows a turn of about 0.0089, while a chord of 0.001 would allow 0.01. From
    // 5.0 to 1.0 the sweep is 2 pi - 4, about 2.283, and equal angles sweep the whole turn.
    const struct {
        double from, to, sweep;  // angles of A and B, and the arc between them
        double tolerance, angle, chord;
    } rows[] = {
        {0.0, kPi / 2, kPi / 2, 1e-6, 0.05, 0.001},
        {0.0, kPi / 2, kPi / 2, 1e-4, 1.0, 1.0},
        {5.0, 1.0, 2 * kPi - 4.0, 1e-5, 0.05, 0.01},
        {2.0, 2.0, 2 * kPi, 1e-5, 0.2, 1.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.from << " " << row.to << " " << row.tolerance);
        std::vector<Xyz> points;
        const Xyz a = point_at(circle, row.from), b = point_at(circle, row.to);
        ASSERT_EQ(oucocu(circle, a, b, row.tolerance, row.angle, row.chord, &points), KI_no_errors);
        // Fewer than two points would leave no chord, and front() and back() may not be called on
        // an empty vector.
        ASSERT_GE(points.size(), 2u);
        expect_near_xyz(points.front(), a, 1e-15);
        expect_near_xyz(points.back(), b, 1e-14);
        double swept = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(std::hypot(points[i][0], points[i][1]), r, 1e-15);
            if (i == 0) continue;
            const double chord = distance(points[i - 1], points[i]);
            // A chord of a circle is 2 r sin(turn / 2), solved here for the turn. The min keeps
            // rounding from pushing the argument above 1, where asin gives NaN.
            const double turn = 2 * std::asin(std::min(1.0, chord / (2 * r)));
            // The factor 1 + 1e-12 allows for rounding when a chord is exactly as long as asked.
            EXPECT_LE(chord, row.chord * (1 + 1e-12));
            // r (1 - cos(turn / 2)) is the distance from the middle of the chord to the arc, the
            // farthest the chord gets from the circle.
            EXPECT_LE(r * (1 - std::cos(turn / 2)), row.tolerance);
            EXPECT_LE(turn, row.angle * (1 + 1e-12));
            // Each step turns forwards about the normal.
            EXPECT_GT(points[i - 1][0] * points[i][1] - points[i - 1][1] * points[i][0], 0.0);
            swept += turn;
        }
        // The turns must add up to the whole sweep, so an arc run the short way round, or a
        // stretch left out, would fail. The tolerance is wider because rounding adds up over many
        // steps.
        EXPECT_NEAR(swept, row.sweep, 1e-9);
    }
    // A line: only the chord length splits it.
    std::vector<Xyz> points;
    // The line is about 0.1414 long, so three equal chords would already be shorter than 0.05.
    // Five points mean four chords of about 0.0354, as halving the line twice gives.
    ASSERT_EQ(oucocu(line, {0, 0, 0}, {0.1, 0.1, 0}, 1e-6, 0.05, 0.05, &points), KI_no_errors);
    EXPECT_EQ(points.size(), 5u);
    // B before A on an open curve, tolerances asking too much, or nothing.
    EXPECT_EQ(oucocu(bspline, point_at(bspline, 0.8), point_at(bspline, 0.2), 1e-6, 0.05, 0.001, &points),
              KI_wrong_order);
    // A tolerance of 1e-300 on radius 0.1 asks for steps of about 9e-150 radians, so the layer has
    // to give up with a code before making the points.
    EXPECT_EQ(oucocu(circle, point_at(circle, 0), point_at(circle, 3), 1e-300, 0.05, 0.001, &points),
              KI_too_many_points);
    EXPECT_EQ(oucocu(circle, point_at(circle, 0), point_at(circle, 3), 0, 0.05, 0.001, &points), KI_bad_value);
    EXPECT_EQ(oucocu(circle, point_at(circle, 0), point_at(circle, 3), 1e-6, kNan, 0.001, &points), KI_bad_value);
    // The point is both off the circle and outside the modelling space; the code for the position
    // is the one given.
    EXPECT_EQ(oucocu(circle, point_at(circle, 0), {0, 0, 600}, 1e-6, 0.05, 0.001, &points), KI_bad_position);
}

// The B-spline form of any curve spans the curve's interval and lies on it.
TEST_F(PkTest, BSplineFormOfAnyCurveSpansItsInterval) {
    int circle = 0, arc = 0, line = 0, ellipse = 0, bspline = 0;
    ASSERT_EQ(crcicu({0, 0, 0}, {0, 0, 1}, 0.1, &circle), KI_no_errors);
    ASSERT_EQ(crtrcu(circle, 5.0, 5.0 + kPi / 2, &arc), KI_no_errors);
    ASSERT_EQ(crlicu({0, 0.1, 0}, {0.3, 0, 0.4}, &line), KI_no_errors);
    ASSERT_EQ(crelcu({0, 0, 0}, {0, 0, 1}, 0.2, {1, 0, 0}, 0.1, &ellipse), KI_no_errors);
    ASSERT_EQ(crbspc(3, 4, 7, kCubicPoints, kCubicKnots, &bspline), KI_no_errors);
    // A closed curve, an arc across the seam, a line, an ellipse and a curve that is a B-spline
    // already all go through the same checks.
    for (int curve : {circle, arc, line, ellipse, bspline}) {
        SCOPED_TRACE(curve);
        BSplineForm form;
        ASSERT_EQ(oubscu(curve, 1e-4, &form), KI_no_errors);
        EXPECT_TRUE(form.properties.empty());
        ASSERT_EQ(form.knots.size(), static_cast<std::size_t>(form.count + form.order));
        double t0 = 0, t1 = 0;
        ASSERT_EQ(encupa(curve, &t0, &t1), KI_no_errors);
        // The form has to cover the same interval as the curve, from knot order - 1 to knot count,
        // though the values may be calculated and are allowed some rounding.
        EXPECT_NEAR(form.knots[form.order - 1], t0, 1e-14);
        EXPECT_NEAR(form.knots[form.count], t1, 1e-14);
        // Clamped: the ends of the form are the curve's.
        expect_near_xyz(de_boor(form.dimension, form.order, form.points, form.knots, t0), point_at(curve, t0), 1e-15);
        expect_near_xyz(de_boor(form.dimension, form.order, form.points, form.knots, t1), point_at(curve, t1), 1e-15);
        for (int i = 0; i <= 20; ++i) {
            const double t = t0 + (t1 - t0) * i / 20.0;
            const Xyz p = de_boor(form.dimension, form.order, form.points, form.knots, t);
            double on = 0;
            // ENPAPC serves as the test for lying on the curve, as it gives KI_not_on_curve for a
            // point off it. The parameter found is not compared with t: the rational form of a
            // circle does not run evenly with the angle.
            EXPECT_EQ(enpapc(curve, p, &on), KI_no_errors) << t;
        }
    }
    // A line's form has its parameter: metres along it.
    BSplineForm form;
    ASSERT_EQ(oubscu(line, 1e-4, &form), KI_no_errors);
    expect_near_xyz(de_boor(form.dimension, form.order, form.points, form.knots, 0.2), point_at(line, 0.2), 1e-15);
    // Zero and NaN are both refused as tolerances, and the form filled by the earlier call is not
    // looked at again.
    EXPECT_EQ(oubscu(line, 0, &form), KI_bad_value);
    EXPECT_EQ(oubscu(line, kNan, &form), KI_bad_value);
    EXPECT_EQ(oubscu(line, 1e-4, &form, 1), KI_bad_token);
}

TEST_F(PkTest, ReadBackOfTheWrongKindOfCurveGivesACode) {
    int circle = 0, point = 0;
    ASSERT_EQ(crcicu({0, 0, 0}, {0, 0, 1}, 0.1, &circle), KI_no_errors);
    ASSERT_EQ(crcapo(0, 0, 0, &point), KI_no_errors);
    BSplineForm form;
    // A circle is a curve of another type and gives KI_wrong_curve_type, while the point passed
    // further down is no curve at all and gives KI_wrong_class.
    EXPECT_EQ(oubspc(circle, &form), KI_wrong_curve_type);
    int basis = -7;
    std::array<double, 6> ends{};
    std::array<double, 2> parameters{};
    EXPECT_EQ(outrcu(circle, &basis, &ends, &parameters), KI_wrong_curve_type);
    // A failed read-back must not write its outputs: basis keeps its -7 here, type below keeps the
    // 0 it was made with, and t keeps its -7.
    EXPECT_EQ(basis, -7);
    CurveForm shape;
    EXPECT_EQ(outcur(point, &shape), KI_wrong_class);
    EXPECT_EQ(shape.type, 0);
    Xyz unused;
    EXPECT_EQ(enpopc(point, 0, &unused), KI_wrong_class);
    EXPECT_EQ(enpopc(circle, kNan, &unused), KI_bad_value);
    double t = -7;
    // The point lies 1e-6 above the plane of the circle, which is already too far to count as on
    // it.
    EXPECT_EQ(enpapc(circle, {0.1, 0, 1e-6}, &t), KI_not_on_curve);
    EXPECT_EQ(t, -7);
    // The circle and the point are the only entities; the refused OUBSPC left no lists.
    EXPECT_EQ(pk_layer_live_entities(), 2);
}

// Repeated control points are a degeneracy; the fix gives a new curve
// without them and with the same shape. Self-intersections are never found.
TEST_F(PkTest, RepeatedControlPointIsADegeneracyWhoseFixKeepsTheShape) {
    // The second and third points are both (0.1, 0, 0). With order 2 the curve is a chain of
    // straight segments, so the repeat is a segment of no length and can be taken out without
    // moving the shape.
    const std::vector<double> polyline = {0, 0, 0, 0.1, 0, 0, 0.1, 0, 0, 0.1, 0.1, 0, 0.2, 0.1, 0.05};
    int curve = 0;
    ASSERT_EQ(crbspc(3, 2, 5, polyline, {0, 0, 1, 2, 3, 4, 4}, &curve), KI_no_errors);
    PK_CURVE_find_self_int_o_t self_options = {1};
    // The count starts at 5 so that the 0 expected below has to come from the call.
    PK_CURVE_self_ints_r_t self_ints = {5, nullptr};
    ASSERT_EQ(PK_CURVE_find_self_int(curve, &self_options, &self_ints), KI_no_errors);
    EXPECT_EQ(self_ints.n_self_ints, 0);
    EXPECT_EQ(PK_CURVE_self_ints_f(&self_ints), KI_no_errors);

    PK_CURVE_find_degens_o_t options = {1};
    PK_CURVE_degens_r_t degens = {0, nullptr};
    ASSERT_EQ(PK_CURVE_find_degens(curve, &options, &degens), KI_no_errors);
    ASSERT_EQ(degens.n_degens, 1);
    // The number counts points from 1 and names the second of the equal pair.
    EXPECT_EQ(degens.degens[0].point, 3);
    expect_near_xyz({degens.degens[0].position[0], degens.degens[0].position[1], degens.degens[0].position[2]},
                {0.1, 0, 0}, 2e-16);
    // One block is live, the array of degeneracies. It belongs to the caller until
    // PK_CURVE_degens_f takes it back.
    EXPECT_EQ(pk_layer_live_blocks(), 1);
    PK_CURVE_fix_degens_o_t fix_options = {1, 0, 1e-5, 0.0};
    PK_CURVE_fix_degens_r_t fixed = {0, nullptr};
    ASSERT_EQ(PK_CURVE_fix_degens(curve, &degens, &fix_options, &fixed), KI_no_errors);
    ASSERT_EQ(fixed.n_curves, 1);
    const int made = fixed.curves[0];
    // Released only after the fix, which takes the degeneracies as input. The release also clears
    // the count and the pointer, so the struct no longer refers to the block.
    ASSERT_EQ(PK_CURVE_degens_f(&degens), KI_no_errors);
    EXPECT_EQ(degens.n_degens, 0);
    EXPECT_EQ(degens.degens, nullptr);

    BSplineForm form;
    ASSERT_EQ(oubspc(made, &form), KI_no_errors);
    EXPECT_EQ(form.count, 4);
    // One of the two equal points is gone and the other four are unchanged, in their order.
    EXPECT_EQ(form.points, (std::vector<double>{0, 0, 0, 0.1, 0, 0, 0.1, 0.1, 0, 0.2, 0.1, 0.05}));
    // The same shape both ways.
    for (const auto& pair : {std::make_pair(curve, made), std::make_pair(made, curve)}) {
        double t0 = 0, t1 = 0;
        ASSERT_EQ(encupa(pair.first, &t0, &t1), KI_no_errors);
        for (int i = 0; i <= 40; ++i) {
            double t = 0;
            // Only the code matters: the two curves may have different parameters at the same
            // point.
            EXPECT_EQ(enpapc(pair.second, point_at(pair.first, t0 + (t1 - t0) * i / 40.0), &t), KI_no_errors);
        }
    }
    // The fixed curve has none; neither has a circle.
    for (int clean : {made}) {
        PK_CURVE_degens_r_t none = {7, nullptr};
        ASSERT_EQ(PK_CURVE_find_degens(clean, &options, &none), KI_no_errors);
        EXPECT_EQ(none.n_degens, 0);
        // A result with nothing in it can be released as well, so callers need not check the count
        // first.
        EXPECT_EQ(PK_CURVE_degens_f(&none), KI_no_errors);
    }
    EXPECT_EQ(pk_layer_live_blocks(), 0);
}

// A fix that cannot keep the shape, or has no knot to take, makes nothing.
TEST_F(PkTest, DegeneracyFixThatCannotKeepTheShapeFails) {
    // A cubic Bezier whose first two control points coincide: no inner knot.
    int bezier = 0;
    // Four points of order 4 are the fewest a cubic can have, so taking one out would leave too
    // few for the order.
    ASSERT_EQ(crbspc(3, 4, 4, {0, 0, 0, 0, 0, 0, 0.1, 0.1, 0, 0.2, 0, 0}, {0, 0, 0, 0, 1, 1, 1, 1}, &bezier),
              KI_no_errors);
    // A cubic with a repeat in the middle of a long curve: taking it moves
    // the curve by more than the tolerance.
    int cubic = 0;
    // The third and fourth points are both (0.2, 0.2, 0), between stretches that bend, and six
    // points of order 4 take the ten knots given below.
    const std::vector<double> points = {0, 0, 0, 0.1, 0.2, 0, 0.2, 0.2, 0, 0.2, 0.2, 0, 0.3, -0.2, 0, 0.4, 0, 0};
    ASSERT_EQ(crbspc(3, 4, 6, points, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, &cubic), KI_no_errors);
    for (int curve : {bezier, cubic}) {
        PK_CURVE_find_degens_o_t options = {1};
        PK_CURVE_degens_r_t degens = {0, nullptr};
        ASSERT_EQ(PK_CURVE_find_degens(curve, &options, &degens), KI_no_errors);
        EXPECT_EQ(degens.n_degens, 1);
        PK_CURVE_fix_degens_o_t fix_options = {1, 0, 1e-5, 0.0};
        PK_CURVE_fix_degens_r_t fixed = {-7, nullptr};
        // Counted before the attempt, so that a trial curve made and then left behind by the
        // failed fix would show.
        const long before = pk_layer_live_entities();
        EXPECT_EQ(PK_CURVE_fix_degens(curve, &degens, &fix_options, &fixed), KI_fix_failed);
        EXPECT_EQ(fixed.n_curves, -7);
        EXPECT_EQ(pk_layer_live_entities(), before);
        // The same call gave KI_fix_failed with a tolerance of 1e-5; with 0 it is the argument
        // itself that is refused.
        fix_options.tolerance = 0;
        EXPECT_EQ(PK_CURVE_fix_degens(curve, &degens, &fix_options, &fixed), KI_bad_value);
        // The degeneracies were passed to two failed fixes and still belong to the caller, who
        // releases them here in each round.
        EXPECT_EQ(PK_CURVE_degens_f(&degens), KI_no_errors);
    }
    // Results the layer did not hand out are not released.
    PK_CURVE_degen_t foreign[1] = {};
    PK_CURVE_degens_r_t bad = {1, foreign};
    EXPECT_EQ(PK_CURVE_degens_f(&bad), KI_unknown_block);
    // A refused release leaves the struct as it was, where a successful one sets the count to 0.
    EXPECT_EQ(bad.n_degens, 1);
    int circle = 0;
    ASSERT_EQ(crcicu({0, 0, 0}, {0, 0, 1}, 0.1, &circle), KI_no_errors);
    PK_CURVE_find_degens_o_t options = {1};
    PK_CURVE_degens_r_t none = {7, nullptr};
    ASSERT_EQ(PK_CURVE_find_degens(circle, &options, &none), KI_no_errors);
    EXPECT_EQ(none.n_degens, 0);
    EXPECT_EQ(PK_CURVE_find_degens(99999, &options, &none), KI_bad_tag);
    PK_CURVE_fix_self_int_o_t fix_options = {2, 24020, 1, 0, 1e-5, 0, 0, 0.0, 25711, 0};
    // Count and status both start at -1, so the zeros expected below must have been written by the
    // call.
    PK_CURVE_fix_self_int_r_t fixed = {-1, nullptr, -1};
    PK_CURVE_self_ints_r_t found = {0, nullptr};
    // With no self-intersections passed in there is nothing to fix: the call succeeds and makes no
    // curves.
    ASSERT_EQ(PK_CURVE_fix_self_int(circle, &found, &fix_options, &fixed), KI_no_errors);
    EXPECT_EQ(fixed.n_curves, 0);
    EXPECT_EQ(fixed.status, 0);
}
