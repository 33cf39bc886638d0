// Run status: the read and write outcome of the current run.
//
// 0 means no problem. Stages set them non-zero (mostly 1); the JT export driver
// sets write_status to -999 (exporter failure) or -998 (no tessellation). The
// per-run driver resets both at the start of each run; the confirm step turns
// them into the run's confirm code.
#ifndef KW_BASE_RUN_STATUS_H
#define KW_BASE_RUN_STATUS_H

#include <cstdint>

extern int32_t read_status;
// Set non-zero by a reader that reported a warning; reset with read_status.
// The entity summary tells the user to look at the progress file.
extern int32_t read_warning_status;
extern int32_t write_status;

// Counted errors and warnings of the run: raised by the stages whose messages
// count as a problem (not every ERROR or WARN line does); reset with the
// read and write status.
extern int32_t error_counter;
extern int32_t warning_counter;

#endif
