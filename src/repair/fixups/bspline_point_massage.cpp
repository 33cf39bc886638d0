// Point massaging of B-spline curves onto curves and surfaces (see
// bspline_point_massage.h).
//
// Sections: targets (a curve entity, one surface, two surfaces); the curve
// form check; one level of the engine (peak parameters, interpolatory
// control points, sweeps, checks between control points, new knots, the
// outcome); writing the pcurve; the entry points.
#include "repair/fixups/bspline_point_massage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_block.h"
#include "gco/gco_memory.h"
#include "gco/objects/pcurve.h"
#include "geometry/bspline_form_checks.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/intersection_massage.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_normal.h"
#include "math/bspline_basis.h"
#include "math/vector_math.h"

namespace {

constexpr int kPeakSamples = 9;          // parameters per span searched for the basis peaks
constexpr int kCheckSamples = 10;        // parameters per span of the final check
constexpr int kSweepLimit = 100;
constexpr double kPeakLow = 1e-4;
constexpr double kPeakHigh = 0.9999;
constexpr double kShareCosine = 0.1;
constexpr int kLevelLimit = 10;
constexpr int kFreeLevels = 6;            // levels below this refine whatever the knot count
constexpr double kSpacingFloor = 1e-6;    // fraction of the knot range between new knots (surfaces)
// A refined curve may hold at most this many control points: an edge curve
// that needs more at its tolerance is not followed but failed, so that a
// target the curve cannot reach ends the fit instead of multiplying its
// knots level after level.
constexpr int32_t kMaxPoints = 4096;

enum class TargetKind { curve, surfaces };

struct Target {
    TargetKind kind;
    int32_t curve_id;
    int32_t surface_1;
    int32_t surface_2;
    int32_t mode;
    int64_t* budget;   // work units left, shared by every level of one fit (see the header)
};

double distance3(const double a[3], const double b[3]) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(dot3(d, d));
}

// Where the projections of a point start: the parameters of a nearby
// point's feet (its own of the sweep before, a neighbour's), which they then
// receive. On a curve target t (not a finite number: none); on surfaces the
// (u, v) of the feet on surface_1 and surface_2 when uv is set (seams are
// crossed freely, so a start on the far side of a seam still finds the foot).
struct FootStart {
    double t = std::numeric_limits<double>::quiet_NaN();
    double uva[2] = {0, 0};
    double uvb[2] = {0, 0};
    bool uv = false;
};

// Foot of P on its target into X. interpolatory selects the wording of the
// mode-1 failure message of the interpolatory control points. start (when
// given) brings the parameters of a nearby foot to start from and receives
// those of this foot. 0 or -1.
int target_point(gco_data* block, const Target& T, double tolerance, const double P[3], bool interpolatory,
                 double X[3], FootStart* start = nullptr) {
    const double ptol = 0.01 * tolerance;
    // A target the curve cannot reach (surfaces far from it, a curve that
    // folds back) ends the fit once its work is spent instead of running
    // every sweep of every level.
    const int64_t cost = T.kind == TargetKind::curve ? kMassageWorkCurveFoot
                         : T.surface_2 < 0           ? kMassageWorkSurfaceFoot
                         : T.mode == kMassageOntoIntersection ? kMassageWorkIntersection
                                                              : kMassageWorkMeanOfFeet;
    const auto spend = [&T](int64_t units) {
        if (T.budget == nullptr) return true;
        if (*T.budget < units) {
            *T.budget = 0;
            return false;
        }
        *T.budget -= units;
        return true;
    };
    if (!spend(cost)) return -1;
    if (T.kind == TargetKind::curve) {
        double param = 0, distance = 0;
        const int found = start != nullptr && std::isfinite(start->t)
                              ? project_point_on_curve_entity_near(block, T.curve_id, P, ptol, start->t, X, &param,
                                                                   &distance)
                              : project_point_on_curve_entity(block, T.curve_id, P, ptol, X, &param, &distance);
        if (found == 0) {
            if (start != nullptr) start->t = param;
            return 0;
        }
        if (fix_solid_debug == 1) log_debug("Massage point pt to curve Error\n");
        return -1;
    }
    const int32_t use_start = start != nullptr && start->uv ? 1 : 0;
    double uva[2] = {0, 0}, uvb[2] = {0, 0};
    if (use_start == 1) {
        std::memcpy(uva, start->uva, sizeof uva);
        std::memcpy(uvb, start->uvb, sizeof uvb);
    }
    const auto keep = [&]() {
        if (start == nullptr) return;
        std::memcpy(start->uva, uva, sizeof uva);
        std::memcpy(start->uvb, uvb, sizeof uvb);
        start->uv = true;
    };
    if (T.surface_2 < 0) {
        double record[9];
        if (project_point_to_gco_surface(P, block, T.surface_1, ptol, use_start, 1, record, uva) == 0) {
            std::memcpy(X, record, 3 * sizeof(double));
            keep();
            return 0;
        }
        if (fix_solid_debug == 1) log_debug("Massage point pt to surf Error\n");
        return -1;
    }
    double na[3], nb[3];
    if (T.mode == kMassageOntoIntersection) {
        std::memcpy(X, P, 3 * sizeof(double));
        if (edge_point_to_intersection(block, T.surface_1, T.surface_2, ptol, X, na, nb, uva, uvb, use_start) == 0) {
            keep();
            return 0;
        }
        // A search that ran all its steps, and the mean of the feet in its
        // place.
        if (!spend(kMassageWorkFailedIntersection + kMassageWorkMeanOfFeet)) return -1;
        if (use_start == 1) {
            std::memcpy(uva, start->uva, sizeof uva);
            std::memcpy(uvb, start->uvb, sizeof uvb);
        }
        std::memcpy(X, P, 3 * sizeof(double));
        if (project_point_to_surface_pair(block, T.surface_1, T.surface_2, ptol, X, na, nb, uva, uvb, use_start) ==
            0) {
            keep();
            return 0;
        }
        if (fix_solid_debug == 1)
            log_debug(interpolatory ? "Massage point pt to intersection Error\n"
                                    : "Massage point pt intersection Error\n");
        return -1;
    }
    std::memcpy(X, P, 3 * sizeof(double));
    if (project_point_to_surface_pair(block, T.surface_1, T.surface_2, ptol, X, na, nb, uva, uvb, use_start) == 0) {
        keep();
        return 0;
    }
    if (fix_solid_debug == 1) log_debug("Massage point pt mean Error\n");
    return -1;
}

// Parameters of the feet on a curve target against the parameters of the
// massaged curve where they were found (x rising), from the last sweep of a
// level: the start values of the projections of the checks and of the next
// level, whose points lie near those feet.
struct ParamMap {
    std::vector<double> x, y;
    // The foot parameter for curve parameter t, linear between the stored
    // pairs and the end value beyond them; not a number when empty.
    double at(double t) const {
        if (x.empty()) return std::numeric_limits<double>::quiet_NaN();
        if (!(t > x.front())) return y.front();
        if (!(t < x.back())) return y.back();
        const size_t j = static_cast<size_t>(std::upper_bound(x.begin(), x.end(), t) - x.begin());
        const double w = x[j] - x[j - 1];
        return w > 0.0 ? y[j - 1] + (t - x[j - 1]) / w * (y[j] - y[j - 1]) : y[j];
    }
};

// The map of the pairs (xs[i], ys[i]) whose foot parameter is known.
ParamMap make_param_map(const std::vector<double>& xs, const std::vector<double>& ys) {
    std::vector<std::pair<double, double>> pairs;
    for (size_t i = 0; i < xs.size(); ++i)
        if (std::isfinite(ys[i])) pairs.emplace_back(xs[i], ys[i]);
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const std::pair<double, double>& a, const std::pair<double, double>& b) { return a.first < b.first; });
    ParamMap m;
    for (const auto& p : pairs) {
        m.x.push_back(p.first);
        m.y.push_back(p.second);
    }
    return m;
}

// The curve of one level: arrays of the caller or of the level above.
struct Curve {
    int32_t n;
    int32_t d;
    double* knots;    // n + d - 1
    double* points;   // 3 per control point, absolute
    int32_t nknots() const { return n + d - 1; }
};

// The form every entry point requires (see the header). Weights must be
// positive; they are otherwise unused (the curves are polynomial).
bool curve_form_ok(const Curve& c, const double* weights, double tolerance) {
    if (!(tolerance > 0.0) || !std::isfinite(tolerance)) return false;
    return c.n <= kMaxPoints && clamped_knots_ok(c.n, c.d, c.knots) && control_points_ok(c.n, c.points, weights, false);
}

// Basis values of the curve at t (no derivatives) and the first control point
// they belong to, the span found by the last call of the same loop (*first,
// -1 at the start) tried first. 0 or -1.
int basis_at(const Curve& c, double t, double* basis, int32_t* first) {
    if (find_knot_span_hint(c.nknots(), c.d, c.knots, t, first) != 0) return -1;
    return bspline_basis_derivs(c.nknots(), c.d, c.knots, t, 0, *first, basis);
}

// Point of the curve from d + 1 basis values starting at control point first.
void basis_point(const Curve& c, const double* basis, int32_t first, double out[3]) {
    out[0] = out[1] = out[2] = 0.0;
    for (int32_t k = 0; k <= c.d; ++k) {
        const int32_t j = first + k;
        if (j < 0 || j >= c.n) continue;
        for (int i = 0; i < 3; ++i) out[i] += basis[k] * c.points[3 * j + i];
    }
}

// Writes the curve into the pcurve. keep_origin: the control points are
// stored relative to the origin the pcurve has; otherwise a pcurve that
// receives new arrays takes the first control point as its origin. 0 or -1.
int write_pcurve(gco_pcurve* pc, const Curve& c, bool keep_origin) {
    if (pc == nullptr) return -1;
    const int32_t nk = c.nknots();
    if (pc->npoints != c.n || pc->points == nullptr || pc->knots == nullptr || pc->degree != c.d) {
        auto* points = static_cast<double*>(gco_malloc(sizeof(double) * 4 * static_cast<size_t>(c.n)));
        auto* knots = static_cast<double*>(gco_malloc(sizeof(double) * static_cast<size_t>(nk)));
        if (points == nullptr || knots == nullptr) {
            std::free(points);
            std::free(knots);
            return -1;
        }
        if (!keep_origin) std::memcpy(pc->origin, c.points, 3 * sizeof(double));
        for (int32_t j = 0; j < c.n; ++j) {
            for (int k = 0; k < 3; ++k) points[4 * j + k] = c.points[3 * j + k] - pc->origin[k];
            points[4 * j + 3] = 1.0;
        }
        std::memcpy(knots, c.knots, sizeof(double) * static_cast<size_t>(nk));
        std::free(pc->points);
        std::free(pc->knots);
        pc->points = points;
        pc->knots = knots;
        pc->npoints = static_cast<int16_t>(c.n);
        pc->degree = static_cast<int16_t>(c.d);
        if (pc->trim_flag == 0) {
            pc->extents[0] = knots[0];
            pc->extents[1] = knots[nk - 1];
        }
    } else {
        for (int32_t j = 0; j < c.n; ++j)
            for (int k = 0; k < 3; ++k) pc->points[4 * j + k] = c.points[3 * j + k] - pc->origin[k];
    }
    free_pcurve_data(&pc->samples);
    return 0;
}

// The check along the spans, when the checks between control points found
// nothing: ten parameters of every span and the last knot, each error above
// the tolerance asking for knots in its span as those checks do. The status
// (0, or -1 when an error was found) into *status; -1 when a foot cannot be
// found, else 0.
int check_spans(gco_data* block, const Target& T, double tol, const Curve& c, const std::vector<double>& k,
                const ParamMap& map, const FootStart& first_foot, std::vector<int32_t>& nadd, int* status) {
    std::vector<double> basis(static_cast<size_t>(c.d + 1));
    const int32_t K = static_cast<int32_t>(k.size());
    int32_t first = -1;
    FootStart walk = first_foot;
    for (int32_t j = 1; j < K; ++j) {
        for (int m = 0; m <= kCheckSamples; ++m) {
            if (m == kCheckSamples && j < K - 1) continue;   // the next span's first sample
            const double t = m == kCheckSamples ? k[j] : k[j - 1] + m * (k[j] - k[j - 1]) / kCheckSamples;
            if (basis_at(c, t, basis.data(), &first) != 0) return -1;
            double P[3], F[3];
            basis_point(c, basis.data(), first, P);
            // From the foot of the sample before, on the curve's own target
            // from the feet of the sweeps.
            walk.t = map.at(t);
            if (target_point(block, T, tol, P, false, F, &walk) != 0) return -1;
            const double R = distance3(P, F);
            if (!(R > tol)) continue;
            *status = -1;
            // A sample on a knot belongs to the span it opens, as X of the
            // checks between control points does.
            mark_span_knots(k.data(), K, t, massage_knot_count(R, tol, T.kind == TargetKind::surfaces ? 1 : 0),
                            nadd.data());
        }
    }
    return 0;
}

int massage_surfaces_level(gco_data* block, const Target& T, gco_pcurve* pcurve, double tol, Curve c,
                           int32_t level);
int massage_curve_level(gco_data* block, const Target& T, gco_pcurve* pcurve, double tol, Curve c, int32_t level,
                        const ParamMap* prior);

// One level of the engine. entry: the first level of the curve massage,
// which hands a curve that needs no knot on to the surfaces. prior: the foot
// parameters of the level above on a curve target (null: none), whose
// projections then start from them.
int run_level(gco_data* block, const Target& T, gco_pcurve* pcurve, double tol, Curve c, int32_t level,
              bool entry, const Target* surfaces, const ParamMap* prior = nullptr) {
    const double none = std::numeric_limits<double>::quiet_NaN();
    const auto start_at = [&](double t) { return prior != nullptr ? prior->at(t) : none; };
    level += 1;
    const int32_t d = c.d, n = c.n, nk = c.nknots();

    // 1. Distinct knots.
    int32_t K = 0;
    double* kv = nullptr;
    int32_t* mv = nullptr;
    if (merge_knots(c.knots, nk, &K, &kv, &mv) != 0) return -1;
    const std::vector<double> k(kv, kv + K);
    const std::vector<int32_t> mult(mv, mv + K);
    std::free(kv);
    std::free(mv);

    // 2. Peak parameters.
    std::vector<double> peak(n, 0.0), peak_t(n, k[0]);
    std::vector<double> basis(static_cast<size_t>(d + 1));
    int32_t first = -1;
    for (int32_t j = 1; j < K; ++j) {
        for (int m = 1; m <= kPeakSamples; ++m) {
            const double t = k[j - 1] + m * (k[j] - k[j - 1]) / 10.0;
            if (basis_at(c, t, basis.data(), &first) != 0) return -1;
            for (int32_t i = 0; i <= d; ++i) {
                const int32_t cp = first + i;
                if (cp >= 0 && cp < n && basis[i] > peak[cp]) {
                    peak[cp] = basis[i];
                    peak_t[cp] = t;
                }
            }
        }
    }

    // 3. Interpolatory control points onto their targets.
    std::vector<FootStart> ft(n);   // where each control point's projections start
    int32_t index = 0;
    for (int32_t j = 0; j < K && index < n; ++j) {
        if (mult[j] == d) {
            peak[index] = 1.0;
            peak_t[index] = k[j];
            double F[3];
            ft[index].t = start_at(k[j]);
            if (target_point(block, T, tol, &c.points[3 * index], true, F, &ft[index]) != 0) return -1;
            std::memcpy(&c.points[3 * index], F, sizeof F);
        }
        index += mult[j];
    }

    // 4. Basis values at every peak parameter, kept for all sweeps.
    std::vector<double> rows(static_cast<size_t>(n) * (d + 1));
    std::vector<int32_t> firsts(n, 0);
    for (int32_t i = 0; i < n; ++i)
        if (bspline_basis_values(nk, d, c.knots, peak_t[i], 0, &rows[static_cast<size_t>(i) * (d + 1)],
                                 &firsts[i]) != 0)
            return -1;

    // 5. Sweeps. Every projection starts from the feet of the point's last
    // projection; on a curve target the first from those of the level above.
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(ft[i].t)) ft[i].t = start_at(peak_t[i]);
    std::vector<double> e(n, 0.0), u(3 * static_cast<size_t>(n), 0.0);
    bool changing = true;
    for (int sweep = 0; sweep < kSweepLimit && changing; ++sweep) {
        changing = false;
        for (int32_t i = 0; i < n; ++i) {
            double P[3], F[3];
            basis_point(c, &rows[static_cast<size_t>(i) * (d + 1)], firsts[i], P);
            if (target_point(block, T, tol, P, false, F, &ft[i]) != 0) return -1;
            for (int q = 0; q < 3; ++q) u[3 * i + q] = P[q] - F[q];
            e[i] = distance3(P, F);
            if (e[i] > 0.001 * tol)
                for (int q = 0; q < 3; ++q) u[3 * i + q] /= e[i];
        }
        for (int32_t i = 0; i < n; ++i) {
            if (!(peak[i] > kPeakLow && peak[i] < kPeakHigh && e[i] > 1e-4 * tol)) continue;
            const double* row = &rows[static_cast<size_t>(i) * (d + 1)];
            int32_t N = 0;
            for (int32_t q = 1; q <= d; ++q)
                if (row[q] > row[N]) N = q;
            double O = row[N];
            if (N > 0 && i > 0 && dot3(&u[3 * (i - 1)], &u[3 * i]) > kShareCosine) O += e[i - 1] / e[i] * row[N - 1];
            if (N < d && i + 1 < n && dot3(&u[3 * (i + 1)], &u[3 * i]) > kShareCosine)
                O += e[i + 1] / e[i] * row[N + 1];
            if (!(O > 0.0)) continue;
            const double E = e[i] / O;
            const int32_t cp = firsts[i] + N;
            if (cp < 0 || cp >= n) continue;
            for (int q = 0; q < 3; ++q) c.points[3 * cp + q] -= E * u[3 * i + q];
            if (E > 0.1 * tol) changing = true;
        }
    }

    // 6. Checks between control points.
    std::vector<double> foot_t(n);
    for (int32_t i = 0; i < n; ++i) foot_t[i] = ft[i].t;
    const ParamMap map = T.kind == TargetKind::curve ? make_param_map(peak_t, foot_t) : ParamMap{};
    int status = 0;
    std::vector<int32_t> nadd(K, 0);
    for (int32_t i = 1; i < n; ++i) {
        const double X = 0.5 * (peak_t[i - 1] + peak_t[i]);
        if (basis_at(c, X, basis.data(), &first) != 0) return -1;
        double P[3], F[3];
        basis_point(c, basis.data(), first, P);
        FootStart near = ft[i - 1];
        near.t = map.at(X);
        if (target_point(block, T, tol, P, false, F, &near) != 0) return -1;
        const double R = distance3(P, F);
        if (!(R > tol)) continue;
        status = -1;
        mark_span_knots(k.data(), K, X, massage_knot_count(R, tol, T.kind == TargetKind::surfaces ? 1 : 0),
                        nadd.data());
    }

    if (status == 0 && check_spans(block, T, tol, c, k, map, ft[0], nadd, &status) != 0) return -1;

    // 7. New knot values.
    const std::vector<double> added =
        massage_new_knots(k.data(), K, nadd.data(), T.kind == TargetKind::surfaces ? 1 : 0);
    const int32_t J = static_cast<int32_t>(added.size());

    // 8. Outcome.
    if (J > 0) {
        if (!(level < kFreeLevels || (2 * J < K && level < kLevelLimit))) return -1;
        if (n + J > kMaxPoints) return -1;
        const int32_t capacity = n + J;
        std::vector<double> points(3 * static_cast<size_t>(capacity)), weights(capacity, 1.0),
            knots(static_cast<size_t>(capacity + d - 1));
        std::memcpy(points.data(), c.points, sizeof(double) * 3 * static_cast<size_t>(n));
        std::memcpy(knots.data(), c.knots, sizeof(double) * static_cast<size_t>(nk));
        int32_t count = n;
        for (double t : added)
            if (knot_insert(points.data(), &count, d, knots.data(), 0, weights.data(), 3, t, 1, capacity) != 0)
                return -1;
        const Curve finer{count, d, knots.data(), points.data()};
        return T.kind == TargetKind::curve ? massage_curve_level(block, T, pcurve, tol, finer, level, &map)
                                           : massage_surfaces_level(block, T, pcurve, tol, finer, level);
    }
    if (entry && surfaces != nullptr) return massage_surfaces_level(block, *surfaces, pcurve, tol, c, 1);
    if (write_pcurve(pcurve, c, T.kind == TargetKind::surfaces) != 0) return -1;
    return status;
}

int massage_curve_level(gco_data* block, const Target& T, gco_pcurve* pcurve, double tol, Curve c, int32_t level,
                        const ParamMap* prior) {
    return run_level(block, T, pcurve, tol, c, level, false, nullptr, prior);
}

int massage_surfaces_level(gco_data* block, const Target& T, gco_pcurve* pcurve, double tol, Curve c,
                           int32_t level) {
    return run_level(block, T, pcurve, tol, c, level, false, nullptr);
}

}  // namespace

int32_t massage_knot_count(double R, double tol, int32_t onto_surfaces) {
    if (onto_surfaces == 0)
        return R > 5000 * tol ? 10 : R > 500 * tol ? 5 : R > 25 * tol ? 3 : R > 5 * tol ? 2 : 1;
    return R > 1000 * tol ? 10 : R > 100 * tol ? 5 : R > 10 * tol ? 3 : R > 4 * tol ? 2 : 1;
}

void mark_span_knots(const double* k, int32_t K, double X, int32_t count, int32_t* nadd) {
    if (k == nullptr || nadd == nullptr || K < 2) return;
    // The first k[j] > X, j = 1..K-1 (K - 1 when there is none).
    int32_t j = static_cast<int32_t>(std::upper_bound(k + 1, k + K - 1, X) - k);
    if (j > K - 1) j = K - 1;
    if (count <= nadd[j]) return;
    nadd[j] = count;
    if (j > 2 && nadd[j - 1] == 0) nadd[j - 1] = 1;
    if (j < K - 2 && nadd[j + 1] == 0) nadd[j + 1] = 1;
}

std::vector<double> massage_new_knots(const double* k, int32_t K, const int32_t* nadd, int32_t onto_surfaces) {
    std::vector<double> added;
    if (k == nullptr || nadd == nullptr || K < 2) return added;
    const double floor = kSpacingFloor * (k[K - 1] - k[0]);
    for (int32_t j = 1; j < K; ++j) {
        int32_t a = nadd[j];
        if (a <= 0) continue;
        const double w = k[j] - k[j - 1];
        if (onto_surfaces != 0 && w / (a + 1) < floor) a = w > floor ? static_cast<int32_t>(w / floor) : 0;
        for (int32_t b = 1; b <= a; ++b) added.push_back(k[j - 1] + b * w / (a + 1));
    }
    return added;
}

int project_point_to_surface_pair(gco_data* block, int32_t surface_a, int32_t surface_b, double tolerance,
                                  double point[3], double normal_a[3], double normal_b[3], double uv_a[2],
                                  double uv_b[2], int32_t use_start) {
    if (block == nullptr || point == nullptr || normal_a == nullptr || normal_b == nullptr || uv_a == nullptr ||
        uv_b == nullptr)
        return -1;
    double ra[9], rb[9], ua[2] = {uv_a[0], uv_a[1]}, ub[2] = {uv_b[0], uv_b[1]};
    const int32_t start = use_start == 1 ? 1 : 0;
    if (project_point_to_gco_surface(point, block, surface_a, 0.01 * tolerance, start, 1, ra, ua) != 0 ||
        project_point_to_gco_surface(point, block, surface_b, 0.01 * tolerance, start, 1, rb, ub) != 0)
        return -1;
    std::memcpy(uv_a, ua, sizeof ua);
    std::memcpy(uv_b, ub, sizeof ub);
    for (int i = 0; i < 3; ++i) point[i] = 0.5 * (ra[i] + rb[i]);
    if (unit_cross_product(ra + 3, ra + 6, normal_a, tolerance) != 0 &&
        eval_surface_normal_uv(block, surface_a, uv_a, normal_a) != 0)
        return -1;
    if (unit_cross_product(rb + 3, rb + 6, normal_b, tolerance) != 0 &&
        eval_surface_normal_uv(block, surface_b, uv_b, normal_b) != 0)
        return -1;
    return 0;
}

int massage_bspline_to_curve(gco_data* block, int32_t curve_id, int32_t surface_1, int32_t surface_2,
                             gco_pcurve* pcurve, double tolerance, int32_t n, int32_t d, double* knots,
                             double* points, double* weights, int32_t level, int32_t mode) {
    return massage_bspline_to_curve(block, curve_id, surface_1, surface_2, pcurve, tolerance, n, d, knots, points,
                                    weights, level, mode, nullptr);
}

int massage_bspline_to_curve(gco_data* block, int32_t curve_id, int32_t surface_1, int32_t surface_2,
                             gco_pcurve* pcurve, double tolerance, int32_t n, int32_t d, double* knots,
                             double* points, double* weights, int32_t level, int32_t mode, int64_t* work_left) {
    const Curve c{n, d, knots, points};
    if (block == nullptr || pcurve == nullptr || !curve_form_ok(c, weights, tolerance)) return -1;
    int64_t own = kMassageWorkBound;
    int64_t* budget = work_left != nullptr ? work_left : &own;
    const Target T{TargetKind::curve, curve_id, -1, -1, 0, budget};
    const Target S{TargetKind::surfaces, -1, surface_1, surface_2 < 1 ? -1 : surface_2,
                   mode == kMassageOntoMean ? kMassageOntoMean : kMassageOntoIntersection, budget};
    return run_level(block, T, pcurve, tolerance, c, level, true, surface_1 >= 1 ? &S : nullptr);
}

int massage_bspline_to_curve_level(gco_data* block, int32_t curve_id, gco_pcurve* pcurve, double tolerance,
                                   int32_t n, int32_t d, double* knots, double* points, double* weights,
                                   int32_t level) {
    const Curve c{n, d, knots, points};
    if (block == nullptr || pcurve == nullptr || !curve_form_ok(c, weights, tolerance)) return -1;
    int64_t budget = kMassageWorkBound;
    const Target T{TargetKind::curve, curve_id, -1, -1, 0, &budget};
    return run_level(block, T, pcurve, tolerance, c, level, false, nullptr);
}

int massage_bspline_to_surfaces(gco_data* block, int32_t surface_1, int32_t surface_2, gco_pcurve* pcurve,
                                double tolerance, int32_t n, int32_t d, double* knots, double* points,
                                double* weights, int32_t level, int32_t mode) {
    return massage_bspline_to_surfaces(block, surface_1, surface_2, pcurve, tolerance, n, d, knots, points, weights,
                                       level, mode, nullptr);
}

int massage_bspline_to_surfaces(gco_data* block, int32_t surface_1, int32_t surface_2, gco_pcurve* pcurve,
                                double tolerance, int32_t n, int32_t d, double* knots, double* points,
                                double* weights, int32_t level, int32_t mode, int64_t* work_left) {
    const Curve c{n, d, knots, points};
    if (block == nullptr || pcurve == nullptr || !curve_form_ok(c, weights, tolerance)) return -1;
    int64_t own = kMassageWorkBound;
    const Target S{TargetKind::surfaces, -1, surface_1, surface_2 < 0 ? -1 : surface_2,
                   mode == kMassageOntoMean ? kMassageOntoMean : kMassageOntoIntersection,
                   work_left != nullptr ? work_left : &own};
    return run_level(block, S, pcurve, tolerance, c, level, false, nullptr);
}
