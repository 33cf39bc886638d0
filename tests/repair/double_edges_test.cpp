// Removal of a seam edge that its face uses twice: two uses apart split the
// loop in two, a part of null entries becoming a vertex loop at the seam's
// end where it lies; two uses side by side just leave the loop; edges that
// are no such seam are refused and left as they are.
#include "geometry/face_domains.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "facet/face_from_surface.h"
#include "facet/facet_log_fixture.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "support/brep_test_solids.h"

namespace {

// The face of a bare surface (its loop: the seam, the side at the high
// parameter, the seam back, the side at the low parameter; a pole side is an
// entry without an edge), with the ids the tests look at.
struct SeamFace {
    gco_block block = make_test_block(64);
    int32_t face = -1, seam = -1, v0 = -1, v1 = -1;

    explicit SeamFace(bool sphere) {
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
        const double centre[3] = {0, 0, 0}, ref[3] = {1, 0, 0}, axis[3] = {0, 0, 1};
        const int32_t surf = sphere ? append_test_entity(&block, GCO_SPHERE, create_sphere(3202, 3.0, centre))
                                    : append_test_entity(&block, GCO_CYLINDER, create_cylinder(3000, 2.0, centre, ref, axis));
        int32_t solid = -1, next = block.num_ents;
        if (make_face_from_surface(&block, surf, &solid, &next) != 0) return;
        block.num_ents = std::max(block.num_ents, next);
        face = solid + 1;
        seam = loop()->edgeptr[0];
        const gco_edge* e = edge(seam);
        v0 = e->vertid[0];
        v1 = e->vertid[1];
    }
    ~SeamFace() { free_gco_block(&block); }
    gco_face* loop() { return static_cast<gco_face*>(block.gco_data[face].entity); }
    gco_edge* edge(int32_t id) { return static_cast<gco_edge*>(block.gco_data[id].entity); }
    const gco_vertex* vertex(int32_t id) { return static_cast<const gco_vertex*>(block.gco_data[id].entity); }
    std::vector<int32_t> entries() {
        const gco_face* f = loop();
        int32_t n = 0;
        for (int32_t d = 0; d < f->ndom; ++d) n += f->nedges[d];
        return std::vector<int32_t>(f->edgeptr, f->edgeptr + n);
    }
    std::vector<int32_t> counts() { return std::vector<int32_t>(loop()->nedges, loop()->nedges + loop()->ndom); }
    bool deleted(int32_t id) { return block.gco_data[id].he_id == -1; }
};

// Warnings on and a progress file of the test's own.
using DoubleEdges = FacetLogTest;

TEST_F(DoubleEdges, ASphereSeamLeavesAVertexLoopAtEachPole) {
    SeamFace s(true);
    ASSERT_GT(s.face, 0);
    ASSERT_EQ(s.entries(), (std::vector<int32_t>{s.seam, 0, s.seam, 0}));
    const gco_pcurve* at_high_pole = s.loop()->curvelist[1];
    const gco_pcurve* at_low_pole = s.loop()->curvelist[3];
    const int32_t curve = s.edge(s.seam)->curvid;
    ASSERT_EQ(process_double_edges(s.block.gco_data, s.seam), 0);
    // The seam runs from the low pole (v0) to the high one: the part after
    // its second use lies at the low pole, the part between at the high one.
    EXPECT_EQ(s.counts(), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(s.entries(), (std::vector<int32_t>{-s.v0, -s.v1}));
    EXPECT_EQ(s.loop()->curvelist[0], at_low_pole);
    EXPECT_EQ(s.loop()->curvelist[1], at_high_pole);
    EXPECT_TRUE(s.deleted(s.seam));
    EXPECT_FALSE(s.deleted(curve));
    EXPECT_EQ(s.vertex(s.v0)->ncurves, 0);
    EXPECT_EQ(s.vertex(s.v1)->ncurves, 0);
    EXPECT_EQ(log().find("Inconsistency"), std::string::npos);   // both hold a vertex loop
}

TEST_F(DoubleEdges, ACylinderSeamSplitsTheLoopIntoItsTwoCircles) {
    SeamFace s(false);
    ASSERT_GT(s.face, 0);
    const std::vector<int32_t> before = s.entries();
    ASSERT_EQ(before.size(), 4u);
    ASSERT_EQ(before[2], s.seam);
    ASSERT_EQ(process_double_edges(s.block.gco_data, s.seam), 0);
    EXPECT_EQ(s.counts(), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(s.entries(), (std::vector<int32_t>{before[3], before[1]}));
    EXPECT_NE(s.loop()->curvelist[0], nullptr);
    EXPECT_NE(s.loop()->curvelist[1], nullptr);
    // Each end vertex still has its circle; nothing to report.
    EXPECT_EQ(s.vertex(s.v0)->ncurves, 2);
    EXPECT_EQ(s.vertex(s.v1)->ncurves, 2);
    EXPECT_EQ(log().find("Inconsistency"), std::string::npos);
}

TEST_F(DoubleEdges, UsesSideBySideLeaveTheLoopTwoEntriesShorter) {
    // The cylinder's loop put in the order seam, seam, circle, circle, and in
    // the order seam, circle, circle, seam (first and last count as side by
    // side).
    for (int order = 0; order < 2; ++order) {
        SeamFace s(false);
        ASSERT_GT(s.face, 0);
        gco_face* f = s.loop();
        const int32_t c1 = f->edgeptr[1], c0 = f->edgeptr[3];
        const int32_t want[2][4] = {{s.seam, s.seam, c1, c0}, {s.seam, c1, c0, s.seam}};
        const int from[2][4] = {{0, 2, 1, 3}, {0, 1, 3, 2}};
        std::vector<int32_t> dir(f->direction, f->direction + 4);
        std::vector<gco_pcurve*> curves(f->curvelist, f->curvelist + 4);
        for (int k = 0; k < 4; ++k) {
            f->edgeptr[k] = want[order][k];
            f->direction[k] = dir[static_cast<size_t>(from[order][k])];
            f->curvelist[k] = curves[static_cast<size_t>(from[order][k])];
        }
        ASSERT_EQ(process_double_edges(s.block.gco_data, s.seam), 0) << order;
        EXPECT_EQ(s.counts(), (std::vector<int32_t>{2})) << order;
        EXPECT_EQ(s.entries(), (std::vector<int32_t>{c1, c0})) << order;
        EXPECT_EQ(f->curvelist[0], curves[1]) << order;
        EXPECT_EQ(f->curvelist[1], curves[3]) << order;
        EXPECT_EQ(f->curvelist[2], nullptr) << order;
        EXPECT_EQ(f->curvelist[3], nullptr) << order;
        EXPECT_TRUE(s.deleted(s.seam)) << order;
        // The vertices keep their circles and no longer list the seam.
        for (int32_t v : {s.v0, s.v1}) {
            EXPECT_FALSE(s.deleted(v)) << order;
            const gco_vertex* vx = s.vertex(v);
            EXPECT_EQ(std::count(vx->edgelist, vx->edgelist + vx->ncurves, s.seam), 0) << order;
        }
    }
}

TEST_F(DoubleEdges, SideBySideUsesOfAnEdgeWithAVertexOfItsOwnDeleteThatVertex) {
    SeamFace s(true);
    ASSERT_GT(s.face, 0);
    gco_face* f = s.loop();
    // seam, seam back, then the two pole entries: both end vertices list
    // only the seam.
    std::swap(f->edgeptr[1], f->edgeptr[2]);
    std::swap(f->direction[1], f->direction[2]);
    std::swap(f->curvelist[1], f->curvelist[2]);
    ASSERT_EQ(remove_adjacent_double_edge(s.block.gco_data, s.seam, 0, 0, 1), 0);
    EXPECT_EQ(s.entries(), (std::vector<int32_t>{0, 0}));
    EXPECT_TRUE(s.deleted(s.seam));
    EXPECT_TRUE(s.deleted(s.v0));
    EXPECT_TRUE(s.deleted(s.v1));
}

TEST_F(DoubleEdges, EdgesThatAreNoSuchSeamAreRefusedAndKept) {
    SeamFace s(false);
    ASSERT_GT(s.face, 0);
    const std::vector<int32_t> before = s.entries();
    const int32_t circle = before[1];
    EXPECT_EQ(process_double_edges(s.block.gco_data, circle), -1);   // used once
    EXPECT_EQ(process_double_edges(s.block.gco_data, s.face), -1);   // not an edge
    EXPECT_EQ(process_double_edges(s.block.gco_data, -3), -1);
    // Wrong places for the side-by-side removal.
    EXPECT_EQ(remove_adjacent_double_edge(s.block.gco_data, s.seam, 0, 0, 1), -1);
    // The seam in two loops of its face.
    gco_face* f = s.loop();
    f->nedges[0] = 2;
    int32_t* counts = static_cast<int32_t*>(gco_realloc(f->nedges, 2 * sizeof(int32_t)));
    ASSERT_NE(counts, nullptr);
    f->nedges = counts;
    f->nedges[1] = 2;
    f->ndom = 2;
    EXPECT_EQ(process_double_edges(s.block.gco_data, s.seam), -1);
    // The seam named by two faces.
    f->nedges[0] = 4;
    f->ndom = 1;
    s.edge(s.seam)->faceid[1] = s.face + 100;
    EXPECT_EQ(process_double_edges(s.block.gco_data, s.seam), -1);
    s.edge(s.seam)->faceid[1] = s.face;
    EXPECT_EQ(s.entries(), before);
    EXPECT_FALSE(s.deleted(s.seam));
}

}  // namespace
