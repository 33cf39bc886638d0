// Null-geometry gap edges of a face given real geometry, and the split
// parameter search along a face's (u,v) curve.
#include "catia4/brep/single_edge_loops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "support/brep_test_solids.h"

namespace {

// A square face on the plane z = 0 ((u, v) = (x, y)) whose last use, from
// (0, 10) back to (gap_end, 0), is a null-geometry gap: edges A, B and C
// with strings and a vertex V0 shared by C's end and A's start.
struct GapFace {
    gco_block block = make_test_block(64);
    int32_t face = 0, A = 0, B = 0, C = 0, V0 = 0, V1 = 0, V2 = 0;

    GapFace() {
        const double gap_start_u = 0.0;
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
        const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, w[3] = {0, 1, 0};
        const int32_t plane = append_test_entity(&block, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, u, w));
        const double a[6] = {0, 0, 0, 10, 0, 0}, b[6] = {10, 0, 0, 10, 10, 0}, c[6] = {10, 10, 0, gap_start_u, 10, 0};
        const int32_t ca = append_test_entity(&block, GCO_STRING, create_string(303, a, 304));
        const int32_t cb = append_test_entity(&block, GCO_STRING, create_string(303, b, 304));
        const int32_t cc = append_test_entity(&block, GCO_STRING, create_string(303, c, 304));
        face = block.num_ents;
        A = face + 1, B = face + 2, C = face + 3, V0 = face + 4, V1 = face + 5, V2 = face + 6;
        gco_face* f = create_face(2100, 0, static_cast<int>(plane), 1, 4, 1);
        f->nedges[0] = 4;
        const int32_t uses[4] = {A, B, C, 0};
        const double uv[4][4] = {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, gap_start_u, 10}, {gap_start_u, 10, 0, 0}};
        for (int k = 0; k < 4; ++k) {
            f->edgeptr[k] = uses[k];
            f->direction[k] = 1;
            create_uv_line(uv[k][0], uv[k][1], uv[k][2], uv[k][3], &f->curvelist[k]);
        }
        append_test_entity(&block, GCO_FACE, f);
        const int32_t faces[1] = {face};
        const int32_t va[2] = {V0, V1}, vb[2] = {V1, V2}, vc[2] = {V2, V0};
        append_test_entity(&block, GCO_EDGE, create_edge(2200, static_cast<int>(ca), 1, faces, va));
        append_test_entity(&block, GCO_EDGE, create_edge(2200, static_cast<int>(cb), 1, faces, vb));
        append_test_entity(&block, GCO_EDGE, create_edge(2200, static_cast<int>(cc), 1, faces, vc));
        const double p0[3] = {0, 5, 0}, p1[3] = {10, 0, 0}, p2[3] = {10, 10, 0};
        const int32_t l0[2] = {C, A}, l1[2] = {A, B}, l2[2] = {B, C};
        append_test_entity(&block, GCO_VERTEX, create_vertex(2300, p0, static_cast<int>(face), 2, l0));
        append_test_entity(&block, GCO_VERTEX, create_vertex(2300, p1, static_cast<int>(face), 2, l1));
        append_test_entity(&block, GCO_VERTEX, create_vertex(2300, p2, static_cast<int>(face), 2, l2));
    }
    ~GapFace() { free_gco_block(&block); }
    template <class T>
    T* at(int32_t id) { return static_cast<T*>(block.gco_data[id].entity); }
};

TEST(NullEdgeRepair, GapOffAPoleBecomesAnEdgeWithVertexAndCurve) {
    GapFace g;
    FaceSlots slots{&g.block, nullptr};
    int32_t next = g.block.num_ents;
    const int32_t e = next, v = next + 1, c = next + 2;
    ASSERT_EQ(repair_null_edges(g.face, slots, &next), 0);
    g.block.num_ents = next;
    ASSERT_EQ(next, e + 3);
    const gco_face* f = g.at<gco_face>(g.face);
    EXPECT_EQ(f->edgeptr[3], e);
    EXPECT_EQ(f->direction[3], 1);
    ASSERT_EQ(slot_entity_type(g.block.gco_data, e), GCO_EDGE);
    ASSERT_EQ(slot_entity_type(g.block.gco_data, v), GCO_VERTEX);
    ASSERT_EQ(slot_entity_type(g.block.gco_data, c), GCO_PCURVE);
    const gco_edge* E = g.at<gco_edge>(e);
    EXPECT_EQ(E->curvid, c);
    EXPECT_EQ(E->vertid[0], g.V0);
    EXPECT_EQ(E->vertid[1], v);
    // V0 moved onto the gap's start; the new vertex starts edge A.
    const gco_vertex* V0 = g.at<gco_vertex>(g.V0);
    EXPECT_NEAR(V0->org[0], 0.0, 1e-9);
    EXPECT_NEAR(V0->org[1], 10.0, 1e-9);
    EXPECT_EQ(V0->edgelist[1], e);
    const gco_vertex* V = g.at<gco_vertex>(v);
    EXPECT_NEAR(std::hypot(V->org[0], V->org[1]), 0.0, 1e-9);
    EXPECT_EQ(g.at<gco_edge>(g.A)->vertid[0], v);
}

TEST(NullEdgeRepair, GapOnAPoleStaysWithoutGeometry) {
    // The gap's two ends map to points 1e-6 apart: a pole.
    GapFace g;
    gco_pcurve* gap = g.at<gco_face>(g.face)->curvelist[3];
    gap->points[0] = 1e-6;   // from (1e-6, 0) to (0, 0)
    gap->points[1] = 0.0;
    FaceSlots slots{&g.block, nullptr};
    int32_t next = g.block.num_ents;
    const int32_t before = next;
    ASSERT_EQ(repair_null_edges(g.face, slots, &next), 0);
    EXPECT_EQ(next, before);
    EXPECT_EQ(g.at<gco_face>(g.face)->edgeptr[3], 0);
}

TEST(SplitParameter, ConvergesOnThePointsImageAlongTheCurve) {
    GapFace g;
    const gco_face* f = g.at<gco_face>(g.face);
    // Along edge B, (10, 0) to (10, 10): the point (10, 3.3, 2) is nearest at 0.33.
    for (const double y : {3.3, 0.0, 10.0, 5.0}) {
        const double X[3] = {10, y, 2};
        double t = -1;
        ASSERT_EQ(find_edge_split_param(g.block.gco_data, f->surfid, f->curvelist[1], X, &t), 0);
        EXPECT_NEAR(t, y / 10, 1e-5) << y;
    }
}

}  // namespace
