// Point projection helpers that the checking code shares with the geometry
// library and the other stages: projection on a segment with the parameter
// kept within the segment, on a line given by a point and a direction, and on
// a curve entity or curve object by its GCO type.
//
// Projection results, in this order: the foot (3 doubles, model space), the
// parameter of the foot and the distance from the point to the foot. A
// failing projection leaves its outputs without meaning.
#ifndef KW_GEOMETRY_CURVE_PROJECTION_HELPERS_H
#define KW_GEOMETRY_CURVE_PROJECTION_HELPERS_H

#include <cstdint>

struct gco_data;

// Foot of P on the segment from A to B over the first dim coordinates (dim 2
// or 3): point_line_projection gives s (0 at A, 1 at B); s below 0 makes A the
// foot with s = 0, s above 1 makes B the foot with s = 1, the distance then
// being |P - A| or |P - B| over the dim coordinates. foot gets dim doubles.
// Returns 0; -1 with nothing written when dim is not 2 or 3 or a pointer is
// null.
int closest_point_on_segment_clamped(const double A[3], const double B[3], const double P[3], int dim,
                                     double* foot, double* s, double* distance);

// Foot of P on the infinite line through A and A + d (dim 2 or 3): the
// parameter is measured in units of |d| and not limited. Returns the result
// of point_line_projection.
int project_point_to_line_dir(const double A[3], const double d[3], const double P[3], int dim, double* foot,
                              double* param, double* distance);

// Projection of P on the curve entity in slot id, by its GCO type: conic of
// type 'a' conic_parameter_of_point (tol not used), 'e', 'h', 'p'
// project_point_on_conic_tol with tol; string string_closest_param (tol not
// used); pcurve project_point_on_pcurve with tol. The result of that routine;
// -1 for another type or conic type, or a slot without an entity.
int project_point_on_curve_entity(gco_data* slots, int32_t id, const double P[3], double tol, double foot[3],
                                  double* param, double* distance);

// The same projection started from a parameter near the foot, such as the
// foot's parameter of a point close to P found before:
//   - an arc in closed form, the foot on the ray from the centre through P
//     (in the arc's plane), its parameter the angle on the turn nearest to
//     t_start; P within 1e-6 of the radius from the centre, or an angle
//     outside the arc's range, take the full projection;
//   - an ellipse, hyperbola or parabola, and an untrimmed, unweighted
//     pcurve with a knot array: Gauss-Newton steps on
//     g(t) = (P - C(t)) . C'(t) from t_start in the curve's own frame, at
//     most 12, ending when a step moves the curve point less than 0.01 tol
//     (the foot that curve point) or less than 0.1 tol (the foot the point
//     on the tangent that the step reaches, which lies off the curve by
//     half the curvature times the step squared). A step that leaves the
//     parameter range, that does not settle, or a tangent shorter than
//     1e-12 take the full projection.
// A start value that is not a finite number or lies outside the parameter
// range, and any other curve (strings, weighted or trimmed pcurves,
// composite curves) take project_point_on_curve_entity. The steps find the
// foot nearest to the start value, which is the global one only when
// t_start lies near it: callers pass the parameter of a foot of a
// neighbouring point.
int project_point_on_curve_entity_near(gco_data* slots, int32_t id, const double P[3], double tol, double t_start,
                                       double foot[3], double* param, double* distance);

// Nearest point of a curve object of the given GCO type to P, without a
// tolerance: conic 'a' conic_parameter_of_point, 'e', 'h', 'p'
// project_point_on_conic; string project_point_on_string; pcurve
// pcurve_closest_param. 0 when found; -1 for another type or conic type, or
// when the routine fails.
int closest_point_on_curve_by_type(void* curve, int type, const double P[3], double foot[3], double* param,
                                   double* distance);

#endif
