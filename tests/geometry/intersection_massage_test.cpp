// Massaging onto a surface intersection: points reach both surfaces (planes
// crossing, a plane cutting a cylinder, tangent surfaces), curves are moved
// onto one surface or onto an intersection within tolerance, refining their
// knots where the control points alone cannot follow, and failures leave the
// curve alone.
#include "geometry/intersection_massage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "geometry/curve_test_support.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/solid_fix_debug.h"
#include "support/brep_test_solids.h"
#include "support/test_progress_file.h"

namespace {

// A block with the plane z = 1 (id 1), the plane x = 0 (id 2), the cylinder of
// radius 2 about the z axis (id 3) and the unit sphere about (0, 0, 2),
// tangent to the plane z = 1 (id 4), and the plane z = 3 (id 5).
struct Surfaces {
    gco_block block;
    Surfaces() {
        block = make_test_block(8);
        const double o1[3] = {0, 0, 1}, o2[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
        const double c[3] = {0, 0, 0}, s[3] = {0, 0, 2};
        add(GCO_POINT, nullptr);
        add(GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 1.0, o1, x, y));
        add(GCO_PLANE, create_plane(2500, 1.0, 0.0, 0.0, 0.0, o2, y, z));
        add(GCO_CYLINDER, create_cylinder(3000, 2.0, c, x, z));
        add(GCO_SPHERE, create_sphere(3202, 1.0, s));
        const double o3[3] = {0, 0, 3};
        add(GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 3.0, o3, x, y));
    }
    ~Surfaces() { free_gco_block(&block); }
    void add(int type, void* object) { append_test_entity(&block, type, object, 'n'); }
    gco_data* slots() { return block.gco_data; }
};

constexpr int32_t kPlaneZ = 1, kPlaneX = 2, kCylinder = 3, kSphere = 4, kPlaneZ3 = 5;

TEST(PointToIntersection, CrossingPlanesMeetOnTheirLine) {
    Surfaces s;
    double P[3] = {0.7, 2.0, 1.6}, na[3], nb[3], uva[2] = {0, 0}, uvb[2] = {0, 0};
    ASSERT_EQ(edge_point_to_intersection(s.slots(), kPlaneZ, kPlaneX, 1e-6, P, na, nb, uva, uvb, 0), 0);
    EXPECT_NEAR(P[0], 0.0, 1e-6);
    EXPECT_NEAR(P[1], 2.0, 1e-6);
    EXPECT_NEAR(P[2], 1.0, 1e-6);
    EXPECT_NEAR(std::fabs(na[2]), 1.0, 1e-12);
    EXPECT_NEAR(std::fabs(nb[0]), 1.0, 1e-12);
    // A point already on both stays where it is.
    double on[3] = {0.0, -4.0, 1.0};
    ASSERT_EQ(edge_point_to_intersection(s.slots(), kPlaneZ, kPlaneX, 1e-6, on, na, nb, uva, uvb, 1), 0);
    EXPECT_NEAR(on[0], 0.0, 1e-12);
    EXPECT_NEAR(on[1], -4.0, 1e-12);
    EXPECT_NEAR(on[2], 1.0, 1e-12);
}

TEST(PointToIntersection, PlaneCutsCylinderInCircle) {
    Surfaces s;
    struct Case {
        double P[3];
    };
    const Case cases[] = {{{3.0, 0.5, 1.7}}, {{-1.0, -1.5, 0.2}}, {{0.1, 2.6, 1.0}}, {{2.0, 0.0, 1.0}}};
    for (const Case& c : cases) {
        double P[3] = {c.P[0], c.P[1], c.P[2]}, na[3], nb[3], uva[2] = {0, 0}, uvb[2] = {0, 0};
        ASSERT_EQ(edge_point_to_intersection(s.slots(), kCylinder, kPlaneZ, 1e-6, P, na, nb, uva, uvb, 0), 0)
            << c.P[0] << " " << c.P[1];
        EXPECT_NEAR(std::hypot(P[0], P[1]), 2.0, 1e-6);
        EXPECT_NEAR(P[2], 1.0, 1e-6);
        // It stays on the side of the axis where it started.
        EXPECT_GT(P[0] * c.P[0] + P[1] * c.P[1], 0.0);
    }
}

TEST(PointToIntersection, TangentSurfacesGiveTheMidpoint) {
    Surfaces s;
    double P[3] = {1e-4, 0.0, 1.0}, na[3], nb[3], uva[2] = {0, 0}, uvb[2] = {0, 0};
    ASSERT_EQ(edge_point_to_intersection(s.slots(), kPlaneZ, kSphere, 1e-3, P, na, nb, uva, uvb, 0), 0);
    EXPECT_NEAR(P[2], 1.0, 1e-6);
    EXPECT_NEAR(P[0], 1e-4, 1e-6);
}

TEST(PointToIntersection, ParallelSurfacesApartFail) {
    Surfaces s;
    // Two parallel planes 2 apart never meet.
    double P[3] = {0.5, 0.5, 2.0}, na[3], nb[3], uva[2] = {0, 0}, uvb[2] = {0, 0};
    EXPECT_EQ(edge_point_to_intersection(s.slots(), kPlaneZ, kPlaneZ3, 1e-3, P, na, nb, uva, uvb, 0), -1);
    // A surface id that names nothing fails at once.
    double Q[3] = {1, 1, 1};
    EXPECT_EQ(edge_point_to_intersection(s.slots(), kPlaneZ, 0, 1e-3, Q, na, nb, uva, uvb, 0), -1);
}

TEST(PointToIntersection, MidpointOnlyWhenFeetAreClose) {
    Surfaces s;
    double P[3];
    const double on_z[2] = {0.0, 0.0};     // plane z = 1 at its origin: (0, 0, 1)
    const double on_x[2] = {0.0, 1.0};     // plane x = 0 at (0, 0, 1)
    ASSERT_EQ(intersection_midpoint(s.slots(), kPlaneZ, kPlaneX, on_z, on_x, 1e-9, P), 0);
    EXPECT_NEAR(P[2], 1.0, 1e-12);
    const double far_x[2] = {0.0, 3.0};
    EXPECT_EQ(intersection_midpoint(s.slots(), kPlaneZ, kPlaneX, on_z, far_x, 1.0, P), -1);
}

// Largest distance of the pcurve's points (at many parameters) from the
// circle x^2 + y^2 = 4, z = 1.
double circle_gap(const gco_pcurve* c) {
    double worst = 0;
    for (int i = 0; i <= 200; ++i) {
        const double t = i / 200.0;
        double q[3];
        EXPECT_EQ(eval_pcurve(c, 1, &t, 1, q), 0);
        worst = std::max(worst, std::hypot(std::hypot(q[0], q[1]) - 2.0, q[2] - 1.0));
    }
    return worst;
}

// A cubic with four control points from (2, 0) to (0, 2) near the quarter
// circle, off the plane by up to 0.3.
std::vector<double> quarter_points() { return {2.1, 0.0, 1.2, 2.3, 1.3, 0.8, 1.1, 2.4, 1.3, 0.0, 1.9, 0.9}; }

TEST(CurveToIntersection, QuarterCircleReachesTheIntersection) {
    Surfaces s;
    std::vector<double> pts = quarter_points(), knots = {0, 0, 0, 1, 1, 1};
    gco_pcurve* pc = curve_test::nurbs(3, curve_test::unit_weights(pts), knots);
    const double tol = 1e-3;
    ASSERT_GT(circle_gap(pc), 0.1);
    const int result = massage_point_to_intersection(s.slots(), kCylinder, kPlaneZ, pc, tol, 4, 3, knots.data(),
                                                     pts.data(), nullptr, 0, 0);
    EXPECT_EQ(result, 0);
    // A cubic cannot follow a quarter circle within 1e-3 with four points: the
    // curve gained knots.
    EXPECT_GT(pc->npoints, 4);
    EXPECT_LT(circle_gap(pc), 5 * tol);
    // The end points are pinned onto the intersection.
    double ends[6];
    ASSERT_EQ(pcurve_end_points(pc, ends), 0);
    EXPECT_NEAR(std::hypot(ends[0], ends[1]), 2.0, tol);
    EXPECT_NEAR(ends[2], 1.0, tol);
    EXPECT_EQ(pc->samples, nullptr);
    free_pcurve(&pc);
}

TEST(CurveToIntersection, OneSurfaceOnlyMovesOntoIt) {
    Surfaces s;
    // A straight cubic across the plane z = 1, bent off it.
    std::vector<double> pts = {0, 0, 1.2, 1, 0.5, 0.7, 2, 0.5, 1.4, 3, 0, 1.1}, knots = {0, 0, 0, 1, 1, 1};
    gco_pcurve* pc = curve_test::nurbs(3, curve_test::unit_weights(pts), knots);
    ASSERT_EQ(massage_point_to_intersection(s.slots(), kPlaneZ, -1, pc, 1e-4, 4, 3, knots.data(), pts.data(),
                                            nullptr, 0, 0),
              0);
    for (int i = 0; i <= 20; ++i) {
        const double t = i / 20.0;
        double q[3];
        ASSERT_EQ(eval_pcurve(pc, 1, &t, 1, q), 0);
        EXPECT_NEAR(q[2], 1.0, 1e-4);
    }
    // The x and y of the control points are kept (the plane's feet).
    EXPECT_NEAR(pc->points[4 * 1 + 0], 1.0, 1e-9);
    EXPECT_NEAR(pc->points[4 * 2 + 1], 0.5, 1e-9);
    free_pcurve(&pc);
}

TEST(CurveToIntersection, TargetFailureLeavesCurveAndReportsUnderDebug) {
    Surfaces s;
    std::vector<double> pts = quarter_points(), knots = {0, 0, 0, 1, 1, 1};
    gco_pcurve* pc = curve_test::nurbs(3, curve_test::unit_weights(pts), knots);
    const std::vector<double> before(pc->points, pc->points + 16);
    const int32_t saved_debug = run_options.debug;
    const int saved_switch = fix_solid_debug;
    run_options.debug = 1;
    fix_solid_debug = 1;
    TestProgressFile progress;
    ASSERT_TRUE(progress.open("massage_"));
    // Surface 0 is no surface: no target can be found.
    EXPECT_EQ(massage_point_to_intersection(s.slots(), 0, kPlaneZ, pc, 1e-3, 4, 3, knots.data(), pts.data(),
                                            nullptr, 0, 0),
              -1);
    EXPECT_EQ(massage_point_to_intersection(s.slots(), 0, -1, pc, 1e-3, 4, 3, knots.data(), pts.data(), nullptr,
                                            0, 0),
              -1);
    progress.close();
    const std::string log = progress.written();
    EXPECT_NE(log.find("Massage point pt to intersection Error\n"), std::string::npos);
    EXPECT_NE(log.find("Massage point pt to surf Error\n"), std::string::npos);
    EXPECT_EQ(std::vector<double>(pc->points, pc->points + 16), before);
    run_options.debug = saved_debug;
    fix_solid_debug = saved_switch;
    free_pcurve(&pc);
}

}  // namespace

// The massage's work is bounded: the quarter circle that needs new knots
// (and so more levels) runs out of a small bound and leaves the pcurve as it
// was; the units it takes with the whole bound are far fewer than the bound.
TEST(CurveToIntersection, WorkBoundEndsTheMassageWithThePcurveUnchanged) {
    Surfaces s;
    const double tol = 1e-3;
    for (const int64_t bound : {int64_t{0}, int64_t{10}, int64_t{200}}) {
        std::vector<double> pts = quarter_points(), knots = {0, 0, 0, 1, 1, 1};
        gco_pcurve* pc = curve_test::nurbs(3, curve_test::unit_weights(pts), knots);
        const std::vector<double> before(pc->points, pc->points + 16);
        int64_t work = bound;
        EXPECT_EQ(massage_point_to_intersection(s.slots(), kCylinder, kPlaneZ, pc, tol, 4, 3, knots.data(),
                                                pts.data(), nullptr, 0, 0, &work),
                  -1)
            << bound;
        EXPECT_EQ(work, 0) << bound;
        EXPECT_EQ(pc->npoints, 4) << bound;
        EXPECT_EQ(std::vector<double>(pc->points, pc->points + 16), before) << bound;
        free_pcurve(&pc);
    }
    std::vector<double> pts = quarter_points(), knots = {0, 0, 0, 1, 1, 1};
    gco_pcurve* pc = curve_test::nurbs(3, curve_test::unit_weights(pts), knots);
    int64_t work = kIntersectionMassageWorkBound;
    EXPECT_EQ(massage_point_to_intersection(s.slots(), kCylinder, kPlaneZ, pc, tol, 4, 3, knots.data(), pts.data(),
                                            nullptr, 0, 0, &work),
              0);
    EXPECT_GT(work, kIntersectionMassageWorkBound / 2);
    EXPECT_EQ(massage_point_to_intersection(s.slots(), kCylinder, kPlaneZ, pc, tol, 4, 3, knots.data(), pts.data(),
                                            nullptr, 0, 0, nullptr),
              -1);
    free_pcurve(&pc);
}

// A curve of more control points than a massaged curve may have is refused
// before anything moves.
TEST(CurveToIntersection, TooManyControlPointsAreRefused) {
    Surfaces s;
    const int32_t n = 4097;
    std::vector<double> pts(3 * static_cast<size_t>(n)), knots(static_cast<size_t>(n + 2));
    for (int32_t i = 0; i < n; ++i) {
        pts[3 * i] = i;
        pts[3 * i + 2] = 1.5;
    }
    for (size_t i = 0; i < knots.size(); ++i)
        knots[i] = std::min(1.0, std::max(0.0, (static_cast<double>(i) - 2.0) / (n - 3)));
    const std::vector<double> before = pts;
    EXPECT_EQ(massage_point_to_intersection(s.slots(), kPlaneZ, -1, nullptr, 1e-3, n, 3, knots.data(), pts.data(),
                                            nullptr, 0, 0),
              -1);
    EXPECT_EQ(pts, before);
}
