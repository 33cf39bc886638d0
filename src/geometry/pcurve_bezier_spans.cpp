// Bezier spans of B-spline curves by knot insertion, with the polynomial
// refit of rational spans.
#include "geometry/pcurve_bezier_spans.h"

#include <cmath>
#include <cstddef>

#include "gco/objects/pcurve.h"
#include "geometry/conic_conversion.h"
#include "geometry/rational_bezier_fit.h"
#include "math/bspline_basis.h"

namespace {

// Samples of the rational span at i / 14: out (15 x dim), params (15).
int sample_rational_span(const double* pts, const double* w, int32_t a, int32_t dim, double* out, double* params) {
    // Homogeneous control points, dim + 1 doubles each: the coordinates multiplied by the weight,
    // then the weight itself. For dim 3 the stride is 4, and the weight of point i sits at h[4 i +
    // 3].
    std::vector<double> h(static_cast<std::size_t>(a + 1) * static_cast<std::size_t>(dim + 1));
    for (int32_t i = 0; i <= a; ++i) {
        // Written as a negated comparison so that a NaN weight is refused together with zero and
        // negative ones.
        if (!(w[i] > 0.0)) return -1;
        for (int32_t c = 0; c < dim; ++c) h[i * (dim + 1) + c] = pts[i * dim + c] * w[i];
        h[i * (dim + 1) + dim] = w[i];
    }
    for (int32_t i = 0; i < kBezierRefitSamples; ++i) {
        // Fifteen samples make fourteen equal steps, so i = 0 gives exactly 0, i = 7 gives 0.5 and
        // i = 14 exactly 1; both span ends are among the samples.
        params[i] = static_cast<double>(i) / (kBezierRefitSamples - 1);
        if (rational_bezier_point(h.data(), dim, a, params[i], out + i * dim) != 0) return -1;
    }
    return 0;
}

// Each pointer is tested because the callers clear their outputs before they check them for null.
void clear_outputs(std::vector<double>* points, std::vector<double>* breaks, int32_t* s, int32_t* q) {
    if (points) points->clear();
    if (breaks) breaks->clear();
    if (s) *s = 0;
    if (q) *q = 0;
}

}  // namespace

int fit_rational_bezier_span_at_degree(const double* span_points, const double* weights, int32_t a, int32_t dim,
                                       int32_t target, double* out) {
    return rational_bezier_to_polynomial(span_points, weights, a, dim, target, out);
}

int refit_rational_bezier_span(const double* span_points, const double* weights, int32_t a, double tol,
                               int32_t max_degree, int32_t dim, int32_t* degree, double* out) {
    // dim may not exceed 3, because the sample buffer below has room for three doubles per sample.
    if (!span_points || !weights || !degree || !out || a < 1 || dim < 1 || dim > 3) return -1;
    if (*degree < 3 || *degree > max_degree) return -1;
    double samples[kBezierRefitSamples * 3];
    double params[kBezierRefitSamples];
    if (sample_rational_span(span_points, weights, a, dim, samples, params) != 0) return -1;
    // k counts the points of the fit, one more than its degree: a start degree of 4 begins with k
    // = 5.
    int32_t k = *degree + 1;
    for (;;) {
        if (fit_rational_bezier_span_at_degree(span_points, weights, a, dim, k - 1, out) != 0) return -1;
        // Starts at infinity, so a measurement that leaves err unwritten counts as out of
        // tolerance and the degree goes on rising.
        double err = HUGE_VAL;
        bezier_fit_max_error(samples, kBezierRefitSamples, params, dim, k, out, &err);
        // The loop also ends at the highest degree, with max_degree 9 at k = 10, whatever the
        // error; out then holds the last fit, since every pass overwrites it. A NaN error ends the
        // loop as well.
        if (!(err > tol) || k >= max_degree + 1) break;
        ++k;
    }
    *degree = k - 1;
    return 0;
}

int bspline_bezier_control_points(const double* points, int32_t n, int32_t p, const double* knots, int32_t rational,
                                  const double* weights, std::vector<double>* pts, std::vector<double>* w,
                                  std::vector<double>* starts) {
    // The outputs are emptied before any input is read, so points, knots and weights must not lie
    // inside these vectors.
    if (pts) pts->clear();
    if (w) w->clear();
    if (starts) starts->clear();
    if (!points || !knots || !pts || !w || !starts || p < 1 || n < p + 1) return -1;
    if (rational && !weights) return -1;
    // The stored vector has p copies of each end value instead of p + 1. Four points of degree 3
    // on one span have 6 knots: 0 0 0 1 1 1.
    const int32_t nk = n + p - 1;
    for (int32_t i = 0; i < nk; ++i)
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1])) return -1;
    const double range = knots[nk - 1] - knots[0];
    if (!(range > 0.0)) return -1;
    const double eps = 1e-7 * range;

    // Span starts and their multiplicities; the knot copy with near values merged.
    std::vector<double> kv(knots, knots + nk);
    // The opening group is settled here and gets no entry in starts or mult. The scan below begins
    // at index p, so starts holds the breaks after the first knot, the closing one included, and S
    // equals the number of spans.
    double c = kv[0];
    for (int32_t i = 0; i < p && i < nk; ++i)
        if (kv[i] - c <= eps) kv[i] = c;
    std::vector<int32_t> mult;
    // Beginning with a full group forces the first knot scanned to open a new one, so mult is
    // never empty when mult.back() is used. For p = 3 and knots 0 0 0 1 2 2 2 the scan gives
    // starts {1, 2} and mult {1, 3}.
    int32_t m = p;
    for (int32_t i = p; i < nk; ++i) {
        // The distance is measured from the value that opened the group, not from the previous
        // knot, so a chain of tiny steps cannot stretch a group beyond eps.
        if (kv[i] > c + eps || m == p) {
            c = kv[i];
            m = 1;
            starts->push_back(c);
            mult.push_back(1);
        } else {
            kv[i] = c;
            ++m;
            mult.back() = m;
        }
    }
    const int32_t S = static_cast<int32_t>(starts->size());
    if (S < 1) return -1;

    // Knot insertion up to multiplicity p at every interior break.
    int32_t extra = 0;
    // The last entry is the end of the curve and needs no insertion. With mult {1, 3} and p = 3
    // only the first break counts, and extra is 2.
    for (int32_t k = 0; k + 1 < S; ++k)
        if (mult[k] < p) extra += p - mult[k];
    const int32_t capacity = n + extra;
    pts->assign(static_cast<std::size_t>(capacity) * 3, 0.0);
    w->assign(static_cast<std::size_t>(capacity), 1.0);
    for (int32_t i = 0; i < n; ++i) {
        for (int c3 = 0; c3 < 3; ++c3) (*pts)[i * 3 + c3] = points[i * 3 + c3];
        if (rational) {
            if (!(weights[i] > 0.0)) {
                pts->clear();
                w->clear();
                starts->clear();
                return -1;
            }
            (*w)[i] = weights[i];
        }
    }
    // Room for the final knot count. The insertions below lengthen points, weights and knots in
    // place, and count follows the current number of points.
    kv.resize(static_cast<std::size_t>(capacity + p - 1));
    int32_t count = n;
    for (int32_t k = 0; k + 1 < S; ++k) {
        if (mult[k] >= p) continue;
        if (knot_insert(pts->data(), &count, p, kv.data(), rational ? 1 : 0, w->data(), 3, (*starts)[k],
                        p - mult[k], capacity) != 0 ||
            count > capacity) {
            count = -1;
            break;
        }
    }
    // S spans of degree p that share their end points need S p + 1 points. Five points with breaks
    // {1, 2} grow by 2 to 7 = 2 * 3 + 1. The count of -1 set on failure cannot pass this test
    // either.
    if (count != S * p + 1) {  // a failed insertion, or not a clamped vector
        pts->clear();
        w->clear();
        starts->clear();
        return -1;
    }
    return 0;
}

int bspline_to_bezier_spans(const double* points, int32_t n, int32_t p, const double* knots, int32_t rational,
                            const double* weights, double tol, std::vector<double>* out_points,
                            std::vector<double>* breaks, int32_t* span_count, int32_t* degree) {
    clear_outputs(out_points, breaks, span_count, degree);
    if (!out_points || !breaks || !span_count || !degree) return -1;
    std::vector<double> pts, w, starts;
    if (bspline_bezier_control_points(points, n, p, knots, rational, weights, &pts, &w, &starts) != 0) return -1;
    const int32_t S = static_cast<int32_t>(starts.size());

    breaks->push_back(knots[0]);
    for (int32_t k = 0; k < S; ++k) breaks->push_back(starts[k]);

    if (!rational) {
        // Neighbouring spans share a point in pts but not in the output, so a joint is written
        // twice: for p = 3 and two spans, input point 3 lands at output points 3 and 4, and 7
        // points become 8.
        out_points->resize(static_cast<std::size_t>(S) * (p + 1) * 3);
        for (int32_t k = 0; k < S; ++k)
            for (int32_t j = 0; j <= p; ++j)
                for (int c3 = 0; c3 < 3; ++c3) (*out_points)[(k * (p + 1) + j) * 3 + c3] = pts[(k * p + j) * 3 + c3];
        *span_count = S;
        *degree = p;
        return 0;
    }

    // Rational: refit every span, then fit all again at the final degree.
    const int32_t B = kBezierRefitMaxDegree;
    // Every span gets room for the highest degree, 10 points, so its fit can be redone at a higher
    // degree without resizing.
    std::vector<std::vector<double>> fits(static_cast<std::size_t>(S));
    // Degree 2 starts at 3 and degree 3 at 4; a curve of degree 9 or more is held at 9 by the next
    // line.
    int32_t q = p > 2 ? p + 1 : 3;
    if (q > B) q = B;
    int32_t first_q = -1;
    std::vector<int32_t> span_q(static_cast<std::size_t>(S));
    for (int32_t k = 0; k < S; ++k) {
        fits[k].assign(static_cast<std::size_t>(B + 1) * 3, 0.0);
        // q goes in as the start degree and comes out as the degree reached, so each span starts
        // where the previous one stopped and q never falls.
        if (refit_rational_bezier_span(&pts[k * p * 3], &w[k * p], p, tol, B, 3, &q, fits[k].data()) != 0) {
            clear_outputs(out_points, breaks, span_count, degree);
            return -1;
        }
        span_q[k] = q;
        if (k == 0) first_q = q;
    }
    // Because q never falls, comparing it with the first span's degree is enough to detect mixed
    // degrees. With spans at 4, 6 and 6, only the first is fitted again, at 6.
    if (q > first_q) {
        for (int32_t k = 0; k < S; ++k) {
            if (span_q[k] == q) continue;
            if (fit_rational_bezier_span_at_degree(&pts[k * p * 3], &w[k * p], p, 3, q, fits[k].data()) != 0) {
                clear_outputs(out_points, breaks, span_count, degree);
                return -1;
            }
        }
    }
    out_points->resize(static_cast<std::size_t>(S) * (q + 1) * 3);
    for (int32_t k = 0; k < S; ++k)
        for (int32_t j = 0; j < (q + 1) * 3; ++j) (*out_points)[k * (q + 1) * 3 + j] = fits[k][j];
    *span_count = S;
    *degree = q;
    return 0;
}

int pcurve_bezier_spans(const gco_pcurve* curve, std::vector<double>* points, std::vector<double>* breaks,
                        int32_t* span_count, int32_t* degree) {
    clear_outputs(points, breaks, span_count, degree);
    if (!curve || !curve->points || curve->degree < 1 || curve->npoints < curve->degree + 1) return -1;
    const int32_t n = curve->npoints, p = curve->degree;
    std::vector<double> knots(static_cast<std::size_t>(n + p - 1));
    if (curve->knots) {
        for (int32_t i = 0; i < n + p - 1; ++i) knots[i] = curve->knots[i];
    } else if (make_clamped_knots(p, n + p - 1, knots.data()) != 0) {
        return -1;
    }
    // The stored points are x, y, z, weight in groups of four; the conversion wants coordinates
    // and weights in separate arrays.
    std::vector<double> xyz(static_cast<std::size_t>(n) * 3), w(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        for (int c = 0; c < 3; ++c) xyz[i * 3 + c] = curve->points[i * 4 + c];
        w[i] = curve->points[i * 4 + 3];
    }
    const int32_t rational = curve->type == 'n' && curve->rational > 0 ? 1 : 0;
    if (bspline_to_bezier_spans(xyz.data(), n, p, knots.data(), rational, w.data(), 1e-5, points, breaks,
                                span_count, degree) != 0)
        return -1;
    // The conversion runs on coordinates relative to the origin, and the offset is added once to
    // the finished points.
    for (std::size_t i = 0; i < points->size(); i += 3)
        for (int c = 0; c < 3; ++c) (*points)[i + c] += curve->origin[c];
    return 0;
}
