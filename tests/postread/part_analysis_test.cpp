// Part analysis: a box with one edge 0.05 off its faces reports that edge,
// the solid's gap summary and the part's; a clean box reports no exception; a
// solid without faces is deleted; pcurves with hooked ends are named; corner
// angles of another count are computed again; an inner shell pointing
// outwards is named.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "postread/part_analysis.h"
#include "support/brep_test_solids.h"
#include "support/polyhedron_test_solids.h"
#include "support/postread_test_support.h"

namespace {

class PartAnalysisTest : public PostReadTest {
protected:
    void SetUp() override {
        PostReadTest::SetUp();
        run_options.info = 1;
        b = make_test_block(128);
    }
    void TearDown() override {
        free_gco_block(&b);
        PostReadTest::TearDown();
    }
    bool has(const std::string& text) { return written().find(text) != std::string::npos; }
    gco_block b{};
};

TEST_F(PartAnalysisTest, AnEdgeWithAGapOfFiveHundredthsIsReportedWithTheSummaries) {
    const TestSolid cube = append_test_cube(&b, 10.0, GCO_BREP);
    // Edge 0 runs along x on the faces y = 0 and z = 0: move its curve down by 0.05.
    auto* string = object<gco_string>(b, cube.curves[0]);
    for (int k = 0; k < string->sections[0].num_points; ++k) string->sections[0].points[3 * k + 2] -= 0.05;
    EXPECT_EQ(analyse_part(&b, 0.01, -1), 0);
    EXPECT_TRUE(has("#AMSG99 Part units are in mms\n"));
    const std::string edge = std::to_string(cube.edges[0]);
    EXPECT_TRUE(has("#AMSG02 Edge " + edge + " faces ")) << written();
    EXPECT_TRUE(has(" edge to surface tol (gap) 0.05"));
    EXPECT_TRUE(has("#AMSG02 Edge " + edge + " ends at 0.000,0.000,0.000 : 10.000,0.000,0.000\n"));
    EXPECT_TRUE(has("#AMSG12 Body tolerance (gap) exceptions for solid id " + std::to_string(cube.solid) + " ...\n"));
    EXPECT_TRUE(has("#AMSG12     1 edge gaps > tolerance (0.010000) were found\n"));
    EXPECT_TRUE(has("#AMSG22 Body tolerance (gap) exceptions for complete part...\n"));
    EXPECT_TRUE(has("#AMSG22     1 edge gaps > tolerance (0.010000) were found\n"));
}

TEST_F(PartAnalysisTest, ACleanBoxReportsNoException) {
    const TestSolid cube = append_test_cube(&b, 10.0, GCO_BREP);
    EXPECT_EQ(analyse_part(&b, 0.01, -1), 0);
    const std::string s = std::to_string(cube.solid);
    EXPECT_TRUE(has("#AMSG10 Solid id " + s + " : No entity size exceptions\n")) << written();
    EXPECT_TRUE(has("#AMSG12 Solid id " + s + " : No body tolerance (gap) size exceptions\n"));
    EXPECT_FALSE(has("#AMSG02"));
    EXPECT_FALSE(has("#AMSG2\n"));
    EXPECT_FALSE(has("#AMSG22"));
}

TEST_F(PartAnalysisTest, ASolidWithoutFacesIsDeleted) {
    append_test_entity(&b, GCO_POINT, create_point(0), 'n');
    const int32_t nf[1] = {0};
    const int32_t solid = append_test_entity(&b, GCO_BREP, create_bsolid(2400, 1, 1, nf, nullptr), 'n');
    EXPECT_EQ(analyse_part(&b, 0.01, -1), 0);
    EXPECT_EQ(b.gco_data[solid].he_id, -1);
}

TEST_F(PartAnalysisTest, AHookedPcurveEndIsNamed) {
    append_test_entity(&b, GCO_POINT, create_point(0), 'n');
    // Degree 3, five control points: the polygon turns back at point 2.
    const double pts[20] = {0, 0, 0, 1, 10, 0, 0, 1, 5, 1, 0, 1, 20, 2, 0, 1, 30, 3, 0, 1};
    const int32_t hooked = append_test_entity(&b, GCO_PCURVE, create_pcurve(700, 3, 5, pts), 'n');
    const double straight[20] = {0, 0, 0, 1, 10, 0, 0, 1, 20, 0, 0, 1, 30, 0, 0, 1, 40, 0, 0, 1};
    append_test_entity(&b, GCO_PCURVE, create_pcurve(700, 3, 5, straight), 'n');
    EXPECT_EQ(analyse_part(&b, 0.01, -1), 0);
    EXPECT_TRUE(has("#AMSG09 Pcurve " + std::to_string(hooked) + " has hooked end \n")) << written();
    EXPECT_TRUE(has("#AMSG09 location around 10.0000 0.0000 0.0000\n"));
    EXPECT_EQ(written().find("#AMSG09 Pcurve " + std::to_string(hooked + 1)), std::string::npos);
}

TEST_F(PartAnalysisTest, EdgeAnglesOfAnotherCountAreComputedAgainAndStoredBack) {
    const TestSolid cube = append_test_cube(&b, 10.0, GCO_BREP);
    const int32_t f = cube.faces[0];
    // Two rows of two sharp angles each: the tolerance analysis replaces the
    // first and leaves the second, which the face check then finds first.
    const double stale[2] = {0.01, 0.01};
    for (int k = 0; k < 2; ++k)
        ASSERT_EQ(attach_double_attribute(b.gco_data, f, 5020, "FACE_EDGE_ANGLES", 2, stale), 0);
    EXPECT_EQ(analyse_part(&b, 0.01, -1), 0);
    const std::string face = std::to_string(f);
    EXPECT_FALSE(has("#AMSG01 Face " + face + " edge angle values - ERROR\n")) << written();
    EXPECT_FALSE(has("#AMSG03 Face " + face + " ")) << written();
    EXPECT_TRUE(has("#AMSG10 Solid id " + std::to_string(cube.solid) + " : No entity size exceptions\n"));
    // The row found first now holds the four right angles of the square.
    int index = -1;
    ASSERT_EQ(find_attribute_by_key(b.gco_data, f, 5020, &index), 0);
    double angles[8];
    int count = 8;
    ASSERT_EQ(get_attribute_doubles(b.gco_data, f, index, &count, angles), 0);
    ASSERT_EQ(count, 4);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(angles[k], 1.5707963267948966, 1e-9) << k;
}

// A cube of side 10 and, as its second shell, a unit cube at (4, 4, 4)
// whose faces point out of it (the loops as a cube of its own has them) or
// into it (as a void's do).
gco_brep* cube_with_inner_shell(gco_block* block, bool inner_points_out, int32_t* solid_id) {
    std::vector<PolyPoint> outer, inner;
    for (const PolyPoint& p : unit_cube_corners()) {
        outer.push_back({10 * p[0], 10 * p[1], 10 * p[2]});
        inner.push_back({4 + p[0], 4 + p[1], 4 + p[2]});
    }
    const std::vector<PolyEdge> edges = unit_cube_edges();
    std::vector<std::vector<int>> outer_loops, inner_loops;
    for (std::vector<int> corners : unit_cube_face_corners()) {
        outer_loops.push_back(poly_loop(edges, corners));
        if (!inner_points_out) std::reverse(corners.begin(), corners.end());
        inner_loops.push_back(poly_loop(edges, corners));
    }
    const TestSolid a = append_test_polyhedron(block, outer, edges, outer_loops);
    const TestSolid c = append_test_polyhedron(block, inner, edges, inner_loops);
    std::vector<int32_t> faces = a.faces;
    faces.insert(faces.end(), c.faces.begin(), c.faces.end());
    const int32_t nfaces[2] = {6, 6};
    *solid_id = append_test_entity(block, GCO_BREP, create_bsolid(2400, 0, 2, nfaces, faces.data()), 'n');
    for (const int32_t f : faces) static_cast<gco_face*>(block->gco_data[f].entity)->solid = *solid_id;
    for (const TestSolid* s : {&a, &c}) {
        for (const int32_t v : s->vertices) static_cast<gco_vertex*>(block->gco_data[v].entity)->solid = *solid_id;
        static_cast<gco_brep*>(block->gco_data[s->solid].entity)->nfaces[0] = 0;
    }
    return static_cast<gco_brep*>(block->gco_data[*solid_id].entity);
}

TEST_F(PartAnalysisTest, ASecondShellThatPointsOutwardsIsNamed) {
    int32_t outwards = -1, inwards = -1;
    ASSERT_EQ(cube_with_inner_shell(&b, true, &outwards)->nshells, 2);
    ASSERT_EQ(cube_with_inner_shell(&b, false, &inwards)->nshells, 2);
    for (const int32_t s : {outwards, inwards}) {
        EXPECT_EQ(analyse_part(&b, 0.01, s), 0);
        const std::string id = std::to_string(s);
        EXPECT_TRUE(has("#AMSG14 Solid id " + id + " : This solid has multiple shells or voids\n")) << written();
        EXPECT_EQ(has("#AMSG14 Solid id " + id + " : shell 2 MAY point outwards (based on simple check)\n"),
                  s == outwards)
            << written();
    }
}

TEST_F(PartAnalysisTest, AnInchModelSaysSo) {
    run_options.units = 25.4;
    EXPECT_EQ(analyse_part(&b, 0.01, -1), 0);
    EXPECT_TRUE(has("#AMSG99 Part units are in inches\n"));
}

}  // namespace
