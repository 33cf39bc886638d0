// The decoration graphics of a V4 annotation, rebuilt from its laid-out
// text: score lines under, over or through a value, bars between stacked
// texts, the separator between the first and the second value, and the arc
// over the value of a curvilinear length. They are numbered 1 to n in this
// order: the separator (when present), the arc (when present), the score
// lines, the bars.
//
// Graphic kinds: 1, 2, 3 score line under, over, through; 4 bar or
// separator; 5 arc; 0 nothing to store (a number beyond what the counts
// describe). Values: start x, y, end x, y, centre x, y (centre 0 for lines).
#ifndef KW_CATIA4_ANNOTATIONS_ANNOTATION_GRAPHICS_H
#define KW_CATIA4_ANNOTATIONS_ANNOTATION_GRAPHICS_H

#include <cstdint>

struct dimension2;

// Graphic i (from 1) of the annotation entity: status 0, or 1994 when a
// reader fails.
void get_annot_graphic(int32_t model, int32_t entity, int32_t i, int32_t* kind, double* thickness, int32_t* colour,
                       int32_t* font, int32_t* plot, double values[6], int32_t* status);

// The score line of mode 1 under, 2 over, 3 through the elements of block
// `block` that the dual selector (0 or 1) and score code take, extended by
// d before and e after and offset by f. 0; count r - 20, text engine r - 30,
// text parameters -39, -2 an element kind the filter does not know, -3 no
// element starts the block.
int annot_score_line(int32_t d, int mode, int block, int dual, int code, double before, double after, double offset,
                     int32_t* plot, double values[6]);
// Bar k (from 1) of the text elements of kinds 501 to 505: thickness and
// colour of that element, the line 0.75 (kind 501) or 0.625 of its height
// above its centre line. 0; count r - 10, engine r - 20, -3 no such bar.
int annot_stack_bar_graphic(int32_t d, int k, double* thickness, int32_t* colour, double values[6]);
// The bar of one element of kinds 501 to 505.
struct MaskTextElement;
void stack_bar_of(const MaskTextElement& element, double values[6]);
// The arc over the chord start x, y, end x, y: the chord moved sideways by
// offset, held between cmin and cmax about its middle, the middle raised by
// rise; values from the end to the start about the centre. 0, or -1 for a
// chord of no length or no centre.
int arc_over_chord(const double chord[4], double rise, double offset, double cmin, double cmax, double values[6]);
// The arc over block 0. 0; parameters r - 10, over line r - 20, -30 no
// centre (including a chord of zero length).
int annot_arc_graphic(int32_t d, double* thickness, int32_t* colour, int32_t* plot, double values[6]);
// The separator between the value blocks from the frame outlines: 0 or 1994.
int annot_separator_line(int32_t d, double values[6]);

// The graphics pass (annotation_reader.h): always 0.
int dr_cat_dim_graphics_v4(int32_t model, int32_t annotation, int32_t geometry, dimension2* dim, int32_t colour);

#endif
