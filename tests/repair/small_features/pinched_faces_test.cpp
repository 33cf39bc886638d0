// Pinched faces: the corner of each side made at the pinch point, the face
// divided there, the common point of two sides, and the re-analysis of a
// face's pinches.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "geometry/face_topology.h"
#include "repair/small_features/pinched_faces.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"
#include "support/test_progress_file.h"
#include "support/topology_invariants.h"

namespace pinched_faces_tests {

constexpr double kArcAngle = 0.9272952180016122;   // atan2(0.8, 0.6)

class PinchedFace : public ::testing::Test {
protected:
    void SetUp() override {
        saved_units_ = run_options.units;
        saved_info_ = run_options.info;
        run_options.units = 1.0;
        run_options.info = 1;
        block_ = make_test_block(64);
        plane_ = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        ASSERT_TRUE(log_.open("pinched_"));
    }
    void TearDown() override {
        log_.close();
        free_gco_block(&block_);
        run_options.units = saved_units_;
        run_options.info = saved_info_;
    }
    template <typename T>
    T* at(int32_t id) {
        return object<T>(block_, id);
    }
    // A one-face open solid on z = 0 with one loop of the edges given (loop
    // of edge numbers from 1, along them), its (u, v) curves made.
    TestSolid one_face(const std::vector<GapPoint>& p, const std::vector<GapEdge>& edges) {
        std::vector<int> loop;
        for (size_t i = 0; i < edges.size(); ++i) loop.push_back(static_cast<int>(i) + 1);
        TestSolid s = append_gap_solid(&block_, p, edges, {GapFace{plane_, loop}}, 27);
        EXPECT_EQ(generate_face_edge_data(block_.gco_data, s.faces[0]), 0);
        return s;
    }
    // Straight edges joining consecutive points of the loop.
    TestSolid polygon(const std::vector<GapPoint>& p) {
        std::vector<GapEdge> edges;
        for (size_t i = 0; i < p.size(); ++i) {
            const int a = static_cast<int>(i), b = static_cast<int>((i + 1) % p.size());
            edges.push_back({append_gap_line(&block_, p[static_cast<size_t>(a)], p[static_cast<size_t>(b)]), a, b});
        }
        return one_face(p, edges);
    }
    // A dumbbell of two lobes whose neck closes to a point at (2, 2): the
    // lower lobe (0, 0)-(4, 0)-(4, 1), the right neck an arc from (4, 1) to
    // (4, 3) through (2, 2), the upper lobe (4, 3)-(4, 4)-(0, 4)-(0, 3), the
    // left neck an arc from (0, 3) to (0, 1) through (2, 2); radius 1.25,
    // so the two arcs touch at (2, 2) in the middle of both.
    TestSolid dumbbell() {
        const std::vector<GapPoint> p = {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {4, 3, 0},
                                         {4, 4, 0}, {0, 4, 0}, {0, 3, 0}, {0, 1, 0}};
        const double pi = std::acos(-1.0);
        std::vector<GapEdge> e;
        e.push_back({append_gap_line(&block_, p[0], p[1]), 0, 1});
        e.push_back({append_gap_line(&block_, p[1], p[2]), 1, 2});
        // Angles run clockwise (y axis -y).
        e.push_back({append_gap_arc(&block_, {3.25, 2, 0}, {1, 0, 0}, {0, -1, 0}, 1.25, kArcAngle, 2 * pi - kArcAngle),
                     2, 3});
        e.push_back({append_gap_line(&block_, p[3], p[4]), 3, 4});
        e.push_back({append_gap_line(&block_, p[4], p[5]), 4, 5});
        e.push_back({append_gap_line(&block_, p[5], p[6]), 5, 6});
        e.push_back({append_gap_arc(&block_, {0.75, 2, 0}, {1, 0, 0}, {0, -1, 0}, 1.25, -(pi - kArcAngle),
                                    pi - kArcAngle),
                     6, 7});
        e.push_back({append_gap_line(&block_, p[7], p[0]), 7, 0});
        return one_face(p, e);
    }
    void min_width_row(int32_t face, int32_t id1, int32_t id2, double width, const GapPoint& q) {
        const double row[9] = {static_cast<double>(id1), static_cast<double>(id2), width, q[0], q[1], q[2],
                               q[0], q[1], q[2]};
        ASSERT_EQ(attach_double_attribute(block_.gco_data, face, 5035, "FACE_MIN_WIDTH", 9, row), 0);
    }
    int32_t shell_faces(int32_t solid) { return at<gco_brep>(solid)->nfaces[0]; }
    int rows(int32_t face, int key) {
        int n = 0, index = -1;
        while (find_next_attribute_by_key(block_.gco_data, face, key, &index) == 0) ++n;
        return n;
    }

    double saved_units_ = 1.0;
    int saved_info_ = 0;
    gco_block block_{};
    int32_t plane_ = 0;
    TestProgressFile log_;
};

// Two unit squares touching at (1, 1), walked as one loop; the pinch
// vertices 2 and 6 are two vertices at the same point.
const std::vector<GapPoint> kTwoSquares = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0},
                                          {2, 2, 0}, {1, 2, 0}, {1, 1, 0}, {0, 1, 0}};

TEST_F(PinchedFace, APinchAtAVertexOfBothSidesDividesTheOuterLoopWithoutASplit) {
    const TestSolid s = polygon(kTwoSquares);
    const int32_t face = s.faces[0];
    min_width_row(face, s.curves[1], s.curves[5], 0.0, {1, 1, 0});
    const int32_t before = block_.num_ents;
    ASSERT_EQ(fix_pinched_face(&block_, face, 0.01), 0);
    // No split: the surface copy and the new face only.
    EXPECT_EQ(block_.num_ents, before + 2);
    ASSERT_EQ(shell_faces(s.solid), 2);
    const gco_brep* solid = at<gco_brep>(s.solid);
    EXPECT_EQ(solid->faceid[0], face);
    EXPECT_EQ(solid->faceid[1], before + 1);
    EXPECT_EQ(at<gco_face>(face)->nedges[0], 4);
    EXPECT_EQ(at<gco_face>(before + 1)->nedges[0], 4);
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, s.solid)), "");
    const std::string text = log_.written();
    EXPECT_NE(text.find("#AMSG00 Face " + std::to_string(face) + " has pinch point at 1.000000, 1.000000, 0.000000"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("#AMSG00 Solid " + std::to_string(s.solid) + " Face " + std::to_string(face) + " fixed at"),
              std::string::npos)
        << text;
    // The faces were analysed again: neither is pinched any more.
    EXPECT_EQ(rows(face, 5035) + rows(face, 5030), 0);
    EXPECT_EQ(rows(before + 1, 5035) + rows(before + 1, 5030), 0);
}

TEST_F(PinchedFace, TheRowsMayNameTheEdgesInsteadOfTheirCurvesInEitherOrder) {
    const TestSolid s = polygon(kTwoSquares);
    double P[3] = {1, 1, 0};
    ASSERT_EQ(fix_pinch_point(&block_, s.faces[0], s.edges[5], s.edges[1], P, 0.01), 0);
    EXPECT_EQ(shell_faces(s.solid), 2);
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, s.solid)), "");
}



TEST_F(PinchedFace, APinchInTheMiddleOfTwoEdgesSplitsBothThreeEntitiesPerSplitAndDividesTheFace) {
    const TestSolid s = dumbbell();
    const int32_t face = s.faces[0];
    const int32_t before = block_.num_ents;
    double P[3] = {2, 2, 0};
    ASSERT_EQ(fix_pinch_point(&block_, face, s.curves[2], s.curves[6], P, 0.01), 0);
    // Two splits of three entities (curve piece, edge, vertex), then the
    // surface copy and the new face.
    ASSERT_EQ(block_.num_ents, before + 8);
    for (int split = 0; split < 2; ++split) {
        EXPECT_EQ(slot_entity_type(block_.gco_data, before + 3 * split), GCO_CONIC);
        EXPECT_EQ(slot_entity_type(block_.gco_data, before + 3 * split + 1), GCO_EDGE);
    }
    // One of the two vertices made at the point is left, the other merged.
    const int made_vertices = (slot_entity_type(block_.gco_data, before + 2) == GCO_VERTEX) +
                              (slot_entity_type(block_.gco_data, before + 5) == GCO_VERTEX);
    EXPECT_EQ(made_vertices, 1);
    ASSERT_EQ(shell_faces(s.solid), 2);
    EXPECT_EQ(at<gco_brep>(s.solid)->faceid[0], face);
    EXPECT_EQ(at<gco_brep>(s.solid)->faceid[1], before + 7);
    EXPECT_EQ(at<gco_face>(face)->nedges[0] + at<gco_face>(before + 7)->nedges[0], 10);
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, s.solid)), "");
}

TEST_F(PinchedFace, TheFaceSplitOffFollowsTheOldOneAndIsAnalysedItself) {
    const TestSolid s = dumbbell();
    const int32_t face = s.faces[0];
    min_width_row(face, s.curves[2], s.curves[6], 0.0, {2, 2, 0});
    const int32_t before = block_.num_ents;
    ASSERT_EQ(fix_pinched_face(&block_, face, 0.01), 0);
    ASSERT_EQ(shell_faces(s.solid), 2);
    const int32_t made = at<gco_brep>(s.solid)->faceid[1];
    EXPECT_EQ(made, before + 7);
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, s.solid)), "");
    EXPECT_EQ(rows(face, 5035) + rows(made, 5035), 0) << log_.written();
}

TEST_F(PinchedFace, TwoIdsOfOneEdgeFailWithoutAChange) {
    const TestSolid s = polygon(kTwoSquares);
    const int32_t before = block_.num_ents;
    double P[3] = {0.5, 0, 0};
    EXPECT_EQ(fix_pinch_point(&block_, s.faces[0], s.edges[0], s.curves[0], P, 0.01), -1);
    EXPECT_EQ(block_.num_ents, before);
    EXPECT_EQ(at<gco_face>(s.faces[0])->nedges[0], 8);
}

TEST_F(PinchedFace, AnIdThatNamesNoSideOfTheFaceFails) {
    const TestSolid s = polygon(kTwoSquares);
    double P[3] = {1, 1, 0};
    EXPECT_EQ(fix_pinch_point(&block_, s.faces[0], s.curves[1], 99999, P, 0.01), -1);
    EXPECT_EQ(fix_pinch_point(&block_, s.faces[0], s.curves[1], -3, P, 0.01), -1);
    EXPECT_EQ(fix_pinch_point(&block_, s.faces[0], s.curves[1], plane_, P, 0.01), -1);
    EXPECT_EQ(shell_faces(s.solid), 1);
}

TEST_F(PinchedFace, AFaceWithoutRowsIsAnalysedFirstAndNothingFoundIsNoChange) {
    const TestSolid s = polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const int32_t before = block_.num_ents;
    EXPECT_EQ(fix_pinched_face(&block_, s.faces[0], 0.01), 0);
    EXPECT_EQ(block_.num_ents, before);
    EXPECT_EQ(log_.written().find("#AMSG00"), std::string::npos);
}

TEST_F(PinchedFace, AFaceThatIsNotInItsSolidsListIsRefused) {
    const TestSolid s = polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    at<gco_brep>(s.solid)->faceid[0] = plane_;
    EXPECT_EQ(fix_pinched_face(&block_, s.faces[0], 0.01), -1);
    EXPECT_EQ(fix_pinched_face(&block_, plane_, 0.01), -1);
    EXPECT_EQ(fix_pinched_face(&block_, 99999, 0.01), -1);
}

// Every attempt failing is a failure of the fix, not a success: the face
// and the block stay as they were.
TEST_F(PinchedFace, APinchThatCannotBeFixedEndsTheWalkAndFails) {
    const TestSolid s = polygon(kTwoSquares);
    const int32_t face = s.faces[0];
    min_width_row(face, s.curves[1], 99999, 0.0, {1, 1, 0});
    const int32_t before = block_.num_ents;
    EXPECT_EQ(fix_pinched_face(&block_, face, 0.01), -1);
    EXPECT_EQ(block_.num_ents, before);
    const std::string text = log_.written();
    EXPECT_NE(text.find("fix failed at 1.000000, 1.000000, 0.000000"), std::string::npos) << text;
    // The walk ended at the first failure: one attempt.
    EXPECT_EQ(text.find("has pinch point", text.find("has pinch point") + 1), std::string::npos) << text;
}

TEST_F(PinchedFace, AMalformedRowCostsAttemptsButNeverAFix) {
    const TestSolid s = polygon(kTwoSquares);
    const int32_t face = s.faces[0];
    const double shorter[3] = {static_cast<double>(s.curves[1]), static_cast<double>(s.curves[5]), 0.0};
    ASSERT_EQ(attach_double_attribute(block_.gco_data, face, 5035, "FACE_MIN_WIDTH", 3, shorter), 0);
    const int32_t before = block_.num_ents;
    fix_pinched_face(&block_, face, 0.01);
    EXPECT_EQ(block_.num_ents, before);
    EXPECT_EQ(shell_faces(s.solid), 1);
    EXPECT_EQ(log_.written().find("has pinch point"), std::string::npos);
}

// Rows whose ids are no integers or whose point is no point name nothing:
// no fix is tried for them, and nothing changes.
TEST_F(PinchedFace, RowsOfIdsOrPointsThatAreNoNumbersFixNothing) {
    const TestSolid s = polygon(kTwoSquares);
    const int32_t face = s.faces[0];
    const double nan = std::nan("");
    min_width_row(face, s.curves[1], s.curves[5], 0.0, {nan, 1, 0});
    const int32_t before = block_.num_ents;
    EXPECT_EQ(fix_pinched_face(&block_, face, 0.01), 0);
    EXPECT_EQ(block_.num_ents, before);
    EXPECT_EQ(log_.written().find("has pinch point"), std::string::npos);
    const TestSolid t = polygon(kTwoSquares);
    const double huge[9] = {1e300, -1e300, 0.0, 1, 1, 0, 1, 1, 0};
    ASSERT_EQ(attach_double_attribute(block_.gco_data, t.faces[0], 5035, "FACE_MIN_WIDTH", 9, huge), 0);
    const double nans[9] = {nan, nan, 0.0, 1, 1, 0, 1, 1, 0};
    ASSERT_EQ(attach_double_attribute(block_.gco_data, t.faces[0], 5030, "FACE_SELF_INTERSECT", 5, nans), 0);
    const int32_t second = block_.num_ents;
    // Both rows are tried and fail: their ids name no side of the face.
    EXPECT_EQ(fix_pinched_face(&block_, t.faces[0], 0.01), -1);
    EXPECT_EQ(block_.num_ents, second);
    EXPECT_EQ(shell_faces(t.solid), 1);
    double P[3] = {1, 1, 0};
    EXPECT_EQ(fix_pinch_point(&block_, t.faces[0], -1, -1, P, 0.01), -1);
}

TEST_F(PinchedFace, TheRecheckFindsTheCrossingOfAFigureOfEight) {
    const TestSolid s = polygon({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}});
    const int32_t face = s.faces[0];
    ASSERT_EQ(recheck_face_pinches(&block_, face, 0.01), 0);
    int index = -1;
    ASSERT_EQ(find_attribute_by_key(block_.gco_data, face, 5030, &index), 0);
    double row[5] = {0, 0, 0, 0, 0};
    int n = 5;
    ASSERT_EQ(get_attribute_doubles(block_.gco_data, face, index, &n, row), 0);
    EXPECT_NEAR(row[2], 1.0, 1e-6);
    EXPECT_NEAR(row[3], 1.0, 1e-6);
    // Rows of an earlier analysis are replaced, not added to.
    ASSERT_EQ(recheck_face_pinches(&block_, face, 0.01), 0);
    EXPECT_EQ(rows(face, 5030), 1);
}

TEST_F(PinchedFace, TheCommonPointOfTwoSidesReplacesARoughPoint) {
    const int32_t a = append_gap_line(&block_, {0, 0, 0}, {2, 2, 0});
    const int32_t b = append_gap_line(&block_, {2, 0, 0}, {0, 2, 0});
    double P[3] = {1.0004, 0.9997, 0.0002};
    EXPECT_EQ(refine_pinch_point(&block_, a, b, P), 0);
    EXPECT_NEAR(P[0], 1.0, 1e-9);
    EXPECT_NEAR(P[1], 1.0, 1e-9);
    EXPECT_NEAR(P[2], 0.0, 1e-9);
}

TEST_F(PinchedFace, ACommonPointBeyondASidesExtentsLeavesThePoint) {
    const int32_t a = append_gap_line(&block_, {0, 0, 0}, {1, 0, 0});
    const int32_t b = append_gap_line(&block_, {2, -1, 0}, {2, 1, 0});
    double P[3] = {1.5, 0.01, 0};
    EXPECT_EQ(refine_pinch_point(&block_, a, b, P), 0);
    EXPECT_EQ(P[0], 1.5);
    EXPECT_EQ(P[1], 0.01);
    // Ids that name no curve leave it too.
    EXPECT_EQ(refine_pinch_point(&block_, a, 99999, P), 0);
    EXPECT_EQ(refine_pinch_point(&block_, -1, b, P), 0);
    EXPECT_EQ(P[0], 1.5);
}

}  // namespace pinched_faces_tests
