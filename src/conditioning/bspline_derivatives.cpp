// Curve and surface derivatives for the degree reductions and the reports.
// The surface routines follow The NURBS Book (Piegl and Tiller, 2nd ed.):
// algorithm A3.6 for the tensor-product derivatives, A4.4 for the rational
// ones.
#include "conditioning/bspline_derivatives.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "gco/objects/pcurve.h"
#include "math/bspline_basis.h"
#include "geometry/pcurve_eval.h"
#include "math/vector_math.h"

namespace {

// Index products are formed in std::size_t, so large nets do not overflow int32_t. A negative v
// would wrap to a huge index, which is why the routines below check degrees, spans and orders
// before they index.
std::size_t sz(int32_t v) { return static_cast<std::size_t>(v); }

// Index of entry (k, l) in a derivative table of order d.
std::size_t entry(int32_t k, int32_t l, int32_t d) { return sz(k) * sz(d + 1) + sz(l); }

// True when every weight of the pcurve lies within 1e-8 of the first one.
bool weights_uniform(const gco_pcurve* curve) {
    // Reads the first point before any count test, so the caller must already know that the curve
    // has points.
    const double w0 = curve->points[3];
    // The tolerance is absolute, not relative to the first weight. Written as a negated <=, the
    // test also fails for a weight that is not a number, and such a curve stays rational.
    for (int32_t i = 1; i < curve->npoints; ++i)
        if (!(std::fabs(curve->points[sz(i) * 4 + 3] - w0) <= 1e-8)) return false;
    return true;
}

}  // namespace

// The arguments are checked here as well as in the routine called, because the weight test reads
// the points first. A flag cleared by that test stays cleared on the curve even when the
// evaluation then fails.
int pcurve_span_derivatives(gco_pcurve* curve, double t, int32_t span, int32_t order, int32_t add_origin,
                            double* out) {
    if (!curve || !curve->points || !curve->knots || !out || !std::isfinite(t)) return -1;
    const int32_t p = curve->degree, n = curve->npoints;
    // The last span is n - p - 1: with n = 5 and p = 3 the spans are 0 and 1, acted on by points
    // 0..3 and 1..4.
    if (p < 1 || n < p + 1 || span < 0 || span > n - p - 1) return -1;
    if (curve->rational && weights_uniform(curve)) curve->rational = 0;
    return pcurve_span_derivatives_as_flagged(curve, t, span, order, add_origin, out);
}

int pcurve_span_derivatives_as_flagged(const gco_pcurve* curve, double t, int32_t span, int32_t order,
                                       int32_t add_origin, double* out) {
    if (!curve || !curve->points || !curve->knots || !out || !std::isfinite(t)) return -1;
    const int32_t p = curve->degree, n = curve->npoints;
    if (p < 1 || n < p + 1 || span < 0 || span > n - p - 1) return -1;
    if (order < 0) order = 0;
    if (order > 2) order = 2;
    const int32_t rational = curve->rational ? 1 : 0;

    std::vector<double> basis(sz(order + 1) * sz(p + 1));
    // The stored vector has n + p - 1 values, and n + p - 1 is what the basis routine is given.
    // The span is passed on instead of being found from t, which lets a knot value be taken from
    // either side.
    if (bspline_basis_derivs(n + p - 1, p, curve->knots, t, order, span, basis.data()) != 0) return -1;

    // The span's own p + 1 points, packed (x, y, z) with their weights.
    std::vector<double> points(sz(p + 1) * 3), weights(sz(p + 1));
    // Point and weight are split because the evaluator takes them as two arrays. It receives just
    // these p + 1 points, so its point index 0 is control point span of the curve.
    for (int32_t i = 0; i <= p; ++i) {
        const double* P = curve->points + sz(span + i) * 4;
        for (int c = 0; c < 3; ++c) points[sz(i) * 3 + sz(c)] = P[c];
        weights[sz(i)] = P[3];
    }
    const double* offset = add_origin ? curve->origin : nullptr;
    return eval_rational_bspline_derivs(points.data(), weights.data(), p + 1, p, rational, 3, order, basis.data(),
                                        0, offset, out) == 0
               ? 0
               : -1;
}

// Solves the product rule for A = w S one entry at a time. For (1, 1) this gives S11 = (A11 - w01
// S10 - w10 S01 - w11 S00) / w00. S must not overlap A: with d = 2, entry 2 of S fills doubles
// 6..8 and would overwrite the weight of entry 1 at double 7, which is still needed.
int rational_surface_derivs(const double* A, int32_t d, double* S) {
    if (!A || !S || d < 0) return -1;
    const double w00 = A[entry(0, 0, d) * 4 + 3];
    if (!(w00 != 0.0) || !std::isfinite(w00)) return -1;
    auto w = [&](int32_t k, int32_t l) { return A[entry(k, l, d) * 4 + 3]; };
    // Rising k, then rising l, is required: entry (k, l) uses surface entries with a smaller k or
    // l, and they must already be in S.
    for (int32_t k = 0; k <= d; ++k)
        for (int32_t l = 0; l <= d - k; ++l) {
            double v[3];
            for (int c = 0; c < 3; ++c) v[c] = A[entry(k, l, d) * 4 + sz(c)];
            // Terms in which the weight is differentiated in v alone.
            for (int32_t j = 1; j <= l; ++j) {
                const double f = binomial_coefficient(l, j) * w(0, j);
                for (int c = 0; c < 3; ++c) v[c] -= f * S[entry(k, l - j, d) * 3 + sz(c)];
            }
            // Terms in which the weight is differentiated i times in u: the part without a v
            // derivative goes through f, the mixed ones are gathered in v2.
            for (int32_t i = 1; i <= k; ++i) {
                const double f = binomial_coefficient(k, i) * w(i, 0);
                double v2[3] = {0.0, 0.0, 0.0};
                for (int32_t j = 1; j <= l; ++j) {
                    const double g = binomial_coefficient(l, j) * w(i, j);
                    for (int c = 0; c < 3; ++c) v2[c] += g * S[entry(k - i, l - j, d) * 3 + sz(c)];
                }
                for (int c = 0; c < 3; ++c)
                    v[c] -= f * S[entry(k - i, l, d) * 3 + sz(c)] + binomial_coefficient(k, i) * v2[c];
            }
            for (int c = 0; c < 3; ++c) S[entry(k, l, d) * 3 + sz(c)] = v[c] / w00;
        }
    return 0;
}

// Works in two passes for each u order k: the net is combined in u into q + 1 homogeneous points,
// then those are combined in v. The u sums are thus reused for the v orders that go with k.
int nurbs_surface_derivs(int32_t p, int32_t uspan, const double* ubasis, int32_t q, int32_t vspan,
                         const double* vbasis, const double* const* net, int32_t rational, int32_t d, double* out) {
    if (p < 1 || q < 1 || d < 0 || uspan < p || vspan < q || !ubasis || !vbasis || !net || !out) return -1;
    // Basis rows above the degree are not read. The matching entries of A keep their initial
    // zeros, as a polynomial's derivatives above its degree vanish; a rational surface can still
    // get nonzero values there from the quotient rule.
    const int32_t du = d < p ? d : p, dv = d < q ? d : q;
    std::vector<double> A(sz(d + 1) * sz(d + 1) * 4, 0.0);
    std::vector<double> temp(sz(q + 1) * 4);
    for (int32_t k = 0; k <= du; ++k) {
        // The u combination of the span's p + 1 columns, for each v point of the span.
        for (int32_t s = 0; s <= q; ++s) {
            double* T = &temp[sz(s) * 4];
            T[0] = T[1] = T[2] = T[3] = 0.0;
            for (int32_t r = 0; r <= p; ++r) {
                const double* column = net[uspan - p + r];
                // A missing column ends the call before anything has been written to out.
                if (!column) return -1;
                const double* P = column + sz(vspan - q + s) * 4;
                const double b = ubasis[sz(k) * sz(p + 1) + sz(r)];
                for (int c = 0; c < 4; ++c) T[c] += b * P[c];
            }
        }
        // Keeps k + l within d: with d = 2 and k = 2 just l = 0 is computed.
        const int32_t dd = (d - k) < dv ? (d - k) : dv;
        for (int32_t l = 0; l <= dd; ++l) {
            double* E = &A[entry(k, l, d) * 4];
            for (int32_t s = 0; s <= q; ++s) {
                const double b = vbasis[sz(l) * sz(q + 1) + sz(s)];
                for (int c = 0; c < 4; ++c) E[c] += b * temp[sz(s) * 4 + sz(c)];
            }
        }
    }
    if (rational) return rational_surface_derivs(A.data(), d, out);
    for (int32_t k = 0; k <= d; ++k)
        for (int32_t l = 0; l <= d - k; ++l)
            for (int c = 0; c < 3; ++c) out[entry(k, l, d) * 3 + sz(c)] = A[entry(k, l, d) * 4 + sz(c)];
    return 0;
}

int psurface_twist(int32_t p, int32_t uspan, const double* ubasis, int32_t q, int32_t vspan,
                   const double* vbasis, const double* const* net, int32_t rational, double out[3]) {
    // Nine entries of 3 doubles fit d = 2 exactly. Entry (1, 1) has index 1 * 3 + 1 = 4, so the
    // twist is doubles 12..14.
    double table[9 * 3];
    if (nurbs_surface_derivs(p, uspan, ubasis, q, vspan, vbasis, net, rational, 2, table) != 0) return -1;
    for (int c = 0; c < 3; ++c) out[c] = table[entry(1, 1, 2) * 3 + sz(c)];
    return 0;
}

int psurface_patch_corner_derivatives(const double* const* net, int32_t ncols, int32_t nrows, int32_t p,
                                      int32_t q, const double* uknots, int32_t uspans, const int32_t* umults,
                                      const double* vknots, int32_t vspans, const int32_t* vmults,
                                      int32_t rational, int32_t order, double* out) {
    (void)order;  // the corner values always go to the second derivatives
    if (!net || !uknots || !vknots || !umults || !vmults || !out || p < 1 || q < 1 || uspans < 1 || vspans < 1 ||
        ncols < p + 1 || nrows < q + 1)
        return -1;
    constexpr int32_t d = 2;
    // Clamped index of each span's start knot: p plus the multiplicities of
    // the interior distinct values before it.
    auto span_starts = [](int32_t degree, int32_t spans, const int32_t* mults, int32_t count,
                          std::vector<int32_t>& starts) {
        // With degree 3 and multiplicities {4, 2, 4} the starts are {3, 5}. The first multiplicity
        // is not read, since the first span starts at the degree.
        starts.assign(sz(spans), degree);
        for (int32_t i = 1; i < spans; ++i) {
            // A count below 1 would leave two spans on the same start, or move backwards.
            if (mults[i] < 1) return false;
            starts[sz(i)] = starts[sz(i - 1)] + mults[i];
        }
        return starts.back() <= count - 1;  // the last span's last control point
    };
    std::vector<int32_t> ustart, vstart;
    if (!span_starts(p, uspans, umults, ncols, ustart) || !span_starts(q, vspans, vmults, nrows, vstart)) return -1;

    std::vector<double> ub(sz(d + 1) * sz(p + 1)), vb(sz(d + 1) * sz(q + 1));
    double table[9 * 3];
    // Table entries in the order in which a corner's six vectors are written.
    static const int32_t picks[6][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}, {1, 1}};
    for (int32_t vi = 0; vi < vspans; ++vi)
        for (int32_t ui = 0; ui < uspans; ++ui) {
            // These are clamped indices of the last repeat of each start knot, so the next knot is
            // the patch's end. Taking p or q off gives the span number that the basis routine
            // expects.
            const int32_t us = ustart[sz(ui)], vs = vstart[sz(vi)];
            for (int corner = 0; corner < 4; ++corner) {
                // Bit 0 of corner picks the u end and bit 1 the v end, so corner 2 is (u start, v
                // end).
                const double u = uknots[us + (corner & 1)];
                const double v = vknots[vs + (corner >> 1)];
                // Stored knots are the clamped ones without the first value.
                if (bspline_basis_derivs(ncols + p - 1, p, uknots + 1, u, d, us - p, ub.data()) != 0 ||
                    bspline_basis_derivs(nrows + q - 1, q, vknots + 1, v, d, vs - q, vb.data()) != 0 ||
                    nurbs_surface_derivs(p, us, ub.data(), q, vs, vb.data(), net, rational, d, table) != 0)
                    return -1;
                // With uspans = 3, vi = 1, ui = 2 and corner 3, the block is (1 * 3 + 2) * 4 + 3 =
                // 23 and starts at double 414.
                double* o = out + ((sz(vi) * sz(uspans) + sz(ui)) * 4 + sz(corner)) * 18;
                for (int e = 0; e < 6; ++e)
                    for (int c = 0; c < 3; ++c) o[e * 3 + c] = table[entry(picks[e][0], picks[e][1], d) * 3 + sz(c)];
            }
        }
    return 0;
}

// For d1 = (2, 0, 0) and d2 = (0, 4, 0) the cross product has length 8 and the tangent length 2,
// so the curvature is 8 / 8 = 1. The 1e-6 limit applies to the cross product itself and so depends
// on the parametrisation.
void curvature_from_derivatives(const double d1[3], const double d2[3], double* kappa) {
    if (!kappa) return;
    double c[3];
    cross_product(d1, d2, c);
    const double cl = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    const double dl = std::sqrt(d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2]);
    *kappa = cl > 1e-6 && dl > 0.0 ? cl / (dl * dl * dl) : 0.0;
}
