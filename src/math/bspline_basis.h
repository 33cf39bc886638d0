// B-spline and Bezier arithmetic on plain arrays: clamped knot vectors, the
// knot-span search, basis functions with derivatives of any order, Boehm knot
// insertion, distinct knot values with multiplicities, de Casteljau evaluation
// of polynomial and rational Bezier spans, the binomial coefficient and the
// wrapping of a parameter into a periodic range. Every pcurve and psurface
// routine rests on these.
//
// Forms assumed:
//   - stored knot vector: a B-spline of degree p (>= 1) with m (>= p + 1)
//     control points keeps nknots = m + p - 1 non-decreasing knots, the full
//     textbook vector of m + p + 1 values without its first and last value
//     (no routine reads those two). A clamped vector repeats its first and its
//     last stored value p times. Example, p = 3, m = 5, as made by
//     make_clamped_knots(3, 7):
//         full:    0 0 0 0 1 2 2 2 2
//         stored:    0 0 0 1 2 2 2        (nknots = 7)
//   - knot range R = last stored knot - first; knot tolerance eps = 1e-7 R
//     (knot_tolerance in geometry_tolerances.h). Parameters and knots are
//     compared through eps unless a routine names another fraction;
//   - span s (stored indices): knots[s] <= t < knots[s + 1]. The p + 1 basis
//     functions that are nonzero there belong to the control points
//     first = s - p + 1 .. s + 1 (0-based), so a usable span has
//     p - 1 <= s <= nknots - p - 1, that is 0 <= first <= m - p - 1;
//   - basis array: (nderiv + 1) rows of (p + 1) doubles, row after row; entry i
//     of row d is the d-th derivative at t of the basis function of control
//     point first + i. Rows for d above p are zero;
//   - control points: dim doubles per point, point after point; weights, where
//     used, one double per point in a parallel array. Homogeneous Bezier points
//     (rational_bezier_point): dim + 1 doubles per point, the coordinates
//     already multiplied by the weight, then the weight.
//
// The basis routines use no fixed-size work arrays: any degree and any
// derivative count that the caller's arrays hold is served. Counts, degrees,
// indices and flags are 32-bit signed integers; results are 0 for success and
// -1 for failure, and a failing routine writes none of its outputs unless
// stated.
#ifndef KW_MATH_BSPLINE_BASIS_H
#define KW_MATH_BSPLINE_BASIS_H

#include <cstdint>

// Fills the n stored knots of a clamped B-spline of degree p: p zeros, then
// 1, 2, ... one step per knot up to index n - p, then that value repeated to
// the end. With n = m + p - 1 this gives 0 (p times), 1, ..., m - p (p times):
// integer steps, not a 0..1 vector. Writes exactly n knots (fewer than p zeros
// when n < p). Returns 0; -1 with nothing written when p < 1, n < 0 or knots is
// null with n > 0.
int make_clamped_knots(int32_t p, int32_t n, double* knots);

// The full knot vector (n + 2 values) of a B-spline of degree p from its n
// stored knots: stored (or, when stored is null, make_clamped_knots(p, n))
// with the first value once more in front and the last once more behind.
// Returns 0; -1 with nothing written when p < 1, n < 1 or full is null.
int full_knot_vector(int32_t p, int32_t n, const double* stored, double* full);

// Basis functions at t and their derivatives up to nderiv (>= 0), found on the
// span that holds t, into basis ((nderiv + 1) x (p + 1) doubles), and the first
// control point of that span into *first.
//   - t is accepted when knots[0] - 2R < t < knots[nknots - 1] + 2R (strict);
//     outside the knot range it is evaluated on the end span (extrapolation).
//     R = 0 therefore rejects every t.
//   - A t on an interior knot, or up to 1e-9 R above it, is evaluated on the
//     span to the knot's left (left-hand values and derivatives).
//   - On an end span a t within 1e-10 R of the end knot is moved onto it.
//   - Leading and trailing spans not longer than eps are skipped.
// Returns 0; -1 (outputs not written) for a rejected or non-finite t, p < 1,
// nknots < 2p, nderiv < 0, null arrays, or a knot vector without a usable span
// (no span longer than eps within the usable range, or knots that decrease on
// the span's support).
int bspline_basis_values(int32_t nknots, int32_t p, const double* knots, double t, int32_t nderiv,
                         double* basis, int32_t* first);

// ---- Basis memo ----------------------------------------------------------------
//
// bspline_basis_values for callers that evaluate one parameter per call and
// cannot keep a span between calls (a surface evaluated pair by pair): the
// memo keeps the span of the last evaluation and its basis values, keyed on
// every number they depend on and on no pointer: the degree, knot count and
// derivative count; the span's 2p knots (its support) and the six end knots
// that fix the search's tolerance and which spans count. A parameter that the
// window of the kept span (bspline_span_kernel.h) places on that span skips
// the search; the same parameter again (bit for bit) takes the kept values.
// Whatever the memo held, the outputs are those of bspline_basis_values, bit
// for bit: a changed knot vector, another one at the same address or another
// model fails the key and is evaluated afresh. A span of a knot vector that
// decreases somewhere (where the search's answer depends on its path) is not
// kept; only a vector that decreases outside the kept knots, met after a
// sorted one that agrees on all of them, could still be placed on the kept
// span. Degrees up to kBasisMemoMaxDegree with nderiv 0 or 1 are kept; others
// pass straight through. The memo holds no heap memory.

constexpr int32_t kBasisMemoMaxDegree = 9;

struct bspline_basis_memo {
    int32_t state;        // 0 empty (reset), 1 a span held
    int32_t p;            // degree
    int32_t nknots;       // knot count
    int32_t nderiv;       // derivative count of the values
    int32_t s;            // the span
    int32_t first_span;   // 1: the first span that counts (end snapping applies)
    int32_t last_span;    // 1: the last span that counts
    double shift;         // the search compares t - shift with the knots
    double tp_low;        // the span serves tp_low <= t - shift < tp_high
    double tp_high;
    double snap;          // end snapping distance
    double t;             // parameter of the values held
    double end_knots[6];                                  // x[0], x[p - 1], x[p], x[n - p - 1], x[n - p], x[n - 1]
    double knots[2 * kBasisMemoMaxDegree];                // x[s - p + 1 .. s + p]
    double values[2 * (kBasisMemoMaxDegree + 1)];        // the basis array at t
};

// Empties the memo.
void reset_bspline_basis_memo(bspline_basis_memo* memo);

// bspline_basis_values through the memo (a null memo evaluates directly);
// the same results and outputs.
int bspline_basis_values_memo(int32_t nknots, int32_t p, const double* knots, double t, int32_t nderiv,
                              bspline_basis_memo* memo, double* basis, int32_t* first);

// The same basis array on the span whose first control point the caller gives
// (for instance from find_knot_span_hint), with t unchanged: no span search, no
// range test, no snapping; a t off the span extrapolates its polynomial.
// Returns 0; -1 (basis not written) when first is outside 0 .. nknots - 2p, the
// span is empty or the knots decrease on its support, t is not finite, p < 1,
// nderiv < 0 or an array is null.
int bspline_basis_derivs(int32_t nknots, int32_t p, const double* knots, double t, int32_t nderiv,
                         int32_t first, double* basis);

// Span search with a guess. On entry *first is the caller's guess (kept from its
// previous call; any value); it is kept when its span holds t (with t lowered by
// 1e-9 R as in bspline_basis_values), otherwise replaced by the first control
// point of t's span. Parameters outside the knot range give the end spans; t is
// never rejected or moved. Returns 0; -1 with *first unchanged when p < 1,
// nknots < 2p, an array is null or the knot vector has no usable span.
int find_knot_span_hint(int32_t nknots, int32_t p, const double* knots, double t, int32_t* first);

// Inserts the value t `times` times into a curve of degree p with *m control
// points (Boehm), in place: points (dim doubles each), weights (when rational is
// nonzero) and the stored knots grow, *m grows by times. A value within eps
// above an existing knot goes in just before that knot; one outside the knot
// range goes into the end span (extrapolation). Rational curves are processed in
// homogeneous form. capacity is the number of control points that points and
// weights have room for; knots must have room for capacity + p - 1 values.
// Returns 0; -1 with nothing changed when *m + times > capacity, times < 0,
// p < 1, *m < p + 1, dim < 1, an array is null, or rational and some weight is
// not positive (or not a number).
int knot_insert(double* points, int32_t* m, int32_t p, double* knots, int32_t rational, double* weights,
                int32_t dim, double t, int32_t times, int32_t capacity);

// Distinct values of count knots and their multiplicities: a knot more than
// tol = fraction x (knots[count - 1] - knots[0]) above the value that opened the
// current group opens a new group, otherwise it adds to that group's
// multiplicity; a group's value is its opening knot. merge_knots uses the
// fraction 1e-7. On success (0) *values (doubles) and *mults (32-bit ints) are
// new arrays of *ndistinct entries, released by the caller with free().
// On failure (-1) *ndistinct is 0 and both pointers are null: count < 1 or a
// null array, or memory exhausted ("Error in memory allocation\n" to the error
// level of the message log).
int merge_knots(const double* knots, int32_t count, int32_t* ndistinct, double** values, int32_t** mults);
int knot_vector_multiplicities(const double* knots, int32_t count, double fraction, int32_t* ndistinct,
                               double** values, int32_t** mults);

// Point, then first derivative, of the polynomial Bezier span of degree p on the
// parameter range 0..1, at t: out gets 2 dim doubles. De Casteljau from the
// nearer end, so the divisor of the derivative is at least 0.5. Degree 0 gives
// the single point and a zero derivative. Returns 0; -1 (out not written) when
// p < 0, dim < 1, an array is null or the work copy cannot be allocated.
int bezier_point_and_tangent(const double* ctrl, int32_t p, int32_t dim, double t, double* out);

// Point (dim doubles) of the rational Bezier span of degree p at t from its
// homogeneous points ((p + 1) x (dim + 1) doubles). The coordinates are divided
// by the resulting weight W only when |W| > 1e-4; otherwise the weighted
// coordinates are returned. Returns 0; -1 (out not written) when p < 0, dim < 1,
// an array is null or the work copy cannot be allocated.
int rational_bezier_point(const double* hctrl, int32_t dim, int32_t p, double t, double* out);

// n over k as a double: 0 when n < 1, k < 0 or k > n; 1 when k is 0 or n.
double binomial_coefficient(int32_t n, int32_t k);

// *out = t moved into [lo, hi] by whole periods hi - lo (at most 100000 of
// them); a t already inside is returned unchanged. A range narrower than 1e-4
// gives its midpoint.
void wrap_parameter_to_range(double t, double lo, double hi, double* out);

#endif
