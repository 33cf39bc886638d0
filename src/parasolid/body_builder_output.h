// What the export driver sets and reads of the Parasolid body builder around
// one JT output: the XT-output flag, the builder's two per-output counters,
// the XT B-rep timing file the builder writes its rows to, the kernel's
// signal handlers and the report of the kernel issues met.
//
// The handlers are those of ps_signals.h, the issue list that of ps_issues.h.
#ifndef KW_PARASOLID_BODY_BUILDER_OUTPUT_H
#define KW_PARASOLID_BODY_BUILDER_OUTPUT_H

#include <cstdio>

// First line of the XT B-rep timing file, newline included.
extern const char* const XT_TIMING_HEADER;

struct body_builder_output {
    int xt_output = 0;          // 1 when exact bodies go out as XT (B-rep mode 2)
    int bodies_made = 0;        // bodies made in this output
    int bodies_failed = 0;      // bodies that failed in this output
    FILE* timing_file = nullptr;   // XT B-rep timing file; null when none is open
};

// The process's state; the export driver resets it for each output.
body_builder_output& ps_output_state();

// Installs the kernel's signal handler (ps_signal_handler) for segmentation
// faults, interrupts, illegal instructions and floating-point errors; kernel
// work run through run_kernel_work then fails alone on a signal
// (ps_signals.h).
void set_ps_signal_handlers();

// With report_issues, prints the kernel issues recorded during the output
// (at most 255 lines, the count of all) at the info level, forced on for the
// report. Then, with or without the switch, empties the list and, when any
// issue was recorded, raises the run's error count by one.
void print_ps_issues();

#endif
