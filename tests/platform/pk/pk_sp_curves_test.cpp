// SP curves: (u, v) B-spline data made into an SP curve on a surface and read
// back in the surface's own parameters, bad data refused without an entity.
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "platform/pk/pk_test_support.h"

using namespace pk_test;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// (u, v) B-spline data as CRSPCU takes it.
struct UvData {
    int dimension = 2, order = 3, count = 5;
    std::vector<double> points = {0.1, 0.2, 0.3, 0.25, 0.5, 0.4, 0.7, 0.3, 0.9, 0.6};
    std::vector<double> knots = {0, 0, 0, 0.4, 0.7, 1, 1, 1};
    int knot_count = 0;
    int split = 1;
};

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

std::vector<double> reals_of(int list) {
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
        read->points = reals_of(points);
        read->knots = reals_of(knots);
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
    UvData rational;
    rational.dimension = 3;
    rational.points = {0.1, 0.2, 1.0, 0.3, 0.25, 0.5, 0.5, 0.4, 2.0, 0.7, 0.3, 1.5, 0.9, 0.6, 1.0};
    for (const UvData& d : {UvData(), rational}) {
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
        {"a break whose pieces do not meet", [](UvData& d) { d.knots = {0, 0, 0, 0.5, 0.5, 0.5, 1, 1}; },
         KI_curve_break},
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
    UvData meeting;
    meeting.knots = {0, 0, 0, 0.5, 0.5, 0.5, 1, 1};
    meeting.points[6] = meeting.points[4];  // the first piece ends, and the second starts, at point 2
    meeting.points[7] = meeting.points[5];
    int n = 0, list = 0;
    EXPECT_EQ(crspcu(surface, meeting, &n, &list), KI_no_errors);

    UvRead read;
    EXPECT_EQ(ouspcu(surface, &read), KI_wrong_class);
    EXPECT_EQ(ouspcu(list, &read), KI_wrong_class);
    EXPECT_EQ(read.surface, -1);
}
