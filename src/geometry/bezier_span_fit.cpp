// Least-squares Bezier spans with fixed ends (forms in bezier_span_fit.h).
#include "geometry/bezier_span_fit.h"

#include <cstddef>
#include <vector>

#include "math/bspline_basis.h"
#include "geometry/linear_systems.h"

// Sets up and solves the least-squares equations for the inner control points of a Bezier span.
// The solver allocates the power tables, has the matrix builder fill them along with the matrix
// rows, then reads the same tables again for the right-hand side of each coordinate. Both sides
// index a table as power * n + sample, so they must agree on n and order.
void bezier_fit_normal_matrix(int32_t n, const double* params, int32_t order, int32_t fixed, double* matrix,
                              double* power_t, double* power_1mt) {
    if (n < 1 || params == nullptr || order < 1 || power_t == nullptr || power_1mt == nullptr) return;
    const std::size_t cols = static_cast<std::size_t>(n);
    for (std::size_t l = 0; l < cols; ++l) {
        // Power 0 is set to 1 outright, so it also holds for parameters of exactly 0 or 1, and it
        // starts the recurrence below.
        power_t[l] = 1.0;
        power_1mt[l] = 1.0;
    }
    for (int32_t k = 1; k < order; ++k) {
        for (std::size_t l = 0; l < cols; ++l) {
            power_t[k * cols + l] = power_t[(k - 1) * cols + l] * params[l];
            power_1mt[k * cols + l] = power_1mt[(k - 1) * cols + l] * (1.0 - params[l]);
        }
    }
    // A null matrix asks for the power tables alone.
    if (matrix == nullptr) return;
    const int32_t d = order - 1;
    for (int32_t r = fixed; r <= order - 1 - fixed; ++r) {
        for (int32_t k = 0; k < order; ++k) {
            double sum = 0.0;
            for (int32_t l = 1; l <= n - 2; ++l) {
                sum += power_t[r * cols + l] * power_1mt[(d - r) * cols + l] * power_t[k * cols + l] *
                       power_1mt[(d - k) * cols + l];
            }
            // The binomial factor follows the column only: with order 5 and one fixed point per
            // end, the inner columns carry 4, 6, 4, so the system is generally not symmetric.
            matrix[static_cast<std::size_t>(r - fixed) * order + k] = binomial_coefficient(d, k) * sum;
        }
    }
}

int solve_bezier_inner_points(const double* points, int32_t n, const double* params, int32_t dim, int32_t order,
                              int32_t fixed, double* control) {
    const int32_t inner = order - 2 * fixed;
    // For example, order 4 with two fixed points at each end; control stays as given.
    if (inner <= 0) return 0;
    const int32_t d = order - 1;
    const std::size_t dd = static_cast<std::size_t>(dim), cols = static_cast<std::size_t>(n);
    std::vector<double> matrix(static_cast<std::size_t>(inner) * order);
    std::vector<double> power_t(static_cast<std::size_t>(order) * cols), power_1mt(power_t.size());
    bezier_fit_normal_matrix(n, params, order, fixed, matrix.data(), power_t.data(), power_1mt.data());
    std::vector<double> system(static_cast<std::size_t>(inner) * (inner + 1));
    std::vector<double> solution(static_cast<std::size_t>(inner));
    for (std::size_t c = 0; c < dd; ++c) {
        for (int32_t row = 0; row < inner; ++row) {
            const int32_t r = row + fixed;
            const double* M = &matrix[static_cast<std::size_t>(row) * order];
            double* a = &system[static_cast<std::size_t>(row) * (inner + 1)];
            // Coefficients are the same for every coordinate; only the last column differs. With
            // order 4 and fixed 1, columns 1 and 2 of M land in 0 and 1, the right-hand side in 2.
            for (int32_t col = 0; col < inner; ++col) a[col] = M[col + fixed];
            double rhs = 0.0;
            for (int32_t l = 1; l <= n - 2; ++l)
                rhs += power_t[r * cols + l] * power_1mt[(d - r) * cols + l] * points[l * dd + c];
            // Order 6 with fixed 2 moves columns 0, 5, 1 and 4 across.
            for (int32_t f = 0; f < fixed; ++f) {
                rhs -= M[f] * control[f * dd + c];
                rhs -= M[d - f] * control[(d - f) * dd + c];
            }
            a[inner] = rhs;
        }
        // On failure, coordinates solved earlier are already stored in control.
        if (solve_linear_system(system.data(), inner, solution.data()) != 0) return -1;
        for (int32_t col = 0; col < inner; ++col) control[(col + fixed) * dd + c] = solution[col];
    }
    return 0;
}
