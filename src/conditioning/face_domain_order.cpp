// Ordering of the domains of a face on a closed surface (see
// face_domain_order.h).
#include "conditioning/face_domain_order.h"

#include <cmath>
#include <vector>

#include "geometry/face_topology.h"
#include "geometry/surface_param_range.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/model_extents.h"
#include "geometry/face_domain_box.h"
#include "geometry/loop_uv_periods.h"

namespace {

// Closure, poles and range of the face's surface.
struct SurfaceClosure {
    int32_t uc = 0, vc = 0;              // closure flags (1 closed)
    int32_t pu = 0, pv = 0;              // pole codes
    double range[4] = {0, 0, 1, 1};      // {u_min, v_min, u_max, v_max}
};

gco_face* face_of(gco_data* slots, int32_t face_id) {
    if (slots == nullptr || face_id < 0 || slot_entity_type(slots, face_id) != GCO_FACE) return nullptr;
    gco_face* face = static_cast<gco_face*>(slots[face_id].entity);
    return face != nullptr && face->nedges != nullptr && face->ndom > 0 ? face : nullptr;
}

// Closure flags and range (false when they cannot be read), then the poles.
bool read_closure(gco_data* slots, const gco_face* face, SurfaceClosure& s) {
    if (check_surface_closed(slots, face->surfid, &s.uc, &s.vc, s.range) != 0) return false;
    surface_param_range(slots, face->surfid, &s.pu, &s.pv, s.range);
    return true;
}

// First entry of domain d.
int32_t domain_start(const gco_face* face, int32_t d) {
    int32_t first = 0;
    for (int32_t k = 0; k < d; ++k) first += face->nedges[k];
    return first;
}

// Moves the curves of domain d by shift in direction k (0 u, 1 v).
void move_domain(gco_face* face, int32_t d, int k, double shift) {
    const int32_t first = domain_start(face, d);
    for (int32_t i = first; i < first + face->nedges[d]; ++i) {
        gco_pcurve* c = face->curvelist[i];
        if (c == nullptr) continue;
        c->origin[k] += shift;
        free_pcurve_data(&c->samples);
    }
}

// The box of the control points of domain d's curves: min and max in u (0), v (1).
extents_box domain_extent(const gco_face* face, int32_t d) {
    extents_box box;
    reset_extents_box(&box);
    const int32_t first = domain_start(face, d);
    for (int32_t i = first; i < first + face->nedges[d]; ++i)
        if (face->curvelist[i] != nullptr) box_add_pcurve_points(face->curvelist[i], &box);
    return box;
}

// Whether domain d runs forwards in direction k: its first curve's first
// control point not beyond its last curve's last control point.
bool runs_forward(const gco_face* face, int32_t d, int k) {
    const int32_t first = domain_start(face, d), last = first + face->nedges[d] - 1;
    const gco_pcurve* a = face->curvelist[first];
    const gco_pcurve* b = face->curvelist[last];
    if (a == nullptr || b == nullptr || a->points == nullptr || b->points == nullptr || b->npoints < 1) return true;
    return a->points[k] + a->origin[k] <= b->points[4 * (b->npoints - 1) + k] + b->origin[k];
}

// Puts the two loops that run around the surface in order across direction k
// (lower below upper, moving upper by one period p when they lie the other
// way round) and places the other domains between them.
void order_band(gco_face* face, const std::vector<int32_t>& others, int32_t lower, int32_t upper, int k, double p,
                std::vector<extents_box>& ext) {
    extents_box& lo = ext[lower];
    extents_box& up = ext[upper];
    bool in_order = false;
    if (up.min[k] > lo.max[k] && lo.min[k] > up.max[k] - p) {
        in_order = true;
    } else if (up.max[k] < lo.min[k] && lo.max[k] < up.min[k] + p) {
        move_domain(face, upper, k, p);
        up.min[k] += p;
        up.max[k] += p;
        in_order = true;
    }
    if (!in_order || !(p > 0.0)) return;
    for (int32_t x : others) {
        extents_box& X = ext[x];
        auto between = [&](double shift) { return X.min[k] + shift > lo.max[k] && X.max[k] + shift < up.min[k]; };
        double shift = 0.0;
        if (between(0.0)) continue;
        if (X.min[k] < lo.min[k]) {
            shift = (std::floor((lo.min[k] - X.min[k]) / p) + 1.0) * p;
        } else if (X.max[k] > up.max[k]) {
            shift = -(std::floor((X.max[k] - up.max[k]) / p) + 1.0) * p;
        }
        if (shift == 0.0 || !between(shift)) continue;
        move_domain(face, x, k, shift);
        X.min[k] += shift;
        X.max[k] += shift;
    }
}

}  // namespace

int align_wrapping_face_domains(gco_data* slots, int32_t face_id) {
    gco_face* face = face_of(slots, face_id);
    SurfaceClosure s;
    if (face == nullptr || face->curvelist == nullptr || !read_closure(slots, face, s)) return -1;
    if (s.uc != 1 && s.vc != 1) return 0;
    std::vector<int32_t> code(face->ndom, 0);
    bool any = false;
    for (int32_t d = 0; d < face->ndom; ++d) {
        code[d] = align_loop_uv_periods(face, d, s.uc, s.vc, s.pu, s.pv, s.range);
        any = any || code[d] == 1 || code[d] == 2;
    }
    if (!any) return 0;
    std::vector<int32_t> around_u, around_v, others;
    for (int32_t d = 0; d < face->ndom; ++d) {
        if (code[d] == 1) around_u.push_back(d);
        else if (code[d] == 2) around_v.push_back(d);
        else others.push_back(d);
    }
    if (!around_u.empty() && !around_v.empty()) return -1;
    const std::vector<int32_t>& band = around_u.empty() ? around_v : around_u;
    if (band.size() != 2) return 0;
    const int k_run = around_u.empty() ? 1 : 0;   // the direction the loops run around
    const int k = 1 - k_run;                      // the direction across them
    int32_t fwd = -1, back = -1;
    for (int32_t d : band) (runs_forward(face, d, k_run) ? fwd : back) = d;
    if (fwd < 0 || back < 0) return -1;
    std::vector<extents_box> ext(face->ndom);
    for (int32_t d = 0; d < face->ndom; ++d) ext[d] = domain_extent(face, d);
    const bool closed_across = (k == 1 ? s.vc : s.uc) == 1;
    const double p = closed_across ? s.range[k + 2] - s.range[k] : 0.0;
    // Loops around u: the forward one lies below in v; loops around v: the
    // forward one lies on the greater-u side.
    if (k_run == 0) {
        order_band(face, others, fwd, back, k, p, ext);
    } else {
        order_band(face, others, back, fwd, k, p, ext);
    }
    return 0;
}

int order_face_domains(gco_data* slots, int32_t face_id) {
    gco_face* face = face_of(slots, face_id);
    SurfaceClosure s;
    if (face == nullptr || !read_closure(slots, face, s)) return -1;
    if (s.uc != 1 && s.vc != 1) return 0;
    double all[4];
    if (face->curvelist == nullptr || face_uv_bounds(face, all) != 0) return 0;
    for (int32_t d = 0; d < face->ndom; ++d)
        if (align_loop_uv_periods(face, d, s.uc, s.vc, s.pu, s.pv, s.range) != 0)
            return align_wrapping_face_domains(slots, face_id);
    const double period[2] = {s.uc == 1 ? s.range[2] - s.range[0] : 0.0, s.vc == 1 ? s.range[3] - s.range[1] : 0.0};
    if ((s.uc == 1 && !(period[0] >= 0.001)) || (s.vc == 1 && !(period[1] >= 0.001))) return -1;
    double b0[4];
    if (face_domain_uv_box(face, 0, b0) != 0) return -1;
    for (int32_t d = 1; d < face->ndom; ++d) {
        double bi[4];
        if (face_domain_uv_box(face, d, bi) != 0) return -1;
        for (int k = 0; k < 2; ++k) {
            if ((k == 0 ? s.uc : s.vc) != 1) continue;
            const double p = period[k], lo = b0[k], hi = b0[k + 2];
            double shift = 0.0;
            if (bi[k] > hi) {
                shift = -(std::floor((bi[k] - hi) / p) + 1.0) * p;
            } else if (bi[k + 2] < lo) {
                shift = (std::floor((lo - bi[k + 2]) / p) + 1.0) * p;
            }
            const bool fits = bi[k] + shift > lo && bi[k] + shift < hi && bi[k + 2] + shift > lo && bi[k + 2] + shift < hi;
            if (shift != 0.0 && fits) move_domain(face, d, k, shift);
        }
    }
    return 0;
}
