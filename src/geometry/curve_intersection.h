// Common point of two curves near a given point, and the point where a curve
// meets a given line.
//
// Forms assumed: curves are objects with their GCO type (2 conic, 3 string,
// 6 pcurve); curve 1 is projected onto and evaluated through the by-slot
// routines (project_point_on_curve_entity, eval_gco_curve_derivs) as a
// one-slot array. A line is a point P and a unit direction D. X is a point of
// 3 doubles, the start on entry and the result on exit; tol is an absolute
// distance; param receives the parameter on curve 1 of the final point.
//
// The method alternates projections and tangent-line intersections: curve 2
// is linearised at the projection of X onto it, and X moves to where that
// tangent line meets curve 1 (itself linearised the same way, repeatedly).
// Statuses: 0 found (X moved, param set); -1 otherwise, X then holding the
// last point reached. No messages of their own.
#ifndef KW_GEOMETRY_CURVE_INTERSECTION_H
#define KW_GEOMETRY_CURVE_INTERSECTION_H

#include <cstdint>

// By curve 2's type: conic, string or pcurve; -1 for any other type.
int intersect_curves_near_point(void* curve1, int32_t type1, void* curve2, int32_t type2, double X[3], double tol,
                                double* param);

// Curve 2 a conic: at most 25 rounds of projection onto the conic and
// intersect_curve_with_line with its (unit) tangent; 0 after convergence (a
// step below tol) and also after the 25 rounds; -1 when a projection or line
// intersection fails.
int intersect_conic_near_point(void* curve1, int32_t type1, void* conic, double X[3], double tol, double* param);

// Curve 2 a pcurve: the same with a working tolerance starting at 1000 tol
// and lowered tenfold up to three times (when the step falls below it, or
// after 10, 20, 30 rounds at one level); at the last level a step below tol
// ends it.
int intersect_pcurve_near_point(void* curve1, int32_t type1, void* pcurve, double X[3], double tol, double* param);

// Curve 2 a string of one section of two points: one intersect_curve_with_line
// with its line; -1 for any other string.
int intersect_string_near_point(void* curve1, int32_t type1, void* string, double X[3], double tol, double* param);

// X moves onto the curve where it meets the line (P, D): at most 10 rounds of
// projecting X onto the curve (tolerance 0.1 tol) and intersecting the curve's
// tangent line there with (P, D). 0 when X's distance from its projection
// (plus, in the first round, from the line) is below tol; -1 when a
// projection or evaluation fails, the tangent runs parallel to the line
// (within 1e-5) or has no length, or 10 rounds do not converge.
int intersect_curve_with_line(void* curve, int32_t type, const double P[3], const double D[3], double X[3],
                              double tol, double* param);

#endif
