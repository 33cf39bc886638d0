// Evaluation of a pcurve at known knot spans (see pcurve_span_eval.h).
#include "geometry/pcurve_span_eval.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "gco/objects/pcurve.h"
#include "math/bspline_basis.h"
#include "math/geometry_tolerances.h"
#include "geometry/pcurve_eval.h"

int eval_pcurve_at_spans(gco_pcurve* curve, int32_t count, const double* params, int32_t flag,
                         const int32_t* spans, int32_t nderiv, double* out) {
    if (curve == nullptr || count < 0) return -1;
    if (count > 0 && (params == nullptr || spans == nullptr || out == nullptr)) return -1;
    const int32_t p = curve->degree, m = curve->npoints;
    if (p < 1 || m < p + 1 || curve->points == nullptr || curve->knots == nullptr) return -1;
    const int32_t nknots = m + p - 1;

    // Control points split into coordinates and weights.
    std::vector<double> xyz(3 * static_cast<std::size_t>(m));
    std::vector<double> weights(static_cast<std::size_t>(m));
    for (int32_t i = 0; i < m; ++i) {
        const double* q = curve->points + 4 * static_cast<std::size_t>(i);
        for (int k = 0; k < 3; ++k) xyz[3 * static_cast<std::size_t>(i) + k] = q[k];
        weights[i] = q[3];
    }
    if (curve->rational == 1) {
        bool equal = true;
        for (double w : weights) {
            if (!(std::fabs(w - weights[0]) <= geom_tol::equal_weights)) {
                equal = false;
                break;
            }
        }
        if (equal) curve->rational = 0;
    }
    const int32_t rational = curve->rational != 0 ? 1 : 0;

    double start = curve->knots[0], end = curve->knots[nknots - 1];
    if (curve->trim_flag == 1) {
        start = curve->extents[0];
        end = curve->extents[1];
    }
    const int32_t nd = nderiv > 0 ? 1 : 0;
    std::vector<double> basis(2 * (static_cast<std::size_t>(p) + 1));
    for (int32_t i = 0; i < count; ++i) {
        const double t = (flag == 1) ? start + params[i] * (end - start) : params[i];
        double* o = out + 6 * static_cast<std::size_t>(i);
        if (bspline_basis_derivs(nknots, p, curve->knots, t, nd, spans[i], basis.data()) != 0) return -1;
        if (eval_rational_bspline_derivs(xyz.data(), weights.data(), m, p, rational, 3, nd, basis.data(), spans[i],
                                         curve->origin, o) != 0)
            return -1;
        if (nd == 0) o[3] = o[4] = o[5] = 0.0;
    }
    return 0;
}
