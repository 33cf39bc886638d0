// Kernel curves and points of GCO curves and vertices. Lengths are divided
// by the kernel scale; weights, parameters and directions pass unchanged.
// Every routine returns 0 with the tag set, or non-zero (logged, or the
// kernel's ifail where noted).
//
// Sense +1 or -1 orients circles and ellipses and reverses B-spline curves;
// edges of a B-rep solid and generator curves always use +1.
#ifndef KW_PARASOLID_PS_CURVES_H
#define KW_PARASOLID_PS_CURVES_H

#include "gco/gco_block.h"

struct gco_conic;
struct gco_string;
struct gco_pcurve;
struct gco_generator;
struct gco_vertex;

// The edge curve of the curve in slot (conic, string or pcurve); *name gets
// "arc", "conic", "string" or "pcurve". -1 for another type, with no name.
int create_ps_edge_curve(gco_data* slot, int sense, const char** name, int* curve_tag);

// A generator curve of a swept surface (conic, string or pcurve), sense +1.
int create_ps_generator_curve(gco_generator* curve, int* curve_tag);

// Kernel points of a vertex and of coordinates (model units).
int create_ps_vertex_point(const gco_vertex* vertex, int* point_tag);
int create_ps_point(const double xyz[3], int* point_tag);

// Pieces of the above, each usable alone.
int create_ps_circle(const gco_conic* conic, int sense, int* curve_tag);
int create_ps_ellipse(const gco_conic* conic, int sense, int* curve_tag);
// The arc route returns the failing kernel call's ifail without a message.
int create_ps_edge_conic(gco_conic* conic, int sense, int* curve_tag);
int create_ps_generator_conic(gco_conic* conic, int* curve_tag);
// The failing section's ifail without a message.
int create_ps_string_curve(const gco_string* string, int sense, int* curve_tag);
int create_ps_string_generator(const gco_string* string, int* curve_tag);
// The pcurve is trimmed in place first (and, with option fix_degen, its
// degenerate ends removed when the kernel refuses it).
int create_ps_bspline_curve(gco_pcurve* pcurve, int sense, int* curve_tag);

#endif
