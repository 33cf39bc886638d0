// Pcurve degree reduction: Bezier segments, breakpoints, Hermite cubics and
// knot removal. See the header for the steps.
//
// Divisions: input checks; Bezier segments; breakpoint records and cubic
// pieces; knot removal; the reduction.
#include "conditioning/pcurve_degree_reduction.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/message_log.h"
#include "conditioning/bspline_derivatives.h"
#include "gco/gco_memory.h"
#include "gco/objects/pcurve.h"
#include "geometry/pcurve_bezier_spans.h"
#include "math/bspline_basis.h"
#include "geometry/edge_curve_fit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/rational_bezier_fit.h"

namespace {

// Index products such as sz(i) * 4 are formed in size_t rather than int32_t; the argument must not
// be negative.
std::size_t sz(int32_t v) { return static_cast<std::size_t>(v); }

constexpr double kSnapFraction = 1e-7;      // knots this close (of the range) are one in the segment split
constexpr double kDistinctFraction = 1e-8;  // and this close in the distinct-knot count
constexpr int32_t kRationalSegmentDegree = 7;
constexpr int32_t kMaxBreaks = 102;          // find_cubic_breaks writes at most 101 fractions

// Free-standing malloc'd arrays of knot_vector_multiplicities.
struct DistinctKnots {
    // The destructor releases both arrays, so an instance must not be copied: two copies would
    // free the same memory twice.
    int32_t count = 0;
    double* values = nullptr;
    int32_t* mults = nullptr;
    ~DistinctKnots() {
        std::free(values);
        std::free(mults);
    }
};

// ---------------------------------------------------------------- input checks ---

// The reason a pcurve cannot be reduced, or null when it can.
const char* unusable_pcurve(const gco_pcurve* c) {
    // The checks run in dependency order: pointers, degree and point count are settled before the
    // loops below use them to index knots and points.
    if (c->type != 'n') return "not a NURBS pcurve";
    if (!c->points || !c->knots) return "control points or knots missing";
    if (c->degree < 1 || c->degree > kMaxReducibleDegree) return "degree out of range";
    if (c->npoints < c->degree + 1) return "too few control points for its degree";
    const int32_t p = c->degree, n = c->npoints, nk = n + p - 1;
    for (int32_t i = 0; i < nk; ++i) {
        if (!std::isfinite(c->knots[i])) return "knot not a number";
        if (i > 0 && c->knots[i] < c->knots[i - 1]) return "knots decrease";
    }
    const double range = c->knots[nk - 1] - c->knots[0];
    // Written as a negation so that a range that is not a number is refused too.
    if (!(range > 0.0)) return "empty knot range";
    const double e = kSnapFraction * range;
    // Stored knots leave out the outermost knot at each end, so a clamped end shows p equal knots,
    // not p + 1. With p = 4 and n = 6 there are 9 knots: indices 0 to 3 form the start, 5 to 8 the
    // end, and 4 is the only interior knot.
    if (c->knots[p - 1] - c->knots[0] > e || c->knots[nk - 1] - c->knots[n - 1] > e)
        return "knot vector not clamped";
    for (int32_t i = 0; i < n; ++i) {
        const double* P = c->points + sz(i) * 4;
        if (!std::isfinite(P[0]) || !std::isfinite(P[1]) || !std::isfinite(P[2]) || !std::isfinite(P[3]))
            return "control point not a number";
        // The fourth coordinate has to be finite on every curve, but its sign matters only on a
        // rational one, where later steps divide by weights.
        if (c->rational && !(P[3] > 0.0)) return "weight not positive";
    }
    return nullptr;
}

}  // namespace

// ----------------------------------------------------------- Bezier segments ---

int pcurve_to_bezier_segments(const double* points, int32_t n, int32_t p, const double* knots, int32_t rational,
                              const double* weights, std::vector<double>& segments, int32_t* count,
                              int32_t* degree) {
    if (!count || !degree) return -1;
    std::vector<double> pts, wts, starts;
    if (bspline_bezier_control_points(points, n, p, knots, rational, weights, &pts, &wts, &starts) != 0) return -1;
    const int32_t s = static_cast<int32_t>(starts.size());

    const int32_t q = rational ? kRationalSegmentDegree : p;
    segments.assign(sz(s) * sz(q + 1) * 3, 0.0);
    for (int32_t i = 0; i < s; ++i) {
        // The source packs segments with shared end points, so segment i starts at point i * p and
        // its last point is the first of the next. The output gives each segment its own q + 1
        // points. For two non-rational segments of degree 4, 9 source points become 10, and
        // segment 1 starts at source point 4 but output point 5.
        const double* src = &pts[sz(i) * sz(p) * 3];
        double* dst = &segments[sz(i) * sz(q + 1) * 3];
        if (!rational) {
            std::memcpy(dst, src, sz(p + 1) * 3 * sizeof(double));
        } else if (rational_bezier_to_polynomial(src, &wts[sz(i) * sz(p)], p, 3, q, dst) != 0) {
            // On this failure segments is already partly filled while count and degree are still
            // unwritten, so a caller may use the outputs only after a return of 0.
            return -1;
        }
    }
    *count = s;
    *degree = q;
    return 0;
}

// ------------------------------------------ breakpoint records and cubic pieces ---

int eval_pcurve_breakpoint_derivs(gco_pcurve* curve, const double* points, const double* weights,
                                  const std::vector<double>& breakpoints, const std::vector<char>& is_input_knot,
                                  const int32_t* mults, int32_t add_origin, std::vector<double>& records) {
    records.clear();
    const int32_t p = curve->degree, n = curve->npoints;
    // The span index grows by the multiplicity of each interior knot passed: multiplicities 1 and
    // 3 take it from 0 to 1 and then to 4. This works only if every interior distinct knot is
    // marked in is_input_knot and comes in the order of mults; leaving one out would shift all
    // later spans.
    int32_t span = 0;         // curve span that ends at the next input knot
    int32_t next_knot = 1;    // index of that knot among the distinct values
    for (std::size_t b = 0; b < breakpoints.size(); ++b) {
        const double t = breakpoints[b];
        double rec[9];
        if (is_input_knot[b]) {
            // Derivatives can jump at a knot, so the same parameter is evaluated twice, first as
            // the end of the span on its left and then, once the span has advanced, as the start
            // of the span on its right.
            if (pcurve_span_derivatives(curve, t, span, 2, add_origin, rec) != 0) goto failed;
            records.insert(records.end(), rec, rec + 9);
            span += mults[next_knot++];
            if (pcurve_span_derivatives(curve, t, span, 2, add_origin, rec) != 0) goto failed;
            records.insert(records.end(), rec, rec + 9);
            continue;
        }
        // Away from the marked knots one record is enough, and the evaluation works from the
        // parameter alone, without a span index. The two ends of the curve take this path as well,
        // because they are not marked.
        if (eval_rational_bspline(points, n, p, curve->knots, curve->rational ? 1 : 0, weights, 3, 2, t, rec) != 0)
            goto failed;
        records.insert(records.end(), rec, rec + 9);
    }
    return 0;
failed:
    log_error("Error obtaining derivative data\n");
    return -1;
}

void hermite_cubic_pieces(const std::vector<double>& records, const std::vector<double>& breakpoints,
                          const std::vector<char>& is_input_knot, std::vector<double>& pieces) {
    const std::size_t nb = breakpoints.size();
    // Marked knots own two records and other breakpoints one, so a breakpoint's position in
    // records has to be summed up rather than computed from b.
    std::vector<std::size_t> first(nb);  // first record of each breakpoint
    std::size_t r = 0;
    for (std::size_t b = 0; b < nb; ++b) {
        first[b] = r;
        r += is_input_knot[b] ? 2 : 1;
    }
    // For a marked knot the last record is the right-hand side and the first record the left-hand
    // side; for other breakpoints both lambdas return the same record.
    auto last_rec = [&](std::size_t b) { return &records[(first[b] + (is_input_knot[b] ? 1 : 0)) * 9]; };
    auto first_rec = [&](std::size_t b) { return &records[first[b] * 9]; };
    pieces.clear();
    for (std::size_t a = 0; a + 1 < nb; ++a) {
        const double h = breakpoints[a + 1] - breakpoints[a];
        const double* A = last_rec(a);       // point and right derivative at a
        const double* B0 = first_rec(a + 1); // left derivative at b
        // The end point is taken from the same record the next piece starts with, so the inner
        // control point below is offset from exactly the point that gets stored; only the
        // derivative comes from the left-hand side.
        const double* B1 = last_rec(a + 1);  // point at b
        for (int c = 0; c < 3; ++c) pieces.push_back(A[c]);
        // A cubic Bezier piece over a parameter length h has the end derivative 3 (P1 - P0) / h,
        // so the inner point lies h / 3 times the derivative away from the end. With h = 0.6 and a
        // derivative of (5, 0, 0) the offset is (1, 0, 0). Second derivatives in the records are
        // not used here.
        for (int c = 0; c < 3; ++c) pieces.push_back(A[c] + h / 3.0 * A[3 + c]);
        for (int c = 0; c < 3; ++c) pieces.push_back(B1[c] - h / 3.0 * B0[3 + c]);
    }
    if (nb > 0) {
        const double* L = last_rec(nb - 1);
        for (int c = 0; c < 3; ++c) pieces.push_back(L[c]);
    }
}

// ------------------------------------------------------------- knot removal ---

namespace {

double homogeneous_distance(const double* a, const double* b, int32_t rational) {
    // Without weights the fourth coordinate carries no shape information, so it stays out of the
    // distance.
    const int dims = rational ? 4 : 3;
    double s = 0.0;
    for (int c = 0; c < dims; ++c) s += (a[c] - b[c]) * (a[c] - b[c]);
    return std::sqrt(s);
}

// One removal of the knot U[r] (multiplicity s, r the last index of its run)
// when the test allows it (The NURBS Book, A5.8 for a single removal).
bool remove_knot_once(double* P, int32_t* n, int32_t p, int32_t rational, double* U, int32_t* nk, int32_t r,
                      int32_t s, double tol) {
    const double u = U[r];
    // Points first to last are the ones the removal recomputes; off is the unchanged point before
    // them and last + 1 the unchanged point after. With p = 3, r = 5 and s = 2, points 2 and 3 are
    // recomputed between the fixed points 1 and 4, and temp holds four points, with index 0
    // standing for point 1.
    const int32_t first = r - p, last = r - s, off = first - 1;
    if (off < 0 || last + 1 > *n - 1) return false;
    std::vector<double> temp(sz(last - off + 2) * 4);
    auto T = [&](int32_t k) { return &temp[sz(k) * 4]; };
    auto Pt = [&](int32_t k) { return P + sz(k) * 4; };
    std::memcpy(T(0), Pt(off), 4 * sizeof(double));
    std::memcpy(T(last + 1 - off), Pt(last + 1), 4 * sizeof(double));
    int32_t i = first, j = last, ii = 1, jj = last - off;
    // New points are solved from both ends towards the middle, each from its already solved outer
    // neighbour. The results go to temp only, so a failed test leaves the curve untouched.
    while (j - i > 0) {
        // The denominators cannot vanish when r is the last index of the run and s its full
        // length: every i here is at most r - s, so U[i] < u, and i + p + 1 is at least r + 1, so
        // U[i + p + 1] > u. Both ratios therefore lie strictly between 0 and 1. A wrong r or s
        // breaks this.
        const double ai = (u - U[i]) / (U[i + p + 1] - U[i]);
        const double aj = (u - U[j]) / (U[j + p + 1] - U[j]);
        for (int c = 0; c < 4; ++c) {
            T(ii)[c] = (Pt(i)[c] - (1.0 - ai) * T(ii - 1)[c]) / ai;
            T(jj)[c] = (Pt(j)[c] - aj * T(jj + 1)[c]) / (1.0 - aj);
        }
        ++i, ++ii, --j, --jj;
    }
    bool ok;
    // With an even number of affected points the two sweeps cross, and both have computed the same
    // new point; the knot is removable if the two results agree within tol. With p = 3 and s = 2
    // this compares temp 1 with temp 2.
    if (j - i < 0) {
        ok = homogeneous_distance(T(ii - 1), T(jj + 1), rational) <= tol;
    } else {
        // With an odd number one old point is left in the middle. It must be reproduced, within
        // tol, by blending the new neighbours on either side, as inserting the knot again would
        // do.
        const double ai = (u - U[i]) / (U[i + p + 1] - U[i]);
        double mix[4];
        for (int c = 0; c < 4; ++c) mix[c] = ai * T(ii + 1)[c] + (1.0 - ai) * T(ii - 1)[c];
        ok = homogeneous_distance(Pt(i), mix, rational) <= tol;
    }
    if (!ok) return false;
    for (i = first, j = last; j - i > 0; ++i, --j) {
        std::memcpy(Pt(i), T(i - off), 4 * sizeof(double));
        std::memcpy(Pt(j), T(j - off), 4 * sizeof(double));
    }
    for (int32_t k = r + 1; k < *nk; ++k) U[k - 1] = U[k];
    // One point too many remains in the middle of the affected range, and fout is its index. For p
    // = 3, r = 5, s = 2 it is (10 - 2 - 3) / 2 = 2, so point 3 and those after it move down by
    // one.
    const int32_t fout = (2 * r - s - p) / 2;
    for (int32_t k = fout + 1; k < *n; ++k) std::memcpy(Pt(k - 1), Pt(k), 4 * sizeof(double));
    --*n;
    --*nk;
    return true;
}

}  // namespace

int remove_curve_knot_once(double* points, int32_t* n, int32_t p, int32_t rational, double* knots, int32_t* nknots,
                           int32_t r, int32_t s, double tol) {
    // The run has to lie wholly between the clamped ends: its first index r - s + 1 must be above
    // p and r below nknots - p - 1. With p = 3 and 10 knots only indices 4 and 5 qualify.
    if (!points || !n || !knots || !nknots || p < 1 || s < 1 || r - s + 1 <= p || r >= *nknots - p - 1) return 0;
    return remove_knot_once(points, n, p, rational, knots, nknots, r, s, tol) ? 1 : 0;
}

int remove_curve_knots(double* points, int32_t* n, int32_t p, int32_t rational, double* knots, int32_t* nknots,
                       double tol) {
    if (!points || !n || !knots || !nknots || p < 1 || *nknots != *n + p + 1) return 0;
    int32_t removed = 0;
    int32_t i = p + 1;  // first interior knot of the clamped vector
    while (i < *nknots - p - 1) {
        int32_t r = i;
        while (r + 1 < *nknots - p - 1 && knots[r + 1] == knots[i]) ++r;
        // Runs are found by exact equality, so knots that differ only by rounding count as
        // separate runs and each of them is kept.
        int32_t s = r - i + 1;
        // Stopping at s = 1 keeps every knot value in the vector. Each removal shifts the later
        // knots down, so the run still starts at i and its last index drops with s; the first
        // refusal ends the work on this run.
        while (s > 1 && remove_knot_once(points, n, p, rational, knots, nknots, r, s, tol)) {
            --r;
            --s;
            ++removed;
        }
        i = r + 1;
    }
    return removed;
}

int remove_pcurve_multiple_knots(gco_pcurve* c, double tol) {
    if (!c || !c->points || !c->knots || c->degree < 1) return 0;
    const int32_t p = c->degree;
    int32_t n = c->npoints;
    // With p + 1 points there is no interior knot to remove.
    if (n <= p + 1) return 0;
    const int32_t nk = n + p - 1;
    DistinctKnots d;
    if (knot_vector_multiplicities(c->knots, nk, kDistinctFraction, &d.count, &d.values, &d.mults) != 0) return 0;
    bool multiple = false;
    // The end knots are left out because their multiplicity comes from the clamping. If no
    // interior knot is multiple, the curve and its samples stay as they are.
    for (int32_t k = 1; k + 1 < d.count; ++k) multiple = multiple || d.mults[k] > 1;
    if (!multiple) return 0;

    double t = tol;
    if (c->rational) {
        double wmin = 100000.0, pmax = 0.0;
        // The removal test measures distance in homogeneous space, so the tolerance is scaled to
        // keep the deviation of the projected curve within tol. With tol = 0.01, a smallest weight
        // of 0.5 and a farthest point at distance 4 from the origin, the test uses 0.01 * 0.5 / 5
        // = 0.001.
        for (int32_t i = 0; i < n; ++i) {
            const double* P = c->points + sz(i) * 4;
            if (P[3] < wmin) wmin = P[3];
            const double len = std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]);
            if (len > pmax) pmax = len;
        }
        t = tol * wmin / (1.0 + pmax);
    }
    std::vector<double> h(sz(n) * 4);
    for (int32_t i = 0; i < n; ++i) {
        const double* P = c->points + sz(i) * 4;
        const double w = c->rational ? P[3] : 1.0;
        // Stored points are plain coordinates beside their weight; removal works on linear
        // combinations, which hold for a rational curve only once the coordinates are multiplied
        // by the weight.
        for (int k = 0; k < 3; ++k) h[sz(i) * 4 + sz(k)] = P[k] * w;
        h[sz(i) * 4 + 3] = w;
    }
    // Knot removal expects the full clamped vector of n + p + 1 knots, so the first and last
    // stored knots are repeated once more. With n = 7 and p = 3, 9 stored knots become 11.
    std::vector<double> U(sz(nk + 2));
    U[0] = c->knots[0];
    std::memcpy(&U[1], c->knots, sz(nk) * sizeof(double));
    U[sz(nk + 1)] = c->knots[nk - 1];
    int32_t nclamped = nk + 2;
    remove_curve_knots(h.data(), &n, p, c->rational ? 1 : 0, U.data(), &nclamped, t);

    // Removal can only shrink the curve, so the results fit back into the existing arrays, which
    // are not reallocated.
    c->npoints = static_cast<int16_t>(n);
    for (int32_t i = 0; i < n; ++i) {
        double* P = c->points + sz(i) * 4;
        const double w = h[sz(i) * 4 + 3];
        for (int k = 0; k < 3; ++k) P[k] = h[sz(i) * 4 + sz(k)] / w;
        P[3] = c->rational ? w : 1.0;
    }
    // Starting at U[1] drops the added first knot, and the length computed from the reduced n
    // leaves out the added last one.
    std::memcpy(c->knots, &U[1], sz(n + p - 1) * sizeof(double));
    free_pcurve_data(&c->samples);
    return 0;
}

// ---------------------------------------------------------------- the reduction ---

int reduce_pcurve_degree(gco_pcurve* c, double tol) {
    if (!c) return -1;
    // This comes before the usability check, so a NURBS curve of degree 1 to 3 succeeds even if
    // its arrays would not pass that check.
    if (c->type == 'n' && c->degree >= 1 && c->degree < 4) return 0;
    if (const char* why = unusable_pcurve(c)) {
        log_error("Error: pcurve of degree %d cannot be reduced: %s\n", c->degree, why);
        return -1;
    }
    // The negated comparison also refuses a tolerance that is not a number.
    if (!(tol > 0.0) || !std::isfinite(tol)) {
        log_error("Error: pcurve degree reduction needs a positive tolerance\n");
        return -1;
    }
    const int32_t p = c->degree, n = c->npoints, nk = n + p - 1;
    const bool rational = c->rational != 0;

    std::vector<double> points(sz(n) * 3), weights;
    for (int32_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) points[sz(i) * 3 + sz(k)] = c->points[sz(i) * 4 + sz(k)];
    if (rational) {
        weights.resize(sz(n));
        for (int32_t i = 0; i < n; ++i) weights[sz(i)] = c->points[sz(i) * 4 + 3];
    }

    std::vector<double> segments;
    int32_t s = 0, q = 0;
    if (pcurve_to_bezier_segments(points.data(), n, p, c->knots, rational ? 1 : 0,
                                  rational ? weights.data() : nullptr, segments, &s, &q) != 0) {
        log_error("Error: pcurve could not be split into Bezier segments\n");
        return -1;
    }
    DistinctKnots d;
    // Segment i is paired with the interval from distinct value i to i + 1, so the counts have to
    // match. The split merges knots more coarsely than this count: over a range of 1, two knots
    // 5e-8 apart are one for the split and two here, which ends in this error.
    if (knot_vector_multiplicities(c->knots, nk, kDistinctFraction, &d.count, &d.values, &d.mults) != 0 ||
        d.count != s + 1) {
        log_error("Error: Number of Bezier segments does not agree with pcurve knot vector\n");
        return -1;
    }

    // Breakpoints: the start, then each segment's cubic splits up to its end.
    std::vector<double> breaks{d.values[0]};
    std::vector<char> is_knot{0};
    double fractions[kMaxBreaks];
    for (int32_t i = 0; i < s; ++i) {
        int32_t count = 0;
        find_cubic_breaks(&segments[sz(i) * sz(q + 1) * 3], q + 1, tol, 3, &count, fractions);
        const double k0 = d.values[i], k1 = d.values[i + 1];
        // The first fraction is skipped because the segment's start is already in the list, and
        // the last is replaced by the knot value itself so that no rounding separates breakpoint
        // and knot. On a segment from 2 to 6, fractions 0, 0.25 and 1 add the breakpoints 3 and 6.
        for (int32_t j = 1; j < count; ++j) {
            breaks.push_back(j == count - 1 ? k1 : k0 + fractions[j] * (k1 - k0));
            is_knot.push_back(0);
        }
        // Only ends between two segments are marked; the end of the curve has no span on its right
        // and must keep a single record.
        if (i + 1 < s) is_knot.back() = 1;
    }

    const int32_t pieces_count = static_cast<int32_t>(breaks.size()) - 1;
    // The point count is stored in 16 bits, so at most 10922 pieces fit, which gives 3 * 10922 + 1
    // = 32767 points.
    if (pieces_count < 1 || 3 * static_cast<long>(pieces_count) + 1 > INT16_MAX) {
        log_error("Error: reduced pcurve would need %ld control points\n", 3 * static_cast<long>(pieces_count) + 1);
        return -1;
    }

    std::vector<double> records;
    // Evaluation reads the input curve, so it has to finish before the arrays are replaced below.
    // The origin is not added because the new points stay relative to the same origin.
    if (eval_pcurve_breakpoint_derivs(c, points.data(), rational ? weights.data() : nullptr, breaks, is_knot,
                                      d.mults, 0, records) != 0)
        return -1;
    std::vector<double> pieces;
    hermite_cubic_pieces(records, breaks, is_knot, pieces);

    const int32_t new_n = 3 * pieces_count + 1;
    const int32_t new_nk = new_n + 3 - 1;
    auto* new_points = static_cast<double*>(gco_calloc(sz(new_n) * 4, sizeof(double)));
    auto* new_knots = static_cast<double*>(gco_calloc(sz(new_nk), sizeof(double)));
    if (!new_points || !new_knots) {
        std::free(new_points);
        std::free(new_knots);
        log_error("Error in memory allocation\n");
        return -1;
    }
    for (int32_t i = 0; i < new_n; ++i) {
        for (int k = 0; k < 3; ++k) new_points[sz(i) * 4 + sz(k)] = pieces[sz(i) * 3 + sz(k)];
        new_points[sz(i) * 4 + 3] = 1.0;
    }
    // Each breakpoint is stored three times: at the ends this is the clamped form, and inside it
    // makes every piece a Bezier segment that shares its end point with the next. Two pieces give
    // 3 breakpoints, 9 knots and 7 points, matching n + p - 1, so the array is filled exactly.
    for (std::size_t b = 0; b < breaks.size(); ++b)
        for (int k = 0; k < 3; ++k) new_knots[b * 3 + sz(k)] = breaks[b];
    // Every step that can fail lies above, so a return of -1 leaves the input curve as it was.
    std::free(c->points);
    std::free(c->knots);
    c->points = new_points;
    c->knots = new_knots;
    c->degree = 3;
    c->npoints = static_cast<int16_t>(new_n);
    c->rational = 0;
    free_pcurve_data(&c->samples);

    // The cubic is already complete here; this step only thins out its triple interior knots where
    // the tolerance allows, down to one of each at the least.
    remove_pcurve_multiple_knots(c, tol);
    return 0;
}
