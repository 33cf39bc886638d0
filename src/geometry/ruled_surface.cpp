// Ruled surfaces as psurfaces, and pcurve degree raising (forms in
// ruled_surface.h).
//
// Sections, in order: degree elevation; pcurve degree raising; knot merging;
// the ruled psurface.
#include "geometry/ruled_surface.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_memory.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "math/bspline_basis.h"
#include "geometry/curve_dispatch.h"
#include "math/geometry_tolerances.h"
#include "geometry/pcurve_edit.h"
#include "geometry/surface_tolerances.h"

namespace {

constexpr int kDim = 4;   // homogeneous points: x w, y w, z w, w

inline std::size_t sz(int64_t n) { return static_cast<std::size_t>(n); }

// Arrays made here end up in pcurves and are released with std::free, so vector storage or new[]
// cannot stand in for them.
double* new_doubles(std::size_t count) { return static_cast<double*>(gco_calloc(count, sizeof(double))); }

}  // namespace

// ---- Degree elevation -------------------------------------------------------------------

// The book's algorithm with its names: n + 1 points P[0 .. n], knots
// U[0 .. m], m = n + p + 1; the curve is cut into Bezier segments by knot
// insertion, each segment is raised, and the segments are joined again by
// removing the inner knots as often as the continuity allows.
int degree_elevate_curve(int32_t count, const double* points, int32_t p, const double* U, int32_t t,
                         int32_t* new_count, double** new_points, int32_t* new_knot_count, double** new_knots) {
    if (points == nullptr || U == nullptr || new_count == nullptr || new_points == nullptr ||
        new_knot_count == nullptr || new_knots == nullptr)
        return -1;
    // The length of U is not passed in, so the caller must supply count + p + 1 knots, end knots
    // repeated p + 1 times as in the full form that elevate_pcurve_degree builds.
    if (p < 1 || t < 1 || count < p + 1) return -1;
    const int32_t n = count - 1, m = n + p + 1, ph = p + t, ph2 = ph / 2;
    // The negated comparison also refuses a NaN knot, which a plain U[k] < U[k - 1] test would let
    // through.
    for (int32_t k = 1; k <= m; ++k) {
        if (!(U[k] >= U[k - 1])) return -1;   // the segment loop needs rising knots
    }

    // Room for the result: at most t more points and t + 1 more knots per knot
    // of the input (the exact count, n + t (d - 1) points for d distinct knots,
    // comes out of the loop, which compares knots exactly).
    const int64_t max_points = static_cast<int64_t>(count) + static_cast<int64_t>(t) * (m + 1);
    const int64_t max_knots = static_cast<int64_t>(m + 1) * (t + 1) + ph + 1;

    // bezalfs[i][j] is the share of Bezier point j of degree p in point i of degree ph. For p = 2
    // and t = 1, row 1 is 1/3, 2/3, 0 and row 2 is 0, 1/3, 2/3; the end rows just copy the end
    // points.
    std::vector<std::vector<double>> bezalfs(sz(ph + 1), std::vector<double>(sz(p + 1), 0.0));
    bezalfs[0][0] = bezalfs[sz(ph)][sz(p)] = 1.0;
    for (int32_t i = 1; i <= ph2; ++i) {
        const double inv = 1.0 / binomial_coefficient(ph, i);
        for (int32_t j = std::max(0, i - t); j <= std::min(p, i); ++j)
            bezalfs[sz(i)][sz(j)] = inv * binomial_coefficient(p, j) * binomial_coefficient(t, i - j);
    }
    // The coefficients are symmetric, so the upper rows are read backwards from the lower ones.
    // Row ph - i has to be filled already, which is why this loop follows the other.
    for (int32_t i = ph2 + 1; i <= ph - 1; ++i) {
        for (int32_t j = std::max(0, i - t); j <= std::min(p, i); ++j) bezalfs[sz(i)][sz(j)] = bezalfs[sz(ph - i)][sz(p - j)];
    }

    std::vector<double> Q(sz(max_points) * kDim, 0.0), Uh(sz(max_knots), 0.0);
    // bpts is the current segment at degree p, ebpts the same segment at degree ph, and next the
    // leading points of the following segment, which fall out of the knot insertion. At most p - 1
    // are needed, but one is reserved for p = 1.
    std::vector<double> bpts(sz(p + 1) * kDim), ebpts(sz(ph + 1) * kDim), next(sz(p > 1 ? p - 1 : 1) * kDim);
    std::vector<double> alfs(sz(p > 1 ? p - 1 : 1));
    auto pt = [](std::vector<double>& v, int64_t i) { return &v[sz(i) * kDim]; };
    auto copy4 = [](double* dst, const double* src) { std::copy(src, src + kDim, dst); };

    // mh grows to the index of the last result knot, kind is the next free slot in Uh and cind the
    // next free point in Q. The segment lies between knots U[a] and U[b], and r counts the
    // insertions needed at its right end; -1 means there was no segment before.
    int32_t mh = ph, kind = ph + 1, r = -1, a = p, b = p + 1, cind = 1;
    double ua = U[0];
    copy4(pt(Q, 0), points);
    for (int32_t i = 0; i <= ph; ++i) Uh[sz(i)] = ua;
    for (int32_t i = 0; i <= p; ++i) copy4(pt(bpts, i), points + sz(i) * kDim);

    while (b < m) {
        // b moves to the last copy of the right end knot, so mul is that knot's multiplicity. For
        // p = 2 and knots 0 0 0 1 2 2 2 the first pass gives mul = 1, the second mul = 3 with b =
        // m, which ends the loop.
        int32_t i = b;
        while (b < m && U[b] == U[b + 1]) ++b;
        const int32_t mul = b - i + 1;
        mh += mul + t;
        const double ub = U[b];
        // oldr keeps the insertions made at the left end knot, since those are the ones to be
        // undone once this segment is raised.
        const int32_t oldr = r;
        r = p - mul;
        // lbz and rbz bound the raised points this segment adds to Q. Where knots were inserted,
        // points near the joint are left out. With t = 1 and knots 0 0 0 1 2 2 2 the segments add
        // points 1 to 2 and 1 to 3, which with the first point makes 6.
        const int32_t lbz = oldr > 0 ? (oldr + 2) / 2 : 1;
        const int32_t rbz = r > 0 ? ph - (r + 1) / 2 : ph;
        if (r > 0) {
            // Insert ub r times to make the segment Bezier.
            const double numer = ub - ua;
            // Only spans with k > mul are used, so U[a + k] lies beyond ub and the denominator
            // stays positive. In the example the single ratio is (1 - 0) / (2 - 0) = 0.5.
            for (int32_t k = p; k > mul; --k) alfs[sz(k - mul - 1)] = numer / (U[a + k] - ua);
            for (int32_t j = 1; j <= r; ++j) {
                const int32_t save = r - j, s = mul + j;
                // k runs downwards because each point is blended with its lower neighbour, which
                // must still hold the value from the previous round.
                for (int32_t k = p; k >= s; --k) {
                    const double al = alfs[sz(k - s)];
                    double* bk = pt(bpts, k);
                    const double* bk1 = pt(bpts, k - 1);
                    for (int c = 0; c < kDim; ++c) bk[c] = al * bk[c] + (1.0 - al) * bk1[c];
                }
                // After each round the last point also belongs to the next segment. Rounds yield
                // these points from the far end towards the joint, hence the falling index save.
                copy4(pt(next, save), pt(bpts, p));
            }
        }
        // Raise the Bezier segment.
        for (int32_t k = lbz; k <= ph; ++k) {
            double* e = pt(ebpts, k);
            std::fill(e, e + kDim, 0.0);
            for (int32_t j = std::max(0, k - t); j <= std::min(p, k); ++j) {
                const double* bj = pt(bpts, j);
                for (int c = 0; c < kDim; ++c) e[c] += bezalfs[sz(k)][sz(j)] * bj[c];
            }
        }
        // With oldr = 1 nothing is recomputed: leaving the joint point out of Q and writing one
        // knot fewer already undoes the single insertion. Further removals change the points on
        // both sides of the joint.
        if (oldr > 1) {
            // Remove the knot ua oldr - 1 times.
            int32_t first = kind - 2, last = kind;
            const double den = ub - ua;
            // Uh[kind - 1] is still the knot before ua, because the copies of ua are written only
            // after this block. Writing them earlier would spoil the ratio.
            const double bet = (ub - Uh[sz(kind - 1)]) / den;
            for (int32_t tr = 1; tr < oldr; ++tr) {
                int32_t ii = first, jj = last, kj = jj - kind + 1;
                // The walk closes in from both sides: ii updates points already in Q, jj and kj
                // update points of the new segment in ebpts. The gap shrinks by two per step and
                // the range widens by one at each end per removal.
                while (jj - ii > tr) {
                    if (ii < cind) {
                        const double alf = (ub - Uh[sz(ii)]) / (ua - Uh[sz(ii)]);
                        double* qi = pt(Q, ii);
                        const double* qi1 = pt(Q, ii - 1);
                        for (int c = 0; c < kDim; ++c) qi[c] = alf * qi[c] + (1.0 - alf) * qi1[c];
                    }
                    if (jj >= lbz) {
                        const double g = (jj - tr <= kind - ph + oldr) ? (ub - Uh[sz(jj - tr)]) / den : bet;
                        double* ek = pt(ebpts, kj);
                        const double* ek1 = pt(ebpts, kj + 1);
                        for (int c = 0; c < kDim; ++c) ek[c] = g * ek[c] + (1.0 - g) * ek1[c];
                    }
                    ++ii;
                    --jj;
                    --kj;
                }
                --first;
                ++last;
            }
        }
        // The first segment is skipped, as its ph + 1 start knots are already in Uh. An inner knot
        // gets ph - oldr copies, which is its old multiplicity plus t: a simple knot raised from
        // degree 2 to 3 is written 3 - 1 = 2 times.
        if (a != p) {
            for (int32_t k = 0; k < ph - oldr; ++k) Uh[sz(kind++)] = ua;
        }
        for (int32_t j = lbz; j <= rbz; ++j) copy4(pt(Q, cind++), pt(ebpts, j));
        // The next segment starts with the r points saved during insertion and takes the rest from
        // the input. In the example, r = 1 and b = 3, so points 2 and 3 follow the saved one.
        if (b < m) {
            for (int32_t j = 0; j < r; ++j) copy4(pt(bpts, j), pt(next, j));
            for (int32_t j = r; j <= p; ++j) copy4(pt(bpts, j), points + sz(b - p + j) * kDim);
            a = b;
            ++b;
            ua = ub;
        } else {
            for (int32_t k = 0; k <= ph; ++k) Uh[sz(kind + k)] = ub;
        }
    }
    // mh is the last knot index, so the result keeps the rule knots = points + degree + 1: in the
    // example mh = 9, giving 6 points and 10 knots at degree 3.
    const int32_t nh = mh - ph;   // points
    const int32_t nknots = mh + 1;
    if (nh < 1 || nh > max_points || nknots > max_knots) return -1;
    // The caller owns both arrays and frees them with std::free. The four outputs are set only on
    // success, so a failed call leaves them as they were.
    double* out_points = new_doubles(sz(nh) * kDim);
    double* out_knots = new_doubles(sz(nknots));
    if (out_points == nullptr || out_knots == nullptr) {
        std::free(out_points);
        std::free(out_knots);
        return -1;
    }
    std::copy(Q.begin(), Q.begin() + static_cast<std::ptrdiff_t>(sz(nh) * kDim), out_points);
    std::copy(Uh.begin(), Uh.begin() + nknots, out_knots);
    *new_count = nh;
    *new_points = out_points;
    *new_knot_count = nknots;
    *new_knots = out_knots;
    return 0;
}

// ---- Pcurve degree raising ------------------------------------------------------------------

int raise_line_pcurve_degree(gco_pcurve** holder, int32_t degree) {
    // The curve is edited in place; holder itself is not redirected.
    if (holder == nullptr || *holder == nullptr || degree < 1) return -1;
    gco_pcurve* c = *holder;
    if (c->degree != 1 || c->npoints != 2 || c->points == nullptr || c->knots == nullptr) return -1;
    // npoints becomes degree + 1 and is stored in 16 bits, so the largest degree is one below
    // INT16_MAX.
    if (degree > INT16_MAX - 1) return -1;
    // A pcurve stores points + degree - 1 knots, one fewer at each end than the full form: degree
    // + 1 points need 2 * degree. For degree 3 the line's knots a, b become a a a b b b.
    double* knots = new_doubles(2 * sz(degree));
    if (knots == nullptr) {
        log_error("Error 9718 in realloc knotslist array\n");
        return -1;
    }
    // Both arrays are obtained before the old ones are released, so a failed allocation leaves the
    // line intact.
    double* points = new_doubles(4 * (sz(degree) + 1));
    if (points == nullptr) {
        std::free(knots);
        log_error("Error 9719 in realloc control_point array\n");
        return -1;
    }
    for (int32_t i = 0; i < degree; ++i) {
        knots[i] = c->knots[0];
        knots[degree + i] = c->knots[1];
    }
    const double* P0 = c->points;
    const double* P1 = c->points + 4;
    for (int32_t i = 0; i <= degree; ++i) {
        // Evenly spaced control points keep the line's parameter linear: at degree 3 they sit at
        // 0, 1/3, 2/3 and 1 of the way.
        const double f = static_cast<double>(i) / degree;
        double* q = points + 4 * sz(i);
        for (int k = 0; k < 3; ++k) q[k] = P0[k] + (P1[k] - P0[k]) * f;
        q[3] = 1.0;
    }
    std::free(c->knots);
    std::free(c->points);
    c->knots = knots;
    c->points = points;
    c->degree = static_cast<int16_t>(degree);
    c->npoints = static_cast<int16_t>(degree + 1);
    free_pcurve_data(&c->samples);
    return 0;
}

// Raises the degree of a pcurve in place by amount, passing it through degree_elevate_curve in
// homogeneous form with a full knot vector. Each failure return comes before the first change to
// the curve, so on -1 it is unchanged.
int elevate_pcurve_degree(gco_pcurve* c, int32_t amount) {
    if (c == nullptr || c->points == nullptr || c->knots == nullptr || amount < 1) return -1;
    const int32_t n = c->npoints, p = c->degree;
    if (p < 1 || n < p + 1) return -1;
    const bool rational = c->rational != 0;
    std::vector<double> h(4 * sz(n));
    for (int32_t i = 0; i < n; ++i) {
        const double* q = c->points + 4 * sz(i);
        const double w = rational ? q[3] : 1.0;
        if (!(w > 0.0)) return -1;
        // Points are stored unweighted, but elevation is linear only in homogeneous coordinates,
        // so they are multiplied by their weights here and divided again afterwards.
        for (int k = 0; k < 3; ++k) h[4 * sz(i) + k] = q[k] * w;
        h[4 * sz(i) + 3] = w;
    }
    // The stored knots lack one copy at each end, which is put back here. With 4 points of degree
    // 2, the 5 stored knots 0 0 1 2 2 become 0 0 0 1 2 2 2.
    const int32_t nstored = n + p - 1;
    std::vector<double> full(sz(nstored) + 2);
    full[0] = c->knots[0];
    std::copy(c->knots, c->knots + nstored, full.begin() + 1);
    full[sz(nstored) + 1] = c->knots[nstored - 1];

    int32_t nh = 0, nk = 0;
    double* hp = nullptr;
    double* hk = nullptr;
    if (degree_elevate_curve(n, h.data(), p, full.data(), amount, &nh, &hp, &nk, &hk) != 0) return -1;
    const int32_t new_degree = p + amount;
    double* knots = new_doubles(sz(nk - 2));
    // The size test confirms that the result, less its two outer knots, fits the stored form: 10 -
    // 2 = 6 + 3 - 1 in the example above. It also keeps both counts within their 16-bit fields.
    if (nh > INT16_MAX || new_degree > INT16_MAX || nk - 2 != nh + new_degree - 1 || knots == nullptr) {
        std::free(hp);
        std::free(hk);
        std::free(knots);
        return -1;
    }
    std::copy(hk + 1, hk + nk - 1, knots);
    for (int32_t i = 0; i < nh; ++i) {
        double* q = hp + 4 * sz(i);
        for (int k = 0; k < 3; ++k) q[k] /= q[3];
        // A polynomial curve gets weights of exactly 1, free of rounding left by the elevation.
        if (!rational) q[3] = 1.0;
    }
    std::free(hk);
    std::free(c->points);
    std::free(c->knots);
    // hp already has the pcurve's layout of four doubles per point, so the curve takes the array
    // over instead of copying it.
    c->points = hp;
    c->knots = knots;
    c->degree = static_cast<int16_t>(new_degree);
    c->npoints = static_cast<int16_t>(nh);
    if (c->type != 'n') {
        // The raised knots are no longer the implied clamped ones: the curve
        // keeps them as form 'n' (which adds an origin the other forms leave
        // out, so that goes to zero).
        c->type = 'n';
        c->origin[0] = c->origin[1] = c->origin[2] = 0.0;
    }
    free_pcurve_data(&c->samples);
    return 0;
}

// ---- Knot merging -------------------------------------------------------------------------

int merge_ruling_knots(const double* k1, int32_t n1, const double* k2, int32_t n2, double* merged,
                       int32_t* merged_count, double* insert1, int32_t* insert1_count, double* insert2,
                       int32_t* insert2_count) {
    // The caller provides the room: up to n1 + n2 values in merged, n2 in insert1 and n1 in
    // insert2.
    if (!k1 || !k2 || !merged || !merged_count || !insert1 || !insert1_count || !insert2 || !insert2_count) return -1;
    if (n1 < 1 || n2 < 1) return -1;
    const double first1 = k1[0], first2 = k2[0];
    const double range1 = k1[n1 - 1] - first1, range2 = k2[n2 - 1] - first2;
    // Both ranges are divisors in the mappings below, so a vanishing, falling or NaN range is
    // refused first.
    if (!(range1 >= surf_tol::ruling_min_knot_range) || !(range2 >= surf_tol::ruling_min_knot_range)) return -1;
    // Comparisons are made in curve 1's parameter, so the tolerance comes from its range alone.
    const double tol = knot_tolerance(range1);
    auto to1 = [&](double k) { return first1 + (k - first2) * range1 / range2; };
    auto to2 = [&](double k) { return first2 + (k - first1) * range2 / range1; };
    int32_t i = 0, j = 0, nm = 0, ni1 = 0, ni2 = 0;
    // Equal knots are paired copy by copy, so a surplus copy on one side counts as missing on the
    // other. For 0 0 1 2 2 and 0 0 2.5 10 10 the second list maps to 0 0 0.5 2 2; merged is 0 0
    // 0.5 1 2 2, insert1 gets 0.5 and insert2 gets 5, each in its own curve's parameter.
    while (i < n1 && j < n2) {
        const double a = k1[i], c = to1(k2[j]);
        if (a < c - tol) {
            merged[nm++] = a;
            insert2[ni2++] = to2(a);
            ++i;
        } else if (c < a - tol) {
            merged[nm++] = c;
            insert1[ni1++] = c;
            ++j;
        } else {
            // Within tolerance curve 1's value is kept, so the merged vector has no near-duplicate
            // of it.
            merged[nm++] = a;
            ++i;
            ++j;
            if (i == n1) break;   // curve 1's last knot matched: the walk ends
        }
    }
    *merged_count = nm;
    *insert1_count = ni1;
    *insert2_count = ni2;
    return 0;
}

// ---- The ruled psurface ----------------------------------------------------------------------

namespace {

// Brings one curve onto the merged knots: its points in model space and
// weights, with the knots it lacks inserted once each. The row of the net
// (x, y, z, w relative to origin, or to its own first point when origin is
// null) is appended to net. 0 or a ruled_to_psurface code.
int curve_row(const gco_pcurve* c, const double* missing, int32_t nmissing, int32_t expected, bool rational_pair,
              double origin[3], bool set_origin, std::vector<double>& net) {
    const int32_t p = c->degree, n0 = c->npoints;
    // The arrays are sized for the final count at once, as knot_insert works in them and raises n
    // as it goes.
    const int32_t capacity = n0 + nmissing;
    std::vector<double> xyz(3 * sz(capacity)), w(sz(capacity), 1.0), knots(sz(capacity + p - 1));
    for (int32_t i = 0; i < n0; ++i) {
        // The curve's origin is added because the two curves may have different ones, while the
        // net needs a single common origin.
        for (int k = 0; k < 3; ++k) xyz[3 * sz(i) + k] = c->points[4 * sz(i) + k] + c->origin[k];
        w[sz(i)] = c->rational != 0 ? c->points[4 * sz(i) + 3] : 1.0;
    }
    std::copy(c->knots, c->knots + (n0 + p - 1), knots.begin());
    int32_t n = n0;
    for (int32_t k = 0; k < nmissing; ++k) {
        if (knot_insert(xyz.data(), &n, p, knots.data(), rational_pair ? 1 : 0, w.data(), 3, missing[k], 1,
                        capacity) != 0)
            return RULED_INSERT_FAILED;
    }
    // A row of any other length would not fit the shared knot vector and would shift the rest of
    // the net.
    if (n != expected) return RULED_COUNT_MISMATCH;
    if (set_origin) std::copy(xyz.begin(), xyz.begin() + 3, origin);
    for (int32_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) net.push_back(xyz[3 * sz(i) + k] - origin[k]);
        // When just one curve is rational, the other still enters with weights, all 1, so both
        // rows have the same form.
        net.push_back(rational_pair ? w[sz(i)] : 1.0);
    }
    return 0;
}

}  // namespace

// Builds a surface of degree p by 1 whose two net rows are the curves, after bringing them to a
// common degree and common knots. Degree raising alters the curve passed in, so callers must hand
// over curves they can let change; both stay the caller's to free. *result is set only on success.
int ruled_to_psurface(gco_pcurve* c1, gco_pcurve* c2, gco_psurface** result) {
    if (c1 == nullptr || c2 == nullptr || result == nullptr) return RULED_NO_SURFACE;
    if (c1->points == nullptr || c2->points == nullptr || c1->knots == nullptr || c2->knots == nullptr)
        return RULED_NO_SURFACE;
    if (c1->degree != c2->degree) {
        int status;
        // A degree 1 curve takes the direct route, which accepts exactly two points; one with more
        // ends as RULED_DEGREE_FAILED.
        if (c1->degree == 1) {
            status = raise_line_pcurve_degree(&c1, c2->degree);
        } else if (c2->degree == 1) {
            status = raise_line_pcurve_degree(&c2, c1->degree);
        } else if (c1->degree < c2->degree) {
            status = elevate_pcurve_degree(c1, c2->degree - c1->degree);
        } else {
            status = elevate_pcurve_degree(c2, c1->degree - c2->degree);
        }
        if (status != 0) return RULED_DEGREE_FAILED;
    }
    // p and the knot counts are read only after the raising, which changes both.
    const int32_t p = c1->degree;
    const int32_t n1 = c1->npoints + p - 1, n2 = c2->npoints + p - 1;
    std::vector<double> merged(sz(n1 + n2)), ins1(sz(n2)), ins2(sz(n1));
    int32_t nm = 0, ni1 = 0, ni2 = 0;
    if (merge_ruling_knots(c1->knots, n1, c2->knots, n2, merged.data(), &nm, ins1.data(), &ni1, ins2.data(), &ni2) !=
        0)
        return RULED_KNOTS_FAILED;
    // This turns points + p - 1 = knots around: 6 merged knots at degree 2 give 5 points, so two
    // curves of 4 points must each gain one.
    const int32_t e = nm - p + 1;
    const bool rational = c1->rational > 0 || c2->rational > 0;
    double origin[3] = {0.0, 0.0, 0.0};
    std::vector<double> net;
    // Curve 1 must come first: its first point becomes the origin that curve 2's row is measured
    // from, and its row is the side v = 0.
    int status = curve_row(c1, ins1.data(), ni1, e, rational, origin, true, net);
    if (status == 0) status = curve_row(c2, ins2.data(), ni2, e, rational, origin, false, net);
    if (status != 0) return status;

    // The merged knots are scaled to run from 0 to 1, so 0 0 0.5 1 2 2 becomes 0 0 0.25 0.5 1 1.
    // The points need no change, as a linear change of parameter leaves the shape alone.
    const double k0 = merged[0], span = merged[sz(nm - 1)] - k0;
    const double s = span > surf_tol::ruling_min_knot_range ? 1.0 / span : 1.0;
    for (int32_t k = 0; k < nm; ++k) merged[sz(k)] = (merged[sz(k)] - k0) * s;
    const double vknots[2] = {0.0, 1.0};
    gco_psurface* surface = create_psurface(802, static_cast<int>(p), 1, static_cast<int>(e), 2, net.data(), 0.0,
                                            merged.data(), vknots, origin, 0, 0, rational ? 1 : 0, 0, 0, 0, 0);
    if (surface == nullptr) return RULED_NO_SURFACE;
    *result = surface;
    return 0;
}

// Converts both generators to pcurves owned by this function, joins them with ruled_to_psurface
// and frees them on each path. The caller owns the psurface; the specific failure code goes only
// to the log, and the caller sees -1.
int rsurface_to_psurface(const gco_rsurface* s, gco_psurface** result) {
    if (s == nullptr || result == nullptr || s->curves == nullptr) return -1;
    gco_pcurve* c2 = nullptr;
    if (generator_to_pcurve(s->curves[1], &c2) != 0) return -1;
    gco_pcurve* c1 = nullptr;
    if (generator_to_pcurve(s->curves[0], &c1) != 0) {
        free_pcurve(&c2);
        return -1;
    }
    // With jdir 1 the rulings join curve 1 at 1 - u to curve 2 at u. Reversing curve 1 lets
    // ruled_to_psurface pair equal parameters; without it the rulings would cross over.
    if (s->jdir == 1) reverse_pcurve(&c1);
    const int status = ruled_to_psurface(c1, c2, result);
    free_pcurve(&c1);
    free_pcurve(&c2);
    if (status != 0) {
        log_error("Error in conversion of ruled surface to psurface %d\n", status);
        return -1;
    }
    return 0;
}
