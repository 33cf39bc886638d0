// Batch command line: the run lists of every form, the per-input progress
// files, list files (Windows line ends, UTF-8 names, long lines), directory
// batches, the configuration's output directory and the bad command lines.
#include "frontend/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/banner.h"
#include "frontend/run_test_support.h"
#include "support/console_capture.h"

namespace {

using run_test::ArgvView;
using run_test::expand;
using run_test::write_file;
using Lists = std::vector<std::vector<std::string>>;

// Every run list the batch object hands out.
Lists all_lists(CommandLineArgs& batch) {
    Lists lists;
    int count = 0;
    char** list = nullptr;
    while (batch.nextArgv(&count, &list)) {
        std::vector<std::string> run;
        // The strings are copied at once, so the result does not depend on how long the batch
        // keeps the list it handed out.
        for (int i = 0; i < count; ++i) run.emplace_back(list[i]);
        // The list must end with a null pointer behind its last argument, as main's argv does;
        // count leaves that entry out.
        EXPECT_EQ(list[count], nullptr);
        lists.push_back(run);
        // A batch that never reports its end would hang the test; the loop stops at 101 lists, and
        // the caller's comparison then fails instead.
        if (lists.size() > 100) break;
    }
    return lists;
}

// What showUsageIfBad prints.
// The whole console of showUsageIfBad, both streams in the order written.
std::string shown_usage(CommandLineArgs& batch) {
    // The capture has to exist before the call, since the messages and the usage are printed while
    // showUsageIfBad runs.
    ConsoleCapture console;
    batch.showUsageIfBad();
    return console.text();
}

// Takes the expected usage from print_usage itself, so the tests hold no copy of its wording.
// GoogleTest allows one capture of standard output at a time, so this must not be called while
// another CaptureStdout is open.
std::string usage_text(const char* program) {
    testing::internal::CaptureStdout();
    print_usage(program);
    return testing::internal::GetCapturedStdout();
}

class CommandLineTest : public run_test::RunFixture {};

// One row of the table below. Both lists go through expand before use, because the test directory
// is known only at run time.
struct FormCase {
    const char* what;                 // the form
    std::vector<std::string> args;    // the command line ($D the test directory)
    Lists expected;                   // the run lists ($D the test directory)
};

TEST_F(CommandLineTest, FormsExpandIntoRunLists) {
    // Four lines, of which the empty second one gives no run: the list cases below expect three
    // lists. The carriage returns must not end up in the names.
    write_file(path("list.txt"), expand("x.model\r\n\r\n$D/sub/y.session\r\nr\xC3\xA9sum\xC3\xA9.model\r\n", dir));
    // A run list keeps the program name first and the input second. With an output directory the
    // output is that directory plus the input's base name without extension: $D/sub/y.session
    // under $D/O gives $D/O/y. The -output_file pair takes the place where -output_dir stood, so
    // verbose follows it. Only the list forms add a progress_file pair, at the very end; the
    // single input with -output_dir gets none.
    const std::vector<FormCase> cases = {
        {"bare output after the input", {"P", "a.model", "out.jt"}, {{"P", "a.model", "-output_file", "out.jt"}}},
        {"-output_file stays in front of its value",
         {"P", "a.model", "-output_file", "out.jt"},
         {{"P", "a.model", "-output_file", "out.jt"}}},
        {"-o passes unchanged", {"P", "a.model", "-o", "out.jt", "verbose"}, {{"P", "a.model", "-o", "out.jt", "verbose"}}},
        {"bare output with a directory", {"P", "a.model", "$D/o/out"}, {{"P", "a.model", "-output_file", "$D/o/out"}}},
        {"bare UTF-8 output",
         {"P", "a.model", "r\xC3\xA9sum\xC3\xA9.jt"},
         {{"P", "a.model", "-output_file", "r\xC3\xA9sum\xC3\xA9.jt"}}},
        {"keyword after the input stays a keyword", {"P", "a.model", "verbose"}, {{"P", "a.model", "verbose"}}},
        {"bare output word after the input", {"P", "a.model", "result"}, {{"P", "a.model", "-output_file", "result"}}},
        {"keywords of later groups stay keywords",
         {"P", "a.model", "tess_output", "collapse_hierarchy_toPart"},
         {{"P", "a.model", "tess_output", "collapse_hierarchy_toPart"}}},
        {"a keyword known by its beginning stays a keyword", {"P", "a.model", "pdegen2"}, {{"P", "a.model", "pdegen2"}}},
        {"the argument trace switch stays a keyword", {"P", "a.model", "print_args"}, {{"P", "a.model", "print_args"}}},
        {"keyword with value after the input", {"P", "a.model", "confirm", "3"}, {{"P", "a.model", "confirm", "3"}}},
        {"single input with an output directory",
         {"P", "d/a.model", "-output_dir", "O", "verbose"},
         {{"P", "d/a.model", "-output_file", "O/a", "verbose"}}},
        {"list batch: one list per line, progress file beside the output",
         {"P", "-l", "$D/list.txt", "-output_dir", "$D/O", "verbose"},
         {{"P", "x.model", "-output_file", "$D/O/x", "verbose", "progress_file", "$D/O/x.log"},
          {"P", "$D/sub/y.session", "-output_file", "$D/O/y", "verbose", "progress_file", "$D/O/y.log"},
          {"P", "r\xC3\xA9sum\xC3\xA9.model", "-output_file", "$D/O/r\xC3\xA9sum\xC3\xA9", "verbose",
           "progress_file", "$D/O/r\xC3\xA9sum\xC3\xA9.log"}}},
        {"long list form",
         {"P", "-input_file_list", "$D/list.txt", "-output_dir", "$D/O"},
         {{"P", "x.model", "-output_file", "$D/O/x", "progress_file", "$D/O/x.log"},
          {"P", "$D/sub/y.session", "-output_file", "$D/O/y", "progress_file", "$D/O/y.log"},
          {"P", "r\xC3\xA9sum\xC3\xA9.model", "-output_file", "$D/O/r\xC3\xA9sum\xC3\xA9", "progress_file",
           "$D/O/r\xC3\xA9sum\xC3\xA9.log"}}},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = expand(c.args, dir);
        ArgvView view(args);
        CommandLineArgs batch(view.argc(), view.argv(), KW_CAD_KIND_CATIA4);
        // Zero means the command line is good. It is asked before the lists are taken and again
        // afterwards, so neither the question nor running out of lists may turn a good batch into
        // a bad one.
        EXPECT_EQ(batch.showUsageIfBad(), 0);
        Lists expected;
        for (const auto& list : c.expected) expected.push_back(expand(list, dir));
        EXPECT_EQ(all_lists(batch), expected);
        EXPECT_EQ(batch.showUsageIfBad(), 0);
    }
}

// Two inputs of one base name would share the output and the progress file:
// the first keeps them, the second is passed over with a warning naming both.
TEST_F(CommandLineTest, BatchInputsOfOneBaseNameKeepTheFirstOutputs) {
    // The extension does not count for the clash: bracket.model and bracket.session both lead to
    // $D/O/bracket. Four inputs therefore leave two runs, those of lines one and three.
    write_file(path("list.txt"), "a/bracket.model\nb/bracket.session\nc/other.model\nd/bracket.model\n");
    std::vector<std::string> args = expand({"P", "-l", "$D/list.txt", "-output_dir", "$D/O"}, dir);
    ArgvView view(args);
    CommandLineArgs batch(view.argc(), view.argv(), KW_CAD_KIND_CATIA4);
    Lists lists;
    std::string console;
    {
        // The capture starts after construction and covers only the handing out of the lists, so
        // the warnings have to be printed by nextArgv.
        ConsoleCapture capture;
        lists = all_lists(batch);
        console = capture.text();
    }
    const Lists expected = {
        expand({"P", "a/bracket.model", "-output_file", "$D/O/bracket", "progress_file", "$D/O/bracket.log"}, dir),
        expand({"P", "c/other.model", "-output_file", "$D/O/other", "progress_file", "$D/O/other.log"}, dir)};
    EXPECT_EQ(lists, expected);
    // Both later inputs are reported against a/bracket.model, the one that kept the outputs;
    // d/bracket.model is not paired with the already skipped b/bracket.session. The warning names
    // the output with .jt, while the run list carries it without an extension.
    for (const char* second : {"b/bracket.session", "d/bracket.model"}) {
        EXPECT_NE(console.find(expand(std::string("WARNING : a/bracket.model and ") + second +
                                          " both give the output $D/O/bracket.jt and the progress file "
                                          "$D/O/bracket.log; " + second + " is not translated\n",
                                      dir)),
                  std::string::npos)
            << console;
    }
    // Passing over a clashing input is a warning only; the command line still counts as good.
    EXPECT_EQ(batch.showUsageIfBad(), 0);
}

// The directory part of argv[0] is cut off, and the kind name follows from the constant given to
// the constructor.
TEST_F(CommandLineTest, ProgramNameIsTheLastPathComponent) {
    ArgvView view({"/usr/local/bin/catia4jt", "a.model"});
    CommandLineArgs batch(view.argc(), view.argv(), KW_CAD_KIND_CATIA4);
    ASSERT_NE(batch.program_name, nullptr);
    EXPECT_STREQ(batch.program_name, "catia4jt");
    EXPECT_STREQ(batch.cadKindName(), "CATIA4");
}

TEST_F(CommandLineTest, ListFileKeepsUtf8AndDropsControlCharacters) {
    // Byte-order mark, Windows line ends, a tab, empty lines, no final line end.
    const std::string long_name = std::string(1500, 'n') + ".model";
    // The literal is split after the byte-order mark because a hex escape takes in all hex digits
    // that follow: c, a and f would otherwise become part of \xBF.
    write_file(path("list.txt"), "\xEF\xBB\xBF" "caf\xC3\xA9.model\r\n\r\n\t\r\n a\tb.model\r\n" + long_name);
    ArgvView view({"P", "-l", path("list.txt"), "-output_dir", "O"});
    CommandLineArgs batch(view.argc(), view.argv(), KW_CAD_KIND_CATIA4);
    // The list file is already read by the constructor. Five lines give three inputs: the empty
    // line goes, and so does the one holding a tab, as nothing is left once the tab is dropped.
    // The count is asserted because the lines below index up to 2.
    ASSERT_EQ(batch.inputs.count, 3u);
    EXPECT_STREQ(batch.inputs.get(0), "caf\xC3\xA9.model");
    // The tab inside the name vanishes without a gap, but the leading blank is no control
    // character and stays.
    EXPECT_STREQ(batch.inputs.get(1), " ab.model");
    // The name is 1506 bytes long and must come back whole, neither cut nor split into two inputs.
    EXPECT_EQ(std::string(batch.inputs.get(2)), long_name);
    Lists lists = all_lists(batch);
    ASSERT_EQ(lists.size(), 3u);
    // In a batch list without further options, index 1 is the input, 3 the output and 5 the
    // progress file.
    EXPECT_EQ(lists[0][3], "O/caf\xC3\xA9");
    EXPECT_EQ(lists[2][1], long_name);
}

TEST_F(CommandLineTest, ListWithBackslashPathsNamesOutputsAfterTheLastSeparator) {
    // Slash and backslash both separate, even mixed in one path: sub/dir\x.exp gives x. Only the
    // last extension is removed, so part.one.model gives part.one.
    write_file(path("list.txt"), "C:\\models\\part.one.model\nsub/dir\\x.exp\n");
    ArgvView view({"P", "-l", path("list.txt"), "-output_dir", "O"});
    CommandLineArgs batch(view.argc(), view.argv(), KW_CAD_KIND_CATIA4);
    Lists lists = all_lists(batch);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0][3], "O/part.one");
    EXPECT_EQ(lists[0][5], "O/part.one.log");
    EXPECT_EQ(lists[1][3], "O/x");
}

TEST_F(CommandLineTest, DirectoryBatchKeepsCatiaNamesAnywhereInTheName) {
    config_test::make_dir(path("in"));
    // Seven of these nine names are taken. Z.MODEL shows that upper case matches too, and
    // a.model.bak that the extension need not be last. notes.txt is left out, and so is the bare
    // name model, which has no dot.
    for (const char* name : {"x.model", "y.session", "notes.txt", "a.model.bak", "Z.MODEL", "w.CATdata", "v.vda",
                             "e.exp", "model"})
        write_file(path("in/") + name, "data");
    ArgvView view({"P", "-input_dir", path("in"), "-output_dir", path("O")});
    CommandLineArgs batch(view.argc(), view.argv(), KW_CAD_KIND_CATIA4);
    EXPECT_EQ(batch.showUsageIfBad(), 0);
    Lists lists = all_lists(batch);
    std::vector<std::string> inputs;
    for (const auto& list : lists) {
        // Asserted first, since the checks below read up to index 5.
        ASSERT_EQ(list.size(), 6u);
        inputs.push_back(list[1]);
        EXPECT_EQ(list[2], "-output_file");
        EXPECT_EQ(list[4], "progress_file");
        EXPECT_EQ(list[5], list[3] + ".log");
    }
    // A directory is read in no fixed order, so the inputs are sorted before comparing. The
    // expected names are written in byte order, where the capital Z comes before the small
    // letters.
    std::sort(inputs.begin(), inputs.end());
    std::vector<std::string> expected;
    for (const char* name : {"Z.MODEL", "a.model.bak", "e.exp", "v.vda", "w.CATdata", "x.model", "y.session"})
        expected.push_back(path("in/") + name);
    EXPECT_EQ(inputs, expected);
    // a.model.bak takes the name before its last dot.
    for (const auto& list : lists) {
        if (list[1] == path("in/a.model.bak")) {
            EXPECT_EQ(list[3], path("O/a.model"));
        }
    }
}

TEST_F(CommandLineTest, MissingDirectoryGivesNoRun) {
    ArgvView view({"P", "-input_dir", path("none"), "-output_dir", "O"});
    // The directory is read during construction, so standard error is captured around the
    // constructor alone.
    testing::internal::CaptureStderr();
    CommandLineArgs batch(view.argc(), view.argv(), KW_CAD_KIND_CATIA4);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("ERROR : Unable to open Directory [" + path("none") + "]"), std::string::npos) << out;
    EXPECT_TRUE(all_lists(batch).empty());
}

// Without -output_dir on the command line, the output directory comes from the configuration file.
// The -config pair is passed on to the run, and the -output_file pair follows it.
TEST_F(CommandLineTest, ConfigurationSuppliesTheOutputDirectory) {
    config_test::make_dir(path("in"));
    write_file(path("in/x.model"), "data");
    std::string config = write_config("batch.config", path("O"));
    ArgvView view({"P", "-input_dir", path("in"), "-config", config});
    CommandLineArgs batch(view.argc(), view.argv(), KW_CAD_KIND_CATIA4);
    EXPECT_EQ(batch.showUsageIfBad(), 0);
    Lists expected = {{"P", path("in/x.model"), "-config", config, "-output_file", path("O/x"), "progress_file",
                       path("O/x.log")}};
    EXPECT_EQ(all_lists(batch), expected);
}

// One bad command line with the messages it must show; an empty list means that the usage appears
// alone.
struct BadCase {
    const char* what;
    std::vector<std::string> args;        // $D the test directory
    std::vector<std::string> messages;    // lines shown before the usage, in order
};

TEST_F(CommandLineTest, BadCommandLinesShowTheirMessagesAndTheUsage) {
    write_config("empty_dir.config", "\"\"");
    // Shared by the four cases where a batch input option ends up with no output directory. The
    // comparison is exact, including the blank between the two line ends.
    const std::string require =
        "ERROR : Require -output_dir or OutputDirectory in config file, if either -input_dir or "
        "-input_file_list (-l) are specified\n \n";
    // Messages add up: -input_dir without a value reports the missing value and then the missing
    // output directory. Order matters as well: -input_dir after -output_dir is bad, although both
    // have values.
    const std::vector<BadCase> cases = {
        {"program only", {"P"}, {}},
        {"input directory without value", {"P", "-input_dir"}, {"ERROR : Missing option value : -input_dir \n", require}},
        {"list without value", {"P", "-l"}, {"ERROR : Missing option value : -l \n", require}},
        {"output directory without value", {"P", "a.model", "-output_dir"}, {"ERROR : Missing option value : -output_dir \n"}},
        {"input directory after output directory", {"P", "-output_dir", "O", "-input_dir", "$D"}, {}},
        {"list after -output_file", {"P", "-output_file", "x", "-l", "$D/list.txt"}, {}},
        {"-output_file with an output directory", {"P", "a.model", "-output_file", "x.jt", "-output_dir", "O"}, {}},
        {"missing list file", {"P", "-l", "$D/missing.txt", "-output_dir", "O"}, {"ERROR : Unable open file : $D/missing.txt \n"}},
        {"input list without any output directory", {"P", "-input_dir", "$D"}, {require}},
        {"empty OutputDirectory in the configuration",
         {"P", "-input_dir", "$D", "-z", "$D/empty_dir.config"},
         {"ERROR : Empty OutputDirectory value in config file : $D/empty_dir.config \n", require}},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = expand(c.args, dir);
        ArgvView view(args);
        // Whatever construction prints is caught and dropped, so a message shown only there would
        // fail the comparison below; it has to come from showUsageIfBad.
        ConsoleCapture construction;
        CommandLineArgs batch(view.argc(), view.argv(), KW_CAD_KIND_CATIA4);
        construction.text();
        std::string expected;
        for (const std::string& m : c.messages) expected += expand(m, dir);
        expected += usage_text("P");
        EXPECT_EQ(shown_usage(batch), expected);
        // A bad command line hands out no run, even where it names an input, as in a.model
        // followed by -output_dir without a value.
        EXPECT_TRUE(all_lists(batch).empty());
        // Shown once: the messages are gone, the usage comes again.
        EXPECT_EQ(shown_usage(batch), usage_text("P"));
    }
}

TEST_F(CommandLineTest, MessagesGoToStandardErrorAndTheUsageToStandardOutput) {
    ArgvView view({"P", "-input_dir"});
    ConsoleCapture construction;
    CommandLineArgs batch(view.argc(), view.argv(), KW_CAD_KIND_CATIA4);
    construction.text();
    // The two streams are captured separately here, because shown_usage returns them merged and
    // could not tell which one a line went to.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    batch.showUsageIfBad();
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(err,
              "ERROR : Missing option value : -input_dir \n"
              "ERROR : Require -output_dir or OutputDirectory in config file, if either -input_dir or "
              "-input_file_list (-l) are specified\n \n");
    // usage_text opens its own capture of standard output, so it may be called only after the one
    // above has been collected.
    EXPECT_EQ(out, usage_text("P"));
}

TEST_F(CommandLineTest, NoArgumentsAtAllIsBadWithTheDefaultProgramName) {
    // With a count of zero and a null argv there is no argv[0] to read; the usage must equal what
    // print_usage writes for a null program name.
    CommandLineArgs batch(0, nullptr, KW_CAD_KIND_CATIA4);
    EXPECT_EQ(shown_usage(batch), usage_text(nullptr));
}

TEST_F(CommandLineTest, InputWithoutBaseNameEndsTheBatch) {
    // The second line has nothing before its last dot, so no output name can be formed. The batch
    // stops there: last.model gets no run, although its own name is fine.
    write_file(path("list.txt"), "first.model\n.model\nlast.model\n");
    ArgvView view({"P", "-l", path("list.txt"), "-output_dir", "O"});
    CommandLineArgs batch(view.argc(), view.argv(), KW_CAD_KIND_CATIA4);
    Lists lists = all_lists(batch);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0][1], "first.model");
    // The failure arises while the lists are handed out, so the message can be expected only after
    // all_lists has run. The run of first.model, handed out before it, stands.
    EXPECT_EQ(shown_usage(batch), "ERROR : Failed To generate output filename \n" + usage_text("P"));
}

}  // namespace
