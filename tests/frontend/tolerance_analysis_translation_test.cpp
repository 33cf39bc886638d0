// The tolerance analysis through the program: a model of a box volume and a
// cylinder volume (whose sides lie on polynomial surfaces) translated into
// kernel bodies with tolerant modelling and the small-feature fix
// (pstolmodel, ps_fix_small), which analyse every solid before the fix: no
// solid reports "Error in analysis for solid", both solids are written and
// each is a closed mesh around its exact volume. The same solids read in
// this process and built as kernel bodies with those options: the analysis
// succeeds on each and Open CASCADE's BRepCheck_Analyzer finds every body
// valid.
#include <gtest/gtest.h>

#include <BRepCheck_Analyzer.hxx>
#include <TopExp_Explorer.hxx>

#include <memory>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/read/read_test_support.h"
#include "gco/gco_types.h"
#include "parasolid/brep_to_ps_body.h"
#include "parasolid/ps_attributes.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_topology.h"
#include "repair/solid_tolerances.h"
#include "support/program_translation.h"
#include "support/test_progress_file.h"

#include "frontend/closed_mesh_expectations.h"
#include "frontend/config/config_test_support.h"
#include "frontend/kernel_body_read_test.h"
#include "frontend/program_run_support.h"
#include "frontend/volume_model_dimensions.h"
#include "support/catia_model_writer.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/test_constants.h"
#include "support/triangle_mesh_check.h"

namespace {

TEST(ToleranceAnalysisTranslation, FixSmallAnalysesEverySolidWithoutError) {
    const std::string dir = config_test::test_directory();
    std::string log;
    ASSERT_NO_FATAL_FAILURE(
        translate_model_in(dir, "volumes.model", box_and_cylinder_model(), {"pstolmodel", "ps_fix_small"}, &log));
    EXPECT_NE(log.find("Fix small features in solid"), std::string::npos) << log;
    EXPECT_EQ(log.find("Error in analysis for solid"), std::string::npos) << log;
    EXPECT_EQ(log.find("not written"), std::string::npos) << log;

    jtread::File f;
    ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", f), "");
    expect_two_closed_solids(f, 20, kBoxSide * kBoxSide * kBoxSide,
                             kPi * kCylinderRadius * kCylinderRadius * kCylinderHeight, 0.005, "box", "cylinder");
}

class ToleranceAnalysisBodies : public KernelBodyReadTest {
protected:
    void TearDown() override {
        progress_.close();
        KernelBodyReadTest::TearDown();
    }
    TestProgressFile progress_;
};

TEST_F(ToleranceAnalysisBodies, EverySolidIsAnalysedAndItsBodyPassesTheShapeCheck) {
    ASSERT_EQ(read_model(box_and_cylinder_model()), 0) << log_text_;
    std::vector<int32_t> solids;
    for (int32_t i = 0; i < block_.num_ents; ++i)
        if (slot_entity_type(block_.gco_data, i) == GCO_BREP) solids.push_back(i);
    ASSERT_EQ(solids.size(), 2u) << log_text_;
    const double t = 0.0025 / run_unit_scale();
    for (int32_t solid : solids) {
        EXPECT_EQ(check_viewer_tols(&block_, solid, t, t, t), 0) << "solid " << solid;
        EXPECT_EQ(delete_solid_tolerance_attributes(&block_, solid), 0);
    }
    run_options.pstolmodel = 1;
    run_options.ps_fix_small = 1;
    run_options.errors = 1;
    ASSERT_TRUE(progress_.open("tolerance_bodies_"));
    for (int32_t solid : solids) {
        int body = -1;
        EXPECT_EQ(brep_to_ps_body(&block_, solid, &body), 0);
        ASSERT_GT(body, 0) << "solid " << solid;
        std::shared_ptr<const pk_layer::CompletedBody> completed;
        ASSERT_EQ(pk_layer::complete_body(body, &completed), 0);
        ASSERT_TRUE(completed);
        int faces = 0;
        for (TopExp_Explorer e(completed->shape, TopAbs_FACE); e.More(); e.Next()) ++faces;
        EXPECT_GT(faces, 0);
        EXPECT_TRUE(BRepCheck_Analyzer(completed->shape).IsValid()) << "solid " << solid;
    }
    const std::string log = progress_.written();
    EXPECT_EQ(log.find("Error in analysis for solid"), std::string::npos) << log;
}

}  // namespace
