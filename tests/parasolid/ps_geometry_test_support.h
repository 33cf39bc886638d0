// Shared by the tests of the kernel curves, points and surfaces: a fresh
// kernel session per test (PkTest), a progress file of the test's own whose
// text the test can read, the kernel scale of a millimetre model, and the run
// options the routines read put back after the test. Below it the rigs of
// the body builder's routes and of the kernel topology, which add a block of
// GCO entities to build from.
#ifndef KW_TESTS_PARASOLID_PS_GEOMETRY_TEST_SUPPORT_H
#define KW_TESTS_PARASOLID_PS_GEOMETRY_TEST_SUPPORT_H

#include <cstddef>
#include <string>

#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/gco_block.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_face_sheet_calls.h"
#include "platform/pk/pk_test_support.h"
#include "support/brep_test_solids.h"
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

// Shared by the tests of the face routes of the body builder (face sheets,
// face separation, open solids): the run options reset to their defaults
// for a millimetre model with error and info messages on and nothing on
// the screen, the builder's output state and attribute definitions fresh,
// X_T output on, a block of 64 entities to build in and the error count at
// zero; all put back, and the scripted face call dropped, after the test.
class PsRouteTest : public PsGeometryTest {
protected:
    void SetUp() override {
        PsGeometryTest::SetUp();
        saved_ = run_options;
        reset_run_options(run_options);
        run_options.scale = kPsTestScale;
        run_options.units = 1.0;
        run_options.errors = 1;
        run_options.info = 1;
        run_options.screenprint = 0;
        ps_output_state() = body_builder_output{};
        ps_output_state().xt_output = 1;
        ps_attribute_defs() = PsAttributeDefs{};
        block_ = make_test_block(64);
        error_counter = 0;
    }
    void TearDown() override {
        set_ps_crtsfa_call(nullptr);
        free_gco_block(&block_);
        ps_output_state() = body_builder_output{};
        ps_attribute_defs() = PsAttributeDefs{};
        run_options = saved_;
        error_counter = 0;
        PsGeometryTest::TearDown();
    }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
    // How many times the log holds the text.
    size_t times_logged(const std::string& text) const { return count_occurrences(log(), text); }

    gco_block block_{};
    RunOptions saved_{};
};

// A fresh kernel session, default run options with the errors and info
// levels on and nothing on the screen, a block of entities to build from and
// a progress file of the test's own, its name starting with the prefix; the
// run options reset again after the test.
class PsBlockTest : public PkTest {
public:
    explicit PsBlockTest(const char* log_prefix) : log_prefix_(log_prefix) {}
    void SetUp() override {
        PkTest::SetUp();
        reset_run_options(run_options);
        run_options.errors = 1;
        run_options.info = 1;
        run_options.screenprint = 0;
        block_ = make_test_block();
        ASSERT_TRUE(log_.open(log_prefix_));
    }
    void TearDown() override {
        log_.close();
        free_gco_block(&block_);
        reset_run_options(run_options);
        PkTest::TearDown();
    }

    gco_block block_{};
    TestProgressFile log_;

private:
    const char* log_prefix_;
};

#endif
