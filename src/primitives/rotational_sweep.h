// The rotational sweep primitive (psol subtype 6, record prswp) as a B-rep
// entity block: the planar profile of each contour solution turned about the
// axis from the start angle to the end angle.
//
// Routes, by the first solution's closed flag and the range R = end - start:
// a full turn (|R - 2 pi| < 0.01) is cut into two half turns at 0 and pi
// whatever the start angle; a range over a half turn into two equal pieces
// closed by two planar caps; a range up to a half turn is one piece with two
// caps. An open profile's end within 0.25 mm of the axis is moved onto it, in
// the model's curve too, and becomes a pole; an end off the axis is closed by
// a disc (full turn) or by a radial line to the axis, which sweeps a sector,
// and the caps then run back along the axis.
//
// Block layout of one solution (n profile curves; offsets from the group's
// first slot, which holds its solid; groups follow one another):
//   faces     surface and face pairs from offset 1: per piece the faces of
//             the profile members in order (an open profile's end disc or
//             sectors among them), then the start and end caps;
//   edges     per angle of the route the profile members at that angle, then
//             (except at the last angle of a partial range) the circles that
//             the points off the axis sweep to the next angle; last the axis
//             segment of an open partial range;
//   curves    edge offset e has its curve at e + the edge count;
//   vertices  the points at each angle (the first angle with every profile
//             point, an end on the axis being its single vertex), then the
//             feet of an open partial range's radial lines.
// Sizes: closed 14n + 1, 17n + 5, 10n + 5 slots; open with k ends off the
// axis 14n + 7k - 3, 17n + 17k + 2, 10n + 10k + 5.
//
// Refused with a message and -1 (no block): a profile curve other than a
// circular conic, a string or a pcurve; a contour solution of several domains
// (reported; the others are still swept); a profile whose curves do not join,
// that crosses the axis or has a point on it (other than an open profile's
// end), an axis outside the contour plane, and a range that is not above zero
// or exceeds a full turn.
#ifndef KW_PRIMITIVES_ROTATIONAL_SWEEP_H
#define KW_PRIMITIVES_ROTATIONAL_SWEEP_H

#include "primitives/primitive_builders.h"

#endif
