// Surfaces of the faces made by splitting a face along an iso line u = x or
// v = x: a copy of the old face's surface in the next free slot, trimmed to
// the face's side of the line. A psurface copy is first reduced to the knot
// spans that the new range needs, so that its control net does not carry the
// far side of the line. Only psurfaces, tabulated cylinders and surfaces of
// revolution are split this way.
#ifndef KW_REPAIR_SPLIT_FACE_SURFACE_H
#define KW_REPAIR_SPLIT_FACE_SURFACE_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_psurface;

// side 1: the part below x, 2: above; d 1: the line u = x, 2: v = x. The new
// surface takes slot *count (the block must have room), a header of code 600
// (the old surface's type and layer, m y y g) and the old surface's he_id; it
// is trimmed in the split direction to [range start, x] or [x, range end]
// (trim_surface_u/v_param_by_type, which restarts a psurface's trimmed knots
// at 0; its closure flag in that direction is cleared). range_start receives
// the (u, v) at which the new surface's range starts in the old parameters.
// 0 with *count one higher; -1 (nothing left in the slot, *count unchanged)
// for another surface type, d not 1 or 2, or a failed trim ("Error in
// trimming of split surface\n").
int make_split_face_surface(int32_t side, int32_t d, double x, gco_data* slots, int32_t* count, int32_t old_surface,
                            int32_t* new_surface, double range_start[2]);

// New psurface covering at least [ua, ub] x [va, vb]: for form 'n' the knots
// (from index degree + 1 up, below count - 2; from index count - 3 down,
// above degree + 2) wholly outside the box are dropped with their columns or
// rows and the copy is trimmed to the box in each direction that lost knots;
// any other form, a box that needs every span, or a failed trim gives a whole
// copy. Null (gco_error 1) when the object is not a valid psurface.
gco_psurface* copy_partial_psurface(gco_psurface* surface, double ua, double ub, double va, double vb);

#endif
