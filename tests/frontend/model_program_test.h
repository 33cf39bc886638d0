// A test that runs the built program on a model the test-only writer made:
// the model saved in a directory of the test's own, translated into
// dir/jt/out.jt with a progress file and the test's extra options.
#ifndef KW_TESTS_FRONTEND_MODEL_PROGRAM_TEST_H
#define KW_TESTS_FRONTEND_MODEL_PROGRAM_TEST_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer.h"

class ModelProgramTest : public ::testing::Test {
protected:
    explicit ModelProgramTest(std::string model_name = "volumes.model") : model_name_(std::move(model_name)) {}
    void SetUp() override {
        program = program_run::build_directory() + "/bin/catia4jt";
        ASSERT_TRUE(config_test::exists(program)) << program;
        dir = config_test::test_directory();
        config_test::make_dir(dir + "/jt");
    }
    program_run::BinaryRun translate(const CatiaWriterModel& m, const std::vector<std::string>& extra) {
        const std::string model = dir + "/" + model_name_;
        EXPECT_TRUE(save_catia_file(model, write_catia_model(m)));
        std::vector<std::string> args = {model, dir + "/jt/out.jt", "progress_file", dir + "/progress.log"};
        args.insert(args.end(), extra.begin(), extra.end());
        return program_run::run_binary(program, args, dir);
    }
    std::string progress() const { return config_test::read_file(dir + "/progress.log"); }

    std::string program;
    std::string dir;

private:
    std::string model_name_;
};

#endif
