// Test helper: solids for the solid fix's vertex and edge stages: a square
// pyramid whose apex is the meeting point of four sharp edges and four side
// surfaces.
#ifndef KW_TESTS_SUPPORT_VERTEX_FIX_SOLIDS_H
#define KW_TESTS_SUPPORT_VERTEX_FIX_SOLIDS_H

#include <cstdint>

#include "gco/gco_block.h"
#include "support/brep_test_solids.h"

// A square pyramid: base [0, 2] x [0, 2] at z = 0, apex (1, 1, 1), on
// planes; vertex 4 is the apex, vertices 0 to 3 the base corners
// counter-clockwise from the origin. Faces: base, front (y = 0 side), right,
// back, left. With front_psurface the front face lies instead on a flat
// bilinear psurface through the same plane reaching well past the face
// (the apex inside it at u = 0.5, v = 0.75), its far row raised by lift
// along z.
TestSolid append_square_pyramid(gco_block* block, bool front_psurface = false, double lift = 0);

#endif
