// Moving points and curves onto the intersection of two surfaces, for the
// repairs that close the gaps between the faces of a solid.
//
// edge_point_to_intersection moves a point onto the intersection curve of two
// surfaces by damped Newton steps: the point is projected onto surface a, the
// foot onto surface b, and the a-foot moved across the intersection within
// a's tangent plane by the step that reaches b's tangent plane at first order.
// massage_point_to_intersection moves the control points of a clamped
// B-spline until the curve lies, within tol, on one surface or on the
// intersection of two, inserting knots and recursing where the control points
// alone cannot bring it close enough.
//
// Curves handed to the massaging: degree p, npts control points of 3 doubles
// in absolute coordinates, npts + p - 1 stored knots (end multiplicity p, so
// that the end control points lie on the curve), npts weights used when the
// rational flag is 1.
#ifndef KW_GEOMETRY_INTERSECTION_MASSAGE_H
#define KW_GEOMETRY_INTERSECTION_MASSAGE_H

#include <cstdint>

struct gco_data;
struct gco_pcurve;

// Moves point (3 doubles, in/out) onto the intersection of surfaces a and b.
// Projections use 0.01 tol; with start_guess 1 the first projections start
// from uv_a and uv_b (in/out), afterwards always from the current pairs. The
// unit normals at the last feet are written to normal_a and normal_b.
// 0 when the point lies on both surfaces (also for tangent surfaces whose
// feet are closer than tol: the point is then their midpoint); -1 when a
// projection or normal fails (the point as moved so far), when the normals
// are parallel with the feet apart, or after 55 counted steps without
// convergence (the best point found, with its (u, v) pairs, when its gap was
// below 10000).
int edge_point_to_intersection(gco_data* slots, int32_t a, int32_t b, double tol, double point[3],
                               double normal_a[3], double normal_b[3], double uv_a[2], double uv_b[2],
                               int32_t start_guess);

// point = the midpoint of surface a at uv_a and surface b at uv_b. 0, or -1
// when an evaluation fails or the two points are more than tol apart.
int intersection_midpoint(gco_data* slots, int32_t a, int32_t b, const double uv_a[2], const double uv_b[2],
                          double tol, double point[3]);

// Moves the control points (and, with new knots, the knots) of the curve onto
// surface a (b negative) or onto the intersection of a and b within tol and
// writes the result into pcurve (control points relative to its origin; the
// arrays replaced when the curve gained points; its sample table dropped).
// points, knots and weights are changed in place at the top level (level 0
// from every outside caller); deeper levels work on copies. 0 when every
// check point is within tol; -1 when a target point cannot be found ("Massage
// point pt to surf Error\n" or "Massage point pt to intersection Error\n" at
// the debug level under the solid-fix debug switch; pcurve unchanged), when
// the curve needs more knots than the level limits allow (pcurve unchanged),
// or when a check failed in a span too short for knots (pcurve written).
// The work is bounded: every target point costs units (a foot on one surface
// 1, a search for the intersection 10) from kIntersectionMassageWorkBound
// shared by all levels of one call, and a curve that would need more than
// 4,096 control points is refused. Either ends the massage with -1 and the pcurve
// unchanged, as a failed target does.
int massage_point_to_intersection(gco_data* slots, int32_t a, int32_t b, gco_pcurve* pcurve, double tol,
                                  int32_t npts, int32_t p, double* knots, double* points, double* weights,
                                  int32_t rational, int32_t level);

// The same with the caller's work units: *work_left is spent by the call
// (left at 0 when it ran out). -1 for a null work_left.
constexpr int64_t kIntersectionMassageWorkBound = 50000;
int massage_point_to_intersection(gco_data* slots, int32_t a, int32_t b, gco_pcurve* pcurve, double tol,
                                  int32_t npts, int32_t p, double* knots, double* points, double* weights,
                                  int32_t rational, int32_t level, int64_t* work_left);

#endif
