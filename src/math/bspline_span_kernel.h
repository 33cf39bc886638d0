// Span search and basis recurrence of B-splines, inline and without checks:
// the public routines of bspline_basis.h and the curve kernels of
// bspline_curve_eval.h share them, so that a caller that keeps a span from call
// to call pays a few comparisons for the search, not a call. Only those two
// files include this one; everything else goes through the checked routines.
//
// Forms as in bspline_basis.h (stored knots x, span s with
// x[s] <= t < x[s + 1], knot range R = x[nknots - 1] - x[0], eps = 1e-7 R).
// Preconditions are stated per function; nothing here checks them.
//
// Basis recurrence (Cox-de Boor, The NURBS Book, 2.2-2.3). In stored-knot
// indices x (x[k] = U[k + 1] of the textbook vector U) and on span s, level j
// holds the j + 1 degree-j functions that are nonzero there, entry r for
// control point s - j + 1 + r. With the knot difference of its r-th pair
//     D(j, r) = 1 / (x[s + r + 1] - x[s + r + 1 - j]),   r = 0 .. j - 1,
// and T(r) = N(j-1)[r] D(j, r), the next level is
//     N(j)[r] = (t - x[s + r + 1 - j]) T(r - 1) + (x[s + r + 1] - t) T(r)
// and, because the two factors are linear in t, its derivatives are
//     N(j)^(k)[r] = j (T^(k-1)(r - 1) - T^(k-1)(r)),  T^(k-1)(r) = N(j-1)^(k-1)[r] D(j, r),
// terms with r - 1 < 0 or r > j - 1 being zero. Each level therefore costs j
// divisions whatever the number of derivatives, and derivative k of level p
// needs derivative k - 1 of level p - 1 only: level j keeps the rows
// 0 .. min(j, nderiv - (p - j)). The levels are built in place in the caller's
// basis array, left-aligned (entry r of every row at index r). Each row carries
// its running T(r - 1) along the level: in a register for up to two derivative
// rows, beyond that in the row's entry j, unused until the level ends; so no
// work array is needed.
//
//   level:  0      1           2               (p = 2, span s)
//   r = 0   N(s+1) N(s, 1)     N(s-1, 2)
//   r = 1   .      N(s+1, 1)   N(s, 2)
//   r = 2   .      .           N(s+1, 2)
#ifndef KW_MATH_BSPLINE_SPAN_KERNEL_H
#define KW_MATH_BSPLINE_SPAN_KERNEL_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Comparisons four doubles at a time, in functions compiled for AVX2 and
// called only where the processor has it (wide_bit_compare): on x86-64 with a
// compiler that takes per-function targets.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KW_BSPLINE_WIDE_COMPARE 1
#else
#define KW_BSPLINE_WIDE_COMPARE 0
#endif

#include "math/geometry_tolerances.h"

namespace bspline_detail {

// m = nknots - p + 1 control points, at least p + 1 of them.
inline bool knot_vector_shape_ok(int32_t nknots, int32_t p, const double* knots) {
    return p >= 1 && knots != nullptr && nknots >= 2 * p;
}

// The parameters that the basis evaluation accepts: strictly within 2R of the
// knot range on both sides, so that R = 0 (or a NaN t) rejects. Needs a knot
// vector of the right shape.
inline bool parameter_accepted(int32_t nknots, const double* x, double t) {
    const double range = x[nknots - 1] - x[0];
    if (!std::isfinite(range)) return false;
    const double margin = geom_tol::parameter_margin_ranges * range;
    return x[0] - margin < t && t < x[nknots - 1] + margin;
}

// Result of the span search: the span and whether it is the first or the last
// span that is longer than eps.
struct SpanFound {
    int32_t s;        // span index (stored knots); may be unusable, see span_is_usable
    bool first_span;  // s is the first span longer than eps (it also serves t below it)
    bool last_span;   // s is the last span longer than eps (it also serves t above it)
};

// What the search needs of a knot vector and a parameter: t lowered by 1e-9 R,
// so that a t on an interior knot belongs to the span on its left, and the
// spans that count, those longer than eps (shorter ones at either end are
// skipped).
struct SpanLimits {
    double tp;   // t - 1e-9 R
    int32_t lo;  // upper index of the first span longer than eps (0 when there is none)
    int32_t hi;  // lower index of the last span longer than eps (nknots - p - 1 when there is none)
};

// The knot tolerance eps of a knot vector of the right shape, and the amount
// 1e-9 R by which the search lowers a parameter.
inline double knot_eps(int32_t nknots, const double* x) { return knot_tolerance(x[nknots - 1] - x[0]); }
inline double search_shift(double eps) { return geom_tol::span_shift_fraction * eps; }

// Whether the first span (s = p - 1) and the last (s = nknots - p - 1) are
// longer than eps; each test reads the span's two knots and eps only.
inline bool first_span_counts(int32_t p, const double* x, double eps) { return x[p] - x[p - 1] > eps; }
inline bool last_span_counts(int32_t nknots, int32_t p, const double* x, double eps) {
    const int32_t hi = nknots - p - 1;
    return !(x[hi] + eps > x[hi + 1]);
}

// Needs a knot vector of the right shape.
inline SpanLimits span_limits(int32_t nknots, int32_t p, const double* x, double t) {
    const double eps = knot_eps(nknots, x);
    SpanLimits lim{t - search_shift(eps), 0, nknots - p - 1};
    if (first_span_counts(p, x, eps)) {
        lim.lo = p;
    } else {
        for (int32_t j = p; j < nknots; ++j) {
            if (x[j] > x[j - 1] + eps) {
                lim.lo = j;
                break;
            }
        }
    }
    if (!last_span_counts(nknots, p, x, eps)) {
        for (int32_t j = lim.hi - 1; j >= lim.lo; --j) {
            if (x[j] + eps < x[j + 1]) {
                lim.hi = j;
                break;
            }
        }
    }
    return lim;
}

// Span of t on a knot vector of the right shape. The span found is not checked
// here (span_is_usable does that): on a damaged knot vector it can lie outside
// the usable range. A hint (a span index, or -1 for none) is tried first among
// the interior spans, then its right and its left neighbour, before the
// bisection. On a non-decreasing knot vector the interior span that holds t is
// unique, so the hint changes the time, not the answer; on one that decreases
// somewhere a t can lie on two spans, and the one next to the hint is taken.
inline SpanFound search_span(int32_t nknots, int32_t p, const double* x, double t, int32_t hint = -1) {
    const SpanLimits lim = span_limits(nknots, p, x, t);
    const double tp = lim.tp;
    SpanFound found{0, false, false};
    // Parameters below the first span that counts belong to it, those from the
    // last one on to the last.
    if (lim.hi < lim.lo || tp < x[lim.lo]) {
        found.s = lim.lo - 1;
        found.first_span = true;
        return found;
    }
    if (tp >= x[lim.hi]) {
        found.s = lim.hi;
        found.last_span = true;
        return found;
    }
    // Interior: lo <= s < hi with x[s] <= tp < x[s + 1].
    if (hint >= lim.lo && hint < lim.hi) {
        if (x[hint] <= tp && tp < x[hint + 1]) {
            found.s = hint;
            return found;
        }
        if (hint + 1 < lim.hi && x[hint + 1] <= tp && tp < x[hint + 2]) {
            found.s = hint + 1;
            return found;
        }
        if (hint - 1 >= lim.lo && x[hint - 1] <= tp && tp < x[hint]) {
            found.s = hint - 1;
            return found;
        }
    }
    // Bisection keeps x[l] <= tp < x[h]. Both ends are updated through a mask
    // rather than a branch: for scattered parameters the comparison is a coin
    // toss that a branch would mispredict half the time.
    int32_t l = lim.lo, h = lim.hi;
    for (int32_t rounds = 0; h - l > 2 && rounds < nknots; ++rounds) {
        const int32_t mid = (l + h) / 2;
        const int32_t below = -static_cast<int32_t>(tp < x[mid]);   // all bits set when tp < x[mid]
        h = (mid & below) | (h & ~below);
        l = (l & below) | (mid & ~below);
    }
    found.s = (tp >= x[l + 1]) ? l + 1 : l;
    return found;
}

// A span can be evaluated when its p + 1 control points exist, it is not empty,
// and the knots do not decrease over its support x[s-p+1] .. x[s+p]: then every
// denominator of the recurrence is at least x[s+1] - x[s] > 0 and every knot
// index stays within 0 .. nknots - 1.
inline bool span_is_usable(int32_t nknots, int32_t p, const double* x, int32_t s) {
    if (s < p - 1 || s > nknots - p - 1) return false;
    if (!(x[s + 1] > x[s])) return false;
    for (int32_t k = s - p + 1; k < s + p; ++k) {
        if (!(x[k] <= x[k + 1])) return false;
    }
    return true;
}

// The parameter the basis is evaluated at on the span found: on an end span a t
// within 1e-10 R of the end knot moves onto it.
inline double snap_distance(double eps) { return geom_tol::end_snap_fraction * eps; }

inline double snapped(double t, bool first_span, bool last_span, double x_first, double x_last, double snap) {
    if (first_span && std::fabs(t - x_first) < snap) return x_first;
    if (last_span && std::fabs(t - x_last) < snap) return x_last;
    return t;
}

inline double placed_parameter(int32_t nknots, const double* x, double t, const SpanFound& found) {
    if (!found.first_span && !found.last_span) return t;
    return snapped(t, found.first_span, found.last_span, x[0], x[nknots - 1], snap_distance(knot_eps(nknots, x)));
}

// The parameters that the search places on the usable span s, written out for
// a caller that keeps the span and would rather compare than search. Given
// only when the first and the last span are longer than eps, so that which
// spans count is decided by the end knots alone (false otherwise). The window
// then holds while x[0], x[nknots - 1], the knots of the first and of the last
// span and the span's own knots stay as they are: on a non-decreasing knot
// vector the search (with or without a hint) places t on span s exactly when
// tp_low <= t - shift < tp_high, and the basis is evaluated at
// snapped(t, first_span, last_span, x[0], x[nknots - 1], snap).
struct SpanWindow {
    double shift;     // 1e-9 R, what the search subtracts from t
    double tp_low;    // x[s], or minus infinity on the first span
    double tp_high;   // x[s + 1], or infinity on the last span
    double snap;      // end snapping distance, 1e-10 R
    bool first_span;  // as SpanFound
    bool last_span;   // as SpanFound
};

inline bool span_window(int32_t nknots, int32_t p, const double* x, int32_t s, SpanWindow* win) {
    const double eps = knot_eps(nknots, x);
    if (!first_span_counts(p, x, eps) || !last_span_counts(nknots, p, x, eps)) return false;
    // lo = p and hi = nknots - p - 1; with a single span (hi < lo) it is the
    // first span and serves every t.
    const int32_t lo = p, hi = nknots - p - 1;
    win->shift = search_shift(eps);
    win->snap = snap_distance(eps);
    win->first_span = s == lo - 1;
    win->last_span = s == hi && hi >= lo;
    win->tp_low = win->first_span ? -HUGE_VAL : x[s];
    win->tp_high = (win->last_span || hi < lo) ? HUGE_VAL : x[s + 1];
    return true;
}

// Knots at the ends of a knot vector that decide which spans the search
// counts, and so the window of a span: the first and last knot and the two
// knots of the first and of the last span.
constexpr int32_t kSpanEndKnots = 6;

inline void span_end_knots(int32_t nknots, int32_t p, const double* x, double e[kSpanEndKnots]) {
    e[0] = x[0];
    e[1] = x[p - 1];
    e[2] = x[p];
    e[3] = x[nknots - p - 1];
    e[4] = x[nknots - p];
    e[5] = x[nknots - 1];
}

// Keys of the caches that keep numbers made from the caller's arrays compare
// those arrays bit for bit (so -0 differs from 0, and a NaN matches only the
// very same NaN).
inline uint64_t bits_of(double v) {
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

// Gathers the bit differences of the doubles of several array pieces, so
// that a key of a few pieces costs one test: zero() is true when every double
// compared was the same bit pattern as its counterpart. Two doubles at a time
// where SSE2 is there; written out rather than a memcmp, since the pieces are
// short and a call costs more than the comparison.
class BitDifference {
public:
    // n doubles at a against n at b.
    [[gnu::always_inline]] void block(const double* a, const double* b, std::size_t n) {
        std::size_t i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= n; i += 4) {
            v0_ = _mm_or_si128(v0_, differ2(a + i, b + i));
            v1_ = _mm_or_si128(v1_, differ2(a + i + 2, b + i + 2));
        }
        if (i + 2 <= n) {
            v0_ = _mm_or_si128(v0_, differ2(a + i, b + i));
            i += 2;
        }
#endif
        for (; i < n; ++i) one(a[i], b[i]);
    }
    [[gnu::always_inline]] void one(double a, double b) { d_ |= bits_of(a) ^ bits_of(b); }
    [[gnu::always_inline]] bool zero() const {
#if defined(__SSE2__)
        const __m128i v = _mm_or_si128(v0_, v1_);
        const uint64_t lanes = static_cast<uint64_t>(_mm_cvtsi128_si64(v)) |
                               static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
        return (d_ | lanes) == 0;
#else
        return d_ == 0;
#endif
    }

private:
#if defined(__SSE2__)
    [[gnu::always_inline]] static __m128i differ2(const double* a, const double* b) {
        return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
    }
    __m128i v0_ = _mm_setzero_si128();
    __m128i v1_ = _mm_setzero_si128();
#endif
    uint64_t d_ = 0;
};

#if KW_BSPLINE_WIDE_COMPARE
// True when the processor (and the system, which must keep its registers)
// runs AVX2, so that the wide comparison below may be called.
inline bool wide_bit_compare() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

// The accumulators of BitDifference for the wide comparison, as plain
// variables of the AVX2 function that compares (a class of them would need
// AVX2 in code that is not compiled for it): wide_block ORs the bit
// differences of n doubles at a against n at b into them, four, two and one
// at a time, and wide_zero says whether every difference was zero. Integer
// operations only: the floating-point code of the functions that use them is
// not affected.
[[gnu::target("avx2"), gnu::always_inline]] inline void wide_block(__m256i& v4, __m128i& v2, uint64_t& v1,
                                                                   const double* a, const double* b, std::size_t n) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        v4 = _mm256_or_si256(v4, _mm256_xor_si256(x, y));
    }
    if (i + 2 <= n) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        v2 = _mm_or_si128(v2, _mm_xor_si128(x, y));
        i += 2;
    }
    for (; i < n; ++i) v1 |= bits_of(a[i]) ^ bits_of(b[i]);
}

[[gnu::target("avx2"), gnu::always_inline]] inline bool wide_zero(__m256i v4, __m128i v2, uint64_t v1) {
    return _mm256_testz_si256(v4, v4) && _mm_testz_si128(v2, v2) && v1 == 0;
}

// compare_end_knots for the wide comparison.
[[gnu::target("avx2"), gnu::always_inline]] inline void wide_end_knots(__m256i& v4, __m128i& v2, uint64_t& v1,
                                                                       int32_t nknots, int32_t p, const double* x,
                                                                       const double e[kSpanEndKnots]) {
    wide_block(v4, v2, v1, x, e, 1);
    wide_block(v4, v2, v1, x + p - 1, e + 1, 2);
    wide_block(v4, v2, v1, x + nknots - p - 1, e + 3, 2);
    wide_block(v4, v2, v1, x + nknots - 1, e + 5, 1);
}
#endif

// The end knots of a knot vector (span_end_knots) against kept ones e.
[[gnu::always_inline]] inline void compare_end_knots(BitDifference& d, int32_t nknots, int32_t p, const double* x,
                                                     const double e[kSpanEndKnots]) {
    d.one(x[0], e[0]);
    d.block(x + p - 1, e + 1, 2);
    d.block(x + nknots - p - 1, e + 3, 2);
    d.one(x[nknots - 1], e[5]);
}

// D(j, r) for r = 0 .. j - 1 into d, xr[r] = x[s + r + 1] on a usable span.
inline void level_reciprocals(const double* xr, int32_t j, double* d) {
    for (int32_t r = 0; r < j; ++r) d[r] = 1.0 / (xr[r] - xr[r - j]);
}

// One level of the value recurrence on a usable span: from level j - 1 in
// prev[0 .. j - 1] to level j in next[0 .. j], xr[r] = x[s + r + 1]; prev and
// next may be the same array. known, when set, holds D(j, .) already (from
// level_reciprocals: the same numbers); otherwise they are formed here.
inline void raise_level(const double* xr, double t, int32_t j, const double* prev, double* next,
                        const double* known) {
    double carried = 0.0;   // T(r - 1) times its factor
    for (int32_t r = 0; r < j; ++r) {
        const double d = known != nullptr ? known[r] : 1.0 / (xr[r] - xr[r - j]);
        const double tr = prev[r] * d;
        next[r] = carried + (xr[r] - t) * tr;
        carried = (t - xr[r - j]) * tr;
    }
    next[j] = carried;
}

// One level j of the recurrence with derivative rows 1 .. Top (1 or 2), in
// place in rows n0, n1, n2 (n2 unused for Top 1): the arithmetic of the general
// loop in fill_basis, with the carried T(r - 1) of each row in a register.
template <int Top>
inline void raise_level_rows(const double* xr, double t, int32_t j, double* n0, double* n1, double* n2) {
    const double fj = j;
    double c0 = 0.0, c1 = 0.0, c2 = 0.0;
    for (int32_t r = 0; r < j; ++r) {
        const double d = 1.0 / (xr[r] - xr[r - j]);
        if (Top >= 2) {
            const double t2 = n1[r] * d;
            n2[r] = fj * (c2 - t2);
            c2 = t2;
        }
        const double t1 = n0[r] * d;
        n1[r] = fj * (c1 - t1);
        c1 = t1;
        const double tr = n0[r] * d;
        n0[r] = c0 + (xr[r] - t) * tr;
        c0 = (t - xr[r - j]) * tr;
    }
    n0[j] = c0;
    n1[j] = fj * c1;
    if (Top >= 2) n2[j] = fj * c2;
}

// Basis array ((nderiv + 1) rows of p + 1 doubles) for the usable span s at t;
// see the file comment. Every denominator is at least x[s + 1] - x[s] > 0 on a
// usable span. Row 0 comes out the same whatever nderiv is.
inline void fill_basis(int32_t p, const double* x, double t, int32_t nderiv, int32_t s, double* basis) {
    const std::size_t w = static_cast<std::size_t>(p) + 1;
    auto row = [basis, w](int32_t k) { return basis + static_cast<std::size_t>(k) * w; };
    double* n0 = basis;
    n0[0] = 1.0;
    const double* xr = x + s + 1;   // xr[r] = x[s + r + 1]
    // Levels up to p - nderiv carry no derivative row.
    const int32_t plain = nderiv < p ? p - nderiv : 0;
    for (int32_t j = 1; j <= plain; ++j) raise_level(xr, t, j, n0, n0, nullptr);
    for (int32_t j = plain + 1; j <= p; ++j) {
        // Highest derivative row kept at this level.
        int32_t top = nderiv - (p - j);
        if (top > j) top = j;
        if (top == 1) {
            raise_level_rows<1>(xr, t, j, n0, row(1), nullptr);
            continue;
        }
        if (top == 2) {
            raise_level_rows<2>(xr, t, j, n0, row(1), row(2));
            continue;
        }
        for (int32_t k = 0; k <= top; ++k) row(k)[j] = 0.0;
        for (int32_t r = 0; r < j; ++r) {
            const double d = 1.0 / (xr[r] - xr[r - j]);
            // Rows from the highest down: row k reads row k - 1 at r before
            // row k - 1 is moved on to this level.
            for (int32_t k = top; k >= 1; --k) {
                double* nk = row(k);
                const double tk = row(k - 1)[r] * d;
                nk[r] = j * (nk[j] - tk);
                nk[j] = tk;
            }
            const double tr = n0[r] * d;
            n0[r] = n0[j] + (xr[r] - t) * tr;
            n0[j] = (t - xr[r - j]) * tr;
        }
        for (int32_t k = 1; k <= top; ++k) row(k)[j] *= j;
    }
    // Derivatives above the degree vanish.
    for (int32_t k = p + 1; k <= nderiv; ++k) {
        double* nk = row(k);
        for (std::size_t i = 0; i < w; ++i) nk[i] = 0.0;
    }
}

}  // namespace bspline_detail

#endif
