// Run options read by the banner, the footer, the confirm step and the JT
// output naming whose fields have not yet joined RunOptions.
//
// Each is read through one accessor, so that moving the field into RunOptions
// (frontend/options/run_options.h) changes only the accessor's body. Until
// then the values live in pending_run_options, zero (the options' defaults)
// at program start; nothing but tests sets them.
#ifndef KW_FRONTEND_PENDING_RUN_OPTIONS_H
#define KW_FRONTEND_PENDING_RUN_OPTIONS_H

#include <cstdint>

struct PendingRunOptions {
    int32_t viewer;          // processing for a viewer; default 0
    int32_t no_empty_parts;  // write no empty JT part when nothing was read; default 0
    int32_t cad_extension;   // append the input's extension to the output name; default 0
    int32_t write_stepbom;   // STEP BOM: 0 none, 1 edition 1, 2 edition 2; default 0
    int32_t write_plmxml;    // also write a PLM XML assembly file; default 0
    int32_t plmxml_only;     // write the PLM XML assembly file only; default 0
};

extern PendingRunOptions pending_run_options;

inline int32_t run_option_viewer() { return pending_run_options.viewer; }
inline int32_t run_option_no_empty_parts() { return pending_run_options.no_empty_parts; }
inline int32_t run_option_cad_extension() { return pending_run_options.cad_extension; }
inline int32_t run_option_write_stepbom() { return pending_run_options.write_stepbom; }
inline int32_t run_option_write_plmxml() { return pending_run_options.write_plmxml; }
inline int32_t run_option_plmxml_only() { return pending_run_options.plmxml_only; }

#endif
