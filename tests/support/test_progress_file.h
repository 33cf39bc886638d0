// Test-only progress file: a file of its own for the running test under the
// test output directory, set as the message log's progress file while it is
// open, and read back whole.
#ifndef KW_TESTS_SUPPORT_TEST_PROGRESS_FILE_H
#define KW_TESTS_SUPPORT_TEST_PROGRESS_FILE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/message_log.h"
#include "support/test_output_dir.h"

// How many times the text stands in all (overlapping places counted).
inline size_t count_occurrences(const std::string& all, const std::string& text) {
    size_t n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
}

class TestProgressFile {
public:
    // Opens <test output>/<prefix><suite>_<test>.log and makes it the progress
    // file. False when it cannot be opened.
    bool open(const std::string& prefix) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::string(KW_TEST_OUTPUT_DIR) + "/" + prefix + name + ".log";
        stream_ = std::fopen(path_.c_str(), "w");
        if (stream_) set_progress_stream(stream_);
        return stream_ != nullptr;
    }
    // Stops the message log writing to it and closes it.
    void close() {
        set_progress_stream(nullptr);
        if (stream_) std::fclose(stream_);
        stream_ = nullptr;
    }
    // Everything written to it so far.
    std::string written() const {
        if (stream_) std::fflush(stream_);
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    FILE* stream() const { return stream_; }

private:
    std::string path_;         // the file
    FILE* stream_ = nullptr;   // open stream, null when closed
};

#endif
