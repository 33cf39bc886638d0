// Face split at partially degenerate psurface spans, and the split of a face
// along one iso line.
#include "repair/degenerate_span_split.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/face_topology.h"
#include "geometry/surface_ranges.h"
#include "geometry/uniform_knots.h"
#include "math/bspline_basis.h"
#include "repair/iso_crossings.h"
#include "repair/iso_edge_split.h"
#include "repair/iso_split_faces.h"
#include "repair/slot_snapshot.h"

namespace {

gco_face* span_face(gco_data* slots, int32_t id) { return slot_object<gco_face>(slots, id, GCO_FACE); }

// The comparison runs coordinate by coordinate, so the accepted region is a cube of half-width tol
// and not a sphere. The negated test makes a NaN coordinate count as apart.
bool points_within(const double* a, const double* b, double tol) {
    for (int k = 0; k < 3; ++k)
        if (!(std::fabs(a[k] - b[k]) <= tol)) return false;
    return true;
}

int append_faces(new_face_list* list, int32_t n, const int32_t* ids) {
    // Room grows by five times the request: an empty list asked to take 2 ids gets room for 10.
    // When realloc fails the list keeps its old array and count, so it can still be freed by its
    // owner. The ids are copied, and the incoming array stays the caller's.
    if (list->count + n > list->capacity) {
        const int32_t cap = list->capacity + 5 * n;
        auto* grown = static_cast<int32_t*>(std::realloc(list->ids, sizeof(int32_t) * static_cast<std::size_t>(cap)));
        if (!grown) return -1;
        list->ids = grown;
        list->capacity = cap;
    }
    for (int32_t i = 0; i < n; ++i) list->ids[list->count++] = ids[i];
    return 0;
}

// The walk of one direction: dir 2 splits at v knots (column sides tested),
// dir 1 at u knots (row sides tested).
int split_degenerate_direction(gco_block* block, int32_t face_id, double tol, new_face_list* list, int32_t dir) {
    gco_face* f = span_face(block->gco_data, face_id);
    if (!f || slot_entity_type(block->gco_data, f->surfid) != 7 || !list) return -1;
    auto* ps = static_cast<gco_psurface*>(block->gco_data[f->surfid].entity);
    if (!ps || !ps->rows) return -1;
    int32_t ucode = 0, vcode = 0;
    double range[4];
    get_psurface_degenerate_sides(ps, tol, &ucode, &vcode, range);
    const int32_t deg = dir == 2 ? ps->vdegree : ps->udegree;
    const int32_t cnt = dir == 2 ? ps->nrows : ps->ncols;
    // The cross code tells which of the two tested sides has already collapsed over its whole
    // length: 1 the start, 2 the end, 3 both. Such a side needs no split, so the tests below leave
    // it out and look for a partial collapse on the remaining one.
    const int32_t cross_code = dir == 2 ? ucode : vcode;
    // With degree + 1 points or fewer there is a single span, hence no interior knot to split at.
    if (cnt <= deg + 1) return 0;
    int32_t nd = 0;
    double* values = nullptr;
    int32_t* mults = nullptr;
    const double* knots = dir == 2 ? ps->vknots : ps->uknots;
    int ks = ps->type == 'n' && knots ? merge_knots(knots, cnt + deg - 1, &nd, &values, &mults)
                                      : uniform_knots(deg, cnt, &nd, &values, &mults);
    if (ks != 0) return -1;
    int status = 0;
    int32_t first_row = 0;
    for (int32_t k = 0; k + 1 < nd; ++k) {
        // Summing the multiplicities after the first knot gives the first control point of span k.
        // For a cubic with 7 points and stored knots 0 0 0 1 2 3 4 4 4, span 2 (from 2 to 3) gets
        // first_row 1 + 1 = 2 and depends on points 2 to 5.
        if (k > 0) first_row += mults[k];
        // Span 0 begins on the boundary of the surface, where a cut would separate nothing, so it
        // is cut at its end. A later span is cut at its start.
        const double value = k == 0 ? values[1] : values[k];
        // A side collapses over span k when its points of rows (columns)
        // first_row .. first_row + degree equal the first of them.
        auto side_collapsed = [&](bool at_end) {
            if (deg < 1) return true;
            const int32_t other = dir == 2 ? ps->ncols : ps->nrows;
            const int32_t fixed = at_end ? other - 1 : 0;
            auto pt = [&](int32_t i) -> const double* {
                return dir == 2 ? ps->rows[i] + 4 * fixed : ps->rows[fixed] + 4 * i;
            };
            // High knot multiplicities can push the span past the last control point. It then
            // counts as not collapsed, which keeps the index inside the net.
            if (first_row + deg >= cnt) return false;
            for (int32_t i = first_row + 1; i <= first_row + deg; ++i)
                if (!points_within(pt(i), pt(first_row), tol)) return false;
            return true;
        };
        bool collapsed = false;
        if (cross_code != 1 && cross_code != 3) collapsed = side_collapsed(false);
        if (!collapsed && cross_code != 2 && cross_code != 3) collapsed = side_collapsed(true);
        if (!collapsed) continue;
        // The reserve is an estimate that saves repeated tries; split_face_at_param still grows
        // the block itself when it runs short. An estimate of 0 or -1 just skips the growth here.
        const int32_t reserve = estimate_param_split_size(block->gco_data, face_id, dir, value);
        if (reserve > 0 && block->max_ents < block->num_ents + reserve && grow_gco_block(block, reserve) != 0) {
            std::free(values);
            std::free(mults);
            return -1;
        }
        int32_t count = block->num_ents, added = 0;
        int32_t* ids = nullptr;
        status = split_face_at_param(block, face_id, dir, value, &count, &added, &ids);
        block->num_ents = count > block->num_ents ? count : block->num_ents;
        // This walk ends once the face is split, because the face and its pieces are walked again
        // from their first span with knot arrays of their own. A knot outside a piece's bounds
        // gives status 0 with nothing added, so that walk moves on to the next span.
        if (status == 0 && added > 0) {
            std::free(values);
            std::free(mults);
            if (append_faces(list, added, ids) != 0) {
                std::free(ids);
                return -1;
            }
            // The u walk hands the pieces to the v walk, the v walk to itself.
            status = split_degenerate_direction(block, face_id, tol, list, 2);
            for (int32_t i = 0; i < added && status == 0; ++i)
                status = split_degenerate_direction(block, ids[i], tol, list, 2);
            std::free(ids);
            return status;
        }
        std::free(ids);
        if (status != 0 && dir == 1) {
            std::free(values);
            std::free(mults);
            return status;
        }
        // The face object may have been replaced; the surface stays.
        f = span_face(block->gco_data, face_id);
        if (!f) break;
    }
    std::free(values);
    std::free(mults);
    return dir == 2 ? status : 0;
}

}  // namespace

int split_degenerate_face_v(gco_block* block, int32_t face_id, double tol, new_face_list* list) {
    if (!block) return -1;
    return split_degenerate_direction(block, face_id, tol, list, 2);
}

int split_degenerate_face_u(gco_block* block, int32_t face_id, double tol, new_face_list* list) {
    if (!block) return -1;
    return split_degenerate_direction(block, face_id, tol, list, 1);
}

int32_t estimate_param_split_size(gco_data* slots, int32_t face_id, int32_t direction, double value) {
    gco_face* f = span_face(slots, face_id);
    if (!f || !f->nedges || f->ndom < 1 || f->nedges[0] < 1) return 0;
    if (direction != 1 && direction != 2) return 0;
    const gco_pcurve* c = f->curvelist[0];
    if (!c || !c->points || c->npoints < 1) return -1;
    const int k = direction - 1;
    int32_t changes = 0;
    double lo = c->points[k] + c->origin[k], hi = lo;
    for (int32_t i = 1; i < c->npoints; ++i) {
        const double a = c->points[4 * (i - 1) + k] + c->origin[k] - value;
        const double b = c->points[4 * i + k] + c->origin[k] - value;
        // A leg that touches the value counts too, so a control point exactly on it is counted
        // with both its legs. For coordinates 0, 2, 4 and value 1 the products are -1 and 3: one
        // change, plus one for lying in the range, gives 10 slots.
        if (a * b <= 0) ++changes;
        lo = std::fmin(lo, b + value);
        hi = std::fmax(hi, b + value);
    }
    if (value >= lo - 1e-5 && value <= hi + 1e-5) ++changes;
    return 5 * changes;
}

// An extent of 0.2 gives 1e-6, while an extent of 1 or more gives the cap of 5e-6.
double iso_split_tolerance(double low, double high) { return std::fmin(5e-6, 5e-6 * (high - low)); }

namespace {

// One try of the split with its new entities below limit; a failure
// (kSplitNoSlotRoom among them) leaves everything as it was.
int try_split_face_at_param(gco_data* slots, int32_t limit, int32_t face_id, int32_t direction, double value,
                            int32_t* entity_count, int32_t* new_count, int32_t** new_ids) {
    gco_face* f = span_face(slots, face_id);
    double box[4];
    // The caller has checked that the slot holds a face. A face whose bounds cannot be found is
    // treated like a value outside them: status 0 and no new faces.
    if (face_uv_bounds(f, box) != 0) return 0;
    const int k = direction - 1;
    if (value < box[k] || value > box[k + 2]) return 0;
    const double tol = iso_split_tolerance(box[k], box[k + 2]);
    // What the edge splits and the assembly may change: the face, its edges
    // with their curves and vertices, and the faces on their other sides.
    SlotSnapshot snapshot;
    bool kept = snapshot.keep(slots, face_id);
    int32_t total = 0;
    for (int32_t l = 0; l < f->ndom; ++l) total += f->nedges[l];
    for (int32_t e = 0; e < total && kept; ++e) {
        const int32_t J = f->edgeptr[e];
        // Entries with 0 or a negative id have no edge behind them, so there is nothing to keep
        // for them.
        if (J <= 0 || slot_entity_type(slots, J) != 24) continue;
        const auto* edge = static_cast<const gco_edge*>(slots[J].entity);
        kept = snapshot.keep(slots, J) && snapshot.keep(slots, edge->curvid) &&
               snapshot.keep(slots, edge->vertid[0]) && snapshot.keep(slots, edge->vertid[1]);
        for (int32_t n = 0; n < edge->nface && n < 2 && kept; ++n)
            if (edge->faceid[n] != face_id && slot_entity_type(slots, edge->faceid[n]) == 25)
                kept = snapshot.keep(slots, edge->faceid[n]);
    }
    if (!kept) {
        log_error("Failure in splitting of face edge\n");
        return -1;
    }
    const int32_t start = *entity_count;
    int32_t count = start;
    // Both steps advance the same local count and use the same tolerance; the second runs only on
    // the edges that the first has divided successfully.
    int status = split_face_by_iso_edges(slots, face_id, &count, limit, direction, value, tol);
    if (status == 0)
        status = sort_iso_split_face_edges(slots, face_id, &count, limit, direction, value, tol, new_count, new_ids);
    if (status != 0) {
        // The face is left as it was: its edges whole again, nothing made.
        snapshot.restore(slots);
        // Whatever either step made lies in the slots from start up to count. *entity_count still
        // holds start, so a further try begins at the same slot.
        clear_new_slots(slots, start, count);
        std::free(*new_ids);
        *new_ids = nullptr;
        *new_count = 0;
        // The lack of room is passed on as it is, because the caller answers it by growing the
        // block; other failures become -1.
        return status == kSplitNoSlotRoom ? status : -1;
    }
    *entity_count = count;
    return 0;
}

}  // namespace

int split_face_at_param(gco_block* block, int32_t face_id, int32_t direction, double value, int32_t* entity_count,
                        int32_t* new_count, int32_t** new_ids) {
    // The outputs are cleared before the arguments are checked, so the caller can free *new_ids
    // even after a refusal.
    if (new_count) *new_count = 0;
    if (new_ids) *new_ids = nullptr;
    if (!block || !entity_count || !new_count || !new_ids || (direction != 1 && direction != 2)) return -1;
    if (!span_face(block->gco_data, face_id) || *entity_count < 0 || *entity_count > block->max_ents) return -1;
    // The room asked for doubles with every try; a split's need is fixed by
    // the face, so the tries end.
    int32_t room = 16;
    for (;;) {
        // The slot array and its size are read from the block again for each try, since growth can
        // change both. The room asked for runs 16, 32, 64 and so on until the split fits or the
        // block cannot grow.
        const int status = try_split_face_at_param(block->gco_data, block->max_ents, face_id, direction, value,
                                                   entity_count, new_count, new_ids);
        if (status != kSplitNoSlotRoom) return status;
        if (room > INT32_MAX / 2 || grow_gco_block(block, room) != 0) {
            log_error("Memory allocation error in split of face %d\n", face_id);
            return -1;
        }
        room *= 2;
    }
}
