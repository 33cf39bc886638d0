// Generator-curve pieces of the swept-surface inversions (see swept_generators.h).
#include "geometry/swept_generators.h"

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "math/geometry_tolerances.h"

namespace {

// A step stops this fraction into the next span.
constexpr double kSpanOverrun = 0.01;

// With N = n + d - 1 stored knots these bounds give N >= 2d, so K[d] and K[N - 1] exist and the
// span search has at least one knot to test.
bool pcurve_knots_usable(const gco_pcurve* p) {
    return p != nullptr && p->knots != nullptr && p->degree >= 1 && p->npoints >= p->degree + 1;
}

}  // namespace

double generator_range_middle(const gco_generator* g) {
    if (g == nullptr || g->object == nullptr) return 0.5;
    if (g->kind == GCO_CONIC) {
        const auto* c = static_cast<const gco_conic*>(g->object);
        return 0.5 * (c->start_angle + c->end_angle);
    }
    if (g->kind == GCO_PCURVE) {
        const auto* p = static_cast<const gco_pcurve*>(g->object);
        return 0.5 * (p->extents[0] + p->extents[1]);
    }
    return 0.5;
}

int32_t pcurve_generator_span(const gco_pcurve* p, double u, int32_t none) {
    if (!pcurve_knots_usable(p)) return -1;
    const int32_t d = p->degree, N = p->npoints + d - 1;
    const double* K = p->knots;
    const double eps = knot_tolerance(K[N - 1] - K[0]);
    // A u lying on a knot falls into the span before it. With d = 3 and knots 0 0 0 1 2 2 2, u = 1
    // gives j = 3 and span 2; u = 2 gives j = 4 and span 3, so the range end stays in the last
    // span.
    for (int32_t j = d; j < N; ++j) {
        if (K[j] > u - eps) return j - 1;
    }
    return none;
}

double limit_to_generator_span(const gco_pcurve* p, int32_t s, double x) {
    if (!pcurve_knots_usable(p)) return x;
    const int32_t d = p->degree, n = p->npoints, N = n + d - 1;
    if (s < 0 || s > N - 2) return x;
    const double* K = p->knots;
    // s < n - 2 keeps s + d + 1 inside the stored knots, as s >= d does for s - d below. With d =
    // 1 and knots 0 1 2 3, span 1 holds x within 0.99 .. 2.01.
    if (s < n - 2) {
        const double upper = (1.0 - kSpanOverrun) * K[s + d] + kSpanOverrun * K[s + d + 1];
        if (x > upper) return upper;
    }
    if (s >= d) {
        const double lower = (1.0 - kSpanOverrun) * K[s + 1 - d] + kSpanOverrun * K[s - d];
        if (x < lower) return lower;
    }
    return x;
}
