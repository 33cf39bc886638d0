// The small-feature fix loop over a solid's analysis rows, with rows written
// by hand on a cube, and the removal of a face left without edges.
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
#include "repair/brep_preparation.h"
#include "repair/small_features/analysis_fix_loop.h"
#include "repair/solid_tolerances.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"
#include "support/small_feature_solids.h"
#include "support/test_progress_file.h"
#include "support/topology_invariants.h"

namespace analysis_fix_loop_tests {

constexpr double kFixTol = 0.01;

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class FixAnalysisLoop : public ::testing::Test {
protected:
    void SetUp() override {
        saved_units_ = run_options.units;
        saved_info_ = run_options.info;
        saved_debug_ = run_options.debug;
        run_options.units = 1.0;
        run_options.info = 1;
        run_options.debug = 1;
        block_ = make_test_block(64);
        ASSERT_TRUE(log_.open("fix_loop_"));
    }
    void TearDown() override {
        log_.close();
        free_gco_block(&block_);
        run_options.units = saved_units_;
        run_options.info = saved_info_;
        run_options.debug = saved_debug_;
    }
    template <typename T>
    T* at(int32_t id) {
        return object<T>(block_, id);
    }
    void row(int32_t id, int key, const char* name, const std::vector<double>& values) {
        ASSERT_EQ(attach_double_attribute(block_.gco_data, id, key, name, static_cast<int>(values.size()),
                                          values.data()),
                  0);
    }
    // Whether the loop analysed the solid again: only the analysis writes
    // edge lengths.
    bool analysed(const TestSolid& s) {
        int index = -1;
        return find_attribute_by_key(block_.gco_data, s.edges.back(), 5010, &index) == 0;
    }
    std::string text() { return log_.written(); }
    size_t passes() { return occurrences(text(), "INFO : Processing fix_opt=1 loop"); }

    double saved_units_ = 1.0;
    int saved_info_ = 0, saved_debug_ = 0;
    gco_block block_{};
    TestProgressFile log_;
};

TEST_F(FixAnalysisLoop, ASolidWithoutRowsGivesFourDebugLinesOnePassAndNoChange) {
    const TestSolid s = append_test_cube(&block_, 1.0, 26);
    const int32_t before = block_.num_ents;
    EXPECT_EQ(fix_solid_analysis(&block_, kFixTol, s.solid), 0);
    const std::string t = text();
    EXPECT_EQ(occurrences(t, "INFO : Processing fix_opt="), 4u) << t;
    for (int option = 1; option <= 4; ++option)
        EXPECT_EQ(occurrences(t, "INFO : Processing fix_opt=" + std::to_string(option) + " loop\n"), 1u);
    EXPECT_EQ(occurrences(t, "#AMSG00"), 0u);
    EXPECT_EQ(block_.num_ents, before);
    EXPECT_EQ(at<gco_brep>(s.solid)->nfaces[0], 6);
    EXPECT_FALSE(analysed(s));
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, s.solid)), "");
}

TEST_F(FixAnalysisLoop, ASliverWidthOfExactlyTheLimitOrBelowZeroIsNotFixed) {
    const TestSolid s = append_test_cube(&block_, 1.0, 26);
    row(s.faces[0], 5025, "FACE_SLIVER_WIDTH", {1.001 * kFixTol});
    row(s.faces[1], 5025, "FACE_SLIVER_WIDTH", {-1e-6});
    EXPECT_EQ(fix_solid_analysis(&block_, kFixTol, s.solid), 0);
    EXPECT_EQ(occurrences(text(), "Sliver Face"), 0u) << text();
    EXPECT_FALSE(analysed(s));
}

TEST_F(FixAnalysisLoop, ASliverWidthJustBelowTheLimitIsOfferedToTheSliverFix) {
    const TestSolid s = append_test_cube(&block_, 1.0, 26);
    row(s.faces[2], 5025, "FACE_SLIVER_WIDTH", {std::nextafter(1.001 * kFixTol, 0.0)});
    fix_solid_analysis(&block_, kFixTol, s.solid);
    const std::string t = text();
    // The unit square is no sliver: the fix fails, the pass changed nothing.
    EXPECT_EQ(occurrences(t, "#AMSG00 Error - Solid " + std::to_string(s.solid) + " Sliver Face " +
                                 std::to_string(s.faces[2]) + "  NOT removed (Error="),
              1u)
        << t;
    EXPECT_EQ(passes(), 1u);
    // An option that attempted a fix is followed by a fresh analysis.
    EXPECT_TRUE(analysed(s));
    EXPECT_EQ(at<gco_brep>(s.solid)->nfaces[0], 6);
}

TEST_F(FixAnalysisLoop, AnEdgeEdgeWidthOfExactlyTheLimitIsNotFixed) {
    const TestSolid s = append_test_cube(&block_, 1.0, 26);
    row(s.faces[0], 5026, "FACE_EDGE_EDGE_WIDTH", {1.01 * kFixTol, 1.0, 1.0, 1.0});
    EXPECT_EQ(fix_solid_analysis(&block_, kFixTol, s.solid), 0);
    EXPECT_FALSE(analysed(s));
    EXPECT_EQ(occurrences(text(), "#AMSG00"), 0u);
}

TEST_F(FixAnalysisLoop, AnEdgeEdgeWidthJustBelowTheLimitIsOfferedToTheSpikeFix) {
    const TestSolid s = append_test_cube(&block_, 1.0, 26);
    row(s.faces[0], 5026, "FACE_EDGE_EDGE_WIDTH", {1.0, std::nextafter(1.01 * kFixTol, 0.0), 1.0, 1.0});
    EXPECT_EQ(fix_solid_analysis(&block_, kFixTol, s.solid), 0);
    // The spike fix counts as a change: the solid is analysed again and a
    // second pass follows; the cube keeps its faces.
    EXPECT_TRUE(analysed(s));
    EXPECT_EQ(passes(), 2u) << text();
    EXPECT_EQ(at<gco_brep>(s.solid)->nfaces[0], 6);
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, s.solid)), "");
}

TEST_F(FixAnalysisLoop, AMinimumWidthEqualToTheToleranceIsNotFixed) {
    const TestSolid s = append_test_cube(&block_, 1.0, 26);
    row(s.faces[0], 5035, "FACE_MIN_WIDTH",
        {static_cast<double>(s.curves[0]), static_cast<double>(s.curves[1]), kFixTol, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(fix_solid_analysis(&block_, kFixTol, s.solid), 0);
    EXPECT_EQ(occurrences(text(), "Pinched Face"), 0u) << text();
    EXPECT_FALSE(analysed(s));
}

TEST_F(FixAnalysisLoop, PinchRowsThatNameNoSideGiveTheFailureLineAndTheWalkGoesOn) {
    const TestSolid s = append_test_cube(&block_, 1.0, 26);
    row(s.faces[0], 5035, "FACE_MIN_WIDTH", {99999.0, -4.0, 0.0, 0, 0, 0, 0, 0, 0});
    row(s.faces[3], 5030, "FACE_SELF_INTERSECT", {99999.0, 1e30, 0, 0, 0});
    row(s.faces[4], 5035, "FACE_MIN_WIDTH", {1e300, 1e300, 0.0, 0, 0, 0, 0, 0, 0});
    fix_solid_analysis(&block_, kFixTol, s.solid);
    const std::string t = text();
    const std::string solid = "#AMSG00 Solid " + std::to_string(s.solid);
    EXPECT_EQ(occurrences(t, solid + " Pinched Face " + std::to_string(s.faces[3]) + " NOT fixed (err="), 1u) << t;
    EXPECT_EQ(occurrences(t, solid + " Pinched Face " + std::to_string(s.faces[0]) + " NOT fixed (Error="), 1u) << t;
    EXPECT_EQ(occurrences(t, solid + " Pinched Face " + std::to_string(s.faces[4]) + " NOT fixed (Error="), 1u) << t;
    EXPECT_EQ(occurrences(t, "FIXED"), 0u);
    EXPECT_EQ(passes(), 1u);
    EXPECT_EQ(at<gco_brep>(s.solid)->nfaces[0], 6);
}

TEST_F(FixAnalysisLoop, AShortEdgeIsOfferedOnlyFromItsFirstFace) {
    const TestSolid s = append_test_cube(&block_, 1.0, 26);
    const int32_t e = s.edges[0];
    const gco_edge* edge = at<gco_edge>(e);
    ASSERT_EQ(edge->nface, 2);
    row(e, 5010, "EDGE_CURVE_LENGTH", {0.5 * kFixTol});
    fix_solid_analysis(&block_, kFixTol, s.solid);
    const std::string t = text();
    // A unit edge is no short edge: the removal fails, from faceid[0] only.
    EXPECT_EQ(occurrences(t, "Small Edge"), 1u) << t;
    EXPECT_EQ(occurrences(t, "#AMSG00 Solid " + std::to_string(s.solid) + " Face " + std::to_string(edge->faceid[0]) +
                                 " Small Edge remove FAILED (Error="),
              1u)
        << t;
}

TEST_F(FixAnalysisLoop, RowsOfTheWrongLengthOrValueTypeFlagNothing) {
    const TestSolid s = append_test_cube(&block_, 1.0, 26);
    row(s.edges[0], 5010, "EDGE_CURVE_LENGTH", {0.0, 0.0});
    ASSERT_EQ(attach_int_attribute(block_.gco_data, s.edges[1], 5010, "EDGE_CURVE_LENGTH", 0), 0);
    row(s.faces[0], 5025, "FACE_SLIVER_WIDTH", {0.0, 0.0});
    ASSERT_EQ(attach_int_attribute(block_.gco_data, s.faces[1], 5025, "FACE_SLIVER_WIDTH", 0), 0);
    row(s.faces[2], 5026, "FACE_EDGE_EDGE_WIDTH", {0.0, 0.0, 0.0, 0.0, 0.0});
    ASSERT_EQ(attach_text_attribute(block_.gco_data, s.faces[3], 5026, "FACE_EDGE_EDGE_WIDTH", "0"), 0);
    row(s.faces[4], 5030, "FACE_SELF_INTERSECT", {0, 0, 0, 0, 0, 0});
    row(s.faces[5], 5030, "FACE_SELF_INTERSECT", {0, 0, 0});
    row(s.faces[4], 5035, "FACE_MIN_WIDTH", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(attach_int_attribute(block_.gco_data, s.faces[5], 5035, "FACE_MIN_WIDTH", 0), 0);
    const int32_t before = block_.num_ents;
    EXPECT_EQ(fix_solid_analysis(&block_, kFixTol, s.solid), 0);
    EXPECT_EQ(occurrences(text(), "#AMSG00"), 0u) << text();
    EXPECT_EQ(passes(), 1u);
    EXPECT_FALSE(analysed(s));
    EXPECT_EQ(block_.num_ents, before);
}

TEST_F(FixAnalysisLoop, AShortEdgeEdgeRowLeavesTheUsesBeyondItUnflagged) {
    const TestSolid s = append_test_cube(&block_, 1.0, 26);
    row(s.faces[0], 5026, "FACE_EDGE_EDGE_WIDTH", {1.0, 1.0});
    EXPECT_EQ(fix_solid_analysis(&block_, kFixTol, s.solid), 0);
    EXPECT_FALSE(analysed(s));
}

TEST_F(FixAnalysisLoop, FacesThatAreNoFacesAreSteppedOver) {
    const TestSolid s = append_test_cube(&block_, 1.0, 26);
    gco_brep* solid = at<gco_brep>(s.solid);
    // Every face id of the solid names something that is no face.
    solid->faceid[0] = 0;
    solid->faceid[1] = -7;
    solid->faceid[2] = 99999;
    solid->faceid[3] = s.edges[0];
    solid->faceid[4] = s.vertices[0];
    void* kept = block_.gco_data[s.faces[5]].entity;
    block_.gco_data[s.faces[5]].entity = nullptr;
    row(s.faces[5], 5025, "FACE_SLIVER_WIDTH", {0.0});
    EXPECT_EQ(fix_solid_analysis(&block_, kFixTol, s.solid), 0);
    EXPECT_EQ(passes(), 1u);
    EXPECT_EQ(occurrences(text(), "#AMSG00"), 0u);
    block_.gco_data[s.faces[5]].entity = kept;
}

TEST_F(FixAnalysisLoop, AnEntityThatIsNoSolidIsRefused) {
    const TestSolid s = append_test_cube(&block_, 1.0, 26);
    EXPECT_EQ(fix_solid_analysis(&block_, kFixTol, s.faces[0]), -1);
    EXPECT_EQ(fix_solid_analysis(&block_, kFixTol, -1), -1);
    EXPECT_EQ(fix_solid_analysis(&block_, kFixTol, 99999), -1);
    EXPECT_EQ(fix_solid_analysis(nullptr, kFixTol, 0), -1);
    // A block of zeroed slots and no entities.
    std::vector<gco_data> zeroed(8);
    gco_block empty{zeroed.data(), 0, 8, 1};
    EXPECT_EQ(fix_solid_analysis(&empty, kFixTol, 0), -1);
    empty.num_ents = 8;
    EXPECT_EQ(fix_solid_analysis(&empty, kFixTol, 3), -1);
}

// ---------------------------------------------------------------- delete_face_from_solid

class DeleteFaceFromSolid : public FixAnalysisLoop {
protected:
    // A solid of one shell with `faces` faces that have no loops, each on a
    // plane of its own unless `shared` puts them all on one.
    int32_t loopless_solid(int faces, bool shared = false) {
        for (int k = 0; k < faces; ++k)
            if (k == 0 || !shared) surfaces_.push_back(append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
        const int32_t solid = block_.num_ents + faces;
        std::vector<int32_t> ids;
        for (int k = 0; k < faces; ++k) {
            const int32_t plane = surfaces_[shared ? 0 : static_cast<size_t>(k)];
            ids.push_back(append_test_entity(&block_, GCO_FACE, create_face(2100, solid, plane, 0, 0, 1)));
        }
        const int32_t counts[1] = {faces};
        EXPECT_EQ(append_test_entity(&block_, GCO_BREP, create_bsolid(2400, 1, 1, counts, ids.data()), 'n'), solid);
        faces_ = ids;
        return solid;
    }
    std::vector<int32_t> faces_, surfaces_;
};

TEST_F(DeleteFaceFromSolid, AFaceWithEdgesIsRefused) {
    const TestSolid s = append_test_cube(&block_, 1.0, 26);
    EXPECT_EQ(delete_face_from_solid(&block_, s.faces[0]), -1);
    gco_face* f = at<gco_face>(s.faces[1]);
    const int32_t ndom = f->ndom;
    f->ndom = 0;   // loop counts left: still refused
    EXPECT_EQ(delete_face_from_solid(&block_, s.faces[1]), -1);
    f->ndom = ndom;
    EXPECT_EQ(delete_face_from_solid(&block_, s.edges[0]), -1);
    EXPECT_EQ(delete_face_from_solid(&block_, 99999), -1);
    EXPECT_EQ(delete_face_from_solid(nullptr, 1), -1);
    EXPECT_EQ(at<gco_brep>(s.solid)->nfaces[0], 6);
}

TEST_F(DeleteFaceFromSolid, AFaceLeavesItsSolidWithItsSurface) {
    const int32_t solid = loopless_solid(3);
    ASSERT_EQ(delete_face_from_solid(&block_, faces_[1]), 0);
    const gco_brep* b = at<gco_brep>(solid);
    ASSERT_EQ(b->nfaces[0], 2);
    EXPECT_EQ(b->faceid[0], faces_[0]);
    EXPECT_EQ(b->faceid[1], faces_[2]);
    EXPECT_TRUE(slot_is_deleted(&block_, faces_[1]));
    EXPECT_TRUE(slot_is_deleted(&block_, surfaces_[1]));
    EXPECT_FALSE(slot_is_deleted(&block_, solid));
    EXPECT_NE(text().find("INFO  : deleting face " + std::to_string(faces_[1]) + " from solid " +
                          std::to_string(solid) + "\n"),
              std::string::npos)
        << text();
}

TEST_F(DeleteFaceFromSolid, ASurfaceAnotherFaceLiesOnStays) {
    loopless_solid(2, true);
    ASSERT_EQ(delete_face_from_solid(&block_, faces_[0]), 0);
    EXPECT_TRUE(slot_is_deleted(&block_, faces_[0]));
    EXPECT_FALSE(slot_is_deleted(&block_, surfaces_[0]));
}

// A face whose loop is still counted, though empty, is refused: its loop
// data says it has a domain.
TEST_F(DeleteFaceFromSolid, AnEmptyLoopStillCountedIsRefused) {
    const int32_t solid = loopless_solid(2);
    gco_face* f = at<gco_face>(faces_[0]);
    f->ndom = 1;
    f->nedges[0] = 0;
    EXPECT_EQ(delete_face_from_solid(&block_, faces_[0]), -1);
    EXPECT_EQ(at<gco_brep>(solid)->nfaces[0], 2);
    EXPECT_FALSE(slot_is_deleted(&block_, faces_[0]));
    EXPECT_EQ(text().find("deleting face"), std::string::npos);
}

TEST_F(DeleteFaceFromSolid, TheLastFaceOfAOneShellSolidTakesTheSolidWithIt) {
    const int32_t solid = loopless_solid(1);
    ASSERT_EQ(delete_face_from_solid(&block_, faces_[0]), 0);
    EXPECT_TRUE(slot_is_deleted(&block_, solid));
}

// ---------------------------------------------------------------- the loop with real fixes

class FixAnalysisLoopFaces : public FixAnalysisLoop {
protected:
    void SetUp() override {
        FixAnalysisLoop::SetUp();
        plane_ = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    }
    TestSolid polygon_face(const std::vector<GapPoint>& p) {
        std::vector<GapEdge> edges;
        std::vector<int> loop;
        for (size_t i = 0; i < p.size(); ++i) {
            const int a = static_cast<int>(i), b = static_cast<int>((i + 1) % p.size());
            edges.push_back({append_gap_line(&block_, p[static_cast<size_t>(a)], p[static_cast<size_t>(b)]), a, b});
            loop.push_back(static_cast<int>(i) + 1);
        }
        TestSolid s = append_gap_solid(&block_, p, edges, {GapFace{plane_, loop}}, 27);
        EXPECT_EQ(generate_face_edge_data(block_.gco_data, s.faces[0]), 0);
        return s;
    }
    int32_t plane_ = 0;
};

TEST_F(FixAnalysisLoopFaces, APinchedFaceIsDividedAndTheSolidAnalysedAgain) {
    const TestSolid s = polygon_face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0},
                                      {2, 2, 0}, {1, 2, 0}, {1, 1, 0}, {0, 1, 0}});
    row(s.faces[0], 5035, "FACE_MIN_WIDTH",
        {static_cast<double>(s.curves[1]), static_cast<double>(s.curves[5]), std::nextafter(kFixTol, 0.0), 1, 1, 0,
         1, 1, 0});
    EXPECT_EQ(fix_solid_analysis(&block_, kFixTol, s.solid), 0);
    const std::string t = text();
    EXPECT_EQ(occurrences(t, "#AMSG00 Solid " + std::to_string(s.solid) + " Pinched Face " +
                                 std::to_string(s.faces[0]) + " FIXED\n"),
              1u)
        << t;
    EXPECT_EQ(at<gco_brep>(s.solid)->nfaces[0], 2);
    EXPECT_TRUE(analysed(s));
    // The fix changed the solid: a second pass, which finds nothing.
    EXPECT_EQ(passes(), 2u);
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, s.solid)), "");
}


// A one-face open solid whose face is a spike of two edges along one line:
// the spike fix takes both edges, the face goes and the solid with it, and
// the slot receives an empty open solid.
TEST_F(FixAnalysisLoopFaces, RemovingTheLastFaceLeavesAnEmptyOpenSolid) {
    const std::vector<GapPoint> p = {{0, 0, 0}, {1, 0, 0}};
    const std::vector<GapEdge> edges = {{append_gap_line(&block_, p[0], p[1]), 0, 1},
                                        {append_gap_line(&block_, p[1], p[0]), 1, 0}};
    TestSolid s = append_gap_solid(&block_, p, edges, {GapFace{plane_, {1, 2}}}, 27);
    generate_face_edge_data(block_.gco_data, s.faces[0]);
    row(s.faces[0], 5026, "FACE_EDGE_EDGE_WIDTH", {0.0, 0.0});
    const int32_t he_id = block_.gco_data[s.solid].he_id;
    EXPECT_EQ(fix_solid_analysis(&block_, kFixTol, s.solid), 0);
    const std::string t = text();
    EXPECT_NE(t.find("#AMSG00 Removal of spike edge has led to removal of face\n"), std::string::npos) << t;
    EXPECT_NE(t.find("#AMSG00 Removal of small features has led to deletion of solid\n"), std::string::npos) << t;
    // The solid went with its face: its links are not checked.
    EXPECT_EQ(t.find("toplology"), std::string::npos) << t;
    EXPECT_EQ(t.find("#TMSG"), std::string::npos) << t;
    ASSERT_EQ(slot_entity_type(block_.gco_data, s.solid), GCO_OPEN_SOLID);
    const gco_brep* empty = at<gco_brep>(s.solid);
    EXPECT_EQ(empty->nshells, 1);
    EXPECT_EQ(empty->nfaces[0], 0);
    EXPECT_EQ(block_.gco_data[s.solid].he_id, he_id);
    EXPECT_TRUE(slot_is_deleted(&block_, s.faces[0]));
    // The loop ended at once: no option after the spikes ran.
    EXPECT_EQ(occurrences(t, "INFO : Processing fix_opt=4"), 0u);
}

// A lens of a line and a flat arc whose line names a second face without
// loops: the sliver fix reports success but cannot take the lens into that
// face, every analysis finds the sliver again, and the loop stops after its
// third pass.
TEST_F(FixAnalysisLoopFaces, AFixThatLeavesItsSliverEndsAfterThreePasses) {
    const double pi = std::acos(-1.0);
    const std::vector<GapPoint> p = {{0, 0, 0}, {1, 0, 0}};
    // The arc from (1, 0) to (0, 0) through (0.5, 0.002): radius r about
    // (0.5, 0.002 - r).
    const double r = (0.25 + 0.002 * 0.002) / (2 * 0.002), half = std::asin(0.5 / r);
    const std::vector<GapEdge> edges = {
        {append_gap_line(&block_, p[0], p[1]), 0, 1},
        {append_gap_arc(&block_, {0.5, 0.002 - r, 0}, {1, 0, 0}, {0, 1, 0}, r, pi / 2 - half, pi / 2 + half), 1, 0}};
    TestSolid s = append_gap_solid(&block_, p, edges, {GapFace{plane_, {1, 2}}}, 27);
    const int32_t other = append_test_entity(&block_, GCO_FACE, create_face(2100, s.solid, plane_, 0, 0, 1));
    gco_brep* old = at<gco_brep>(s.solid);
    const int32_t counts[1] = {2}, faces[2] = {s.faces[0], other};
    block_.gco_data[s.solid].entity = create_bsolid(2400, 1, 1, counts, faces);
    free_bsolid(&old);
    gco_edge* line = at<gco_edge>(s.edges[0]);
    line->nface = 2;
    line->faceid[1] = other;
    generate_face_edge_data(block_.gco_data, s.faces[0]);
    row(s.faces[0], 5025, "FACE_SLIVER_WIDTH", {0.002});
    fix_solid_analysis(&block_, kFixTol, s.solid);
    const std::string t = text();
    EXPECT_EQ(passes(), 3u) << t;
    // Once a pass, the analysis having found the sliver again.
    EXPECT_EQ(occurrences(t, "#AMSG00 Solid " + std::to_string(s.solid) + " Sliver Face " +
                                 std::to_string(s.faces[0]) + " DELETION FAILED\n"),
              3u)
        << t;
    EXPECT_FALSE(slot_is_deleted(&block_, s.faces[0]));
}

// The benchmark's solid: a prism over a square whose top side carries tiny
// edges is a valid solid of the volume of the square prism.
TEST_F(FixAnalysisLoop, APrismWithTinyEdgesIsAValidSolid) {
    const TestSolid s = append_polygon_prism(&block_, square_with_tiny_edges(10.0, 5, 0.0005), 4.0);
    EXPECT_EQ(s.faces.size(), 2u + 14u);
    EXPECT_EQ(s.edges.size(), 3u * 14u);
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, s.solid)), "");
    EXPECT_NEAR(signed_planar_volume(&block_, s.solid), 400.0, 1e-9);
}

// The prism's tiny edges go as small edges and its sliver sides as sliver
// faces, after the analysis the body builder runs first; the solid stays
// valid and its volume that of the square prism.
TEST_F(FixAnalysisLoop, ThePrismLosesItsSmallEdgesAndSliverFaces) {
    const double x = 0.0025;
    const TestSolid s = append_polygon_prism(&block_, square_with_tiny_edges(10.0, 5, 0.0005), 4.0);
    ASSERT_EQ(check_viewer_tols(&block_, s.solid, x, x, x), 0);
    EXPECT_EQ(fix_solid_analysis(&block_, x, s.solid), 0);
    const std::string t = text();
    // Each tiny edge's two short edges, at the bottom and the top, then the
    // side between them; the coplanar sides left beside them stay apart.
    EXPECT_EQ(occurrences(t, "Small Edge REMOVED\n"), 10u) << t;
    EXPECT_EQ(occurrences(t, "Sliver Face"), 5u) << t;
    EXPECT_EQ(occurrences(t, " REMOVED\n"), 15u) << t;
    EXPECT_EQ(at<gco_brep>(s.solid)->nfaces[0], 2 + 14 - 5) << t;
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, s.solid)), "");
    EXPECT_NEAR(signed_planar_volume(&block_, s.solid), 400.0, 1e-6);
}

}  // namespace analysis_fix_loop_tests
