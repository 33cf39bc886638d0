// Point inversion onto conics (GCO type 2): the parameter of the curve point
// nearest to a given point (the foot), the foot and the distance.
//
// Forms assumed (gco_conic, gco/objects/curves.h; evaluation in conic_eval.h):
//   - a model point p has plane coordinates x = sum_i p[i] orient[i][0] and
//     y = sum_i p[i] orient[i][1] (orient is orthonormal, its transpose is its
//     inverse); vertex carries the position;
//   - g(t) = (P - C(t)) . C'(t) is positive while the foot lies at a larger
//     parameter; the iterations keep the foot between parameters where g
//     changes sign.
//
// Every routine takes the point P (3 doubles, model space) and writes the foot
// (3 doubles, model space), the native parameter t and the distance |P - foot|;
// the result is 0 when a foot was found and -1 otherwise, the outputs then
// carrying no meaning. Nothing is printed and the conic is never changed.
//
// Arcs are solved in closed form. Ellipses, hyperbolas and parabolas bracket
// the foot among nine samples over the range (widened a little), then iterate
// with safeguarded secant steps on the Newton corrections g / |C'|^2 until two
// successive points are closer than 0.01 tol (at most 50 steps).
#ifndef KW_GEOMETRY_CONIC_INVERSION_H
#define KW_GEOMETRY_CONIC_INVERSION_H

struct gco_conic;

// The conic as the circle of radius hmajor about vertex in its plane, whatever
// its type letter. The angle a of P about the centre (start_angle when P lies
// on the axis, within 1e-6 of the centre in the plane) gives
// t = a - theta + 2 pi k, k = start_angle / (2 pi) truncated; t is then moved
// by whole turns into the range, with a slack that follows the sweep when P is
// near the circle (|d^2 - r^2| < 0.1 r^2), else 1e-6. When only the opposite
// angle fits the range, t is moved by a half turn and the foot is the circle
// point opposite P's direction. A point on the circle (|d^2 - r^2| < 0.01 r^2)
// whose angle fits nowhere keeps t (plus 2 pi when negative), outside the
// range. -1 when nothing fits and P is off the circle. dist includes P's
// height above the plane.
int conic_parameter_of_point(const gco_conic* conic, const double P[3], double foot[3], double* t,
                             double* dist);

// Arcs by conic_parameter_of_point; ellipses, hyperbolas and parabolas (and
// any other letter, which then fails at its evaluation) iterated with the
// tolerance 1e-6, a hyperbola sample range kept clear of the asymptote
// parameters +-pi/2, and the ellipse escape: when an ellipse step runs more
// than 3.14 outside the range, a full ellipse restarts from a bracket end and
// a partial one is solved again over the full turn about its middle.
int project_point_on_conic(const gco_conic* conic, const double P[3], double foot[3], double* t, double* dist);

// The same with the caller's tolerance tol (a length), the ellipse sample
// range for hyperbolas too (with a margin of 0.001 of the range) and no
// ellipse escape.
int project_point_on_conic_tol(const gco_conic* conic, const double P[3], double tol, double foot[3], double* t,
                               double* dist);

// 'a': conic_parameter_of_point; 'e', 'h', 'p': project_point_on_conic; any
// other type: -1.
int conic_closest_param(const gco_conic* conic, const double P[3], double foot[3], double* t, double* dist);

#endif
