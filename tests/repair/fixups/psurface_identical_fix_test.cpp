// Two faces on two copies of one psurface: their shared edges made exact
// iso lines and a split closed surface trimmed into its two parts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/surface_ranges.h"
#include "repair/constraints/constraint_sets.h"
#include "repair/fixups/psurf_sets_rig.h"
#include "repair/fixups/psurface_constraint_fix.h"
#include "repair/fixups/psurface_identical_fix.h"
#include "repair/fixups/psurface_sides.h"
#include "repair/gap_rows.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"
#include "support/psurface_fix_solids.h"
#include "support/test_progress_file.h"

namespace psurface_identical_fix_tests {

class PsurfIdentical : public PsurfSetsRig {
protected:
    // Tables and the type 10 pair: set `own` solved after set `other`.
    void pair(const TestSolid& s, int32_t own_face, int32_t other_face) {
        build_sets(s);
        if (HasFatalFailure()) return;
        own_ = set_of_face(own_face);
        other_ = set_of_face(other_face);
        ASSERT_GE(own_, 0);
        ASSERT_GE(other_, 0);
        for (const auto& [a, b] : {std::pair<int32_t, int32_t>{own_, other_}, {other_, own_}}) {
            surface_constraint c;
            c.type = 10;
            c.face_id = b;
            c.surf_gco_id = sets_[b].surf_gco_id;
            ASSERT_EQ(insert_constraint(&sets_[a], 0, c), 0);
            sets_[a].fconstraint = 1;
        }
        ASSERT_EQ(append_before(&sets_[own_], other_), 0);
    }
    int32_t row_of_edge(int32_t edge) {
        for (int32_t r = 0; r < tables_.edge_count; ++r)
            if (tables_.edges[r].edge == edge) return r;
        return -1;
    }
    // Points of the edge's curve at the fractions 0, 0.25, ..., 1.
    std::vector<double> samples(int32_t edge) {
        const int32_t c = object<gco_edge>(block_, edge)->curvid;
        const double t[5] = {0, 0.25, 0.5, 0.75, 1};
        std::vector<double> out(15);
        EXPECT_EQ(eval_gco_curve(block_.gco_data, c, 5, t, 1, out.data()), 0);
        return out;
    }

    int32_t own_ = -1, other_ = -1;
};

TEST_F(PsurfIdentical, AClosedSurfaceSplitAlongItsSeamAndAnInteriorLineIsTrimmedIntoItsTwoParts) {
    const double r = 2.0, h = 3.0;
    const TestSolid s = append_split_psurface_cylinder(&block_, r, h);
    // Face 1 (u 0.5..1) is solved after face 0 (u 0..0.5).
    pair(s, s.faces[1], s.faces[0]);
    for (const int32_t e : {s.edges[0], s.edges[1]}) {
        const int32_t row = row_of_edge(e);
        ASSERT_GE(row, 0);
        const edge_gap_row& g = tables_.edges[row];
        EXPECT_TRUE((g.surface_a == s.surfaces[0] && g.surface_b == s.surfaces[1]) ||
                    (g.surface_a == s.surfaces[1] && g.surface_b == s.surfaces[0]));
    }
    ASSERT_EQ(fix_psurf_constraints(ctx_, own_, 0.001), 0);

    // Both edges are exact v iso lines: the seam at u = 0 (x = r, y = 0) and
    // the split line at u = 0.5 (x = -r, y = 0), each running from its start
    // vertex to its end vertex.
    const double xs[2] = {r, -r};
    for (int k = 0; k < 2; ++k) {
        const int32_t e = s.edges[k];
        EXPECT_EQ(slot_entity_type(block_.gco_data, object<gco_edge>(block_, e)->curvid), GCO_PCURVE);
        const std::vector<double> p = samples(e);
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(p[3 * i], xs[k], 1e-9) << k << " " << i;
            EXPECT_NEAR(p[3 * i + 1], 0.0, 1e-9) << k << " " << i;
        }
        const gco_edge* edge = object<gco_edge>(block_, e);
        const gco_vertex* v0 = vertex(edge->vertid[0]);
        const gco_vertex* v1 = vertex(edge->vertid[1]);
        EXPECT_NEAR(p[2], v0->org[2], 1e-9);
        EXPECT_NEAR(p[14], v1->org[2], 1e-9);
    }

    // The copy of the face that starts first keeps [0, 0.5], the other
    // [0.5, 1]; neither is closed in u any more.
    int32_t uc = 1, vc = 1;
    double range[4];
    psurface_param_range(psurface(s.surfaces[0]), &uc, &vc, range);
    EXPECT_NEAR(range[0], 0.0, 1e-9);
    EXPECT_NEAR(range[2], 0.5, 1e-9);
    EXPECT_EQ(psurface(s.surfaces[0])->uclosed, 0);
    psurface_param_range(psurface(s.surfaces[1]), &uc, &vc, range);
    EXPECT_NEAR(range[0], 0.5, 1e-9);
    EXPECT_NEAR(range[2], 1.0, 1e-9);
    EXPECT_EQ(psurface(s.surfaces[1])->uclosed, 0);
}

// Two copies of the open flat psurface S(u, v) = (u, v, 0) over [0, 2] x
// [0, 1]: face 0 on x in [0, a], face 1 on [a, 2], sharing the line x = a;
// the row of face 0's edge at x = 0 is made to name face 1's surface too, so
// that the pair shares an interior line (form 5) and a boundary (form 1).
class PsurfIdenticalOpen : public PsurfIdentical {
protected:
    void make(double a, bool with_boundary = true) {
        const std::vector<GapPoint> net = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
        const int32_t s0 = append_gap_psurface(&block_, 1, 1, 3, 2, net);
        const int32_t s1 = append_gap_psurface(&block_, 1, 1, 3, 2, net);
        const std::vector<GapPoint> pts = {{0, 0, 0}, {a, 0, 0}, {2, 0, 0}, {0, 1, 0}, {a, 1, 0}, {2, 1, 0}};
        const int ends[7][2] = {{0, 1}, {1, 4}, {4, 3}, {3, 0}, {1, 2}, {2, 5}, {5, 4}};
        std::vector<GapEdge> edges;
        for (const auto& e : ends) edges.push_back({append_gap_line(&block_, pts[e[0]], pts[e[1]]), e[0], e[1]});
        solid_ = append_gap_solid(&block_, pts, edges, {{s0, {1, 2, 3, 4}}, {s1, {5, 6, 7, -2}}}, 27);
        pair(solid_, solid_.faces[0], solid_.faces[1]);
        const int32_t left = row_of_edge(solid_.edges[3]);
        ASSERT_GE(left, 0);
        if (with_boundary) {
            tables_.edges[left].surface_b = s1;
            tables_.edges[left].form_b = 1;
        }
        const int32_t line = row_of_edge(solid_.edges[1]);
        ASSERT_GE(line, 0);
        ASSERT_EQ(tables_.edges[line].form_b, 5);
    }
    double u_end(int32_t surface) {
        int32_t uc = 0, vc = 0;
        double range[4];
        psurface_param_range(psurface(surface), &uc, &vc, range);
        return range[2];
    }
    TestSolid solid_;
};

TEST_F(PsurfIdenticalOpen, AnInteriorLineBeforeABoundarySplitsAnOpenSurfaceAtTheSnappedValue) {
    make(1.0015);   // 0.00075 of the knot range from the knot at 1
    ASSERT_EQ(fix_psurf_type10(ctx_, own_, 0.001), 0);
    // The copies cover x in [0, 1] and [1, 2] (a B-spline form's trimmed
    // knots start again at 0, so the corners tell where each one lies).
    double c0[12], c1[12];
    ASSERT_EQ(psurface_corner_points(psurface(solid_.surfaces[0]), c0), 0);
    ASSERT_EQ(psurface_corner_points(psurface(solid_.surfaces[1]), c1), 0);
    EXPECT_NEAR(c0[0], 0.0, 1e-9);
    EXPECT_NEAR(c0[3], 1.0, 1e-9);
    EXPECT_NEAR(c1[0], 1.0, 1e-9);
    EXPECT_NEAR(c1[3], 2.0, 1e-9);
    // The split line lies on the knot now, with its vertices.
    const gco_edge* line = object<gco_edge>(block_, solid_.edges[1]);
    EXPECT_EQ(slot_entity_type(block_.gco_data, line->curvid), GCO_PCURVE);
    const std::vector<double> p = samples(solid_.edges[1]);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(p[3 * i], 1.0, 1e-12);
    EXPECT_NEAR(p[1], 0.0, 1e-12);
    EXPECT_NEAR(p[13], 1.0, 1e-12);
    EXPECT_NEAR(vertex(line->vertid[0])->org[0], 1.0, 1e-12);
    EXPECT_NEAR(vertex(line->vertid[1])->org[0], 1.0, 1e-12);
}

TEST_F(PsurfIdenticalOpen, ABoundaryBeforeAnInteriorLineLeavesAnOpenSurfaceWhole) {
    make(1.0);
    // Face 0's rows with the boundary edge first.
    int32_t* rows = tables_.faces[own_].rows;
    ASSERT_EQ(tables_.faces[own_].count, 4);
    const int32_t r[4] = {rows[3], rows[0], rows[1], rows[2]};
    for (int k = 0; k < 4; ++k) rows[k] = r[k];
    const int32_t curve = object<gco_edge>(block_, solid_.edges[1])->curvid;
    void* before = block_.gco_data[curve].entity;
    ASSERT_EQ(fix_psurf_type10(ctx_, own_, 0.001), 0);
    EXPECT_NEAR(u_end(solid_.surfaces[0]), 2.0, 1e-12);
    EXPECT_NEAR(u_end(solid_.surfaces[1]), 2.0, 1e-12);
    double c0[12];
    ASSERT_EQ(psurface_corner_points(psurface(solid_.surfaces[0]), c0), 0);
    EXPECT_NEAR(c0[3], 2.0, 1e-12);
    EXPECT_EQ(block_.gco_data[curve].entity, before);
}

TEST_F(PsurfIdenticalOpen, OneSharedInteriorLineBecomesTheIsoLineAtItsIsoValue) {
    make(1.25, false);
    const int32_t row = row_of_edge(solid_.edges[1]);
    ASSERT_NEAR(tables_.edges[row].iso_a, 1.25, 1e-9);
    ASSERT_EQ(fix_psurf_type10(ctx_, own_, 0.001), 0);
    EXPECT_EQ(slot_entity_type(block_.gco_data, object<gco_edge>(block_, solid_.edges[1])->curvid), GCO_PCURVE);
    const std::vector<double> p = samples(solid_.edges[1]);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(p[3 * i], 1.25, 1e-9);
        EXPECT_NEAR(p[3 * i + 1], 0.25 * i, 1e-9);
    }
    // Nothing is trimmed for a single edge.
    EXPECT_NEAR(u_end(solid_.surfaces[0]), 2.0, 1e-12);
}

TEST_F(PsurfIdenticalOpen, AVertexHeldByACurveAlongTheIsoLineMovesToTheirCrossing) {
    make(1.0, false);
    const int32_t row = row_of_edge(solid_.edges[1]);
    const int32_t vr = tables_.edges[row].start_vertex_row;
    // A curve running nearly along the line x = 1, crossing it at y = 0.0004.
    const int32_t along = append_gap_line(&block_, {1.001, -0.9996, 0}, {0.999, 1.0004, 0});
    tables_.vertices[vr].ctype = 1;
    tables_.vertices[vr].set_curve = along;
    ASSERT_EQ(fix_psurf_type10_edge(block_.gco_data, solid_.surfaces[0], row, 1, 1.0, tables_.edges,
                                    tables_.edge_count, tables_.vertices, tables_.vertex_count),
              0);
    const gco_vertex* v = vertex(tables_.vertices[vr].vertex);
    EXPECT_NEAR(v->org[0], 1.0, 1e-9);
    EXPECT_NEAR(v->org[1], 0.0004, 1e-9);
    EXPECT_EQ(tables_.vertices[vr].ctype, 3);
    EXPECT_EQ(tables_.vertices[vr].set_curve, along);
    EXPECT_EQ(tables_.vertices[vr].set_curve2, object<gco_edge>(block_, solid_.edges[1])->curvid);
    EXPECT_DOUBLE_EQ(tables_.vertices[vr].set_end2, 0.0);
}

TEST_F(PsurfIdentical, ThePairDoesNotQualifyWithoutItsTwoTypeTenSets) {
    const TestSolid s = append_split_psurface_cylinder(&block_, 2.0, 3.0);
    pair(s, s.faces[1], s.faces[0]);
    sets_[other_].nbefore = 1;   // the neighbour has a set before it too
    EXPECT_EQ(fix_psurf_type10(ctx_, own_, 0.001), -1);
    sets_[other_].nbefore = 0;
    sets_[own_].constraints[0].type = 1;
    EXPECT_EQ(fix_psurf_type10(ctx_, own_, 0.001), -1);
    sets_[own_].constraints[0].type = 10;
    sets_[own_].constraints[0].face_id = tables_.face_count;   // no such set
    EXPECT_EQ(fix_psurf_type10(ctx_, own_, 0.001), -1);
    EXPECT_EQ(fix_psurf_type10(ctx_, -1, 0.001), -1);
}

TEST_F(PsurfIdentical, AnEdgeRowOutsideTheTableIsRefusedWithNothingChanged) {
    const TestSolid s = append_split_psurface_cylinder(&block_, 2.0, 3.0);
    pair(s, s.faces[1], s.faces[0]);
    EXPECT_EQ(fix_psurf_type10_edge(block_.gco_data, s.surfaces[0], tables_.edge_count, 1, 0.0, tables_.edges,
                                    tables_.edge_count, tables_.vertices, tables_.vertex_count),
              -1);
    EXPECT_EQ(fix_psurf_type10_edge(block_.gco_data, s.surfaces[0], 0, 3, 0.0, tables_.edges, tables_.edge_count,
                                    tables_.vertices, tables_.vertex_count),
              -1);
}

TEST_F(PsurfIdentical, AVertexFixedByACrossingCurveStaysAndIsReportedWhenOffTheLine) {
    const double r = 2.0, h = 3.0;
    const TestSolid s = append_split_psurface_cylinder(&block_, r, h);
    pair(s, s.faces[1], s.faces[0]);
    const int32_t row = row_of_edge(s.edges[0]);
    ASSERT_GE(row, 0);
    // The seam's start vertex fixed by a point constraint, 2e-9 off the line.
    const int32_t vr = tables_.edges[row].start_vertex_row;
    tables_.vertices[vr].ctype = 2;
    gco_vertex* v = vertex(tables_.vertices[vr].vertex);
    v->org[1] = 2e-9;
    run_options.debug = 1;
    ASSERT_TRUE(progress_.open("type10_fixed_"));
    ASSERT_EQ(fix_psurf_type10_edge(block_.gco_data, s.surfaces[0], row, 1, 0.0, tables_.edges, tables_.edge_count,
                                    tables_.vertices, tables_.vertex_count),
              0);
    EXPECT_DOUBLE_EQ(v->org[1], 2e-9);
    EXPECT_EQ(tables_.vertices[vr].ctype, 2);
    EXPECT_NE(progress_.written().find("psurf type10 fixed vertex " + std::to_string(tables_.vertices[vr].vertex) + " error"),
              std::string::npos);
    // The free end vertex moved onto the line and is held by the seam curve.
    const int32_t er = tables_.edges[row].end_vertex_row;
    EXPECT_EQ(tables_.vertices[er].ctype, 1);
    EXPECT_EQ(tables_.vertices[er].set_curve, object<gco_edge>(block_, s.edges[0])->curvid);
    EXPECT_DOUBLE_EQ(tables_.vertices[er].set_end, 1.0);
}

}  // namespace psurface_identical_fix_tests
