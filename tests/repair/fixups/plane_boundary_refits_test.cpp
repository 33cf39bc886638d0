// Surface sides refitted against a plane: psurface side rows moved (fully
// or tapered over the spans an edge covers), psurface sides put into the
// plane, tabulated-cylinder rulings and generators.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/curve_dispatch.h"
#include "repair/fixups/edge_row_rig.h"
#include "repair/fixups/plane_boundary_refits.h"

namespace plane_boundary_refit_tests {

// Uniform clamped stored knots of degree p over n points: 0 (p times), 1,
// ..., n - p (p times).
std::vector<double> uniform_knots(int p, int n) {
    std::vector<double> k;
    for (int i = 0; i < n + p - 1; ++i) k.push_back(std::fmin(std::fmax(0.0, i - p + 1.0), n - p + 0.0));
    return k;
}

// Greville abscissae of those knots: the parameter each control point sits
// at, so that the flat grid runs linearly in its parameters.
std::vector<double> greville(int p, int n) {
    const std::vector<double> k = uniform_knots(p, n);
    std::vector<double> full = {k.front()};
    full.insert(full.end(), k.begin(), k.end());
    full.push_back(k.back());
    std::vector<double> g;
    for (int i = 0; i < n; ++i) {
        double s = 0;
        for (int j = 1; j <= p; ++j) s += full[static_cast<size_t>(i + j)];
        g.push_back(s / p);
    }
    return g;
}

// A flat NURBS grid in z = 0: x = u, y = v.
gco_psurface* flat_grid(int pu, int pv, int ncols, int nrows) {
    const std::vector<double> gu = greville(pu, ncols), gv = greville(pv, nrows);
    std::vector<double> pts;
    for (int r = 0; r < nrows; ++r)
        for (int c = 0; c < ncols; ++c) pts.insert(pts.end(), {gu[c], gv[r], 0, 1});
    const std::vector<double> ku = uniform_knots(pu, ncols), kv = uniform_knots(pv, nrows);
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, pu, pv, ncols, nrows, pts.data(), 0.0, ku.data(), kv.data(), origin, 1, 1, 0, 0, 0,
                           0, 0);
}

class PlaneBoundaryRefit : public EdgeRowRig {
protected:
    gco_psurface* surface(int32_t id) { return object<gco_psurface>(block_, id); }
    double z_at(int32_t s, int r, int c) { return surface(s)->rows[r][4 * c + 2]; }
    // An edge along a straight string between two new vertices, with its
    // gaps all `gap`.
    edge_gap_row line_edge(const CPoint& a, const CPoint& b, int32_t sa, int32_t sb, double gap) {
        const int32_t curve = add(GCO_STRING, make_line_string(a, b));
        edge_gap_row row = edge_row(curve, vertex_row(a), vertex_row(b), sa, sb);
        row.gap_a = row.gap_b = row.surface_gap = gap;
        return row;
    }
};

TEST_F(PlaneBoundaryRefit, AnEdgeOverTheWholeSideMovesEverySidePointByItsClampedDistance) {
    // Column side u = 0 (form 1), v from 0 to 6; the plane z = 0.002 + 0.001 y.
    const int32_t s = add(GCO_PSURFACE, flat_grid(3, 3, 9, 9));
    const double t = 0.001;
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 0.002}, {1, 0, 0}, {0, 1 / std::hypot(1, t), t / std::hypot(1, t)}));
    const edge_gap_row row = line_edge({0, 0, 0}, {0, 6, 0}, s, plane, 0.003);
    ASSERT_EQ(move_psurf_boundary_to_plane(block_.gco_data, s, 1, plane, row), 0);
    const std::vector<double> gv = greville(3, 9);
    const double n = 1 / std::hypot(1, t);
    for (int r = 0; r < 9; ++r) {
        // Distance to the plane, clamped to 2 x 0.003, moved along the normal.
        const double d = std::fmin(0.006, (0.002 + t * gv[r]) * n);
        EXPECT_NEAR(z_at(s, r, 0), d * n, 1e-12) << r;
        EXPECT_EQ(z_at(s, r, 8), 0) << r;
    }
    // The edge curve is now the side's iso curve.
    EXPECT_EQ(slot_entity_type(block_.gco_data, object<gco_edge>(block_, row.edge)->curvid), GCO_PCURVE);
}

TEST_F(PlaneBoundaryRefit, AnEdgeOverTheFirstThirdOfARowMovesOnlyThePointsOfItsSpansTapered) {
    const int32_t s = add(GCO_PSURFACE, flat_grid(3, 3, 9, 9));
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 0.002}, {1, 0, 0}, {0, 1, 0}));
    // Row side v = 0 (form 3), u from 0 to 2 of 0 .. 6.
    const edge_gap_row row = line_edge({0, 0, 0}, {2, 0, 0}, s, plane, 0.002);
    ASSERT_EQ(move_psurf_boundary_to_plane(block_.gco_data, s, 3, plane, row), 0);
    // Points 0 to 4 reach the spans up to u = 2; the last three of them ramp
    // down (the edge ends on the knot, so none of the next span is covered).
    const double expected[9] = {0.002, 0.002, 0.002, 0.002 * 2 / 3, 0.002 / 3, 0, 0, 0, 0};
    for (int c = 0; c < 9; ++c) EXPECT_NEAR(z_at(s, 0, c), expected[c], 1e-12) << c;
    // With four or more rows the next row follows: fully where the side moved
    // fully, by the side's move where that is at least a fifth of its own.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(z_at(s, 1, c), 0.002, 1e-12) << c;
    EXPECT_NEAR(z_at(s, 1, 3), 0.002 * 2 / 3, 1e-12);
    EXPECT_NEAR(z_at(s, 1, 4), 0.002 / 3, 1e-12);
    for (int c = 5; c < 9; ++c) EXPECT_EQ(z_at(s, 1, c), 0) << c;
    EXPECT_EQ(z_at(s, 2, 0), 0);
}

TEST_F(PlaneBoundaryRefit, AnEdgeOverTheLastThirdOfAColumnTapersItsStart) {
    const int32_t s = add(GCO_PSURFACE, flat_grid(3, 3, 9, 9));
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 0.002}, {1, 0, 0}, {0, 1, 0}));
    // Column side u = 6 (form 2), v from 4.5 to 6.
    const edge_gap_row row = line_edge({6, 4.5, 0}, {6, 6, 0}, s, plane, 0.002);
    ASSERT_EQ(move_psurf_boundary_to_plane(block_.gco_data, s, 2, plane, row), 0);
    // First knot above 4.5 is 5 (stored index 7): points 4 to 8, the first
    // three ramped up with g = (5 - 4.5) / 1.
    const double g = 0.5;
    for (int r = 0; r < 4; ++r) EXPECT_EQ(z_at(s, r, 8), 0) << r;
    for (int m = 0; m < 3; ++m) EXPECT_NEAR(z_at(s, 4 + m, 8), 0.002 * ((m + 1) * (1 - g) / 3 + g), 1e-12) << m;
    EXPECT_NEAR(z_at(s, 7, 8), 0.002, 1e-12);
    EXPECT_NEAR(z_at(s, 8, 8), 0.002, 1e-12);
}

TEST_F(PlaneBoundaryRefit, WithThreeRowsAcrossTheSideOnlyTheSideMoves) {
    const int32_t s = add(GCO_PSURFACE, flat_grid(3, 2, 9, 3));
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 0.002}, {1, 0, 0}, {0, 1, 0}));
    const edge_gap_row row = line_edge({0, 0, 0}, {6, 0, 0}, s, plane, 0.002);
    ASSERT_EQ(move_psurf_boundary_to_plane(block_.gco_data, s, 3, plane, row), 0);
    for (int c = 0; c < 9; ++c) {
        EXPECT_NEAR(z_at(s, 0, c), 0.002, 1e-12) << c;
        EXPECT_EQ(z_at(s, 1, c), 0) << c;
    }
}

TEST_F(PlaneBoundaryRefit, BadSidesAndSurfacesAreRefused) {
    const int32_t s = add(GCO_PSURFACE, flat_grid(3, 3, 9, 9));
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 0.002}, {1, 0, 0}, {0, 1, 0}));
    const edge_gap_row row = line_edge({0, 0, 0}, {6, 0, 0}, s, plane, 0.002);
    gco_data* d = block_.gco_data;
    EXPECT_EQ(move_psurf_boundary_to_plane(d, s, 0, plane, row), -1);
    EXPECT_EQ(move_psurf_boundary_to_plane(d, s, 5, plane, row), -1);
    EXPECT_EQ(move_psurf_boundary_to_plane(d, plane, 3, s, row), -1);
    EXPECT_EQ(fix_type2b_psurf_edge(d, row, rows(), row_count(), plane, s, 7), -1);
    EXPECT_EQ(z_at(s, 0, 0), 0);
}

TEST_F(PlaneBoundaryRefit, ASideIsPutIntoThePlaneAndItsCornerOntoTheCornerVertex) {
    const int32_t s = add(GCO_PSURFACE, flat_grid(3, 1, 5, 2));
    // The plane y = 0.01 crosses the lines from row 0 toward row 1.
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0.01, 0}, {1, 0, 0}, {0, 0, 1}));
    const int32_t curve = add(GCO_STRING, make_line_string({0, 0, 0}, {2, 0, 0}));
    const int32_t v0 = vertex_row({0, 0.012, 0.0005}), v1 = vertex_row({2, 0.01, 0});
    // v0 lies on corner 1 (u start, v start) of the psurface.
    std::vector<int32_t> surfaces = {s}, positions = {1}, edge_rows = {0};
    std::vector<double> dist = {0};
    vertices_[v0].surface_count = vertices_[v0].slots = 1;
    vertices_[v0].surfaces = surfaces.data();
    vertices_[v0].positions = positions.data();
    vertices_[v0].distances = dist.data();
    vertices_[v0].edge_rows = edge_rows.data();
    const edge_gap_row row = edge_row(curve, v0, v1, s, plane);
    ASSERT_EQ(fix_type2b_psurf_edge(block_.gco_data, row, rows(), row_count(), plane, s, 3), 0);
    const gco_psurface* p = surface(s);
    EXPECT_EQ(p->rows[0][0], 0);
    EXPECT_EQ(p->rows[0][1], 0.012);
    EXPECT_EQ(p->rows[0][2], 0.0005);
    for (int c = 1; c < 5; ++c) EXPECT_NEAR(p->rows[0][4 * c + 1], 0.01, 1e-15) << c;
    for (int c = 0; c < 5; ++c) EXPECT_EQ(p->rows[1][4 * c + 1], 1) << c;
    EXPECT_EQ(slot_entity_type(block_.gco_data, curve), GCO_PCURVE);
}

TEST_F(PlaneBoundaryRefit, ASideParallelToThePlaneCannotBeMovedIntoIt) {
    const int32_t s = add(GCO_PSURFACE, flat_grid(3, 1, 5, 2));
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 0.01}, {1, 0, 0}, {0, 1, 0}));
    const edge_gap_row row = line_edge({0, 0, 0}, {2, 0, 0}, s, plane, 0.01);
    EXPECT_EQ(fix_type2b_psurf_edge(block_.gco_data, row, rows(), row_count(), plane, s, 3), -1);
    EXPECT_EQ(surface(s)->rows[0][2], 0);
}

// ---- tabulated cylinders ------------------------------------------------

TEST_F(PlaneBoundaryRefit, ARulingAlongThePlaneOnlyGetsItsEndsOnTheVertices) {
    gco_conic* circle = make_test_arc({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, 5, 0, 6.283185307179586);
    const int32_t tcyl = add(GCO_TCYLINDER, make_arc_tcyl(circle, {0, 0, 0}, {10, 0, 0}, 0, 1));
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 5}, {1, 0, 0}, {0, 1, 0}));
    const int32_t curve = add(GCO_STRING, make_line_string({0, 0.001, 5}, {10, 0, 5.001}));
    const int32_t v0 = vertex_row({0, 0, 5}), v1 = vertex_row({10, 0, 5});
    const edge_gap_row row = edge_row(curve, v0, v1, tcyl, plane);
    ASSERT_EQ(fix_type2b_tcyl_edge(block_.gco_data, row, rows(), row_count(), plane, tcyl, 1, 1e-5), 0);
    const gco_string* str = object<gco_string>(block_, curve);
    EXPECT_EQ(str->sections[0].points[1], 0);
    EXPECT_EQ(str->sections[0].points[5], 5);
    // Not a ruling form: nothing to repair.
    EXPECT_EQ(fix_type2b_tcyl_edge(block_.gco_data, row, rows(), row_count(), plane, tcyl, 3, 1e-5), -1);
}

TEST_F(PlaneBoundaryRefit, AVectorTwoDegreesFromThePlaneMakesTheProjectionFail) {
    const double a = 2 * 3.14159265358979323846 / 180;
    const int32_t tcyl = add(GCO_TCYLINDER, make_line_tcyl({0, 0, 0}, {0, 10, 0}, {0, 0, 0},
                                                           {20 * std::cos(a), 0, 20 * std::sin(a)}, 0, 1));
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 0.3}, {1, 0, 0}, {0, 1, 0}));
    const int32_t curve = add(GCO_STRING, make_line_string({8.6, 0, 0.3}, {8.6, 10, 0.3}));
    const int32_t v0 = vertex_row({8.6, 0, 0.3}), v1 = vertex_row({8.6, 10, 0.3});
    const edge_gap_row row = edge_row(curve, v0, v1, plane, tcyl);
    EXPECT_EQ(project_tcyl_edge_onto_plane(block_.gco_data, 1e-5, row, rows(), row_count()), -1);
    EXPECT_EQ(fix_type2b_tcyl_edge(block_.gco_data, row, rows(), row_count(), plane, tcyl, 3, 1e-5), -1);
    EXPECT_EQ(slot_entity_type(block_.gco_data, curve), GCO_STRING);
}

TEST_F(PlaneBoundaryRefit, AProjectedGeneratorLiesOnTheTcylinderAndInThePlane) {
    // Surface (x, 2 + s, 1 + 4 s): the generator along x placed by the
    // directrix's first point (0, 2, 1). The plane z = 5 meets it at s = 1.
    const int32_t tcyl = add(GCO_TCYLINDER, make_line_tcyl({0, 0, 0}, {10, 0, 0}, {0, 2, 1}, {0, 3, 5}, 0, 1));
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 5}, {1, 0, 0}, {0, 1, 0}));
    // The old curve runs from x = 10 to x = 0.
    const int32_t curve = add(GCO_STRING, make_line_string({10, 2.99, 5}, {0, 3.01, 5}));
    const int32_t v0 = vertex_row({10, 3, 5}), v1 = vertex_row({0, 3, 5});
    const edge_gap_row row = edge_row(curve, v0, v1, tcyl, plane);
    ASSERT_EQ(fix_type2b_tcyl_edge(block_.gco_data, row, rows(), row_count(), plane, tcyl, 3, 1e-5), 0);
    ASSERT_EQ(slot_entity_type(block_.gco_data, curve), GCO_STRING);
    const double* p = object<gco_string>(block_, curve)->sections[0].points;
    const double expected[6] = {10, 3, 5, 0, 3, 5};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(p[k], expected[k], 1e-12) << k;
}

TEST_F(PlaneBoundaryRefit, APcurveGeneratorIsProjectedWithItsWeights) {
    const double pts[12] = {0, 0, 0, 1, 5, 1, 0, 2, 10, 0, 0, 1};
    const double knots[4] = {0, 0, 1, 1};
    const double origin[3] = {1, 0, 0};
    gco_pcurve* gen = create_pcurve(702, 2, 3, pts, knots, origin, 0, nullptr, 0, 1, 0, 0, 0);
    gco_string* dir = make_line_string({0, 0, 0}, {0, 1, 2});
    gco_tcylinder* t = create_tcylinder(1100, 0.0, 1.0, 3, static_cast<void*>(&dir), 6, static_cast<void*>(&gen));
    free_string(&dir);
    free_pcurve(&gen);
    const int32_t tcyl = add(GCO_TCYLINDER, t);
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 2}, {1, 0, 0}, {0, 1, 0}));
    const int32_t curve = add(GCO_STRING, make_line_string({1, 1, 2}, {11, 1, 2}));
    const int32_t v0 = vertex_row({1, 1, 2}), v1 = vertex_row({11, 1, 2});
    const edge_gap_row row = edge_row(curve, v0, v1, plane, tcyl);
    ASSERT_EQ(project_tcyl_edge_onto_plane(block_.gco_data, 1e-5, row, rows(), row_count()), 0);
    ASSERT_EQ(slot_entity_type(block_.gco_data, curve), GCO_PCURVE);
    const gco_pcurve* c = object<gco_pcurve>(block_, curve);
    EXPECT_EQ(c->origin[0], 1);
    EXPECT_EQ(c->origin[1], 1);
    EXPECT_EQ(c->origin[2], 2);
    EXPECT_EQ(c->points[7], 2);  // the middle weight
    EXPECT_NEAR(c->points[4], 5, 1e-12);
    EXPECT_NEAR(c->points[5], 1, 1e-12);
    EXPECT_NEAR(c->points[6], 0, 1e-12);
}

TEST_F(PlaneBoundaryRefit, TheProjectionNeedsAPlaneAndATcylinder) {
    const int32_t s = add(GCO_PSURFACE, flat_grid(3, 1, 5, 2));
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 0.01}, {1, 0, 0}, {0, 1, 0}));
    const edge_gap_row row = line_edge({0, 0, 0}, {2, 0, 0}, s, plane, 0.01);
    EXPECT_EQ(project_tcyl_edge_onto_plane(block_.gco_data, 1e-5, row, rows(), row_count()), -1);
}

}  // namespace plane_boundary_refit_tests
