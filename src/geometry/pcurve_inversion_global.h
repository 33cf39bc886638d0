// The global check of a point inversion onto a pcurve: whether any point of
// the pcurve's knot domain lies nearer to P than a foot already found, and if
// so the nearest one. The search of project_point_on_pcurve starts from the
// sample table and follows one bracket, so it can settle on a local foot; this
// check makes its answer the global one.
//
// The curve is read as the inversion reads it: form 'n' on its stored knots,
// weights when `rational` is set, the origin added. Each knot span of the
// domain [stored knot p - 1, stored knot n - 1] becomes a rational Bezier
// piece; a piece is searched by branch and bound:
//   - the piece lies in the convex hull of its control points (positive
//     weights), so the distance from P to their box bounds it from below: a
//     piece that cannot come nearer than the best distance so far, less the
//     margin, is dropped;
//   - the sign of f(t) = (C(t) - P) . C'(t) is the sign of the polynomial
//     (A - P W) . (A' W - A W') (A the weighted points, W the weight), whose
//     Bernstein coefficients bound its sign changes: none, the distance is
//     monotone and the piece's nearest point is an end; one from - to +, one
//     interior foot, found by a bracketed root search; else the piece is
//     halved (de Casteljau) and both halves searched.
// On a piece holding the known foot's parameter the root search starts there,
// so that a known foot on the normal costs a step or two, and one that
// settled short of the normal is corrected. The ends of the pieces are curve
// points and tighten the bound as they come.
#ifndef KW_GEOMETRY_PCURVE_INVERSION_GLOBAL_H
#define KW_GEOMETRY_PCURVE_INVERSION_GLOBAL_H

struct gco_pcurve;

// Looks for a point of the pcurve nearer to P (model space) than bound (a
// distance; HUGE_VAL when no foot is known) by more than margin (>= 0);
// known_t is the parameter of the known foot (any value outside the domain
// when there is none), tol (a length) the accuracy asked of a new foot along
// the curve. Returns 1 with foot (origin included), t and dist of the nearest
// point found; 0 when no point is nearer by more than the margin (outputs not
// written); -1 when the curve cannot be searched this way (no knots, fewer
// than degree + 1 points, a weight that is not positive, a value that is not a
// number), outputs not written.
int nearer_pcurve_foot(const gco_pcurve* curve, const double P[3], double bound, double known_t, double margin,
                       double tol, double foot[3], double* t, double* dist);

#endif
