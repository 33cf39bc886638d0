// Closed test of a pcurve (see curve_closure.h).
#include "geometry/curve_closure.h"

#include <cmath>
#include <cstddef>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_trim.h"

namespace {

// First tolerance of the closed test, and the number of tenfold smaller passes.
constexpr double kFirstTolerance = 0.001;
constexpr int kPasses = 4;
// A conic closes when its sweep is within this of 2 pi.
constexpr double kConicClosure = 1e-5;
constexpr double kTwoPi = 2 * 3.14159265358979323846;

// True when a and b differ by more than tol in some coordinate (or are not
// numbers).
bool differ(const double* a, const double* b, double tol) {
    for (int k = 0; k < 3; ++k) {
        if (!(std::fabs(a[k] - b[k]) <= tol)) return true;
    }
    return false;
}

int32_t trimmed_closure(const gco_pcurve* curve) {
    const double fractions[3] = {0.0, 0.5, 1.0};
    double p[9];
    if (eval_pcurve(curve, 3, fractions, 1, p) != 0) return 0;
    double tol = kFirstTolerance;
    for (int pass = 0; pass < kPasses; ++pass, tol /= 10.0) {
        if (differ(p, p + 6, tol)) return 0;
        if (differ(p, p + 3, tol)) return 1;
    }
    return 0;
}

int32_t control_point_closure(const gco_pcurve* curve) {
    const int32_t m = curve->npoints;
    const double* first = curve->points;
    const double* last = curve->points + 4 * static_cast<std::size_t>(m - 1);
    double tol = kFirstTolerance;
    for (int pass = 0; pass < kPasses; ++pass, tol /= 10.0) {
        if (differ(first, last, tol)) return 0;
        for (int32_t i = 1; i < m - 1; ++i) {
            if (differ(curve->points + 4 * static_cast<std::size_t>(i), last, tol)) return 1;
        }
    }
    return 0;
}

}  // namespace

int bspline_curve_sample_check(const gco_pcurve* curve, int32_t* closed, double range[2]) {
    if (closed != nullptr) *closed = 0;
    if (curve == nullptr || closed == nullptr || range == nullptr) return -1;
    const int status = get_pcurve_extents(curve, &range[0], &range[1]);
    if (status != 0 || curve->npoints <= 2 || curve->points == nullptr) return status;
    *closed = (curve->trim_flag == 1) ? trimmed_closure(curve) : control_point_closure(curve);
    return status;
}

int check_curve_closed(gco_data* slot, int32_t* closed, double range[2]) {
    if (closed == nullptr || range == nullptr) return -1;
    *closed = 0;
    const int type = (slot != nullptr && slot->header != nullptr && slot->entity != nullptr)
                         ? slot->header->entity_type
                         : 0;
    if (type == GCO_CONIC) {
        const gco_conic* c = static_cast<const gco_conic*>(slot->entity);
        range[0] = c->start_angle;
        range[1] = c->end_angle;
        if ((c->type == 'a' || c->type == 'e') &&
            std::fabs(std::fabs(c->end_angle - c->start_angle) - kTwoPi) < kConicClosure)
            *closed = 1;
        return 0;
    }
    if (type == GCO_STRING) {
        range[0] = 0.0;
        range[1] = 1.0;
        return 0;
    }
    if (type == GCO_PCURVE &&
        bspline_curve_sample_check(static_cast<const gco_pcurve*>(slot->entity), closed, range) == 0)
        return 0;
    log_error("Error in checking of curve for closed condition\n");
    return -1;
}
