// Temporary progress capture: dropped and appended lines, nesting, emptying,
// the temporary directory and a capture that cannot start.
#include "base/progress_capture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/message_log.h"
#include "base/run_options.h"
#include "support/test_output_dir.h"
#include "support/test_progress_file.h"

namespace {

bool capture_file_exists(const char* path) {
    struct stat st;
    return path != nullptr && stat(path, &st) == 0;
}

// Sets an environment variable for the test and puts the old value back.
class ScopedCaptureEnv {
public:
    ScopedCaptureEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedCaptureEnv() {
        if (had_) setenv(name_.c_str(), old_.c_str(), 1);
        else unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

class ProgressCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_control_options(run_options);
        reset_message_log_state();
        ASSERT_TRUE(progress_.open("progress_capture_"));
    }
    void TearDown() override {
        progress_.close();
        reset_run_control_options(run_options);
    }
    TestProgressFile progress_;
};

TEST_F(ProgressCaptureTest, DiscardDropsTheLinesAndRemovesTheFile) {
    progress_line("before\n");
    FILE* saved = nullptr;
    char* path = nullptr;
    ASSERT_EQ(redirect_progress_to_temp(&saved, &path), 0);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(saved, progress_.stream());
    std::string name = path;
    EXPECT_NE(name.find("/kwtmp"), std::string::npos);
    EXPECT_TRUE(capture_file_exists(path));
    log_error("first\n");
    log_error("second\n");
    progress_line("third\n");
    EXPECT_EQ(discard_temp_progress(saved, &path), 0);
    EXPECT_EQ(path, nullptr);
    EXPECT_FALSE(capture_file_exists(name.c_str()));
    EXPECT_EQ(get_progress_stream(), progress_.stream());
    progress_line("after\n");
    EXPECT_EQ(progress_.written(), "before\nafter\n");
}

TEST_F(ProgressCaptureTest, AppendAddsTheLinesInOrderAfterWhatWasThere) {
    progress_line("before\n");
    FILE* saved = nullptr;
    char* path = nullptr;
    ASSERT_EQ(redirect_progress_to_temp(&saved, &path), 0);
    std::string name = path;
    log_error("first\n");
    log_error("second\n");
    log_error("third\n");
    EXPECT_EQ(progress_.written(), "before\n");   // nothing reached the file yet
    EXPECT_EQ(append_temp_progress(saved, &path), 0);
    EXPECT_EQ(path, nullptr);
    EXPECT_FALSE(capture_file_exists(name.c_str()));
    EXPECT_EQ(get_progress_stream(), progress_.stream());
    EXPECT_EQ(progress_.written(), "before\nfirst\nsecond\nthird\n");
}

TEST_F(ProgressCaptureTest, LinesLongerThanOneReadPieceAreAppendedWhole) {
    FILE* saved = nullptr;
    char* path = nullptr;
    ASSERT_EQ(redirect_progress_to_temp(&saved, &path), 0);
    std::string long_line(700, 'x');
    progress_line("%s\n", long_line.c_str());
    progress_line("tail without end");
    append_temp_progress(saved, &path);
    EXPECT_EQ(progress_.written(), long_line + "\ntail without end");
}

TEST_F(ProgressCaptureTest, NestedCapturesEachDecideForTheirOwnLines) {
    // Inner appended into the outer, outer dropped: nothing reaches the file.
    FILE* outer_saved = nullptr;
    char* outer_path = nullptr;
    ASSERT_EQ(redirect_progress_to_temp(&outer_saved, &outer_path), 0);
    progress_line("outer 1\n");
    FILE* inner_saved = nullptr;
    char* inner_path = nullptr;
    ASSERT_EQ(redirect_progress_to_temp(&inner_saved, &inner_path), 0);
    EXPECT_NE(std::string(inner_path), std::string(outer_path));
    progress_line("inner 1\n");
    append_temp_progress(inner_saved, &inner_path);
    progress_line("outer 2\n");
    discard_temp_progress(outer_saved, &outer_path);
    EXPECT_EQ(progress_.written(), "");

    // Inner dropped, outer appended: only the outer lines arrive, in order.
    ASSERT_EQ(redirect_progress_to_temp(&outer_saved, &outer_path), 0);
    progress_line("outer 1\n");
    ASSERT_EQ(redirect_progress_to_temp(&inner_saved, &inner_path), 0);
    progress_line("inner 1\n");
    discard_temp_progress(inner_saved, &inner_path);
    progress_line("outer 2\n");
    ASSERT_EQ(redirect_progress_to_temp(&inner_saved, &inner_path), 0);
    progress_line("inner 2\n");
    append_temp_progress(inner_saved, &inner_path);
    append_temp_progress(outer_saved, &outer_path);
    EXPECT_EQ(progress_.written(), "outer 1\nouter 2\ninner 2\n");
    EXPECT_EQ(get_progress_stream(), progress_.stream());
}

TEST_F(ProgressCaptureTest, TruncateEmptiesTheFileAndWritingGoesOn) {
    FILE* saved = nullptr;
    char* path = nullptr;
    ASSERT_EQ(redirect_progress_to_temp(&saved, &path), 0);
    progress_line("first try\n");
    FILE* stream = get_progress_stream();
    EXPECT_EQ(truncate_temp_progress(&stream, path), 0);
    EXPECT_EQ(get_progress_stream(), stream);
    progress_line("second try\n");
    append_temp_progress(saved, &path);
    EXPECT_EQ(progress_.written(), "second try\n");
}

TEST_F(ProgressCaptureTest, DirectoryOfOneCharacterIsPassedOver) {
    ScopedCaptureEnv kwc("KWC_TEMP_DIR", "x");
    ScopedCaptureEnv temp("TEMP", KW_TEST_OUTPUT_DIR);
    EXPECT_EQ(progress_capture_directory(), std::string(KW_TEST_OUTPUT_DIR) + "/");
    FILE* saved = nullptr;
    char* path = nullptr;
    ASSERT_EQ(redirect_progress_to_temp(&saved, &path), 0);
    EXPECT_EQ(std::string(path).rfind(std::string(KW_TEST_OUTPUT_DIR) + "/kwtmp", 0), 0u);
    discard_temp_progress(saved, &path);
}

TEST_F(ProgressCaptureTest, DirectoryDefaultsToTmp) {
    ScopedCaptureEnv kwc("KWC_TEMP_DIR", nullptr);
    ScopedCaptureEnv temp("TEMP", nullptr);
    ScopedCaptureEnv tmp("TMP", nullptr);
    ScopedCaptureEnv tmpdir("TMPDIR", nullptr);
    EXPECT_EQ(progress_capture_directory(), "/tmp/");
}

TEST_F(ProgressCaptureTest, CaptureThatCannotStartLeavesTheStreamAlone) {
    ScopedCaptureEnv kwc("KWC_TEMP_DIR", "/nonexistent-kw-capture-dir");
    progress_line("before\n");
    FILE* saved = reinterpret_cast<FILE*>(1);
    char* path = reinterpret_cast<char*>(1);
    EXPECT_EQ(redirect_progress_to_temp(&saved, &path), -1);
    EXPECT_EQ(saved, nullptr);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(get_progress_stream(), progress_.stream());
    progress_line("during\n");
    EXPECT_EQ(discard_temp_progress(saved, &path), 0);
    EXPECT_EQ(append_temp_progress(saved, &path), 0);
    EXPECT_EQ(get_progress_stream(), progress_.stream());
    EXPECT_EQ(progress_.written(), "before\nduring\n");
}

}  // namespace
