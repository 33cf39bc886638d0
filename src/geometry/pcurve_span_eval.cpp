// Evaluation of a pcurve at known knot spans (see pcurve_span_eval.h).
#include "geometry/pcurve_span_eval.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "gco/objects/pcurve.h"
#include "math/geometry_tolerances.h"
#include "geometry/bspline_curve_eval.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion.h"
#include "math/bspline_basis.h"

// Evaluates a pcurve at parameters with known knot spans, unpacks its control points into one
// block, and finds the foot of a point on it from a start parameter. The foot search runs in
// stages: Newton steps, then a bracketed search from the parameter Newton left, then the general
// inversion. The first two stages tell through their result whether another must take over, and
// write foot and distance only once they have converged. Newton works in the pcurve's local
// coordinates, the bracket search with the origin included.
int eval_pcurve_at_spans(gco_pcurve* curve, int32_t count, const double* params, int32_t flag,
                         const int32_t* spans, int32_t nderiv, double* out) {
    if (curve == nullptr || count < 0) return -1;
    if (count > 0 && (params == nullptr || spans == nullptr || out == nullptr)) return -1;
    const int32_t p = curve->degree, m = curve->npoints;
    if (p < 1 || m < p + 1 || curve->points == nullptr || curve->knots == nullptr) return -1;
    const int32_t nknots = m + p - 1;

    // Equal weights cancel from the rational quotient, so the flag is cleared here, before the
    // view copies it. The change outlives the call. A nonzero flag other than 1 skips this test
    // and is evaluated with weights.
    if (curve->rational == 1) {
        const double w0 = curve->points[3];
        bool equal = true;
        for (int32_t i = 0; i < m && equal; ++i) {
            equal = std::fabs(curve->points[4 * static_cast<std::size_t>(i) + 3] - w0) <= geom_tol::equal_weights;
        }
        if (equal) curve->rational = 0;
    }
    // The (x, y, z, w) points read in place: coordinates with stride 4, the
    // weights beside them.
    const bspline_curve_view view{curve->points, curve->points + 3, curve->knots, m, p, 3, 4, 4,
                                  curve->rational != 0 ? 1 : 0};

    double start = curve->knots[0], end = curve->knots[nknots - 1];
    if (curve->trim_flag == 1) {
        start = curve->extents[0];
        end = curve->extents[1];
    }
    const int32_t nd = nderiv > 0 ? 1 : 0;
    for (int32_t i = 0; i < count; ++i) {
        // With extents 2 and 6 and flag 1, the parameter 0.25 stands for 2 + 0.25 * 4 = 3.
        const double t = (flag == 1) ? start + params[i] * (end - start) : params[i];
        double* o = out + 6 * static_cast<std::size_t>(i);
        if (eval_bspline_curve_on_span(&view, nd, t, spans[i], o) != 0) return -1;
        // The view holds local points, so the origin is added afterwards, and to the point alone:
        // a shift leaves the derivative unchanged.
        for (int k = 0; k < 3; ++k) o[k] += curve->origin[k];
        if (nd == 0) o[3] = o[4] = o[5] = 0.0;
    }
    return 0;
}

int unpack_nurbs_pcurve(const gco_pcurve* curve, int32_t w, int32_t* degree, int32_t* npoints, int32_t* nknots,
                        int32_t* rational, double** block, double** xyz, double** weights, double** work) {
    if (block == nullptr) return -1;
    *block = nullptr;
    if (curve == nullptr || w < 0 || degree == nullptr || npoints == nullptr || nknots == nullptr ||
        rational == nullptr || xyz == nullptr || weights == nullptr || work == nullptr)
        return -1;
    const int32_t p = curve->degree, m = curve->npoints;
    if (p < 1 || m < p + 1 || curve->points == nullptr || curve->knots == nullptr) return -1;
    // For 4 points, degree 3 and w = 2 this is 16 + 8 * 2 = 32 doubles: xyz from 0, weights from
    // 12, work from 16. The work part stays uninitialised.
    const std::size_t size = 4 * static_cast<std::size_t>(m) + (2 * static_cast<std::size_t>(p) + 2) * w;
    auto* data = static_cast<double*>(std::malloc(size * sizeof(double)));
    if (data == nullptr) return -1;
    for (int32_t i = 0; i < m; ++i) {
        // The origin is neither added nor handed out, so whatever is computed from the block is in
        // local coordinates.
        for (int k = 0; k < 3; ++k) data[3 * static_cast<std::size_t>(i) + k] = curve->points[4 * static_cast<std::size_t>(i) + k];
        data[3 * static_cast<std::size_t>(m) + i] = curve->points[4 * static_cast<std::size_t>(i) + 3];
    }
    *degree = p;
    *npoints = m;
    *nknots = m + p - 1;
    *rational = curve->rational;
    *block = data;
    *xyz = data;
    *weights = data + 3 * static_cast<std::size_t>(m);
    *work = data + 4 * static_cast<std::size_t>(m);
    return 0;
}

void make_index_list(int32_t a, int32_t b, std::vector<double>& list) {
    list.clear();
    // The 64-bit counter keeps b - a from overflowing.
    for (int64_t i = 0; i <= static_cast<int64_t>(b) - a; ++i) list.push_back(static_cast<double>(i));
}

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double dist2(const double* a, const double* b) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return dot3(d, d);
}

// The general inversion, with the outputs in this file's order.
int general_pcurve_foot(gco_pcurve* curve, const double P[3], double tol, double* t, double foot[3], double* dist) {
    return project_point_on_pcurve(curve, P, tol, foot, t, dist);
}

// Newton phase from *t: 1 with the foot when it converged, 0 when it left
// without converging (*t the last parameter), -1 when the general inversion
// must take over.
int newton_pcurve_foot(gco_pcurve* curve, const double P[3], double tol, double* t, double foot[3], double* dist) {
    const int32_t p = curve->degree, m = curve->npoints, nknots = m + p - 1;
    const bspline_curve_view view{curve->points, curve->points + 3, curve->knots, m, p, 3, 4, 4,
                                  curve->rational != 0 ? 1 : 0};
    const double h_max = (curve->knots[nknots - 1] - curve->knots[0]) / static_cast<double>(p + m - 1);
    if (!(h_max > 0.0)) return -1;
    const double Pl[3] = {P[0] - curve->origin[0], P[1] - curve->origin[1], P[2] - curve->origin[2]};
    // Starting from P lets the first test accept a start point that already coincides with P.
    double prev[3] = {Pl[0], Pl[1], Pl[2]};
    int32_t span = -1;
    double d1 = 0.0, d2 = 0.0;  // the previous step and the one before
    int oscillations = 0;
    double x = *t;
    for (int step = 0; step < 10; ++step) {
        if (!std::isfinite(x)) return -1;
        if (find_knot_span_hint(nknots, p, curve->knots, x, &span) != 0) return -1;
        double c[6];
        if (eval_bspline_curve_on_span(&view, 1, x, span, c) != 0) return -1;
        if (dist2(c, prev) < 1e-4 * tol * tol) {
            for (int k = 0; k < 3; ++k) foot[k] = c[k] + curve->origin[k];
            *dist = std::sqrt(dist2(P, foot));
            *t = x;
            return 1;
        }
        const double dd = dot3(c + 3, c + 3);
        // The step divides by dd, so a nearly vanishing derivative goes to the general inversion
        // instead.
        if (dd < 1e-11) return -1;
        const double r[3] = {Pl[0] - c[0], Pl[1] - c[1], Pl[2] - c[2]};
        // First-order step: the offset to P projected on the tangent, in parameter units. With C'
        // = (2, 0, 0) and r = (1, 5, 0) it is 2 / 4 = 0.5.
        double delta = dot3(r, c + 3) / dd;
        // A bounded step bypasses the sign and push logic below and leaves the oscillation count
        // as it is.
        if (std::fabs(delta) > h_max) {
            delta = delta > 0.0 ? h_max : -h_max;
        } else if (step >= 3) {
            if (!(delta * d1 > 0.0)) {
                if (++oscillations >= 4) {
                    *t = x;
                    return 0;
                }
            } else {
                oscillations = 0;
                // Positive steps that shrink slowly are lengthened. Steps 0.4, 0.2 and then 0.1
                // give q = 0.5 and ratio = 0.5, which is not below 0.375, so the factor is 1 +
                // (1.5 + 0.5) / 4 = 1.5 and the step becomes 0.15.
                if (d1 * d2 > 0.0 && delta < d1 && d1 < d2) {
                    const double ratio = delta / d1, q = d1 / d2;
                    if (ratio > 0.2 * q) delta *= ratio < 0.75 * q ? 1.0 + 0.25 * ratio : 1.0 + (3.0 * ratio + q) / 4.0;
                }
            }
        } else if (step > 0 && !(delta * d1 > 0.0)) {
            // Steps 1 and 2 add two to the count at most, so the limit of four is met at step 4 at
            // the earliest.
            if (++oscillations >= 4) {
                *t = x;
                return 0;
            }
        }
        for (int k = 0; k < 3; ++k) prev[k] = c[k];
        d2 = d1;
        d1 = delta;
        x += delta;
    }
    *t = x;
    return 0;
}

// One end or trial point of the bracket. A positive g means that P lies ahead along the tangent, a
// negative g that it lies behind, so a foot is enclosed by g >= 0 on the left and g <= 0 on the
// right. gn is the Newton step from s.
struct bracket_value {
    double s;      // parameter
    double c[6];   // point (origin included) and derivative
    double g;      // (P - C) . C'
    double gn;     // g / |C'|^2
};

int eval_bracket(gco_pcurve* curve, const double P[3], double s, bracket_value* v) {
    v->s = s;
    if (eval_nurbs_pcurve_derivs(curve, 1, &s, 0, v->c) != 0) return -1;
    const double r[3] = {P[0] - v->c[0], P[1] - v->c[1], P[2] - v->c[2]};
    v->g = dot3(r, v->c + 3);
    const double dd = dot3(v->c + 3, v->c + 3);
    if (!(dd > 0.0)) return -1;
    v->gn = v->g / dd;
    return 0;
}

// Bracket phase on the knot interval that holds t: 1 with the foot, 0 when
// the general inversion must take over.
int bracket_pcurve_foot(gco_pcurve* curve, const double P[3], double tol, double* t, double foot[3], double* dist) {
    const int32_t p = curve->degree, m = curve->npoints, nknots = m + p - 1;
    std::vector<double> list;
    if (curve->type == 'n') {
        int32_t count = 0;
        double* values = nullptr;
        compress_parameter_values(curve->knots, nknots, p, &count, &values);
        if (values != nullptr) list.assign(values, values + count);
        std::free(values);
    } else {
        // Six points of degree 3 give 0 1 2 3, the distinct values of the implied clamped knots.
        make_index_list(p, m, list);
    }
    if (list.size() < 2) return 0;
    std::size_t i = 0;
    while (i + 1 < list.size() && !(*t < list[i + 1])) ++i;
    // A parameter at or past the last value uses the last interval: for 0 1 2 and t = 2, i runs to
    // 2 and falls back to 1.
    if (i + 1 >= list.size()) i = list.size() - 2;
    bracket_value a, b, r;
    if (eval_bracket(curve, P, list[i], &a) != 0 || eval_bracket(curve, P, list[i + 1], &b) != 0) return 0;
    // The foot lies before this interval. Only the left end moves back, so the bracket then covers
    // two intervals.
    if (a.g < 0.0 && i >= 1) {
        --i;
        if (eval_bracket(curve, P, list[i], &a) != 0) return 0;
    }
    if (a.g < 0.0 || b.g > 0.0) return 0;
    if (std::fabs(a.g) < tol && std::fabs(b.g) < tol) return 0;
    if (!(a.gn != b.gn)) return 0;
    // Zero of the straight line through both gn values: on 0 .. 1 with gn 0.3 and -0.1, s = 0.3 /
    // 0.4 = 0.75.
    double s = a.s + (b.s - a.s) * a.gn / (a.gn - b.gn);
    if (!(s >= a.s && s <= b.s)) return 0;
    const double a0 = a.s, b0 = b.s;
    double prev[3] = {0, 0, 0};
    for (int step = 1; step <= 50; ++step) {
        if (eval_bracket(curve, P, s, &r) != 0) return 0;
        // prev holds no curve point during step 1, hence the lower limit on step.
        if (step >= 2 && dist2(r.c, prev) < 1e-4 * tol * tol) {
            for (int k = 0; k < 3; ++k) foot[k] = r.c[k];
            *dist = std::sqrt(dist2(P, foot));
            *t = s;
            return 1;
        }
        for (int k = 0; k < 3; ++k) prev[k] = r.c[k];
        // The end with the same sign as r is replaced, which keeps the foot enclosed. When r.g is
        // exactly zero, r becomes a.
        if (a.g * r.g < 0.0)
            b = r;
        else
            a = r;
        // Bisects where the values are too small or too alike to interpolate; the last condition
        // also prevents a division by zero.
        const bool mid = (std::fabs(a.g) < tol && std::fabs(b.g) < tol) ||
                         (b.s - a.s < tol && std::fabs(a.gn - b.gn) < tol) || !(a.gn != b.gn);
        s = mid ? 0.5 * (a.s + b.s) : a.s + (b.s - a.s) * a.gn / (a.gn - b.gn);
        // Interpolation can leave one end fixed while the other creeps in. From step 17 an end
        // still at its starting place, with s in the far half, is moved 1% inward: on 0 .. 1, a
        // goes to 0.01.
        if (step >= 17) {
            if (std::fabs(a.s - a0) < tol && s > 0.5 * (a.s + b.s)) {
                if (eval_bracket(curve, P, 0.99 * a.s + 0.01 * b.s, &a) != 0) return 0;
            } else if (std::fabs(b.s - b0) < tol && s < 0.5 * (a.s + b.s)) {
                if (eval_bracket(curve, P, 0.99 * b.s + 0.01 * a.s, &b) != 0) return 0;
            }
        }
        // From step 32, when s crowds one end, a trial point 20% in from the opposite end cuts the
        // bracket down. It is taken only if its sign differs from that of r, so that the foot lies
        // between them.
        if (step >= 32) {
            const double w = b.s - a.s;
            bracket_value q;
            if (s > b.s - 0.05 * w) {
                if (eval_bracket(curve, P, 0.8 * a.s + 0.2 * b.s, &q) != 0) return 0;
                if (q.g * r.g < 0.0) a = q;
            } else if (s < a.s + 0.05 * w) {
                if (eval_bracket(curve, P, 0.2 * a.s + 0.8 * b.s, &q) != 0) return 0;
                if (q.g * r.g < 0.0) b = q;
            }
        }
        // The ends may have moved since s was computed; a value outside them, or NaN, becomes the
        // midpoint.
        if (!(s >= a.s && s <= b.s)) s = 0.5 * (a.s + b.s);
    }
    return 0;
}

}  // namespace

int project_point_on_nurbs_pcurve_from(gco_pcurve* curve, const double P[3], int32_t mode, double tol, double* t,
                                       double foot[3], double* dist) {
    if (curve == nullptr || P == nullptr || t == nullptr || foot == nullptr || dist == nullptr) return -1;
    const bool usable = curve->degree >= 1 && curve->npoints >= curve->degree + 1 && curve->points != nullptr &&
                        curve->knots != nullptr && std::isfinite(*t);
    if (mode == 1 && usable) {
        double x = *t;
        // The stages work on a copy, so the general inversion still receives the caller's start
        // parameter when they fail.
        const int newton = newton_pcurve_foot(curve, P, tol, &x, foot, dist);
        if (newton == 1) {
            *t = x;
            return 0;
        }
        if (newton == 0 && bracket_pcurve_foot(curve, P, tol, &x, foot, dist) == 1) {
            *t = x;
            return 0;
        }
    }
    return general_pcurve_foot(curve, P, tol, t, foot, dist);
}
