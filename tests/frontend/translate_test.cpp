// Translate step, confirm code and confirm file: the code table, the entries
// for the recorded output path, the confirm number from the arguments, the
// temporary directory, and runs that produced nothing.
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

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool file_present(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}

const char* const temp_variables[] = {"TEMP", "TMPDIR"};

// Each test gets its own temporary directory as TEMP, and clean run state.
class ConfirmTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : temp_variables) {
            const char* value = std::getenv(name);
            if (value) saved_[name] = value;
            unsetenv(name);
        }
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::string(KW_TEST_OUTPUT_DIR) + "/confirm_" + info->name() + "_" +
               std::to_string(getpid());
        mkdir(dir_.c_str(), 0755);
        setenv("TEMP", dir_.c_str(), 1);
        for (int n : {1, 3, 4, 7}) unlink(confirm_file_path(n).c_str());
        reset_run_control_options(run_options);
        reset_message_log_state();
        reset_run_options(run_options);
        run_options.no_empty_parts = 1;  // kept between runs: back to its initial value
        run_options.cad_extension = 0;
        reset_run_status();
    }
    void TearDown() override {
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
        run_options.progress_file[0] = '\0';
    }
    std::string confirm_text(int number) { return read_file(dir_ + "/kw_confirm" + std::to_string(number)); }

    std::map<std::string, std::string> saved_;
    std::string dir_;   // this test's TEMP directory
};

}  // namespace

TEST_F(ConfirmTest, CodeTable) {
    struct Case {
        int write;
        int read;
        const char* recorded;
        int code;
    };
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

TEST_F(ConfirmTest, EntriesForRecordedPath) {
    struct Case {
        const char* recorded;
        int stepbom;
        int plmxml;
        int plmxml_only;
        const char* entries;
    };
    const Case cases[] = {
        {"C:\\out\\part.jt", 0, 0, 0, "0,C:\\out\\part.jt\n"},
        {"C:\\out\\part.jt", 0, 1, 0, "0,C:\\out\\part.plmxml\n0,C:\\out\\part.jt\n"},
        {"/out/part.jt", 0, 1, 1, "0,/out/part.plmxml\n"},
        {"/out/part.jt", 1, 0, 0, "0,/out/part.xml\n"},
        {"/out/part.jt", 2, 1, 0, "0,/out/part.xml\n0,/out/part.jt\n"},
        {"/out/part", 0, 0, 0, "0,/out/part.jt\n"},
        {"/out/part.model.jt", 0, 0, 0, "0,/out/part.model.jt\n"},
        {"/out/part.igs", 0, 0, 0, "0,/out/part.igs.jt\n"},
        {"/out/part.igs", 0, 1, 0, "0,/out/part.plmxml\n0,/out/part.igs.jt\n"},
        {"part.jt", 0, 0, 0, "0,part.jt\n"},
        {"/part.jt", 0, 0, 0, "0,/part.jt\n"},
        {"/out/caf\xc3\xa9 x.jt", 0, 0, 0, "0,/out/caf\xc3\xa9 x.jt\n"},
    };
    int number = 1;
    for (const Case& c : cases) {
        unlink(confirm_file_path(number).c_str());
        run_options.confirm = number;
        run_options.write_stepbom = c.stepbom;
        run_options.write_plmxml = c.plmxml;
        run_options.plmxml_only = c.plmxml_only;
        recorded_output_path = c.recorded;
        confirm_translation(0, nullptr);
        EXPECT_EQ(confirm_text(number), c.entries) << c.recorded;
    }
}

TEST_F(ConfirmTest, EntriesAccumulateAcrossRuns) {
    run_options.confirm = 3;
    recorded_output_path = "/out/a.jt";
    confirm_translation(0, nullptr);
    reset_run_status();
    read_status = 1;
    recorded_output_path = "/out/b.jt";
    confirm_translation(0, nullptr);
    EXPECT_EQ(confirm_text(3), "0,/out/a.jt\n1,/out/b.jt\n");
}

TEST_F(ConfirmTest, RunThatStoppedEarlyIsNotConfirmedAsSuccess) {
    // An earlier run of the process recorded its output...
    run_options.confirm = 3;
    recorded_output_path = "/out/first.jt";
    confirm_translation(0, nullptr);
    // ...the next one stops before the export (no configuration, unreadable
    // input, no progress file): no name of the earlier run, and not code 0.
    reset_run_status();
    confirm_translation(0, nullptr);
    EXPECT_EQ(confirm_text(3), "0,/out/first.jt\n1\n");
}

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
        run_options.confirm = 0;
        recorded_output_path = "/out/p.jt";
        confirm_translation(static_cast<int>(c.args.size()), c.args.data());
        for (int n : {4, 7}) {
            EXPECT_EQ(file_present(confirm_file_path(n)), n == c.number)
                << c.args.back() << " " << n;
        }
    }
    EXPECT_EQ(confirm_text(4), "");   // the last case wrote nothing
}

TEST_F(ConfirmTest, OptionNumberWinsOverArguments) {
    run_options.confirm = 3;
    recorded_output_path = "/out/p.jt";
    const char* args[] = {"prog", "in.model", "confirm", "4"};
    confirm_translation(4, args);
    EXPECT_EQ(confirm_text(3), "0,/out/p.jt\n");
    EXPECT_FALSE(file_present(confirm_file_path(4)));
}

TEST_F(ConfirmTest, NameLengthLimit) {
    run_options.confirm = 1;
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
    recorded_output_path = "/out/";
    testing::internal::CaptureStderr();
    confirm_translation(0, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: Unrecognised file name format for confirm file \n");
    EXPECT_EQ(confirm_text(1), "0\n");
}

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
        gco_char_maps = nullptr;
        testing::internal::CaptureStdout();
        const std::string output = dir_ + "/part" + std::to_string(kind);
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
    std::strcpy(run_options.progress_file, progress.c_str());
    run_options.progress_xml = 1;
    ASSERT_EQ(open_progress_file(), 0);
    run_options.scale = 25.4;
    testing::internal::CaptureStdout();
    translate_model("in.session", (dir_ + "/part").c_str(), nullptr, nullptr, 2, "27.0.001");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(run_options.scale, 25.4);
    EXPECT_EQ(get_xml_section_state(), 6);   // the write leg stays open for the driver
    close_write_leg_section();
    close_progress_file();
    const std::string text = read_file(progress);
    size_t read_leg = text.find("<kw_read_leg Name=\"CATIA V4\" Version=\"27.0.001\"");
    size_t read_end = text.find("</kw_read_leg>");
    size_t write_leg = text.find("<kw_write_leg Name=\"JT\" Version=\"27.0.001\"");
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
    EXPECT_EQ(confirm_text(4), "1\n");
}
