// The rewrite of a psurface boundary through given points: a new first or
// last row or column of control points, with knots inserted across the
// whole net first when the boundary is to take more points than it has.
//
// Forms are the side numbers of the psurface sides (psurface_sides.h): 1 the
// first column (v = start side, running in v), 2 the last column, 3 the first
// row (running in u), 4 the last row. Knots are in the stored form (n
// control points of degree d keep n + d - 1 knots, the ends repeated d
// times); a psurface of form 's' or 'z' that gains knots becomes form 'n'
// with explicit knots in both directions.
#ifndef KW_REPAIR_FIXUPS_PSURFACE_BOUNDARY_POINTS_H
#define KW_REPAIR_FIXUPS_PSURFACE_BOUNDARY_POINTS_H

#include <cstdint>

struct gco_psurface;

// Writes the n model-space points (3 doubles each) and their weights into
// boundary `form` of the psurface, after inserting each of the count values
// of `knots` once into the direction along the boundary (u for rows, v for
// columns) of the whole net when count > 0, which then needs n = count + the
// boundary's point count. The stored points are the given ones minus the
// origin; a weight other than 1 marks the psurface rational; its cached
// evaluation data are dropped. Returns 0; -1
// with the psurface unchanged when the counts do not agree, the net cannot be
// read, a point or weight is not finite, a weight is not positive, an
// insertion fails or memory runs out. Traces ("Using fix_psurf_to_points\n",
// the count errors) at the info level under the solid-fix debug switch.
int fix_psurf_to_points(gco_psurface* surface, int32_t form, const double* points, const double* weights, int32_t n,
                        const double* knots, int32_t count);

#endif
