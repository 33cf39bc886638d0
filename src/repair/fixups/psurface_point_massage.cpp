// Point massaging of a psurface side onto an edge's target (see
// psurface_point_massage.h).
//
// Sections: the surface link; the side curve (form check, rational basis,
// evaluation); the edge (range, parameter estimate, feet); one level
// (peaks, interpolatory points, sweeps, checks, new knots, outcome);
// writing the side into the psurface.
#include "repair/fixups/psurface_point_massage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "geometry/bspline_form_checks.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/pcurve_span_eval.h"
#include "geometry/pcurve_trim.h"
#include "geometry/psurface_knots.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/surface_inversion.h"
#include "math/bspline_basis.h"
#include "math/vector_math.h"
#include "repair/fixups/bspline_point_massage.h"
#include "repair/fixups/psurface_boundary_points.h"
#include "repair/fixups/psurface_sides.h"

namespace {

constexpr int kPeakSamples = 9;        // parameters per span searched for the basis peaks
constexpr int kCheckSamples = 10;      // parameters per span of the check along the spans
constexpr int kSweepLimit = 100;
constexpr double kPeakLow = 1e-4;
constexpr double kPeakHigh = 0.9999;
constexpr double kShareCosine = 0.1;
constexpr int kLevelLimit = 10;
constexpr int kFreeLevels = 6;
constexpr double kEdgeExtension = 0.05;   // fraction of the edge range the side may run past either end
constexpr double kFarParameter = 5000.0;  // an estimate beyond every range: the point is left alone
constexpr double kKnotMatch = 1e-9;       // fraction of the knot range within which side and psurface knots agree
constexpr int32_t kMaxPoints = 4096;
constexpr int64_t kTargetBudget = 20000;

double distance3(const double a[3], const double b[3]) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(dot3(d, d));
}

struct Side {
    int32_t n;
    int32_t d;
    double* knots;     // n + d - 1
    double* points;    // 3 per control point, absolute
    double* weights;   // n
    bool rational;
    int32_t nknots() const { return n + d - 1; }
};

bool side_form_ok(const Side& c) {
    return c.n <= kMaxPoints && clamped_knots_ok(c.n, c.d, c.knots) &&
           control_points_ok(c.n, c.points, c.weights, true);
}

// The d + 1 basis values at t, made rational (N_k w_k / sum N_j w_j) for a
// rational side, and the first control point they weight. 0 or -1.
int side_basis(const Side& c, double t, double* basis, int32_t* first) {
    if (bspline_basis_values(c.nknots(), c.d, c.knots, t, 0, basis, first) != 0) return -1;
    if (!c.rational) return 0;
    double W = 0.0;
    for (int32_t k = 0; k <= c.d; ++k) {
        const int32_t j = *first + k;
        if (j >= 0 && j < c.n) W += basis[k] * c.weights[j];
    }
    if (!(W > 0.0)) return -1;
    for (int32_t k = 0; k <= c.d; ++k) {
        const int32_t j = *first + k;
        basis[k] = j >= 0 && j < c.n ? basis[k] * c.weights[j] / W : 0.0;
    }
    return 0;
}

void basis_point(const Side& c, const double* basis, int32_t first, double out[3]) {
    out[0] = out[1] = out[2] = 0.0;
    for (int32_t k = 0; k <= c.d; ++k) {
        const int32_t j = first + k;
        if (j < 0 || j >= c.n) continue;
        for (int i = 0; i < 3; ++i) out[i] += basis[k] * c.points[3 * j + i];
    }
}

// What one massage shares over its levels.
struct Context {
    gco_data* block;
    gco_psurface* psurface;
    int32_t side;
    gco_pcurve* edge;
    int32_t surface;       // linked surface, or -1: the edge pcurve itself
    int32_t orientation;
    double tol;
    const double* start_point;
    const double* end_point;
    int64_t budget;
};

// The edge of one level: its range, the extended range and its end points
// and end derivatives for the parameter estimate.
struct Edge {
    double t0 = 0, t1 = 0, S = 0, E = 0;
    double C0[3] = {0, 0, 0}, D0[3] = {0, 0, 0}, C1[3] = {0, 0, 0}, D1[3] = {0, 0, 0};
    bool in_extended(double t) const { return t >= S && t <= E; }
    bool in_range(double t) const { return t >= t0 && t <= t1; }
};

int read_edge(gco_pcurve* pc, Edge* e) {
    if (get_pcurve_extents(pc, &e->t0, &e->t1) != 0) return -1;
    if (!std::isfinite(e->t0) || !std::isfinite(e->t1) || !(e->t1 > e->t0)) return -1;
    const double span = e->t1 - e->t0;
    e->S = e->t0 - kEdgeExtension * span;
    e->E = e->t1 + kEdgeExtension * span;
    const double params[2] = {0.0, 1.0};
    double out[12];
    if (eval_pcurve_derivs(pc, 2, params, 1, out) != 0) return -1;
    for (int k = 0; k < 3; ++k) {
        e->C0[k] = out[k];
        e->D0[k] = out[3 + k];
        e->C1[k] = out[6 + k];
        e->D1[k] = out[9 + k];
        if (!std::isfinite(out[k]) || !std::isfinite(out[6 + k])) return -1;
    }
    return 0;
}

// Edge parameter of X when the inversion fails: beyond the start or the end
// along the end tangents, else far outside (mid_span: the far values of the
// checks between control points).
double estimate_parameter(const Edge& e, const double X[3], bool mid_span) {
    const double a[3] = {X[0] - e.C0[0], X[1] - e.C0[1], X[2] - e.C0[2]};
    const double b[3] = {X[0] - e.C1[0], X[1] - e.C1[1], X[2] - e.C1[2]};
    const double q0 = dot3(e.D0, e.D0), q1 = dot3(e.D1, e.D1);
    const double l0 = q0 > 0.0 ? dot3(a, e.D0) / q0 : 0.0;
    const double l1 = q1 > 0.0 ? dot3(b, e.D1) / q1 : 0.0;
    if (l0 < 0.0 && l1 <= 0.0) return e.t0 + l0;
    if (l1 > 0.0 && l0 >= 0.0) return e.t1 + l1;
    if (std::fabs(l1) > std::fabs(l0)) return (mid_span ? e.t1 : e.E) + kFarParameter;
    return (mid_span ? e.t0 : e.S) - kFarParameter;
}

// A foot the inversion puts on an end of the edge while X lies beyond that
// end along its tangent gets the estimate's parameter past the end, so that
// a side running on past the edge is seen to leave it.
double past_the_ends(const Edge& e, const double X[3], double t) {
    const double slack = 1e-9 * (e.t1 - e.t0);
    if (t >= e.t1 - slack) {
        const double b[3] = {X[0] - e.C1[0], X[1] - e.C1[1], X[2] - e.C1[2]};
        const double q = dot3(e.D1, e.D1);
        if (q > 0.0 && dot3(b, e.D1) > 0.0) return e.t1 + dot3(b, e.D1) / q;
    } else if (t <= e.t0 + slack) {
        const double a[3] = {X[0] - e.C0[0], X[1] - e.C0[1], X[2] - e.C0[2]};
        const double q = dot3(e.D0, e.D0);
        if (q > 0.0 && dot3(a, e.D0) < 0.0) return e.t0 + dot3(a, e.D0) / q;
    }
    return t;
}

bool spend(Context& x) { return --x.budget >= 0; }

// Foot of P on the linked surface from start uv (when use_start); uv is
// updated. 0 or -1.
int surface_foot(Context& x, const double P[3], bool use_start, double uv[2], double foot[3]) {
    if (!spend(x)) return -1;
    double record[9], w[2] = {uv[0], uv[1]};
    if (project_point_to_gco_surface(P, x.block, x.surface, 0.01 * x.tol, use_start ? 1 : 0, 1, record, w) != 0)
        return -1;
    if (!std::isfinite(record[0]) || !std::isfinite(record[1]) || !std::isfinite(record[2])) return -1;
    std::memcpy(foot, record, 3 * sizeof(double));
    uv[0] = w[0];
    uv[1] = w[1];
    return 0;
}

// Foot of P on the edge pcurve (1e-6 tolerance): true when found, with t,
// foot and distance.
bool edge_closest(Context& x, const double P[3], double foot[3], double* t, double* dist) {
    if (!spend(x)) return false;
    return pcurve_closest_param(x.edge, P, foot, t, dist) == 0 && std::isfinite(*t);
}

// Foot of P on the edge pcurve with the full tolerance, from *t when
// use_start.
bool edge_from_start(Context& x, const double P[3], bool use_start, double foot[3], double* t, double* dist) {
    if (!spend(x)) return false;
    int status = use_start ? project_point_on_nurbs_pcurve_from(x.edge, P, 1, x.tol, t, foot, dist)
                           : project_point_on_pcurve(x.edge, P, x.tol, foot, t, dist);
    return status == 0 && std::isfinite(*t);
}

void debug_line(const char* text) {
    if (fix_solid_debug == 1) log_debug("%s", text);
}

// Writes the side into the psurface, with the knots it has beyond the
// psurface's in that direction.
int apply_side(Context& x, const Side& c) {
    psurface_knot_view view;
    if (psurface_knot_view_init(x.psurface, false, &view) != 0) return -1;
    const bool along_u = x.side >= 3;
    const double* pk = along_u ? view.u : view.v;
    const int32_t pnk = along_u ? view.nu : view.nv;
    const int32_t pcount = along_u ? x.psurface->ncols : x.psurface->nrows;
    const double range = c.knots[c.nknots() - 1] - c.knots[0];
    std::vector<double> added;
    int32_t at = c.d;
    for (int32_t i = c.d; i <= c.n - 2; ++i) {
        if (at < pnk && std::fabs(c.knots[i] - pk[at]) <= kKnotMatch * range) {
            ++at;
            continue;
        }
        added.push_back(c.knots[i]);
    }
    if (static_cast<int32_t>(added.size()) != c.n - pcount && fix_solid_debug == 1)
        log_error("Add knots to surface inconsistency Error\n");
    std::vector<double> w(c.weights, c.weights + c.n);
    if (!c.rational)
        std::fill(w.begin(), w.end(), c.weights[0]);
    return fix_psurf_to_points(x.psurface, x.side, c.points, w.data(), c.n, added.empty() ? nullptr : added.data(),
                               static_cast<int32_t>(added.size()));
}

int run_level(Context& x, Side c, int32_t depth);

// Inserts the values into copies of the side and runs the next level.
int refine(Context& x, const Side& c, const std::vector<double>& added, int32_t depth) {
    const int32_t J = static_cast<int32_t>(added.size());
    if (c.n + J > kMaxPoints) return -1;
    const int32_t capacity = c.n + J;
    std::vector<double> points(3 * static_cast<size_t>(capacity)), weights(capacity, c.weights[0]),
        knots(static_cast<size_t>(capacity + c.d - 1));
    std::memcpy(points.data(), c.points, sizeof(double) * 3 * static_cast<size_t>(c.n));
    if (c.rational) std::memcpy(weights.data(), c.weights, sizeof(double) * static_cast<size_t>(c.n));
    std::memcpy(knots.data(), c.knots, sizeof(double) * static_cast<size_t>(c.nknots()));
    int32_t count = c.n;
    for (double t : added)
        if (knot_insert(points.data(), &count, c.d, knots.data(), c.rational ? 1 : 0, weights.data(), 3, t, 1,
                        capacity) != 0)
            return -1;
    const Side finer{count, c.d, knots.data(), points.data(), weights.data(), c.rational};
    return run_level(x, finer, depth + 1);
}

int run_level(Context& x, Side c, int32_t depth) {
    const int32_t level = depth + 1;
    const int32_t d = c.d, n = c.n;

    // 1. Distinct knots.
    int32_t K = 0;
    double* kv = nullptr;
    int32_t* mv = nullptr;
    if (merge_knots(c.knots, c.nknots(), &K, &kv, &mv) != 0) return -1;
    const std::vector<double> k(kv, kv + K);
    const std::vector<int32_t> mult(mv, mv + K);
    std::free(kv);
    std::free(mv);
    if (K < 2) return apply_side(x, c);

    // Peak parameters.
    std::vector<double> peak(n, 0.0), peak_t(n, k[0]);
    std::vector<double> basis(static_cast<size_t>(d + 1));
    for (int32_t j = 1; j < K; ++j)
        for (int m = 1; m <= kPeakSamples; ++m) {
            const double t = k[j - 1] + m * (k[j] - k[j - 1]) / 10.0;
            int32_t first = 0;
            if (side_basis(c, t, basis.data(), &first) != 0) return -1;
            for (int32_t i = 0; i <= d; ++i) {
                const int32_t cp = first + i;
                if (cp >= 0 && cp < n && basis[i] > peak[cp]) {
                    peak[cp] = basis[i];
                    peak_t[cp] = t;
                }
            }
        }

    // 2. The edge.
    Edge e;
    if (read_edge(x.edge, &e) != 0) return -1;

    // Per control point: its edge parameter and the (u, v) of its foot.
    std::vector<double> param(n, 0.0), uv(2 * static_cast<size_t>(n), 0.0);
    std::vector<char> has_param(n, 0);

    // 3. Interpolatory control points onto their targets.
    int32_t index = 0;
    for (int32_t j = 0; j < K && index < n; ++j) {
        if (mult[j] == d) {
            peak[index] = 1.0;
            peak_t[index] = k[j];
            double* P = &c.points[3 * index];
            double foot[3], t = 0, dist = 0;
            const bool found = edge_closest(x, P, foot, &t, &dist);
            if (!found && x.budget < 0) return -1;
            t = found ? past_the_ends(e, P, t) : estimate_parameter(e, P, false);
            param[index] = t;
            has_param[index] = 1;
            if (e.in_extended(t)) {
                if (x.surface >= 0) {
                    double F[3];
                    if (surface_foot(x, P, false, &uv[2 * index], F) != 0) {
                        debug_line("Massage point pt to surface Error\n");
                        return -1;
                    }
                    std::memcpy(P, F, sizeof F);
                } else if (found) {
                    std::memcpy(P, foot, sizeof foot);
                }
            }
        }
        index += mult[j];
    }

    // 4. Basis values at every peak parameter.
    std::vector<double> rows(static_cast<size_t>(n) * (d + 1));
    std::vector<int32_t> firsts(n, 0);
    for (int32_t i = 0; i < n; ++i)
        if (side_basis(c, peak_t[i], &rows[static_cast<size_t>(i) * (d + 1)], &firsts[i]) != 0) return -1;

    // 5. Sweeps.
    std::vector<double> err(n, 0.0), dir(3 * static_cast<size_t>(n), 0.0);
    std::vector<char> swept(n, 0);
    bool changing = true;
    for (int sweep = 0; sweep < kSweepLimit && changing; ++sweep) {
        changing = false;
        for (int32_t i = 0; i < n; ++i) {
            double P[3], foot[3], dist = 0;
            basis_point(c, &rows[static_cast<size_t>(i) * (d + 1)], firsts[i], P);
            double t = param[i];
            const bool found = edge_from_start(x, P, swept[i] != 0, foot, &t, &dist);
            if (!found && x.budget < 0) return -1;
            if (found) {
                const double beyond = past_the_ends(e, P, t);
                if (beyond != t) {
                    // Seen past an end: no foot on the edge for this point.
                    t = beyond;
                    param[i] = t;
                    err[i] = 0.0;
                    dir[3 * i] = dir[3 * i + 1] = dir[3 * i + 2] = 0.0;
                    if (!e.in_extended(t)) {
                        swept[i] = 0;
                        continue;
                    }
                }
            } else {
                t = estimate_parameter(e, P, false);
            }
            param[i] = t;
            err[i] = 0.0;
            dir[3 * i] = dir[3 * i + 1] = dir[3 * i + 2] = 0.0;
            if (!e.in_extended(t) || (x.surface < 0 && !found)) {
                swept[i] = 1;
                continue;
            }
            double F[3];
            if (x.surface >= 0) {
                if (surface_foot(x, P, swept[i] != 0, &uv[2 * i], F) != 0) {
                    debug_line("Massage point pt to surf Error\n");
                    return -1;
                }
            } else {
                std::memcpy(F, foot, sizeof F);
            }
            swept[i] = 1;
            for (int q = 0; q < 3; ++q) dir[3 * i + q] = P[q] - F[q];
            err[i] = distance3(P, F);
            if (err[i] > 0.001 * x.tol)
                for (int q = 0; q < 3; ++q) dir[3 * i + q] /= err[i];
        }
        for (int32_t i = 0; i < n; ++i) {
            if (!(peak[i] > kPeakLow && peak[i] < kPeakHigh && err[i] > 1e-4 * x.tol)) continue;
            const double* row = &rows[static_cast<size_t>(i) * (d + 1)];
            int32_t N = 0;
            for (int32_t q = 1; q <= d; ++q)
                if (row[q] > row[N]) N = q;
            double O = row[N];
            if (N > 0 && i > 0 && dot3(&dir[3 * (i - 1)], &dir[3 * i]) > kShareCosine)
                O += err[i - 1] / err[i] * row[N - 1];
            if (N < d && i + 1 < n && dot3(&dir[3 * (i + 1)], &dir[3 * i]) > kShareCosine)
                O += err[i + 1] / err[i] * row[N + 1];
            if (!(O > 0.0)) continue;
            const double E = err[i] / O;
            const int32_t cp = firsts[i] + N;
            if (cp < 0 || cp >= n) continue;
            for (int q = 0; q < 3; ++q) c.points[3 * cp + q] -= E * dir[3 * i + q];
            if (E > 0.1 * x.tol) changing = true;
        }
    }

    // 6. Checks between control points, then (when they find nothing)
    // along the spans.
    int status = 0;
    std::vector<int32_t> nadd(K, 0);
    // The error at curve parameter X, with the start (u, v) from the control
    // points a and b (-1: none); kind 0 no error, 1 an error inside the
    // edge's range, 2 beyond its end within the extension. -1 on failure.
    auto measure = [&](double X, int32_t a, int32_t b, double* F, int* kind) -> int {
        *kind = 0;
        int32_t first = 0;
        if (side_basis(c, X, basis.data(), &first) != 0) return -1;
        double Q[3], foot[3], t = 0, D = 0;
        basis_point(c, basis.data(), first, Q);
        const bool found = edge_closest(x, Q, foot, &t, &D);
        if (!found && x.budget < 0) return -1;
        t = found ? past_the_ends(e, Q, t) : estimate_parameter(e, Q, true);
        if (!e.in_extended(t)) return 0;
        const bool inside = e.in_range(t);
        if (!inside && !(found && D > x.tol && level <= 2)) return 0;
        if (x.surface < 0) {
            if (!found) {
                // No foot to measure against where the edge runs: an error
                // that no knot can be shown to mend.
                if (inside) *kind = 3;
                return 0;
            }
            *F = D;
        } else {
            const bool ia = a >= 0 && has_param[a] && e.in_extended(param[a]);
            const bool ib = b >= 0 && has_param[b] && e.in_extended(param[b]);
            double w[2] = {0, 0};
            bool use = false;
            if (ia && ib) {
                w[0] = 0.5 * (uv[2 * a] + uv[2 * b]);
                w[1] = 0.5 * (uv[2 * a + 1] + uv[2 * b + 1]);
                use = true;
            } else if (inside && (ia || ib)) {
                const int32_t o = ia ? a : b;
                w[0] = uv[2 * o];
                w[1] = uv[2 * o + 1];
                use = true;
            }
            double S[3];
            if (surface_foot(x, Q, use, w, S) != 0) {
                debug_line("Massage point pt to surf Error\n");
                return -1;
            }
            *F = distance3(Q, S);
        }
        *kind = inside ? 1 : 2;
        return 0;
    };
    auto record = [&](double X, double F, int kind) {
        if (kind == 3) {
            status = -1;
            return;
        }
        if (kind == 1 && F > x.tol) {
            status = -1;
            mark_span_knots(k.data(), K, X, massage_knot_count(F, x.tol, 1), nadd.data());
        } else if (kind == 2) {
            const int32_t more = F > 100 * x.tol ? 4 : F > x.tol ? 1 : 0;
            if (more == 0) return;
            int32_t j = static_cast<int32_t>(std::upper_bound(k.begin() + 1, k.end() - 1, X) - k.begin());
            if (j > K - 1) j = K - 1;
            if (nadd[j] < 2 * more) nadd[j] += more;
        }
    };
    for (int32_t i = 1; i < n; ++i) {
        const double X = 0.5 * (peak_t[i - 1] + peak_t[i]);
        double F = 0;
        int kind = 0;
        if (measure(X, i - 1, i, &F, &kind) != 0) return -1;
        record(X, F, kind);
    }
    bool nothing = status == 0;
    for (int32_t j = 1; j < K && nothing; ++j)
        if (nadd[j] != 0) nothing = false;
    if (nothing) {
        for (int32_t j = 1; j < K; ++j)
            for (int m = 0; m <= kCheckSamples; ++m) {
                if (m == kCheckSamples && j < K - 1) continue;
                const double t = m == kCheckSamples ? k[j] : k[j - 1] + m * (k[j] - k[j - 1]) / kCheckSamples;
                // The control points whose peaks bound the sample, for the
                // start of the surface projection.
                int32_t b = static_cast<int32_t>(std::lower_bound(peak_t.begin(), peak_t.end(), t) - peak_t.begin());
                if (b >= n) b = n - 1;
                const int32_t a = b > 0 ? b - 1 : b;
                double F = 0;
                int kind = 0;
                if (measure(t, a, b, &F, &kind) != 0) return -1;
                if (kind == 2) continue;   // only where the edge runs
                record(t, F, kind);
            }
    }

    // 7. New knot values.
    const std::vector<double> added = massage_new_knots(k.data(), K, nadd.data(), 0);
    const int32_t J = static_cast<int32_t>(added.size());

    // 8, 9. Refinement, or the level's status without a change.
    if (J > 0) {
        if (!(level < kFreeLevels || (2 * J < K && level < kLevelLimit))) return status != 0 ? status : -1;
        return refine(x, c, added, depth);
    }
    // 10. The side goes into the psurface.
    const int written = apply_side(x, c);
    return written != 0 ? written : status;
}

}  // namespace

void set_pcurve_surface_link(gco_pcurve* curve, int32_t surface) {
    if (curve == nullptr) return;
    if (surface < 0) surface = 0;
    curve->link1_low = static_cast<uint16_t>(surface & 0xffff);
    curve->link1_high = static_cast<int16_t>(surface >> 16);
    curve->link2_low = static_cast<uint16_t>(kPsurfaceTargetLink);
    curve->link2_high = 0;
}

int32_t pcurve_linked_surface(const gco_pcurve* curve) {
    if (curve == nullptr || curve->link2_low != kPsurfaceTargetLink || curve->link2_high != 0) return -1;
    const int32_t id = static_cast<int32_t>(curve->link1_low) + static_cast<int32_t>(curve->link1_high) * 65536;
    return id >= 0 ? id : -1;
}

int massage_psurface_side(gco_data* block, gco_psurface* psurface, int32_t side, gco_pcurve* edge_pcurve,
                          int32_t orientation, double tolerance, const double start_point[3],
                          const double end_point[3], int32_t n, int32_t d, double* knots, double* points,
                          double* weights, int32_t rational, int32_t depth) {
    if (block == nullptr || psurface == nullptr || edge_pcurve == nullptr || side < 1 || side > 4) return -1;
    if (!(tolerance > 0.0) || !std::isfinite(tolerance) || depth < 0 || depth >= kLevelLimit) return -1;
    if (!psurface_net_ok(psurface)) return -1;
    if (d != (side >= 3 ? psurface->udegree : psurface->vdegree)) return -1;
    const Side c{n, d, knots, points, weights, rational != 0};
    if (!side_form_ok(c)) return -1;
    Context x{block,       psurface,    side,      edge_pcurve,  pcurve_linked_surface(edge_pcurve),
              orientation, tolerance,   start_point, end_point, kTargetBudget};
    return run_level(x, c, depth);
}
