// Export-time state of the Parasolid body builder (see body_builder_output.h).
#include "parasolid/body_builder_output.h"

const char* const XT_TIMING_HEADER =
    "gco_id, copy, prepare, tolerant model 1, topology, faces, edges, vertices, tolerant model 2, repair, "
    "simplify, overall\n";

body_builder_output& ps_output_state() {
    static body_builder_output state;
    return state;
}
