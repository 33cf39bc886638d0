// Kernel issues of one export and the names of the classic interface's error
// codes.
//
// Kernel repairs and fixes that fail record a one-line issue; the JT export
// driver prints the list after its export (option report_issues) and so
// empties it (print_ps_issues, body_builder_output.h). Up to 255 lines are
// kept; the count goes on past them.
#ifndef KW_PARASOLID_PS_ISSUES_H
#define KW_PARASOLID_PS_ISSUES_H

// Name of a classic-interface error code, e.g. "KI_invalid_geometry" for 999;
// "PS code <code> - needs mapping to string!" for a code the table lacks. The
// text stays valid until the next call.
const char* ki_error_name(int code);

// Records an issue when report_issues is on and message is not null: the
// message, the code's name and, when not negative, the GCO id and the
// kernel tag.
void record_ps_issue(const char* message, int gco_id, int tag, int code);

// Number of issues recorded since the list was last printed.
int ps_issue_count();

// Logs the message at error level and returns -1.
int log_error_fail(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

#endif
