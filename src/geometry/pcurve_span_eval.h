// Evaluation of a pcurve at parameters whose knot spans the caller already
// knows: no span search, one basis evaluation per parameter. The sample table
// of the geometry library and the closest-approach searches of the checking
// code evaluate many parameters this way.
//
// The pcurve is evaluated as a B-spline on its stored knot vector
// (npoints + degree - 1 knots, math/bspline_basis.h), whatever its form
// letter, with the weights when `rational` is nonzero and with `origin` added
// to every point. A span hint is the index of the first control point whose
// basis function is nonzero on the span (the `first` of bspline_basis_derivs);
// a parameter off its span extrapolates that span's polynomial.
#ifndef KW_GEOMETRY_PCURVE_SPAN_EVAL_H
#define KW_GEOMETRY_PCURVE_SPAN_EVAL_H

#include <cstdint>
#include <vector>

struct gco_pcurve;

// Writes 6 doubles per parameter into out: the point (origin included), then
// the first derivative when nderiv is above 0 (zeros otherwise). With flag 1 a
// parameter v stands for start + (end - start) v over the extents of a
// trimmed pcurve (trim_flag 1) or the first and last stored knots. When
// `rational` is 1 and every weight lies within 1e-8 of the first, `rational`
// is set to 0 in the pcurve itself and the evaluation runs without weights.
// Returns 0; -1 as soon as a parameter fails (a hint outside the control
// points, a parameter that is not finite, a zero weighted sum; the results of
// the parameters before it stay written), or for a null or unusable pcurve
// (degree below 1, fewer than degree + 1 points, no points or knots), a
// negative count or missing arrays.
int eval_pcurve_at_spans(gco_pcurve* curve, int32_t count, const double* params, int32_t flag,
                         const int32_t* spans, int32_t nderiv, double* out);

// The control points of the pcurve unpacked for evaluation with work room
// for w parameters: *degree, *npoints, *nknots (npoints + degree - 1),
// *rational, and in one block of doubles the xyz array (3 npoints), the
// weight array (npoints) and the work area ((2 degree + 2) w doubles).
// *block is malloc'd; the caller frees it with free(). The three pointers
// point into it. Returns 0; -1 with *block null for a null or unusable
// pcurve (as eval_pcurve_at_spans), a negative w or when memory runs out.
int unpack_nurbs_pcurve(const gco_pcurve* curve, int32_t w, int32_t* degree, int32_t* npoints, int32_t* nknots,
                        int32_t* rational, double** block, double** xyz, double** weights, double** work);

// The doubles 0, 1, ..., b - a (b - a + 1 values) in list; an empty list
// when b < a.
void make_index_list(int32_t a, int32_t b, std::vector<double>& list);

// Foot of P (model space) on the pcurve from the start parameter *t. Mode 1
// runs at most 10 Newton steps from *t, each bounded by the average knot
// span (last knot - first knot) / (degree + npoints - 1), with damping when
// the steps oscillate and a push when they shrink slowly; converged when two
// successive points lie closer than 0.01 tol (the first compared with P
// itself). When they do not settle, a bracket search of at most 50 steps on
// the knot interval holding *t (the distinct knots of a NURBS form, else
// the integer parameters 0 .. npoints - degree) follows, on
// g(s) = (P - C(s)) . C'(s). A failed evaluation, a vanishing derivative, a
// bracket that does not hold the foot or a search that does not settle ends
// in the general inversion project_point_on_pcurve, whose result is
// returned; any mode but 1 goes there at once. Writes *t, foot (3 doubles,
// origin included) and *dist. Returns 0, or the general inversion's result.
int project_point_on_nurbs_pcurve_from(gco_pcurve* curve, const double P[3], int32_t mode, double tol, double* t,
                                       double foot[3], double* dist);

#endif
