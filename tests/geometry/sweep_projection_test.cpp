// Projections along a sweep onto a plane, the (u, v) curves of planar and
// swept curves in a plane, the straightening of a psurface's boundary pole
// rows, the off-plane test of face edge curves and the rebase of a pcurve's
// origin. Mapped curves are checked against the 3D curve evaluated and then
// projected, so that the mapping is measured by other means than its own.
#include "geometry/sweep_projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "geometry/curve_moves.h"
#include "geometry/curve_test_support.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_sample_table.h"
#include "geometry/uv_boundary_curves.h"

namespace {

const double kSweepZero[3] = {0, 0, 0};
const double kSweepX[3] = {1, 0, 0};
const double kSweepY[3] = {0, 1, 0};

// A pcurve freed at the end of the test.
struct SweepOwnedCurve {
    gco_pcurve* curve = nullptr;
    ~SweepOwnedCurve() {
        if (curve) free_pcurve(&curve);
    }
};

// The quadratic of the worked example: poles (0, 0, 3), (1, 2, 3) of weight
// 0.5 and (2, 0, 3), origin (10, 0, 0); trimmed when extents are given.
gco_pcurve* sweep_example_arc(const double* extents = nullptr) {
    const double origin[3] = {10, 0, 0};
    return curve_test::nurbs(2, {0, 0, 3, 1, 1, 2, 3, 0.5, 2, 0, 3, 1}, {0, 0, 1, 1}, 1, extents, origin);
}

TEST(MapSweepPcurveToPlaneUv, WorkedExampleKeepsWeightsAndFields) {
    SweepOwnedCurve source{sweep_example_arc()}, uv;
    const double s[3] = {0, 0.6, 0.8};
    ASSERT_EQ(map_sweep_pcurve_to_plane_uv(source.curve, s, kSweepZero, kSweepX, kSweepY, &uv.curve), 0);
    ASSERT_NE(uv.curve, nullptr);
    const double expected[12] = {10, -2.25, 0, 1, 11, -0.25, 0, 0.5, 12, -2.25, 0, 1};
    ASSERT_EQ(uv.curve->npoints, 3);
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(uv.curve->points[k], expected[k], 1e-12) << k;
    EXPECT_EQ(uv.curve->degree, 2);
    EXPECT_EQ(curve_test::knots_of(uv.curve), std::vector<double>({0, 0, 1, 1}));
    EXPECT_EQ(uv.curve->rational, 1);
    EXPECT_EQ(uv.curve->trim_flag, 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(uv.curve->origin[k], 0.0);
    // The source is read only.
    EXPECT_EQ(source.curve->points[2], 3.0);
    EXPECT_EQ(source.curve->origin[0], 10.0);
}

TEST(MapSweepPcurveToPlaneUv, CurvePointsAreTheSweptPointsOfTheSource) {
    // An oblique sweep onto a tilted plane, a trimmed source: every point of
    // the (u, v) curve is the source's point moved along s into the plane.
    const double extents[2] = {0.2, 0.8};
    SweepOwnedCurve source{sweep_example_arc(extents)}, uv;
    const double s[3] = {0.3, -0.2, 1.0};
    const double o[3] = {1, 2, -1};
    const double c = std::cos(0.4), sn = std::sin(0.4);
    const double u[3] = {c, 0, sn}, v[3] = {0, 1, 0};
    const double n[3] = {-sn, 0, c};  // u x v
    ASSERT_EQ(map_sweep_pcurve_to_plane_uv(source.curve, s, o, u, v, &uv.curve), 0);
    EXPECT_EQ(uv.curve->trim_flag, 1);
    EXPECT_EQ(uv.curve->extents[0], 0.2);
    EXPECT_EQ(uv.curve->extents[1], 0.8);
    for (double t : {0.2, 0.35, 0.5, 0.71, 0.8}) {
        double p[3], q[3];
        ASSERT_EQ(eval_pcurve(source.curve, 1, &t, 0, p), 0);
        ASSERT_EQ(eval_pcurve(uv.curve, 1, &t, 0, q), 0);
        // The foot along s of p in the plane, in the plane's coordinates.
        const double sn_dot = s[0] * n[0] + s[1] * n[1] + s[2] * n[2];
        const double h = ((p[0] - o[0]) * n[0] + (p[1] - o[1]) * n[1] + (p[2] - o[2]) * n[2]) / sn_dot;
        double foot[3];
        for (int k = 0; k < 3; ++k) foot[k] = p[k] - h * s[k] - o[k];
        EXPECT_NEAR(q[0], foot[0] * u[0] + foot[1] * u[1] + foot[2] * u[2], 1e-12) << t;
        EXPECT_NEAR(q[1], foot[0] * v[0] + foot[1] * v[1] + foot[2] * v[2], 1e-12) << t;
        EXPECT_EQ(q[2], 0.0);
    }
}

struct SweepFailureCase {
    const char* name;
    double s[3];
    double u[3];
    double v[3];
    const char* message;
};

TEST(MapSweepPcurveToPlaneUv, UnusablePlaneOrSweepFails) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const SweepFailureCase cases[] = {
        {"parallel", {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, "Error in linear sweep - sweep vector is parallel to plane\n"},
        {"nearly parallel",
         {1, 0, 0.0009},
         {1, 0, 0},
         {0, 1, 0},
         "Error in linear sweep - sweep vector is parallel to plane\n"},
        {"U = V", {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, "Error in linear sweep - plane is not defined\n"},
        {"zero axis", {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, "Error in linear sweep - plane is not defined\n"},
        {"not finite", {0, nan, 1}, {1, 0, 0}, {0, 1, 0}, "Error in linear sweep - projection data is not finite\n"},
    };
    for (const SweepFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        SweepOwnedCurve source{sweep_example_arc()};
        gco_pcurve* out = nullptr;
        ProgressCapture capture;
        EXPECT_EQ(map_sweep_pcurve_to_plane_uv(source.curve, c.s, kSweepZero, c.u, c.v, &out), -1);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(capture.text(), c.message);
    }
}

TEST(ProjectPointsAlongSweep, MovesPointsAlongTheSweepOntoThePlane) {
    // The plane z = 5 written with axes (0, 2, 0) and (3, 0, 0): its normal
    // points down, which changes nothing.
    const double o[3] = {7, 7, 5}, u[3] = {0, 2, 0}, v[3] = {3, 0, 0};
    const double s[3] = {1, 2, -2};
    double points[6] = {0, 0, 0, 1, -1, 9};
    const double original[6] = {0, 0, 0, 1, -1, 9};
    ASSERT_EQ(project_points_along_sweep(points, 2, s, o, u, v), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(points[3 * i + 2], 5.0, 1e-12);
        // Moved along s: the move is a multiple of s.
        const double f = (points[3 * i + 2] - original[3 * i + 2]) / s[2];
        EXPECT_NEAR(points[3 * i] - original[3 * i], f * s[0], 1e-12);
        EXPECT_NEAR(points[3 * i + 1] - original[3 * i + 1], f * s[1], 1e-12);
    }
    // Failures leave the points as they were.
    double kept[3] = {1, 2, 3};
    ProgressCapture capture;
    const double flat[3] = {1, 1, 0};
    EXPECT_EQ(project_points_along_sweep(kept, 1, flat, o, u, v), -1);
    EXPECT_EQ(kept[0], 1.0);
    EXPECT_EQ(kept[1], 2.0);
    EXPECT_EQ(kept[2], 3.0);
    EXPECT_EQ(capture.text(), "Error in linear sweep - sweep vector is parallel to plane\n");
}

// ---- Plane (u, v) curves of planar curves ----------------------------------------

TEST(MapStringToPlaneUv, FirstSectionOnlyWithLocationKnots) {
    // First section of three locations in the plane z = 2 (origin (1, 1, 2),
    // axes y and -x); a second section that must not be read.
    const double first[9] = {1, 1, 2, 1, 4, 2, -2, 4, 2};
    const double second[6] = {50, 50, 50, 60, 60, 60};
    gco_string* string = create_string(301, 3, first, 301, 2, second, 304);
    ASSERT_NE(string, nullptr);
    const double o[3] = {1, 1, 2}, u[3] = {0, 1, 0}, v[3] = {-1, 0, 0};
    SweepOwnedCurve uv;
    ASSERT_EQ(map_string_to_plane_uv(string, o, u, v, &uv.curve), 0);
    free_string(&string);
    ASSERT_EQ(uv.curve->npoints, 3);
    const double expected[12] = {0, 0, 0, 1, 3, 0, 0, 1, 3, 3, 0, 1};
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(uv.curve->points[k], expected[k], 1e-12) << k;
    EXPECT_EQ(uv.curve->degree, 1);
    EXPECT_EQ(curve_test::knots_of(uv.curve), std::vector<double>({0, 1, 2}));
    EXPECT_EQ(uv.curve->extents[0], 0.0);
    EXPECT_EQ(uv.curve->extents[1], 2.0);
    EXPECT_EQ(uv.curve->trim_flag, 0);
    EXPECT_EQ(uv.curve->rational, 0);
    EXPECT_EQ(uv.curve->uniform, 0);
    EXPECT_EQ(uv.curve->closed, 0);
    EXPECT_EQ(uv.curve->iges_type, 1);
    EXPECT_EQ(uv.curve->planar, 1);
}

TEST(MapStringToPlaneUv, TwoSegmentStringGivesItsFirstSegment) {
    const double first[6] = {0, 0, 0, 2, 1, 0};
    const double second[6] = {2, 1, 0, 5, 5, 0};
    gco_string* string = create_string(301, 2, first, 301, 2, second, 304);
    SweepOwnedCurve uv;
    ASSERT_EQ(map_string_to_plane_uv(string, kSweepZero, kSweepX, kSweepY, &uv.curve), 0);
    free_string(&string);
    ASSERT_EQ(uv.curve->npoints, 2);
    EXPECT_EQ(uv.curve->points[4], 2.0);
    EXPECT_EQ(uv.curve->points[5], 1.0);
}

TEST(MapStringToPlaneUv, StringWithoutASegmentIsRefused) {
    const double one[3] = {1, 2, 3};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double bad[6] = {0, 0, 0, nan, 1, 0};
    gco_string* strings[3] = {create_string(0), create_string(301, 1, one, 304), create_string(301, 2, bad, 304)};
    for (gco_string*& string : strings) {
        gco_pcurve* out = nullptr;
        EXPECT_EQ(map_string_to_plane_uv(string, kSweepZero, kSweepX, kSweepY, &out), -1);
        EXPECT_EQ(out, nullptr);
        free_string(&string);
    }
}

TEST(MapPcurveToPlaneUv, TrimKeptAndOriginAdded) {
    const double extents[2] = {0.2, 0.8};
    const double origin[3] = {10, 20, 0};
    SweepOwnedCurve source{
        curve_test::nurbs(2, {0, 0, 0, 1, 1, 2, 0, 0.5, 3, 0, 0, 1}, {0, 0, 1, 1}, 1, extents, origin)};
    source.curve->closed = 1;
    source.curve->iges_type = 126;
    source.curve->planar = 1;
    SweepOwnedCurve uv;
    ASSERT_EQ(map_pcurve_to_plane_uv(source.curve, kSweepZero, kSweepX, kSweepY, &uv.curve), 0);
    const double expected[12] = {10, 20, 0, 1, 11, 22, 0, 0.5, 13, 20, 0, 1};
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(uv.curve->points[k], expected[k], 1e-12) << k;
    EXPECT_EQ(uv.curve->trim_flag, 1);
    EXPECT_EQ(uv.curve->extents[0], 0.2);
    EXPECT_EQ(uv.curve->extents[1], 0.8);
    EXPECT_EQ(uv.curve->rational, 1);
    EXPECT_EQ(uv.curve->closed, 1);
    EXPECT_EQ(uv.curve->iges_type, 126);
    EXPECT_EQ(uv.curve->planar, 1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(uv.curve->origin[k], 0.0);
    // The same curve: points agree across the kept range.
    for (double t : {0.2, 0.5, 0.8}) {
        double p[3], q[3];
        ASSERT_EQ(eval_pcurve(source.curve, 1, &t, 0, p), 0);
        ASSERT_EQ(eval_pcurve(uv.curve, 1, &t, 0, q), 0);
        EXPECT_NEAR(p[0], q[0], 1e-12);
        EXPECT_NEAR(p[1], q[1], 1e-12);
    }
}

TEST(MapPcurveToPlaneUv, CurveWithoutPolesIsRefused) {
    gco_pcurve* empty = create_pcurve(0);
    gco_pcurve* out = nullptr;
    EXPECT_EQ(map_pcurve_to_plane_uv(empty, kSweepZero, kSweepX, kSweepY, &out), -1);
    EXPECT_EQ(out, nullptr);
    free_pcurve(&empty);
}

// ---- Boundary straightening ----------------------------------------------------

// A B-spline psurface of ncols x nrows poles (x, y, z triples, row after row,
// weight 1), freed at the end.
struct SweepGridSurface {
    gco_psurface* surface = nullptr;
    SweepGridSurface(int ncols, int nrows, const std::vector<double>& xyz) {
        std::vector<double> points;
        for (size_t i = 0; i + 2 < xyz.size(); i += 3) points.insert(points.end(), {xyz[i], xyz[i + 1], xyz[i + 2], 1});
        surface = create_psurface(800, 1, 1, ncols, nrows, points.data(), 0.0);
    }
    ~SweepGridSurface() {
        if (surface) free_psurface(&surface);
    }
    const double* pole(int row, int col) const { return surface->rows[row] + 4 * col; }
};

void expect_sweep_pole(const double* pole, double x, double y, double z) {
    EXPECT_NEAR(pole[0], x, 1e-12);
    EXPECT_NEAR(pole[1], y, 1e-12);
    EXPECT_NEAR(pole[2], z, 1e-12);
}

TEST(StraightenPsurfaceBoundaries, NearlyStraightRowBecomesStraight) {
    SweepGridSurface grid(3, 3, {0, 0, 0, 1, 0.004, 0,   2, 0, 0,  //
                                 0, 1, 1, 1, 1.7,   1.3, 2, 1, 1,  //
                                 0, 2, 2, 1, 2,     2,   2, 2, 2});
    ASSERT_NE(grid.surface, nullptr);
    EXPECT_EQ(straighten_psurface_boundaries(grid.surface, 0.01), 0);
    expect_sweep_pole(grid.pole(0, 1), 1, 0, 0);
    expect_sweep_pole(grid.pole(0, 0), 0, 0, 0);
    expect_sweep_pole(grid.pole(0, 2), 2, 0, 0);
    // The interior pole is not a boundary pole.
    expect_sweep_pole(grid.pole(1, 1), 1, 1.7, 1.3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(grid.pole(r, c)[3], 1.0);
}

TEST(StraightenPsurfaceBoundaries, ShortRowCollapsesToItsFirstPole) {
    SweepGridSurface grid(3, 3, {0, 0, 0, 0.001, 0,   0,   0, 0.002, 0,  //
                                 0, 1, 1, 1,     1.7, 1.3, 2, 1,     1,  //
                                 0, 2, 2, 1,     2,   2,   2, 2,     2});
    EXPECT_EQ(straighten_psurface_boundaries(grid.surface, 0.01), 0);
    for (int c = 0; c < 3; ++c) expect_sweep_pole(grid.pole(0, c), 0, 0, 0);
}

TEST(StraightenPsurfaceBoundaries, ClosedRowWhoseEndsMeetStays) {
    // The first row goes round a square and comes back to its start: its ends
    // meet, its poles do not, so it is neither a point nor a line.
    const std::vector<double> poles = {1, 0, 0, 1, 1, 0, -1, 1, 0, -1, -1, 0, 1, -1, 0, 1, 0.001, 0,  //
                                       1, 0, 5, 1, 1, 5, -1, 1, 5, -1, -1, 5, 1, -1, 5, 1, 0.001, 5};
    SweepGridSurface grid(6, 2, poles);
    EXPECT_EQ(straighten_psurface_boundaries(grid.surface, 0.01), 0);
    for (int c = 0; c < 6; ++c) expect_sweep_pole(grid.pole(0, c), poles[3 * c], poles[3 * c + 1], poles[3 * c + 2]);
}

TEST(StraightenPsurfaceBoundaries, NearlyPlanarRowIsPutIntoItsPlane) {
    // A zig-zag row in z = 0 but for two poles a few 1e-5 above it; the plane's
    // direction is cleaned, so the row lands exactly in z = 0.
    SweepGridSurface grid(4, 2, {0, 0, 0, 1, 1, 5e-5, 2, -1, 3e-5, 3, 0, 0,  //
                                 0, 0, 4, 1, 1, 4,    2, -1, 4,    3, 0, 4});
    EXPECT_EQ(straighten_psurface_boundaries(grid.surface, 0.01), 0);
    const double expected[4][2] = {{0, 0}, {1, 1}, {2, -1}, {3, 0}};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(grid.pole(0, c)[2], 0.0) << c;
        EXPECT_NEAR(grid.pole(0, c)[0], expected[c][0], 1e-4);
        EXPECT_NEAR(grid.pole(0, c)[1], expected[c][1], 1e-4);
    }
}

TEST(StraightenPsurfaceBoundaries, TwistedRowStays) {
    // Four poles far from one plane through their chord.
    const std::vector<double> poles = {0, 0, 0, 1, 1, 0, 2, 0, 1, 3, 0, 0,  //
                                       0, 0, 4, 1, 1, 4, 2, 0, 5, 3, 0, 4};
    SweepGridSurface grid(4, 2, poles);
    EXPECT_EQ(straighten_psurface_boundaries(grid.surface, 0.01), 0);
    for (int c = 0; c < 4; ++c) expect_sweep_pole(grid.pole(0, c), poles[3 * c], poles[3 * c + 1], poles[3 * c + 2]);
}

// ---- Off-plane test of edge curves ---------------------------------------------

TEST(IsEdgeCurveOffPlane, StringsAndPcurvesAgainstThePlane) {
    curve_test::TestBlock block(5);
    const double flat[9] = {0, 0, 1, 2, 0, 1, 2, 3, 1.005};
    const double lifted[9] = {0, 0, 1, 2, 0, 1, 2, 3, 1.5};
    block.put(1, GCO_STRING, create_string(301, 3, flat, 304));
    block.put(2, GCO_STRING, create_string(301, 3, lifted, 304));
    // Poles in z = 0, the origin lifts them into z = 1.
    const double up[3] = {5, 5, 1};
    block.put(3, GCO_PCURVE, curve_test::nurbs(1, {0, 0, 0, 1, 1, 1, 0, 1}, {0, 1}, 0, nullptr, up));
    block.put(4, GCO_PCURVE, curve_test::nurbs(1, {0, 0, 0, 1, 1, 1, 0, 1}, {0, 1}));
    const double p[3] = {9, 9, 1}, n[3] = {0, 0, 1};
    const int expected[5] = {0, 0, 1, 0, 1};
    for (int id = 1; id < 5; ++id) {
        int off = 7;
        EXPECT_EQ(is_edge_curve_off_plane(block.slots(), id, p, n, 0.01, &off), 0);
        EXPECT_EQ(off, expected[id]) << id;
    }
}

TEST(IsEdgeCurveOffPlane, OtherCurveTypeIsReportedAndNotOff) {
    curve_test::TestBlock block(2);
    block.put(1, GCO_CONIC, create_conic(-1));
    const double p[3] = {0, 0, 5}, n[3] = {0, 0, 1};
    int off = 7;
    ProgressCapture capture;
    EXPECT_EQ(is_edge_curve_off_plane(block.slots(), 1, p, n, 0.01, &off), 0);
    EXPECT_EQ(off, 0);
    EXPECT_EQ(capture.text(), "Unsupported face edge curve for project\n- type 2\n");
}

// ---- Rebase of a pcurve's origin --------------------------------------------------

TEST(RebasePcurveOrigin, OriginMovesOntoTheFirstPoleAndTheCurveStays) {
    const double origin[3] = {1, 2, 3};
    SweepOwnedCurve c{curve_test::nurbs(2, {4, 0, 0, 1, 5, 1, 0, 0.5, 6, 0, 2, 1}, {0, 0, 1, 1}, 1, nullptr, origin)};
    ASSERT_EQ(build_pcurve_sample_table(c.curve), 0);
    ASSERT_NE(c.curve->samples, nullptr);
    const double params[3] = {0.0, 0.4, 1.0};
    double before[9], after[9];
    ASSERT_EQ(eval_pcurve(c.curve, 3, params, 0, before), 0);
    rebase_pcurve_origin(c.curve);
    EXPECT_EQ(c.curve->origin[0], 5.0);
    EXPECT_EQ(c.curve->origin[1], 2.0);
    EXPECT_EQ(c.curve->origin[2], 3.0);
    expect_sweep_pole(c.curve->points, 0, 0, 0);
    expect_sweep_pole(c.curve->points + 4, 1, 1, 0);
    EXPECT_EQ(c.curve->points[7], 0.5);
    EXPECT_EQ(c.curve->samples, nullptr);
    ASSERT_EQ(eval_pcurve(c.curve, 3, params, 0, after), 0);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(after[k], before[k], 1e-12) << k;
    // A curve without poles is left alone.
    gco_pcurve* empty = create_pcurve(0);
    rebase_pcurve_origin(empty);
    EXPECT_EQ(empty->origin[0], 0.0);
    free_pcurve(&empty);
    rebase_pcurve_origin(nullptr);
}

}  // namespace
