// Small edges and sliver faces: a thin face of a solid is deleted, narrowed,
// split and merged until it is gone, the solid's links sound after every
// fix; faces the fix cannot take are refused without a change.
#include "repair/small_features/small_edges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/topology.h"
#include "geometry/brep_link_check.h"
#include "geometry/curve_dispatch.h"
#include "small_features_rig.h"
#include "support/face_check_faces.h"
#include "support/polyhedron_test_solids.h"

namespace {

constexpr double kX = 0.01;   // the fix tolerance of these tests

class SliverFaces : public SmallFeatureRig {
protected:
    // The unit cube with edge 0-1 doubled by a second edge (edge 13)
    // bulging 0.002 out: the thin face (face 6) runs 0 -> 1 along the cube's
    // edge (shared with the bottom) and back along the second (shared with
    // the y = 0 face).
    void build_cube_with_doubled_edge() {
        std::vector<PolyEdge> edges = unit_cube_edges();
        edges.push_back({1, 0, {{0.5, -0.002, 0.0}}});
        std::vector<std::vector<int>> loops;
        for (const std::vector<int>& corners : unit_cube_face_corners())
            loops.push_back(poly_loop(
                edges, corners, corners == std::vector<int>{0, 1, 5, 4} ? std::vector<int>{0} : std::vector<int>{12}));
        loops.push_back({1, 13});
        solid_ = append_test_polyhedron(&block_, unit_cube_corners(), edges, loops);
    }
};

double gap(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The end points of the curve of an edge, first and last.
void curve_ends(gco_block* block, int32_t curve, double out[6]) {
    ASSERT_EQ(gco_curve_end_points(block->gco_data, curve, out), 0);
}

TEST_F(SliverFaces, ATriangleWhoseFarEndsLieHalfTheToleranceApartLosesItsThirdEdgeAndCollapses) {
    const NotchedCube c = notched_cube(0.5 * kX / std::sqrt(2.0));
    build(c.points, c.edges, c.faces);
    expect_sound();
    const int32_t thin = solid_.faces[4], side_y1 = solid_.faces[5];
    const int32_t first_edge = get<gco_face>(thin)->edgeptr[0];   // C -> B, shared with the y = 1 face
    const int32_t third = solid_.edges[13];                        // W - B, the short top edge
    const int32_t second_long = solid_.edges[10];                  // C - W, shared with the x = 1 face
    ASSERT_EQ(first_edge, solid_.edges[11]);
    capture();
    EXPECT_EQ(fix_sliver_face(&block_, solid_.solid, thin, kX), 0);
    const std::string log = progress_.written();
    EXPECT_NE(log.find("attempt to merge the 3 edges in face " + std::to_string(thin)), std::string::npos) << log;
    EXPECT_EQ(log.find("attempt to split"), std::string::npos) << log;
    EXPECT_FALSE(live(thin));
    EXPECT_FALSE(live(third));
    EXPECT_FALSE(live(first_edge));   // collapsed into the neighbour of the first edge
    ASSERT_TRUE(live(second_long));
    // The y = 1 face now uses the other long edge where the first stood.
    const std::vector<int32_t> y1 = loop(side_y1);
    EXPECT_NE(std::find(y1.begin(), y1.end(), second_long), y1.end());
    const auto* e = get<gco_edge>(second_long);
    EXPECT_EQ(e->nface, 2);
    EXPECT_TRUE((e->faceid[0] == side_y1) != (e->faceid[1] == side_y1));
    expect_counts(6, 12, 8);
    expect_sound();
}

TEST_F(SliverFaces, AFourEdgeSliverHasItsCornerEdgesMergedAndIsFixedAgainWithTwoEdges) {
    const NotchedCube c = notched_cube(0.5 * kX / std::sqrt(2.0), true);
    build(c.points, c.edges, c.faces);
    expect_sound();
    const int32_t thin = solid_.faces[4];
    capture();
    EXPECT_EQ(fix_sliver_face(&block_, solid_.solid, thin, kX), 0);
    const std::string log = progress_.written();
    EXPECT_NE(log.find("attempt to merge the 4 edges in face " + std::to_string(thin)), std::string::npos) << log;
    EXPECT_FALSE(live(thin));
    expect_counts(6, 12, 8);
    expect_sound();
    // The top face is a square again.
    EXPECT_EQ(loop(solid_.faces[1]).size(), 4u);
}

TEST_F(SliverFaces, FarEndsApartMakeOneCornerEdgeSplitWhereTheOtherFarEndProjects) {
    // B lies 0.03 below W's height: the top edge is long, and B projects
    // onto the long edge C - W, which is split there.
    const NotchedCube c = notched_cube(0.001, false, 0.03);
    build(c.points, c.edges, c.faces);
    expect_sound();
    const int32_t thin = solid_.faces[4];
    capture();
    EXPECT_EQ(fix_sliver_face(&block_, solid_.solid, thin, kX), 0);
    const std::string log = progress_.written();
    EXPECT_NE(log.find("attempt to split one of the edges"), std::string::npos) << log;
    EXPECT_NE(log.find("attempt to merge the 4 edges in face " + std::to_string(thin)), std::string::npos) << log;
    EXPECT_FALSE(live(thin));
    expect_sound();
    EXPECT_EQ(static_cast<int>(faces().size()), 6);
}

TEST_F(SliverFaces, AFaceWithTwoDomainsIsRefusedWithoutAChange) {
    const NotchedCube c = notched_cube(0.5 * kX / std::sqrt(2.0));
    build(c.points, c.edges, c.faces);
    // The thin face gets a second loop: a vertex loop at its corner C.
    const int32_t thin = solid_.faces[4];
    gco_face* f = get<gco_face>(thin);
    gco_face* two = create_face(2100, f->solid, f->surfid, 2, 4, f->dirn);
    two->nedges[0] = 3;
    two->nedges[1] = 1;
    for (int k = 0; k < 3; ++k) {
        two->edgeptr[k] = f->edgeptr[k];
        two->direction[k] = f->direction[k];
    }
    two->edgeptr[3] = -solid_.vertices[2];
    free_face(&f);
    block_.gco_data[thin].entity = two;
    const std::string before = fingerprint();
    EXPECT_EQ(fix_sliver_face(&block_, solid_.solid, thin, kX), -1);
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(SliverFaces, AFaceThatIsNotOneOfTheSolidsIsRefused) {
    const NotchedCube c = notched_cube(0.5 * kX / std::sqrt(2.0));
    build(c.points, c.edges, c.faces);
    const NotchedCube d = notched_cube(0.5 * kX / std::sqrt(2.0));
    const TestSolid other = append_test_polyhedron(&block_, d.points, d.edges, [&] {
        std::vector<std::vector<int>> loops;
        for (const auto& corners : d.faces) loops.push_back(poly_loop(d.edges, corners));
        return loops;
    }());
    const std::string before = fingerprint();
    EXPECT_EQ(fix_sliver_face(&block_, solid_.solid, other.faces[4], kX), -1);
    EXPECT_EQ(fix_sliver_face(&block_, solid_.solid, solid_.edges[0], kX), -1);
    EXPECT_EQ(fix_sliver_face(&block_, solid_.solid, -3, kX), -1);
    EXPECT_EQ(fix_sliver_face(&block_, solid_.solid, block_.num_ents + 5, kX), -1);
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(SliverFaces, ACornerAngleJustBelowThreeIsWorkedAndJustAboveIsRefused) {
    // A regular polygon of 44 corners has corner angles of 2.99881, one of
    // 45 corners 3.00197. The faces are no slivers: the accepted one is
    // refused further on (its far ends lie apart and neither corner edge can
    // be split), but only after its corner was taken.
    for (const int n : {44, 45}) {
        SCOPED_TRACE(n);
        free_gco_block(&block_);
        block_ = make_test_block(512);
        progress_.close();
        const PolygonPrism p = polygon_prism(n);
        build(p.points, p.edges, p.faces);
        expect_sound();
        capture();
        const std::string before = fingerprint();
        EXPECT_EQ(fix_sliver_face(&block_, solid_.solid, solid_.faces[1], kX), -1);
        EXPECT_EQ(fingerprint(), before);
        const bool worked = progress_.written().find("attempt to split") != std::string::npos;
        EXPECT_EQ(worked, n == 44);
    }
}

TEST_F(SliverFaces, AThinFaceWithShortEdgesAtItsCornerLosesThemFirst) {
    // A chamfer of width 0.003 along the vertical edge at x = y = 1: a
    // rectangle with two short edges (bottom and top) and two long ones.
    const double w = 0.003;
    std::vector<PolyPoint> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1 - w, 0}, {1 - w, 1, 0}, {0, 1, 0},
                                  {0, 0, 1}, {1, 0, 1}, {1, 1 - w, 1}, {1 - w, 1, 1}, {0, 1, 1}};
    std::vector<PolyEdge> edges = {{0, 1, {}}, {1, 2, {}}, {2, 3, {}}, {3, 4, {}}, {0, 4, {}}, {5, 6, {}},
                                   {6, 7, {}}, {7, 8, {}}, {8, 9, {}}, {5, 9, {}}, {0, 5, {}}, {1, 6, {}},
                                   {2, 7, {}}, {3, 8, {}}, {4, 9, {}}};
    std::vector<std::vector<int>> faces = {{0, 4, 3, 2, 1}, {5, 6, 7, 8, 9}, {0, 1, 6, 5}, {1, 2, 7, 6},
                                           {2, 3, 8, 7},    {3, 4, 9, 8},    {0, 5, 9, 4}};
    build(pts, edges, faces);
    expect_sound();
    const int32_t thin = solid_.faces[4];
    EXPECT_EQ(fix_sliver_face(&block_, solid_.solid, thin, kX), 0);
    EXPECT_FALSE(live(thin));
    expect_counts(6, 12, 8);
    expect_sound();
}

TEST_F(SliverFaces, ATwoEdgeFaceOfLongEdgesIsCollapsedIntoTheNeighbourOfItsFirstEdge) {
    build_cube_with_doubled_edge();
    expect_sound();
    const int32_t thin = solid_.faces[6], bottom = solid_.faces[0];
    const int32_t cube_edge = solid_.edges[0], second = solid_.edges[12];
    // The use of the cube's edge in the bottom face, before the collapse.
    const auto* b = get<gco_face>(bottom);
    int32_t k = 0;
    while (b->edgeptr[k] != cube_edge) ++k;
    const int32_t d = b->direction[k];
    const int32_t d0 = get<gco_face>(thin)->direction[0], d1 = get<gco_face>(thin)->direction[1];
    EXPECT_EQ(fix_sliver_face(&block_, solid_.solid, thin, kX), 0);
    EXPECT_FALSE(live(thin));
    EXPECT_FALSE(live(cube_edge));
    EXPECT_EQ(get<gco_face>(bottom)->edgeptr[k], second);
    EXPECT_EQ(get<gco_face>(bottom)->direction[k], -(d1 * d * d0));
    expect_counts(6, 12, 8);
    expect_sound();
    EXPECT_NEAR(signed_planar_volume(&block_, solid_.solid), 1.0, 1e-9);
}

TEST_F(SliverFaces, ALoopOfNullUsesOnlyGoesAsAFaceOfShortEdges) {
    build_cube_with_doubled_edge();
    // Every use of the thin face becomes a null use; its edges forget it.
    const int32_t thin = solid_.faces[6];
    gco_face* f = get<gco_face>(thin);
    f->edgeptr[0] = f->edgeptr[1] = 0;
    for (const int32_t e : {solid_.edges[0], solid_.edges[12]}) {
        auto* edge = get<gco_edge>(e);
        if (edge->faceid[0] == thin) edge->faceid[0] = edge->faceid[1];
        edge->faceid[1] = -1;
        edge->nface = 1;
    }
    EXPECT_EQ(fix_sliver_face(&block_, solid_.solid, thin, kX), 0);
    EXPECT_FALSE(live(thin));
    EXPECT_EQ(static_cast<int>(faces().size()), 6);
}

TEST_F(SliverFaces, RemoveSmallEdgeDeletesAShortEdgeAndRefusesALongOne) {
    const NotchedCube c = notched_cube(0.5 * kX / std::sqrt(2.0));
    build(c.points, c.edges, c.faces);
    const std::string before = fingerprint();
    EXPECT_NE(remove_small_edge(&block_, solid_.edges[0], kX), 0);
    EXPECT_EQ(fingerprint(), before);
    EXPECT_EQ(remove_small_edge(&block_, solid_.vertices[0], kX), -1);
    EXPECT_EQ(remove_small_edge(&block_, solid_.edges[13], kX), 0);
    EXPECT_FALSE(live(solid_.edges[13]));
    expect_sound();
}

// ---- split_edge_at_point ----------------------------------------------------------------

class EdgeSplit : public SmallFeatureRig {};

TEST_F(EdgeSplit, AnEdgeSplitInTheMiddleMakesThreeEntitiesAndKeepsBothFacesSound) {
    const NotchedCube c = notched_cube(0.1);
    build(c.points, c.edges, c.faces);
    const int32_t e = solid_.edges[0];   // 0 -> 1, bottom and y = 0
    const int32_t n = block_.num_ents;
    const double P[3] = {0.3, 0.001, 0.0};
    ASSERT_EQ(split_edge_at_point(&block_, e, P, kX), 0);
    EXPECT_EQ(block_.num_ents, n + 3);
    EXPECT_EQ(slot_entity_type(block_.gco_data, n), GCO_STRING);
    EXPECT_EQ(slot_entity_type(block_.gco_data, n + 1), GCO_EDGE);
    EXPECT_EQ(slot_entity_type(block_.gco_data, n + 2), GCO_VERTEX);
    const auto* v = get<gco_vertex>(n + 2);
    EXPECT_NEAR(v->org[0], 0.3, 1e-12);
    EXPECT_NEAR(v->org[1], 0.0, 1e-12);
    // Each piece's curve runs between its own vertices.
    for (const int32_t piece : {e, n + 1}) {
        const auto* E = get<gco_edge>(piece);
        double ends[6];
        curve_ends(&block_, E->curvid, ends);
        EXPECT_LT(gap(ends, get<gco_vertex>(E->vertid[0])->org), 1e-9);
        EXPECT_LT(gap(ends + 3, get<gco_vertex>(E->vertid[1])->org), 1e-9);
    }
    EXPECT_EQ(loop(solid_.faces[0]).size(), 5u);
    EXPECT_EQ(loop(solid_.faces[2]).size(), 5u);
    expect_sound();
}

TEST_F(EdgeSplit, AnEdgeThatRunsAgainstItsCurveGivesEachPieceItsOwnEnds) {
    const NotchedCube c = notched_cube(0.1);
    build(c.points, c.edges, c.faces);
    const int32_t e = solid_.edges[0];
    // Edge 0 -> 1 becomes 1 -> 0 on the same curve: the vertices swap and
    // so do the senses of its two uses.
    auto* E = get<gco_edge>(e);
    std::swap(E->vertid[0], E->vertid[1]);
    for (const int32_t f : {solid_.faces[0], solid_.faces[2]}) {
        auto* F = get<gco_face>(f);
        for (int k = 0; k < F->nedges[0]; ++k)
            if (F->edgeptr[k] == e) F->direction[k] = -F->direction[k];
    }
    expect_sound();
    const int32_t n = block_.num_ents;
    const double P[3] = {0.3, 0.0, 0.0};
    ASSERT_EQ(split_edge_at_point(&block_, e, P, kX), 0);
    for (const int32_t piece : {e, n + 1}) {
        const auto* S = get<gco_edge>(piece);
        double ends[6];
        curve_ends(&block_, S->curvid, ends);
        const double* a = get<gco_vertex>(S->vertid[0])->org;
        const double* b = get<gco_vertex>(S->vertid[1])->org;
        // The piece's curve covers the piece's own two vertices.
        EXPECT_LT(std::fmin(gap(ends, a) + gap(ends + 3, b), gap(ends, b) + gap(ends + 3, a)), 1e-9) << piece;
    }
    expect_sound();
}

TEST_F(EdgeSplit, APointWithinTheToleranceOfAnEndOrOffTheCurveRangeChangesNothing) {
    const NotchedCube c = notched_cube(0.1);
    build(c.points, c.edges, c.faces);
    const std::string before = fingerprint();
    const double near_start[3] = {0.005, 0.0, 0.0};
    const double near_end[3] = {0.995, 0.0, 0.0};
    const double beyond[3] = {1.5, 0.0, 0.0};
    EXPECT_EQ(split_edge_at_point(&block_, solid_.edges[0], near_start, kX), -1);
    EXPECT_EQ(split_edge_at_point(&block_, solid_.edges[0], near_end, kX), -1);
    EXPECT_EQ(split_edge_at_point(&block_, solid_.edges[0], beyond, kX), -1);
    EXPECT_EQ(split_edge_at_point(&block_, solid_.faces[0], near_start, kX), -1);
    EXPECT_EQ(fingerprint(), before);
    // Just past the tolerance the split is made.
    const double past[3] = {0.0101, 0.0, 0.0};
    EXPECT_EQ(split_edge_at_point(&block_, solid_.edges[0], past, kX), 0);
    expect_sound();
}

TEST_F(EdgeSplit, AFullBlockGrowsForTheThreeEntities) {
    const NotchedCube c = notched_cube(0.1);
    build(c.points, c.edges, c.faces);
    // Fill the block to its last slot.
    while (block_.num_ents < block_.max_ents) append_test_entity(&block_, GCO_POINT, create_point(100, 0.0, 0.0, 0.0));
    ASSERT_EQ(block_.num_ents, block_.max_ents);
    const double P[3] = {0.5, 0.0, 0.0};
    ASSERT_EQ(split_edge_at_point(&block_, solid_.edges[0], P, kX), 0);
    expect_sound();
}

// ---- merge_corner_edges ----------------------------------------------------------------

class CornerMerge : public SmallFeatureRig {};

TEST_F(CornerMerge, TwoCornerEdgesWithSecondFacesBecomeOneAndTheFarEndsMeet) {
    const NotchedCube c = notched_cube(0.5 * kX / std::sqrt(2.0), true);
    build(c.points, c.edges, c.faces);
    const int32_t thin = solid_.faces[4];
    const int32_t cw = solid_.edges[10], cb = solid_.edges[11];   // C - W (x = 1), C - B (y = 1)
    const double* W = get<gco_vertex>(solid_.vertices[6])->org;
    const double* B = get<gco_vertex>(solid_.vertices[7])->org;
    const double mid[3] = {0.5 * (W[0] + B[0]), 0.5 * (W[1] + B[1]), 0.5 * (W[2] + B[2])};
    // Far ends farther apart than the tolerance: refused, nothing changed.
    const std::string before = fingerprint();
    EXPECT_EQ(merge_corner_edges(&block_, cw, cb, thin, 0.001), -1);
    EXPECT_EQ(fingerprint(), before);
    // Edges that do not meet in the face's loop: refused.
    EXPECT_EQ(merge_corner_edges(&block_, cw, solid_.edges[0], thin, kX), -1);
    EXPECT_EQ(fingerprint(), before);
    // Named in either order.
    ASSERT_EQ(merge_corner_edges(&block_, cw, cb, thin, 1.01 * kX), 0);
    // Both edges had a second face: the first along the loop (C - W, used
    // W -> C, then C -> B) goes, C - B takes its place in the x = 1 face.
    EXPECT_FALSE(live(cw));
    ASSERT_TRUE(live(cb));
    const auto* e = get<gco_edge>(cb);
    EXPECT_EQ(e->nface, 2);
    EXPECT_TRUE(e->faceid[0] == solid_.faces[5] || e->faceid[1] == solid_.faces[5]);
    EXPECT_TRUE(e->faceid[0] == solid_.faces[3] || e->faceid[1] == solid_.faces[3]);
    // The two far ends are one vertex (B's) at their midpoint.
    EXPECT_FALSE(live(solid_.vertices[6]));
    ASSERT_TRUE(live(solid_.vertices[7]));
    EXPECT_LT(gap(get<gco_vertex>(solid_.vertices[7])->org, mid), 1e-12);
    EXPECT_EQ(loop(thin).size(), 2u);
    expect_sound();
}

}  // namespace

namespace {

// A chamfer of width w along the vertical edge at x = y = 1 whose two long
// edges are each cut into `pieces` edges: a sliver of 2 pieces + 2 uses.
struct ChamferSolid {
    std::vector<PolyPoint> points;
    std::vector<PolyEdge> edges;
    std::vector<std::vector<int>> faces;   // bottom, top, y = 0, x = 1, thin, y = 1, x = 0
};

ChamferSolid cut_chamfer(double w, int pieces) {
    ChamferSolid c;
    c.points = {{0, 0, 0}, {1, 0, 0}, {1, 1 - w, 0}, {1 - w, 1, 0}, {0, 1, 0},
                {0, 0, 1}, {1, 0, 1}, {1, 1 - w, 1}, {1 - w, 1, 1}, {0, 1, 1}};
    // The inner corners of the two chamfer lines, bottom to top.
    std::vector<int> a = {2}, b = {3};
    for (int j = 1; j < pieces; ++j) {
        const double z = static_cast<double>(j) / pieces;
        a.push_back(static_cast<int>(c.points.size()));
        c.points.push_back({1, 1 - w, z});
        b.push_back(static_cast<int>(c.points.size()));
        c.points.push_back({1 - w, 1, z});
    }
    a.push_back(7);
    b.push_back(8);
    c.edges = {{0, 1, {}}, {1, 2, {}}, {2, 3, {}}, {3, 4, {}}, {0, 4, {}}, {5, 6, {}}, {6, 7, {}},
               {7, 8, {}}, {8, 9, {}}, {5, 9, {}}, {0, 5, {}}, {1, 6, {}}, {4, 9, {}}};
    for (int j = 0; j < pieces; ++j) {
        c.edges.push_back({a[j], a[j + 1], {}});
        c.edges.push_back({b[j], b[j + 1], {}});
    }
    std::vector<int> x1 = {1}, thin = {}, y1 = {};
    for (int j = 0; j <= pieces; ++j) x1.push_back(a[j]);
    x1.push_back(6);
    for (int j = 0; j <= pieces; ++j) thin.push_back(b[j]);
    for (int j = pieces; j >= 0; --j) thin.push_back(a[j]);
    y1 = {4, 9};
    for (int j = pieces; j >= 0; --j) y1.push_back(b[j]);
    c.faces = {{0, 4, 3, 2, 1}, {5, 6, 7, 8, 9}, {0, 1, 6, 5}, x1, thin, y1, {0, 5, 9, 4}};
    return c;
}

class SliverRounds : public SmallFeatureRig {};

TEST_F(SliverRounds, ASliverOfManyPiecesIsWorkedInBoundedRoundsAndTheSolidStaysSound) {
    for (const int pieces : {1, 3, 10}) {
        SCOPED_TRACE(pieces);
        free_gco_block(&block_);
        block_ = make_test_block(256);
        const ChamferSolid c = cut_chamfer(0.003, pieces);
        build(c.points, c.edges, c.faces);
        expect_sound();
        ASSERT_TRUE(solid_topology_violations(&block_, solid_.solid).empty());
        const int32_t thin = solid_.faces[4];
        const int r = fix_sliver_face(&block_, solid_.solid, thin, kX);
        EXPECT_EQ(r, 0);
        EXPECT_FALSE(live(thin));
        EXPECT_EQ(static_cast<int>(faces().size()), 6);
        expect_sound();
    }
}

}  // namespace

namespace {

class SmallEdgeInput : public SmallFeatureRig {};

TEST_F(SmallEdgeInput, AFaceOfTwoShortEdgesBetweenTheSamePointsGoesWithoutACrash) {
    // Two points and a loop of the two edges between them, in an open solid
    // of its own, every edge short at the tolerance 0.5: the first removal
    // takes the whole face with the vertex the edge would keep.
    for (const double apart : {0.512, 0.002, 0.0}) {
        SCOPED_TRACE(apart);
        free_gco_block(&block_);
        block_ = make_test_block(32);
        const TestPlanarFace f = append_planar_test_face(&block_, {{0.001, 0}, {0, apart}}, {{1, 0}});
        const int32_t nfaces[1] = {1};
        const int32_t solid = append_test_entity(&block_, GCO_OPEN_SOLID, create_bsolid(2400, 1, 1, nfaces, &f.face), 'n');
        get<gco_face>(f.face)->solid = solid;
        for (const int32_t v : f.vertices) get<gco_vertex>(v)->solid = solid;
        for (const int32_t e : f.edges) remove_small_edge(&block_, e, 0.5);
        EXPECT_FALSE(live(f.face));
        for (const int32_t e : f.edges) EXPECT_FALSE(live(e));
    }
}

}  // namespace
