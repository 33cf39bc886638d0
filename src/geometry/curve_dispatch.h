// Curve entity dispatchers: one entry point per curve operation through which
// the rest of the translator handles any curve entity of a block (conic 2,
// string 3, pcurve 6, composite curve 44) or the curve a generator holds,
// without knowing its type: evaluation with and without first derivatives, end
// points, reversal, splitting in two, closest point and the parameter range
// (read, set, trim).
//
// Forms assumed: a curve entity is named by the block's slot array and its GCO
// id; the slot's header gives the type and its entity pointer the object.
// Evaluation: n parameters in, 3 doubles per parameter out (points) or 6
// (point, then first derivative); flag 1 makes the parameters fractions of the
// curve's range (for conics any nonzero flag), 0 native parameters;
// derivatives are with respect to the native parameter. Parameter ranges: a
// conic's [start_angle, end_angle], a string's [0, 1] (its normalised range),
// a pcurve's get_pcurve_extents.
//
// A slot without a header or object, a negative id or a null slot array is
// treated like an unsupported type. The per-type routine's failure is passed
// on as -1.
#ifndef KW_GEOMETRY_CURVE_DISPATCH_H
#define KW_GEOMETRY_CURVE_DISPATCH_H

#include <cstdint>

struct gco_data;
struct gco_generator;
struct gco_pcurve;

// ---- By slot --------------------------------------------------------------------

// Points: eval_conic, eval_string, eval_pcurve (by form), eval_comp_crv. -1,
// nothing written, for any other type.
int eval_gco_curve(gco_data* slots, int32_t id, int32_t n, const double* params, int32_t flag, double* out);

// Points and first derivatives: eval_conic_derivs, eval_string_derivs,
// eval_nurbs_pcurve_derivs whatever the pcurve's form (by form when it has no
// knot array), eval_comp_crv_derivs. -1 for any other type.
int eval_gco_curve_derivs(gco_data* slots, int32_t id, int32_t n, const double* params, int32_t flag,
                          double* out);

// out = start point, then end point (6 doubles): a conic or string evaluated at
// the fractions 0 and 1, pcurve_end_points, comp_crv_end_points. -1 for any
// other type.
int gco_curve_end_points(gco_data* slots, int32_t id, double out[6]);

// split_conic_in_two, split_string_in_two or split_pcurve_in_two into slot
// new_id; -1 for a composite curve or any other type.
int split_gco_curve_in_two(gco_data* slots, int32_t id, int32_t new_id);

// Splits the curve entity in slot curve at parameter t (of the range above):
// slot curve keeps the piece up to t, slot new_id receives the piece from t
// on with copies of the header, relations and attributes and the he_id. A
// string of more than two points is cut at fraction t of its first section
// (its other sections stay with the first piece). 0; -1 with both slots
// unchanged for a type other than conic, string or pcurve, a t that does not
// lie inside the range, or a piece that cannot be made.
int surface_edge_split(gco_data* slots, int32_t curve, int32_t new_id, double t);

// The spans of the string in slot id, the points of its first section less
// one: the factor between a string's projection parameter (its point index)
// and the fraction its extents, trims and splits use. 0 when the slot holds
// no string with a readable first section.
int32_t gco_string_spans(gco_data* slots, int32_t id);

// conic_closest_param, string_closest_param or pcurve_closest_param; -1 for a
// composite curve or any other type.
int project_point_to_gco_curve(gco_data* slots, int32_t id, const double P[3], double foot[3], double* param,
                               double* distance);

// Parameter range by type (see above). Another type, a composite curve
// included, writes "Error in definition of curve extents" and "- unsupported
// curve type %d\n" to the error level and gives -1.
int get_gco_curve_extents(gco_data* slots, int32_t id, double* start, double* end);

// Sets the range: a conic's start_angle and end_angle; a string's first two
// points become its points at the fractions start and end (a two-point string
// becomes that piece of its line); a pcurve gets extents (start, end) and
// trim_flag 1 and is trimmed with trim_pcurve, whose result is returned. -1,
// nothing changed, for any other type.
int set_gco_curve_extents(gco_data* slots, int32_t id, double start, double end);

// The same, trimming a pcurve with trim_nurbs_pcurve (its parameter values
// kept).
int trim_gco_curve_to_range(gco_data* slots, int32_t id, double start, double end);

// Cuts one end off the curve at x (a parameter of the range [s, e] that
// get_gco_curve_extents gives): side 0 the start, when x lies in the first
// half and more than 1e-6 (e - s) from s; side 1 the end, when x lies in the
// second half and more than that from e; through trim_gco_curve_to_range,
// whose result is returned. Otherwise (a range that cannot be read included)
// nothing is done and the result is 0.
int trim_gco_curve_at(gco_data* slots, int32_t id, double x, int32_t side);

// Reverses the slot's curve in place: reverse_conic, reverse_string or
// reverse_pcurve; a composite curve or another type is left unchanged.
void reverse_gco_curve(gco_data* slot);

// ---- By generator (its held curve: 2 conic, 3 string, 6 pcurve) -------------------------

// eval_conic, eval_string, eval_pcurve; -1 for any other kind.
int generator_eval(const gco_generator* generator, int32_t n, const double* params, int32_t flag, double* out);

// Points and first derivatives (6 doubles per parameter): eval_conic_derivs,
// eval_string_derivs, eval_pcurve_derivs (by form); -1 for any other kind.
int generator_eval_derivs(const gco_generator* generator, int32_t n, const double* params, int32_t flag,
                          double* out);

// True when the generator holds a conic, string or pcurve.
bool generator_holds_curve(const gco_generator* generator);

// conic_closest_param, string_closest_param, pcurve_closest_param; -1 for any
// other kind.
int generator_closest_param(const gco_generator* generator, const double P[3], double foot[3], double* param,
                            double* distance);

// Parameter range by kind; another kind writes "Error in definition of
// generator extents" and "- unsupported generator curve type %d\n" to the error
// level and gives -1.
int get_generator_extents(const gco_generator* generator, double* start, double* end);

// A new pcurve of form 'n' for the held curve (the caller's, freed with
// free_pcurve): conic_to_nurbs_pcurve, string_to_pcurve, or a copy of the
// pcurve; a copy of form 's' or 'z' gets its clamped knots explicitly, form
// 'n', no trim, extents the first and last knot and the flags uniform,
// rational, closed, iges_type and planar 0. The generator is not changed.
// -1 (*result null) for another kind or when the conversion or copy fails.
int generator_to_pcurve(const gco_generator* generator, gco_pcurve** result);

#endif
