// Face corners moved onto the C0 knot lines of their surface.
#include "repair/knot_line_corners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/brep_link_check.h"
#include "geometry/curve_dispatch.h"
#include "geometry/surface_eval.h"
#include "support/brep_test_solids.h"
#include "support/facet_test_faces.h"

namespace {

// The snap tolerance of the body builder (0.0025 mm, unit scale 1).
constexpr double kSnapTol = 0.0025;
// Model length of one unit of u and v on the test surfaces.
constexpr double kUvScale = 0.2;

// A bicubic psurface over [0, 2] x [0, 2]: x = 0.2 u, y = 0.2 v and, with a
// crease, z = 0.06 |u - 1|; the u knots have a C0 line at u = 1 when c0_line
// (a simple knot there otherwise), the v knots none.
gco_psurface* knot_line_surface(bool c0_line, double crease) {
    const int n = 7, p = 3;
    const double c0[] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    const double smooth[] = {0, 0, 0, 0.5, 1, 1.5, 2, 2, 2};
    const double g[] = {0, 1.0 / 3, 2.0 / 3, 1, 4.0 / 3, 5.0 / 3, 2};
    const double gs[] = {0, 1.0 / 6, 0.5, 1, 1.5, 11.0 / 6, 2};
    const double* gu = c0_line ? g : gs;
    std::vector<double> pts;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            pts.insert(pts.end(), {kUvScale * gu[c], kUvScale * gs[r], crease * kUvScale * std::fabs(gu[c] - 1), 1});
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, p, p, n, n, pts.data(), 0.0, c0_line ? c0 : smooth, smooth, origin, 0, 0, 0, 0, 0, 0,
                           0);
}

// The same surface with the C0 line and the crease in v, at v = 1.
gco_psurface* v_knot_line_surface() {
    const int n = 7, p = 3;
    const double c0[] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    const double smooth[] = {0, 0, 0, 0.5, 1, 1.5, 2, 2, 2};
    const double g[] = {0, 1.0 / 3, 2.0 / 3, 1, 4.0 / 3, 5.0 / 3, 2};
    const double gs[] = {0, 1.0 / 6, 0.5, 1, 1.5, 11.0 / 6, 2};
    std::vector<double> pts;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            pts.insert(pts.end(), {kUvScale * gs[c], kUvScale * g[r], 0.3 * kUvScale * std::fabs(g[r] - 1), 1});
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, p, p, n, n, pts.data(), 0.0, smooth, c0, origin, 0, 0, 0, 0, 0, 0, 0);
}

struct KnotLineFace {
    gco_block block = make_test_block(64);
    TestSolid solid;
    int32_t saved_errors = run_options.errors;
    KnotLineFace() { run_options.errors = 1; }
    ~KnotLineFace() {
        free_gco_block(&block);
        run_options.errors = saved_errors;
    }
    // A face bounded by the (u, v) polygon on the surface.
    bool make(gco_psurface* s, const std::vector<double>& loop) {
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
        return append_uv_polygon_face(&block, GCO_PSURFACE, s, {loop}, 4, 1, &solid);
    }
    // Start and end point of edge k's curve.
    std::vector<double> ends(int k) {
        std::vector<double> e(6);
        gco_curve_end_points(block.gco_data, solid.curves[static_cast<size_t>(k)], e.data());
        return e;
    }
    std::vector<double> surface_point(double u, double v) {
        std::vector<double> p(3);
        const double uv[2] = {u, v};
        eval_gco_surface(block.gco_data, solid.surfaces.empty() ? face()->surfid : solid.surfaces[0], 1, uv, p.data());
        return p;
    }
    gco_face* face() { return object<gco_face>(block, solid.faces[0]); }
};

double gap3(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The face's corners at the polygon's points: corner 3 between edge 2 (from
// point 2) and edge 3 (to point 4).
std::vector<double> pentagon(double corner_u) { return {0, 0.2, 2, 0.2, 2, 1.0, corner_u, 1.5, 0, 1.0}; }

TEST(KnotLineCorners, CornerNearAnInteriorLineMovesOntoIt) {
    KnotLineFace c;
    ASSERT_TRUE(c.make(knot_line_surface(true, 0.3), pentagon(1.005)));
    const std::vector<double> before = c.ends(0);
    const std::vector<double> Q = c.surface_point(1.0, 1.5);
    ASSERT_LT(gap3(c.ends(3).data(), Q.data()), kSnapTol);   // the line is near enough in space
    EXPECT_EQ(snap_face_corners_to_knot_lines(&c.block, c.solid.faces[0], kSnapTol), 0);
    // The edge leaving the corner starts on the line, the one arriving ends there.
    EXPECT_LT(gap3(c.ends(3).data(), Q.data()), 1e-12);
    EXPECT_LT(gap3(c.ends(2).data() + 3, Q.data()), 1e-12);
    // Corners on the range's sides stay where they are.
    EXPECT_EQ(c.ends(0), before);
    EXPECT_EQ(check_brep_solid(&c.block, c.solid.solid), 0);
}

TEST(KnotLineCorners, CornerNearAnInteriorVLineMovesOntoIt) {
    KnotLineFace c;
    ASSERT_TRUE(c.make(v_knot_line_surface(), {0.2, 0, 1.8, 0, 1.8, 2, 1.5, 1.005}));
    const std::vector<double> Q = c.surface_point(1.5, 1.0);
    EXPECT_EQ(snap_face_corners_to_knot_lines(&c.block, c.solid.faces[0], kSnapTol), 0);
    EXPECT_LT(gap3(c.ends(3).data(), Q.data()), 1e-12);
    EXPECT_LT(gap3(c.ends(2).data() + 3, Q.data()), 1e-12);
    EXPECT_EQ(check_brep_solid(&c.block, c.solid.solid), 0);
}

TEST(KnotLineCorners, LineTwoHundredthsAwayIsNeverConsidered) {
    KnotLineFace c;
    ASSERT_TRUE(c.make(knot_line_surface(true, 0.3), pentagon(1.02)));
    const std::vector<double> leaving = c.ends(3), arriving = c.ends(2);
    // Even a tolerance that would reach the line leaves the corner alone.
    EXPECT_EQ(snap_face_corners_to_knot_lines(&c.block, c.solid.faces[0], 1.0), 0);
    EXPECT_EQ(c.ends(3), leaving);
    EXPECT_EQ(c.ends(2), arriving);
}

TEST(KnotLineCorners, LineJustInsideTheWindowIsConsidered) {
    KnotLineFace c;
    ASSERT_TRUE(c.make(knot_line_surface(true, 0.3), pentagon(1.0099)));
    const std::vector<double> Q = c.surface_point(1.0, 1.5);
    EXPECT_EQ(snap_face_corners_to_knot_lines(&c.block, c.solid.faces[0], 1.0), 0);
    EXPECT_LT(gap3(c.ends(3).data(), Q.data()), 1e-12);
}

TEST(KnotLineCorners, SurfacePointFartherThanToleranceIsRefused) {
    KnotLineFace c;
    ASSERT_TRUE(c.make(knot_line_surface(true, 0.3), pentagon(1.005)));
    const std::vector<double> leaving = c.ends(3);
    // The line point lies about 0.00104 from the corner.
    EXPECT_EQ(snap_face_corners_to_knot_lines(&c.block, c.solid.faces[0], 0.001), 0);
    EXPECT_EQ(c.ends(3), leaving);
}

TEST(KnotLineCorners, CornerOnTheLineIsNotTouched) {
    KnotLineFace c;
    ASSERT_TRUE(c.make(knot_line_surface(true, 0.3), pentagon(1.0)));
    std::vector<std::vector<double>> before;
    for (int k = 0; k < 5; ++k) before.push_back(c.ends(k));
    EXPECT_EQ(snap_face_corners_to_knot_lines(&c.block, c.solid.faces[0], kSnapTol), 0);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(c.ends(k), before[static_cast<size_t>(k)]) << "edge " << k;
}

TEST(KnotLineCorners, SurfaceWithoutInteriorLinesIsLeftAlone) {
    KnotLineFace c;
    ASSERT_TRUE(c.make(knot_line_surface(false, 0.0), pentagon(1.005)));
    const std::vector<double> leaving = c.ends(3);
    EXPECT_EQ(snap_face_corners_to_knot_lines(&c.block, c.solid.faces[0], 1.0), 0);
    EXPECT_EQ(c.ends(3), leaving);
}

TEST(KnotLineCorners, PlaneFaceIsLeftAloneWithoutCurvesMade) {
    gco_block block = make_test_block(64);
    const TestSolid cube = append_test_cube(&block, 1.0);
    EXPECT_EQ(snap_face_corners_to_knot_lines(&block, cube.faces[1], kSnapTol), 0);
    EXPECT_EQ(object<gco_face>(block, cube.faces[1])->curvelist[0], nullptr);
    free_gco_block(&block);
}

TEST(KnotLineCorners, SlotThatIsNoFaceIsRefused) {
    gco_block block = make_test_block(64);
    const TestSolid cube = append_test_cube(&block, 1.0);
    EXPECT_EQ(snap_face_corners_to_knot_lines(&block, cube.edges[0], kSnapTol), -1);
    EXPECT_EQ(snap_face_corners_to_knot_lines(&block, block.num_ents, kSnapTol), -1);
    EXPECT_EQ(snap_face_corners_to_knot_lines(&block, -3, kSnapTol), -1);
    EXPECT_EQ(snap_face_corners_to_knot_lines(nullptr, 1, kSnapTol), -1);
    free_gco_block(&block);
}

TEST(KnotLineCorners, FaceWithoutItsCurveArrayIsRefused) {
    KnotLineFace c;
    ASSERT_TRUE(c.make(knot_line_surface(true, 0.3), pentagon(1.005)));
    gco_face* f = c.face();
    for (int k = 0; k < 5; ++k)
        if (f->curvelist[k]) free_pcurve(&f->curvelist[k]);
    std::free(f->curvelist);
    f->curvelist = nullptr;
    const std::vector<double> leaving = c.ends(3);
    EXPECT_EQ(snap_face_corners_to_knot_lines(&c.block, c.solid.faces[0], kSnapTol), -1);
    EXPECT_EQ(c.ends(3), leaving);
}

// A full circle of radius r about (cx, cy) in the z = 0 plane, scaled by
// `scale`, from the angle a0 clockwise: four rational quadratic quarters.
gco_pcurve* clockwise_circle(double cx, double cy, double r, double a0, double scale) {
    const double w = std::sqrt(0.5);
    std::vector<double> pts;
    for (int i = 0; i < 9; ++i) {
        const double a = a0 - i * M_PI / 4;
        const double rho = i % 2 ? r / w : r;
        pts.insert(pts.end(), {scale * (cx + rho * std::cos(a)), scale * (cy + rho * std::sin(a)), 0, i % 2 ? w : 1.0});
    }
    const double knots[10] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, 2, 9, pts.data(), knots, origin, 0, nullptr, 0, 1, 1, 0, 0);
}

TEST(KnotLineCorners, ClosedEdgeStartingAtTheWrongEndIsShiftedByAPeriod) {
    // One face whose only loop is one closed edge: a circle about the line
    // u = 1 that starts 0.005 past it and runs clockwise, so the line point
    // at the start lies just before the curve's end.
    gco_block block = make_test_block(64);
    const int32_t saved_errors = run_options.errors;
    run_options.errors = 1;
    append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    const double a0 = std::acos(0.01);
    const int32_t surf = append_test_entity(&block, GCO_PSURFACE, knot_line_surface(true, 0.0));
    const int32_t curve = append_test_entity(&block, GCO_PCURVE, clockwise_circle(1, 1, 0.5, a0, kUvScale));
    const int32_t vertex = block.num_ents, edge = vertex + 1, face = vertex + 2, solid = vertex + 3;
    double start[3] = {kUvScale * (1 + 0.5 * std::cos(a0)), kUvScale * (1 + 0.5 * std::sin(a0)), 0};
    const int32_t edges[1] = {edge};
    append_test_entity(&block, GCO_VERTEX, create_vertex(2300, start, static_cast<int>(solid), 1, edges));
    const int32_t faces[2] = {face, -1}, verts[2] = {vertex, vertex};
    append_test_entity(&block, GCO_EDGE, create_edge(2200, static_cast<int>(curve), 1, faces, verts));
    gco_face* f = create_face(2100, static_cast<int>(solid), static_cast<int>(surf), 1, 1, 1);
    f->nedges[0] = 1;
    f->edgeptr[0] = edge;
    f->direction[0] = 1;
    f->curvelist[0] = clockwise_circle(1, 1, 0.5, a0, 1.0);
    append_test_entity(&block, GCO_FACE, f);
    const int32_t nfaces[1] = {1}, list[1] = {face};
    append_test_entity(&block, GCO_OPEN_SOLID, create_bsolid(2400, 1, 1, nfaces, list), 'n');
    ASSERT_EQ(check_brep_solid(&block, solid), 0);

    EXPECT_EQ(snap_face_corners_to_knot_lines(&block, face, kSnapTol), 0);
    double ends[6], mid[3];
    ASSERT_EQ(gco_curve_end_points(block.gco_data, curve, ends), 0);
    const double Q[3] = {kUvScale, kUvScale * (1 + 0.5 * std::sin(a0)), 0};
    EXPECT_LT(gap3(ends, Q), 1e-12);
    EXPECT_LT(gap3(ends + 3, Q), 1e-12);
    // Still the whole circle: its middle lies opposite the start, not next to
    // it as on a curve trimmed to the sliver before its end.
    const double half = 0.5;
    ASSERT_EQ(eval_gco_curve(block.gco_data, curve, 1, &half, 1, mid), 0);
    const double opposite[3] = {kUvScale, kUvScale * 0.5, 0};
    EXPECT_LT(gap3(mid, opposite), 1e-3);
    EXPECT_EQ(check_brep_solid(&block, solid), 0);
    free_gco_block(&block);
    run_options.errors = saved_errors;
}

}  // namespace
