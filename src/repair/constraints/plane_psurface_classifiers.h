// Comparisons of two planes and of two psurfaces that meet along an edge,
// for the constraint detection, the ordering and the psurface fixes.
#ifndef KW_REPAIR_CONSTRAINTS_PLANE_PSURFACE_CLASSIFIERS_H
#define KW_REPAIR_CONSTRAINTS_PLANE_PSURFACE_CLASSIFIERS_H

#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"

// 1 same origin and vectors (within tol), 2 coincident, 3 parallel and
// farther apart than tol, 0 otherwise (normals whose dot product differs
// from +-1 by more than 1e-5, or a degenerate plane).
int compare_planes(const gco_plane* p, const gco_plane* q, double tol);

// 10 when both have the same net sizes, degrees, knots (within 1e-6 of P's
// knot spans), control points and origin (within tol), else 0.
int psurfaces_identical(const gco_psurface* p, const gco_psurface* q, double tol);

// For the boundary of edge form c on P and d on Q: 10 identical nets, 1 the
// same boundary, 2 the same ends with another knot spacing, degree or point
// count, 3 boundaries meeting at one end, 4 not meeting or forms that do not
// pair, 0 forms 0 (or 0 with an interior iso line).
int match_psurf_psurf(const gco_psurface* p, const gco_psurface* q, int c, int d, double tol);

#endif
