// Face surfaces of the JT B-rep (see the header).
//
// Divisions: knot vectors; conversions in place; prepare_face_surface and its
// steps; the JT surface; the two temporary-block entries.
#include "jt/jt_face_surfaces.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "conditioning/face_domain_order.h"
#include "conditioning/psurface_degree_reduction.h"
#include "conditioning/surface_to_psurface.h"
#include "facet/face_from_surface.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/analytic_srevolution.h"
#include "geometry/face_topology.h"
#include "geometry/psurface_trim.h"
#include "geometry/ruled_surface.h"
#include "geometry/surface_param_range.h"
#include "geometry/surface_ranges.h"
#include "jt/jt_brep_writer.h"
#include "jt/primitive_output.h"
#include "math/bspline_basis.h"
#include "platform/jtk/jtk_brep.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

gco_face* face_at(gco_block* block, int id) { return live_block_object<gco_face>(block, id, GCO_FACE); }

int type_at(gco_block* block, int id) { return block ? live_type(block->gco_data, block->num_ents, id) : 0; }

// Checks neither block nor id, so callers first match type_at for the same id; type_at gives 0 for
// a null block, which keeps them away from this line.
void* object_at(gco_block* block, int id) { return block->gco_data[id].entity; }

// ------------------------------------------------------------ knot vectors ---

// Shift, then scale, of one stored vector (count values).
bool normalise_vector(double* t, int count) {
    if (!t || count < 2) return false;
    // The tolerance comes from the range before any change and serves both tests. For knots 2, 2,
    // 4, 6, 6 it is 4e-7: the shift gives 0, 0, 2, 4, 4 and the scale by 0.25 gives 0, 0, 0.5, 1,
    // 1.
    const double e = 1e-7 * (t[count - 1] - t[0]);
    bool changed = false;
    if (std::fabs(t[0]) > e) {
        const double first = t[0];
        for (int i = 0; i < count; i++) t[i] -= first;
        changed = true;
    }
    const double last = t[count - 1];
    // A vector whose knots are all equal has a last knot of 0 after the shift; the first test
    // keeps it from a division by zero, and it stays at zero range for usable_psurface to reject.
    if (last != 0.0 && std::fabs(1.0 / last - 1.0) > e) {
        const double s = 1.0 / last;
        for (int i = 0; i < count; i++) t[i] *= s;
        changed = true;
    }
    return changed;
}

// Makes nearly repeated end knots exactly equal, looking at up to degree knots inward from each
// end. With range 1, a second knot of 1e-9 becomes the first knot's value, while one at 1e-6
// stays. A vector of zero range is left unchanged, since the test is strict.
void snap_vector(double* t, int count, int degree) {
    if (!t || count < 2) return;
    const double e = 1e-7 * (t[count - 1] - t[0]);
    const int last = count - 1;
    for (int i = 1; i <= degree && i < count; i++) {
        if (t[i] - t[0] < e) t[i] = t[0];
        if (t[last] - t[last - i] < e) t[last - i] = t[last];
    }
}

// Stored knot counts of a psurface.
int stored_u(const gco_psurface* s) { return s->ncols + s->udegree - 1; }
// Two fewer than the full knot count: 4 rows at degree 3 store 6 knots, and
// create_jt_nurbs_surface repeats the first and the last to reach 8.
int stored_v(const gco_psurface* s) { return s->nrows + s->vdegree - 1; }

// Clamped uniform stored vectors for a B-spline or Bezier psurface that has
// none. false when they cannot be made.
bool give_clamped_knots(gco_psurface* s) {
    if (s->udegree < 1 || s->vdegree < 1 || s->ncols < s->udegree + 1 || s->nrows < s->vdegree + 1) return false;
    auto* u = static_cast<double*>(gco_calloc(static_cast<size_t>(stored_u(s)), sizeof(double)));
    auto* v = static_cast<double*>(gco_calloc(static_cast<size_t>(stored_v(s)), sizeof(double)));
    // Both vectors must be complete before the surface is touched, so a failure in either
    // direction leaves its old knots in place.
    if (!u || !v || make_clamped_knots(s->udegree, stored_u(s), u) != 0 ||
        make_clamped_knots(s->vdegree, stored_v(s), v) != 0) {
        std::free(u);
        std::free(v);
        return false;
    }
    // The surface owns its knot vectors: the old ones, possibly null, are freed here and the new
    // ones pass to it.
    std::free(s->uknots);
    std::free(s->vknots);
    s->uknots = u;
    s->vknots = v;
    return true;
}

// Whether the psurface's counts, knots and points can be written: positive
// degrees, enough points, finite non-decreasing knots, finite points.
bool usable_psurface(const gco_psurface* s) {
    // rows[0] is needed in itself, because the points are read from it as one run and not row by
    // row.
    if (!s || !s->rows || !s->rows[0] || !s->uknots || !s->vknots) return false;
    if (s->udegree < 1 || s->vdegree < 1 || s->ncols < s->udegree + 1 || s->nrows < s->vdegree + 1) return false;
    for (int pass = 0; pass < 2; pass++) {
        const double* t = pass == 0 ? s->uknots : s->vknots;
        const int n = pass == 0 ? stored_u(s) : stored_v(s);
        for (int i = 0; i < n; i++) {
            if (!std::isfinite(t[i])) return false;
            if (i > 0 && t[i] < t[i - 1]) return false;
        }
        // Equal first and last knots pass the non-decreasing test but span no parameter range, so
        // they are refused here.
        if (!(t[n - 1] > t[0])) return false;
    }
    // Each point takes four doubles, and the fourth is tested for a non-rational surface too,
    // although it is not written for one.
    const size_t values = 4u * static_cast<size_t>(s->ncols) * static_cast<size_t>(s->nrows);
    for (size_t i = 0; i < values; i++)
        if (!std::isfinite(s->rows[0][i])) return false;
    return true;
}

// ---------------------------------------------------- conversions in place ---

// The whole-surface srevolution of an analytic surface; -1 when it fails, 1
// when the type is not analytic.
int whole_srevolution(int type, void* object, gco_srevolution** out) {
    switch (type) {
        case GCO_CYLINDER: return cylinder_to_srevolution(static_cast<const gco_cylinder*>(object), out);
        case GCO_CONE: return cone_to_srevolution(static_cast<gco_cone*>(object), out);
        case GCO_SPHERE: return sphere_to_srevolution(static_cast<gco_sphere*>(object), out);
        case GCO_TORUS: return torus_to_srevolution(static_cast<gco_torus*>(object), out);
        default: return 1;
    }
}

bool is_analytic(int type) {
    return type == GCO_CYLINDER || type == GCO_CONE || type == GCO_SPHERE || type == GCO_TORUS;
}

// v folded to one turn (k whole turns taken off, one fewer when the rest
// would fall below 0.001).
double fold_turns(double a, double b) {
    const double two_pi = 8.0 * std::atan(1.0);
    // A span of 14 holds two whole turns and folds to about 1.434. A span of exactly two turns
    // would fold to 0, so one turn fewer comes off and a full turn remains. A span within 0.001
    // above one turn is left as it is, which the caller handles for v.
    if (b - a > two_pi) {
        int k = static_cast<int>((b - a) / two_pi);
        if ((b - a) - k * two_pi < 0.001) k--;
        b -= k * two_pi;
    }
    return b;
}

// Regenerates the face's edge data after a change of its surface; the
// function's result, -1 when the face was left incomplete.
int regenerate_edge_data(gco_block* block, int face_id) {
    const int result = generate_face_edge_data(block->gco_data, face_id);
    if (result != 0) {
        log_warn("in Face Curve Re-Evaluation for gco id %d\n", face_id);
        // A non-zero result alone does not mean that the face is lost; the mark in he_id does. The
        // function's own result may also be -1 without that mark, which is why
        // prepare_face_surface_steps tests both before it gives up.
        if (block->gco_data[face_id].he_id == kFailedFace) {
            log_error("Face not completely defined...  Ignoring\n");
            return -1;
        }
    }
    return result;
}

}  // namespace

int normalise_psurface_knots(gco_psurface* surface) {
    if (!surface || surface->type != 'n') return 0;
    bool changed = normalise_vector(surface->uknots, stored_u(surface));
    // The call stands before the || so that v is normalised even when u has already changed; the
    // other order would skip it.
    changed = normalise_vector(surface->vknots, stored_v(surface)) || changed;
    if (changed) {
        // Cached iso-curves were made on the old parameters.
        free_knot_line_cache(&surface->knot_lines);
    }
    // A result of 1 means that (u, v) curves made on the old parameters no longer fit the surface,
    // and prepare_face_surface_steps regenerates the edge data on it.
    return changed ? 1 : 0;
}

int snap_psurface_end_knots(gco_psurface* surface) {
    if (!surface || surface->type != 'n') return -1;
    snap_vector(surface->uknots, stored_u(surface), surface->udegree);
    snap_vector(surface->vknots, stored_v(surface), surface->vdegree);
    return 0;
}

int convert_face_analytic_surface(gco_block* block, int face_id) {
    gco_face* face = face_at(block, face_id);
    if (!face) return 0;
    const int surf = face->surfid;
    const int type = type_at(block, surf);
    if (!is_analytic(type)) return 0;
    // A failed ordering is only reported; the conversion goes on with the domains as they are.
    if (face->ndom > 1 && order_face_domains(block->gco_data, face_id) != 0)
        log_error("in Ordering of Face %d Domains \n", face_id);
    double box[4];
    gco_srevolution* rev = nullptr;
    int status;
    void* object = object_at(block, surf);
    // Without usable (u, v) bounds the whole surface is converted instead of the face's part of
    // it. The bounds come as lowest u, lowest v, highest u, highest v.
    if (face_uv_bounds(face, box) == 0) {
        const double two_pi = 8.0 * std::atan(1.0);
        double ua = box[0], va = box[1], ub = box[2], vb = box[3];
        vb = fold_turns(va, vb);
        // A v span of almost nothing is taken as a full turn, and one still slightly above a turn
        // after folding is cut to it. With va = 1 and vb = 1.00005 the range becomes 1 to about
        // 7.283.
        if (std::fabs(vb - va) < 1e-4 || vb - va > two_pi) vb = va + two_pi;
        if (type == GCO_SPHERE) ub = fold_turns(ua, ub);
        const double range[4] = {ua, va, ub, vb};
        switch (type) {
            case GCO_CYLINDER: status = cylinder_to_srevolution_range(static_cast<gco_cylinder*>(object), range, &rev); break;
            case GCO_CONE: status = cone_to_srevolution_range(static_cast<gco_cone*>(object), range, &rev); break;
            case GCO_SPHERE: status = sphere_to_srevolution_range(static_cast<gco_sphere*>(object), range, &rev); break;
            default: status = torus_to_srevolution_range(static_cast<gco_torus*>(object), range, &rev); break;
        }
    } else {
        status = whole_srevolution(type, object, &rev);
    }
    if (status != 0 || !rev) {
        log_error("in Conversion of Analytic Surface GCO %d\n", surf);
        return -1;
    }
    // The new entity takes the same slot, so surfid stays valid and other faces on this surface
    // find the srevolution there. For them the type test above then returns 0 at once.
    replace_gco_entity(block->gco_data, surf, GCO_SREVOLUTION, rev);
    return 0;
}

int analytic_surface_to_srevolution(gco_block* block, int surface_id) {
    const int type = type_at(block, surface_id);
    if (!is_analytic(type)) return 0;
    gco_srevolution* rev = nullptr;
    // No face limits the range here, so the whole surface is converted, unlike in
    // convert_face_analytic_surface.
    if (whole_srevolution(type, object_at(block, surface_id), &rev) != 0 || !rev) {
        log_error("in Conversion of Analytic Surface GCO %d\n", surface_id);
        return -1;
    }
    replace_gco_entity(block->gco_data, surface_id, GCO_SREVOLUTION, rev);
    return 0;
}

int surface_to_psurface(gco_block* block, int surface_id) {
    const int type = type_at(block, surface_id);
    gco_psurface* result = nullptr;
    int status;
    switch (type) {
        case GCO_TCYLINDER:
            status = tcylinder_to_psurface(static_cast<const gco_tcylinder*>(object_at(block, surface_id)), &result);
            break;
        case GCO_SREVOLUTION:
            status = srevolution_to_psurface(static_cast<const gco_srevolution*>(object_at(block, surface_id)), &result);
            break;
        case GCO_RSURFACE:
            status = rsurface_to_psurface(static_cast<const gco_rsurface*>(object_at(block, surface_id)), &result);
            break;
        default:
            // Also the way out for a surface that is already a psurface and for a null block. As 0
            // does not prove that a psurface is there, prepare_face_surface_steps checks the type
            // again after the call.
            return 0;
    }
    if (status != 0 || !result) {
        // The converter may fail and still hand back an object; it has not entered the block, so
        // it is freed here.
        if (result) free_psurface(&result);
        log_error("in Conversion of Analytic Surface GCO %d\n", surface_id);
        return -1;
    }
    replace_gco_entity(block->gco_data, surface_id, GCO_PSURFACE, result);
    return 0;
}

int extend_surface_for_face_trims(gco_block* block, int face_id) {
    gco_face* face = face_at(block, face_id);
    if (!face) return -1;
    const int surf = face->surfid;
    if (type_at(block, surf) != GCO_PSURFACE) return -1;
    int32_t uc = 0, vc = 0;
    double range[4] = {0, 0, 0, 0};
    if (check_surface_closed(block->gco_data, surf, &uc, &vc, range) != 0) return -1;
    // A surface closed in both directions has nothing to widen; one closed in a single direction
    // is still widened in the other.
    if (uc && vc) return 0;
    const double ua = range[0], va = range[1], ub = range[2], vb = range[3];
    int total = 0;
    // Negative edge counts add nothing, so total stays a valid bound for curvelist and edgeptr.
    for (int d = 0; d < face->ndom; d++) total += face->nedges[d] > 0 ? face->nedges[d] : 0;
    // The face's (u, v) box from the control points of its edge curves.
    double box[4] = {ua, va, ua, va};
    bool first = true;
    for (int i = 0; i < total && face->curvelist; i++) {
        const gco_pcurve* c = face->curvelist[i];
        if (!c || !c->points) continue;
        // Curves after the first count only when their edgeptr entry is at least 1; the first
        // curve is measured in either case.
        if (i > 0 && face->edgeptr[i] < 1) continue;
        for (int k = 0; k < c->npoints; k++) {
            // Control points are stored as four doubles relative to the curve's origin, so the
            // origin is added before comparing with the surface range.
            const double u = c->points[4 * k] + c->origin[0], v = c->points[4 * k + 1] + c->origin[1];
            if (!std::isfinite(u) || !std::isfinite(v)) continue;
            if (first) {
                // The box starts as the single corner (ua, va). The first finite point replaces
                // that corner when the first edgeptr entry is at least 1; otherwise the corner
                // stays in the box, which does no harm as it lies on the surface.
                if (face->edgeptr[0] >= 1) box[0] = box[2] = u, box[1] = box[3] = v;
                first = false;
            }
            box[0] = std::fmin(box[0], u);
            box[2] = std::fmax(box[2], u);
            box[1] = std::fmin(box[1], v);
            box[3] = std::fmax(box[3], v);
        }
    }
    auto* ps = static_cast<gco_psurface*>(object_at(block, surf));
    if (!uc) {
        const double w = ub - ua, margin = 2e-5 * w;
        if (ua - margin > box[0] || box[2] > ub + margin) {
            // An overshoot of more than one whole width is left alone and is no failure. On a
            // range of 0 to 1, a box of -0.2 to 1.1 widens the surface to those limits, while one
            // reaching 2.5 only gives the message.
            if (ua - box[0] > w || box[2] - ub > w) {
                log_info("Large U surface extension for extrapolated surface trim - ignoring\n");
            } else if (trim_psurface_in_u(ps, std::fmin(ua, box[0]), std::fmax(ub, box[2])) != 0) {
                log_error("Error in surface extension for extrapolated surface trim\n");
                return -1;
            }
        }
    }
    // Works on the same psurface in the block, which may already have been widened in u.
    if (!vc) {
        const double w = vb - va, margin = 2e-5 * w;
        if (va - margin > box[1] || box[3] > vb + margin) {
            if (va - box[1] > w || box[3] - vb > w) {
                log_info("Large V surface extension for extrapolated surface trim - ignoring\n");
            } else if (trim_psurface_in_v(ps, std::fmin(va, box[1]), std::fmax(vb, box[3])) != 0) {
                log_error("Error in surface extension for extrapolated surface\n");
                return -1;
            }
        }
    }
    return 0;
}

namespace {

// The steps of prepare_face_surface; its result.
int prepare_face_surface_steps(gco_block* block, int face_id) {
    gco_face* face = face_at(block, face_id);
    if (!face) return -1;
    if (!face->nedges || face->ndom < 1) {
        log_info("Ignore Face [%d] - Empty edge list\n", face_id);
        return -1;
    }
    if (face->nedges[0] < 1) {
        log_info("Ignore Face [%d] - No Edges defined\n", face_id);
        return -1;
    }
    if (run_options.fixup_face) generate_face_edge_data(block->gco_data, face_id);
    if (convert_face_analytic_surface(block, face_id) == -1) return -1;
    // The conversion above may have changed the block, so the face is looked up again before its
    // surface is read.
    face = face_at(block, face_id);
    if (!face) return -1;
    const int surf = face->surfid;
    bool regenerate = false;
    gco_psurface* copy = nullptr;
    const int type = type_at(block, surf);
    if (type == GCO_PSURFACE) {
        gco_psurface* held = static_cast<gco_psurface*>(object_at(block, surf));
        copy = copy_psurface(&held);
        // Bezier and B-spline kinds may carry no knots, and the later steps need them. The null
        // test further down ends the preparation when none can be made, which relies on
        // free_psurface clearing the pointer.
        if (copy && copy->type != 'n' && !give_clamped_knots(copy)) free_psurface(&copy);
    } else if (type == GCO_PLANE) {
        int32_t nu = 0, nv = 0;
        double *ur = nullptr, *nur = nullptr, *vr = nullptr, *nvr = nullptr;
        const int r = plane_to_face_psurface(static_cast<const gco_plane*>(object_at(block, surf)), face, &nu, &ur, &nur,
                                             &nv, &vr, &nvr, &copy);
        // Only the psurface is wanted from the plane conversion; the four arrays that come with it
        // are released whatever the result.
        std::free(ur);
        std::free(nur);
        std::free(vr);
        std::free(nvr);
        if (r == -1) {
            if (copy) free_psurface(&copy);
            return -1;
        }
        // The face's curves were made on the plane's parameters, so they must be made again on the
        // new psurface.
        regenerate = true;
    } else {
        // Reached by the srevolution that an analytic surface has just become, as well as by
        // tcylinder and rsurface entities. Any type that surface_to_psurface passes over ends here
        // with -1.
        if (surface_to_psurface(block, surf) != 0 || type_at(block, surf) != GCO_PSURFACE) return -1;
        gco_psurface* held = static_cast<gco_psurface*>(object_at(block, surf));
        // The copy is what gets normalised and then stored, since replacing an entity frees the
        // one in the slot.
        copy = copy_psurface(&held);
        regenerate = true;
    }
    if (!copy) return -1;
    if (normalise_psurface_knots(copy)) regenerate = true;
    snap_psurface_end_knots(copy);
    // The old object is freed as it is replaced: nothing refers to it after.
    replace_gco_entity(block->gco_data, surf, GCO_PSURFACE, copy);
    int result = 0;
    // Must come before the extension, which measures the face's edge curves and would otherwise
    // compare old parameters with the new knot range.
    if (regenerate) {
        result = regenerate_edge_data(block, face_id);
        // Any other non-zero result lets the surface steps run to the end but is kept for the
        // return value, so the face is still omitted unless a later regeneration replaces it.
        if (result == -1 && block->gco_data[face_id].he_id == kFailedFace) return -1;
    }
    const int extended = extend_surface_for_face_trims(block, face_id);
    if (extended != 0) return result != 0 ? result : extended;
    auto* ps = static_cast<gco_psurface*>(object_at(block, surf));
    double range[4];
    psurface_knot_range(ps, range);
    // Widening can push the knots outside 0 to 1. A NURBS range of -0.2 to 1.1 is shifted and
    // scaled back, which moves u = 0.5 to about 0.538, so the edge data has to be made once more.
    if (range[0] < 0 || range[1] < 0 || range[2] > 1 || range[3] > 1) {
        normalise_psurface_knots(ps);
        snap_psurface_end_knots(ps);
        result = regenerate_edge_data(block, face_id);
        if (result == -1 && block->gco_data[face_id].he_id == kFailedFace) return -1;
    }
    return result;
}

}  // namespace

int prepare_face_surface(gco_block* block, int face_id) {
    const int result = prepare_face_surface_steps(block, face_id);
    // A face left out of the JT file is always named on the console.
    if (result != 0) log_error("Face %d surface could not be prepared - omit face\n", face_id);
    return result;
}

// ------------------------------------------------------------- JT surface ---

JtkNURBSSurface* create_jt_nurbs_surface(gco_block* block, int surface_id) {
    if (type_at(block, surface_id) != GCO_PSURFACE) {
        log_error("Surface GCO %d is not a psurface: no JT surface\n", surface_id);
        return nullptr;
    }
    auto* s = static_cast<gco_psurface*>(object_at(block, surface_id));
    // Only a NURBS psurface with its flag set to 1 is written with weights; other kinds go out
    // with three values per point.
    const bool rational = s->type == 'n' && s->rational == 1;
    if (s->udegree > JT_MAX_SURFACE_DEGREE || s->vdegree > JT_MAX_SURFACE_DEGREE) {
        log_debug("Psurface [%d] degree exceeds JT limit U[%d] V[%d] - reduce it\n", surface_id, s->udegree,
                  s->vdegree);
        // Works on the block's own entity, so the lower degree and the new point counts remain in
        // the model; degrees and counts for the JT surface are therefore read only after this
        // step.
        if (reduce_psurface_degree(s, 0.01) == 0)
            log_debug("PSurface reduced degree UV(%d %d) and new control points UV(%d %d)\n", s->udegree, s->vdegree,
                      s->ncols, s->nrows);
        else
            log_error("failed to reduce PSurface degree\n");
        // A reduced surface of another kind may hold no knots, and usable_psurface would refuse it
        // without them.
        if (s->type != 'n' && !s->uknots) give_clamped_knots(s);
    }
    if (!usable_psurface(s)) {
        log_error("Psurface [%d] has unusable knots or control points: no JT surface\n", surface_id);
        return nullptr;
    }
    const int nu = s->ncols, nv = s->nrows, du = s->udegree, dv = s->vdegree;
    std::vector<double> ku, kv;
    ku.reserve(static_cast<size_t>(nu + du + 1));
    kv.reserve(static_cast<size_t>(nv + dv + 1));
    // At degree 3 with 4 columns, the stored knots 0, 0, 0, 1, 1, 1 become 0, 0, 0, 0, 1, 1, 1, 1,
    // which are the ncols + degree + 1 values of the JT layout.
    ku.push_back(s->uknots[0]);
    ku.insert(ku.end(), s->uknots, s->uknots + stored_u(s));
    ku.push_back(s->uknots[stored_u(s) - 1]);
    kv.push_back(s->vknots[0]);
    kv.insert(kv.end(), s->vknots, s->vknots + stored_v(s));
    kv.push_back(s->vknots[stored_v(s) - 1]);
    const int dim = rational ? 4 : 3;
    std::vector<double> points;
    points.reserve(static_cast<size_t>(nu) * static_cast<size_t>(nv) * static_cast<size_t>(dim));
    for (int r = 0; r < nv; r++)
        for (int c = 0; c < nu; c++) {
            const double* p = s->rows[0] + 4 * (static_cast<size_t>(r) * nu + c);
            const double w = rational ? p[3] : 1.0;
            // The origin is added before the weight is applied. A coordinate of 2 with origin 1
            // and weight 0.5 gives 1.5, followed after the third coordinate by 0.5 itself.
            for (int k = 0; k < 3; k++) points.push_back((p[k] + s->origin[k]) * w);
            if (rational) points.push_back(w);
        }
    JtkNURBSSurface* jt = JtkEntityFactory::createNURBSSurface(du, dv, nu, nv);
    if (!jt) return nullptr;
    jt->setKnotVectors(ku.data(), static_cast<int>(ku.size()), kv.data(), static_cast<int>(kv.size()));
    jt->setControlPoints(points.data(), nu * nv, dim);
    return jt;
}

// ------------------------------------------------ temporary-block entries ---

JtkRegion* put_surface_jt_brep(gco_block* block, int id, JtkRegion* region, int part_id, int* status) {
    if (status) *status = 0;
    // The order matters: a cylinder becomes an srevolution here, and the next call turns that into
    // a psurface. Both calls pass over types that are not theirs.
    int result = analytic_surface_to_srevolution(block, id);
    if (result == 0) result = surface_to_psurface(block, id);
    if (result != 0) {
        if (status) *status = result;
        log_error("in converting to NURBS - GCO Surface %d\n", id);
        return nullptr;
    }
    // Both conversions return 0 for a null block, so the block and the slot still have to be
    // checked here.
    if (!block || !live_slot(block->gco_data, block->num_ents, id)) {
        if (status) *status = -1;
        return nullptr;
    }
    gco_block temp{nullptr, 0, 0, 0xFFFFFFFFu};
    if (grow_gco_block(&temp, 50) != 0) {
        if (status) *status = -1;
        return nullptr;
    }
    set_capture_source_surface(run_options.modelviews ? id : -1, block);
    JtkRegion* out = nullptr;
    // The face and the solid are built around a copy in slot 0 of the temporary block, so the
    // model gains no topology from this call.
    if (copy_gco_entity(block->gco_data, id, temp.gco_data, 0) == 0) {
        temp.num_ents = 1;
        // Slot 0 holds the surface, so new entities start at slot 1 and a solid index of 0 or less
        // means that none was made.
        int32_t solid = -1, next = 1;
        if (make_face_from_surface(&temp, 0, &solid, &next) == 0 && solid > 0) {
            int brep_status = 0;
            // The writer's own status is not passed on: a failure here shows as a null region
            // while *status stays 0.
            out = put_brep_jt(&temp, solid, 0, region, part_id, &brep_status);
        }
    }
    // Undone on success and failure alike, so that later writes are not linked to this surface.
    set_capture_source_surface(-1, block);
    // Keeps slot 0 counted even when the copy failed, before the block is freed.
    if (temp.num_ents < 1) temp.num_ents = 1;
    free_gco_block(&temp);
    return out;
}

JtkRegion* put_psol_jt_brep(gco_block* block, int id, int verbose, JtkRegion* region, int part_id, int* status) {
    PrimitiveBrep brep;
    int converted = 0;
    if (status) *status = 0;
    if (checked_primitive_brep(block, id, &brep, &converted) != 0) {
        // The converter's result is passed on as it stands; as with surfaces, a later failure of
        // the B-rep writer gives null with *status left at 0.
        if (status) *status = converted;
        return nullptr;
    }
    // The primitive's block seen as a block; it stays the PrimitiveBrep's.
    gco_block view{brep.slots, brep.count, brep.count, 0xFFFFFFFFu};
    int brep_status = 0;
    return put_brep_jt(&view, 0, verbose, region, part_id, &brep_status);
}
