// Test rig of the psurface fixes that read constraint sets: a block, the
// tolerance tables of a solid in it and one empty constraint set per face
// row, with the solvers' context over them; the run options and the solid
// fix trace put back after each test.
#ifndef KW_TESTS_REPAIR_FIXUPS_PSURF_SETS_RIG_H
#define KW_TESTS_REPAIR_FIXUPS_PSURF_SETS_RIG_H

#include <gtest/gtest.h>

#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/solid_fix_debug.h"
#include "repair/constraints/constraint_sets.h"
#include "repair/constraints/solver_operations.h"
#include "repair/gap_rows.h"
#include "support/brep_test_solids.h"
#include "support/test_progress_file.h"

class PsurfSetsRig : public ::testing::Test {
protected:
    void SetUp() override {
        saved_units_ = run_options.units;
        saved_debug_ = run_options.debug;
        run_options.units = 1.0;
        block_ = make_test_block(64);
    }
    void TearDown() override {
        progress_.close();
        fix_solid_debug = 0;
        run_options.debug = saved_debug_;
        if (sets_) free_constraint_sets(sets_, tables_.face_count);
        free_gap_tables(&tables_);
        free_gco_block(&block_);
        run_options.units = saved_units_;
    }
    // The solid's tables and empty sets (room for two constraints and two
    // before entries each), and the context over them.
    void build_sets(const TestSolid& s) {
        ASSERT_GE(build_gap_tables(&block_, s.solid, &tables_), -2);
        std::vector<int32_t> surfaces;
        for (int32_t f = 0; f < tables_.face_count; ++f)
            surfaces.push_back(object<gco_face>(block_, tables_.faces[f].face)->surfid);
        sets_ = create_constraint_sets(tables_.face_count, surfaces.data());
        ASSERT_NE(sets_, nullptr);
        for (int32_t f = 0; f < tables_.face_count; ++f) ASSERT_EQ(allocate_constraint_set_arrays(&sets_[f], 2), 0);
        ctx_ = make_solver_context(&block_, &tables_, sets_);
    }
    // The set of the face's row; -1 when the face has none.
    int32_t set_of_face(int32_t face) {
        for (int32_t f = 0; f < tables_.face_count; ++f)
            if (tables_.faces[f].face == face) return f;
        return -1;
    }
    gco_psurface* psurface(int32_t id) { return object<gco_psurface>(block_, id); }
    gco_vertex* vertex(int32_t id) { return object<gco_vertex>(block_, id); }

    double saved_units_ = 1.0;
    int32_t saved_debug_ = 0;
    gco_block block_{};
    gap_tables tables_{};
    surface_constraint_set* sets_ = nullptr;
    solver_context ctx_;
    TestProgressFile progress_;
};

#endif
