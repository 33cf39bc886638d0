// Layout of a V4 annotation: the text layout counts, the component counts,
// the option bytes and parameters of sub-record 161, the value and tolerance
// text runs, the text kinds of sub-record 165, the graphic token scan of
// sub-record 166, the text gaps, shift, orientation and chained placement,
// score and separator styles, graphic arc parameters and dual display codes.
//
// Layout counts (get_dim_text_layout), each 0 or 1 unless said otherwise:
//   T  value-position flag: byte 4 of sub-record 163 is 2 (byte 70 for a chamfer)
//   D  dual flag (annot_dual_value_mode)
//   F  frame flag, S second-frame flag (scan_frame_graphics)
//   M, U  kinds present among text kinds 3, 4, 6, 2, 5 and 14, 15, 17, 13, 16
//   C  curvilinear flag: type 2 with sub-type 2
//   H  chain flag, for types 1 and 3 only
// (Written L, D, F, G, K1, K2, V, C in the count accessors' formulas.)
// With P = [M > 0 or U > 0], N = [type not 6], A = [ANSI], the index bases of
// sub-record 161 are Bs = F + P + 2S + 2D + T·N (16-bit items) and
// Bf = S + 4F + 8C + 5D - 2C·A + P + 2M + 2U + 2D(1 - N) + T·N (floats).
//
// Every index is checked against its section (AnnotParams); an index
// outside gives KW_ANNOT_BAD_INDEX.
#ifndef KW_CATIA4_ANNOTATIONS_ANNOTATION_LAYOUT_H
#define KW_CATIA4_ANNOTATIONS_ANNOTATION_LAYOUT_H

#include <cstdint>
#include <string>

struct DimTextLayout {
    int32_t T = 0, D = 0, F = 0, S = 0, M = 0, U = 0, C = 0, H = 0;
};

// ---- Text layout and text parameters ----
// One process-wide entry (keyed by d, the model's generation, the standard
// override and the data-record context) answers the repeated calls for one
// annotation at once.
int get_dim_text_layout(int32_t d, DimTextLayout* layout);
// Text gap, prefix and suffix gap, text shift; the shift code only on the
// path that reads the shift.
int get_dim_text_params(int32_t d, double* text_gap, double* prefix_gap, double* text_shift, int32_t* shift_code);
int get_dim_text_orientation(int32_t d, int32_t* mode, int32_t* reference, double* angle);
int get_dim_text_placement(int32_t d, int32_t* placement, double* position, double* offset, double* angle);

// ---- Token scan, text kinds and option bytes ----
// Frame flag, frame shape (3, 2, 1 by the frame kind; else left), second-frame
// flag and frame symbol byte; one process-wide entry keyed by d (and by the
// model's generation: another or a changed model is scanned afresh) answers
// a repeated call at once, whatever its other arguments.
int scan_frame_graphics(int32_t d, int type, int sub_type, int dual, int32_t* frame_flag, int32_t* frame_shape,
                        int32_t* second_frame, int32_t* symbol);
void reset_frame_scan_cache();
// Twelve flags, 1 absent and 2 present, for kinds 3, 4, 6, 2, 5, 14, 15, 17,
// 13, 16, 10, 11.
int annot_text_kinds(int32_t d, int32_t flags[12]);
int annot_text_fields(int32_t d, int32_t* first, int32_t* second, int32_t* third, int32_t* fourth);
// Component j (negative: the second mode): length (double 1), extension
// length p, threshold, 0, the angle float, the 16-bit value, 1.
int get_extension_line_params(int32_t d, int j, double* length, double* extension, double* threshold,
                              double* zero, double* angle_value, int32_t* short_value, int32_t* one);
int get_frame_params(int32_t d, int32_t* kind, int32_t* end1, int32_t* end2, int32_t* chamfer_mode,
                     double* thickness, int32_t* contour, int32_t* interior);
int annot_length_graphic_flag(int32_t d, int32_t* flag);
int get_dual_value_line(int32_t d, int32_t* present, double* length, int32_t* value, int32_t* mode);

// ---- Value and tolerance text runs ----
struct ValueTextRuns {
    int32_t value_count = 0;              // n
    double precisions[4] = {};            // per value
    int32_t display_modes[4] = {};        // per value: 1 decimal, other fraction
    int32_t run_counts[4] = {};           // runs per value
    double heights[4] = {};               // text height per value
    int32_t run_lengths[36] = {};         // characters per run, values one after another
    double run_widths[36] = {};
    std::string value_text;               // characters of all value runs (no terminator counted)
    int32_t tolerance_count = 0;          // r
    int32_t tolerance_run_counts[4] = {};
    double tolerance_heights[4] = {};
    int32_t tolerance_run_lengths[32] = {};
    double tolerance_run_widths[32] = {};
    std::string tolerance_text;
    int32_t marker = 0;                   // graphism number of sub-record 164
};
int build_value_text_runs(int32_t d, ValueTextRuns* out);

// ---- Counts ----
int annot_text_count(int32_t d, int32_t* count);
int annot_note_text_count(int32_t d, int32_t* count);
int annot_extension_line_count(int32_t d, int32_t* count);
int annot_line_info(int32_t d, int32_t* count);
int annot_symbol_count(int32_t d, int32_t* count);
int annot_frame_count(int32_t d, int32_t* count);
int annot_mask_count(int32_t d, int32_t* count);

// ---- Score and separator styles ----
int read_score_params(int32_t d, int32_t* kind, int32_t* main_code, int32_t* dual_code, double* thickness,
                      int32_t* colour, double* before, double* after, double* offset);
int read_separator_style(int32_t d, int32_t* colour, double* thickness, int32_t* font);

// ---- Graphic arcs and dual display codes ----
int graphic_arc_params(int32_t d, double* thickness, int32_t* colour, double* middle_offset, double* chord_offset,
                       double* min_chord, double* max_chord);
void dual_display_codes(int code1, int code2, int32_t* display1, int32_t* display2);

// ---- Text block size (get_dim_text_block_size, dim_text_box.h) ----
int get_value_text_size(int32_t d, double* width, double* height);

// ---- Extension line style ----
// Colour and thickness of the annotation's extension lines: the status of
// get_extension_line_params for component 1.
int read_extension_line_style(int32_t d, int32_t* colour, double* thickness);

#endif
