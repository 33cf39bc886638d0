// The text of a V4 dimension as a row of runs: every value and tolerance
// piece, the texts before, after, above, below and inserted, prefix and
// suffix, the dual value's row and the chamfer's further values, each run
// with its kind, graphism number, width, height and characters, and the
// widths and heights of the main and the dual line.
//
// Run kinds: 1 value piece (401, 501 numerator and denominator of a value
// fraction); 2, 3 upper and lower tolerance piece (402, 502, 403, 503 their
// fraction parts); 7 before, 8 after, 9 above, 10 below, 11 inserted; 15
// prefix, 16 suffix; 101, 117 pieces of the second chamfer value (117 its
// last, the separator); 201, 217 those of the fourth.
//
// The line measures are shared with the text block size
// (dim_text_box.h): value line widths (a chamfer's separator pieces 1.75
// wide), tolerance columns (the wider of upper and lower) and the widths
// of the texts around them.
#ifndef KW_CATIA4_ANNOTATIONS_DIM_TEXT_RUNS_H
#define KW_CATIA4_ANNOTATIONS_DIM_TEXT_RUNS_H

#include <cstdint>
#include <string>
#include <vector>

#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/annotation_text_items.h"

constexpr int KW_DIM_TEXT_MAX_RUNS = 72;        // runs of one dimension text
constexpr int KW_DIM_TEXT_NO_DUAL = 9999;       // first dual run index without a dual value
constexpr int KW_DIM_TEXT_TOO_MANY_RUNS = -8;   // more runs than KW_DIM_TEXT_MAX_RUNS
constexpr double KW_CHAMFER_SEPARATOR_FACTOR = 0.857;
constexpr unsigned char KW_CHAMFER_SEPARATOR_BYTE = 0xA4;

// What the runs are composed from.
struct DimTextSources {
    ValueTextRuns values;     // value and tolerance pieces (build_value_text_runs)
    AnnotTextItems texts;     // the text items (read_annot_text_items)
    double text_gap = 0.0;    // get_dim_text_params
    double prefix_gap = 0.0;
    int32_t dual = 0;         // annot_dual_value_mode
    int32_t type = 0;         // annotation type
};
// Gathers the sources in that order: 0; the value builder's status minus 10,
// the text items' minus 20, the text parameters' minus 30, the dual test's
// minus 40, the type reader's minus 50.
int gather_dim_text_sources(int32_t d, DimTextSources* out);

// Line widths of the value pieces and the tolerance columns.
struct DimTextLineWidths {
    double main_value = 0.0, dual_value = 0.0;     // value line widths
    double main_tolerance = 0.0, dual_tolerance = 0.0;
    double main = 0.0, dual = 0.0;                 // whole lines, separator allowance included
    double separator = 0.0;                        // chamfer separator size, 0 when none
};
// Also sets the separator pieces' widths in src->values to the separator size.
void measure_dim_text_lines(DimTextSources* src, DimTextLineWidths* out);

struct DimTextRuns {
    double main_width = 0.0, dual_width = 0.0, main_height = 0.0, dual_height = 0.0;
    int32_t count = 0;
    int32_t first_dual = KW_DIM_TEXT_NO_DUAL;   // index of the first dual run
    std::vector<int32_t> kinds, graphisms, counts;
    std::vector<double> widths, heights;
    std::string chars;                            // every run's characters, run after run
};

// 0, or KW_DIM_TEXT_TOO_MANY_RUNS (nothing handed out then).
int compose_dim_text_runs_from(DimTextSources src, DimTextRuns* out);
// 0; the gathering statuses; KW_DIM_TEXT_TOO_MANY_RUNS.
int compose_dim_text_runs(int32_t d, DimTextRuns* out);

#endif
