// Point inversion onto a face's (u, v) curve through its surface (see the
// header).
#include "geometry/uv_curve_inversion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_block.h"
#include "gco/objects/pcurve.h"
#include "geometry/finite_values.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/uniform_knots.h"

namespace {

const char* const kCurveFailure = "Error in evaluation of face edge curve points\n";
const char* const kSurfaceFailure = "Error in evaluation of surface points for face edge\n";
const char* const kCoincident = "Error in processing of coincident face edge curve points\n";

// Refinement steps, and the parameter tolerance as a share of the knot range.
constexpr int kSteps = 15;
constexpr double kParamTol = 1e-8;
// Steps between neighbouring knots, and the share of an end span by which the
// extra sample lies inside the end.
constexpr int kKnotSteps = 5;
constexpr double kEndShare = 0.001;
// Bracket sides shorter than this (squared, model units) whose target does
// not lie between their points cannot be refined.
constexpr double kCoincidentChord = 1e-13;
// Tolerance of the final projection onto the surface.
constexpr double kProjection = 1e-7;

enum class Mode { start, middle, end };

double squared_distance(const double* a, const double* b) {
    const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}

// (a - b) . (c - d)
double dot_of_differences(const double* a, const double* b, const double* c, const double* d) {
    return (a[0] - b[0]) * (c[0] - d[0]) + (a[1] - b[1]) * (c[1] - d[1]) + (a[2] - b[2]) * (c[2] - d[2]);
}

// The distinct knots of the curve: of its knot array, or of the clamped
// uniform knots of a form without one.
bool distinct_knots(const gco_pcurve* c, std::vector<double>& out) {
    if (c->degree < 1 || c->npoints < c->degree + 1) return false;
    int32_t count = 0;
    double* values = nullptr;
    if (c->knots != nullptr) {
        compress_parameter_values(c->knots, c->npoints + c->degree - 1, c->degree, &count, &values);
    } else {
        int32_t* mults = nullptr;
        if (uniform_knots(c->degree, c->npoints, &count, &values, &mults) != 0) return false;
        std::free(mults);
    }
    if (values != nullptr) out.assign(values, values + count);
    std::free(values);
    return out.size() >= 2 && all_finite(out.data(), out.size()) && out.back() > out.front();
}

// Surface points of the curve at n parameters, each reported failure -1.
int surface_points_at(gco_data* slots, int32_t surf, const gco_pcurve* c, int32_t n, const double* t, double* out) {
    std::vector<double> curve(3 * static_cast<size_t>(n)), uv(2 * static_cast<size_t>(n));
    if (eval_pcurve(c, n, t, 0, curve.data()) != 0 || !all_finite(curve.data(), curve.size())) {
        log_error("%s", kCurveFailure);
        return -1;
    }
    for (int32_t i = 0; i < n; ++i) {
        uv[2 * i] = curve[3 * i];
        uv[2 * i + 1] = curve[3 * i + 1];
    }
    if (eval_gco_surface(slots, surf, n, uv.data(), out) != 0 || !all_finite(out, 3 * static_cast<size_t>(n))) {
        log_error("%s", kSurfaceFailure);
        return -1;
    }
    return 0;
}

// The curve parameter of the foot of X on the surface, when it lies inside
// the knot range and its surface point is nearer X than `nearest` (squared);
// else the answer stays. Failures leave it too.
double nearer_projected_param(gco_data* slots, int32_t surf, gco_pcurve* c, const double X[3], double k0,
                              double k1, double nearest, double answer) {
    double record[9], uv[2] = {0, 0};
    if (project_point_to_gco_surface(X, slots, surf, kProjection, 0, 1, record, uv) != 0) return answer;
    const double Q[3] = {uv[0], uv[1], 0.0};
    double foot[3], t = 0, dist = 0;
    if (pcurve_closest_param(c, Q, foot, &t, &dist) != 0 || !(t > k0 && t < k1)) return answer;
    double p[3], S[3];
    if (eval_pcurve(c, 1, &t, 0, p) != 0) return answer;
    const double at[2] = {p[0], p[1]};
    if (eval_gco_surface(slots, surf, 1, at, S) != 0 || !all_finite(S, 3)) return answer;
    return squared_distance(S, X) < nearest ? t : answer;
}

}  // namespace

int face_edge_curve_points(gco_data* slots, int32_t surf, gco_pcurve* uv_curve, const double X[3], double* param) {
    std::vector<double> d;
    if (slots == nullptr || uv_curve == nullptr || X == nullptr || param == nullptr || !all_finite(X, 3) ||
        !distinct_knots(uv_curve, d)) {
        log_error("%s", kCurveFailure);
        return -1;
    }
    const size_t m = d.size() - 1;
    const double k0 = d.front(), k1 = d.back(), width = k1 - k0;
    const double tau = kParamTol * width;

    // Samples: the first knot, one just inside it, five steps to each
    // following knot, and one just inside the last knot before it.
    std::vector<double> t{k0};
    if (kEndShare * (d[1] - d[0]) > 1e-6 * width) t.push_back(d[0] + kEndShare * (d[1] - d[0]));
    for (size_t k = 1; k <= m; ++k) {
        const double from = t.back();
        for (int j = 1; j < kKnotSteps; ++j) t.push_back(from + (d[k] - from) * j / kKnotSteps);
        t.push_back(d[k]);
    }
    if (kEndShare * (d[m] - d[m - 1]) > 1e-6 * width) t.insert(t.end() - 1, d[m] - kEndShare * (d[m] - d[m - 1]));
    const int32_t n = static_cast<int32_t>(t.size());
    std::vector<double> S(3 * static_cast<size_t>(n));
    if (surface_points_at(slots, surf, uv_curve, n, t.data(), S.data()) != 0) return -1;

    // The nearest sample; the end samples count a little inside the curve.
    int32_t nearest = 0;
    double best = 0;
    for (int32_t i = 0; i < n; ++i) {
        double q[3];
        const double* p = &S[3 * i];
        const double* next = i == 0 ? &S[3] : &S[3 * (i - 1)];
        const bool end = i == 0 || i == n - 1;
        for (int c = 0; c < 3; ++c) q[c] = end ? 0.99 * p[c] + 0.01 * next[c] : p[c];
        const double d2 = squared_distance(q, X);
        if (i == 0 || d2 < best) {
            best = d2;
            nearest = i;
        }
    }

    // The bracket t0 < t1 < t2 with its surface points.
    Mode mode = Mode::middle;
    int32_t b = nearest - 1;
    if (nearest == 0) {
        mode = Mode::start;
        b = 0;
    } else if (nearest == n - 1) {
        mode = Mode::end;
        b = n - 3;
    }
    double t0 = t[b], t1 = t[b + 1], t2 = t[b + 2];
    double P0[3], P1[3], P2[3];
    for (int c = 0; c < 3; ++c) {
        P0[c] = S[3 * b + c];
        P1[c] = S[3 * (b + 1) + c];
        P2[c] = S[3 * (b + 2) + c];
    }

    double s = t1, answer = t1;
    for (int step = 1;; ++step) {
        double g = 0, f = 0, x = 0;
        if (mode == Mode::start) {
            g = dot_of_differences(X, P0, P1, P0);
            f = squared_distance(P1, P0);
            g = std::max(g, 0.001 * f);
        } else if (mode == Mode::end) {
            g = dot_of_differences(X, P1, P2, P1);
            f = squared_distance(P2, P1);
            g = std::min(g, 0.999 * f);
        } else {
            g = dot_of_differences(X, P1, P2, P0);
            f = squared_distance(P2, P0);
        }
        if (f < kCoincidentChord && (g == 0.0 || g > 2 * f)) {
            log_error("%s", kCoincident);
            return -1;
        }
        if (mode == Mode::start) {
            x = t0 + (g / f) * (t1 - t0);
            if (x - t0 < 10 * tau) {
                if (t1 - t0 < 31 * tau) {
                    x = t0;
                    s = t0;
                } else {
                    x = t0 + 15 * tau;
                }
            }
        } else if (mode == Mode::end) {
            x = t1 + (g / f) * (t2 - t1);
            if (t2 - x < 10 * tau) {
                if (t2 - t1 < 31 * tau) {
                    x = t2;
                    s = t2;
                } else {
                    x = t2 - 15 * tau;
                }
            }
        } else {
            x = t1 + (g / f) * (t2 - t0);
            x = std::min(x, s + 0.99 * (t2 - s));
            x = std::max(x, s + 0.99 * (t0 - s));
        }
        // The curve has no points beyond its knot range.
        x = std::min(std::max(x, k0), k1);
        if (std::fabs(x - s) < tau || step == kSteps) {
            answer = 0.5 * (x + s);
            break;
        }
        s = x;
        double P[3];
        if (surface_points_at(slots, surf, uv_curve, 1, &x, P) != 0) return -1;
        if (x < 0.5 * (t0 + t1)) {
            t2 = t1;
            std::copy(P1, P1 + 3, P2);
        } else if (x > 0.5 * (t1 + t2)) {
            t0 = t1;
            std::copy(P1, P1 + 3, P0);
        }
        t1 = x;
        std::copy(P, P + 3, P1);
    }

    *param = nearer_projected_param(slots, surf, uv_curve, X, k0, k1, squared_distance(P1, X), answer);
    return 0;
}
