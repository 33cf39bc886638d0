// Small edges and sliver faces (see small_edges.h).
//
// Divisions: slot and loop helpers; remove_small_edge; split_edge_at_point;
// merge_corner_edges; collapse_two_edge_face; fix_sliver_face.
#include "repair/small_features/small_edges.h"

#include <cmath>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/brep_link_check.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/entity_deletion.h"
#include "geometry/face_domains.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_trim.h"
#include "geometry/topology_lists.h"
#include "geometry/uv_curve_inversion.h"
#include "facet/degenerate_surfaces.h"
#include "repair/face_checks.h"
#include "repair/iso_edge_split.h"

namespace {

// ---- Slot and loop helpers ----------------------------------------------------------

// Slot 0 is a live entity too: the body builder's copy holds the solid
// there. A null edge use (id 0) is never an edge, since the slot's type is
// checked.
template <typename T>
T* sliver_slot(gco_block* block, int32_t id, int type) {
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents) return nullptr;
    return slot_object<T>(block->gco_data, id, type);
}

gco_edge* sliver_edge(gco_block* block, int32_t id) { return sliver_slot<gco_edge>(block, id, GCO_EDGE); }
gco_face* sliver_face(gco_block* block, int32_t id) { return sliver_slot<gco_face>(block, id, GCO_FACE); }
gco_vertex* sliver_vertex(gco_block* block, int32_t id) { return sliver_slot<gco_vertex>(block, id, GCO_VERTEX); }

gco_brep* sliver_solid(gco_block* block, int32_t id) {
    if (gco_brep* s = sliver_slot<gco_brep>(block, id, GCO_BREP)) return s;
    return sliver_slot<gco_brep>(block, id, GCO_OPEN_SOLID);
}

double sliver_distance(const double a[3], const double b[3]) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The vertex where a use of the edge with the sense starts, and where it ends.
int32_t sliver_use_start(const gco_edge* e, int32_t sense) { return sense > 0 ? e->vertid[0] : e->vertid[1]; }
int32_t sliver_use_end(const gco_edge* e, int32_t sense) { return sense > 0 ? e->vertid[1] : e->vertid[0]; }

// The count of the first loop (0 for a face without loops), or -1 when the
// face's loop data cannot be read.
int32_t sliver_loop_count(const gco_face* face) {
    if (face_entry_count(face) < 0) return -1;
    return face->ndom > 0 ? face->nedges[0] : 0;
}

// The entries first..last of loop d of the face; false when there is no such
// loop or it is empty.
bool sliver_loop_bounds(const gco_face* face, int32_t d, int32_t* first, int32_t* last) {
    if (face_entry_count(face) < 0 || d < 0 || d >= face->ndom) return false;
    int32_t start = 0;
    for (int32_t k = 0; k < d; ++k) start += face->nedges[k];
    if (face->nedges[d] <= 0) return false;
    *first = start;
    *last = start + face->nedges[d] - 1;
    return true;
}

// The previous and next edge entries of entry e within its loop.
int sliver_previous_use(const gco_face* face, int32_t e, int32_t* previous) {
    int32_t first = 0, last = 0;
    const int32_t d = face_entry_loop(face, e);
    if (d < 0 || !sliver_loop_bounds(face, d, &first, &last)) return -1;
    return loop_previous_edge(face, e, d, first, last, previous);
}

int sliver_next_use(const gco_face* face, int32_t e, int32_t* next) {
    int32_t first = 0, last = 0;
    const int32_t d = face_entry_loop(face, e);
    if (d < 0 || !sliver_loop_bounds(face, d, &first, &last)) return -1;
    // check_solid_face_links is the loop's next-edge step (topology_lists.h).
    return check_solid_face_links(face, e, d, first, last, next);
}

// The entry of the first use of the edge in the face, or -1.
int32_t sliver_find_use(const gco_face* face, int32_t edge_id) {
    int32_t loop = -1, position = 0, entry = -1;
    if (!face || loop_find_edge(face, edge_id, &loop, &position, &entry) != 0 || loop < 0) return -1;
    return entry;
}

void sliver_vertex_drop_edge(gco_block* block, int32_t vertex_id, int32_t edge_id) {
    if (gco_vertex* v = sliver_vertex(block, vertex_id)) int_array_remove_value(v, edge_id);
}

// Removes the first occurrence of the face from the solid's face list and
// lowers the count of its shell. 0, or -1 when the solid does not list it.
int sliver_solid_drop_face(gco_brep* solid, int32_t face_id) {
    if (!solid || solid->nshells <= 0 || !solid->nfaces || !solid->faceid) return -1;
    const int64_t total = brep_face_total(solid->nshells, solid->nfaces);
    int64_t start = 0;
    for (int32_t s = 0; s < solid->nshells && total > 0; ++s) {
        for (int64_t k = start; k < start + solid->nfaces[s]; ++k) {
            if (solid->faceid[k] != face_id) continue;
            for (int64_t j = k; j + 1 < total; ++j) solid->faceid[j] = solid->faceid[j + 1];
            --solid->nfaces[s];
            return 0;
        }
        start += solid->nfaces[s];
    }
    return -1;
}

bool sliver_solid_lists(const gco_brep* solid, int32_t face_id) {
    if (!solid || solid->nshells <= 0 || !solid->nfaces || !solid->faceid) return false;
    const int64_t total = brep_face_total(solid->nshells, solid->nfaces);
    for (int64_t k = 0; k < total; ++k)
        if (solid->faceid[k] == face_id) return true;
    return false;
}

// Removes entry e of the face: its (u, v) curve is freed, the later entries
// move down and its loop's count drops by one (the loop stays, also empty).
void sliver_remove_entry(gco_face* face, int32_t e) {
    const int total = face_entry_count(face);
    const int32_t d = face_entry_loop(face, e);
    if (total <= 0 || d < 0) return;
    if (face->curvelist && face->curvelist[e]) free_pcurve(&face->curvelist[e]);
    for (int32_t j = e; j + 1 < total; ++j) {
        face->edgeptr[j] = face->edgeptr[j + 1];
        face->direction[j] = face->direction[j + 1];
        if (face->curvelist) face->curvelist[j] = face->curvelist[j + 1];
    }
    face->edgeptr[total - 1] = 0;
    face->direction[total - 1] = 1;
    if (face->curvelist) face->curvelist[total - 1] = nullptr;
    --face->nedges[d];
}

// Removes the first use of the edge from the face's loops, dropping a loop
// left empty. 0, or -1 when the face does not use the edge.
int sliver_remove_use(gco_face* face, int32_t edge_id) {
    const int32_t e = sliver_find_use(face, edge_id);
    const int32_t d = face_entry_loop(face, e);
    if (e < 0 || d < 0) return -1;
    sliver_remove_entry(face, e);
    if (face->nedges[d] == 0 && remove_face_domain(d, face) != 0) return -1;
    return 0;
}

// The parameter interval of the edge on its curve, lower end first.
bool sliver_edge_interval(gco_block* block, int32_t edge_id, double* lo, double* hi) {
    double t[2] = {0.0, 0.0};
    if (edge_curve_end_data(block->gco_data, edge_id, t) != 0) return false;
    *lo = std::fmin(t[0], t[1]);
    *hi = std::fmax(t[0], t[1]);
    return true;
}

// Projects P onto the edge's curve: true when the projection succeeds, lies
// closer than reach and its parameter lies strictly inside the edge's
// interval; foot the projected point.
bool sliver_projects_inside(gco_block* block, int32_t edge_id, const double P[3], double tol, double reach,
                     double foot[3]) {
    const gco_edge* edge = sliver_edge(block, edge_id);
    double lo = 0.0, hi = 0.0, t = 0.0, dist = 0.0;
    if (!edge || !sliver_edge_interval(block, edge_id, &lo, &hi)) return false;
    if (project_point_on_curve_entity(block->gco_data, edge->curvid, P, tol, foot, &t, &dist) != 0) return false;
    return dist < reach && t > lo && t < hi;
}

}  // namespace

// ---- remove_small_edge ------------------------------------------------------------------

int remove_small_edge(gco_block* block, int32_t edge_id, double tolerance) {
    if (!sliver_edge(block, edge_id)) return -1;
    return delete_short_edge(block->gco_data, block->num_ents, edge_id, tolerance);
}

// ---- split_edge_at_point ----------------------------------------------------------------

int split_edge_at_point(gco_block* block, int32_t edge_id, const double point[3], double tolerance) {
    gco_edge* edge = sliver_edge(block, edge_id);
    if (!edge || !point) return -1;
    const int32_t curve = edge->curvid;
    gco_data* slots = block->gco_data;

    // 1. The foot of the point, inside the curve's range.
    double Q[3], param = 0.0, dist = 0.0, c0 = 0.0, c1 = 0.0;
    if (project_point_on_curve_entity(slots, curve, point, 0.001 * tolerance, Q, &param, &dist) != 0) return -1;
    if (curve_param_as_range_param(slots, curve, &param) != 0) return -1;
    if (get_gco_curve_extents(slots, curve, &c0, &c1) != 0) return -1;
    if (!(param >= std::fmin(c0, c1) && param <= std::fmax(c0, c1))) return -1;

    // 2. Not at either end.
    const gco_vertex* va = sliver_vertex(block, edge->vertid[0]);
    const gco_vertex* vb = sliver_vertex(block, edge->vertid[1]);
    if (!va || !vb) return -1;
    if (!(sliver_distance(Q, va->org) > tolerance) || !(sliver_distance(Q, vb->org) > tolerance)) return -1;

    // Whether the edge runs against its curve: the piece up to Q then holds
    // the end vertex, and the two edges swap their pieces.
    double ends[2] = {0.0, 0.0};
    const bool reversed = edge_curve_end_data(slots, edge_id, ends) == 0 && ends[0] > ends[1];

    // 4. Every use of the edge and Q's (u, v) parameter on its curve, found
    // before anything changes. A seam edge has both uses in one face.
    struct split_use {
        int32_t face;
        int32_t entry;
        double uv_param;
    };
    std::vector<split_use> uses;
    for (int k = 0; k < 2 && k < edge->nface; ++k) {
        const int32_t face_id = edge->faceid[k];
        gco_face* face = sliver_face(block, face_id);
        if (!face) return -1;
        int32_t entry = sliver_find_use(face, edge_id);
        if (k == 1 && face_id == edge->faceid[0]) {
            // The second use of a seam: the next entry naming the edge.
            const int total = face_entry_count(face);
            entry = -1;
            for (int32_t j = uses.empty() ? 0 : uses[0].entry + 1; j < total; ++j)
                if (face->edgeptr[j] == edge_id) {
                    entry = j;
                    break;
                }
            if (entry < 0) continue;
        }
        if (entry < 0) return -1;
        double t = 0.0;
        if (face->curvelist && face->curvelist[entry]) {
            double s = 0.0, e = 0.0;
            if (face_edge_curve_points(slots, face->surfid, face->curvelist[entry], Q, &t) != 0) return -1;
            if (get_pcurve_extents(face->curvelist[entry], &s, &e) != 0) return -1;
            const double margin = 1e-6 * std::fabs(e - s);
            if (!(t > std::fmin(s, e) + margin && t < std::fmax(s, e) - margin)) return -1;
        }
        uses.push_back({face_id, entry, t});
    }

    // 3. Room for the three new entities.
    if (block->max_ents - block->num_ents < 3 && grow_gco_block(block, 3) != 0) return -1;
    slots = block->gco_data;
    edge = sliver_edge(block, edge_id);

    // 5. The curve piece, the edge and the vertex, then the face uses.
    const int32_t i = block->num_ents;
    for (int32_t k = i; k < i + 3; ++k) set_unused_slot(slots[k]);
    if (surface_edge_split(slots, curve, i, param) != 0) return -1;
    split_edge_at_point(slots, edge_id, i, Q, i + 1, i + 2);
    if (slot_entity_type(slots, i + 1) != GCO_EDGE || slot_entity_type(slots, i + 2) != GCO_VERTEX) {
        // The topology split refused: the curve piece goes back to nothing.
        free_gco_entity_slot(slots, i);
        return -1;
    }
    block->num_ents = i + 3;
    if (reversed) {
        auto* second = static_cast<gco_edge*>(slots[i + 1].entity);
        edge->curvid = i;
        second->curvid = curve;
    }
    // Later entries first, so that a seam's first use keeps its index.
    int result = 0;
    for (std::size_t u = uses.size(); u-- > 0;) {
        gco_face* face = sliver_face(block, uses[u].face);
        const int32_t d = face_entry_loop(face, uses[u].entry);
        if (!face || d < 0 ||
            split_face_edge_curve(slots, uses[u].face, d, uses[u].entry, uses[u].uv_param, i + 1) != 0)
            result = -1;
    }
    return result;
}

// ---- merge_corner_edges -----------------------------------------------------------------

int merge_corner_edges(gco_block* block, int32_t edge_a, int32_t edge_b, int32_t face_id, double tolerance) {
    gco_face* face = sliver_face(block, face_id);
    if (!face || edge_a == edge_b || !sliver_edge(block, edge_a) || !sliver_edge(block, edge_b)) return -1;

    // 1. A's use followed by B's use.
    int32_t ea = sliver_find_use(face, edge_a);
    if (ea < 0) return -1;
    int32_t following = -1, preceding = -1;
    int32_t eb = -1;
    if (sliver_next_use(face, ea, &following) == 0 && face->edgeptr[following] == edge_b) {
        eb = following;
    } else if (sliver_previous_use(face, ea, &preceding) == 0 && face->edgeptr[preceding] == edge_b) {
        eb = ea;
        ea = preceding;
        std::swap(edge_a, edge_b);
    } else {
        return -1;
    }
    gco_edge* A = sliver_edge(block, edge_a);
    gco_edge* B = sliver_edge(block, edge_b);
    const int32_t sa = face->direction[ea], sb = face->direction[eb];

    // 2. A common corner and far ends within the tolerance.
    const int32_t corner = sliver_use_end(A, sa);
    if (corner != sliver_use_start(B, sb)) return -1;
    const int32_t fa = sliver_use_start(A, sa), fb = sliver_use_end(B, sb);
    gco_vertex* Fa = sliver_vertex(block, fa);
    gco_vertex* Fb = sliver_vertex(block, fb);
    if (!Fa || !Fb || !sliver_vertex(block, corner)) return -1;
    if (sliver_distance(Fa->org, Fb->org) > tolerance) return -1;

    // 3. Which edge goes, by the faces the two bound besides this one.
    const int32_t ha = edge_other_face(A, face_id), hb = edge_other_face(B, face_id);
    bool a_goes = true, b_goes = false;
    int32_t kept = fb, removed = fa;
    if (ha >= 0 && hb >= 0) {
        gco_face* H = sliver_face(block, ha);
        const int32_t k = sliver_find_use(H, edge_a);
        if (k < 0) return -1;
        H->edgeptr[k] = edge_b;
        if (sa == sb) H->direction[k] = -H->direction[k];
        edge_replace_face(B, face_id, ha);
    } else if (ha >= 0) {
        a_goes = false;
        b_goes = true;
        kept = fa;
        removed = fb;
        edge_drop_face(A, face_id);
    } else if (hb >= 0) {
        edge_drop_face(B, face_id);
    } else {
        b_goes = true;
    }

    // 4. The corner and the far ends forget the edges that go.
    gco_vertex* C = sliver_vertex(block, corner);
    if (a_goes && b_goes && C->ncurves == 2) {
        if (delete_gco_entity(block->gco_data, corner) != 0) return -1;
    } else {
        if (a_goes) int_array_remove_value(C, edge_a);
        if (b_goes) int_array_remove_value(C, edge_b);
    }
    if (a_goes) sliver_vertex_drop_edge(block, fa, edge_a);
    if (b_goes) sliver_vertex_drop_edge(block, fb, edge_b);

    // 5. The far ends become one at their midpoint.
    gco_vertex* K = sliver_vertex(block, kept);
    const gco_vertex* R = sliver_vertex(block, removed);
    if (!K || !R) return -1;
    for (int c = 0; c < 3; ++c) K->org[c] = 0.5 * (K->org[c] + R->org[c]);
    if (merge_vertices(block->gco_data, block->num_ents, kept, removed, tolerance) != 0) return -1;

    // 6. Both uses leave the face.
    face = sliver_face(block, face_id);
    if (sliver_remove_use(face, edge_a) != 0 || sliver_remove_use(face, edge_b) != 0) return -1;

    // 7. The edges that go, with their curves.
    for (const int32_t e : {a_goes ? edge_a : 0, b_goes ? edge_b : 0}) {
        const gco_edge* E = sliver_edge(block, e);
        if (!E) continue;
        const int32_t c = E->curvid;
        if (c > 0 && c < block->num_ents && delete_gco_entity(block->gco_data, c) != 0) return -1;
        if (delete_gco_entity(block->gco_data, e) != 0) return -1;
    }
    return 0;
}

// ---- collapse_two_edge_face -------------------------------------------------------------

int collapse_two_edge_face(gco_block* block, int32_t solid_id, int32_t face_id) {
    gco_face* face = sliver_face(block, face_id);
    gco_brep* solid = sliver_solid(block, solid_id);
    if (!face || !solid || face->ndom > 1 || sliver_loop_count(face) != 2) return 0;
    const int32_t a_id = face->edgeptr[0], b_id = face->edgeptr[1];
    gco_edge* A = sliver_edge(block, a_id);
    gco_edge* B = sliver_edge(block, b_id);
    if (!A) return 0;
    gco_data* slots = block->gco_data;
    const int32_t n_id = edge_other_face(A, face_id);

    if (n_id < 0) {
        if (solid->nshells < 1 || !solid->nfaces || solid->nfaces[0] < 2) {
            // The last face of the shell: it goes with both edges.
            for (const int32_t e : {a_id, b_id}) {
                const gco_edge* E = sliver_edge(block, e);
                if (!E) continue;
                for (const int32_t v : {E->vertid[0], E->vertid[1]}) {
                    gco_vertex* V = sliver_vertex(block, v);
                    if (!V) continue;
                    int_array_remove_value(V, e);
                    if (V->ncurves <= 0) delete_gco_entity(slots, v);
                }
                delete_gco_entity(slots, e);
            }
            const int32_t surface = face->surfid;
            if (slot_entity_type(slots, surface) != 0) delete_gco_entity(slots, surface);
            delete_gco_entity(slots, face_id);
            if (solid->nshells >= 1 && solid->nfaces) solid->nfaces[0] = 0;
            return 0;
        }
        if (B) {
            edge_drop_face(B, face_id);
            if (B->nface <= 0) {
                sliver_vertex_drop_edge(block, B->vertid[0], b_id);
                sliver_vertex_drop_edge(block, B->vertid[1], b_id);
                const int32_t c = B->curvid;
                if (c > 0 && c < block->num_ents) delete_gco_entity(slots, c);
                delete_gco_entity(slots, b_id);
            }
        }
    } else {
        gco_face* N = sliver_face(block, n_id);
        if (!N || N->ndom <= 0) return 0;
        const int32_t k = sliver_find_use(N, a_id);
        if (k < 0 || !B) return 0;
        const int32_t d0 = face->direction[0], d1 = face->direction[1];
        N->edgeptr[k] = b_id;
        N->direction[k] = -(d1 * N->direction[k] * d0);
        edge_replace_face(B, face_id, n_id);
    }

    // 3. A, the face and its surface go.
    sliver_vertex_drop_edge(block, A->vertid[0], a_id);
    sliver_vertex_drop_edge(block, A->vertid[1], a_id);
    sliver_solid_drop_face(solid, face_id);
    const int32_t curve = A->curvid;
    if (curve > 0 && curve < block->num_ents) delete_gco_entity(slots, curve);
    delete_gco_entity(slots, a_id);
    const int32_t surface = face->surfid;
    if (slot_entity_type(slots, surface) != 0) delete_gco_entity(slots, surface);
    delete_gco_entity(slots, face_id);
    return 0;
}

// ---- fix_sliver_face --------------------------------------------------------------------

namespace {

// Drops every null use of the face's first loop.
void sliver_drop_null_uses(gco_face* face) {
    int32_t first = 0, last = 0;
    if (!sliver_loop_bounds(face, 0, &first, &last)) return;
    for (int32_t e = last; e >= first; --e)
        if (face->edgeptr[e] == 0) sliver_remove_entry(face, e);
}

// The loop count after a step, 0 when the face has gone.
int32_t sliver_count_after(gco_block* block, int32_t face_id) {
    const gco_face* face = sliver_face(block, face_id);
    return face ? sliver_loop_count(face) : 0;
}

// One round of the fix; *again is set when the loop was shortened and the
// fix has to start over, *gone when the face left the block.
int sliver_fix_round(gco_block* block, int32_t solid_id, int32_t face_id, double x, bool* again) {
    *again = false;
    const double d = 1.01 * x;
    gco_data* slots = block->gco_data;

    // 1, 2. The solid's links are reported; the face must be one of its faces
    // with at most one loop.
    check_brep_solid(block, solid_id);
    gco_face* face = sliver_face(block, face_id);
    if (!face || face_entry_count(face) < 0 || face->ndom > 1) return -1;
    if (!sliver_solid_lists(sliver_solid(block, solid_id), face_id)) return -1;

    // 3. Null uses go.
    sliver_drop_null_uses(face);
    const int32_t n = sliver_loop_count(face);

    // 4. Two uses or fewer.
    if (n <= 2) {
        int32_t shorts = 0;
        for (int32_t e = 0; e < n; ++e)
            if (face->edgeptr[e] > 0 && is_short_edge(slots, face->edgeptr[e], d) == 1) ++shorts;
        if (shorts == n) return remove_short_edge_face(slots, block->num_ents, face_id, d);
        return collapse_two_edge_face(block, solid_id, face_id);
    }

    // 5. The sharpest corner.
    int32_t best = -1;
    double smallest = 10.0;
    for (int32_t k = 0; k < n; ++k) {
        double angle = 0.0;
        int32_t open = 0;
        if (face->edgeptr[k] <= 0) continue;
        if (face_edge_corner_angle(block, face_id, k, 0.0, &angle, &open) != 0) continue;
        if (angle < smallest) {
            smallest = angle;
            best = k;
        }
    }
    if (best < 0 || !(smallest <= 3.0)) return -1;
    int32_t prev = -1;
    if (sliver_previous_use(face, best, &prev) != 0) return -1;
    int32_t T = face->edgeptr[best], O = face->edgeptr[prev];
    const gco_edge* Te = sliver_edge(block, T);
    const gco_edge* Oe = sliver_edge(block, O);
    if (!Te || !Oe) return -1;
    const int32_t c_id = sliver_use_start(Te, face->direction[best]);
    const int32_t w_id = sliver_use_end(Te, face->direction[best]);
    const int32_t b_id = sliver_use_start(Oe, face->direction[prev]);
    const gco_vertex* Cv = sliver_vertex(block, c_id);
    const gco_vertex* Wv = sliver_vertex(block, w_id);
    const gco_vertex* Bv = sliver_vertex(block, b_id);
    if (!Cv || !Wv || !Bv) return -1;
    double C[3], W[3], B[3];
    for (int c = 0; c < 3; ++c) {
        C[c] = Cv->org[c];
        W[c] = Wv->org[c];
        B[c] = Bv->org[c];
    }
    const int32_t shorter = n - 1;

    // A deletion that shortens the loop starts the fix over; one that does
    // not is a failure, so that every round that goes on has fewer uses.
    auto delete_and_restart = [&](int32_t edge, double tol) {
        if (delete_short_edge(slots, block->num_ents, edge, tol) != 0) return -1;
        if (sliver_count_after(block, face_id) > shorter) return -1;
        *again = true;
        return 0;
    };

    // 6. A short edge at the corner goes first.
    if (is_short_edge(slots, T, d) == 1) return delete_and_restart(T, d);
    if (is_short_edge(slots, O, d) == 1) return delete_and_restart(O, d);

    // 7. Far ends apart: one corner edge is split where the other's far end
    // projects onto it.
    double E = sliver_distance(W, B);
    if (E > d) {
        log_debug("INFO : dist (%f) > tol (%f) - attempt to split one of the edges (%d %d)\n", E, d, T, O);
        double J[3], P[3];
        const bool t_split = sliver_projects_inside(block, T, B, 0.1 * x, 2.0 * d, J);
        const bool o_split = sliver_projects_inside(block, O, W, 0.1 * x, 2.0 * d, P);
        // split_edge: the edge to split at the point, the other corner edge
        // and the far end of the split edge; the corner edge's piece at the
        // corner replaces it.
        auto split_at = [&](int32_t split, int32_t other, const double at[3], const double far_end[3]) -> int {
            const double c_dist = sliver_distance(C, at), f_dist = sliver_distance(far_end, at);
            double split_tol = x;
            if (c_dist < x) {
                if (is_short_edge(slots, other, 1.5 * x) == 1) {
                    if (delete_short_edge(slots, block->num_ents, other, 1.5 * x) != 0) return -1;
                    if (sliver_count_after(block, face_id) > shorter) return -1;
                    *again = true;
                    return 1;
                }
                split_tol = 0.9 * c_dist;
            } else if (f_dist < x) {
                split_tol = 0.9 * f_dist;
            }
            if (split_edge_at_point(block, split, at, split_tol) != 0) return -1;
            slots = block->gco_data;
            return 0;
        };
        if (o_split) {
            const int r = split_at(O, T, P, B);
            if (r != 0) return r > 0 ? 0 : -1;
            const int32_t v = block->num_ents - 1;
            E = sliver_distance(W, sliver_vertex(block, v)->org);
            // The piece of O at the corner is the use before T's.
            face = sliver_face(block, face_id);
            const int32_t t_use = sliver_find_use(face, T);
            int32_t o_use = -1;
            if (t_use < 0 || sliver_previous_use(face, t_use, &o_use) != 0) return -1;
            O = face->edgeptr[o_use];
        } else if (t_split) {
            const int r = split_at(T, O, J, W);
            if (r != 0) return r > 0 ? 0 : -1;
            const int32_t v = block->num_ents - 1;
            E = sliver_distance(sliver_vertex(block, v)->org, B);
            // The piece of T at the corner is the use after O's.
            face = sliver_face(block, face_id);
            const int32_t o_use = sliver_find_use(face, O);
            int32_t t_use = -1;
            if (o_use < 0 || sliver_next_use(face, o_use, &t_use) != 0) return -1;
            T = face->edgeptr[t_use];
        } else {
            return -1;
        }
    }

    // 8. Far ends together: the corner is merged away.
    if (!(E < d)) return -1;
    face = sliver_face(block, face_id);
    const int32_t count = sliver_loop_count(face);
    log_debug("INFO : dist (%f) < tol (%f) - attempt to merge the %d edges in face %d\n", E, d, count, face_id);

    // 10. A triangle: its third edge goes and the face collapses.
    if (count == 3) {
        const int32_t o_use = sliver_find_use(face, O);
        int32_t g_use = -1;
        if (o_use < 0 || sliver_previous_use(face, o_use, &g_use) != 0) return -1;
        const int32_t G = face->edgeptr[g_use];
        if (delete_short_edge(slots, block->num_ents, G, d) != 0) return -1;
        return collapse_two_edge_face(block, solid_id, face_id);
    }

    // 9. The two corner edges become one.
    const int merged = T != O ? merge_corner_edges(block, T, O, face_id, d) : process_double_edges(slots, T);
    if (merged != 0) return -1;
    if (sliver_count_after(block, face_id) > shorter) return -1;
    *again = true;
    return 0;
}

}  // namespace

int fix_sliver_face(gco_block* block, int32_t solid_id, int32_t face_id, double tolerance) {
    if (!block || !block->gco_data) return -1;
    // Each round that asks for another has taken at least one use out of the
    // loop, so the rounds are bounded by the loop's count; the cap guards
    // against a step that reports a shortening it did not make.
    const gco_face* face = sliver_face(block, face_id);
    const int32_t total = face ? face_entry_count(face) : -1;
    const int32_t cap = total > 0 ? total + 2 : 2;
    for (int32_t round = 0; round < cap; ++round) {
        bool again = false;
        const int r = sliver_fix_round(block, solid_id, face_id, tolerance, &again);
        if (!again) return r;
        // The face went with the last change: nothing is left to fix.
        if (!sliver_face(block, face_id)) return 0;
    }
    return -1;
}
