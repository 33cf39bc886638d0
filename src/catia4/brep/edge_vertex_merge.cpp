// Edge and vertex merging (see edge_vertex_merge.h).
//
// The working tables are indexed by curve id. Curves may have been read before
// the item (a curve shared with other geometry), so the tables start at the
// smallest curve id the item's edges name rather than at slot 0: the same
// direct indexing, without one slot-count-long table per volume.
#include "catia4/brep/edge_vertex_merge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/brep/brep_conventions.h"
#include "catia4/brep/vertex_settling.h"
#include "catia4/model/read_id_map.h"
#include "geometry/face_topology.h"
#include "gco/entity_header.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"

namespace {

constexpr int32_t kVertexType = 23;
constexpr int32_t kEdgeType = 24;
constexpr int32_t kFaceType = 25;
constexpr double kIdenticalTol = 1e-7;

// The object of slot id when it lies below the slot count and holds an
// entity of the type; else null.
template <class T>
T* object_of(gco_data* slots, int32_t id, int32_t slot_count, int32_t type) {
    if (id <= 0 || id >= slot_count) return nullptr;
    if (slot_entity_type(slots, id) != type) return nullptr;
    return static_cast<T*>(slots[id].entity);
}

int invalid_solid() {
    log_error("Error: Invalid solid\n");
    return -1;
}

// The edges and vertex ends recorded per curve.
struct CurveTables {
    int32_t base = 0;                  // curve id of entry 0
    std::vector<int32_t> count;        // 0, 1 or 2 edges
    std::vector<int32_t> edges;        // two per curve, -1 unset
    std::vector<int32_t> faces;        // the face each of those edges was listed in
    std::vector<int32_t> verts;        // four per curve: first start, first end, second start, second end
    std::vector<int32_t> used;         // curve ids with edges, ascending

    int32_t slot(int32_t curve) const { return curve - base; }
};

// Removes a merged-away edge or vertex: nothing names it any more (its uses
// now name the entity it was merged into), so its slot is freed whole
// (object, header, lists). The slot is not reused, so the ids of the
// entities after it stay as they are.
void remove_entity(gco_data* slots, int32_t id) { free_gco_entity_slot(slots, id); }

void replace_all(int32_t* list, int32_t n, int32_t from, int32_t to) {
    if (list == nullptr) return;
    for (int32_t i = 0; i < n; ++i)
        if (list[i] == from) list[i] = to;
}

// Step 1: every edge of the faces recorded on its curve.
int collect_edges(int32_t nface, const int32_t* faces, gco_data* slots, int32_t slot_count, CurveTables& t) {
    // First pass: validate and find the range of curve ids.
    int32_t lo = slot_count, hi = 0;
    for (int32_t i = 0; i < nface; ++i) {
        const int32_t f = faces[i];
        if (f < 0) continue;
        gco_face* face = object_of<gco_face>(slots, f, slot_count, kFaceType);
        if (face == nullptr || face->ndom < 0 || (face->ndom > 0 && face->nedges == nullptr)) {
            log_error("Face id %d of the item is not a face\n", f);
            return invalid_solid();
        }
        int64_t total = 0;
        for (int32_t d = 0; d < face->ndom; ++d) total += face->nedges[d] > 0 ? face->nedges[d] : 0;
        for (int64_t k = 0; k < total; ++k) {
            const int32_t e = face->edgeptr[k];
            if (e <= 0) continue;
            gco_edge* edge = object_of<gco_edge>(slots, e, slot_count, kEdgeType);
            if (edge == nullptr) {
                log_error("Face id %d edge id %d is not an edge\n", f, e);
                return invalid_solid();
            }
            if (edge->curvid <= 0 || edge->curvid >= slot_count) {
                log_error("Face id %d edge id %d has no curve (id %d)\n", f, e, edge->curvid);
                return invalid_solid();
            }
            lo = std::min(lo, edge->curvid);
            hi = std::max(hi, edge->curvid);
        }
    }
    if (hi < lo) return 0;   // no edges at all
    const size_t n = static_cast<size_t>(hi - lo) + 1;
    t.base = lo;
    t.count.assign(n, 0);
    t.edges.assign(2 * n, -1);
    t.faces.assign(2 * n, -1);
    t.verts.assign(4 * n, -1);

    for (int32_t i = 0; i < nface; ++i) {
        const int32_t f = faces[i];
        if (f < 0) continue;
        gco_face* face = static_cast<gco_face*>(slots[f].entity);
        int64_t total = 0;
        for (int32_t d = 0; d < face->ndom; ++d) total += face->nedges[d] > 0 ? face->nedges[d] : 0;
        for (int64_t k = 0; k < total; ++k) {
            const int32_t e = face->edgeptr[k];
            if (e <= 0) continue;
            const gco_edge* edge = static_cast<gco_edge*>(slots[e].entity);
            const int32_t c = edge->curvid;
            const int32_t s = t.slot(c);
            if (t.count[s] >= 2) {
                log_error("Face id %d edge id %d curve id %d references", f, e, c);
                log_continue(" more than 2 edges\n");
                return invalid_solid();
            }
            if (t.count[s] == 1 && t.edges[2 * s] == e) {
                // The same edge listed twice: merging it with itself would
                // remove the surviving edge.
                log_error("Face id %d edge id %d is listed twice in the faces of the item\n", f, e);
                return invalid_solid();
            }
            const int32_t q = t.count[s];
            t.edges[2 * s + q] = e;
            t.faces[2 * s + q] = f;
            t.verts[4 * s + 2 * q] = edge->vertid[0];
            if (edge->vertid[1] != edge->vertid[0]) t.verts[4 * s + 2 * q + 1] = edge->vertid[1];
            if (q == 0) t.used.push_back(c);
            t.count[s] = q + 1;
        }
    }
    std::sort(t.used.begin(), t.used.end());
    return 0;
}

// Step 2 for one curve: the second edge merged into the first.
int merge_edge_pair(gco_data* slots, int32_t slot_count, CurveTables& t, int32_t c, ReadIdMap gco_ids) {
    const int32_t s = t.slot(c);
    const int32_t e1 = t.edges[2 * s], e2 = t.edges[2 * s + 1];
    gco_edge* E1 = static_cast<gco_edge*>(slots[e1].entity);
    gco_edge* E2 = static_cast<gco_edge*>(slots[e2].entity);
    for (const int32_t e : {e1, e2}) {
        const gco_edge* E = static_cast<gco_edge*>(slots[e].entity);
        if (E->nface > 1) {
            log_error("Edge id %d referenced by curve id %d already ", e, c);
            log_continue(" references 2 faces %d %d\n", E->faceid[0], E->faceid[1]);
            return invalid_solid();
        }
    }
    E1->nface = 2;
    E1->faceid[1] = E2->faceid[0];

    gco_face* face = static_cast<gco_face*>(slots[t.faces[2 * s + 1]].entity);
    int64_t total = 0;
    for (int32_t d = 0; d < face->ndom; ++d) total += face->nedges[d] > 0 ? face->nedges[d] : 0;
    for (int64_t k = 0; k < total; ++k)
        if (face->edgeptr[k] == e2) face->edgeptr[k] = e1;
    for (const int32_t v : {E2->vertid[0], E2->vertid[1]}) {
        gco_vertex* V = object_of<gco_vertex>(slots, v, slot_count, kVertexType);
        if (V != nullptr) replace_all(V->edgelist, V->ncurves, e2, e1);
        if (E2->vertid[0] == E2->vertid[1]) break;
    }
    if (gco_ids != nullptr) {
        const int32_t id = slots[e2].he_id;
        if (id >= 1 && id <= -gco_ids[0]) gco_ids[id] = -1;
    }
    remove_entity(slots, e2);
    return 0;
}

// Step 3: single edges of the strict sort.
int merge_single_edges(gco_data* slots, int32_t slot_count, CurveTables& t, ReadIdMap gco_ids) {
    for (size_t i = 0; i < t.used.size(); ++i) {
        const int32_t c = t.used[i];
        const int32_t s = t.slot(c);
        if (t.count[s] != 1) continue;
        int32_t c2 = -1;
        if (run_options.merge_edges != 0) {
            for (size_t j = i + 1; j < t.used.size(); ++j) {
                const int32_t cand = t.used[j];
                if (t.count[t.slot(cand)] == 1 && curves_identical(slots, c, cand) > 0) {
                    c2 = cand;
                    break;
                }
            }
        }
        if (c2 < 0) {
            log_error("Curve id %d is referenced by only 1 edge (id %d)", c, t.edges[2 * s]);
            log_continue(" of a volume\n");
            return invalid_solid();
        }
        const int32_t s2 = t.slot(c2);
        t.edges[2 * s + 1] = t.edges[2 * s2];
        t.faces[2 * s + 1] = t.faces[2 * s2];
        t.verts[4 * s + 2] = t.verts[4 * s2];
        t.verts[4 * s + 3] = t.verts[4 * s2 + 1];
        t.count[s] = 2;
        t.count[s2] = 0;
        t.edges[2 * s2] = -1;
        t.verts[4 * s2] = t.verts[4 * s2 + 1] = -1;
        const int32_t e1 = t.edges[2 * s], e2 = t.edges[2 * s + 1];
        const gco_edge* E1 = static_cast<gco_edge*>(slots[e1].entity);
        const gco_edge* E2 = static_cast<gco_edge*>(slots[e2].entity);
        if (E1->nface <= 1 && E2->nface <= 1) {
            log_warn("Warning: Merged edges (ids %d %d) on faces (ids %d %d)\n", e1, e2, E1->faceid[0],
                     E2->faceid[0]);
            log_warn("         as they reference identical curves (ids %d %d)\n", c, c2);
        }
        if (merge_edge_pair(slots, slot_count, t, c, gco_ids) != 0) return -1;
    }
    return 0;
}

// Where each vertex stands in the quads of step 4: (vertex, 2 j + p) for
// pair p (entries p and p + 2) of the j-th used curve, ascending, one entry
// per pair even when both its entries name the vertex. Built once after the
// single edges are merged, when the quads change only by pairs being cleared:
// an entry is a candidate, and the pair still names the vertex only if it has
// not been cleared since.
using VertexUse = std::pair<int32_t, int64_t>;

std::vector<VertexUse> index_vertex_uses(const CurveTables& t) {
    std::vector<VertexUse> uses;
    uses.reserve(4 * t.used.size());
    for (size_t j = 0; j < t.used.size(); ++j) {
        const int32_t s = t.slot(t.used[j]);
        if (t.count[s] == 0) continue;
        for (int p = 0; p < 2; ++p) {
            const int64_t key = 2 * static_cast<int64_t>(j) + p;
            const int32_t P = t.verts[4 * s + p], Q = t.verts[4 * s + p + 2];
            if (P > 0) uses.emplace_back(P, key);
            if (Q > 0 && Q != P) uses.emplace_back(Q, key);
        }
    }
    std::sort(uses.begin(), uses.end());
    return uses;
}

// Step 4 for one vertex class starting at the quad entries a and b of curve
// c (index i in the used list).
int merge_vertex_class(gco_data* slots, int32_t slot_count, CurveTables& t, const std::vector<VertexUse>& uses,
                       size_t i, int a, int b, bool strict) {
    const int32_t c = t.used[i];
    const int32_t s = t.slot(c);
    const int32_t A = t.verts[4 * s + a];
    if (A < 1) return 0;
    std::vector<int32_t> members{A};
    std::unordered_set<int32_t> is_member{A};
    const int32_t B = t.verts[4 * s + b];
    if (B >= 1 && B != A) {
        members.push_back(B);
        is_member.insert(B);
    }

    // Closure over the pairs of this curve and the later ones; each pair is
    // used once. This curve's own pairs take part for a closed edge, whose
    // start and end pairs meet at one vertex: its end pair then joins the
    // class here instead of starting a class of vertices already merged.
    // The pairs of a member are found through the index, in the order of a
    // walk over the curves from this one up.
    const int64_t first_key = 2 * static_cast<int64_t>(i);
    for (size_t m = 0; m < members.size(); ++m) {
        const int32_t x = members[m];
        for (auto u = std::lower_bound(uses.begin(), uses.end(), VertexUse{x, first_key});
             u != uses.end() && u->first == x; ++u) {
            const int32_t s2 = t.slot(t.used[static_cast<size_t>(u->second / 2)]);
            if (t.count[s2] == 0) continue;
            const int p = static_cast<int>(u->second % 2);
            int32_t& P = t.verts[4 * s2 + p];
            int32_t& Q = t.verts[4 * s2 + p + 2];
            int32_t other = 0;
            if (x == P) other = Q;
            else if (x == Q) other = P;
            else continue;
            if (other > 0 && is_member.insert(other).second) members.push_back(other);
            P = Q = -1;
        }
    }

    const int32_t R = members[0];
    std::vector<int32_t> class_edges;
    std::unordered_set<int32_t> listed;
    for (const int32_t m : members) {
        gco_vertex* V = object_of<gco_vertex>(slots, m, slot_count, kVertexType);
        if (V == nullptr || (V->ncurves > 0 && V->edgelist == nullptr)) {
            log_error("Error: Vertex sort inconsistency - Invalid solid\n");
            return -1;
        }
        for (int32_t k = 0; k < V->ncurves; ++k) {
            const int32_t e = V->edgelist[k];
            gco_edge* E = object_of<gco_edge>(slots, e, slot_count, kEdgeType);
            int end = -1;
            if (E != nullptr) {
                if (is_member.count(E->vertid[0]) != 0) end = 0;
                else if (is_member.count(E->vertid[1]) != 0) end = 1;
            }
            if (end < 0) {
                log_error("Vert %d edge %d does not refer back\n", m, e);
                if (E != nullptr) {
                    if (strict) print_edge(E);
                    log_error("Edge vertices %d %d\n", E->vertid[0], E->vertid[1]);
                }
                log_error("Merged vertices ");
                for (const int32_t mm : members) log_continue("%d ", mm);
                log_continue(" \n");
                return invalid_solid();
            }
            if (listed.insert(e).second) class_edges.push_back(e);
            const int other = 1 - end;
            if (E->vertid[other] == E->vertid[end] || is_member.count(E->vertid[other]) != 0) E->vertid[other] = R;
            E->vertid[end] = R;
        }
    }
    if (class_edges.size() == 1) {
        const gco_edge* E = static_cast<gco_edge*>(slots[class_edges[0]].entity);
        if (E->vertid[0] == R && E->vertid[1] == R) class_edges.push_back(class_edges[0]);
    }

    gco_vertex* rv = static_cast<gco_vertex*>(slots[R].entity);
    int32_t* list = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * std::max<size_t>(class_edges.size(), 1)));
    if (list == nullptr) {
        log_error("Error: Memory malloc for vedges failed in util_skin_sort\n");
        return -1;
    }
    std::copy(class_edges.begin(), class_edges.end(), list);
    std::free(rv->edgelist);
    rv->edgelist = list;
    rv->ncurves = static_cast<int32_t>(class_edges.size());
    snap_curve_ends_to_vertex(slots, R);
    for (size_t m = 1; m < members.size(); ++m) remove_entity(slots, members[m]);
    return 0;
}

int sort_edges(int32_t nface, const int32_t* faces, gco_data* slots, int32_t slot_count, ReadIdMap gco_ids,
               bool strict) {
    if (nface <= 0) return 0;
    if (faces == nullptr || slots == nullptr || slot_count <= 0) return invalid_solid();
    CurveTables t;
    try {
        if (collect_edges(nface, faces, slots, slot_count, t) != 0) return -1;
    } catch (const std::bad_alloc&) {
        log_error("Error: Memory malloc %d for ncedge failed in util_skin_sort\n", slot_count * 4);
        return -1;
    }
    for (const int32_t c : t.used) {
        if (t.count[t.slot(c)] != 2) continue;
        if (merge_edge_pair(slots, slot_count, t, c, strict ? gco_ids : nullptr) != 0) return -1;
    }
    if (strict && merge_single_edges(slots, slot_count, t, gco_ids) != 0) return -1;
    try {
        const std::vector<VertexUse> uses = index_vertex_uses(t);
        for (size_t i = 0; i < t.used.size(); ++i) {
            const int32_t n = t.count[t.slot(t.used[i])];
            if (n == 0 || (strict && n != 2)) continue;
            if (merge_vertex_class(slots, slot_count, t, uses, i, 0, 2, strict) != 0) return -1;
            if (merge_vertex_class(slots, slot_count, t, uses, i, 1, 3, strict) != 0) return -1;
        }
    } catch (const std::bad_alloc&) {
        log_error("Error: Memory malloc for vverts failed in util_skin_sort\n");
        return -1;
    }
    return 0;
}

bool within_tol(double a, double b) { return std::fabs(a - b) <= kIdenticalTol; }

}  // namespace

int util_skin_sort(int32_t nface, const int32_t* faces, gco_data* slots, int32_t slot_count) {
    return sort_edges(nface, faces, slots, slot_count, nullptr, false);
}

int util_vol_edge_sort(int32_t nface, const int32_t* faces, gco_data* slots, int32_t slot_count,
                       ReadIdMap gco_ids) {
    return sort_edges(nface, faces, slots, slot_count, gco_ids, true);
}

int curves_identical(gco_data* slots, int32_t c1, int32_t c2) {
    if (slots == nullptr || c1 < 0 || c2 < 0) return 0;
    const int32_t type = slot_entity_type(slots, c1);
    if (type == 0 || type != slot_entity_type(slots, c2)) return 0;
    const void* o1 = slots[c1].entity;
    const void* o2 = slots[c2].entity;
    if (type == 2) {
        const gco_conic* a = static_cast<const gco_conic*>(o1);
        const gco_conic* b = static_cast<const gco_conic*>(o2);
        if (a->type != b->type) return 0;
        const double va[8] = {a->vertex.x, a->vertex.y, a->vertex.z, a->theta,
                              a->hmajor,   a->hminor,   a->start_angle, a->end_angle};
        const double vb[8] = {b->vertex.x, b->vertex.y, b->vertex.z, b->theta,
                              b->hmajor,   b->hminor,   b->start_angle, b->end_angle};
        for (int i = 0; i < 8; ++i)
            if (!within_tol(va[i], vb[i])) return 0;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                if (!within_tol(a->orient[r][k], b->orient[r][k])) return 0;
        return 1;
    }
    if (type == 3) {
        const gco_string* a = static_cast<const gco_string*>(o1);
        const gco_string* b = static_cast<const gco_string*>(o2);
        if (a->num_sections != b->num_sections) return 0;
        for (int16_t s = 0; s < a->num_sections; ++s) {
            const gco_string_section& sa = a->sections[s];
            const gco_string_section& sb = b->sections[s];
            if (sa.num_points != sb.num_points) return 0;
            for (int32_t k = 0; k < 3 * sa.num_points; ++k)
                if (!within_tol(sa.points[k], sb.points[k])) return 0;
        }
        return 1;
    }
    if (type == 6) {
        return pcurves_match(static_cast<const gco_pcurve*>(o1), static_cast<const gco_pcurve*>(o2),
                             0.1 / brep_unit_scale());
    }
    return 0;
}
