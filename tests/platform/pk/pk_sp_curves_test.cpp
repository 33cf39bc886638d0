// SP curves: (u, v) B-spline data made into an SP curve on a surface and read
// back in the surface's own parameters, bad data refused without an entity.
#include <array>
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


// (u, v) B-spline data as CRSPCU takes it.
struct UvData {
    int dimension = 2, order = 3, count = 5;
    std::vector<double> points = {0.1, 0.2, 0.3, 0.25, 0.5, 0.4, 0.7, 0.3, 0.9, 0.6};
    std::vector<double> knots = {0, 0, 0, 0.4, 0.7, 1, 1, 1};
    int knot_count = 0;
    int split = 1;
};

// The same curve with weights.
UvData rational_data() {
    UvData d;
    d.dimension = 3;
    d.points = {0.1, 0.2, 1.0, 0.3, 0.25, 0.5, 0.5, 0.4, 2.0, 0.7, 0.3, 1.5, 0.9, 0.6, 1.0};
    return d;
}

// Six points with a break at 0.5: the first piece ends at point 2, the
// second starts at point 3.
UvData broken() {
    UvData d;
    d.count = 6;
    d.points.insert(d.points.end(), {0.95, 0.8});
    d.knots = {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1};
    return d;
}

int crspcu(int surface, const UvData& d, int* n, int* list) {
    int ifail = -1;
    CRSPCU(&surface, &d.dimension, &d.order, &d.count, d.points.data(), d.knots.data(), &d.knot_count, &d.split, n,
           list, &ifail);
    return ifail;
}

// The SP curve CRSPCU makes on the surface (its list deleted).
int sp_curve(int surface, const UvData& d) {
    int n = 0, list = 0;
    EXPECT_EQ(crspcu(surface, d, &n, &list), KI_no_errors);
    EXPECT_EQ(n, 1);
    const std::vector<int> held = values_of(list);
    EXPECT_EQ(held.size(), 1u);
    EXPECT_EQ(delent(list), KI_no_errors);
    return held.empty() ? 0 : held[0];
}

struct UvRead {
    int surface = -1, dimension = -1, order = -1, count = -1, periodic = -1;
    std::vector<double> points, knots;
};

std::vector<double> list_reals(int list) {
    int count = 0;
    EXPECT_EQ(length_of(list, &count), KI_no_errors);
    std::vector<double> values(static_cast<std::size_t>(count));
    int start = 1, ifail = -1;
    if (count > 0) GTRLLI(&list, &start, &count, values.data(), &ifail);
    EXPECT_EQ(delent(list), KI_no_errors);
    return values;
}

int ouspcu(int curve, UvRead* read) {
    int points = 0, knots = 0, ifail = -1;
    OUSPCU(&curve, &read->surface, &read->dimension, &read->order, &read->count, &read->periodic, &points, &knots,
           &ifail);
    if (ifail == KI_no_errors) {
        read->points = list_reals(points);
        read->knots = list_reals(knots);
    }
    return ifail;
}

int plane_surface() {
    const double origin[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
    int s = 0, ifail = -1;
    CRPLSU(origin, normal, &s, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    return s;
}

int cylinder_surface() {
    const double point[3] = {0.1, 0, 0}, axis[3] = {0, 1, 1}, radius = 0.05;
    int s = 0, ifail = -1;
    CRCYSU(point, axis, &radius, &s, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    return s;
}

int bspline_surface() {
    const int dimension = 3, order = 2, ncols = 2, nrows = 2, none = 0;
    const double points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0.5};
    const double knots[] = {0, 0, 1, 1};
    int s = 0, state = 0, ifail = -1;
    CRBSPS(&dimension, &order, &order, &ncols, &nrows, points, knots, knots, &none, &state, &s, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    return s;
}

}  // namespace

// What CRSPCU was given comes back from OUSPCU, in the layer's (u, v) of
// each kind of surface (the B-spline surface's knots, the plane's metres,
// the cylinder's length and angle the other way round inside).
TEST_F(PkTest, SpCurveDataReadsBackAsGiven) {
    for (const UvData& d : {UvData(), rational_data()}) {
        for (int surface : {bspline_surface(), plane_surface(), cylinder_surface()}) {
            const int curve = sp_curve(surface, d);
            EXPECT_EQ(class_of(curve), KI_class_curve);
            UvRead read;
            ASSERT_EQ(ouspcu(curve, &read), KI_no_errors);
            EXPECT_EQ(read.surface, surface);
            EXPECT_EQ(read.dimension, d.dimension);
            EXPECT_EQ(read.order, d.order);
            EXPECT_EQ(read.count, d.count);
            EXPECT_EQ(read.periodic, 0);
            EXPECT_EQ(read.knots, d.knots);
            ASSERT_EQ(read.points.size(), d.points.size());
            for (std::size_t i = 0; i < d.points.size(); ++i)
                EXPECT_NEAR(read.points[i], d.points[i], 1e-15) << "surface " << surface << " value " << i;
        }
    }
}

// The SP curve keeps its surface's tag and geometry: deleting the surface
// leaves it readable, and a roll-back takes it away with its list.
TEST_F(PkTest, SpCurveOutlivesItsSurfaceAndRollsBack) {
    const int surface = cylinder_surface();
    const int curve = sp_curve(surface, UvData());
    ASSERT_EQ(delent(surface), KI_no_errors);
    UvRead read;
    ASSERT_EQ(ouspcu(curve, &read), KI_no_errors);
    EXPECT_EQ(read.surface, surface);
    EXPECT_NEAR(read.points[3], 0.25, 1e-15);

    const int other = plane_surface();
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    const long entities = pk_layer_live_entities();
    int n = 0, list = 0;
    ASSERT_EQ(crspcu(other, UvData(), &n, &list), KI_no_errors);
    EXPECT_EQ(pk_layer_live_entities(), entities + 2);
    ASSERT_EQ(rolblm(), KI_no_errors);
    EXPECT_EQ(pk_layer_live_entities(), entities);
    EXPECT_EQ(delent(list), KI_bad_tag);
}

TEST_F(PkTest, BadSpCurveDataGivesCodesAndNoEntity) {
    const int surface = plane_surface();
    int point = 0;
    ASSERT_EQ(crcapo(0, 0, 0, &point), KI_no_errors);
    struct Case {
        const char* name;
        std::function<void(UvData&)> spoil;
        int code;
        int on = 0;  // 0: the plane
    };
    const Case cases[] = {
        {"dimension 1", [](UvData& d) { d.dimension = 1; }, KI_bad_value},
        {"dimension 4", [](UvData& d) { d.dimension = 4; }, KI_bad_value},
        {"split 2", [](UvData& d) { d.split = 2; }, KI_bad_token},
        {"order 1", [](UvData& d) { d.order = 1; }, KI_bad_order},
        {"fewer points than the order", [](UvData& d) { d.count = 2; }, KI_wrong_count},
        {"knot count one more", [](UvData& d) { d.knot_count = 9; }, KI_wrong_count},
        {"a count of a billion", [](UvData& d) { d.count = 1500000000; }, KI_wrong_count},
        {"decreasing knot", [](UvData& d) { d.knots[4] = 0.3; }, KI_bad_knots},
        {"knot not a number", [](UvData& d) { d.knots[0] = kNaN; }, KI_bad_knots},
        {"knot repeated more than order times", [](UvData& d) { d.knots = {0, 0, 0, 0, 1, 1, 1, 1}; },
         KI_bad_multiplicity},
        {"point not a number", [](UvData& d) { d.points[5] = kNaN; }, KI_bad_value},
        {"infinite point", [](UvData& d) { d.points[0] = std::numeric_limits<double>::infinity(); }, KI_bad_value},
        {"a break whose pieces do not meet", [](UvData& d) { d = broken(); }, KI_curve_break},
        {"no surface", [](UvData&) {}, KI_bad_tag, 12345},
        {"a point for the surface", [](UvData&) {}, KI_wrong_class, -1},
    };
    const long entities = pk_layer_live_entities();
    for (const Case& c : cases) {
        UvData d;
        c.spoil(d);
        int n = -7, list = -7;
        EXPECT_EQ(crspcu(c.on == 0 ? surface : c.on == -1 ? point : c.on, d, &n, &list), c.code) << c.name;
        EXPECT_EQ(n, -7) << c.name;
        EXPECT_EQ(list, -7) << c.name;
    }
    EXPECT_EQ(pk_layer_live_entities(), entities);

    // A break whose pieces meet is taken.
    UvData meeting = broken();
    meeting.points[6] = meeting.points[4];  // the first piece ends, and the second starts, at point 2
    meeting.points[7] = meeting.points[5];
    int n = 0, list = 0;
    EXPECT_EQ(crspcu(surface, meeting, &n, &list), KI_no_errors);

    UvRead read;
    EXPECT_EQ(ouspcu(surface, &read), KI_wrong_class);
    EXPECT_EQ(ouspcu(list, &read), KI_wrong_class);
    EXPECT_EQ(read.surface, -1);
}

// A rational (u, v) point far out, whose coordinates times its weight pass
// the largest number, is refused: the curve's knots are clamped, and the
// curve evaluated, on those weighted coordinates, which would make its start
// infinite. Points as far out whose weighted coordinates stay finite are
// taken, and the curve they make gives finite points at the ends of its
// interval. (Degree 1 with unclamped knots, on the plane whose (u, v) are
// metres, millimetres inside.)
TEST_F(PkTest, SpCurveOfOverflowingWeightedPointsIsRefused) {
    const int surface = plane_surface();
    struct Case {
        const char* name;
        double u, weight;
        int code;
    };
    const Case cases[] = {
        {"u times the weight overflows", -7.4059996157196822e+304, 2.4609375, KI_bad_value},
        {"u farther out, overflowing with weight 2", 1.0e305, 2.0, KI_bad_value},
        {"u as far out with weight 1", -7.4059996157196822e+304, 1.0, KI_no_errors},
        {"u as far out with a small weight", -7.4059996157196822e+304, 1e-3, KI_no_errors},
        {"u near and a large weight", -0.015625, 2.4609375e90, KI_no_errors},
    };
    for (const Case& c : cases) {
        UvData d;
        d.dimension = 3;
        d.order = 2;
        d.count = 3;
        d.points = {c.u, -0.015625, c.weight, 6.3289809232263682e-320, -0.015625, 0.5546875, 0.90625, 280, 1.0546875};
        d.knots = {7.5625, 8.3125, 8.8125, 9.3125, 10.0625};
        const long entities = pk_layer_live_entities();
        int n = -7, list = -7;
        ASSERT_EQ(crspcu(surface, d, &n, &list), c.code) << c.name;
        if (c.code != KI_no_errors) {
            EXPECT_EQ(n, -7) << c.name;
            EXPECT_EQ(list, -7) << c.name;
            EXPECT_EQ(pk_layer_live_entities(), entities) << c.name;
            continue;
        }
        const std::vector<int> held = values_of(list);
        ASSERT_EQ(held.size(), 1u) << c.name;
        double t0 = 0, t1 = 0;
        ASSERT_EQ(encupa(held[0], &t0, &t1), KI_no_errors) << c.name;
        for (double t : {t0, 0.5 * (t0 + t1), t1}) {
            Xyz point{};
            ASSERT_EQ(enpopc(held[0], t, &point), KI_no_errors) << c.name << " at " << t;
            for (double x : point) EXPECT_TRUE(std::isfinite(x)) << c.name << " at " << t;
        }
    }
}

// --- Projection ---------------------------------------------------------------

namespace {

using V3 = std::array<double, 3>;

V3 minus_v3(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot_v3(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 cross_v3(const V3& a, const V3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
V3 unit(const V3& a) {
    const double l = std::sqrt(dot_v3(a, a));
    return {a[0] / l, a[1] / l, a[2] / l};
}

// The (u, v) point at t of OUSPCU's data, by de Boor's algorithm on
// homogeneous points.
std::array<double, 2> uv_at(const UvRead& c, double t) {
    using std::size_t;
    const size_t p = static_cast<size_t>(c.order - 1), dim = static_cast<size_t>(c.dimension);
    const std::vector<double>& U = c.knots;
    size_t k = p;
    for (size_t j = static_cast<size_t>(c.count) - 1; j >= p; --j)
        if (U[j] <= t && U[j] < U[j + 1]) {
            k = j;
            break;
        }
    std::vector<std::array<double, 3>> d(p + 1);
    for (size_t j = 0; j <= p; ++j) {
        const double* q = &c.points[(j + k - p) * dim];
        const double w = dim == 3 ? q[2] : 1.0;
        d[j] = {q[0] * w, q[1] * w, w};
    }
    for (size_t r = 1; r <= p; ++r)
        for (size_t j = p; j >= r; --j) {
            const double a = (t - U[j + k - p]) / (U[j + 1 + k - r] - U[j + k - p]);
            for (size_t m = 0; m < 3; ++m) d[j][m] = (1 - a) * d[j - 1][m] + a * d[j][m];
        }
    return {d[p][0] / d[p][2], d[p][1] / d[p][2]};
}

int crsptc(int curve, int surface, double tolerance, int option, int* n, int* list) {
    int ifail = -1;
    CRSPTC(&curve, &surface, &tolerance, &option, n, list, &ifail);
    return ifail;
}

// The cylinder of radius 0.05 m about the axis through (0.1, 0, 0) along
// (0, 1, 1), and a circle about that axis at 0.08 m along it.
const V3 kAxisPoint = {0.1, 0.0, 0.0};
const V3 kAxis = {0.0, 1.0, 1.0};
const double kSpRadius = 0.05;
V3 circle_centre() {
    const V3 k = unit(kAxis);
    return {kAxisPoint[0] + 0.08 * k[0], kAxisPoint[1] + 0.08 * k[1], kAxisPoint[2] + 0.08 * k[2]};
}

}  // namespace

// A circle lying on a cylinder projects to one SP curve whose image is the
// circle within 1e-7 m, in step with the circle's parameter (the angle: the
// image at t is the image at 0 turned by t about the circle's normal).
TEST_F(PkTest, CircleOnACylinderProjectsToOneSpCurveOnIt) {
    const int surface = cylinder_surface();
    int circle = 0;
    ASSERT_EQ(crcicu(circle_centre(), kAxis, kSpRadius, &circle), KI_no_errors);
    for (double tolerance : {1e-5, 2e-8}) {
        int n = 0, list = 0;
        ASSERT_EQ(crsptc(circle, surface, tolerance, 1, &n, &list), KI_no_errors) << tolerance;
        ASSERT_EQ(n, 1);
        const std::vector<int> held = values_of(list);
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(class_of(held[0]), KI_class_curve);
        UvRead read;
        ASSERT_EQ(ouspcu(held[0], &read), KI_no_errors);
        EXPECT_EQ(read.surface, surface);
        const double first = read.knots[static_cast<std::size_t>(read.order - 1)];
        const double last = read.knots[static_cast<std::size_t>(read.count)];
        EXPECT_NEAR(first, 0.0, 1e-12);
        EXPECT_NEAR(last, 2 * 3.14159265358979323846, 1e-12);
        const V3 c = circle_centre(), k = unit(kAxis);
        V3 start{};
        for (int i = 0; i <= 64; ++i) {
            const double t = first + (last - first) * i / 64.0;
            const std::array<double, 2> uv = uv_at(read, t);
            V3 p{};
            ASSERT_EQ(pk_layer_eval_surface(surface, uv[0], uv[1], p.data()), KI_no_errors);
            const V3 r = minus_v3(p, c);
            EXPECT_NEAR(std::sqrt(dot_v3(r, r)), kSpRadius, 1e-7) << t;
            EXPECT_NEAR(dot_v3(r, k), 0.0, 1e-7) << t;
            if (i == 0) start = r;
            const V3 kr = cross_v3(k, start);
            for (std::size_t m = 0; m < 3; ++m)
                EXPECT_NEAR(r[m], start[m] * std::cos(t) + kr[m] * std::sin(t), 1e-7) << t;
        }
        EXPECT_EQ(delent(list), KI_no_errors);
    }
}

// A circle 1 mm off the cylinder does not lie on it: 1063, and nothing made.
TEST_F(PkTest, CircleOffTheCylinderDoesNotProject) {
    const int surface = cylinder_surface();
    int circle = 0;
    ASSERT_EQ(crcicu(circle_centre(), kAxis, kSpRadius + 0.001, &circle), KI_no_errors);
    const long entities = pk_layer_live_entities();
    int n = -7, list = -7;
    EXPECT_EQ(crsptc(circle, surface, 1e-5, 1, &n, &list), KI_projection_failed);
    EXPECT_EQ(crsptc(circle, surface, 2e-8, 0, &n, &list), KI_projection_failed);
    EXPECT_EQ(n, -7);
    EXPECT_EQ(list, -7);
    EXPECT_EQ(pk_layer_live_entities(), entities);
    // Within a tolerance above the gap it projects.
    EXPECT_EQ(crsptc(circle, surface, 0.0011, 1, &n, &list), KI_no_errors);
}

TEST_F(PkTest, BadProjectionsGiveCodesAndNoEntity) {
    const int surface = cylinder_surface();
    int circle = 0;
    ASSERT_EQ(crcicu(circle_centre(), kAxis, kSpRadius, &circle), KI_no_errors);
    const int sp = sp_curve(surface, UvData());
    struct Case {
        const char* name;
        int curve, surface;
        double tolerance;
        int option, code;
    };
    const Case cases[] = {
        {"tolerance 0", circle, surface, 0.0, 1, KI_bad_value},
        {"tolerance not a number", circle, surface, kNaN, 1, KI_bad_value},
        {"option 2", circle, surface, 1e-5, 2, KI_bad_token},
        {"an SP curve", sp, surface, 1e-5, 1, KI_wrong_curve_type},
        {"a surface for the curve", surface, surface, 1e-5, 1, KI_wrong_class},
        {"a curve for the surface", circle, circle, 1e-5, 1, KI_wrong_class},
        {"no curve", 12345, surface, 1e-5, 1, KI_bad_tag},
    };
    const long entities = pk_layer_live_entities();
    for (const Case& c : cases) {
        int n = -7, list = -7;
        EXPECT_EQ(crsptc(c.curve, c.surface, c.tolerance, c.option, &n, &list), c.code) << c.name;
        EXPECT_EQ(list, -7) << c.name;
    }
    EXPECT_EQ(pk_layer_live_entities(), entities);
    UvRead read;
    EXPECT_EQ(ouspcu(circle, &read), KI_wrong_curve_type);
}

// The SP curve's point at t is its surface's point at the (u, v) the data
// gives at t: the layer's (u, v) go into each surface's own parameters
// (swapped and scaled on the cylinder) and the SP curve is evaluated there.
TEST_F(PkTest, SpCurveLiesOnItsSurfaceAtTheGivenParameters) {
    for (const UvData& d : {UvData(), rational_data()}) {
        for (int surface : {bspline_surface(), plane_surface(), cylinder_surface()}) {
            const int curve = sp_curve(surface, d);
            UvRead given;
            given.dimension = d.dimension;
            given.order = d.order;
            given.count = d.count;
            given.points = d.points;
            given.knots = d.knots;
            for (double t : {0.0, 0.13, 0.4, 0.55, 0.99, 1.0}) {
                const std::array<double, 2> uv = uv_at(given, t < 1.0 ? t : 1.0 - 1e-13);
                V3 expected{}, on{};
                ASSERT_EQ(pk_layer_eval_surface(surface, uv[0], uv[1], expected.data()), KI_no_errors);
                ASSERT_EQ(enpopc(curve, t, &on), KI_no_errors);
                for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(on[k], expected[k], 1e-12) << surface << " at " << t;
            }
        }
    }
}

// Projected onto a plane it lies on, a line gives an SP curve over the
// line's interval in the line's own parameter (metres along it): its point
// at t is the line's.
TEST_F(PkTest, ProjectionKeepsTheCurvesParameter) {
    const int plane = plane_surface();
    int line = 0;
    ASSERT_EQ(crlicu({0.1, -0.05, 0.0}, {0.3, 0.4, 0.0}, &line), KI_no_errors);
    int n = 0, list = 0;
    ASSERT_EQ(crsptc(line, plane, 1e-5, 1, &n, &list), KI_no_errors);
    const int sp = values_of(list)[0];
    double t0 = -1, t1 = -1;
    ASSERT_EQ(encupa(sp, &t0, &t1), KI_no_errors);
    EXPECT_NEAR(t0, 0.0, 1e-15);
    EXPECT_NEAR(t1, 0.5, 1e-15);
    for (double t : {0.0, 0.1, 0.25, 0.5}) {
        Xyz a{}, b{};
        ASSERT_EQ(enpopc(sp, t, &a), KI_no_errors);
        ASSERT_EQ(enpopc(line, t, &b), KI_no_errors);
        EXPECT_LE(distance(a, b), 1e-12) << t;
    }
}

namespace {

// A straight curve of the kind the face calls project (a line, a B-spline
// of degree 1 and two poles, such a B-spline trimmed) from a to b, metres.
int straight_curve(int kind, const Xyz& a, const Xyz& b) {
    int curve = 0;
    if (kind == 0) {
        EXPECT_EQ(crlicu(a, {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, &curve), KI_no_errors);
        return curve;
    }
    EXPECT_EQ(crbspc(3, 2, 2, {a[0], a[1], a[2], b[0], b[1], b[2]}, {0, 0, 1, 1}, &curve), KI_no_errors);
    if (kind == 1) return curve;
    int trimmed = 0;
    EXPECT_EQ(crtrcu(curve, 0.2, 0.9, &trimmed), KI_no_errors);
    return trimmed;
}

}  // namespace

// Straight curves near the plane z = 0 project onto it just when each of
// their points lies within the tolerance of it (1e-5 m): the deviation of a
// straight curve from a plane is largest at one of its ends.
TEST_F(PkTest, StraightCurvesProjectOntoAPlaneWithinTheTolerance) {
    const int plane = plane_surface();
    struct Case {
        const char* name;
        Xyz a, b;
        bool projects;
    };
    const Case cases[] = {
        {"in the plane", {0.01, 0.02, 0}, {0.31, -0.1, 0}, true},
        {"parallel, within", {0.01, 0.02, 6e-6}, {0.31, -0.1, 6e-6}, true},
        {"parallel, beyond", {0.01, 0.02, 2e-5}, {0.31, -0.1, 2e-5}, false},
        {"parallel below, beyond", {0.01, 0.02, -2e-5}, {0.31, -0.1, -2e-5}, false},
        {"rising, both ends within", {0.01, 0.02, -8e-6}, {0.31, -0.1, 8e-6}, true},
        {"rising, far end beyond", {0.01, 0.02, 0}, {0.31, -0.1, 3e-5}, false},
        {"falling, near end beyond", {0.01, 0.02, -3e-5}, {0.31, -0.1, 0}, false},
        {"far from the origin, within", {0.4, 0.45, 5e-6}, {-0.45, 0.3, -5e-6}, true},
    };
    for (int kind = 0; kind < 3; ++kind) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kind == 0 ? " (line)" : kind == 1 ? " (B-spline)" : " (trimmed)"));
            // The trimmed B-spline keeps 0.2 .. 0.9 of the curve: its ends
            // lie a tenth and a fifth in from the ends given.
            Xyz a = c.a, b = c.b;
            if (kind == 2) {
                for (std::size_t k = 0; k < 3; ++k) {
                    a[k] = c.a[k] + 0.2 * (c.b[k] - c.a[k]);
                    b[k] = c.a[k] + 0.9 * (c.b[k] - c.a[k]);
                }
            }
            const bool within = std::fabs(a[2]) <= 1e-5 && std::fabs(b[2]) <= 1e-5;
            const int curve = straight_curve(kind, c.a, c.b);
            int n = -7, list = -7;
            const int code = crsptc(curve, plane, 1e-5, 1, &n, &list);
            EXPECT_EQ(code, within ? static_cast<int>(KI_no_errors) : static_cast<int>(KI_projection_failed));
            if (kind < 2) {
                EXPECT_EQ(within, c.projects);
            }
            if (code == KI_no_errors) {
                EXPECT_EQ(n, 1);
                EXPECT_EQ(delent(list), KI_no_errors);
            }
        }
    }
}
