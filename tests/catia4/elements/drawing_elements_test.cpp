// Drawing element converters: each 2D element in the plane z = 0 of its view
// with the values its cell layout gives, short arrays refused, and draw
// curves limited, wrapped and cut as their segment numbers say.
#include <gtest/gtest.h>

#include <cmath>

#include "catia4/elements/drawing_elements.h"
#include "catia4/elements/element_test_support.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/pcurve_eval.h"

namespace {

// Holds the object a converter made and frees it.
struct Made {
    void* object = nullptr;
    ~Made() {
        if (!object) return;
        const int type = *static_cast<int32_t*>(object);
        if (type == 1) {
            auto* p = static_cast<gco_point*>(object);
            free_point(&p);
        } else if (type == 2) {
            auto* c = static_cast<gco_conic*>(object);
            free_conic(&c);
        } else if (type == 3) {
            auto* s = static_cast<gco_string*>(object);
            free_string(&s);
        } else {
            auto* c = static_cast<gco_pcurve*>(object);
            free_pcurve(&c);
        }
    }
};

bool identity(const gco_conic* c) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (c->orient[i][j] != (i == j ? 1.0 : 0.0)) return false;
        }
    }
    return true;
}

std::array<double, 3> at(const gco_pcurve* c, double t) {
    std::array<double, 3> p{};
    EXPECT_EQ(eval_pcurve(c, 1, &t, 0, p.data()), 0);
    return p;
}

TEST_F(ElementTest, DrawPointAndLineLieInTheViewPlane) {
    TestCells point{3.5, -2};
    Made p;
    ASSERT_EQ(dr_cat_dpoint(point.data(), point.size(), &p.object), 0);
    const auto* gp = static_cast<gco_point*>(p.object);
    EXPECT_EQ(gp->x, 3.5);
    EXPECT_EQ(gp->y, -2);
    EXPECT_EQ(gp->z, 0);
    // Normal (0, 1), distance 5, from -2 to 3 along (1, 0).
    TestCells line{0, 1, 5, -2, 3};
    Made l;
    ASSERT_EQ(dr_cat_dline(line.data(), line.size(), &l.object), 0);
    const double* points = static_cast<gco_string*>(l.object)->sections[0].points;
    const double expected[6] = {-2, 5, 0, 3, 5, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(points[i], expected[i]) << i;
}

TEST_F(ElementTest, DrawConicsTakeTheirShapeFromTheCells) {
    struct Case {
        const char* name;
        int (*convert)(const XmatCell*, int32_t, void**);
        std::vector<double> cells;
        char type;
        double vertex[2], theta, hmajor, hminor, start, end;
    };
    const double pi = 3.141592653589793;
    const Case cases[] = {
        {"circle", dr_cat_dcircle, {1, 2, 4, 0, pi}, 'a', {1, 2}, 0, 4, 0, 0, pi},
        {"ellipse", dr_cat_dellipse, {0.8, 1, 2, 10, 0.5, 0, 1}, 'e', {1, 2}, 0.5, 10, 6, 0, 1},
        {"parabola", dr_cat_dparabola, {1, 2, 2, 0.25, 3, -1}, 'p', {1, 2}, 0.25, 2, 0, -2, 6},
        {"hyperbola", dr_cat_dhyperbola, {2, 1, 2, 1, 0.5, 0, std::log(2.0)}, 'h', {1, 2}, 0.5, 1, std::sqrt(3.0), 0,
         std::atan(0.75)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCells cells;
        cells.add(c.cells);
        Made m;
        ASSERT_EQ(c.convert(cells.data(), cells.size(), &m.object), 0);
        const auto* conic = static_cast<gco_conic*>(m.object);
        EXPECT_EQ(conic->type, c.type);
        EXPECT_EQ(conic->vertex.x, c.vertex[0]);
        EXPECT_EQ(conic->vertex.y, c.vertex[1]);
        EXPECT_EQ(conic->vertex.z, 0);
        EXPECT_NEAR(conic->theta, c.theta, 1e-12);
        EXPECT_NEAR(conic->hmajor, c.hmajor, 1e-12);
        EXPECT_NEAR(conic->hminor, c.hminor, 1e-12);
        EXPECT_NEAR(conic->start_angle, c.start, 1e-12);
        EXPECT_NEAR(conic->end_angle, c.end, 1e-12);
        EXPECT_TRUE(identity(conic));
        // One cell fewer than the layout needs is refused.
        Made short_one;
        EXPECT_EQ(c.convert(cells.data(), cells.size() - 1, &short_one.object), -1);
        EXPECT_EQ(short_one.object, nullptr);
    }
    TestCells bad{1, 2, NAN, 0, 1};
    Made nan_circle;
    EXPECT_EQ(dr_cat_dcircle(bad.data(), bad.size(), &nan_circle.object), -1);
}

// A draw curve of four straight segments round the unit square: (0, 0) to
// (1, 0), (1, 1), (0, 1) and back to (0, 0).
TestCells four_segments(int first, int last, double t0, double t1) {
    const double x[4][2] = {{0, 1}, {1, 0}, {1, -1}, {0, 0}};
    const double y[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, -1}};
    TestCells c;
    c.add_words(first, last);
    c.add(t0).add(t1);
    c.add_words(4);
    for (int s = 0; s < 4; ++s) {
        c.add_words(5, 2);
        c.add({x[s][0], x[s][1], y[s][0], y[s][1]});
    }
    return c;
}

void expect_point(const std::array<double, 3>& p, double x, double y) {
    EXPECT_NEAR(p[0], x, 1e-9);
    EXPECT_NEAR(p[1], y, 1e-9);
    EXPECT_EQ(p[2], 0);
}

TEST_F(ElementTest, DrawCurveWholeAndLimited) {
    TestCells whole = four_segments(1, 4, 0, 1);
    Made w;
    ASSERT_EQ(dr_cat_dcrv(whole.data(), whole.size(), &w.object), 0);
    const auto* c = static_cast<gco_pcurve*>(w.object);
    EXPECT_EQ(c->trim_flag, 0);
    EXPECT_EQ(c->npoints, 5);
    expect_point(at(c, c->knots[1]), 1, 0);
    // From 0.5 in segment 2 to 0.25 in segment 3.
    TestCells part = four_segments(2, 3, 0.5, 0.25);
    Made p;
    ASSERT_EQ(dr_cat_dcrv(part.data(), part.size(), &p.object), 0);
    c = static_cast<gco_pcurve*>(p.object);
    EXPECT_EQ(c->trim_flag, 1);
    expect_point(at(c, c->extents[0]), 1, 0.5);
    expect_point(at(c, c->extents[1]), 0.75, 1);
    // An end parameter of 0.0005 in segment 4 ends at the end of segment 3.
    TestCells near_end = four_segments(1, 4, 0.5, 0.0005);
    Made n;
    ASSERT_EQ(dr_cat_dcrv(near_end.data(), near_end.size(), &n.object), 0);
    c = static_cast<gco_pcurve*>(n.object);
    expect_point(at(c, c->extents[0]), 0.5, 0);
    expect_point(at(c, c->extents[1]), 0, 1);
}

TEST_F(ElementTest, ClosedDrawCurveRunsPastItsLastSegment) {
    // F = 3, L = 5 of S = 4: from 0.5 in segment 3 through segment 4 into
    // segment 1 again, up to 0.5 there.
    TestCells closed = four_segments(3, 5, 0.5, 0.5);
    Made m;
    ASSERT_EQ(dr_cat_dcrv(closed.data(), closed.size(), &m.object), 0);
    const auto* c = static_cast<gco_pcurve*>(m.object);
    expect_point(at(c, c->extents[0]), 0.5, 1);
    expect_point(at(c, c->extents[1]), 0.5, 0);
    expect_point(at(c, 0.5 * (c->extents[0] + c->extents[1])), 0, 0.5);
}

TEST_F(ElementTest, DamagedDrawCurvesAreRefused) {
    // A segment count beyond the cells, a last segment past twice the count,
    // a coefficient count that overruns the array.
    TestCells many = four_segments(1, 4, 0, 1);
    many.set_word(12, 40);
    TestCells past = four_segments(1, 9, 0, 1);
    TestCells overrun = four_segments(1, 4, 0, 1);
    overrun.set_word(4 * 4 + 1, 30);
    for (TestCells* cells : {&many, &past, &overrun}) {
        Made m;
        EXPECT_EQ(dr_cat_dcrv(cells->data(), cells->size(), &m.object), -1);
        EXPECT_EQ(m.object, nullptr);
    }
}

}  // namespace
