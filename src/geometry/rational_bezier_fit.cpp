// Polynomial Bezier from a rational one: end points and end tangents kept,
// the rest fitted by least squares to 15 samples.
#include "geometry/rational_bezier_fit.h"

#include <cstddef>
#include <vector>

#include "math/bspline_basis.h"
#include "geometry/conic_conversion.h"

namespace {
constexpr int32_t kSamples = 15;  // samples at 0, 1/14, ..., 1
}

int rational_bezier_to_polynomial(const double* ctrl, const double* weights, int32_t p, int32_t dim, int32_t q,
                                  double* out) {
    if (!ctrl || !weights || !out || p < 1 || q < 3 || dim < 1 || dim > 3) return -1;
    const std::size_t dd = static_cast<std::size_t>(dim);
    std::vector<double> h(static_cast<std::size_t>(p + 1) * (dd + 1));
    for (int32_t i = 0; i <= p; ++i) {
        const double w = weights[i];
        if (!(w > 0.0)) return -1;
        for (std::size_t c = 0; c < dd; ++c) h[static_cast<std::size_t>(i) * (dd + 1) + c] = ctrl[i * dd + c] * w;
        h[static_cast<std::size_t>(i) * (dd + 1) + dd] = w;
    }
    const double fs = weights[0] > 0.001 ? p * weights[1] / weights[0] : p;
    const double fe = weights[p] > 0.001 ? p * weights[p - 1] / weights[p] : p;
    double t0[3], t1[3];
    for (std::size_t c = 0; c < dd; ++c) {
        t0[c] = fs * (ctrl[dd + c] - ctrl[c]);
        t1[c] = fe * (ctrl[static_cast<std::size_t>(p) * dd + c] - ctrl[static_cast<std::size_t>(p - 1) * dd + c]);
    }
    std::vector<double> samples(kSamples * dd), params(kSamples);
    for (int32_t i = 0; i < kSamples; ++i) {
        params[static_cast<std::size_t>(i)] = static_cast<double>(i) / (kSamples - 1);
        if (rational_bezier_point(h.data(), dim, p, params[static_cast<std::size_t>(i)], &samples[i * dd]) != 0)
            return -1;
    }
    // The ends are exact: the sampled end points are the control end points.
    return fit_bezier_span_tangents(samples.data(), kSamples, params.data(), t0, t1, dim, q + 1, out);
}
