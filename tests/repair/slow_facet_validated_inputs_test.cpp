// The facetter inputs kept from the fuzzing (tests/data/facet_fuzz_slow)
// whose work lies in the validated solid: run as the facetter's fuzz target
// runs them, the face's solid validated first (its flags ask for it: faces on
// closed surfaces split along the seam, pole edges added), then facetted
// through the solid facetter (KW_MAX_FACE_UV 64, the input's chord
// tolerance). Each must end with a status and a facet set it can free,
// within a bounded amount of point inversion work.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "repair/solid_validation.h"
#include "support/slow_facet_inputs.h"

namespace {

class SlowFacetValidatedInputs : public SlowFacetInputTest {};

// Each kept input, run once, and the Newton iterations it may take (about
// one and a fifth times what it takes now):
// - slow-facet-20: a face on a rational psurface some hundred-thousandths of
//   a unit across whose validated boundary crosses itself where quartering
//   the edges that hold the crossing leaves as many crossings as before.
//   Each quartering made four times the boundary's points, and each pass's
//   crossing search and point projections with them about ten times the
//   work of the pass before, until the edges could be refined no more (14 230
//   iterations, over two minutes in the fuzz build); a refinement that
//   removes no crossing now gives the crossing up at once and the face is
//   reported, as when its edges can be refined no more (3 386).
//   Its crossing searches compare some 1.2 million pairs of segment boxes.
struct ValidatedSlowFacetCase {
    const char* name;
    uint64_t iteration_bound;   // Newton iterations of the psurface inversions
    uint64_t box_pair_bound;    // segment boxes compared by the boundary crossing searches
};

TEST_F(SlowFacetValidatedInputs, ValidatedFacesEndWithBoundedWork) {
    const ValidatedSlowFacetCase cases[] = {
        {"slow-facet-20.bin", 4000, 1500000},
    };
    for (const ValidatedSlowFacetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = slow_facet_input_bytes(std::string(KW_TEST_DATA_DIR) + "/facet_fuzz_slow/" + c.name);
        ASSERT_FALSE(bytes.empty());
        const SlowFacetWork work = run_slow_facet_input(bytes, validate_solid);
        ASSERT_TRUE(work.built);
        EXPECT_TRUE(work.validated);
        EXPECT_LT(work.iterations, c.iteration_bound);
        EXPECT_LT(work.box_pairs, c.box_pair_bound);
    }
}

}  // namespace
