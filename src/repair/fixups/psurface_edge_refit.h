// The refit of a psurface side's boundary row or column onto its target
// curve, one entry per kind of target (a straight two-point string, a conic,
// a pcurve), each ending in the boundary rewrite through points. A non-zero
// result tells the side fix that the boundary was not refitted, so that it
// only shifts the side's two corner control points onto the new corners.
//
// Form is the side number (1, 2 a column running in v; 3, 4 a row running in
// u); n, degree and knots describe the boundary in its direction (GCO knot
// form, n + degree - 1 knots); points holds the n boundary control points in
// model space with weights (4 doubles each). Corner a and corner b are where
// the refitted boundary starts and ends; direction +1 when the target runs
// from a to b with rising parameter, -1 the other way.
//
// Not built yet: each entry traces that at the debug level and returns -1,
// changing nothing, so that the side fix falls back to its corner shift.
#ifndef KW_REPAIR_FIXUPS_PSURFACE_EDGE_REFIT_H
#define KW_REPAIR_FIXUPS_PSURFACE_EDGE_REFIT_H

#include <cstdint>

#include "gco/gco_block.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"

int fix_psurf_edge_string(gco_psurface* surface, int32_t form, const gco_string* target, int32_t direction,
                          double gap_tol, const double corner_a[3], const double corner_b[3], int32_t n,
                          const double* points);

// May replace the target by a pcurve (type 6).
int fix_psurf_edge_conic(gco_data* slots, gco_psurface* surface, int32_t form, void** target, int32_t* target_type,
                         int32_t direction, double gap_tol, const double corner_a[3], const double corner_b[3],
                         int32_t n, int32_t degree, const double* knots, const double* points);

// May replace the target pcurve.
int fix_psurf_edge_pcurve(gco_data* slots, gco_psurface* surface, int32_t form, gco_pcurve** target,
                          int32_t direction, double gap_tol, const double corner_a[3], const double corner_b[3],
                          int32_t n, int32_t degree, const double* knots, const double* points);

#endif
