// The facetter inputs kept from the fuzzing (tests/data/facet_fuzz_slow) that
// took tens of seconds: folded rational psurfaces whose faces the solid
// facetter facets, making every edge's (u, v) curve again from its edge. Each
// runs as the facetter's fuzz target runs it (face built from the input's
// loops, KW_MAX_FACE_UV 64, the input's chord tolerance) and must end with a
// status and a facet set it can free, within a bounded amount of point
// inversion work: the Newton passes that make no progress end early, and so
// do the C0-line crossing searches, and a crossing search that failed
// between two samples is not made again between the samples later passes put
// between them. (The fuzz target validates the solid first when an input's
// flags ask; the facetter's tests stay below the repair layer and facet the
// face's solid as it is built. The inputs whose work lies in the validated
// solid run in the repair layer's tests, slow_facet_validated_inputs_test.)
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/slow_facet_inputs.h"

namespace {

class SlowFacetInputs : public SlowFacetInputTest {};

// Every kept input of the folded rational psurfaces, each run once, and the
// work it may take:
// - Newton iterations: about one and a fifth times what each takes now. The
//   passes that make no progress end early (the first four inputs, the ones
//   that led to that bound, took from 650 000 to 740 000 iterations without
//   it), and a crossing search that failed between two samples is not made
//   again between the samples the later passes put between them (without
//   that, each such failure was searched for again in every pass, up to ten
//   projections onto the folded surface each time, and the inputs took from
//   89 000 to 293 000 iterations, each more than its bound here).
// - psurface inversions that start again from iso curves: a span of an edge
//   all of whose new samples needed such a restart is not split again in the
//   later passes, nor are the spans cut from it (each of those restarts tells
//   no more of the (u,v) curve than the folded surface's fallback does). Each
//   bound lies below what the input took when such spans were split again in
//   every pass (from 1 122 to 1 545 restarts) and above what it took then
//   (from 308 to 1 363).
// - Since a failed span some of whose samples lie farther off the surface
//   than its samples lie apart is not split either (new samples between
//   them fall where the fold of the surface puts them), each input takes
//   from 15 000 to 42 000 iterations and from 54 to 218 restarts, and the
//   last input no longer searches for a crossing again where one failed.
// Each ends with a status, and its stalled passes, skipped searches and
// spans kept for lying off the surface are counted.
struct SlowFacetCase {
    const char* name;
    bool stalls;                // the first four: Newton passes and crossing searches stall
    uint64_t iteration_bound;
    uint64_t restart_bound;
    bool repeats = true;        // a failed crossing search is asked for again, and skipped
};

TEST_F(SlowFacetInputs, FoldedPsurfaceFacesEndWithBoundedWork) {
    const SlowFacetCase cases[] = {
        {"slow-facet-8.bin", true, 240000, 1400},   {"slow-facet-9.bin", true, 240000, 1400},
        {"slow-facet-10.bin", true, 225000, 1150},  {"slow-facet-11.bin", true, 190000, 1050},
        {"slow-facet-12.bin", false, 240000, 1420}, {"slow-facet-13.bin", false, 250000, 1450},
        {"slow-facet-14.bin", false, 240000, 1400}, {"slow-facet-15.bin", false, 235000, 1320},
        {"slow-facet-16.bin", false, 220000, 1130}, {"slow-facet-17.bin", false, 200000, 970},
        {"slow-facet-18.bin", false, 235000, 1290}, {"slow-facet-19.bin", false, 95000, 700, false},
    };
    for (const SlowFacetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = slow_facet_input_bytes(std::string(KW_TEST_DATA_DIR) + "/facet_fuzz_slow/" + c.name);
        ASSERT_FALSE(bytes.empty());
        const SlowFacetWork work = run_slow_facet_input(bytes);
        ASSERT_TRUE(work.built);
        if (c.stalls) {
            EXPECT_GT(work.stalled, 0u);
            EXPECT_GT(work.crossing_stalls, 0u);
        }
        if (c.repeats) {
            EXPECT_GT(work.crossing_repeats_skipped, 0u);
        }
        EXPECT_GT(work.off_surface_spans, 0u);
        EXPECT_LT(work.iterations, c.iteration_bound);
        EXPECT_GT(work.iso_restarts, 0u);
        EXPECT_LT(work.iso_restarts, c.restart_bound);
    }
}

}  // namespace
