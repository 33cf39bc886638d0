// Pcurves recognised as straight lines and circular arcs: exact rational arcs
// and circles become conics with the right centre, radius and sweep, close
// approximations pass or fail by the tolerance, and curves that are neither
// (bent lines, curves leaving the circle's plane, open arcs whose ends lie
// close together) are kept.
#include "geometry/curve_simplification.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/conic_eval.h"

namespace {

// Rational quadratic NURBS of a circular arc of radius r about the origin,
// from angle a over sweep s in nspans equal spans; plane(angle, radius)
// gives the point, so the circle may lie in any plane through the origin.
// Control points hold unweighted coordinates and the weight.
template <typename Plane>
gco_pcurve* simplify_arc_nurbs(double r, double a, double s, int nspans, Plane plane, double z_shift = 0.0) {
    std::vector<double> pts;
    std::vector<double> knots = {0.0, 0.0};
    const double h = s / (2.0 * nspans);
    auto push = [&](double ang, double rad, double w) {
        double p[3];
        plane(ang, rad, p);
        pts.insert(pts.end(), {p[0], p[1], p[2] + z_shift, w});
    };
    push(a, r, 1.0);
    for (int i = 0; i < nspans; ++i) {
        const double mid = a + (2 * i + 1) * h;
        push(mid, r / std::cos(h), std::cos(h));
        push(a + (2 * i + 2) * h, r, 1.0);
        knots.push_back(i + 1.0);
        knots.push_back(i + 1.0);
    }
    const int npoints = 2 * nspans + 1;
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, 2, npoints, pts.data(), knots.data(), origin, 0, nullptr, 0, 1, 0, 0, 0);
}

void simplify_xy(double ang, double rad, double p[3]) {
    p[0] = rad * std::cos(ang);
    p[1] = rad * std::sin(ang);
    p[2] = 0.0;
}

void simplify_xz(double ang, double rad, double p[3]) {
    p[0] = rad * std::cos(ang);
    p[1] = 0.0;
    p[2] = rad * std::sin(ang);
}

double simplify_sweep(const gco_conic* arc) { return arc->end_angle - arc->start_angle; }

TEST(PcurveToArc, ExactArcsAndCirclesBecomeConicsOfTheirRadiusAndSweep) {
    struct Case {
        double radius, sweep;
        int spans;
        double z_shift;
    };
    const Case cases[] = {{10.0, M_PI / 2, 1, 0.0}, {2.5, 5 * M_PI / 6, 2, 4.0}, {7.0, 2 * M_PI, 4, -1.0}};
    for (const Case& c : cases) {
        gco_pcurve* curve = simplify_arc_nurbs(c.radius, 0.3, c.sweep, c.spans, simplify_xy, c.z_shift);
        ASSERT_NE(curve, nullptr);
        gco_conic* arc = nullptr;
        ASSERT_EQ(pcurve_to_arc(curve, 1e-6, &arc), 0) << "sweep " << c.sweep;
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(arc->type, 'a');
        EXPECT_NEAR(arc->hmajor, c.radius, 1e-9);
        EXPECT_NEAR(simplify_sweep(arc), c.sweep, 1e-9);
        // The conic starts where the curve starts and its middle is the curve's.
        double ends[6], mid[3];
        const double fr[2] = {0.0, 0.5};
        ASSERT_EQ(eval_conic(arc, 2, fr, 1, ends), 0);
        double p[3];
        simplify_xy(0.3, c.radius, p);
        EXPECT_NEAR(ends[0], p[0], 1e-9);
        EXPECT_NEAR(ends[1], p[1], 1e-9);
        EXPECT_NEAR(ends[2], c.z_shift, 1e-9);
        simplify_xy(0.3 + c.sweep / 2, c.radius, mid);
        EXPECT_NEAR(ends[3], mid[0], 1e-9);
        EXPECT_NEAR(ends[4], mid[1], 1e-9);
        free_conic(&arc);
        free_pcurve(&curve);
    }
}

TEST(PcurveToArc, ApproximateArcPassesOrFailsByTolerance) {
    // A cubic Bezier quarter circle of radius 10 strays about 0.0027 from it.
    const double k = 0.5523 * 10.0;
    const double pts[16] = {10, 0, 0, 1, 10, k, 0, 1, k, 10, 0, 1, 0, 10, 0, 1};
    gco_pcurve* curve = create_pcurve(701, 3, 4, pts);
    ASSERT_NE(curve, nullptr);
    gco_conic* arc = nullptr;
    ASSERT_EQ(pcurve_to_arc(curve, 0.01, &arc), 0);
    EXPECT_NEAR(arc->hmajor, 10.0, 0.01);
    EXPECT_NEAR(simplify_sweep(arc), M_PI / 2, 1e-3);
    free_conic(&arc);
    EXPECT_EQ(pcurve_to_arc(curve, 0.001, &arc), -1);
    EXPECT_EQ(arc, nullptr);
    free_pcurve(&curve);
}

TEST(PcurveToArc, CurvesThatAreNoArcAreKept) {
    // Degree 1.
    const double line[8] = {0, 0, 0, 1, 5, 0, 0, 1};
    gco_pcurve* straight = create_pcurve(700, 1, 2, line);
    gco_conic* arc = nullptr;
    EXPECT_EQ(pcurve_to_arc(straight, 0.01, &arc), -1);
    free_pcurve(&straight);
    // A parabola-like quadratic through three points of a circle.
    const double bow[12] = {-5, 0, 0, 1, 0, 10, 0, 1, 5, 0, 0, 1};
    gco_pcurve* parabola = create_pcurve(701, 2, 3, bow);
    EXPECT_EQ(pcurve_to_arc(parabola, 0.01, &arc), -1);
    free_pcurve(&parabola);
    // A closed curve on the sphere of radius 4: its first half is a half
    // circle in the xz plane, its second half one in the xy plane. Every point
    // is at distance 4 from the centre of the circle through its points at 0,
    // 0.5 and 0.75, but half of it lies up to 4 off that circle's plane.
    std::vector<double> pts;
    auto push = [&](double x, double y, double z, double w) { pts.insert(pts.end(), {x, y, z, w}); };
    const double r = 4.0, w = std::sqrt(0.5);
    push(r, 0, 0, 1), push(r, 0, r, w), push(0, 0, r, 1), push(-r, 0, r, w), push(-r, 0, 0, 1);
    push(-r, -r, 0, w), push(0, -r, 0, 1), push(r, -r, 0, w), push(r, 0, 0, 1);
    const double knots[10] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    const double origin[3] = {0, 0, 0};
    gco_pcurve* folded = create_pcurve(702, 2, 9, pts.data(), knots, origin, 0, nullptr, 0, 1, 0, 0, 0);
    ASSERT_NE(folded, nullptr);
    EXPECT_EQ(pcurve_to_arc(folded, 0.01, &arc), -1);
    EXPECT_EQ(arc, nullptr);
    free_pcurve(&folded);
    // The same circle kept in the xy plane is one.
    gco_pcurve* circle = simplify_arc_nurbs(r, 0.0, 2 * M_PI, 4, simplify_xy);
    ASSERT_EQ(pcurve_to_arc(circle, 0.01, &arc), 0);
    EXPECT_NEAR(simplify_sweep(arc), 2 * M_PI, 1e-12);
    free_conic(&arc);
    free_pcurve(&circle);
    // Out of the xy plane too: a half circle in xz.
    gco_pcurve* upright = simplify_arc_nurbs(r, 0.0, M_PI, 2, simplify_xz);
    ASSERT_EQ(pcurve_to_arc(upright, 1e-9, &arc), 0);
    EXPECT_NEAR(simplify_sweep(arc), M_PI, 1e-9);
    free_conic(&arc);
    free_pcurve(&upright);
}

TEST(PcurveToArc, SmallNearlyClosedArcStaysOpen) {
    // Radius 0.05 over 350 degrees: its ends are 0.0087 apart, within the
    // tolerance 0.01, but a tenth of the radius decides for small circles.
    const double sweep = 350.0 * M_PI / 180.0;
    gco_pcurve* curve = simplify_arc_nurbs(0.05, 0.0, sweep, 4, simplify_xy);
    gco_conic* arc = nullptr;
    ASSERT_EQ(pcurve_to_arc(curve, 0.01, &arc), 0);
    EXPECT_NEAR(simplify_sweep(arc), sweep, 1e-9);
    free_conic(&arc);
    free_pcurve(&curve);
}

TEST(PcurveToString, StraightCurvesBecomeTwoPointStrings) {
    struct Case {
        std::vector<double> points;  // x, y, z, w per control point
        int degree;
        double tol;
        bool straight;
    };
    const Case cases[] = {
        {{0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 1, 3, 3, 3, 1}, 3, 1e-9, true},
        {{0, 0, 0, 1, 4, 0, 0, 1}, 1, 1e-9, true},
        {{0, 0, 0, 1, 1, 0.02, 0, 1, 2, 0, 0, 1}, 2, 0.01, false},
        {{0, 0, 0, 1, 1, 0.005, 0, 1, 2, 0, 0, 1}, 2, 0.01, true},
        // A control point beyond the end folds the curve back on itself.
        {{0, 0, 0, 1, 3, 0, 0, 1, 2, 0, 0, 1}, 2, 0.01, false},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.points.size() / 4);
        gco_pcurve* curve = create_pcurve(700, c.degree, n, c.points.data());
        ASSERT_NE(curve, nullptr);
        curve->origin[0] = 10.0;
        gco_string* line = nullptr;
        const int status = pcurve_to_string(curve, c.tol, &line);
        if (!c.straight) {
            EXPECT_EQ(status, -1);
            EXPECT_EQ(line, nullptr);
        } else {
            ASSERT_EQ(status, 0);
            ASSERT_EQ(line->num_sections, 1);
            ASSERT_EQ(line->sections[0].num_points, 2);
            const double* p = line->sections[0].points;
            EXPECT_NEAR(p[0], 10.0 + c.points[0], 1e-12);
            EXPECT_NEAR(p[3], 10.0 + c.points[4 * (n - 1)], 1e-12);
            EXPECT_NEAR(p[4], c.points[4 * (n - 1) + 1], 1e-12);
            free_string(&line);
        }
        free_pcurve(&curve);
    }
}

}  // namespace
