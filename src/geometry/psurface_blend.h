// Blending of one psurface span: the point and first derivatives at a
// parameter pair from the basis values of both directions, shared by the
// batch evaluators (surface_eval.cpp) and the point inversion's one-point
// evaluation (surface_newton.cpp).
//
// Forms assumed (gco_psurface, gco/objects/psurface.h): control point P[r][c]
// is rows[r][4c .. 4c + 3], x, y, z relative to origin, then the weight w. A
// direction's basis array holds the p + 1 nonzero basis values of the span,
// then (with derivatives) their p + 1 first derivatives (the layout of
// bspline_basis_derivs for one derivative); `first` is the index of the first
// control point they weight.
//
// Rational derivatives: with A = sum Nu Nv w P and W = sum Nu Nv w, S = A / W
// and, differentiating A = W S,
//     dS/du = (A_u - S W_u) / W,   dS/dv = (A_v - S W_v) / W
// (The NURBS Book, 4.5). The sums are formed row by row: each row of the v
// span is first blended along u (with the u basis and its derivative), then
// the rows are blended along v, so a bicubic point costs 4 row blends.
#ifndef KW_GEOMETRY_PSURFACE_BLEND_H
#define KW_GEOMETRY_PSURFACE_BLEND_H

#include <cstddef>
#include <cstdint>

// Sums of one pair. Point only: A (and W); with derivatives also A_u, W_u, A_v, W_v.
struct psurface_pair_sums {
    double A[3] = {0.0, 0.0, 0.0};
    double W = 0.0;
    double Au[3] = {0.0, 0.0, 0.0};
    double Wu = 0.0;
    double Av[3] = {0.0, 0.0, 0.0};
    double Wv = 0.0;
};

// One direction's basis for the blend.
struct psurface_span_basis {
    const double* values;   // degree + 1 values, then (with derivatives) degree + 1 derivatives
    int32_t degree;         // degree of the direction
    int32_t first;          // first control point weighted (column for u, row for v)
};

// Row-by-row blend over the (p + 1) x (q + 1) control points of the span.
// kRational: weights enter the sums; otherwise W stays 0. The caller makes
// sure that first .. first + degree lie within the net.
template <bool kDerivs, bool kRational>
inline void blend_psurface_span(double* const* rows, const psurface_span_basis& bu, const psurface_span_basis& bv,
                                psurface_pair_sums& sums) {
    const int32_t p = bu.degree, q = bv.degree;
    const double* Nu = bu.values;
    const double* dNu = Nu + (p + 1);
    const double* Nv = bv.values;
    const double* dNv = Nv + (q + 1);
    for (int32_t j = 0; j <= q; ++j) {
        const double* row = rows[bv.first + j] + 4 * static_cast<std::size_t>(bu.first);
        double a0 = 0.0, a1 = 0.0, a2 = 0.0, aw = 0.0;
        double b0 = 0.0, b1 = 0.0, b2 = 0.0, bw = 0.0;
        for (int32_t i = 0; i <= p; ++i) {
            const double* P = row + 4 * i;
            double c = Nu[i];
            double d = kDerivs ? dNu[i] : 0.0;
            if (kRational) {
                c *= P[3];
                aw += c;
                if (kDerivs) {
                    d *= P[3];
                    bw += d;
                }
            }
            a0 += c * P[0];
            a1 += c * P[1];
            a2 += c * P[2];
            if (kDerivs) {
                b0 += d * P[0];
                b1 += d * P[1];
                b2 += d * P[2];
            }
        }
        const double nv = Nv[j];
        sums.A[0] += nv * a0;
        sums.A[1] += nv * a1;
        sums.A[2] += nv * a2;
        if (kRational) sums.W += nv * aw;
        if (kDerivs) {
            const double dv = dNv[j];
            sums.Au[0] += nv * b0;
            sums.Au[1] += nv * b1;
            sums.Au[2] += nv * b2;
            sums.Av[0] += dv * a0;
            sums.Av[1] += dv * a1;
            sums.Av[2] += dv * a2;
            if (kRational) {
                sums.Wu += nv * bw;
                sums.Wv += dv * aw;
            }
        }
    }
}

// Writes the pair's record (3 doubles, or 9 with derivatives: point, d/du,
// d/dv) from its sums, the origin added to the point only; false when a
// rational sum of weights is zero (no point).
template <bool kDerivs, bool kRational>
inline bool finish_psurface_pair(const psurface_pair_sums& sums, const double origin[3], double* o) {
    if (!kRational) {
        for (int k = 0; k < 3; ++k) o[k] = sums.A[k] + origin[k];
        if (kDerivs) {
            for (int k = 0; k < 3; ++k) {
                o[3 + k] = sums.Au[k];
                o[6 + k] = sums.Av[k];
            }
        }
        return true;
    }
    if (!(sums.W != 0.0)) return false;
    const double inv = 1.0 / sums.W;
    double S[3];
    for (int k = 0; k < 3; ++k) S[k] = sums.A[k] * inv;
    for (int k = 0; k < 3; ++k) o[k] = S[k] + origin[k];
    if (kDerivs) {
        for (int k = 0; k < 3; ++k) {
            o[3 + k] = (sums.Au[k] - S[k] * sums.Wu) * inv;
            o[6 + k] = (sums.Av[k] - S[k] * sums.Wv) * inv;
        }
    }
    return true;
}

#endif
