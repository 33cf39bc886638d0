// Test support of the JT output services: the post-read fixture (options at
// their defaults, a progress file of its own) with a fresh directory per test
// and helpers for files and their modification times.
#ifndef KW_TESTS_JT_JT_OUTPUT_TEST_SUPPORT_H
#define KW_TESTS_JT_JT_OUTPUT_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <utime.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/jtk/jt_file_writer.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/postread_test_support.h"
#include "support/jt_reader.h"
#include "support/test_output_dir.h"

class JtOutputTest : public PostReadTest {
protected:
    void SetUp() override {
        PostReadTest::SetUp();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::string(KW_TEST_OUTPUT_DIR) + "/jt_output_" + info->test_suite_name() + "_" + info->name();
        for (char& c : dir_)
            if (c == '/' && &c > &dir_[std::string(KW_TEST_OUTPUT_DIR).size()]) c = '_';
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        write_status = 0;
        error_counter = 0;
        warning_counter = 0;
        run_options.no_empty_parts = 1;
        run_options.info = 1;    // every level written, so that tests see the messages
        run_options.debug = 1;
    }
    void TearDown() override {
        PostReadTest::TearDown();
        write_status = 0;
        run_options.no_empty_parts = 1;
    }

    // dir_/name
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // Writes text to path (directories made as needed) and returns the path.
    static std::string write_file(const std::string& file, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream out(file, std::ios::binary);
        out << text;
        return file;
    }
    // Sets both times of path to seconds since the epoch.
    static void set_mtime(const std::string& file, time_t seconds) {
        struct utimbuf times = {seconds, seconds};
        utime(file.c_str(), &times);
    }
    static bool exists(const std::string& file) { return std::filesystem::exists(file); }

    std::string dir_;   // this test's own directory, empty at the start
};

// Shape writers' tests: errors, warnings and information logged, the JT
// toolkit layer set up, and a part written as a JT file and read back.
class JtShapeTest : public JtOutputTest {
protected:
    void SetUp() override {
        JtOutputTest::SetUp();
        run_options.info = 1;
        run_options.warnings = 1;
        run_options.errors = 1;
        JtkEntityFactory::init(1, 0, nullptr);
    }
    void TearDown() override {
        JtkEntityFactory::fini();
        JtOutputTest::TearDown();
    }
    // Writes the part as a JT file in this test's directory and reads it back into file.
    void write_and_read(JtkPart* part, jtread::File& file) {
        JtWriteRequest request;
        request.top = part;
        request.outputDir = dir_;
        JtWriteResult result;
        ASSERT_EQ(1, writeJtFiles(request, result));
        ASSERT_EQ("", jtread::readFile(result.files.front(), file));
    }

    TestBlock block_;   // the test's entities
};

#endif
