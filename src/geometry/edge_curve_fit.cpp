// Edge curves fitted to surface samples, and the fitting tools (forms in
// edge_curve_fit.h).
//
// Sections, in order: helpers; parameters; Bezier spans; cubic breaks;
// B-spline least squares; joined cubic spans; the edge curve.
//
// The least-squares Bezier spans are those of bezier_span_fit.h with one fixed
// control point at each end.
#include "geometry/edge_curve_fit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "geometry/bezier_span_fit.h"
#include "math/bspline_basis.h"
#include "geometry/linear_systems.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_tolerances.h"

namespace {

inline std::size_t sz(int64_t n) { return static_cast<std::size_t>(n); }

// n over k, with 1 for k = 0 and k = n (any n >= 0).
inline double choose(int32_t n, int32_t k) { return (k == 0 || k == n) ? 1.0 : binomial_coefficient(n, k); }

double distance(const double* a, const double* b, int32_t dim) {
    double s = 0.0;
    for (int32_t k = 0; k < dim; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(s);
}

}  // namespace

// ---- Parameters ------------------------------------------------------------------------

void chord_deviation_parameters(int32_t n, const double* P, int32_t dim, double* t) {
    // The parameters are running sums of chord lengths plus allowances for bending, so samples in
    // a bend get more parameter room than equally spaced ones on a straight run. Each inner sample
    // has one deviation, its distance from the line through its two neighbours, and this is added
    // to both the interval before it and the interval after it. For (0,0), (1,1), (2,0) the
    // deviation is 1 and t becomes 0, 3.414, 6.828. The values are not scaled to 0 .. 1; fit_span
    // does that.
    if (n < 1 || P == nullptr || t == nullptr || dim < 1) return;
    t[0] = 0.0;
    if (n == 1) return;
    const std::size_t d = sz(dim);
    double dev_prev = 0.0;
    for (int32_t i = 1; i <= n - 2; ++i) {
        const double* a0 = P + sz(i - 1) * d;
        const double* a1 = P + sz(i) * d;
        const double* a2 = P + sz(i + 1) * d;
        double ab = 0.0, bb = 0.0;
        for (std::size_t k = 0; k < d; ++k) {
            ab += (a1[k] - a0[k]) * (a2[k] - a0[k]);
            bb += (a2[k] - a0[k]) * (a2[k] - a0[k]);
        }
        // When the two neighbours nearly coincide there is no line to project on. Lambda 1 then
        // makes e the vector from a2 to a1, so the deviation becomes the distance to the next
        // sample and no division by a tiny bb takes place.
        const double lambda = bb > surf_tol::chord_min_squared ? ab / bb : 1.0;
        double dev = 0.0;
        for (std::size_t k = 0; k < d; ++k) {
            const double e = (a1[k] - a0[k]) - lambda * (a2[k] - a0[k]);
            dev += e * e;
        }
        dev = std::sqrt(dev);
        // The first interval has no earlier deviation to add, so its own counts twice; the last
        // interval below doubles the final deviation for the same reason.
        t[i] = t[i - 1] + distance(a1, a0, dim) + (i == 1 ? 2.0 : 1.0) * dev + dev_prev;
        dev_prev = dev;
    }
    t[n - 1] = t[n - 2] + distance(P + sz(n - 1) * d, P + sz(n - 2) * d, dim) + 2.0 * dev_prev;
}

// ---- Bezier spans ---------------------------------------------------------------------------

void bezier_end_fit_matrix(int32_t n, const double* t, int32_t order, double* matrix, double* power_t,
                           double* power_1t) {
    bezier_fit_normal_matrix(n, t, order, 1, matrix, power_t, power_1t);
}

// The first and last samples become the end control points exactly, which is what lets
// neighbouring spans meet without a gap; the inner points come from least squares. Order 2 is just
// the chord. C already holds new end points when too few samples or the solver make this return
// -1, so a failed call spoils an earlier polygon kept in the same array.
int fit_bezier_span_ends(const double* X, int32_t n, const double* t, int32_t dim, int32_t order, double* C) {
    if (X == nullptr || t == nullptr || C == nullptr || dim < 1 || order < 2 || n < 2) return -1;
    const std::size_t D = sz(dim);
    std::copy(X, X + D, C);
    std::copy(X + sz(n - 1) * D, X + sz(n) * D, C + sz(order - 1) * D);
    if (order == 2) return 0;
    if (n < order) return -1;
    return solve_bezier_inner_points(X, n, t, dim, order, 1, C);
}

// One pass of parameter correction after a fit: every sample's parameter moves towards the foot of
// the sample on the curve, and the next fit uses the moved values. The deviation returned is the
// largest squared distance, measured at the parameters before they move, so it must be compared
// with a squared tolerance.
void correct_bezier_parameters(const double* C, int32_t order, int32_t n, const double* X, int32_t dim, double* t,
                               double* step, double* deviation) {
    *step = 0.0;
    *deviation = 0.0;
    const std::size_t D = sz(dim);
    std::vector<double> pd(2 * D);
    for (int32_t i = 0; i < n; ++i) {
        if (bezier_point_and_tangent(C, order - 1, dim, t[i], pd.data()) != 0) continue;
        double rd = 0.0, dd = 0.0, rr = 0.0;
        for (std::size_t k = 0; k < D; ++k) {
            const double r = X[sz(i) * D + k] - pd[k];
            rr += r * r;
            rd += r * pd[D + k];
            dd += pd[D + k] * pd[D + k];
        }
        *deviation = std::max(*deviation, rr);
        if (!(dd > 0.0)) continue;   // no tangent: the parameter stays
        // First-order step to the foot: the residual projected on the tangent, divided by the
        // squared tangent length. With residual (1, 2) and tangent (4, 0) the step is 4 / 16 =
        // 0.25.
        const double c = rd / dd;
        *step = std::max(*step, c);
        const double moved = t[i] + c;
        // A move that would reach or pass a neighbouring parameter is dropped, which keeps t
        // strictly increasing. The left neighbour has already been moved in this pass, the right
        // one has not.
        if ((c > 0 && i < n - 1 && moved < t[i + 1]) || (c < 0 && i > 0 && moved > t[i - 1])) t[i] = moved;
    }
}

// The coefficient of tau^k is B(degree, k) times the k-th forward difference of the control points
// at the start. Control values 0, 1, 0 of degree 2 give 0, 2, -2, that is 2 tau - 2 tau^2.
void bezier_to_power_basis(const double* C, int32_t degree, int32_t dim, double* a) {
    const std::size_t D = sz(dim);
    for (int32_t k = 0; k <= degree; ++k) {
        for (std::size_t c = 0; c < D; ++c) {
            double s = 0.0;
            for (int32_t i = 0; i <= k; ++i) s += (((k - i) % 2) ? -1.0 : 1.0) * choose(k, i) * C[sz(i) * D + c];
            a[sz(k) * D + c] = choose(degree, k) * s;
        }
    }
}

// ---- Cubic breaks -----------------------------------------------------------------------------

namespace {

// Length (first three coordinates) of sum over k = 4 .. o - 1 of a_k tau^k.
double remainder_length(const std::vector<double>& a, int32_t order, int32_t dim, double tau) {
    // The terms from degree 4 up are the part a cubic cannot carry, so their length at tau tells
    // how far the curve has left its cubic part since the point of expansion. Order 4 or less has
    // no such terms and gives 0.
    double v[3] = {0.0, 0.0, 0.0};
    for (int32_t k = 4; k < order; ++k) {
        const double f = std::pow(tau, k);
        for (int32_t c = 0; c < dim && c < 3; ++c) v[c] += a[sz(k) * sz(dim) + sz(c)] * f;
    }
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Re-expands the power coefficients about tau: a_k := sum over j >= k of
// B(j, k) a_j tau^(j - k).
void reexpand(std::vector<double>& a, int32_t order, int32_t dim, double tau) {
    // The sums go to a second array because each new coefficient needs the old values of all
    // higher ones. Expanding tau^2 about 0.5 gives 0.25, 1, 1.
    std::vector<double> b(a.size(), 0.0);
    for (int32_t k = 0; k < order; ++k)
        for (int32_t j = k; j < order; ++j) {
            const double f = choose(j, k) * std::pow(tau, j - k);
            for (int32_t c = 0; c < dim; ++c) b[sz(k) * sz(dim) + sz(c)] += f * a[sz(j) * sz(dim) + sz(c)];
        }
    a.swap(b);
}

}  // namespace

// Walks a uniform grid over 0 .. 1 and sets a break where the part above degree 3, expanded about
// the last break, grows longer than twice tol. The curve is then expanded anew about that break
// and tau counts from there. A polygon of order 4 yields just the breaks 0 and 1.
void find_cubic_breaks(const double* C, int32_t order, double tol, int32_t dim, int32_t* count, double* breaks) {
    std::vector<double> a(sz(order) * sz(dim));
    bezier_to_power_basis(C, order - 1, dim, a.data());
    std::vector<int32_t> b = {0};
    const int32_t steps = surf_tol::break_grid_steps;
    const double h = 1.0 / steps, limit = 2.0 * tol;
    int32_t last = 0;
    double tau = 0.0, e_end = 0.0;
    for (int32_t r = 1; r <= steps;) {
        tau += h;
        const double E = remainder_length(a, order, dim, tau);
        if (r == steps) e_end = E;
        if (E > limit) {
            // The break goes to the last grid step that still met the limit. If even the first
            // step after the previous break exceeds it, the break is set at that step all the
            // same; otherwise the walk would stay on one spot.
            int32_t at = r;
            if (last + 1 < r) {
                at = r - 1;
                tau -= h;
            }
            b.push_back(at);
            last = at;
            reexpand(a, order, dim, tau);
            tau = 0.0;
            r = at + 1;
            continue;
        }
        ++r;
    }
    // Closing: the end is a break; a last break close to it moves there or back.
    if (last >= steps - 1) {
        // Just one grid step or none remains after the last break, so that break becomes the end
        // instead of leaving a sliver of a span.
        b.back() = steps;
    } else if (b.size() == 1) {
        b.push_back(steps);
    } else {
        // If the final span is at least as long as the one before, the end is simply added.
        // Otherwise the last break is moved back towards the middle between w and the end to even
        // out the two spans. With 20 steps, w = 4 and v = 14, 21 - 14 = 7 is not above 10, and the
        // break may go back as far as 12.
        const int32_t v = b.back(), w = b[b.size() - 2];
        if (steps + 1 - v > v - w) {
            b.push_back(steps);
        } else {
            int32_t lowest = (w + steps) / 2;
            if (lowest > v - 1) lowest = v - 1;
            tau = 0.0;
            bool stopped = false;
            for (int32_t c = last - 1; c >= lowest; --c) {
                tau += h;
                if (e_end + remainder_length(a, order, dim, tau) > limit) {
                    b.back() = c + 1;
                    b.push_back(steps);
                    stopped = true;
                    break;
                }
            }
            if (!stopped) {
                b.back() = lowest;
                b.push_back(steps);
            }
        }
    }
    *count = static_cast<int32_t>(b.size());
    // The indices rise strictly from 0 to steps, so the caller's array needs room for at most
    // steps + 1 breaks.
    for (std::size_t i = 0; i < b.size(); ++i) breaks[i] = b[i] * h;
}

// Adjusts the breaks, in place and by count, to where the samples lie, so that the least squares
// in fit_bspline_to_points have data for their control points. The first break stays as it is; the
// steps below rely on breaks and samples both being in rising order.
void fit_breaks_to_samples(int32_t* count, double* B, int32_t ns, const double* t) {
    int32_t nb = *count;
    auto remove_at = [&](int32_t i) {
        for (int32_t k = i; k + 1 < nb; ++k) B[k] = B[k + 1];
        --nb;
    };
    const int32_t last_inner = ns - 2;   // inner samples are 1 .. ns - 2

    // 1. Every inner break keeps an inner sample strictly between its neighbours.
    int32_t j = 1;
    for (int32_t i = 1; i < nb - 1;) {
        while (j <= last_inner && !(t[j] > B[i - 1])) ++j;
        if (j <= last_inner && t[j] < B[i + 1]) {
            ++i;
        } else {
            // The following break slides into slot i, so i stays and the new neighbours are tested
            // next.
            remove_at(i);
        }
    }
    // 2. A break with no sample since the previous one moves onto the grid
    // just past the sample where the scan stopped.
    j = 1;
    for (int32_t i = 1; i < nb - 1 && last_inner >= 1; ++i) {
        bool between = false;
        while (t[j] < B[i]) {
            if (t[j] > B[i - 1]) between = true;
            if (j == last_inner) break;
            ++j;
        }
        if (!between) {
            const int32_t g = static_cast<int32_t>(surf_tol::break_grid_steps * t[j] + 1);
            if (g <= surf_tol::break_grid_steps) {
                const double shift = g / static_cast<double>(surf_tol::break_grid_steps) - B[i];
                B[i] += shift;
                // The break before follows by half the shift, so the span between them changes by
                // half as much. The break at index 0 is the start of the curve and must not move.
                if (i > 1) B[i - 1] += 0.5 * shift;
            } else {
                // No grid line is left above the sample, so this break becomes the end and the
                // breaks after it are cut off.
                B[i] = 1.0;
                nb = i + 1;
            }
        }
        while (i + 1 < nb && B[i + 1] < B[i]) remove_at(i + 1);
    }
    // 3. The last inner break may not lie beyond the last inner sample.
    for (int32_t pass = 0; pass < nb - 2; ++pass) {
        if (last_inner >= 1 && B[nb - 2] > t[last_inner]) {
            remove_at(nb - 2);
        } else {
            break;
        }
    }
    // 4. No more inner breaks than inner samples: drop the most crowded ones.
    while (nb > 2 && nb > ns - 2) {
        // The cubic built on nb breaks has nb + 4 knots and nb + 2 control points, of which nb are
        // free once the ends are fixed. They are determined by ns - 2 inner samples, hence the
        // bound on nb. The break whose two neighbours lie closest together goes first, as its
        // removal leaves the shortest merged span.
        int32_t best = 1;
        for (int32_t i = 2; i <= nb - 2; ++i) {
            if (B[i + 1] - B[i - 1] < B[best + 1] - B[best - 1]) best = i;
        }
        remove_at(best);
    }
    *count = nb;
}

// Repeats the end breaks end_mult times and the inner ones inner_mult times. Breaks 0, 0.4, 1 with
// 3 and 1 give 0 0 0 0.4 1 1 1. The array comes from malloc and belongs to the caller, who
// releases it with free; on failure the count is 0 and the pointer null.
void make_break_knots(int32_t count, const double* breaks, int32_t end_mult, int32_t inner_mult,
                      int32_t* knot_count, double** knots) {
    *knot_count = 0;
    *knots = nullptr;
    if (count < 2 || end_mult < 0 || inner_mult < 0) return;
    const int64_t n = static_cast<int64_t>(inner_mult) * (count - 2) + 2 * static_cast<int64_t>(end_mult);
    double* k = static_cast<double*>(std::malloc(sizeof(double) * sz(std::max<int64_t>(n, 1))));
    if (k == nullptr) return;
    int32_t q = 0;
    for (int32_t i = 0; i < end_mult; ++i) k[q++] = breaks[0];
    for (int32_t b = 1; b < count - 1; ++b)
        for (int32_t i = 0; i < inner_mult; ++i) k[q++] = breaks[b];
    for (int32_t i = 0; i < end_mult; ++i) k[q++] = breaks[count - 1];
    *knot_count = q;
    *knots = k;
}

// ---- B-spline least squares ------------------------------------------------------------------

int fit_bspline_to_points(int32_t n, const double* X, const double* t, int32_t p, int32_t dim, int32_t nknots,
                          const double* knots, int32_t ncp, double* P) {
    if (n < 2 || X == nullptr || t == nullptr || knots == nullptr || P == nullptr || p < 1 || dim < 1) return -1;
    // The knot vector carries p knots at each end rather than p + 1, which gives nknots - p + 1
    // control points: 7 knots of a cubic belong to 5 points.
    if (ncp < 2 || ncp != nknots - p + 1) return -1;
    const std::size_t w = sz(p) + 1, D = sz(dim);
    std::vector<double> basis(sz(n) * w);
    std::vector<int32_t> first(sz(n));
    for (int32_t i = 0; i < n; ++i) {
        if (bspline_basis_values(nknots, p, knots, t[i], 0, &basis[sz(i) * w], &first[sz(i)]) != 0) return -1;
    }
    // Normal matrix of the inner control points, with the two ends fixed.
    std::vector<double> A(sz(ncp) * sz(ncp), 0.0);
    // The first and last rows are identity rows that set the end control points to the end
    // samples. Inner rows keep their entries in the first and last columns, so the solution
    // accounts for the share of the fixed ends in each inner sample.
    A[0] = 1.0;
    A[sz(ncp) * sz(ncp) - 1] = 1.0;
    for (int32_t i = 1; i <= n - 2; ++i) {
        const double* b = &basis[sz(i) * w];
        for (std::size_t a = 0; a < w; ++a) {
            const int32_t r = first[sz(i)] + static_cast<int32_t>(a);
            if (r < 1 || r > ncp - 2) continue;
            for (std::size_t c = 0; c < w; ++c)
                A[sz(r) * sz(ncp) + sz(first[sz(i)]) + c] += b[a] * b[c];
        }
    }
    std::vector<double> system(sz(ncp) * sz(ncp + 1)), x(sz(ncp));
    for (std::size_t c = 0; c < D; ++c) {
        for (int32_t r = 0; r < ncp; ++r) {
            // The matrix is the same for all coordinates but is copied afresh for each, so nothing
            // depends on the state the solver leaves it in. A failure at a later coordinate
            // returns -1 with the earlier coordinates already in P.
            std::copy(&A[sz(r) * sz(ncp)], &A[sz(r) * sz(ncp)] + ncp, &system[sz(r) * sz(ncp + 1)]);
            system[sz(r) * sz(ncp + 1) + sz(ncp)] = 0.0;
        }
        system[sz(ncp)] = X[c];
        system[sz(ncp - 1) * sz(ncp + 1) + sz(ncp)] = X[sz(n - 1) * D + c];
        for (int32_t i = 1; i <= n - 2; ++i) {
            for (std::size_t a = 0; a < w; ++a) {
                const int32_t r = first[sz(i)] + static_cast<int32_t>(a);
                if (r < 1 || r > ncp - 2) continue;
                system[sz(r) * sz(ncp + 1) + sz(ncp)] += basis[sz(i) * w + a] * X[sz(i) * D + c];
            }
        }
        if (solve_linear_system(system.data(), ncp, x.data()) < 0) return -1;
        for (int32_t r = 0; r < ncp; ++r) P[sz(r) * D + c] = x[sz(r)];
    }
    return 0;
}

// ---- Joined cubic spans ----------------------------------------------------------------------

int append_cubic_refit(const double* polygon, int32_t order, const double* X, int32_t count, const double* t,
                       double L, double tol, int32_t max_breaks, joined_cubic_spans* out) {
    // Turns one span's Bezier polygon into a cubic B-spline and joins it to the curve gathered in
    // out. The polygon serves to place the breaks; the cubic itself is fitted to the samples. t
    // must run over 0 .. 1, and L is the span's length in the parameter of the joined curve. A
    // negative max_breaks means no limit.
    if (polygon == nullptr || X == nullptr || t == nullptr || out == nullptr || order < 2 || count < 2) return -1;
    if (!(L > 0.0)) return -1;

    // Breaks, knots and the cubic B-spline of the span.
    double breaks[surf_tol::break_grid_steps + 2];
    int32_t nb = 0;
    find_cubic_breaks(polygon, order, tol, 3, &nb, breaks);
    if (max_breaks >= 0 && nb > max_breaks) return -1;
    fit_breaks_to_samples(&nb, breaks, count, t);
    int32_t nk = 0;
    double* knots = nullptr;
    make_break_knots(nb, breaks, 3, 1, &nk, &knots);
    if (knots == nullptr) return -1;
    const std::vector<double> kappa(knots, knots + nk);
    std::free(knots);
    if (nk < 4) return -1;
    std::vector<double> P(3 * sz(nk - 2));
    if (fit_bspline_to_points(count, X, t, 3, 3, nk, kappa.data(), nk - 2, P.data()) != 0) return -1;

    // The join.
    const std::size_t np = P.size() / 3;
    auto push_point = [&](std::size_t i) {
        out->points.insert(out->points.end(), {P[3 * i], P[3 * i + 1], P[3 * i + 2], 1.0});
    };
    auto point = [&](std::size_t i) { return &out->points[4 * i]; };
    if (out->empty) {
        // The first span is taken whole. From here on out holds two more knots than control
        // points, which later joins preserve because each adds or removes equal numbers of both.
        for (double k : kappa) out->knots.push_back(k * L);
        for (std::size_t i = 0; i < np; ++i) push_point(i);
        out->empty = false;
    } else {
        const double leg = distance(&P[3], &P[0], 3);
        const double first_span = (kappa[3] - kappa[0]) * L;
        const std::size_t have = out->points.size() / 4;
        double s = L;   // a joint without usable lengths is simply appended
        if (out->leg > 0.0 && leg > 0.0 && first_span > 0.0 && have >= 2) {
            // Tests whether the old last leg, the joint and the new first leg lie on one line with
            // the joint dividing it in the ratio of the legs. Legs 2 and 1 put the expected joint
            // two thirds of the way from Q to P1.
            const double ratio = out->leg / (leg + out->leg);
            const double* Q = point(have - 2);
            double gap = 0.0;
            for (int c = 0; c < 3; ++c) {
                const double e = P[c] - (Q[c] + ratio * (P[3 + c] - Q[c]));
                gap += e * e;
            }
            if (gap < tol * tol) {
                out->points.resize(out->points.size() - 4);   // the joint goes: C1
                out->knots.pop_back();
            }
            // Scales the new knots so that the first new knot span relates to its leg as last_span
            // does to the old leg. With an old leg of 2 over 4, a new leg of 1 gets a span of 2.
            s = leg * out->last_span * L / (out->leg * first_span);
        }
        const double base = out->knots.back();
        // The new start knots are left out because the knots at base already stand for them, and
        // the new first control point is left out because it is the old joint. Two single cubics
        // of 6 knots and 4 points thus give 9 knots and 7 points, or 8 and 6 when the joint was
        // dropped.
        for (std::size_t j = 3; j < sz(nk); ++j) out->knots.push_back(base + s * kappa[j]);
        for (std::size_t i = 1; i < np; ++i) push_point(i);
    }
    const std::size_t have = out->points.size() / 4;
    out->leg = distance(point(have - 1), point(have - 2), 3);
    out->last_span = (kappa[sz(nk) - 1] - kappa[sz(nk) - 4]) * L;
    return 0;
}

// ---- The edge curve --------------------------------------------------------------------------

namespace {

// Samples per span of the (u,v) curve.
int32_t samples_per_span(const gco_pcurve* uv, const gco_data& slot) {
    const int32_t d = uv->degree;
    if (slot.header != nullptr && slot.header->entity_type == GCO_PSURFACE && slot.entity != nullptr) {
        const gco_psurface* s = static_cast<const gco_psurface*>(slot.entity);
        // The count grows with the degrees of both the curve and the surface, since the edge
        // follows their composition: a cubic on a bicubic surface gets 2 * 9 + 2 = 20 samples per
        // span.
        const int32_t base = 2 * (d + s->udegree + s->vdegree) + 2;
        if (d == 1 && uv->npoints == 2) {
            // A two-point line is one span yet can cross the whole surface, so the count also
            // follows the larger side of the control net.
            return std::max<int32_t>(2 * std::max<int32_t>(s->ncols, s->nrows), base);
        }
        return base;
    }
    return 2 * d + 15;
}

// Fits the span's samples (m + 1 points relative to the origin); appends it.
// 0, or -1 after the message where there is one.
int fit_span(const double* X, int32_t count, int32_t max_order, double tol, joined_cubic_spans& out) {
    std::vector<double> t(sz(count));
    chord_deviation_parameters(count, X, 3, t.data());
    const double L = t[sz(count - 1)];
    if (!(L > 0.0)) return 0;   // the span is one point: nothing to add
    // The Bezier fit and the break grid work on 0 .. 1; the length L is kept to scale the knots
    // back when the span is joined.
    for (double& x : t) x /= L;

    // Degree search.
    std::vector<double> polygon(3 * sz(max_order));
    const double tol2 = tol * tol;
    int32_t best = 0;
    bool last_failed = false;
    // Raises the order until the squared deviation falls below the set fraction of tol squared,
    // refitting up to three times per order with corrected parameters. Missing that goal at the
    // highest order is not an error: the last order that could be solved goes on to the cubic
    // refit.
    for (int32_t o = 4; o <= max_order;) {
        double step = 1.0, e = 0.0;
        for (int round = 0; round < 3 && step > surf_tol::fit_parameter_step; ++round) {
            if (fit_bezier_span_ends(X, count, t.data(), 3, o, polygon.data()) == 0) {
                best = o;
                last_failed = false;
                correct_bezier_parameters(polygon.data(), o, count, X, 3, t.data(), &step, &e);
            } else {
                last_failed = true;
                step = 0.0;
                e = 2.0 * tol2;
            }
        }
        if (e < surf_tol::fit_good_fraction * tol2) break;
        // A deviation far above the tolerance skips one order, but not close to the top, so that
        // the highest order is still tried: with max_order 10 the longest strides go 4, 6, 8, 9,
        // 10.
        o += (e > surf_tol::fit_poor_factor * tol2 && o < max_order - 2) ? 2 : 1;
    }
    if (best == 0) {
        log_error("Error in calculation of edge curve base data\n");
        return -1;
    }
    // The failed attempt has written its end points into the polygon, so the best order is solved
    // again before use.
    if (last_failed && fit_bezier_span_ends(X, count, t.data(), 3, best, polygon.data()) != 0) {
        log_error("Error in recalculation of edge curve base data\n");
        return -1;
    }
    return append_cubic_refit(polygon.data(), best, X, count, t.data(), L, tol, -1, &out);
}

}  // namespace

// Gives the parameters at which the (u,v) curve is sampled: per_span steps in each span, with the
// shared ends counted once. On success the caller owns the malloc array in params and frees it; on
// failure the outputs are not set.
int edge_fit_sample_parameters(const gco_pcurve* uv, const gco_data* slot, int32_t* per_span, int32_t* count,
                               double** params) {
    if (uv == nullptr || slot == nullptr || per_span == nullptr || count == nullptr || params == nullptr) return -1;
    if (uv->knots == nullptr || uv->degree < 1 || uv->npoints < uv->degree + 1) return -1;

    // Spans: the distinct knots, halved for a high degree with few of them.
    const int32_t nknots = uv->npoints + uv->degree - 1;
    int32_t K = 0;
    double* values = nullptr;
    int32_t* mults = nullptr;
    if (merge_knots(uv->knots, nknots, &K, &values, &mults) != 0) return -1;
    std::vector<double> b(values, values + K);
    std::free(values);
    std::free(mults);
    // A degree 5 curve of 6 points has 10 knots but 2 distinct ones; as 4 < 10 and 5 > 4, its
    // single span is split in the middle and K becomes 3.
    if (2 * K < nknots && uv->degree > 4) {
        std::vector<double> halved;
        for (int32_t i = 0; i < K; ++i) {
            halved.push_back(b[sz(i)]);
            if (i + 1 < K) halved.push_back(0.5 * (b[sz(i)] + b[sz(i + 1)]));
        }
        b.swap(halved);
        K = static_cast<int32_t>(b.size());
    }
    if (K < 2) return -1;

    // Denser steps at both ends of every span.
    const int32_t m = samples_per_span(uv, *slot);
    const int64_t N = static_cast<int64_t>(K - 1) * m + 1;
    if (N > surf_tol::edge_fit_max_samples) return -1;
    double* out = static_cast<double*>(std::malloc(sizeof(double) * sz(N)));
    if (out == nullptr) return -1;
    double x = b[0];
    int64_t q = 0;
    out[q++] = x;
    for (int32_t i = 0; i + 1 < K; ++i) {
        const double h = (b[sz(i + 1)] - b[sz(i)]) / (m - 2);
        for (int32_t j = 0; j < m; ++j) {
            // The factors of one span add up to m - 2, which matches the divisor of h, so the last
            // step arrives at the next knot apart from rounding. For m = 8 they are 0.25, 0.75, 1,
            // 1, 1, 1, 0.75, 0.25.
            const double f = (j == 0 || j == m - 1) ? 0.25 : (j == 1 || j == m - 2) ? 0.75 : 1.0;
            x += f * h;
            out[q++] = x;
        }
    }
    *per_span = m;
    *count = static_cast<int32_t>(N);
    *params = out;
    return 0;
}

// Samples the (u,v) curve, maps the samples through the surface and fits the model points span by
// span into one cubic pcurve. Returns 0 with the curve in result, 1 when the edge shrinks to a
// point and no curve is made, and -1 on failure; result is written in the first case alone.
int fit_edge_curve_from_uv(gco_pcurve* uv, gco_data* slot, double tol, gco_pcurve** result) {
    if (result == nullptr) return -1;
    int32_t m = 0, n = 0;
    double* sampled = nullptr;
    if (edge_fit_sample_parameters(uv, slot, &m, &n, &sampled) != 0) return -1;
    std::vector<double> params(sampled, sampled + n);
    std::free(sampled);
    const int64_t N = n;
    const int32_t K = (n - 1) / m + 1;

    std::vector<double> uv3(3 * sz(N)), pairs(2 * sz(N)), X(3 * sz(N));
    if (eval_nurbs_pcurve(uv, static_cast<int32_t>(N), params.data(), 0, uv3.data()) != 0) {
        log_error("Error in calculation of edge curve u,v data\n");
        return -1;
    }
    for (int64_t i = 0; i < N; ++i) {
        pairs[2 * sz(i)] = uv3[3 * sz(i)];
        pairs[2 * sz(i) + 1] = uv3[3 * sz(i) + 1];
    }
    if (eval_gco_surface(slot, 0, static_cast<int32_t>(N), pairs.data(), X.data()) != 0) {
        log_error("Error in calculation of edge curve point data\n");
        return -1;
    }

    // An edge whose samples all lie within tol of the first is a point.
    bool spread = false;
    // The test runs per coordinate against the first sample, i % 3 picking the matching one, and
    // ends at the first coordinate that differs by more than tol.
    for (std::size_t i = 3; i < X.size() && !spread; ++i) spread = std::fabs(X[i] - X[i % 3]) > tol;
    if (!spread) return 1;

    // The fit works on points relative to the first sample, and the same origin is handed to the
    // new pcurve, so the two must stay in step.
    const double origin[3] = {X[0], X[1], X[2]};
    for (std::size_t i = 0; i < X.size(); ++i) X[i] -= origin[i % 3];
    const int32_t max_order = std::max<int32_t>(4, m < 12 ? m - 2 : 10);

    joined_cubic_spans out;
    for (int32_t k = 0; k + 1 < K; ++k) {
        // Spans start m samples apart but take m + 1 samples, so neighbours share one. As the fits
        // keep their end samples exactly, the next span begins at the point where the last one
        // ended, which append_cubic_refit relies on when it leaves out the first point.
        if (fit_span(&X[3 * sz(k) * sz(m)], m + 1, max_order, tol, out) != 0) return -1;
    }
    if (out.empty) return 1;
    const int32_t npts = static_cast<int32_t>(out.points.size() / 4);
    if (npts > INT16_MAX) return -1;
    gco_pcurve* curve = create_pcurve(702, 3, npts, out.points.data(), out.knots.data(), origin, 0, nullptr, 0, 0, 0,
                                      1, 0);
    if (curve == nullptr) return -1;
    *result = curve;
    return 0;
}
