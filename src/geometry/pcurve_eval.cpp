// Pcurve evaluation (forms in pcurve_eval.h).
//
// Sections, in order: B-spline kernels (on the curve kernels of
// bspline_curve_eval.h); rational Bezier point and tangent; curve checks and
// parameter mapping; form evaluators and the dispatchers.
//
// The B-spline forms are evaluated on a view of the pcurve's own (x, y, z, w)
// points, without copies, and through one span cache per call: a list of
// parameters that walks along the curve evaluates each span's polynomial
// instead of searching and recomputing the basis for every parameter.
#include "geometry/pcurve_eval.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gco/objects/pcurve.h"
#include "math/bspline_basis.h"
#include "geometry/bspline_curve_eval.h"
#include "math/geometry_tolerances.h"

namespace {

// Weights within this of the first weight make a curve polynomial (the
// derivative evaluators of form 'n' then clear its rational flag).
constexpr double kEqualWeights = geom_tol::equal_weights;

// View of plain kernel arrays: dim doubles per point, one weight per point.
bspline_curve_view plain_view(const double* points, int32_t npoints, int32_t p, const double* knots,
                              int32_t rational, const double* weights, int32_t dim) {
    return bspline_curve_view{points, weights, knots, npoints, p, dim, dim, 1, rational};
}

}  // namespace

// ---- B-spline kernels ------------------------------------------------------------------

int eval_rational_bspline(const double* points, int32_t npoints, int32_t p, const double* knots,
                          int32_t rational, const double* weights, int32_t dim, int32_t nderiv, double t,
                          double* out) {
    const bspline_curve_view v = plain_view(points, npoints, p, knots, rational, weights, dim);
    return eval_bspline_curve(&v, nderiv, t, out);
}

int eval_rational_bspline_derivs(const double* points, const double* weights, int32_t npoints, int32_t p,
                                 int32_t rational, int32_t dim, int32_t nderiv, const double* basis,
                                 int32_t first, const double* offset, double* out) {
    const bspline_curve_view v = plain_view(points, npoints, p, nullptr, rational, weights, dim);
    if (eval_bspline_from_basis(&v, nderiv, basis, first, out) != 0) return -1;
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

// ---- Curve checks and parameter mapping -------------------------------------------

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

int32_t knot_count(const gco_pcurve* curve) { return curve->npoints + curve->degree - 1; }

// View of a pcurve's (x, y, z, w) points on the given knots.
bspline_curve_view pcurve_view(const gco_pcurve* curve, const double* knots, int32_t rational) {
    return bspline_curve_view{curve->points, curve->points + 3, knots, curve->npoints, curve->degree, 3, 4, 4,
                              rational};
}

inline void add_origin(const double* origin, double* point) {
    if (origin == nullptr) return;
    point[0] += origin[0];
    point[1] += origin[1];
    point[2] += origin[2];
}

// Implied knots of form 's' up to this many live on the stack.
constexpr int32_t kStackKnots = 128;

// Parameters mapped and evaluated at a time: a block of them lives on the
// stack, and one span cache serves the whole list.
constexpr int32_t kParamBlock = 64;

// Evaluates a list on a B-spline view: nderiv 0 (3 doubles per parameter) or
// 1 (6 doubles), origin added to the points when given.
int eval_spline_list(const gco_pcurve* curve, const bspline_curve_view& view, int32_t nderiv, const double* origin,
                     int32_t n, const double* params, int32_t flag, double* out) {
    double start = 0.0, end = 0.0;
    mapping_range(curve, view.knots, knot_count(curve), &start, &end);
    const std::size_t stride = nderiv == 0 ? 3 : 6;
    bspline_span_cache cache;
    reset_bspline_span_cache(&cache);
    double block[kParamBlock];
    for (int32_t done = 0; done < n;) {
        const int32_t count = (n - done < kParamBlock) ? n - done : kParamBlock;
        for (int32_t i = 0; i < count; ++i) block[i] = mapped(params[done + i], flag, start, end);
        double* o = out + stride * static_cast<std::size_t>(done);
        if (eval_bspline_curve_list(&view, &cache, nderiv, count, block, o) != 0) {
            // Once more one by one, to stop at the failing parameter with the
            // results before it written, origin included.
            for (int32_t i = 0; i < count; ++i) {
                double* oi = o + stride * static_cast<std::size_t>(i);
                if (eval_bspline_curve_cached(&view, &cache, nderiv, block[i], oi) != 0) return -1;
                add_origin(origin, oi);
            }
            return -1;
        }
        for (int32_t i = 0; i < count; ++i) add_origin(origin, o + stride * static_cast<std::size_t>(i));
        done += count;
    }
    return 0;
}

int eval_nurbs_list(gco_pcurve* writable, const gco_pcurve* curve, int32_t nderiv, bool add_origin, int32_t n,
                    const double* params, int32_t flag, double* out) {
    if (!curve_shape_ok(curve) || curve->knots == nullptr || !list_args_ok(n, params, out)) return -1;
    if (writable != nullptr && writable->rational == 1) {
        const double* pts = curve->points;
        bool equal = true;
        for (int32_t i = 0; i < curve->npoints; ++i) {
            if (!(std::fabs(pts[4 * i + 3] - pts[3]) <= kEqualWeights)) {
                equal = false;
                break;
            }
        }
        if (equal) writable->rational = 0;
    }
    const bspline_curve_view view = pcurve_view(curve, curve->knots, curve->rational != 0 ? 1 : 0);
    return eval_spline_list(curve, view, nderiv, add_origin ? curve->origin : nullptr, n, params, flag, out);
}

int eval_bspline_list(const gco_pcurve* curve, int32_t nderiv, int32_t n, const double* params, int32_t flag,
                      double* out) {
    if (!curve_shape_ok(curve) || !list_args_ok(n, params, out)) return -1;
    // The implied knots, on the stack for the usual sizes.
    const int32_t nknots = knot_count(curve);
    double stack_knots[kStackKnots];
    std::vector<double> heap_knots;
    double* clamped = stack_knots;
    if (nknots > kStackKnots) {
        heap_knots.resize(static_cast<std::size_t>(nknots));
        clamped = heap_knots.data();
    }
    make_clamped_knots(curve->degree, nknots, clamped);
    // Unit weights: the weights are never read.
    const bspline_curve_view view = pcurve_view(curve, clamped, 0);
    return eval_spline_list(curve, view, nderiv, nullptr, n, params, flag, out);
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
