// Sides and corners of a psurface's control net, as the psurface fixes and
// the psurface constraint detection name them. u runs along a row (column
// index), v across the rows. Sides are numbered like the edge forms of the
// gap rows: 1 u start (first column, corners A and C), 2 u end (last column,
// B and D), 3 v start (first row, A and B), 4 v end (last row, C and D).
// Corner A is row 0 column 0, B row 0 last column, C last row column 0, D
// last row last column.
#ifndef KW_REPAIR_FIXUPS_PSURFACE_SIDES_H
#define KW_REPAIR_FIXUPS_PSURFACE_SIDES_H

#include <cstdint>

#include "gco/objects/psurface.h"

// One entry of the side table of the psurface constraint fix, indexed by side.
struct psurface_side {
    int32_t fixed = 0;            // 1 once the side has a target curve
    int32_t edge_row = -1;        // edge row of the face edge along the side, or -1
    int32_t neighbour = 0;        // surface that gave the target
    int32_t target_type = 0;      // 2 conic, 3 string, 6 pcurve
    void* target = nullptr;       // owned target curve of that type
};

// Surface link code that marks a target curve rebuilt from an edge's
// parameter-space curve on a neighbour surface.
constexpr int kPsurfaceTargetLink = 1012;

// Model-space corners A, B, C, D (control point plus origin), 12 doubles. 0,
// or -1 (corners untouched) for a psurface without a control net.
int psurface_corner_points(const gco_psurface* surface, double corners[12]);

// out = a + b; the z of the sum.
double add_xyz(const double a[3], const double b[3], double out[3]);

// destination = source.
void copy_xyz(const double source[3], double destination[3]);

#endif
