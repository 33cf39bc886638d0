// Face checks of the tolerance analysis on planar test faces: corner angles,
// sliver and edge-edge widths, split domains, self-intersections through the
// face pass, and the clean-up of the width findings.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/gco_block.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/topology.h"
#include "repair/face_checks.h"
#include "repair/face_self_intersection.h"
#include "repair/face_tolerance_checks.h"
#include "support/brep_test_solids.h"
#include "support/face_check_faces.h"

namespace {

constexpr double kPiValue = 3.141592653589793;

// Owns the gco_block of one test and frees it when the test returns, also after a failed ASSERT.
// Declared first in each test, it outlives a FaceTrees declared later, because locals are
// destroyed in reverse order.
struct FaceBlock {
    gco_block block = make_test_block(64);
    ~FaceBlock() { free_gco_block(&block); }
};

// Rows of key on the entity, with their values.
std::vector<std::vector<double>> rows_of(gco_block* block, int32_t id, int key) {
    // One inner vector per attribute row, so the tests check the number of findings with size()
    // and the contents with rows[n][m]. An entity without the key gives an empty result, which is
    // how the tests ask for "no finding".
    std::vector<std::vector<double>> out;
    // The search goes on from the index it is handed and writes the index of the hit back, so it
    // has to start at -1, before the first attribute.
    int i = -1;
    while (find_next_attribute_by_key(block->gco_data, id, key, &i) == 0) {
        int count = 0;
        get_attribute_value_count(block->gco_data, id, i, &count);
        std::vector<double> v(count);
        // The capacity is handed over by pointer, so a copy is passed and count itself stays as it
        // was read.
        int room = count;
        get_attribute_doubles(block->gco_data, id, i, &room, v.data());
        out.push_back(v);
    }
    return out;
}

// Hull trees of the face's edge entries, in entry order.
struct FaceTrees {
    std::vector<curve_hull_tree*> trees;
    FaceTrees(gco_block* block, const TestPlanarFace& f) {
        for (int32_t curve : f.curves) {
            curve_hull_tree* t = nullptr;
            // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used
            // in a constructor. After a failure the null pointer is still pushed, so that tree k
            // goes on belonging to entry k, and freeing null is allowed.
            EXPECT_EQ(build_curve_hull_tree(block, curve, &t), 0);
            trees.push_back(t);
        }
    }
    ~FaceTrees() {
        for (curve_hull_tree* t : trees) free_curve_hull_tree(t);
    }
};

TEST(FaceCornerAngle, StraightBackIsZeroAndSmoothContinuationIsPi) {
    FaceBlock b;
    // 0 -> 1 -> 2 runs straight on (pi at 1); 2 -> 3 turns straight back
    // along itself (0 at 3... measured at the start of entry 3).
    TestPlanarFace f = append_planar_test_face(&b.block, {{0, 0}, {1, 0}, {2, 0}, {1.5, 0}, {1, 1}}, {{0, 1, 2, 3, 4}});
    double angle = -1;
    int32_t open = -1;
    ASSERT_EQ(face_edge_corner_angle(&b.block, f.face, 1, 0.0, &angle, &open), 0);
    EXPECT_NEAR(angle, kPiValue, 1e-9);
    // The angle belongs to the start of the given entry. Entry 2 starts at (2, 0), where the path
    // arrives along +x and leaves along -x, so both edges lie on the same side of the vertex and
    // the angle between them is 0.
    ASSERT_EQ(face_edge_corner_angle(&b.block, f.face, 2, 0.0, &angle, &open), 0);
    EXPECT_NEAR(angle, 0.0, 1e-6);
    // A right angle at vertex 0 between the closing edge 4 -> 0 and 0 -> 1.
    std::vector<double> values(5);
    // Fills one angle per entry, in the same sense as the single call. Entry 0 has no entry before
    // it in the loop, so its partner is the last one, 4 -> 0: seen from (0, 0) that edge points
    // along (1, 1) and 0 -> 1 along (1, 0), which gives pi / 4.
    ASSERT_EQ(face_edge_angle_values(&b.block, f.face, 0.0, values.data()), 0);
    EXPECT_NEAR(values[1], kPiValue, 1e-9);
    EXPECT_NEAR(values[2], 0.0, 1e-6);
    EXPECT_NEAR(values[0], kPiValue / 4, 1e-9);  // (1,1) -> (0,0) then along x: 45 degrees
}

TEST(FaceCornerAngle, EmptyEntriesAreSteppedOverOnceAndTwiceFail) {
    FaceBlock b;
    TestPlanarFace f = append_planar_test_face(&b.block, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1, 2, 3}});
    auto* face = static_cast<gco_face*>(b.block.gco_data[f.face].entity);
    face->edgeptr[1] = 0;  // an empty place before entry 2
    double angle = -1;
    int32_t open = 0;
    EXPECT_EQ(face_edge_corner_angle(&b.block, f.face, 2, 0.0, &angle, &open), 0);
    // Now both entries before entry 2 are empty. One gap is bridged, which is why the call above
    // still succeeded with entry 0 as the partner, but a second gap in a row ends the search with
    // -1.
    face->edgeptr[0] = 0;
    EXPECT_EQ(face_edge_corner_angle(&b.block, f.face, 2, 0.0, &angle, &open), -1);
    std::vector<double> values(4);
    face_edge_angle_values(&b.block, f.face, 0.0, values.data());
    // Entries 0 and 1 hold no edge and so have no corner. Entry 2 has an edge but no partner
    // within one step back, and it gets the same marker instead of an angle.
    EXPECT_DOUBLE_EQ(values[0], kNoCornerAngle);
    EXPECT_DOUBLE_EQ(values[1], kNoCornerAngle);
    EXPECT_DOUBLE_EQ(values[2], kNoCornerAngle);
    face->edgeptr[0] = f.edges[0];
    face->edgeptr[1] = f.edges[1];
}

TEST(FaceSliverWidth, ThinStripIsASliverOfItsWidth) {
    FaceBlock b;
    // A strip 1 long and 0.002 wide. With the tolerance 0.01 it counts as a sliver and the
    // measured width comes back.
    TestPlanarFace f = append_planar_test_face(&b.block, {{0, 0}, {1, 0}, {1, 0.002}, {0, 0.002}}, {{0, 1, 2, 3}});
    double w = -1;
    ASSERT_EQ(face_sliver_width(&b.block, f.face, -1, 0.01, &w), 0);
    EXPECT_NEAR(w, 0.002, 1e-6);
    // Wider than the tolerance: no sliver.
    ASSERT_EQ(face_sliver_width(&b.block, f.face, -1, 0.001, &w), 0);
    // This 0.002 is not the measured width, though the number is the same. When there is no sliver
    // the function still returns 0 and sets the width to twice the tolerance, here 2 * 0.001. The
    // tests below see the same rule as 0.02 for the tolerance 0.01.
    EXPECT_DOUBLE_EQ(w, 0.002);
}

TEST(FaceSliverWidth, SharpTriangleWithAFarSideIsNoSliver) {
    FaceBlock b;
    // The side opposite the 10 degree corner gets the length tan(10 degrees), about 0.176, far
    // more than the tolerance 0.01. The two long sides are close only near their common corner,
    // and that alone must not make the face a sliver.
    const double s = std::tan(10.0 * kPiValue / 180.0);
    TestPlanarFace f = append_planar_test_face(&b.block, {{0, 0}, {1, 0}, {1, s}}, {{0, 1, 2}});
    double angle = 0;
    int32_t open = 0;
    ASSERT_EQ(face_edge_corner_angle(&b.block, f.face, 0, 0.01, &angle, &open), 0);
    EXPECT_NEAR(angle, 10.0 * kPiValue / 180.0, 1e-9);
    EXPECT_EQ(open, 1);
    double w = -1;
    ASSERT_EQ(face_sliver_width(&b.block, f.face, -1, 0.01, &w), 0);
    EXPECT_DOUBLE_EQ(w, 0.02);
}

// Replaces the curve of an edge by a closed square string through its
// vertex at (0, 0): a loop of that one edge.
void make_square_loop_curve(gco_block* block, int32_t curve) {
    // Five points for four sides: the last repeats the first, which closes the string. The vertex
    // of the edge has to lie at (0, 0), or curve and vertex no longer meet.
    const double pts[15] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0};
    // The entity must already be a string, as the cast does not check it. The header can stay as
    // it is because the replacement has the same type.
    auto* old = static_cast<gco_string*>(block->gco_data[curve].entity);
    free_string(&old);
    block->gco_data[curve].entity = create_string(301, 5, pts, 304);
}

TEST(FaceSliverWidth, SingleEdgeLoopIsNoSliverAndAPointLoopGivesItsDistance) {
    FaceBlock b;
    TestPlanarFace f = append_planar_test_face(&b.block, {{0, 0}}, {{0}});
    make_square_loop_curve(&b.block, f.curves[0]);
    double w = -1;
    ASSERT_EQ(face_sliver_width(&b.block, f.face, 0, 0.01, &w), 0);
    // A loop of one edge has no second edge to be narrow against, so the answer is the "no sliver"
    // value, twice the tolerance 0.01.
    EXPECT_DOUBLE_EQ(w, 0.02);
    // With a point loop inside at (0.5, 0.004): its distance to the edge.
    TestPlanarFace g = append_planar_test_face(&b.block, {{0, 0}, {0.5, 0.004}}, {{0}, {1}});
    make_square_loop_curve(&b.block, g.curves[0]);
    auto* face = static_cast<gco_face*>(b.block.gco_data[g.face].entity);
    // A negative vertex id in edgeptr stands for a loop that is only a point. Entries are counted
    // through all loops, so entry 1 is the only entry of the second loop. The point (0.5, 0.004)
    // lies 0.004 above the bottom side of the square, which is below the tolerance 0.01.
    face->edgeptr[1] = -g.vertices[1];
    ASSERT_EQ(face_sliver_width(&b.block, g.face, 0, 0.01, &w), 0);
    EXPECT_NEAR(w, 0.004, 1e-12);
}

// A spike: 0 -> 1 and 1 -> 2 run back along each other 0.0008 apart.
TestPlanarFace spike_face(gco_block* block) {
    // The gap is 0 at the shared vertex (1, 0) and grows to 0.0008 at x = 0. The other three edges
    // lead away to the left and close the loop, so that entries 0 and 1 are the narrow pair.
    return append_planar_test_face(block, {{0, 0}, {1, 0}, {0, 0.0008}, {-1, 1}, {-1, -1}}, {{0, 1, 2, 3, 4}});
}

TEST(FaceEdgeEdgeWidth, EdgeAlongItsNeighbourGetsTheLargestSampleDistance) {
    FaceBlock b;
    TestPlanarFace f = spike_face(&b.block);
    double w = -1;
    ASSERT_EQ(face_edge_edge_width(&b.block, f.face, 0, 0.01, &w), 0);
    // The largest distance occurs near x = 0, the end away from the shared vertex. The margin of
    // 2e-6 also takes in the full 0.0008, so the check does not fix how close to the end the last
    // sample lies.
    EXPECT_NEAR(w, 0.0008 * 0.999, 2e-6);
    ASSERT_EQ(face_edge_edge_width(&b.block, f.face, 3, 0.01, &w), 0);
    // Entry 3 is the long edge at x = -1 with no neighbour running along it, so it gets twice the
    // tolerance. An entry of -1 is no error either: the call returns 0 with the width 0.
    EXPECT_DOUBLE_EQ(w, 0.02);
    ASSERT_EQ(face_edge_edge_width(&b.block, f.face, -1, 0.01, &w), 0);
    EXPECT_DOUBLE_EQ(w, 0.0);
}

TEST(FaceEdgeEdgeWidth, AThirdEdgeBetweenMakesThePairNoNarrowOne) {
    FaceBlock b;
    // Edge 0 -> 1 along y = 0, its neighbour 1 -> 2 back along y = 0.004, and
    // an inner loop edge along y = 0.002 between them.
    TestPlanarFace f = append_planar_test_face(
        &b.block, {{0, 0}, {1, 0}, {0, 0.004}, {-1, 1}, {-1, -1}, {0.2, 0.002}, {0.8, 0.002}},
        {{0, 1, 2, 3, 4}, {5, 6}});
    double w = -1;
    // The gap between entries 0 and 1 reaches only about 0.004, less than the tolerance 0.01, so
    // closeness alone would make them a narrow pair. It is the edge of the inner loop that turns
    // the answer into the "not narrow" value 0.02.
    ASSERT_EQ(face_edge_edge_width(&b.block, f.face, 0, 0.01, &w), 0);
    EXPECT_DOUBLE_EQ(w, 0.02);
}

TEST(FaceSplitDomains, TwoLobesOfOneOrientationThroughAVertex) {
    FaceBlock b;
    // Vertex 0 appears twice in the loop, at the starts of entries 0 and 3. The lobes (0,0),
    // (1,0), (1,1) and (0,0), (-1,0), (-1,-1) both run counter-clockwise with area 0.5, so each
    // bounds a domain of its own. The check returns 1 for that, with the edges that start the two
    // lobes and the vertex they share.
    TestPlanarFace f = append_planar_test_face(&b.block, {{0, 0}, {1, 0}, {1, 1}, {-1, 0}, {-1, -1}},
                                               {{0, 1, 2, 0, 3, 4}});
    int32_t second = 0, first = 0, vertex = 0;
    ASSERT_EQ(face_split_domains_check(&b.block, f.face, &second, &first, &vertex), 1);
    EXPECT_EQ(second, f.edges[3]);
    EXPECT_EQ(first, f.edges[0]);
    EXPECT_EQ(vertex, f.vertices[0]);
}

TEST(FaceSplitDomains, FigureOfEightIsOneDomain) {
    FaceBlock b;
    // Same points as above, but 3 and 4 are swapped, so the second lobe runs clockwise while the
    // first stays counter-clockwise. With opposite orientations the lobes do not count as two
    // domains and the answer is 0.
    TestPlanarFace f = append_planar_test_face(&b.block, {{0, 0}, {1, 0}, {1, 1}, {-1, 0}, {-1, -1}},
                                               {{0, 1, 2, 0, 4, 3}});
    int32_t second = 0, first = 0, vertex = 0;
    EXPECT_EQ(face_split_domains_check(&b.block, f.face, &second, &first, &vertex), 0);
}

TEST(FaceSplitDomains, GeneratesAndFreesTheUvCurvesItNeeds) {
    FaceBlock b;
    TestPlanarFace f = append_planar_test_face(&b.block, {{0, 0}, {1, 0}, {1, 1}, {-1, 0}, {-1, -1}},
                                               {{0, 1, 2, 0, 3, 4}}, false);
    int32_t second = 0, first = 0, vertex = 0;
    EXPECT_EQ(face_split_domains_check(&b.block, f.face, &second, &first, &vertex), 1);
    const auto* face = static_cast<const gco_face*>(b.block.gco_data[f.face].entity);
    // The verdict is the same as with (u, v) curves supplied, and the face must come back as it
    // was: a pointer left in curvelist would show up here.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(face->curvelist[k], nullptr);
}

TEST(FaceSplitDomains, ASeamUsedTwiceIsNoTouchingPoint) {
    FaceBlock b;
    // Two lobes through vertex 0 as above, but the second lobe is a slit:
    // the edge 0 -> 5 is used there and back, so the edges around the
    // touching point repeat.
    TestPlanarFace f = append_planar_test_face(&b.block, {{0, 0}, {1, 0}, {1, 1}, {-1, 0}, {-1, -1}, {-1, 0.5}},
                                               {{0, 1, 2, 0, 5}});
    auto* face = static_cast<gco_face*>(b.block.gco_data[f.face].entity);
    face->edgeptr[4] = f.edges[3];  // 5 -> 0 runs back along 0 -> 5
    // The edge runs from 0 to 5 and entry 4 travels from 5 to 0, so its direction has to be -1 for
    // the loop to close at vertex 0.
    face->direction[4] = -1;
    int32_t second = 0, first = 0, vertex = 0;
    EXPECT_EQ(face_split_domains_check(&b.block, f.face, &second, &first, &vertex), 0);
}

TEST(FaceSelfIntersection, CrossingEdgesOfABowTieGiveOneFinding) {
    FaceBlock b;
    // The loop 0 -> 1 -> 2 -> 3 crosses itself where 0 -> 1 meets 2 -> 3.
    TestPlanarFace f = append_planar_test_face(&b.block, {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, {{0, 1, 2, 3}});
    FaceTrees t(&b.block, f);
    std::vector<double> values;
    ASSERT_EQ(check_face_tolerances(&b.block, f.face, 0.001, 0.001, 0.001, t.trees.data(),
                                    static_cast<int32_t>(t.trees.size()), values),
              0);
    const auto rows = rows_of(&b.block, f.face, kFaceSelfIntersectKey);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 5u);
    // A finding is stored as five doubles: the two curve ids and the x, y, z of the crossing. A
    // double holds any int32_t exactly, so casting the ids back loses nothing. The segments
    // (0,0)-(1,1) and (1,0)-(0,1) cross at (0.5, 0.5).
    EXPECT_EQ(static_cast<int32_t>(rows[0][0]), f.curves[0]);
    EXPECT_EQ(static_cast<int32_t>(rows[0][1]), f.curves[2]);
    EXPECT_NEAR(rows[0][2], 0.5, 1e-6);
    EXPECT_NEAR(rows[0][3], 0.5, 1e-6);
    // The distance at a crossing is 0 and so below the tolerance, yet the pair must not be
    // reported a second time as a narrow place.
    EXPECT_TRUE(rows_of(&b.block, f.face, kFaceMinWidthKey).empty());
    // One angle per entry.
    const auto angles = rows_of(&b.block, f.face, kFaceEdgeAnglesKey);
    ASSERT_EQ(angles.size(), 1u);
    EXPECT_EQ(angles[0].size(), 4u);
}

TEST(FaceSelfIntersection, TwoCrossingEdgesOfATriangleNameBothCurves) {
    FaceBlock b;
    // The third edge runs from (1, 1) down through (1.5, -0.5) to (0, 0):
    // it crosses the first edge at (4/3, 0) and meets it again at the
    // shared vertex (0, 0), where nothing is to be reported.
    TestPlanarFace f = append_planar_test_face(&b.block, {{0, 0}, {2, 0}, {1, 1}}, {{0, 1, 2}});
    const double pts[9] = {1, 1, 0, 1.5, -0.5, 0, 0, 0, 0};
    auto* old = static_cast<gco_string*>(b.block.gco_data[f.curves[2]].entity);
    free_string(&old);
    b.block.gco_data[f.curves[2]].entity = create_string(301, 3, pts, 304);
    FaceTrees t(&b.block, f);
    std::vector<double> values;
    ASSERT_EQ(check_face_tolerances(&b.block, f.face, 0.001, 0.001, 0.001, t.trees.data(), 3, values), 0);
    const auto rows = rows_of(&b.block, f.face, kFaceSelfIntersectKey);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(rows[0][0]), f.curves[0]);
    EXPECT_EQ(static_cast<int32_t>(rows[0][1]), f.curves[2]);
    // On the way from (1, 1) to (1.5, -0.5) the string reaches y = 0 after two thirds of the
    // segment, at x = 1 + 0.5 * 2/3 = 4/3.
    EXPECT_NEAR(rows[0][2], 4.0 / 3.0, 1e-6);
    EXPECT_NEAR(rows[0][3], 0.0, 1e-9);
    // Running the check again adds no second finding at the same place.
    FaceTrees again(&b.block, f);
    face_self_intersection_check(&b.block, f.face, again.trees.data(), 3, 0.001);
    EXPECT_EQ(rows_of(&b.block, f.face, kFaceSelfIntersectKey).size(), 1u);
}

TEST(FaceSelfIntersection, SharpCornersOfAPlainTriangleAreNoFinding) {
    FaceBlock b;
    TestPlanarFace f = append_planar_test_face(&b.block, {{0, 0}, {1, 0}, {0.5, 0.1}}, {{0, 1, 2}});
    FaceTrees t(&b.block, f);
    // Near each corner the two edges come closer than 0.001 to each other simply because they meet
    // there. Neither a crossing nor a narrow place may be made of that, even at the sharp corners
    // of about 11 degrees.
    ASSERT_EQ(face_self_intersection_check(&b.block, f.face, t.trees.data(), 3, 0.001), 0);
    EXPECT_TRUE(rows_of(&b.block, f.face, kFaceSelfIntersectKey).empty());
    EXPECT_TRUE(rows_of(&b.block, f.face, kFaceMinWidthKey).empty());
}

TEST(FaceSelfIntersection, ANarrowPlaceGivesOneMinWidthPerPair) {
    FaceBlock b;
    // A dent: the vertex at (1, 0.0005) comes within 0.0005 of the bottom edge.
    TestPlanarFace f = append_planar_test_face(&b.block, {{0, 0}, {2, 0}, {2, 1}, {1, 0.0005}, {0, 1}},
                                               {{0, 1, 2, 3, 4}});
    FaceTrees t(&b.block, f);
    ASSERT_EQ(face_self_intersection_check(&b.block, f.face, t.trees.data(), 5, 0.001), 0);
    const auto rows = rows_of(&b.block, f.face, kFaceMinWidthKey);
    // The dent vertex belongs to entries 2 and 3, and each of them forms its own pair with the
    // bottom edge. One or two rows can therefore be right, so only a minimum is asked for. Value 2
    // of a row is the distance.
    ASSERT_GE(rows.size(), 1u);
    for (const auto& r : rows) {
        EXPECT_LE(r[2], 0.001);
        EXPECT_GT(r[2], 0.0004);
    }
    EXPECT_TRUE(rows_of(&b.block, f.face, kFaceSelfIntersectKey).empty());
}

TEST(FaceTolerances, CleanCubeFacesGetOnlyTheirAngles) {
    FaceBlock b;
    const TestSolid cube = append_test_cube(&b.block, 1.0);
    for (int32_t face_id : cube.faces) {
        const auto* face = static_cast<const gco_face*>(b.block.gco_data[face_id].entity);
        // The cube has no TestPlanarFace to build a FaceTrees from, so the trees are collected
        // through the edges of the face, in entry order as the check expects, and freed by hand
        // after the call.
        std::vector<curve_hull_tree*> trees;
        for (int k = 0; k < face->nedges[0]; ++k) {
            const auto* edge = static_cast<const gco_edge*>(b.block.gco_data[face->edgeptr[k]].entity);
            curve_hull_tree* t = nullptr;
            ASSERT_EQ(build_curve_hull_tree(&b.block, edge->curvid, &t), 0);
            trees.push_back(t);
        }
        std::vector<double> values;
        EXPECT_EQ(check_face_tolerances(&b.block, face_id, 0.01, 0.01, 0.01, trees.data(),
                                        static_cast<int32_t>(trees.size()), values),
                  0);
        for (curve_hull_tree* t : trees) free_curve_hull_tree(t);
        const auto angles = rows_of(&b.block, face_id, kFaceEdgeAnglesKey);
        ASSERT_EQ(angles.size(), 1u);
        for (double a : angles[0]) EXPECT_NEAR(a, kPiValue / 2, 1e-9) << "face " << face_id;
        for (int key : {kFaceSliverWidthKey, kFaceEdgeEdgeWidthKey, kFaceSelfIntersectKey, kFaceMinWidthKey,
                        kFaceSplitDomainsKey})
            EXPECT_TRUE(rows_of(&b.block, face_id, key).empty()) << "face " << face_id << " key " << key;
    }
}

TEST(FaceTolerances, TwoEdgeLoopOfAnArcAndItsChordIsClean) {
    FaceBlock b;
    // The chord (-1, 0) -> (1, 0), then the half circle back over the top:
    // both edges share both vertices.
    TestPlanarFace f = append_planar_test_face(&b.block, {{-1, 0}, {1, 0}}, {{0, 1}});
    const double centre[3] = {0, 0, 0}, orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    gco_data& slot = b.block.gco_data[f.curves[1]];
    auto* old = static_cast<gco_string*>(slot.entity);
    free_string(&old);
    slot.entity = create_conic(200, centre, 1.0, 0.0, kPiValue, orient);
    // The type in the header has to change together with the entity, otherwise the conic would be
    // handled as a string. This must also be done before the trees are built from the curve.
    slot.header->entity_type = GCO_CONIC;
    FaceTrees t(&b.block, f);
    std::vector<double> values;
    ASSERT_EQ(check_face_tolerances(&b.block, f.face, 0.01, 0.01, 0.01, t.trees.data(), 2, values), 0);
    const auto angles = rows_of(&b.block, f.face, kFaceEdgeAnglesKey);
    ASSERT_EQ(angles.size(), 1u);
    // The arc leaves (1, 0) along +y while the chord leads back along -x, which makes 90 degrees,
    // and the same holds mirrored at (-1, 0). In a loop of two entries each edge is both the
    // previous and the next neighbour of the other.
    EXPECT_NEAR(angles[0][0], kPiValue / 2, 1e-6);
    EXPECT_NEAR(angles[0][1], kPiValue / 2, 1e-6);
    for (int key : {kFaceSliverWidthKey, kFaceEdgeEdgeWidthKey, kFaceSelfIntersectKey, kFaceMinWidthKey,
                    kFaceSplitDomainsKey})
        EXPECT_TRUE(rows_of(&b.block, f.face, key).empty()) << "key " << key;
}

TEST(FaceSelfIntersection, TwoNarrowPlacesOfOnePairKeepTheSmallerDistance) {
    FaceBlock b;
    // The top edge dips to within 0.0008 of the bottom edge at x = 1 and to
    // within 0.0004 at x = 3.
    TestPlanarFace f = append_planar_test_face(&b.block, {{0, 0}, {4, 0}, {4, 1}, {0, 1}}, {{0, 1, 2, 3}});
    const double pts[15] = {4, 1, 0, 3, 0.0004, 0, 2, 0.5, 0, 1, 0.0008, 0, 0, 1, 0};
    auto* old = static_cast<gco_string*>(b.block.gco_data[f.curves[2]].entity);
    free_string(&old);
    b.block.gco_data[f.curves[2]].entity = create_string(301, 5, pts, 304);
    FaceTrees t(&b.block, f);
    ASSERT_EQ(face_self_intersection_check(&b.block, f.face, t.trees.data(), 4, 0.001), 0);
    const auto rows = rows_of(&b.block, f.face, kFaceMinWidthKey);
    ASSERT_EQ(rows.size(), 1u);
    const int32_t c0 = static_cast<int32_t>(rows[0][0]), c1 = static_cast<int32_t>(rows[0][1]);
    // The order of the two curves in the row is left open. The check of x = 3 below holds either
    // way, because the closest points of both curves lie above each other there.
    EXPECT_TRUE((c0 == f.curves[0] && c1 == f.curves[2]) || (c0 == f.curves[2] && c1 == f.curves[0]));
    EXPECT_NEAR(rows[0][2], 0.0004, 1e-7);
    EXPECT_NEAR(rows[0][3], 3.0, 1e-4);
    EXPECT_TRUE(rows_of(&b.block, f.face, kFaceSelfIntersectKey).empty());
}

TEST(FaceSelfIntersection, NeighboursOverlappingFromTheirVertexAreNotCompared) {
    FaceBlock b;
    TestPlanarFace f = spike_face(&b.block);
    FaceTrees t(&b.block, f);
    ASSERT_EQ(face_self_intersection_check(&b.block, f.face, t.trees.data(), 5, 0.001), 0);
    // Rows of other pairs are allowed. Entry 4, for instance, ends at (0, 0), only 0.0008 from the
    // end of entry 1, and that is under the tolerance 0.001. Only entries 0 and 1, which stay that
    // close from their common vertex on, must not appear as a pair.
    for (const auto& r : rows_of(&b.block, f.face, kFaceMinWidthKey)) {
        const int32_t c0 = static_cast<int32_t>(r[0]), c1 = static_cast<int32_t>(r[1]);
        EXPECT_FALSE((c0 == f.curves[0] && c1 == f.curves[1]) || (c0 == f.curves[1] && c1 == f.curves[0]));
    }
    EXPECT_TRUE(rows_of(&b.block, f.face, kFaceSelfIntersectKey).empty());
}

TEST(FaceTolerances, SliverKeepsOnlyItsSliverWidth) {
    FaceBlock b;
    TestPlanarFace f = append_planar_test_face(&b.block, {{0, 0}, {1, 0}, {1, 0.002}, {0, 0.002}}, {{0, 1, 2, 3}});
    FaceTrees t(&b.block, f);
    std::vector<double> values;
    ASSERT_EQ(check_face_tolerances(&b.block, f.face, 0.01, 0.01, 0.01, t.trees.data(), 4, values), 0);
    const auto sliver = rows_of(&b.block, f.face, kFaceSliverWidthKey);
    ASSERT_EQ(sliver.size(), 1u);
    EXPECT_NEAR(sliver[0][0], 0.002, 1e-6);
    // The face pass stops there for a sliver; findings made elsewhere go.
    const double row5[5] = {1, 2, 0, 0, 0}, row9[9] = {1, 2, 0.001, 0, 0, 0, 0, 0, 0};
    attach_double_attribute(b.block.gco_data, f.face, kFaceSelfIntersectKey, "FACE_SELF_INTERSECT", 5, row5);
    attach_double_attribute(b.block.gco_data, f.face, kFaceMinWidthKey, "FACE_MIN_WIDTH", 9, row9);
    // The edge-edge row holds one width per entry, so the count 4 takes just the first four
    // numbers of row9 for this four-sided face.
    attach_double_attribute(b.block.gco_data, f.face, kFaceEdgeEdgeWidthKey, "FACE_EDGE_EDGE_WIDTH", 4, row9);
    // With a sliver width on the face the clean-up drops the crossings, narrow places and
    // edge-edge widths, since the whole face is narrow. The corner angles are no width finding and
    // stay.
    ASSERT_EQ(prune_face_width_attributes(&b.block, f.face, 0.01), 0);
    EXPECT_EQ(rows_of(&b.block, f.face, kFaceSliverWidthKey).size(), 1u);
    EXPECT_TRUE(rows_of(&b.block, f.face, kFaceSelfIntersectKey).empty());
    EXPECT_TRUE(rows_of(&b.block, f.face, kFaceMinWidthKey).empty());
    EXPECT_TRUE(rows_of(&b.block, f.face, kFaceEdgeEdgeWidthKey).empty());
    EXPECT_EQ(rows_of(&b.block, f.face, kFaceEdgeAnglesKey).size(), 1u);
}

TEST(FaceTolerances, SpikeStoresItsEdgeEdgeWidths) {
    FaceBlock b;
    TestPlanarFace f = spike_face(&b.block);
    std::vector<double> values(2);  // grown for the five entries
    ASSERT_EQ(check_face_tolerances(&b.block, f.face, 0.0001, 0.01, 0.0, nullptr, 0, values), 0);
    EXPECT_GE(values.size(), 5u);
    const auto rows = rows_of(&b.block, f.face, kFaceEdgeEdgeWidthKey);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 5u);
    EXPECT_LT(rows[0][0], 0.01);
    EXPECT_LT(rows[0][1], 0.01);
    // Entries that are not narrow keep their place in the row with twice the tolerance, so value k
    // always belongs to entry k.
    EXPECT_DOUBLE_EQ(rows[0][3], 0.02);
    EXPECT_TRUE(rows_of(&b.block, f.face, kFaceSelfIntersectKey).empty());
}

TEST(FaceTolerances, FacePassWidthsAgreeWithTheSingleChecks) {
    // The face pass projects each sample onto both neighbours of an entry;
    // its stored widths must be those of the single checks run one by one,
    // and a second pass on the same face must store the same again.
    FaceBlock b;
    TestPlanarFace f = spike_face(&b.block);
    std::vector<double> values;
    ASSERT_EQ(check_face_tolerances(&b.block, f.face, 0.0001, 0.01, 0.0, nullptr, 0, values), 0);
    const auto rows = rows_of(&b.block, f.face, kFaceEdgeEdgeWidthKey);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 5u);
    for (int32_t k = 0; k < 5; ++k) {
        double w = 0.02;
        // A failed single check and a width that is not below the tolerance both count as "not
        // narrow", written 0.02 as in the stored row.
        if (face_edge_edge_width(&b.block, f.face, k, 0.01, &w) != 0 || !(w < 0.01)) w = 0.02;
        // Compared without any margin, so the face pass and the single check have to arrive at
        // exactly the same double.
        EXPECT_EQ(rows[0][static_cast<size_t>(k)], w) << "entry " << k;
    }
    FaceBlock again;
    TestPlanarFace g = spike_face(&again.block);
    ASSERT_EQ(check_face_tolerances(&again.block, g.face, 0.0001, 0.01, 0.0, nullptr, 0, values), 0);
    ASSERT_EQ(check_face_tolerances(&again.block, g.face, 0.0001, 0.01, 0.0, nullptr, 0, values), 0);
    const auto twice = rows_of(&again.block, g.face, kFaceEdgeEdgeWidthKey);
    ASSERT_FALSE(twice.empty());
    // The number of rows after two passes is left open. Whatever rows there are must equal the row
    // of the first block, which was checked once.
    for (const auto& row : twice) EXPECT_EQ(row, rows[0]);
}

TEST(FaceTolerances, SliverToleranceZeroLeavesTheOtherChecksOn) {
    FaceBlock b;
    TestPlanarFace f = spike_face(&b.block);
    std::vector<double> values;
    // A sliver tolerance of 0 stores no sliver width, and the pass still goes on to the edge-edge
    // widths.
    ASSERT_EQ(check_face_tolerances(&b.block, f.face, 0.0, 0.01, 0.0, nullptr, 0, values), 0);
    EXPECT_TRUE(rows_of(&b.block, f.face, kFaceSliverWidthKey).empty());
    EXPECT_EQ(rows_of(&b.block, f.face, kFaceEdgeEdgeWidthKey).size(), 1u);
}

TEST(FaceTolerances, SplitDomainsAreStoredByTheFacePass) {
    FaceBlock b;
    TestPlanarFace f = append_planar_test_face(&b.block, {{0, 0}, {1, 0}, {1, 1}, {-1, 0}, {-1, -1}},
                                               {{0, 1, 2, 0, 3, 4}});
    std::vector<double> values;
    ASSERT_EQ(check_face_tolerances(&b.block, f.face, 0.001, 0.001, 0.001, nullptr, 0, values), 0);
    const auto rows = rows_of(&b.block, f.face, kFaceSplitDomainsKey);
    ASSERT_EQ(rows.size(), 1u);
    // The row holds the ids in the order of the single check's outputs: the edge starting the
    // second lobe, the edge starting the first, then the shared vertex. It is stored although no
    // hull trees are passed.
    EXPECT_EQ(static_cast<int32_t>(rows[0][0]), f.edges[3]);
    EXPECT_EQ(static_cast<int32_t>(rows[0][1]), f.edges[0]);
    EXPECT_EQ(static_cast<int32_t>(rows[0][2]), f.vertices[0]);
}

TEST(FaceTolerances, BadFaceFails) {
    FaceBlock b;
    std::vector<double> values;
    EXPECT_EQ(check_face_tolerances(&b.block, 0, 0.1, 0.1, 0.1, nullptr, 0, values), -1);
    EXPECT_EQ(check_face_tolerances(&b.block, 100000, 0.1, 0.1, 0.1, nullptr, 0, values), -1);
    EXPECT_EQ(check_face_tolerances(nullptr, 1, 0.1, 0.1, 0.1, nullptr, 0, values), -1);
    // A made-up non-null value that is never dereferenced. It shows that a failed build itself
    // sets the pointer to null instead of leaving it alone, so callers can free it in either case.
    curve_hull_tree* t = reinterpret_cast<curve_hull_tree*>(1);
    EXPECT_EQ(build_curve_hull_tree(&b.block, 0, &t), -1);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(build_curve_hull_tree(&b.block, -4, &t), -1);
    free_curve_hull_tree(nullptr);
}

// The narrow pair of the spike with given edge lengths on its edges.
TEST(FaceWidthCleanUp, NarrowPairWithAShortEdgeLosesItsFinding) {
    FaceBlock b;
    TestPlanarFace f = spike_face(&b.block);
    const double x = 0.01;
    const double widths[5] = {0.0008, 0.02, 0.02, 0.02, 0.02};
    attach_double_attribute(b.block.gco_data, f.face, kFaceEdgeEdgeWidthKey, "FACE_EDGE_EDGE_WIDTH", 5, widths);
    // The clean-up goes by the stored length and does not measure the curve, which is really 1
    // long. Both the length and the width of entry 0 are 0.0008, below the limit 0.01, so the
    // width is dropped, and as no other narrow value is left the whole row goes.
    attach_double_attribute(b.block.gco_data, f.edges[0], kEdgeCurveLengthKey, "EDGE_CURVE_LENGTH", 1, &widths[0]);
    // A min-width row naming the narrow edge's curve goes with it.
    const double mw[9] = {static_cast<double>(f.curves[0]), static_cast<double>(f.curves[3]), 0.0008, 0, 0, 0, 0, 0, 0};
    attach_double_attribute(b.block.gco_data, f.face, kFaceMinWidthKey, "FACE_MIN_WIDTH", 9, mw);
    ASSERT_EQ(prune_face_width_attributes(&b.block, f.face, x), 0);
    EXPECT_TRUE(rows_of(&b.block, f.face, kFaceEdgeEdgeWidthKey).empty());
    EXPECT_TRUE(rows_of(&b.block, f.face, kFaceMinWidthKey).empty());
}

TEST(FaceWidthCleanUp, OtherNarrowValuesKeepTheRow) {
    FaceBlock b;
    TestPlanarFace f = spike_face(&b.block);
    const double x = 0.01;
    const double widths[5] = {0.0008, 0.0009, 0.02, 0.02, 0.02};
    attach_double_attribute(b.block.gco_data, f.face, kFaceEdgeEdgeWidthKey, "FACE_EDGE_EDGE_WIDTH", 5, widths);
    const double short_length = 0.005, long_length = 1.0;
    attach_double_attribute(b.block.gco_data, f.edges[0], kEdgeCurveLengthKey, "EDGE_CURVE_LENGTH", 1, &short_length);
    attach_double_attribute(b.block.gco_data, f.edges[1], kEdgeCurveLengthKey, "EDGE_CURVE_LENGTH", 1, &long_length);
    ASSERT_EQ(prune_face_width_attributes(&b.block, f.face, x), 0);
    const auto rows = rows_of(&b.block, f.face, kFaceEdgeEdgeWidthKey);
    ASSERT_EQ(rows.size(), 1u);
    // Edge 0 has the length 0.005, under the limit 0.01, so its width is overwritten with ten
    // times the limit, 0.1. Edge 1 is 1.0 long and keeps its 0.0009, and that one narrow value is
    // enough to keep the row.
    EXPECT_DOUBLE_EQ(rows[0][0], 10 * x);
    EXPECT_DOUBLE_EQ(rows[0][1], 0.0009);
}

TEST(FaceDistanceToEdgeCurve, StringFootAndBadCurve) {
    FaceBlock b;
    TestPlanarFace f = append_planar_test_face(&b.block, {{0, 0}, {1, 0}, {1, 1}}, {{0, 1, 2}});
    const double P[3] = {2, 0.5, 0};
    double fo[3], t = 0, d = 0;
    ASSERT_EQ(distance_to_edge_curve(&b.block, f.curves[1], P, fo, &t, &d), 0);
    // The curve is the segment from (1, 0) to (1, 1), so the foot of (2, 0.5) is (1, 0.5) at the
    // distance 1.
    EXPECT_NEAR(d, 1.0, 1e-12);
    EXPECT_NE(distance_to_edge_curve(&b.block, 0, P, fo, &t, &d), 0);
}

TEST(FaceDistanceToEdgeCurve, ArcFootOutsideItsRangeTurnsHalfRound) {
    FaceBlock b;
    const double centre[3] = {0, 0, 0}, orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The arc must not become entity 0, because 0 is refused as a curve id. A point takes that
    // place when the block is still empty.
    if (b.block.num_ents == 0) append_test_entity(&b.block, GCO_POINT, create_point(-1), 'n');
    const int32_t arc = append_test_entity(&b.block, GCO_CONIC, create_conic(200, centre, 1.0, 0.0, kPiValue / 2, orient));
    // Opposite the arc: the point's own angle lies half a turn from the arc.
    const double P[3] = {-2, -0.1, 0};
    double fo[3], t = 0, d = 0;
    ASSERT_EQ(distance_to_edge_curve(&b.block, arc, P, fo, &t, &d), 0);
    // The point's own angle is about 183 degrees, outside the arc's 0 to 90, and half a turn on it
    // is about 3 degrees, inside. The checks ask only that the parameter lies in the range, the
    // foot lies on the circle and the distance fits that foot, not which foot is chosen.
    EXPECT_GE(t, 0.0);
    EXPECT_LE(t, kPiValue / 2);
    EXPECT_NEAR(std::hypot(fo[0], fo[1]), 1.0, 1e-12);
    EXPECT_NEAR(d, std::hypot(P[0] - fo[0], P[1] - fo[1]), 1e-12);
}

}  // namespace
