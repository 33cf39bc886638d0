// Face corners on the C0 knot lines of their surface.
//
// A psurface (or a swept surface whose generator is a B-spline) may have
// interior knot lines of full multiplicity, where it is only continuous. A
// loop corner that lies close to such a line but not on it gives the kernel a
// face edge that bends just short of the crease. The corners of the face are
// moved onto the line: the ends of the two edge curves that meet at a corner
// are pulled onto the surface point on the line. The face's (u, v) curves are
// read, not changed; the edges' vertices are left where they are (the edge
// curve rebuild that follows on the same routes re-fixes them).
//
// Forms assumed: the C0 lines of geometry/surface_c0_lines.h (the range ends
// and the interior full-multiplicity knots of each direction); (u, v) curves
// as in gco/objects/topology.h (u in x, v in y, relative to the origin).
#ifndef KW_REPAIR_KNOT_LINE_CORNERS_H
#define KW_REPAIR_KNOT_LINE_CORNERS_H

#include <cstdint>

#include "gco/gco_block.h"

// Moves the corners of face face_id onto the C0 lines of its surface that
// pass within t (a length in model units; the body builder passes 0.0025 mm)
// of them. A corner is considered against a line value H only when H lies
// within 0.01 (in parameter) of the corner's (u, v) as the two uses meeting
// there give it, and only when H lies between the middles of the two end
// segments of their (u, v) curves (or between the first middle and one of
// the two corner values); the surface point on the line at the corner's
// other parameter must then lie within t of the corner in space. The curve
// of the edge leaving the corner gets its start (its end for a reversed use)
// moved to that point, a pcurve first re-trimmed at the point's parameter
// (shifted by one period on a closed curve whose parameter falls at the wrong
// end); the curve of the edge arriving there follows when its end lies
// within t of the point.
//
// A face on a surface without interior C0 lines is left unchanged (0). On a
// surface with lines, a face without a (u, v) curve on its first use gets
// its curves made first (generate_face_loops); a use still without a curve
// gives no corner.
//
// 0; -1 when the slot is not a face of the block, its loop arrays cannot be
// read or its surface is not an entity of it, an edge's curve end points cannot be read or the surface
// cannot be evaluated for the corner being moved (the walk ends there, the
// corners moved before stay moved), or when a curve could not be re-trimmed
// or moved (the walk goes on).
int snap_face_corners_to_knot_lines(gco_block* block, int32_t face_id, double t);

#endif
