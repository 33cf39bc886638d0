// B-spline and Bezier arithmetic on plain arrays (forms in bspline_basis.h).
//
// Sections, in order: span search and validation; basis functions with
// derivatives; clamped knots; knot insertion; distinct knots; Bezier spans;
// binomial coefficient and periodic wrap.
//
// The span search and the basis recurrence themselves are in
// bspline_span_kernel.h, shared with the curve kernels; this file adds the
// checks of the public routines around them.
#include "math/bspline_basis.h"

#include "base/message_log.h"
#include "math/bspline_span_kernel.h"
#include "math/geometry_tolerances.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

using bspline_detail::fill_basis;
using bspline_detail::knot_vector_shape_ok;
using bspline_detail::parameter_accepted;
using bspline_detail::placed_parameter;
using bspline_detail::search_span;
using bspline_detail::span_is_usable;
using bspline_detail::SpanFound;
using bspline_detail::SpanWindow;
using bspline_detail::BitDifference;
using bspline_detail::compare_end_knots;
using bspline_detail::bits_of;
using bspline_detail::snapped;
using bspline_detail::span_end_knots;
using bspline_detail::span_window;

static_assert(bspline_detail::kSpanEndKnots == 6, "the memo keeps the search's end knots");

// ---- Span search and basis functions -------------------------------------------------

int bspline_basis_values(int32_t nknots, int32_t p, const double* knots, double t, int32_t nderiv,
                         double* basis, int32_t* first) {
    if (!knot_vector_shape_ok(nknots, p, knots) || nderiv < 0 || basis == nullptr || first == nullptr) return -1;
    if (!parameter_accepted(nknots, knots, t)) return -1;
    const SpanFound found = search_span(nknots, p, knots, t);
    if (!span_is_usable(nknots, p, knots, found.s)) return -1;
    fill_basis(p, knots, placed_parameter(nknots, knots, t, found), nderiv, found.s, basis);
    *first = found.s - p + 1;
    return 0;
}

// ---- Basis memo ----------------------------------------------------------------------

void reset_bspline_basis_memo(bspline_basis_memo* memo) {
    if (memo != nullptr) memo->state = 0;
}

int bspline_basis_values_memo(int32_t nknots, int32_t p, const double* knots, double t, int32_t nderiv,
                              bspline_basis_memo* memo, double* basis, int32_t* first) {
    if (memo == nullptr || p > kBasisMemoMaxDegree || nderiv > 1)
        return bspline_basis_values(nknots, p, knots, t, nderiv, basis, first);
    if (!knot_vector_shape_ok(nknots, p, knots) || nderiv < 0 || basis == nullptr || first == nullptr) return -1;
    const std::size_t count = (static_cast<std::size_t>(p) + 1) * (static_cast<std::size_t>(nderiv) + 1);
    if (memo->state == 1 && memo->p == p && memo->nknots == nknots && memo->nderiv == nderiv) {
        const int32_t s = memo->s;
        BitDifference key;
        compare_end_knots(key, nknots, p, knots, memo->end_knots);
        key.block(knots + s - p + 1, memo->knots, 2 * static_cast<std::size_t>(p));
        const double tp = t - memo->shift;
        if (memo->tp_low <= tp && tp < memo->tp_high && key.zero() && parameter_accepted(nknots, knots, t)) {
            // The search would place t on the kept span.
            if (bits_of(t) != bits_of(memo->t)) {
                fill_basis(p, knots, snapped(t, memo->first_span != 0, memo->last_span != 0, knots[0],
                                             knots[nknots - 1], memo->snap),
                           nderiv, s, memo->values);
                memo->t = t;
            }
            for (std::size_t i = 0; i < count; ++i) basis[i] = memo->values[i];
            *first = s - p + 1;
            return 0;
        }
    }
    memo->state = 0;
    if (!parameter_accepted(nknots, knots, t)) return -1;
    const SpanFound found = search_span(nknots, p, knots, t);
    if (!span_is_usable(nknots, p, knots, found.s)) return -1;
    fill_basis(p, knots, placed_parameter(nknots, knots, t, found), nderiv, found.s, basis);
    *first = found.s - p + 1;
    // Kept when the end knots alone decide the span's window, and only on a
    // knot vector that nowhere decreases: there the search places t on one
    // span whatever its path, so the kept span answers as the search would.
    SpanWindow win;
    if (span_window(nknots, p, knots, found.s, &win) && std::is_sorted(knots, knots + nknots)) {
        memo->state = 1;
        memo->p = p;
        memo->nknots = nknots;
        memo->nderiv = nderiv;
        memo->s = found.s;
        memo->first_span = win.first_span ? 1 : 0;
        memo->last_span = win.last_span ? 1 : 0;
        memo->shift = win.shift;
        memo->tp_low = win.tp_low;
        memo->tp_high = win.tp_high;
        memo->snap = win.snap;
        memo->t = t;
        span_end_knots(nknots, p, knots, memo->end_knots);
        for (int32_t i = 0; i < 2 * p; ++i) memo->knots[i] = knots[found.s - p + 1 + i];
        for (std::size_t i = 0; i < count; ++i) memo->values[i] = basis[i];
    }
    return 0;
}

int bspline_basis_derivs(int32_t nknots, int32_t p, const double* knots, double t, int32_t nderiv,
                         int32_t first, double* basis) {
    if (!knot_vector_shape_ok(nknots, p, knots) || nderiv < 0 || basis == nullptr) return -1;
    if (!std::isfinite(t)) return -1;
    // first in 0 .. nknots - 2p, computed without overflow for any int32 first.
    if (first < 0 || first > nknots - 2 * p) return -1;
    const int32_t s = first + p - 1;
    if (!span_is_usable(nknots, p, knots, s)) return -1;
    fill_basis(p, knots, t, nderiv, s, basis);
    return 0;
}

int find_knot_span_hint(int32_t nknots, int32_t p, const double* knots, double t, int32_t* first) {
    if (!knot_vector_shape_ok(nknots, p, knots) || first == nullptr) return -1;

    // The guess is kept when its span is usable and holds the lowered t.
    const double eps = knot_tolerance(knots[nknots - 1] - knots[0]);
    const double tp = t - geom_tol::span_shift_fraction * eps;
    const int32_t guess = *first;
    if (guess >= 0 && guess <= nknots - 2 * p) {
        const int32_t s = guess + p - 1;
        if (knots[s] <= tp && tp < knots[s + 1] && span_is_usable(nknots, p, knots, s)) return 0;
    }

    SpanFound found = search_span(nknots, p, knots, t);
    if (!span_is_usable(nknots, p, knots, found.s)) return -1;
    *first = found.s - p + 1;
    return 0;
}

// ---- Clamped knots -----------------------------------------------------------

int make_clamped_knots(int32_t p, int32_t n, double* knots) {
    if (p < 1 || n < 0 || (n > 0 && knots == nullptr)) return -1;
    for (int32_t i = 0; i < n; ++i) {
        if (i < p) {
            knots[i] = 0.0;
        } else if (i <= n - p) {
            knots[i] = knots[i - 1] + 1.0;
        } else {
            knots[i] = knots[i - 1];
        }
    }
    return 0;
}

int full_knot_vector(int32_t p, int32_t n, const double* stored, double* full) {
    if (p < 1 || n < 1 || full == nullptr) return -1;
    if (stored) {
        for (int32_t i = 0; i < n; ++i) full[i + 1] = stored[i];
    } else {
        make_clamped_knots(p, n, full + 1);
    }
    full[0] = full[1];
    full[n + 1] = full[n];
    return 0;
}

// ---- Knot insertion ----------------------------------------------------------

int knot_insert(double* points, int32_t* m, int32_t p, double* knots, int32_t rational, double* weights,
                int32_t dim, double t, int32_t times, int32_t capacity) {
    if (points == nullptr || m == nullptr || knots == nullptr || p < 1 || dim < 1 || times < 0) return -1;
    const int32_t m0 = *m;
    if (m0 < p + 1) return -1;
    if (static_cast<int64_t>(m0) + times > capacity) return -1;
    if (rational && weights == nullptr) return -1;
    if (!std::isfinite(t)) return -1;
    if (rational) {
        // Positive weights stay positive under insertion (convex combinations),
        // so the division back out of homogeneous form below is always defined.
        for (int32_t i = 0; i < m0; ++i) {
            if (!(weights[i] > 0.0)) return -1;
        }
    }
    if (times == 0) return 0;

    const std::size_t dd = static_cast<std::size_t>(dim);
    auto pt = [points, dd](int32_t i) { return points + static_cast<std::size_t>(i) * dd; };
    int32_t mm = m0;
    int32_t nk = mm + p - 1;
    const double eps = knot_tolerance(knots[nk - 1] - knots[0]);

    // e: first stored index in p .. m - 1 whose knot is not below t - eps.
    int32_t f = p - 1, e = mm - 1;
    while (f < e - 1) {
        int32_t mid = (f + e) / 2;
        if (t - eps > knots[mid]) {
            f = mid;
        } else {
            e = mid;
        }
    }

    if (rational) {
        for (int32_t i = 0; i < mm; ++i) {
            for (std::size_t k = 0; k < dd; ++k) pt(i)[k] *= weights[i];
        }
    }

    for (int32_t j = 0; j < times; ++j) {
        // Points e .. m-1 move one place up; point e is doubled.
        for (int32_t i = mm - 1; i >= e; --i) {
            for (std::size_t k = 0; k < dd; ++k) pt(i + 1)[k] = pt(i)[k];
            if (rational) weights[i + 1] = weights[i];
        }
        // Blend the affected points, highest first so each reads its unchanged
        // left neighbour; knots as they stand before this insertion.
        const int32_t h_low = e + j - p + 1;
        for (int32_t h = e; h >= h_low; --h) {
            double den = knots[h + p - 1] - knots[h - 1];
            double a = 0.0;
            if (den >= eps && den > 0.0) a = (knots[h + p - 1] - t) / den;
            if (a == 0.0) continue;
            for (std::size_t k = 0; k < dd; ++k) pt(h)[k] += a * (pt(h - 1)[k] - pt(h)[k]);
            if (rational) weights[h] += a * (weights[h - 1] - weights[h]);
        }
        for (int32_t k = nk - 1; k >= e; --k) knots[k + 1] = knots[k];
        knots[e] = t;
        ++nk;
        ++mm;
    }

    if (rational) {
        for (int32_t i = 0; i < mm; ++i) {
            for (std::size_t k = 0; k < dd; ++k) pt(i)[k] /= weights[i];
        }
    }
    *m = mm;
    return 0;
}

// ---- Distinct knots ------------------------------------------------------------

int knot_vector_multiplicities(const double* knots, int32_t count, double fraction, int32_t* ndistinct,
                               double** values, int32_t** mults) {
    *ndistinct = 0;
    *values = nullptr;
    *mults = nullptr;
    if (knots == nullptr || count < 1) return -1;

    double* v = static_cast<double*>(std::malloc(sizeof(double) * static_cast<std::size_t>(count)));
    int32_t* mu = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<std::size_t>(count)));
    if (v == nullptr || mu == nullptr) {
        log_error("Error in memory allocation\n");
        std::free(v);
        std::free(mu);
        return -1;
    }

    const double tol = fraction * (knots[count - 1] - knots[0]);
    // Groups are measured from their opening value, not from the previous knot,
    // so a creeping run of close values splits once it drifts past tol.
    int32_t nd = 1;
    v[0] = knots[0];
    mu[0] = 1;
    for (int32_t i = 1; i < count; ++i) {
        if (knots[i] > v[nd - 1] + tol) {
            v[nd] = knots[i];
            mu[nd] = 1;
            ++nd;
        } else {
            ++mu[nd - 1];
        }
    }
    *ndistinct = nd;
    *values = v;
    *mults = mu;
    return 0;
}

int merge_knots(const double* knots, int32_t count, int32_t* ndistinct, double** values, int32_t** mults) {
    return knot_vector_multiplicities(knots, count, geom_tol::knot_fraction, ndistinct, values, mults);
}

// ---- Bezier spans ------------------------------------------------------------

int bezier_point_and_tangent(const double* ctrl, int32_t p, int32_t dim, double t, double* out) {
    if (ctrl == nullptr || out == nullptr || p < 0 || dim < 1) return -1;
    const std::size_t dd = static_cast<std::size_t>(dim);
    const std::size_t np = static_cast<std::size_t>(p) + 1;
    if (p == 0) {
        for (std::size_t k = 0; k < dd; ++k) {
            out[k] = ctrl[k];
            out[dd + k] = 0.0;
        }
        return 0;
    }
    std::vector<double> w;
    try {
        w.assign(ctrl, ctrl + np * dd);
    } catch (const std::bad_alloc&) {
        return -1;
    }

    // Reduce to the last-but-one level (two points Q0, Q1) from the nearer end,
    // so that the divisor of the derivative stays at least 0.5.
    const double* q0;
    const double* q1;
    if (t < 0.5) {
        for (int32_t level = 1; level < p; ++level) {
            for (int32_t j = 0; j <= p - level; ++j) {
                double* a = &w[static_cast<std::size_t>(j) * dd];
                for (std::size_t k = 0; k < dd; ++k) a[k] += t * (a[dd + k] - a[k]);
            }
        }
        q0 = &w[0];
        q1 = &w[dd];
    } else {
        const double u = 1.0 - t;
        for (int32_t level = 1; level < p; ++level) {
            for (int32_t j = p; j >= level; --j) {
                double* a = &w[static_cast<std::size_t>(j) * dd];
                const double* prev = &w[static_cast<std::size_t>(j - 1) * dd];
                for (std::size_t k = 0; k < dd; ++k) a[k] += u * (prev[k] - a[k]);
            }
        }
        q0 = &w[static_cast<std::size_t>(p - 1) * dd];
        q1 = &w[static_cast<std::size_t>(p) * dd];
    }
    for (std::size_t k = 0; k < dd; ++k) {
        double point = (1.0 - t) * q0[k] + t * q1[k];
        double deriv = (t < 0.5) ? p * (q1[k] - point) / (1.0 - t) : p * (point - q0[k]) / t;
        out[k] = point;
        out[dd + k] = deriv;
    }
    return 0;
}

int rational_bezier_point(const double* hctrl, int32_t dim, int32_t p, double t, double* out) {
    if (hctrl == nullptr || out == nullptr || p < 0 || dim < 1) return -1;
    const std::size_t hd = static_cast<std::size_t>(dim) + 1;
    const std::size_t np = static_cast<std::size_t>(p) + 1;
    std::vector<double> w;
    try {
        w.assign(hctrl, hctrl + np * hd);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    for (int32_t level = 1; level <= p; ++level) {
        for (int32_t j = 0; j <= p - level; ++j) {
            double* a = &w[static_cast<std::size_t>(j) * hd];
            for (std::size_t k = 0; k < hd; ++k) a[k] += t * (a[hd + k] - a[k]);
        }
    }
    const double W = w[hd - 1];
    const bool divide = std::fabs(W) > geom_tol::rational_min_weight;
    for (std::size_t k = 0; k + 1 < hd; ++k) out[k] = divide ? w[k] / W : w[k];
    return 0;
}

// ---- Binomial coefficient and periodic wrap ---------------------------------

double binomial_coefficient(int32_t n, int32_t k) {
    if (n < 1 || k < 0 || k > n) return 0.0;
    if (k == 0 || k == n) return 1.0;
    // Product form: each partial result is itself a binomial coefficient, so the
    // value is exact while it fits in a double and never forms n! (which
    // overflows from n = 171 on).
    int32_t kk = (k < n - k) ? k : n - k;
    double c = 1.0;
    for (int32_t i = 1; i <= kk; ++i) c = c * static_cast<double>(n - kk + i) / static_cast<double>(i);
    return c;
}

void wrap_parameter_to_range(double t, double lo, double hi, double* out) {
    const double width = hi - lo;
    if (!(width >= geom_tol::wrap_min_width)) {
        *out = 0.5 * (lo + hi);
        return;
    }
    double v = t;
    int steps = 0;
    if (v < lo) {
        while (v < lo && steps < geom_tol::wrap_max_steps) {
            v += width;
            ++steps;
        }
    } else if (v > hi) {
        while (v > hi && steps < geom_tol::wrap_max_steps) {
            v -= width;
            ++steps;
        }
    }
    *out = v;
}
