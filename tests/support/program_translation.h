// One translation of a generated model by the built program, as the
// translation tests run it: the model written into a test directory, the
// program run there on it with a JT file and a progress file of its own, and
// the progress file read back.
#ifndef KW_TESTS_SUPPORT_PROGRAM_TRANSLATION_H
#define KW_TESTS_SUPPORT_PROGRAM_TRANSLATION_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer.h"

// Writes the model as dir/model_name (dir made when missing) and translates
// it with the built program into dir/jt/out.jt, the progress going to
// dir/progress.log and the given options following those; expects the run to
// end with status 0 and hands out the progress file's text. Use under
// ASSERT_NO_FATAL_FAILURE.
inline void translate_model_in(const std::string& dir, const std::string& model_name, const CatiaWriterModel& model,
                               const std::vector<std::string>& options, std::string* log) {
    const std::string program = program_run::program_path();
    ASSERT_TRUE(config_test::exists(program)) << program;
    config_test::make_dir(dir);
    config_test::make_dir(dir + "/jt");
    const std::string path = dir + "/" + model_name;
    ASSERT_TRUE(save_catia_file(path, write_catia_model(model)));
    std::vector<std::string> args = {path, dir + "/jt/out.jt", "progress_file", dir + "/progress.log"};
    args.insert(args.end(), options.begin(), options.end());
    const program_run::BinaryRun run = program_run::run_binary(program, args, dir);
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    *log = config_test::read_file(dir + "/progress.log");
}

#endif
