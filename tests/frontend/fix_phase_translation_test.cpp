// The pre-write fix phase through the program: off unless fixup is given,
// and with fixup a sound volume passes through it and is written whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/closed_mesh_expectations.h"
#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "frontend/volume_model_dimensions.h"
#include "support/catia_model_writer.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"

namespace {

using config_test::exists;
using config_test::read_file;
using program_run::BinaryRun;
using program_run::build_directory;
using program_run::run_binary;

// Each test calls translate() once and only then progress(), since the log is written by that run.
// A failed assertion in SetUp makes GoogleTest skip the test body, so no test runs without the
// program.
class FixPhaseTranslation : public ::testing::Test {
protected:
    void SetUp() override {
        program = build_directory() + "/bin/catia4jt";
        ASSERT_TRUE(exists(program)) << program;
        dir = config_test::test_directory();
        config_test::make_dir(dir + "/jt");
    }
    BinaryRun translate(const std::vector<std::string>& extra) {
        CatiaWriterModel m;
        // The vector holds six ones, one orientation for each side of the box.
        catia_add_planar_volume(m, catia_box_sides(kBoxSide), std::vector<int>(6, 1));
        const std::string model = dir + "/box.model";
        // A fatal ASSERT needs a function returning void, so a failed save is only recorded here
        // and the program is run all the same.
        EXPECT_TRUE(save_catia_file(model, write_catia_model(m)));
        std::vector<std::string> args = {model, dir + "/jt/out.jt", "info", "progress_file", dir + "/progress.log"};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_binary(program, args, dir);
    }
    std::string progress() const { return read_file(dir + "/progress.log"); }
    std::string program, dir;
};

TEST_F(FixPhaseTranslation, WithoutFixupThePhaseOnlySaysItIsOmitted) {
    const BinaryRun run = translate({});
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const std::string log = progress();
    EXPECT_NE(log.find("User has selected to omit the fixup phase"), std::string::npos) << log;
    // The start banner and the omission message exclude each other: each test expects one and
    // checks that the other is absent.
    EXPECT_EQ(log.find("Start of Fix"), std::string::npos);
}

TEST_F(FixPhaseTranslation, WithFixupASoundVolumePassesAndIsWrittenWhole) {
    const BinaryRun run = translate({"fixup"});
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const std::string log = progress();
    EXPECT_NE(log.find("Start of Fix"), std::string::npos) << log;
    EXPECT_NE(log.find("End of Fix"), std::string::npos);
    EXPECT_EQ(log.find("User has selected to omit the fixup phase"), std::string::npos);
    EXPECT_EQ(log.find("Invalid Face omitted"), std::string::npos);
    jtread::File f;
    // readFile returns a description of the problem, so an empty string means the file was read.
    ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", f), "");
    const ShapeTriangles read = shape_triangles(f);
    // The expected volume is that of the box as modelled, its side cubed, so the mesh is checked
    // against the input and not only against the log.
    expect_closed_around(read.triangles, kBoxSide * kBoxSide * kBoxSide, 0.005, "box");
}

}  // namespace
