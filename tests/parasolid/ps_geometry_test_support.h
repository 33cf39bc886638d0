// Shared by the tests of the kernel curves, points and surfaces: a fresh
// kernel session per test (PkTest), a progress file of the test's own whose
// text the test can read, the kernel scale of a millimetre model, and the run
// options the routines read put back after the test.
#ifndef KW_TESTS_PARASOLID_PS_GEOMETRY_TEST_SUPPORT_H
#define KW_TESTS_PARASOLID_PS_GEOMETRY_TEST_SUPPORT_H

#include <string>

#include "base/run_options.h"
#include "platform/pk/pk_test_support.h"
#include "support/test_progress_file.h"

// Model millimetres per kernel metre.
constexpr double kPsTestScale = 1000.0;

class PsGeometryTest : public PkTest {
protected:
    void SetUp() override {
        PkTest::SetUp();
        saved_ = run_options;
        run_options.scale = kPsTestScale;
        run_options.units = 1.0;
        run_options.errors = 1;
        ASSERT_TRUE(progress_.open("ps_geometry_"));
    }
    void TearDown() override {
        progress_.close();
        run_options.scale = saved_.scale;
        run_options.units = saved_.units;
        run_options.errors = saved_.errors;
        run_options.debug = saved_.debug;
        run_options.pstrim = saved_.pstrim;
        run_options.fix_degen = saved_.fix_degen;
        PkTest::TearDown();
    }
    // Everything the message log wrote in the test so far.
    std::string log() const { return progress_.written(); }

private:
    RunOptions saved_{};
    TestProgressFile progress_;
};

#endif
