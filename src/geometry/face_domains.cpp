// Edge removal from face loops (see face_domains.h).
#include "geometry/face_domains.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "gco/objects/curves.h"
#include "gco/relations.h"
#include "geometry/curve_closure.h"
#include "geometry/curve_dispatch.h"
#include "geometry/edge_curve_vertex_trims.h"
#include "geometry/entity_deletion.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_trim.h"
#include "geometry/psurface_edit.h"
#include "geometry/short_edge_collapse.h"
#include "geometry/solid_face_deletion.h"
#include "geometry/srevolution_axis.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_ranges.h"
#include "geometry/topology_lists.h"
#include "geometry/uv_curve_inversion.h"
#include "math/vector_math.h"

namespace {

// Takes every listing of edge_id out of the edge list of vertex v.
void unlist_vertex_edge(gco_data* slots, int32_t v, int32_t edge_id) {
    if (slot_entity_type(slots, v) != GCO_VERTEX) return;
    gco_vertex* vertex = static_cast<gco_vertex*>(slots[v].entity);
    int32_t w = 0;
    for (int32_t j = 0; vertex->edgelist != nullptr && j < vertex->ncurves; ++j)
        if (vertex->edgelist[j] != edge_id) vertex->edgelist[w++] = vertex->edgelist[j];
    vertex->ncurves = w;
}

// True when vertex v lists no edge but edge_id.
bool only_edge_of(gco_data* slots, int32_t v, int32_t edge_id) {
    if (slot_entity_type(slots, v) != GCO_VERTEX) return false;
    const gco_vertex* vertex = static_cast<const gco_vertex*>(slots[v].entity);
    if (vertex->edgelist == nullptr || vertex->ncurves < 1 || vertex->ncurves > 2) return false;
    for (int32_t j = 0; j < vertex->ncurves; ++j)
        if (vertex->edgelist[j] != edge_id) return false;
    return true;
}

// The two uses of a seam edge: its face (both its faces), which names it
// exactly twice, both times in one loop. The face, that loop, the loop's
// first entry and the two positions i < k; false when the edge is no such
// seam.
struct double_use {
    gco_face* face = nullptr;
    int32_t domain = -1, first = 0, i = -1, k = -1;
};
bool find_double_use(gco_data* slots, int32_t edge_id, double_use* use) {
    if (edge_id <= 0 || slot_entity_type(slots, edge_id) != GCO_EDGE) return false;
    const gco_edge* edge = static_cast<const gco_edge*>(slots[edge_id].entity);
    if (edge->nface != 2 || edge->faceid[0] != edge->faceid[1] || slot_entity_type(slots, edge->faceid[0]) != GCO_FACE)
        return false;
    gco_face* face = static_cast<gco_face*>(slots[edge->faceid[0]].entity);
    if (face->ndom < 1 || face_entry_count(face) < 2 || face->direction == nullptr) return false;
    int found = 0;
    int32_t at = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        for (int32_t j = at; j < at + face->nedges[d]; ++j) {
            if (face->edgeptr[j] != edge_id) continue;
            if (++found > 2) return false;
            if (found == 1) {
                use->domain = d;
                use->first = at;
                use->i = j;
            } else {
                if (d != use->domain) return false;
                use->k = j;
            }
        }
        at += face->nedges[d];
    }
    use->face = face;
    return found == 2;
}

// Removes entry j of the face's flat entry lists (its curve freed), the later
// entries moving down one place; the loop counts are left to the caller.
void drop_entry(gco_face* face, int32_t j) {
    const int32_t n = face_entry_count(face);
    if (face->curvelist != nullptr && face->curvelist[j] != nullptr) free_pcurve(&face->curvelist[j]);
    for (int32_t m = j; m + 1 < n; ++m) {
        face->edgeptr[m] = face->edgeptr[m + 1];
        face->direction[m] = face->direction[m + 1];
        if (face->curvelist != nullptr) face->curvelist[m] = face->curvelist[m + 1];
    }
    if (face->curvelist != nullptr) face->curvelist[n - 1] = nullptr;
}

}  // namespace

int remove_adjacent_double_edge(gco_data* slots, int32_t edge_id, int32_t domain, int32_t i, int32_t k) {
    double_use use;
    if (!find_double_use(slots, edge_id, &use) || use.domain != domain || use.i != i || use.k != k) return -1;
    const gco_edge* edge = static_cast<const gco_edge*>(slots[edge_id].entity);
    const int32_t ends[2] = {edge->vertid[0], edge->vertid[1]};
    const bool alone[2] = {only_edge_of(slots, ends[0], edge_id), only_edge_of(slots, ends[1], edge_id)};
    drop_entry(use.face, i);
    drop_entry(use.face, k - 1);
    use.face->nedges[domain] -= 2;
    for (int e = 0; e < 2; ++e) {
        if (e == 1 && ends[1] == ends[0]) break;
        if (alone[e]) {
            delete_gco_entity(slots, ends[e]);
        } else {
            unlist_vertex_edge(slots, ends[e], edge_id);
        }
    }
    delete_gco_entity(slots, edge_id);
    return 0;
}

namespace {

// Step 5 of the interval: the ends of an edge on a closed curve, or on an
// arc, came in reverse order; the one that lies in the curve's own range
// [c0, c1] stays and the other moves by a period.
void order_ends_by_period(double c0, double c1, double period, double* t0, double* t1) {
    if ((*t0 - c0) * (c1 - 0.1 * period - *t0) >= 0.0 || c0 > *t0)
        *t1 += period;
    else
        *t0 -= period;
}

// Switches a pcurve's trim off while the interval is found, so that its
// whole range is used, and puts flag and extents back on every way out.
class FullPcurveRange {
public:
    explicit FullPcurveRange(gco_data* slot)
        : pcurve_(slot->header && slot->header->entity_type == GCO_PCURVE ? static_cast<gco_pcurve*>(slot->entity)
                                                                         : nullptr) {
        if (!pcurve_) return;
        flag_ = pcurve_->trim_flag;
        extents_[0] = pcurve_->extents[0];
        extents_[1] = pcurve_->extents[1];
        pcurve_->trim_flag = 0;
    }
    ~FullPcurveRange() {
        if (!pcurve_) return;
        pcurve_->trim_flag = flag_;
        pcurve_->extents[0] = extents_[0];
        pcurve_->extents[1] = extents_[1];
    }
    FullPcurveRange(const FullPcurveRange&) = delete;
    FullPcurveRange& operator=(const FullPcurveRange&) = delete;

private:
    gco_pcurve* pcurve_;
    int16_t flag_ = 0;
    double extents_[2] = {0, 0};
};

}  // namespace

int edge_curve_end_data(gco_data* slots, int32_t edge_id, double params[2]) {
    if (slots == nullptr || params == nullptr || slot_entity_type(slots, edge_id) != GCO_EDGE) return -1;
    const auto* edge = static_cast<const gco_edge*>(slots[edge_id].entity);
    if (edge == nullptr || edge->curvid <= 0 || slots[edge->curvid].entity == nullptr) return -1;
    const int32_t curve = edge->curvid;
    FullPcurveRange full(&slots[curve]);

    // The curve's range is the first guess; each vertex that projects onto
    // the curve replaces its end.
    double t[2] = {0, 0};
    if (get_gco_curve_extents(slots, curve, &t[0], &t[1]) != 0) return -1;
    // A string's vertices project to point indexes: its range is taken in
    // the same native parameter, 0 to its span count.
    const bool string = slots[curve].header->entity_type == GCO_STRING;
    if (string) {
        t[0] = 0;
        t[1] = gco_string_spans(slots, curve);
        if (!(t[1] > 0)) return -1;
    }
    const double range[2] = {t[0], t[1]};
    const double span = t[1] - t[0];
    for (int k = 0; k < 2; ++k) {
        const int32_t vertex_id = edge->vertid[k];
        if (vertex_id <= 0 || slot_entity_type(slots, vertex_id) != GCO_VERTEX || slots[vertex_id].entity == nullptr)
            continue;
        const auto* vertex = static_cast<const gco_vertex*>(slots[vertex_id].entity);
        double foot[3], found = 0, distance = 0;
        if (project_point_to_gco_curve(slots, curve, vertex->org, foot, &found, &distance) == 0) t[k] = found;
    }

    int32_t closed = -1;  // not asked yet
    double natural[2] = {0, 0};
    auto is_closed = [&]() {
        if (closed < 0 && check_curve_closed(&slots[curve], &closed, natural) != 0) closed = 0;
        return closed == 1;
    };
    const bool one_vertex = edge->vertid[0] == edge->vertid[1];
    if (one_vertex && string) {
        // The closed test never finds a string closed, which would leave an
        // edge round a whole string with an empty interval: an edge that
        // starts and ends at one vertex runs over the whole string.
        t[0] = range[0];
        t[1] = range[1];
    } else if (one_vertex && std::fabs(t[0] - t[1]) < 0.01 * span && is_closed()) {
        t[1] = t[0] + span;
    } else if (t[0] > t[1] - 1e-9 && is_closed()) {
        order_ends_by_period(natural[0], natural[1], span, &t[0], &t[1]);
    } else if (t[0] > t[1] - 1e-9 && slots[curve].header->entity_type == GCO_CONIC) {
        const auto* conic = static_cast<const gco_conic*>(slots[curve].entity);
        if (conic->type == 'a' || conic->type == 'e')
            order_ends_by_period(conic->start_angle, conic->end_angle, 2.0 * 3.141592653589793, &t[0], &t[1]);
    }
    params[0] = t[0];
    params[1] = t[1];
    return 0;
}

int process_double_edges(gco_data* slots, int32_t edge_id) {
    double_use use;
    if (!find_double_use(slots, edge_id, &use)) return -1;
    gco_face* face = use.face;
    const int32_t n = face->nedges[use.domain], first = use.first, last = first + n - 1, i = use.i, k = use.k;
    if (k == i + 1 || (i == first && k == last)) return remove_adjacent_double_edge(slots, edge_id, use.domain, i, k);

    const gco_edge* edge = static_cast<const gco_edge*>(slots[edge_id].entity);
    const int32_t v0 = edge->vertid[0], v1 = edge->vertid[1];
    const bool forward = face->direction[i] >= 1;
    // The loop falls into part A (the entries before i, then those after k)
    // and part B (those between). A part of null entries only closes at the
    // seam's end vertex it lies at: it becomes a vertex loop there.
    std::vector<int32_t> part_a, part_b;
    for (int32_t j = first; j < i; ++j) part_a.push_back(j);
    for (int32_t j = k + 1; j <= last; ++j) part_a.push_back(j);
    for (int32_t j = i + 1; j < k; ++j) part_b.push_back(j);
    auto all_null = [&](const std::vector<int32_t>& part) {
        return std::all_of(part.begin(), part.end(), [&](int32_t j) { return face->edgeptr[j] == 0; });
    };
    const int32_t vertex_a = all_null(part_a) ? (forward ? v0 : v1) : 0;
    const int32_t vertex_b = all_null(part_b) ? (forward ? v1 : v0) : 0;

    int32_t* counts = static_cast<int32_t*>(gco_realloc(face->nedges, sizeof(int32_t) * (face->ndom + 1)));
    if (counts == nullptr) return -1;
    face->nedges = counts;

    // The loop's entries in their new order, the two uses' curves freed.
    std::vector<int32_t> ptr, dir;
    std::vector<gco_pcurve*> curves;
    for (const std::vector<int32_t>* part : {&part_a, &part_b}) {
        const int32_t vertex = part == &part_a ? vertex_a : vertex_b;
        for (int32_t j : *part) {
            ptr.push_back(vertex > 0 ? -vertex : face->edgeptr[j]);
            dir.push_back(face->direction[j]);
            curves.push_back(face->curvelist != nullptr ? face->curvelist[j] : nullptr);
        }
    }
    if (face->curvelist != nullptr) {
        free_pcurve(&face->curvelist[i]);
        free_pcurve(&face->curvelist[k]);
    }
    const int32_t total = face_entry_count(face);
    for (size_t m = 0; m < ptr.size(); ++m) {
        face->edgeptr[first + m] = ptr[m];
        face->direction[first + m] = dir[m];
        if (face->curvelist != nullptr) face->curvelist[first + m] = curves[m];
    }
    for (int32_t m = last + 1; m < total; ++m) {
        face->edgeptr[m - 2] = face->edgeptr[m];
        face->direction[m - 2] = face->direction[m];
        if (face->curvelist != nullptr) face->curvelist[m - 2] = face->curvelist[m];
    }
    if (face->curvelist != nullptr) face->curvelist[total - 1] = face->curvelist[total - 2] = nullptr;
    for (int32_t d = face->ndom; d > use.domain + 1; --d) face->nedges[d] = face->nedges[d - 1];
    face->nedges[use.domain] = static_cast<int32_t>(part_a.size());
    face->nedges[use.domain + 1] = static_cast<int32_t>(part_b.size());
    ++face->ndom;

    // The edge leaves its vertices; one left with nothing that no new vertex
    // loop holds is reported.
    for (int e = 0; e < 2; ++e) {
        const int32_t v = e == 0 ? v0 : v1;
        if (e == 1 && v1 == v0) break;
        unlist_vertex_edge(slots, v, edge_id);
        if (slot_entity_type(slots, v) != GCO_VERTEX || v == vertex_a || v == vertex_b) continue;
        if (static_cast<const gco_vertex*>(slots[v].entity)->ncurves == 0)
            log_warn("Inconsistency in vertex %d processing for double edge %d\n", v, edge_id);
    }
    delete_gco_entity(slots, edge_id);
    return 0;
}


// ---- Single-edge loops ------------------------------------------------------------

namespace {

double point_gap(const double a[3], const double b[3]) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The knot range of a (u, v) curve: its first and last stored knot, or those
// of its implied clamped knots.
bool uv_knot_range(const gco_pcurve* curve, double* first, double* last) {
    if (curve == nullptr || curve->degree < 1 || curve->npoints <= curve->degree) return false;
    if (curve->knots == nullptr) {
        *first = 0.0;
        *last = static_cast<double>(curve->npoints - curve->degree);
        return true;
    }
    *first = curve->knots[0];
    *last = curve->knots[curve->npoints + curve->degree - 2];
    return std::isfinite(*first) && std::isfinite(*last) && *last > *first;
}

// The entry of the face that uses edge_id outside loop skip_loop (-1: any
// loop), the first found; its loop in *loop. -1 when there is none.
int32_t find_use_outside(const gco_face* face, int32_t edge_id, int32_t skip_loop, int32_t* loop) {
    if (face_entry_count(face) < 0) return -1;
    int32_t at = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        for (int32_t k = 0; k < face->nedges[d]; ++k)
            if (d != skip_loop && face->edgeptr[at + k] == edge_id) {
                *loop = d;
                return at + k;
            }
        at += face->nedges[d];
    }
    return -1;
}

// Takes back split_face_edge_curve's split of entry e of loop d: the entry of
// new_edge (e or e + 1) goes with its curve piece, the other keeps `original`
// as its (u, v) curve (its piece freed).
void undo_entry_split(gco_face* face, int32_t d, int32_t e, int32_t new_edge, gco_pcurve* original) {
    const int32_t gone = face->edgeptr[e] == new_edge ? e : e + 1;
    drop_entry(face, gone);
    --face->nedges[d];
    if (face->curvelist != nullptr) {
        free_pcurve(&face->curvelist[e]);
        face->curvelist[e] = original;
    } else if (original != nullptr) {
        free_pcurve(&original);
    }
}

gco_pcurve* entry_curve(const gco_face* face, int32_t e) {
    return face->curvelist != nullptr ? face->curvelist[e] : nullptr;
}

gco_pcurve* copy_entry_curve(const gco_face* face, int32_t e) {
    gco_pcurve* curve = entry_curve(face, e);
    return curve != nullptr ? copy_pcurve(&curve) : nullptr;
}

// Splits the single edge of loop d (entry e) of face face_id at the middle of
// its curve into slots n (second half of the curve), n + 1 (new edge) and
// n + 2 (new vertex). 0, or -1 after the message with everything as before.
int split_one_single_edge(gco_block* block, int32_t face_id, int32_t d, int32_t e, int32_t n) {
    gco_data* slots = block->gco_data;
    gco_face* face = static_cast<gco_face*>(slots[face_id].entity);
    const int32_t edge_id = face->edgeptr[e];
    gco_edge* edge = static_cast<gco_edge*>(slots[edge_id].entity);
    const int32_t curve = edge->curvid;
    if (curve <= 0 || curve >= block->num_ents || slot_entity_type(slots, edge->vertid[0]) != GCO_VERTEX ||
        slot_entity_type(slots, edge->vertid[1]) != GCO_VERTEX) {
        log_error("Error in curve division for single edge domain");
        return -1;
    }
    // The whole curve is kept aside so that a later failure can put it back.
    gco_data backup{};
    if (copy_gco_object(slots[curve], &backup, 0) != 0) {
        log_error("Error in curve division for single edge domain");
        return -1;
    }
    // Frees the kept copy (by the curve's type, which its header gives).
    auto discard_backup = [&]() {
        backup.header = slots[curve].header;
        free_gco_entity(&backup, 0);
        backup.header = nullptr;
    };
    auto fail = [&](const char* message) {
        log_error("%s", message);
        free_gco_entity(slots, curve);
        slots[curve].entity = backup.entity;
        free_entity_slots3(block, n);
        return -1;
    };
    if (split_gco_curve_in_two(slots, curve, n) != 0) {
        discard_backup();
        free_entity_slots3(block, n);
        log_error("Error in curve division for single edge domain");
        return -1;
    }
    const double one = 1.0;
    double X[3];
    if (eval_gco_curve(slots, curve, 1, &one, 1, X) != 0) return fail("Error in evaluation of single edge curve \n");

    // The split parameter on this face's (u, v) curve.
    double t1 = 0.5;
    if (gco_pcurve* uv = entry_curve(face, e)) {
        double p = 0.0;
        if (face_edge_curve_points(slots, face->surfid, uv, X, &p) == 0) {
            t1 = p;
        } else {
            double s = 0.0, t = 0.0, q[3], S[3];
            const double half = 0.5;
            if (get_pcurve_extents(uv, &s, &t) != 0 || eval_pcurve(uv, 1, &half, 1, q) != 0)
                return fail("Error in evaluation of single edge split point\n");
            const double uv2[2] = {q[0], q[1]};
            if (eval_gco_surface(slots, face->surfid, 1, uv2, S) != 0 || !(point_gap(S, X) <= 1e-5))
                return fail("Error in evaluation of single edge split point\n");
            t1 = s + 0.5 * (t - s);
        }
    }

    // The other use of the edge: in its other face, or in another loop of
    // this face for a seam.
    int32_t other_id = -1, other_loop = -1, other_entry = -1;
    double t2 = 0.0;
    if (edge->nface == 2) {
        other_id = edge->faceid[0] == face_id ? edge->faceid[1] : edge->faceid[0];
        if (slot_entity_type(slots, other_id) != GCO_FACE) return fail("Error in evaluation of single edge split point");
        const gco_face* other = static_cast<const gco_face*>(slots[other_id].entity);
        other_entry = find_use_outside(other, edge_id, other_id == face_id ? d : -1, &other_loop);
        if (other_entry < 0) return fail("Error in evaluation of single edge split point");
        if (gco_pcurve* uv = entry_curve(other, other_entry)) {
            double k0 = 0.0, k1 = 0.0;
            if (face_edge_curve_points(slots, other->surfid, uv, X, &t2) != 0 || !uv_knot_range(uv, &k0, &k1))
                return fail("Error in evaluation of single edge split point");
            if (t2 < k0) t2 += k1 - k0;
            if (t2 > k1) t2 -= k1 - k0;
        }
    }

    gco_pcurve* original1 = copy_entry_curve(face, e);
    if (entry_curve(face, e) != nullptr && original1 == nullptr) return fail("Failure in splitting of face single edge\n");
    if (split_face_edge_curve(slots, face_id, d, e, t1, n + 1) != 0) {
        free_pcurve(&original1);
        return fail("Failure in splitting of face single edge\n");
    }
    face = static_cast<gco_face*>(slots[face_id].entity);
    gco_pcurve* original2 = nullptr;
    int32_t e2 = -1;
    if (other_id >= 0) {
        gco_face* other = static_cast<gco_face*>(slots[other_id].entity);
        e2 = find_use_outside(other, edge_id, other_id == face_id ? d : -1, &other_loop);
        original2 = e2 >= 0 ? copy_entry_curve(other, e2) : nullptr;
        if (e2 < 0 || (entry_curve(other, e2) != nullptr && original2 == nullptr) ||
            split_face_edge_curve(slots, other_id, other_loop, e2, t2, n + 1) != 0) {
            free_pcurve(&original2);
            undo_entry_split(face, d, e, n + 1, original1);
            return fail("Failure in splitting of single edge face\n");
        }
    }

    // The new edge on the curve's second half and the new vertex.
    split_edge_at_point(slots, edge_id, n, X, n + 1, n + 2);
    if (slot_entity_type(slots, n + 1) != GCO_EDGE || slot_entity_type(slots, n + 2) != GCO_VERTEX) {
        if (other_id >= 0) undo_entry_split(static_cast<gco_face*>(slots[other_id].entity), other_loop, e2, n + 1, original2);
        undo_entry_split(face, d, e, n + 1, original1);
        return fail("Failure in splitting of face single edge\n");
    }
    free_pcurve(&original1);
    free_pcurve(&original2);
    discard_backup();
    return 0;
}

}  // namespace

void free_entity_slots3(gco_block* block, int32_t first) {
    if (block == nullptr || block->gco_data == nullptr || first < 0) return;
    for (int32_t id = first; id < first + 3 && id < block->max_ents; ++id) {
        gco_data& slot = block->gco_data[id];
        free_gco_entity(block->gco_data, id);
        if (slot.attributes != nullptr) free_attributes(&slot.attributes);
        if (slot.relations != nullptr) free_relations(&slot.relations);
        if (slot.header != nullptr) free_entity_header(&slot.header);
        set_unused_slot(slot);
    }
}

int split_single_edge_loops(gco_block* block, int32_t face_id, int32_t* count) {
    if (block == nullptr || block->gco_data == nullptr || count == nullptr || face_id <= 0 ||
        face_id >= block->num_ents || slot_entity_type(block->gco_data, face_id) != GCO_FACE)
        return -1;
    for (int32_t d = 0;; ++d) {
        gco_data* slots = block->gco_data;
        const gco_face* face = static_cast<const gco_face*>(slots[face_id].entity);
        if (face_entry_count(face) < 0) return -1;
        if (d >= face->ndom) return 0;
        int32_t first = 0;
        for (int32_t k = 0; k < d; ++k) first += face->nedges[k];
        if (face->nedges[d] != 1) continue;
        const int32_t edge_id = face->edgeptr[first];
        if (edge_id <= 0) continue;
        if (edge_id >= block->num_ents || slot_entity_type(slots, edge_id) != GCO_EDGE) return -1;
        const int32_t n = *count;
        if (n < block->num_ents || n > block->max_ents - 3) return -1;
        for (int32_t id = n; id < n + 3; ++id)
            if (slots[id].entity != nullptr || slots[id].header != nullptr) return -1;
        // The new slots count as used while the split fills them.
        const int32_t used = block->num_ents;
        block->num_ents = n + 3;
        const int status = split_one_single_edge(block, face_id, d, first, n);
        block->num_ents = used;
        if (status != 0) return -1;
        *count = n + 3;
    }
}

// ---- Short edges, vertex merges and edge-curve ranges ------------------------------

namespace {

template <typename T>
T* live_object(gco_data* slots, int32_t num_ents, int32_t id, int type) {
    if (id <= 0 || id >= num_ents || slot_entity_type(slots, id) != type) return nullptr;
    return static_cast<T*>(slots[id].entity);
}

// The surface of face N, its pole sides re-established for tolerance t, and
// whether vertex position K lies at one of its poles (closer than 10 t to the
// surface point of the start or end corner): *pole then gets that point.
bool vertex_at_surface_pole(gco_data* slots, int32_t num_ents, int32_t surface, const double K[3], double t,
                            double pole[3]) {
    const int type = surface > 0 && surface < num_ents ? slot_entity_type(slots, surface) : 0;
    if (type == 0) return false;
    int32_t pu = 0, pv = 0;
    double range[4] = {0, 0, 1, 1};
    get_surface_degenerate_sides(slots, surface, t, &pu, &pv, range);
    if (pu == 0 && pv == 0) return false;
    if (type == GCO_PSURFACE) {
        collapse_psurface_degenerate_sides(static_cast<gco_psurface*>(slots[surface].entity), pu, pv);
    } else if (type == GCO_SREVOLUTION) {
        int32_t on_axis = 0, periodic[2] = {0, 0};
        double again[4];
        srevolution_param_range(static_cast<gco_srevolution*>(slots[surface].entity), t, &on_axis, periodic, again);
    }
    auto near = [&](double u, double v) {
        const double uv[2] = {u, v};
        double S[3];
        if (eval_gco_surface(slots, surface, 1, uv, S) != 0 || !(point_gap(S, K) < 10.0 * t)) return false;
        for (int c = 0; c < 3; ++c) pole[c] = S[c];
        return true;
    };
    const bool start = pu == 1 || pu == 3 || pv == 1 || pv == 3;
    const bool end = pu == 2 || pu == 3 || pv == 2 || pv == 3;
    if (start && near(range[0], range[1])) return true;
    return end && near(range[2], range[3]);
}

// Entry j of loop [first, first + n) of the face becomes an empty entry; its
// (u, v) curve, when it has one, is replaced by the straight line from the end
// of the previous entry's curve to the start of the next one's.
void make_entry_empty(gco_face* face, int32_t j, int32_t first, int32_t n) {
    face->edgeptr[j] = 0;
    if (face->curvelist == nullptr || face->curvelist[j] == nullptr) return;
    const int32_t prev = j == first ? first + n - 1 : j - 1;
    const int32_t next = j == first + n - 1 ? first : j + 1;
    double a[6], b[6];
    gco_pcurve* line = nullptr;
    if (face->curvelist[prev] != nullptr && face->curvelist[next] != nullptr &&
        pcurve_end_points(face->curvelist[prev], a) == 0 && pcurve_end_points(face->curvelist[next], b) == 0)
        create_uv_line(a[3], a[4], b[0], b[1], &line);
    free_pcurve(&face->curvelist[j]);
    face->curvelist[j] = line;
}

// The loop of entry j and that loop's first entry.
bool loop_of_entry(const gco_face* face, int32_t j, int32_t* loop, int32_t* first) {
    int32_t at = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        if (j < at + face->nedges[d]) {
            *loop = d;
            *first = at;
            return true;
        }
        at += face->nedges[d];
    }
    return false;
}

// Takes face_id out of the first shell of its solid that lists it.
void drop_face_from_solid(gco_data* slots, int32_t num_ents, int32_t face_id, int32_t solid_id) {
    gco_brep* solid = live_object<gco_brep>(slots, num_ents, solid_id, GCO_BREP);
    if (solid == nullptr) solid = live_object<gco_brep>(slots, num_ents, solid_id, GCO_OPEN_SOLID);
    if (solid == nullptr || solid->nshells <= 0 || solid->nfaces == nullptr || solid->faceid == nullptr) return;
    const int64_t total = brep_face_total(solid->nshells, solid->nfaces);
    if (total <= 0) return;
    int64_t at = 0;
    for (int32_t s = 0; s < solid->nshells; ++s) {
        for (int32_t f = 0; f < solid->nfaces[s]; ++f, ++at) {
            if (solid->faceid[at] != face_id) continue;
            for (int64_t k = at; k + 1 < total; ++k) solid->faceid[k] = solid->faceid[k + 1];
            --solid->nfaces[s];
            return;
        }
    }
}

bool solid_is_empty(gco_data* slots, int32_t num_ents, int32_t solid_id) {
    const int type = solid_id > 0 && solid_id < num_ents ? slot_entity_type(slots, solid_id) : 0;
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return false;
    const gco_brep* solid = static_cast<const gco_brep*>(slots[solid_id].entity);
    return solid->nshells == 1 && solid->nfaces != nullptr && solid->nfaces[0] == 0;
}

}  // namespace

int is_short_edge(gco_data* slots, int32_t edge_id, double tol) {
    if (slot_entity_type(slots, edge_id) != GCO_EDGE) return -1;
    const gco_edge* edge = static_cast<const gco_edge*>(slots[edge_id].entity);
    if (slot_entity_type(slots, edge->vertid[0]) != GCO_VERTEX || slot_entity_type(slots, edge->vertid[1]) != GCO_VERTEX)
        return -1;
    const double* a = static_cast<const gco_vertex*>(slots[edge->vertid[0]].entity)->org;
    const double* b = static_cast<const gco_vertex*>(slots[edge->vertid[1]].entity)->org;
    if (!(point_gap(a, b) < tol)) return 0;
    const double params[3] = {0.25, 0.5, 0.75};
    double q[9];
    if (edge->curvid < 0 || eval_gco_curve(slots, edge->curvid, 3, params, 1, q) != 0) return -1;
    const double length = point_gap(a, q) + point_gap(q, q + 3) + point_gap(q + 3, q + 6) + point_gap(q + 6, b);
    return tol > length ? 1 : 0;
}

int merge_vertices(gco_data* slots, int32_t num_ents, int32_t kept, int32_t removed, double tol) {
    gco_vertex* K = live_object<gco_vertex>(slots, num_ents, kept, GCO_VERTEX);
    gco_vertex* R = live_object<gco_vertex>(slots, num_ents, removed, GCO_VERTEX);
    if (K == nullptr || R == nullptr) return -1;
    if (kept == removed) return 0;
    if (K->solid != R->solid || !(point_gap(K->org, R->org) <= tol)) return -1;
    const int32_t nk = K->edgelist != nullptr && K->ncurves > 0 ? K->ncurves : 0;
    const int32_t nr = R->edgelist != nullptr && R->ncurves > 0 ? R->ncurves : 0;
    for (int32_t j = 0; j < nr; ++j) {
        const gco_edge* e = live_object<gco_edge>(slots, num_ents, R->edgelist[j], GCO_EDGE);
        if (e == nullptr || (e->vertid[0] != removed && e->vertid[1] != removed)) return -1;
    }
    if (static_cast<int64_t>(nk) + nr > INT32_MAX / 2) return -1;
    auto* list = static_cast<int32_t*>(gco_malloc(sizeof(int32_t) * static_cast<size_t>(nk + nr + 1)));
    if (list == nullptr) return -1;
    for (int32_t j = 0; j < nr; ++j) {
        gco_edge* e = static_cast<gco_edge*>(slots[R->edgelist[j]].entity);
        for (int32_t& v : e->vertid)
            if (v == removed) v = kept;
    }
    for (int32_t j = 0; j < nk; ++j) list[j] = K->edgelist[j];
    for (int32_t j = 0; j < nr; ++j) list[nk + j] = R->edgelist[j];
    std::free(K->edgelist);
    K->edgelist = list;
    K->ncurves = nk + nr;
    delete_gco_entity(slots, removed);
    return 0;
}

int remove_face_domains(gco_data* slots, int32_t num_ents, int32_t edge_id, int32_t vertex_id) {
    return collapse_short_edge(slots, num_ents, edge_id, vertex_id);
}

int remove_short_edge_face(gco_data* slots, int32_t num_ents, int32_t face_id, double tol) {
    gco_face* F = live_object<gco_face>(slots, num_ents, face_id, GCO_FACE);
    if (F == nullptr || face_entry_count(F) < 0 || F->ndom > 1 || (F->ndom == 1 && F->nedges[0] > 2)) return -1;
    const int32_t solid_id = F->solid;
    if (F->ndom == 1) {
        const int32_t n = F->nedges[0];
        std::vector<int32_t> edges;
        for (int32_t j = 0; j < n; ++j) {
            const int32_t e = F->edgeptr[j];
            if (e == 0) continue;
            const gco_edge* edge = live_object<gco_edge>(slots, num_ents, e, GCO_EDGE);
            if (edge == nullptr || edge->vertid[0] <= 0 || edge->vertid[0] >= num_ents || edge->vertid[1] <= 0 ||
                edge->vertid[1] >= num_ents || is_short_edge(slots, e, tol) != 1)
                return -1;
            for (int k = 0; k < 2 && k < edge->nface; ++k)
                if (edge->faceid[k] < 0 || edge->faceid[k] >= num_ents) return -1;
            edges.push_back(e);
        }
        if (!edges.empty()) {
            const gco_edge* ref = static_cast<const gco_edge*>(slots[edges[0]].entity);
            const int32_t K = ref->vertid[0], O = ref->vertid[1];
            if (K != O) {
                const gco_vertex* vk = live_object<gco_vertex>(slots, num_ents, K, GCO_VERTEX);
                const gco_vertex* vo = live_object<gco_vertex>(slots, num_ents, O, GCO_VERTEX);
                if (vk == nullptr || vo == nullptr) return -1;
                if (merge_vertices(slots, num_ents, K, O, 1.1 * point_gap(vk->org, vo->org)) != 0) return -1;
            }
            for (const int32_t H : edges) {
                gco_edge* edge = live_object<gco_edge>(slots, num_ents, H, GCO_EDGE);
                if (edge == nullptr) continue;
                gco_vertex* vk = live_object<gco_vertex>(slots, num_ents, K, GCO_VERTEX);
                bool moved = false;
                const int32_t N = edge->nface == 2 ? (edge->faceid[0] == face_id ? edge->faceid[1] : edge->faceid[0]) : -1;
                gco_face* other = N != face_id ? live_object<gco_face>(slots, num_ents, N, GCO_FACE) : nullptr;
                double pole[3];
                if (vk != nullptr && other != nullptr && vertex_at_surface_pole(slots, num_ents, other->surfid, vk->org, tol, pole)) {
                    int32_t loop = -1, position = 0, entry = 0;
                    if (loop_find_edge(other, H, &loop, &position, &entry) == 0) {
                        int32_t first = 0;
                        loop_of_entry(other, entry, &loop, &first);
                        if (other->nedges[loop] == 1) {
                            other->edgeptr[entry] = -K;
                        } else {
                            make_entry_empty(other, entry, first, other->nedges[loop]);
                        }
                    }
                    for (int c = 0; c < 3; ++c) vk->org[c] = pole[c];
                    moved = true;
                } else if (other != nullptr) {
                    int32_t last_loop = -1;
                    for (int32_t j = face_entry_count(other) - 1; j >= 0; --j) {
                        if (other->edgeptr[j] != H) continue;
                        int32_t loop = 0, first = 0;
                        loop_of_entry(other, j, &loop, &first);
                        if (last_loop < 0) last_loop = loop;
                        drop_entry(other, j);
                        --other->nedges[loop];
                        last_loop = loop;
                    }
                    if (last_loop >= 0 && other->nedges[last_loop] == 0 && remove_face_domain(last_loop, other) != 0)
                        return -1;
                    if (other->ndom == 0 && delete_solid_face(slots, num_ents, N) != 0) return -1;
                }
                if (vk != nullptr) {
                    int_array_remove_value(vk, H);
                    if (vk->ncurves == 0 && !moved) delete_gco_entity(slots, K);
                }
                const int32_t curve = edge->curvid;
                if (curve > 0 && curve < num_ents && curve != H) delete_gco_entity(slots, curve);
                delete_gco_entity(slots, H);
            }
        }
    } else {
        log_error("Error : face %d has no domain - removing\n", face_id);
    }
    drop_face_from_solid(slots, num_ents, face_id, solid_id);
    const int32_t surface = F->surfid;
    if (surface > 0 && surface < num_ents && surface != face_id) delete_gco_entity(slots, surface);
    delete_gco_entity(slots, face_id);
    if (solid_is_empty(slots, num_ents, solid_id)) delete_gco_entity(slots, solid_id);
    return 0;
}

int trim_edge_curve_to_vertices(gco_data* slots, int32_t num_ents, int32_t edge_id) {
    const gco_edge* edge = live_object<gco_edge>(slots, num_ents, edge_id, GCO_EDGE);
    if (edge == nullptr) return -1;
    const int32_t C = edge->curvid;
    if (C <= 0 || C >= num_ents) return -1;
    // Each curve kind has its own retrim (geometry/edge_curve_vertex_trims.h):
    // a closed curve is taken across its seam there, a pcurve vertex just
    // beyond the knot range is clamped to it.
    switch (slot_entity_type(slots, C)) {
        case GCO_CONIC: return trim_conic_edge_to_vertices(slots, num_ents, edge_id);
        case GCO_STRING: return trim_string_edge_to_vertices(slots, num_ents, edge_id);
        case GCO_PCURVE: return trim_pcurve_edge_to_vertices(slots, num_ents, edge_id);
        default: return -1;
    }
}
