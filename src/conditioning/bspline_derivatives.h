// Derivatives of B-spline curves and surfaces for the degree reductions and
// the curve and surface reports: a pcurve's point and derivatives computed in
// a chosen knot span (left or right values at a knot), the derivative table of
// a (rational) tensor-product surface, its twist, the derivatives at the
// corners of every patch of a psurface, and curvature from derivatives.
//
// Forms assumed:
//   - stored knot vector (gco/objects/pcurve.h): n + p - 1 values for n control
//     points of degree p. Curve span s (s = 0, 1, ...) runs from stored knot
//     p + s - 1 to stored knot p + s and is acted on by control points
//     s .. s + p; at a knot, the span that ends there gives the left
//     derivatives, the span that starts there the right ones;
//   - clamped knot vector: the stored vector with its first and last value once
//     more (n + p + 1 values). The surface routines name a span by the index,
//     in the clamped vector, of the knot at its start (p for the first span);
//     its control points are span - p .. span;
//   - homogeneous control net: ncols columns (one per u index), each a pointer
//     to nrows points of 4 doubles (x w, y w, z w, w); w = 1 when
//     non-rational;
//   - basis derivative array: (d + 1) rows of (degree + 1) doubles, as
//     bspline_basis_derivs fills it (math/bspline_basis.h);
//   - derivative table of a surface: entry (k, l), k + l <= d, holds
//     d^(k+l) S / du^k dv^l at index (k (d + 1) + l), 3 doubles per entry
//     (4 in the homogeneous table); entries with k + l > d are not written.
#ifndef KW_CONDITIONING_BSPLINE_DERIVATIVES_H
#define KW_CONDITIONING_BSPLINE_DERIVATIVES_H

#include <cstdint>

struct gco_pcurve;

// Point, first and second derivative (order clamped to 0 .. 2; out gets
// order + 1 rows of 3 doubles) of the pcurve at t computed in span `span`; the
// pcurve's origin is added to the point when add_origin is set. A rational
// pcurve whose weights all lie within 1e-8 of the first weight is evaluated
// as polynomial and its rational flag is cleared. Returns 0; -1 (out not
// written) for an unusable pcurve or span, a t that is not finite or a
// failed basis or evaluation.
int pcurve_span_derivatives(gco_pcurve* curve, double t, int32_t span, int32_t order, int32_t add_origin,
                            double* out);

// pcurve_span_derivatives without the weight test: the rational flag is taken
// as it stands and the curve is not changed. For walks over every span of a
// curve, which make the test once with a first call of
// pcurve_span_derivatives, so that they stay linear in the spans.
int pcurve_span_derivatives_as_flagged(const gco_pcurve* curve, double t, int32_t span, int32_t order,
                                       int32_t add_origin, double* out);

// Derivatives up to total order d at one point of the surface of degrees p and
// q on the given spans (clamped indices) with the given basis derivative
// arrays ((d + 1) rows each): out is the table of 3-double entries. For a
// rational net the homogeneous derivatives are turned into the surface's by
// rational_surface_derivs. Returns 0; -1 for unusable arguments.
int nurbs_surface_derivs(int32_t p, int32_t uspan, const double* ubasis, int32_t q, int32_t vspan,
                         const double* vbasis, const double* const* net, int32_t rational, int32_t d, double* out);

// The surface's derivative table (3 doubles an entry) from the homogeneous
// one (4 doubles an entry: weighted coordinates, then weight). Returns 0; -1
// when d < 0, an array is null or the weight is zero.
int rational_surface_derivs(const double* homogeneous, int32_t d, double* out);

// The twist d2S / du dv (3 doubles) at one point: entry (1, 1) of
// nurbs_surface_derivs with d = 2 (basis arrays of 3 rows). 0 or -1.
int psurface_twist(int32_t p, int32_t uspan, const double* ubasis, int32_t q, int32_t vspan,
                   const double* vbasis, const double* const* net, int32_t rational, double out[3]);

// For every patch (v span outer, u span inner: patch index = v span index x
// uspans + u span index) and each of its corners in the order (u start, v
// start), (u end, v start), (u start, v end), (u end, v end), 18 doubles
// into out: S, dS/du, d2S/du2, dS/dv, d2S/dv2, d2S/du dv, each computed on the
// patch's own spans (limits from inside the patch). uknots and vknots are the
// clamped vectors; umults and vmults the multiplicities of their uspans + 1
// and vspans + 1 distinct values. order is 2. out holds
// uspans x vspans x 4 x 18 doubles. Returns 0; -1 for unusable arguments or a
// failed basis evaluation.
int psurface_patch_corner_derivatives(const double* const* net, int32_t ncols, int32_t nrows, int32_t p,
                                      int32_t q, const double* uknots, int32_t uspans, const int32_t* umults,
                                      const double* vknots, int32_t vspans, const int32_t* vmults,
                                      int32_t rational, int32_t order, double* out);

// Curvature of a curve from its first and second derivative: |d1 x d2| /
// |d1|^3, or 0 when |d1 x d2| is not above 1e-6 (a straight piece or a
// vanishing tangent).
void curvature_from_derivatives(const double d1[3], const double d2[3], double* kappa);

#endif
