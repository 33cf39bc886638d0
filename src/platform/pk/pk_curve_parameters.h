// What the curve calls share: a curve's kernel parameter and its interval,
// its points and derivatives at a kernel parameter, the nearest point to a
// given one, and the B-spline curve holding a curve's shape. Internal to
// src/platform/pk/ (pk_curve_evaluation.cpp holds the code).
//
// Kernel parameters are what the classic calls take and give (metres along
// lines, radians on circles and ellipses, knots on B-splines); Open CASCADE
// parameters are those of the curve's handles (CurveData in pk_session.h
// relates the two). Points are in millimetres, as the layer keeps them.
#ifndef KW_PLATFORM_PK_PK_CURVE_PARAMETERS_H
#define KW_PLATFORM_PK_PK_CURVE_PARAMETERS_H

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cmath>

#include "platform/pk/pk_session.h"

namespace pk_layer {

// The kernel's linear precision, in metres: a point this close to a curve
// lies on it; control points this close coincide; no radius or line is
// this short.
constexpr double kLinearPrecision = 1e-8;

// How far, relative to the larger of 1 and its ends' sizes, a parameter may
// lie outside a curve's interval and still count as its end (the rounding of
// a caller's t0 + s (t1 - t0)).
constexpr double kParameterSlack = 1e-11;

constexpr double kTwoPi = 2.0 * M_PI;  // the period of circles and ellipses

// The most chord points OUCOCU gives.
constexpr int kMaxChordPoints = 100000;

inline double occt_parameter(const CurveData& curve, double t) {
    return t * curve.parameter_scale() - curve.parameter_offset();
}
inline double kernel_parameter(const CurveData& curve, double occt) {
    return (occt + curve.parameter_offset()) / curve.parameter_scale();
}

// Circles and ellipses: closed, any angle is theirs, their period is 2 pi.
inline bool is_closed(const CurveData& curve) {
    return curve.type == KI_curve_circle || curve.type == KI_curve_ellipse;
}

// Whether a curve lies in space through a (u, v) curve on a surface (an SP
// curve, or a curve trimmed from one).
inline bool lies_on_surface(const CurveData& curve) { return curve.curve.IsNull(); }

// The curve's interval [t0, t1] in kernel parameters.
void curve_interval(const CurveData& curve, double* t0, double* t1);

// A parameter a call was given, checked against the curve: false when it is
// not finite or lies outside the interval of a curve that is neither closed
// nor a line; within the slack it is moved onto the interval's end.
bool parameter_on_curve(const CurveData& curve, double* t);

// The point (millimetres) at kernel parameter t, and its first derivative
// with respect to t.
gp_Pnt curve_point(const CurveData& curve, double t);
void curve_point_and_derivative(const CurveData& curve, double t, gp_Pnt* point, gp_Vec* derivative);

// The kernel parameter of the curve's point nearest to `point` (both in
// millimetres) over its interval, and the distance to it. On a closed curve
// the parameter lies in [t0, t0 + 2 pi). False when no nearest point was
// found.
bool nearest_parameter(const CurveData& curve, const gp_Pnt& point, double* t, double* distance);

// Open CASCADE's B-spline curve from poles (millimetres), weights (null: not
// rational), a full knot vector of `total` knots and the degree, of data
// checked as CRBSPC checks it, into *made: 0, or KI_bad_knots when distinct
// knots lie too close for Open CASCADE to tell apart (the one check its
// constructor makes that CRBSPC's do not). (pk_curves.cpp)
int occt_bspline(const TColgp_Array1OfPnt& poles, const TColStd_Array1OfReal* weights, const double* knots,
                 int total, int degree, Handle(Geom_BSplineCurve)* made);

// A B-spline curve (millimetres) with the same parameter as `curve`'s Open
// CASCADE curve over its interval; null for an SP curve. The exact
// conversion of Open CASCADE, made non-periodic; a B-spline curve is copied.
Handle(Geom_BSplineCurve) bspline_of(const CurveData& curve);

// --- B-spline data given back (pk_curve_output.cpp) ----------------------------
// What OUBSPC, OUBSCU and OUBSED give has the form CRBSPC is given
// (GivenBSpline): metres, weights after the points when rational, the full
// knot vector in kernel parameters.

// The data of an Open CASCADE B-spline curve (millimetres) whose parameter
// is that of `curve`'s handle.
GivenBSpline bspline_out(const Handle(Geom_BSplineCurve)& bspline, const CurveData& curve);

// Makes the three lists (points, knots, an empty property list) and writes
// the outputs; on a failure the lists made so far are deleted again, so
// that the call makes nothing.
int give_bspline(const GivenBSpline& out, int* dimension, int* order, int* count, int* points, int* knots,
                 int* properties, int* property_count);

}  // namespace pk_layer

#endif
