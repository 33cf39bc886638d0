// Conversion of conics into pcurves (see conic_conversion.h).
//
// Sections, in order: frame and assembly helpers; the exact conversion (arcs
// and ellipses, hyperbolas, parabolas, clean-up); the Bezier span fit; the
// polynomial conversions.
//
// Exact arcs (The NURBS Book, 7.5): a span of sweep dt is the rational
// quadratic Bezier with its ends on the curve, its middle point where the end
// tangents meet and middle weight cos(dt / 2); an ellipse is the affine image
// of a circle, so the same weights serve. A full turn takes six spans:
//
//     knots  t0 t0  t1 t1  t2 t2 ... t6 t6        (stored: 2 per span end)
//     points E0 M0 E1 M1 E2 ... M5 E6             (weights 1 c 1 c ... c 1)
#include "geometry/conic_conversion.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/message_log.h"
#include "gco/objects/curves.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/pcurve.h"
#include "geometry/curve_moves.h"
#include "geometry/bezier_span_fit.h"
#include "math/bspline_basis.h"
#include "geometry/conic_eval.h"
#include "geometry/lines_planes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Largest sweep of each span count of the exact conversion (k pi / 3 plus about
// 0.0091368); the first two bounds are strict, the others not.
constexpr double kSweepBounds[6] = {1.0563343654358, 2.1035319321, 3.150729498,
                                    4.197927065436, 5.245124465145, 6.283186};
// A sweep above this is a full turn, converted as exactly 2 pi.
constexpr double kFullTurnFrom = 6.283184;
constexpr double kTwoPi = 6.283185307179586;
// Hyperbola branch half width (just below pi / 2).
constexpr double kBranchHalfWidth = 1.57079632;
// Hyperbola: end points closer than this to a common line through the centre
// take their mean as middle point; a sweep whose cosine is within this of 1
// takes the second middle-weight formula.
constexpr double kHyperbolaMinCross = 1e-5;
constexpr double kHyperbolaMinAngle = 1e-5;
// Clean-up of hyperbolas and parabolas.
constexpr double kFarOrigin = 1000.0;
constexpr double kShortRange = 0.01;
constexpr double kSmallFirstWeight = 0.1;
constexpr double kTinyWeight = 1e-6;
// Polynomial conversions.
constexpr double kNarrowSpan = 0.501 * kPi;
constexpr double kWideSpan = 1.001 * kPi;
constexpr int32_t kSamplesPerSpan = 15;
constexpr int32_t kFirstOrder = 4;
constexpr int32_t kLastOrder = 10;
constexpr double kLargeConic = 1300.0;
constexpr double kHugeConic = 300000.0;
// A pcurve holds at most this many control points (16-bit count).
constexpr int32_t kMaxPoints = 32767;
// Highest degree of the fixed-degree fit: its normal equations grow with the
// square of the order and lose all precision long before this.
constexpr int32_t kMaxFitDegree = 32;

// ---- Frame and assembly helpers -----------------------------------------------------------

// Origin O and axes X, Y of the conic's frame.
struct Frame {
    double O[3], X[3], Y[3], Z[3];
    double c, s;   // cos theta, sin theta

    explicit Frame(const gco_conic* conic) {
        const double vertex[3] = {conic->vertex.x, conic->vertex.y, conic->vertex.z};
        matrix_times_vector3(vertex, &conic->orient[0][0], O, X, Y, Z);
        c = std::cos(conic->theta);
        s = std::sin(conic->theta);
    }

    // Appends the in-plane point (x, y), turned by theta and placed relative to
    // O, with weight w.
    void place(double x, double y, double w, std::vector<double>& points) const {
        const double xr = x * c - y * s, yr = x * s + y * c;
        for (int k = 0; k < 3; ++k) points.push_back(xr * X[k] + yr * Y[k]);
        points.push_back(w);
    }
};

// A conic range the conversions can use: finite and increasing.
bool range_usable(const gco_conic* conic) {
    return std::isfinite(conic->start_angle) && std::isfinite(conic->end_angle) &&
           conic->end_angle > conic->start_angle;
}

int make_pcurve(int32_t degree, const std::vector<double>& points, const std::vector<double>& knots,
                const double origin[3], int rational, gco_pcurve** result) {
    const double extents[2] = {knots.front(), knots.back()};
    const int npoints = static_cast<int>(points.size() / 4);
    *result = create_pcurve(702, static_cast<int>(degree), npoints, points.data(), knots.data(), origin, 0,
                            extents, 0, rational, 0, 0, 0);
    return *result != nullptr ? 0 : -1;
}

// ---- Exact conversion --------------------------------------------------------------------------

int exact_arc_or_ellipse(const gco_conic* conic, std::vector<double>& points, std::vector<double>& knots) {
    const double start = conic->start_angle;
    double end = conic->end_angle;
    const double D = end - start;
    int spans = 0;
    for (int i = 0; i < 6 && spans == 0; ++i) {
        if (i < 2 ? D < kSweepBounds[i] : D <= kSweepBounds[i]) spans = i + 1;
    }
    if (spans == 0) return -1;
    if (D > kFullTurnFrom) end = start + kTwoPi;
    const Frame frame(conic);
    const double a = conic->hmajor, b = conic->type == 'a' ? conic->hmajor : conic->hminor;
    const double dt = (end - start) / spans;
    const double w = std::cos(dt / 2);
    for (int q = 0; q <= spans; ++q) {
        const double t = q < spans ? start + q * dt : end;
        frame.place(a * std::cos(t), b * std::sin(t), 1.0, points);
        knots.push_back(t);
        knots.push_back(t);
        if (q < spans) {
            const double m = t + dt / 2;
            frame.place(a * std::cos(m) / w, b * std::sin(m) / w, w, points);
        }
    }
    return 0;
}

int exact_hyperbola(const gco_conic* conic, std::vector<double>& points, std::vector<double>& knots) {
    const double t0 = conic->start_angle, t1 = conic->end_angle;
    const double k = std::floor((std::fabs(t0) + kPi / 2) / kPi);
    if (std::fabs(t0) < k * kPi - kBranchHalfWidth || std::fabs(t1) > k * kPi + kBranchHalfWidth) return -1;
    // Both ends between the same two asymptote parameters (odd multiples of
    // pi / 2): a range across one has no finite curve to convert.
    if (std::floor((t0 + kPi / 2) / kPi) != std::floor((t1 + kPi / 2) / kPi)) return -1;
    const double a = conic->hmajor, b = conic->hminor;
    const double c0 = std::cos(t0), c1 = std::cos(t1);
    const double x0 = a / c0, y0 = b * std::tan(t0), x1 = a / c1, y1 = b * std::tan(t1);
    const double w0 = 2 * c0 / (1 + c0), w2 = 2 * c1 / (1 + c1);
    // Middle point: where the end tangents meet.
    const double g = x0 * y1 - x1 * y0;
    double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    if (!(std::fabs(g) < kHyperbolaMinCross)) {
        mx = (y1 - y0) * a * a / g;
        my = (x1 - x0) * b * b / g;
    }
    const double dt = t1 - t0, cd = std::cos(dt);
    double h;
    if (std::fabs(1 - cd) > kHyperbolaMinAngle) {
        const double ds = std::sin(t1) - std::sin(t0);
        h = 0.5 * w0 * w2 * ds * ds / (c0 * c1 * (1 - cd));
    } else {
        h = w0 * w2 * (1 - dt / (kPi - 2 * t0)) * (1 - dt / (kPi - 2 * t1));
    }
    if (h < 0.0) {
        log_warn("CONIC_HYPERBOLA - warning hsq -ve value = %g \n", h);
        h = -h;
        print_conic(conic);
    }
    // The middle weight takes the sign of the end weights: on the branch about
    // pi they are negative, and a positive middle weight would trace the
    // conic's other arc, through infinity.
    const double w1 = w0 < 0.0 ? -std::sqrt(h) : std::sqrt(h);
    if (!std::isfinite(w1) || !std::isfinite(mx) || !std::isfinite(my)) return -1;
    const Frame frame(conic);
    frame.place(x0, y0, w0, points);
    frame.place(mx, my, w1, points);
    frame.place(x1, y1, w2, points);
    knots = {t0, t0, t1, t1};
    return 0;
}

int exact_parabola(const gco_conic* conic, std::vector<double>& points, std::vector<double>& knots,
                   double origin[3]) {
    const double ends[2] = {0.0, 1.0};
    double rec[12];
    if (eval_conic_derivs(conic, 2, ends, 1, rec) != 0) return -1;
    double ta = 0.0, tb = 0.0, M[3];
    if (line_intersection_3d(rec, rec + 3, rec + 6, rec + 9, &ta, &tb, M) != 1) return -1;
    for (int k = 0; k < 3; ++k) origin[k] = rec[k];
    points = {0.0, 0.0, 0.0, 1.0, M[0] - rec[0], M[1] - rec[1], M[2] - rec[2], 1.0,
              rec[6] - rec[0], rec[7] - rec[1], rec[8] - rec[2], 1.0};
    knots = {conic->start_angle, conic->start_angle, conic->end_angle, conic->end_angle};
    return 0;
}

// Hyperbolas and parabolas: origin near the curve, a short range on 0 .. 1,
// small first weights scaled.
void clean_up(std::vector<double>& points, std::vector<double>& knots, double origin[3]) {
    const std::size_t n = points.size() / 4;
    if (std::fabs(origin[0]) > kFarOrigin || std::fabs(origin[1]) > kFarOrigin || std::fabs(origin[2]) > kFarOrigin) {
        const double first[3] = {points[0], points[1], points[2]};
        for (std::size_t i = 0; i < n; ++i) {
            for (int k = 0; k < 3; ++k) points[4 * i + k] -= first[k];
        }
        for (int k = 0; k < 3; ++k) origin[k] += first[k];
    }
    if (knots[n - 1] - knots[0] < kShortRange) {
        const double k0 = knots[0], width = knots[n] - knots[0];
        for (double& k : knots) k = (k - k0) / width;
    }
    const double w0 = points[3];
    if (w0 < kSmallFirstWeight) {
        // Scaling every weight alike leaves the curve unchanged; a first weight
        // that is negative (the branch about pi) is scaled as well.
        for (std::size_t i = 0; i < n; ++i) points[4 * i + 3] = std::fabs(w0) > kTinyWeight ? points[4 * i + 3] / w0 : 1.0;
    }
}

// ---- Polynomial conversions ---------------------------------------------------------------------

// Fits the conic with m spans of equal parameter width; by_tol raises the
// order from 4 while a span misses tol, otherwise the order is fixed.
int fit_conic(const gco_conic* conic, bool by_tol, double tol, int32_t fixed_order, int32_t samples_per_span,
              double span_width, gco_pcurve** result) {
    const double start = conic->start_angle, end = conic->end_angle;
    int64_t m;
    if (conic->type == 'p') {
        m = start * end < 0.0 ? 2 : 1;
        if (start < -2 * conic->hmajor) ++m;
        if (end > 2 * conic->hmajor) ++m;
    } else {
        const double spans = (end - start) / span_width;
        if (!(spans < static_cast<double>(kMaxPoints))) return -1;
        m = static_cast<int64_t>(spans) + 1;
    }
    const int32_t max_order = by_tol ? kLastOrder : fixed_order;
    if (m * (max_order - 2) + 2 > kMaxPoints) return -1;
    const int32_t S = samples_per_span;
    const int64_t N = S * m + 1;

    // Samples and end tangents (with respect to the span parameter).
    std::vector<double> rel(static_cast<std::size_t>(N));
    for (int64_t i = 0; i < N; ++i) rel[i] = i == N - 1 ? 1.0 : static_cast<double>(i) / (N - 1);
    std::vector<double> pts(3 * static_cast<std::size_t>(N));
    if (eval_conic(conic, static_cast<int32_t>(N), rel.data(), 1, pts.data()) != 0) return -1;
    std::vector<double> ends(static_cast<std::size_t>(m + 1));
    for (int64_t i = 0; i <= m; ++i) ends[i] = i == m ? 1.0 : static_cast<double>(i) / m;
    std::vector<double> tangents(6 * static_cast<std::size_t>(m + 1));
    if (eval_conic_derivs(conic, static_cast<int32_t>(m + 1), ends.data(), 1, tangents.data()) != 0) return -1;
    const double dt = (end - start) / m;
    for (int64_t i = 0; i <= m; ++i) {
        for (int k = 3; k < 6; ++k) tangents[6 * i + k] *= dt;
    }
    std::vector<double> local(static_cast<std::size_t>(S) + 1);
    for (int32_t j = 0; j <= S; ++j) local[j] = j == S ? 1.0 : static_cast<double>(j) / S;

    int32_t order = by_tol ? kFirstOrder : fixed_order;
    std::vector<std::vector<double>> spans(static_cast<std::size_t>(m));
    auto fit = [&](int64_t k) {
        spans[k].assign(3 * static_cast<std::size_t>(order), 0.0);
        return fit_bezier_span_tangents(&pts[3 * static_cast<std::size_t>(k * S)], S + 1, local.data(),
                                        &tangents[6 * k + 3], &tangents[6 * (k + 1) + 3], 3, order, spans[k].data());
    };
    bool stale = false;
    for (int64_t k = 0; k < m; ++k) {
        if (fit(k) != 0) return -1;
        if (!by_tol) continue;
        double error = 0.0;
        bezier_fit_max_error(&pts[3 * static_cast<std::size_t>(k * S)], S + 1, local.data(), 3, order,
                             spans[k].data(), &error);
        while (error > tol && order < kLastOrder) {
            ++order;
            if (k > 0) stale = true;
            if (fit(k) != 0) return -1;
            bezier_fit_max_error(&pts[3 * static_cast<std::size_t>(k * S)], S + 1, local.data(), 3, order,
                                 spans[k].data(), &error);
        }
    }
    if (stale) {
        for (int64_t k = 0; k < m; ++k) {
            if (fit(k) != 0) return -1;
        }
    }

    // Assembly: relative to the start point; each span's first inner point
    // takes the place of the joint before it.
    const int32_t p = order - 1;
    const double origin[3] = {pts[0], pts[1], pts[2]};
    std::vector<double> points = {0.0, 0.0, 0.0, 1.0};
    for (int64_t k = 0; k < m; ++k) {
        for (int32_t i = 1; i < order; ++i) {
            const double* c = &spans[k][3 * static_cast<std::size_t>(i)];
            if (k > 0 && i == 1) points.resize(points.size() - 4);
            points.insert(points.end(), {c[0] - origin[0], c[1] - origin[1], c[2] - origin[2], 1.0});
        }
    }
    std::vector<double> knots = {start};
    for (int64_t i = 0; i < m; ++i) knots.insert(knots.end(), static_cast<std::size_t>(p - 1), start + i * dt);
    knots.insert(knots.end(), static_cast<std::size_t>(p), end);
    return make_pcurve(p, points, knots, origin, 0, result);
}

bool fit_type_ok(const gco_conic* conic) {
    return conic->type == 'a' || conic->type == 'e' || conic->type == 'h' || conic->type == 'p';
}

}  // namespace

int conic_to_nurbs_pcurve(const gco_conic* conic, gco_pcurve** result) {
    if (result == nullptr) return -1;
    *result = nullptr;
    if (conic == nullptr || !range_usable(conic)) return -1;
    std::vector<double> points, knots;
    double origin[3];
    int status = -1;
    switch (conic->type) {
        case 'a':
        case 'e': {
            status = exact_arc_or_ellipse(conic, points, knots);
            const Frame frame(conic);
            for (int k = 0; k < 3; ++k) origin[k] = frame.O[k];
            break;
        }
        case 'h': {
            status = exact_hyperbola(conic, points, knots);
            const Frame frame(conic);
            for (int k = 0; k < 3; ++k) origin[k] = frame.O[k];
            if (status == 0) clean_up(points, knots, origin);
            break;
        }
        case 'p':
            status = exact_parabola(conic, points, knots, origin);
            if (status == 0) clean_up(points, knots, origin);
            break;
        default: return -1;
    }
    if (status != 0) return -1;
    return make_pcurve(2, points, knots, origin, 1, result);
}

int conic_to_pcurve_by_tol(const gco_conic* conic, double tol, gco_pcurve** result) {
    if (result == nullptr) return -1;
    *result = nullptr;
    if (conic == nullptr || !fit_type_ok(conic) || !range_usable(conic)) return -1;
    return fit_conic(conic, true, tol, 0, kSamplesPerSpan, kNarrowSpan, result);
}

int conic_to_pcurve_by_degree(const gco_conic* conic, int32_t degree, gco_pcurve** result) {
    if (result == nullptr) return -1;
    *result = nullptr;
    if (conic == nullptr || !fit_type_ok(conic) || !range_usable(conic)) return -1;
    // The span fit needs order 4 at least.
    if (degree < 3 || degree > kMaxFitDegree) return -1;
    const bool narrow = degree < 9 || ((degree == 9 || degree == 10) && conic->hmajor > kLargeConic) ||
                        conic->hmajor > kHugeConic;
    const int32_t samples = degree > 10 ? degree + 5 : kSamplesPerSpan;
    return fit_conic(conic, false, 0.0, degree + 1, samples, narrow ? kNarrowSpan : kWideSpan, result);
}

// ---- Bezier span fit --------------------------------------------------------------------------------

void bezier_tangent_fit_matrix(int32_t n, const double* params, int32_t order, double* matrix, double* power_t,
                               double* power_1mt) {
    bezier_fit_normal_matrix(n, params, order, 2, matrix, power_t, power_1mt);
}

int fit_bezier_span_tangents(const double* points, int32_t n, const double* params, const double* start_tangent,
                             const double* end_tangent, int32_t dim, int32_t order, double* control) {
    if (order < 4 || n < 2 || dim < 1 || points == nullptr || params == nullptr || start_tangent == nullptr ||
        end_tangent == nullptr || control == nullptr)
        return -1;
    const int32_t d = order - 1;
    const std::size_t dd = static_cast<std::size_t>(dim);
    const double* first = points;
    const double* last = points + static_cast<std::size_t>(n - 1) * dd;
    for (std::size_t c = 0; c < dd; ++c) {
        control[c] = first[c];
        control[dd + c] = first[c] + start_tangent[c] / d;
        control[(order - 2) * dd + c] = last[c] - end_tangent[c] / d;
        control[(order - 1) * dd + c] = last[c];
    }
    if (order == 4) return 0;
    if (n < order) return -1;
    return solve_bezier_inner_points(points, n, params, dim, order, 2, control);
}

int bezier_fit_max_error(const double* points, int32_t n, const double* params, int32_t dim, int32_t order,
                         const double* control, double* error) {
    if (error == nullptr) return 0;
    *error = HUGE_VAL;
    if (points == nullptr || params == nullptr || control == nullptr || n < 1 || dim < 1 || order < 1) return 0;
    const std::size_t dd = static_cast<std::size_t>(dim);
    std::vector<double> out(2 * dd);
    double worst = 0.0;
    for (int32_t l = 0; l < n; ++l) {
        if (bezier_point_and_tangent(control, order - 1, dim, params[l], out.data()) != 0) return 0;
        double sum = 0.0;
        for (std::size_t c = 0; c < dd; ++c) {
            const double diff = out[c] - points[l * dd + c];
            sum += diff * diff;
        }
        if (sum > worst) worst = sum;
    }
    *error = std::sqrt(worst);
    return 0;
}
