// The facetter inputs kept from the fuzzing (tests/data/facet_fuzz_slow), run
// as the facetter's fuzz target runs them: the face built from the input's
// loops, facetted through the solid facetter (or, when the input's flags do
// not ask for it, bit 5, through the face facetter) at the input's chord tolerance
// (KW_MAX_FACE_UV as the caller sets it), the face's solid validated first
// when the input's flags ask (bit 6) and the caller gives the validation,
// which lies in the repair layer above the facetter. What the run cost is
// read from the point inversion's, the crossing repair's and the (u, v)
// refinement's counters.
#ifndef KW_TESTS_SUPPORT_SLOW_FACET_INPUTS_H
#define KW_TESTS_SUPPORT_SLOW_FACET_INPUTS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "facet/facet_boundary_data.h"
#include "gco/gco_block.h"

// The work one input took.
struct SlowFacetWork {
    bool built = false;          // the input made a face
    bool validated = false;      // its solid was validated before the facetting
    uint64_t iterations = 0;     // Newton iterations of the psurface inversions
    uint64_t stalled = 0;        // passes ended for making no progress
    uint64_t crossing_stalls = 0;
    uint64_t crossing_repeats_skipped = 0;   // crossing searches not made again where they had failed
    uint64_t iso_restarts = 0;   // inversions started again from iso curves
    uint64_t off_surface_spans = 0;   // failed spans kept unsplit for lying off the surface
    uint64_t box_pairs = 0;      // segment boxes compared by the boundary crossing searches
};

// The validation of a solid of a block (validate_solid).
using SlowFacetValidation = int (*)(gco_block* block, int32_t solid_id);

// Runs the input's bytes; validate, when given, is called when the input's
// flags ask for it. The run options are left as the facetting set them.
SlowFacetWork run_slow_facet_input(const std::vector<uint8_t>& bytes, SlowFacetValidation validate = nullptr);

// The bytes of a kept input's file (none when it cannot be read).
std::vector<uint8_t> slow_facet_input_bytes(const std::string& path);

// The fixture of the kept inputs' tests: the facetter's grid limit set as the
// fuzz target sets it. The facetter reads the limit once and keeps it, so it
// is read again after the fixture sets it and after it takes it away, and
// the tests that run after these in the same process get no limit.
class SlowFacetInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KW_MAX_FACE_UV", "64", 1);
        forget_max_face_uv_limit();
    }
    void TearDown() override {
        unsetenv("KW_MAX_FACE_UV");
        forget_max_face_uv_limit();
        reset_run_options(run_options);
    }
};

#endif
