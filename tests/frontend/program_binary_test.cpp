// The built program itself: run from a working directory that holds no
// configuration, it finds the copy of tess.config that the build puts in
// etc/ beside its bin/, and it prints its errors on standard error and the
// rest on standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer.h"

namespace {

using config_test::exists;
using config_test::read_file;
using config_test::write_file;

using program_run::BinaryRun;
using program_run::build_directory;
using program_run::run_binary;

// Runs the program on a model it can't read and checks each stream separately. The working
// directory is the test's own, so a configuration file can only turn up through the program's
// location.
TEST(ProgramBinary, RunsFromAnyDirectoryWithErrorsOnStandardError) {
    const std::string build = build_directory();
    const std::string program = build + "/bin/catia4jt";
    ASSERT_TRUE(exists(program)) << "the program is built into " << program;
    ASSERT_TRUE(exists(build + "/etc/tess.config")) << "the build copies tess.config beside bin/";

    const std::string dir = config_test::test_directory();
    // A zero-byte file exists but ends before any header, so the run reaches the end-of-file
    // message instead of failing on a missing path.
    write_file(dir + "/empty.model", "");
    BinaryRun run = run_binary(program, {dir + "/empty.model", dir + "/out", "confirm", "9"}, dir);
    // The failed read still exits with 0, so the exit status alone can't tell failure from
    // success; the checks below rely on the text and the confirm file.
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(run.output.find("Using config file (" + build + "/etc/tess.config)"), std::string::npos)
        << run.output << run.errors;
    EXPECT_EQ(run.output.find("No Valid Config File Found"), std::string::npos) << run.output;
    // Equality, not a search: one extra line on standard error, a changed indent or another order
    // of the messages fails the test.
    EXPECT_EQ(run.errors,
              "  Error failed to read\n"
              "  Error opening the required CATIA model file\n   " + dir + "/empty.model\n"
              "  The binary file is not a valid CATIA file\n"
              "  Unexpected end of file found\n");
    for (const char* error_line : {"Error failed to read", "Error opening", "not a valid CATIA file"})
        EXPECT_EQ(run.output.find(error_line), std::string::npos) << run.output;
    // The number after confirm becomes the end of the file's name, and the file appears in the
    // run's working directory.
    EXPECT_EQ(read_file(dir + "/kw_confirm9"), "1\n");
}

// A model of three points, two lines, a plane and a polynomial curve.
CatiaWriterModel mixed_model() {
    CatiaWriterModel model;
    // Gives (0, 0, 0), (1, 2, 0) and (2, 4, 0), three distinct points.
    for (int i = 0; i < 3; ++i) model.entities.push_back(catia_point(i, 2.0 * i, 0));
    model.entities.push_back(catia_line({0, 0, 0}, {1, 0, 0}));
    model.entities.push_back(catia_line({1, 1, 1}, {4, 5, 1}));
    model.entities.push_back(catia_plane({0, 0, 5}, {2, 0, 0}, {0, 3, 0}));
    model.entities.push_back(catia_curve({{{0, 1, 0, 1}, {0, 0, 2, 0}, {1, 0, 0, 0}}}));
    return model;
}

// Searched for as one block, so an additional entity type or a changed count breaks the match.
// Curves come before planes although the model adds its plane first, and a subordinate count of
// zero is left blank, with the padding spaces still there.
const char* const kMixedSummary =
    "  List of gco entities :-\n"
    "  -----------------------\n"
    "  Type         Total    Standalone  Subordinate\n"
    "  -----------  -------  ----------  -----------\n"
    "  Points        3        3       \n"
    "  Lines         2        2       \n"
    "  Curves        1        1       \n"
    "  Planes        1        1       \n"
    "  -----------  -------  ----------  -----------\n";

TEST(ProgramBinary, PrintsTheSummaryOfTheModelItRead) {
    const std::string program = build_directory() + "/bin/catia4jt";
    ASSERT_TRUE(exists(program));
    const std::string dir = config_test::test_directory();
    ASSERT_TRUE(save_catia_file(dir + "/mixed.model", write_catia_model(mixed_model())));

    BinaryRun run = run_binary(program, {dir + "/mixed.model", dir + "/out", "progress_file", dir + "/text.log"}, dir);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(run.output.find(kMixedSummary), std::string::npos) << run.output << run.errors;
    EXPECT_NE(read_file(dir + "/text.log").find(kMixedSummary), std::string::npos) << read_file(dir + "/text.log");

    // The second run has its own log name, so text left by the first run can't satisfy the XML
    // check.
    run = run_binary(program, {dir + "/mixed.model", dir + "/out", "progress_xml", "progress_file", dir + "/xml.log"},
                     dir);
    EXPECT_EQ(run.exit_status, 0);
    // progress_xml changes the progress file only; standard output keeps the plain table.
    EXPECT_NE(run.output.find(kMixedSummary), std::string::npos) << run.output;
    const std::string progress = read_file(dir + "/xml.log");
    // The expected text starts at the read leg's closing tag and stops inside the write leg's
    // opening tag, which pins the list between the two legs while leaving the write leg's
    // attributes open. Zero counts are written as 0 here, unlike in the table.
    EXPECT_NE(progress.find("</kw_read_leg>\n"
                            "<kw_entities Description=\"List of gco entities\">\n"
                            "<kw_list Type=\"Points\" Total=\"3\" Standalone=\"3\" Subordinate=\"0\" />\n"
                            "<kw_list Type=\"Lines\" Total=\"2\" Standalone=\"2\" Subordinate=\"0\" />\n"
                            "<kw_list Type=\"Curves\" Total=\"1\" Standalone=\"1\" Subordinate=\"0\" />\n"
                            "<kw_list Type=\"Planes\" Total=\"1\" Standalone=\"1\" Subordinate=\"0\" />\n"
                            "</kw_entities>\n"
                            "<kw_write_leg"),
              std::string::npos)
        << progress;
}

}  // namespace
