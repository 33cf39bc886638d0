// Surface simplification: freeform surfaces (psurfaces) that describe simpler
// shapes within a tolerance become surfaces of revolution or tabulated
// cylinders, and a tabulated cylinder of a straight profile becomes a plane.
// The cylinder, cone, sphere and torus forms of a surface of revolution are
// made by srevolution_to_analytic (analytic_conversion.h).
//
// Forms assumed (gco/objects/psurface.h, surfaces.h): a psurface's u runs
// along a row (over its ncols columns), v across its nrows rows; control
// points are (x, y, z, w) with unweighted coordinates, relative to the
// surface's origin. Iso curves are those of surface_iso_curve
// (psurface_iso_curves.h); "the iso curve at u = a" holds u and runs in v.
// A surface of revolution made here turns its generator about the axis
// string C .. C + N (N the normal of the circular iso lines) from angle 0 to
// the sweep of those circles; a tabulated cylinder sweeps its profile (the
// first row's or column's iso curve) along the directrix string (0, 0, 0) ..
// h D between the bounds 0 and h.
//
// Every conversion leaves its input as it was and returns a new object owned
// by the caller, or fails with nothing made.
#ifndef KW_GEOMETRY_SURFACE_SIMPLIFICATION_H
#define KW_GEOMETRY_SURFACE_SIMPLIFICATION_H

#include <cstdint>

struct gco_pcurve;
struct gco_plane;
struct gco_psurface;
struct gco_srevolution;
struct gco_tcylinder;

// A new surface of revolution equal to the psurface within tol (a length) in
// *revolution (freed with free_srevolution): the iso curve near u = 0 (offset
// from a pole there) must be a circular arc (pcurve_to_arc, tol) and so must
// the iso curves at k = udegree + 2 steps over every knot interval in u, all
// with one centre line, one normal (|N.N' - 1| <= tol) and one sweep (within
// 1e-6); the generator is the iso curve at v = 0 as a line, an arc or the
// pcurve itself (its collinear C0 joints merged with 0.1 tol). Failing that,
// the same with u and v exchanged and the generator (at u = 0) reversed.
// Poles must lie on the axis (check_poles_on_axis). A straight generator
// perpendicular to the axis (|cos| < 0.001, a flat annulus) is refused.
// Returns 0; -1 with *revolution untouched otherwise.
int psurface_to_srevolution(const gco_psurface* psurface, gco_srevolution** revolution, double tol);

// Whether the poles of the psurface (u_code, v_code: 1 start side collapsed, 2
// end side, 3 both; range {u_min, v_min, u_max, v_max}) lie on the axis
// through axis_point along the unit axis_direction: with a pole at a start
// side and one at an end side, the direction between the two pole points
// (turned to agree) must be within tolerance of the axis direction
// (|cos - 1|) and replaces it; a start pole point must then lie within
// tolerance of the axis and becomes the axis point; with end poles only, the
// end pole point must, and the axis point moves to its level on the axis.
// The pole points are the corners (u_min, v_min) and (u_max, v_max). 0 when
// they lie on it (or there are no poles, or the corners cannot be evaluated);
// -1 otherwise (the axis may have been turned already).
int check_poles_on_axis(const gco_psurface* psurface, double tolerance, int32_t u_code, int32_t v_code,
                        double axis_point[3], double axis_direction[3], const double range[4]);

// Removes, in place, the C0 joints of a NURBS pcurve (form 'n', degree above
// 1) where the curve only runs straight on: at an interior knot of
// multiplicity equal to the degree, with joint control point P between A and
// B, when |B - A| >= tol, P lies within tol of the line A B strictly between
// A and B (a.b > tol and a.b < |a|^2 for a = B - A, b = P - A) and, for a
// rational curve, A, P and B have one weight. P is deleted, the knot's
// multiplicity drops by one and the knots after it (with the trim extents
// beyond it) are stretched about it so that the curve keeps its shape and
// becomes C1 there. Returns 0 always.
int merge_collinear_c0_joints(gco_pcurve* curve, double tol);

// A new tabulated cylinder in *tcylinder when every row of the control net is
// the first row moved along one direction D (from the first point of the
// first row to the first point of the last row), each coordinate within 0.9
// tol and each point moved the same distance along D within 0.9 tol; the
// profile is the iso curve at v = 0 as a line (pcurve_to_string, 0.1 tol),
// an arc (pcurve_to_arc, 0.1 tol) or the pcurve with its collinear joints
// merged (max(0.1 tol, tol - e), e the largest deviation found). Failing
// that, the same with rows and columns exchanged, the profile being the
// reversed iso curve at u = 0. Weights are not compared. Returns 0; -1 with
// *tcylinder untouched otherwise.
int psurface_to_tcylinder(const gco_psurface* psurface, gco_tcylinder** tcylinder, double tol);

// A new plane in *plane through the first point P of the tabulated
// cylinder's profile when that is a straight string of one section of two
// points, with u vector G the profile's direction, normal N = unit(G x E) for
// the sweep direction E of the directrix and v vector unit(N x G), so that
// a x + b y + c z = d holds N and d = N.P. Returns 0; -1 with *plane
// untouched when the profile or directrix is no such string or the
// directions are parallel (tolerance 1e-4).
int tcylinder_to_plane(const gco_tcylinder* tcylinder, gco_plane** plane);

#endif
