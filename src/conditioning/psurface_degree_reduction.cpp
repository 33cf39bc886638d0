// Psurface degree reduction: breakpoints, boundary curves, interior poles and
// knot removal. See the header for the steps.
//
// Divisions: input checks; power segments and breakpoints; interior poles;
// knot removal; the reduction.
#include "conditioning/psurface_degree_reduction.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>

#include "base/message_log.h"
#include "conditioning/bspline_derivatives.h"
#include "conditioning/pcurve_degree_reduction.h"
#include "conditioning/psurface_reports.h"
#include "gco/gco_memory.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "geometry/edge_curve_fit.h"
#include "geometry/psurface_iso_curves.h"
#include "geometry/surface_eval.h"
#include "math/bspline_basis.h"

namespace {

// Widens before multiplying, so that products such as row times columns times 4 are formed in
// size_t rather than in 32 bits. The argument must not be negative.
std::size_t sz(int32_t v) { return static_cast<std::size_t>(v); }

constexpr double kSnapFraction = 1e-7;      // knots this close (of the range) are one in the segment split
constexpr double kDistinctFraction = 1e-8;  // and this close in the distinct-knot count
constexpr int32_t kMaxNetCount = 32767;     // psurface counts are 16-bit
// The heading of the diagonal comparison in reduce_psurface_degree spells this number out in its
// text, so the two have to change together.
constexpr int32_t kDiagonalPoints = 50;

// Free-standing malloc'd arrays of knot_vector_multiplicities.
struct DistinctKnots {
    // Filled through pointers to these members and released by the destructor. Hand the struct on
    // by reference: a copy would hold the same two arrays and free them a second time.
    int32_t count = 0;
    double* values = nullptr;
    int32_t* mults = nullptr;
    ~DistinctKnots() {
        std::free(values);
        std::free(mults);
    }
};

// ---------------------------------------------------------------- input checks ---

const char* unusable_knots(const double* k, int32_t n, int32_t p) {
    // The stored vector has n + p - 1 knots, so a clamped end repeats p times and not p + 1 times.
    // A cubic with 4 points has 6 knots: k[0..2] at the start and k[3..5] at the end.
    const int32_t nk = n + p - 1;
    for (int32_t i = 0; i < nk; ++i) {
        if (!std::isfinite(k[i])) return "knot not a number";
        if (i > 0 && k[i] < k[i - 1]) return "knots decrease";
    }
    const double range = k[nk - 1] - k[0];
    // Written as a negated comparison so that a range that is not a number is refused as well.
    if (!(range > 0.0)) return "empty knot range";
    const double e = kSnapFraction * range;
    // Compares the first knot with the p-th and the p-th from the end with the last. The caller
    // has already made sure that n is at least p + 1, which keeps both indexes inside the vector.
    if (k[p - 1] - k[0] > e || k[nk - 1] - k[n - 1] > e) return "knot vector not clamped";
    return nullptr;
}

// The reason a psurface cannot be reduced, or null when it can.
const char* unusable_psurface(const gco_psurface* s) {
    // The order of the tests matters: pointers are tested before they are read, and degrees and
    // counts before unusable_knots derives its indexes from them.
    if (s->type != 'n') return "not a NURBS psurface";
    if (!s->rows || !s->uknots || !s->vknots) return "control net or knots missing";
    if (s->udegree < 1 || s->udegree > kMaxReducibleDegree || s->vdegree < 1 || s->vdegree > kMaxReducibleDegree)
        return "degree out of range";
    if (s->ncols < s->udegree + 1 || s->nrows < s->vdegree + 1) return "too few control points for its degree";
    if (const char* why = unusable_knots(s->uknots, s->ncols, s->udegree)) return why;
    if (const char* why = unusable_knots(s->vknots, s->nrows, s->vdegree)) return why;
    for (int32_t r = 0; r < s->nrows; ++r) {
        if (!s->rows[r]) return "control net row missing";
        for (int32_t c = 0; c < s->ncols; ++c) {
            const double* P = s->rows[r] + sz(c) * 4;
            if (!std::isfinite(P[0]) || !std::isfinite(P[1]) || !std::isfinite(P[2]) || !std::isfinite(P[3]))
                return "control point not a number";
            // Only a rational surface has its weights used, so only there must they be positive.
            // For the others the fourth value just has to be finite.
            if (s->rational && !(P[3] > 0.0)) return "weight not positive";
        }
    }
    return nullptr;
}

}  // namespace

// ----------------------------------------------- power segments and breakpoints ---

int curve_power_segments(const double* points, int32_t n, int32_t p, const double* knots, int32_t rational,
                         const double* weights, std::vector<double>& coefficients, int32_t* count, int32_t* degree) {
    // Goes by way of Bezier segments, each q + 1 points of 3 doubles, and turns every segment into
    // power coefficients at the same offset. The local parameter of a segment runs from 0 to 1.
    // The outputs are written only after the split has succeeded.
    std::vector<double> segments;
    int32_t s = 0, q = 0;
    if (pcurve_to_bezier_segments(points, n, p, knots, rational, weights, segments, &s, &q) != 0) return -1;
    coefficients.assign(segments.size(), 0.0);
    for (int32_t i = 0; i < s; ++i) {
        const std::size_t at = sz(i) * sz(q + 1) * 3;
        bezier_to_power_basis(&segments[at], q, 3, &coefficients[at]);
    }
    *count = s;
    *degree = q;
    return 0;
}

namespace {

// |sum over m = 4 .. q of c_m tau^m| of one curve's power coefficients.
double high_terms(const double* c, int32_t q, double tau) {
    // This is the distance, at parameter tau from the expansion point, between the curve and its
    // own power series cut off after the cubic term. For q of 3 or less the loop does not run and
    // the result is 0.
    double v[3] = {0.0, 0.0, 0.0};
    // Starts at the cube because the loop multiplies by tau before each use, so the first term
    // taken is c_4 with tau to the fourth.
    double tp = tau * tau * tau;
    for (int32_t m = 4; m <= q; ++m) {
        tp *= tau;
        for (int k = 0; k < 3; ++k) v[k] += c[sz(m) * 3 + sz(k)] * tp;
    }
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The coefficients re-expanded about tau: c_m <- sum over j >= m of C(j, m) c_j tau^(j - m).
void reexpand(double* c, int32_t q, double tau) {
    for (int32_t m = 0; m <= q; ++m) {
        // Horner on the m-th derivative over m!: in place from the low end is safe, as c_m
        // only reads c_j with j >= m.
        for (int k = 0; k < 3; ++k) {
            double sum = 0.0, binom = 1.0, tp = 1.0;
            for (int32_t j = m; j <= q; ++j) {
                sum += binom * c[sz(j) * 3 + sz(k)] * tp;
                // Steps C(j, m) to C(j + 1, m) without factorials. For 1 + t + t^2 about 0.5 the
                // new coefficients come out as 1.75, 2 and 1.
                binom = binom * (j + 1) / (j + 1 - m);
                tp *= tau;
            }
            c[sz(m) * 3 + sz(k)] = sum;
        }
    }
}

}  // namespace

void cubic_split_fractions(const std::vector<const double*>& segments, int32_t q, double tol,
                           std::vector<double>& fractions) {
    const std::size_t nc = segments.size();
    const std::size_t width = sz(q + 1) * 3;
    std::vector<double> coef(nc * width);
    // Works on a copy, as reexpand overwrites the coefficients at each cut.
    for (std::size_t i = 0; i < nc; ++i) std::copy(segments[i], segments[i] + width, &coef[i * width]);
    std::vector<double> end_error(nc, 0.0);
    std::vector<int32_t> splits{0};
    int32_t last = 0;
    double tau = 0.0;
    for (int32_t k = 1; k <= 100; ++k) {
        tau += 0.01;
        bool over = false;
        for (std::size_t i = 0; i < nc; ++i) {
            // Kept per segment because the values from the last step, the error of the open piece
            // at its far end, are read again when the last cut is shifted.
            end_error[i] = high_terms(&coef[i * width], q, tau);
            over = over || end_error[i] > tol;
        }
        if (!over) continue;
        // The step that failed is taken back, so the cut falls on the last position within tol,
        // and the loop then tries the failed position again from the new cut. When the failing
        // step is the first one after a cut there is nothing to go back to: the cut is made there,
        // which keeps the walk advancing.
        if (last + 1 < k) {
            --k;
            tau -= 0.01;
        }
        splits.push_back(k);
        last = k;
        // From here the coefficients are those of the series about the new cut, so tau has to
        // restart at 0 with them.
        for (std::size_t i = 0; i < nc; ++i) reexpand(&coef[i * width], q, tau);
        tau = 0.0;
    }
    // A last cut at 99 is moved to 100 so that no piece of one hundredth is left over; a cut
    // already at 100 stays.
    if (last >= 99) {
        splits.back() = 100;
    } else if (splits.size() == 1) {
        // No cut was needed, so the whole segment is one piece.
        splits.push_back(100);
    } else {
        const int32_t a = splits.back(), b = splits[splits.size() - 2];
        // a is the last cut and b the one before it. In the quartic example a is 80 and b is 40,
        // and 21 is not more than 40, so the rest counts as short.
        if (101 - a <= a - b) {
            // The rest is short: move the last cut back towards the middle of b .. 100
            // while the piece after it stays within tol.
            const int32_t target = std::min((100 + b) / 2, a - 1);
            // Stands when every step back to the target passes. In the example the target is 70,
            // and at 70 the sum is 0.0016 + 0.0001, well within 0.027, so the cuts end as 0, 40,
            // 70, 100.
            int32_t moved = target;
            double back = 0.0;
            for (int32_t k = last - 1; k >= target; --k) {
                back += 0.01;
                bool over = false;
                for (std::size_t i = 0; i < nc; ++i)
                    over = over || end_error[i] + high_terms(&coef[i * width], q, back) > tol;
                if (over) {
                    // k itself failed, so the position before it is taken. If the very first step
                    // fails this is the old cut, which then stays where it was.
                    moved = k + 1;
                    break;
                }
            }
            splits.back() = moved;
        }
        splits.push_back(100);
    }
    // Only a value above the last one is kept, so the fractions rise strictly, from 0 to 1.
    fractions.clear();
    for (int32_t k : splits)
        if (fractions.empty() || k / 100.0 > fractions.back()) fractions.push_back(k / 100.0);
}

// Puts the cuts of all segments into one list over the whole knot range. The curves share their
// cuts because they become rows or columns of one net, which can have only one knot vector per
// direction. knots holds s + 1 distinct values, segment i lying between the i-th and the next.
// With knots 0, 2, 5 and fractions 0, 0.4, 1 and then 0, 1, the breakpoints are 0, 0.8, 2, 5 and
// knot_index is 0, 2, 3.
void merge_cubic_breakpoints(const std::vector<std::vector<double>>& curves, int32_t s, int32_t q, const double* knots,
                             double tol, std::vector<double>& breakpoints, std::vector<int32_t>& knot_index) {
    breakpoints.assign(1, knots[0]);
    knot_index.assign(sz(s + 1), 0);
    std::vector<const double*> segs(curves.size());
    std::vector<double> fractions;
    for (int32_t i = 0; i < s; ++i) {
        for (std::size_t c = 0; c < curves.size(); ++c) segs[c] = &curves[c][sz(i) * sz(q + 1) * 3];
        cubic_split_fractions(segs, q, tol, fractions);
        // The last fraction of a segment takes k1 itself instead of computing it, so an input knot
        // appears among the breakpoints without rounding. The loop starts at 1 because the start
        // of the segment is already in the list.
        const double k0 = knots[i], k1 = knots[i + 1];
        for (std::size_t j = 1; j < fractions.size(); ++j)
            breakpoints.push_back(j + 1 == fractions.size() ? k1 : k0 + fractions[j] * (k1 - k0));
        knot_index[sz(i + 1)] = static_cast<int32_t>(breakpoints.size()) - 1;
    }
}

// -------------------------------------------------------------- interior poles ---

void set_patch_interior_poles(double* net, int32_t ncols, int32_t r0, int32_t c0, int32_t du, int32_t dv,
                              const double t00[3], const double t10[3], const double t01[3], const double t11[3],
                              double delta_u, double delta_v) {
    // Rows run in v and columns in u, counted from the patch corner at r0, c0. Neighbouring
    // patches share their border poles.
    auto P = [&](int32_t r, int32_t c) { return net + (sz(r0 + r) * sz(ncols) + sz(c0 + c)) * 3; };
    // The twist at a corner of a Bezier patch is du times dv times the corner's mixed pole
    // difference, divided by D. Solving for the interior pole gives the terms with D / 9 for 3 by
    // 3 and D / 6 for 2 by 3. With a corner pole of 0, its two neighbours 1, twist 3 and D of 3,
    // the bicubic interior pole is 1 + 1 - 0 + 1 = 3.
    const double D = delta_u * delta_v;
    for (int k = 0; k < 3; ++k) {
        // The right-hand sides read border poles only, so the border has to be in place first,
        // while the order of poles and patches is free. Other degree pairs leave the net alone; a
        // plain 2 by 2 surface never gets here, as reduce_psurface_degree returns early for it.
        if (du == 3 && dv == 3) {
            // The twist is added at the corners t00 and t11 and subtracted at t10 and t01, where
            // one of the two directions runs backwards as seen from the corner.
            P(1, 1)[k] = P(1, 0)[k] + P(0, 1)[k] - P(0, 0)[k] + t00[k] * D / 9.0;
            P(1, 2)[k] = P(1, 3)[k] - P(0, 3)[k] + P(0, 2)[k] - t10[k] * D / 9.0;
            P(2, 1)[k] = P(3, 1)[k] - P(3, 0)[k] + P(2, 0)[k] - t01[k] * D / 9.0;
            P(2, 2)[k] = P(2, 3)[k] + P(3, 2)[k] - P(3, 3)[k] + t11[k] * D / 9.0;
        } else if (du == 2 && dv == 3) {
            // With degree 2 in u there is a single interior column, so each of its poles is next
            // to two corners. Each corner gives its own value and the mean of the two is taken.
            P(1, 1)
            [k] = 0.5 * ((P(1, 0)[k] + P(0, 1)[k] - P(0, 0)[k] + t00[k] * D / 6.0) +
                         (P(1, 2)[k] - P(0, 2)[k] + P(0, 1)[k] - t10[k] * D / 6.0));
            P(2, 1)
            [k] = 0.5 * ((P(3, 1)[k] - P(3, 0)[k] + P(2, 0)[k] - t01[k] * D / 6.0) +
                         (P(3, 1)[k] + P(2, 2)[k] - P(3, 2)[k] + t11[k] * D / 6.0));
        } else if (du == 3 && dv == 2) {
            // The same with the directions exchanged: a single interior row, each pole the mean of
            // the values from the corners at the two ends of v.
            P(1, 1)
            [k] = 0.5 * ((P(0, 1)[k] + P(1, 0)[k] - P(0, 0)[k] + t00[k] * D / 6.0) +
                         (P(2, 1)[k] - P(2, 0)[k] + P(1, 0)[k] - t01[k] * D / 6.0));
            P(1, 2)
            [k] = 0.5 * ((P(1, 3)[k] - P(0, 3)[k] + P(0, 2)[k] - t10[k] * D / 6.0) +
                         (P(1, 3)[k] + P(2, 2)[k] - P(2, 3)[k] + t11[k] * D / 6.0));
        }
    }
}

namespace {

// Breakpoints of one direction with the input knots they hold.
struct Breaks {
    // Includes both ends of the range. For degree d, breakpoint i belongs to row or column i times
    // d of the net before knot removal.
    std::vector<double> values;
    std::vector<int32_t> knot_index;  // index in values of each distinct input knot
};

// Interior poles of every new patch from the twists of the input surface,
// computed span by span of the input so that values on a span border come
// from inside the span. Returns 0; -1 for a failed basis or twist.
int psurface_internal_poles(const gco_psurface* s, const DistinctKnots& uk, const DistinctKnots& vk, const Breaks& ub,
                            const Breaks& vb, int32_t du, int32_t dv, std::vector<double>& net, int32_t C) {
    // Works on the poles without the surface's origin. A twist is a derivative, so a constant
    // offset has no effect on it; the origin is already contained in the border poles of net.
    const int32_t p = s->udegree, q = s->vdegree, nu = s->ncols, nv = s->nrows;
    const bool rational = s->rational != 0;
    // Homogeneous net by columns.
    std::vector<double> hom(sz(nu) * sz(nv) * 4);
    // One pointer per column, each to nv consecutive poles of 4 doubles, which is the form
    // psurface_twist is given.
    std::vector<const double*> cols(sz(nu));
    for (int32_t c = 0; c < nu; ++c) {
        cols[sz(c)] = &hom[sz(c) * sz(nv) * 4];
        for (int32_t r = 0; r < nv; ++r) {
            const double* P = s->rows[r] + sz(c) * 4;
            double* H = &hom[(sz(c) * sz(nv) + sz(r)) * 4];
            const double w = rational ? P[3] : 1.0;
            // The stored poles are not multiplied by their weights, so that is done here.
            for (int k = 0; k < 3; ++k) H[k] = P[k] * w;
            H[3] = w;
        }
    }
    // Room for the derivative orders 0 to 2 of the p + 1 or q + 1 basis functions that are not
    // zero on a span.
    std::vector<double> ubasis(sz(3) * sz(p + 1)), vbasis(sz(3) * sz(q + 1));
    std::vector<double> twists;
    int32_t vfirst = 0;
    for (int32_t j = 0; j + 1 < vk.count; ++j) {
        // The first pole of a span moves on by the multiplicity of the knot just passed. In a
        // cubic direction with multiplicities 3, 1, 2, 3 the spans start at poles 0, 1 and 3; the
        // first multiplicity is that of the clamped end and is not added.
        if (j > 0) vfirst += vk.mults[j];
        const int32_t vb0 = vb.knot_index[sz(j)], vb1 = vb.knot_index[sz(j + 1)];
        int32_t ufirst = 0;
        for (int32_t i = 0; i + 1 < uk.count; ++i) {
            if (i > 0) ufirst += uk.mults[i];
            const int32_t ub0 = ub.knot_index[sz(i)], ub1 = ub.knot_index[sz(i + 1)];
            if (ub0 < 0 || ub1 >= static_cast<int32_t>(ub.values.size()) || ub0 > ub1 || vb0 < 0 ||
                vb1 >= static_cast<int32_t>(vb.values.size()) || vb0 > vb1)
                return -1;
            const int32_t wu = ub1 - ub0 + 1;
            // Filled anew for each input span, both borders included. A breakpoint on an input
            // knot is therefore evaluated once from each side, which matters because the twist can
            // jump there.
            twists.assign(sz(wu) * sz(vb1 - vb0 + 1) * 3, 0.0);
            for (int32_t b = vb0; b <= vb1; ++b) {
                if (bspline_basis_derivs(nv + q - 1, q, s->vknots, vb.values[sz(b)], 2, vfirst, vbasis.data()) != 0)
                    return -1;
                for (int32_t a = ub0; a <= ub1; ++a) {
                    if (bspline_basis_derivs(nu + p - 1, p, s->uknots, ub.values[sz(a)], 2, ufirst, ubasis.data()) != 0)
                        return -1;
                    double* T = &twists[(sz(b - vb0) * sz(wu) + sz(a - ub0)) * 3];
                    // The last pole of the span is the first plus the degree, in both directions.
                    if (psurface_twist(p, ufirst + p, ubasis.data(), q, vfirst + q, vbasis.data(), cols.data(),
                                       rational ? 1 : 0, T) != 0)
                        return -1;
                }
            }
            auto T = [&](int32_t a, int32_t b) { return &twists[(sz(b - vb0) * sz(wu) + sz(a - ub0)) * 3]; };
            for (int32_t b = vb0; b < vb1; ++b) {
                for (int32_t a = ub0; a < ub1; ++a) {
                    set_patch_interior_poles(net.data(), C, b * dv, a * du, du, dv, T(a, b), T(a + 1, b), T(a, b + 1),
                                             T(a + 1, b + 1), ub.values[sz(a + 1)] - ub.values[sz(a)],
                                             vb.values[sz(b + 1)] - vb.values[sz(b)]);
                }
            }
        }
    }
    return 0;
}

// ---------------------------------------------------------------- knot removal ---

// Index of the last knot of the interior run of value u in the clamped vector
// of nk knots (degree p), with the run's length; false when u is not there.
bool find_knot_run(const double* U, int32_t nk, int32_t p, double u, int32_t* r, int32_t* s) {
    // Skips the p + 1 knots at each end, so a clamped end is never offered for removal. The
    // comparison is exact: callers pass values copied from the same vector.
    for (int32_t i = p + 1; i < nk - p - 1; ++i) {
        if (U[i] != u) continue;
        int32_t e = i;
        while (e + 1 < nk - p - 1 && U[e + 1] == u) ++e;
        *r = e;
        *s = e - i + 1;
        return true;
    }
    return false;
}

// How many times each of the given interior knot values could be removed from
// one curve (n points of 4 doubles, degree p, clamped knots U) within tol,
// the removals tried in order on a copy; counts[k] is lowered to that number.
void count_removable_knots(const double* points, int32_t n, int32_t p, const std::vector<double>& U,
                           const std::vector<double>& values, double tol, std::vector<int32_t>& counts) {
    // Copies of both points and knots, since each successful removal changes them and the next
    // value has to be tried on the curve as it then stands.
    std::vector<double> P(points, points + sz(n) * 4), K(U);
    int32_t m = n, nk = static_cast<int32_t>(K.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
        int32_t r = 0, s = 0, removed = 0;
        if (find_knot_run(K.data(), nk, p, values[k], &r, &s)) {
            // counts[k] is both limit and result: called for one row after another, it ends as the
            // smallest number that every row allows. The run gets shorter with each removal, so
            // its last index r and its length s go down together.
            while (s > 0 && removed < counts[k] &&
                   remove_curve_knot_once(P.data(), &m, p, 0, K.data(), &nk, r, s, tol)) {
                ++removed;
                --r;
                --s;
            }
        }
        counts[k] = removed;
    }
}

// Removes each knot value counts[k] times from the curve without a test.
void remove_counted_knots(double* points, int32_t* n, int32_t p, double* U, int32_t* nk,
                          const std::vector<double>& values, const std::vector<int32_t>& counts) {
    // An infinite tolerance takes the place of the test, since count_removable_knots has already
    // decided the numbers.
    const double inf = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < values.size(); ++k) {
        int32_t r = 0, s = 0;
        if (!find_knot_run(U, *nk, p, values[k], &r, &s)) continue;
        for (int32_t c = 0; c < counts[k] && s > 0; ++c, --r, --s)
            remove_curve_knot_once(points, n, p, 0, U, nk, r, s, inf);
    }
}

// Knot removal along rows of a net of R rows of C points (3 doubles) with
// clamped knots U of degree p; to remove along columns the caller transposes.
// Returns 0; -1 for a knot vector that does not fit C.
int remove_row_knots(std::vector<double>& net, int32_t R, int32_t* C, int32_t p, std::vector<double>& U, double tol) {
    // These are full clamped vectors, with p + 1 equal knots at each end, unlike the stored ones,
    // which are two knots shorter.
    if (static_cast<int32_t>(U.size()) != *C + p + 1) return -1;
    std::vector<double> values;
    // The knots do not decrease, so comparing with the last value collected is enough to list each
    // interior value once.
    for (std::size_t i = sz(p + 1); i + sz(p + 1) < U.size(); ++i)
        if (values.empty() || U[i] != values.back()) values.push_back(U[i]);
    if (values.empty()) return 0;
    std::vector<double> row(sz(*C) * 4);
    // Widens a row to 4 doubles per point with weight 1, the layout in which the curve knot
    // removal takes its points. The same buffer serves all rows.
    auto load = [&](const std::vector<double>& src, int32_t r, int32_t ncols) {
        for (int32_t c = 0; c < ncols; ++c) {
            for (int k = 0; k < 3; ++k) row[sz(c) * 4 + sz(k)] = src[(sz(r) * sz(ncols) + sz(c)) * 3 + sz(k)];
            row[sz(c) * 4 + 3] = 1.0;
        }
    };
    // Starts without a limit, and every row then lowers the counts. A knot can leave the net only
    // as often as the least tolerant row permits, because all rows share one knot vector.
    std::vector<int32_t> counts(values.size(), std::numeric_limits<int32_t>::max());
    for (int32_t r = 0; r < R; ++r) {
        load(net, r, *C);
        count_removable_knots(row.data(), *C, p, U, values, tol, counts);
    }
    if (std::none_of(counts.begin(), counts.end(), [](int32_t c) { return c > 0; })) return 0;
    int32_t newC = *C;
    std::vector<double> newU;
    std::vector<double> out;
    for (int32_t r = 0; r < R; ++r) {
        load(net, r, *C);
        // Each row starts from the full vector, as U must stay unchanged until all rows are done.
        std::vector<double> K(U);
        int32_t m = *C, nk = static_cast<int32_t>(K.size());
        remove_counted_knots(row.data(), &m, p, K.data(), &nk, values, counts);
        // The first row fixes the new column count and knots, and the output is sized from them. A
        // later row that ends with another count would not fit the net and fails the call.
        if (r == 0) {
            newC = m;
            newU.assign(K.begin(), K.begin() + nk);
            out.resize(sz(R) * sz(m) * 3);
        } else if (m != newC) {
            return -1;
        }
        for (int32_t c = 0; c < m; ++c)
            for (int k = 0; k < 3; ++k) out[(sz(r) * sz(m) + sz(c)) * 3 + sz(k)] = row[sz(c) * 4 + sz(k)];
    }
    // Net, knots and column count are exchanged together at the very end, so a failure above
    // leaves all three as they were.
    net.swap(out);
    U.swap(newU);
    *C = newC;
    return 0;
}

// R rows of C points become C rows of R points.
std::vector<double> transposed(const std::vector<double>& net, int32_t R, int32_t C) {
    std::vector<double> t(net.size());
    for (int32_t r = 0; r < R; ++r)
        for (int32_t c = 0; c < C; ++c)
            for (int k = 0; k < 3; ++k)
                t[(sz(c) * sz(R) + sz(r)) * 3 + sz(k)] = net[(sz(r) * sz(C) + sz(c)) * 3 + sz(k)];
    return t;
}

}  // namespace

int remove_psurface_knots(std::vector<double>& net, int32_t* R, int32_t* C, int32_t du, int32_t dv,
                          std::vector<double>& uknots, std::vector<double>& vknots, double tol) {
    if (net.size() != sz(*R) * sz(*C) * 3) {
        log_error("Error: net of %d x %d points does not match its size\n", *R, *C);
        return -1;
    }
    // Everything on copies, so that a failure leaves the net as it was.
    std::vector<double> work(net), U(uknots), V(vknots);
    int32_t rows = *R, cols = *C;
    // Each direction gets half of tol, as the deviations of the two passes add up.
    if (remove_row_knots(work, rows, &cols, du, U, tol / 2.0) != 0) {
        log_error("Error: u knots of the reduced net do not fit its %d columns\n", cols);
        return -1;
    }
    // The v pass runs on the transposed net, so cols is its row count and rows is the length that
    // gets shorter.
    std::vector<double> t = transposed(work, rows, cols);
    if (remove_row_knots(t, cols, &rows, dv, V, tol / 2.0) != 0) {
        log_error("Error: v knots of the reduced net do not fit its %d rows\n", rows);
        return -1;
    }
    // The results reach the caller only here, after both passes have succeeded.
    net = transposed(t, cols, rows);
    uknots.swap(U);
    vknots.swap(V);
    *R = rows;
    *C = cols;
    return 0;
}

// ---------------------------------------------------------------- the reduction ---

namespace {

// Breakpoints of one direction: dir 0 takes the rows as curves in u, dir 1
// the columns as curves in v. Returns 0; -1 for a failed segment split.
int direction_breakpoints(const gco_psurface* s, int32_t dir, const DistinctKnots& dk, double tol, Breaks& out) {
    const int32_t p = dir == 0 ? s->udegree : s->vdegree;
    const int32_t n = dir == 0 ? s->ncols : s->nrows;
    const int32_t ncurves = dir == 0 ? s->nrows : s->ncols;
    const double* knots = dir == 0 ? s->uknots : s->vknots;
    const bool rational = s->rational != 0;
    // Up to cubic without weights, or degree 1, needs no further cuts: the distinct knots are the
    // breakpoints, and each is its own index.
    if (!(p > 3 || (p > 1 && rational))) {
        out.values.assign(dk.values, dk.values + dk.count);
        out.knot_index.resize(sz(dk.count));
        for (int32_t i = 0; i < dk.count; ++i) out.knot_index[sz(i)] = i;
        return 0;
    }
    std::vector<std::vector<double>> curves(sz(ncurves));
    std::vector<double> pts(sz(n) * 3), wts(sz(n));
    int32_t s0 = -1, q0 = -1;
    for (int32_t i = 0; i < ncurves; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            // The curve index i selects a row for dir 0 and a column for dir 1; j runs along the
            // curve.
            const double* P = dir == 0 ? s->rows[i] + sz(j) * 4 : s->rows[j] + sz(i) * 4;
            for (int k = 0; k < 3; ++k) pts[sz(j) * 3 + sz(k)] = P[k];
            wts[sz(j)] = P[3];
        }
        int32_t count = 0, q = 0;
        if (curve_power_segments(pts.data(), n, p, knots, rational ? 1 : 0, rational ? wts.data() : nullptr,
                                 curves[sz(i)], &count, &q) != 0)
            return -1;
        // merge_cubic_breakpoints uses one segment count and one degree for all curves, so a curve
        // that differs from the first fails the call.
        if (i == 0) {
            s0 = count;
            q0 = q;
        } else if (count != s0 || q != q0) {
            return -1;
        }
    }
    // Segment i is taken to lie between distinct knots i and i + 1. If the split and the
    // distinct-knot count disagree on which knots are equal, that pairing breaks, so the call ends
    // here.
    if (s0 + 1 != dk.count) return -1;
    merge_cubic_breakpoints(curves, s0, q0, dk.values, tol, out.values, out.knot_index);
    return 0;
}

// One boundary curve of the new net: the iso-curve at value (dir 0: v held,
// the curve runs in u), made degree d over the breakpoints b; d·(breaks - 1) + 1
// points of 3 doubles (origin included) into line. Returns 0; -1 with the
// message of the failure.
int boundary_curve(const gco_psurface* s, int32_t dir, double value, int32_t d, const Breaks& b,
                   const DistinctKnots& dk, std::vector<double>& line) {
    gco_pcurve* iso = nullptr;
    if (psurface_iso_curve(s, dir == 0 ? 2 : 1, value, 0, &iso) != 0 || !iso) {
        if (dir == 0)
            log_error("Error: Unable to obtain iso-v curve from surface\n");
        else
            log_error("Error: Unable to obtain iso-u curve from surface\n");
        return -1;
    }
    const int32_t n = iso->npoints, p = iso->degree;
    std::vector<double> pts(sz(n) * 3), wts(sz(n));
    for (int32_t j = 0; j < n; ++j) {
        // The origin is added in so that the net is built in absolute positions; it is taken out
        // again when the net is stored.
        for (int k = 0; k < 3; ++k) pts[sz(j) * 3 + sz(k)] = iso->points[sz(j) * 4 + sz(k)] + iso->origin[k];
        wts[sz(j)] = iso->points[sz(j) * 4 + 3];
    }
    // The length that the net sets aside for this line. With 3 segments and d of 2 it is 7 points.
    const std::size_t want = (b.values.size() - 1) * sz(d) + 1;
    int rc = 0;
    if (d == 3) {
        // Marks the breakpoints that are interior input knots, as opposed to cuts added by the
        // split. The first and last entries of knot_index are the ends of the range and are left
        // out.
        std::vector<char> is_knot(b.values.size(), 0);
        for (std::size_t k = 1; k + 1 < b.knot_index.size(); ++k) is_knot[sz(b.knot_index[k])] = 1;
        std::vector<double> records;
        rc = eval_pcurve_breakpoint_derivs(iso, pts.data(), iso->rational ? wts.data() : nullptr, b.values, is_knot,
                                           dk.mults, 1, records);
        if (rc == 0) hermite_cubic_pieces(records, b.values, is_knot, line);
    } else if (d == 2) {
        int32_t count = 0, q = 0;
        // Weights are not passed because degree 2 is kept only for a surface without weights; a
        // rational one is made cubic in both directions.
        rc = pcurve_to_bezier_segments(pts.data(), n, p, iso->knots, 0, nullptr, line, &count, &q);
        if (rc == 0) {
            // Consecutive segments share their end point: keep it once.
            std::vector<double> joined;
            // A quadratic segment is 9 doubles. All but the last give their first two points, so 3
            // segments give 6 + 6 + 9 = 21 doubles, which is 7 points.
            for (int32_t i = 0; i < count; ++i)
                joined.insert(joined.end(), line.begin() + static_cast<long>(sz(i) * 9),
                              line.begin() + static_cast<long>(sz(i) * 9 + (i + 1 == count ? 9 : 6)));
            line.swap(joined);
        }
    } else {
        // Degree 1: the control points already are the points at the breakpoints, provided there
        // are as many of them, which the length test below checks.
        line = pts;
    }
    // The iso-curve belongs to this function and is released before the result code is looked at,
    // so the failure path frees it too.
    free_pcurve(&iso);
    if (rc != 0) return -1;
    // The caller copies the line into a fixed stretch of the net, so a wrong length must not get
    // past this point.
    if (line.size() != want * 3) {
        log_error("Error: boundary curve of %zu points where %zu were expected\n", line.size() / 3, want);
        return -1;
    }
    return 0;
}

}  // namespace

int reduce_psurface_degree(gco_psurface* s, double tol) {
    if (!s) return -1;
    // The presence of the variable switches the reports on; its value is not read.
    const bool report = std::getenv("DEG_RED_PSURF") != nullptr;
    if (report) print_psurface_derivatives_reduction(s, tol);
    // Already plain and at most cubic, so the surface is left as it is. This comes before the
    // checks, so neither the net nor tol is examined for such a surface.
    if (s->type == 'n' && !s->rational && s->udegree >= 1 && s->udegree <= 3 && s->vdegree >= 1 && s->vdegree <= 3)
        return 0;
    // From here until the new arrays are stored, every failure returns with the surface unchanged.
    if (const char* why = unusable_psurface(s)) {
        log_error("Error: psurface of degree %d x %d cannot be reduced: %s\n", s->udegree, s->vdegree, why);
        return -1;
    }
    if (!(tol > 0.0) || !std::isfinite(tol)) {
        log_error("Error: psurface degree reduction needs a positive tolerance\n");
        return -1;
    }
    const bool rational = s->rational != 0;

    DistinctKnots uk, vk;
    if (knot_vector_multiplicities(s->uknots, s->ncols + s->udegree - 1, kDistinctFraction, &uk.count, &uk.values,
                                   &uk.mults) != 0 ||
        knot_vector_multiplicities(s->vknots, s->nrows + s->vdegree - 1, kDistinctFraction, &vk.count, &vk.values,
                                   &vk.mults) != 0)
        return -1;
    Breaks ub, vb;
    if (direction_breakpoints(s, 0, uk, tol, ub) != 0 || direction_breakpoints(s, 1, vk, tol, vb) != 0) {
        log_error("Error: psurface could not be split into Bezier segments\n");
        return -1;
    }
    // A rational surface becomes cubic in both directions even where its degree was lower, because
    // the result has no weights. Otherwise the degree is only ever lowered.
    const int32_t du = rational ? 3 : std::min<int32_t>(s->udegree, 3);
    const int32_t dv = rational ? 3 : std::min<int32_t>(s->vdegree, 3);
    const long Cl = static_cast<long>(ub.values.size() - 1) * du + 1;
    const long Rl = static_cast<long>(vb.values.size() - 1) * dv + 1;
    // Tested before knot removal, although that could bring the counts down. Past this point the
    // casts to int16_t at the end cannot overflow.
    if (Cl > kMaxNetCount || Rl > kMaxNetCount) {
        log_error("Error: reduced psurface would need %ld rows and %ld columns\n", Rl, Cl);
        return -1;
    }
    int32_t C = static_cast<int32_t>(Cl), R = static_cast<int32_t>(Rl);

    // Boundary rows, then columns (a column's value is kept where they cross).
    std::vector<double> net(sz(R) * sz(C) * 3, 0.0), line;
    for (std::size_t j = 0; j < vb.values.size(); ++j) {
        if (boundary_curve(s, 0, vb.values[j], du, ub, uk, line) != 0) return -1;
        // Breakpoint j lies on row j times dv; the rows between are filled by the columns below
        // and by the interior poles.
        const std::size_t r = j * sz(dv);
        std::copy(line.begin(), line.end(), net.begin() + static_cast<long>(r * sz(C) * 3));
    }
    for (std::size_t i = 0; i < ub.values.size(); ++i) {
        if (boundary_curve(s, 1, ub.values[i], dv, vb, vk, line) != 0) return -1;
        const std::size_t c = i * sz(du);
        for (int32_t r = 0; r < R; ++r)
            for (int k = 0; k < 3; ++k) net[(sz(r) * sz(C) + c) * 3 + sz(k)] = line[sz(r) * 3 + sz(k)];
    }
    // Has to follow both loops, since the interior poles are computed from the border poles. With
    // a degree of 1 in either direction a patch has no interior poles.
    if (du > 1 && dv > 1 && psurface_internal_poles(s, uk, vk, ub, vb, du, dv, net, C) != 0) {
        log_error("Error: Unable to obtain internal poles for surface\n");
        return -1;
    }

    // Clamped knot vectors: the ends du + 1 times, every inner breakpoint du times.
    std::vector<double> U{ub.values.front()}, V{vb.values.front()};
    for (double b : ub.values) U.insert(U.end(), sz(du), b);
    U.push_back(ub.values.back());
    for (double b : vb.values) V.insert(V.end(), sz(dv), b);
    V.push_back(vb.values.back());
    // A failed removal leaves the net as it stood before it.
    remove_psurface_knots(net, &R, &C, du, dv, U, V, tol);

    std::vector<double> diagonal_uv, before;
    if (report) {
        const double us = ub.values.front(), ue = ub.values.back(), vs = vb.values.front(), ve = vb.values.back();
        // Evenly spaced points strictly inside the range, at 1/51 to 50/51 of it. The original has
        // to be evaluated now, as its arrays are freed below.
        for (int32_t i = 0; i < kDiagonalPoints; ++i) {
            diagonal_uv.push_back(us + (i + 1) * (ue - us) / (kDiagonalPoints + 1));
            diagonal_uv.push_back(vs + (i + 1) * (ve - vs) / (kDiagonalPoints + 1));
        }
        before.resize(sz(kDiagonalPoints) * 3);
        // An empty array records the failure and turns the comparison off without failing the
        // reduction.
        if (eval_psurface_points(s, kDiagonalPoints, diagonal_uv.data(), before.data()) != 0) before.clear();
    }

    // Replace the surface.
    auto* block = static_cast<double*>(gco_calloc(sz(R) * sz(C) * 4, sizeof(double)));
    auto** rows = static_cast<double**>(gco_calloc(sz(R), sizeof(double*)));
    auto* uknots = static_cast<double*>(gco_calloc(sz(C + du - 1), sizeof(double)));
    auto* vknots = static_cast<double*>(gco_calloc(sz(R + dv - 1), sizeof(double)));
    // All four arrays are obtained before anything of the old surface is freed, so running out of
    // memory leaves it intact.
    if (!block || !rows || !uknots || !vknots) {
        std::free(block);
        std::free(rows);
        std::free(uknots);
        std::free(vknots);
        log_error("Memory allocation error\n");
        return -1;
    }
    for (int32_t r = 0; r < R; ++r) {
        // All rows point into one block that rows[0] owns, the same layout that the release of the
        // old net relies on.
        rows[r] = block + sz(r) * sz(C) * 4;
        for (int32_t c = 0; c < C; ++c) {
            for (int k = 0; k < 3; ++k)
                rows[r][sz(c) * 4 + sz(k)] = net[(sz(r) * sz(C) + sz(c)) * 3 + sz(k)] - s->origin[k];
            rows[r][sz(c) * 4 + 3] = 1.0;
        }
    }
    // Drops the extra knot at each end, which returns to the stored form of C + du - 1 knots.
    std::copy(U.begin() + 1, U.end() - 1, uknots);
    std::copy(V.begin() + 1, V.end() - 1, vknots);
    // The first row pointer stands for the whole block of poles, so it has to be freed before the
    // array that holds it.
    std::free(s->rows[0]);
    std::free(s->rows);
    std::free(s->uknots);
    std::free(s->vknots);
    s->rows = rows;
    s->uknots = uknots;
    s->vknots = vknots;
    s->type = 'n';
    s->udegree = static_cast<int16_t>(du);
    s->vdegree = static_cast<int16_t>(dv);
    s->ncols = static_cast<int16_t>(C);
    s->nrows = static_cast<int16_t>(R);
    s->rational = 0;
    s->degenerate_sides = 0;
    // The cached knot lines were made for the old knots and poles, so they must go together with
    // them.
    free_knot_line_cache(&s->knot_lines);

    if (report) print_psurface_derivatives_reduction(s, tol);
    if (report && !before.empty()) {
        std::vector<double> after(sz(kDiagonalPoints) * 3);
        if (eval_psurface_points(s, kDiagonalPoints, diagonal_uv.data(), after.data()) == 0) {
            log_info("Comparing original and new surfaces at 50 points across main diagonal\n");
            // Patch numbers count the breakpoints as they were before knot removal, so they need
            // not match the spans of the final knot vector. The limit of size - 2 keeps the last
            // patch as the highest index.
            std::size_t pu = 0, pv = 0;
            for (int32_t i = 0; i < kDiagonalPoints; ++i) {
                const double u = diagonal_uv[sz(i) * 2], v = diagonal_uv[sz(i) * 2 + 1];
                while (pu + 2 < ub.values.size() && u >= ub.values[pu + 1]) ++pu;
                while (pv + 2 < vb.values.size() && v >= vb.values[pv + 1]) ++pv;
                const double* a = &before[sz(i) * 3];
                const double* b = &after[sz(i) * 3];
                const double d = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                           (a[2] - b[2]) * (a[2] - b[2]));
                log_info("Patch(%d,%d), uv = (%f %f)\n", static_cast<int>(pu), static_cast<int>(pv), u, v);
                log_info("  Original pt[%d] = (%f %f %f)\n", i, a[0], a[1], a[2]);
                log_info("  New      pt[%d] = (%f %f %f)\n", i, b[0], b[1], b[2]);
                // A star at the start of the line marks the points that moved by more than tol. It
                // is information only and does not change the result.
                if (d > tol)
                    log_info("* Difference = %f\n", d);
                else
                    log_info("  Difference = %f\n", d);
            }
        }
    }
    return 0;
}
