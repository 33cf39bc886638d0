// Export-time state of the Parasolid body builder (see body_builder_output.h).
#include "parasolid/body_builder_output.h"

#include "base/message_log.h"

const char* const XT_TIMING_HEADER =
    "gco_id, copy, prepare, tolerant model 1, topology, faces, edges, vertices, tolerant model 2, repair, "
    "simplify, overall\n";

body_builder_output& ps_output_state() {
    static body_builder_output state;
    return state;
}

void set_ps_signal_handlers() {
    log_debug("set_ps_signal_handlers: Parasolid body builder not built yet; no kernel handlers installed\n");
}

void print_ps_issues() {
    log_debug("print_ps_issues: Parasolid body builder not built yet; no kernel issues recorded\n");
}
