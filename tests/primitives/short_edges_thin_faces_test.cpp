// Short-edge and thin-face repairs: a thin two-edge face goes and its
// neighbour takes the remaining edge, a short edge is collapsed and the sliver
// it leaves removed, and the solid's links stay sound throughout.
#include "primitives/short_edges_thin_faces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/brep_link_check.h"
#include "geometry/topology_lists.h"
#include "primitives/brep_linkage.h"
#include "primitives/primitive_test_support.h"
#include "support/polyhedron_test_solids.h"

namespace {

constexpr double kThinTol = 1e-3;

// A block owning one test solid.
struct ThinBlock {
    gco_block block = make_test_block(80);
    TestSolid solid;
    ~ThinBlock() { free_gco_block(&block); }
    template <class T>
    T* get(int32_t id) {
        return static_cast<T*>(block.gco_data[id].entity);
    }
    bool live(int32_t id) const { return slot_entity_type(block.gco_data, id) != 0; }
    std::vector<int32_t> shell() {
        const auto* b = get<gco_brep>(solid.solid);
        return std::vector<int32_t>(b->faceid, b->faceid + b->nfaces[0]);
    }
    void expect_sound_cube() {
        EXPECT_EQ(check_brep_solid(&block, solid.solid), 0);
        EXPECT_EQ(validate_brep_linkage(block.gco_data, block.num_ents, solid.solid), 0);
        EXPECT_EQ(shell().size(), 6u);
        EXPECT_EQ(count_live_entities(block, GCO_FACE), 6);
        EXPECT_EQ(count_live_entities(block, GCO_EDGE), 12);
        EXPECT_EQ(count_live_entities(block, GCO_VERTEX), 8);
        EXPECT_NEAR(signed_planar_volume(&block, solid.solid), 1.0, 1e-3);
    }
};

// The unit cube with edge 0-1 doubled: the bottom face uses the cube's edge
// (number 1), the y = 0 face a second one (number 13, running from
// second_from to the other corner, through `bulge` when given), and a thin
// face of the two edges lies between them. thin_first_is_cube_edge puts the
// cube's edge first in the thin face's loop.
void make_doubled_edge_cube(ThinBlock* t, int second_from, bool thin_first_is_cube_edge,
                            std::vector<PolyPoint> bulge = {}) {
    std::vector<PolyEdge> edges = unit_cube_edges();
    edges.push_back({second_from, 1 - second_from, bulge});
    std::vector<std::vector<int>> loops;
    for (const std::vector<int>& corners : unit_cube_face_corners())
        loops.push_back(poly_loop(
            edges, corners, corners == std::vector<int>{0, 1, 5, 4} ? std::vector<int>{0} : std::vector<int>{12}));
    // The thin face runs 0 -> 1 along the cube's edge and 1 -> 0 along the other.
    const int back = second_from == 1 ? 13 : -13;
    loops.push_back(thin_first_is_cube_edge ? std::vector<int>{1, back} : std::vector<int>{back, 1});
    t->solid = append_test_polyhedron(&t->block, unit_cube_corners(), edges, loops);
}

TEST(ThinFaces, AThinFaceGoesAndItsNeighbourTakesTheOtherEdge) {
    for (const int second_from : {0, 1}) {
        for (const bool cube_edge_first : {true, false}) {
            SCOPED_TRACE("second edge from corner " + std::to_string(second_from) +
                         (cube_edge_first ? ", cube edge first" : ", second edge first"));
            ThinBlock t;
            make_doubled_edge_cube(&t, second_from, cube_edge_first);
            ASSERT_EQ(check_brep_solid(&t.block, t.solid.solid), 0);
            const int32_t thin = t.solid.faces[6], cube_edge = t.solid.edges[0], second = t.solid.edges[12];
            const int32_t gone = cube_edge_first ? cube_edge : second, stays = cube_edge_first ? second : cube_edge;
            const int32_t neighbour = cube_edge_first ? t.solid.faces[0] : t.solid.faces[2];
            const int32_t gone_curve = t.get<gco_edge>(gone)->curvid;

            EXPECT_EQ(remove_thin_face(t.block.gco_data, t.block.num_ents, t.solid.solid, thin, kThinTol), 0);
            EXPECT_FALSE(t.live(thin));
            EXPECT_FALSE(t.live(t.solid.surfaces[6]));
            EXPECT_FALSE(t.live(gone));
            EXPECT_FALSE(t.live(gone_curve));
            const gco_face* n = t.get<gco_face>(neighbour);
            int uses = 0;
            for (int k = 0; k < n->nedges[0]; ++k) uses += n->edgeptr[k] == stays ? 1 : 0;
            EXPECT_EQ(uses, 1);
            const gco_edge* kept = t.get<gco_edge>(stays);
            EXPECT_EQ(kept->nface, 2);
            EXPECT_TRUE(kept->faceid[0] == neighbour || kept->faceid[1] == neighbour);
            t.expect_sound_cube();
        }
    }
}

TEST(ThinFaces, CheckThinFacesRemovesOnlyFacesWhoseEdgesLieAlongEachOther) {
    struct Row {
        const char* what;
        double bulge;
        bool removed;
    };
    for (const Row& row : {Row{"straight", 0.0, true}, Row{"bulge within the tolerance", 0.5 * kThinTol, true},
                           Row{"bulge beyond the tolerance", 0.3, false}}) {
        SCOPED_TRACE(row.what);
        ThinBlock t;
        make_doubled_edge_cube(
            &t, 1, true, row.bulge == 0.0 ? std::vector<PolyPoint>{} : std::vector<PolyPoint>{{0.5, -row.bulge, 0.0}});
        EXPECT_EQ(check_thin_faces(t.block.gco_data, t.block.num_ents, t.solid.solid, kThinTol), 0);
        EXPECT_EQ(t.live(t.solid.faces[6]), !row.removed);
        EXPECT_EQ(t.shell().size(), row.removed ? 6u : 7u);
        EXPECT_EQ(check_brep_solid(&t.block, t.solid.solid), 0);
    }
}

TEST(ThinFaces, PcurveEdgesAreSampledSpanBySpan) {
    // The second edge of the doubled-edge cube on a cubic B-spline from corner
    // 1 to corner 0 of two spans, its middle control points lifted by `lift`
    // off the line (a bulge of about 0.7 lift).
    struct Row {
        const char* what;
        double lift;
        bool removed;
    };
    for (const Row& row : {Row{"on the line", 0.0, true}, Row{"within the tolerance", 0.5 * kThinTol, true},
                           Row{"beyond the tolerance", 0.05, false}}) {
        SCOPED_TRACE(row.what);
        ThinBlock t;
        make_doubled_edge_cube(&t, 1, true);
        const double points[20] = {1.0, 0, 0,    1,         0.75, -row.lift, 0,   1, 0.5, -row.lift,
                                   0,   1, 0.25, -row.lift, 0,    1,         0.0, 0, 0,   1};
        gco_pcurve* curve = create_pcurve(700, 3, 5, points);
        ASSERT_NE(curve, nullptr);
        t.get<gco_edge>(t.solid.edges[12])->curvid = append_test_entity(&t.block, GCO_PCURVE, curve);
        EXPECT_EQ(check_thin_faces(t.block.gco_data, t.block.num_ents, t.solid.solid, kThinTol), 0);
        EXPECT_EQ(t.live(t.solid.faces[6]), !row.removed);
        EXPECT_EQ(check_brep_solid(&t.block, t.solid.solid), 0);
    }
}

TEST(ThinFaces, OnAnOpenBoundaryTheOtherEdgeKeepsItsOtherFace) {
    ThinBlock t;
    // A square on corners 0 to 3 whose edge 0-1 is the second one of a thin face.
    std::vector<PolyEdge> edges = {{0, 1, {}}, {0, 2, {}}, {1, 3, {}}, {2, 3, {}}, {1, 0, {}}};
    std::vector<PolyPoint> corners = unit_cube_corners();
    corners.resize(4);
    // The square runs 1 -> 0 along edge 5, the thin face 1 -> 0 along edge 1
    // and back along edge 5.
    t.solid = append_test_polyhedron(&t.block, corners, edges, {poly_loop(edges, {0, 2, 3, 1}, {0}), {-1, -5}},
                                     GCO_OPEN_SOLID);
    ASSERT_EQ(t.get<gco_edge>(t.solid.edges[0])->nface, 1);
    EXPECT_EQ(remove_thin_face(t.block.gco_data, t.block.num_ents, t.solid.solid, t.solid.faces[1], kThinTol), 0);
    EXPECT_EQ(t.shell(), std::vector<int32_t>{t.solid.faces[0]});
    EXPECT_FALSE(t.live(t.solid.edges[0]));
    const gco_edge* kept = t.get<gco_edge>(t.solid.edges[4]);
    EXPECT_EQ(kept->nface, 1);
    EXPECT_EQ(kept->faceid[0], t.solid.faces[0]);
    EXPECT_EQ(kept->faceid[1], -1);
    EXPECT_EQ(count_live_entities(t.block, GCO_VERTEX), 4);
    EXPECT_EQ(check_brep_solid(&t.block, t.solid.solid), 0);
}

TEST(ThinFaces, AShellOfTheThinFaceAloneGoesWhole) {
    ThinBlock t;
    const std::vector<PolyEdge> edges = {{0, 1, {}}, {0, 1, {}}};
    t.solid = append_test_polyhedron(&t.block, {{0, 0, 0}, {1, 0, 0}}, edges, {{1, -2}}, GCO_OPEN_SOLID);
    EXPECT_EQ(remove_thin_face(t.block.gco_data, t.block.num_ents, t.solid.solid, t.solid.faces[0], kThinTol), 0);
    EXPECT_TRUE(t.shell().empty());
    for (const int type : {GCO_FACE, GCO_EDGE, GCO_VERTEX, GCO_STRING, GCO_PLANE})
        EXPECT_EQ(count_live_entities(t.block, type), 0) << "type " << type;
}

// The unit cube whose corner 0 has a twin, corner 8, 1e-4 along the x axis:
// the bottom face starts at 8, the x = 0 face passes 2 -> 8 -> 0, and a
// sliver triangle 1 -> 0 -> 8 closes the gap under edge 0-1. The short edge
// 0-8 runs from corner short_from.
void make_sliver_cube(ThinBlock* t, int short_from) {
    std::vector<PolyPoint> points = unit_cube_corners();
    points.push_back({1e-4, 0.0, 0.0});
    std::vector<PolyEdge> edges = unit_cube_edges();
    edges[1] = {8, 2, {}};  // was 0-2
    edges.push_back({1, 8, {}});
    edges.push_back({short_from, 8 - short_from, {}});
    std::vector<std::vector<int>> loops;
    for (std::vector<int> corners : unit_cube_face_corners()) {
        if (corners == std::vector<int>{0, 2, 3, 1}) corners[0] = 8;
        if (corners == std::vector<int>{0, 4, 6, 2}) corners.push_back(8);
        loops.push_back(poly_loop(edges, corners));
    }
    loops.push_back(poly_loop(edges, {1, 0, 8}));
    t->solid = append_test_polyhedron(&t->block, points, edges, loops);
}

TEST(ShortEdges, AShortEdgeIsCollapsedAndTheSliverItLeavesRemoved) {
    for (const int short_from : {0, 8}) {
        SCOPED_TRACE("short edge from corner " + std::to_string(short_from));
        ThinBlock t;
        make_sliver_cube(&t, short_from);
        ASSERT_EQ(check_brep_solid(&t.block, t.solid.solid), 0);
        const int32_t short_edge = t.solid.edges[13];
        const int32_t kept_vertex = t.solid.vertices[8 - short_from];
        EXPECT_EQ(delete_solid_short_edges(t.block.gco_data, t.block.num_ents, t.solid.solid, kThinTol), 0);
        EXPECT_FALSE(t.live(short_edge));
        EXPECT_FALSE(t.live(t.solid.faces[6]));
        EXPECT_FALSE(t.live(t.solid.vertices[short_from]));
        // The kept corner sits halfway between the two it replaces.
        ASSERT_TRUE(t.live(kept_vertex));
        EXPECT_NEAR(t.get<gco_vertex>(kept_vertex)->org[0], 5e-5, 1e-12);
        t.expect_sound_cube();
    }
}

TEST(ShortEdges, EdgesAtOrAboveTheToleranceStay) {
    struct Row {
        const char* what;
        double tolerance;
    };
    for (const Row& row : {Row{"tolerance half the short edge", 5e-5}, Row{"tolerance equal to it", 1e-4}}) {
        SCOPED_TRACE(row.what);
        ThinBlock t;
        make_sliver_cube(&t, 8);
        EXPECT_EQ(delete_solid_short_edges(t.block.gco_data, t.block.num_ents, t.solid.solid, row.tolerance), 0);
        EXPECT_EQ(count_live_entities(t.block, GCO_EDGE), 14);
        EXPECT_EQ(t.shell().size(), 7u);
    }
}

TEST(ShortEdges, AClosedEdgeGoesOnlyWhenItsCurveStaysNearItsStart) {
    struct Row {
        const char* what;
        double size;
        bool kept;
    };
    for (const Row& row : {Row{"bulging closed edge", 1.0, true}, Row{"tiny closed edge", 1e-4, false}}) {
        SCOPED_TRACE(row.what);
        ThinBlock t;
        const std::vector<PolyEdge> edges = {{0, 0, {{row.size, 0.0, 0.0}, {row.size, row.size, 0.0}}}};
        t.solid = append_test_polyhedron(&t.block, {{0, 0, 0}}, edges, {{1}}, GCO_OPEN_SOLID);
        EXPECT_EQ(delete_solid_short_edges(t.block.gco_data, t.block.num_ents, t.solid.solid, kThinTol), 0);
        EXPECT_EQ(t.live(t.solid.edges[0]), row.kept);
        EXPECT_EQ(t.live(t.solid.faces[0]), row.kept);
        // A solid left without faces goes with its last face.
        EXPECT_EQ(t.live(t.solid.solid), row.kept);
    }
}

TEST(ShortEdges, SolidsWithoutShellsOrOutsideTheBlockAreLeftAlone) {
    ThinBlock t;
    t.solid = append_test_polyhedron(&t.block, {{0, 0, 0}, {1, 0, 0}}, {{0, 1, {}}, {0, 1, {}}}, {{1, -2}});
    const int32_t empty = append_test_entity(&t.block, GCO_BREP, create_bsolid(0));
    for (const int32_t id : {empty, int32_t{-1}, int32_t{0}, t.block.num_ents, t.solid.faces[0]}) {
        EXPECT_EQ(delete_solid_short_edges(t.block.gco_data, t.block.num_ents, id, kThinTol), 0);
        EXPECT_EQ(check_thin_faces(t.block.gco_data, t.block.num_ents, id, kThinTol), 0);
    }
    EXPECT_EQ(t.get<gco_brep>(empty)->nshells, 0);
    EXPECT_TRUE(t.live(t.solid.faces[0]));
    EXPECT_EQ(count_live_entities(t.block, GCO_EDGE), 2);
}

TEST(ThinFaces, ANeighbourThatAlreadyUsesTheOtherEdgeKeepsTheFace) {
    ThinBlock t;
    make_doubled_edge_cube(&t, 1, true);
    // The bottom face (the cube edge's other face) names the second edge too.
    gco_face* bottom = t.get<gco_face>(t.solid.faces[0]);
    bottom->edgeptr[0] = t.solid.edges[12];
    EXPECT_EQ(remove_thin_face(t.block.gco_data, t.block.num_ents, t.solid.solid, t.solid.faces[6], kThinTol), 0);
    EXPECT_TRUE(t.live(t.solid.faces[6]));
    EXPECT_TRUE(t.live(t.solid.edges[0]));
    EXPECT_EQ(t.shell().size(), 7u);
}

TEST(ThinFaces, ADetachedThinFaceLeavesNoEdgeOrVertexBehind) {
    // The unit cube and, apart from it, a thin face on corners 8 and 9: in the
    // cube's shell, or in a second shell of its own.
    for (const bool own_shell : {false, true}) {
        SCOPED_TRACE(own_shell ? "own shell" : "cube's shell");
        ThinBlock t;
        std::vector<PolyPoint> points = unit_cube_corners();
        points.push_back({2, 0, 0});
        points.push_back({3, 0, 0});
        std::vector<PolyEdge> edges = unit_cube_edges();
        edges.push_back({8, 9, {}});
        edges.push_back({8, 9, {}});
        std::vector<std::vector<int>> loops;
        for (const std::vector<int>& corners : unit_cube_face_corners()) loops.push_back(poly_loop(edges, corners));
        loops.push_back({13, -14});
        t.solid = append_test_polyhedron(&t.block, points, edges, loops);
        gco_brep* b = t.get<gco_brep>(t.solid.solid);
        if (own_shell) {
            auto* counts = static_cast<int32_t*>(std::malloc(2 * sizeof(int32_t)));
            counts[0] = 6;
            counts[1] = 1;
            std::free(b->nfaces);
            b->nfaces = counts;
            b->nshells = 2;
        }
        EXPECT_EQ(check_thin_faces(t.block.gco_data, t.block.num_ents, t.solid.solid, kThinTol), 0);
        EXPECT_EQ(b->nshells, own_shell ? 2 : 1);
        EXPECT_EQ(b->nfaces[0], 6);
        if (own_shell) {
            EXPECT_EQ(b->nfaces[1], 0);
        }
        EXPECT_EQ(t.shell(), std::vector<int32_t>(t.solid.faces.begin(), t.solid.faces.begin() + 6));
        EXPECT_EQ(count_live_entities(t.block, GCO_EDGE), 12);
        EXPECT_EQ(count_live_entities(t.block, GCO_STRING), 12);
        EXPECT_EQ(count_live_entities(t.block, GCO_VERTEX), 8);
        EXPECT_EQ(count_live_entities(t.block, GCO_PLANE), 6);
        EXPECT_EQ(check_brep_solid(&t.block, t.solid.solid), 0);
    }
}

class ShortEdgeLog : public PrimitiveLogTest {};

TEST_F(ShortEdgeLog, AnEdgeThatCannotBeCollapsedStaysAndIsReported) {
    ThinBlock t;
    make_sliver_cube(&t, 8);
    const int32_t short_edge = t.solid.edges[13];
    // The kept corner no longer lists the edge: the collapse is refused.
    int_array_remove_value(t.get<gco_vertex>(t.solid.vertices[0]), short_edge);
    EXPECT_EQ(delete_solid_short_edges(t.block.gco_data, t.block.num_ents, t.solid.solid, kThinTol), 0);
    EXPECT_NE(log().find("Error in deletion of short edge " + std::to_string(short_edge) + "\n"), std::string::npos)
        << log();
    EXPECT_TRUE(t.live(short_edge));
    EXPECT_TRUE(t.live(t.solid.faces[6]));
    EXPECT_EQ(t.get<gco_vertex>(t.solid.vertices[0])->org[0], 0.0);
    EXPECT_EQ(t.get<gco_vertex>(t.solid.vertices[8])->org[0], 1e-4);
    EXPECT_EQ(t.shell().size(), 7u);
}

}  // namespace
