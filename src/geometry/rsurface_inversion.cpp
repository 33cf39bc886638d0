// Point inversion onto ruled surfaces (see rsurface_inversion.h).
//
// Sections, in order: helpers; the start; evaluation, closure and step; the
// driver.
//
// Start: the rulings R_i from C1 at 1 - t_i (jdir 1) or t_i to C2 at t_i,
// t_i = 0, 0.1, ..., 1; P is projected onto each ruling's line and the
// nearest with its foot inside the ruling is kept, then the nearest points
// of the two curves compete with it.
//
//     C2  o-----o-----o-----o ... o
//         |     |     |     |     |      rulings R_0 .. R_10
//     C1  o-----o-----o-----o ... o
#include "geometry/rsurface_inversion.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/curve_dispatch.h"
#include "geometry/lines_planes.h"
#include "geometry/psurface_inversion.h"
#include "geometry/ruled_surface.h"
#include "geometry/surface_inversion_support.h"
#include "geometry/surface_newton.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_tolerances.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);

// Rulings of the start search.
constexpr int kRulings = 11;
// Start distances begin here: nothing found.
constexpr double kNoStart = 100000.0;
// The first ruling's distance is raised by this before the comparison.
constexpr double kFirstRulingSlack = 1e-6;
// Psurface ranges narrower than this are not mapped onto [0, 1].
constexpr double kMinMappedRange = 1e-4;

const gco_generator* curve_of(const gco_rsurface* r, int k) {
    return r->curves != nullptr ? r->curves[k] : nullptr;
}

// Native parameter range of a generator's curve: a conic's angles, a
// pcurve's extents, and 0 .. number of points - 1 for a string (whose
// relative parameter t stands for the native t (points - 1)).
bool native_range(const gco_generator* g, double* a, double* b) {
    if (g != nullptr && g->kind == GCO_STRING && g->object != nullptr) {
        const auto* s = static_cast<const gco_string*>(g->object);
        if (s->num_sections < 1 || s->sections == nullptr || s->sections[0].num_points < 2) return false;
        *a = 0.0;
        *b = s->sections[0].num_points - 1;
        return true;
    }
    return get_generator_extents(g, a, b) == 0;
}

// ---- Ruling ends kept per curve ----------------------------------------------------------------

// The ruling ends on a pcurve (its points at the start search's relative
// parameters) are the same on every query of that curve: they are kept per
// thread for the last few pcurves evaluated, each under its content (every
// number of the curve and its point and knot arrays, compared bit for bit), so
// that another or a changed curve never gets them. Other curve kinds are
// evaluated on every query.
constexpr int kKeptCurves = 4;

struct KeptEnds {
    std::vector<unsigned char> key;   // empty: unused
    double points[3 * kRulings];
};

struct EndsMemo {
    KeptEnds kept[kKeptCurves];
    int next = 0;                     // the entry the next new curve takes
    std::vector<unsigned char> key;   // the key being looked up
};

template <typename T>
void append(std::vector<unsigned char>& key, const T* x, std::size_t count) {
    const auto* b = reinterpret_cast<const unsigned char*>(x);
    key.insert(key.end(), b, b + sizeof(T) * count);
}

// The content of a pcurve as a key: false when its arrays cannot be read.
bool pcurve_key(const gco_pcurve* c, std::vector<unsigned char>& key) {
    key.clear();
    if (c->points == nullptr || c->npoints < 1 || c->degree < 0) return false;
    const int16_t numbers[] = {c->degree, c->npoints, c->trim_flag, c->uniform, c->rational,
                               c->closed, c->iges_type, c->planar};
    append(key, &c->gco_type, 1);
    append(key, &c->type, 1);
    append(key, numbers, sizeof numbers / sizeof numbers[0]);
    append(key, c->origin, 3);
    append(key, c->extents, 2);
    append(key, c->points, 4 * static_cast<std::size_t>(c->npoints));
    const unsigned char has_knots = c->knots != nullptr ? 1 : 0;
    append(key, &has_knots, 1);
    if (c->knots != nullptr) append(key, c->knots, static_cast<std::size_t>(c->npoints) + c->degree - 1);
    return true;
}

// generator_eval of the generator's curve at the ruling parameters t (3
// doubles per ruling into out), from the kept ends when the curve is a
// pcurve evaluated before.
int ruling_ends(const gco_generator* g, const double t[kRulings], double out[3 * kRulings]) {
    thread_local EndsMemo memo;
    const bool keyed = g != nullptr && g->kind == GCO_PCURVE && g->object != nullptr &&
                       pcurve_key(static_cast<const gco_pcurve*>(g->object), memo.key);
    if (keyed) {
        for (const KeptEnds& k : memo.kept) {
            if (k.key.size() == memo.key.size() && std::memcmp(k.key.data(), memo.key.data(), k.key.size()) == 0) {
                std::memcpy(out, k.points, sizeof k.points);
                return 0;
            }
        }
    }
    if (generator_eval(g, kRulings, t, 1, out) != 0) return -1;
    if (keyed) {
        KeptEnds& k = memo.kept[memo.next];
        memo.next = (memo.next + 1) % kKeptCurves;
        k.key = memo.key;
        std::memcpy(k.points, out, sizeof k.points);
    }
    return 0;
}

// get_rsurface_degenerate_sides at the inversion's tolerance, kept likewise
// for the last surface asked whose two curves are pcurves: under the
// surface's numbers and both curves' contents.
void pole_codes(gco_rsurface* r, int32_t* u_code, int32_t* v_code, double range[4]) {
    struct KeptCodes {
        std::vector<unsigned char> key, work, part;
        int32_t u = 0, v = 0;
        double range[4] = {0.0, 0.0, 0.0, 0.0};
    };
    thread_local KeptCodes kept;
    const gco_generator* g1 = curve_of(r, 0);
    const gco_generator* g2 = curve_of(r, 1);
    bool keyed = r != nullptr && g1 != nullptr && g2 != nullptr && g1->kind == GCO_PCURVE && g2->kind == GCO_PCURVE &&
                 g1->object != nullptr && g2->object != nullptr;
    std::vector<unsigned char>& key = kept.work;
    if (keyed) {
        std::vector<unsigned char>& part = kept.part;
        keyed = pcurve_key(static_cast<const gco_pcurve*>(g1->object), key) &&
                pcurve_key(static_cast<const gco_pcurve*>(g2->object), part);
        if (keyed) {
            key.insert(key.end(), part.begin(), part.end());
            const int32_t numbers[2] = {r->jdir, r->pform};
            const double ends[2] = {r->Vstart, r->Vend};
            append(key, numbers, 2);
            append(key, ends, 2);
            if (key == kept.key) {
                *u_code = kept.u;
                *v_code = kept.v;
                for (int k = 0; k < 4; ++k) range[k] = kept.range[k];
                return;
            }
        }
    }
    get_rsurface_degenerate_sides(r, surf_tol::rsurface_tol, u_code, v_code, range);
    if (keyed) {
        kept.key = key;
        kept.u = *u_code;
        kept.v = *v_code;
        for (int k = 0; k < 4; ++k) kept.range[k] = range[k];
    }
}

}  // namespace

// ---- Start ----------------------------------------------------------------------------------------------

int rsurface_start_point(const double P[3], gco_rsurface* r, double* u, double* v, double* distance) {
    if (P == nullptr || r == nullptr || u == nullptr || v == nullptr || distance == nullptr) return -1;
    const gco_generator* g1 = curve_of(r, 0);
    const gco_generator* g2 = curve_of(r, 1);
    double t[kRulings], C1[3 * kRulings], C2[3 * kRulings];
    for (int i = 0; i < kRulings; ++i) t[i] = 0.1 * i;
    if (ruling_ends(g1, t, C1) != 0 || ruling_ends(g2, t, C2) != 0) return -1;
    const bool reversed = r->jdir == 1;

    double best = kNoStart, su = 0.5, sv = 0.5;
    bool found = false;
    for (int i = 0; i < kRulings; ++i) {
        const double* a = C1 + 3 * (reversed ? kRulings - 1 - i : i);
        const double* b = C2 + 3 * i;
        double foot[3], f, d;
        if (point_line_projection(a, b, P, 3, foot, &f, &d) != 0) continue;
        if (i == 0) best = d + kFirstRulingSlack;
        if (d < best && f >= 0.0 && f <= 1.0) {
            best = d;
            su = t[i];
            sv = f;
            found = true;
        }
    }
    const gco_generator* gens[2] = {g1, g2};
    for (int k = 0; k < 2; ++k) {
        double foot[3], q, d, a, b;
        if (generator_closest_param(gens[k], P, foot, &q, &d) != 0 || !(d < best) || !native_range(gens[k], &a, &b) ||
            !(b - a != 0.0))
            continue;
        su = (q - a) / (b - a);
        if (k == 0 && reversed) su = 1.0 - su;
        sv = k == 0 ? 0.0 : 1.0;
        best = d;
        found = true;
    }
    if (!found) {
        // Nothing projects inside a ruling nor is nearer on a curve.
        su = sv = 0.5;
        best = kNoStart;
    }
    *u = su;
    *v = sv;
    *distance = best;
    return 0;
}

// ---- Evaluation, closure, step --------------------------------------------------------------------------------

int eval_rsurface_uv_derivs(const double uv[2], gco_rsurface* r, double record[9]) {
    if (r == nullptr || uv == nullptr || record == nullptr) return -1;
    const gco_generator* g1 = curve_of(r, 0);
    const gco_generator* g2 = curve_of(r, 1);
    if (!generator_holds_curve(g1) || !generator_holds_curve(g2)) {
        log_error("  Unsupported Rsurface generator\n");
        return -1;
    }
    const double sigma = r->jdir == 1 ? -1.0 : 1.0;
    const double u = uv[0], v = uv[1], u1 = r->jdir == 1 ? 1.0 - u : u;
    double c1[6], c2[6], a1, b1, a2, b2;
    if (generator_eval_derivs(g1, 1, &u1, 1, c1) != 0 || generator_eval_derivs(g2, 1, &u, 1, c2) != 0) return -1;
    if (!native_range(g1, &a1, &b1) || !native_range(g2, &a2, &b2)) return -1;
    const double e1 = sigma * (b1 - a1), e2 = b2 - a2;
    for (int k = 0; k < 3; ++k) {
        const double d1 = e1 * c1[3 + k], d2 = e2 * c2[3 + k];
        record[k] = c1[k] + v * (c2[k] - c1[k]);
        record[3 + k] = d1 + v * (d2 - d1);
        record[6 + k] = c2[k] - c1[k];
    }
    return 0;
}

void rsurface_closure_flag(const gco_rsurface* r, int32_t* closed, int32_t* second, double range[4]) {
    range[0] = range[1] = 0.0;
    range[2] = range[3] = 1.0;
    *second = 0;
    *closed = 0;
    if (r == nullptr) return;
    const double t = surf_tol::rsurface_tol;
    auto curve_closed = [t](const gco_generator* g) {
        if (g == nullptr || g->object == nullptr) return false;
        if (g->kind == GCO_CONIC) {
            const auto* c = static_cast<const gco_conic*>(g->object);
            return (c->type == 'a' || c->type == 'e') && std::fabs(c->end_angle - c->start_angle - 2.0 * kPi) < t;
        }
        if (g->kind == GCO_PCURVE) {
            const auto* p = static_cast<const gco_pcurve*>(g->object);
            if (p->trim_flag != 0 || p->points == nullptr || p->npoints < 2) return false;
            const double* first = p->points;
            const double* last = p->points + 4 * (p->npoints - 1);
            return std::fabs(first[0] - last[0]) < t && std::fabs(first[1] - last[1]) < t &&
                   std::fabs(first[2] - last[2]) < t;
        }
        return false;
    };
    *closed = (curve_closed(curve_of(r, 0)) && curve_closed(curve_of(r, 1))) ? 1 : 0;
}

int apply_rsurface_step(double uv[2], double du, double dv, double prev_du, double prev_dv, int32_t u_code,
                        int32_t v_code, int32_t closed, const double range[4]) {
    if (uv == nullptr || range == nullptr) return -1;
    const double h = reversal_damping_factor(du, dv, prev_du, prev_dv, surf_tol::swept_reversal_min);
    const double u = uv[0];
    double u2 = u + h * du, v2 = uv[1] + h * dv;
    const double width = range[2] - range[0];
    if (closed == 1) {
        if (u2 > range[2]) u2 = u >= range[2] ? u2 - width : range[2];
        if (u2 < range[0]) u2 = u <= range[0] ? u2 + width : range[0];
    }
    if (pole_at_start(u_code) && u2 < range[0]) {
        u2 = range[0];
    } else if (pole_at_end(u_code) && u2 > range[2]) {
        u2 = range[2];
    }
    if (pole_at_start(v_code) && v2 < range[1]) {
        v2 = range[1];
    } else if (pole_at_end(v_code) && v2 > range[3]) {
        v2 = range[3];
    }
    uv[0] = u2;
    uv[1] = v2;
    return 0;
}

// ---- Driver ---------------------------------------------------------------------------------------------------------

int project_point_to_rsurface(const double P[3], gco_rsurface* r, double tol, int32_t use_start, int32_t wrap_closed,
                              double record[9], double uv[2]) {
    if (!finite_point(P) || r == nullptr || record == nullptr || uv == nullptr || !std::isfinite(tol)) return -1;
    if (use_start == 0) {
        double u, v, d;
        if (rsurface_start_point(P, r, &u, &v, &d) != 0) {
            // The curves cannot be evaluated here: try the surface as a psurface.
            gco_psurface* ps = nullptr;
            if (rsurface_to_psurface(r, &ps) == 0 && ps != nullptr) {
                project_point_to_psurface(P, ps, tol, use_start, wrap_closed, record, uv);
                double pr[4];
                psurface_knot_range(ps, pr);
                if (pr[2] - pr[0] > kMinMappedRange) uv[0] = (uv[0] - pr[0]) / (pr[2] - pr[0]);
                if (pr[3] - pr[1] > kMinMappedRange) uv[1] = (uv[1] - pr[1]) / (pr[3] - pr[1]);
                free_psurface(&ps);
            }
        } else {
            uv[0] = u;
            uv[1] = v;
            if (d < surf_tol::start_settles_fraction * tol && eval_rsurface_uv_derivs(uv, r, record) == 0) return 0;
        }
    }
    int32_t closed = 0, second = 0, ucode = 0, vcode = 0;
    double range[4];
    rsurface_closure_flag(r, &closed, &second, range);
    pole_codes(r, &ucode, &vcode, range);

    int result = 0;
    double step = 2.0 * tol, pdu = 0.0, pdv = 0.0;
    for (int i = 0; i < surf_tol::inversion_max_iterations && result == 0; ++i) {
        result = eval_rsurface_uv_derivs(uv, r, record);
        if (result == 0 && step < tol) return 0;
        double du = 0.0, dv = 0.0;
        int32_t near_parallel = 0;
        if (result == 0) result = surface_newton_step(P, record, &du, &dv, &step, &near_parallel);
        if (result == 0) result = apply_rsurface_step(uv, du, dv, pdu, pdv, ucode, vcode, closed, range);
        pdu = du;
        pdv = dv;
    }
    return -1;
}
