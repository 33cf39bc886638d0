// Face build (see face_build.h).
//
// Sections: helpers; single-loop curve check; domains; edges; the build.
#include "catia4/brep/face_build.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/brep/edge_links.h"
#include "catia4/brep/face_loop_check.h"
#include "catia4/model/read_id_map.h"
#include "geometry/loop_area.h"
#include "catia4/brep/vertex_settling.h"
#include "catia4/elements/element_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_memory.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/pcurve_edit.h"
#include "geometry/surface_eval.h"
#include "math/vector_math.h"

namespace {

constexpr int32_t kEdgeType = 24;
constexpr int32_t kVertexType = 23;
constexpr int32_t kFaceType = 25;
constexpr int32_t kPcurveCode = 6;
constexpr int32_t kMaxDomains = 32767;   // the domain count is a 16-bit word

bool lenient_mode(int32_t owner) {
    if (owner < 0) return false;
    const char* env = std::getenv("KW_ALLOW_CATIA_FACE_FAILURE");
    return env != nullptr && std::strcmp(env, "READ_FACE") == 0;
}

double dist(const double* a, const double* b) {
    double d = 0.0;
    point_distance(a, b, &d);
    return d;
}

int32_t curve_link(const gco_pcurve* c) {
    int32_t surf = 0, curve = 0;
    edge_get_links(c, &surf, &curve);
    return curve;
}

int32_t entry_total(const gco_face* face) {
    int32_t total = 0;
    for (int32_t d = 0; d < face->ndom; ++d) total += face->nedges[d];
    return total;
}

// Cuts the face's per-entry arrays (edges, senses, (u,v) curves) to its
// entries: they were made with room for the gap edges the loop checking may
// insert, and once the loops are settled nothing inserts any more (a face
// records no spare room: everything after the build reads its domain counts
// only). Entries past the count that still hold a curve leave the arrays as
// they are; so does an array that cannot be had smaller.
void fit_entry_arrays(gco_face* face, int32_t capacity) {
    const int32_t n = std::max(entry_total(face), 1);
    if (n >= capacity) return;
    for (int32_t q = n; q < capacity; ++q)
        if (face->curvelist[q] != nullptr) return;
    const size_t count = static_cast<size_t>(n);
    if (auto* p = static_cast<int32_t*>(gco_realloc(face->edgeptr, count * sizeof(int32_t)))) face->edgeptr = p;
    if (auto* p = static_cast<int32_t*>(gco_realloc(face->direction, count * sizeof(int32_t)))) face->direction = p;
    if (auto* p = static_cast<gco_pcurve**>(gco_realloc(face->curvelist, count * sizeof(gco_pcurve*))))
        face->curvelist = p;
}

// Clears the map entry of the CATIA entity behind slot s, when it is a
// number the map holds and the entry points at s.
void clear_map_entry(gco_data* slots, ReadIdMap gco_ids, int32_t s) {
    if (gco_ids == nullptr || s <= 0) return;
    const int32_t id = slots[s].he_id;
    const int32_t n = -gco_ids[0];
    if (id >= 1 && id <= n) gco_ids[id] = -1;
}

// Gives a failed face's (u,v) curves back to the face alone (the slots of
// edge type lose their object, which the face frees) and frees the face.
void drop_face(gco_face* face, gco_data* slots, ReadIdMap gco_ids, bool clear_all) {
    const int32_t total = entry_total(face);
    for (int32_t q = 0; q < total; ++q) {
        const int32_t s = face->edgeptr[q];
        if (s <= 0) continue;
        if (slot_entity_type(slots, s) == kEdgeType && slots[s].entity == face->curvelist[q])
            slots[s].entity = nullptr;
        if (clear_all) clear_map_entry(slots, gco_ids, s);
    }
    free_face(&face);
}

void set_member_usage(gco_data* slots, int32_t id) {
    if (slot_entity_type(slots, id) != 0) slots[id].header->usage = 'g';
}

}  // namespace

// ---- Single-loop curve check ----

int check_single_loop_curve(gco_data* slots, int32_t curve_id) {
    if (curve_id <= 0) return -1;
    const double params[4] = {0.0, 0.33, 0.66, 1.0};
    double P[12];
    if (eval_gco_curve(slots, curve_id, 4, params, 1, P) != 0 || !all_finite(P, 12)) return -1;
    const double d1 = dist(P, P + 3), d2 = dist(P, P + 6), gap = dist(P, P + 9);
    const double units = run_options.units;
    const double t = units > 0.0001 ? 0.1 / units : 0.1;
    if (gap > d1 && gap > d2) return -1;
    if (gap > t) return -1;
    if (gap <= 0.2 * t) return 0;
    if (d1 < t && d2 < t) return -1;
    log_warn("Warning: single loop curve gap %f - continuing\n", gap);
    return 0;
}

// ---- Domains ----

namespace {

// Orients a loop of one edge at entry start by the sign of its area: the
// outer loop counter-clockwise (area term < 0), inner loops clockwise.
int orient_single_edge(gco_face* face, int32_t start, bool outer) {
    double area = 0.0;
    if (pcurve_loop_area(face->curvelist[start], &area) != 0) {
        log_error("  Face domain area evaluation - edge %d evaluation error\n", start + 1);
        return -1;
    }
    const bool turn = outer ? area > 0.0 : area < 0.0;
    face->direction[start] = turn ? -1 : 1;
    if (turn) reverse_edge_pcurve(&face->curvelist[start]);
    log_info("  Single edge face - edge will be split\n");
    return 0;
}

// Reverses the order of a loop's entries (first with last, moving inwards).
void reverse_loop_order(gco_face* face, int32_t start, int32_t count) {
    for (int32_t a = start, b = start + count - 1; a < b; ++a, --b) {
        std::swap(face->edgeptr[a], face->edgeptr[b]);
        std::swap(face->direction[a], face->direction[b]);
        std::swap(face->curvelist[a], face->curvelist[b]);
    }
}

}  // namespace

int util_face_domains(gco_face** holder, int32_t capacity, gco_data* slots) {
    if (holder == nullptr || *holder == nullptr) return -1;
    gco_face* face = *holder;
    int32_t start = 0;
    for (int32_t j = 0; j < face->ndom; ++j) {
        const bool outer = j == 0;
        const int32_t count = face->nedges[j];
        if (count == 1) {
            if (orient_single_edge(face, start, outer) != 0) return -1;
            if (outer && check_single_loop_curve(slots, curve_link(face->curvelist[start])) != 0) {
                log_error("Error: in definition of single face edge curve\n");
                log_error("Edge not defined\n");
                return -1;
            }
        } else if (count > 1) {
            int32_t orientation = outer ? 0 : 1;
            if (check_face_loop(&face->nedges[j], face->ndom - j, capacity - start, face->curvelist + start,
                                face->edgeptr + start, face->direction + start, &orientation, slots) != 0)
                return -1;
            if (orientation < 0) reverse_loop_order(face, start, face->nedges[j]);
        }
        start += face->nedges[j];
    }
    return 0;
}

// ---- Edges ----

int util_face_edges(int32_t npositions, gco_face* face, int32_t face_slot, gco_data* slots) {
    for (int32_t q = 0; q < npositions; ++q) {
        const int32_t s = face->edgeptr[q];
        if (s <= 0) continue;
        const int32_t curve = curve_link(face->curvelist[q]);
        if (curve != 0) {
            const int32_t faces[1] = {face_slot};
            const int32_t verts[2] = {-1, -1};
            gco_edge* edge = create_edge(2200, curve, 1, faces, verts);
            if (edge == nullptr) return -1;
            // The slot's (u,v) curve stays with the face alone.
            slots[s].entity = edge;
        } else {
            // A null-geometry edge: the face keeps the (u,v) curve; the slot
            // lets go of it so that it has one owner.
            slots[s].he_id = 0;
            if (slots[s].entity == face->curvelist[q]) slots[s].entity = nullptr;
            face->edgeptr[q] = 0;
        }
    }
    return 0;
}

// ---- The build ----

namespace {

// Reads and checks the domain words: N, then N counts. False with a message
// when they do not fit the data or are negative.
bool read_domain_words(const XmatCell* data, int32_t lmat, std::vector<int32_t>& counts) {
    if (data == nullptr || lmat < 1) {
        log_error("Error: face data missing\n");
        return false;
    }
    const int64_t words = static_cast<int64_t>(lmat) * 4;
    const int32_t n = xmat_short(data, 0);
    if (n < 1 || n > kMaxDomains || n + 1 > words) {
        log_error("Error: face data holds %d domains - not usable\n", n);
        return false;
    }
    counts.resize(static_cast<size_t>(n));
    for (int32_t d = 0; d < n; ++d) {
        counts[static_cast<size_t>(d)] = xmat_short(data, d + 1);
        if (counts[static_cast<size_t>(d)] < 0) {
            log_error("Error: face domain %d has %d edges - not usable\n", d + 1, counts[static_cast<size_t>(d)]);
            return false;
        }
    }
    return true;
}

// Each edge slot must hold a (u,v) curve under an edge header, and no slot
// may come twice (the face owns each curve once).
bool edge_slots_usable(const int32_t* edge_slots, int32_t total, const gco_data* slots) {
    if (edge_slots == nullptr) return false;
    std::vector<int32_t> seen(edge_slots, edge_slots + total);
    for (int32_t q = 0; q < total; ++q) {
        const int32_t s = edge_slots[q];
        if (slot_entity_type(slots, s) != kEdgeType ||
            static_cast<const gco_pcurve*>(slots[s].entity)->gco_type != kPcurveCode) {
            log_error("Error: face edge %d (gco id %d) is not an edge curve\n", q + 1, s);
            return false;
        }
    }
    std::sort(seen.begin(), seen.end());
    const auto twice = std::adjacent_find(seen.begin(), seen.end());
    if (twice != seen.end()) {
        log_error("Error: face edge gco id %d appears twice in the face\n", *twice);
        return false;
    }
    return true;
}

// Header of an entity that belongs to the face: model space, shown, member.
void set_member_header(gco_data& slot, int32_t type, int32_t layer) {
    if (slot.header == nullptr) slot.header = create_entity_header(600, type, layer, 'm', 'y', 'y', 'g');
    if (slot.header == nullptr) return;
    slot.header->entity_type = static_cast<uint8_t>(type);
    slot.header->layer_number = layer;
    slot.header->realm = 'm';
    slot.header->realm_id = 0;
    slot.header->status = 'y';
    slot.header->visible = 'y';
    slot.header->usage = 'g';
}

// Frees the vertices made in slots from to to - 1 before a failure.
void drop_vertices(gco_data* slots, int32_t from, int32_t to) {
    for (int32_t k = from; k < to; ++k) {
        gco_vertex* v = static_cast<gco_vertex*>(slots[k].entity);
        free_vertex(&v);
        slots[k].entity = nullptr;
    }
}

// Position of a vertex whose 3D curve cannot be evaluated (lenient mode): the
// surface point at the loop start of the entry's (u,v) curve, else the origin.
void fallback_vertex_point(gco_data* slots, const gco_face* face, int32_t q, double out[3]) {
    out[0] = out[1] = out[2] = 0.0;
    double ends[6];
    const gco_pcurve* c = face->curvelist[q];
    if (c == nullptr || pcurve_end_points(c, ends) != 0) return;
    int32_t surf = 0, curve = 0;
    edge_get_links(c, &surf, &curve);
    double p[3];
    if (eval_gco_surface(slots, surf, 1, ends, p) == 0 && all_finite(p, 3)) std::memcpy(out, p, sizeof p);
}

}  // namespace

int util_face_build(const XmatCell* face_data, int32_t lmat, int32_t* ngco, int32_t layer, int32_t owner,
                    const int32_t* edge_slots, gco_data* slots, ReadIdMap gco_ids) {
    if (ngco == nullptr || slots == nullptr) return -1;
    const bool lenient = lenient_mode(owner);

    // 1. Domain counts.
    std::vector<int32_t> counts;
    if (!read_domain_words(face_data, lmat, counts)) return -1;
    int32_t total = 0, D = 0;
    for (int32_t c : counts) {
        total += c;
        if (c != 0) ++D;
    }
    if (total < 1) {
        log_error("Error: face data holds no edges\n");
        return -1;
    }
    if (!edge_slots_usable(edge_slots, total, slots)) return -1;

    // 2-3. The face, its entries in member order.
    const int32_t capacity = 2 * total;
    gco_face* face = create_face(2100, owner, 0, D, capacity, 1);
    if (face == nullptr) {
        log_error("Error: in memory allocation.\n");
        return -1;
    }
    for (int32_t d = 0, k = 0; d < static_cast<int32_t>(counts.size()); ++d)
        if (counts[static_cast<size_t>(d)] != 0) face->nedges[k++] = counts[static_cast<size_t>(d)];
    const int32_t F = *ngco;
    int32_t end = F + total + 1;
    for (int32_t q = 0; q < total; ++q) {
        face->edgeptr[q] = edge_slots[q];
        face->curvelist[q] = static_cast<gco_pcurve*>(slots[edge_slots[q]].entity);
        face->direction[q] = 1;
    }

    // 4. Edges whose 3D image is a point have no curve: their slots are
    // deleted; the (u,v) curve stays as the slot's object for the reader to
    // free.
    for (int32_t d = 0, start = 0; d < face->ndom; ++d) {
        for (int32_t q = start; q < start + face->nedges[d];) {
            if (curve_link(face->curvelist[q]) != 0) {
                ++q;
                continue;
            }
            const int32_t s = face->edgeptr[q];
            slots[s].he_id = -1;
            slots[s].header->entity_type = 0;
            for (int32_t e = q; e + 1 < total; ++e) {
                face->edgeptr[e] = face->edgeptr[e + 1];
                face->curvelist[e] = face->curvelist[e + 1];
                face->direction[e] = face->direction[e + 1];
            }
            face->curvelist[total - 1] = nullptr;
            face->edgeptr[total - 1] = 0;
            face->direction[total - 1] = 1;
            --total;
            --face->nedges[d];
            --end;
        }
        start += face->nedges[d];
    }
    // Inner loops left without edges are taken out of the face.
    int32_t kept = 1;
    for (int32_t d = 1; d < face->ndom; ++d)
        if (face->nedges[d] > 0) face->nedges[kept++] = face->nedges[d];
    if (face->ndom > 0) face->ndom = kept;

    // 5. An outer loop with nothing left.
    if (face->nedges[0] == 0) {
        log_error("Error: Degenerate face found with no external edges\n");
        if (!lenient || total == 0) {
            drop_face(face, slots, gco_ids, true);
            return -1;
        }
    }

    // 6. Loops oriented and settled.
    if (util_face_domains(&face, capacity, slots) != 0 && !lenient) {
        drop_face(face, slots, gco_ids, true);
        return -1;
    }

    fit_entry_arrays(face, capacity);

    // 7. The surface.
    total = entry_total(face);
    int32_t surf = 0, curve = 0;
    edge_get_links(face->curvelist[0], &surf, &curve);
    face->surfid = surf;
    set_member_usage(slots, surf);

    // 8. Edges.
    if (util_face_edges(total, face, F, slots) != 0) {
        log_error("Error: in memory allocation.\n");
        drop_face(face, slots, gco_ids, true);
        return -1;
    }

    // 9. One vertex per edge at its loop start.
    int32_t k = F + 1;
    for (int32_t d = 0, start = 0; d < face->ndom; start += face->nedges[d], ++d) {
        const int32_t count = face->nedges[d];
        if (count < 1) continue;
        const int32_t first = k;
        int32_t last = start + count - 1;
        if (face->edgeptr[last] <= 0 && count > 1) --last;
        int32_t prev = face->edgeptr[last];
        bool any = false;
        for (int32_t l = start; l < start + count; ++l) {
            const int32_t e = face->edgeptr[l];
            if (e <= 0) continue;
            gco_edge* edge = static_cast<gco_edge*>(slots[e].entity);
            const int32_t c = edge->curvid;
            set_member_usage(slots, c);
            const double params[2] = {0.0, 1.0};
            double ends[6];
            double point[3];
            if (eval_gco_curve(slots, c, 2, params, 1, ends) == 0 && all_finite(ends, 6)) {
                std::memcpy(point, face->direction[l] > 0 ? ends : ends + 3, sizeof point);
            } else {
                log_error("Error: failure to evaluate curve %d\n", c);
                if (!lenient) {
                    drop_vertices(slots, F + 1, k);
                    for (int32_t q = 0; q < total; ++q) clear_map_entry(slots, gco_ids, face->edgeptr[q]);
                    free_face(&face);
                    return -1;
                }
                fallback_vertex_point(slots, face, l, point);
            }
            const int32_t list[2] = {prev, e};
            slots[k].entity = create_vertex(2300, point, owner, 2, list);
            if (slots[k].entity == nullptr) {
                log_error("Error: in memory allocation.\n");
                drop_vertices(slots, F + 1, k);
                for (int32_t q = 0; q < total; ++q) clear_map_entry(slots, gco_ids, face->edgeptr[q]);
                free_face(&face);
                return -1;
            }
            edge->vertid[0] = face->direction[l] > 0 ? k : k + 1;
            edge->vertid[1] = face->direction[l] > 0 ? k + 1 : k;
            prev = e;
            last = l;
            ++k;
            any = true;
        }
        // The last edge's loop end is the loop's first vertex.
        if (any) {
            gco_edge* edge = static_cast<gco_edge*>(slots[face->edgeptr[last]].entity);
            if (face->direction[last] > 0)
                edge->vertid[1] = first;
            else
                edge->vertid[0] = first;
        }
    }
    end = k;

    // 10. The face slot.
    slots[F].entity = face;
    slots[F].he_id = 0;
    set_member_header(slots[F], kFaceType, layer);

    // 11. The vertex slots, and the curve ends settled at each vertex.
    for (int32_t v = F + 1; v < end; ++v) {
        slots[v].he_id = 0;
        set_member_header(slots[v], kVertexType, layer);
    }
    for (int32_t v = F + 1; v < end; ++v) snap_curve_ends_to_vertex(slots, v);

    // 12.
    *ngco = end;
    return 0;
}
