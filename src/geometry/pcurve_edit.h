// Pcurve edits and measures: reversal, splitting of a pcurve entity in two near
// its middle, splitting of a face's edge (u,v) curve at a parameter together
// with the face's edge lists, extension of a pcurve entity until a point
// projects onto it, the end points, the length, the signed area of a (u,v)
// curve, the iso-line test of a (u,v) curve, and the distinct values of a
// sorted parameter list.
//
// Forms assumed (gco_pcurve, gco/objects/pcurve.h; knots as in
// math/bspline_basis.h): degree p, m control points, m + p - 1 stored
// knots; a (u,v) pcurve holds u in x and v in y (z plays no part). Entity
// routines take the block's slot array and GCO ids; a routine that makes a
// new entity writes it into the free slot the caller names, with copies of
// the header, relation and attribute lists and the he_id of the source.
#ifndef KW_GEOMETRY_PCURVE_EDIT_H
#define KW_GEOMETRY_PCURVE_EDIT_H

#include <cstdint>

struct gco_data;
struct gco_pcurve;

// Reverses the pcurve in the holder in place: the control points in reverse
// order and, with b the end of the parameter range (the last stored knot),
// every knot k_i replaced by b - k_(nk-1-i), the extents by (b - end,
// b - start) whatever trim_flag says, and a sample table mirrored the same
// way (samples in reverse order at b - u, derivatives negated, distinct knots
// and multiplicities reversed). The clamped knots of forms 's' and 'z' are
// symmetric, so the same mapping serves every form. The parameter t of the
// reversed curve gives the former point at b - t. An empty holder or a curve
// without points is left alone.
void reverse_pcurve(gco_pcurve** holder);

// Splits the pcurve entity in slot id (form 'n'; a trimmed curve is trimmed
// first) at the interior knot nearest the middle of the range (the middle
// itself for a single span): slot id keeps [start, c], slot new_id receives
// [c, end]; both are trimmed so that they start at parameter 0. Returns 0; -1
// with both slots unchanged when the form is not 'n', the slots or ids are
// unusable, slot id holds no pcurve or a copy cannot be made.
int split_pcurve_in_two(gco_data* slots, int32_t id, int32_t new_id);

// Splits edge entry e (an index into the face's per-entry arrays, domains one
// after another; it must belong to domain d) of the face in slot face_id at
// the parameter t of its (u,v) curve and inserts a new entry e + 1 with the
// same direction: the entry keeps the curve piece up to t, the new entry gets
// the piece from t on (null when the entry has no curve). The new edge id goes
// to e + 1, or to e (the old id moving to e + 1) when the entry is used
// reversed (direction below 1). nedges[d] grows by one. Returns 0; -1 with the
// face unchanged when an index or the face is unusable, memory runs out, or a
// trim fails ("Error in evaluation of face edge split curve\n" to the error
// level).
int split_face_edge_curve(gco_data* slots, int32_t face_id, int32_t d, int32_t e, double t, int32_t new_edge_id);

// out = start point, then end point (6 doubles): a trimmed form 'n' pcurve
// evaluated at its extents, otherwise the first and last control points plus
// origin. Returns 0; -1 for another form, a null or unusable pcurve or a
// failed evaluation.
int pcurve_end_points(const gco_pcurve* curve, double out[6]);

// Lengthens the pcurve entity in slot id at the end beyond which P lies (or
// before its start) until P projects onto it: in at most three attempts the
// end moves out by half the end knot span, then by growing steps (factor 1.5),
// on a copy; the first copy onto which P projects within its range
// (pcurve_closest_param, 1e-7 of the range as slack) replaces the entity's
// pcurve, and *param and *dist are those of P's projection.
// Returns 0; -1 with the entity unchanged when the slot holds no pcurve, P
// lies beside the curve (not beyond an end), P lies more than three end spans
// beyond in parameter, a trim fails or three attempts do not succeed.
int extend_pcurve_to_point(gco_data* slots, int32_t id, const double P[3], double* param, double* dist);

// Twice the signed area between the (u,v) curve and an axis, from
// N = 3m + 2 equally spaced points of its range (500 from m = 166 on): axis 2
// sums (v_i - v_(i-1)) (u_(i-1) + u_i), any other axis
// (u_i - u_(i-1)) (v_(i-1) + v_i). Returns 0; -1 when the evaluation fails.
int pcurve_signed_area(gco_pcurve* curve, int32_t axis, double* value);
int pcurve_signed_area_u(gco_pcurve* curve, double* value);

// Whether the (u,v) curve runs along an iso line, from its control points:
// code 1 (u constant: every x within 1e-5 of the first), value its u, range
// start and end its first and last v; code 2 (v constant) likewise; a curve
// constant in both keeps the direction along which its ends differ more than
// a hundredfold, else neither. Code 0: neither (the other outputs unwritten).
// Values include origin.
void pcurve_iso_direction(const gco_pcurve* curve, int32_t* code, double* value, double* range_start,
                          double* range_end);

// Length of the whole knot range (extents play no part): each knot span cut
// into degree + 1 equal pieces, summed with estimate_segment_length. Returns
// 0; -1 when the curve is unusable or the evaluation fails.
int pcurve_length(gco_pcurve* curve, double* length);

// Lengths of the pieces of the curve between consecutive values of the
// ascending parameter list params[0 .. count - 1] (count - 1 lengths), each
// piece cut into degree + 1 equal steps and summed with
// estimate_segment_length as pcurve_length sums a knot span; the curve is
// evaluated once for the whole list, so the cost is linear in the pieces.
// Returns 0; -1 (lengths not written) when the curve is unusable, count < 2,
// an array is null, the list is not ascending or the evaluation fails.
int pcurve_segment_lengths(gco_pcurve* curve, int32_t count, const double* params, double* lengths);

// Whether pcurve_length gives at least `length`: *reaches 1 or 0. Decided
// from three of its samples when their chords alone (less the pieces the
// estimate may drop) reach the length, else by pcurve_length. Returns 0; -1
// (with *reaches 0) when the curve is unusable or pcurve_length fails.
int pcurve_length_reaches(gco_pcurve* curve, double length, int32_t* reaches);

// Distinct values of the ascending list values[0 .. n-1]: values[0], then
// values[i] for i from k to n - k (within the list) whenever it exceeds the
// last value kept by more than 1e-7 of the list's range. With a clamped
// stored knot vector and k = degree this gives the first knot, the distinct
// interior knots and the last knot. *out is a new array of n doubles (freed
// by the caller with free()); on bad input or exhausted memory *count is 0
// and *out null.
void compress_parameter_values(const double* values, int32_t n, int32_t k, int32_t* count, double** out);

#endif
