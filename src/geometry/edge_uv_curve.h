// The (u, v) pcurve of a face edge on its face's surface, made from the
// edge's 3D curve entity (conic, string or pcurve): shortcuts for a plane and
// for an edge running out of a pole along an iso line, otherwise the curve is
// sampled (4 samples per span of its first parameter list), the samples are
// projected onto the surface, unwrapped across seams, snapped onto domain
// sides and repaired at pole ends, given (u, v) tangents and fitted span by
// span with cubic pieces; a fit that misses its tolerance refines the failed
// spans and fits again, at most twelve passes.
//
// Four entry points share one body: the general route (conics and strings)
// and the pcurve route, each with fixed tolerances or with a caller-given 3D
// tolerance t. Tolerances (/unit: divided by the run's unit scale when it is
// positive):
//
//                      fixed routes     routes with t
//   fit                5e-5             t (a circular arc: at most 0.1 radius)
//   snap               1e-5             0.2 t
//   projection         5e-6/unit        0.05 t
//   end side           0.001            0.001
//   pole iso line      0.001/unit       0.001/unit
//
// Arguments: sense > 0 keeps the curve's direction, 0 or less reverses it;
// ends receives the 3D start and end point of the edge in that direction (6
// doubles); *out the new pcurve (the caller owns it). All return 0 when the
// pcurve was made, -1 otherwise; on -1 neither *out nor ends carry a result.
// The work arrays are allocated once at the size the deepest refinement can
// reach; "could not allocate enough memory\n" at the error level when that
// fails. The run option make_face_force and the flag make_face_force_pass are
// raised around forced fits and always put back, so the routes are not
// re-entrant.
#ifndef KW_GEOMETRY_EDGE_UV_CURVE_H
#define KW_GEOMETRY_EDGE_UV_CURVE_H

#include <cstdint>

struct gco_data;
struct gco_pcurve;
struct surface_c0_lines;

// Conic and string curves; pole codes from surface_param_range.
int make_edge_uv_curve_general(gco_data* slots, int32_t surf, int32_t curve, int32_t sense, double ends[6],
                               gco_pcurve** out);
// Conic and string curves (and a pcurve copy) with the 3D tolerance t (finite,
// above 0); pole codes from get_surface_degenerate_sides with 0.001.
int make_edge_uv_curve_general_tol(gco_data* slots, int32_t surf, int32_t curve, int32_t sense, double t,
                                   double ends[6], gco_pcurve** out);
// Pcurve curves; the first parameter list is clipped to the extents of a
// trimmed pcurve. When refinement is exhausted a last-resort forced fit may
// still make the curve.
int make_edge_uv_curve_pcurve(gco_data* slots, int32_t surf, int32_t curve, int32_t sense, double ends[6],
                              gco_pcurve** out);
// Pcurve curves with the 3D tolerance t; no last-resort fit.
int make_edge_uv_curve_pcurve_tol(gco_data* slots, int32_t surf, int32_t curve, int32_t sense, double t,
                                  double ends[6], gco_pcurve** out);

// Span fits since the process started that were not made again: a pass
// whose samples, tolerances and fit stage were those of the failed fit of
// the pass before takes that fit's failure and span flags.
uint64_t edge_uv_repeated_fits();

// Frees whichever of the sixteen arrays is non-null (the work arrays other
// than the curve samples, and the first parameter list), then the lines of
// the record.
void free_uv_projection_buffers(double* points, double* surface_data, double* params, double* uv,
                                double* tangents, double* knots, double* work_knots, double* work_curve,
                                double* work_surface, double* work_params, double* work_uv, int32_t* span_flags,
                                double* dump_points, double* dump_feet, double* dump_uv, double* first_params,
                                surface_c0_lines* record);

#endif
