// The built program at the edges of its command line and configuration: a
// bare output name, batch inputs of one base name, output directories that
// are missing, configuration files that cannot be used or hold values that
// cannot be, the temporary working copy of the configuration on every
// ending, information faults the run did not ask for, and the one rule for
// the names of the files a run writes.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/bracket_model.h"
#include "support/catia_model_writer.h"

namespace {

using config_test::exists;
using config_test::read_file;
using config_test::write_file;
using program_run::BinaryRun;
using program_run::run_binary;

// Prefix of the configuration's working copy in the temporary directory.
const char* const kEdgeCopyPrefix = "eai_borvane_tess_file_config_file_";

// The entries of directory whose names begin with prefix.
std::vector<std::string> edge_entries_with_prefix(const std::string& directory, const std::string& prefix) {
    // A directory that can't be opened gives an empty list, the same answer as a directory without
    // a match. A caller that takes empty to mean "no copy left" therefore relies on the directory
    // being there.
    std::vector<std::string> found;
    if (DIR* d = opendir(directory.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            // The comparison covers just the first prefix.size() characters. A name shorter than
            // the prefix compares unequal and is skipped, with no length check needed beforehand.
            if (name.compare(0, prefix.size(), prefix) == 0) found.push_back(name);
        }
        closedir(d);
    }
    return found;
}

// A model of three points and two lines.
CatiaWriterModel edge_wire_model(double offset) {
    CatiaWriterModel model;
    // The offset moves the coordinates, so models made with different offsets differ in content: 0
    // puts the points at x = 0, 1 and 2, while 5 puts them at 5, 6 and 7.
    for (int i = 0; i < 3; ++i) model.entities.push_back(catia_point(i + offset, 0, 0));
    model.entities.push_back(catia_line({0, 0, 0}, {1 + offset, 0, 0}));
    model.entities.push_back(catia_line({0, 1, 0}, {1, 1 + offset, 0}));
    return model;
}

// Adds a writer of configuration files to the base fixture, which supplies the path of the program
// and a directory that serves each run as both working and temporary directory.
class ProgramEdges : public program_run::ProgramRunTest {
protected:
    // Returns the full path, ready to be passed after -config.
    std::string config(const std::string& name, const std::string& text) {
        write_file(dir + "/" + name, text);
        return dir + "/" + name;
    }
};

// Both runs share one directory, so the order of the checks matters: bracket.jt has to be found
// absent after the first run, because the second run makes it.
TEST_F(ProgramEdges, BareOutputNameAfterTheInputNamesTheJtFile) {
    const std::string input = save_model("bracket.model", sample_bracket_model());
    // The run's working directory is dir, which is why a name without a directory is looked for
    // there, and why the confirm entry below reads ./result.jt.
    BinaryRun run = run_binary(program, {input, "result", "confirm", "3"}, dir);
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_NE(run.output.find("JT File       : result.jt"), std::string::npos) << run.output;
    EXPECT_TRUE(exists(dir + "/result.jt"));
    EXPECT_FALSE(exists(dir + "/bracket.jt"));
    // A successful run is confirmed by 0, a comma and the path of its JT file. The refused runs
    // further down leave a plain 1 instead.
    EXPECT_EQ(read_file(dir + "/kw_confirm3"), "0,./result.jt\n");
    // A keyword in that place stays a keyword.
    run = run_binary(program, {input, "verbose"}, dir);
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_TRUE(exists(dir + "/bracket.jt"));
    EXPECT_FALSE(exists(dir + "/verbose.jt"));
}

// The inputs lie in different directories but share the name bracket, so with one output directory
// both would map to out/bracket.jt and out/bracket.log. The third input shows that the batch goes
// on after the one left out.
TEST_F(ProgramEdges, BatchInputsOfOneBaseNameKeepTheFirstOutputs) {
    config_test::make_dir(dir + "/a");
    config_test::make_dir(dir + "/b");
    config_test::make_dir(dir + "/out");
    const std::string first = save_model("a/bracket.model", edge_wire_model(0));
    const std::string second = save_model("b/bracket.model", edge_wire_model(5));
    const std::string other = save_model("b/plate.model", edge_wire_model(2));
    write_file(dir + "/list.txt", first + "\n" + second + "\n" + other + "\n");
    const BinaryRun run = run_binary(program, {"-l", dir + "/list.txt", "-output_dir", dir + "/out"}, dir);
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_NE(run.errors.find("WARNING : " + first + " and " + second + " both give the output " + dir +
                              "/out/bracket.jt and the progress file " + dir + "/out/bracket.log; " + second +
                              " is not translated\n"),
              std::string::npos)
        << run.errors;
    // The progress file tells which input was translated: it must name the first and not mention
    // the second, which rules out a log that was overwritten or appended to.
    const std::string log = read_file(dir + "/out/bracket.log");
    EXPECT_NE(log.find(first), std::string::npos) << log;
    EXPECT_EQ(log.find(second), std::string::npos) << log;
    EXPECT_TRUE(exists(dir + "/out/bracket.jt"));
    EXPECT_TRUE(exists(dir + "/out/plate.jt"));
}

struct MissingDirectoryCase {
    const char* what;
    std::vector<std::string> args;   // after the program; $D the test directory, $M the missing directory
    std::string message;             // on standard error ($D, $M)
    // One line is expected per input: 1 for a single input, 2 for the list of two.
    int confirm_lines;               // lines of kw_confirm4
};

// Replaces the placeholders one after the other, $D in the whole text before $M. With missing as
// /t/missing, "$M/result" becomes "/t/missing/result".
std::string edge_expand(std::string text, const std::string& dir, const std::string& missing) {
    for (const auto& pair : {std::make_pair(std::string("$D"), dir), std::make_pair(std::string("$M"), missing)}) {
        size_t at = 0;
        while ((at = text.find(pair.first, at)) != std::string::npos) {
            text.replace(at, pair.first.size(), pair.second);
            // Stepping over the inserted value keeps the search from looking inside it, so a value
            // that itself held the placeholder could not make the loop endless.
            at += pair.second.size();
        }
    }
    return text;
}

TEST_F(ProgramEdges, MissingOutputDirectoryIsRefusedAndNeverMade) {
    const std::string input = save_model("bracket.model", sample_bracket_model());
    save_model("second.model", edge_wire_model(1));
    write_file(dir + "/list.txt", input + "\n" + dir + "/second.model\n");
    // This directory would lie outside the test's own one, so the process id keeps it apart from
    // that of another test process running at the same time.
    const std::string root_missing = "/kw_edges_missing_" + std::to_string(static_cast<long>(getpid()));
    const std::vector<MissingDirectoryCase> cases = {
        {"output name with a directory", {"$D/bracket.model", "$M/result", "confirm", "4"},
         "Error : Output directory $M does not exist\n", 1},
        {"output name right under the root", {"$D/bracket.model", root_missing + "/result", "confirm", "4"},
         "Error : Output directory " + root_missing + " does not exist\n", 1},
        {"single input with -output_dir", {"$D/bracket.model", "-output_dir", "$M", "confirm", "4"},
         "Error : Output directory $M does not exist\n", 1},
        {"list batch with -output_dir", {"-l", "$D/list.txt", "-output_dir", "$M", "confirm", "4"},
         "Error : Unable to open progress file $M/bracket.log, the directory $M does not exist\n", 2},
    };
    for (const MissingDirectoryCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string missing = dir + "/missing";
        std::vector<std::string> args;
        for (const std::string& a : c.args) args.push_back(edge_expand(a, dir, missing));
        // The cases share dir and the confirm number. Without this removal the entries of an
        // earlier case could be counted with those of the current one.
        std::remove((dir + "/kw_confirm4").c_str());
        const BinaryRun run = run_binary(program, args, dir);
        // A refused output directory still ends with status 0. The failure shows in the message on
        // standard error and in the confirm entries.
        EXPECT_EQ(run.exit_status, 0) << run.errors;
        EXPECT_NE(run.errors.find(edge_expand(c.message, dir, missing)), std::string::npos) << run.errors;
        EXPECT_FALSE(exists(missing));
        const bool root_made = exists(root_missing);
        EXPECT_FALSE(root_made);
        // Should the program make the directory after all, it is removed here, since it lies
        // outside the test directory and would make the check fail for the following cases too.
        if (root_made) std::filesystem::remove_all(root_missing);
        std::string expected;
        // For the list batch this builds "1\n1\n", so the comparison checks both the number of
        // entries and that none reports a success.
        for (int i = 0; i < c.confirm_lines; ++i) expected += "1\n";
        EXPECT_EQ(read_file(dir + "/kw_confirm4"), expected);
    }
}

// The text is written out as it stands, so an empty string gives a file of no bytes.
struct UnusableConfigCase {
    const char* what;
    std::string text;        // the configuration file
    std::string cause;       // the line on standard error naming the cause ($C the file)
};

TEST_F(ProgramEdges, ConfigurationThatCannotBeUsedNamesTheCause) {
    const std::string input = save_model("bracket.model", sample_bracket_model());
    const std::vector<UnusableConfigCase> cases = {
        {"empty", "", "ERROR : Configuration file $C is empty \n"},
        {"an option block first", "Catia4Options {\n}\nEAITranslator {\n}\n",
         "ERROR : Configuration file $C begins with the block Catia4Options on line 1; the EAITranslator block "
         "must come first \n"},
    };
    for (const UnusableConfigCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = config("bad.config", c.text);
        const BinaryRun run = run_binary(program, {input, "out.jt", "-config", path}, dir);
        EXPECT_EQ(run.exit_status, 0) << run.errors;
        std::string cause = c.cause;
        // Only the first $C is replaced, and a cause has to contain one: without it find returns
        // npos and replace throws std::out_of_range.
        cause.replace(cause.find("$C"), 2, path);
        EXPECT_NE(run.errors.find(cause), std::string::npos) << run.errors;
        // The specific cause comes in addition to the general message, so both are looked for in
        // the same output.
        EXPECT_NE(run.errors.find("No Valid Config File Found"), std::string::npos) << run.errors;
    }
}

TEST_F(ProgramEdges, SoundConfigurationWithoutOptionBlocksIsNoError) {
    const std::string input = save_model("bracket.model", sample_bracket_model());
    const std::string path = config("plain.config", "EAITranslator {\n}\n");
    const BinaryRun run = run_binary(program, {input, "out.jt", "-config", path}, dir);
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    // Standard error must be completely empty, which also catches a mere warning about the absent
    // option blocks.
    EXPECT_EQ(run.errors, "") << run.errors;
    EXPECT_TRUE(exists(dir + "/out.jt"));
}

TEST_F(ProgramEdges, ByteOrderMarkBeforeTheFirstBlockIsNoPartOfIt) {
    const std::string input = save_model("bracket.model", sample_bracket_model());
    // The literal is split after \xBF because a hexadecimal escape takes in all hex digits that
    // follow. Joined up, the E and A of EAITranslator would become part of the escape.
    const std::string path = config("bom.config", "\xEF\xBB\xBF" "EAITranslator {\n    structureOption = \"PER_PART\"\n}\n");
    const BinaryRun run = run_binary(program, {input, "out.jt", "-config", path}, dir);
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.errors, "") << run.errors;
    // The block's setting applies: the part goes into a file of its own.
    EXPECT_TRUE(exists(dir + "/out.jt"));
    EXPECT_TRUE(exists(dir + "/out"));
}

TEST_F(ProgramEdges, ValuesThatCannotBeUsedAreWarningsWithFileAndLine) {
    const std::string input = save_model("bracket.model", sample_bracket_model());
    const std::string path =
        config("values.config", "EAITranslator {\n}\nCatia4Options {\n    StructureOutputType = XMLJT\n}\n");
    BinaryRun run = run_binary(program, {input, "out.jt", "-config", path, "confirm", "abc"}, dir);
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_NE(run.errors.find("WARNING : Configuration file " + path +
                              " line 4 : StructureOutputType = \"XMLJT\" is not one of JT, PLMXML, PLMXMLJT, "
                              "STEPBOM, STEPBOM_E2; ignored \n"),
              std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("Warning - confirm value abc is not a whole number of 1 or more - kw_confirm1 used\n"),
              std::string::npos)
        << run.errors;
    EXPECT_TRUE(exists(dir + "/out.jt"));
    // Neither bad value stops the run: the entry is a success, and it lands in kw_confirm1, the
    // file used in place of the one abc would have named.
    EXPECT_EQ(read_file(dir + "/kw_confirm1"), "0,./out.jt\n");
}

TEST_F(ProgramEdges, SigtermLeavesNoWorkingCopyOfTheConfiguration) {
    // An input that is a pipe nobody writes holds the run where it reads the
    // input's header, while the working copy exists.
    const std::string fifo = dir + "/held.model";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // start_binary returns while the program is still running. run_binary would wait for its end,
    // and that would never come while the pipe has no writer.
    const program_run::StartedRun started = program_run::start_binary(program, {fifo, "out.jt"}, dir);
    // This has to stop the test on failure: a pid of -1 passed to kill would send the signal to
    // all processes the user may signal.
    ASSERT_GT(started.pid, 0);
    bool copy_made = false;
    // Polls up to 200 times with pauses of 50 ms, so about 10 seconds at the longest, and stops as
    // soon as the copy appears.
    for (int i = 0; i < 200 && !copy_made; ++i) {
        copy_made = !edge_entries_with_prefix(dir, kEdgeCopyPrefix).empty();
        if (!copy_made) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // An expectation rather than an assertion, so that the child is still ended and waited for
    // when no copy was seen.
    EXPECT_TRUE(copy_made);
    kill(started.pid, SIGTERM);
    int status = 0;
    // Waiting comes before the last look at the directory; otherwise the program might still be
    // busy removing its copy.
    ASSERT_EQ(waitpid(started.pid, &status, 0), started.pid);
    // The program must die of the signal itself, as its parent sees it. Cleaning up and then
    // leaving through an ordinary exit would not pass. WTERMSIG has a meaning only once
    // WIFSIGNALED holds, hence the order.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(edge_entries_with_prefix(dir, kEdgeCopyPrefix).empty());
}

// A model whose one detail holds a point only: its part's B-rep wireframe
// (made by default) has nothing to write.
CatiaWriterModel edge_point_detail_model() {
    CatiaWriterModel model;
    // The detail is added first because the ditto placed in the model refers to it by the number
    // returned here.
    const int detail = catia_add_workspace(model, {catia_point(1, 2, 3)}, "DOT");
    model.entities.push_back(catia_space_ditto(detail, {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0}));
    return model;
}

// Both runs translate the same input to the same output name with info on. They differ in the
// version and B-rep options and in the log file, so a fault seen only in the second log comes from
// those options.
TEST_F(ProgramEdges, InformationFaultsAreLoggedOnlyWhenTheirOutputWasAskedFor) {
    const std::string input = save_model("dot.model", edge_point_detail_model());
    BinaryRun run = run_binary(program, {input, "out.jt", "info", "progress_file", dir + "/plain.log"}, dir);
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    std::string log = read_file(dir + "/plain.log");
    EXPECT_NE(log.find("JT file successfully created"), std::string::npos) << log;
    EXPECT_EQ(log.find("requested; written as JT 8.1"), std::string::npos) << log;
    EXPECT_EQ(log.find("JT B-rep left out"), std::string::npos) << log;

    run = run_binary(program, {input, "out.jt", "info", "jtversion", "95", "jt_brep", "progress_file",
                               dir + "/asked.log"},
                     dir);
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    log = read_file(dir + "/asked.log");
    // The argument 95 is reported as JT 9.5. The first run gave no version, so the same text had
    // to be absent from its log.
    EXPECT_NE(log.find("Fault Code 4 (JT 9.5 requested; written as JT 8.1"), std::string::npos) << log;
    EXPECT_NE(log.find("Fault Code 6 (JT B-rep left out"), std::string::npos) << log;
}

TEST_F(ProgramEdges, EveryFileOfARunIsNamedByOneRuleAndAChangeIsSaid) {
    const std::string input = save_model("bracket.model", sample_bracket_model());
    const std::string path = config("pp.config", "EAITranslator {\n    structureOption = \"PER_PART\"\n}\n");
    // In this name the colon and the asterisk are each replaced by an underscore, while the space
    // and the two-byte UTF-8 letter stay: "x y:ü*" becomes "x y_ü_".
    const BinaryRun run =
        run_binary(program, {input, "x y:\xC3\xBC*", "-config", path, "write_plmxml"}, dir);
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_NE(run.errors.find("WARNING : Output name [x y:\xC3\xBC*] is written as [x y_\xC3\xBC_]\n"),
              std::string::npos)
        << run.errors;
    EXPECT_TRUE(exists(dir + "/x y_\xC3\xBC_.jt"));
    EXPECT_TRUE(exists(dir + "/x y_\xC3\xBC_.plmxml"));
    // Guards against the PLM XML file being written under the unchanged name, which a check for
    // the changed name alone would not notice.
    EXPECT_FALSE(exists(dir + "/x y:\xC3\xBC*.plmxml"));
    // The PLM XML file names the JT files by the same rule.
    const std::string plmxml = read_file(dir + "/x y_\xC3\xBC_.plmxml");
    // Searching for the start of the name up to the colon is enough, since a changed name has an
    // underscore in that place and cannot match.
    EXPECT_EQ(plmxml.find("x y:"), std::string::npos) << plmxml;
}

}  // namespace
