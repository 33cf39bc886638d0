// Division of edge curves at C0 knots: the number of entities appended, close
// knots merged, smooth joints removed, closed curves halved, the vertex of a
// closed edge keeping both pieces.
#include "repair/curve_knot_division.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/pcurve_edit.h"
#include "support/brep_test_solids.h"

namespace {

// A block holding one edge (no faces) on a NURBS pcurve of degree p with the
// given control points (x, y, z) and stored knots; its vertices at the
// curve's ends, or one vertex for both ends when the curve is closed.
struct DivisionEdge {
    gco_block block = make_test_block(8);
    int32_t curve = -1, edge = -1, v0 = -1, v1 = -1;
    DivisionEdge(int p, const std::vector<std::array<double, 3>>& pts, const std::vector<double>& knots,
                 bool one_vertex = false) {
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
        std::vector<double> data;
        for (const auto& q : pts) data.insert(data.end(), {q[0], q[1], q[2], 1.0});
        const double origin[3] = {0, 0, 0};
        curve = append_test_entity(
            &block, GCO_PCURVE,
            create_pcurve(702, p, static_cast<int>(pts.size()), data.data(), knots.data(), origin, 0, nullptr, 0, 0, 0, 0, 0));
        const int32_t no_edges[1] = {0};
        v0 = append_test_entity(&block, GCO_VERTEX, create_vertex(2300, pts.front().data(), 0, 0, no_edges));
        v1 = one_vertex ? v0 : append_test_entity(&block, GCO_VERTEX, create_vertex(2300, pts.back().data(), 0, 0, no_edges));
        const int32_t faces[2] = {-1, -1};
        const int32_t verts[2] = {v0, v1};
        edge = append_test_entity(&block, GCO_EDGE, create_edge(2200, curve, 0, faces, verts));
        for (int32_t v : {v0, v1}) {
            auto* vx = object<gco_vertex>(block, v);
            if (one_vertex && v == v1 && vx->ncurves == 1) break;
            vx->edgelist = static_cast<int32_t*>(std::realloc(vx->edgelist, sizeof(int32_t) * (vx->ncurves + 1)));
            vx->edgelist[vx->ncurves++] = edge;
        }
    }
    ~DivisionEdge() { free_gco_block(&block); }
    gco_pcurve* pcurve(int32_t id) { return object<gco_pcurve>(block, id); }
};

// A quadratic zig-zag with n C0 joints: 2 n + 3 points, knots 0 0 1 1 ... .
DivisionEdge* zigzag_edge(int joints, const std::vector<double>& knots) {
    std::vector<std::array<double, 3>> pts;
    for (int i = 0; i < 2 * joints + 3; ++i) pts.push_back({double(i), double(i % 2), 0});
    return new DivisionEdge(2, pts, knots);
}

TEST(CurveKnotDivision, DividingAtKJointsAppendsThreeKEntities) {
    std::unique_ptr<DivisionEdge> e(zigzag_edge(2, {0, 0, 1, 1, 2, 2, 3, 3}));
    int32_t count = e->block.num_ents, flag = 0;
    const int32_t before = count;
    ASSERT_EQ(divide_edge_at_multiple_knots(&e->block, &count, e->edge, &flag), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(count, before + 6);
    // The edge keeps the first piece [0, 1]; the new edges carry [2, 3] and
    // [1, 2] (the later piece is split off first).
    const gco_pcurve* first = e->pcurve(e->curve);
    EXPECT_DOUBLE_EQ(first->extents[1], 1.0);
    EXPECT_DOUBLE_EQ(e->pcurve(before)->extents[0], 2.0);
    EXPECT_DOUBLE_EQ(e->pcurve(before + 3)->extents[0], 1.0);
    EXPECT_DOUBLE_EQ(e->pcurve(before + 3)->extents[1], 2.0);
    // The chain of edges runs v0 -> new vertex at 1 -> new vertex at 2 -> v1.
    const gco_edge* old_edge = object<gco_edge>(e->block, e->edge);
    const gco_edge* middle = object<gco_edge>(e->block, before + 5);
    const gco_edge* last = object<gco_edge>(e->block, before + 2);
    EXPECT_EQ(old_edge->vertid[0], e->v0);
    EXPECT_EQ(old_edge->vertid[1], before + 4);
    EXPECT_EQ(middle->vertid[0], before + 4);
    EXPECT_EQ(middle->vertid[1], before + 1);
    EXPECT_EQ(last->vertid[0], before + 1);
    EXPECT_EQ(last->vertid[1], e->v1);
    EXPECT_EQ(object<gco_vertex>(e->block, e->v1)->edgelist[0], before + 2);
    const gco_vertex* at_one = object<gco_vertex>(e->block, before + 4);
    EXPECT_NEAR(at_one->org[0], 2.0, 1e-12);   // the joint point of knot 1
}

TEST(CurveKnotDivision, CloseJointsBecomeOneAtTheirAverage) {
    // Joints at 1 and 1 + 1e-6 on a range of 3: one piece of 1e-6 goes.
    std::unique_ptr<DivisionEdge> e(zigzag_edge(3, {0, 0, 1, 1, 1 + 1e-6, 1 + 1e-6, 2, 2, 3, 3}));
    int32_t count = e->block.num_ents, flag = 0;
    const int32_t before = count;
    ASSERT_EQ(divide_edge_at_multiple_knots(&e->block, &count, e->edge, &flag), 0);
    EXPECT_EQ(count, before + 6);
    EXPECT_NEAR(e->pcurve(e->curve)->extents[1], 1 + 5e-7, 1e-12);
}

TEST(CurveKnotDivision, SmoothJointIsRemovedNotDivided) {
    // Quadratic with a joint at knot 1 whose legs are collinear and equal:
    // the curve is smooth there.
    DivisionEdge e(2, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 0, 0}}, {0, 0, 1, 1, 2, 2});
    int32_t count = e.block.num_ents, flag = 0;
    const int32_t before = count;
    double ends_before[6];
    ASSERT_EQ(pcurve_end_points(e.pcurve(e.curve), ends_before), 0);
    ASSERT_EQ(divide_edge_at_multiple_knots(&e.block, &count, e.edge, &flag), 0);
    EXPECT_EQ(count, before);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(e.pcurve(e.curve)->npoints, 4);
}

TEST(CurveKnotDivision, ClosedCurveWithOnlyEndKnotsIsHalved) {
    DivisionEdge e(3, {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 0, 0}}, {0, 0, 0, 1, 1, 1}, true);
    int32_t count = e.block.num_ents, flag = 0;
    const int32_t before = count;
    ASSERT_EQ(divide_edge_at_multiple_knots(&e.block, &count, e.edge, &flag), 0);
    EXPECT_EQ(flag, 1);
    ASSERT_EQ(count, before + 3);
    EXPECT_DOUBLE_EQ(e.pcurve(e.curve)->extents[1], 0.5);
    EXPECT_DOUBLE_EQ(e.pcurve(before)->extents[0], 0.5);
    // The one vertex keeps the old edge, which still starts there, and gains
    // the new one, which ends there.
    const gco_vertex* v = object<gco_vertex>(e.block, e.v0);
    ASSERT_EQ(v->ncurves, 2);
    EXPECT_EQ(v->edgelist[0], e.edge);
    EXPECT_EQ(v->edgelist[1], before + 2);
}

TEST(CurveKnotDivision, OpenSmoothCurveIsLeftAlone) {
    DivisionEdge e(3, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}, {0, 0, 0, 1, 1, 1});
    int32_t count = e.block.num_ents, flag = 0;
    const int32_t before = count;
    EXPECT_EQ(divide_edge_at_multiple_knots(&e.block, &count, e.edge, &flag), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(count, before);
}

TEST(CurveKnotDivision, BlockGrowsWhenItHasNoRoom) {
    std::unique_ptr<DivisionEdge> e(zigzag_edge(2, {0, 0, 1, 1, 2, 2, 3, 3}));
    int32_t count = e->block.num_ents, flag = 0;
    fit_gco_block(&e->block, 0);   // no spare slot left
    ASSERT_EQ(e->block.max_ents, count);
    ASSERT_EQ(divide_edge_at_multiple_knots(&e->block, &count, e->edge, &flag), 0);
    EXPECT_GE(e->block.max_ents, count);
    EXPECT_EQ(e->block.num_ents, count);
}

TEST(CurveKnotDivision, EndSegmentShrunkOntoTheStartIsDropped) {
    // The first span [0, 1] of a cubic collapses onto the start point.
    DivisionEdge e(3, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}},
                   {0, 0, 0, 1, 1, 1, 2, 2, 2});
    gco_pcurve** holder = reinterpret_cast<gco_pcurve**>(&e.block.gco_data[e.curve].entity);
    EXPECT_EQ(check_pcurve_end_segments(holder, 0.0005), 0);
    EXPECT_EQ((*holder)->npoints, 4);
}

}  // namespace
