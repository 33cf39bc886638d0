// The STEP BOM route end to end: the built program translates the sample
// bracket assembly with write_stepbom (or an edition-2 option) and runs the
// converter found below KW_INST (or its own install directory) on a
// temporary GCO file. The converter is a stand-in built with the tests
// (tests/jt/step_bom_test_converter.cpp): it reads the GCO file with the test
// reader, writes the entity count it read as the STEP file and its argument
// list beside it.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "frontend/run_test_support.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "support/bracket_model.h"
#include "support/gco_file_reader.h"

namespace {

using config_test::exists;
using config_test::read_file;
using config_test::write_file;
using program_run::BinaryRun;
using program_run::RunSettings;
using program_run::run_binary;

using run_test::text_lines;

// The names in directory that end in suffix.
std::vector<std::string> names_ending_in(const std::string& directory, const std::string& suffix) {
    std::vector<std::string> names;
    if (DIR* d = opendir(directory.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

// The argument list the converter must receive, in order.
std::vector<std::string> expected_arguments(const std::string& install, const std::string& gco, const std::string& out,
                                            bool edition2, const std::string& progress) {
    std::vector<std::string> args = {install + "/bin/qel_stepbom.exe",
                                     gco,
                                     out,
                                     "default_header",
                                     "overwrite",
                                     "ap",
                                     "242",
                                     "ext_ref",
                                     "process_uda",
                                     "cad_prop_map_file",
                                     install + "/data/step/stepbom_property_mapping.txt",
                                     "val",
                                     "assy_val_props",
                                     "mprops",
                                     "presentation",
                                     "none",
                                     "quiet"};
    if (edition2) args.push_back("write_bom_ed2");
    args.push_back("append_progress_file");
    args.push_back(progress);
    return args;
}

class StepBomOutput : public program_run::ProgramRunTest {
protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        ASSERT_TRUE(exists(converter)) << converter;
        model = dir + "/assy.model";
        ASSERT_TRUE(save_catia_file(model, write_catia_model(sample_bracket_model())));
        out = dir + "/out.stpx";
        progress_path = dir + "/progress.log";
    }

    // An install directory below the test's directory whose bin folder holds
    // the test converter under the converter's name (a link to it). The name
    // may hold blanks and quotes: it must reach the converter as it is.
    std::string make_install(const std::string& name) {
        const std::string install = dir + "/" + name;
        config_test::make_dir(install);
        config_test::make_dir(install + "/bin");
        EXPECT_EQ(symlink(converter.c_str(), (install + "/bin/qel_stepbom.exe").c_str()), 0);
        return install;
    }

    // Translates the model with option; the info lines are asked for.
    BinaryRun translate(const std::string& option, const RunSettings& settings,
                        const std::string& translator = std::string()) {
        std::remove((dir + "/kw_confirm7").c_str());
        return run_binary(translator.empty() ? program : translator,
                          {model, dir + "/out.jt", option, "info", "progress_file", progress_path, "confirm", "7"},
                          dir, settings);
    }
    static RunSettings with_inst(const std::string& install,
                                 std::vector<std::pair<std::string, std::string>> more = {}) {
        RunSettings settings;
        settings.environment = std::move(more);
        settings.environment.push_back({"KW_INST", install});
        return settings;
    }
    std::vector<std::string> received() const { return text_lines(read_file(out + ".args")); }
    std::string confirm() const { return read_file(dir + "/kw_confirm7"); }

    // The test converter, built beside the test programs.
    const std::string converter = program_run::build_directory() + "/tests/step_bom_test_converter";
    std::string model;           // the sample assembly
    std::string out;             // the STEP BOM output the converter writes
    std::string progress_path;   // the run's progress file
};

// write_stepbom: the converter reads a complete GCO file of the model (its
// design in slot 0 and the two placements of the bracket), writes the count
// into out.stpx, gets the argument list in order without write_bom_ed2, and
// the temporary file is removed afterwards. The progress file was closed for
// the converter and reopened for appending: its line stands between the
// translator's own lines.
TEST_F(StepBomOutput, ConverterReadsTheWholeModelAndGetsTheArgumentList) {
    const std::string install = make_install("inst");
    const BinaryRun run = translate("write_stepbom", with_inst(install, {{"KW_KEEP_STEP_FILES", "1"}}));
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const std::vector<std::string> args = received();
    ASSERT_GE(args.size(), 3u) << run.output << run.errors;
    const std::string gco = args[1];
    EXPECT_EQ(args, expected_arguments(install, dir + "/out.gco", out, false, progress_path));

    // The kept file, read here as well: the count the converter read is the
    // file's, and the file is the model's.
    gco_block block{};
    std::string error;
    GcoFileInfo info;
    ASSERT_EQ(read_gco_file(gco, &block, &error, &info), 0) << error;
    EXPECT_FALSE(info.text);
    EXPECT_EQ(read_file(out), std::to_string(block.num_ents) + "\n");
    EXPECT_EQ(slot_entity_type(block.gco_data, 0), GCO_DESIGN);
    int dittos = 0;
    for (int32_t i = 0; i < block.num_ents; ++i) {
        if (slot_entity_type(block.gco_data, i) != GCO_DITTO) continue;
        ++dittos;
        auto placed = static_cast<const ditto*>(block.gco_data[i].entity);
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(slot_entity_type(block.gco_data, placed->detail_id), GCO_DETAIL);
    }
    EXPECT_EQ(dittos, 2);
    const int32_t count = block.num_ents;
    free_gco_block(&block);

    const std::string progress = read_file(progress_path);
    const size_t invoking = progress.find("Invoking qel_stepbom converter with the command :");
    const size_t converter = progress.find("step bom test converter: " + std::to_string(count) + " entities\n");
    const size_t returned = progress.find("process returned exit code 0");
    EXPECT_NE(invoking, std::string::npos) << progress;
    EXPECT_NE(converter, std::string::npos) << progress;
    EXPECT_NE(returned, std::string::npos) << progress;
    EXPECT_LT(invoking, converter);
    EXPECT_LT(converter, returned);
    EXPECT_NE(progress.find("(from KW_INST)"), std::string::npos);
    EXPECT_EQ(confirm(), "0," + out + "\n");
}

// Without KW_KEEP_STEP_FILES the temporary file is gone after the run.
TEST_F(StepBomOutput, TemporaryFileIsRemovedAfterTheRun) {
    const BinaryRun run = translate("write_stepbom", with_inst(make_install("inst")));
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const std::vector<std::string> args = received();
    ASSERT_GE(args.size(), 2u) << run.errors;
    EXPECT_EQ(args[1], dir + "/out.gco");
    EXPECT_FALSE(exists(args[1]));
    EXPECT_TRUE(names_ending_in(dir, ".gco").empty());
    EXPECT_NE(read_file(out).find_first_of("0123456789"), std::string::npos) << read_file(out);
}

// Every edition-2 option puts write_bom_ed2 between quiet and
// append_progress_file; an install path with blanks and quotes reaches the
// converter as one argument each, without quote characters added.
TEST_F(StepBomOutput, EditionTwoOptionsAddWriteBomEd2AndPathsStayWhole) {
    const std::string install = make_install("inst dir 'a\" b");
    for (const char* option : {"write_stepbom_tc", "write_stepbom_e2", "write_stepbom_ed2"}) {
        SCOPED_TRACE(option);
        std::remove((out + ".args").c_str());
        const BinaryRun run = translate(option, with_inst(install));
        ASSERT_EQ(run.exit_status, 0) << run.errors;
        EXPECT_EQ(received(), expected_arguments(install, dir + "/out.gco", out, true, progress_path));
        EXPECT_EQ(confirm(), "0," + out + "\n");
    }
}

// A name already taken in the temporary directory (a link planted to another
// file) is neither followed nor overwritten: the GCO file gets a new unique
// name there, which is removed afterwards; the planted link and its target
// stay as they were.
TEST_F(StepBomOutput, TakenTemporaryNameIsNotFollowedOrOverwritten) {
    const std::string victim = dir + "/victim.txt";
    write_file(victim, "keep me\n");
    ASSERT_EQ(symlink(victim.c_str(), (dir + "/out.gco").c_str()), 0);
    const BinaryRun run = translate("write_stepbom", with_inst(make_install("inst")));
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(read_file(victim), "keep me\n");
    struct stat st;
    ASSERT_EQ(lstat((dir + "/out.gco").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    const std::vector<std::string> args = received();
    ASSERT_GE(args.size(), 2u) << run.errors;
    const std::string gco = args[1];
    EXPECT_NE(gco, dir + "/out.gco");
    EXPECT_EQ(gco.rfind(dir + "/out_", 0), 0u) << gco;
    EXPECT_EQ(gco.substr(gco.size() - 4), ".gco");
    EXPECT_FALSE(exists(gco));
    // The converter read a whole file under the new name.
    EXPECT_EQ(read_file(out).find("unreadable"), std::string::npos) << read_file(out);
    EXPECT_EQ(confirm(), "0," + out + "\n");
}

// A KW_INST without the converter: the three errors, no STEP file, no
// temporary file left; the run ends normally and its confirm file names no
// file.
TEST_F(StepBomOutput, MissingConverterGivesTheThreeErrors) {
    const std::string install = dir + "/empty";
    config_test::make_dir(install);
    const BinaryRun run = translate("write_stepbom", with_inst(install));
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const std::string converter = install + "/bin/qel_stepbom.exe";
    const std::string not_found = "ERROR : qel_stepbom executable (" + converter + ") not found \n";
    EXPECT_NE(run.errors.find(not_found), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("The environment variable KW_INST needs setting to the location \n"), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("of the Borvane Installation \n"), std::string::npos) << run.errors;
    const std::string progress = read_file(progress_path);
    EXPECT_NE(progress.find("qel_stepbom executable (" + converter + ") not found"), std::string::npos) << progress;
    EXPECT_NE(progress.find("of the Borvane Installation"), std::string::npos) << progress;
    EXPECT_EQ(progress.find("Invoking qel_stepbom converter"), std::string::npos);
    EXPECT_FALSE(exists(out));
    EXPECT_TRUE(names_ending_in(dir, ".gco").empty());
    EXPECT_EQ(confirm().find(','), std::string::npos) << confirm();
}

// A converter that ends with a non-zero status: the STEP output is not
// confirmed, and the temporary file is removed as after a good run.
TEST_F(StepBomOutput, ConverterFailureIsNotConfirmed) {
    const BinaryRun run =
        translate("write_stepbom", with_inst(make_install("inst"), {{"STEP_BOM_TEST_CONVERTER_EXIT", "4"}}));
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_NE(read_file(progress_path).find("process returned exit code 4"), std::string::npos);
    EXPECT_EQ(confirm().find(','), std::string::npos) << confirm();
    EXPECT_TRUE(names_ending_in(dir, ".gco").empty());
}

// Without KW_INST the converter is looked for in the bin folder of the
// program's own install directory: a program at <prefix>/bin/catia4jt (a
// link of the built program, so that its own path is that one) runs
// <prefix>/bin/qel_stepbom.exe, with the mapping file below <prefix>/data,
// after the two warnings.
TEST_F(StepBomOutput, WithoutKwInstTheProgramsInstallDirectoryIsUsed) {
    const std::string prefix = make_install("prefix");
    const std::string linked = prefix + "/bin/catia4jt";
    if (link(program.c_str(), linked.c_str()) != 0) GTEST_SKIP() << "no hard link of the program possible here";
    // The configuration file the program finds beside itself.
    config_test::make_dir(prefix + "/etc");
    write_file(prefix + "/etc/tess.config", read_file(program_run::build_directory() + "/etc/tess.config"));
    const BinaryRun run = translate("write_stepbom", RunSettings(), linked);
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const std::string progress = read_file(progress_path);
    EXPECT_NE(progress.find("KW_INST is NOT set \n"), std::string::npos) << progress;
    EXPECT_NE(progress.find("Setting qel_stepbom location to : " + prefix + "/bin/qel_stepbom.exe \n"),
              std::string::npos)
        << progress;
    EXPECT_EQ(received(), expected_arguments(prefix, dir + "/out.gco", out, false, progress_path));
    EXPECT_EQ(confirm(), "0," + out + "\n");
}

}  // namespace
