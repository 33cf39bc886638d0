// The B-spline fit of a curve entity (see curve_bspline_fit.h).
//
// Sections: the angle step and the sample parameters; the knot choice by
// tangent turning; the interpolation parameters and the knot vector; the
// fit itself (surface-pair mode, initial control points, the new pcurve and
// its massage).
#include "repair/fixups/curve_bspline_fit.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/bspline_form_checks.h"
#include "geometry/curve_dispatch.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_edit.h"
#include "geometry/string_eval.h"
#include "math/bspline_basis.h"
#include "math/vector_math.h"
#include "repair/fixups/bspline_point_massage.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kMaxDegree = 25;
constexpr int32_t kMaxPoints = 32767;       // the pcurve's 16-bit count
constexpr double kTangentFloor = 1e-7;      // |D0| |D1| below this: no turning
constexpr double kSenseChange = -1e-4;      // cross products pointing apart: the curve turns the other way
constexpr double kSurfaceTangentCosine = 0.86;

// Appends the sample parameters start + i (end - start) / s, i = 0..s, the
// last exactly end.
void equal_spans(double start, double end, int32_t s, std::vector<double>& out) {
    for (int32_t i = 0; i < s; ++i) out.push_back(start + i * (end - start) / s);
    out.push_back(end);
}

// Knot values of a pcurve in the stored form, its own when it has them,
// else the clamped integer vector of its form.
bool pcurve_knots(const gco_pcurve* pc, std::vector<double>& knots) {
    if (pc == nullptr || pc->degree < 1 || pc->npoints < pc->degree + 1) return false;
    const int32_t nk = pc->npoints + pc->degree - 1;
    knots.assign(static_cast<size_t>(nk), 0.0);
    if (pc->knots != nullptr) {
        std::memcpy(knots.data(), pc->knots, sizeof(double) * static_cast<size_t>(nk));
    } else if (make_clamped_knots(pc->degree, nk, knots.data()) != 0) {
        return false;
    }
    return knots_rising(nk, knots.data());
}

// The knot list of the fit from the samples and their first derivatives
// (6 doubles per sample, the derivative last), by the turning of the tangent.
std::vector<double> choose_knots(const std::vector<double>& s, const std::vector<double>& pd, double t) {
    const size_t N = s.size();
    std::vector<double> w{s[0]};
    double carry = 0.0, Cprev[3] = {0, 0, 0};
    for (size_t i = 1; i < N; ++i) {
        const double* D0 = &pd[6 * (i - 1) + 3];
        const double* D1 = &pd[6 * i + 3];
        const double dot = dot3(D0, D1);
        const double F = std::sqrt(dot3(D0, D0) * dot3(D1, D1));
        const double theta = (F <= kTangentFloor || F < dot) ? 0.0 : std::acos(dot / F);
        double C[3];
        cross_product(D0, D1, C);
        double m = 0.0;
        if (i >= 2 && dot3(C, Cprev) < kSenseChange) {
            if (w.size() >= 2) {
                const double last_span = w.back() - w[w.size() - 2];
                if (s[i - 1] - w.back() < 0.5 * last_span) w.back() -= 0.2 * last_span;
            }
            w.push_back(s[i - 1]);
            m = theta;
        } else {
            m = carry + theta;
        }
        std::memcpy(Cprev, C, sizeof C);
        if (i == N - 1) {
            if (m < 0.1 * t && w.size() >= 2) {
                w.back() = s[N - 1];
            } else {
                const bool had_two = w.size() >= 2;
                w.push_back(s[N - 1]);
                if (had_two) {
                    const size_t L = w.size() - 2;
                    const double mid = 0.5 * (w[L - 1] + w[L + 1]);
                    if (w[L] > mid) w[L] = mid;
                }
            }
        } else if (m > t) {
            const int32_t k = static_cast<int32_t>(std::floor(m / t));
            const double base = w.back(), step = (s[i] - base) * t / m;
            for (int32_t b = 1; b <= k; ++b) w.push_back(base + b * step);
            m -= k * t;
        }
        carry = m;
    }
    return w;
}

// Interpolation parameters for degree d over the knot list w (which an even
// degree with fewer than four knots reduces to its ends).
std::vector<double> interpolation_parameters(int32_t d, std::vector<double>& w) {
    std::vector<double> x;
    const auto inside = [&x](double a, double b, int32_t h) {
        for (int32_t i = 1; i <= h; ++i) x.push_back(a + i * (b - a) / (h + 1));
    };
    if (d % 2 == 1) {
        const int32_t h = (d - 1) / 2;
        const size_t A = w.size();
        if (A == 2) {
            for (int32_t i = 0; i <= d; ++i) x.push_back(i == d ? w[1] : w[0] + i * (w[1] - w[0]) / d);
            return x;
        }
        x.push_back(w[0]);
        inside(w[0], w[1], h);
        for (size_t k = 1; k + 1 < A; ++k) x.push_back(w[k]);
        inside(w[A - 2], w[A - 1], h);
        x.push_back(w[A - 1]);
        return x;
    }
    const int32_t h = d / 2;
    if (w.size() < 4) {
        w = {w.front(), w.back()};
        for (int32_t i = 0; i <= d; ++i) x.push_back(i == d ? w[1] : w[0] + i * (w[1] - w[0]) / d);
        return x;
    }
    const size_t A = w.size();
    const double m1 = 0.5 * (w[1] + w[2]), mL = 0.5 * (w[A - 3] + w[A - 2]);
    x.push_back(w[0]);
    for (int32_t i = 1; i <= h; ++i) x.push_back(w[0] + i * (m1 - w[0]) / (h + 1));
    for (size_t k = 1; k + 2 < A; ++k) x.push_back(0.5 * (w[k] + w[k + 1]));
    for (int32_t i = 1; i <= h; ++i) x.push_back(mL + i * (w[A - 1] - mL) / (h + 1));
    x.push_back(w[A - 1]);
    return x;
}

}  // namespace

double bspline_fit_angle_step(int32_t d, int32_t r) {
    if (r < d) {
        if (d <= 3) return 0.2;
        if (d <= 8) return 0.2 + 0.3 * (d - 3) / 5.0;
        return 0.5;
    }
    if (d <= 3) return 0.5;
    if (d <= 8) return 0.5 + (d - 3) / 5;
    return 1.57079;
}

int bspline_fit_samples(gco_data* block, int32_t curve_id, int32_t degree, double** samples, int32_t* count) {
    if (samples == nullptr || count == nullptr) return -1;
    *samples = nullptr;
    *count = 0;
    const int32_t type = slot_entity_type(block, curve_id);
    std::vector<double> s;
    if (type == GCO_CONIC) {
        const auto* conic = static_cast<const gco_conic*>(block[curve_id].entity);
        const double start = conic->start_angle, end = conic->end_angle;
        if (!std::isfinite(start) || !std::isfinite(end) || !(end > start)) return -1;
        int32_t spans = 0;
        if (conic->type == 'a' || conic->type == 'e' || conic->type == 'h') {
            if (!(conic->hmajor > 0.0) || !std::isfinite(conic->hmajor)) return -1;
            if (conic->type != 'a' && (!(conic->hminor > 0.0) || !std::isfinite(conic->hminor))) return -1;
            const double range = end - start;
            // An arc or ellipse turns once at most; a hyperbola's parameter
            // beyond 50 lies past any model extent (cosh 50 is 2.6e21).
            if (conic->type != 'h' && range > 2 * kPi * (1 + 1e-9)) return -1;
            if (conic->type == 'h' && (std::fabs(start) > 50 || std::fabs(end) > 50)) return -1;
            const double q = degree <= 4 ? range * 0.5 : degree <= 8 ? range * 0.25 : range / kPi;
            if (!(q < 1e6)) return -1;   // a range no curve of the model has
            spans = static_cast<int32_t>(std::floor(q)) + 1;
        } else if (conic->type == 'p') {
            const double a = conic->hmajor;
            if (!std::isfinite(a) || !(std::fabs(a) > 0.0)) return -1;
            spans = 1 + (start * end < 0 ? 1 : 0) + (start < -2 * a ? 1 : 0) + (end > 2 * a ? 1 : 0);
        } else {
            return -1;
        }
        equal_spans(start, end, spans, s);
    } else if (type == GCO_PCURVE) {
        const auto* pc = static_cast<const gco_pcurve*>(block[curve_id].entity);
        std::vector<double> knots;
        if (!pcurve_knots(pc, knots)) return -1;
        int32_t K = 0;
        double* distinct = nullptr;
        compress_parameter_values(knots.data(), static_cast<int32_t>(knots.size()), pc->degree, &K, &distinct);
        if (K < 2 || distinct == nullptr) {
            std::free(distinct);
            return -1;
        }
        const int32_t p = pc->degree;
        s.push_back(distinct[0]);
        for (int32_t j = 1; j < K; ++j) {
            for (int32_t b = 1; b < p; ++b) s.push_back(distinct[j - 1] + b * (distinct[j] - distinct[j - 1]) / p);
            s.push_back(distinct[j]);
        }
        std::free(distinct);
    } else {
        return -1;
    }
    *samples = static_cast<double*>(std::malloc(sizeof(double) * s.size()));
    if (*samples == nullptr) return -1;
    std::memcpy(*samples, s.data(), sizeof(double) * s.size());
    *count = static_cast<int32_t>(s.size());
    return 0;
}

int curve_to_bspline_fit(gco_data* block, int32_t curve_id, int32_t degree, int32_t reference_degree,
                         int32_t surface_1, int32_t surface_2, double tolerance, gco_pcurve** result) {
    return curve_to_bspline_fit(block, curve_id, degree, reference_degree, surface_1, surface_2, tolerance, result,
                                kMassageWorkBound);
}

int curve_to_bspline_fit(gco_data* block, int32_t curve_id, int32_t degree, int32_t reference_degree,
                         int32_t surface_1, int32_t surface_2, double tolerance, gco_pcurve** result,
                         int64_t work_bound) {
    if (result == nullptr) return -1;
    int64_t work = work_bound > 0 ? work_bound : 0;
    *result = nullptr;
    if (block == nullptr || curve_id < 0 || block[curve_id].header == nullptr) return -1;
    if (degree < 1 || degree > kMaxDegree || !(tolerance > 0.0)) return -1;
    const int32_t type = slot_entity_type(block, curve_id);
    if (type == GCO_STRING) {
        // The string stays in its entity: the caller installs the pcurve
        // (freeing the string) or discards it, and nothing is lost either way.
        gco_pcurve* pc = nullptr;
        if (string_to_pcurve(static_cast<const gco_string*>(block[curve_id].entity), &pc) != 0 || pc == nullptr)
            return -1;
        *result = pc;
        return 0;
    }
    const double t = bspline_fit_angle_step(degree, reference_degree);

    // Samples and their derivatives.
    double* raw = nullptr;
    int32_t N = 0;
    if (bspline_fit_samples(block, curve_id, degree, &raw, &N) != 0 || N < 2) {
        std::free(raw);
        return -1;
    }
    const std::vector<double> s(raw, raw + N);
    std::free(raw);
    std::vector<double> pd(6 * static_cast<size_t>(N));
    if (eval_gco_curve_derivs(block, curve_id, N, s.data(), 0, pd.data()) != 0) return -1;
    for (double v : pd)
        if (!std::isfinite(v)) return -1;

    // Knots, interpolation parameters, knot vector.
    std::vector<double> w = choose_knots(s, pd, t);
    if (w.size() < 2) return -1;
    const std::vector<double> x = interpolation_parameters(degree, w);
    const int32_t A = static_cast<int32_t>(w.size());
    const int32_t n = degree + A - 1;
    if (n > kMaxPoints || static_cast<int32_t>(x.size()) != n) return -1;
    std::vector<double> knots;
    knots.reserve(static_cast<size_t>(n + degree - 1));
    for (int32_t i = 0; i < degree; ++i) knots.push_back(w[0]);
    for (int32_t i = 1; i + 1 < A; ++i) knots.push_back(w[i]);
    for (int32_t i = 0; i < degree; ++i) knots.push_back(w[A - 1]);

    // Points of the curve at the interpolation parameters.
    std::vector<double> points(3 * static_cast<size_t>(n));
    if (eval_gco_curve(block, curve_id, n, x.data(), 0, points.data()) != 0) return -1;
    for (double v : points)
        if (!std::isfinite(v)) return -1;

    // Surface-pair mode: the mean of the two feet where the surfaces are
    // close to tangent or a point cannot be projected onto both.
    int32_t mode = kMassageOntoIntersection;
    if (surface_2 >= 1) {
        double uva[2] = {0, 0}, uvb[2] = {0, 0};
        for (int32_t i = 0; i < n; ++i) {
            // Out of work: the massage that follows ends at its first target.
            if (work < kMassageWorkMeanOfFeet) {
                work = 0;
                break;
            }
            work -= kMassageWorkMeanOfFeet;
            double P[3] = {points[3 * i], points[3 * i + 1], points[3 * i + 2]}, na[3], nb[3];
            if (project_point_to_surface_pair(block, surface_1, surface_2, 0.1 * tolerance, P, na, nb, uva, uvb,
                                              i == 0 ? 0 : 1) != 0 ||
                std::fabs(dot3(na, nb)) > kSurfaceTangentCosine) {
                mode = kMassageOntoMean;
                break;
            }
        }
    }

    // Initial control points: each inner point mirrored through its foot on
    // the line through its neighbours.
    for (int32_t k = 1; k + 1 < n; ++k) {
        double foot[3], param = 0, dist = 0;
        if (point_line_projection(&points[3 * (k - 1)], &points[3 * (k + 1)], &points[3 * k], 3, foot, &param,
                                  &dist) != 0)
            continue;
        for (int i = 0; i < 3; ++i) points[3 * k + i] = 2 * points[3 * k + i] - foot[i];
    }

    std::vector<double> p4(4 * static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) {
        for (int i = 0; i < 3; ++i) p4[4 * j + i] = points[3 * j + i] - points[i];
        p4[4 * j + 3] = 1.0;
    }
    const double origin[3] = {points[0], points[1], points[2]};
    gco_pcurve* pc = create_pcurve(702, static_cast<int>(degree), static_cast<int>(n), p4.data(), knots.data(),
                                   origin, 0, static_cast<const double*>(nullptr), 0, 0, 0, 0, 0);
    if (pc == nullptr) return -1;
    std::vector<double> weights(static_cast<size_t>(n), 1.0);
    const int status = massage_bspline_to_curve(block, curve_id, surface_1, surface_2 >= 1 ? surface_2 : -1, pc,
                                                tolerance, n, degree, knots.data(), points.data(), weights.data(), 0,
                                                mode, &work);
    *result = pc;
    return status;
}
