// Faces on closed surfaces before the kernel sees them.
//
// A face on a surface closed in u or v (a cylinder, cone, torus, revolved
// surface, or a psurface whose first and last rows or columns meet) needs
// continuous (u, v) loops across the seam, a surface range no wider than the
// face needs, and no seam edge that one loop runs along twice. The closure
// flags and range come from check_surface_closed; the period of a direction
// is the width of its range.
#ifndef KW_REPAIR_CLOSED_FACE_SURFACES_H
#define KW_REPAIR_CLOSED_FACE_SURFACES_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_face;

// For a face whose surface is not a psurface: (u, v) curves generated when
// its first edge use has none, loops made continuous, then in each closed
// direction the surface trimmed to the face (the face covering less than 99 %
// of the period) or the seam edge that one loop uses twice removed (at most
// three of them). The face's (u, v) curves are freed at the end, for later
// stages to regenerate. 0 (also for a surface closed in neither direction, or
// a psurface), or -1 ("Error in processing closed face surface %d edges\n",
// "Error in removal of seam edge\n" at the error level, or a failed trim).
int process_closed_face_surface(gco_data* slots, int32_t face_id);

// The same for a face of any surface, psurfaces included; its curves are
// regenerated when any edge use lacks one.
int process_closed_psurface_face(gco_data* slots, int32_t face_id);

// Loop normalisation on a surface closed in u (uclosed) and/or v (vclosed)
// with range {u_min, v_min, u_max, v_max}: each loop's curves shifted by a
// period where they jump by one, loops lying wholly a period outside the
// range moved in, and, closed both ways, the two band loops put one period
// apart. Edge uses without a curve are passed over. 0.
int process_closed_face_cycles(gco_face* face, int32_t uclosed, int32_t vclosed, const double range[4]);

#endif
