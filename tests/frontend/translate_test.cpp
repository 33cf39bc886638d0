// Translate step, confirm code and confirm file: the code table, the entries
// for the files a run wrote (only those that are there), the confirm number
// from the arguments, the temporary directory, and runs that produced
// nothing.
#include "frontend/translate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/message_log.h"
#include "base/progress_file.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/character_maps.h"
#include "jt/export_driver.h"
#include "support/test_files.h"
#include "support/test_output_dir.h"

namespace {

// Any failure of stat counts as absent, and a directory would count as present. The tests use it
// to show that a confirm file was not made at all, which an empty text could not tell.
bool file_present(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}

// The variables that confirm_file_path() consults, in its order. The environment belongs to the
// whole process, so both are cleared for a test and put back afterwards.
const char* const temp_variables[] = {"TEMP", "TMPDIR"};

// Each test gets its own temporary directory as TEMP, and clean run state.
class ConfirmTest : public ::testing::Test {
protected:
    // The order matters: the old values are saved before TEMP is replaced, and the confirm files
    // are unlinked only once TEMP points to dir_, because confirm_file_path() looks at the
    // environment on each call.
    void SetUp() override {
        for (const char* name : temp_variables) {
            const char* value = std::getenv(name);
            // A variable that was not set gets no entry, which is how TearDown knows to unset it
            // again. One that was set but empty is kept as an empty string.
            if (value) saved_[name] = value;
            unsetenv(name);
        }
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id keep tests that run side by side apart. The result of mkdir is
        // not looked at, so a directory left by an earlier process with the same id is simply used
        // again.
        dir_ = std::string(KW_TEST_OUTPUT_DIR) + "/confirm_" + info->name() + "_" +
               std::to_string(getpid());
        mkdir(dir_.c_str(), 0755);
        setenv("TEMP", dir_.c_str(), 1);
        // Confirm files are appended to, so a leftover one would put extra lines before the text a
        // test expects.
        for (int n : {1, 3, 4, 7}) unlink(confirm_file_path(n).c_str());
        reset_run_control_options(run_options);
        reset_message_log_state();
        reset_run_options(run_options);
        run_options.no_empty_parts = 1;  // kept between runs: back to its initial value
        run_options.cad_extension = 0;
        reset_run_status();
    }
    void TearDown() override {
        // Closed first, so that a test that ended at a failed ASSERT does not leave its progress
        // file open for the next one.
        close_progress_file();
        for (const char* name : temp_variables) {
            auto it = saved_.find(name);
            if (it != saved_.end())
                setenv(name, it->second.c_str(), 1);
            else
                unsetenv(name);
        }
        reset_run_control_options(run_options);
        reset_message_log_state();
        reset_run_options(run_options);
        run_options.no_empty_parts = 1;  // kept between runs: back to its initial value
        run_options.cad_extension = 0;
        reset_run_status();
        // Empties the path that TranslateKeepsScaleAndOpensLegs copies in, so that no later test
        // sees it.
        run_options.progress_file[0] = '\0';
    }
    // Builds the path from dir_ instead of asking confirm_file_path(), so it also checks that the
    // file landed in TEMP. A file that is not there reads as an empty string.
    std::string confirm_text(int number) { return read_file(dir_ + "/kw_confirm" + std::to_string(number)); }

    std::map<std::string, std::string> saved_;
    std::string dir_;   // this test's TEMP directory
};

}  // namespace

// confirm_code() takes its input from three globals: write_status, read_status and
// recorded_output_path. Each row sets all three, so no reset is needed between rows.
TEST_F(ConfirmTest, CodeTable) {
    struct Case {
        int write;
        int read;
        const char* recorded;
        int code;
    };
    // The write status is judged before the read status: {-5, 0} gives 2, and {1, 1} gives 2 as
    // well, not 1. With no write problem a failed read gives 1, and 0 is left for a run with both
    // statuses 0 and a recorded name.
    const Case cases[] = {
        {-999, 1, "/o/p.jt", 11},
        {-999, 0, "", 11},
        {-998, 1, "/o/p.jt", 12},
        {1, 1, "/o/p.jt", 2},
        {-5, 0, "/o/p.jt", 2},
        {0, 1, "/o/p.jt", 1},
        {0, 0, "/o/p.jt", 0},
        // Nothing recorded for this run: never a success.
        {0, 0, "", 1},
    };
    for (const Case& c : cases) {
        write_status = c.write;
        read_status = c.read;
        recorded_output_path = c.recorded;
        EXPECT_EQ(confirm_code(), c.code) << c.write << " " << c.read << " [" << c.recorded << "]";
    }
}

TEST_F(ConfirmTest, EntriesNameOnlyTheFilesTheRunWroteThatAreThere) {
    struct Case {
        const char* what;
        const char* jt;        // recorded JT file, "" none
        bool jt_there;         // the JT file is on the disk
        const char* side;      // recorded side file, "" none (not asked, refused or failed)
        bool side_there;       // the side file is on the disk
        // With 1 the side file is named instead of the JT file, with 2 it is named before it,
        // although the JT file is on the disk in both rows.
        int stepbom;
        int plmxml;
        int plmxml_only;
        const char* entries;   // $ the test directory
    };
    const Case cases[] = {
        {"JT file", "part.jt", true, "", false, 0, 0, 0, "0,$/part.jt\n"},
        {"PLM XML beside the JT file", "part.jt", true, "part.plmxml", true, 0, 1, 0,
         "0,$/part.plmxml\n0,$/part.jt\n"},
        {"PLM XML refused, an old one on the disk", "part.jt", true, "", true, 0, 1, 0, "0,$/part.jt\n"},
        {"PLM XML removed since", "part.jt", true, "part.plmxml", false, 0, 1, 0, "0,$/part.jt\n"},
        {"PLM XML alone, an old JT file on the disk", "part.jt", true, "part.plmxml", true, 0, 1, 1,
         "0,$/part.plmxml\n"},
        {"STEP BOM", "part.jt", true, "part.xml", true, 1, 0, 0, "0,$/part.xml\n"},
        {"STEP BOM and PLM XML", "part.jt", true, "part.xml", true, 2, 1, 0, "0,$/part.xml\n0,$/part.jt\n"},
        {"other extension", "part.igs.jt", true, "", false, 0, 0, 0, "0,$/part.igs.jt\n"},
        {"UTF-8 name", "caf\xc3\xa9 x.jt", true, "", false, 0, 0, 0, "0,$/caf\xc3\xa9 x.jt\n"},
        // Nothing to show: never a success.
        {"JT file not there", "part.jt", false, "", false, 0, 0, 0, "1\n"},
        {"PLM XML alone not there", "part.jt", false, "part.plmxml", false, 0, 1, 1, "1\n"},
    };
    // One number serves all rows, so its confirm file is deleted before each of them.
    int number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {c.jt, c.side}) {
            // An empty name would make the path that of the test directory itself.
            if (!*name) continue;
            unlink((dir_ + "/" + name).c_str());
        }
        const std::string jt = dir_ + "/" + c.jt;
        const std::string side = *c.side ? dir_ + "/" + c.side : std::string();
        if (c.jt_there) std::ofstream(jt) << "jt";
        // A row with side_there but no side name puts an old part.plmxml on the disk while nothing
        // is recorded for it. It must not be listed: an entry needs both the record and the file.
        if (c.side_there) std::ofstream(*c.side ? side : dir_ + "/part.plmxml") << "side";
        unlink(confirm_file_path(number).c_str());
        reset_run_status();
        run_options.confirm = number;
        run_options.write_stepbom = c.stepbom;
        run_options.write_plmxml = c.plmxml;
        run_options.plmxml_only = c.plmxml_only;
        // Set after reset_run_status(), which forgets the recorded names.
        recorded_output_path = jt;
        recorded_side_output_path = side;
        confirm_translation(0, nullptr);
        std::string expected = c.entries;
        // Two entries hold two $ signs, so the replacement repeats until none is left. This relies
        // on dir_ having no $ of its own.
        for (size_t at = expected.find('$'); at != std::string::npos; at = expected.find('$'))
            expected.replace(at, 1, dir_);
        EXPECT_EQ(confirm_text(number), expected);
        unlink(jt.c_str());
        // Removed by its fixed name because side is empty in the row that plants an old PLM XML
        // file.
        unlink((dir_ + "/part.plmxml").c_str());
        if (!side.empty()) unlink(side.c_str());
    }
}

TEST_F(ConfirmTest, EntriesAccumulateAcrossRuns) {
    const std::string a = dir_ + "/a.jt";
    const std::string b = dir_ + "/b.jt";
    std::ofstream(a) << "jt";
    std::ofstream(b) << "jt";
    run_options.confirm = 3;
    recorded_output_path = a;
    confirm_translation(0, nullptr);
    // Stands for the start of the next run. The confirm number is an option, not run status, so it
    // stays 3 and the second entry goes to the same file.
    reset_run_status();
    // A read problem changes the code but not the naming: b.jt exists, so its line is "1,"
    // followed by the path.
    read_status = 1;
    recorded_output_path = b;
    confirm_translation(0, nullptr);
    EXPECT_EQ(confirm_text(3), "0," + a + "\n1," + b + "\n");
}

TEST_F(ConfirmTest, RunThatStoppedEarlyIsNotConfirmedAsSuccess) {
    // An earlier run of the process recorded its output...
    const std::string first = dir_ + "/first.jt";
    std::ofstream(first) << "jt";
    run_options.confirm = 3;
    recorded_output_path = first;
    confirm_translation(0, nullptr);
    // ...the next one stops before the export (no configuration, unreadable
    // input, no progress file): no name of the earlier run, and not code 0.
    reset_run_status();
    // Nothing is recorded now, so confirm_code() gives 1 and the line holds the code alone.
    confirm_translation(0, nullptr);
    EXPECT_EQ(confirm_text(3), "0," + first + "\n1\n");
}

// The first "confirm" counts, so 7 wins over the later 4. A missing, negative or non-numeric
// value, or a dash before the word, gives no file.
TEST_F(ConfirmTest, NumberFromArguments) {
    struct Case {
        std::vector<const char*> args;
        int number;   // file expected, 0 for none
    };
    const Case cases[] = {
        {{"prog", "in.model", "confirm", "4"}, 4},
        {{"prog", "in.model", "confirm", "7", "confirm", "4"}, 7},
        {{"prog", "in.model", "confirm"}, 0},
        {{"prog", "in.model", "confirm", "-2"}, 0},
        {{"prog", "in.model", "confirm", "quiet"}, 0},
        {{"prog", "in.model", "-confirm", "4"}, 0},
    };
    for (const Case& c : cases) {
        for (int n : {4, 7}) unlink(confirm_file_path(n).c_str());
        // Without a number in the options the arguments are searched. Set for each row, so that no
        // number carries over from the row before.
        run_options.confirm = 0;
        recorded_output_path = "/out/p.jt";
        confirm_translation(static_cast<int>(c.args.size()), c.args.data());
        for (int n : {4, 7}) {
            // For a row with number 0 the comparison is false for both files, so neither may
            // exist.
            EXPECT_EQ(file_present(confirm_file_path(n)), n == c.number)
                << c.args.back() << " " << n;
        }
    }
    EXPECT_EQ(confirm_text(4), "");   // the last case wrote nothing
}

TEST_F(ConfirmTest, OptionNumberWinsOverArguments) {
    run_options.confirm = 3;
    recorded_output_path = dir_ + "/p.jt";
    std::ofstream(recorded_output_path) << "jt";
    const char* args[] = {"prog", "in.model", "confirm", "4"};
    confirm_translation(4, args);
    EXPECT_EQ(confirm_text(3), "0," + dir_ + "/p.jt\n");
    // The 4 in the arguments must be ignored altogether, not served as a second file.
    EXPECT_FALSE(file_present(confirm_file_path(4)));
}

// A name over the limit costs only the name: the message goes to standard error, the code line is
// still written and the result is 0. A null name gives the same bare code line without a message.
TEST_F(ConfirmTest, NameLengthLimit) {
    run_options.confirm = 1;
    // Needed for code 0, since with nothing recorded confirm_code() gives 1. The names passed
    // below are written as given, without a look at the disk.
    recorded_output_path = "/out/p.jt";
    const std::string longest(KW_CONFIRM_NAME_MAX, 'n');
    const std::string too_long(KW_CONFIRM_NAME_MAX + 1, 'n');
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_confirm_file(longest.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_confirm_file(too_long.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "KW Confirm file name too long !\n");
    EXPECT_EQ(write_confirm_file(nullptr), 0);
    EXPECT_EQ(confirm_text(1), "0," + longest + "\n0\n0\n");
}

TEST_F(ConfirmTest, NoNumberNoFile) {
    recorded_output_path = "/out/p.jt";
    run_options.confirm = 0;
    // Having no number is not a failure, so the result is 0, unlike the -1 for a file that cannot
    // be opened.
    EXPECT_EQ(write_confirm_file("x"), 0);
    run_options.confirm = -1;
    EXPECT_EQ(write_confirm_file("x"), 0);
    confirm_translation(0, nullptr);
    EXPECT_FALSE(file_present(confirm_file_path(1)));
}

TEST_F(ConfirmTest, UnopenableFileIsSkipped) {
    setenv("TEMP", (dir_ + "/no/such/directory").c_str(), 1);
    run_options.confirm = 1;
    EXPECT_EQ(write_confirm_file("x"), -1);
    recorded_output_path = "/out/p.jt";
    confirm_translation(0, nullptr);   // no crash, nothing written
}

TEST_F(ConfirmTest, UnusableRecordedName) {
    run_options.confirm = 1;
    // The path ends in a slash and so holds no file name. Both statuses are 0 and a path is
    // recorded, which makes confirm_code() 0, yet the line must say 1 because no file can be
    // named.
    recorded_output_path = "/out/";
    testing::internal::CaptureStderr();
    confirm_translation(0, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: Unrecognised file name format for confirm file \n");
    EXPECT_EQ(confirm_text(1), "1\n");
}

// Only the path is built here, so the directories need not exist. TEMP comes first, then TMPDIR,
// then /tmp.
TEST_F(ConfirmTest, TemporaryDirectoryOrder) {
    unsetenv("TEMP");
    unsetenv("TMPDIR");
    EXPECT_EQ(confirm_file_path(7), "/tmp/kw_confirm7");
    setenv("TMPDIR", "/var/tmpdir", 1);
    EXPECT_EQ(confirm_file_path(7), "/var/tmpdir/kw_confirm7");
    setenv("TEMP", "", 1);   // empty counts as unset
    EXPECT_EQ(confirm_file_path(7), "/var/tmpdir/kw_confirm7");
    setenv("TEMP", "/t", 1);
    EXPECT_EQ(confirm_file_path(12), "/t/kw_confirm12");
}

// ---- Translate step ----------------------------------------------------------

TEST_F(ConfirmTest, FailedReadWritesEmptyPart) {
    for (int kind : {1, 2, -1}) {
        reset_run_status();
        // Cleared so that the check below proves translate_model() puts the built-in maps in place
        // even when the read fails.
        gco_char_maps = nullptr;
        testing::internal::CaptureStdout();
        const std::string output = dir_ + "/part" + std::to_string(kind);
        // The result is -1 although an empty part is written. The output name is passed without
        // its extension, and the export adds ".jt".
        EXPECT_EQ(translate_model("in.model", output.c_str(), nullptr, nullptr, kind, "27.0.001"), -1);
        std::string console = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(std::ifstream(output + ".jt").good()) << kind;   // the empty part
        EXPECT_EQ(read_status, 1) << kind;
        EXPECT_EQ(gco_char_maps, builtin_gco_char_maps());
        EXPECT_NE(console.find("No data read, an empty JT part will be created"), std::string::npos);
        // No entity summary after a failed read.
        EXPECT_EQ(console.find("entities"), std::string::npos);
        EXPECT_EQ(console.find("No entities found"), std::string::npos);
    }
}

TEST_F(ConfirmTest, TranslateKeepsScaleAndOpensLegs) {
    const std::string progress = dir_ + "/progress.log";
    // The name and the XML switch must be in the options before open_progress_file() is called.
    std::strcpy(run_options.progress_file, progress.c_str());
    run_options.progress_xml = 1;
    ASSERT_EQ(open_progress_file(), 0);
    run_options.scale = 25.4;
    testing::internal::CaptureStdout();
    translate_model("in.session", (dir_ + "/part").c_str(), nullptr, nullptr, 2, "27.0.001");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(run_options.scale, 25.4);
    EXPECT_EQ(get_xml_section_state(), 6);   // the write leg stays open for the driver
    // Does the driver's part by closing the section that translate_model() left open, before the
    // file itself is closed and read.
    close_write_leg_section();
    close_progress_file();
    const std::string text = read_file(progress);
    size_t read_leg = text.find("<kw_read_leg Name=\"CATIA V4\" Version=\"27.0.001\"");
    size_t read_end = text.find("</kw_read_leg>");
    size_t write_leg = text.find("<kw_write_leg Name=\"JT\" Version=\"27.0.001\"");
    // These must be ASSERTs: npos is the largest size_t, so a missing write leg would still pass
    // the order check below.
    ASSERT_NE(read_leg, std::string::npos) << text;
    ASSERT_NE(read_end, std::string::npos) << text;
    ASSERT_NE(write_leg, std::string::npos) << text;
    EXPECT_LT(read_leg, read_end);
    EXPECT_LT(read_end, write_leg);
}

TEST_F(ConfirmTest, FailedRunConfirmsReadProblem) {
    run_options.confirm = 4;
    testing::internal::CaptureStdout();
    translate_model("in.model", (dir_ + "/part").c_str(), nullptr, nullptr, -1, "27.0.001");
    testing::internal::GetCapturedStdout();
    const char* args[] = {"prog", "in.model"};
    confirm_translation(2, args);
    // The empty part is on the disk by now, but the failed read leaves only code 1 and no file
    // name. The number comes from the option, as the arguments hold none.
    EXPECT_EQ(confirm_text(4), "1\n");
}
