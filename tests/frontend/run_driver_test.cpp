// Per-run driver: the banner path, every early stop with its console message
// and confirm entry, the configuration merged under the command line, and
// the selection settings of the configuration reaching the run's tables.
#include "frontend/run_driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "base/selection_masks.h"
#include "catia4/model/set_tag_masks.h"
#include "frontend/config/config_selection.h"
#include "frontend/program_entry.h"
#include "frontend/run_test_support.h"
#include "jt/export_driver.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/catia_model_writer.h"

namespace {

using run_test::ArgvView;
using run_test::expand;
using run_test::write_file;

class RunDriverTest : public run_test::RunFixture {
protected:
    // Runs one translation with args ($D the test directory); what it
    // printed goes to console (standard output) and errors (standard error).
    int run(const std::vector<std::string>& args) {
        ArgvView view(expand(args, dir));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int result = run_translation(view.argc(), view.argv(), KW_TRANSLATOR_VERSION);
        errors = testing::internal::GetCapturedStderr();
        console = testing::internal::GetCapturedStdout();
        return result;
    }
    std::string console;   // what the last run printed on standard output
    std::string errors;    // what the last run printed on standard error
};

struct BannerCase {
    const char* config;        // "" none, "dir" with OutputDirectory D, "plain" without
    const char* output_name;
    const char* expected;      // null: nothing; $D the test directory
};

TEST_F(RunDriverTest, BannerPathTable) {
    std::string with_dir = write_config("with_dir.config", "D");
    std::string plain = write_config("plain.config", "");
    const std::vector<BannerCase> cases = {
        {"", "part", nullptr},
        {"dir", "part", "D/part.jt"},
        {"dir", "part.jt", "D/part.jt"},
        {"dir", "part.plmxml", "D/part.plmxml"},
        {"dir", "part.JT", "D/part.JT.jt"},
        {"dir", "part.v1", "D/part.v1.jt"},
        {"dir", "out/part", "out/part.jt"},
        {"plain", "part", "part.jt"},
        // A name that ends in a separator names no file: shown as given.
        {"plain", "out/", "out/"},
    };
    for (const BannerCase& c : cases) {
        SCOPED_TRACE(std::string(c.config) + " " + c.output_name);
        std::string config = std::string(c.config) == "dir" ? with_dir : std::string(c.config) == "plain" ? plain : "";
        char* path = banner_output_path(config.c_str(), c.output_name);
        if (!c.expected) {
            EXPECT_EQ(path, nullptr);
        } else {
            ASSERT_NE(path, nullptr);
            EXPECT_STREQ(path, c.expected);
        }
        std::free(path);
    }
}

struct StopCase {
    const char* what;
    bool config;                      // a valid tess.config in the working directory
    int fault;                        // JT layer creation fault
    std::vector<std::string> args;    // $D the test directory
    int result;                       // run_translation's result
    const char* console;              // text the console must show ($D expanded)
    bool error;                       // that text is an error, on standard error
    bool progress_file;               // the run's progress file $D/p.log exists afterwards
};

// Every run ends with its confirm entry, and a run that wrote nothing never
// confirms success, even when the previous run left a write failure behind.
TEST_F(RunDriverTest, EarlyStopsConfirmWithoutSuccess) {
    write_non_catia("plain.model");
    write_session("s.session");
    write_config("missing_dir.config", path("no/dir"));
    const std::vector<StopCase> cases = {
        {"help", true, 0, {"P", "$D/s.session", "-help", "confirm", "5"}, 0, "Usage: \n", false, false},
        {"no arguments besides the program", true, 0, {"P"}, 0, "Usage: \n", false, false},
        {"no configuration file",
         false, 0,
         {"P", "$D/s.session", "progress_file", "$D/p.log", "confirm", "5"},
         0, "ERROR : Translator Terminated. No Valid Config File Found\n", true, true},
        {"progress file in a missing directory",
         true, 0,
         {"P", "$D/s.session", "progress_file", "$D/no/dir/p.log", "confirm", "5"},
         0, "Error : Unable to open progress file $D/no/dir/p.log, the directory $D/no/dir does not exist\n", true,
         false},
        {"progress file that is a directory",
         true, 0,
         {"P", "$D/s.session", "progress_file", "$D", "confirm", "5"},
         0, "Error : Unable to open progress file $D, check permissions\n", true, false},
        {"output directory missing",
         true, 0,
         {"P", "$D/s.session", "-output_file", "$D/no/dir/out", "progress_file", "$D/p.log", "confirm", "5"},
         0, "Error : Output directory $D/no/dir does not exist\n", true, true},
        {"configured output directory missing",
         true, 0,
         {"P", "$D/s.session", "-output_file", "out", "-config", "$D/missing_dir.config", "progress_file", "$D/p.log",
          "confirm", "5"},
         0, "Error : Output directory $D/no/dir does not exist\n", true, true},
        {"input file missing",
         true, 0,
         {"P", "$D/missing.model", "progress_file", "$D/p.log", "confirm", "5"},
         0, "  Error in accessing file - check file name $D/missing.model\n", true, true},
        {"not a CATIA file",
         true, 0,
         {"P", "$D/plain.model", "progress_file", "$D/p.log", "confirm", "5"},
         0, "  Error opening the required CATIA model file\n   $D/plain.model\n", true, true},
        {"JT configuration cannot be made",
         true, JtkEntityFactory::JtkFAULT_CREATE_CONFIG,
         {"P", "$D/s.session", "progress_file", "$D/p.log", "confirm", "5"},
         1, "Failed to open a JtTk API Config\n", true, true},
        {"JT exporter cannot be made",
         true, JtkEntityFactory::JtkFAULT_CREATE_EXPORTER,
         {"P", "$D/s.session", "progress_file", "$D/p.log", "confirm", "5"},
         1, "Failed to open a JtTk API Exporter\n", true, true},
        {"read fails after the exporter is made",
         true, 0,
         {"P", "$D/s.session", "progress_file", "$D/p.log", "confirm", "5"},
         0, "No data read", false, true},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(confirm_file_path(5).c_str());
        std::remove(path("p.log").c_str());
        std::remove(path("tess.config").c_str());
        if (c.config) write_config("tess.config", "");
        JtkEntityFactory::setCreationFault(c.fault);
        run_options.confirm = 0;
        // What an earlier run may leave behind.
        write_status = -999;
        read_status = 0;
        recorded_output_path = path("earlier.jt");

        EXPECT_EQ(run(c.args), c.result);
        const std::string& stream = c.error ? errors : console;
        EXPECT_NE(stream.find(expand(c.console, dir)), std::string::npos) << stream;
        EXPECT_EQ(run_test::exists(path("p.log")), c.progress_file);
        if (c.args.size() > 1) {
            // Code 1: no output was recorded for the run; never 0, and the
            // earlier write failure is gone.
            EXPECT_EQ(confirm_lines(5), std::vector<std::string>{"1"});
        }
        EXPECT_TRUE(recorded_output_path.empty());
    }
}

TEST_F(RunDriverTest, ProgressFileOfAnUnreadableInputHoldsTheBanner) {
    write_config("tess.config", "");
    EXPECT_EQ(run({"P", "$D/missing.model", "out.jt", "progress_file", "$D/p.log"}), 0);
    std::string progress = run_test::read_file(path("p.log"));
    EXPECT_NE(progress.find("CATIA Model   : " + path("missing.model")), std::string::npos) << progress;
    EXPECT_NE(progress.find("Config File     : " + path("tess.config")), std::string::npos) << progress;
}

// Every input that is not read says why on standard error and in the
// progress file, naming the file, and confirms code 1.
TEST_F(RunDriverTest, EveryUnreadInputSaysWhy) {
    write_config("tess.config", "");
    std::vector<std::string> inputs;
    std::mt19937 random(11);
    auto random_file = [&](const std::string& name, size_t size) {
        std::string bytes(size, '\0');
        for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
        write_file(path(name), bytes);
        inputs.push_back(path(name));
    };
    for (int i = 0; i < 40; ++i) random_file("random100_" + std::to_string(i) + ".model", 100);
    for (int i = 0; i < 4; ++i) random_file("random1m_" + std::to_string(i) + ".model", 1 << 20);
    write_file(path("empty.model"), "");
    inputs.push_back(path("empty.model"));
    config_test::make_dir(path("a_directory"));
    inputs.push_back(path("a_directory"));
    inputs.push_back(write_session("s.session"));
    CatiaWriterModel model;
    ASSERT_TRUE(save_catia_file(path("valid.model"), write_catia_model(model)));
    inputs.push_back(path("valid.model"));

    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        std::remove(confirm_file_path(5).c_str());
        run_options.confirm = 0;
        EXPECT_EQ(run({"P", input, "progress_file", "$D/p.log", "confirm", "5"}), 0);
        EXPECT_NE(errors.find(input), std::string::npos) << errors;
        std::string progress = run_test::read_file(path("p.log"));
        // The banner names the input too: the reason must come after it.
        const std::string banner_line = "CATIA Model   : " + input;
        size_t banner = progress.find(banner_line);
        ASSERT_NE(banner, std::string::npos) << progress;
        EXPECT_NE(progress.find(input, banner + banner_line.size()), std::string::npos) << progress;
        EXPECT_EQ(confirm_lines(5), std::vector<std::string>{"1"});
    }
}

TEST_F(RunDriverTest, ModelOfPointsIsReadEndToEnd) {
    write_config("tess.config", "");
    CatiaWriterModel model;
    for (int i = 0; i < 3; ++i) model.entities.push_back(catia_point(i, 0, 0));
    ASSERT_TRUE(save_catia_file(path("points.model"), write_catia_model(model)));
    std::remove(confirm_file_path(5).c_str());
    run_options.confirm = 0;
    EXPECT_EQ(run({"P", "$D/points.model", "$D/points.jt", "readents", "progress_file", "$D/p.log", "confirm", "5"}), 0);
    const std::string progress = run_test::read_file(path("p.log"));
    for (int32_t jent : {3, 9, 15}) {
        EXPECT_NE(progress.find("point catia id " + std::to_string(jent) + " layer 0 processed - gco id"),
                  std::string::npos)
            << progress;
    }
    // The summary counts the three points (the design is not counted).
    EXPECT_NE(console.find("  Points        3        3       \n"), std::string::npos) << console;
    EXPECT_NE(progress.find("  Points        3        3       \n"), std::string::npos) << progress;
    EXPECT_EQ(read_status, 0);
    // The run ends with the JT file written beside the working directory's
    // model, as the export's footer and the confirm file say.
    EXPECT_NE(console.find("JT file successfully created"), std::string::npos) << console;
    EXPECT_EQ(write_status, 0);
    EXPECT_TRUE(run_test::exists(path("points.jt")));
    EXPECT_EQ(confirm_lines(5), std::vector<std::string>{"0,./points.jt"});
}

TEST_F(RunDriverTest, OutputNameOfTheCommandLineReachesTheRun) {
    write_config("tess.config", "");
    // The batch object puts "-output_file" in front of a bare output name.
    run({"P", "$D/missing.model", "-output_file", "$D/out/r\xC3\xA9sum\xC3\xA9.jt", "progress_file", "$D/p.log"});
    EXPECT_NE(console.find("JT File       : " + path("out/r\xC3\xA9sum\xC3\xA9.jt")), std::string::npos) << console;
    run({"P", "$D/missing.model", "progress_file", "$D/p.log"});
    EXPECT_NE(console.find("JT File       : missing.jt"), std::string::npos) << console;
}

struct MergeCase {
    const char* what;
    std::vector<std::string> extra;   // arguments after the input
    int32_t model;                    // run option model afterwards
    int32_t shine;                    // run option shine_setting afterwards
};

TEST_F(RunDriverTest, CommandLineWinsOverTheConfigurationFile) {
    write_config("tess.config", "", "    ProcessModelNumber = 3\n");
    // A JtOptions block in a second file: its rows are converted after the CAD block.
    write_file(path("jt.config"),
               "EAITranslator {\n}\nJtOptions {\n    ShineSetting = 12\n}\nCatia4Options {\n"
               "    ProcessModelNumber = 4\n}\nGeneralOptions {\n}\n");
    const std::vector<MergeCase> cases = {
        {"configuration alone", {}, 3, -1},
        {"command line value", {"model", "7"}, 7, -1},
        {"upper-case keyword", {"MODEL", "8"}, 3, -1},
        {"named configuration with a JtOptions block", {"-config", "$D/jt.config"}, 4, 12},
        {"command line over the JtOptions block", {"-z", "$D/jt.config", "shine_setting", "40", "model", "2"}, 2, 40},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"P", "$D/missing.model", "progress_file", "$D/p.log"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        run(args);
        EXPECT_EQ(run_options.model, c.model);
        if (c.shine >= 0) {
            EXPECT_EQ(run_options.shine_setting, c.shine);
        }
    }
}

TEST_F(RunDriverTest, SelectionSettingsOfTheConfigurationReachTheRunTables) {
    const ConfigSelectionTargets& targets = config_selection_targets();
    EXPECT_EQ(targets.entity_mask, entmask);
    EXPECT_EQ(targets.layer_mask, laymask);
    EXPECT_EQ(targets.layer_filter_mode, &layer_filter_state);
    EXPECT_EQ(targets.noshow, &run_options.noshow);

    write_config("tess.config", "",
                 "    ProcessNOSHOW = true\n    ProcessLayers = 1,3-5\n    ProcessSetNames = seta,SETB\n"
                 "    ProcessPOI = false\n");
    run({"P", "$D/missing.model", "progress_file", "$D/p.log"});
    EXPECT_EQ(run_options.noshow, 1);
    EXPECT_EQ(laymask[1], 1);
    EXPECT_EQ(laymask[2], 0);
    EXPECT_EQ(laymask[5], 1);
    EXPECT_EQ(laymask[6], 0);
    EXPECT_EQ(entmask[MASK_POINT], 0);
    EXPECT_EQ(get_set_mask_default(), 0);
    std::vector<std::string> sets;
    for (const MaskName& m : get_set_mask_list()) sets.push_back(m.name + (m.state ? "+" : "-"));
    EXPECT_EQ(sets, (std::vector<std::string>{"SETA+", "SETB+"}));

    write_config("tess.config", "", "    ProcessLayers = CURRENT_LAYER_FILTER\n");
    run({"P", "$D/missing.model", "progress_file", "$D/p.log"});
    EXPECT_EQ(layer_filter_state, 1);
    EXPECT_STREQ(get_layer_filter_name(), "CURRENT_LAYER_FILTER");
}

TEST_F(RunDriverTest, AssemblyScriptIsSetUpByTheFirstRunOnly) {
    write_config("tess.config", "");
    write_session("s.session");
    run({"P", "$D/s.session", "progress_file", "$D/p.log"});
    PutPartScript* script = PutPartScript::instance(0);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->state, PutPartScript::scriptNotRequested);
    // A later run of the process leaves the script alone.
    script->state = PutPartScript::completedScript;
    run({"P", "$D/s.session", "progress_file", "$D/p.log"});
    EXPECT_EQ(script->state, PutPartScript::completedScript);
}

TEST_F(RunDriverTest, DataSourceAndProgramCodeAreSetForEveryRun) {
    write_config("tess.config", "");
    std::snprintf(run_options.data_source, sizeof run_options.data_source, "%s", "OTHER");
    run({"P", "$D/missing.model", "progress_file", "$D/p.log"});
    EXPECT_STREQ(run_options.data_source, "CATIA");
    run({"P", "$D/missing.model", "progress_file", "$D/p.log", "data_source", "MINE"});
    EXPECT_STREQ(run_options.data_source, "MINE");
}

}  // namespace
