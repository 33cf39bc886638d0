// Test-only capture of the message log of one test with the error, warning,
// info and debug levels switched on (the model tests' capture does not touch
// the level switches).
#ifndef KW_TESTS_CATIA4_BREP_BREP_LOG_CAPTURE_H
#define KW_TESTS_CATIA4_BREP_BREP_LOG_CAPTURE_H

#include "base/run_options.h"
#include "catia4/model/model_test_support.h"

namespace brep_test {

// Switches the four levels on for its lifetime.
class AllLevels {
public:
    AllLevels() {
        saved_[0] = run_options.errors;
        saved_[1] = run_options.warnings;
        saved_[2] = run_options.info;
        saved_[3] = run_options.debug;
        run_options.errors = run_options.warnings = run_options.info = run_options.debug = 1;
    }
    ~AllLevels() {
        run_options.errors = saved_[0];
        run_options.warnings = saved_[1];
        run_options.info = saved_[2];
        run_options.debug = saved_[3];
    }
    AllLevels(const AllLevels&) = delete;
    AllLevels& operator=(const AllLevels&) = delete;

private:
    int32_t saved_[4];
};

// Every level captured while it lives; text() gives what was written.
class LogCapture : private AllLevels, public ::LogCapture {};

}  // namespace brep_test

#endif
