// Results of the exact-body output (see the header).
#include "postread/xt_brep_results.h"

std::vector<bsolid_result>& xt_bsolid_results() {
    // Made on the first call and kept until the process ends; callers share this one vector, so a
    // reset shows through references already held.
    static std::vector<bsolid_result> results;
    return results;
}

open_solid_results& xt_open_solid_results() {
    static open_solid_results counters{0, 0, 0};
    return counters;
}

void reset_xt_brep_results() {
    xt_bsolid_results().clear();
    xt_open_solid_results() = open_solid_results{0, 0, 0};
}
