// Moving points and curves onto the intersection of two surfaces (see
// intersection_massage.h).
//
// Sections: the point mover with its midpoint fallback; the curve massaging
// (control-point parameters, pinning, passes, checks between control points,
// knot refinement and recursion, writing the pcurve).
#include "geometry/intersection_massage.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "geometry/surface_param_range.h"
#include "gco/gco_memory.h"
#include "gco/objects/pcurve.h"
#include "math/bspline_basis.h"
#include "geometry/edge_uv_seams.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_normal.h"
#include "math/vector_math.h"
#include "geometry/solid_fix_debug.h"

namespace {

// ---- Point mover --------------------------------------------------------------------

constexpr int kTriesPerPass = 5;
constexpr double kRetreatShrink = 0.2;
// Counts steps and retreats alike, so a search that keeps backing up uses up the limit as well.
constexpr int kStepLimit = 55;
// Stands for "no gap measured yet"; it is above kBestKeptBelow, so a search that never came near
// restores no best point.
constexpr double kFarDistance = 100000.0;
constexpr double kBestKeptBelow = 10000.0;

double distance3(const double a[3], const double b[3]) {
    double d = 0;
    point_distance(a, b, &d);
    return d;
}

// Unit normal at a foot: from the record's derivatives, else from the
// surface's own normal at uv. 0 or -1.
int foot_normal(gco_data* slots, int32_t surf, const double record[9], const double uv[2], double tol,
                double normal[3]) {
    // The cross product degenerates where a derivative vanishes, as at a pole; the surface's own
    // normal at uv then takes over.
    if (unit_cross_product(record + 3, record + 6, normal, tol) == 0) return 0;
    return eval_surface_normal_uv(slots, surf, uv, normal);
}

// ---- Curve massaging ------------------------------------------------------------------

constexpr int kSamplesPerSpan = 9;
// Only control points whose largest basis value lies strictly between these two limits drive
// corrections. Pinned ones are set to exactly 1.0 and so drop out.
constexpr double kBetaLow = 1e-4;
constexpr double kBetaHigh = 0.9999;
// Most control points a massaged curve may reach (a pcurve counts its points
// in 16 bits).
constexpr int32_t kMaxPoints = 4096;
// Work units of one target point: a foot on one surface, a search for the
// intersection of two (up to 55 Newton steps of two projections each).
constexpr int64_t kFootUnits = 1;
constexpr int64_t kIntersectionUnits = 10;
constexpr int kPassLimit = 100;
// Above this many control points the first pass starts each projection from the neighbour's
// parameters instead of without a start.
constexpr int kChainedStartAbove = 20;
// Neighbouring errors count as pulling the same way when their directions are less than about 84
// degrees apart.
constexpr double kShareCosine = 0.1;

// The curve of one level: arrays owned by the caller or by this level.
struct Curve {
    int32_t npts;
    int32_t p;
    // No surplus knot at either end: a cubic with 4 points has 4 + 3 - 1 = 6 knots, such as 0 0 0
    // 1 1 1. End knots therefore have multiplicity p, not p + 1.
    double* knots;      // npts + p - 1
    double* points;     // 3 per control point
    // Read only when rational is 1.
    double* weights;    // npts
    int32_t rational;
    int32_t nknots() const { return npts + p - 1; }
};

// Point of the curve from a basis row (p + 1 values from control point first).
void row_point(const Curve& c, const double* row, int32_t first, double out[3]) {
    double sum[3] = {0, 0, 0}, wsum = 0;
    for (int32_t i = 0; i <= c.p; ++i) {
        const int32_t j = first + i;
        // A row may reach past the control points at the ends of the knot vector; those entries
        // are skipped rather than read.
        if (j < 0 || j >= c.npts) continue;
        // Points are stored without their weight multiplied in, so the weight enters here and is
        // divided out again by wsum below.
        const double w = c.rational == 1 ? c.weights[j] : 1.0;
        for (int k = 0; k < 3; ++k) sum[k] += row[i] * w * c.points[3 * j + k];
        wsum += row[i] * w;
    }
    // A zero weight sum leaves the point unscaled instead of dividing by zero.
    const double scale = c.rational == 1 && wsum != 0.0 ? 1.0 / wsum : 1.0;
    for (int k = 0; k < 3; ++k) out[k] = sum[k] * scale;
}

// The target of point Q: its foot on surface a, or Q moved onto the
// intersection (midpoint fallback). uv pairs in/out. 0 or -1 (message given).
int target_point(gco_data* slots, int32_t a, int32_t b, double tol, const double Q[3], int32_t use_start,
                 double uv_a[2], double uv_b[2], double X[3], int64_t* work_left) {
    const int64_t units = b < 0 ? kFootUnits : kIntersectionUnits;
    // The budget is shared by all recursion levels of one massage and bounds its total time.
    // Zeroing it makes the refusal final: with 5 units left an intersection search (10) is
    // refused, and a later single foot (1) is refused too.
    if (*work_left < units) {
        *work_left = 0;
        if (fix_solid_debug == 1) log_debug("Massage of curve onto surfaces - work bound reached\n");
        return -1;
    }
    *work_left -= units;
    // A negative b means there is only one surface, and the target is the plain foot on a; uv_b is
    // left alone.
    if (b < 0) {
        double record[9];
        if (project_point_to_gco_surface(Q, slots, a, 0.01 * tol, use_start, 1, record, uv_a) == 0) {
            std::memcpy(X, record, 3 * sizeof(double));
            return 0;
        }
        if (fix_solid_debug == 1) log_debug("Massage point pt to surf Error\n");
        return -1;
    }
    double na[3], nb[3];
    std::memcpy(X, Q, 3 * sizeof(double));
    // The mover works to a hundredth of tol. When it gives up, the parameters it leaves in uv_a
    // and uv_b may still describe two points within tol of each other, which the midpoint then
    // accepts; this is why the two calls must come in this order.
    if (edge_point_to_intersection(slots, a, b, 0.01 * tol, X, na, nb, uv_a, uv_b, use_start) == 0) return 0;
    if (intersection_midpoint(slots, a, b, uv_a, uv_b, tol, X) == 0) return 0;
    if (fix_solid_debug == 1) log_debug("Massage point pt to intersection Error\n");
    return -1;
}

// Writes the curve into the pcurve (see massage_point_to_intersection).
int write_pcurve(gco_pcurve* pc, const Curve& c) {
    if (pc == nullptr) return -1;
    // A curve that gained points (new knots) or lost them (cut by the caller)
    // replaces the arrays; one of the same count only moves its points.
    if (pc->npoints != c.npts || pc->points == nullptr) {
        auto* points = static_cast<double*>(gco_malloc(sizeof(double) * 4 * static_cast<size_t>(c.npts)));
        auto* knots = static_cast<double*>(gco_malloc(sizeof(double) * static_cast<size_t>(c.nknots())));
        // Both arrays must exist before the old ones are freed, so that a failed allocation leaves
        // the pcurve as it was.
        if (points == nullptr || knots == nullptr) {
            std::free(points);
            std::free(knots);
            return -1;
        }
        for (int32_t j = 0; j < c.npts; ++j) {
            // A pcurve stores its points relative to its origin with four values each, whereas the
            // curve here has absolute points with three.
            for (int k = 0; k < 3; ++k) points[4 * j + k] = c.points[3 * j + k] - pc->origin[k];
            points[4 * j + 3] = c.rational == 1 ? c.weights[j] : 1.0;
        }
        std::memcpy(knots, c.knots, sizeof(double) * static_cast<size_t>(c.nknots()));
        std::free(pc->points);
        std::free(pc->knots);
        pc->points = points;
        pc->knots = knots;
        // Cannot overflow 16 bits, because refinement and the entry point both hold the count to
        // kMaxPoints.
        pc->npoints = static_cast<int16_t>(c.npts);
        pc->degree = static_cast<int16_t>(c.p);
        // An untrimmed pcurve spans its whole knot range, so its extents follow the new end knots;
        // a trimmed one keeps the extents it has.
        if (pc->trim_flag == 0) {
            pc->extents[0] = knots[0];
            pc->extents[1] = knots[c.nknots() - 1];
        }
    } else {
        // Knots and weights stay as stored here, since a level without new knots changes neither.
        for (int32_t j = 0; j < c.npts; ++j)
            for (int k = 0; k < 3; ++k) pc->points[4 * j + k] = c.points[3 * j + k] - pc->origin[k];
    }
    // The samples belong to the former shape and must go in both cases, even when only points
    // moved.
    free_pcurve_data(&pc->samples);
    return 0;
}

// One level of the massaging; see massage_point_to_intersection.
int massage_level(gco_data* slots, int32_t a, int32_t b, gco_pcurve* pcurve, double tol, Curve c, int32_t level,
                  int64_t* work_left) {
    level += 1;
    const int32_t p = c.p, n = c.npts, nk = c.nknots();
    // A curve of degree p needs at least p + 1 control points; the basis rows below rely on it.
    if (p < 1 || n < p + 1 || nk < 2) return -1;
    int32_t K = 0;
    double* kv = nullptr;
    int32_t* mult = nullptr;
    // Splits the knots into distinct values k and multiplicities m: 0 0 0 0.5 1 1 1 becomes k = 0,
    // 0.5, 1 and m = 3, 1, 3. Spans are numbered by their upper knot, so span s runs from k[s-1]
    // to k[s].
    if (merge_knots(c.knots, nk, &K, &kv, &mult) != 0) return -1;
    const std::vector<double> k(kv, kv + K);
    const std::vector<int32_t> m(mult, mult + K);
    std::free(kv);
    std::free(mult);
    if (K < 2) return -1;
    const double ktol = 1e-7 * (k[K - 1] - k[0]);

    // Parameters of the control points: where each basis function is largest.
    std::vector<double> tau(n, k[0]), beta(n, 0.0);
    std::vector<double> basis(static_cast<size_t>(p + 1));
    for (int32_t s = 1; s < K; ++s) {
        for (int q = 1; q <= kSamplesPerSpan; ++q) {
            // Samples lie at the inner tenths of a span, never on a knot. A function that peaks at
            // a knot, like the first and last, is found slightly too low here and gets its exact
            // parameter from the pinning below.
            const double t = k[s - 1] + q * (k[s] - k[s - 1]) / 10.0;
            int32_t first = 0;
            if (bspline_basis_values(nk, p, c.knots, t, 0, basis.data(), &first) != 0) return -1;
            for (int32_t i = 0; i <= p; ++i) {
                const int32_t j = first + i;
                if (j >= 0 && j < n && basis[i] > beta[j]) {
                    beta[j] = basis[i];
                    tau[j] = t;
                }
            }
        }
    }

    // Pinning: the control points that lie on the curve go onto their targets.
    std::vector<double> uva(2 * n, 0.0), uvb(2 * n, 0.0);
    int32_t index = 0;
    for (int32_t s = 0; s < K; ++s) {
        // With p equal knots the curve passes through a control point, and the running sum of
        // multiplicities is its index. For a cubic with knots 0 0 0 0.5 0.5 0.5 1 1 1 the points
        // 0, 3 and 6 are pinned. Such a point can be set straight to its target, as no other
        // control point affects the curve there.
        if (m[s] == p && index < n) {
            beta[index] = 1.0;
            tau[index] = k[s];
            double X[3];
            if (target_point(slots, a, b, tol, &c.points[3 * index], 0, &uva[2 * index], &uvb[2 * index], X,
                             work_left) != 0)
                return -1;
            std::memcpy(&c.points[3 * index], X, sizeof X);
        }
        index += m[s];
    }

    int32_t uca = 0, vca = 0, ucb = 0, vcb = 0;
    double ra[4] = {0, 0, 1, 1}, rb[4] = {0, 0, 1, 1};
    const bool closed_a = check_surface_closed(slots, a, &uca, &vca, ra) == 0 && (uca == 1 || vca == 1);
    const bool closed_b = b >= 0 && check_surface_closed(slots, b, &ucb, &vcb, rb) == 0 && (ucb == 1 || vcb == 1);

    // The parameters tau and the knots stay fixed within a level, so the basis rows are computed
    // once and each pass only sums them with the moved points.
    std::vector<double> rows(static_cast<size_t>(n) * (p + 1));
    std::vector<int32_t> firsts(n, 0);
    for (int32_t j = 0; j < n; ++j)
        if (bspline_basis_values(nk, p, c.knots, tau[j], 0, &rows[static_cast<size_t>(j) * (p + 1)], &firsts[j]) != 0)
            return -1;

    // Passes.
    std::vector<double> E(n, 0.0), d(3 * n, 0.0);
    bool moving = true;
    for (int pass = 0; pass < kPassLimit && moving; ++pass) {
        moving = false;
        // All errors are measured on the same state of the curve before any control point moves;
        // the corrections below compare neighbouring errors and need them to belong together.
        for (int32_t j = 0; j < n; ++j) {
            double Q[3], X[3];
            row_point(c, &rows[static_cast<size_t>(j) * (p + 1)], firsts[j], Q);
            int32_t use_start = pass > 0 ? 1 : 0;
            // On a long curve the feet of neighbours lie close together, so point j takes over the
            // parameters just found for j - 1. Later passes start from the point's own previous
            // foot.
            if (pass == 0 && n > kChainedStartAbove && j >= 1) {
                uva[2 * j] = uva[2 * j - 2];
                uva[2 * j + 1] = uva[2 * j - 1];
                uvb[2 * j] = uvb[2 * j - 2];
                uvb[2 * j + 1] = uvb[2 * j - 1];
                use_start = 1;
            }
            if (target_point(slots, a, b, tol, Q, use_start, &uva[2 * j], &uvb[2 * j], X, work_left) != 0) return -1;
            // Points from the target to the curve, which is why the correction is subtracted
            // later.
            for (int i = 0; i < 3; ++i) d[3 * j + i] = Q[i] - X[i];
            E[j] = std::sqrt(dot3(&d[3 * j], &d[3 * j]));
            // Tiny errors keep their raw difference, so nothing is divided by a length near zero.
            if (E[j] > 0.001 * tol)
                for (int i = 0; i < 3; ++i) d[3 * j + i] /= E[j];
        }
        for (int32_t j = 0; j < n; ++j) {
            if (!(beta[j] > kBetaLow && beta[j] < kBetaHigh && E[j] > 1e-4 * tol)) continue;
            const double* row = &rows[static_cast<size_t>(j) * (p + 1)];
            const int32_t first = firsts[j];
            int32_t J = -1;
            // Picks the control point with the most influence at tau[j]. The two end points are
            // left out, so the ends of the curve do not drift during the passes.
            for (int32_t i = 0; i <= p; ++i) {
                const int32_t cp = first + i;
                if (cp <= 0 || cp >= n - 1) continue;   // the curve's end points stay
                if (J < 0 || row[i] > row[J]) J = i;
            }
            if (J < 0) continue;
            double I = row[J];
            // A neighbour with an error in a similar direction will have its own control point
            // moved too, and that also shifts the curve here. Its share is added to the influence
            // so that the two moves together do not overshoot.
            if (J > 0 && j > 0 && dot3(&d[3 * (j - 1)], &d[3 * j]) > kShareCosine) I += E[j - 1] / E[j] * row[J - 1];
            if (J < p && j + 1 < n && dot3(&d[3 * (j + 1)], &d[3 * j]) > kShareCosine)
                I += E[j + 1] / E[j] * row[J + 1];
            if (!(I > 0.0)) continue;
            // The control point must move further than the error, as it carries only part of the
            // curve. An error of 0.02 with an influence of 0.5 needs a move of 0.04.
            const double D = E[j] / I;
            const int32_t cp = first + J;
            for (int i = 0; i < 3; ++i) c.points[3 * cp + i] -= D * d[3 * j + i];
            // Passes continue while some control point still moves by more than a tenth of tol, up
            // to kPassLimit.
            if (D > 0.1 * tol) moving = true;
        }
    }

    // The checks below average the parameters of neighbours. On a closed surface with range 0 to
    // 1, neighbours at 0.01 and 0.99 would average to 0.5, the opposite side, so points near the
    // domain edge are dealt with first.
    if (closed_a) classify_points_near_domain_edge(uva.data(), n, uca, vca, ra);
    if (closed_b) classify_points_near_domain_edge(uvb.data(), n, ucb, vcb, rb);

    // Checks between control points; knots wanted per span.
    int result = 0;
    std::vector<int32_t> wanted(K, 0);
    for (int32_t j = 1; j < n; ++j) {
        // The passes only look at the parameters tau, so the curve may still stray between them;
        // halfway is where it is tested.
        const double t = 0.5 * (tau[j - 1] + tau[j]);
        int32_t first = 0;
        if (bspline_basis_values(nk, p, c.knots, t, 0, basis.data(), &first) != 0) return -1;
        double Q[3], X[3];
        row_point(c, basis.data(), first, Q);
        double ua[2] = {0.5 * (uva[2 * j - 2] + uva[2 * j]), 0.5 * (uva[2 * j - 1] + uva[2 * j + 1])};
        double ub[2] = {0.5 * (uvb[2 * j - 2] + uvb[2 * j]), 0.5 * (uvb[2 * j - 1] + uvb[2 * j + 1])};
        if (target_point(slots, a, b, tol, Q, 1, ua, ub, X, work_left) != 0) return -1;
        const double G = distance3(Q, X);
        if (!(G > tol)) continue;
        result = -1;
        // The further the miss, the more knots the span gets: 50 times tol asks for 3, 3 times tol
        // for 1.
        const int32_t want = G > 1000 * tol ? 10 : G > 100 * tol ? 5 : G > 10 * tol ? 3 : G > 4 * tol ? 2 : 1;
        // Finds the span with t below its upper knot; the last span takes whatever remains.
        int32_t s = 1;
        while (s < K - 1 && !(t < k[s])) ++s;
        if (wanted[s] < want) wanted[s] = want;
        // Adjacent spans get one knot too, so that knot density does not jump. The first and last
        // spans are excepted and receive knots only for misses of their own.
        if (s > 2 && wanted[s - 1] == 0) wanted[s - 1] = 1;
        if (s < K - 2 && wanted[s + 1] == 0) wanted[s + 1] = 1;
    }

    // New knots, evenly inside their spans, never closer than 10 ktol.
    std::vector<double> added;
    for (int32_t s = 1; s < K; ++s) {
        int32_t count = wanted[s];
        if (count <= 0) continue;
        const double W = k[s] - k[s - 1];
        double g = W / (count + 1);
        if (g < 10 * ktol) {
            if (W > 10 * ktol) {
                count = static_cast<int32_t>(W / (10 * ktol));
                g = W / (count + 1);
            } else {
                count = 0;
            }
        }
        for (int32_t i = 1; i <= count; ++i) added.push_back(k[s - 1] + i * g);
    }

    const int32_t extra = static_cast<int32_t>(added.size());
    if (extra > 0) {
        // Bounds the recursion. Levels 1 to 5 may add any number of knots within kMaxPoints;
        // levels 6 to 9 only go on when fewer than half as many knots are added as there are
        // distinct ones, that is, when the curve is nearly done.
        if (!(level < 6 || (extra < K / 2 && level < 10))) return -1;
        if (extra > kMaxPoints - n) return -1;
        const int32_t capacity = n + extra;
        std::vector<double> points(3 * static_cast<size_t>(capacity)), weights(capacity, 1.0),
            knots(static_cast<size_t>(capacity + p - 1));
        std::memcpy(points.data(), c.points, sizeof(double) * 3 * static_cast<size_t>(n));
        if (c.rational == 1) std::memcpy(weights.data(), c.weights, sizeof(double) * static_cast<size_t>(n));
        std::memcpy(knots.data(), c.knots, sizeof(double) * static_cast<size_t>(nk));
        int32_t count = n;
        int failures = 0;
        for (double t : added)
            failures += knot_insert(points.data(), &count, p, knots.data(), c.rational == 1 ? 1 : 0, weights.data(),
                                    3, t, 1, capacity);
        if (failures != 0) return failures;
        // The finer curve points into this level's vectors, which outlive the nested call. The
        // deepest level alone writes the pcurve, so the caller's arrays keep the coarser points of
        // the first level.
        Curve finer{count, p, knots.data(), points.data(), weights.data(), c.rational};
        return massage_level(slots, a, b, pcurve, tol, finer, level, work_left);
    }
    // Reached with result -1 when a check missed tol but no span could take another knot: the
    // pcurve still gets the curve, and the caller learns that it is not within tol.
    if (write_pcurve(pcurve, c) != 0) return -1;
    return result;
}

}  // namespace

// Alternates feet and steps: the point is projected onto a, that foot onto b, and the point then
// moves within a's tangent plane towards b's tangent plane. On success point is the foot on a, or
// the middle of both feet where the surfaces are tangent, and uv_a and uv_b belong to the last
// feet. Failure of a projection or normal returns -1 at once, with point wherever the search had
// taken it.
int edge_point_to_intersection(gco_data* slots, int32_t a, int32_t b, double tol, double point[3],
                               double normal_a[3], double normal_b[3], double uv_a[2], double uv_b[2],
                               int32_t start_guess) {
    const double ptol = 0.01 * tol;
    double w = 1.0, dprev = kFarDistance, dbest = kFarDistance;
    double best_point[3] = {0, 0, 0}, best_uva[2] = {0, 0}, best_uvb[2] = {0, 0};
    // The previous pass's base point, direction and damped step, for retreats.
    double base[3] = {0, 0, 0}, dir[3] = {0, 0, 0}, step = 0.0;
    bool has_step = false;
    int N = 0, R = 0, Q = 0;
    int32_t use_start = start_guess;
    for (;;) {
        double ra[9], rb[9], na[3], nb[3], mvec[3], e[3], dist = 0, mlen = 0;
        bool kept_first = false;
        for (int attempt = 0; attempt < kTriesPerPass; ++attempt) {
            if (project_point_to_gco_surface(point, slots, a, ptol, use_start, 1, ra, uv_a) != 0) return -1;
            // Projects the foot on a, not the point itself, so the gap measured is between the two
            // surfaces.
            if (project_point_to_gco_surface(ra, slots, b, ptol, use_start, 1, rb, uv_b) != 0) return -1;
            if (foot_normal(slots, a, ra, uv_a, tol, na) != 0 || foot_normal(slots, b, rb, uv_b, tol, nb) != 0)
                return -1;
            std::memcpy(normal_a, na, sizeof na);
            std::memcpy(normal_b, nb, sizeof nb);
            cross_product(na, nb, mvec);
            // mvec runs along the intersection, and e is the direction in a's tangent plane at
            // right angles to it, the shortest way to b. It cannot be formed when the normals are
            // parallel.
            if (unit_cross_product(mvec, na, e, tol) != 0) {
                // Parallel normals: tangent surfaces meet where their feet do.
                if (distance3(ra, rb) < tol) {
                    for (int i = 0; i < 3; ++i) point[i] = 0.5 * (ra[i] + rb[i]);
                    return 0;
                }
                return -1;
            }
            const double gap[3] = {rb[0] - ra[0], rb[1] - ra[1], rb[2] - ra[2]};
            dist = dot3(gap, nb);
            mlen = std::sqrt(dot3(mvec, mvec));
            // A growing gap sends the point back towards the previous base
            // (there is none before the first step).
            if (std::fabs(dist) > dprev && attempt < kTriesPerPass - 1 && has_step) {
                step *= kRetreatShrink;
                ++N;
                for (int i = 0; i < 3; ++i) point[i] = base[i] + dir[i] * step;
                continue;
            }
            kept_first = attempt == 0;
            break;
        }
        // R counts passes in a row that needed a retreat, Q passes in a row that did not; each
        // resets the other.
        if (kept_first) {
            ++Q;
            R = 0;
        } else {
            ++R;
            Q = 0;
        }
        // Three troubled passes in a row cut the damping w to a fifth, and six smooth ones double
        // it again while it is below 0.5: 1 becomes 0.2, then 0.4, then 0.8, where it stays.
        if (R > 2) {
            w *= 0.2;
            R = 0;
        } else if (Q > 5 && w < 0.5) {
            w *= 2.0;
            Q = 0;
        }
        // mlen is the sine of the angle between the normals. A gap of 0.01 at 30 degrees (sine
        // 0.5) needs a step of 0.02 along e.
        double L = dist / mlen;
        // Nearly tangent surfaces make mlen small and the step huge, so early steps are cut down;
        // steps near the limit are cut as well to calm a search that swings to and fro.
        if ((mlen < 0.001 && N < 20) || N > 50)
            L *= 0.01;
        else if ((mlen < 0.01 && N < 20) || N > 45)
            L *= 0.1;
        dprev = std::fabs(dist);
        // Convergence is accepted only after at least one step, so even a starting point already
        // on both surfaces is moved and projected once more.
        if (N > 0 && (std::fabs(dist) < ptol || std::fabs(L) < tol)) {
            std::memcpy(point, ra, 3 * sizeof(double));
            return 0;
        }
        for (int i = 0; i < 3; ++i) point[i] = ra[i] + w * L * e[i];
        std::memcpy(base, ra, sizeof base);
        std::memcpy(dir, e, sizeof dir);
        step = L;
        has_step = true;
        // Remembers the pass with the smallest gap, as the last pass before the limit need not be
        // the best.
        if (std::fabs(dist) < dbest) {
            dbest = std::fabs(dist);
            std::memcpy(best_point, point, sizeof best_point);
            std::memcpy(best_uva, uv_a, sizeof best_uva);
            std::memcpy(best_uvb, uv_b, sizeof best_uvb);
        }
        ++N;
        use_start = 1;
        if (N >= kStepLimit) {
            if (dbest < kBestKeptBelow) {
                std::memcpy(point, best_point, sizeof best_point);
                std::memcpy(uv_a, best_uva, sizeof best_uva);
                std::memcpy(uv_b, best_uvb, sizeof best_uvb);
            }
            return -1;
        }
    }
}

// Uses the parameters as they stand and projects nothing, so it is only as good as the feet passed
// in. point is written on success only.
int intersection_midpoint(gco_data* slots, int32_t a, int32_t b, const double uv_a[2], const double uv_b[2],
                          double tol, double point[3]) {
    double pa[3], pb[3];
    if (eval_gco_surface(slots, a, 1, uv_a, pa) != 0 || eval_gco_surface(slots, b, 1, uv_b, pb) != 0) return -1;
    // Written as a negated comparison so that a distance that is not a number is refused too.
    if (!(distance3(pa, pb) <= tol)) return -1;
    for (int i = 0; i < 3; ++i) point[i] = 0.5 * (pa[i] + pb[i]);
    return 0;
}

int massage_point_to_intersection(gco_data* slots, int32_t a, int32_t b, gco_pcurve* pcurve, double tol,
                                  int32_t npts, int32_t p, double* knots, double* points, double* weights,
                                  int32_t rational, int32_t level) {
    // A separate budget for each call; callers that massage several curves under one bound use the
    // overload with work_left.
    int64_t work = kIntersectionMassageWorkBound;
    return massage_point_to_intersection(slots, a, b, pcurve, tol, npts, p, knots, points, weights, rational, level,
                                         &work);
}

int massage_point_to_intersection(gco_data* slots, int32_t a, int32_t b, gco_pcurve* pcurve, double tol,
                                  int32_t npts, int32_t p, double* knots, double* points, double* weights,
                                  int32_t rational, int32_t level, int64_t* work_left) {
    if (slots == nullptr || knots == nullptr || points == nullptr || (rational == 1 && weights == nullptr)) return -1;
    // The negated test also refuses a tolerance that is not a number.
    if (!(tol > 0.0) || work_left == nullptr || npts > kMaxPoints) return -1;
    Curve c{npts, p, knots, points, weights, rational};
    return massage_level(slots, a, b, pcurve, tol, c, level, work_left);
}
