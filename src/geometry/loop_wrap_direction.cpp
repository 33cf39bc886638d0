/*
 * Decides which way one loop of a face winds around its closed surface. The slot is checked first,
 * then the closure and parameter range of the surface, and curves are generated when the face has
 * none. align_loop_uv_periods must run before the sense is read, because the first start and the
 * last end can be compared only once the curves join. Curves generated here are freed again when
 * the loop winds or its alignment fails.
 */
#include "geometry/loop_wrap_direction.h"

#include "geometry/face_topology.h"
#include "geometry/surface_param_range.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/loop_uv_periods.h"

namespace {

int32_t entry_count(const gco_face* f) {
    int32_t n = 0;
    for (int32_t d = 0; f->nedges != nullptr && d < f->ndom; ++d) n += f->nedges[d] > 0 ? f->nedges[d] : 0;
    return n;
}

bool has_curves(const gco_face* f) {
    // One curve is enough: a face with some of its curves missing does not get them generated.
    if (f->curvelist == nullptr) return false;
    const int32_t n = entry_count(f);
    for (int32_t i = 0; i < n; ++i)
        if (f->curvelist[i] != nullptr) return true;
    return false;
}

void free_curves(gco_face* f) {
    if (f->curvelist == nullptr) return;
    const int32_t n = entry_count(f);
    for (int32_t i = 0; i < n; ++i)
        if (f->curvelist[i] != nullptr) free_pcurve(&f->curvelist[i]);
}

}  // namespace

int32_t loop_wrap_direction(gco_data* slots, int32_t face, int32_t d) {
    if (slots == nullptr || face < 0 || slots[face].header == nullptr || slots[face].entity == nullptr ||
        slots[face].header->entity_type != GCO_FACE)
        return 0;
    gco_face* f = static_cast<gco_face*>(slots[face].entity);
    int32_t cu = 0, cv = 0, pu = 0, pv = 0;
    double range[4] = {0, 0, 0, 0};
    if (check_surface_closed(slots, f->surfid, &cu, &cv, range) != 0 || (cu != 1 && cv != 1)) return 0;
    surface_param_range(slots, f->surfid, &pu, &pv, range);

    const bool generated = !has_curves(f);
    if (generated && generate_face_loops(slots, face) != 0) {
        free_curves(f);
        return 0;
    }
    const int wrap = align_loop_uv_periods(f, d, cu, cv, pu, pv, range);
    if (wrap == 0) return 0;
    int32_t answer = -1;
    if (wrap > 0) {
        // The loop's first and last curves (entries without one are passed
        // over); with none the loop cannot tell its sense and counts as not
        // winding.
        int32_t first = 0;
        for (int32_t j = 0; j < d; ++j) first += f->nedges[j];
        const gco_pcurve* a = nullptr;
        const gco_pcurve* b = nullptr;
        for (int32_t k = 0; k < f->nedges[d]; ++k) {
            const gco_pcurve* c = f->curvelist[first + k];
            if (c == nullptr || c->points == nullptr || c->npoints < 1) continue;
            if (a == nullptr) a = c;
            b = c;
        }
        answer = 0;
        if (a != nullptr) {
            const int k = wrap == 1 ? 0 : 1;
            const double s = a->points[k] + a->origin[k];
            const double e = b->points[4 * (b->npoints - 1) + k] + b->origin[k];
            // After the alignment a loop around u that starts at 0 and ends at 6.28 gives 1, the
            // reverse gives -1.
            answer = s > e ? -wrap : wrap;
        }
    }
    // An alignment result of 0 has returned above with the generated curves still on the face.
    if (generated && answer != 0) free_curves(f);
    return answer;
}
