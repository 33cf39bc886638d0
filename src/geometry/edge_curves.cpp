// Model-space edge curves from (u,v) edge curves (forms in edge_curves.h).
#include "geometry/edge_curves.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "geometry/surface_iso_curve.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/conic_conversion.h"
#include "geometry/conic_eval.h"
#include "geometry/curve_object.h"
#include "geometry/edge_curve_fit.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_trim.h"
#include "geometry/psurface_iso_curves.h"
#include "geometry/psurface_trim.h"
#include "geometry/string_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_tolerances.h"

namespace {

// The iso test of a (u,v) curve.
struct IsoEdge {
    // Whichever parameter is held, the other one runs along the edge; direction 0 means the
    // remaining fields describe no iso line, so callers test it first.
    int32_t direction = 0;   // 0 not iso, 1 u held, 2 v held
    double value = 0.0;      // the held parameter
    // first and last keep the edge's sense and may fall, for example 5 to 2: lo() and hi() then
    // give 2 and 5 for trimming, and backwards() tells that the cut curve must be reversed
    // afterwards.
    double first = 0.0;      // running parameter at the first control point
    double last = 0.0;       // and at the last
    double lo() const { return std::min(first, last); }
    double hi() const { return std::max(first, last); }
    bool backwards() const { return first > last; }
};

IsoEdge iso_edge(const gco_pcurve* uv) {
    IsoEdge e;
    pcurve_iso_direction(uv, &e.direction, &e.value, &e.first, &e.last);
    return e;
}

// The held value lies near a degenerate side of the range.
bool near_degenerate_side(const IsoEdge& e, int32_t cu, int32_t cv, const double range[4]) {
    const double near = surf_tol::edge_pole_closeness;
    // The code belongs to the held parameter's two sides: 1 the low side, 2 the high side, 3 both.
    // The range is laid out as u low, v low, u high, v high, so a held v is compared with range[1]
    // and range[3].
    const int32_t code = e.direction == 1 ? cu : cv;
    const double lo = e.direction == 1 ? range[0] : range[1], hi = e.direction == 1 ? range[2] : range[3];
    return (std::fabs(e.value - lo) < near && (code == 1 || code == 3)) ||
           (std::fabs(e.value - hi) < near && (code == 2 || code == 3));
}

// The edge itself collapses: the surface points along the held line over the
// edge's running range all lie within pole_tol of the first (the tolerance
// the pole codes were judged with). An edge near a pole side may still be a
// real curve, such as the rim of a cone cut just below its apex, so nearness
// in parameter alone does not make it a pole. When the surface cannot be
// evaluated there the edge is taken as on the pole, as nearness alone did.
template <class Eval>
bool edge_collapses(const IsoEdge& e, double pole_tol, Eval eval) {
    constexpr int kSamples = 9;
    double uv[2 * kSamples], points[3 * kSamples];
    for (int i = 0; i < kSamples; ++i) {
        // Nine evenly spaced samples include both ends: a running range of 0 to 2 is sampled at 0,
        // 0.25, 0.5 and so on to 2.
        const double t = e.lo() + (e.hi() - e.lo()) * i / (kSamples - 1);
        uv[2 * i] = e.direction == 1 ? e.value : t;
        uv[2 * i + 1] = e.direction == 1 ? t : e.value;
    }
    if (eval(kSamples, uv, points) != 0) return true;
    const double tol2 = pole_tol * pole_tol;
    for (int i = 1; i < kSamples; ++i) {
        double d2 = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double d = points[3 * i + k] - points[k];
            d2 += d * d;
        }
        // Written as a negated comparison so that a NaN distance counts as a real curve and not as
        // a collapse.
        if (!(d2 < tol2)) return false;
    }
    return true;
}

// Cuts an iso curve to [lo, hi] and turns it to run backwards when asked.
int cut_iso_curve(int32_t type, void* curve, double lo, double hi, bool backwards) {
    switch (type) {
        case GCO_CONIC: {
            gco_conic* c = static_cast<gco_conic*>(curve);
            // A conic's range is its pair of angles, so the cut only sets them; lo and hi arrive
            // in rising order, and the sense of the edge comes from the reversal after it.
            c->start_angle = lo;
            c->end_angle = hi;
            if (backwards) reverse_conic(&c);
            return 0;
        }
        case GCO_STRING: {
            gco_string* s = static_cast<gco_string*>(curve);
            if (s->num_sections < 1 || s->sections == nullptr || s->sections[0].num_points < 2) return -1;
            const double ends[2] = {lo, hi};
            double points[6];
            // Both ends are evaluated before either is stored, because the copy below overwrites
            // points that the string is evaluated from.
            if (eval_string(s, 2, ends, 0, points) != 0) return -1;
            std::copy(points, points + 6, s->sections[0].points);
            if (backwards) reverse_string(&s);
            return 0;
        }
        case GCO_PCURVE: {
            gco_pcurve* p = static_cast<gco_pcurve*>(curve);
            p->extents[0] = lo;
            p->extents[1] = hi;
            // The extents take effect as a trim only with the flag set, and trim_pcurve then cuts
            // the curve to them. Reversal comes last, since lo and hi are parameters of the curve
            // in its unreversed sense.
            p->trim_flag = 1;
            const int status = trim_pcurve(&p);
            if (status == 0 && backwards) reverse_pcurve(&p);
            return status;
        }
        default: return -1;
    }
}

}  // namespace

// The plane's map from (u,v) to space is affine, so moving the control points moves the whole
// curve exactly, iso or not; degree, knots and weights stay as copied. The function returns no
// status: a null *result is the only sign of failure.
void plane_uv_pcurve_to_3d(const gco_pcurve* uv, const gco_plane* plane, gco_pcurve** result) {
    if (result == nullptr) return;
    *result = nullptr;
    if (uv == nullptr || plane == nullptr || uv->points == nullptr || uv->npoints < 1) return;
    gco_pcurve* source = const_cast<gco_pcurve*>(uv);
    gco_pcurve* copy = copy_pcurve(&source);
    if (copy == nullptr) return;
    // Form 'n' adds its origin when evaluated; the implied-knot forms do not,
    // so they keep model-space points.
    const bool with_origin = copy->type == 'n';
    const double ou = with_origin ? uv->origin[0] : 0.0, ov = with_origin ? uv->origin[1] : 0.0;
    auto model = [&](int32_t j, double out[3]) {
        // Reads from uv and not from the copy, whose points are being overwritten. With origin (1,
        // 2) and a first point (0.5, 0), form 'n' gives u = 1.5 and v = 2.
        const double u = ou + uv->points[4 * static_cast<std::size_t>(j)];
        const double v = ov + uv->points[4 * static_cast<std::size_t>(j) + 1];
        for (int k = 0; k < 3; ++k) out[k] = plane->org[k] + u * plane->uvec[k] + v * plane->vvec[k];
    };
    double O[3] = {0.0, 0.0, 0.0};
    // The first control point in model space becomes the new origin, and the loop stores every
    // point relative to it, so the first stored point is zero. For the other forms O stays zero
    // and the points are absolute.
    if (with_origin) model(0, O);
    for (int32_t j = 0; j < copy->npoints; ++j) {
        double P[3];
        model(j, P);
        for (int k = 0; k < 3; ++k) copy->points[4 * static_cast<std::size_t>(j) + k] = P[k] - O[k];
    }
    for (int k = 0; k < 3; ++k) copy->origin[k] = O[k];
    // Samples taken over by the copy belong to the (u,v) curve and would not match the mapped
    // points.
    free_pcurve_data(&copy->samples);
    *result = copy;
}

// Returns 0 with a new curve in *result, 1 when the edge collapses to a point, and -1 when the
// curve is not iso or a step fails; *result is written only on 0.
int edge_curve_on_psurface(const gco_pcurve* uv, const gco_psurface* surface, gco_pcurve** result) {
    if (uv == nullptr || surface == nullptr || result == nullptr) return -1;
    const IsoEdge e = iso_edge(uv);
    if (e.direction == 0) return -1;
    gco_psurface* source = const_cast<gco_psurface*>(surface);
    // Trimming changes the surface in place, so it is done on a private copy, which is freed on
    // every way out.
    gco_psurface* copy = copy_psurface(&source);
    if (copy == nullptr) return -1;
    int32_t cu = 0, cv = 0;
    double range[4];
    get_psurface_degenerate_sides_1e6(copy, &cu, &cv, range);
    if (near_degenerate_side(e, cu, cv, range) &&
        edge_collapses(e, surf_tol::psurface_pole_1e6, [surface](int32_t n, const double* uv, double* out) {
            return eval_psurface_points(surface, n, uv, out);
        })) {
        free_psurface(&copy);
        return 1;
    }
    // The trim runs along the free parameter, v when u is held, so the held value still applies
    // afterwards and the iso curve extracted from the trimmed copy spans just the edge.
    const int trimmed = e.direction == 1 ? trim_psurface_in_v_unclamped(copy, e.lo(), e.hi())
                                         : trim_psurface_in_u_unclamped(copy, e.lo(), e.hi());
    gco_pcurve* iso = nullptr;
    const int status = trimmed == 0 ? psurface_iso_curve(copy, e.direction, e.value, 0, &iso) : -1;
    free_psurface(&copy);
    if (status != 0) return -1;
    if (e.backwards()) reverse_pcurve(&iso);
    *result = iso;
    return 0;
}

// Same results as edge_curve_on_psurface, but for any surface kind with an iso curve: the full iso
// curve is extracted first and then cut to the edge's range. On 0 the caller owns *curve, whose
// kind is given by *type; otherwise both are left untouched.
int edge_curve_from_iso_uv(gco_data* slots, int32_t index, const gco_pcurve* uv, void** curve, int32_t* type) {
    if (slots == nullptr || index < 0 || uv == nullptr || curve == nullptr || type == nullptr) return -1;
    const IsoEdge e = iso_edge(uv);
    if (e.direction == 0) return -1;
    int32_t cu = 0, cv = 0;
    double range[4] = {0.0, 0.0, 0.0, 0.0};
    get_surface_degenerate_sides(slots, index, surf_tol::edge_surface_pole_tol, &cu, &cv, range);
    if (near_degenerate_side(e, cu, cv, range) &&
        edge_collapses(e, surf_tol::edge_surface_pole_tol, [slots, index](int32_t n, const double* uv, double* out) {
            return eval_gco_surface(slots, index, n, uv, out);
        }))
        return 1;
    int32_t iso_type = 0;
    void* iso = nullptr;
    if (gco_surface_iso_curve(slots, index, e.direction, e.value, 0, &iso_type, &iso) != 0 || iso == nullptr)
        return -1;
    double lo = e.lo(), hi = e.hi();
    const gco_data& slot = slots[index];
    if (slot.header->entity_type == GCO_TCYLINDER && e.direction == 1) {
        // The u-held iso string of a tabulated cylinder runs over 0 .. 1.
        const gco_tcylinder* t = static_cast<const gco_tcylinder*>(slot.entity);
        // Maps the running v from the cylinder's bounds to the string's range: with bounds 2 and
        // 6, an edge from 3 to 5 is cut at 0.25 and 0.75.
        const double extent = t->high_bound - t->low_bound;
        lo = (lo - t->low_bound) / extent;
        hi = (hi - t->low_bound) / extent;
    }
    const int status = cut_iso_curve(iso_type, iso, lo, hi, e.backwards());
    if (status != 0) {
        free_curve_object(iso_type, iso);
        return status;
    }
    *curve = iso;
    *type = iso_type;
    return 0;
}

// Tries an exact construction chosen by the surface kind and falls back to the fit. tol matters
// only to the fit.
int make_edge_curve_from_uv(gco_pcurve* uv, gco_data* slot, double tol, gco_pcurve** result) {
    if (uv == nullptr || slot == nullptr || result == nullptr || slot->header == nullptr || slot->entity == nullptr)
        return -1;
    int status = -1;
    gco_pcurve* exact = nullptr;
    switch (slot->header->entity_type) {
        case GCO_PLANE:
            plane_uv_pcurve_to_3d(uv, static_cast<const gco_plane*>(slot->entity), &exact);
            status = exact != nullptr ? 0 : -1;
            break;
        case GCO_PSURFACE:
            status = edge_curve_on_psurface(uv, static_cast<const gco_psurface*>(slot->entity), &exact);
            break;
        default: {
            void* curve = nullptr;
            int32_t type = 0;
            // The slot is passed as an array of its own with index 0, so the surface is addressed
            // as slots[0].
            status = edge_curve_from_iso_uv(slot, 0, uv, &curve, &type);
            if (status != 0) break;
            // The result must be a pcurve, so strings and conics are converted and their originals
            // freed. cut_iso_curve accepts only three kinds, so what remains in the last branch is
            // already a pcurve and is handed on as it is.
            if (type == GCO_STRING) {
                gco_string* s = static_cast<gco_string*>(curve);
                status = string_to_pcurve(s, &exact);
                free_string(&s);
            } else if (type == GCO_CONIC) {
                gco_conic* c = static_cast<gco_conic*>(curve);
                status = conic_to_nurbs_pcurve(c, &exact);
                free_conic(&c);
            } else {
                exact = static_cast<gco_pcurve*>(curve);
            }
            break;
        }
    }
    if (status == 0 && exact != nullptr) {
        *result = exact;
        return 0;
    }
    if (exact != nullptr) free_pcurve(&exact);
    // Reached for a status of 1 as well as -1: a collapse found above is not returned directly,
    // the fit judges it again by its own samples and tol and returns 1 itself if it agrees. Curves
    // that are not iso on a curved surface also end here.
    return fit_edge_curve_from_uv(uv, slot, tol, result);
}
