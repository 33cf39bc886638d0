// The Bezier pieces of a swept primitive's centre line or contour: every curve
// (a string or a pcurve) of the list, in order, cut into pieces that are each
// one Bezier span, a NURBS pcurve of degree d with d + 1 poles of weight 1,
// knots d zeros and d ones (parameter 0 to 1), trim flag 0, extents {0, 1} and
// the flags uniform, rational, closed, iges_type and planar 0.
//
// A string gives one straight piece from the first to the second point of its
// first section (origin the first point, poles (0, 0, 0) and the chord). A
// pcurve gives one piece per knot span of its curve (spans of length 1e-7 of
// the knot range or less counted as none), its origin the curve's origin; a
// rational pcurve's spans come back as polynomial pieces of degree 7. A pcurve
// whose trim flag is set is first trimmed in place: the model's curve stays
// trimmed afterwards.
//
// Failures: a curve of another type gives "Error - unsupported curve for split
// contour" " - type %d\n"; a trim that fails "Pipe centre line curve cannot be
// trimmed\n" and "Error in conversion\n"; an id that names no entity, a
// string without two points or a pcurve without poles or knots give
// "Error - contour curve %d cannot be split\n". Each returns -1 with nothing
// handed out; pieces made before the failure are freed. Every curve's type and
// form is checked before any curve is trimmed or cut. The output lists are
// replaced on success and left as they were on failure.
#ifndef KW_PRIMITIVES_CONTOUR_PIECES_H
#define KW_PRIMITIVES_CONTOUR_PIECES_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

struct gco_pcurve;

// Frees every piece and empties the list.
void free_contour_pieces(std::vector<gco_pcurve*>* pieces);

// The pieces of the pipe centre line made of the n curves ids[] of the model.
// 0 with the pieces (the caller's) in *pieces; -1 as above.
int split_pipe_centre_line(int32_t n, const int32_t* ids, gco_data* model, std::vector<gco_pcurve*>* pieces);

// The same for the curves of a sweep contour, with per_curve[i] the number of
// pieces made from curve i (their sum is pieces->size(); for a trimmed pcurve
// the pieces of its kept part). A null per_curve fails (-1).
int split_sweep_contour(int32_t n, const int32_t* ids, gco_data* model, std::vector<int32_t>* per_curve,
                        std::vector<gco_pcurve*>* pieces);

#endif
