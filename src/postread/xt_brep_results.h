// Results of the exact-body (XT B-rep) output of one JT output: one record per
// B-rep solid sent to the solid modeller, in processing order, and the counts
// of the open solids and surfaces that went the same way. The XT writers add
// to them, the export driver empties them at the start of each output, and
// the solid processing summary and the driver's failed-face count read them.
#ifndef KW_POSTREAD_XT_BREP_RESULTS_H
#define KW_POSTREAD_XT_BREP_RESULTS_H

#include <cstdint>
#include <vector>

struct bsolid_result {
    int32_t success;        // non-zero when the solid became a body
    int32_t he_id;          // he_id of the solid
    int32_t gco_id;         // GCO id of the solid
    int32_t good_faces;     // faces that succeeded
    int32_t failed_faces;   // faces that failed
};

struct open_solid_results {
    int32_t processed;      // open solids and surfaces processed
    int32_t good_faces;     // their faces that succeeded
    int32_t failed_faces;   // their faces that failed
};

// The process's B-rep solid records and open-solid counters.
std::vector<bsolid_result>& xt_bsolid_results();
open_solid_results& xt_open_solid_results();

// Empties the records and zeroes the counters (start of an output).
void reset_xt_brep_results();

#endif
