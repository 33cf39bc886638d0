// Small dense linear systems (forms in linear_systems.h).
//
// Gaussian elimination with partial pivoting (Golub and Van Loan, Matrix
// Computations, algorithm 3.4.1): the row exchange keeps every multiplier at
// most 1 in magnitude, so a small diagonal entry of a well-posed system neither
// stops the elimination nor amplifies rounding.
#include "geometry/linear_systems.h"

#include "math/geometry_tolerances.h"

#include <cmath>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// Largest magnitude among the first ncols entries of each of the n rows of a
// matrix whose rows are stride doubles apart; NaN entries make the result NaN.
double largest_coefficient(const double* m, int n, int ncols, std::size_t stride) {
    double big = 0.0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < ncols; ++j) {
            double v = std::fabs(m[i * stride + j]);
            if (std::isnan(v)) return v;
            if (v > big) big = v;
        }
    }
    return big;
}

// Index of the row, from row `from` down, with the largest |entry| in column col
// (the first such row on a tie).
int pivot_row(const double* m, int n, std::size_t stride, int from, int col) {
    int best = from;
    double big = std::fabs(m[from * stride + col]);
    for (int r = from + 1; r < n; ++r) {
        double v = std::fabs(m[r * stride + col]);
        if (v > big) {
            big = v;
            best = r;
        }
    }
    return best;
}

void swap_rows(double* m, std::size_t stride, int r1, int r2) {
    if (r1 == r2) return;
    double* a = m + r1 * stride;
    double* b = m + r2 * stride;
    for (std::size_t j = 0; j < stride; ++j) {
        double t = a[j];
        a[j] = b[j];
        b[j] = t;
    }
}

}  // namespace

int invert_matrix(const double* src, int n, double* dst) {
    if (n < 1 || src == nullptr || dst == nullptr) return -1;
    const std::size_t nn = static_cast<std::size_t>(n);
    const std::size_t stride = 2 * nn;

    // Working array [src | identity], n rows of 2n doubles.
    std::vector<double> w;
    try {
        w.assign(nn * stride, 0.0);
    } catch (const std::bad_alloc&) {
        return -1;
    } catch (const std::length_error&) {
        return -1;
    }
    for (std::size_t i = 0; i < nn; ++i) {
        for (std::size_t j = 0; j < nn; ++j) w[i * stride + j] = src[i * nn + j];
        w[i * stride + nn + i] = 1.0;
    }

    const double scale = largest_coefficient(w.data(), n, n, stride);
    if (!(scale > 0.0)) return -1;  // zero or not a number
    const double singular_below = geom_tol::pivot_relative_min * scale;

    // Gauss-Jordan: reduce the left half to the identity, column by column.
    for (int k = 0; k < n; ++k) {
        int pr = pivot_row(w.data(), n, stride, k, k);
        swap_rows(w.data(), stride, k, pr);
        double* row = &w[k * stride];
        double piv = row[k];
        if (!(std::fabs(piv) >= geom_tol::pivot_min) || !(std::fabs(piv) > singular_below)) return -1;
        for (std::size_t j = k + 1; j < stride; ++j) row[j] /= piv;
        row[k] = 1.0;
        for (int l = 0; l < n; ++l) {
            if (l == k) continue;
            double* other = &w[l * stride];
            double e = other[k];
            if (e == 0.0) continue;
            other[k] = 0.0;
            for (std::size_t j = k + 1; j < stride; ++j) other[j] -= e * row[j];
        }
    }

    for (std::size_t i = 0; i < nn; ++i) {
        for (std::size_t j = 0; j < nn; ++j) {
            if (!std::isfinite(w[i * stride + nn + j])) return -1;
        }
    }
    for (std::size_t i = 0; i < nn; ++i) {
        for (std::size_t j = 0; j < nn; ++j) dst[i * nn + j] = w[i * stride + nn + j];
    }
    return 0;
}

int solve_linear_system(double* a, int n, double* x) {
    if (n < 1 || a == nullptr || x == nullptr) return -1;
    const std::size_t stride = static_cast<std::size_t>(n) + 1;
    auto at = [a, stride](int r, int c) -> double& { return a[r * stride + c]; };

    const double scale = largest_coefficient(a, n, n, stride);
    if (!(scale > 0.0)) return -1;
    // Rows rescaled for a small pivot carry that factor into later pivots.
    double gain = 1.0;

    for (int i = 0; i < n; ++i) {
        int pr = pivot_row(a, n, stride, i, i);
        swap_rows(a, stride, i, pr);
        double piv = std::fabs(at(i, i));
        if (!(piv > geom_tol::pivot_relative_min * scale * gain)) return -1;
        if (!(piv >= geom_tol::pivot_min)) {
            if (i == 0) return -1;
            // A small pivot is accepted only while the entry to its right stays
            // modest; the remaining equations are then scaled up, which leaves
            // their solution unchanged.
            if (!(piv >= geom_tol::pivot_absolute_min) || std::fabs(at(i, i + 1)) > 1.0) return -1;
            for (int r = i; r < n; ++r) {
                for (int c = i; c <= n; ++c) at(r, c) *= geom_tol::pivot_rescale;
            }
            gain *= geom_tol::pivot_rescale;
        }
        double p = at(i, i);
        for (int c = i + 1; c <= n; ++c) at(i, c) /= p;
        at(i, i) = 1.0;
        for (int r = i + 1; r < n; ++r) {
            double e = at(r, i);
            at(r, i) = 0.0;
            if (e == 0.0) continue;
            for (int c = i + 1; c <= n; ++c) at(r, c) -= e * at(i, c);
        }
    }

    // Back substitution into the right-hand column, so that x is written only
    // once the whole solution is known to be finite.
    for (int d = n - 2; d >= 0; --d) {
        double s = at(d, n);
        for (int j = d + 1; j < n; ++j) s -= at(d, j) * at(j, n);
        at(d, n) = s;
    }
    for (int d = 0; d < n; ++d) {
        if (!std::isfinite(at(d, n))) return -1;
    }
    for (int d = 0; d < n; ++d) x[d] = at(d, n);
    return 0;
}
