// Seam split of the edges of faces on closed surfaces and the domain work
// around it: curves shifted by whole periods, crossings of the seam and
// half-period lines split with their edges, vertices and curves, crossings at
// vertices left alone; the outer domain put first, the decision whether the
// split is needed, pole vertex loops removed and loops joined across the
// period.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/pcurve_edit.h"
#include "geometry/surface_param_range.h"
#include "repair/seam_domains.h"
#include "repair/seam_split.h"
#include "support/brep_test_solids.h"
#include "support/facet_test_faces.h"
#include "support/test_constants.h"
#include "support/topology_invariants.h"

namespace seam_split_tests {

constexpr double kTurn = 2 * kPi;
const double kC[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kZ[3] = {0, 0, 1};

gco_pcurve* line(double u0, double v0, double u1, double v1) {
    gco_pcurve* c = nullptr;
    create_uv_line(u0, v0, u1, v1, &c);
    return c;
}

void ends(const gco_pcurve* c, double out[6]) { ASSERT_EQ(pcurve_end_points(c, out), 0); }

int32_t entries(const gco_face* f) {
    int32_t n = 0;
    for (int32_t l = 0; l < f->ndom; ++l) n += f->nedges[l];
    return n;
}

// A cylinder face of one open solid in its own block, bounded by the loops
// (u along the axis, v the angle, closed).
struct CylinderFace {
    gco_block block = make_test_block(256);
    TestSolid solid;
    double range[4] = {0, 0, 0, 0};
    int32_t saved_errors = run_options.errors;
    explicit CylinderFace(const std::vector<std::vector<double>>& loops) {
        run_options.errors = 1;
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
        ok = append_uv_polygon_face(&block, GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ), loops, 1, 1,
                                    &solid);
        int32_t cu = 0, cv = 0;
        if (ok) ok = check_surface_closed(block.gco_data, solid.surfaces[0], &cu, &cv, range) == 0 && cv == 1;
        if (ok) ok = grow_gco_block(&block, 128) == 0;
    }
    ~CylinderFace() {
        free_gco_block(&block);
        run_options.errors = saved_errors;
    }
    gco_face* face() { return static_cast<gco_face*>(block.gco_data[solid.faces[0]].entity); }
    bool ok = false;
};

TEST(ShiftUvCurveIntoPeriod, CurveOnePeriodBelowMovesUpByExactlyOnePeriod) {
    gco_pcurve* c = line(1.0 - kTurn, 0.5, 2.0 - kTurn, 0.7);
    const double before0 = c->points[0], before1 = c->points[4];
    EXPECT_EQ(shift_uv_curve_into_period(c, 0, kTurn, 5e-6 * kTurn, 1), -1);
    EXPECT_EQ(c->points[0], before0 + kTurn);
    EXPECT_EQ(c->points[4], before1 + kTurn);
    EXPECT_DOUBLE_EQ(c->points[1], 0.5);
    free_pcurve(&c);
}

TEST(ShiftUvCurveIntoPeriod, CurveReachingJustIntoTheStartWithItsMiddleBelowMovesOnePeriod) {
    const double t = 5e-6 * kTurn;
    gco_pcurve* c = line(-0.5, 0.0, 0.5 * t, 0.0);
    EXPECT_EQ(shift_uv_curve_into_period(c, 0, kTurn, t, 1), -1);
    double p[6];
    ends(c, p);
    EXPECT_NEAR(p[0], kTurn - 0.5, 1e-12);
    free_pcurve(&c);
    // Crossing the start well inside: it stays.
    c = line(-0.5, 0.0, 0.4, 0.0);
    EXPECT_EQ(shift_uv_curve_into_period(c, 0, kTurn, t, 1), 0);
    free_pcurve(&c);
    // Two periods above, in v.
    c = line(0.0, 2 * kTurn + 1, 0.0, 2 * kTurn + 2);
    EXPECT_EQ(shift_uv_curve_into_period(c, 0, kTurn, t, 2), 2);
    ends(c, p);
    EXPECT_NEAR(p[1], 1.0, 1e-12);
    free_pcurve(&c);
    EXPECT_EQ(shift_uv_curve_into_period(nullptr, 0, kTurn, t, 1), 0);
}

TEST(SeamGrid, LinesAndCells) {
    const double range[4] = {0, 0, kTurn, 4};
    double g[6];
    make_seam_grid(range, g);
    EXPECT_DOUBLE_EQ(g[2], kPi);
    EXPECT_DOUBLE_EQ(g[3], 2);
    EXPECT_EQ(seam_grid_line(0, 1, g, 1, 0), 1);
    EXPECT_EQ(seam_grid_line(kPi, 1, g, 1, 0), 3);
    EXPECT_EQ(seam_grid_line(kTurn, 1, g, 1, 0), 5);
    EXPECT_EQ(seam_grid_line(1, 2, g, 1, 0), 0);  // v not closed
    EXPECT_EQ(seam_grid_line(1, 2, g, 1, 1), 4);
    EXPECT_EQ(seam_grid_line(1, 4, g, 1, 1), 6);
    EXPECT_EQ(seam_cell(1, 1, g, 1, 0), 1);
    EXPECT_EQ(seam_cell(4, 3, g, 1, 0), 2);
    EXPECT_EQ(seam_cell(1, 3, g, 0, 1), 3);
    EXPECT_EQ(seam_cell(4, 3, g, 1, 1), 4);
}

TEST(SplitFaceEdgesAtSeam, LoopAcrossTheSeamIsSplitOnItAndEveryPieceLiesInTheRange) {
    // A patch from v = 5.9 to 6.6 (beyond 2 pi) and u 0 to 1.
    CylinderFace fx({{0.0, 5.9, 1.0, 5.9, 1.0, 6.6, 0.0, 6.6}});
    ASSERT_TRUE(fx.ok);
    ASSERT_NEAR(fx.range[3] - fx.range[1], kTurn, 1e-12);
    const int32_t face = fx.solid.faces[0];
    double grid[6];
    make_seam_grid(fx.range, grid);
    int32_t next = fx.block.num_ents;
    const int32_t before = next;
    ASSERT_EQ(split_face_edges_at_seam(fx.block.gco_data, face, 2, grid, &next, fx.block.max_ents), 0);
    fx.block.num_ents = next;
    // The two sides along v cross the seam: two splits of three ids each.
    EXPECT_EQ(next, before + 6);
    const gco_face* f = fx.face();
    ASSERT_EQ(f->ndom, 1);
    EXPECT_EQ(f->nedges[0], 6);
    const double t = 5e-6 * kTurn;
    int on_seam = 0;
    for (int32_t e = 0; e < entries(f); ++e) {
        double p[6];
        ends(f->curvelist[e], p);
        for (int k : {1, 4}) {
            EXPECT_GE(p[k], fx.range[1] - t) << e;
            EXPECT_LE(p[k], fx.range[3] + t) << e;
            if (std::fabs(p[k] - fx.range[1]) < 1e-9 || std::fabs(p[k] - fx.range[3]) < 1e-9) ++on_seam;
        }
    }
    // Each of the two cuts gives two pieces ending on the seam, one at 2 pi and one at 0.
    EXPECT_EQ(on_seam, 4);
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
}

TEST(SplitFaceEdgesAtSeam, CrossingExactlyAtAVertexMakesNoEdgeVertexOrCurve) {
    // Corners at v = pi on both sides: the half-period line passes through
    // two vertices and crosses no curve.
    CylinderFace fx({{0.0, 2.0, 1.0, 2.0, 1.0, kPi, 1.0, 4.0, 0.0, 4.0, 0.0, kPi}});
    ASSERT_TRUE(fx.ok);
    double grid[6];
    make_seam_grid(fx.range, grid);
    int32_t next = fx.block.num_ents;
    const int32_t before = next;
    ASSERT_EQ(split_face_edges_at_seam(fx.block.gco_data, fx.solid.faces[0], 2, grid, &next, fx.block.max_ents), 0);
    EXPECT_EQ(next, before);
    EXPECT_EQ(fx.face()->nedges[0], 6);
}

TEST(SplitFaceEdgesAtSeam, CurvesAcrossTheHalfPeriodLineAreSplitThere) {
    CylinderFace fx({{0.0, 2.0, 1.0, 2.0, 1.0, 4.0, 0.0, 4.0}});
    ASSERT_TRUE(fx.ok);
    double grid[6];
    make_seam_grid(fx.range, grid);
    int32_t next = fx.block.num_ents;
    const int32_t before = next;
    ASSERT_EQ(split_face_edges_at_seam(fx.block.gco_data, fx.solid.faces[0], 2, grid, &next, fx.block.max_ents), 0);
    fx.block.num_ents = next;
    EXPECT_EQ(next, before + 6);
    const gco_face* f = fx.face();
    EXPECT_EQ(f->nedges[0], 6);
    for (int32_t e = 0; e < entries(f); ++e) {
        double p[6];
        ends(f->curvelist[e], p);
        // No piece runs across pi.
        EXPECT_FALSE(std::fmin(p[1], p[4]) < kPi - 1e-9 && std::fmax(p[1], p[4]) > kPi + 1e-9) << e;
    }
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
}

TEST(SplitFaceEdgesAtSeam, RefusesBadArguments) {
    const double grid[6] = {0, 0, 1, 1, 2, 2};
    int32_t next = 0;
    EXPECT_EQ(split_face_edges_at_seam(nullptr, 1, 1, grid, &next, 0), -1);
    CylinderFace fx({{0.0, 2.0, 1.0, 2.0, 1.0, 4.0}});
    ASSERT_TRUE(fx.ok);
    EXPECT_EQ(split_face_edges_at_seam(fx.block.gco_data, fx.solid.faces[0], 3, grid, &next, fx.block.max_ents), -1);
    EXPECT_EQ(split_face_edges_at_seam(fx.block.gco_data, fx.solid.surfaces[0], 2, grid, &next, fx.block.max_ents), -1);
    const double flat[6] = {1, 0, 1, 1, 1, 2};
    EXPECT_EQ(split_face_edges_at_seam(fx.block.gco_data, fx.solid.faces[0], 2, flat, &next, fx.block.max_ents), -1);
}

// ---- Domains ----------------------------------------------------------------

// A face (no block) with the loops: each a list of (u, v) corners joined by
// straight curves; edge ids 100 on, or a vertex loop (edgeptr -7) for a loop
// of one point.
struct SeamSplitLoopFace {
    gco_face* f = nullptr;
    explicit SeamSplitLoopFace(const std::vector<std::vector<double>>& loops) {
        int total = 0;
        for (const auto& l : loops) total += static_cast<int>(l.size() / 2);
        f = create_face(2100, 0, 1, static_cast<int>(loops.size()), total, 1);
        int i = 0;
        for (size_t d = 0; d < loops.size(); ++d) {
            const auto& l = loops[d];
            const int n = static_cast<int>(l.size() / 2);
            f->nedges[d] = n;
            for (int k = 0; k < n; ++k, ++i) {
                const int m = (k + 1) % n;
                f->edgeptr[i] = n == 1 ? -7 : 100 + i;
                create_uv_line(l[2 * k], l[2 * k + 1], l[2 * m], l[2 * m + 1], &f->curvelist[i]);
            }
        }
    }
    ~SeamSplitLoopFace() { free_face(&f); }
    double start(int32_t e, int k) {
        double p[6];
        pcurve_end_points(f->curvelist[e], p);
        return p[k];
    }
};

const double kCyl[4] = {0, 0, kTurn, 3};

TEST(PutOuterDomainFirst, CounterClockwiseLoopMovesBeforeTheHole) {
    SeamSplitLoopFace one({{0, 0, 1, 0, 1, 1}});
    ASSERT_EQ(put_outer_domain_first(one.f), 0);
    EXPECT_EQ(one.f->edgeptr[0], 100);

    SeamSplitLoopFace two({{0.4, 0.4, 0.4, 0.6, 0.6, 0.6, 0.6, 0.4}, {0, 0, 1, 0, 1, 1, 0, 1}});
    ASSERT_EQ(put_outer_domain_first(two.f), 0);
    EXPECT_EQ(two.f->nedges[0], 4);
    EXPECT_EQ(two.f->edgeptr[0], 104);
    EXPECT_EQ(two.f->edgeptr[4], 100);
    EXPECT_DOUBLE_EQ(two.start(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(two.start(4, 0), 0.4);
}

TEST(PrepareSeamSplitDomains, LoopInsideTheRangeNeedsNoSplit) {
    SeamSplitLoopFace lf({{1, 1, 2, 1, 2, 2, 1, 2}});
    int32_t needed = -5;
    ASSERT_EQ(prepare_seam_split_domains(lf.f, 1, 0, 0, 0, kCyl, &needed), 0);
    EXPECT_EQ(needed, 0);
}

TEST(PrepareSeamSplitDomains, CylinderLoopJumpingAcrossTheSeamAsksForTheSplit) {
    // The loop runs from u = 5.9 to 0.3 (read across the seam): joints jump
    // by nearly a period.
    SeamSplitLoopFace lf({{5.9, 1, 0.3, 1, 0.3, 2, 5.9, 2}});
    int32_t needed = 0;
    ASSERT_EQ(prepare_seam_split_domains(lf.f, 1, 0, 0, 0, kCyl, &needed), 0);
    EXPECT_EQ(needed, 1);
    // A jump of 0.09 of the period alone does not wrap, but straddling u_min does.
    SeamSplitLoopFace near({{-0.2, 1, 0.3, 1, 0.3, 2, -0.2, 2}});
    ASSERT_EQ(prepare_seam_split_domains(near.f, 1, 0, 0, 0, kCyl, &needed), 0);
    EXPECT_EQ(needed, 1);
}

TEST(PrepareSeamSplitDomains, TorusFaceOfHolesOnlyGetsAnEmptyDomainFirst) {
    const double torus[4] = {0, 0, kTurn, kTurn};
    SeamSplitLoopFace lf({{1, 1, 1, 2, 2, 2, 2, 1}, {3, 3, 3, 4, 4, 4, 4, 3}});
    int32_t needed = 0;
    ASSERT_EQ(prepare_seam_split_domains(lf.f, 1, 1, 0, 0, torus, &needed), 0);
    EXPECT_EQ(needed, 1);
    ASSERT_EQ(lf.f->ndom, 3);
    EXPECT_EQ(lf.f->nedges[0], 0);
    EXPECT_EQ(lf.f->nedges[1], 4);
    EXPECT_EQ(lf.f->nedges[2], 4);
}

TEST(PrepareSeamSplitDomains, PointsBeyondAPoleSideAskForTheSplit) {
    const double sphere[4] = {-kPi / 2, 0, kPi / 2, kTurn};
    SeamSplitLoopFace lf({{-1.7, 1, 0, 1, 0, 2, -1.7, 2}});
    int32_t needed = 0;
    ASSERT_EQ(prepare_seam_split_domains(lf.f, 0, 1, 1, 0, sphere, &needed), 0);
    EXPECT_EQ(needed, 1);
    SeamSplitLoopFace inside({{-1.0, 1, 0, 1, 0, 2, -1.0, 2}});
    ASSERT_EQ(prepare_seam_split_domains(inside.f, 0, 1, 1, 0, sphere, &needed), 0);
    EXPECT_EQ(needed, 0);
}

TEST(RemovePoleVertexLoops, VertexLoopOnAPoleReachedByAnEdgeGoes) {
    const double sphere[4] = {-kPi / 2, 0, kPi / 2, kTurn};
    // The outer loop touches u_min = -pi/2; the vertex loop stands there too.
    SeamSplitLoopFace lf({{-kPi / 2, 1, 0, 1, 0, 2}, {-kPi / 2 + 0.0005, 3}});
    ASSERT_EQ(lf.f->ndom, 2);
    ASSERT_EQ(remove_pole_vertex_loops(lf.f, sphere, 1, 0), 0);
    EXPECT_EQ(lf.f->ndom, 1);
    // Without a pole code the vertex loop stays.
    SeamSplitLoopFace kept({{-kPi / 2, 1, 0, 1, 0, 2}, {-kPi / 2, 3}});
    ASSERT_EQ(remove_pole_vertex_loops(kept.f, sphere, 2, 0), 0);
    EXPECT_EQ(kept.f->ndom, 2);
}

TEST(JoinSeamFaceLoops, CurveAPeriodAwayIsMovedOntoThePreviousEnd) {
    // The second curve was read a period up.
    SeamSplitLoopFace lf({{1, 1, 2, 1, 2, 2, 1, 2}});
    for (int i = 0; i < lf.f->curvelist[1]->npoints; ++i) lf.f->curvelist[1]->points[4 * i] += kTurn;
    ASSERT_EQ(join_seam_face_loops(lf.f, 1, 0, kCyl), 0);
    EXPECT_NEAR(lf.start(1, 0), 2.0, 1e-12);
}

TEST(JoinSeamFaceLoops, LoopClosingOnlyAcrossAPeriodIsAnError) {
    // Out along one curve and back along one a period further on.
    SeamSplitLoopFace two({{0.5, 1, 3.0, 1}});
    free_pcurve(&two.f->curvelist[1]);
    create_uv_line(3.0, 1, 0.5 + kTurn, 1, &two.f->curvelist[1]);
    EXPECT_EQ(join_seam_face_loops(two.f, 1, 0, kCyl), -1);
}

}  // namespace seam_split_tests
