// The built program's start-up and the modules it loads when first needed:
// at its start the dynamic loader maps neither Xerces-C nor Open CASCADE and
// TBB; a copy of the program without its module directory still translates
// a model without B-rep solids, and at the first B-rep solid ends with the
// status and the message of a program whose libraries cannot be loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/bracket_model.h"
#include "support/catia_model_writer.h"

namespace {

using config_test::exists;
using program_run::BinaryRun;
using program_run::run_binary;

class ProgramModules : public program_run::ProgramRunTest {
protected:
    // A copy of the program in dir/moved/bin, with the build's configuration
    // in dir/moved/etc and no lib/ beside them.
    std::string moved_program() {
        const std::string moved = dir + "/moved";
        std::filesystem::create_directories(moved + "/bin");
        std::filesystem::create_directories(moved + "/etc");
        std::filesystem::copy_file(program, moved + "/bin/catia4jt");
        std::filesystem::copy_file(program_run::build_directory() + "/etc/tess.config", moved + "/etc/tess.config");
        return moved + "/bin/catia4jt";
    }

    BinaryRun translate(const std::string& with, const CatiaWriterModel& m, const std::string& name,
                        const std::vector<std::string>& more = {}) {
        const std::string model = dir + "/" + name + ".model";
        EXPECT_TRUE(save_catia_file(model, write_catia_model(m)));
        std::vector<std::string> args = {model, dir + "/" + name + ".jt", "progress_file", dir + "/" + name + ".log"};
        args.insert(args.end(), more.begin(), more.end());
        return run_binary(with, args, dir);
    }
};

TEST_F(ProgramModules, StartsWithoutTheXmlAndKernelLibraries) {
    // The dynamic loader lists what it loads at the start and stops there.
    program_run::RunSettings trace;
    trace.environment.push_back({"LD_TRACE_LOADED_OBJECTS", "1"});
    const BinaryRun run = run_binary(program, {}, dir, trace);
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_NE(run.output.find("libstdc++"), std::string::npos) << run.output;
    for (const char* library : {"libxerces-c", "libTKernel", "libTKBRep", "libtbb", "libkwc_"})
        EXPECT_EQ(run.output.find(library), std::string::npos) << library << " at start-up:\n" << run.output;
}

TEST_F(ProgramModules, WithoutItsModulesTranslatesAModelWithoutBrepSolids) {
    const std::string moved = moved_program();
    const BinaryRun run = translate(moved, sample_bracket_model(), "bracket");
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_TRUE(exists(dir + "/bracket.jt"));
    EXPECT_EQ(run.errors.find("could not be loaded"), std::string::npos) << run.errors;
}

TEST_F(ProgramModules, WithoutTheKernelModuleABrepSolidEndsTheRun) {
    CatiaWriterModel m;
    catia_add_planar_volume(m, catia_box_sides(10.0), std::vector<int>(6, 1));
    const std::string moved = moved_program();
    const BinaryRun run = translate(moved, m, "box", {"confirm", "6"});
    EXPECT_EQ(run.exit_status, 127) << run.errors;
    // The run is confirmed, as one that wrote nothing.
    EXPECT_EQ(config_test::read_file(dir + "/kw_confirm6"), "1\n");
    // The message names the module where the copy looked for it.
    EXPECT_NE(run.errors.find("Error - the solid kernel module could not be loaded: "), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("/moved/lib/catia4jt/libkwc_pk_kernel.so"), std::string::npos) << run.errors;
    // The run's working copy of the configuration in the temporary directory
    // went before the kernel was first needed.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find("eai_borvane_tess_file_config_file_"), std::string::npos)
            << entry.path();
    // The program itself, with its module, writes the solid.
    const BinaryRun built = translate(program, m, "box_built");
    EXPECT_EQ(built.exit_status, 0) << built.errors;
    EXPECT_TRUE(exists(dir + "/box_built.jt"));
    EXPECT_EQ(built.errors.find("not written"), std::string::npos) << built.errors;
}

}  // namespace
