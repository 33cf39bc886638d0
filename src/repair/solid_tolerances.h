// Tolerance analysis of a B-rep solid: the gaps between its faces, edges and
// vertices stored as tolerance attributes, and their removal.
//
// Not built yet: each routine says so at the debug level, leaves the solid as
// it is and succeeds.
#ifndef KW_REPAIR_SOLID_TOLERANCES_H
#define KW_REPAIR_SOLID_TOLERANCES_H

#include <cstdint>

#include "gco/gco_block.h"

// Computes the gaps of the solid and stores them as EDGE_TOL, VERTEX_TOL and
// related attributes (the three tolerances are lengths). 0, or non-zero.
int check_viewer_tols(gco_block* block, int32_t solid, double edge_tolerance, double vertex_tolerance,
                      double face_tolerance);

// Deletes the tolerance attributes of the solid's faces, edges and vertices.
// 0, or non-zero.
int delete_solid_tolerance_attributes(gco_block* block, int32_t solid);

// The largest gaps of curve `curve` between the end parameters ends[2] to
// surface1 and to surface2 (deviations[2], model units). 0 when both could
// be measured.
int check_edge_tolerances(gco_block* block, int32_t curve, int32_t surface1, int32_t surface2, const double ends[2],
                          double deviations[2]);

// Measures edge `edge` again against the surfaces of its faces: 0 with *gap
// the larger of its two curve-surface gaps, or -1.
int remeasure_edge_gap(gco_block* block, int32_t edge, double* gap);

#endif
