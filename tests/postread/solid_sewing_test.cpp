// The program's own sewing: open boxes and lids, vertex matching on and off
// the grid, edge splitting, coinciding edge groups, vertex fans and edge
// joining, sliver faces, merged edges between a plane and a surface of
// revolution, and damaged topology.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/conic_eval.h"
#include "geometry/curve_dispatch.h"
#include "gco/objects/topology.h"
#include "postread/sewing_support.h"
#include "postread/solid_sewing.h"
#include "support/constraint_test_surfaces.h"
#include "support/polyhedron_test_solids.h"
#include "support/postread_test_support.h"
#include "support/sew_test_faces.h"

namespace {

constexpr double kSewTol = 0.1;

class SewingTest : public PostReadTest {
protected:
    void SetUp() override {
        PostReadTest::SetUp();
        unsetenv("KW_DEBUG_SEW_SOLID");
    }
    void TearDown() override {
        unsetenv("KW_DEBUG_SEW_SOLID");
        PostReadTest::TearDown();
    }
    TestBlock b;
    gco_block* blk() { return &b.block; }
    gco_brep* solid(int32_t id) { return static_cast<gco_brep*>(b.slots()[id].entity); }
    gco_edge* edge(int32_t id) { return sew_edge(blk(), id); }
    gco_face* face(int32_t id) { return sew_face(blk(), id); }
    int type(int32_t id) { return live_type(b.slots(), b.count(), id); }
    int sew(std::vector<int32_t>& bodies, int32_t* count, double tol = kSewTol) {
        return sew_solids(blk(), bodies, count, tol);
    }
};

// The six sides of the cube [0, s]^3, loops counter-clockwise from outside.
std::vector<SewLoop> cube_sides(double s) {
    return {
        {{0, 0, 0}, {0, s, 0}, {s, s, 0}, {s, 0, 0}},   // bottom, -z
        {{0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}},   // top (the lid), +z
        {{0, 0, 0}, {s, 0, 0}, {s, 0, s}, {0, 0, s}},   // -y
        {{0, s, 0}, {0, s, s}, {s, s, s}, {s, s, 0}},   // +y
        {{0, 0, 0}, {0, 0, s}, {0, s, s}, {0, s, 0}},   // -x
        {{s, 0, 0}, {s, s, 0}, {s, s, s}, {s, 0, s}},   // +x
    };
}

// Every edge use of the solid's faces shared with another face: the
// orientation products of the pairs of uses.
std::vector<int> orientation_products(const gco_block* block, int32_t solid_id) {
    std::vector<int> out;
    const auto* s = static_cast<const gco_brep*>(block->gco_data[solid_id].entity);
    for (int i = 0; i < s->nfaces[0]; ++i) {
        const int32_t F = s->faceid[i];
        const gco_face* f = sew_face(block, F);
        for (int k = 0; k < f->nedges[0]; ++k) {
            const gco_edge* e = sew_edge(block, f->edgeptr[k]);
            if (!e || e->nface != 2) continue;
            const int32_t G = e->faceid[0] == F ? e->faceid[1] : e->faceid[0];
            const gco_face* g = sew_face(block, G);
            for (int j = 0; j < g->nedges[0]; ++j)
                if (g->edgeptr[j] == f->edgeptr[k])
                    out.push_back(g->direction[j] * f->direction[k] * f->dirn * g->dirn);
        }
    }
    return out;
}

TEST_F(SewingTest, OpenBoxAndLidSewIntoOneClosedSolid) {
    const auto sides = cube_sides(10.0);
    std::vector<int32_t> box;
    for (int i = 0; i < 6; ++i)
        if (i != 1) box.push_back(append_sew_face(blk(), sides[i]));
    const int32_t open_box = append_sew_solid(blk(), box);
    const int32_t lid = append_sew_solid(blk(), {append_sew_face(blk(), sides[1])});
    std::vector<int32_t> bodies{open_box, lid};
    int32_t count = 2;
    ASSERT_EQ(sew(bodies, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(type(bodies[0]), GCO_BREP);
    EXPECT_EQ(solid(bodies[0])->complet, 0);
    EXPECT_EQ(solid(bodies[0])->nfaces[0], 6);
    const std::vector<int32_t> edges = sew_solid_edges(blk(), bodies[0]);
    EXPECT_EQ(edges.size(), 12u);
    for (const int32_t e : edges) EXPECT_EQ(edge(e)->nface, 2) << "edge " << e;
    const std::vector<int> products = orientation_products(blk(), bodies[0]);
    EXPECT_EQ(products.size(), 24u);
    for (const int p : products) EXPECT_EQ(p, -1);
    // The input solids are deleted, the faces name the new body.
    EXPECT_EQ(b.slots()[open_box].he_id, -1);
    EXPECT_EQ(b.slots()[lid].he_id, -1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(face(solid(bodies[0])->faceid[i])->solid, bodies[0]);
    // Eight vertices are left, each listing three edges.
    std::vector<int32_t> verts;
    for (const int32_t e : edges)
        for (const int32_t v : edge(e)->vertid)
            if (std::find(verts.begin(), verts.end(), v) == verts.end()) verts.push_back(v);
    ASSERT_EQ(verts.size(), 8u);
    for (const int32_t v : verts) EXPECT_EQ(sew_vertex(blk(), v)->ncurves, 3);
}

TEST_F(SewingTest, ALidWhoseLoopRunsTheWrongWayIsReversed) {
    auto sides = cube_sides(10.0);
    std::reverse(sides[1].begin(), sides[1].end());
    std::vector<int32_t> faces;
    for (const SewLoop& l : sides) faces.push_back(append_sew_face(blk(), l));
    std::vector<int32_t> bodies{append_sew_solid(blk(), faces)};
    int32_t count = 1;
    ASSERT_EQ(sew(bodies, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(type(bodies[0]), GCO_BREP);
    EXPECT_EQ(face(faces[1])->dirn, -1);
    for (const int p : orientation_products(blk(), bodies[0])) EXPECT_EQ(p, -1);
}

TEST_F(SewingTest, ARimEdgeOneAndAHalfTolerancesAwayLeavesASheet) {
    const auto sides = cube_sides(10.0);
    std::vector<int32_t> faces;
    for (int i = 0; i < 6; ++i) {
        if (i == 1)   // the lid's first edge bows out by 1.5 tol in its middle
            faces.push_back(append_sew_face(blk(), sides[i], {}, {{0, {5.0, -1.5 * kSewTol, 10.0}}}));
        else
            faces.push_back(append_sew_face(blk(), sides[i]));
    }
    std::vector<int32_t> bodies{append_sew_solid(blk(), faces)};
    int32_t count = 1;
    ASSERT_EQ(sew(bodies, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(type(bodies[0]), GCO_OPEN_SOLID);
    EXPECT_EQ(solid(bodies[0])->complet, 1);
    int free_edges = 0;
    for (const int32_t e : sew_solid_edges(blk(), bodies[0])) free_edges += edge(e)->nface == 1;
    EXPECT_EQ(free_edges, 2);
}

TEST_F(SewingTest, OneBodyOfOneFaceIsRefused) {
    std::vector<int32_t> bodies{append_sew_solid(blk(), {append_sew_face(blk(), cube_sides(1.0)[0])})};
    int32_t count = 1;
    EXPECT_EQ(sew(bodies, &count), SEW_TOO_FEW_FACES);
    EXPECT_EQ(type(bodies[0]), GCO_OPEN_SOLID);
}

TEST_F(SewingTest, MoreBodiesThanGivenIs1009) {
    const int32_t f1 = append_sew_face(blk(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const int32_t f2 = append_sew_face(blk(), {{5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}});
    std::vector<int32_t> bodies{append_sew_solid(blk(), {f1, f2})};
    int32_t count = 1;
    EXPECT_EQ(sew(bodies, &count), SEW_TOO_MANY_BODIES);
}

TEST_F(SewingTest, BadBodyIdsAre1001) {
    append_sew_face(blk(), cube_sides(1.0)[0]);
    for (const int32_t id : {-1, 1, 1000}) {
        std::vector<int32_t> bodies{id};
        int32_t count = 1;
        EXPECT_EQ(sew(bodies, &count), SEW_BAD_BODY) << id;
    }
}

// Two unit-ish quads side by side along x = 10, the second's shared side
// moved by (shift, 0, 0), on the plane z = 0 or on a tilted plane.
struct PairCase {
    double shift;      // in tolerances
    bool tilted;       // the grid is on only for a tilted plane
    bool merged;       // expected
};

class VertexMatchingTable : public SewingTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(VertexMatchingTable, MergesWithinTheTolerance) {
    const PairCase c = GetParam();
    auto at = [&](double x, double y) { return SewPoint{x, y, c.tilted ? 0.5 * x + 0.3 * y : 0.0}; };
    const double s = c.shift * kSewTol;
    const int32_t fa = append_sew_face(blk(), {at(0, 0), at(10, 0), at(10, 10), at(0, 10)});
    const int32_t fb = append_sew_face(blk(), {at(10 + s, 0), at(20, 0), at(20, 10), at(10 + s, 10)});
    std::vector<int32_t> bodies{append_sew_solid(blk(), {fa}), append_sew_solid(blk(), {fb})};
    int32_t count = 2;
    ASSERT_EQ(sew(bodies, &count), 0);
    EXPECT_EQ(count, c.merged ? 1 : 2);
    const gco_face* a = face(fa);
    const gco_edge* shared = edge(a->edgeptr[1]);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->nface, c.merged ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Table, VertexMatchingTable,
                         ::testing::Values(PairCase{0.5, false, true}, PairCase{1.5, false, false},
                                           PairCase{0.5, true, true}, PairCase{1.5, true, false}));

TEST_F(SewingTest, AVertexNearACellBoundaryIsMatchedAcrossIt) {
    // The vertices span x from 0 to 20: the grid's cell boundary 50 lies at
    // x = 10; the two sides of the seam sit 0.03 on either side of it.
    auto at = [](double x, double y) { return SewPoint{x, y, 0.5 * x + 0.3 * y}; };
    const int32_t fa = append_sew_face(blk(), {at(0, 0), at(9.97, 0), at(9.97, 10), at(0, 10)});
    const int32_t fb = append_sew_face(blk(), {at(10.03, 0), at(20, 0), at(20, 10), at(10.03, 10)});
    std::vector<int32_t> bodies{append_sew_solid(blk(), {fa}), append_sew_solid(blk(), {fb})};
    int32_t count = 2;
    ASSERT_EQ(sew(bodies, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(edge(face(fa)->edgeptr[1])->nface, 2);
}

TEST_F(SewingTest, DebugSwitchWritesTheTraces) {
    setenv("KW_DEBUG_SEW_SOLID", "1", 1);
    run_options.info = 1;
    const auto sides = cube_sides(10.0);
    std::vector<int32_t> faces;
    for (const SewLoop& l : sides) faces.push_back(append_sew_face(blk(), l));
    std::vector<int32_t> bodies{append_sew_solid(blk(), faces)};
    int32_t count = 1;
    ASSERT_EQ(sew(bodies, &count), 0);
    const std::string log = written();
    EXPECT_NE(log.find("initial face data"), std::string::npos);
    EXPECT_NE(log.find("Merge edge "), std::string::npos);
    EXPECT_NE(log.find("sewn solid body"), std::string::npos);
    EXPECT_NE(log.find("final body list - 1 bodies"), std::string::npos);
}

// ---- Edge splitting ---------------------------------------------------------------------

TEST_F(SewingTest, AVertexInsideAFreeEdgeSplitsIt) {
    // A's bottom edge runs from 0 to 10; B meets it with two edges through
    // (5, 0, 0).
    const int32_t fa = append_sew_face(blk(), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    const int32_t fb = append_sew_face(blk(), {{0, 0, 0}, {0, -10, 0}, {10, -10, 0}, {10, 0, 0}, {5, 0, 0}});
    std::vector<int32_t> bodies{append_sew_solid(blk(), {fa, fb})};
    int32_t count = 1;
    run_options.merge_sewn_edges = 0;   // keep the split visible
    ASSERT_EQ(sew(bodies, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(face(fa)->nedges[0], 5);
    EXPECT_EQ(edge(face(fa)->edgeptr[0])->nface, 2);
    EXPECT_EQ(edge(face(fa)->edgeptr[1])->nface, 2);
}

TEST_F(SewingTest, SplitOnlyInsideTheEdgeFartherThanTolFromItsEnds) {
    const int32_t fa = append_sew_face(blk(), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    const int32_t e = face(fa)->edgeptr[0];
    // Loose vertices: one on the edge 0.05 from its start, one in the middle
    // and 0.05 off the edge.
    const double near_end[3] = {0.05, 0, 0}, inside[3] = {4, 0.05, 0};
    const int32_t v1 = b.add(GCO_VERTEX, create_vertex(2300, near_end, 0, 0, nullptr), 'g');
    const int32_t v2 = b.add(GCO_VERTEX, create_vertex(2300, inside, 0, 0, nullptr), 'g');
    std::vector<int32_t> free_edges{e};
    int32_t hint = b.count();
    ASSERT_EQ(split_edges_at_vertices(blk(), free_edges, {v1}, &hint, kSewTol), 0);
    EXPECT_EQ(free_edges.size(), 1u);
    EXPECT_EQ(face(fa)->nedges[0], 4);
    ASSERT_EQ(split_edges_at_vertices(blk(), free_edges, {v2}, &hint, kSewTol), 0);
    ASSERT_EQ(free_edges.size(), 2u);
    EXPECT_EQ(face(fa)->nedges[0], 5);
    EXPECT_EQ(edge(e)->vertid[1], v2);
    EXPECT_EQ(edge(free_edges[1])->vertid[0], v2);
    EXPECT_EQ(face(fa)->edgeptr[1], free_edges[1]);
    EXPECT_EQ(sew_vertex(blk(), v2)->ncurves, 2);
}

TEST_F(SewingTest, ACompositeCurveEdgeEndsTheSplittingWith1005) {
    const int32_t fa = append_sew_face(blk(), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    const int32_t e = face(fa)->edgeptr[0];
    gco_data& curve = b.slots()[edge(e)->curvid];
    curve.header->entity_type = GCO_COMP_CRV;   // the object is left as it is: the type alone is read
    gco_string* kept = static_cast<gco_string*>(curve.entity);
    curve.entity = create_comp_crv(0);
    std::vector<int32_t> free_edges{e};
    int32_t hint = b.count();
    EXPECT_EQ(split_edges_at_vertices(blk(), free_edges, {}, &hint, kSewTol), SEW_CURVE_FAILED);
    auto* cc = static_cast<gco_comp_crv*>(curve.entity);
    free_comp_crv(&cc);
    curve.entity = kept;
    curve.header->entity_type = GCO_STRING;
}

// Two faces whose shared sides lie `bow` apart.
struct MergeCase {
    double bow;          // in tolerances
    int expect_merge;    // 1 merged, 0 not
    bool kept_curve;     // the kept edge's own curve object stays
};

class EdgeMergeTable : public SewingTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(EdgeMergeTable, ChoosesOrRebuildsTheCurve) {
    const MergeCase c = GetParam();
    const int32_t fa = append_sew_face(blk(), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    const double y = -c.bow * kSewTol;
    const int32_t fb = append_sew_face(blk(), {{10, y, 0}, {0, y, 0}, {0, -10, 0}, {10, -10, 0}});
    const int32_t p = face(fa)->edgeptr[0];
    const int32_t q = face(fb)->edgeptr[0];
    const int32_t pc = edge(p)->curvid, qc = edge(q)->curvid;
    const void* own = b.slots()[pc].entity;
    std::vector<int32_t> bodies{append_sew_solid(blk(), {fa}), append_sew_solid(blk(), {fb})};
    int32_t count = 2;
    ASSERT_EQ(sew(bodies, &count), 0);
    ASSERT_EQ(count, c.expect_merge ? 1 : 2) << written();
    EXPECT_EQ(edge(p)->nface, c.expect_merge ? 2 : 1);
    if (c.expect_merge) {
        EXPECT_EQ(face(fb)->edgeptr[0], p);
        EXPECT_EQ(b.slots()[q].he_id, GCO_SLOT_FREED);
        EXPECT_EQ(b.slots()[qc].he_id, GCO_SLOT_FREED);
        EXPECT_EQ(b.slots()[pc].entity == own, c.kept_curve);
        EXPECT_EQ(type(pc), GCO_STRING);
    } else {
        EXPECT_EQ(edge(q)->nface, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EdgeMergeTable,
                         ::testing::Values(MergeCase{0.05, 1, true}, MergeCase{0.5, 1, false},
                                           MergeCase{1.5, 0, true}));

TEST_F(SewingTest, TangentsWithinAboutFiveDegreesAreParallel) {
    const double x[3] = {1, 0, 0};
    for (const auto& row : std::vector<std::pair<double, int>>{{0.0, 1}, {5.0, 1}, {5.2, 0}, {90.0, 0}, {180.0, 0}}) {
        const double a = row.first * M_PI / 180.0;
        const double y[3] = {2 * std::cos(a), 2 * std::sin(a), 0};
        EXPECT_EQ(tangents_parallel(x, y), row.second) << row.first;
    }
}

TEST_F(SewingTest, FourCoincidingEdgesPairBySideVectors) {
    // Four pages on the edge from (0,0,0) to (10,0,0), at 0, 30, 180 and 210
    // degrees about the x axis; each page's loop runs along the edge.
    std::vector<int32_t> pages, bodies;
    for (const double deg : {0.0, 180.0, 30.0, 210.0}) {
        const double a = deg * M_PI / 180.0;
        const double y = 10 * std::cos(a), z = 10 * std::sin(a);
        pages.push_back(append_sew_face(blk(), {{0, 0, 0}, {10, 0, 0}, {10, y, z}, {0, y, z}}));
        bodies.push_back(append_sew_solid(blk(), {pages.back()}));
    }
    int32_t count = 4;
    ASSERT_EQ(sew(bodies, &count), 0);
    EXPECT_EQ(count, 2);
    // 0 degrees pairs with 30 degrees, 180 with 210.
    EXPECT_EQ(face(pages[0])->edgeptr[0], face(pages[2])->edgeptr[0]);
    EXPECT_EQ(face(pages[1])->edgeptr[0], face(pages[3])->edgeptr[0]);
    EXPECT_NE(face(pages[0])->edgeptr[0], face(pages[1])->edgeptr[0]);
}

TEST_F(SewingTest, ThreeCoincidingClosedEdgesStay) {
    // Three faces bounded by one closed edge each, all on the same square.
    std::vector<int32_t> bodies, faces;
    for (int k = 0; k < 3; ++k) {
        const int32_t f = append_sew_face(blk(), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
        // Make its loop one closed edge: the first edge's curve runs round the
        // square back to its start, and the other three uses go.
        gco_face* fo = face(f);
        gco_edge* e = edge(fo->edgeptr[0]);
        const double pts[15] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0, 0, 0, 0};
        gco_string* old = static_cast<gco_string*>(b.slots()[e->curvid].entity);
        free_string(&old);
        b.slots()[e->curvid].entity = create_string(301, 5, pts, 304);
        gco_vertex* v0 = sew_vertex(blk(), e->vertid[0]);
        for (int k2 = 1; k2 < 4; ++k2) {
            const int32_t other = fo->edgeptr[k2];
            b.slots()[other].he_id = -1;
        }
        e->vertid[1] = e->vertid[0];
        v0->edgelist[0] = fo->edgeptr[0];
        v0->edgelist[1] = fo->edgeptr[0];
        fo->nedges[0] = 1;
        faces.push_back(f);
        bodies.push_back(append_sew_solid(blk(), {f}));
    }
    EXPECT_EQ(merge_closed_edge_group(blk(), {face(faces[0])->edgeptr[0], face(faces[1])->edgeptr[0],
                                              face(faces[2])->edgeptr[0]},
                                      kSewTol),
              SEW_NO_MERGE);
    for (const int32_t f : faces) EXPECT_EQ(edge(face(f)->edgeptr[0])->nface, 1);
}

// ---- Vertex fans and edge joining ---------------------------------------------------------

TEST_F(SewingTest, TwoSheetsTouchingAtOneCornerGetTwoCornerVertices) {
    const int32_t fa = append_sew_face(blk(), {{-10, -10, 0}, {0, -10, 0}, {0, 0, 0}, {-10, 0, 0}});
    const int32_t fb = append_sew_face(blk(), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    std::vector<int32_t> bodies{append_sew_solid(blk(), {fa}), append_sew_solid(blk(), {fb})};
    int32_t count = 2;
    ASSERT_EQ(sew(bodies, &count), 0);
    ASSERT_EQ(count, 2);
    const int32_t va = edge(face(fa)->edgeptr[2])->vertid[0];   // A's corner at the origin
    const int32_t vb = edge(face(fb)->edgeptr[0])->vertid[0];   // B's corner at the origin
    EXPECT_NE(va, vb);
    EXPECT_EQ(sew_vertex(blk(), va)->ncurves, 2);
    EXPECT_EQ(sew_vertex(blk(), vb)->ncurves, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sew_vertex(blk(), va)->org[i], sew_vertex(blk(), vb)->org[i]);
}

// A's side along y = 0 has a vertex at (5, kink, 0); B meets it along both
// pieces.
int32_t seam_faces(gco_block* block, double kink, int32_t* fa, int32_t* fb) {
    *fa = append_sew_face(block, {{0, 0, 0}, {5, kink, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    *fb = append_sew_face(block, {{0, 0, 0}, {0, -10, 0}, {10, -10, 0}, {10, 0, 0}, {5, kink, 0}});
    return append_sew_solid(block, {*fa, *fb});
}

TEST_F(SewingTest, TwoStraightSewnEdgesInLineBecomeOne) {
    int32_t fa = 0, fb = 0;
    std::vector<int32_t> bodies{seam_faces(blk(), 0.0, &fa, &fb)};
    int32_t count = 1;
    ASSERT_EQ(sew(bodies, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(type(bodies[0]), GCO_OPEN_SOLID);
    EXPECT_EQ(face(fa)->nedges[0], 4);
    EXPECT_EQ(face(fb)->nedges[0], 4);
    const gco_edge* seam = edge(face(fa)->edgeptr[0]);
    ASSERT_NE(seam, nullptr);
    EXPECT_EQ(seam->nface, 2);
    const gco_string* s = static_cast<const gco_string*>(b.slots()[seam->curvid].entity);
    ASSERT_EQ(s->sections[0].num_points, 2);
    EXPECT_NEAR(std::fabs(s->sections[0].points[0] - s->sections[0].points[3]), 10.0, 1e-9);
}

TEST_F(SewingTest, AFiveDegreeKinkPreventsTheJoin) {
    int32_t fa = 0, fb = 0;
    std::vector<int32_t> bodies{seam_faces(blk(), 5.0 * std::tan(2.5 * M_PI / 180.0), &fa, &fb)};
    int32_t count = 1;
    ASSERT_EQ(sew(bodies, &count), 0);
    EXPECT_EQ(face(fa)->nedges[0], 5);
}

TEST_F(SewingTest, EdgesOfDifferentFacesOrWithMergingOffAreNotJoined) {
    int32_t fa = 0, fb = 0;
    std::vector<int32_t> bodies{seam_faces(blk(), 0.0, &fa, &fb)};
    int32_t count = 1;
    run_options.merge_sewn_edges = 0;
    ASSERT_EQ(sew(bodies, &count), 0);
    ASSERT_EQ(face(fa)->nedges[0], 5);
    // The vertex at (5, 0, 0): its second edge is made to name another face.
    const int32_t e1 = face(fa)->edgeptr[1];
    const int32_t v = edge(e1)->vertid[0];
    const int32_t other = append_sew_face(blk(), {{20, 0, 0}, {30, 0, 0}, {30, 10, 0}});
    edge(e1)->faceid[1] = other;
    ASSERT_EQ(join_edges_at_vertices(blk(), {v}, kSewTol), 0);
    EXPECT_EQ(face(fa)->nedges[0], 5);
    edge(e1)->faceid[1] = fb;
    ASSERT_EQ(join_edges_at_vertices(blk(), {v}, kSewTol), 0);
    EXPECT_EQ(face(fa)->nedges[0], 4);
}

// Replaces the curve of edge e by a straight pcurve of the given degree from
// its start vertex to its end vertex.
void make_pcurve_edge(TestBlock& b, int32_t e, int degree) {
    const gco_edge* ed = sew_edge(&b.block, e);
    const double* A = sew_vertex(&b.block, ed->vertid[0])->org;
    const double* B = sew_vertex(&b.block, ed->vertid[1])->org;
    const int n = degree + 1;
    std::vector<double> pts;
    for (int k = 0; k < n; ++k) {
        const double t = static_cast<double>(k) / degree;
        for (int i = 0; i < 3; ++i) pts.push_back(A[i] + t * (B[i] - A[i]));
        pts.push_back(1.0);
    }
    std::vector<double> knots(static_cast<size_t>(degree), 0.0);
    knots.insert(knots.end(), static_cast<size_t>(degree), 1.0);
    const double origin[3] = {0, 0, 0};
    gco_data& slot = b.block.gco_data[ed->curvid];
    gco_string* old = static_cast<gco_string*>(slot.entity);
    free_string(&old);
    slot.entity = create_pcurve(702, degree, n, pts.data(), knots.data(), origin, 0, nullptr, 0, 0, 0, 0, 0);
    slot.header->entity_type = GCO_PCURVE;
}

TEST_F(SewingTest, TwoPcurveEdgesOfOneDegreeInLineAreJoined) {
    int32_t fa = 0, fb = 0;
    std::vector<int32_t> bodies{seam_faces(blk(), 0.0, &fa, &fb)};
    int32_t count = 1;
    run_options.merge_sewn_edges = 0;
    ASSERT_EQ(sew(bodies, &count), 0);
    const int32_t e0 = face(fa)->edgeptr[0], e1 = face(fa)->edgeptr[1];
    const int32_t v = edge(e1)->vertid[0];
    make_pcurve_edge(b, e0, 2);
    make_pcurve_edge(b, e1, 2);
    ASSERT_EQ(join_edges_at_vertices(blk(), {v}, kSewTol), 0);
    EXPECT_EQ(face(fa)->nedges[0], 4);
    EXPECT_EQ(face(fb)->nedges[0], 4);
    const gco_edge* joined = edge(face(fa)->edgeptr[0]);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(type(joined->curvid), GCO_PCURVE);
    double ends[6];
    ASSERT_EQ(gco_curve_end_points(b.slots(), joined->curvid, ends), 0);
    EXPECT_NEAR(std::fabs(ends[0] - ends[3]), 10.0, 1e-6);
}

TEST_F(SewingTest, PcurveEdgesOfDifferentDegreesAreNotJoined) {
    int32_t fa = 0, fb = 0;
    std::vector<int32_t> bodies{seam_faces(blk(), 0.0, &fa, &fb)};
    int32_t count = 1;
    run_options.merge_sewn_edges = 0;
    ASSERT_EQ(sew(bodies, &count), 0);
    const int32_t e0 = face(fa)->edgeptr[0], e1 = face(fa)->edgeptr[1];
    const int32_t v = edge(e1)->vertid[0];
    make_pcurve_edge(b, e0, 1);
    make_pcurve_edge(b, e1, 2);
    ASSERT_EQ(join_edges_at_vertices(blk(), {v}, kSewTol), 0);
    EXPECT_EQ(face(fa)->nedges[0], 5);
}

// ---- Sliver faces --------------------------------------------------------------------------

// The unit cube with its edge 0-1 doubled by a second edge bulging `bulge`
// out in its middle: the two-edge face between them (the last face) runs
// along the cube's edge and back along the second.
TestSolid cube_with_doubled_edge(gco_block* block, double bulge) {
    std::vector<PolyEdge> edges = unit_cube_edges();
    edges.push_back({1, 0, {{0.5, -bulge, 0.0}}});
    std::vector<std::vector<int>> loops;
    for (const std::vector<int>& corners : unit_cube_face_corners())
        loops.push_back(poly_loop(
            edges, corners, corners == std::vector<int>{0, 1, 5, 4} ? std::vector<int>{0} : std::vector<int>{12}));
    loops.push_back({1, 13});
    return append_test_polyhedron(block, unit_cube_corners(), edges, loops);
}

struct SliverCase {
    double bulge;   // the width of the two-edge face
    bool deleted;   // expected: a width below 1.05 tol is a sliver
};

class SliverFaceTable : public SewingTest, public ::testing::WithParamInterface<SliverCase> {};

TEST_P(SliverFaceTable, ASliverFaceIsDeletedBeforeTheSewing) {
    const SliverCase c = GetParam();
    constexpr double tol = 0.01;
    run_options.info = 1;
    const TestSolid cube = cube_with_doubled_edge(blk(), c.bulge);
    const int32_t thin = cube.faces[6];
    ASSERT_EQ(face(thin)->nedges[0], 2);
    std::vector<int32_t> bodies{cube.solid};
    int32_t count = 1;
    ASSERT_EQ(sew(bodies, &count, tol), 0);
    const std::string deleted = "Sliver face id " + std::to_string(thin) + " width ";
    const std::string from = " deleted from body " + std::to_string(cube.solid) + " for sew process\n";
    const std::string log = written();
    const size_t at = log.find(deleted);
    EXPECT_EQ(at != std::string::npos, c.deleted) << log;
    if (c.deleted && at != std::string::npos) {
        EXPECT_NEAR(std::atof(log.c_str() + at + deleted.size()), c.bulge, 0.1 * c.bulge);
        EXPECT_NE(log.find(from, at), std::string::npos) << log;
    }
    EXPECT_EQ(face(thin) != nullptr, !c.deleted);
    // The sewn body holds the cube's six sides, and the thin face only when it stays.
    ASSERT_EQ(count, 1);
    int32_t faces = 0;
    for (int32_t k = 0; k < solid(bodies[0])->nshells; ++k) faces += solid(bodies[0])->nfaces[k];
    EXPECT_EQ(faces, c.deleted ? 6 : 7);
}

INSTANTIATE_TEST_SUITE_P(Table, SliverFaceTable,
                         ::testing::Values(SliverCase{0.002, true}, SliverCase{0.05, false}));

// ---- Merged edges between a plane and a surface of revolution ------------------------------

// A plane face and a face on a surface of revolution about the z axis whose
// generator runs from (r0, 0, 0) to (r1, 0, 10), with one free edge each on
// conics near their section (a plane through (0, 0, 5) tilted about y by
// `tilt` from z = 5): the merged edge's curve.
struct PlaneSrevCase {
    double r0, r1;   // the generator's radii at z = 0 and z = 10
    double tilt;     // radians
    char kind;       // expected conic: 'a' circle, 'e' ellipse
};

class PlaneSrevMergeTable : public SewingTest, public ::testing::WithParamInterface<PlaneSrevCase> {};

TEST_P(PlaneSrevMergeTable, TheMergedEdgeIsThePlanesExactSection) {
    const PlaneSrevCase c = GetParam();
    constexpr double kTurn = 6.283185307179586;
    b.add(GCO_POINT, create_point(0));
    const CPoint u{std::cos(c.tilt), 0.0, -std::sin(c.tilt)}, v{0.0, 1.0, 0.0};
    const int32_t plane = b.add(GCO_PLANE, make_test_plane({0, 0, 5}, u, v));
    const int32_t srev =
        b.add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 10}, {c.r0, 0, 0}, {c.r1, 0, 10}, 0, kTurn));
    const double r5 = 0.5 * (c.r0 + c.r1);
    // The edges' own curves: half turns of circles 0.02 off the section.
    const int32_t cp = b.add(GCO_CONIC, make_test_arc({0, 0, 5.02}, {1, 0, 0}, {0, 1, 0}, r5 + 0.02, 0, kTurn / 2));
    const int32_t cq = b.add(GCO_CONIC, make_test_arc({0, 0, 4.98}, {1, 0, 0}, {0, 1, 0}, r5 - 0.02, 0, kTurn / 2));
    const double p0[3] = {r5, 0, 5}, p1[3] = {-r5, 0, 5};
    const int32_t v0 = b.add(GCO_VERTEX, create_vertex(2300, p0, 0, 0, nullptr));
    const int32_t v1 = b.add(GCO_VERTEX, create_vertex(2300, p1, 0, 0, nullptr));
    const int32_t fp = b.add(GCO_FACE, create_face(2100, 0, plane, 1, 1, 1));
    const int32_t fq = b.add(GCO_FACE, create_face(2100, 0, srev, 1, 1, 1));
    const int32_t ends[2] = {v0, v1};
    const int32_t ep = b.add(GCO_EDGE, create_edge(2200, cp, 1, &fp, ends));
    const int32_t eq = b.add(GCO_EDGE, create_edge(2200, cq, 1, &fq, ends));
    face(fp)->edgeptr[0] = ep;
    face(fq)->edgeptr[0] = eq;

    void* curve = nullptr;
    int32_t type = 0;
    ASSERT_EQ(make_merged_curve(blk(), ep, eq, kSewTol, &curve, &type), 0);
    ASSERT_NE(curve, nullptr);
    b.add(type, curve);   // the block frees it
    ASSERT_EQ(type, GCO_CONIC);
    auto* conic = static_cast<gco_conic*>(curve);
    EXPECT_EQ(conic->type, c.kind);
    // Every point of it lies in the plane and on the surface.
    const double n[3] = {std::sin(c.tilt), 0.0, std::cos(c.tilt)};
    for (int i = 0; i < 12; ++i) {
        const double t[1] = {conic->start_angle + (conic->end_angle - conic->start_angle) * i / 12};
        double X[3];
        ASSERT_EQ(eval_conic(conic, 1, t, 0, X), 0);
        EXPECT_NEAR(n[0] * X[0] + n[2] * (X[2] - 5.0), 0.0, 1e-9) << i;
        EXPECT_NEAR(std::hypot(X[0], X[1]), c.r0 + (c.r1 - c.r0) * X[2] / 10.0, 1e-9) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PlaneSrevMergeTable,
                         ::testing::Values(PlaneSrevCase{2.0, 2.0, 0.0, 'a'},    // cylinder, square cut: circle
                                           PlaneSrevCase{2.0, 2.0, 0.5, 'e'},    // cylinder, tilted: ellipse
                                           PlaneSrevCase{3.0, 1.0, 0.0, 'a'},    // cone, square cut: circle
                                           PlaneSrevCase{3.0, 1.0, 0.3, 'e'}));  // cone, tilted: ellipse

// ---- Damaged topology ----------------------------------------------------------------------

TEST_F(SewingTest, AnEdgeNamingAFaceThatDoesNotHoldItIs1006) {
    const int32_t fa = append_sew_face(blk(), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    const int32_t fb = append_sew_face(blk(), {{0, 0, 0}, {0, -10, 0}, {10, -10, 0}, {10, 0, 0}, {5, 0, 0}});
    edge(face(fa)->edgeptr[0])->faceid[0] = fb;   // the edge A's bottom names B
    std::vector<int32_t> bodies{append_sew_solid(blk(), {fa, fb})};
    int32_t count = 1;
    EXPECT_EQ(sew(bodies, &count), SEW_EDGE_NOT_IN_FACE);
}

TEST_F(SewingTest, DeletedFacesAndNanVerticesDoNotCrash) {
    const auto sides = cube_sides(10.0);
    std::vector<int32_t> faces;
    for (const SewLoop& l : sides) faces.push_back(append_sew_face(blk(), l));
    const int32_t s = append_sew_solid(blk(), {faces[0], faces[1], faces[2]});
    // A deleted face and a NaN vertex.
    b.slots()[faces[2]].he_id = -1;
    sew_vertex(blk(), edge(face(faces[1])->edgeptr[0])->vertid[0])->org[0] = std::nan("");
    std::vector<int32_t> bodies{s};
    int32_t count = 1;
    const int r = sew(bodies, &count);
    EXPECT_TRUE(r == 0 || (r >= 1001 && r <= 1009)) << r;
}

TEST_F(SewingTest, AnEdgeUsedThreeTimesDoesNotCrash) {
    const auto sides = cube_sides(10.0);
    std::vector<int32_t> faces;
    for (const SewLoop& l : sides) faces.push_back(append_sew_face(blk(), l));
    // The lid's first edge also sits in the bottom's loop and claims three faces.
    gco_edge* e = edge(face(faces[1])->edgeptr[0]);
    face(faces[0])->edgeptr[2] = face(faces[1])->edgeptr[0];
    e->nface = 3;
    std::vector<int32_t> bodies{append_sew_solid(blk(), faces)};
    int32_t count = 1;
    const int r = sew(bodies, &count);
    EXPECT_TRUE(r == 0 || (r >= 1001 && r <= 1009)) << r;
}

TEST_F(SewingTest, ZeroLengthEdgesDoNotCrash) {
    const int32_t fa = append_sew_face(blk(), {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    const int32_t fb = append_sew_face(blk(), {{0, 0, 0}, {0, -10, 0}, {10, -10, 0}, {10, 0, 0}});
    std::vector<int32_t> bodies{append_sew_solid(blk(), {fa, fb})};
    int32_t count = 1;
    const int r = sew(bodies, &count);
    EXPECT_TRUE(r == 0 || r == -1 || (r >= 1001 && r <= 1009)) << r;
}

TEST_F(SewingTest, NextFreeSlotReusesReleasedSlotsAndGrows) {
    append_sew_face(blk(), cube_sides(1.0)[0]);
    free_gco_entity_slot(b.slots(), 3);
    int32_t hint = 0, end = b.count();
    EXPECT_EQ(next_free_slot(blk(), &hint, &end), 3);
    EXPECT_EQ(hint, 4);
    const int32_t before = b.count();
    EXPECT_EQ(next_free_slot(blk(), &hint, &end), before);
    EXPECT_EQ(end, before + 1);
    EXPECT_EQ(b.count(), before + 1);
}

}  // namespace
