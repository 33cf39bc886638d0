// Surfaces of split faces: the trimmed copy of the old surface per new face.
#include "repair/split_face_surface.h"

#include <cstddef>
#include <vector>

#include "base/message_log.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_error.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/psurface_trim.h"
#include "geometry/surface_trimming.h"
#include "geometry/surface_uv_range.h"

// Counts the knots that can go at each end of u and v, copies the remaining part of the net into a
// new psurface and trims that to the box. When a step on the way fails, the half-made copy is
// dropped and copy_psurface gives a whole one instead, so the caller must accept a surface larger
// than the box.
gco_psurface* copy_partial_psurface(gco_psurface* surface, double ua, double ub, double va, double vb) {
    if (check_gco_pointer(7, &surface) != 0 || !surface->rows) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_partial_psurface");
        return nullptr;
    }
    if (surface->type != 'n' || !surface->uknots || !surface->vknots) return copy_psurface(&surface);
    const int32_t pu = surface->udegree, pv = surface->vdegree;
    const int32_t nc = surface->ncols, nr = surface->nrows;
    const double* U = surface->uknots;
    const double* V = surface->vknots;
    int32_t du0 = 0, du1 = 0, dv0 = 0, dv1 = 0;
    // The range starts at U[degree], so each knot from U[degree + 1] on that is below ua frees one
    // leading column. With degree 3, 8 columns, knots 0 0 0 0 1 2 3 4 5 5 5 5 and ua = 2.5, the
    // knots 1 and 2 count: du0 = 2 and the reduced surface starts at u = 2.
    for (int32_t i = pu + 1; i < nc - 2 && U[i] < ua; ++i) ++du0;
    // The upper end keeps a margin: the reduced range ends two knots above the last one counted,
    // and the trim below takes off the rest. In the case above the loop stops at once, as 5 > 5
    // fails.
    for (int32_t i = nc - 3; i > pu + 2 && U[i] > ub; --i) ++du1;
    for (int32_t i = pv + 1; i < nr - 2 && V[i] < va; ++i) ++dv0;
    for (int32_t i = nr - 3; i > pv + 2 && V[i] > vb; --i) ++dv1;
    const int32_t ncols = nc - du0 - du1, nrows = nr - dv0 - dv1;
    // Fewer than degree + 1 columns or rows cannot carry a B-spline of that degree. A reversed box
    // can lead there, since one knot may then count from both ends.
    if ((du0 == 0 && du1 == 0 && dv0 == 0 && dv1 == 0) || ncols < pu + 1 || nrows < pv + 1)
        return copy_psurface(&surface);
    std::vector<double> pts(static_cast<std::size_t>(ncols) * nrows * 4);
    // The kept points are packed row by row, four doubles each, while the old rows are read from
    // the shifted start.
    for (int32_t r = 0; r < nrows; ++r)
        for (int32_t c = 0; c < ncols; ++c)
            for (int k = 0; k < 4; ++k) pts[(r * ncols + c) * 4 + k] = surface->rows[r + dv0][(c + du0) * 4 + k];
    // The knot pointers move up by the same counts as the columns and rows, so the knots keep
    // their old values and ua, ub, va and vb still apply to the copy.
    gco_psurface* copy = create_psurface(802, static_cast<int>(pu), static_cast<int>(pv), static_cast<int>(ncols),
                                         static_cast<int>(nrows), pts.data(), 0.0, U + du0, V + dv0, surface->origin,
                                         static_cast<int>(surface->uniform_u), static_cast<int>(surface->uniform_v),
                                         static_cast<int>(surface->rational), static_cast<int>(surface->uclosed),
                                         static_cast<int>(surface->vclosed), static_cast<int>(surface->iges_type),
                                         static_cast<int>(surface->planar));
    if (!copy) return copy_psurface(&surface);
    copy->spare = surface->spare;
    bool ok = true;
    // A direction that lost no knots is not trimmed here; make_split_face_surface trims its split
    // direction itself.
    if (du0 + du1 > 0 && trim_psurface_in_u(copy, ua, ub) != 0) ok = false;
    if (ok && dv0 + dv1 > 0 && trim_psurface_in_v(copy, va, vb) != 0) ok = false;
    if (!ok) {
        free_psurface(&copy);
        return copy_psurface(&surface);
    }
    if (check_gco_pointer(7, &copy) != 0) gco_error(GCO_ERR_BAD_OBJECT, "copy_partial_psurface");
    return copy;
}

// The copy has to sit in its slot before it is trimmed, because the trim functions find a surface
// by slot number. *new_surface and *count are written last, so a failure leaves both as they were.
int make_split_face_surface(int32_t side, int32_t d, double x, gco_data* slots, int32_t* count, int32_t old_surface,
                            int32_t* new_surface, double range_start[2]) {
    if (!slots || !count || !new_surface || (d != 1 && d != 2) || old_surface < 0) return -1;
    const int32_t type = slot_entity_type(slots, old_surface);
    if (type != 7 && type != 8 && type != 9) return -1;
    double r[4] = {0, 0, 0, 0};
    get_surface_uv_range(slots, old_surface, r);
    double box[4] = {r[0], r[1], r[2], r[3]};
    // r and box hold u start, v start, u end, v end. For u 0 to 10, v 0 to 4, d = 1 and x = 3,
    // side 1 gives the box (0, 0, 3, 4) and side 2 gives (3, 0, 10, 4).
    if (d == 1) {
        if (side == 1) box[2] = x; else box[0] = x;
    } else {
        if (side == 1) box[3] = x; else box[1] = x;
    }
    const int32_t id = *count;
    gco_data& old_slot = slots[old_surface];
    void* object = nullptr;
    if (type == 7) {
        object = copy_partial_psurface(static_cast<gco_psurface*>(old_slot.entity), box[0], box[2], box[1], box[3]);
    } else if (type == 8) {
        auto* t = static_cast<gco_tcylinder*>(old_slot.entity);
        object = copy_tcylinder(&t);
    } else {
        auto* s = static_cast<gco_srevolution*>(old_slot.entity);
        object = copy_srevolution(&s);
    }
    if (!object) return -1;
    const int layer = old_slot.header ? old_slot.header->layer_number : 0;
    entity_header* header = create_entity_header(600, type, layer, 'm', 'y', 'y', 'g');
    // No slot owns the object yet, so it is freed here by the function of its own type.
    if (!header) {
        if (type == 7) {
            auto* ps = static_cast<gco_psurface*>(object);
            free_psurface(&ps);
        } else if (type == 8) {
            auto* t = static_cast<gco_tcylinder*>(object);
            free_tcylinder(&t);
        } else {
            auto* s = static_cast<gco_srevolution*>(object);
            free_srevolution(&s);
        }
        return -1;
    }
    gco_data& slot = slots[id];
    slot.header = header;
    slot.entity = object;
    slot.he_id = old_slot.he_id;
    slot.tg_id = 0;
    int status;
    if (d == 1) {
        status = trim_surface_u_param_by_type(slots, id, box[0], box[2]);
        range_start[0] = box[0];
        range_start[1] = r[1];
        // A part cut at x no longer meets itself in the split direction; the flag of the other
        // direction stays.
        if (status == 0 && type == 7) static_cast<gco_psurface*>(slot.entity)->uclosed = 0;
    } else {
        status = trim_surface_v_param_by_type(slots, id, box[1], box[3]);
        range_start[0] = r[0];
        range_start[1] = box[1];
        if (status == 0 && type == 7) static_cast<gco_psurface*>(slot.entity)->vclosed = 0;
    }
    if (status != 0) {
        log_error("Error in trimming of split surface\n");
        // The slot counts as free again: leave nothing in it.
        free_gco_entity_slot(slots, id);
        set_unused_slot(slots[id]);
        return -1;
    }
    *new_surface = id;
    *count = id + 1;
    return 0;
}
