// Measures of a V4 dimension's text: the size of the whole text block (from
// which the dimension line is trimmed and the frame sized), and the box
// around the text as its runs were placed, or around its main or dual line
// only.
//
// Box: text direction x = (cos a, sin a), up y = (-sin a, cos a) for the text
// angle a; c3 the upper corner on the end side, c1 the lower corner on the
// start side, c0 = c3 - W x, c2 = c1 + W x for the box width W; the centre
// ((c0.x + c2.x)/2, (c1.y + c3.y)/2).
#ifndef KW_CATIA4_ANNOTATIONS_DIM_TEXT_BOX_H
#define KW_CATIA4_ANNOTATIONS_DIM_TEXT_BOX_H

#include <cstdint>
#include <vector>

constexpr double KW_FRACTION_STACK_FACTOR = 1.25;

// Width and height of the text block; a text gap of 0 counts as 2 divided by
// the units option. 0; the statuses of gather_dim_text_sources
// (dim_text_runs.h): value builder minus 10, text items minus 20, text
// parameters minus 30, dual test minus 40, type reader minus 50.
int get_dim_text_block_size(int32_t d, double* width, double* height);

// One run as the run placement laid it on the drawing.
struct DimTextPlacedRun {
    int32_t kind = 0;          // run kind, 400 and 500 offsets kept
    int32_t dual = 0;          // 1 for a run of the dual line
    double width = 0.0, height = 0.0;
    double x = 0.0, y = 0.0;   // the run's centre
    double angle = 0.0;        // text angle in degrees (the first run's is used)
};

struct DimTextBox {
    double corners[8] = {};    // c0, c1, c2, c3 (x, y)
    double centre[2] = {};
    double direction[2] = {};  // cos, sin of the text angle
};

// The box of the runs taken by extent mode (1 to 6) and line selection (0
// all runs, 3 main line only, 4 dual line only); p the prefix and suffix gap.
void build_dim_text_box(const std::vector<DimTextPlacedRun>& runs, int extent_mode, int selection, double p,
                        DimTextBox* out);

// The box of the placed text (line selection 1, or 0 with extent mode 5 or
// 6: the simple box). 0; the simple box's status minus 50; the run
// counter's minus 20; a run placement's minus 30; -39 when the text
// parameters fail.
int get_dim_text_box(int32_t d, int extent_mode, int selection, DimTextBox* out);

// ---- Run placement and the simple box (the dimension text engine) ----
// Placement of run `run` (from 1) of compose_dim_text_runs; 0 or negative.
int place_dim_text_run(int32_t d, int run, DimTextPlacedRun* out);
// Box of the whole text: direction (cos, sin) and corners, c1 and c3 the
// other way round from DimTextBox's.
int get_dim_text_box_simple(int32_t d, double direction[2], double corners[8]);

#endif
