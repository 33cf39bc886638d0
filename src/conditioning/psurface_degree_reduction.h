// Degree reduction of NURBS psurfaces for output formats that accept surfaces
// of limited degree (JT: 15 at most).
//
// reduce_psurface_degree replaces a psurface in place by a non-rational
// piecewise Bezier surface of degree at most 3 in each direction:
//   1. breakpoints in u (v) valid for every row (column) of the net: each row
//      is split into polynomial Bezier segments in power form and every
//      segment is cut where the terms of degree 4 and above of some row stray
//      more than the tolerance from a cubic (cubic_split_fractions, at most
//      100 pieces a segment);
//   2. the patch boundaries: the iso-curves of the input at the v (u)
//      breakpoints, made Hermite cubics through the input's points and
//      tangents at the u (v) breakpoints (the curve reduction's pieces);
//   3. the interior poles of every patch from the input's twist vectors at
//      its corners;
//   4. knot removal within half the tolerance in each direction.
// With the environment variable DEG_RED_PSURF set, the reduction's
// derivative report (print_psurface_derivatives_reduction) is printed for
// the input surface and for the new one, and 50 points on the main diagonal
// of the parameter box are compared before and after (info level).
//
// Psurface forms (gco/objects/psurface.h): stored knots ncols + udegree - 1
// and nrows + vdegree - 1, rows of ncols points of four doubles (x, y, z, w)
// relative to the origin, which stays as it is.
#ifndef KW_CONDITIONING_PSURFACE_DEGREE_REDUCTION_H
#define KW_CONDITIONING_PSURFACE_DEGREE_REDUCTION_H

#include <cstdint>
#include <vector>

struct gco_psurface;

// Replaces the NURBS psurface (kind 'n') by a non-rational surface of degree
// at most 3 in each direction within tol (a length in model units). Returns 0
// on success and for a non-rational surface of degrees at most 3 (unchanged);
// -1 with a message and the surface unchanged for another kind, a net or knot
// vector that is not usable (missing arrays, counts that do not fit, degree
// above kMaxReducibleDegree, knots that decrease or are not finite, control
// points or weights that are not finite or not positive), a tolerance that is
// not positive, a failed iso-curve, derivative or twist evaluation, or a new
// net that would need more than 32767 rows or columns.
int reduce_psurface_degree(gco_psurface* surface, double tol);

// One row or column curve (n points packed x, y, z, degree p, stored knots
// n + p - 1, weights when rational) as Bezier segments in power form: *count
// segments of degree *degree (p, or the polynomial degree of the curve
// reduction's rational segments), each (degree + 1) coefficient triples
// c0 .. cq on the segment's local parameter 0 .. 1. Returns 0; -1 for unusable
// input.
int curve_power_segments(const double* points, int32_t n, int32_t p, const double* knots, int32_t rational,
                         const double* weights, std::vector<double>& coefficients, int32_t* count, int32_t* degree);

// Split fractions 0 = f0 < ... < fm = 1 (hundredths) of one segment shared by
// several curves: segments[i] is that segment of curve i in power form
// ((q + 1) triples). A cut falls where the terms of degree 4 and above of some
// curve exceed tol; the last cut is moved back towards the middle of the
// remaining part when the rest would be short.
void cubic_split_fractions(const std::vector<const double*>& segments, int32_t q, double tol,
                           std::vector<double>& fractions);

// One breakpoint list for all curves (curves[i]: s segments of degree q in
// power form, all with the distinct knots knots[0 .. s]): knots[0], then for
// every segment the cuts of cubic_split_fractions mapped onto its knot span
// (the span's end exactly). knot_index gets s + 1 entries: the index in
// breakpoints of each distinct knot (0 and the last index at the ends).
void merge_cubic_breakpoints(const std::vector<std::vector<double>>& curves, int32_t s, int32_t q, const double* knots,
                             double tol, std::vector<double>& breakpoints, std::vector<int32_t>& knot_index);

// Interior poles of one patch of the new net (points of 3 doubles, ncols a
// row, patch corner pole at row r0, column c0; degrees du in u, dv in v) from
// the twists t00, t10, t01, t11 at its corners (u, v) and its parameter
// lengths: each corner's twist is matched (degrees 3 x 3), or each interior
// pole is the mean of its two corners' estimates (3 x 2, 2 x 3). Other degree
// pairs have no interior poles to set.
void set_patch_interior_poles(double* net, int32_t ncols, int32_t r0, int32_t c0, int32_t du, int32_t dv,
                              const double t00[3], const double t10[3], const double t01[3], const double t11[3],
                              double delta_u, double delta_v);

// Removes the knots of the new net (R rows of C points of 3 doubles,
// non-rational, degrees du and dv, clamped knot vectors of C + du + 1 and
// R + dv + 1 values) that the tolerance allows, t/2 in each direction: a knot
// value is removed from every row (column) the least number of times any row
// (column) allows, possibly altogether. Works on copies: returns 0 with net,
// counts and knot vectors updated, or -1 (message) with all of them as they
// were.
int remove_psurface_knots(std::vector<double>& net, int32_t* R, int32_t* C, int32_t du, int32_t dv,
                          std::vector<double>& uknots, std::vector<double>& vknots, double tol);

#endif
