// Psurface iso-curve cache and inversion start point (see psurface_iso_cache.h).
//
// Sections, in order: building the cache; the passes over the cached curves;
// the refinement; the entry points.
//
// The start search, for the constant-u curves C_i at u_i (the constant-v
// curves likewise, with u and v exchanged): the foot F_i of P on C_i has the
// curve parameter t_i (a v value) and distance d_i. Between two neighbouring
// feet F_p, F_i the chord is searched too: when P projects inside it at the
// fraction w, (u_p + w (u_i - u_p), t_p + w (t_i - t_p)) is a candidate
// (across a seam the iso curve at the interpolated u is used instead).
//
//      C_p          C_i
//       |            |
//       F_p ---X---- F_i       X: the chord point nearest to P
//       |      .     |
//       |      P     |
#include "geometry/psurface_iso_cache.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/run_options.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "math/bspline_basis.h"
#include "geometry/curve_inversion_support.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/pcurve_inversion_start.h"
#include "geometry/pcurve_sample_table.h"
#include "geometry/psurface_iso_curves.h"
#include "geometry/psurface_knots.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion_support.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_tolerances.h"
#include "geometry/uniform_knots.h"

namespace {

// ---- Building the cache -----------------------------------------------------------------------

// Iso parameters at the ends move this fraction of their span inward.
constexpr double kEndInset = 0.001;
// Directions with fewer distinct knots than this can be halved.
constexpr int32_t kHalveBelow = 5;
// Two distinct knots with a degree above this halve the directions.
constexpr int32_t kHalveDegree = 3;
// Parameter counts up to which every 2nd, and from which every 3rd and 4th
// curve is made.
constexpr int32_t kEveryFirstBelow = 5;
constexpr int32_t kEverySecondTo = 9;
constexpr int32_t kEveryThirdTo = 19;
// Candidate distances start here; the second candidate stands in when the
// best is above kSecondUsedAbove and it is below.
constexpr double kNoCandidate = 1e5;
constexpr double kSecondUsedAbove = 90000.0;
// Held-value curves kept per direction (the searches that ask sample at most
// eight values of a direction).
constexpr int32_t kHeldSlots = 8;
// A line is passed over by the start search only when P lies farther than
// this from its box: the inversion onto a line settles on a tangent line off
// it only for points within 0.001 of a sample (or the inversion tolerance).
constexpr double kSettleReach = 0.002;
// Margin of the box comparisons, relative to the coordinates' size.
constexpr double kSkipMargin = 1e-9;

// Distinct knots and multiplicities of one direction into dir (count,
// values, spans); false when there are fewer than two or memory runs out.
bool distinct_knots(const gco_psurface* s, bool u_direction, knot_line_direction& dir) {
    const int32_t p = u_direction ? s->udegree : s->vdegree;
    const int32_t n = u_direction ? s->ncols : s->nrows;
    int32_t count = 0;
    double* values = nullptr;
    int32_t* mults = nullptr;
    int status;
    if (s->type == 'n') {
        status = merge_knots(u_direction ? s->uknots : s->vknots, n + p - 1, &count, &values, &mults);
    } else {
        status = uniform_knots(p, n, &count, &values, &mults);
    }
    if (status != 0) return false;
    dir.count = count;
    dir.values = values;
    dir.spans = mults;
    return count >= 2;
}

// Iso parameters of one direction (nslots and params); false when memory runs out.
bool iso_parameters(knot_line_direction& dir, bool halved) {
    const int32_t n = dir.count;
    const int32_t slots = halved ? 2 * n - 1 : n;
    dir.params = static_cast<double*>(std::malloc(sizeof(double) * static_cast<std::size_t>(slots)));
    dir.lines = static_cast<gco_pcurve**>(std::calloc(static_cast<std::size_t>(slots), sizeof(gco_pcurve*)));
    if (dir.params == nullptr || dir.lines == nullptr) return false;
    dir.nslots = slots;
    const double* x = dir.values;
    const int32_t step = halved ? 2 : 1;
    for (int32_t i = 0; i < n; ++i) dir.params[step * i] = x[i];
    if (halved) {
        for (int32_t i = 0; i + 1 < n; ++i) dir.params[2 * i + 1] = 0.5 * (x[i] + x[i + 1]);
    }
    dir.params[0] = (1.0 - kEndInset) * x[0] + kEndInset * x[1];
    dir.params[slots - 1] = (1.0 - kEndInset) * x[n - 1] + kEndInset * x[n - 2];
    return true;
}

int32_t curve_step(int32_t nslots, bool halved) {
    if (nslots < kEveryFirstBelow || halved) return 1;
    if (nslots <= kEverySecondTo) return 2;
    if (nslots <= kEveryThirdTo) return 3;
    return 4;
}

// Makes the iso curve of slot i of a direction (direction code 1 holds u, 2
// holds v). With a table, builds its sample table and reports through
// *refined whether the table needed more samples than the curve's knots.
bool make_slot_curve(const gco_psurface* s, knot_line_direction& dir, int32_t code, int32_t i, bool table,
                     bool* refined) {
    gco_pcurve* curve = nullptr;
    if (psurface_iso_curve(s, code, dir.params[i], 0, &curve) != 0 || curve == nullptr) return false;
    dir.lines[i] = curve;
    if (table && build_pcurve_sample_table(curve) == 0 && curve->samples != nullptr &&
        curve->samples->nsamples > curve->samples->ndistinct)
        *refined = true;
    return true;
}

// Curves of one direction at every step-th slot and at the last (the last
// without a table); a refined table sets *other_step to 1. False when a curve
// cannot be made.
bool make_stepped_curves(const gco_psurface* s, knot_line_direction& dir, int32_t code, int32_t step,
                         int32_t* other_step) {
    const int32_t last = dir.nslots - 1;
    for (int32_t i = 0;;) {
        bool refined = false;
        if (!make_slot_curve(s, dir, code, i, i != last, &refined)) return false;
        if (refined) *other_step = 1;
        if (i == last) return true;
        i = i + step < last ? i + step : last;
    }
}

// Missing interior curves of one direction, each with its table; a curve that
// cannot be made stays null. A refined table sets *other_step to 1.
void fill_missing_curves(const gco_psurface* s, knot_line_direction& dir, int32_t code, int32_t* other_step) {
    for (int32_t i = 1; i + 1 < dir.nslots; ++i) {
        if (dir.lines[i] != nullptr) continue;
        bool refined = false;
        if (make_slot_curve(s, dir, code, i, true, &refined) && refined) *other_step = 1;
    }
}

// Boxes of the built lines of one direction (6 per slot, low then high
// corner), of their control points with the origin added: every point of a
// polynomial line, and of a rational one whose weights are all positive, lies
// in that box. A line without that bound (a weight at or below zero, a
// coordinate that is not finite) gets an unbounded box, as does a missing one.
// False when memory runs out.
bool line_boxes(knot_line_direction& dir) {
    std::free(dir.boxes);
    dir.boxes = static_cast<double*>(std::malloc(sizeof(double) * 6 * static_cast<std::size_t>(dir.nslots)));
    if (dir.boxes == nullptr) return false;
    for (int32_t i = 0; i < dir.nslots; ++i) {
        double* box = dir.boxes + 6 * static_cast<std::size_t>(i);
        for (int k = 0; k < 3; ++k) {
            box[k] = -HUGE_VAL;
            box[3 + k] = HUGE_VAL;
        }
        const gco_pcurve* c = dir.lines[i];
        if (c == nullptr || c->points == nullptr || c->npoints < 1) continue;
        double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        bool bounded = true;
        for (int32_t j = 0; j < c->npoints && bounded; ++j) {
            const double* q = c->points + 4 * static_cast<std::size_t>(j);
            if (c->rational != 0 && !(q[3] > 0.0)) bounded = false;
            for (int k = 0; k < 3; ++k) {
                const double x = c->origin[k] + q[k];
                if (!std::isfinite(x)) bounded = false;
                lo[k] = std::fmin(lo[k], x);
                hi[k] = std::fmax(hi[k], x);
            }
        }
        if (!bounded) continue;
        for (int k = 0; k < 3; ++k) {
            box[k] = lo[k];
            box[3 + k] = hi[k];
        }
    }
    return true;
}

// ---- Passes over the cached curves ------------------------------------------------------------------

// The start under construction: (u, v), its distance and the kind of curve it
// was found on (1 constant u, 2 constant v, 0 none).
struct Candidate {
    double uv[2] = {0.0, 0.0};
    double d = kNoCandidate;
    int kind = 0;
};

// One direction's view for a pass: code 1 for the constant-u curves (held
// parameter u, curve parameter v), 2 for the constant-v curves.
struct PassView {
    int32_t code;
    int held;                 // index in uv of the held parameter (0 for u)
    double lo, hi;            // window of the curve parameter
    bool seam;                // the curve parameter's direction is closed
    double period;            // its range width
};

// Result of inverting P onto one curve.
struct Foot {
    bool ok = false;
    double F[3] = {0.0, 0.0, 0.0};
    double x = 0.0;   // held parameter
    double t = 0.0;   // curve parameter
    double d = 0.0;
};

void set_start(Candidate& c, const PassView& pv, double held, double t, double d, int kind) {
    c.uv[pv.held] = held;
    c.uv[1 - pv.held] = t;
    c.d = d;
    c.kind = kind;
}

// Foot of P on the iso curve at held value x (a curve of this query alone,
// made in place), with the projection tolerance; false when either fails.
bool project_on_new_iso(const gco_psurface* s, int32_t code, double x, const double P[3], double* t, double* d) {
    gco_pcurve curve;
    if (psurface_iso_curve_in_place(s, code, x, 0, &curve) != 0) return false;
    double foot[3];
    return project_point_on_pcurve_once(&curve, P, surf_tol::iso_start_inversion_tol, foot, t, d) == 0;
}

// The chord between the feet of two neighbouring curves (see the file comment).
void try_chord(const gco_psurface* s, const PassView& pv, const double P[3], const Foot& a, const Foot& b,
               Candidate& best) {
    const double D[3] = {b.F[0] - a.F[0], b.F[1] - a.F[1], b.F[2] - a.F[2]};
    const double A = D[0] * D[0] + D[1] * D[1] + D[2] * D[2];
    const double B = (P[0] - a.F[0]) * D[0] + (P[1] - a.F[1]) * D[1] + (P[2] - a.F[2]) * D[2];
    if (!(B > 0.0 && B < A)) return;
    double foot[3], w, dw;
    if (point_line_projection(a.F, b.F, P, 3, foot, &w, &dw) != 0) return;
    if (!(w > 0.0 && w < 1.0 && dw < best.d)) return;
    const double xm = a.x + (b.x - a.x) * w;
    const double tm = a.t + (b.t - a.t) * w;
    if (pv.seam && std::fabs(b.t - a.t) > 0.5 * pv.period) {
        double t, d;
        if (project_on_new_iso(s, pv.code, xm, P, &t, &d) && t >= pv.lo && t <= pv.hi && d < best.d)
            set_start(best, pv, xm, t, d, best.kind);
        return;
    }
    double uv[2];
    uv[pv.held] = xm;
    uv[1 - pv.held] = tm;
    double S[3];
    const double d = eval_psurface_points(s, 1, uv, S) == 0 ? std::sqrt(squared_distance(S, P)) : 10.0 * best.d;
    if (d < best.d) set_start(best, pv, xm, tm, d, pv.code);
}

// Whether every point of the box lo .. hi lies farther from P than limit, by
// a margin far above the rounding of the distances compared with it.
bool box_beyond(const double lo[3], const double hi[3], const double P[3], double limit) {
    double gap2 = 0.0, scale = 1.0;
    for (int k = 0; k < 3; ++k) {
        const double below = lo[k] - P[k], above = P[k] - hi[k];
        const double gap = below > 0.0 ? below : (above > 0.0 ? above : 0.0);
        gap2 += gap * gap;
        const double a = std::fabs(P[k]) + std::fabs(lo[k]) + std::fabs(hi[k]);
        scale = a > scale ? a : scale;
    }
    const double reach = limit + kSkipMargin * (scale + limit);
    return gap2 > reach * reach;
}

// One line of a pass: its slot and, once P has been inverted onto it, the foot.
struct PassLine {
    int32_t slot = -1;        // -1: no line yet
    bool inverted = false;    // foot holds the inversion
    Foot foot;
};

// Inverts P onto the line of slot i (the start search onto a cached curve),
// with the bounds of the line's sample table, made with the table on the
// first inversion onto the line (the table as the inversion would make it).
void invert_onto_line(const knot_line_direction& dir, int32_t i, const double P[3], PassLine& line) {
    Foot& cur = line.foot;
    cur = Foot{};
    cur.x = dir.params[i];
    int32_t k = -1;
    gco_pcurve* curve = dir.lines[i];
    const double* blocks = nullptr;
    if (dir.scan_blocks != nullptr) {
        if (dir.scan_blocks[i] == nullptr && (curve->samples != nullptr || build_pcurve_sample_table(curve) == 0))
            dir.scan_blocks[i] = pcurve_scan_blocks(curve);
        blocks = dir.scan_blocks[i];
    }
    cur.ok = pcurve_inversion_start_in_blocks(curve, blocks, P, surf_tol::iso_start_inversion_tol, cur.F, &cur.t,
                                              &cur.d, &k) == 0 &&
             k >= 0;
    line.inverted = true;
}

// The box of a line (null boxes: unbounded).
void line_box(const knot_line_direction& dir, int32_t i, double lo[3], double hi[3]) {
    for (int k = 0; k < 3; ++k) {
        lo[k] = dir.boxes != nullptr ? dir.boxes[6 * i + k] : -HUGE_VAL;
        hi[k] = dir.boxes != nullptr ? dir.boxes[6 * i + 3 + k] : HUGE_VAL;
    }
}

// The smallest box holding both boxes (the second may be a point: lo2 == hi2).
void join_boxes(double lo[3], double hi[3], const double lo2[3], const double hi2[3]) {
    for (int k = 0; k < 3; ++k) {
        lo[k] = lo2[k] < lo[k] ? lo2[k] : lo[k];
        hi[k] = hi2[k] > hi[k] ? hi2[k] : hi[k];
    }
}

// One pass over the cached curves of a direction. A line whose inversion can
// change nothing is passed over uninverted: the foot found on a line lies in
// its box (once P is farther from that box than the inversion's settling
// distances, which step off the line along a tangent), and the chord between
// two feet in the box holding both; a foot or chord point no nearer than the
// best start leaves every candidate as it is. The pass over line i then keeps
// only its slot, and its foot is found when the chord to the next line needs
// it. *passed tells whether a line was passed over (the second candidate may
// then miss a foot).
void search_pass(const gco_psurface* s, const knot_line_direction& dir, const PassView& pv, const double P[3],
                 bool skip, Candidate& best, Candidate& second, bool* passed) {
    PassLine prev;
    for (int32_t i = 0; i < dir.nslots; ++i) {
        gco_pcurve* curve = dir.lines[i];
        if (curve == nullptr) continue;
        PassLine cur;
        cur.slot = i;
        double lo[3], hi[3];
        line_box(dir, i, lo, hi);
        // The line alone, and with the previous foot or line, lie beyond the best.
        if (skip && box_beyond(lo, hi, P, best.d > kSettleReach ? best.d : kSettleReach)) {
            bool chord_beyond = true;
            if (prev.slot >= 0 && (!prev.inverted || prev.foot.ok)) {
                double plo[3], phi[3];
                if (prev.inverted) {
                    for (int k = 0; k < 3; ++k) plo[k] = phi[k] = prev.foot.F[k];
                } else {
                    line_box(dir, prev.slot, plo, phi);
                }
                join_boxes(plo, phi, lo, hi);
                chord_beyond = box_beyond(plo, phi, P, best.d);
            }
            if (chord_beyond) {
                *passed = true;
                prev = cur;
                continue;
            }
        }
        invert_onto_line(dir, i, P, cur);
        const Foot& f = cur.foot;
        if (f.ok) {
            if (f.d < best.d && f.t >= pv.lo && f.t <= pv.hi) {
                set_start(best, pv, f.x, f.t, f.d, pv.code);
            } else if (f.d < second.d) {
                set_start(second, pv, f.x, f.t, f.d, pv.code);
            }
            if (prev.slot >= 0 && !prev.inverted) {
                // The previous line was passed over: its foot is needed only
                // when the chord to this foot may come nearer than the best.
                double plo[3], phi[3];
                line_box(dir, prev.slot, plo, phi);
                join_boxes(plo, phi, f.F, f.F);
                if (!box_beyond(plo, phi, P, best.d)) invert_onto_line(dir, prev.slot, P, prev);
            }
            if (prev.inverted && prev.foot.ok) try_chord(s, pv, P, prev.foot, f, best);
        }
        prev = cur;
    }
}

// ---- Refinement ------------------------------------------------------------------------------------------

// One refinement step across the direction of the start's kind. Returns true
// when another step may follow.
bool refine_once(const gco_psurface* s, const PassView views[2], const double P[3], double good, Candidate& best) {
    // The start lies on a curve of view `on`; the step inverts onto the curve
    // of the other view through it.
    const PassView& across = views[best.kind == 1 ? 1 : 0];
    const PassView& back = views[best.kind == 1 ? 0 : 1];
    gco_pcurve curve;
    if (psurface_iso_curve_in_place(s, across.code, best.uv[across.held], 0, &curve) != 0) return false;
    double foot[3], t, d;
    bool more = false;
    if (project_point_on_pcurve_once(&curve, P, surf_tol::iso_start_inversion_tol, foot, &t, &d) == 0 && d < best.d) {
        if (t < across.lo || t > across.hi) {
            t = t < across.lo ? across.lo : across.hi;
            double C[3];
            d = eval_pcurve(&curve, 1, &t, 0, C) == 0 ? std::sqrt(squared_distance(C, P)) : HUGE_VAL;
        }
        if (d < best.d && t >= across.lo && t <= across.hi) {
            best.uv[1 - across.held] = t;
            best.d = d;
            best.kind = across.code;
            more = !(d < good);
            if (across.seam) {
                // t lies in a seam-closed direction: try the curve of the
                // start's direction through it.
                double t2, d2;
                if (project_on_new_iso(s, back.code, t, P, &t2, &d2) && t2 >= back.lo && t2 <= back.hi &&
                    d2 < best.d) {
                    best.uv[across.held] = t2;
                    best.d = d2;
                }
            }
        }
    }
    return more;
}

// Whether the knot-line cache holds the iso lines of both directions (it may
// hold only the held-value curves).
bool iso_lines_built(const knot_line_cache* cache) {
    return cache != nullptr && cache->u.lines != nullptr && cache->v.lines != nullptr;
}

// Window of one direction: 1 % of its distinct-knot range beyond each end.
void window(const knot_line_direction& dir, double* lo, double* hi) {
    const double R = dir.values[dir.count - 1] - dir.values[0];
    *lo = dir.values[0] - surf_tol::iso_start_window * R;
    *hi = dir.values[dir.count - 1] + surf_tol::iso_start_window * R;
}

}  // namespace

int build_psurface_iso_cache(gco_psurface* s) {
    if (s == nullptr) return -1;
    knot_line_cache* cache = s->knot_lines;
    if (cache != nullptr) {
        free_knot_line_direction(&cache->u);
        free_knot_line_direction(&cache->v);
    }
    if (!psurface_net_ok(s) || (s->type != 'n' && s->type != 's' && s->type != 'z')) return -1;
    if (s->type == 'n' && (s->uknots == nullptr || s->vknots == nullptr)) return -1;
    if (cache == nullptr) {
        cache = static_cast<knot_line_cache*>(std::calloc(1, sizeof(knot_line_cache)));
        if (cache == nullptr) return -1;
        s->knot_lines = cache;
    }
    auto fail = [cache]() {
        free_knot_line_direction(&cache->u);
        free_knot_line_direction(&cache->v);
        return -1;
    };
    if (!distinct_knots(s, true, cache->u) || !distinct_knots(s, false, cache->v)) return fail();

    const bool halve = s->rational == 1 || (cache->u.count == 2 && s->udegree > kHalveDegree) ||
                       (cache->v.count == 2 && s->vdegree > kHalveDegree);
    const bool halve_u = halve && cache->u.count < kHalveBelow;
    const bool halve_v = halve && cache->v.count < kHalveBelow;
    if (!iso_parameters(cache->u, halve_u) || !iso_parameters(cache->v, halve_v)) return fail();

    int32_t u_step = curve_step(cache->u.nslots, halve_u);
    int32_t v_step = curve_step(cache->v.nslots, halve_v);
    if (!make_stepped_curves(s, cache->u, 1, u_step, &v_step)) return fail();
    if (!make_stepped_curves(s, cache->v, 2, v_step, &u_step)) return fail();
    if (cache->u.nslots > 2 && cache->u.lines[1] == nullptr && u_step == 1) fill_missing_curves(s, cache->u, 1, &v_step);
    if (cache->v.nslots > 2 && cache->v.lines[1] == nullptr && v_step == 1) fill_missing_curves(s, cache->v, 2, &u_step);
    if (!line_boxes(cache->u) || !line_boxes(cache->v)) return fail();
    // Room for the lines' scan bounds, made on first use (none when memory runs out).
    for (knot_line_direction* dir : {&cache->u, &cache->v})
        dir->scan_blocks = static_cast<double**>(std::calloc(static_cast<std::size_t>(dir->nslots), sizeof(double*)));
    return 0;
}

int psurface_iso_start_point(const double P[3], gco_psurface* s, double* u, double* v, double* distance) {
    if (P == nullptr || s == nullptr || u == nullptr || v == nullptr || distance == nullptr) return -1;
    if (!iso_lines_built(s->knot_lines) && build_psurface_iso_cache(s) != 0) return -1;
    const knot_line_cache* cache = s->knot_lines;
    int32_t uc = 0, vc = 0, ucode = 0, vcode = 0;
    double range[4];
    psurface_param_range(s, &uc, &vc, range);
    get_psurface_degenerate_sides_1e6(s, &ucode, &vcode, range);

    const double units = run_options.units;
    const double good = units > 0.001 ? surf_tol::iso_start_good_mm / units : surf_tol::iso_start_good_mm;

    PassView views[2];
    views[0] = {1, 0, 0.0, 0.0, vc == 1, range[3] - range[1]};   // constant u: t is a v
    views[1] = {2, 1, 0.0, 0.0, uc == 1, range[2] - range[0]};   // constant v: t is a u
    window(cache->v, &views[0].lo, &views[0].hi);
    window(cache->u, &views[1].lo, &views[1].hi);

    Candidate best, second;
    bool passed = false;
    search_pass(s, cache->u, views[0], P, true, best, second, &passed);
    search_pass(s, cache->v, views[1], P, true, best, second, &passed);
    if (passed && best.d > kSecondUsedAbove) {
        // The second candidate stands in, and it may lie on a line passed
        // over: the passes again over every line.
        best = Candidate{};
        second = Candidate{};
        search_pass(s, cache->u, views[0], P, false, best, second, &passed);
        search_pass(s, cache->v, views[1], P, false, best, second, &passed);
    }
    if (best.d > kSecondUsedAbove && second.d < kSecondUsedAbove) best = second;

    // A start beyond the first or last iso parameter of a pole side moves onto it.
    const knot_line_direction* dirs[2] = {&cache->u, &cache->v};
    const int32_t codes[2] = {ucode, vcode};
    for (int k = 0; k < 2; ++k) {
        const double first = dirs[k]->params[0], last = dirs[k]->params[dirs[k]->nslots - 1];
        if (pole_at_start(codes[k]) && best.uv[k] < first) {
            best.uv[k] = first;
        } else if (pole_at_end(codes[k]) && best.uv[k] > last) {
            best.uv[k] = last;
        }
    }

    if (best.kind != 1 && best.kind != 2) return -1;
    for (int step = 0; step < surf_tol::iso_start_refinements; ++step) {
        if (!refine_once(s, views, P, good, best)) break;
    }
    *u = best.uv[0];
    *v = best.uv[1];
    *distance = best.d;
    return 0;
}

gco_pcurve* held_iso_curve(gco_psurface* s, int32_t code, double x) {
    if (s == nullptr) return nullptr;
    if (s->knot_lines == nullptr) {
        s->knot_lines = static_cast<knot_line_cache*>(std::calloc(1, sizeof(knot_line_cache)));
        if (s->knot_lines == nullptr) return nullptr;
    }
    knot_line_direction& dir = code == 1 ? s->knot_lines->held_u : s->knot_lines->held_v;
    if (dir.lines == nullptr) {
        dir.params = static_cast<double*>(std::malloc(sizeof(double) * kHeldSlots));
        dir.lines = static_cast<gco_pcurve**>(std::calloc(kHeldSlots, sizeof(gco_pcurve*)));
        if (dir.params == nullptr || dir.lines == nullptr) {
            free_knot_line_direction(&dir);
            return nullptr;
        }
        dir.nslots = kHeldSlots;
        dir.count = 0;
    }
    // The value's bits, not its comparison: 0 and -0 are kept apart.
    for (int32_t i = 0; i < dir.count; ++i) {
        if (std::memcmp(&dir.params[i], &x, sizeof x) == 0) return dir.lines[i];
    }
    gco_pcurve* curve = nullptr;
    if (surface_iso_curve(s, code, x, 0, &curve) != 0 || curve == nullptr) return nullptr;
    if (dir.count == dir.nslots) {
        // Full: the oldest curve makes room.
        free_pcurve(&dir.lines[0]);
        std::memmove(dir.lines, dir.lines + 1, sizeof(gco_pcurve*) * static_cast<std::size_t>(dir.nslots - 1));
        std::memmove(dir.params, dir.params + 1, sizeof(double) * static_cast<std::size_t>(dir.nslots - 1));
        dir.lines[dir.nslots - 1] = nullptr;
        --dir.count;
    }
    dir.params[dir.count] = x;
    dir.lines[dir.count] = curve;
    ++dir.count;
    return curve;
}
