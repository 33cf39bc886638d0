// Span fitting of edge (u,v) curves (see the header).
//
// Divisions: small tools (Bezier evaluation, chord test, straight line); input
// checks; the span fit shared by the (u,v) and 3D-checked fits; the
// last-resort fit with its report.
#include "geometry/edge_uv_span_fit.h"

#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/objects/pcurve.h"
#include "math/bspline_basis.h"
#include "math/geometry_tolerances.h"
#include "geometry/edge_uv_fit_tolerances.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/finite_values.h"

namespace {

// ---- Constants of the span fits ------------------------------------------------------------

constexpr double kLineTol = uvfit_tol::straight_line;
// An end tangent counts as a jump when its change exceeds both this ratio times the change one
// sample further in and the next constant's fraction of its own size.
constexpr double kJumpRatio = uvfit_tol::tangent_jump_ratio;
constexpr double kJumpFraction = uvfit_tol::tangent_jump_fraction;
constexpr double kMagnitudeLow = uvfit_tol::tangent_size_low;
constexpr double kMagnitudeHigh = uvfit_tol::tangent_size_high;
constexpr double kCornerCosine = uvfit_tol::corner_cosine;
constexpr double kLateLowestTol = uvfit_tol::late_lowest_tolerance;
// This factor multiplies a squared distance, so it acts on the tolerance itself through its square
// root.
constexpr double kFootDistanceFactor = uvfit_tol::foot_distance_factor;
constexpr double kTangentGuard = uvfit_tol::tangent_guard;
constexpr double kMisplacedOffset = uvfit_tol::misplaced_offset;
// This must not be below kMisplacedOffset, because it stands for "no usable offset" and has to
// fail the comparison with that limit.
constexpr double kUnusableOffset = uvfit_tol::unusable_offset;
constexpr int kCorrectionSteps = uvfit_tol::correction_steps;
constexpr double kForcedTol = uvfit_tol::forced_tolerance;
constexpr int32_t kMaxBezierDegree = uvfit_tol::max_bezier_degree;
constexpr double kWeightFloor = geom_tol::rational_min_weight;
constexpr double kProjectionFraction = uvfit_tol::projection_fraction;

// Both options must be 1. They are global state, which fit_uv_curve_forced sets for the duration
// of one fit and then restores.
bool forcing_on() { return run_options.make_face_force == 1 && run_options.make_face_force_pass == 1; }

double dot2(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1]; }

// Cosine of the angle between two 2D vectors; 1 when either has no length.
double cosine2(const double* a, const double* b) {
    const double la = std::sqrt(dot2(a, a)), lb = std::sqrt(dot2(b, b));
    // Returning 1 means a vector without length never counts as a corner in the comparison with
    // kCornerCosine.
    if (!(la > 0.0) || !(lb > 0.0)) return 1.0;
    return dot2(a, b) / (la * lb);
}

// The real surface and curve of the 3D-checked fit; null for the (u,v) fit.
struct SurfaceCheck {
    gco_data* slots;
    int32_t surface_id;
    int32_t curve_id;
    double tol;   // projection tolerance
};

// The span layout of n samples in spans of b: m, or -1 when they make no whole
// spans.
int32_t span_count(int32_t n, int32_t b) {
    // Neighbouring spans share their joint sample, so n = m * b + 1. With b = 4, 13 samples give
    // the 3 spans 0 to 4, 4 to 8 and 8 to 12, while 12 samples give -1. A span needs at least 2
    // steps because the tangent screening looks two samples inwards.
    if (b < 2 || n < b + 1 || (n - 1) % b != 0) return -1;
    return (n - 1) / b;
}

// Flags every span whose samples hold a value that is not finite or whose
// parameter length is not positive; true when there was none.
bool check_span_data(const double* uv, const double* tangents, const double* surface_data,
                     const double* curve_data, const double* params, int32_t b, int32_t m, int32_t* flags) {
    bool good = true;
    for (int32_t k = 0; k < m; ++k) {
        // The count b + 1 takes in both end samples, so a bad value at a joint flags the spans on
        // either side of it. The loop goes on after a bad span to complete the flags.
        const std::size_t a = static_cast<std::size_t>(k) * b, cnt = static_cast<std::size_t>(b) + 1;
        const bool ok = all_finite(uv + 2 * a, 2 * cnt) && all_finite(tangents + 2 * a, 2 * cnt) &&
                        all_finite(surface_data + 9 * a, 9 * cnt) && all_finite(curve_data + 6 * a, 6 * cnt) &&
                        all_finite(params + a, cnt) && params[a + b] > params[a];
        if (!ok) {
            flags[k] = -1;
            good = false;
        }
    }
    return good;
}

// Squared 3D error of the (u,v) offset d at sample j: |d_u dS/du + d_v dS/dv|^2.
double mapped_error2(const double d[2], const double* sample_surface) {
    // This is a first-order estimate that needs no surface evaluation. An offset of (0.01, 0) with
    // dS/du = (2, 0, 0) gives 0.02 squared, or 0.0004.
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double x = d[0] * sample_surface[3 + i] + d[1] * sample_surface[6 + i];
        sum += x * x;
    }
    return sum;
}

// The 3D check of a sample that missed: the surface point at the fitted
// (u,v), its foot on the curve, and that foot's foot on the surface; the
// smaller of err2 and the squared distance of the two surface points.
double surface_checked_error2(const SurfaceCheck& check, const double uv[2], double err2) {
    double on_surface[3];
    // A failed evaluation or projection returns the estimate unchanged, so this check can lower an
    // error but never raise it or abort the fit.
    if (eval_gco_surface(check.slots, check.surface_id, 1, uv, on_surface) != 0) return err2;
    double foot[3], param, distance;
    if (project_point_on_curve_entity(check.slots, check.curve_id, on_surface, check.tol, foot, &param,
                                      &distance) != 0)
        return err2;
    double record[9], back[2] = {uv[0], uv[1]};
    if (project_point_to_gco_surface(foot, check.slots, check.surface_id, check.tol, 1, 1, record, back) != 0)
        return err2;
    double d2 = 0.0;
    for (int i = 0; i < 3; ++i) d2 += (on_surface[i] - record[i]) * (on_surface[i] - record[i]);
    return d2 < err2 ? d2 : err2;
}

// The parameter offset of a sample from the fitted point: along the Bezier's
// derivative when the span's tangents were replaced, else along the sample's
// tangent. 0 when the direction has no length.
double parameter_offset(bool replaced, const double d[2], const double bezier[4], const double* Tj, double dt) {
    // The offset is measured in the units of params. The Bezier derivative is per unit of s, which
    // runs from 0 to 1 over the span, hence the factor dt; the sample tangents are already per
    // unit of params. For d = (0.1, 0), a Bezier derivative (2, 0) and dt = 4 the result is 0.05 *
    // 4 = 0.2.
    if (replaced) {
        const double b2 = dot2(bezier + 2, bezier + 2);
        return b2 > 0.0 ? dot2(d, bezier + 2) / b2 * dt : 0.0;
    }
    const double t2 = dot2(Tj, Tj);
    return t2 > 0.0 ? dot2(d, Tj) / t2 : 0.0;
}

// Tangent screening of one end of a span for component p: the end tangent T0
// with its neighbours T1 (one sample in) and T2 (two in). A jump at the end
// replaces the component by the extrapolation 2 T1 - T2 and returns true;
// *weak becomes true when, besides, the tangent's size differs too much from
// the one two samples in.
bool screen_end_tangent(const double* T0, const double* T1, const double* T2, int p, double* used, bool* weak) {
    const int q = 1 - p;
    const double d1 = std::fabs(T1[p] - T0[p]), d2 = std::fabs(T2[p] - T1[p]);
    // Both conditions must hold, so neither a small wobble next to a flat stretch nor a steady
    // strong bend counts as a jump.
    if (!(d1 > kJumpRatio * d2 && d1 > kJumpFraction * std::fabs(T0[p]))) {
        used[p] = T0[p];
        return false;
    }
    // The inner trend is continued to the end: with 1.0 two samples in and 1.1 one sample in, the
    // component becomes 1.2.
    used[p] = 2 * T1[p] - T2[p];
    // The sizes are sums of absolute components and use the sampled end tangent, not the
    // replacement. The flag is only ever raised here, so the caller can gather both components in
    // one variable.
    const double end = std::fabs(T0[p]) + std::fabs(T0[q]), inner = std::fabs(T2[p]) + std::fabs(T2[q]);
    *weak = *weak || kMagnitudeLow * inner > end || end > kMagnitudeHigh * inner;
    return true;
}

// The span fit (see the header); check is null for the (u,v) fit.
int fit_spans(const SurfaceCheck* check, const double* uv, const double* tangents, const double* surface_data,
              const double* curve_data, const double* params, int32_t n, int32_t b, double c, int32_t late_pass,
              int32_t pass, gco_pcurve** out, int32_t* flags) {
    if (uv == nullptr || tangents == nullptr || surface_data == nullptr || curve_data == nullptr ||
        params == nullptr || out == nullptr || flags == nullptr) {
        log_error("Error in edge curve span fit - sample data missing\n");
        return -1;
    }
    const int32_t m = span_count(n, b);
    if (m < 1) {
        log_error("Error in edge curve span fit - %d samples do not make whole spans of %d\n", n, b);
        return -1;
    }
    // The forced tolerance replaces the caller's before any span is tested. A projection tolerance
    // in check was set by the caller and does not follow this change.
    if (forcing_on()) c = kForcedTol;
    // A straight result skips the span work and returns before flags is touched, so its entries
    // stay as the caller left them.
    if (all_finite(uv, 2 * static_cast<std::size_t>(n)) && fit_uv_straight_line(uv, n, out) == 0) return 0;

    for (int32_t k = 0; k < m; ++k) flags[k] = 0;
    if (!check_span_data(uv, tangents, surface_data, curve_data, params, b, m, flags)) {
        log_error("Error in edge curve span fit - sample values not finite or span of no length\n");
        return -1;
    }

    std::vector<double> ctrl, knots;
    try {
        // The largest case has one first point, two per span, one at each of m - 1 corners and one
        // last point, or 3 m + 1, and 3 m + 3 knots. Reserving that here keeps memory failure
        // inside this try block, as the later appends do not need to grow the lists.
        ctrl.reserve(4 * (3 * static_cast<std::size_t>(m) + 2));
        knots.reserve(3 * static_cast<std::size_t>(m) + 4);
    } catch (const std::bad_alloc&) {
        log_error("Error in memory allocation\n");
        return -1;
    }
    const auto add_point = [&ctrl](double u, double v) { ctrl.insert(ctrl.end(), {u, v, 0.0, 1.0}); };
    add_point(uv[0], uv[1]);
    // The knot list holds npoints + degree - 1 values, so a cubic's end knot appears three times.
    // Two spans over 0, 1, 2 without a corner give 0, 0, 0, 1, 1, 2, 2, 2 and 6 control points.
    knots.insert(knots.end(), {params[0], params[0], params[0]});

    bool failed = false;
    // Carries the corner found at the end of one span over to the joint with the next.
    bool previous_end_corner = false;
    for (int32_t k = 0; k < m; ++k) {
        const int32_t a = k * b, e = a + b;
        // A cubic Bezier's end derivative is three times its first pole leg, so a tangent per unit
        // of params is scaled by dt / 3 to place the inner poles.
        const double ta = params[a], te = params[e], dt = te - ta, h = dt / 3.0;
        const double* Ta = tangents + 2 * a;
        const double* Te = tangents + 2 * e;

        // a. Tangent screening of both ends, component by component.
        double start_used[2], end_used[2];
        bool replaced = false, weak_start = false, weak_end = false;
        for (int p = 0; p < 2; ++p) {
            // Neighbours are taken inwards: forwards from the start, backwards from the end. The
            // operator |= evaluates both calls even when replaced is already true, which matters
            // because each call fills one component of start_used or end_used.
            replaced |= screen_end_tangent(Ta, Ta + 2, Ta + 4, p, start_used, &weak_start);
            replaced |= screen_end_tangent(Te, Te - 2, Te - 4, p, end_used, &weak_end);
        }
        // In the first passes a weak end condemns the span and the neighbour sharing that joint. A
        // following span flagged this way skips its sample test when its turn comes. In later
        // passes the replaced tangent is simply used.
        if (pass <= 1) {
            if (weak_start) {
                flags[k] = -1;
                if (k > 0) flags[k - 1] = -1;
            }
            if (weak_end) {
                flags[k] = -1;
                if (k + 1 < m) flags[k + 1] = -1;
            }
        }
        // b, c. Corners where a replaced tangent turns away from the sample's.
        bool start_corner = false, end_corner = false;
        if (replaced) {
            start_corner = cosine2(start_used, Ta) < kCornerCosine;
            end_corner = cosine2(end_used, Te) < kCornerCosine;
            // c is this function's own copy and is not reset, so the raised tolerance also applies
            // to the spans that follow.
            if (pass > 5 && c < kLateLowestTol) c = kLateLowestTol;
        }
        // A corner found from either side breaks the joint. The carried value must be read here
        // before the next line overwrites it.
        const bool start_joint_corner = previous_end_corner || start_corner;
        previous_end_corner = end_corner;

        // d. Bezier poles (u, v, w).
        const double poles[12] = {uv[2 * a],
                                  uv[2 * a + 1],
                                  1.0,
                                  uv[2 * a] + h * start_used[0],
                                  uv[2 * a + 1] + h * start_used[1],
                                  1.0,
                                  uv[2 * e] - h * end_used[0],
                                  uv[2 * e + 1] - h * end_used[1],
                                  1.0,
                                  uv[2 * e],
                                  uv[2 * e + 1],
                                  1.0};

        // e. Span tolerance.
        double tol2 = c * c;
        // Tolerances and errors are compared squared, which avoids a square root per sample.
        if (late_pass == 1) {
            // In a late pass the samples themselves may lie off the curve, so the span tolerance
            // grows with the largest squared gap between surface point and curve point, the span's
            // two end samples included.
            for (int32_t j = a; j <= e; ++j) {
                const double* S = surface_data + 9 * j;
                const double* C = curve_data + 6 * j;
                double d2 = 0.0;
                for (int i = 0; i < 3; ++i) d2 += (S[i] - C[i]) * (S[i] - C[i]);
                if (kFootDistanceFactor * d2 > tol2) tol2 = kFootDistanceFactor * d2;
            }
        }

        // f. Inner samples.
        for (int32_t j = a + 1; j < e && flags[k] == 0; ++j) {
            const double* Sj = surface_data + 9 * j;
            const double* Tj = tangents + 2 * j;
            const double s = (params[j] - ta) / dt;
            double bz[4];
            if (eval_2d_bezier(poles, 3, s, bz) != 0) return -1;
            double d[2] = {bz[0] - uv[2 * j], bz[1] - uv[2 * j + 1]};
            double err2 = mapped_error2(d, Sj);
            // The projections run just for samples that miss by the cheap estimate.
            if (err2 > tol2 && check != nullptr) err2 = surface_checked_error2(*check, bz, err2);
            if (!(err2 > tol2)) continue;

            const double t2 = dot2(Tj, Tj);
            double offset;
            // With the sampled tangents in use, a tangent that is short against the tolerance is
            // accepted only if the offset it gives stays below dt, since |d.T| < dt * |T|^2 means
            // |offset| < dt. Otherwise a nearly zero divisor could produce a meaningless shift.
            if (replaced)
                offset = parameter_offset(true, d, bz, Tj, dt);
            else if (t2 > 0.0 && (t2 >= kTangentGuard * tol2 || std::fabs(dot2(d, Tj)) < dt * t2))
                offset = dot2(d, Tj) / t2;
            else
                offset = kUnusableOffset;
            // The negated comparison also fails an offset that is not a number.
            if (!(std::fabs(offset) < kMisplacedOffset)) {
                flags[k] = -1;
                break;
            }
            // The sample may lie on the curve, only misplaced along it: move
            // its Bezier parameter twice by the offset and look again.
            double s2 = s - offset / dt;
            // d points from the sample to the fit, so a positive offset means the fit is ahead and
            // s must shrink: with dt = 2, s = 0.5 and offset 0.1 the first retry is at 0.45. Each
            // step measures the error before it moves s2, so the decision rests on the last
            // evaluated point. The retries use the estimate without the 3D projections.
            for (int step = 0; step < kCorrectionSteps; ++step) {
                if (eval_2d_bezier(poles, 3, s2, bz) != 0) return -1;
                d[0] = bz[0] - uv[2 * j];
                d[1] = bz[1] - uv[2 * j + 1];
                err2 = mapped_error2(d, Sj);
                s2 -= parameter_offset(replaced, d, bz, Tj, dt) / dt;
            }
            if (!(err2 <= tol2)) flags[k] = -1;
        }

        // g. Append the span unless something failed.
        if (flags[k] != 0) failed = true;
        // After the first failure no curve can result, but the remaining spans are still tested so
        // that the caller gets flags for the whole edge.
        if (failed) continue;
        // A corner joint needs its own control point and a third knot, which lets the direction
        // change there. Two spans over 0, 1, 2 then have knots 0, 0, 0, 1, 1, 1, 2, 2, 2 and 7
        // control points.
        if (k > 0 && start_joint_corner) {
            add_point(poles[0], poles[1]);
            knots.push_back(ta);
        }
        add_point(poles[3], poles[4]);
        add_point(poles[6], poles[7]);
        // At a smooth joint the double knot is enough. With the same tangent on both sides, the
        // joint lies on the line between the inner poles around it and follows from them, so it is
        // not stored.
        knots.insert(knots.end(), {te, te});
        if (k == m - 1) {
            add_point(poles[9], poles[10]);
            knots.push_back(te);
        }
    }
    for (int32_t k = 0; k < m; ++k)
        if (flags[k] != 0) failed = true;
    if (failed) return -1;
    // Finite samples can still overflow when tangents are scaled and added, so the finished
    // control points are tested as well.
    if (!all_finite(ctrl.data(), ctrl.size())) {
        log_error("Error in edge curve span fit - control points not finite\n");
        return -1;
    }

    const int32_t npoints = static_cast<int32_t>(ctrl.size() / 4);
    const double origin[3] = {0.0, 0.0, 0.0};
    gco_pcurve* curve = create_pcurve(702, 3, npoints, ctrl.data(), knots.data(), origin, 0,
                                      static_cast<const double*>(nullptr), 0, 0, 0, 0, 0);
    if (curve == nullptr) return -1;
    *out = curve;
    return 0;
}

}  // namespace

// ---- Small tools ---------------------------------------------------------------------------

int eval_2d_bezier(const double* poles, int32_t degree, double s, double result[4]) {
    // Too high a degree returns 1 and the other failures return -1. The span fit treats any value
    // but 0 as failure.
    if (degree > kMaxBezierDegree) {
        screen_print("eval_2d_bezier limitation - degree %d requested, limit 20 \n", degree);
        return 1;
    }
    if (poles == nullptr || result == nullptr || degree < 0) return -1;
    // The homogeneous point (u, v, w) fills entries 0 to 2 and its derivative entries 3 to 5.
    double hom[6];
    if (bezier_point_and_tangent(poles, degree, 3, s, hom) != 0) return -1;
    const double w = hom[2];
    // A weight near zero leaves the values undivided. The derivative is divided by w alone, which
    // is exact for constant weights such as the span fit's, where w is 1 in all four poles.
    const double scale = std::fabs(w) > kWeightFloor ? 1.0 / w : 1.0;
    result[0] = hom[0] * scale;
    result[1] = hom[1] * scale;
    result[2] = hom[3] * scale;
    result[3] = hom[4] * scale;
    return 0;
}

int points_within_chord_tolerance(const double* points, int32_t n, double tol, double origin[3],
                                  double direction[3], double* chord_params, int32_t* worst) {
    if (points == nullptr || n < 2 || origin == nullptr || direction == nullptr || chord_params == nullptr ||
        worst == nullptr)
        return -1;
    const double* last = points + 3 * static_cast<std::size_t>(n - 1);
    double D[3];
    for (int i = 0; i < 3; ++i) D[i] = last[i] - points[i];
    const double L = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
    // A chord shorter than tol, or one whose length is not a number, gives no direction to measure
    // against, so the answer is -1 rather than 0.
    if (!(L >= tol) || !(L > 0.0)) return -1;
    for (int i = 0; i < 3; ++i) {
        origin[i] = points[i];
        direction[i] = D[i] / L;
    }
    chord_params[0] = 0.0;
    chord_params[n - 1] = L;
    *worst = 0;
    double largest = 0.0;
    // Distances are taken to the unbounded line through the end points. A point that overshoots an
    // end or doubles back can still pass, and its chord parameter then lies outside 0 to L or out
    // of order. For (0, 0, 0), (1, 0.1, 0), (2, 0, 0) the middle point has t = 1 and squared
    // distance 0.01, which passes with tol = 0.2.
    for (int32_t k = 1; k < n - 1; ++k) {
        const double* P = points + 3 * static_cast<std::size_t>(k);
        double w[3];
        for (int i = 0; i < 3; ++i) w[i] = P[i] - origin[i];
        const double t = w[0] * direction[0] + w[1] * direction[1] + w[2] * direction[2];
        chord_params[k] = t;
        double d2 = 0.0;
        for (int i = 0; i < 3; ++i) d2 += (w[i] - t * direction[i]) * (w[i] - t * direction[i]);
        if (!(d2 <= largest)) {   // a distance that is not a number counts as the worst
            // Storing infinity instead of a value that is not a number makes the final comparison
            // give 0.
            largest = std::isnan(d2) ? HUGE_VAL : d2;
            *worst = k;
        }
    }
    return largest <= tol * tol ? 1 : 0;
}

int fit_uv_straight_line(const double* uv, int32_t n, gco_pcurve** out) {
    if (uv == nullptr || out == nullptr || n < 2) return -1;
    const double* first = uv;
    const double* last = uv + 2 * static_cast<std::size_t>(n - 1);
    const auto agrees = [](const double* p, const double* q) {
        return std::fabs(p[0] - q[0]) <= kLineTol && std::fabs(p[1] - q[1]) <= kLineTol;
    };
    bool line;
    // When the ends agree there is no chord to test against. Samples gathered around the first one
    // still count as a line, while a closed loop does not, because some sample leaves that
    // neighbourhood.
    if (agrees(first, last)) {
        line = true;
        for (int32_t j = 1; j < n - 1 && line; ++j) line = agrees(uv + 2 * j, first);
    } else if (n == 2) {
        line = true;
    } else {
        std::vector<double> points, chord;
        try {
            points.resize(3 * static_cast<std::size_t>(n));
            chord.resize(static_cast<std::size_t>(n));
        } catch (const std::bad_alloc&) {
            return -1;
        }
        // The samples are lifted into the plane z = 0 so that the 3D chord test can be used on
        // them.
        for (int32_t j = 0; j < n; ++j) {
            points[3 * j] = uv[2 * j];
            points[3 * j + 1] = uv[2 * j + 1];
            points[3 * j + 2] = 0.0;
        }
        double origin[3], direction[3];
        int32_t worst;
        line = points_within_chord_tolerance(points.data(), n, kLineTol, origin, direction, chord.data(), &worst) ==
               1;
    }
    // This also covers the two-sample case, which is accepted above without looking at any value.
    if (!line || !std::isfinite(first[0]) || !std::isfinite(first[1]) || !std::isfinite(last[0]) ||
        !std::isfinite(last[1]))
        return -1;
    gco_pcurve* curve = create_uv_line(first[0], first[1], last[0], last[1], nullptr);
    if (curve == nullptr) return -1;
    *out = curve;
    return 0;
}

// ---- The fits ------------------------------------------------------------------------------

int fit_uv_curve_segments(const double* uv, const double* tangents, const double* surface_data,
                          const double* curve_data, const double* params, int32_t n, int32_t b, double c,
                          int32_t late_pass, int32_t pass, gco_pcurve** out, int32_t* span_flags) {
    return fit_spans(nullptr, uv, tangents, surface_data, curve_data, params, n, b, c, late_pass, pass, out,
                     span_flags);
}

int fit_uv_curve_segments_3d(gco_data* slots, int32_t surface_id, int32_t curve_id, const double* uv,
                             const double* tangents, const double* surface_data, const double* curve_data,
                             const double* params, int32_t n, int32_t b, double c, int32_t late_pass,
                             int32_t pass, gco_pcurve** out, int32_t* span_flags) {
    if (slots == nullptr || surface_id < 0 || curve_id < 0) {
        log_error("Error in edge curve span fit - no surface or curve to check against\n");
        return -1;
    }
    // The projection tolerance scales with the requested c. The struct lives on this call's stack
    // and is needed no longer than the fit itself.
    const SurfaceCheck check{slots, surface_id, curve_id, kProjectionFraction * c};
    return fit_spans(&check, uv, tangents, surface_data, curve_data, params, n, b, c, late_pass, pass, out,
                     span_flags);
}

namespace {

// The report of the forced fit over the spans that failed before: 0, or -1
// when an evaluation or a curve projection fails.
int report_forced_spans(gco_data* slots, int32_t surface_id, int32_t curve_id, const gco_pcurve* curve,
                        const double* surface_data, const double* params, int32_t n, int32_t b, double c,
                        const int32_t* previous_flags) {
    const int32_t m = (n - 1) / b;
    std::vector<double> at, points, uvs, on_surface;
    try {
        at.resize(b);
        points.resize(3 * static_cast<std::size_t>(b));
        uvs.resize(2 * static_cast<std::size_t>(b));
        on_surface.resize(3 * static_cast<std::size_t>(b));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // A straight-line result runs from 0 to 1, not over the curve's parameters.
    const bool line = curve->degree == 1;
    // These map a parameter onto the line's 0 to 1: with a first parameter of 2 and a span of 4,
    // parameter 3 becomes 0.25.
    const double t0 = params[0], span = params[n - 1] - params[0];
    for (int32_t k = 0; k < m; ++k) {
        // The flags come from an earlier attempt, so the report shows how far the forced curve
        // strays where that attempt had failed.
        if (previous_flags[k] == 0) continue;
        // The joints are left out, as the curve is built to pass through them. With b = 4, span 1
        // covers samples 5, 6 and 7.
        const int32_t inner = b - 1;
        for (int32_t i = 0; i < inner; ++i) {
            const double t = params[k * b + 1 + i];
            at[i] = line ? (t - t0) / span : t;
        }
        if (eval_pcurve(curve, inner, at.data(), 0, points.data()) != 0) return -1;
        for (int32_t i = 0; i < inner; ++i) {
            // The curve evaluation yields three values per point, whereas the surface evaluation
            // expects packed (u, v) pairs.
            uvs[2 * i] = points[3 * i];
            uvs[2 * i + 1] = points[3 * i + 1];
        }
        if (eval_gco_surface(slots, surface_id, inner, uvs.data(), on_surface.data()) != 0) return -1;
        for (int32_t i = 0; i < inner; ++i) {
            // P is the surface point under the forced curve, and foot is the surface point stored
            // with the sample at the same parameter. The log gives P's distance to the edge curve
            // and to foot.
            const double* P = &on_surface[3 * i];
            const double* foot = surface_data + 9 * static_cast<std::size_t>(k * b + 1 + i);
            double curve_foot[3], param, g;
            if (project_point_on_curve_entity(slots, curve_id, P, kProjectionFraction * c, curve_foot, &param, &g) !=
                0)
                return -1;
            double h2 = 0.0;
            for (int j = 0; j < 3; ++j) h2 += (P[j] - foot[j]) * (P[j] - foot[j]);
            if (g > 0.0) {
                log_info("dist to curve %f to normpt %f\n", g, std::sqrt(h2));
                log_info("      at %f %f %f, %f %f %f\n", P[0], P[1], P[2], foot[0], foot[1], foot[2]);
            }
        }
    }
    return 0;
}

}  // namespace

int fit_uv_curve_forced(gco_data* slots, int32_t surface_id, int32_t curve_id, const double* uv,
                        const double* tangents, const double* surface_data, const double* curve_data,
                        const double* params, int32_t n, int32_t b, double c, int32_t late_pass, int32_t pass,
                        gco_pcurve** out, const int32_t* previous_flags) {
    if (out == nullptr) return -1;
    const int32_t m = span_count(n, b);
    std::vector<int32_t> flags;
    try {
        // The extra entry keeps the array pointer non-null even when the samples make no whole
        // spans, so the fit reports that problem and not missing data.
        flags.assign(static_cast<std::size_t>(m > 0 ? m : 0) + 1, 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // The previous option values are kept because the forced mode must not leak into later fits;
    // they are put back before the result is examined, so the failure return leaves them restored
    // too.
    const int32_t saved_force = run_options.make_face_force, saved_pass = run_options.make_face_force_pass;
    run_options.make_face_force = 1;
    run_options.make_face_force_pass = 1;
    gco_pcurve* curve = nullptr;
    // This is the fit without the 3D check. The fit itself replaces c by the forced tolerance,
    // while the report below still derives its projection tolerance from the c passed in.
    const int st = fit_uv_curve_segments(uv, tangents, surface_data, curve_data, params, n, b, c, late_pass, pass,
                                         &curve, flags.data());
    run_options.make_face_force = saved_force;
    run_options.make_face_force_pass = saved_pass;
    if (st != 0) return -1;
    if (previous_flags != nullptr && slots != nullptr &&
        report_forced_spans(slots, surface_id, curve_id, curve, surface_data, params, n, b, c, previous_flags) !=
            0) {
        // The curve belongs to this function until it is handed out, so a failed report must free
        // it. *out is then left unchanged.
        free_pcurve(&curve);
        return -1;
    }
    *out = curve;
    return 0;
}
