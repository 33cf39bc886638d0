// Surface point inversion dispatcher, closed forms and fallback (see
// surface_inversion.h).
//
// Sections, in order: closed forms; the fallback; the dispatcher.
//
// Fallback refinement: with d the direction held, the iso curve through the
// current (u, v) holding coordinate d gives the other coordinate by a point
// inversion; then d changes. It stops when the distance grows (keeping the
// last (u, v)) or the foot F moves less than tol between two inversions:
//
//   v |      .--- F2 (v held)
//     |      |
//     |  F1 -'      F1: u held, gives v;  F2: v held, gives u; ...
//     +------------ u
#include "geometry/surface_inversion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/message_log.h"
#include "geometry/surface_iso_curve.h"
#include "geometry/surface_uv_range.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/curve_inversion_support.h"
#include "geometry/curve_object.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/psurface_inversion.h"
#include "geometry/psurface_iso_cache.h"
#include "geometry/psurface_iso_curves.h"
#include "geometry/quadric_frame.h"
#include "geometry/rsurface_inversion.h"
#include "geometry/ruled_surface.h"
#include "geometry/srevolution_inversion.h"
#include "geometry/srevolution_start.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion_support.h"
#include "geometry/surface_tolerances.h"
#include "geometry/tcylinder_inversion.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);

// Cylinder: a negative angle above this is taken as 0.
constexpr double kCylinderAngleZero = -1e-10;
// Fallback: the refinement's inversion tolerance as a fraction of tol; sample
// curves per direction; the distance before any sample.
constexpr double kRefineFraction = 0.01;
constexpr int kSamples = 5;
constexpr double kNoSample = 100000.0;
// Fallback: the first foot movement counts as this many tol^2; an inversion
// that fails later ends with the current (u, v) when the movement was below
// kFailSettles tol^2 after the second iteration.
constexpr double kFirstMove = 2.0;
constexpr double kFailSettles = 10.0;

// Local coordinates of P in a quadric frame.
struct Local {
    double x, y, z, rho;
};

Local local_coordinates(const quadric_frame& f, const double P[3]) {
    const double w[3] = {P[0] - f.c[0], P[1] - f.c[1], P[2] - f.c[2]};
    Local l;
    l.x = w[0] * f.e[0] + w[1] * f.e[1] + w[2] * f.e[2];
    l.y = w[0] * f.W[0] + w[1] * f.W[1] + w[2] * f.W[2];
    l.z = w[0] * f.n[0] + w[1] * f.n[1] + w[2] * f.n[2];
    l.rho = std::sqrt(l.x * l.x + l.y * l.y);
    return l;
}

// atan2(y, x), or 0 when both lie within near of 0.
double axis_angle(const Local& l, double near) {
    return (std::fabs(l.x) <= near && std::fabs(l.y) <= near) ? 0.0 : std::atan2(l.y, l.x);
}

template <typename Quadric>
bool inversion_frame(const Quadric* s, quadric_frame& f) {
    return s != nullptr && make_quadric_frame(s, surf_tol::inversion_quadric_frame, f);
}

void write_result(const quadric_frame& f, const quadric_profile& q, double u, double v, double record[9],
                  double uv[2]) {
    uv[0] = u;
    uv[1] = v;
    quadric_record(f, q, v, true, record);
}

// ---- Fallback ----------------------------------------------------------------------------------

// The surface the fallback's iso curves come from. A ruled surface's curves
// are made on its psurface form, converted at the first curve and kept for
// the call (when that conversion fails, each curve tries again as before).
class IsoSource {
public:
    IsoSource(gco_data* slots, int32_t id) : slots_(slots), id_(id) {}
    ~IsoSource() {
        if (ruled_ != nullptr) free_psurface(&ruled_);
    }
    IsoSource(const IsoSource&) = delete;
    IsoSource& operator=(const IsoSource&) = delete;

    gco_data* slots() const { return slots_; }
    int32_t id() const { return id_; }
    int32_t type() const { return slots_[id_].header->entity_type; }

    // A new iso curve (gco_surface_iso_curve).
    int curve(int32_t d, double w, int32_t* type, void** curve) {
        if (this->type() == GCO_RSURFACE && !tried_) {
            tried_ = true;
            if (rsurface_to_psurface(static_cast<gco_rsurface*>(slots_[id_].entity), &ruled_) != 0) {
                ruled_ = nullptr;
                return -1;
            }
        }
        if (ruled_ != nullptr) return ruled_surface_iso_curve(ruled_, d, w, 0, type, curve);
        return gco_surface_iso_curve(slots_, id_, d, w, 0, type, curve);
    }

private:
    gco_data* slots_;
    int32_t id_;
    gco_psurface* ruled_ = nullptr;
    bool tried_ = false;
};

// Foot of P on the iso curve of the surface holding direction code d (1 u, 2
// v) at value w: parameter, distance and foot. -1 when the curve cannot be
// made, 1 when the inversion fails, 0 otherwise. On a psurface, a sample
// value (the same on every query) uses the curve kept in its cache; any other
// value is a curve of this query alone, made in place and searched without a
// sample table.
int iso_curve_foot(IsoSource& source, int32_t d, double w, bool sample, const double P[3], double tol, double* p,
                   double* dist, double F[3]) {
    if (source.type() == GCO_PSURFACE) {
        gco_psurface* s = static_cast<gco_psurface*>(source.slots()[source.id()].entity);
        if (sample) {
            gco_pcurve* kept = held_iso_curve(s, d, w);
            if (kept == nullptr) return -1;
            return project_point_on_curve(kept, GCO_PCURVE, P, tol, F, p, dist) == 0 ? 0 : 1;
        }
        gco_pcurve once;
        if (surface_iso_curve_in_place(s, d, w, 0, &once) != 0) return -1;
        return project_point_on_pcurve_once(&once, P, tol, F, p, dist) == 0 ? 0 : 1;
    }
    int32_t type = 0;
    void* curve = nullptr;
    if (source.curve(d, w, &type, &curve) != 0) return -1;
    const int st = (type == GCO_PCURVE ? project_point_on_pcurve_once(static_cast<gco_pcurve*>(curve), P, tol, F, p, dist)
                                       : project_point_on_curve(curve, type, P, tol, F, p, dist)) == 0
                       ? 0
                       : 1;
    free_curve_object(type, curve);
    return st;
}

// The surface type's own start search; false for other types or a failure.
bool type_start(const double P[3], gco_data* slots, int32_t id, double uv[2]) {
    void* e = slots[id].entity;
    double u = 0.0, v = 0.0, d = 0.0;
    int st = -1;
    switch (slots[id].header->entity_type) {
        case GCO_PSURFACE: st = psurface_iso_start_point(P, static_cast<gco_psurface*>(e), &u, &v, &d); break;
        case GCO_TCYLINDER: st = tcylinder_start_point(P, static_cast<gco_tcylinder*>(e), &u, &v); break;
        case GCO_SREVOLUTION: st = srevolution_start_point(P, static_cast<gco_srevolution*>(e), &u, &v); break;
        case GCO_RSURFACE: st = rsurface_start_point(P, static_cast<gco_rsurface*>(e), &u, &v, &d); break;
        default: break;
    }
    if (st != 0) return false;
    uv[0] = u;
    uv[1] = v;
    return true;
}

// Start from five iso curves per direction across the range. false when a
// curve cannot be made.
bool sampled_start(const double P[3], IsoSource& source, double tol, double uv[2]) {
    double range[4];
    get_surface_uv_range(source.slots(), source.id(), range);
    uv[0] = 0.5 * (range[0] + range[2]);
    uv[1] = 0.5 * (range[1] + range[3]);
    double best = kNoSample;
    for (int32_t d = 1; d <= 2; ++d) {
        const int held = d - 1;
        const double lo = range[held], hi = range[held + 2];
        for (int i = 0; i < kSamples; ++i) {
            const double w = lo + i * (hi - lo) * 0.25;
            double p, dist, F[3];
            const int st = iso_curve_foot(source, d, w, true, P, tol, &p, &dist, F);
            if (st < 0) return false;
            if (st == 0 && dist < best) {
                best = dist;
                uv[held] = w;
                uv[1 - held] = p;
            }
        }
    }
    return true;
}

int evaluate_at(gco_data* slots, int32_t id, const double uv[2], double record[9]) {
    return eval_gco_surface_derivs(slots, id, 1, uv, record) == 0 ? 0 : -1;
}

}  // namespace

// ---- Closed forms ------------------------------------------------------------------------------------

int project_point_to_plane(const double P[3], const gco_plane* plane, double record[9], double uv[2]) {
    if (!finite_point(P) || plane == nullptr || record == nullptr || uv == nullptr) return -1;
    const double w[3] = {P[0] - plane->org[0], P[1] - plane->org[1], P[2] - plane->org[2]};
    uv[0] = w[0] * plane->uvec[0] + w[1] * plane->uvec[1] + w[2] * plane->uvec[2];
    uv[1] = w[0] * plane->vvec[0] + w[1] * plane->vvec[1] + w[2] * plane->vvec[2];
    return eval_plane_derivs(plane, 1, uv, record);
}

int project_point_to_cylinder(const double P[3], const gco_cylinder* s, double record[9], double uv[2]) {
    quadric_frame f;
    if (!finite_point(P) || record == nullptr || uv == nullptr || !inversion_frame(s, f)) return -1;
    const Local l = local_coordinates(f, P);
    double v = std::atan2(l.y, l.x);
    if (v < 0.0) v = v > kCylinderAngleZero ? 0.0 : v + 2.0 * kPi;
    write_result(f, cylinder_profile(s->radius, l.z), l.z, v, record, uv);
    return 0;
}

int project_point_to_cone(const double P[3], const gco_cone* s, double record[9], double uv[2]) {
    quadric_frame f;
    if (!finite_point(P) || record == nullptr || uv == nullptr || !inversion_frame(s, f)) return -1;
    const Local l = local_coordinates(f, P);
    const double sa = std::sin(s->cone_angle), ca = std::cos(s->cone_angle);
    const double u = (l.rho - s->radius) * sa + l.z * ca;
    const double v = axis_angle(l, surf_tol::inversion_on_axis);
    write_result(f, cone_profile(s->radius, sa, ca, u), u, v, record, uv);
    return 0;
}

int project_point_to_sphere(const double P[3], const gco_sphere* s, double record[9], double uv[2]) {
    quadric_frame f;
    if (!finite_point(P) || record == nullptr || uv == nullptr || !inversion_frame(s, f)) return -1;
    const Local l = local_coordinates(f, P);
    const double R = s->radius, near = surf_tol::inversion_on_axis * R;
    const double u = std::atan2(l.z, l.rho);
    const double v = (std::fabs(l.y) > near || std::fabs(l.x) > near) ? std::atan2(l.y, l.x) : 0.0;
    write_result(f, sphere_profile(R, u), u, v, record, uv);
    return 0;
}

int project_point_to_torus(const double P[3], const gco_torus* s, double record[9], double uv[2]) {
    quadric_frame f;
    if (!finite_point(P) || record == nullptr || uv == nullptr || !inversion_frame(s, f)) return -1;
    const Local l = local_coordinates(f, P);
    const double R = s->major_radius, r = s->minor_radius, near = surf_tol::inversion_on_axis * R;
    double sign = 1.0, shift_u = 0.0, shift_v = 0.0;
    if (std::fabs(R) >= std::fabs(r)) {
        if (r < 0.0) shift_u = kPi;
        if (R < 0.0) {
            sign = -1.0;
            shift_v = kPi;
        }
    } else if (r < 0.0) {
        sign = -1.0;
        shift_u = kPi;
        shift_v = kPi;
    }
    double u;
    if (std::fabs(l.z) <= near && l.rho <= near) {
        u = R >= r ? (l.z < 0.0 ? -kPi : kPi) : 0.0;
    } else {
        u = std::atan2(l.z, sign * l.rho - R) + shift_u;
    }
    const double v = (std::fabs(l.y) <= near && std::fabs(l.x) <= near) ? 0.0 : std::atan2(l.y, l.x) + shift_v;
    write_result(f, torus_profile(R, r, u), u, v, record, uv);
    return 0;
}

// ---- Fallback ----------------------------------------------------------------------------------------------

int project_point_to_surface_fallback(const double P[3], gco_data* slots, int32_t id, double tol, int32_t use_start,
                                      double record[9], double uv[2]) {
    if (!finite_point(P) || slots == nullptr || id < 0 || record == nullptr || uv == nullptr) return -1;
    if (slots[id].header == nullptr || slots[id].entity == nullptr) return -1;
    const double t = kRefineFraction * tol;

    // 1. Start.
    IsoSource source(slots, id);
    if (use_start == 0 && !type_start(P, slots, id, uv) && !sampled_start(P, source, tol, uv)) return -1;

    // 2. Cross start: the iso curves through uv in both directions.
    double p1, d1, p2, d2, F[3], F_prev[3] = {0.0, 0.0, 0.0};
    const int s1 = iso_curve_foot(source, 1, uv[0], false, P, t, &p1, &d1, F);
    if (s1 < 0) return -1;
    const int s2 = iso_curve_foot(source, 2, uv[1], false, P, t, &p2, &d2, F);
    if (s2 < 0) return -1;
    double best;
    int32_t d;
    if (s1 == 0 && (s2 != 0 || d1 <= d2)) {
        uv[1] = p1;
        best = d1;
        d = 2;
    } else if (s2 == 0) {
        uv[0] = p2;
        best = d2;
        d = 1;
    } else {
        return -1;
    }

    // 3. Alternating refinement.
    const double tol2 = tol * tol;
    double moved = 0.0;
    for (int k = 0; k < surf_tol::fallback_refinements; ++k) {
        double p, dist;
        const int st = iso_curve_foot(source, d, uv[d - 1], false, P, t, &p, &dist, F);
        if (st < 0) return -1;
        if (st != 0) {
            if (k > 1 && moved < kFailSettles * tol2) return evaluate_at(slots, id, uv, record);
            return -1;
        }
        moved = k == 0 ? kFirstMove * tol2 : squared_distance(F, F_prev);
        d = 3 - d;
        // Feet closer than the rounding of their coordinates count as settled.
        const double hidden = points_rounding_floor(P, F);
        if (dist > best || moved < std::max(tol2, hidden * hidden)) {
            if (dist < best) uv[d - 1] = p;
            return evaluate_at(slots, id, uv, record);
        }
        best = dist;
        uv[d - 1] = p;
        for (int c = 0; c < 3; ++c) F_prev[c] = F[c];
    }
    return evaluate_at(slots, id, uv, record);
}

// ---- Dispatcher -----------------------------------------------------------------------------------------------

int project_point_to_gco_surface(const double P[3], gco_data* slots, int32_t id, double tol, int32_t use_start,
                                 int32_t wrap_closed, double record[9], double uv[2]) {
    if (!finite_point(P) || slots == nullptr || id < 0 || record == nullptr || uv == nullptr) return -1;
    const gco_data& slot = slots[id];
    if (slot.header == nullptr || slot.entity == nullptr) return -1;
    const double kept[2] = {uv[0], uv[1]};
    void* e = slot.entity;
    const int type = slot.header->entity_type;
    int result;
    switch (type) {
        case GCO_PSURFACE:
            result = project_point_to_psurface(P, static_cast<gco_psurface*>(e), tol, use_start, wrap_closed, record, uv);
            break;
        case GCO_TCYLINDER:
            result = project_point_to_tcylinder(P, static_cast<gco_tcylinder*>(e), tol, use_start, wrap_closed, record,
                                                uv);
            break;
        case GCO_SREVOLUTION:
            result = project_point_to_srevolution(P, static_cast<gco_srevolution*>(e), tol, use_start, wrap_closed,
                                                  record, uv);
            break;
        case GCO_RSURFACE:
            result = project_point_to_rsurface(P, static_cast<gco_rsurface*>(e), tol, use_start, wrap_closed, record, uv);
            break;
        case GCO_PLANE: result = project_point_to_plane(P, static_cast<gco_plane*>(e), record, uv); break;
        case GCO_CYLINDER: result = project_point_to_cylinder(P, static_cast<gco_cylinder*>(e), record, uv); break;
        case GCO_CONE: result = project_point_to_cone(P, static_cast<gco_cone*>(e), record, uv); break;
        case GCO_SPHERE: result = project_point_to_sphere(P, static_cast<gco_sphere*>(e), record, uv); break;
        case GCO_TORUS: result = project_point_to_torus(P, static_cast<gco_torus*>(e), record, uv); break;
        default: log_error("Unsupported surface for normal evaluation type %d\n", type); return -1;
    }
    if (result == 0) return 0;
    if (use_start == 1) {
        uv[0] = kept[0];
        uv[1] = kept[1];
    }
    return project_point_to_surface_fallback(P, slots, id, tol, use_start, record, uv);
}
