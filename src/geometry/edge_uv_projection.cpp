// Projection of curve samples to (u, v) (see edge_uv_projection.h).
//
// Sections: helpers; the marching step; the marchings; the whole list; the
// pole-crossing test.
#include "geometry/edge_uv_projection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "geometry/surface_uv_range.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/psurface.h"
#include "geometry/curve_dispatch.h"
#include "geometry/edge_uv_tolerances.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_ranges.h"
#include "geometry/curve_projection_helpers.h"

namespace {

// Index k is 0 for u and 1 for v throughout, so r[k] is a lower bound and r[2 + k] the matching
// upper one.
struct Range {
    double r[4];   // u_min, v_min, u_max, v_max
    double width(int k) const { return r[2 + k] - r[k]; }
};

// The status of the range query is not looked at; the unit square stands in if the query writes
// nothing.
Range surface_range(gco_data* slots, int32_t surf) {
    Range range{{0.0, 0.0, 1.0, 1.0}};
    get_surface_uv_range(slots, surf, range.r);
    return range;
}

double squared_distance(const double* a, const double* b) {
    const double d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
    return d0 * d0 + d1 * d1 + d2 * d2;
}

// Cross product of the two vectors stored after the foot point in a 9-double sample: sd[3..5] x
// sd[6..8]. It is not scaled to unit length, since callers use nothing but the sign of dot
// products between normals. A zero normal gives a dot of 0, which does not count as flipped.
void sample_normal(const double sd[9], double n[3]) {
    n[0] = sd[4] * sd[8] - sd[5] * sd[7];
    n[1] = sd[5] * sd[6] - sd[3] * sd[8];
    n[2] = sd[3] * sd[7] - sd[4] * sd[6];
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool finite3(const double* p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// One inversion; a point or a result that is not finite counts as a failure.
int invert(const double P[3], gco_data* slots, int32_t surf, double tol, int32_t use_start, double sd[9],
           double uv[2]) {
    // With use_start 1, uv is the starting guess on entry and the result on exit. A failure may
    // leave sd and uv overwritten, so a caller that needs the old values must keep a copy. The
    // finite test covers the foot point but not the two derivative vectors.
    if (!finite3(P)) return -1;
    if (project_point_to_gco_surface(P, slots, surf, tol, use_start, 1, sd, uv) != 0) return -1;
    if (!std::isfinite(uv[0]) || !std::isfinite(uv[1]) || !finite3(sd)) return -1;
    return 0;
}

// Returns -1 so that callers can log and fail in one statement.
int report_failure(const char* what, const double P[3]) {
    log_error("Error in defining normal of %s of list\n", what);
    log_error("  at location %.9f %.9f %.9f\n", P[0], P[1], P[2]);
    return -1;
}

int report_point_failure(int32_t i, const double P[3]) {
    log_error("Error in defining normal of point %d of list\n", i);
    log_error("  at location %.9f %.9f %.9f\n", P[0], P[1], P[2]);
    return -1;
}

// The distance a flipped normal or a crossing stands for.
double inflated(double reference) { return reference <= uv_tol::kTinyDistance ? 1.0 : uv_tol::kFlipFactor * reference; }

// Both pairs need a ratio to the reference and an absolute floor. The floors keep rounding noise
// over a tiny reference from counting as a jump, however large the ratio.
bool is_jump(double d, double reference) {
    return (d > uv_tol::kJumpFar * reference && d > uv_tol::kJumpFarMin) || (d > uv_tol::kJumpNear * reference && d > uv_tol::kJumpNearMin);
}

// The new value crossed a margin away from the previous value (direction k).
bool crosses_margin(double now, double before, const Range& range, int k) {
    // The test fires on the step that leaves the widened range, not on later samples that stay
    // outside. If w came to 0.05 on a range 0 to 1, going from 0.98 to 1.07 would be a crossing,
    // and going from 1.07 to 1.10 would not.
    const double w = uv_tol::kMarginFraction * range.width(k);
    const double lo = range.r[k] - w, hi = range.r[2 + k] + w;
    return (now < lo && before > lo) || (now > hi && before < hi);
}

// ---- The marching step -------------------------------------------------------------

// State carried from sample to sample.
struct March {
    // Updated when a sample passes the jump test or a retry replaces it; after a failed retry the
    // old value stays, so one bad sample does not loosen the test for the next.
    double reference;   // reference distance (squared)
    double normal[3];   // normal of the previous sample
};

// Guess for sample i from samples i - 1 and i - 2, extrapolated by the ratio r
// of the point steps and kept from leaving the range where i - 1 was inside.
void extrapolate_guess(const double* uv, int32_t i, double r, const Range& range, double guess[2]) {
    for (int k = 0; k < 2; ++k) {
        const double a = uv[2 * (i - 1) + k], b = uv[2 * (i - 2) + k];
        double g = a;
        // A large step in u or v, such as a wrap from one end of the range to the other, says
        // nothing about direction, so the previous value is then used unchanged. For a small step
        // with a = 0.9, b = 0.7, r = 1 and range 0 to 1, the guess 1.1 is cut to 1.0. Had a been
        // 1.02 already, the guess could go further out.
        if (std::fabs(a - b) < uv_tol::kGuessStepFraction * range.width(k)) {
            g = a + r * (a - b);
            if (g > range.r[2 + k] && a <= range.r[2 + k]) g = range.r[2 + k];
            else if (g < range.r[k] && a >= range.r[k]) g = range.r[k];
        }
        guess[k] = g;
    }
}

// Projects sample i (i >= 2) from the extrapolated guess with the sheet checks;
// crossings adds the margin-crossing test.
int march_step(const double* points, int32_t i, gco_data* slots, int32_t surf, double tol, const Range& range,
               bool crossings, March& m, double* sdata, double* uv) {
    const double* P = points + 3 * static_cast<std::size_t>(i);
    const double* A0 = points + 3 * static_cast<std::size_t>(i - 2);
    const double* A1 = points + 3 * static_cast<std::size_t>(i - 1);
    double A[3], B[3];
    for (int k = 0; k < 3; ++k) {
        A[k] = A1[k] - A0[k];
        B[k] = P[k] - A1[k];
    }
    const double aa = dot(A, A);
    // r is the new step projected on the old one, in units of the old one: A = (2, 0, 0) and B =
    // (1, 1, 0) give 2 / 4 = 0.5. It is negative when the points turn back, which moves the guess
    // back too. Coinciding previous points give 0, so the guess is the last (u, v).
    double r = aa > uv_tol::kMinStepSquared ? dot(A, B) / aa : 0.0;
    // The negated comparison also catches NaN, which becomes 0; a ratio that is too large is cut
    // to the maximum.
    if (!(r <= uv_tol::kMaxRatio)) r = std::isnan(r) ? 0.0 : uv_tol::kMaxRatio;
    double* sd = sdata + 9 * static_cast<std::size_t>(i);
    double* w = uv + 2 * static_cast<std::size_t>(i);
    // w points into the output array: the guess is written there and the inversion then replaces
    // it with the result.
    extrapolate_guess(uv, i, r, range, w);
    if (invert(P, slots, surf, tol, 1, sd, w) != 0) return report_point_failure(i, P);
    double d = squared_distance(P, sd);
    double n[3];
    sample_normal(sd, n);
    bool flipped = dot(n, m.normal) < 0.0;
    if (crossings) {
        const double* prev = uv + 2 * static_cast<std::size_t>(i - 1);
        flipped = flipped || crosses_margin(w[0], prev[0], range, 0) || crosses_margin(w[1], prev[1], range, 1);
    }
    // A flipped normal means the foot may sit on another sheet even though it is close. Replacing
    // the small distance by the inflated one gives the jump test a reason to fire, and gives the
    // retry a bound that a somewhat farther foot can still beat.
    if (flipped) d = inflated(m.reference);
    if (is_jump(d, m.reference)) {
        // If the retry finds nothing below d, the sample from the guess stays and the march goes
        // on; this is not an error.
        if (retry_projection_without_guess(P, slots, surf, tol, &d, sd, w) == 0) {
            m.reference = d;
            sample_normal(sd, n);
        }
    } else {
        m.reference = d;
    }
    // Stored even after a failed retry, because the next sample has to be compared with the normal
    // of the sample that was kept.
    std::copy(n, n + 3, m.normal);
    return 0;
}

// Reverses n records of size k in place.
void reverse_records(double* a, int32_t n, int k) {
    // Records swap from both ends inwards and a middle one stays in place; n of 0 or 1 does
    // nothing.
    for (int32_t i = 0, j = n - 1; i < j; ++i, --j) {
        std::swap_ranges(a + static_cast<std::size_t>(k) * i, a + static_cast<std::size_t>(k) * (i + 1),
                         a + static_cast<std::size_t>(k) * j);
    }
}

std::vector<double> reversed_points(const double* points, int32_t n) {
    std::vector<double> out(points, points + 3 * static_cast<std::size_t>(n));
    reverse_records(out.data(), n, 3);
    return out;
}

}  // namespace

// ---- The marchings -------------------------------------------------------------------

int retry_projection_without_guess(const double P[3], gco_data* slots, int32_t surf, double tol, double* bound,
                                   double sdata[9], double uv[2]) {
    if (P == nullptr || bound == nullptr || sdata == nullptr || uv == nullptr) return -1;
    // The inversion works on local copies, so on -1 the caller's sample, (u, v) and bound are
    // unchanged and the earlier result stays usable.
    double sd[9], w[2] = {uv[0], uv[1]};
    if (invert(P, slots, surf, tol, 0, sd, w) != 0) return -1;
    const double d = squared_distance(P, sd);
    // Strictly smaller is required, so an equal distance keeps the sample found from the guess. On
    // success the bound becomes the new squared distance.
    if (!(d < *bound)) return -1;
    std::copy(sd, sd + 9, sdata);
    uv[0] = w[0];
    uv[1] = w[1];
    *bound = d;
    return 0;
}

// Starts at point 1, inverted without a guess, then steps back to point 0 from its (u, v), and
// marches on from point 2. The two samples needed for extrapolation thus exist before the loop.
// The incoming contents of uv are not used as a guess.
int project_point_list_forward(const double* points, int32_t count, gco_data* slots, int32_t surf, double tol,
                               double* sdata, double* uv) {
    if (points == nullptr || sdata == nullptr || uv == nullptr || count < 1) return -1;
    if (count == 1) {
        if (invert(points, slots, surf, tol, 0, sdata, uv) != 0) return report_failure("only point", points);
        return 0;
    }
    const Range range = surface_range(slots, surf);
    const double* P1 = points + 3;
    if (invert(P1, slots, surf, tol, 0, sdata + 9, uv + 2) != 0) return report_failure("first point", P1);
    const double d = squared_distance(P1, sdata + 9);
    March m{d, {0, 0, 0}};
    sample_normal(sdata + 9, m.normal);

    uv[0] = uv[2];
    uv[1] = uv[3];
    if (invert(points, slots, surf, tol, 1, sdata, uv) != 0) return report_failure("1st point", points);
    double d0 = squared_distance(points, sdata);
    double n0[3];
    sample_normal(sdata, n0);
    // Point 0 is checked against point 1, but m.normal keeps the normal of point 1, since that is
    // the sample before point 2.
    if (dot(m.normal, n0) < 0.0) d0 = inflated(d);
    if (is_jump(d0, d)) {
        if (retry_projection_without_guess(points, slots, surf, tol, &d0, sdata, uv) == 0) m.reference = d0;
    } else {
        m.reference = d0;
    }
    for (int32_t i = 2; i < count; ++i) {
        if (march_step(points, i, slots, surf, tol, range, false, m, sdata, uv) != 0) return -1;
    }
    return 0;
}

// On entry uv[0] and uv[1] must hold a guess for the first point, and ref_normal the normal at a
// neighbouring point already projected. Unlike the forward marching, this one also treats leaving
// the widened range as a sign of a wrong sheet.
int project_point_list_from_start(const double* points, int32_t count, gco_data* slots, int32_t surf, double tol,
                                  const double ref_normal[3], double* sdata, double* uv) {
    if (points == nullptr || sdata == nullptr || uv == nullptr || ref_normal == nullptr || count < 1) return -1;
    const Range range = surface_range(slots, surf);
    // A coordinate whose guess lay outside the range is started at the bound, and its flag exempts
    // it from the out-of-range suspicion below: the neighbour was already outside, so a result
    // outside is expected.
    bool clamped[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
        if (uv[k] < range.r[k]) {
            uv[k] = range.r[k];
            clamped[k] = true;
        } else if (uv[k] > range.r[2 + k]) {
            uv[k] = range.r[2 + k];
            clamped[k] = true;
        }
    }
    if (invert(points, slots, surf, tol, 1, sdata, uv) != 0) return report_failure("start point", points);
    // The return must come before the step length is taken, which reads the second point.
    if (count == 1) return 0;

    double d0 = squared_distance(points, sdata);
    bool suspect = false;
    for (int k = 0; k < 2; ++k) {
        const double w = uv_tol::kMarginFraction * range.width(k);
        if (!clamped[k] && (uv[k] < range.r[k] - w || uv[k] > range.r[2 + k] + w)) suspect = true;
    }
    const double step = squared_distance(points, points + 3);
    // Squared values: the foot may lie a tenth of the first step away, and at most 0.1. A step of
    // length 0.5 gives 0.01 * 0.25 = 0.0025, a distance of 0.05.
    const double limit = step < 1.0 ? 0.01 * step : 0.01;
    if (d0 > limit || suspect) {
        double kept[9];
        const double kept_uv[2] = {uv[0], uv[1]};
        std::copy(sdata, sdata + 9, kept);
        // Unlike the bounded retry, this result is taken whenever the inversion succeeds, even if
        // it lies farther away.
        if (invert(points, slots, surf, tol, 0, sdata, uv) == 0) {
            d0 = squared_distance(points, sdata);
        } else {
            // Back to the sample found from the guess.
            std::copy(kept, kept + 9, sdata);
            uv[0] = kept_uv[0];
            uv[1] = kept_uv[1];
        }
    }
    double n0[3];
    sample_normal(sdata, n0);
    March m{d0, {0, 0, 0}};
    if (dot(ref_normal, n0) < 0.0) {
        double bound = inflated(d0);
        if (retry_projection_without_guess(points, slots, surf, tol, &bound, sdata, uv) == 0) sample_normal(sdata, n0);
        // bound is the new squared distance if the retry succeeded, and still the inflated value
        // if it did not.
        m.reference = bound;
    }
    std::copy(n0, n0 + 3, m.normal);

    // Second point, from the first point's (u, v).
    const double* P1 = points + 3;
    uv[2] = uv[0];
    uv[3] = uv[1];
    if (invert(P1, slots, surf, tol, 1, sdata + 9, uv + 2) != 0) return report_failure("second point", P1);
    double d1 = squared_distance(P1, sdata + 9);
    double n1[3];
    sample_normal(sdata + 9, n1);
    const bool crossed = crosses_margin(uv[2], uv[0], range, 0) || crosses_margin(uv[3], uv[1], range, 1);
    if (dot(n1, m.normal) < 0.0 || crossed) d1 = inflated(m.reference);
    if (is_jump(d1, m.reference)) {
        if (retry_projection_without_guess(P1, slots, surf, tol, &d1, sdata + 9, uv + 2) == 0) {
            m.reference = d1;
            sample_normal(sdata + 9, n1);
        }
    } else {
        m.reference = d1;
    }
    std::copy(n1, n1 + 3, m.normal);
    for (int32_t i = 2; i < count; ++i) {
        if (march_step(points, i, slots, surf, tol, range, true, m, sdata, uv) != 0) return -1;
    }
    return 0;
}

// ---- The whole list ----------------------------------------------------------------

int project_point_list_on_nurbs(const double* points, int32_t count, gco_data* slots, int32_t surf, double tol,
                                double* sdata, double* uv) {
    // A stricter first attempt for surfaces of type 'n' without degenerate sides and with neither
    // uc nor vc equal to 1. A -1 lets point_list_normals fall back to its general method, which
    // rewrites both output arrays, so partly filled ones do no harm there.
    if (points == nullptr || sdata == nullptr || uv == nullptr || count < 2) return -1;
    if (slots == nullptr || surf < 0 || slots[surf].header == nullptr || slots[surf].entity == nullptr ||
        slots[surf].header->entity_type != GCO_PSURFACE)
        return -1;
    gco_psurface* s = static_cast<gco_psurface*>(slots[surf].entity);
    if (s->type != 'n') return -1;
    int32_t uc = 0, vc = 0, pu = 0, pv = 0;
    double range[4];
    psurface_param_range(s, &uc, &vc, range);
    get_psurface_degenerate_sides_1e6(s, &pu, &pv, range);
    if (uc == 1 || vc == 1 || pu != 0 || pv != 0) return -1;

    // The end point and its neighbour must differ by more than 100 tol in some coordinate, for
    // example 0.1 when tol is 0.001. The end point is then inverted with the looser 10 tol, and
    // its (u, v) and normal start the marching over the remaining points.
    const double apart = 100.0 * tol;
    auto ends_apart = [&](const double* a, const double* b) {
        return std::fabs(a[0] - b[0]) > apart || std::fabs(a[1] - b[1]) > apart || std::fabs(a[2] - b[2]) > apart;
    };
    double n[3];
    if (ends_apart(points, points + 3)) {
        if (invert(points, slots, surf, 10.0 * tol, 0, sdata, uv) != 0) return -1;
        uv[2] = uv[0];
        uv[3] = uv[1];
        sample_normal(sdata, n);
        return project_point_list_from_start(points + 3, count - 1, slots, surf, tol, n, sdata + 9, uv + 2) == 0 ? 0
                                                                                                                 : -1;
    }
    const double* last = points + 3 * static_cast<std::size_t>(count - 1);
    // The first two points nearly coincide, so the list is marched from its other end if the last
    // two are far enough apart.
    if (!ends_apart(last, last - 3)) return -1;
    const std::vector<double> rp = reversed_points(points, count);
    if (invert(rp.data(), slots, surf, 10.0 * tol, 0, sdata, uv) != 0) return -1;
    uv[2] = uv[0];
    uv[3] = uv[1];
    sample_normal(sdata, n);
    if (project_point_list_from_start(rp.data() + 3, count - 1, slots, surf, tol, n, sdata + 9, uv + 2) != 0) return -1;
    // Samples and (u, v) were filled in reversed point order; both arrays must be turned back to
    // match points again.
    reverse_records(sdata, count, 9);
    reverse_records(uv, count, 2);
    return 0;
}

// Tries the 'n' surface method, then marches outwards from the middle: for count = 5, b is 2,
// points 2 to 4 go forward and then points 1 and 0 backward. A single point gives b = 0 and is
// finished after the forward part.
int point_list_normals(const double* points, int32_t count, gco_data* slots, int32_t surf, double tol,
                       double* sdata, double* uv) {
    if (points == nullptr || sdata == nullptr || uv == nullptr || count < 1) return -1;
    if (project_point_list_on_nurbs(points, count, slots, surf, tol, sdata, uv) == 0) return 0;
    const int32_t b = count / 2;
    const std::size_t sb = static_cast<std::size_t>(b);
    if (project_point_list_forward(points + 3 * sb, count - b, slots, surf, tol, sdata + 9 * sb, uv + 2 * sb) != 0)
        return -1;
    if (b == 0) return 0;

    const Range range = surface_range(slots, surf);
    const double* ub = uv + 2 * sb;
    // When the second half is a single point, as for count = 2, there is no step to extrapolate
    // and the guess stays at point b.
    double guess[2] = {ub[0], ub[1]};
    if (count - b >= 2) {
        const double* pb = points + 3 * sb;
        const double sF = squared_distance(pb, pb + 3), sB = squared_distance(pb, pb - 3);
        // Ratio of squared steps, held to at most 0.5 so that the guess stays cautious: a forward
        // step of 2 and a backward step of 1 give 0.25. The test on sF also avoids dividing by a
        // step near zero.
        const double r = (sB > 0.5 * sF || sF < 1e-4) ? 0.5 : sB / sF;
        for (int k = 0; k < 2; ++k) {
            const double a = ub[k], a1 = ub[2 + k];
            double g = std::fabs(a - a1) < uv_tol::kGuessStepFraction * range.width(k) ? a + r * (a - a1) : a;
            // The guess goes no further out of the range than point b.
            if (g < range.r[k]) {
                if (a >= range.r[k]) g = range.r[k];
                else if (a > g) g = a;
            } else if (g > range.r[2 + k]) {
                if (a <= range.r[2 + k]) g = range.r[2 + k];
                else if (a < g) g = a;
            }
            guess[k] = g;
        }
    }
    double n[3];
    // The normal at point b ties the backward half to the same side of the surface as the forward
    // half.
    sample_normal(sdata + 9 * sb, n);

    // The first half backwards, in scratch, from point b - 1 down to point 0.
    const std::vector<double> rp = reversed_points(points, b);
    std::vector<double> sd(9 * sb), w(2 * sb);
    w[0] = guess[0];
    w[1] = guess[1];
    if (project_point_list_from_start(rp.data(), b, slots, surf, tol, n, sd.data(), w.data()) != 0) return -1;
    reverse_records(sd.data(), b, 9);
    reverse_records(w.data(), b, 2);
    std::copy(sd.begin(), sd.end(), sdata);
    std::copy(w.begin(), w.end(), uv);
    return 0;
}

// ---- The pole-crossing test -------------------------------------------------------------

int find_curve_params_at_poles(gco_data* slots, int32_t surf, int32_t curve, int32_t pu, int32_t pv, double tol,
                               int32_t* found, double params[2]) {
    if (found == nullptr || params == nullptr) return -1;
    *found = 0;
    const double unit = run_options.units;
    // The wider tolerance is 0.1 divided by the unit value, so a unit of 10 gives 0.01; a unit
    // value outside the accepted interval falls back to tol.
    const double pole_tol = (unit > 1e-4 && unit < 10000.0) ? 0.1 / unit : tol;

    const double at[3] = {0.0, 0.5, 1.0};
    double p[9];
    if (eval_gco_curve(slots, curve, 3, at, 1, p) != 0 || !finite3(p) || !finite3(p + 3) || !finite3(p + 6))
        return -1;
    // Two chords through the middle point estimate the length; a single end-to-end chord would be
    // zero for a closed curve.
    const double L = std::sqrt(squared_distance(p, p + 3)) + std::sqrt(squared_distance(p + 3, p + 6));
    double t0 = 0.0, t1 = 0.0;
    if (get_gco_curve_extents(slots, curve, &t0, &t1) != 0) return -1;
    double range[4] = {0.0, 0.0, 1.0, 1.0};
    get_surface_uv_range(slots, surf, range);
    // Read as two (u, v) points, the lower and the upper corner. A degenerate side is one point in
    // space, so the corner on it gives the pole whichever of u or v collapses.
    const double corners_uv[4] = {range[0], range[1], range[2], range[3]};
    double corners[6];
    if (eval_gco_surface(slots, surf, 2, corners_uv, corners) != 0) return -1;

    const bool start_pole = pu == 1 || pu == 3 || pv == 1 || pv == 3;
    const bool end_pole = pu == 2 || pu == 3 || pv == 2 || pv == 3;
    for (int c = 0; c < 2; ++c) {
        if (!(c == 0 ? start_pole : end_pole)) continue;
        double foot[3], t = 0.0, s = 0.0;
        if (project_point_on_curve_entity(slots, curve, corners + 3 * c, tol, foot, &t, &s) != 0) continue;
        // A pole exactly at a curve end needs no trimming, so the foot must lie strictly inside.
        if (!(t0 < t && t < t1)) continue;
        // Beyond tol, the wider tolerance counts only for a curve long enough to make the gap
        // small. With pole_tol = 0.1, a gap of 0.05 needs L above 1, and a gap of 0.005 needs L
        // above 0.5.
        const bool near = s < tol || (s < pole_tol && (L > 10.0 * pole_tol || L > 100.0 * s));
        if (!near) continue;
        // The pole must lie in the first or last sixth of the current range: on 0 to 6, t = 0.5
        // passes since 0.5 < 1.1, and the range becomes 0.5 to 6. A pole nearer the middle trims
        // nothing. The second corner is tested against the range already trimmed by the first.
        if (t - t0 < 0.2 * (t1 - t)) {
            t0 = t;
            *found = 1;
        } else if (t1 - t < 0.2 * (t - t0)) {
            t1 = t;
            *found = 1;
        }
    }
    // params is left untouched when nothing was trimmed, so callers must look at found as well as
    // at the return value, which is 0 in both cases.
    if (*found == 1) {
        params[0] = t0;
        params[1] = t1;
    }
    return 0;
}
