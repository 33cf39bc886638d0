// B-spline curve kernels (forms in bspline_curve_eval.h).
//
// Sections, in order: view checks; sums of basis values and control points;
// direct evaluation; span cache (build, key comparison, Horner evaluation, the
// cached evaluator).
#include "geometry/bspline_curve_eval.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "math/bspline_basis.h"
#include "math/bspline_span_kernel.h"

namespace {

using bspline_detail::fill_basis;
using bspline_detail::level_reciprocals;
using bspline_detail::parameter_accepted;
using bspline_detail::placed_parameter;
using bspline_detail::raise_level;
using bspline_detail::search_span;
using bspline_detail::snapped;
using bspline_detail::span_is_usable;
using bspline_detail::span_window;
using bspline_detail::SpanFound;
using bspline_detail::SpanWindow;
using bspline_detail::BitDifference;
using bspline_detail::compare_end_knots;
using bspline_detail::span_end_knots;
#if KW_BSPLINE_WIDE_COMPARE
using bspline_detail::wide_block;
using bspline_detail::wide_bit_compare;
using bspline_detail::wide_end_knots;
using bspline_detail::wide_zero;
#endif

// Basis arrays up to this many doubles live on the stack (degree 31 with two
// derivatives); larger ones on the heap.
constexpr std::size_t kStackBasis = 96;

// Rows of a rational evaluation: the point and two derivatives.
constexpr int32_t kRationalRows = 3;

// ---- View checks ------------------------------------------------------------------

// A usable view; see the header. It also has a usable knot vector shape
// (npoints + p - 1 >= 2p knots) wherever knots is set.
bool view_ok(const bspline_curve_view* c) {
    if (c == nullptr || c->points == nullptr || c->p < 1 || c->dim < 1 || c->point_stride < c->dim) return false;
    if (c->npoints < c->p + 1) return false;
    if (static_cast<int64_t>(c->npoints) + c->p - 1 > INT32_MAX) return false;
    if (c->rational && (c->weights == nullptr || c->weight_stride < 1 || c->dim > 3)) return false;
    return true;
}

int32_t knot_count(const bspline_curve_view& c) { return c.npoints + c.p - 1; }

const double* point_at(const bspline_curve_view& c, int32_t i) {
    return c.points + static_cast<std::size_t>(i) * static_cast<std::size_t>(c.point_stride);
}

const double& weight_at(const bspline_curve_view& c, int32_t i) {
    return c.weights[static_cast<std::size_t>(i) * static_cast<std::size_t>(c.weight_stride)];
}

// ---- Sums of basis values and control points -------------------------------------------

// Polynomial case: row d = sum over i of basis(d, i) P(first + i).
void sum_polynomial(const bspline_curve_view& c, int32_t rows, const double* basis, int32_t first, double* out) {
    const std::size_t w = static_cast<std::size_t>(c.p) + 1;
    const std::size_t dd = static_cast<std::size_t>(c.dim);
    const std::size_t stride = static_cast<std::size_t>(c.point_stride);
    const double* base = point_at(c, first);
    for (int32_t d = 0; d < rows; ++d) {
        const double* b = basis + static_cast<std::size_t>(d) * w;
        double* o = out + static_cast<std::size_t>(d) * dd;
        for (std::size_t k = 0; k < dd; ++k) o[k] = 0.0;
        for (std::size_t i = 0; i < w; ++i) {
            const double* q = base + i * stride;
            for (std::size_t k = 0; k < dd; ++k) o[k] += b[i] * q[k];
        }
    }
}

// The same sums for points of three coordinates, the usual case, with the
// rows (1 .. 3) and the weighting fixed at compile time so that every sum
// stays in a register: into h, Rows rows of x, y, z, and for a rational curve
// the homogeneous sums A^(d) = sum basis(d, i) w_i P_i and W^(d) = sum
// basis(d, i) w_i, rows of four.
template <int Rows, bool Rational>
void sum_xyz(const bspline_curve_view& c, const double* basis, int32_t first, double* h) {
    const std::size_t w = static_cast<std::size_t>(c.p) + 1;
    const std::size_t stride = static_cast<std::size_t>(c.point_stride);
    const std::size_t wstride = static_cast<std::size_t>(c.weight_stride);
    const double* q = point_at(c, first);
    const double* wt = Rational ? &weight_at(c, first) : nullptr;
    double x[Rows], y[Rows], z[Rows], W[Rows];
    for (int d = 0; d < Rows; ++d) x[d] = y[d] = z[d] = W[d] = 0.0;
    for (std::size_t i = 0; i < w; ++i, q += stride) {
        const double wi = Rational ? wt[i * wstride] : 1.0;
        for (int d = 0; d < Rows; ++d) {
            const double b = Rational ? basis[static_cast<std::size_t>(d) * w + i] * wi
                                      : basis[static_cast<std::size_t>(d) * w + i];
            x[d] += b * q[0];
            y[d] += b * q[1];
            z[d] += b * q[2];
            if (Rational) W[d] += b;
        }
    }
    constexpr int kStride = Rational ? 4 : 3;
    for (int d = 0; d < Rows; ++d) {
        h[d * kStride] = x[d];
        h[d * kStride + 1] = y[d];
        h[d * kStride + 2] = z[d];
        if (Rational) h[d * kStride + 3] = W[d];
    }
}

// Rational rows 0 .. rows - 1 (rows <= 3) from homogeneous rows h: row d
// holds A^(d) (Dim doubles) then W^(d). -1 (out not written) when W is zero.
template <int Dim>
[[gnu::always_inline]] inline int rational_rows_of(const double* h, int32_t rows, double* out) {
    constexpr int hs = Dim + 1;
    const double W0 = h[Dim];
    if (!(W0 != 0.0)) return -1;
    const double inv = 1.0 / W0;
    double C[Dim], C1[Dim];
    for (int k = 0; k < Dim; ++k) C[k] = h[k] * inv;
    for (int k = 0; k < Dim; ++k) out[k] = C[k];
    if (rows < 2) return 0;
    const double W1 = h[hs + Dim];
    for (int k = 0; k < Dim; ++k) C1[k] = (h[hs + k] - C[k] * W1) * inv;
    for (int k = 0; k < Dim; ++k) out[Dim + k] = C1[k];
    if (rows < 3) return 0;
    const double W2 = h[2 * hs + Dim];
    for (int k = 0; k < Dim; ++k) out[2 * Dim + k] = (h[2 * hs + k] - 2.0 * W1 * C1[k] - W2 * C[k]) * inv;
    return 0;
}

int rational_rows(const double* h, int32_t rows, int32_t dim, double* out) {
    switch (dim) {
        case 1: return rational_rows_of<1>(h, rows, out);
        case 2: return rational_rows_of<2>(h, rows, out);
        default: return rational_rows_of<3>(h, rows, out);
    }
}

// Homogeneous rows 0 .. rows - 1 (rows <= 3): A^(d) and W^(d) of the sums
// A = sum N_i w_i P_i, W = sum N_i w_i, into h (rows of dim + 1 doubles).
void sum_homogeneous(const bspline_curve_view& c, int32_t rows, const double* basis, int32_t first, double* h) {
    const std::size_t w = static_cast<std::size_t>(c.p) + 1;
    const std::size_t dd = static_cast<std::size_t>(c.dim);
    const std::size_t hs = dd + 1;
    for (std::size_t k = 0; k < static_cast<std::size_t>(rows) * hs; ++k) h[k] = 0.0;
    for (std::size_t i = 0; i < w; ++i) {
        const int32_t cp = first + static_cast<int32_t>(i);
        const double wt = weight_at(c, cp);
        const double* q = point_at(c, cp);
        for (int32_t d = 0; d < rows; ++d) {
            const double bw = basis[static_cast<std::size_t>(d) * w + i] * wt;
            double* row = h + static_cast<std::size_t>(d) * hs;
            for (std::size_t k = 0; k < dd; ++k) row[k] += bw * q[k];
            row[dd] += bw;
        }
    }
}

// Rows of a rational request: up to three, with the warning and zero rows for
// more. Returns the number of rows the sums are needed for.
int32_t rational_row_count(int32_t nderiv) {
    if (nderiv + 1 <= kRationalRows) return nderiv + 1;
    screen_warn("Warning - request for %d derivatives of rational curve not supported\n", nderiv);
    return kRationalRows;
}

void zero_rows_from(int32_t rows, int32_t nderiv, int32_t dim, double* out) {
    const std::size_t dd = static_cast<std::size_t>(dim);
    for (std::size_t k = static_cast<std::size_t>(rows) * dd; k < (static_cast<std::size_t>(nderiv) + 1) * dd; ++k)
        out[k] = 0.0;
}

// Combines a basis array into out. The caller has checked every array and index.
int combine(const bspline_curve_view& c, int32_t nderiv, const double* basis, int32_t first, double* out) {
    if (!c.rational) {
        if (c.dim == 3 && nderiv <= 2) {
            switch (nderiv) {
                case 0: sum_xyz<1, false>(c, basis, first, out); break;
                case 1: sum_xyz<2, false>(c, basis, first, out); break;
                default: sum_xyz<3, false>(c, basis, first, out); break;
            }
        } else {
            sum_polynomial(c, nderiv + 1, basis, first, out);
        }
        return 0;
    }
    const int32_t rows = rational_row_count(nderiv);
    double h[kRationalRows * 4];
    if (c.dim == 3) {
        switch (rows) {
            case 1: sum_xyz<1, true>(c, basis, first, h); break;
            case 2: sum_xyz<2, true>(c, basis, first, h); break;
            default: sum_xyz<3, true>(c, basis, first, h); break;
        }
    } else {
        sum_homogeneous(c, rows, basis, first, h);
    }
    if (rows == nderiv + 1) return rational_rows(h, rows, c.dim, out);
    double head[kRationalRows * 3];
    if (rational_rows(h, rows, c.dim, head) != 0) return -1;
    const std::size_t n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(c.dim);
    for (std::size_t k = 0; k < n; ++k) out[k] = head[k];
    zero_rows_from(rows, nderiv, c.dim, out);
    return 0;
}

// ---- Direct evaluation --------------------------------------------------------------

// Calls fn with a basis array of (p + 1)(nderiv + 1) doubles: on the stack
// when it fits, else on the heap (degrees far beyond the usual ones).
template <class Fn>
int with_basis_array(int32_t p, int32_t nderiv, Fn&& fn) {
    const std::size_t size = (static_cast<std::size_t>(p) + 1) * (static_cast<std::size_t>(nderiv) + 1);
    if (size <= kStackBasis) {
        double stack[kStackBasis];
        return fn(stack);
    }
    std::vector<double> heap(size);
    return fn(heap.data());
}

// Direct evaluation at t on the usable span s.
int eval_on_span(const bspline_curve_view& c, int32_t nderiv, int32_t s, double t, double* out) {
    return with_basis_array(c.p, nderiv, [&](double* basis) {
        fill_basis(c.p, c.knots, t, nderiv, s, basis);
        return combine(c, nderiv, basis, s - c.p + 1, out);
    });
}

// ---- Span cache: build ----------------------------------------------------------------

enum CacheState : int32_t { kEmpty = 0, kNoted = 1, kHeld = 2 };

// Largest point stride whose span block the cache copies.
constexpr int32_t kCacheMaxStride = 4;

// Components per coefficient row: the coordinates, and the weight when rational.
int32_t components(const bspline_curve_view& c) { return c.rational ? c.dim + 1 : c.dim; }

bool cacheable(const bspline_curve_view& c, int32_t nderiv) {
    return c.p <= kSpanCacheMaxDegree && c.dim <= 3 && c.point_stride <= kCacheMaxStride && nderiv <= 2;
}

// The shape the kept span was found for: a view of the same shape is usable
// (as that one was) once its arrays are set.
bool same_curve_shape(const bspline_curve_view& c, const bspline_span_cache& cache) {
    return cache.p == c.p && cache.npoints == c.npoints && cache.dim == c.dim &&
           cache.rational == (c.rational ? 1 : 0) && cache.point_stride == c.point_stride &&
           cache.weight_stride == (c.rational ? c.weight_stride : 0);
}

// Doubles of the point array that the span's p + 1 control points occupy, from
// the first one's first coordinate to the last one's last.
std::size_t point_block(const bspline_curve_view& c) {
    return static_cast<std::size_t>(c.p) * static_cast<std::size_t>(c.point_stride) +
           static_cast<std::size_t>(c.dim);
}

// The point layouts whose key comparison is written out (key_matches_fixed),
// all of points of three coordinates: packed (stride 3) or padded to four
// doubles (stride 4), polynomial or with weights: in an array of their own
// (unit stride) for packed points, in the padding itself for padded ones (as
// a pcurve keeps them). The layout of the view a span is built from goes with
// the span: a cache whose weights were copied from the padding holds them
// twice, in its point block and in its weights, and so its point block stands
// for them in the comparison (which looks at each call whether the caller's
// weights are still the padding).
enum KeyLayout : int32_t {
    kKeyGeneral = 0,
    kKeyPacked = 1,
    kKeyPackedWeighted = 2,
    kKeyPadded = 3,
    kKeyPaddedWeighted = 4,
};

// Degrees whose key comparison and evaluation are written out.
constexpr int32_t kFormMaxDegree = 5;

// A key layout and a degree up to kFormMaxDegree as one number, the form of
// a shape (0, kKeyGeneral, for the others).
constexpr int32_t form_of(int32_t layout, int32_t p) { return layout * 8 + p; }

int32_t key_layout_of(const bspline_curve_view& c) {
    if (c.dim != 3 || c.p > kFormMaxDegree) return kKeyGeneral;
    if (c.point_stride == 3) {
        if (!c.rational) return kKeyPacked;
        return c.weight_stride == 1 ? kKeyPackedWeighted : kKeyGeneral;
    }
    if (c.point_stride == 4) {
        if (!c.rational) return kKeyPadded;
        return c.weight_stride == 4 && c.weights == c.points + 3 ? kKeyPaddedWeighted : kKeyGeneral;
    }
    return kKeyGeneral;
}

void note_shape(const bspline_curve_view& c, bspline_span_cache* cache) {
    cache->p = c.p;
    cache->npoints = c.npoints;
    cache->dim = c.dim;
    cache->rational = c.rational ? 1 : 0;
    cache->point_stride = c.point_stride;
    cache->weight_stride = c.rational ? c.weight_stride : 0;
    const int32_t layout = key_layout_of(c);
    cache->form = layout == kKeyGeneral ? 0 : form_of(layout, c.p);
#if KW_BSPLINE_WIDE_COMPARE
    cache->wide_key = wide_bit_compare() ? 1 : 0;
#else
    cache->wide_key = 0;
#endif
    std::memcpy(cache->view_shape, reinterpret_cast<const unsigned char*>(&c) + offsetof(bspline_curve_view, npoints),
                sizeof cache->view_shape);
}

static_assert(offsetof(bspline_curve_view, rational) + sizeof(int32_t) - offsetof(bspline_curve_view, npoints) ==
                  sizeof(bspline_span_cache::view_shape),
              "the shape fields of a view follow one another");

inline uint64_t word_at(const unsigned char* at) {
    uint64_t u;
    std::memcpy(&u, at, sizeof u);
    return u;
}

// The shape fields of the view, as given (unnormalised), are those noted with
// the cache: a stronger test than same_curve_shape, made with three integer
// comparisons.
inline bool same_view_shape(const bspline_curve_view& c, const bspline_span_cache& cache) {
    static_assert(sizeof cache.view_shape == 3 * sizeof(uint64_t), "three words");
    const unsigned char* a = reinterpret_cast<const unsigned char*>(&c) + offsetof(bspline_curve_view, npoints);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(cache.view_shape);
    return ((word_at(a) ^ word_at(b)) | (word_at(a + 8) ^ word_at(b + 8)) | (word_at(a + 16) ^ word_at(b + 16))) == 0;
}

static_assert(kSpanCacheEndKnots == bspline_detail::kSpanEndKnots, "the cache keeps the search's end knots");

// The end knots that decide which spans count (span_window), into e.
inline void end_knots_of(const bspline_curve_view& c, double e[kSpanCacheEndKnots]) {
    span_end_knots(knot_count(c), c.p, c.knots, e);
}

// Taylor coefficients at the midpoint of the span of control points first ..
// first + p, NC components a row (the coordinates, and the weight when
// rational), from the basis values of every degree there (level j at levels
// + j (j + 1) / 2) and the reciprocal knot differences D(j, r) (level j at inv
// + j (j - 1) / 2). Derivative control points (The NURBS Book, 3.3): from the
// homogeneous span points Q^0_r,
//     Q^k_r = (p - k + 1) (Q^(k-1)_(r+1) - Q^(k-1)_r) D(p - k + 1, r),  r = 0 .. p - k,
// whose divisors are those of level p - k + 1 of the recurrence; then
// C^(k)(c) = sum over r of N(p - k)[r] Q^k_r, and row k is that over k!.
template <int NC>
[[gnu::always_inline]] inline void taylor_rows(const bspline_curve_view& c, int32_t first, int32_t p,
                                               const double* levels, const double* inv, double* coeffs) {
    constexpr std::size_t kMaxW = static_cast<std::size_t>(kSpanCacheMaxDegree) + 1;
    double q[kMaxW * NC];
    const std::size_t w = static_cast<std::size_t>(p) + 1;
    // Homogeneous points: (w x, w y, w z, w) when rational, else (x, y, z).
    const int dd = c.rational ? NC - 1 : NC;
#pragma GCC unroll 10
    for (std::size_t i = 0; i < w; ++i) {
        const double* pt = point_at(c, first + static_cast<int32_t>(i));
        const double wt = c.rational ? weight_at(c, first + static_cast<int32_t>(i)) : 1.0;
        double* qi = q + i * NC;
        for (int m = 0; m < NC; ++m) qi[m] = m < dd ? wt * pt[m] : wt;
    }
    double inv_factorial = 1.0;
#pragma GCC unroll 10
    for (int32_t k = 0; k <= p; ++k) {
        const int32_t j = p - k;   // degree of the basis that goes with Q^k
        if (k > 0) {
            inv_factorial /= static_cast<double>(k);
            const double* d = inv + static_cast<std::size_t>(j + 1) * static_cast<std::size_t>(j) / 2;   // D(j + 1, .)
            const double scale = static_cast<double>(j + 1);
#pragma GCC unroll 10
            for (int32_t r = 0; r <= j; ++r) {
                const double f = scale * d[r];
                double* qr = q + static_cast<std::size_t>(r) * NC;
                for (int m = 0; m < NC; ++m) qr[m] = (qr[NC + m] - qr[m]) * f;
            }
        }
        const double* level = levels + static_cast<std::size_t>(j) * static_cast<std::size_t>(j + 1) / 2;
        double row[NC];
        for (int m = 0; m < NC; ++m) row[m] = 0.0;
#pragma GCC unroll 10
        for (int32_t r = 0; r <= j; ++r) {
            const double* qr = q + static_cast<std::size_t>(r) * NC;
            for (int m = 0; m < NC; ++m) row[m] += level[r] * qr[m];
        }
        double* out = coeffs + static_cast<std::size_t>(k) * NC;
        for (int m = 0; m < NC; ++m) out[m] = row[m] * inv_factorial;
    }
}

// Makes the cache hold the usable span s of the curve: the key and the window
// of parameters the span serves, then the Taylor coefficients at the midpoint.
// False (cache unchanged) when the end knots alone do not decide the window,
// or the span lies outside the accepted range (a damaged knot vector). P is
// the degree when it is known at compile time (the loops then unroll), else
// 0; the arithmetic is the same either way.
template <int P>
[[gnu::always_inline]] inline bool build_span_of(const bspline_curve_view& c, int32_t s, bspline_span_cache* cache) {
    const int32_t p = P > 0 ? P : c.p;
    const int32_t nknots = knot_count(c);
    const int32_t first = s - p + 1;
    const double* x = c.knots;
    SpanWindow win;
    if (!span_window(nknots, p, x, s, &win)) return false;
    // The polynomial serves the span and a hair beyond (the search gives an
    // interior span parameters up to shift above its end), not the
    // extrapolation of an end span; all of it within the accepted range.
    const double use_low = x[s] - win.shift;
    const double use_high = x[s + 1] + win.shift;
    if (!parameter_accepted(nknots, x, use_low) || !parameter_accepted(nknots, x, use_high)) return false;
    const double centre = 0.5 * (x[s] + x[s + 1]);

    note_shape(c, cache);
    cache->first = first;
    cache->centre = centre;
    cache->shift = win.shift;
    cache->tp_low = win.tp_low;
    cache->tp_high = win.tp_high;
    cache->snap = win.snap;
    cache->first_span = win.first_span ? 1 : 0;
    cache->last_span = win.last_span ? 1 : 0;
    cache->use_low = use_low;
    cache->use_high = use_high;
    end_knots_of(c, cache->end_knots);
    const std::size_t w = static_cast<std::size_t>(p) + 1;
    std::memcpy(cache->knots, x + first, sizeof(double) * 2 * static_cast<std::size_t>(p));
    std::memcpy(cache->points, point_at(c, first), sizeof(double) * point_block(c));
    if (c.rational) {
        for (std::size_t i = 0; i < w; ++i) cache->weights[i] = weight_at(c, first + static_cast<int32_t>(i));
    }

    // The basis values of every degree j = 0 .. p at the midpoint (level j at
    // levels + j (j + 1) / 2), and the reciprocal knot differences D(j, r).
    constexpr std::size_t kMaxW = static_cast<std::size_t>(kSpanCacheMaxDegree) + 1;
    double levels[kMaxW * (kMaxW + 1) / 2];
    double inv[kMaxW * (kMaxW + 1) / 2];
    // The divisions first, all at once: they depend on the knots only, and so
    // do not wait on one another.
    const double* xr = x + s + 1;
    for (int32_t j = 1; j <= p; ++j) {
        level_reciprocals(xr, j, inv + static_cast<std::size_t>(j) * static_cast<std::size_t>(j - 1) / 2);
    }
    levels[0] = 1.0;
    for (int32_t j = 1; j <= p; ++j) {
        const std::size_t at = static_cast<std::size_t>(j) * static_cast<std::size_t>(j + 1) / 2;
        const std::size_t below = at - static_cast<std::size_t>(j);   // level j - 1, and D(j, .)
        raise_level(xr, centre, j, levels + below, levels + at, inv + below);
    }

    switch (components(c)) {
        case 1: taylor_rows<1>(c, first, p, levels, inv, cache->coeffs); break;
        case 2: taylor_rows<2>(c, first, p, levels, inv, cache->coeffs); break;
        case 3: taylor_rows<3>(c, first, p, levels, inv, cache->coeffs); break;
        default: taylor_rows<4>(c, first, p, levels, inv, cache->coeffs); break;
    }
    cache->state = kHeld;
    return true;
}

bool build_span(const bspline_curve_view& c, int32_t s, bspline_span_cache* cache) {
    switch (c.p) {
        case 1: return build_span_of<1>(c, s, cache);
        case 2: return build_span_of<2>(c, s, cache);
        case 3: return build_span_of<3>(c, s, cache);
        case 4: return build_span_of<4>(c, s, cache);
        case 5: return build_span_of<5>(c, s, cache);
        default: return build_span_of<0>(c, s, cache);
    }
}

// ---- Span cache: key comparison -------------------------------------------------------

// True when the caller's arrays still hold, bit for bit, the knots, points and
// weights that the held coefficients were made from: any shape, pieces of
// lengths known only at run time.
bool key_matches_general(const bspline_curve_view& c, const bspline_span_cache& cache) {
    const int32_t p = c.p;
    BitDifference key;
    compare_end_knots(key, knot_count(c), p, c.knots, cache.end_knots);
    key.block(c.knots + cache.first, cache.knots, 2 * static_cast<std::size_t>(p));
    key.block(point_at(c, cache.first), cache.points, point_block(c));
    if (c.rational) {
        const std::size_t w = static_cast<std::size_t>(p) + 1;
        if (c.weight_stride == 1) {
            key.block(&weight_at(c, cache.first), cache.weights, w);
        } else {
            for (std::size_t i = 0; i < w; ++i)
                key.one(weight_at(c, cache.first + static_cast<int32_t>(i)), cache.weights[i]);
        }
    }
    return key.zero();
}

// Where the weights of a point layout the comparison is written out for lie.
enum KeyWeights : int { kNoWeights, kUnitWeights, kWeightsBetween };

// The same comparison for points of three coordinates, degree P and point
// stride Stride, with the weights in an array of their own (unit stride),
// between the points (the fourth double of each, so that the point block
// holds all of them but the last), or none: every piece has a length known at
// compile time and the comparison unrolls. The numbers compared are those of
// key_matches_general. Weights between the points are compared so only for a
// cache built from a view whose weights were the padding (kKeyPaddedWeighted),
// whose point block holds the same weights as its weights array.
template <int P, int Stride, int Weights>
[[gnu::always_inline]] inline bool key_matches_fixed(const bspline_curve_view& c, const bspline_span_cache& cache) {
    static_assert(Stride == 3 || Weights != kUnitWeights, "unit-stride weights go with packed points");
    static_assert(Stride == 4 || Weights != kWeightsBetween, "weights between points need a stride of 4");
    BitDifference key;
    compare_end_knots(key, knot_count(c), P, c.knots, cache.end_knots);
    key.block(c.knots + cache.first, cache.knots, 2 * P);
    const double* q = point_at(c, cache.first);
    key.block(q, cache.points, P * Stride + 3);
    if (Weights == kUnitWeights) key.block(&weight_at(c, cache.first), cache.weights, P + 1);
    if (Weights == kWeightsBetween) {
        // The weights of points first .. first + P - 1 lie in the point block,
        // where cache.points holds them too (copied from the padding); the
        // last one follows the block.
        key.one(q[P * Stride + 3], cache.weights[P]);
    }
    return key.zero();
}

// The point stride and the weights of a key layout written out.
constexpr int layout_stride(int32_t layout) { return layout == kKeyPadded || layout == kKeyPaddedWeighted ? 4 : 3; }
constexpr int layout_weights(int32_t layout) {
    return layout == kKeyPackedWeighted ? kUnitWeights : layout == kKeyPaddedWeighted ? kWeightsBetween : kNoWeights;
}

#if KW_BSPLINE_WIDE_COMPARE
// key_matches_fixed four doubles at a time, for processors with AVX2
// (wide_bit_compare): the same pieces compared, the same answer. Only a
// function compiled for AVX2 may hold it.
template <int P, int Stride, int Weights>
[[gnu::target("avx2"), gnu::always_inline]] inline bool key_matches_wide(const bspline_curve_view& c,
                                                                         const bspline_span_cache& cache) {
    __m256i v4 = _mm256_setzero_si256();
    __m128i v2 = _mm_setzero_si128();
    uint64_t v1 = 0;
    wide_end_knots(v4, v2, v1, knot_count(c), P, c.knots, cache.end_knots);
    wide_block(v4, v2, v1, c.knots + cache.first, cache.knots, 2 * P);
    const double* q = point_at(c, cache.first);
    wide_block(v4, v2, v1, q, cache.points, P * Stride + 3);
    if (Weights == kUnitWeights) wide_block(v4, v2, v1, &weight_at(c, cache.first), cache.weights, P + 1);
    if (Weights == kWeightsBetween) wide_block(v4, v2, v1, q + P * Stride + 3, cache.weights + P, 1);
    return wide_zero(v4, v2, v1);
}
#endif

// Whether a view of the shape noted with the cache may use the comparison
// written out for its layout: weights in the padding must still be there,
// which depends on where the weights pointer points.
template <int Layout>
bool layout_holds(const bspline_curve_view& c) {
    return Layout != kKeyPaddedWeighted || c.weights == c.points + 3;
}

// True when the caller's arrays still hold, bit for bit, the knots, points and
// weights that the held coefficients were made from. The view has the shape
// the cache was built for (same_curve_shape), and so the key form noted with
// it.
template <int Layout, int P>
bool key_matches_form(const bspline_curve_view& c, const bspline_span_cache& cache) {
    if (!layout_holds<Layout>(c)) return key_matches_general(c, cache);
    return key_matches_fixed<P, layout_stride(Layout), layout_weights(Layout)>(c, cache);
}

bool key_matches(const bspline_curve_view& c, const bspline_span_cache& cache) {
    switch (cache.form) {
        case form_of(kKeyPacked, 1): return key_matches_form<kKeyPacked, 1>(c, cache);
        case form_of(kKeyPacked, 2): return key_matches_form<kKeyPacked, 2>(c, cache);
        case form_of(kKeyPacked, 3): return key_matches_form<kKeyPacked, 3>(c, cache);
        case form_of(kKeyPacked, 4): return key_matches_form<kKeyPacked, 4>(c, cache);
        case form_of(kKeyPacked, 5): return key_matches_form<kKeyPacked, 5>(c, cache);
        case form_of(kKeyPackedWeighted, 1): return key_matches_form<kKeyPackedWeighted, 1>(c, cache);
        case form_of(kKeyPackedWeighted, 2): return key_matches_form<kKeyPackedWeighted, 2>(c, cache);
        case form_of(kKeyPackedWeighted, 3): return key_matches_form<kKeyPackedWeighted, 3>(c, cache);
        case form_of(kKeyPackedWeighted, 4): return key_matches_form<kKeyPackedWeighted, 4>(c, cache);
        case form_of(kKeyPackedWeighted, 5): return key_matches_form<kKeyPackedWeighted, 5>(c, cache);
        case form_of(kKeyPadded, 1): return key_matches_form<kKeyPadded, 1>(c, cache);
        case form_of(kKeyPadded, 2): return key_matches_form<kKeyPadded, 2>(c, cache);
        case form_of(kKeyPadded, 3): return key_matches_form<kKeyPadded, 3>(c, cache);
        case form_of(kKeyPadded, 4): return key_matches_form<kKeyPadded, 4>(c, cache);
        case form_of(kKeyPadded, 5): return key_matches_form<kKeyPadded, 5>(c, cache);
        case form_of(kKeyPaddedWeighted, 1): return key_matches_form<kKeyPaddedWeighted, 1>(c, cache);
        case form_of(kKeyPaddedWeighted, 2): return key_matches_form<kKeyPaddedWeighted, 2>(c, cache);
        case form_of(kKeyPaddedWeighted, 3): return key_matches_form<kKeyPaddedWeighted, 3>(c, cache);
        case form_of(kKeyPaddedWeighted, 4): return key_matches_form<kKeyPaddedWeighted, 4>(c, cache);
        case form_of(kKeyPaddedWeighted, 5): return key_matches_form<kKeyPaddedWeighted, 5>(c, cache);
        default: return key_matches_general(c, cache);
    }
}

// ---- Span cache: evaluation ----------------------------------------------------------

// Rows 0 .. Order of the polynomial sum a_k u^k (k = 0 .. p, rows of NC
// components) at u, by Horner's rule carrying the derivatives along. P is
// the degree when it is known at compile time (the loop then unrolls), else
// 0 and p gives it; the arithmetic is the same either way.
template <int NC, int Order, int P = 0>
[[gnu::always_inline]] inline void horner(const double* a, int32_t p, double u, double* rows) {
    if (P > 0) p = P;
    double v[NC], d1[NC], d2[NC];
    for (int m = 0; m < NC; ++m) {
        v[m] = a[static_cast<std::size_t>(p) * NC + m];
        d1[m] = 0.0;
        d2[m] = 0.0;
    }
    for (int32_t k = p - 1; k >= 0; --k) {
        const double* ak = a + static_cast<std::size_t>(k) * NC;
        for (int m = 0; m < NC; ++m) {
            if (Order >= 2) d2[m] = d2[m] * u + d1[m];
            if (Order >= 1) d1[m] = d1[m] * u + v[m];
            v[m] = v[m] * u + ak[m];
        }
    }
    for (int m = 0; m < NC; ++m) {
        rows[m] = v[m];
        if (Order >= 1) rows[NC + m] = d1[m];
        if (Order >= 2) rows[2 * NC + m] = 2.0 * d2[m];
    }
}

// horner<4, Order, P> on the homogeneous rows (w x, w y, w z, w) of a
// rational curve in space, followed by rational_rows_of<3>, with the same
// arithmetic; the homogeneous rows stay in registers instead of passing
// through an array (whose wide stores and narrow reloads would stall).
template <int Order, int P>
[[gnu::always_inline]] inline int horner_rational_xyz(const double* a, double u, double* out) {
    static_assert(P > 0, "a degree known at compile time");
    double x = a[P * 4], y = a[P * 4 + 1], z = a[P * 4 + 2], w = a[P * 4 + 3];
    double x1 = 0.0, y1 = 0.0, z1 = 0.0, w1 = 0.0;
    double x2 = 0.0, y2 = 0.0, z2 = 0.0, w2 = 0.0;
    for (int k = P - 1; k >= 0; --k) {
        const double* ak = a + k * 4;
        if (Order >= 2) {
            x2 = x2 * u + x1;
            y2 = y2 * u + y1;
            z2 = z2 * u + z1;
            w2 = w2 * u + w1;
        }
        if (Order >= 1) {
            x1 = x1 * u + x;
            y1 = y1 * u + y;
            z1 = z1 * u + z;
            w1 = w1 * u + w;
        }
        x = x * u + ak[0];
        y = y * u + ak[1];
        z = z * u + ak[2];
        w = w * u + ak[3];
    }
    if (!(w != 0.0)) return -1;
    const double inv = 1.0 / w;
    const double cx = x * inv, cy = y * inv, cz = z * inv;
    out[0] = cx;
    out[1] = cy;
    out[2] = cz;
    if (Order < 1) return 0;
    const double c1x = (x1 - cx * w1) * inv, c1y = (y1 - cy * w1) * inv, c1z = (z1 - cz * w1) * inv;
    out[3] = c1x;
    out[4] = c1y;
    out[5] = c1z;
    if (Order < 2) return 0;
    // Row 2 of horner is twice the carried sum.
    const double hx = 2.0 * x2, hy = 2.0 * y2, hz = 2.0 * z2, hw = 2.0 * w2;
    out[6] = (hx - 2.0 * w1 * c1x - hw * cx) * inv;
    out[7] = (hy - 2.0 * w1 * c1y - hw * cy) * inv;
    out[8] = (hz - 2.0 * w1 * c1z - hw * cz) * inv;
    return 0;
}

// horner with the usual degrees unrolled for the rows of a curve in space
// (NC 3, or 4 when rational); plane and line curves take the plain loop.
template <int NC, int Order>
void horner_by_degree(const double* a, int32_t p, double u, double* rows) {
    if (NC < 3) {
        horner<NC, Order>(a, p, u, rows);
        return;
    }
    switch (p) {
        case 1: horner<NC, Order, 1>(a, p, u, rows); break;
        case 2: horner<NC, Order, 2>(a, p, u, rows); break;
        case 3: horner<NC, Order, 3>(a, p, u, rows); break;
        case 4: horner<NC, Order, 4>(a, p, u, rows); break;
        case 5: horner<NC, Order, 5>(a, p, u, rows); break;
        default: horner<NC, Order>(a, p, u, rows); break;
    }
}

template <int NC>
void eval_held_rows(const bspline_span_cache& cache, int32_t nderiv, double u, double* rows) {
    switch (nderiv) {
        case 0: horner_by_degree<NC, 0>(cache.coeffs, cache.p, u, rows); break;
        case 1: horner_by_degree<NC, 1>(cache.coeffs, cache.p, u, rows); break;
        default: horner_by_degree<NC, 2>(cache.coeffs, cache.p, u, rows); break;
    }
}

template <int P>
int horner_rational_by_order(const bspline_span_cache& cache, int32_t nderiv, double u, double* out) {
    switch (nderiv) {
        case 0: return horner_rational_xyz<0, P>(cache.coeffs, u, out);
        case 1: return horner_rational_xyz<1, P>(cache.coeffs, u, out);
        default: return horner_rational_xyz<2, P>(cache.coeffs, u, out);
    }
}

// horner_rational_xyz for the degrees up to kFormMaxDegree.
int horner_rational_by_degree(const bspline_span_cache& cache, int32_t nderiv, double u, double* out) {
    switch (cache.p) {
        case 1: return horner_rational_by_order<1>(cache, nderiv, u, out);
        case 2: return horner_rational_by_order<2>(cache, nderiv, u, out);
        case 3: return horner_rational_by_order<3>(cache, nderiv, u, out);
        case 4: return horner_rational_by_order<4>(cache, nderiv, u, out);
        default: return horner_rational_by_order<5>(cache, nderiv, u, out);
    }
}

// Point and derivatives (nderiv <= 2) at t from the held coefficients.
int eval_held(const bspline_span_cache& cache, int32_t nderiv, double t, double* out) {
    const double u = t - cache.centre;
    if (!cache.rational) {
        // A polynomial curve's rows are its output rows.
        switch (cache.dim) {
            case 1: eval_held_rows<1>(cache, nderiv, u, out); break;
            case 2: eval_held_rows<2>(cache, nderiv, u, out); break;
            default: eval_held_rows<3>(cache, nderiv, u, out); break;
        }
        return 0;
    }
    if (cache.dim == 3 && cache.p <= kFormMaxDegree) return horner_rational_by_degree(cache, nderiv, u, out);
    double rows[3 * 4];
    switch (cache.dim) {
        case 1: eval_held_rows<2>(cache, nderiv, u, rows); return rational_rows_of<1>(rows, nderiv + 1, out);
        case 2: eval_held_rows<3>(cache, nderiv, u, rows); return rational_rows_of<2>(rows, nderiv + 1, out);
        default: eval_held_rows<4>(cache, nderiv, u, rows); return rational_rows_of<3>(rows, nderiv + 1, out);
    }
}

// ---- Span cache: the path of a held parameter -------------------------------------------

int eval_missed(const bspline_curve_view& c, bspline_span_cache* cache, int32_t nderiv, double t, double* out,
                bool* trusted);

// Whether the window of the held span places t on it (the search would).
[[gnu::always_inline]] inline bool in_window(const bspline_span_cache& cache, double t) {
    const double tp = t - cache.shift;
    return cache.tp_low <= tp && tp < cache.tp_high;
}

// The parameter t, which the window places on the held span, snapped as the
// direct evaluation snaps it, into *tt; true when that lies on the span.
[[gnu::always_inline]] inline bool served_parameter(const bspline_span_cache& cache, double t, double* tt) {
    *tt = snapped(t, cache.first_span != 0, cache.last_span != 0, cache.end_knots[0],
                  cache.end_knots[kSpanCacheEndKnots - 1], cache.snap);
    return cache.use_low <= *tt && *tt <= cache.use_high;
}

// The serve functions answer t for a view of the shape noted with the held
// coefficients (same_view_shape, its arrays set, nderiv 0 .. 2): from the
// coefficients when their window places t on their span, the key matches and
// t, snapped, lies on the span; otherwise through eval_missed. They return
// what eval_bspline_curve returns.

// Any shape: the general key comparison and evaluation.
int serve_general(const bspline_curve_view& c, bspline_span_cache* cache, int32_t nderiv, double t, double* out) {
    double tt;
    if (in_window(*cache, t) && key_matches_general(c, *cache) && served_parameter(*cache, t, &tt))
        return eval_held(*cache, nderiv, tt, out);
    return eval_missed(c, cache, nderiv, t, out, nullptr);
}

// A form written out: the key comparison of its layout and Horner's rule of
// its degree, with the numbers of key_matches_general and eval_held. The
// caller has compared the key (match) for a view that holds the layout and a
// t in the window. Inline in one function a form (serve_form,
// serve_form_wide), so that the held path makes no call but that one.
template <int Layout, int P>
[[gnu::always_inline]] inline int serve_form_body(const bspline_curve_view& c, bspline_span_cache* cache,
                                                  bool match, int32_t nderiv, double t, double* out) {
    double tt;
    if (!match || !served_parameter(*cache, t, &tt)) return eval_missed(c, cache, nderiv, t, out, nullptr);
    const double u = tt - cache->centre;
    if (layout_weights(Layout) == kNoWeights) {
        switch (nderiv) {
            case 0: horner<3, 0, P>(cache->coeffs, P, u, out); break;
            case 1: horner<3, 1, P>(cache->coeffs, P, u, out); break;
            default: horner<3, 2, P>(cache->coeffs, P, u, out); break;
        }
        return 0;
    }
    switch (nderiv) {
        case 0: return horner_rational_xyz<0, P>(cache->coeffs, u, out);
        case 1: return horner_rational_xyz<1, P>(cache->coeffs, u, out);
        default: return horner_rational_xyz<2, P>(cache->coeffs, u, out);
    }
}

template <int Layout, int P>
[[gnu::noinline]] int serve_form(const bspline_curve_view& c, bspline_span_cache* cache, int32_t nderiv, double t,
                                 double* out) {
    if (!in_window(*cache, t)) return eval_missed(c, cache, nderiv, t, out, nullptr);
    if (!layout_holds<Layout>(c)) return serve_general(c, cache, nderiv, t, out);
    const bool match = key_matches_fixed<P, layout_stride(Layout), layout_weights(Layout)>(c, *cache);
    return serve_form_body<Layout, P>(c, cache, match, nderiv, t, out);
}

#if KW_BSPLINE_WIDE_COMPARE
// serve_form compiled for AVX2, with the wide comparison, for caches noted on
// a processor that has it (wide_key). Not FMA: the floating-point operations
// round as in serve_form.
template <int Layout, int P>
[[gnu::noinline, gnu::target("avx2")]] int serve_form_wide(const bspline_curve_view& c, bspline_span_cache* cache,
                                                          int32_t nderiv, double t, double* out) {
    if (!in_window(*cache, t)) return eval_missed(c, cache, nderiv, t, out, nullptr);
    if (!layout_holds<Layout>(c)) return serve_general(c, cache, nderiv, t, out);
    const bool match = key_matches_wide<P, layout_stride(Layout), layout_weights(Layout)>(c, *cache);
    return serve_form_body<Layout, P>(c, cache, match, nderiv, t, out);
}
#endif

// serve_form or serve_form_wide, as the cache was noted.
template <int Layout, int P>
[[gnu::always_inline]] inline int serve_form_held(const bspline_curve_view& c, bspline_span_cache* cache,
                                                  int32_t nderiv, double t, double* out) {
#if KW_BSPLINE_WIDE_COMPARE
    if (cache->wide_key) return serve_form_wide<Layout, P>(c, cache, nderiv, t, out);
#endif
    return serve_form<Layout, P>(c, cache, nderiv, t, out);
}

// The serve function of the cache's form.
int serve_held(const bspline_curve_view& c, bspline_span_cache* cache, int32_t nderiv, double t, double* out) {
    switch (cache->form) {
        case form_of(kKeyPacked, 1): return serve_form_held<kKeyPacked, 1>(c, cache, nderiv, t, out);
        case form_of(kKeyPacked, 2): return serve_form_held<kKeyPacked, 2>(c, cache, nderiv, t, out);
        case form_of(kKeyPacked, 3): return serve_form_held<kKeyPacked, 3>(c, cache, nderiv, t, out);
        case form_of(kKeyPacked, 4): return serve_form_held<kKeyPacked, 4>(c, cache, nderiv, t, out);
        case form_of(kKeyPacked, 5): return serve_form_held<kKeyPacked, 5>(c, cache, nderiv, t, out);
        case form_of(kKeyPackedWeighted, 1): return serve_form_held<kKeyPackedWeighted, 1>(c, cache, nderiv, t, out);
        case form_of(kKeyPackedWeighted, 2): return serve_form_held<kKeyPackedWeighted, 2>(c, cache, nderiv, t, out);
        case form_of(kKeyPackedWeighted, 3): return serve_form_held<kKeyPackedWeighted, 3>(c, cache, nderiv, t, out);
        case form_of(kKeyPackedWeighted, 4): return serve_form_held<kKeyPackedWeighted, 4>(c, cache, nderiv, t, out);
        case form_of(kKeyPackedWeighted, 5): return serve_form_held<kKeyPackedWeighted, 5>(c, cache, nderiv, t, out);
        case form_of(kKeyPadded, 1): return serve_form_held<kKeyPadded, 1>(c, cache, nderiv, t, out);
        case form_of(kKeyPadded, 2): return serve_form_held<kKeyPadded, 2>(c, cache, nderiv, t, out);
        case form_of(kKeyPadded, 3): return serve_form_held<kKeyPadded, 3>(c, cache, nderiv, t, out);
        case form_of(kKeyPadded, 4): return serve_form_held<kKeyPadded, 4>(c, cache, nderiv, t, out);
        case form_of(kKeyPadded, 5): return serve_form_held<kKeyPadded, 5>(c, cache, nderiv, t, out);
        case form_of(kKeyPaddedWeighted, 1): return serve_form_held<kKeyPaddedWeighted, 1>(c, cache, nderiv, t, out);
        case form_of(kKeyPaddedWeighted, 2): return serve_form_held<kKeyPaddedWeighted, 2>(c, cache, nderiv, t, out);
        case form_of(kKeyPaddedWeighted, 3): return serve_form_held<kKeyPaddedWeighted, 3>(c, cache, nderiv, t, out);
        case form_of(kKeyPaddedWeighted, 4): return serve_form_held<kKeyPaddedWeighted, 4>(c, cache, nderiv, t, out);
        case form_of(kKeyPaddedWeighted, 5): return serve_form_held<kKeyPaddedWeighted, 5>(c, cache, nderiv, t, out);
        default: return serve_general(c, cache, nderiv, t, out);
    }
}

// The held polynomial serves a parameter (placed on its span) on the span
// itself; an end span also serves parameters beyond its end knot, which are
// evaluated directly instead (the Taylor form loses accuracy far from its
// midpoint).
bool on_span_itself(const double* x, const SpanFound& found, double t) {
    if (!found.first_span && !found.last_span) return true;
    // An end span (a single span is the first one and also ends the curve).
    return x[found.s] <= t && t <= x[found.s + 1];
}

// A parameter that the held coefficients did not serve: the search from the
// kept span, then a build of the span found, or a direct evaluation and a note
// of the span. Out of line, so that the path of a held parameter stays short.
// *trusted (when trusted is set) says afterwards whether the held
// coefficients are known to match the caller's arrays.
[[gnu::noinline]] int eval_missed(const bspline_curve_view& c, bspline_span_cache* cache, int32_t nderiv, double t,
                                  double* out, bool* trusted) {
    const int32_t nknots = knot_count(c);
    const double* x = c.knots;
    if (!parameter_accepted(nknots, x, t)) return -1;
    const bool kept = cache->state != kEmpty && same_curve_shape(c, *cache);
    const int32_t kept_s = kept ? cache->first + c.p - 1 : -1;
    const SpanFound found = search_span(nknots, c.p, x, t, kept_s);
    if (!span_is_usable(nknots, c.p, x, found.s)) return -1;
    const double tt = placed_parameter(nknots, x, t, found);
    // Build when the parameter is on the kept span again (noted, or held but
    // changed), or walks from a held span to a neighbour of it.
    const bool build = kept && on_span_itself(x, found, tt) &&
                       (found.s == kept_s || (cache->state == kHeld && (found.s == kept_s - 1 || found.s == kept_s + 1)));
    if (build && build_span(c, found.s, cache)) {
        if (trusted != nullptr) *trusted = true;
        return eval_held(*cache, nderiv, tt, out);
    }
    // Note the span, so that a second parameter on it or next to it builds it.
    // Coefficients held for this very span stay when the parameter only
    // extrapolates it (every use checks them).
    if (build || found.s != kept_s) {
        cache->state = kNoted;
        note_shape(c, cache);
        cache->first = found.s - c.p + 1;
        if (trusted != nullptr) *trusted = false;
    }
    return eval_on_span(c, nderiv, found.s, tt, out);
}

// One parameter through the cache, for a checked view (view_ok, knots set,
// cacheable for nderiv, out set). *trusted says that the held coefficients are
// known to match the caller's arrays: they were built or compared during the
// current call, in which the arrays cannot change. The parameter is served by
// them when their window places it on their span, the key matches (compared
// only when not trusted) and, snapped as the direct evaluation snaps it, it
// lies on the span.
int eval_one(const bspline_curve_view& c, bspline_span_cache* cache, int32_t nderiv, double t, double* out,
             bool* trusted) {
    if (cache->state == kHeld && same_curve_shape(c, *cache)) {
        const double tp = t - cache->shift;
        if (cache->tp_low <= tp && tp < cache->tp_high && (*trusted || key_matches(c, *cache))) {
            *trusted = true;
            const double tt = snapped(t, cache->first_span != 0, cache->last_span != 0, cache->end_knots[0],
                                      cache->end_knots[kSpanCacheEndKnots - 1], cache->snap);
            if (cache->use_low <= tt && tt <= cache->use_high) return eval_held(*cache, nderiv, tt, out);
        }
    }
    return eval_missed(c, cache, nderiv, t, out, trusted);
}

bool cached_call_ok(const bspline_curve_view* curve, int32_t nderiv, const double* out) {
    return view_ok(curve) && curve->knots != nullptr && nderiv >= 0 && out != nullptr;
}

}  // namespace

// ---- Direct evaluation --------------------------------------------------------------

int eval_bspline_curve(const bspline_curve_view* curve, int32_t nderiv, double t, double* out) {
    if (!view_ok(curve) || curve->knots == nullptr || nderiv < 0 || out == nullptr) return -1;
    const bspline_curve_view& c = *curve;
    return with_basis_array(c.p, nderiv, [&](double* basis) {
        int32_t first = 0;
        if (bspline_basis_values(knot_count(c), c.p, c.knots, t, nderiv, basis, &first) != 0) return -1;
        return combine(c, nderiv, basis, first, out);
    });
}

int eval_bspline_from_basis(const bspline_curve_view* curve, int32_t nderiv, const double* basis, int32_t first,
                            double* out) {
    if (!view_ok(curve) || nderiv < 0 || basis == nullptr || out == nullptr) return -1;
    if (first < 0 || first > curve->npoints - curve->p - 1) return -1;
    return combine(*curve, nderiv, basis, first, out);
}

int eval_bspline_curve_on_span(const bspline_curve_view* curve, int32_t nderiv, double t, int32_t first,
                               double* out) {
    if (!view_ok(curve) || curve->knots == nullptr || nderiv < 0 || out == nullptr || !std::isfinite(t)) return -1;
    const bspline_curve_view& c = *curve;
    if (first < 0 || first > c.npoints - c.p - 1) return -1;
    const int32_t s = first + c.p - 1;
    if (!span_is_usable(knot_count(c), c.p, c.knots, s)) return -1;
    return eval_on_span(c, nderiv, s, t, out);
}

// ---- Span cache ---------------------------------------------------------------------

void reset_bspline_span_cache(bspline_span_cache* cache) {
    if (cache != nullptr) cache->state = kEmpty;
}

int eval_bspline_curve_cached(const bspline_curve_view* curve, bspline_span_cache* cache, int32_t nderiv, double t,
                              double* out) {
    if (cache == nullptr) return eval_bspline_curve(curve, nderiv, t, out);
    // The usual call: coefficients held for a view of this very shape, which
    // was usable and cacheable when they were built, so only its arrays need
    // a look. Written out here (eval_one's test), so that a parameter the
    // held span serves costs one further call, the serve function of the
    // cache's form.
    if (cache->state == kHeld && curve != nullptr && out != nullptr && static_cast<uint32_t>(nderiv) <= 2 &&
        same_view_shape(*curve, *cache) && curve->points != nullptr && curve->knots != nullptr &&
        (!curve->rational || curve->weights != nullptr)) {
        return serve_held(*curve, cache, nderiv, t, out);
    }
    bool trusted = false;
    if (!cached_call_ok(curve, nderiv, out)) return -1;
    if (!cacheable(*curve, nderiv)) return eval_bspline_curve(curve, nderiv, t, out);
    return eval_one(*curve, cache, nderiv, t, out, &trusted);
}

int eval_bspline_curve_list(const bspline_curve_view* curve, bspline_span_cache* cache, int32_t nderiv, int32_t n,
                            const double* params, double* out) {
    if (n < 0 || (n > 0 && params == nullptr)) return -1;
    if (n == 0) return 0;
    if (!cached_call_ok(curve, nderiv, out)) return -1;
    const std::size_t stride = (static_cast<std::size_t>(nderiv) + 1) * static_cast<std::size_t>(curve->dim);
    bspline_span_cache local;
    if (cache == nullptr) {
        reset_bspline_span_cache(&local);
        cache = &local;
    }
    if (!cacheable(*curve, nderiv)) {
        for (int32_t i = 0; i < n; ++i) {
            if (eval_bspline_curve(curve, nderiv, params[i], out + stride * static_cast<std::size_t>(i)) != 0)
                return -1;
        }
        return 0;
    }
    bool trusted = false;
    for (int32_t i = 0; i < n; ++i) {
        if (eval_one(*curve, cache, nderiv, params[i], out + stride * static_cast<std::size_t>(i), &trusted) != 0)
            return -1;
    }
    return 0;
}
