// Test helpers of the geometry tests: a B-spline in plain arrays and a plain
// de Boor evaluation of it, with derivatives, to check the library's
// evaluators against.
#ifndef KW_TESTS_GEOMETRY_BSPLINE_REFERENCE_H
#define KW_TESTS_GEOMETRY_BSPLINE_REFERENCE_H

#include <cmath>
#include <vector>

#include "geometry/bspline_curve_eval.h"

namespace test_bspline {

// A B-spline in plain arrays: stored knots (m + p - 1), 3 doubles per point,
// one weight per point.
struct Spline {
    int p = 0;
    int m = 0;
    bool rational = false;
    std::vector<double> knots;   // stored
    std::vector<double> xyz;     // 3 per point
    std::vector<double> w;       // 1 per point

    bspline_curve_view view() const {
        return bspline_curve_view{xyz.data(), w.data(), knots.data(), m, p, 3, 3, 1, rational ? 1 : 0};
    }
    double range() const { return knots.back() - knots.front(); }
    // The parameters the curve is defined on: from x[p - 1] to x[m - 1].
    double domain_start() const { return knots[p - 1]; }
    double domain_end() const { return knots[m - 1]; }
};

// Rows 0 .. nderiv (<= 2) of the curve at t: the point, then the derivatives.
// On the full vector U = (x[0], x..., x[last]) the span k (U[k] <= t' < U[k+1])
// is found for t' = t - 1e-9 R, so that on an interior knot the left-hand
// values are given, as the library gives them; the first and last non-empty
// spans serve the parameters beyond them. For derivative d the homogeneous
// points of the span are differenced d times,
//     Q^j_i = (p - j + 1) (Q^(j-1)_(i+1) - Q^(j-1)_i) / (U[i' + p + 1] - U[i' + j]),
// (i' the point's index) and de Boor's algorithm of degree p - d runs on them;
// the quotient rule then gives the rational rows.
inline void de_boor_rows(const Spline& s, double t, int nderiv, double out[9]) {
    std::vector<double> U;
    U.push_back(s.knots.front());
    U.insert(U.end(), s.knots.begin(), s.knots.end());
    U.push_back(s.knots.back());
    const int p = s.p;
    int k_first = p, k_last = s.m - 1;
    while (k_first < k_last && !(U[k_first + 1] > U[k_first])) ++k_first;
    while (k_last > k_first && !(U[k_last + 1] > U[k_last])) --k_last;
    const double tp = t - 1e-9 * s.range();
    int k = k_first;
    while (k < k_last && !(tp < U[k + 1])) ++k;

    double h[3][4] = {{0.0}};   // homogeneous rows A^(d), W^(d)
    for (int d = 0; d <= nderiv && d <= p; ++d) {
        std::vector<std::vector<double>> q(p + 1, std::vector<double>(4));
        for (int i = 0; i <= p; ++i) {
            const int c = k - p + i;
            const double w = s.rational ? s.w[c] : 1.0;
            for (int j = 0; j < 3; ++j) q[i][j] = w * s.xyz[3 * c + j];
            q[i][3] = w;
        }
        for (int j = 1; j <= d; ++j) {
            for (int i = 0; i <= p - j; ++i) {
                const int c = k - p + i;
                const double den = U[c + p + 1] - U[c + j];
                for (int e = 0; e < 4; ++e) q[i][e] = (p - j + 1) * (q[i + 1][e] - q[i][e]) / den;
            }
        }
        const int deg = p - d;
        for (int r = 1; r <= deg; ++r) {
            for (int j = deg; j >= r; --j) {
                const double a = (t - U[k - deg + j]) / (U[j + 1 + k - r] - U[k - deg + j]);
                for (int e = 0; e < 4; ++e) q[j][e] = (1.0 - a) * q[j - 1][e] + a * q[j][e];
            }
        }
        for (int e = 0; e < 4; ++e) h[d][e] = q[deg][e];
    }
    double C[3], C1[3];
    for (int j = 0; j < 3; ++j) C[j] = h[0][j] / h[0][3];
    for (int j = 0; j < 3; ++j) C1[j] = (h[1][j] - h[1][3] * C[j]) / h[0][3];
    for (int j = 0; j < 3; ++j) {
        out[j] = C[j];
        if (nderiv >= 1) out[3 + j] = C1[j];
        if (nderiv >= 2) out[6 + j] = (h[2][j] - 2.0 * h[1][3] * C1[j] - h[2][3] * C[j]) / h[0][3];
    }
}

inline double norm3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace test_bspline

#endif
