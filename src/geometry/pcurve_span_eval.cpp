// Evaluation of a pcurve at known knot spans (see pcurve_span_eval.h).
#include "geometry/pcurve_span_eval.h"

#include <cmath>
#include <cstddef>

#include "gco/objects/pcurve.h"
#include "math/geometry_tolerances.h"
#include "geometry/bspline_curve_eval.h"

int eval_pcurve_at_spans(gco_pcurve* curve, int32_t count, const double* params, int32_t flag,
                         const int32_t* spans, int32_t nderiv, double* out) {
    if (curve == nullptr || count < 0) return -1;
    if (count > 0 && (params == nullptr || spans == nullptr || out == nullptr)) return -1;
    const int32_t p = curve->degree, m = curve->npoints;
    if (p < 1 || m < p + 1 || curve->points == nullptr || curve->knots == nullptr) return -1;
    const int32_t nknots = m + p - 1;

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
        const double t = (flag == 1) ? start + params[i] * (end - start) : params[i];
        double* o = out + 6 * static_cast<std::size_t>(i);
        if (eval_bspline_curve_on_span(&view, nd, t, spans[i], o) != 0) return -1;
        for (int k = 0; k < 3; ++k) o[k] += curve->origin[k];
        if (nd == 0) o[3] = o[4] = o[5] = 0.0;
    }
    return 0;
}
