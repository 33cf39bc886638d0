// Degenerate ends of a pcurve (see pcurve_degenerate_ends.h).
//
// The measure of an end span of degree p >= 2 is the first-order movement of
// the curve from its end point over the span, from the three end control
// points: with f the end span's share of the first two spans,
//   d = (1 - f)^2 (P1 - P0) + (p - 1) f (P2 - P0)
// (mirrored at the end); degree 1 takes the first leg P1 - P0.
#include "conditioning/pcurve_degenerate_ends.h"

#include <cmath>
#include <cstddef>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"

namespace {

constexpr double kZeroDenominator = 1e-10;

std::size_t sz(int32_t v) { return static_cast<std::size_t>(v); }

const double* point_at(const gco_pcurve* c, int32_t i) { return c->points + sz(i) * 4; }

// The end span's share f = num / den, or num itself when den vanishes.
double span_share(double num, double den) {
    if (std::fabs(den) < kZeroDenominator) {
        log_debug("ERROR: pcurve denom is zero\n");
        return num;
    }
    return num / den;
}

// |d|^2 of the end measure: e the end point, n1 its neighbour, n2 the next
// one (unused for degree 1), f the span share.
double end_measure_squared(const gco_pcurve* c, int32_t e, int32_t n1, int32_t n2, double f) {
    const int32_t p = c->degree;
    const double* E = point_at(c, e);
    const double* A = point_at(c, n1);
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        double d = A[k] - E[k];
        if (p >= 2) d = (1.0 - f) * (1.0 - f) * d + (p - 1) * f * (point_at(c, n2)[k] - E[k]);
        sum += d * d;
    }
    return sum;
}

// Removes control point `index` (the later points move down with their
// weights) and stored knot `knot` (the later knots move down).
void remove_point_and_knot(gco_pcurve* c, int32_t index, int32_t knot) {
    const int32_t n = c->npoints, nk = c->npoints + c->degree - 1;
    for (int32_t i = index; i + 1 < n; ++i)
        for (int k = 0; k < 4; ++k) c->points[sz(i) * 4 + sz(k)] = c->points[sz(i + 1) * 4 + sz(k)];
    for (int32_t i = knot; i + 1 < nk; ++i) c->knots[i] = c->knots[i + 1];
    c->npoints = static_cast<int16_t>(n - 1);
}

// Examines the start span; true when its point was removed.
bool fix_start(gco_pcurve* c, double tol2) {
    const int32_t p = c->degree;
    const double* k = c->knots;
    double f = 0.0;
    if (p >= 2) f = span_share(k[p] - k[0], k[p + 1] - k[0]);
    if (!(end_measure_squared(c, 0, 1, 2, f) < tol2)) return false;
    remove_point_and_knot(c, 1, p);
    return true;
}

// Examines the end span; true when its point was removed.
bool fix_end(gco_pcurve* c, double tol2) {
    const int32_t p = c->degree, n = c->npoints, m = n + p - 2;
    const double* k = c->knots;
    double f = 0.0;
    if (p >= 2) f = span_share(k[n - 2] - k[m], k[n - 3] - k[m]);
    if (!(end_measure_squared(c, n - 1, n - 2, n - 3, f) < tol2)) return false;
    remove_point_and_knot(c, n - 2, n - 2);
    return true;
}

}  // namespace

int fix_degen_pcurve_ends(gco_pcurve* pcurve, double tol) {
    if (!pcurve || pcurve->gco_type != GCO_PCURVE) return -1;
    if (pcurve->type != 'n' || !pcurve->points || !pcurve->knots || pcurve->degree < 1) return 0;
    const int32_t p = pcurve->degree;
    const double tol2 = tol * tol;
    bool changed = false;
    bool removed = true;
    for (int32_t pass = 0; pass < p && removed; ++pass) {
        removed = false;
        if (pcurve->npoints > p + 1 && fix_start(pcurve, tol2)) removed = true;
        if (pcurve->npoints > p + 1 && fix_end(pcurve, tol2)) removed = true;
        changed = changed || removed;
    }
    if (changed) free_pcurve_data(&pcurve->samples);
    return changed ? 1 : 0;
}
