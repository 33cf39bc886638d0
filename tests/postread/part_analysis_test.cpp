// Part analysis: a box with one edge 0.05 off its faces reports that edge,
// the solid's gap summary and the part's; a clean box reports no exception; a
// solid without faces is deleted; pcurves with hooked ends are named.
#include <gtest/gtest.h>

#include <string>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "postread/part_analysis.h"
#include "support/brep_test_solids.h"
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

TEST_F(PartAnalysisTest, AnInchModelSaysSo) {
    run_options.units = 25.4;
    EXPECT_EQ(analyse_part(&b, 0.01, -1), 0);
    EXPECT_TRUE(has("#AMSG99 Part units are in inches\n"));
}

}  // namespace
