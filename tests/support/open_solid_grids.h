// Test helper: large open solids built entity by entity in a block, for the
// tests and timings of the open-solid route: a flat grid of nx x ny square
// faces on z = 0, adjacent squares sharing their edge and corner vertices.
#ifndef KW_TESTS_SUPPORT_OPEN_SOLID_GRIDS_H
#define KW_TESTS_SUPPORT_OPEN_SOLID_GRIDS_H

#include <cstdint>

#include "gco/gco_block.h"

// Appends the grid: (nx + 1)(ny + 1) vertices, one straight string curve and
// one edge per square side (a side between two squares is one edge of both,
// nface 2; a rim side nface 1), one plane (normal +z) and one face per
// square, loops counter-clockwise seen from +z, and the open solid (one
// shell, the faces row by row). Squares have side `side` and the grid starts
// at the origin. The block grows as needed; an empty block gets a point in
// slot 0 first. Returns the open solid's id, or -1 when nx or ny is not
// positive.
int32_t append_test_square_grid(gco_block* block, int nx, int ny, double side = 1.0);

#endif
