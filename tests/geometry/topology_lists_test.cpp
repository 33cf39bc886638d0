// Loop entries of faces: a new edge put into a loop beside an entry (where
// it goes by the entry's sense, the sense and (u, v) curve it takes), and the
// other use of an edge (in the edge's other face, or a seam's other entry in
// the same face).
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

namespace {

// Faces 1 (loops [5, 6], [7]) and 2 (loops [8], [7, 6]) share edges 6 and 7;
// face 3 uses seam edge 9 twice; edge 5 has one face; edge 10 names face 2,
// which does not use it.
void partner_block(curve_test::TestBlock& b) {
    b.put(1, GCO_FACE, face_test::face_with(0, {{{5, 1}, {6, 1}}, {{7, 1}}}));
    b.put(2, GCO_FACE, face_test::face_with(0, {{{8, 1}}, {{7, -1}, {6, -1}}}));
    b.put(3, GCO_FACE, face_test::face_with(0, {{{9, 1}, {4, 1}, {9, -1}}, {{10, 1}}}));
    auto edge = [](int32_t nface, int32_t f0, int32_t f1) {
        const int32_t faces[2] = {f0, f1}, verts[2] = {0, 0};
        return create_edge(2200, 0, nface, faces, verts);
    };
    b.put(5, GCO_EDGE, edge(1, 1, -1));
    b.put(6, GCO_EDGE, edge(2, 1, 2));
    b.put(7, GCO_EDGE, edge(2, 2, 1));
    b.put(8, GCO_EDGE, edge(1, 2, -1));
    b.put(9, GCO_EDGE, edge(2, 3, 3));
    b.put(10, GCO_EDGE, edge(2, 3, 2));
}

}  // namespace

// Entries and loops are counted over the whole face.
TEST(EdgePartnerUse, OtherFaceOrTheSeamsOtherEntry) {
    curve_test::TestBlock b(12);
    partner_block(b);
    struct Case {
        const char* name;
        int32_t face, entry;
        int32_t other_face, other_entry, other_loop;
    };
    const std::vector<Case> cases = {
        {"second loop of the other face", 1, 1, 2, 2, 1},
        {"back from there", 2, 2, 1, 1, 0},
        {"other face, first entry of its second loop", 1, 2, 2, 1, 1},
        {"seam, first use", 3, 0, 3, 2, 0},
        {"seam, second use", 3, 2, 3, 0, 0},
        {"the other face does not use the edge", 3, 3, 2, -1, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int32_t of = -7, oe = -7, ol = -7;
        ASSERT_EQ(edge_partner_use(b.slots(), k.face, k.entry, &of, &oe, &ol), 0);
        EXPECT_EQ(of, k.other_face);
        EXPECT_EQ(oe, k.other_entry);
        EXPECT_EQ(ol, k.other_loop);
    }
}

TEST(EdgePartnerUse, NoEdgeOfTwoFacesIsRefused) {
    curve_test::TestBlock b(12);
    partner_block(b);
    int32_t of = -7, oe = -7, ol = -7;
    EXPECT_EQ(edge_partner_use(b.slots(), 1, 0, &of, &oe, &ol), -1);   // edge 5 has one face
    EXPECT_EQ(edge_partner_use(b.slots(), 3, 1, &of, &oe, &ol), -1);   // slot 4 holds no edge
    EXPECT_EQ(edge_partner_use(b.slots(), 1, 3, &of, &oe, &ol), -1);   // no entry 3
    EXPECT_EQ(edge_partner_use(b.slots(), 6, 0, &of, &oe, &ol), -1);   // not a face
    EXPECT_EQ(edge_partner_use(nullptr, 1, 1, &of, &oe, &ol), -1);
    EXPECT_EQ(of, -7);
}

// The next edge entry of a loop wraps round from its last entry to its first
// and steps over one place that is no edge (a vertex loop or an empty place);
// two such places in a row, a loop of one entry or of two with one edge, an entry outside the loop's
// run or no such loop find none.
TEST(CheckSolidFaceLinks, NextEdgeEntryOfTheLoop) {
    // Loop 0: 11, an empty place, 13, 14; loop 1: 21, a vertex loop, an empty place.
    gco_face* f = face_test::face_with(1, {{{11, 1}, {0, 1}, {13, -1}, {14, 1}}, {{21, 1}, {-5, 1}, {0, 1}}});
    int32_t next = -7;
    EXPECT_EQ(check_solid_face_links(f, 0, 0, 0, 3, &next), 0);
    EXPECT_EQ(next, 2);   // over the empty place
    EXPECT_EQ(check_solid_face_links(f, 2, 0, 0, 3, &next), 0);
    EXPECT_EQ(next, 3);
    EXPECT_EQ(check_solid_face_links(f, 3, 0, 0, 3, &next), 0);
    EXPECT_EQ(next, 0);   // wraps to the loop's first entry
    next = -7;
    EXPECT_EQ(check_solid_face_links(f, 4, 1, 4, 6, &next), -1);   // two places without an edge
    EXPECT_EQ(next, -7);
    EXPECT_EQ(check_solid_face_links(f, 4, 1, 4, 4, &next), -1);   // a loop of one entry
    EXPECT_EQ(check_solid_face_links(f, 4, 0, 0, 3, &next), -1);   // entry outside the run
    EXPECT_EQ(check_solid_face_links(f, 0, 2, 0, 3, &next), -1);   // no such loop
    EXPECT_EQ(check_solid_face_links(nullptr, 0, 0, 0, 3, &next), -1);
    EXPECT_EQ(next, -7);
    free_face(&f);
    // Two entries, the other no edge: none.
    gco_face* g = face_test::face_with(1, {{{11, 1}, {0, 1}}});
    EXPECT_EQ(check_solid_face_links(g, 0, 0, 0, 1, &next), -1);
    free_face(&g);
}
