// Repair of a close primitive's psurface before the kernel closes it: a
// boundary line of the control net (row 0, the last row, column 0, the last
// column) may hold a whole Bezier segment collapsed to one point; its control
// points are spread along the neighbouring control polygon so that the
// segment gets a small but non-zero length. The model's surface is changed in
// place; nothing is logged (the caller reports the result).
#ifndef KW_PRIMITIVES_CLOSE_BOUNDARY_FIX_H
#define KW_PRIMITIVES_CLOSE_BOUNDARY_FIX_H

#include <cstdint>

struct gco_psurface;

// Tests every segment of the four boundary lines that starts at an interior
// knot of full multiplicity (the segment at the first knot never): it is
// collapsed when each of its points lies within tolerance of its first in x,
// in y and in z, and is then spread. 0 when nothing changed (always for a
// psurface that is not NURBS or whose net or knots cannot be read), 1 when a
// segment was spread, -1 at once when one could not be spread (segments
// handled before stay changed).
int fix_degenerate_psurface_boundary(gco_psurface* surface, double tolerance);

// Spreads the segment starting at control index c of one boundary line
// (direction 1 a row, 2 a column; line the row or column number): backward
// from the pivot P(c + p/2 - 1) towards P(c - 1), forward towards the first
// point after the segment farther than tolerance from P(c + p - 1), steps of
// 2 x tolerance (or the distance shared out when it is short). 0; -1 when
// c < 3 or the segment lies within tolerance of P(c - 1), when no point after
// it lies farther, or when the line or index is outside the net.
int respread_collapsed_boundary_segment(gco_psurface* surface, double tolerance, int32_t direction, int32_t line,
                                        int32_t c);

#endif
