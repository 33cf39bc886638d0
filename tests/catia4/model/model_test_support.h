// Shared helpers of the model access tests: run options reset, files from
// the test-only writer saved under the test output directory, and capture of
// the message log.
#ifndef KW_TESTS_CATIA4_MODEL_MODEL_TEST_SUPPORT_H
#define KW_TESTS_CATIA4_MODEL_MODEL_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/catia_reading_options.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/model/codecs.h"
#include "catia4/model/model_file.h"
#include "catia4/model/model_state.h"
#include "support/catia_model_writer.h"
#include "support/test_output_dir.h"

// A unique file name under the test output directory.
inline std::string model_test_path(const std::string& stem) {
    static int counter = 0;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(KW_TEST_OUTPUT_DIR) + "/" + (info ? info->test_suite_name() : "t") + "_" +
                       (info ? info->name() : "t") + "_" + stem + "_" + std::to_string(getpid()) + "_" +
                       std::to_string(++counter) + ".cat";
    for (char& c : name) {
        if (c == '\\') c = '_';
    }
    return name;
}

// Saves the bytes under a unique name and gives the path.
inline std::string save_model_bytes(const std::vector<unsigned char>& bytes, const std::string& stem = "model") {
    std::string path = model_test_path(stem);
    EXPECT_TRUE(save_catia_file(path, bytes));
    return path;
}

// Bound in seconds of the tests made from inputs that once took seconds each
// (walks that did not end until a large bound stopped them): far above what
// those shapes take now, also in the sanitizer build.
constexpr double kHangBudgetSeconds = 5.0;

// Seconds that f takes.
template <typename F>
double seconds_taken(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Captures the progress file (message log) in a temporary file.
class LogCapture {
public:
    LogCapture() : file_(std::tmpfile()) { set_progress_stream(file_); }
    ~LogCapture() {
        set_progress_stream(nullptr);
        if (file_) std::fclose(file_);
    }
    std::string text() {
        std::string out;
        if (!file_) return out;
        std::fflush(file_);
        long end = std::ftell(file_);
        std::rewind(file_);
        out.resize(static_cast<size_t>(end));
        if (end > 0 && std::fread(&out[0], 1, out.size(), file_) != out.size()) out.clear();
        std::fseek(file_, 0, SEEK_END);
        return out;
    }

private:
    std::FILE* file_;
};

// Fixture: run options at their defaults, no model open before or after.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_options(run_options);
        run_options.screenprint = 0;
        store_mvs_flag(0);
        reset_model_state();
    }
    void TearDown() override { reset_model_state(); }

    // Writes the model and opens it (verbose off); the open's result.
    int open_written(const CatiaWriterModel& model, CatiaWriterLayout* layout = nullptr) {
        path_ = save_model_bytes(write_catia_model(model, layout));
        char title[81] = "";
        return open_cat_model(title, path_.c_str(), 0, 0);
    }

    std::string path_;   // the last file written by open_written
};

#endif
