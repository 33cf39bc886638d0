// Face splits and loop joins at pinch points, and the point-in-polygon test
// that places inner loops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/face_topology.h"
#include "repair/fixups/face_pinch_splits.h"
#include "repair/split_check_points.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"
#include "support/test_progress_file.h"
#include "support/topology_invariants.h"

namespace face_pinch_splits_tests {

// Checks the repairs that split a face, or join two of its loops, where the boundary meets itself
// at one point, and the polygon test, which answers 0 for inside and -1 for outside or unusable
// input. The FacePinch fixture builds a flat face from point lists in which the pinch point
// appears twice, as two coincident vertices. A test then names the edges and loop entries by which
// the branches arrive and leave, runs the repair and reads back the face, edge and vertex slots.
// Direction decides the outcome: a counter-clockwise lobe is an outer boundary, a clockwise one a
// hole.
TEST(PointInUvPolygon, TheCentreOfTheCounterClockwiseUnitSquareIsInsideAndAPointBesideItIsNot) {
    // Ten numbers are five (u, v) pairs with the first pair repeated at the end, so the count
    // passed for a square is 5, not 4.
    const double ccw[10] = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
    const double centre[2] = {0.5, 0.5}, beside[2] = {1.5, 0.5};
    EXPECT_EQ(point_in_uv_polygon(5, ccw, centre), 0);
    EXPECT_EQ(point_in_uv_polygon(5, ccw, beside), -1);
    // The same square walked the other way. Its centre now gives -1, so the answer depends on
    // direction as well as position.
    const double cw[10] = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0};
    EXPECT_EQ(point_in_uv_polygon(5, cw, centre), -1);
    // One point encloses nothing and a null array has no points. Both give the same -1 as an
    // outside point, so a caller cannot tell bad input from a miss.
    EXPECT_EQ(point_in_uv_polygon(1, ccw, centre), -1);
    EXPECT_EQ(point_in_uv_polygon(5, nullptr, centre), -1);
}

// The notch point (1.5, 1.5) is within the bounding box of the L, 0 to 2 both ways, so a box check
// alone would wrongly accept it. A point in each arm shows that the concave corner does not cut
// off part of the inside.
TEST(PointInUvPolygon, APointInTheNotchOfAnLShapeIsOutside) {
    const double l[14] = {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2, 0, 0};
    const double notch[2] = {1.5, 1.5}, arm[2] = {1.5, 0.5}, up[2] = {0.5, 1.5};
    EXPECT_EQ(point_in_uv_polygon(7, l, notch), -1);
    EXPECT_EQ(point_in_uv_polygon(7, l, arm), 0);
    EXPECT_EQ(point_in_uv_polygon(7, l, up), 0);
}

// Warnings on, into the test's own progress file, for one test.
struct WarningsLog {
    // Member initialisers run before the constructor body, so this holds the setting as it was
    // before it becomes 1.
    int32_t saved = run_options.warnings;
    TestProgressFile file;
    WarningsLog() {
        run_options.warnings = 1;
        EXPECT_TRUE(file.open("pinch_"));
    }
    // Runs on leaving the test body, also when an ASSERT returns early, so the changed setting
    // does not leak into later tests.
    ~WarningsLog() {
        file.close();
        run_options.warnings = saved;
    }
    std::string text() const { return file.written(); }
};

class FacePinch : public ::testing::Test {
protected:
    // The units setting is global, so it is saved here and put back in TearDown. The shared plane
    // has x and y as its directions, which lets the tests judge a loop's direction from its x and
    // y values alone.
    void SetUp() override {
        saved_units_ = run_options.units;
        run_options.units = 1.0;
        block_ = make_test_block(64);
        plane_ = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    }
    void TearDown() override {
        free_gco_block(&block_);
        run_options.units = saved_units_;
    }
    template <typename T>
    T* at(int32_t id) {
        return object<T>(block_, id);
    }
    // A one-face open solid on z = 0 from points and loops of point
    // numbers: each loop's consecutive points are joined by straight edges.
    TestSolid face_of(const std::vector<GapPoint>& p, const std::vector<std::vector<int>>& loops) {
        std::vector<GapEdge> edges;
        GapFace face{plane_, {}};
        std::vector<std::vector<int>> uses;
        for (const auto& l : loops) {
            std::vector<int> use;
            for (size_t i = 0; i < l.size(); ++i) {
                // The remainder closes the loop: with four points, i = 3 joins the last point back
                // to the first.
                const int a = l[i], b = l[(i + 1) % l.size()];
                edges.push_back({append_gap_line(&block_, p[static_cast<size_t>(a)], p[static_cast<size_t>(b)]), a, b});
                // Taken after the push, so the first edge gets number 1. Numbers run on from loop
                // to loop. When the loops list the points in sequence, as in these tests,
                // s.edges[i] is the edge that starts at point i.
                use.push_back(static_cast<int>(edges.size()));
            }
            uses.push_back(use);
        }
        // append_gap_solid takes one loop per face; the later loops are added
        // after.
        face.loop = uses[0];
        TestSolid s = append_gap_solid(&block_, p, edges, {face}, 27);
        if (uses.size() > 1) add_inner_loops(s, uses);
        // Has to follow add_inner_loops, which puts a new face entity into the slot.
        EXPECT_EQ(generate_face_edge_data(block_.gco_data, s.faces[0]), 0);
        return s;
    }
    // The same from edges given: loops of edge numbers from 1, along them.
    TestSolid face_with_edges(const std::vector<GapPoint>& p, const std::vector<GapEdge>& edges,
                              const std::vector<std::vector<int>>& uses) {
        TestSolid s = append_gap_solid(&block_, p, edges, {GapFace{plane_, uses[0]}}, 27);
        if (uses.size() > 1) add_inner_loops(s, uses);
        EXPECT_EQ(generate_face_edge_data(block_.gco_data, s.faces[0]), 0);
        return s;
    }
    // Replaces the one-loop face by one that holds all loops in `uses`, the outer one included.
    // The entries of all loops lie in one flat array and nedges gives the length of each loop, so
    // with three loops of 4 the last one takes entries 8 to 11. The face keeps its slot id, so
    // references to that id still hold.
    void add_inner_loops(const TestSolid& s, const std::vector<std::vector<int>>& uses) {
        gco_face* f = at<gco_face>(s.faces[0]);
        int32_t total = 0;
        for (const auto& u : uses) total += static_cast<int32_t>(u.size());
        // Solid, surface and direction are copied from the old face, so f has to stay alive until
        // this is done.
        gco_face* g = create_face(2100, f->solid, f->surfid, static_cast<int>(uses.size()), total, f->dirn);
        int32_t at_entry = 0;
        for (size_t d = 0; d < uses.size(); ++d) {
            g->nedges[d] = static_cast<int32_t>(uses[d].size());
            for (const int u : uses[d]) {
                // The numbers in `uses` start at 1, the list of edge ids at 0.
                const int32_t edge = s.edges[static_cast<size_t>(u - 1)];
                g->edgeptr[at_entry] = edge;
                g->direction[at_entry] = 1;
                gco_edge* e = at<gco_edge>(edge);
                // append_gap_solid was given the outer loop alone as the face's boundary, so the
                // inner edges get their link to the face here. For the outer edges this sets the
                // link to the same single face.
                e->nface = 1;
                e->faceid[0] = s.faces[0];
                ++at_entry;
            }
        }
        // The slot still points to the freed face until the next line, so nothing may look the
        // face up in between.
        free_face(&f);
        block_.gco_data[s.faces[0]].entity = g;
    }
    int32_t faces_of_solid(int32_t solid) {
        const gco_brep* b = at<gco_brep>(solid);
        return b->nfaces[0];
    }

    double saved_units_ = 1.0;
    gco_block block_{};
    int32_t plane_ = 0;
};

// Two unit squares touching at (1, 1), both counter-clockwise, walked as one
// loop: points 0 (0, 0), 1 (1, 0), 2 p (1, 1), 3 (2, 1), 4 (2, 2), 5 (1, 2),
// 6 p' (1, 1), 7 (0, 1).
TEST_F(FacePinch, ASquareOuterLoopPinchedIntoTwoSquaresBecomesTwoFacesOnTwoSurfaceCopies) {
    // Entry i runs from point i to point i + 1. The first branch arrives at p by entry 1 and
    // leaves by entry 2; the second arrives at p' by entry 5 and leaves by entry 6. Cutting there
    // gives lobe B the entries 2 to 5 and lobe A the entries 6, 7, 0 and 1, which are the two
    // squares.
    const std::vector<GapPoint> p = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {1, 1, 0}, {0, 1, 0}};
    const TestSolid s = face_of(p, {{0, 1, 2, 3, 4, 5, 6, 7}});
    const int32_t face = s.faces[0];
    const int32_t before = block_.num_ents;
    ASSERT_EQ(split_face_at_outer_pinch(&block_, s.solid, face, s.edges[1], s.edges[5], 1, 2, 5, 6, 1e-6), 0);
    ASSERT_EQ(block_.num_ents, before + 2);
    // New entities go to the end of the block, so the old count is the id of the first one made.
    // The surface copy comes first because the new face refers to it.
    const int32_t surface_copy = before, made = before + 1;
    EXPECT_EQ(slot_entity_type(block_.gco_data, surface_copy), GCO_PLANE);
    ASSERT_EQ(slot_entity_type(block_.gco_data, made), GCO_FACE);
    const gco_face* old_face = at<gco_face>(face);
    const gco_face* new_face = at<gco_face>(made);
    EXPECT_NE(new_face->surfid, old_face->surfid);
    EXPECT_EQ(new_face->surfid, surface_copy);
    ASSERT_EQ(old_face->ndom, 1);
    ASSERT_EQ(new_face->ndom, 1);
    EXPECT_EQ(old_face->nedges[0], 4);
    EXPECT_EQ(new_face->nedges[0], 4);
    // Lobe A (the first square) went to the new face, lobe B stayed.
    EXPECT_EQ(new_face->edgeptr[0], s.edges[0]);
    // The lobe keeps the order of the old loop, 0, 1, 6, 7, so old entry 6 now stands at index 2.
    EXPECT_EQ(new_face->edgeptr[2], s.edges[6]);
    EXPECT_EQ(old_face->edgeptr[0], s.edges[2]);
    // Edges that moved must name the new face, and those that stayed must still name the old one.
    EXPECT_EQ(at<gco_edge>(s.edges[0])->faceid[0], made);
    EXPECT_EQ(at<gco_edge>(s.edges[2])->faceid[0], face);
    // One pinch vertex is left.
    EXPECT_TRUE(slot_is_deleted(&block_, s.vertices[6]));
    const gco_brep* solid = at<gco_brep>(s.solid);
    ASSERT_EQ(faces_of_solid(s.solid), 2);
    EXPECT_EQ(solid->faceid[0], face);
    EXPECT_EQ(solid->faceid[1], made);
    // The new face carries the same he_id as the face it was cut from.
    EXPECT_EQ(block_.gco_data[made].he_id, block_.gco_data[face].he_id);
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, s.solid)), "");
}

// The same two squares given with the second branch first.
TEST_F(FacePinch, TheBranchesMayComeInEitherOrder) {
    const std::vector<GapPoint> p = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {1, 1, 0}, {0, 1, 0}};
    const TestSolid s = face_of(p, {{0, 1, 2, 3, 4, 5, 6, 7}});
    // The same two branches with their arguments swapped. The test asks for two valid faces and
    // leaves open which square gets the new one.
    ASSERT_EQ(split_face_at_outer_pinch(&block_, s.solid, s.faces[0], s.edges[5], s.edges[1], 5, 6, 1, 2, 1e-6), 0);
    EXPECT_EQ(faces_of_solid(s.solid), 2);
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, s.solid)), "");
}

// An outer square (0, 0)-(4, 4) whose boundary touches a clockwise
// triangle at p = (2, 0): the triangle is a hole touching the boundary.
TEST_F(FacePinch, AnOuterLoopPinchedAroundAHoleTouchingTheBoundaryKeepsItsLoopWithOnePinchVertex) {
    // Entries 1 to 3 run p, (1, 2), (3, 2), p', a clockwise triangle of area 2. The other entries,
    // 4 to 7 and 0, are the counter-clockwise square. With one lobe of each direction there is one
    // region, of area 16 - 2 = 14, so no second face is needed.
    const std::vector<GapPoint> p = {{0, 0, 0}, {2, 0, 0}, {1, 2, 0}, {3, 2, 0}, {2, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    const TestSolid s = face_of(p, {{0, 1, 2, 3, 4, 5, 6, 7}});
    const int32_t before = block_.num_ents;
    ASSERT_EQ(split_face_at_outer_pinch(&block_, s.solid, s.faces[0], s.edges[0], s.edges[3], 0, 1, 3, 4, 1e-6), 0);
    // No surface copy and no face are made here; the repair comes down to merging the two pinch
    // vertices.
    EXPECT_EQ(block_.num_ents, before);
    EXPECT_EQ(at<gco_face>(s.faces[0])->nedges[0], 8);
    EXPECT_TRUE(slot_is_deleted(&block_, s.vertices[4]));
    EXPECT_EQ(faces_of_solid(s.solid), 1);
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, s.solid)), "");
}

TEST_F(FacePinch, BadBranchPositionsAreRefusedWithTheirMessage) {
    const std::vector<GapPoint> p = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {1, 1, 0}, {0, 1, 0}};
    const TestSolid s = face_of(p, {{0, 1, 2, 3, 4, 5, 6, 7}});
    // Opened after the face is built, so the log covers the refused calls and not the set-up.
    WarningsLog log;
    // The loop has entries 0 to 7, so entry 9 does not exist.
    EXPECT_EQ(split_face_at_outer_pinch(&block_, s.solid, s.faces[0], s.edges[1], s.edges[5], 1, 2, 5, 9, 1e-6), -1);
    // Entry 1 holds s.edges[1], not s.edges[2], so edge and position disagree.
    EXPECT_EQ(split_face_at_outer_pinch(&block_, s.solid, s.faces[0], s.edges[2], s.edges[5], 1, 2, 5, 6, 1e-6), -1);
    // The leaving entry has to follow the arriving one: after entry 1 comes 2, not 3.
    EXPECT_EQ(split_face_at_outer_pinch(&block_, s.solid, s.faces[0], s.edges[1], s.edges[5], 1, 3, 5, 6, 1e-6), -1);
    EXPECT_EQ(split_face_at_outer_pinch(nullptr, s.solid, s.faces[0], s.edges[1], s.edges[5], 1, 2, 5, 6, 1e-6), -1);
    // After four refusals the loop still has its eight entries.
    EXPECT_EQ(at<gco_face>(s.faces[0])->nedges[0], 8);
    const std::string expected = "Pinch of face " + std::to_string(s.faces[0]) +
                                 " not repaired - branches do not meet in loop 0\n";
    EXPECT_NE(log.text().find(expected), std::string::npos) << log.text();
}

// Two squares touching at a point, both with inner loops: each inner loop
// goes with the square it lies in.
TEST_F(FacePinch, InnerLoopsGoWithTheLobeThatHoldsThem) {
    // The squares (0, 0)-(4, 4) and (4, 4)-(8, 8) meet at point 2, which is repeated as point 6.
    // The hole of points 8 to 11 lies in the first square, the hole of points 12 to 15 in the
    // second. Both are clockwise.
    const std::vector<GapPoint> p = {{0, 0, 0},     {4, 0, 0},     {4, 4, 0},     {8, 4, 0},     {8, 8, 0},
                                     {4, 8, 0},     {4, 4, 0},     {0, 4, 0},     {1, 1, 0},     {1, 2, 0},
                                     {2, 2, 0},     {2, 1, 0},     {5, 5, 0},     {5, 6, 0},     {6, 6, 0},
                                     {6, 5, 0}};
    const TestSolid s = face_of(p, {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 15}});
    ASSERT_EQ(at<gco_face>(s.faces[0])->ndom, 3);
    const int32_t before = block_.num_ents;
    ASSERT_EQ(split_face_at_outer_pinch(&block_, s.solid, s.faces[0], s.edges[1], s.edges[5], 1, 2, 5, 6, 1e-6), 0);
    const gco_face* old_face = at<gco_face>(s.faces[0]);
    const gco_face* new_face = at<gco_face>(before + 1);
    ASSERT_EQ(old_face->ndom, 2);
    ASSERT_EQ(new_face->ndom, 2);
    // The hole at (1..2) lies in the first square (lobe A, the new face).
    EXPECT_EQ(new_face->edgeptr[4], s.edges[8]);
    // After the split an outer loop takes entries 0 to 3, so the inner loop of either face starts
    // at flat entry 4.
    EXPECT_EQ(old_face->edgeptr[4], s.edges[12]);
    EXPECT_EQ(at<gco_edge>(s.edges[8])->faceid[0], before + 1);
    EXPECT_EQ(at<gco_edge>(s.edges[12])->faceid[0], s.faces[0]);
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, s.solid)), "");
}

// An outer square with an inner loop that touches itself at p = (4, 4):
// points 4 p, 5 (2, 3), 6 (2, 5), 7 p', 8 and 9 the right lobe's corners.
// Loop 1 entries: 0 p->5, 1 5->6, 2 6->p' (c1), 3 p'->8 (e1), 4 8->9,
// 5 9->p (c2), e2 entry 0.
TEST_F(FacePinch, AnInnerLoopWithTwoInnerLobesOfThreeEntriesIsRefused) {
    // Both lobes are clockwise triangles of area 2, so neither could bound a face of its own.
    // Positions count within loop 1, while edge indices run on from the outer square's four edges:
    // entry 2 is s.edges[6] and entry 5 is s.edges[9].
    const std::vector<GapPoint> p = {{0, 0, 0}, {8, 0, 0}, {8, 8, 0}, {0, 8, 0}, {4, 4, 0},
                                     {2, 3, 0}, {2, 5, 0}, {4, 4, 0}, {6, 5, 0}, {6, 3, 0}};
    const TestSolid s = face_of(p, {{0, 1, 2, 3}, {4, 5, 6, 7, 8, 9}});
    WarningsLog log;
    const int32_t before = block_.num_ents;
    EXPECT_EQ(split_inner_loop_at_pinch(&block_, s.solid, s.faces[0], 1, s.edges[6], s.edges[9], 2, 3, 5, 0, 1e-6),
              -1);
    // The refusal comes before anything is changed: no entity is added, both pinch vertices live
    // on and the loop keeps six entries.
    EXPECT_EQ(block_.num_ents, before);
    EXPECT_FALSE(slot_is_deleted(&block_, s.vertices[4]));
    EXPECT_FALSE(slot_is_deleted(&block_, s.vertices[7]));
    EXPECT_EQ(at<gco_face>(s.faces[0])->nedges[1], 6);
    EXPECT_NE(log.text().find("lobes of loop 1 cannot be split\n"), std::string::npos) << log.text();
}

TEST_F(FacePinch, AnInnerLoopWithALobeOfOuterOrientationGivesThatLobeAFaceOfItsOwn) {
    // Points 8 and 9 have changed places against the refused case, so the right lobe p', (6, 3),
    // (6, 5) is now counter-clockwise and can serve as an outer loop.
    const std::vector<GapPoint> p = {{0, 0, 0}, {8, 0, 0}, {8, 8, 0}, {0, 8, 0}, {4, 4, 0},
                                     {2, 3, 0}, {2, 5, 0}, {4, 4, 0}, {6, 3, 0}, {6, 5, 0}};
    const TestSolid s = face_of(p, {{0, 1, 2, 3}, {4, 5, 6, 7, 8, 9}});
    const int32_t before = block_.num_ents;
    ASSERT_EQ(split_inner_loop_at_pinch(&block_, s.solid, s.faces[0], 1, s.edges[6], s.edges[9], 2, 3, 5, 0, 1e-6),
              0);
    ASSERT_EQ(block_.num_ents, before + 2);
    const gco_face* old_face = at<gco_face>(s.faces[0]);
    const gco_face* island = at<gco_face>(before + 1);
    ASSERT_EQ(old_face->ndom, 2);
    EXPECT_EQ(old_face->nedges[1], 3);
    // The left lobe stays as the hole, its entries following the outer square's four.
    EXPECT_EQ(old_face->edgeptr[4], s.edges[4]);
    ASSERT_EQ(island->ndom, 1);
    EXPECT_EQ(island->nedges[0], 3);
    EXPECT_EQ(island->edgeptr[0], s.edges[7]);
    EXPECT_EQ(at<gco_edge>(s.edges[7])->faceid[0], before + 1);
    EXPECT_EQ(island->surfid, before);
    EXPECT_EQ(faces_of_solid(s.solid), 2);
    // Here the vertex at the start of the loop goes and p' stays. In the outer split above it was
    // the later one that went.
    EXPECT_TRUE(slot_is_deleted(&block_, s.vertices[4]));
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, s.solid)), "");
}

// The right lobe of two entries: a line p' -> (6, 5), then a string
// (6, 5) -> (6, 3) -> p. Both lobes clockwise: the pinch vertices merge and
// the loop stays whole.
TEST_F(FacePinch, AnInnerLoopWithTwoInnerLobesMergesItsPinchVerticesWhenLobeBHasTwoEntries) {
    const std::vector<GapPoint> p = {{0, 0, 0}, {8, 0, 0}, {8, 8, 0}, {0, 8, 0}, {4, 4, 0},
                                     {2, 3, 0}, {2, 5, 0}, {4, 4, 0}, {6, 5, 0}};
    std::vector<GapEdge> edges;
    const std::vector<std::pair<int, int>> ends = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 8}};
    for (const auto& e : ends)
        edges.push_back({append_gap_line(&block_, p[static_cast<size_t>(e.first)], p[static_cast<size_t>(e.second)]),
                         e.first, e.second});
    // Straight edges from p' to (6, 5) and back would enclose no area and so have no direction.
    // The bend through (6, 3) makes the two-entry lobe a clockwise triangle.
    const double bend[9] = {6, 5, 0, 6, 3, 0, 4, 4, 0};
    edges.push_back({append_test_entity(&block_, GCO_STRING, create_string(301, 3, bend, 304)), 8, 4});
    const TestSolid s = face_with_edges(p, edges, {{1, 2, 3, 4}, {5, 6, 7, 8, 9}});
    // Loop 1: 0 p->5, 1 5->6, 2 6->p' (c1), 3 p'->8 (e1), 4 8->p (c2), e2 entry 0.
    ASSERT_EQ(split_inner_loop_at_pinch(&block_, s.solid, s.faces[0], 1, s.edges[6], s.edges[8], 2, 3, 4, 0, 1e-6),
              0);
    EXPECT_EQ(at<gco_face>(s.faces[0])->nedges[1], 5);
    // Exactly one of the two pinch vertices is gone; the test does not fix which.
    EXPECT_NE(slot_is_deleted(&block_, s.vertices[4]), slot_is_deleted(&block_, s.vertices[7]));
    EXPECT_EQ(faces_of_solid(s.solid), 1);
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, s.solid)), "");
}

TEST_F(FacePinch, AnInnerLoopWhoseLobesBothHaveOuterOrientationIsRefused) {
    // Points 5 and 6 have changed places too, so both lobes are counter-clockwise and none is left
    // to be the hole.
    const std::vector<GapPoint> p = {{0, 0, 0}, {8, 0, 0}, {8, 8, 0}, {0, 8, 0}, {4, 4, 0},
                                     {2, 5, 0}, {2, 3, 0}, {4, 4, 0}, {6, 3, 0}, {6, 5, 0}};
    const TestSolid s = face_of(p, {{0, 1, 2, 3}, {4, 5, 6, 7, 8, 9}});
    EXPECT_EQ(split_inner_loop_at_pinch(&block_, s.solid, s.faces[0], 1, s.edges[6], s.edges[9], 2, 3, 5, 0, 1e-6),
              -1);
    // Loop 0 is the outer square. Neither edge belongs to it, and with four entries it has no
    // entry 5.
    EXPECT_EQ(split_inner_loop_at_pinch(&block_, s.solid, s.faces[0], 0, s.edges[6], s.edges[9], 2, 3, 5, 0, 1e-6),
              -1);
}

// An outer square with two clockwise inner squares touching at (3, 3).
TEST_F(FacePinch, TwoInnerLoopsTouchingAtOnePointJoinIntoOneLoop) {
    // Points 6 and 8 are the two vertices at (3, 3). The call names the edge by which each loop
    // arrives there and the edge by which it leaves, giving for both the entry within the loop and
    // the flat entry, for example 2 and 4 + 2 = 6.
    const std::vector<GapPoint> p = {{0, 0, 0}, {8, 0, 0}, {8, 8, 0}, {0, 8, 0},
                                     {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0},
                                     {3, 3, 0}, {3, 5, 0}, {5, 5, 0}, {5, 3, 0}};
    const TestSolid s = face_of(p, {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}});
    // Loop 1 entries (flat 4..7): 4 (1,1)->(1,3), 5 (1,3)->p, 6 p->(3,1), 7 (3,1)->(1,1).
    // Loop 2 entries (flat 8..11): 8 p'->(3,5), 9 (3,5)->(5,5), 10 (5,5)->(5,3), 11 (5,3)->p'.
    ASSERT_EQ(join_face_loops_at_pinch(block_.gco_data, block_.num_ents, s.faces[0], 1, 2, s.edges[5], 1, 5,
                                       s.edges[6], 2, 6, s.edges[11], 3, 11, s.edges[8], 0, 8, 1e-6),
              0);
    const gco_face* f = at<gco_face>(s.faces[0]);
    ASSERT_EQ(f->ndom, 2);
    ASSERT_EQ(f->nedges[1], 8);
    // Loop 1 is walked up to p, then all of loop 2 from p' round to p' again, then the rest of
    // loop 1. Any other order would leave edges whose ends do not meet.
    const int32_t expected[8] = {s.edges[4], s.edges[5], s.edges[8],  s.edges[9],
                                 s.edges[10], s.edges[11], s.edges[6], s.edges[7]};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(f->edgeptr[4 + k], expected[k]) << k;
    EXPECT_TRUE(slot_is_deleted(&block_, s.vertices[8]));
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, s.solid)), "");
}

TEST_F(FacePinch, JoiningLoopsRefusesPositionsThatDoNotNameTheirEdges) {
    const std::vector<GapPoint> p = {{0, 0, 0}, {8, 0, 0}, {8, 8, 0}, {0, 8, 0},
                                     {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0},
                                     {3, 3, 0}, {3, 5, 0}, {5, 5, 0}, {5, 3, 0}};
    const TestSolid s = face_of(p, {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}});
    // Entry 2 of loop 1 is flat entry 6, so 7 contradicts it.
    EXPECT_EQ(join_face_loops_at_pinch(block_.gco_data, block_.num_ents, s.faces[0], 1, 2, s.edges[5], 1, 5,
                                       s.edges[6], 2, 7, s.edges[11], 3, 11, s.edges[8], 0, 8, 1e-6),
              -1);
    // The loop numbers are swapped but the edges are not, so s.edges[5] is looked for in loop 2,
    // where it does not occur.
    EXPECT_EQ(join_face_loops_at_pinch(block_.gco_data, block_.num_ents, s.faces[0], 2, 1, s.edges[5], 1, 5,
                                       s.edges[6], 2, 6, s.edges[11], 3, 11, s.edges[8], 0, 8, 1e-6),
              -1);
    EXPECT_EQ(at<gco_face>(s.faces[0])->ndom, 3);
}

}  // namespace face_pinch_splits_tests
