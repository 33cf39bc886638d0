// Dimension, extension and leader lines of a V4 annotation into its
// dimension2: each component read from the annotation becomes a graphic
// (kind 0 dimension, 1 extension, 2 leader); under ANSI a straight dimension
// line that crosses the text mask exactly twice is stored as the two pieces
// outside it, and an arc is cut at the mask's corners; the terminator
// symbols on each stored piece are attached to it; dim_angle and proj_angle
// get the directions of the dimension line and of the first extension line
// (degrees).
//
// The CATIA-style routines (cygadk, get_ext_line_component, cygami, cygamg)
// report status 0 or 1994; the readers beneath them 0 or a negative status.
// Messages only at debug level 4 (errors, warnings) and 10 (debug lines).
#ifndef KW_CATIA4_ANNOTATIONS_ANNOTATION_LINES_H
#define KW_CATIA4_ANNOTATIONS_ANNOTATION_LINES_H

#include <cstdint>

#include "catia4/annotations/dim_line_build.h"

struct dimension2;

// Polar angle of (dx, dy) in [0, 2 pi): 0 below 1e-5 in length.
double annot_polar_angle(double dx, double dy);

// The pieces of a straight component p (start, end) outside the mask
// edges (each start x, y, end x, y): with exactly two crossings (edge
// parameter in [0, 1]) the piece from the start to the nearer crossing
// (when that lies after the start) and from the end to the other (when that
// lies before the end), *cut set; otherwise the whole component. The
// number of pieces (0 to 2).
int mask_line_pieces(const double p[6], const double edges[][4], int n_edges, double pieces[2][6], bool* cut);
// The start and end angles of an arc (unwrapped by shift) cut at the polar
// angles of the mask edges' first corners about its centre.
void mask_arc_angles(const double p[6], const double edges[][4], int n_edges, double shift, double* a_s,
                     double* a_e);

// Component i (from 1) of the annotation at data address d through the
// component builder (read_dim_line_component), with the main component of
// a middle or last chain member joined to the related dimension's: when
// their start points coincide (1e-4) the start becomes the related end,
// else when their ends coincide the end becomes the related start. 0; the
// builder's status minus 10; chain role minus 20; -2 no Index record, -3 no
// related member, -4 the member has no data.
int read_chained_dim_line_component(int32_t d, int i, int kind, dim_line_component* component);

// Extension component j: line number, thickness, colour, line font and the
// points (plot type 1). 0; -10 type; parameters minus 20; -29 geometry.
int read_ext_line_component(int32_t d, int j, int32_t* line_number, double* thickness, int32_t* colour,
                            int32_t* font, int32_t* plot, double points[6]);

void cygadk(int32_t model, int32_t entity, int32_t i, int32_t* type, double* thickness, int32_t* colour,
            int32_t* font, int32_t* plot, double points[6], int32_t* status);
void get_ext_line_component(int32_t model, int32_t entity, int32_t j, int32_t* line_number, double* thickness,
                            int32_t* colour, int32_t* font, int32_t* plot, double points[6], int32_t* status);
// Mask information: 4 points for an ANSI annotation, else 0.
void cygami(int32_t model, int32_t entity, int32_t mask, int32_t* mask_type, int32_t* points, int32_t* reserved,
            int32_t* status);
// Edge k (1 to 4) of the text mask grown by 2 mm: corner k to corner k + 1
// (4 to 1) in values[0..3].
void cygamg(int32_t model, int32_t entity, int32_t mask, int32_t k, int32_t* found, double values[6],
            int32_t* status);

// Stores one component (two pieces when the mask cuts it) and attaches the
// symbols on each piece. 0; -1 a circular component whose start or end lies
// on its centre (nothing stored).
int dr_cat_dim_store_lines_v4(int32_t model, int32_t entity, int32_t kind, int32_t component, double thickness,
                              int32_t colour, int32_t font, int32_t plot, double points[6], int32_t n_masks,
                              int32_t n_symbols, bool attach, dimension2* dim, int32_t default_colour);

// The lines pass (annotation_reader.h): always 0.
int dr_cat_dim_lines_v4(int32_t model, int32_t annotation, int32_t lines, int32_t extensions, int32_t symbols,
                        int32_t masks, dimension2* dim, int32_t colour, int32_t type);

#endif
