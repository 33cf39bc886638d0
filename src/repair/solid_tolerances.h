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

#endif
