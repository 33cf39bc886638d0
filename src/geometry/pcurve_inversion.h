// Point inversion onto pcurves (GCO type 6), and onto any curve object by its
// GCO type: the parameter of the curve point nearest to a given point (the
// foot), the foot and the distance.
//
// Every routine takes the point P (3 doubles, model space) and writes the foot
// (3 doubles, model space), the absolute curve parameter t (not normalised)
// and the distance |P - foot|; the result is 0 when a foot was found and -1
// otherwise, the outputs then carrying no meaning. Nothing is printed.
//
// A straight pcurve (degree 1, two points, not rational or with weights that
// agree) has its foot in closed form instead, as the stages below find it
// within their tolerance: the foot on the segment between its two points,
// and beyond an end, up to 1.25 parameter ranges out, on the segment
// continued; no sample table is built for it. Feet farther out take the
// stages (which continue the curve up to about 1.85 ranges out, else give
// the end point).
//
// Any other pcurve's inversion runs in three stages:
//   1. the start search on the sample table (pcurve_inversion_start.h), which
//      settles the result or names a span; when it finds nothing, a finer list
//      of p samples per table span is searched for a sign change of
//      g = (P - C) . C' instead;
//   2. the bracket: a span where the tangent turns back gets two short Newton
//      descents from its ends; a bracket without a sign change of g moves to
//      the first later (or earlier) sample where g changes sign, or is extended
//      beyond the samples in growing steps; a first estimate inside it;
//   3. at most 50 safeguarded steps mixing Newton steps, secant steps on the
//      corrections f = g / |C'|^2 and bisection, in the pcurve's own frame, with
//      one span search and one basis evaluation per step. They stop when two
//      successive points are closer than 0.01 tol and the last tangential
//      distance is below 0.1 tol (or the bracket is narrower than 1e-7 of the
//      knot range).
// Then the global check (pcurve_inversion_global.h) searches the knot domain
// for a point nearer than that foot by more than 0.001 tol, which replaces it
// (and gives the foot when the stages found none): the foot is the global
// one, not a local one the bracket led to.
// A closed, trimmed pcurve finally has its parameter wrapped into the trimmed
// range (wrap_closed_pcurve_param).
//
// The only lasting effects on the pcurve are the sample table built on first
// use and the clearing of `rational` when all weights agree within 1e-8.
#ifndef KW_GEOMETRY_PCURVE_INVERSION_H
#define KW_GEOMETRY_PCURVE_INVERSION_H

struct gco_pcurve;

// Foot of P on the pcurve with tol (a length). A pcurve without a knot array,
// with a degree below 1 or fewer than degree + 1 points gives -1.
int project_point_on_pcurve(gco_pcurve* curve, const double P[3], double tol, double foot[3], double* t,
                            double* dist);

// The foot of P on a pcurve inverted once, such as a curve made for one
// query: the foot project_point_on_pcurve finds (within tol), found without
// the sample table, which would cost more to build than the one search it
// serves. The global search of the knot domain (nearer_pcurve_foot, no
// bound) gives the nearest point; when that is an end of the domain where
// the curve runs away from P (on a curve that is not closed), Gauss-Newton
// steps continue on the end span beyond it, as the bracket extension of the
// inversion does, and a foot found there within the end span's own length
// that is nearer by more than 0.001 tol replaces it. A pcurve that already
// has a table, or that the global search cannot read (weights that are not
// positive, a degree above 25), takes project_point_on_pcurve, and no table
// is kept. Same results and outputs as project_point_on_pcurve.
int project_point_on_pcurve_once(gco_pcurve* curve, const double P[3], double tol, double foot[3], double* t,
                                 double* dist);

// project_point_on_pcurve with tol = 1e-6.
int pcurve_closest_param(gco_pcurve* curve, const double P[3], double foot[3], double* t, double* dist);

// By GCO type: conic (2) of type 'a' conic_parameter_of_point (tol not used),
// 'e', 'h', 'p' project_point_on_conic_tol with tol, any other conic type -1;
// string (3) project_point_on_string (tol not used); pcurve (6)
// project_point_on_pcurve with tol; any other type -1.
int project_point_on_curve(void* object, int type, const double P[3], double tol, double foot[3], double* t,
                           double* dist);

// Whether straight pcurves take the closed form (on 1, the default) or the
// iteration of the other pcurves (0), so that both ways can be compared.
// Returns the previous setting.
int pcurve_straight_closed_form(int on);

// Moves a parameter found below the start of a closed, trimmed pcurve by one
// period of the untrimmed curve into the trimmed range. Acts only when
// trim_flag is set and *t < extents[0]: with e = 1e-4 (extents[1] -
// extents[0]), when the untrimmed curve is closed (bspline_curve_sample_check
// on its control points) and *t < extents[0] - e, *t becomes *t + (k1 - k0)
// (k0, k1 its first and last stored knots) if that lies within
// [extents[0] - e, extents[1] + e]. The pcurve is not changed.
void wrap_closed_pcurve_param(const gco_pcurve* curve, double* t);

#endif
