// The block preparation for the kernel through the program: a model of a
// box volume and a cylinder volume translated by default (exact bodies,
// tolerant modelling) and with nopstolmodel logs none of the preparation's
// stage errors and writes both solids as closed meshes. The box read in this
// process with its top plane moved 0.002 off its edges, prepared and built
// as a kernel body with tolerant modelling: the tolerances are attached and
// Open CASCADE's BRepCheck_Analyzer finds the body valid. A model of a box
// and a cube with a flat polynomial top goes through the program the same
// way: no stage errors, both solids closed meshes.
#include <gtest/gtest.h>

#include <BRepCheck_Analyzer.hxx>

#include <cmath>

#include <memory>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/read/read_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/surfaces.h"
#include "parasolid/brep_to_ps_body.h"
#include "parasolid/ps_attributes.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_topology.h"
#include "repair/parasolid_preparation.h"
#include "support/test_progress_file.h"

#include "frontend/closed_mesh_expectations.h"
#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "frontend/volume_model_dimensions.h"
#include "support/catia_kernel_prep_models.h"
#include "support/catia_model_writer.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/test_constants.h"
#include "support/triangle_mesh_check.h"

namespace kernel_preparation_translation_tests {

CatiaWriterModel box_and_cylinder() {
    CatiaWriterModel m;
    catia_add_planar_volume(m, catia_box_sides(kBoxSide), std::vector<int>(6, 1));
    catia_add_cylinder_volume(m, kCylinderRadius, kCylinderHeight, kCylinderBase);
    return m;
}

TEST(KernelPreparationTranslation, DefaultAndNoTolerantModellingRunsPrepareWithoutStageErrors) {
    const std::string program = program_run::build_directory() + "/bin/catia4jt";
    ASSERT_TRUE(config_test::exists(program)) << program;
    for (const std::string option : {"", "nopstolmodel"}) {
        const std::string dir = config_test::test_directory() + (option.empty() ? "/default" : "/" + option);
        config_test::make_dir(dir);
        config_test::make_dir(dir + "/jt");
        const std::string model = dir + "/volumes.model";
        ASSERT_TRUE(save_catia_file(model, write_catia_model(box_and_cylinder())));
        std::vector<std::string> args = {model, dir + "/jt/out.jt", "progress_file", dir + "/progress.log"};
        if (!option.empty()) args.push_back(option);
        const program_run::BinaryRun run = program_run::run_binary(program, args, dir);
        ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
        const std::string log = config_test::read_file(dir + "/progress.log");
        for (const char* stage : {"curves", "solids", "faces"})
            EXPECT_EQ(log.find(std::string("while processing ") + stage + " for Parasolid"), std::string::npos)
                << option << log;
        EXPECT_EQ(log.find("Error in edge and vertex tolerance calcs"), std::string::npos) << option << log;
        EXPECT_EQ(log.find("not written"), std::string::npos) << option << log;
        jtread::File f;
        ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", f), "") << option;
        const ShapeTriangles read = shape_triangles(f);
        std::vector<MeshTriangle> box, cylinder;
        for (const MeshTriangle& t : read.triangles) (t.corner[0][0] < 20 ? box : cylinder).push_back(t);
        expect_closed_around(box, kBoxSide * kBoxSide * kBoxSide, 0.005, "box " + option);
        expect_closed_around(cylinder, kPi * kCylinderRadius * kCylinderRadius * kCylinderHeight, 0.005,
                             "cylinder " + option);
    }
}

class KernelPreparationBodies : public ReadTest {
protected:
    void SetUp() override {
        ReadTest::SetUp();
        ASSERT_EQ(pk_layer_reset(), 0);
        ps_attribute_defs() = PsAttributeDefs{};
    }
    void TearDown() override {
        progress_.close();
        pk_layer_reset();
        ps_attribute_defs() = PsAttributeDefs{};
        ReadTest::TearDown();
    }
    TestProgressFile progress_;
};

TEST_F(KernelPreparationBodies, BoxWithATopPlaneOffItsEdgesBuildsAValidTolerantBody) {
    CatiaWriterModel m;
    catia_add_planar_volume(m, catia_box_sides(kBoxSide), std::vector<int>(6, 1));
    ASSERT_EQ(read_model(m), 0) << log_text_;
    int32_t solid = -1;
    for (int32_t i = 0; i < block_.num_ents; ++i)
        if (slot_entity_type(block_.gco_data, i) == GCO_BREP) solid = i;
    ASSERT_GE(solid, 0) << log_text_;
    // The plane of the top face (normal +z at z = L) moved up by 0.002.
    int moved = 0;
    for (int32_t i = 0; i < block_.num_ents; ++i) {
        auto* p = slot_object<gco_plane>(block_.gco_data, i, GCO_PLANE);
        if (!p || std::fabs(std::fabs(p->c) - 1) > 1e-9 || std::fabs(p->org[2] - kBoxSide) > 1e-9) continue;
        const bool minus_form = std::fabs(p->d + p->c * p->org[2]) < 1e-9;
        p->org[2] += 0.002;
        p->d = minus_form ? -p->c * p->org[2] : p->c * p->org[2];
        ++moved;
    }
    ASSERT_EQ(moved, 1);
    run_options.pstolmodel = 1;
    run_options.errors = 1;
    ASSERT_TRUE(progress_.open("kernel_preparation_bodies_"));
    ASSERT_EQ(prepare_block_for_parasolid(&block_, block_.num_ents), 0);
    int body = -1;
    EXPECT_EQ(brep_to_ps_body(&block_, solid, &body), 0);
    ASSERT_GT(body, 0);
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    ASSERT_EQ(pk_layer::complete_body(body, &completed), 0);
    ASSERT_TRUE(completed);
    EXPECT_TRUE(BRepCheck_Analyzer(completed->shape).IsValid());
    const std::string log = progress_.written();
    EXPECT_EQ(log.find("Error in edge and vertex tolerance calcs"), std::string::npos) << log;
}

// The box [0, 2]^3 and, beside it from x = 10, the cube with the flat
// polynomial top.
constexpr double kFlatTopCubeX = 10.0;

CatiaWriterModel box_and_flat_top_cube() {
    CatiaWriterModel m;
    catia_add_planar_volume(m, catia_box_sides(2.0), std::vector<int>(6, 1));
    catia_add_flat_top_cube(m, kFlatTopCubeX, false);
    return m;
}

TEST(KernelPreparationTranslation, BoxAndFlatPsurfaceCubeTranslateWithoutStageErrors) {
    const std::string program = program_run::build_directory() + "/bin/catia4jt";
    ASSERT_TRUE(config_test::exists(program)) << program;
    for (const std::string option : {"", "nopstolmodel"}) {
        const std::string dir =
            config_test::test_directory() + (option.empty() ? "/flat_default" : "/flat_" + option);
        config_test::make_dir(dir);
        config_test::make_dir(dir + "/jt");
        const std::string model = dir + "/cubes.model";
        ASSERT_TRUE(save_catia_file(model, write_catia_model(box_and_flat_top_cube())));
        std::vector<std::string> args = {model, dir + "/jt/out.jt", "progress_file", dir + "/progress.log"};
        if (!option.empty()) args.push_back(option);
        const program_run::BinaryRun run = program_run::run_binary(program, args, dir);
        ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
        const std::string log = config_test::read_file(dir + "/progress.log");
        for (const char* stage : {"curves", "solids", "faces"})
            EXPECT_EQ(log.find(std::string("ERROR : while processing ") + stage + " for Parasolid\n"),
                      std::string::npos)
                << option << log;
        EXPECT_EQ(log.find("Error in edge and vertex tolerance calcs"), std::string::npos) << option << log;
        EXPECT_EQ(log.find("not written"), std::string::npos) << option << log;
        jtread::File f;
        ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", f), "") << option;
        const ShapeTriangles read = shape_triangles(f);
        std::vector<MeshTriangle> box, cube;
        for (const MeshTriangle& t : read.triangles) (t.corner[0][0] < 5 ? box : cube).push_back(t);
        expect_closed_around(box, 8.0, 0.005, "box " + option);
        expect_closed_around(cube, 8.0, 0.005, "flat top cube " + option);
    }
}

}  // namespace kernel_preparation_translation_tests
