// Test helper: small open solids on psurfaces for the psurface constraint
// fixes: a closed psurface cylinder side split into two faces on two copies
// of the surface (along its seam and along the opposite iso line), a flat
// psurface square on its own, and the same square with a plane wall along
// its v-start side. Slot 0 of an empty block receives a point first.
#ifndef KW_TESTS_SUPPORT_PSURFACE_FIX_SOLIDS_H
#define KW_TESTS_SUPPORT_PSURFACE_FIX_SOLIDS_H

#include <cstdint>

#include "gco/gco_block.h"
#include "support/brep_test_solids.h"

// The side of a cylinder of radius r and height h about the z axis from
// z = 0 as a rational quadratic psurface closed in u (9 x 2 control points,
// u the angle from (r, 0) counter-clockwise over 0..1, v from z = 0 to h).
// Its id.
int32_t append_psurface_cylinder_side(gco_block* block, double r, double h);

// Two faces on two copies of that side: face 0 over u 0..0.5 (surface 0),
// face 1 over u 0.5..1 (surface 1). Edges: 0 the seam line at angle 0, 1
// the line at angle pi, 2 and 3 the bottom half circles (0..pi, pi..2pi), 4
// and 5 the top ones. Vertices: (r, 0, 0), (-r, 0, 0), (r, 0, h), (-r, 0, h).
TestSolid append_split_psurface_cylinder(gco_block* block, double r, double h);

// The bilinear psurface S(u, v) = (u, v, 0) over [0, 1]^2 as one face with
// its four straight edges AB (v = 0), BD (u = 1), DC (v = 1), CA (u = 0);
// A (0, 0, 0), B (1, 0, 0), C (0, 1, 0), D (1, 1, 0).
TestSolid append_psurface_square(gco_block* block);

// The same square (face 0) and a wall (face 1) on the plane y = wall_y with
// u along x and v along z, below the square's AB edge, which they share:
// vertices A, B, C, D, A' (0, 0, -1), B' (1, 0, -1). Edges: 0 AB, 1 BD, 2
// DC, 3 CA, 4 BB', 5 B'A', 6 A'A.
TestSolid append_psurface_square_with_wall(gco_block* block, double wall_y);

#endif
