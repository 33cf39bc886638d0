// Loop entries of faces: a new edge put into a loop beside an entry (where
// it goes by the entry's sense, the sense and (u, v) curve it takes).
#include "geometry/topology_lists.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_test_support.h"
#include "geometry/face_test_support.h"
#include "geometry/face_topology.h"

namespace {

// Loop 0: edges 11 (+1, a curve), 12 (-1, a curve), 13 (+1, none);
// loop 1: 21 (+1, a curve), 22 (-1, none).
gco_face* two_loop_face() {
    gco_face* f = face_test::face_with(1, {{{11, 1}, {12, -1}, {13, 1}}, {{21, 1}, {22, -1}}});
    f->curvelist[0] = create_uv_line(0, 0, 1, 0, nullptr);
    f->curvelist[1] = create_uv_line(1, 0, 1, 2, nullptr);
    f->curvelist[3] = create_uv_line(5, 5, 6, 5, nullptr);
    return f;
}

std::vector<int32_t> entry_edges(const gco_face* f) {
    int32_t n = 0;
    for (int32_t d = 0; d < f->ndom; ++d) n += f->nedges[d];
    return std::vector<int32_t>(f->edgeptr, f->edgeptr + n);
}

}  // namespace

// After the entry along its edge the new edge follows it; an entry used
// against its edge gives its place to the new edge and moves on by one. Either
// way the entry after it takes the entry's sense and a copy of its (u, v)
// curve, the entry keeps its own, and the later entries move on with theirs.
TEST(InsertFaceLoopEdge, NewEdgeFollowsTheOldOneAlongItsCurve) {
    struct Case {
        const char* name;
        int32_t loop, entry;
        std::vector<int32_t> edges;
        std::vector<int32_t> counts;
    };
    const std::vector<Case> cases = {
        {"along its edge, with a curve", 0, 0, {11, 99, 12, 13, 21, 22}, {4, 2}},
        {"against its edge, with a curve", 0, 1, {11, 99, 12, 13, 21, 22}, {4, 2}},
        {"last of its loop, no curve", 0, 2, {11, 12, 13, 99, 21, 22}, {4, 2}},
        {"first of the second loop", 1, 3, {11, 12, 13, 21, 99, 22}, {3, 3}},
        {"last of the face, against its edge", 1, 4, {11, 12, 13, 21, 99, 22}, {3, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        gco_face* f = two_loop_face();
        const int32_t e = k.entry, sense = f->direction[e];
        gco_pcurve* own = f->curvelist[e];
        std::vector<gco_pcurve*> later(f->curvelist + e + 1, f->curvelist + 5);
        ASSERT_EQ(insert_face_loop_edge(f, k.loop, e, 99), 0);
        EXPECT_EQ(entry_edges(f), k.edges);
        EXPECT_EQ(std::vector<int32_t>(f->nedges, f->nedges + 2), k.counts);
        EXPECT_EQ(f->direction[e], sense);
        EXPECT_EQ(f->direction[e + 1], sense);
        EXPECT_EQ(f->curvelist[e], own);
        if (own == nullptr) {
            EXPECT_EQ(f->curvelist[e + 1], nullptr);
        } else {
            ASSERT_NE(f->curvelist[e + 1], nullptr);
            EXPECT_NE(f->curvelist[e + 1], own);
            EXPECT_EQ(pcurves_match(f->curvelist[e + 1], own, 1e-12), 1);
        }
        for (size_t i = 0; i < later.size(); ++i) EXPECT_EQ(f->curvelist[e + 2 + i], later[i]) << i;
        free_face(&f);
    }
}

TEST(InsertFaceLoopEdge, EntryOutsideTheLoopLeavesTheFace) {
    gco_face* f = two_loop_face();
    int32_t* edges = f->edgeptr;
    EXPECT_EQ(insert_face_loop_edge(f, 1, 2, 99), -1);   // entry 2 is in loop 0
    EXPECT_EQ(insert_face_loop_edge(f, 0, 3, 99), -1);
    EXPECT_EQ(insert_face_loop_edge(f, 2, 0, 99), -1);
    EXPECT_EQ(insert_face_loop_edge(f, 0, -1, 99), -1);
    EXPECT_EQ(insert_face_loop_edge(nullptr, 0, 0, 99), -1);
    EXPECT_EQ(f->edgeptr, edges);
    EXPECT_EQ(f->nedges[0], 3);
    EXPECT_EQ(f->nedges[1], 2);
    free_face(&f);
}

// A face without (u, v) curves stays without.
TEST(InsertFaceLoopEdge, FaceWithoutCurves) {
    gco_face* f = face_test::face_with(1, {{{11, -1}}});
    std::free(f->curvelist);
    f->curvelist = nullptr;
    ASSERT_EQ(insert_face_loop_edge(f, 0, 0, 99), 0);
    EXPECT_EQ(entry_edges(f), (std::vector<int32_t>{99, 11}));
    EXPECT_EQ(f->curvelist, nullptr);
    free_face(&f);
}
