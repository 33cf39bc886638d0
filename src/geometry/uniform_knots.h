// Distinct values of the clamped uniform knot vector that B-spline and Bezier
// pcurves and psurfaces (forms 's' and 'z') carry implicitly: 0, 1, ..., n - p
// for degree p and n control points, multiplicity p at both ends and 1 inside.
// The sample table of a pcurve and the splitting of faces at degenerate spans
// read the knot values of those forms from here.
#ifndef KW_GEOMETRY_UNIFORM_KNOTS_H
#define KW_GEOMETRY_UNIFORM_KNOTS_H

#include <cstdint>

// *count = n - p + 1; *values (doubles 0, 1, ..., n - p) and *mults (32-bit:
// p, 1, ..., 1, p) are new arrays of *count entries that the caller releases
// with free(). Returns 0; -1 with *count 0 and both pointers null when p < 1,
// n < p + 1, an output is null or memory runs out.
int uniform_knots(int32_t p, int32_t n, int32_t* count, double** values, int32_t** mults);

#endif
