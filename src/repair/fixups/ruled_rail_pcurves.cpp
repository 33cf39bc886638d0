// Ruled-surface rails as polynomial pcurves.
//
// Sections:
//   1. the C1 span chain: span fits and the pcurve made from them;
//   2. rational and degree refits of pcurves;
//   3. circular arcs by the degree tables;
//   4. rails and the ruled surface.
#include "repair/fixups/ruled_rail_pcurves.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/conic_conversion.h"
#include "geometry/conic_eval.h"
#include "geometry/curve_simplification.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/ruled_surface.h"
#include "geometry/string_eval.h"
#include "math/bspline_basis.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- the C1 span chain ------------------------------------------------------

// Fits of s spans of one order: span i's order points of 3 doubles.
struct SpanFits {
    // Degree plus one, common to all spans when chain_pcurve reads them.
    int32_t order = 0;
    std::vector<std::vector<double>> spans;
};

// Local parameters j / (m - 1) of m samples, the last exactly 1.
std::vector<double> local_params(int32_t m) {
    std::vector<double> t(static_cast<size_t>(m));
    for (int32_t j = 0; j < m; ++j) t[static_cast<size_t>(j)] = static_cast<double>(j) / (m - 1);
    t.back() = 1.0;
    return t;
}

// One span of the order through m samples (3 doubles each) with end tangents.
bool fit_span(const double* samples, int32_t m, const std::vector<double>& params, const double* T0,
              const double* T1, int32_t order, std::vector<double>* control) {
    // T0 and T1 are derivatives over the local range 0 to 1, so callers scale theirs by the length
    // of the span first.
    control->assign(static_cast<size_t>(3 * order), 0.0);
    return fit_bezier_span_tangents(samples, m, params.data(), T0, T1, 3, order, control->data()) == 0;
}

// The pcurve of the chain over the breakpoints b[0 .. s].
gco_pcurve* chain_pcurve(const SpanFits& fits, const std::vector<double>& b) {
    const int32_t k = fits.order, s = static_cast<int32_t>(fits.spans.size());
    if (s < 1 || k < 2 || static_cast<int32_t>(b.size()) != s + 1) return nullptr;
    std::vector<double> poly(fits.spans[0].begin(), fits.spans[0].begin() + 3);
    for (int32_t i = 0; i < s; ++i) {
        const std::vector<double>& c = fits.spans[static_cast<size_t>(i)];
        // Each span skips its first point, which is the end of the span before, and an inner span
        // also drops its last. Neighbours join with equal first derivatives, so the junction lies
        // on the line between the points beside it and the knots imply it. Two spans of order 4
        // give 1 + 2 + 3 = 6 points.
        const int32_t last = i == s - 1 ? k - 1 : k - 2;
        for (int32_t j = 1; j <= last; ++j) poly.insert(poly.end(), c.begin() + 3 * j, c.begin() + 3 * j + 3);
    }
    std::vector<double> knots;
    // End values are repeated degree times and inner breaks one time fewer, which matches the
    // dropped junctions. Two cubic spans get 3 + 2 + 3 = 8 knots, equal to 6 points + degree 3 -
    // 1.
    for (int32_t r = 0; r < k - 1; ++r) knots.push_back(b.front());
    for (int32_t i = 1; i < s; ++i)
        for (int32_t r = 0; r < k - 2; ++r) knots.push_back(b[static_cast<size_t>(i)]);
    for (int32_t r = 0; r < k - 1; ++r) knots.push_back(b.back());
    const int32_t n = static_cast<int32_t>(poly.size() / 3);
    // A chain too long for this limit gives null, which the callers turn into -1.
    if (n > 32767) return nullptr;
    // The first control point becomes the origin, so the stored points are offsets and the first
    // of them is zero.
    const double origin[3] = {poly[0], poly[1], poly[2]};
    std::vector<double> points;
    for (int32_t i = 0; i < n; ++i)
        points.insert(points.end(), {poly[static_cast<size_t>(3 * i)] - origin[0],
                                     poly[static_cast<size_t>(3 * i + 1)] - origin[1],
                                     poly[static_cast<size_t>(3 * i + 2)] - origin[2], 1.0});
    return create_pcurve(702, k - 1, n, points.data(), knots.data(), origin, 0, nullptr, 0, 0, 0, 0, 0);
}

// Samples and end tangents of a pcurve over its spans: m samples per span
// (ends shared) at equal steps of the knot value, the tangents the first
// derivatives at the breakpoints times the span length.
struct SpanSamples {
    std::vector<double> breaks;    // t[0 .. s]
    std::vector<double> points;    // ((m - 1) s + 1) x 3
    std::vector<double> tangents;  // per span: start tangent, end tangent (6 doubles)
    int32_t m = 0;
    int32_t spans() const { return static_cast<int32_t>(breaks.size()) - 1; }
    // Neighbouring spans share a sample, so the step is m - 1 points: with m = 15, span 1 starts
    // at sample 14.
    const double* span_points(int32_t i) const { return points.data() + 3 * (m - 1) * i; }
};

bool sample_pcurve(gco_pcurve* p, int32_t m, SpanSamples* out) {
    // A pcurve without a stored knot array is refused here, because the breakpoints are read from
    // it.
    if (!p || !p->knots || !p->points || p->degree < 1 || p->npoints < p->degree + 1 || m < 2) return false;
    const int32_t nk = p->npoints + p->degree - 1;
    int32_t count = 0;
    double* breaks = nullptr;
    // The callee allocates breaks; it is copied into the vector and freed on both paths. Fewer
    // than two values leave no span to sample.
    compress_parameter_values(p->knots, nk, p->degree, &count, &breaks);
    if (!breaks || count < 2) {
        std::free(breaks);
        return false;
    }
    out->breaks.assign(breaks, breaks + count);
    std::free(breaks);
    out->m = m;
    const int32_t s = out->spans();
    std::vector<double> params;
    for (int32_t i = 0; i < s; ++i) {
        const double a = out->breaks[static_cast<size_t>(i)], b = out->breaks[static_cast<size_t>(i + 1)];
        // Later spans start at j = 1, since their first sample is already there. Breaks 0, 2, 6
        // with m = 3 give 0, 1, 2, 4, 6. The last sample takes b itself, so that rounding cannot
        // move it off the breakpoint.
        for (int32_t j = i == 0 ? 0 : 1; j < m; ++j) params.push_back(j == m - 1 ? b : a + (b - a) * j / (m - 1));
    }
    out->points.assign(3 * params.size(), 0.0);
    if (eval_pcurve(p, static_cast<int32_t>(params.size()), params.data(), 0, out->points.data()) != 0) return false;
    std::vector<double> rec(6 * static_cast<size_t>(s + 1));
    if (eval_pcurve_derivs(p, s + 1, out->breaks.data(), 0, rec.data()) != 0) return false;
    out->tangents.assign(6 * static_cast<size_t>(s), 0.0);
    for (int32_t i = 0; i < s; ++i) {
        // Converts a derivative by the knot value into one by the local parameter: 3 over a span
        // of length 0.5 becomes 1.5. Both neighbours of a break use the same derivative there,
        // which is what makes the chain C1 and lets chain_pcurve drop the junctions.
        const double len = out->breaks[static_cast<size_t>(i + 1)] - out->breaks[static_cast<size_t>(i)];
        for (int c = 0; c < 3; ++c) {
            out->tangents[static_cast<size_t>(6 * i + c)] = rec[static_cast<size_t>(6 * i + 3 + c)] * len;
            out->tangents[static_cast<size_t>(6 * i + 3 + c)] = rec[static_cast<size_t>(6 * (i + 1) + 3 + c)] * len;
        }
    }
    return true;
}

// Refits all spans at one order from samples already taken, replacing earlier fits. A false return
// can leave fits partly filled.
bool fit_all_spans(const SpanSamples& smp, const std::vector<double>& params, int32_t order, SpanFits* fits) {
    fits->order = order;
    fits->spans.assign(static_cast<size_t>(smp.spans()), {});
    for (int32_t i = 0; i < smp.spans(); ++i) {
        const double* T = smp.tangents.data() + 6 * i;
        if (!fit_span(smp.span_points(i), smp.m, params, T, T + 3, order, &fits->spans[static_cast<size_t>(i)]))
            return false;
    }
    return true;
}

const gco_conic* arc_of(const gco_conic* c) { return c && c->type == 'a' ? c : nullptr; }

// A copy of a polynomial pcurve rail; a form 's' or 'z' copy gets the
// clamped knots its form stands for.
int copy_rail_pcurve(const gco_pcurve* p, gco_pcurve** out) {
    gco_pcurve* src = const_cast<gco_pcurve*>(p);
    gco_pcurve* copy = copy_pcurve(&src);
    if (!copy) return -1;
    // The knots are written out so that later steps can read them like those of other pcurves. The
    // old array is freed only once the new one is filled, and a failure frees the whole copy.
    if ((copy->type == 's' || copy->type == 'z') && copy->degree >= 1 && copy->npoints >= 1) {
        const int32_t nk = copy->npoints + copy->degree - 1;
        double* knots = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(nk)));
        if (!knots || make_clamped_knots(copy->degree, nk, knots) != 0) {
            std::free(knots);
            free_pcurve(&copy);
            return -1;
        }
        std::free(copy->knots);
        copy->knots = knots;
    }
    *out = copy;
    return 0;
}

}  // namespace

// ---- rational and degree refits ---------------------------------------------

int rational_pcurve_to_polynomial(gco_pcurve* pcurve, double tol, gco_pcurve** out) {
    if (!out) return -1;
    *out = nullptr;
    if (!pcurve) return -1;
    SpanSamples smp;
    // Keeps more samples than control points: orders go up to 10 here and m is at least 15. A
    // degree of 12 gives 17.
    const int32_t m = pcurve->degree < 11 ? 15 : pcurve->degree + 5;
    if (!sample_pcurve(pcurve, m, &smp)) return -1;
    const std::vector<double> params = local_params(m);
    SpanFits fits;
    fits.spans.assign(static_cast<size_t>(smp.spans()), {});
    // The order starts at 4, a cubic, the least that holds two end points and two end tangents. It
    // is kept from span to span and never goes down.
    int32_t k = 4;
    bool raised_later = false;
    for (int32_t i = 0; i < smp.spans(); ++i) {
        const double* T = smp.tangents.data() + 6 * i;
        std::vector<double>& c = fits.spans[static_cast<size_t>(i)];
        for (;;) {
            if (!fit_span(smp.span_points(i), m, params, T, T + 3, k, &c)) return -1;
            double error = 0;
            bezier_fit_max_error(smp.span_points(i), m, params.data(), 3, k, c.data(), &error);
            // Order 10 is the cap: a fit of that order is accepted even when its error is still
            // above tol, so success does not promise the tolerance.
            if (!(error > tol) || k >= 10) break;
            ++k;
            // Spans before this one were fitted at a lower order and must be redone. If span 0
            // settles at 5 and span 1 at 7, all are refitted at 7 below; a raise within span 0
            // needs no second pass, as later spans start from it.
            if (i > 0) raised_later = true;
        }
    }
    fits.order = k;
    if (raised_later && !fit_all_spans(smp, params, k, &fits)) return -1;
    *out = chain_pcurve(fits, smp.breaks);
    return *out ? 0 : -1;
}

int pcurve_to_degree(gco_pcurve* pcurve, int32_t degree, gco_pcurve** out) {
    if (!out) return -1;
    *out = nullptr;
    if (!pcurve || degree < 3) return -1;
    // Five more than the larger of the two degrees, so that neither the source nor the fit is
    // sampled too thinly. Going from degree 6 to 3 takes 11 samples per span. No error is measured
    // here.
    const int32_t m = degree < pcurve->degree ? pcurve->degree + 5 : degree + 5;
    SpanSamples smp;
    if (!sample_pcurve(pcurve, m, &smp)) return -1;
    SpanFits fits;
    if (!fit_all_spans(smp, local_params(m), degree + 1, &fits)) return -1;
    *out = chain_pcurve(fits, smp.breaks);
    return *out ? 0 : -1;
}

// ---- arcs by the tables -----------------------------------------------------

namespace {

// Ratio bounds of the rows: the radius in millimetres over the tolerance in
// nanometres (tol x 1e6).
constexpr double kRatioBound[25] = {0.01,      0.05,      0.12,       0.28,       0.69,       1.36,       2.65,
                                    5.17,      12.62,     30.81,      75.23,      183.67,     448.42,     1094.76,
                                    2672.76,   6525.3,    15930.92,   38893.85,   94955.68,   231825.38,  565979.94,
                                    1381786.97, 3373503.34, 8236092.14, 16086117.47};

// Degree by ratio row and sweep column (steps of 15 degrees); 0 where one
// span cannot hold that sweep at that ratio.
constexpr int8_t kArcDegree[25][12] = {
    {5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 7},          {5, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7},
    {5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 8},          {5, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8},
    {5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 9},          {5, 5, 5, 6, 6, 7, 7, 7, 8, 8, 8, 9},
    {5, 5, 6, 6, 6, 7, 7, 8, 8, 8, 9, 9},          {5, 5, 6, 6, 7, 7, 8, 8, 8, 9, 9, 9},
    {5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 9, 9},          {5, 6, 6, 7, 7, 8, 8, 8, 9, 9, 9, 10},
    {5, 6, 6, 7, 8, 8, 8, 9, 9, 9, 10, 10},        {5, 6, 6, 7, 8, 8, 9, 9, 9, 10, 10, 11},
    {5, 6, 7, 8, 8, 8, 9, 9, 10, 10, 11, 11},      {5, 6, 7, 8, 8, 9, 9, 10, 10, 11, 11, 11},
    {6, 6, 7, 8, 8, 9, 10, 10, 10, 11, 11, 11},    {6, 6, 8, 8, 9, 9, 10, 10, 11, 11, 11, 0},
    {6, 7, 8, 8, 9, 10, 10, 11, 11, 11, 0, 0},     {6, 7, 8, 9, 9, 10, 10, 11, 11, 0, 0, 0},
    {6, 8, 8, 9, 10, 10, 11, 11, 11, 0, 0, 0},     {6, 8, 8, 9, 10, 10, 11, 11, 0, 0, 0, 0},
    {6, 8, 9, 10, 10, 11, 11, 0, 0, 0, 0, 0},      {6, 8, 9, 10, 10, 11, 11, 0, 0, 0, 0, 0},
    {7, 8, 9, 10, 11, 11, 0, 0, 0, 0, 0, 0},       {7, 8, 9, 10, 11, 0, 0, 0, 0, 0, 0, 0},
    {7, 8, 10, 10, 11, 0, 0, 0, 0, 0, 0, 0}};

constexpr double kColumnStep = kPi / 12;

// Column c holds sweeps up to (c + 1) x 15 degrees. The small offset keeps a sweep on a boundary
// in the lower column: 90 degrees gives 5.99 and so column 5, not 6. Results outside 0 to 11 are
// clamped.
int32_t sweep_column(double h) {
    const int32_t c = static_cast<int32_t>((h - 1e-6) / kColumnStep);
    return c < 0 ? 0 : (c > 11 ? 11 : c);
}

}  // namespace

int arc_approximation_size(double radius, double sweep, double tol, int32_t* degree, int32_t* spans) {
    // The columns cover one turn; a sweep beyond it (or none, or not a
    // number) would index past them.
    if (!degree || !spans || !(sweep > 0) || !(sweep <= 2 * kPi + 1e-6) || !(tol > 0) || !std::isfinite(radius))
        return -1;
    const double units = run_options.units;
    // A unit factor of 1e-5 or less is not applied, and the radius is used as given.
    const double r_mm = units > 1e-5 ? radius * units : radius;
    // Selects the table row. With a factor of 1, radius 100 and tol 0.001 give 100 / 1000 = 0.1;
    // the smallest bound above that is 0.12, row 2, and a sweep of 90 degrees reads degree 6
    // there, in one span.
    const double e = r_mm / (tol * 1e6);
    int32_t count = 1;
    double h = sweep;
    // The twelve columns end at 180 degrees, so a larger sweep is halved before the lookup.
    if (sweep > kPi) {
        count = 2;
        h = sweep / 2;
    }
    const int32_t c = sweep_column(h);
    int32_t b = 0;
    if (!(e < kRatioBound[0])) {
        if (!(e < kRatioBound[24])) {
            b = 24;
        } else {
            // The smallest row whose bound lies above the ratio.
            int32_t lo = 0, hi = 24;
            // Keeps kRatioBound[lo] <= e < kRatioBound[hi]; the two tests above make this true at
            // the start. A ratio equal to a bound therefore takes the next row.
            while (hi - lo > 1) {
                const int32_t mid = (lo + hi) / 2;
                if (kRatioBound[mid] > e)
                    hi = mid;
                else
                    lo = mid;
            }
            b = hi;
        }
    }
    int32_t d = kArcDegree[b][c];
    if (d == 0) {
        // The sweep is too large for one span: as many spans as the first
        // sweep column this row has no degree for needs.
        int32_t t = 1;
        while (t < 12 && kArcDegree[b][t] != 0) ++t;
        // t columns have a degree, so one span can cover t x 15 degrees. Row 24 has five, 75
        // degrees: a sweep of 180 gives 2.4 + 1, cut to 3 spans of 60 degrees.
        count = static_cast<int32_t>(sweep / (t * kColumnStep) + 1);
        d = kArcDegree[b][sweep_column(kPi / count)];
        if (d == 0) d = 11;
    }
    *degree = d;
    *spans = count;
    return 0;
}

int arc_to_pcurve(const gco_conic* conic, int32_t degree, int32_t spans, gco_pcurve** out) {
    if (!out) return -1;
    *out = nullptr;
    const gco_conic* arc = arc_of(conic);
    if (!arc || degree < 3 || spans < 1 || spans > 1000) return -1;
    const double phi = arc->end_angle - arc->start_angle;
    // per counts intervals, not samples: degree 5 in 2 spans has 10 per span and 21 samples in
    // all, the middle one shared by both spans.
    const int32_t per = degree + 5, total = spans * per;
    std::vector<double> t(static_cast<size_t>(total + 1));
    for (int32_t j = 0; j <= total; ++j) t[static_cast<size_t>(j)] = static_cast<double>(j) / total;
    t.back() = 1.0;
    std::vector<double> pts(3 * t.size());
    if (eval_conic(arc, total + 1, t.data(), 1, pts.data()) != 0) return -1;
    std::vector<double> ends(static_cast<size_t>(spans + 1)), rec(6 * ends.size());
    for (int32_t i = 0; i <= spans; ++i) ends[static_cast<size_t>(i)] = static_cast<double>(i) / spans;
    ends.back() = 1.0;
    if (eval_conic_derivs(arc, spans + 1, ends.data(), 1, rec.data()) != 0) return -1;
    const std::vector<double> params = local_params(per + 1);
    SpanFits fits;
    fits.order = degree + 1;
    fits.spans.assign(static_cast<size_t>(spans), {});
    for (int32_t i = 0; i < spans; ++i) {
        double T0[3], T1[3];
        for (int c = 0; c < 3; ++c) {
            // One span covers phi / spans of angle while its local parameter runs from 0 to 1,
            // hence the factor: half a turn in 2 spans scales the derivative by pi / 2.
            T0[c] = rec[static_cast<size_t>(6 * i + 3 + c)] * phi / spans;
            T1[c] = rec[static_cast<size_t>(6 * (i + 1) + 3 + c)] * phi / spans;
        }
        if (!fit_span(pts.data() + 3 * per * i, per + 1, params, T0, T1, degree + 1,
                      &fits.spans[static_cast<size_t>(i)]))
            return -1;
    }
    std::vector<double> b(static_cast<size_t>(spans + 1));
    // The breakpoints are angles, so the pcurve keeps the arc's own parameter range: 0 to pi in 2
    // spans gets 0, pi / 2 and pi. The last is set to end_angle itself to avoid rounding.
    for (int32_t i = 0; i <= spans; ++i) b[static_cast<size_t>(i)] = arc->start_angle + i * phi / spans;
    b.back() = arc->end_angle;
    *out = chain_pcurve(fits, b);
    return *out ? 0 : -1;
}

int arc_to_pcurve_by_table(const gco_conic* conic, double tol, gco_pcurve** out) {
    if (!out) return -1;
    *out = nullptr;
    const gco_conic* arc = arc_of(conic);
    int32_t degree = 0, spans = 0;
    // The null test comes first, since the size call reads the arc. An arc whose end angle does
    // not exceed its start angle is refused by that call.
    if (!arc || arc_approximation_size(arc->hmajor, arc->end_angle - arc->start_angle, tol, &degree, &spans) != 0)
        return -1;
    return arc_to_pcurve(arc, degree, spans, out);
}

// ---- rails --------------------------------------------------------------------

int curve_to_rail_pcurve(const gco_generator* rail, double tol, gco_pcurve** out) {
    if (!out) return -1;
    *out = nullptr;
    if (!rail || !rail->object) return -1;
    switch (rail->kind) {
        case GCO_CONIC: return conic_to_pcurve_by_tol(static_cast<const gco_conic*>(rail->object), tol, out) == 0 ? 0 : -1;
        case GCO_STRING: return string_to_pcurve(static_cast<const gco_string*>(rail->object), out) == 0 ? 0 : -1;
        case GCO_PCURVE: {
            gco_pcurve* p = static_cast<gco_pcurve*>(rail->object);
            // Only rational pcurves are approximated, within the order cap of that fit; polynomial
            // ones are copied, and tol plays no part for them or for strings.
            if (p->rational == 1) return rational_pcurve_to_polynomial(p, tol, out);
            return copy_rail_pcurve(p, out);
        }
        default: return -1;
    }
}

int curve_to_rail_pcurve_of_degree(const gco_generator* rail, int32_t degree, gco_pcurve** out) {
    if (!out) return -1;
    *out = nullptr;
    if (!rail || !rail->object) return -1;
    switch (rail->kind) {
        case GCO_CONIC: {
            const gco_conic* c = static_cast<const gco_conic*>(rail->object);
            // An arc is sized by the table at a tolerance of 1e-6, so the result has the table's
            // degree; the requested degree is used for other conics, or when the table route
            // fails.
            if (arc_of(c) && arc_to_pcurve_by_table(c, 1e-6, out) == 0) return 0;
            return conic_to_pcurve_by_degree(c, degree, out) == 0 ? 0 : -1;
        }
        case GCO_STRING: return string_to_pcurve(static_cast<const gco_string*>(rail->object), out) == 0 ? 0 : -1;
        case GCO_PCURVE: {
            gco_pcurve* p = static_cast<gco_pcurve*>(rail->object);
            if (p->rational != 1) return copy_rail_pcurve(p, out);
            gco_conic* arc = nullptr;
            // A rational pcurve that is recognised as an arc takes the same table route. The
            // temporary arc is freed before the status is looked at, and a failure goes on to the
            // general refit.
            if (pcurve_to_arc(p, 1e-6, &arc) == 0 && arc) {
                const int st = arc_to_pcurve_by_table(arc, 1e-6, out);
                free_conic(&arc);
                if (st == 0) return 0;
            }
            return pcurve_to_degree(p, degree, out);
        }
        default: return -1;
    }
}

int ruled_surface_rails_to_psurface(gco_data* slots, int32_t id, double tol) {
    const gco_rsurface* r = slot_object<gco_rsurface>(slots, id, GCO_RSURFACE);
    if (!r || !r->curves || !r->curves[0] || !r->curves[1]) return -1;
    gco_pcurve* rail[2] = {nullptr, nullptr};
    // Frees whichever rails exist, so every exit can call it.
    auto drop = [&] {
        for (gco_pcurve*& p : rail)
            if (p) free_pcurve(&p);
    };
    for (int i = 0; i < 2; ++i)
        if (curve_to_rail_pcurve(r->curves[i], tol, &rail[i]) != 0) {
            drop();
            return -1;
        }
    if (rail[0]->degree != rail[1]->degree) {
        const int low = rail[0]->degree < rail[1]->degree ? 0 : 1;
        const int32_t high = rail[1 - low]->degree;
        // The conversion restarts from the stored curve rather than from the low-degree rail. It
        // sets its output to null first, so after a failure drop does not meet the freed rail
        // again.
        free_pcurve(&rail[low]);
        if (curve_to_rail_pcurve_of_degree(r->curves[low], high, &rail[low]) != 0) {
            drop();
            return -1;
        }
    }
    // Has to follow the degree step: that step may build rail 0 anew from the stored curve, and a
    // reversal done earlier would be lost.
    if (r->jdir == 1) reverse_pcurve(&rail[0]);
    gco_psurface* made = nullptr;
    const int st = rail[0] ? ruled_to_psurface(rail[0], rail[1], &made) : -1;
    // The rails are released whatever the outcome; from here on only made is left to manage.
    drop();
    if (st != 0 || !made) {
        log_error("Error in conversion of ruled surface to psurface %d\n", st);
        if (made) free_psurface(&made);
        // A failure status is passed on as it is; a status of 0 without a surface becomes -1.
        return st != 0 ? st : -1;
    }
    // The surface belongs to the slot once this succeeds and is freed here if it fails. r points
    // to the entity being replaced and is not used afterwards.
    if (replace_gco_entity(slots, id, GCO_PSURFACE, made) != 0) {
        free_psurface(&made);
        return -1;
    }
    return 0;
}
