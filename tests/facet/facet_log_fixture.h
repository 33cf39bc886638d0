// Test fixture of the facetting stages: the run options a facetting run
// starts from (chord tolerance 0.01, errors and warnings logged), restored
// afterwards, and a progress file of the test's own that the stage's messages
// can be read back from.
#ifndef KW_TESTS_FACET_FACET_LOG_FIXTURE_H
#define KW_TESTS_FACET_FACET_LOG_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "base/run_options.h"
#include "support/test_progress_file.h"

class FacetLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = run_options;
        run_options.soltol = 0.01;
        run_options.errors = 1;
        run_options.warnings = 1;
        ASSERT_TRUE(progress_.open("facet_"));
    }
    void TearDown() override {
        progress_.close();
        run_options = saved_;
    }
    // The options a whole facetting run starts from: information on, unit
    // scale 1, no edge tolerance of its own, diagnostics off.
    static void use_run_defaults() {
        run_options.info = 1;
        run_options.units = 1.0;
        run_options.edgetol = -1.0;
        run_options.soldiags = 0;
    }
    // Everything logged so far.
    std::string log() const { return progress_.written(); }
    // How often word occurs in text.
    static int count_of(const std::string& text, const std::string& word) {
        int n = 0;
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
        return n;
    }

private:
    decltype(run_options) saved_{};
    TestProgressFile progress_;
};

#endif
