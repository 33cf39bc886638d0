// Point inversion onto conics (forms in conic_inversion.h).
//
// Sections, in order: the arc in closed form; the iterative inversion of the
// other types (sample range, bracket among nine samples, safeguarded secant
// iteration, ellipse escape); the dispatchers.
#include "geometry/conic_inversion.h"

#include <cmath>
#include <cstddef>

#include "gco/objects/curves.h"
#include "geometry/conic_eval.h"
#include "geometry/curve_inversion_support.h"
#include "math/geometry_tolerances.h"
#include "math/vector_math.h"
#include "geometry/curve_projection_helpers.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Decimal values of the range tests (not 2 pi and pi): the widened sample
// range applies while start + 6.28 lies beyond end + margin, and an ellipse
// step escapes when it runs more than 3.14 outside the range.
constexpr double kAlmostFullTurn = 6.28;
constexpr double kEscapeReach = 3.14;
// A sweep within this of 2 pi is a full ellipse.
constexpr double kFullTurnTol = 1e-5;

// Sample range margins: a fraction of the range, half of it on each side.
constexpr double kMargin = 0.05;
constexpr double kHyperbolaTolMargin = 0.001;
// First estimate and early hyperbola steps: the secant fraction is kept in
// [kSecantLow, kSecantHigh].
constexpr double kSecantLow = 0.05;
constexpr double kSecantHigh = 0.95;
constexpr int kHyperbolaClampedSteps = 10;
// Bracket search: the best chord distance starts here.
constexpr double kNoChord = 1e9;
constexpr int kSamples = 9;

// ---- The arc in closed form ---------------------------------------------------------

// Angular slack of the arc range test for a point near the circle, by sweep.
double near_circle_slack(double sweep) {
    if (sweep < kPi / 2) return 0.1 * kPi;
    if (sweep < kPi) return 0.2 * sweep;
    if (sweep < 1.5 * kPi) return 0.1 * sweep;
    if (sweep < 1.95 * kPi) return 0.025 * sweep;
    return geom_tol::arc_angle_tol;
}

// Model point of the plane point (x, y, z): orient in column form.
void plane_to_model(const gco_conic* conic, double x, double y, double z, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = conic->orient[i][0] * x + conic->orient[i][1] * y + conic->orient[i][2] * z;
}

// ---- Iterative inversion ----------------------------------------------------------------

double length(const double a[3], const double b[3]) {
    double d = 0.0;
    point_distance(a, b, &d);
    return d;
}

int eval_at(const gco_conic* conic, double t, curve_point& r) {
    double out[6];
    if (eval_conic_derivs(conic, 1, &t, 0, out) != 0) return -1;
    set_curve_point(out, r);
    return 0;
}

// Which of the two iterative routines runs.
struct Variant {
    bool fixed_tol;   // project_point_on_conic: hyperbola range, side rule and ellipse escape of its own
};

// Sample range [s0, s8] of a run over [start, end].
void sample_range(char type, const Variant& v, double start, double end, double* s0, double* s8) {
    const double w = end - start;
    if (type == 'h' && v.fixed_tol) {
        *s0 = start;
        *s8 = end;
        const double h = kPi / 2;
        if (start > -h && start < h && end > -h && end < h) {
            const double m = kMargin * w;
            *s0 = (start - m > -h) ? start - m / 2 : (start - h) / 2;
            *s8 = (end + m < h) ? end + m / 2 : (end + h) / 2;
        }
        return;
    }
    const double m = (type == 'h') ? kHyperbolaTolMargin * w : kMargin * w;
    if (start + kAlmostFullTurn > end + m) {
        *s0 = start - m / 2;
        *s8 = end + m / 2;
    } else {
        *s0 = start;
        *s8 = end;
    }
}

// Secant fraction clamped to [0.05, 0.95]; a fraction that is not a number
// takes the low bound.
double clamp_fraction(double r) {
    if (!(r >= kSecantLow)) return kSecantLow;
    return r > kSecantHigh ? kSecantHigh : r;
}

int iterate(const gco_conic* conic, const double P[3], double tol, const Variant& v, double start, double end,
            bool may_retry, double foot[3], double* t_out, double* dist) {
    const char type = conic->type;
    const double htol = tol * conic->hmajor;

    // Nine samples over the sample range.
    double s[kSamples];
    sample_range(type, v, start, end, &s[0], &s[kSamples - 1]);
    const double step = (s[kSamples - 1] - s[0]) / (kSamples - 1);
    for (int i = 1; i < kSamples - 1; ++i) s[i] = s[0] + i * step;
    double buffer[6 * kSamples];
    if (eval_conic_derivs(conic, kSamples, s, 0, buffer) != 0) return -1;
    curve_point rec[kSamples];
    double g[kSamples];
    for (int i = 0; i < kSamples; ++i) {
        set_curve_point(buffer + 6 * i, rec[i]);
        g[i] = foot_offset(P, rec[i].C, rec[i].T);
    }

    // Bracket: the nearest chord among the candidate segments, the earlier
    // one on a tie.
    double best = kNoChord;
    int b = -1;
    auto consider = [&](int i) {
        double f[3], frac = 0.0, d = 0.0;
        if (closest_point_on_segment_clamped(rec[i - 1].C, rec[i].C, P, 3, f, &frac, &d) != 0) return;
        if (d < best) {
            best = d;
            b = i;
        }
    };
    if (g[0] < htol) consider(1);
    for (int i = 1; i < kSamples; ++i) {
        if (g[i - 1] * g[i] < 0.0 || std::fabs(g[i]) < htol) consider(i);
    }
    if (g[kSamples - 1] > -htol) consider(kSamples - 1);
    if (b < 0) return -1;

    double ta = s[b - 1], tb = s[b], ga = g[b - 1], gb = g[b];
    double fa = ga / dot3(rec[b - 1].T, rec[b - 1].T);
    double fb = gb / dot3(rec[b].T, rec[b].T);
    double t = ta + (tb - ta) * clamp_fraction(fa / (fa - fb));
    double previous[3];
    copy_vector3(rec[b - 1].C, previous);

    const bool full_ellipse = std::fabs(end - start - kTwoPi) < kFullTurnTol;
    for (int iteration = 0; iteration < geom_tol::inversion_max_steps; ++iteration) {
        curve_point r;
        if (eval_at(conic, t, r) != 0) return -1;
        if (length(r.C, previous) < geom_tol::inversion_step_fraction * tol) {
            copy_vector3(r.C, foot);
            *dist = length(P, r.C);
            *t_out = t;
            return 0;
        }
        const double gt = foot_offset(P, r.C, r.T), n = dot3(r.T, r.T);
        copy_vector3(r.C, previous);
        const bool high = v.fixed_tol ? (ga <= 0.0 || ga * gt < 0.0) : (ga * gt < 0.0);
        if (high) {
            gb = gt;
            tb = t;
            fb = gt / n;
        } else {
            ga = gt;
            ta = t;
            fa = gt / n;
        }
        if ((std::fabs(ga) < tol && std::fabs(gb) < tol) || (std::fabs(tb - ta) < tol && std::fabs(fa - fb) < tol)) {
            t = (ta + tb) / 2;
        } else {
            double frac = fa / (fa - fb);
            if (type == 'h' && iteration < kHyperbolaClampedSteps) frac = clamp_fraction(frac);
            t = ta + (tb - ta) * frac;
        }
        if (v.fixed_tol && type == 'e' && (t < start - kEscapeReach || t > end + kEscapeReach)) {
            if (full_ellipse) {
                if (ga < 0.0) {
                    t = ta - kPi / 2;
                } else if (gb < 0.0) {
                    t = tb + kPi / 2;
                }
            } else if (may_retry) {
                // Solve again over the full turn about the middle of the range;
                // that run covers a full turn, so it never retries.
                const double mid = (start + end) / 2;
                return iterate(conic, P, tol, v, mid - kPi, mid + kPi, false, foot, t_out, dist);
            }
        }
    }
    return -1;
}

bool args_ok(const gco_conic* conic, const double* P, const double* foot, const double* t, const double* dist) {
    return conic != nullptr && P != nullptr && foot != nullptr && t != nullptr && dist != nullptr;
}

}  // namespace

int conic_parameter_of_point(const gco_conic* conic, const double P[3], double foot[3], double* t, double* dist) {
    if (!args_ok(conic, P, foot, t, dist)) return -1;
    double x = 0.0, y = 0.0;
    for (int i = 0; i < 3; ++i) {
        x += P[i] * conic->orient[i][0];
        y += P[i] * conic->orient[i][1];
    }
    const double cx = conic->vertex.x, cy = conic->vertex.y, cz = conic->vertex.z;
    const double r = conic->hmajor;
    const double start = conic->start_angle, end = conic->end_angle;

    double ctol = geom_tol::arc_centre_tol;
    if (r > 0.0 && geom_tol::arc_centre_radius_fraction * r < ctol) ctol = geom_tol::arc_centre_radius_fraction * r;
    double a;
    if (std::fabs(x - cx) < ctol && std::fabs(y - cy) < ctol) {
        a = start;
    } else {
        a = std::atan2(y - cy, x - cx);
    }
    const double turns = std::trunc(start / kTwoPi);
    double u = a - conic->theta + kTwoPi * turns;

    const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    const double off = std::fabs(d2 - r * r);
    double atol = geom_tol::arc_angle_tol;
    if (off < geom_tol::arc_near_circle_fraction * r * r) atol = near_circle_slack(end - start);
    auto in_range = [&](double value) { return start <= value + atol && end >= value - atol; };

    int mode = 0;
    if (in_range(u)) mode = 1;
    for (int i = 1; i <= 5 && mode == 0; ++i) {
        if (in_range(u + kTwoPi * i)) {
            u += kTwoPi * i;
            mode = 1;
        } else if (in_range(u - kTwoPi * i)) {
            u -= kTwoPi * i;
            mode = 1;
        }
    }
    for (int i = 0; i <= 5 && mode == 0; ++i) {
        if (in_range(u + kTwoPi * i + kPi)) {
            u += kTwoPi * i + kPi;
            mode = 2;
        } else if (in_range(u - kTwoPi * i - kPi)) {
            u -= kTwoPi * i + kPi;
            mode = 2;
        }
    }
    if (mode == 0) {
        if (!(off < geom_tol::arc_on_circle_fraction * r * r)) return -1;
        if (u < 0.0) u += kTwoPi;
        mode = 1;
    }
    const double angle = (mode == 1) ? a : a + kPi;
    plane_to_model(conic, cx + r * std::cos(angle), cy + r * std::sin(angle), cz, foot);
    *dist = length(P, foot);
    *t = u;
    return 0;
}

int project_point_on_conic(const gco_conic* conic, const double P[3], double foot[3], double* t, double* dist) {
    if (!args_ok(conic, P, foot, t, dist)) return -1;
    if (conic->type == 'a') return conic_parameter_of_point(conic, P, foot, t, dist);
    return iterate(conic, P, geom_tol::curve_inversion_tol, Variant{true}, conic->start_angle, conic->end_angle,
                   true, foot, t, dist);
}

int project_point_on_conic_tol(const gco_conic* conic, const double P[3], double tol, double foot[3], double* t,
                               double* dist) {
    if (!args_ok(conic, P, foot, t, dist)) return -1;
    if (conic->type == 'a') return conic_parameter_of_point(conic, P, foot, t, dist);
    return iterate(conic, P, tol, Variant{false}, conic->start_angle, conic->end_angle, false, foot, t, dist);
}

int conic_closest_param(const gco_conic* conic, const double P[3], double foot[3], double* t, double* dist) {
    if (conic == nullptr) return -1;
    switch (conic->type) {
        case 'a': return conic_parameter_of_point(conic, P, foot, t, dist);
        case 'e':
        case 'h':
        case 'p': return project_point_on_conic(conic, P, foot, t, dist);
        default: return -1;
    }
}
