// The dimension text engine: each text element of a dimension annotation
// (types 1 to 6) laid out along its dimension line.
//
// The elements are the runs of compose_dim_text_runs (dim_text_runs.h): a
// row in one block (the value) or two (block 1 the dual value, from the
// first dual index b1 on). The engine finds a reference point Q on the line
// the text stands on (get_reference_line, the main component), the text
// direction d and the stacking normal, stacks the block across the line by
// its gap and the texts above and below, starts the row by the value-pair
// mode and puts each element along it by the widths of the elements before
// it of the kinds its rule names.
//
// Sections: inputs (chain text offsets), the layout of one element in the
// row (dim_text_row_offset, testable on its own), the angle output and the
// line style reset, the engine itself.
//
// Element kinds: 1 value, 2 to 5 tolerances (2, 4 upper; 3, 5 lower), 7
// before, 8 after, 9 above, 10 below, 11 inserted, 15 prefix, 16 suffix,
// 101 and 117 further row elements of block 0, 201 and 217 of block 1,
// 401 to 405 and 501 to 505 the upper and lower parts of two-level values
// and tolerances. Angles radians inside, degrees out; pi 3.141592654;
// tolerance 1e-4.
#ifndef KW_CATIA4_ANNOTATIONS_DIM_TEXT_ENGINE_H
#define KW_CATIA4_ANNOTATIONS_DIM_TEXT_ENGINE_H

#include <cstdint>
#include <vector>

#include "catia4/annotations/annotation_text_info.h"

// Status of a reference line without a direction (coincident ends, an arc
// of zero radius or a chord longer than its diameter).
constexpr int KW_DIM_TEXT_DEGENERATE = -5;

// ---- Inputs ----
// The text of a chained distance or angle: its offset along the line (arc
// length on an arc), across it, and its angle to the line (radians), from
// the text placement parameters (get_dim_text_placement). 0 or its status.
int get_chain_text_offsets(int32_t d, double* along, double* across, double* angle);

// ---- Layout in the row ----
// One element list as the row layout sees it.
struct DimTextRow {
    std::vector<int32_t> kinds;
    std::vector<double> widths, heights;
    int32_t first_dual = 9999;   // b1; 9999 without block 1
    double Ha = 0.0, Hb = 0.0;   // block heights
    double gp = 0.0;             // gap of kinds 15 and 16
};
// Offset O along the text direction and P across it of element m (from 0),
// in block B (0 or 1), with angle mark A; -2 for a kind the block does not
// lay out, else 0.
int dim_text_row_offset(const DimTextRow& row, int m, int B, bool A, double* O, double* P);
// Whether kind c resets the line style (colour 0, thickness by standard).
bool dim_text_resets_style(int32_t c);

// ---- Angle output and style reset ----
// atan2(dx, dy) in degrees, 0 when below 1e-4 in size, in [0, 360).
double dim_text_angle_output(double dx, double dy);
// The colour and thickness a line style reset gives under a standard (2 ANSI).
void dim_text_style_reset(int32_t standard, int32_t* colour, double* thickness);

// ---- The engine ----
// Element k (from 1) of the annotation at data address d: 0 or a negative
// status (element list r - 10, reference line r - 20, text parameters -29,
// standard r - 40, separator style r - 50, angles r - 60, type r - 70, k
// outside the elements -80, value record missing -3, geometry record
// missing -4, chain mode r - 80, unknown kind -2, KW_DIM_TEXT_DEGENERATE).
// *block (when given) is 1 for an element of block 1 other than kinds 101
// and 117, else 0; it is set to 0 first.
int place_dim_text_element(int32_t d, int k, AnnotTextInfo* out, int32_t* block);
int place_dim_text(int32_t d, int k, AnnotTextInfo* out);

#endif
