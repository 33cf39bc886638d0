// Eai_Logger: the line forms of every level, and where flush writes them.
#include "frontend/config/config_logger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "config_test_support.h"
#include "support/console_capture.h"

namespace {

// A logger collects finished lines through addMessage, and flush sends them out and empties the
// list. The tests check the line text first, then which of standard output, standard error and the
// progress file receive a line. The progress stream and run_options are shared by the whole
// program, so both are put back after a test; a stream left set would point to a closed file.
class ConfigLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_control_options(run_options);
        reset_message_log_state();
    }
    void TearDown() override {
        set_progress_stream(nullptr);
        reset_run_control_options(run_options);
        reset_message_log_state();
    }
};

struct MessageCase {
    int32_t level;
    const char* message;
    const char* detail;
    const char* second;
    const char* line;  // expected line; null: no line
};

// A detail follows " : ", but when a second text is given both follow the message after blanks: "m
// d s". A second text without a detail is dropped. An empty detail still counts as one and gives
// "m :  ", while a null message gives no line at all.
TEST_F(ConfigLoggerTest, LinesAreFormattedCharacterForCharacter) {
    const MessageCase cases[] = {
        {0, "Unable to open file", "/x/tess.config", nullptr,
         "ERROR : Unable to open file : /x/tess.config \n"},
        {1, "Duplicate config file key (first value used)", "brepType", nullptr,
         "WARNING : Duplicate config file key (first value used) : brepType \n"},
        {2, "No config file found on command line", nullptr, nullptr,
         "INFO : No config file found on command line \n"},
        {7, "any level above 1", nullptr, nullptr, "INFO : any level above 1 \n"},
        {-1, "negative", nullptr, nullptr, "INFO : negative \n"},
        {0, "m", "d", "s", "ERROR : m d s \n"},
        {1, "m", nullptr, "s", "WARNING : m \n"},
        {0, "m", "", nullptr, "ERROR : m :  \n"},
        {0, nullptr, "d", "s", nullptr},
    };
    for (const MessageCase& c : cases) {
        Eai_Logger log;
        log.addMessage(c.level, c.message, c.detail, c.second);
        std::vector<std::string> expected;
        if (c.line) expected.push_back(c.line);
        EXPECT_EQ(config_test::lines_of(log), expected) << (c.message ? c.message : "null");
    }
}

TEST_F(ConfigLoggerTest, FlushWithoutFilePrintsOnTheConsoleOnly) {
    Eai_Logger log;
    log.addMessage(0, "first", "a", nullptr);
    log.addMessage(2, "100% sure", nullptr, nullptr);  // printed as text, never as a format
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    log.flush(nullptr);
    // Errors go to standard error and information to standard output. The list is empty
    // afterwards, so a second flush would not repeat the lines.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR : first : a \n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "INFO : 100% sure \n");
    EXPECT_EQ(log.messages.count, 0u);
    EXPECT_EQ(log.output, nullptr);
}

// The switches govern the progress file alone. With info at 0 the line "hidden info" still appears
// on the console but not in the file. classify must be back at its old value of 1 after the flush.
TEST_F(ConfigLoggerTest, FlushWritesEachLevelUnderItsSwitch) {
    std::string path = config_test::test_directory() + "/progress.log";
    FILE* progress = std::fopen(path.c_str(), "w");
    ASSERT_NE(progress, nullptr);
    set_progress_stream(progress);
    run_options.classify = 1;  // switched off while the lines are written
    run_options.info = 0;
    run_options.warnings = 1;
    run_options.errors = 1;

    Eai_Logger log;
    log.addMessage(2, "hidden info", nullptr, nullptr);
    log.addMessage(1, "a warning", "w", nullptr);
    log.addMessage(0, "an error", "e", nullptr);
    ConsoleCapture capture;
    log.flush(progress);
    std::string console = capture.text();
    // Errors and warnings on standard error, in order with the rest.
    EXPECT_EQ(console, "INFO : hidden info \nWARNING : a warning : w \nERROR : an error : e \n");
    EXPECT_EQ(log.output, progress);
    EXPECT_EQ(run_options.classify, 1);

    // A later flush without a file still writes to the recorded output.
    run_options.errors = 0;
    log.addMessage(0, "not written", nullptr, nullptr);
    log.addMessage(1, "second warning", nullptr, nullptr);
    ConsoleCapture second;
    log.flush(nullptr);
    second.text();

    // The stream is detached before the file is closed, and the file is closed before it is read,
    // so that buffered text has reached it.
    set_progress_stream(nullptr);
    std::fclose(progress);
    EXPECT_EQ(config_test::read_file(path),
              "WARNING : a warning : w \nERROR : an error : e \nWARNING : second warning \n");
}

TEST_F(ConfigLoggerTest, SetOutputIgnoresNull) {
    Eai_Logger log;
    log.setOutput(stdout);
    log.setOutput(nullptr);
    EXPECT_EQ(log.output, stdout);
}

}  // namespace
