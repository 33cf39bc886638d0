// Strings (GCO type 3, polylines): evaluation with and without first
// derivatives, length, reversal, splitting, the nearest point to a given point,
// the line of a two-point string, and conversion into a degree-1 pcurve.
//
// Forms assumed (gco_string, gco/objects/curves.h):
//   - every routine except string_closest_param, project_point_on_string and
//     string_to_polyline_pcurve works on the first section only;
//   - the native parameter is the point index: points sit at 0, 1, ..., L with
//     L = num_points - 1, and s lies on the span from point floor(s) to
//     floor(s) + 1. Span choice: 0 when s < 1; floor(s) when 1 <= s < L;
//     L - 1 when s >= L. Values outside [0, L] extend the first or last span
//     (linear extrapolation). The local value is u = s - span;
//   - evaluation flag: exactly 1 makes a given t in [0, 1] stand for s = t L
//     (every span gets the same share whatever its length); any other value
//     means native parameters;
//   - the derivative is the span vector points[span + 1] - points[span], with
//     respect to the native parameter (not scaled by L under the flag);
//   - outputs are caller arrays: 3 doubles per parameter for points, 6 (point,
//     then derivative) with derivatives.
//
// Evaluating needs a first section of at least two points: the evaluators
// return -1 without writing for a string that has none, and for a null string
// or array, a negative count or a parameter that is not a finite number.
#ifndef KW_GEOMETRY_STRING_EVAL_H
#define KW_GEOMETRY_STRING_EVAL_H

#include <cstdint>

struct gco_string;
struct gco_pcurve;
struct gco_data;

// Points (3n doubles) at n parameters. Returns 0 or -1 (see above).
int eval_string(const gco_string* string, int32_t n, const double* params, int32_t flag, double* out);

// Points and span vectors (6n doubles) at n parameters. Returns 0 or -1.
int eval_string_derivs(const gco_string* string, int32_t n, const double* params, int32_t flag, double* out);

// Puts the points of the first section in reverse order; other sections are
// left as they are. An empty holder or a string without sections is left alone.
void reverse_string(gco_string** holder);

// Splits the string entity in slot id: slot new_id receives a copy of the
// entity (object, header, relations and attributes where present, he_id) whose
// first point becomes the midpoint of the first two points of the first
// section; in slot id point 1 becomes that midpoint. Points after the second are
// kept in both. Returns 0; -1 with both slots unchanged when slots is null, an id
// is negative or equal to the other, slot id holds no string, its first section
// has fewer than two points, or a copy cannot be made.
int split_string_in_two(gco_data* slots, int32_t id, int32_t new_id);

// Nearest point of the string to P over all its sections: every span is
// projected on (the foot is on the span's line, not clamped) and accepted when
// its distance is the best so far and the foot lies on the span, or P lies in
// the corner beyond the previous span, or (one-section strings only) before the
// first or beyond the last point. param is the running span count plus the
// span parameter, the native parameter on a one-section string. Returns 0 with
// foot (3 doubles), param and distance; -1 (outputs unwritten) when no span was
// accepted or an argument is null.
int string_closest_param(const gco_string* string, const double P[3], double foot[3], double* param,
                         double* distance);
int project_point_on_string(const gco_string* string, const double P[3], double foot[3], double* param,
                            double* distance);

// The two points (points: P0 then P1) and the unit direction P1 - P0 of a string
// of exactly one section of exactly two points. Returns 0; -1 silently for any
// other string; -1 with "ERROR: string length too small (< 0. 0000000001) - not
// processed\n" at the error level when the direction cannot be normalised.
int string_line_direction(const gco_string* string, double points[6], double direction[3]);

// Degree-1 NURBS pcurve through the n points of the first section (weights 1,
// knots 0, 1, ..., n - 1, extents 0 to n - 1, origin 0, all flags 0), so that
// its parameter equals the string's native parameter. Returns 0 with the new
// pcurve in *result (the caller's, freed with free_pcurve); -1 with *result
// null when the first section has fewer than two points or the pcurve cannot be
// made.
int string_to_pcurve(const gco_string* string, gco_pcurve** result);

// Degree-1 NURBS pcurve through the points of every section in order, made as
// string_to_pcurve makes it (knots 0, 1, ..., extents 0 to the last knot). A
// section's first point that coincides with the point before it (closer than
// the point tolerance of point_line_projection) is left out, so that sections
// joined end to start give one run of distinct spans; a one-section string
// gives what string_to_pcurve gives. Returns 0 with the new pcurve in *result;
// -1 with *result null when fewer than two points remain, a section's points
// are missing or the pcurve cannot be made.
int string_to_polyline_pcurve(const gco_string* string, gco_pcurve** result);

// *length = the sum of the distances between consecutive points of the first
// section (0 for fewer than two points or no section). Returns 0; -1 (length
// unwritten) for a null argument or points missing where the count promises some.
int string_length(const gco_string* string, double* length);

#endif
