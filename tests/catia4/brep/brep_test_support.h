// Test-only helpers of the face build tests: the message log of one test
// captured in its own progress file with every level switched on.
#ifndef KW_TESTS_CATIA4_BREP_BREP_TEST_SUPPORT_H
#define KW_TESTS_CATIA4_BREP_BREP_TEST_SUPPORT_H

#include <string>

#include "base/run_options.h"
#include "support/test_progress_file.h"

namespace brep_test {

// Errors, warnings, info and debug lines of the test go to its progress file
// while the capture lives.
class LogCapture {
public:
    LogCapture() {
        saved_[0] = run_options.errors;
        saved_[1] = run_options.warnings;
        saved_[2] = run_options.info;
        saved_[3] = run_options.debug;
        run_options.errors = run_options.warnings = run_options.info = run_options.debug = 1;
        progress_.open("brep_");
    }
    ~LogCapture() {
        progress_.close();
        run_options.errors = saved_[0];
        run_options.warnings = saved_[1];
        run_options.info = saved_[2];
        run_options.debug = saved_[3];
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const { return progress_.written(); }

private:
    TestProgressFile progress_;
    int32_t saved_[4];
};

}  // namespace brep_test

#endif
