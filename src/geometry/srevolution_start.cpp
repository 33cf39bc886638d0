// Surface-of-revolution inversion start point and evaluation cache (see
// srevolution_start.h).
//
// Sections, in order: the cache; the generator crossing the axis; the start
// for straight generators; the start from the cached circles.
//
// The start from the circles: P is inverted onto every cached circle; the
// nearest gives the angle v and a first u. The generator turned to v, and to
// the opposite angle v +- pi (P may lie nearer to the other half of the
// surface), then gives a better u:
//
//           axis
//            |        circle i (u = params[i])
//     v + pi |  v
//   <--------+-------->
//            |       \  generator turned to v
#include "geometry/srevolution_start.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "geometry/conic_inversion.h"
#include "geometry/curve_object.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/pcurve_trim.h"
#include "geometry/string_eval.h"
#include "geometry/surface_inversion_support.h"
#include "geometry/surface_iso_curves.h"
#include "geometry/surface_tolerances.h"
#include "math/vector_math.h"
#include "geometry/curve_projection_helpers.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);

// ---- Cache ---------------------------------------------------------------------------------

// String generators sample from this fraction before the first point to this
// fraction beyond the second, in this many intervals.
constexpr double kStringFirst = -0.997;
constexpr double kStringLast = 1.997;
constexpr int32_t kStringIntervals = 3;
// A sample beyond the axis crossing moves back to this far inside it.
constexpr double kCrossingInset = 0.001;
// Largest number of sample intervals a cache takes on.
constexpr int32_t kMaxIntervals = 100000;

// Side of the axis crossing of a string generator: -1 at its start, +1 at its
// end, 0 elsewhere or none; tc the bound.
struct Crossing {
    int side = 0;
    double tc = 0.0;
};

// The crossing of the generator string with the axis, with the bound moved
// by shift toward the inside of the generator.
Crossing axis_crossing(const gco_srevolution* s, double shift) {
    Crossing c;
    if (s->generator == nullptr || s->generator->kind != GCO_STRING) return c;
    double ta, tg, point[3];
    if (srevolution_generator_axis_crossing(s->axis, static_cast<const gco_string*>(s->generator->object), &ta, &tg,
                                            point) != 0)
        return c;
    if (tg < surf_tol::srev_axis_end) {
        c.side = -1;
        c.tc = tg + shift;
    } else if (tg > 1.0 - surf_tol::srev_axis_end) {
        c.side = 1;
        c.tc = tg - shift;
    }
    return c;
}

// Whether the side of the crossing admits the generator parameter q.
bool side_admits(const Crossing& c, double q) {
    return c.side == 0 || (c.side == -1 && q > c.tc) || (c.side == 1 && q < c.tc);
}

// Generator parameter range of a pcurve as the cache samples it.
void pcurve_sample_range(const gco_pcurve* p, double* a, double* b) {
    if (p->type != 'n') {
        *a = 0.0;
        *b = p->npoints - p->degree;
    } else if (p->trim_flag == 1) {
        *a = p->extents[0];
        *b = p->extents[1];
    } else {
        *a = p->knots[0];
        *b = p->knots[p->npoints - 1];
    }
}

// ---- Start by iso curves ----------------------------------------------------------------------

// Nearest point of P on the generator turned to angle v: its parameter and
// distance (closest_point_on_curve_by_type). False when the curve cannot be
// made or the projection fails.
bool turned_generator_closest(gco_srevolution* s, double v, const double P[3], double* q, double* d) {
    int32_t type = 0;
    void* curve = nullptr;
    if (srevolution_iso_curve(s, 2, v, 0, &type, &curve) != 0) return false;
    double foot[3];
    const bool ok = closest_point_on_curve_by_type(curve, type, P, foot, q, d) == 0;
    free_curve_object(type, curve);
    return ok;
}

// The same with project_point_on_curve and the tolerance 1e-4.
bool turned_generator_foot(gco_srevolution* s, double v, const double P[3], double* q, double* d) {
    int32_t type = 0;
    void* curve = nullptr;
    if (srevolution_iso_curve(s, 2, v, 0, &type, &curve) != 0) return false;
    double foot[3];
    const bool ok = project_point_on_curve(curve, type, P, surf_tol::iso_start_inversion_tol, foot, q, d) == 0;
    free_curve_object(type, curve);
    return ok;
}

// The opposite angle: v - pi above the middle of the angle range, else v + pi.
double opposite_angle(const gco_srevolution* s, double v) {
    return v > 0.5 * (s->start_angle + s->end_angle) ? v - kPi : v + kPi;
}

// Whether the opposite side's parameter q2 is taken over u, by generator type.
bool opposite_accepted(const gco_srevolution* s, double q2, double d2, double u, double best) {
    const gco_generator* g = s->generator;
    switch (g->kind) {
        case GCO_CONIC: {
            const auto* c = static_cast<const gco_conic*>(g->object);
            const double cs = c->start_angle, ce = c->end_angle;
            const bool q_in = cs <= q2 && q2 <= ce, u_in = cs <= u && u <= ce;
            if (q_in && d2 > 1e-5 * best) return true;
            if (q_in && !u_in) return true;
            const double qn = std::fmin(std::fabs(q2 - cs), std::fabs(q2 - ce));
            const double un = std::fmin(std::fabs(u - cs), std::fabs(u - ce));
            return !q_in && !u_in && qn < un;
        }
        case GCO_PCURVE: {
            double a, b;
            if (get_pcurve_extents(static_cast<const gco_pcurve*>(g->object), &a, &b) != 0) return false;
            return a <= q2 && q2 <= b;
        }
        case GCO_STRING: return true;
        default: return false;
    }
}

}  // namespace

// ---- Cache ------------------------------------------------------------------------------------------

int build_srevolution_eval_cache(gco_srevolution* s) {
    if (s == nullptr) return -1;
    free_srev_eval_cache(&s->cache);
    const gco_generator* g = s->generator;
    if (g == nullptr || g->object == nullptr) return -1;

    double n_real = 0.0, first = 0.0, last = 0.0;
    Crossing crossing;
    switch (g->kind) {
        case GCO_CONIC: {
            const auto* c = static_cast<const gco_conic*>(g->object);
            n_real = std::trunc(1.0 + c->end_angle - c->start_angle);
            first = (1.0 - surf_tol::swept_sample_inset) * c->start_angle + surf_tol::swept_sample_inset * c->end_angle;
            last = surf_tol::swept_sample_inset * c->start_angle + (1.0 - surf_tol::swept_sample_inset) * c->end_angle;
            break;
        }
        case GCO_STRING:
            n_real = kStringIntervals;
            first = kStringFirst;
            last = kStringLast;
            crossing = axis_crossing(s, surf_tol::srev_axis_end);
            if (crossing.side == -1) first = std::fmax(first, crossing.tc);
            if (crossing.side == 1) last = std::fmin(last, crossing.tc);
            break;
        case GCO_PCURVE: {
            const auto* p = static_cast<const gco_pcurve*>(g->object);
            if (p->knots == nullptr || p->npoints < 2) return -1;
            double a, b;
            pcurve_sample_range(p, &a, &b);
            n_real = p->npoints - 1;
            first = a + surf_tol::swept_sample_inset * (b - a);
            last = a + (1.0 - surf_tol::swept_sample_inset) * (b - a);
            break;
        }
        default: return -1;
    }
    if (!(n_real >= 1.0 && n_real <= kMaxIntervals) || !std::isfinite(first) || !std::isfinite(last)) return -1;
    const int32_t n = static_cast<int32_t>(n_real);

    auto* cache = static_cast<srev_eval_cache*>(std::calloc(1, sizeof(srev_eval_cache)));
    if (cache == nullptr) return -1;
    cache->buffer = static_cast<double*>(std::malloc(sizeof(double) * static_cast<std::size_t>(n + 1)));
    cache->conics = static_cast<gco_conic**>(std::calloc(static_cast<std::size_t>(n + 1), sizeof(gco_conic*)));
    cache->count = n + 1;
    if (cache->buffer == nullptr || cache->conics == nullptr) {
        free_srev_eval_cache(&cache);
        return -1;
    }
    double* params = cache->buffer;
    params[0] = first;
    const double h = (last - first) / n;
    for (int32_t i = 1; i <= n; ++i) {
        params[i] = params[i - 1] + h;
        if (crossing.side == -1 && params[i] < crossing.tc) params[i] = crossing.tc + kCrossingInset;
        if (crossing.side == 1 && params[i] > crossing.tc) params[i] = crossing.tc - kCrossingInset;
    }
    for (int32_t i = 0; i <= n; ++i) {
        int32_t type = 0;
        void* curve = nullptr;
        if (srevolution_iso_curve(s, 1, params[i], 0, &type, &curve) != 0) {
            free_srev_eval_cache(&cache);
            return -1;
        }
        if (type != GCO_CONIC) {
            free_curve_object(type, curve);
            free_srev_eval_cache(&cache);
            return -1;
        }
        cache->conics[i] = static_cast<gco_conic*>(curve);
    }
    s->cache = cache;
    return 0;
}

// ---- Crossing ----------------------------------------------------------------------------------------

int srevolution_generator_axis_crossing(const gco_string* axis, const gco_string* generator, double* t_axis,
                                        double* t_gen, double point[3]) {
    if (t_axis == nullptr || t_gen == nullptr || point == nullptr) return -1;
    double pa[6], da[3], pg[6], dg[3];
    if (string_line_direction(axis, pa, da) != 0 || string_line_direction(generator, pg, dg) != 0) return -1;
    double ta, tg;
    if (line_intersection_3d(pa, da, pg, dg, &ta, &tg, point) != 1) return -1;
    double La, Lg;
    vector_distance(pa, pa + 3, &La);
    vector_distance(pg, pg + 3, &Lg);
    *t_axis = La > 0.0 ? ta / La : ta;
    *t_gen = Lg > 0.0 ? tg / Lg : tg;
    return 0;
}

// ---- Straight generators ---------------------------------------------------------------------------------

int srevolution_line_start_point(const double P[3], gco_srevolution* s, double* u, double* v) {
    if (P == nullptr || s == nullptr || u == nullptr || v == nullptr) return -1;
    const gco_generator* g = s->generator;
    if (g == nullptr || g->kind != GCO_STRING) return -1;
    double G[6], dir[3];
    if (string_line_direction(static_cast<const gco_string*>(g->object), G, dir) != 0) return -1;
    double F[3], p, q0, q1, d, foot[3];
    if (project_point_on_string(s->axis, P, F, &p, &d) != 0 || project_point_on_string(s->axis, G, foot, &q0, &d) != 0 ||
        project_point_on_string(s->axis, G + 3, foot, &q1, &d) != 0)
        return -1;
    if (!(std::fabs(q0 - q1) >= 1e-5)) return -1;   // generator perpendicular to the axis
    const double t = (p - q0) / (q1 - q0);

    const srev_eval_cache* cache = s->cache;
    if (cache != nullptr && cache->count > 1 && cache->conics[0] != nullptr && cache->conics[cache->count - 1] != nullptr) {
        const gco_conic* c0 = cache->conics[0];
        const gco_conic* c1 = cache->conics[cache->count - 1];
        const double X[3] = {c0->orient[0][0], c0->orient[1][0], c0->orient[2][0]};
        const double Y[3] = {c0->orient[0][1], c0->orient[1][1], c0->orient[2][1]};
        const double X1[3] = {c1->orient[0][0], c1->orient[1][0], c1->orient[2][0]};
        if (dot3(X, X1) > 0.9999999) {
            const double w[3] = {P[0] - F[0], P[1] - F[1], P[2] - F[2]};
            double x = dot3(w, X), y = dot3(w, Y);
            if (std::fabs(x) < 1e-7 && std::fabs(y) < 1e-7) return -1;   // P on the axis
            const double Gt[3] = {G[0] + t * (G[3] - G[0]) - F[0], G[1] + t * (G[4] - G[1]) - F[1],
                                  G[2] + t * (G[5] - G[2]) - F[2]};
            if (dot3(Gt, X) < 0.0) {
                x = -x;
                y = -y;
            }
            *v = std::atan2(y, x);
            *u = t;
            return 0;
        }
    }

    // By iso curves: the circle at u = t gives the angle.
    int32_t type = 0;
    void* curve = nullptr;
    if (srevolution_iso_curve(s, 1, t, 0, &type, &curve) != 0) return -1;
    double angle = 0.0, dc = 0.0, cf[3];
    const bool ok = type == GCO_CONIC && project_point_on_conic(static_cast<gco_conic*>(curve), P, cf, &angle, &dc) == 0;
    free_curve_object(type, curve);
    if (!ok) return -1;
    *u = t;
    *v = angle;
    if (dc < surf_tol::iso_start_inversion_tol) return 0;
    double best = dc, q, dq;
    if (!turned_generator_closest(s, *v, P, &q, &dq)) return 0;
    if (dq < best) {
        best = dq;
        *u = q;
    }
    const double v2 = opposite_angle(s, *v);
    if (!turned_generator_closest(s, v2, P, &q, &dq)) return 0;
    if (dq < best) {
        *u = q;
        *v = v2;
    }
    return 0;
}

// ---- Start from the cached circles ---------------------------------------------------------------------------

int srevolution_start_point(const double P[3], gco_srevolution* s, double* u, double* v) {
    if (P == nullptr || s == nullptr || u == nullptr || v == nullptr) return -1;
    if (s->cache == nullptr && build_srevolution_eval_cache(s) != 0) return -1;
    Crossing crossing;
    if (s->generator->kind == GCO_STRING) {
        if (srevolution_line_start_point(P, s, u, v) == 0) return 0;
        crossing = axis_crossing(s, 0.0);
    }

    const srev_eval_cache* cache = s->cache;
    double best = 1e6;
    for (int32_t i = 0; i < cache->count; ++i) {
        double foot[3], p, d;
        if (cache->conics[i] == nullptr || project_point_on_conic(cache->conics[i], P, foot, &p, &d) != 0) return -1;
        if (d < best) {
            best = d;
            *u = cache->buffer[i];
            *v = p;
        }
    }
    if (!(best < 1e6)) return -1;   // no circle gave an angle

    // The refinements only improve the start the circles gave.
    double q, d;
    if (!turned_generator_foot(s, *v, P, &q, &d)) return 0;
    if (d < best && side_admits(crossing, q)) {
        best = d;
        *u = q;
    }
    const double v2 = opposite_angle(s, *v);
    if (!turned_generator_foot(s, v2, P, &q, &d)) return 0;
    if (d < best && side_admits(crossing, q) && opposite_accepted(s, q, d, *u, best)) {
        best = d;
        *u = q;
        *v = v2;
    }
    return 0;
}
