// Pcurve evaluation (forms in pcurve_eval.h).
//
// Sections, in order: B-spline kernels; rational Bezier point and tangent;
// curve checks, working arrays and parameter mapping; form evaluators and the
// dispatchers.
//
// Rational curves (The NURBS Book, 4.2): with A(t) = sum N_i(t) w_i P_i and
// W(t) = sum N_i(t) w_i, the curve is C = A / W and, differentiating A = W C,
//     C'  = (A'  - W' C) / W
//     C'' = (A'' - 2 W' C' - W'' C) / W.
#include "geometry/pcurve_eval.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/message_log.h"
#include "gco/objects/pcurve.h"
#include "geometry/bspline_basis.h"
#include "geometry/geometry_tolerances.h"

namespace {

// Basis arrays up to this many doubles live on the stack (degree 15 with two
// derivatives, degree 31 with one); larger ones on the heap.
constexpr std::size_t kStackBasis = 96;

// Weights within this of the first weight make a curve polynomial (the
// derivative evaluators of form 'n' then clear its rational flag).
constexpr double kEqualWeights = geom_tol::equal_weights;

// Polynomial case: row d = sum over i of basis(d, i) P(first + i).
void combine_polynomial(const double* points, int32_t p, int32_t dim, int32_t rows, const double* basis,
                        int32_t first, double* out) {
    const std::size_t w = static_cast<std::size_t>(p) + 1;
    const std::size_t dd = static_cast<std::size_t>(dim);
    const double* base = points + static_cast<std::size_t>(first) * dd;
    if (dim == 3) {
        // The usual case, written out so that the sums stay in registers.
        for (int32_t d = 0; d < rows; ++d) {
            const double* b = basis + static_cast<std::size_t>(d) * w;
            double x = 0.0, y = 0.0, z = 0.0;
            for (std::size_t i = 0; i < w; ++i) {
                const double* q = base + 3 * i;
                x += b[i] * q[0];
                y += b[i] * q[1];
                z += b[i] * q[2];
            }
            double* o = out + 3 * static_cast<std::size_t>(d);
            o[0] = x;
            o[1] = y;
            o[2] = z;
        }
        return;
    }
    for (int32_t d = 0; d < rows; ++d) {
        const double* b = basis + static_cast<std::size_t>(d) * w;
        double* o = out + static_cast<std::size_t>(d) * dd;
        for (std::size_t k = 0; k < dd; ++k) o[k] = 0.0;
        for (std::size_t i = 0; i < w; ++i) {
            const double* q = base + i * dd;
            for (std::size_t k = 0; k < dd; ++k) o[k] += b[i] * q[k];
        }
    }
}

// Rational case for rows 0 .. rows - 1 (rows <= 3, dim <= 3). -1 when W is 0.
int combine_rational(const double* points, const double* weights, int32_t p, int32_t dim, int32_t rows,
                     const double* basis, int32_t first, double* out) {
    const std::size_t w = static_cast<std::size_t>(p) + 1;
    const std::size_t dd = static_cast<std::size_t>(dim);
    double A[3][3] = {{0.0}};
    double W[3] = {0.0, 0.0, 0.0};
    for (int32_t d = 0; d < rows; ++d) {
        const double* b = basis + static_cast<std::size_t>(d) * w;
        for (std::size_t i = 0; i < w; ++i) {
            const std::size_t c = static_cast<std::size_t>(first) + i;
            const double bw = b[i] * weights[c];
            const double* q = points + c * dd;
            for (std::size_t k = 0; k < dd; ++k) A[d][k] += bw * q[k];
            W[d] += bw;
        }
    }
    if (!(W[0] != 0.0)) return -1;
    const double inv = 1.0 / W[0];
    double C[3], C1[3] = {0.0, 0.0, 0.0};
    for (std::size_t k = 0; k < dd; ++k) C[k] = A[0][k] * inv;
    if (rows > 1) {
        for (std::size_t k = 0; k < dd; ++k) C1[k] = (A[1][k] - C[k] * W[1]) * inv;
    }
    for (std::size_t k = 0; k < dd; ++k) out[k] = C[k];
    if (rows > 1) {
        for (std::size_t k = 0; k < dd; ++k) out[dd + k] = C1[k];
    }
    if (rows > 2) {
        for (std::size_t k = 0; k < dd; ++k) out[2 * dd + k] = (A[2][k] - 2.0 * W[1] * C1[k] - W[2] * C[k]) * inv;
    }
    return 0;
}

// Combines a basis array into out, handling the rational derivative limit.
// The caller has checked every array and index.
int combine(const double* points, const double* weights, int32_t p, int32_t rational, int32_t dim,
            int32_t nderiv, const double* basis, int32_t first, double* out) {
    if (!rational) {
        combine_polynomial(points, p, dim, nderiv + 1, basis, first, out);
        return 0;
    }
    int32_t rows = nderiv + 1;
    if (nderiv > 2) {
        screen_warn("Warning - request for %d derivatives of rational curve not supported\n", nderiv);
        rows = 3;
    }
    double head[9];
    if (combine_rational(points, weights, p, dim, rows, basis, first, head) != 0) return -1;
    const std::size_t dd = static_cast<std::size_t>(dim);
    for (std::size_t k = 0; k < static_cast<std::size_t>(rows) * dd; ++k) out[k] = head[k];
    for (std::size_t k = static_cast<std::size_t>(rows) * dd; k < (static_cast<std::size_t>(nderiv) + 1) * dd; ++k)
        out[k] = 0.0;
    return 0;
}

bool kernel_args_ok(const double* points, int32_t npoints, int32_t p, int32_t rational, const double* weights,
                    int32_t dim, int32_t nderiv, const double* out) {
    if (points == nullptr || out == nullptr || p < 1 || dim < 1 || nderiv < 0) return false;
    if (npoints < p + 1) return false;
    if (rational && (weights == nullptr || dim > 3)) return false;
    return true;
}

}  // namespace

// ---- B-spline kernels ------------------------------------------------------------------

int eval_rational_bspline(const double* points, int32_t npoints, int32_t p, const double* knots,
                          int32_t rational, const double* weights, int32_t dim, int32_t nderiv, double t,
                          double* out) {
    if (!kernel_args_ok(points, npoints, p, rational, weights, dim, nderiv, out) || knots == nullptr) return -1;
    const int64_t nknots64 = static_cast<int64_t>(npoints) + p - 1;
    if (nknots64 > INT32_MAX) return -1;
    const int32_t nknots = static_cast<int32_t>(nknots64);
    const std::size_t size = (static_cast<std::size_t>(p) + 1) * (static_cast<std::size_t>(nderiv) + 1);
    double stack_basis[kStackBasis];
    std::vector<double> heap_basis;
    double* basis = stack_basis;
    if (size > kStackBasis) {
        heap_basis.resize(size);
        basis = heap_basis.data();
    }
    int32_t first = 0;
    if (bspline_basis_values(nknots, p, knots, t, nderiv, basis, &first) != 0) return -1;
    return combine(points, weights, p, rational, dim, nderiv, basis, first, out);
}

int eval_rational_bspline_derivs(const double* points, const double* weights, int32_t npoints, int32_t p,
                                 int32_t rational, int32_t dim, int32_t nderiv, const double* basis,
                                 int32_t first, const double* offset, double* out) {
    if (!kernel_args_ok(points, npoints, p, rational, weights, dim, nderiv, out) || basis == nullptr) return -1;
    if (first < 0 || first > npoints - p - 1) return -1;
    if (combine(points, weights, p, rational, dim, nderiv, basis, first, out) != 0) return -1;
    if (offset != nullptr) {
        for (int32_t k = 0; k < dim; ++k) out[k] += offset[k];
    }
    return 0;
}

// ---- Rational Bezier point and tangent ------------------------------------------------------

int rational_bezier_point_and_tangent(const double* hctrl, int32_t dim, int32_t p, double t, double* out) {
    if (hctrl == nullptr || out == nullptr || p < 1 || dim < 1 || !std::isfinite(t)) return -1;
    const std::size_t stride = static_cast<std::size_t>(dim) + 1;
    const std::size_t dd = static_cast<std::size_t>(dim);
    std::vector<double> work(hctrl, hctrl + (static_cast<std::size_t>(p) + 1) * stride);
    auto level = [&](int32_t count) {
        // One de Casteljau level from the left over the first count + 1 points.
        for (int32_t j = 0; j < count; ++j) {
            double* a = &work[static_cast<std::size_t>(j) * stride];
            const double* b = a + stride;
            for (std::size_t k = 0; k < stride; ++k) a[k] += t * (b[k] - a[k]);
        }
    };
    // Level k has p + 1 - k points; after p - 1 levels two remain: Q0 and Q1.
    for (int32_t k = 1; k < p; ++k) level(p + 1 - k);
    std::vector<double> q(work.begin(), work.begin() + 2 * static_cast<std::ptrdiff_t>(stride));
    level(1);
    const double* P = work.data();   // the final point: coordinates A, weight W
    const double W = P[dd];
    const bool divide = std::fabs(W) > geom_tol::rational_min_weight;
    const double* Q0 = q.data();
    const double* Q1 = q.data() + stride;
    for (std::size_t k = 0; k < dd; ++k) {
        const double C = divide ? P[k] / W : P[k];
        double tangent;
        if (t < geom_tol::rational_tangent_split) {
            tangent = divide ? p * (Q1[k] - C * Q1[dd]) / (W * (1.0 - t)) : p * (Q1[k] - P[k]) / (1.0 - t);
        } else {
            tangent = divide ? p * (C * Q0[dd] - Q0[k]) / (W * t) : p * (P[k] - Q0[k]) / t;
        }
        out[k] = C;
        out[dd + k] = tangent;
    }
    return 0;
}

// ---- Curve checks, working arrays and parameter mapping -------------------------------------------

namespace {

bool curve_shape_ok(const gco_pcurve* curve) {
    return curve != nullptr && curve->degree >= 1 && curve->npoints >= curve->degree + 1 &&
           curve->points != nullptr;
}

bool list_args_ok(int32_t n, const double* params, const double* out) {
    return n >= 0 && (n == 0 || (params != nullptr && out != nullptr));
}

// Range that a flag of 1 maps onto, for the knots the form evaluates on.
void mapping_range(const gco_pcurve* curve, const double* knots, int32_t nknots, double* start, double* end) {
    if (curve->trim_flag == 1) {
        *start = curve->extents[0];
        *end = curve->extents[1];
    } else {
        *start = knots[0];
        *end = knots[nknots - 1];
    }
}

inline double mapped(double s, int32_t flag, double start, double end) {
    return flag == 1 ? start + s * (end - start) : s;
}

// Working arrays of a B-spline evaluation: x, y, z per point, the weights, and
// the knots evaluated on (the curve's own, or clamped ones for form 's').
struct SplineWork {
    std::vector<double> xyz;             // 3 doubles per control point
    std::vector<double> weights;         // one weight per control point
    std::vector<double> clamped;         // implied knots of form 's'; empty for form 'n'
    const double* knots = nullptr;       // knots used: the curve's or clamped.data()
    int32_t nknots = 0;                  // npoints + degree - 1
};

void split_points(const gco_pcurve* curve, bool unit_weights, SplineWork& work) {
    const std::size_t m = static_cast<std::size_t>(curve->npoints);
    work.xyz.resize(3 * m);
    work.weights.resize(m);
    for (std::size_t i = 0; i < m; ++i) {
        const double* q = curve->points + 4 * i;
        work.xyz[3 * i] = q[0];
        work.xyz[3 * i + 1] = q[1];
        work.xyz[3 * i + 2] = q[2];
        work.weights[i] = unit_weights ? 1.0 : q[3];
    }
}

// Evaluates a list on a prepared B-spline: nderiv 0 (3 doubles per parameter)
// or 1 (6 doubles), origin added to the points when given.
int eval_spline_list(const gco_pcurve* curve, const SplineWork& work, int32_t rational, int32_t nderiv,
                     const double* origin, int32_t n, const double* params, int32_t flag, double* out) {
    double start = 0.0, end = 0.0;
    mapping_range(curve, work.knots, work.nknots, &start, &end);
    const std::size_t stride = nderiv == 0 ? 3 : 6;
    for (int32_t i = 0; i < n; ++i) {
        double* o = out + stride * static_cast<std::size_t>(i);
        double t = mapped(params[i], flag, start, end);
        if (eval_rational_bspline(work.xyz.data(), curve->npoints, curve->degree, work.knots, rational,
                                  work.weights.data(), 3, nderiv, t, o) != 0)
            return -1;
        if (origin != nullptr) {
            o[0] += origin[0];
            o[1] += origin[1];
            o[2] += origin[2];
        }
    }
    return 0;
}

int eval_nurbs_list(gco_pcurve* writable, const gco_pcurve* curve, int32_t nderiv, bool add_origin, int32_t n,
                    const double* params, int32_t flag, double* out) {
    if (!curve_shape_ok(curve) || curve->knots == nullptr || !list_args_ok(n, params, out)) return -1;
    SplineWork work;
    split_points(curve, false, work);
    work.knots = curve->knots;
    work.nknots = curve->npoints + curve->degree - 1;
    if (writable != nullptr && writable->rational == 1) {
        bool equal = true;
        for (double w : work.weights) {
            if (!(std::fabs(w - work.weights[0]) <= kEqualWeights)) {
                equal = false;
                break;
            }
        }
        if (equal) writable->rational = 0;
    }
    return eval_spline_list(curve, work, curve->rational != 0, nderiv, add_origin ? curve->origin : nullptr, n,
                            params, flag, out);
}

int eval_bspline_list(const gco_pcurve* curve, int32_t nderiv, int32_t n, const double* params, int32_t flag,
                      double* out) {
    if (!curve_shape_ok(curve) || !list_args_ok(n, params, out)) return -1;
    SplineWork work;
    split_points(curve, true, work);
    work.nknots = curve->npoints + curve->degree - 1;
    work.clamped.resize(static_cast<std::size_t>(work.nknots));
    make_clamped_knots(curve->degree, work.nknots, work.clamped.data());
    work.knots = work.clamped.data();
    // Unit weights: the rational sums reduce to the polynomial ones.
    return eval_spline_list(curve, work, 0, nderiv, nullptr, n, params, flag, out);
}

int eval_bezier_list(const gco_pcurve* curve, bool tangent, int32_t n, const double* params, int32_t flag,
                     double* out) {
    if (!curve_shape_ok(curve) || !list_args_ok(n, params, out)) return -1;
    const std::size_t count = static_cast<std::size_t>(curve->degree) + 1;
    std::vector<double> homogeneous(4 * count);
    for (std::size_t i = 0; i < count; ++i) {
        const double* q = curve->points + 4 * i;
        const double w = curve->rational != 0 ? q[3] : 1.0;
        homogeneous[4 * i] = w * q[0];
        homogeneous[4 * i + 1] = w * q[1];
        homogeneous[4 * i + 2] = w * q[2];
        homogeneous[4 * i + 3] = w;
    }
    double start = 0.0, end = 1.0;
    if (curve->trim_flag == 1) {
        start = curve->extents[0];
        end = curve->extents[1];
    }
    const std::size_t stride = tangent ? 6 : 3;
    for (int32_t i = 0; i < n; ++i) {
        double t = mapped(params[i], flag, start, end);
        if (!std::isfinite(t)) return -1;
        double* o = out + stride * static_cast<std::size_t>(i);
        int status = tangent ? rational_bezier_point_and_tangent(homogeneous.data(), 3, curve->degree, t, o)
                             : rational_bezier_point(homogeneous.data(), 3, curve->degree, t, o);
        if (status != 0) return -1;
    }
    return 0;
}

}  // namespace

// ---- Form evaluators and dispatchers ----------------------------------------------------------

int eval_nurbs_pcurve(const gco_pcurve* curve, int32_t n, const double* params, int32_t flag, double* out) {
    return eval_nurbs_list(nullptr, curve, 0, true, n, params, flag, out);
}

int eval_bspline_pcurve(const gco_pcurve* curve, int32_t n, const double* params, int32_t flag, double* out) {
    return eval_bspline_list(curve, 0, n, params, flag, out);
}

int eval_bezier_pcurve(const gco_pcurve* curve, int32_t n, const double* params, int32_t flag, double* out) {
    return eval_bezier_list(curve, false, n, params, flag, out);
}

int eval_nurbs_pcurve_derivs(gco_pcurve* curve, int32_t n, const double* params, int32_t flag, double* out) {
    return eval_nurbs_list(curve, curve, 1, true, n, params, flag, out);
}

int eval_nurbs_pcurve_derivs_local(gco_pcurve* curve, int32_t n, const double* params, int32_t flag,
                                   double* out) {
    return eval_nurbs_list(curve, curve, 1, false, n, params, flag, out);
}

int eval_bspline_pcurve_derivs(const gco_pcurve* curve, int32_t n, const double* params, int32_t flag,
                               double* out) {
    return eval_bspline_list(curve, 1, n, params, flag, out);
}

int eval_bezier_pcurve_derivs(const gco_pcurve* curve, int32_t n, const double* params, int32_t flag,
                              double* out) {
    return eval_bezier_list(curve, true, n, params, flag, out);
}

int eval_pcurve(const gco_pcurve* curve, int32_t n, const double* params, int32_t flag, double* out) {
    if (curve == nullptr) return -1;
    switch (curve->type) {
        case 'n': return eval_nurbs_pcurve(curve, n, params, flag, out);
        case 's': return eval_bspline_pcurve(curve, n, params, flag, out);
        case 'z': return eval_bezier_pcurve(curve, n, params, flag, out);
        default: return -1;
    }
}

int eval_pcurve_derivs(gco_pcurve* curve, int32_t n, const double* params, int32_t flag, double* out) {
    if (curve == nullptr) return -1;
    switch (curve->type) {
        case 'n': return eval_nurbs_pcurve_derivs(curve, n, params, flag, out);
        case 's': return eval_bspline_pcurve_derivs(curve, n, params, flag, out);
        case 'z': return eval_bezier_pcurve_derivs(curve, n, params, flag, out);
        default: return -1;
    }
}
