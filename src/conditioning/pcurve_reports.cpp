// Pcurve spike check and structure report (see pcurve_reports.h).
//
// Both walk the curve's segments (spans between distinct knots) once. The
// span derivatives make the equal-weight test of a rational curve on their
// first call only, so that the walk stays linear in the segments.
#include "conditioning/pcurve_reports.h"

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "conditioning/bspline_derivatives.h"
#include "conditioning/knot_vector_check.h"
#include "gco/gco_types.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/pcurve.h"
#include "geometry/pcurve_edit.h"

namespace {

std::size_t sz(int32_t v) { return static_cast<std::size_t>(v); }

constexpr double kShortVector = 1e-5;     // tangents shorter than this have no direction
constexpr double kSpikeCosine = -1e-5;    // a tangent this far against the chord makes a spike
constexpr double kNoRadius = 1e12;        // radius of a curvature that is not positive
constexpr double kInfiniteRadius = 1e11;  // radii above this print as infinite

const char* const kEndLine = "-------------------------------------------------\n";


// The pcurve the id rule names: the slot's object for an id of 0 or more
// (null when the slot holds no pcurve), else the given object.
gco_pcurve* named_pcurve(gco_block* block, int32_t id, gco_pcurve* pcurve) {
    if (id < 0) return pcurve;
    if (!block || id >= block->num_ents || slot_entity_type(block->gco_data, id) != GCO_PCURVE) return nullptr;
    return static_cast<gco_pcurve*>(block->gco_data[id].entity);
}

int32_t knot_count(const gco_pcurve* c) { return c->npoints + c->degree - 1; }

// Whether the knot array can be listed: its length follows from a degree and
// a point count that fit each other.
bool knots_listable(const gco_pcurve* c) {
    return c->type == 'n' && c->knots && c->degree >= 1 && c->npoints >= c->degree + 1;
}

// The knot vector check of both diagnostics. A curve without control points
// for its degree, or without a knot array, has no usable vector.
KnotCheck check_pcurve_knots(const gco_pcurve* c) {
    if (!c->points || c->degree < 1 || c->npoints < c->degree + 1 || !c->knots) return KnotCheck{};
    return check_knot_vector(c->knots, knot_count(c), c->degree, true, report_knot_fractions());
}

// First control point of every segment: e(0) = 0, e(i + 1) = e(i) + the
// multiplicity of segment i's end knot.
std::vector<int32_t> segment_starts(const KnotCheck& check) {
    const std::size_t segments = check.values.size() - 1;
    std::vector<int32_t> e(segments, 0);
    for (std::size_t i = 1; i < segments; ++i) e[i] = e[i - 1] + check.mults[i];
    return e;
}

// Point, first and second derivative (9 doubles) at t in span `span`, origin
// added; the first call of a walk makes the equal-weight test.
bool span_values(gco_pcurve* c, double t, int32_t span, bool first, double out[9]) {
    const int rc = first ? pcurve_span_derivatives(c, t, span, 2, 1, out)
                         : pcurve_span_derivatives_as_flagged(c, t, span, 2, 1, out);
    return rc == 0;
}

double length3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The unit vector of v, zero when v is shorter than kShortVector; returns |v|.
double unit3(const double* v, double out[3]) {
    const double m = length3(v);
    for (int k = 0; k < 3; ++k) out[k] = m < kShortVector ? 0.0 : v[k] / m;
    return m;
}

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The lines of one end of a segment: point, du with its magnitude, d2u with
// the curvature.
void print_end(const double* d) {
    double unit[3];
    const double m = unit3(d + 3, unit);
    double kappa = 0.0;
    curvature_from_derivatives(d + 3, d + 6, &kappa);
    const double radius = kappa > 0.0 ? 1.0 / kappa : kNoRadius;
    log_info("       Pnt  =  %f %f %f\n", d[0], d[1], d[2]);
    log_info("       du   =  %f %f %f\n", d[3], d[4], d[5]);
    log_info(m < kShortVector ? "*         Magnitude = %.13f, Unit dirn = %.13f %.13f %.13f\n"
                              : "          Magnitude = %.13f, Unit dirn = %.13f %.13f %.13f\n",
             m, unit[0], unit[1], unit[2]);
    log_info("       d2u  =  %f %f %f\n", d[6], d[7], d[8]);
    if (radius > kInfiniteRadius)
        log_info("               (Cur = %f, Rad = Infinite)\n", kappa);
    else
        log_info("               (Cur = %f, Rad = %f)\n", kappa, radius);
}

}  // namespace

void check_pcurve_spikes(gco_block* block, int32_t id, gco_pcurve* pcurve) {
    gco_pcurve* c = named_pcurve(block, id, pcurve);
    if (!c) return;
    const KnotCheck check = check_pcurve_knots(c);
    if (!check.ok()) {
        progress_line("*  Curve has invalid knot vector, cannot check for spikes\n");
        progress_line("\n");
        if (knots_listable(c)) {
            const int32_t n = knot_count(c);
            progress_line("Knots ");
            for (int32_t k = 1; k <= n; ++k) {
                progress_line(" %.13f", c->knots[k - 1]);
                if (k % 5 == 0 || k == n) progress_line(" \n");
            }
        }
        return;
    }
    const std::vector<int32_t> e = segment_starts(check);
    for (std::size_t j = 0; j < e.size(); ++j) {
        double a[9], b[9];
        if (!span_values(c, check.values[j], e[j], j == 0, a) || !span_values(c, check.values[j + 1], e[j], false, b)) {
            progress_line("Error obtaining derivative data\n");
            return;
        }
        const double chord[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        double uc[3], t0[3], t1[3];
        unit3(chord, uc);
        unit3(a + 3, t0);
        unit3(b + 3, t1);
        if (dot3(uc, t0) < kSpikeCosine || dot3(uc, t1) < kSpikeCosine)
            progress_line("*    Potential spike in segment [%d]\n", static_cast<int>(j));
    }
}

void check_gco_pcurve(gco_block* block, int32_t id, gco_pcurve* pcurve, double tol) {
    gco_pcurve* c = named_pcurve(block, id, pcurve);
    log_info("----------- GCO PCURVE OBJECT STRUCTURE -----------\n");
    if (id >= 0) log_info("     Gco id of Pcurve = %d\n", id);
    if (!c) {
        log_info(" NULL \n");
        log_info("%s", kEndLine);
        return;
    }
    log_info("     Pcurve degree    = %d\n", c->degree);
    log_info("     # of control pts = %d\n", c->npoints);

    const KnotCheck check = check_pcurve_knots(c);
    const double range = check.range;
    if (check.outcome == KnotCheckOutcome::end_below_degree)
        log_info("*      Multiplicity < deg found at one end of knot vector\n");
    for (const KnotCheckPass& pass : check.failed)
        log_info("* Multiplicity > deg found. Tightening knot tol to %.15f\n", pass.fraction * 0.1 * range);
    if (!check.ok()) {
        log_info("*      Possible invalid knot vector. Terminating dump.\n");
        log_info("         Tolerance checked to = %.15f\n", check.fraction * range);
        log_info("     \n");
        if (knots_listable(c)) {
            log_info("     Knots ");
            print_knot_rows(c->knots, knot_count(c), "      %.13f", 5, 5);
        }
        log_info("%s", kEndLine);
        return;
    }

    const int32_t segments = static_cast<int32_t>(check.values.size()) - 1;
    const double first = check.values.front(), last = check.values.back();
    const double span = last - first;
    log_info("     Knot vector OK with tol %.15f\n", check.fraction * range);
    log_info("     # of segments    = %d\n", segments);
    log_info("     Pcurve org       = %.13f, %.13f, %.13f\n", c->origin[0], c->origin[1], c->origin[2]);
    log_info("     Start param      = %.13f\n", first);
    log_info("     End param        = %.13f (Diff = %.13f)\n", last, span);
    if (c->trim_flag == 1) {
        log_info("     Trimflag is set:\n");
        log_info("       Extents are [%.13f, %.13f] (Diff = %.13f)\n", c->extents[0], c->extents[1],
                 c->extents[1] - c->extents[0]);
    }
    log_info(c->rational == 1 ? "     Pcurve is rational\n" : "     Pcurve is NOT rational\n");
    if (segments > 1) {
        bool same = true;
        for (int32_t i = 2; i < segments && same; ++i) same = check.mults[sz(i)] == check.mults[1];
        if (same)
            log_info("     Intermediate knot mults are ALL = %d\n", check.mults[1]);
        else
            log_info("     Intermediate knot mults are MIXED\n");
    }

    std::vector<int32_t> e;
    std::vector<double> lengths;
    bool have_lengths = false;
    try {
        e = segment_starts(check);
        lengths.assign(sz(segments), 0.0);
        have_lengths = pcurve_segment_lengths(c, segments + 1, check.values.data(), lengths.data()) == 0;
    } catch (const std::bad_alloc&) {
        log_info("     Memory allocation error\n");
        return;
    }
    for (int32_t i = 0; i < segments; ++i) {
        const double a = check.values[sz(i)], b = check.values[sz(i) + 1];
        double start[9], end[9];
        if (!span_values(c, a, e[sz(i)], i == 0, start) || !span_values(c, b, e[sz(i)], false, end)) {
            log_info("     Error obtaining derivative data\n");
            return;
        }
        log_info("     Segment %d\n", i);
        log_info("      Param range [%.13f, %.13f]  Diff = %.13f\n", a, b, b - a);
        log_info("       %.13f is %f per cent along param range\n", a, (a - first) * 100.0 / span);
        log_info("      Start:\n");
        print_end(start);
        log_info("      End:\n");
        print_end(end);
        log_info("       Mult =  %d\n", check.mults[sz(i) + 1]);
        if (!have_lengths) {
            log_info("*      UNABLE TO CALC SEGMENT LENGTH\n");
        } else {
            const double L = lengths[sz(i)];
            log_info(L > tol ? "      Segment length =  %.13f\n" : "*     Segment length =  %.13f\n", L);
            log_info("      Length per unit param for segment = %.13f\n", L / (b - a));
        }
        log_info("      Control points affecting this segment:\n");
        for (int32_t k = 0; k <= c->degree; ++k) {
            const int32_t index = e[sz(i)] + k;
            const double* P = c->points + sz(index) * 4;
            log_info(P[3] > 0.0 ? "       Index [%d] (%f %f %f %f)\n" : "*      Index [%d] (%f %f %f %f)\n", index,
                     P[0] + c->origin[0], P[1] + c->origin[1], P[2] + c->origin[2], P[3]);
        }
    }

    double total = 0.0;
    if (pcurve_length(c, &total) != 0) {
        log_info("*      UNABLE TO CALC TOTAL CURVE LENGTH\n");
    } else {
        log_info(total > tol ? "     Total curve length =  %.13f\n" : "*    Total curve length =  %.13f\n", total);
        log_info("     Length per unit param for curve = %.13f\n", total / span);
    }
    log_info("     \n");
    if (c->type == 'n') {
        log_info("     Knots ");
        print_knot_rows(c->knots, knot_count(c), "      %f", 8, 8);
    }
    log_info("%s", kEndLine);
}
