// The rig of the solid fix's stage tests: a test block, the gap tables of a
// solid built in it, and a progress file that catches the debug trace; the
// run options and the solid fix's debug switch are put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "base/run_options.h"
#include "gco/objects/topology.h"
#include "geometry/solid_fix_debug.h"
#include "repair/gap_rows.h"
#include "support/brep_test_solids.h"
#include "support/test_progress_file.h"

class SolidFixRig : public ::testing::Test {
protected:
    // trace_prefix names the progress files of debug_log.
    explicit SolidFixRig(std::string trace_prefix) : trace_prefix_(std::move(trace_prefix)) {}
    void SetUp() override {
        saved_units_ = run_options.units;
        saved_info_ = run_options.info;
        saved_debug_ = run_options.debug;
        run_options.units = 1.0;
        block_ = make_test_block(64);
    }
    void TearDown() override {
        free_gap_tables(&tables_);
        progress_.close();
        free_gco_block(&block_);
        run_options.units = saved_units_;
        run_options.info = saved_info_;
        run_options.debug = saved_debug_;
        fix_solid_debug = 0;
    }
    gco_vertex* vertex(int32_t id) { return static_cast<gco_vertex*>(block_.gco_data[id].entity); }
    void build(int32_t solid) {
        free_gap_tables(&tables_);
        ASSERT_GE(build_gap_tables(&block_, solid, &tables_), -2);
    }
    // Turns the debug trace on into a fresh progress file.
    void debug_log() {
        run_options.info = 1;
        run_options.debug = 1;
        fix_solid_debug = 1;
        ASSERT_TRUE(progress_.open(trace_prefix_));
    }

    std::string trace_prefix_;
    double saved_units_ = 1.0;
    int saved_info_ = 0, saved_debug_ = 0;
    gco_block block_{};
    gap_tables tables_{};
    TestProgressFile progress_;
};
