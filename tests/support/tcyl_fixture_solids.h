// Test helper: open solids around a tabulated cylinder (tcyl) swept from a
// circular arc that rounds the corner between two flat walls, for the tcyl
// solvers and their benchmark. The walls are planes (a fillet meeting a
// plate and a wall) or flat tcyls swept from straight lines (the rounded end
// of a slot); the fillet meets each wall along a ruling. Slot 0 of an empty
// block receives a point first (id 0 means "none").
#ifndef KW_TESTS_SUPPORT_TCYL_FIXTURE_SOLIDS_H
#define KW_TESTS_SUPPORT_TCYL_FIXTURE_SOLIDS_H

#include <array>
#include <cstdint>

#include "gco/gco_block.h"
#include "support/brep_test_solids.h"

using TcylPoint = std::array<double, 3>;

// The ids of a fillet strip.
struct TcylFilletStrip {
    TestSolid solid;          // faces: fillet, first wall, second wall
    int32_t fillet = -1;      // the fillet tcyl
    int32_t wall[2] = {-1, -1};   // the wall surfaces (planes or flat tcyls)
    int32_t ruling[2] = {-1, -1}; // the edges where the fillet meets each wall
};

// A fillet of radius r and length h along z at offset (x0, y0): the walls
// x = x0 (first) and y = y0 (second), the fillet's arc about (x0 + r, y0 +
// r) from angle pi to 3 pi / 2, each wall reaching 2 r beyond the fillet.
// flat_tcyl_walls: the walls are tcyls swept along z from a line in the
// wall, else planes. tilt tilts the fillet's vector towards x (a sine) and
// shift moves its arc centre by (shift, -shift, 0); the edges and vertices
// stay where the exact fillet has them.
TcylFilletStrip append_tcyl_fillet_strip(gco_block* block, double x0, double y0, double r, double h,
                                         bool flat_tcyl_walls, double tilt, double shift);

#endif
