// Solid processing summary: after an output whose solids went to the JT file
// as exact bodies, how many B-rep solids were processed, succeeded and failed,
// the face counts of each failed solid, and the face counts of the open solids
// and surfaces that went the same way. Written as XML elements into the
// progress file in XML form, else as a boxed table at INFO level.
#ifndef KW_POSTREAD_SOLID_SUMMARY_H
#define KW_POSTREAD_SOLID_SUMMARY_H

// Reads the exact-body results of the output (postread/xt_brep_results.h); writes
// nothing when no B-rep solid and no open solid was processed.
void print_solid_processing_summary();

#endif
