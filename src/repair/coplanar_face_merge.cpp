// Merge of neighbouring coplanar plane faces (see coplanar_face_merge.h).
#include "repair/coplanar_face_merge.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "transform/surface_transforms.h"
#include "geometry/brep_link_check.h"
#include "geometry/entity_deletion.h"
#include "geometry/face_topology.h"
#include "geometry/psurface_edit.h"
#include "geometry/topology_lists.h"
#include "repair/face_boundary_measure.h"
#include "repair/solid_validation.h"

namespace {

// Unit normals whose dot product lies this close to 1 (or -1) are the same
// (or opposite).
constexpr double kNormalTol = 1e-9;

bool merge_in_block(const gco_block* block, int32_t id) { return id > 0 && id < block->num_ents; }

gco_face* merge_face_of(gco_block* block, int32_t id) {
    return merge_in_block(block, id) ? slot_object<gco_face>(block->gco_data, id, GCO_FACE) : nullptr;
}

gco_edge* merge_edge_of(gco_block* block, int32_t id) {
    return merge_in_block(block, id) ? slot_object<gco_edge>(block->gco_data, id, GCO_EDGE) : nullptr;
}

// The unit normal of the face's plane; false when the face is not on a plane
// of the block or the normal has no length.
bool face_plane_normal(gco_block* block, const gco_face* face, double n[3]) {
    if (!merge_in_block(block, face->surfid)) return false;
    const gco_plane* p = slot_object<gco_plane>(block->gco_data, face->surfid, GCO_PLANE);
    if (!p) return false;
    const double len = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
    if (!(len > 0.0) || !std::isfinite(len)) return false;
    n[0] = p->a / len;
    n[1] = p->b / len;
    n[2] = p->c / len;
    return true;
}

// The solid slot of a B-rep or open solid, else null.
gco_brep* merge_solid_of(gco_block* block, int32_t id) {
    if (!merge_in_block(block, id)) return nullptr;
    const int32_t type = slot_entity_type(block->gco_data, id);
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return nullptr;
    return static_cast<gco_brep*>(block->gco_data[id].entity);
}

// Points every edge of uses first .. first + n - 1 of the face that names
// face `from` at face `to`.
void rename_edge_faces(gco_block* block, const gco_face* face, int32_t first, int32_t n, int32_t from, int32_t to) {
    for (int32_t k = first; k < first + n; ++k)
        if (gco_edge* e = merge_edge_of(block, face->edgeptr[k]))
            for (int s = 0; s < 2 && s < e->nface; ++s)
                if (e->faceid[s] == from) e->faceid[s] = to;
}

// Takes face B out of the face list of solid, lowering its shell's count.
// False when the solid does not list it.
bool remove_from_face_list(gco_brep* solid, int32_t b) {
    const int64_t total = brep_face_total(solid->nshells, solid->nfaces);
    if (total <= 0 || !solid->faceid) return false;
    int64_t at = -1;
    for (int64_t i = 0; i < total && at < 0; ++i)
        if (solid->faceid[i] == b) at = i;
    if (at < 0) return false;
    int64_t start = 0;
    for (int32_t s = 0; s < solid->nshells; ++s) {
        if (at < start + solid->nfaces[s]) {
            --solid->nfaces[s];
            break;
        }
        start += solid->nfaces[s];
    }
    for (int64_t i = at; i + 1 < total; ++i) solid->faceid[i] = solid->faceid[i + 1];
    return true;
}

// Merges across e when F's first face is `f` and its second face lies on a
// plane of the same normal (the second face's surface being reversed first
// when the normal is opposite). True when merged.
bool merge_across_loop(gco_block* block, int32_t f) {
    gco_face* F = merge_face_of(block, f);
    double nf[3];
    if (!F || F->ndom < 1 || face_entry_count(F) < 1 || F->nedges[0] < 1 || !face_plane_normal(block, F, nf))
        return false;
    for (int32_t k = 0; k < F->nedges[0]; ++k) {
        const int32_t e = F->edgeptr[k];
        gco_edge* edge = merge_edge_of(block, e);
        if (!edge || edge->nface != 2 || edge->faceid[0] != f || edge->faceid[1] == f) continue;
        const int32_t g = edge->faceid[1];
        gco_face* G = merge_face_of(block, g);
        double ng[3];
        if (!G || !face_plane_normal(block, G, ng)) continue;
        double x = nf[0] * ng[0] + nf[1] * ng[1] + nf[2] * ng[2];
        if (std::fabs(x + 1.0) < kNormalTol && reverse_face_surface(block->gco_data, block->num_ents, g) == 0)
            x = -x;
        if (std::fabs(x - 1.0) < kNormalTol && merge_faces_across_edge(block, e) == 0) return true;
    }
    return false;
}

}  // namespace

int merge_faces_across_edge(gco_block* block, int32_t edge_id) {
    if (!block || !block->gco_data) return -1;
    gco_edge* edge = merge_edge_of(block, edge_id);
    if (!edge || edge->nface != 2) return -1;
    const int32_t a = edge->faceid[0], b = edge->faceid[1];
    gco_face* A = merge_face_of(block, a);
    gco_face* B = merge_face_of(block, b);
    // Faces of two solids are not merged: the other solid would keep naming B.
    if (!A || !B || a == b || A->solid != B->solid) return -1;
    const int32_t totalA = face_entry_count(A), totalB = face_entry_count(B);
    if (totalA < 1 || totalB < 1 || !A->curvelist || !B->curvelist) return -1;
    int32_t la = -1, pa = -1, ea = -1, lb = -1, pb = -1, eb = -1;
    if (loop_find_edge(A, edge_id, &la, &pa, &ea) != 0 || loop_find_edge(B, edge_id, &lb, &pb, &eb) != 0) return -1;
    if (la != 0 || lb != 0) return -1;

    const int32_t nA0 = A->nedges[0], nB0 = B->nedges[0];
    const bool same = (A->dirn > 0) == (B->dirn > 0);
    const int32_t total = totalA + totalB - 2;
    const int32_t ndom = A->ndom + B->ndom - 1;
    const size_t cells = static_cast<size_t>(total > 0 ? total : 1);
    auto* edges = static_cast<int32_t*>(gco_calloc(cells, sizeof(int32_t)));
    auto* dirs = static_cast<int32_t*>(gco_calloc(cells, sizeof(int32_t)));
    auto* curves = static_cast<gco_pcurve**>(gco_calloc(cells, sizeof(gco_pcurve*)));
    auto* counts = static_cast<int32_t*>(gco_calloc(static_cast<size_t>(ndom), sizeof(int32_t)));
    if (!edges || !dirs || !curves || !counts) {
        std::free(edges);
        std::free(dirs);
        std::free(curves);
        std::free(counts);
        return -1;
    }
    int32_t n = 0;
    auto take = [&](gco_face* from, int32_t k, bool negate) {
        edges[n] = from->edgeptr[k];
        dirs[n] = negate ? -from->direction[k] : from->direction[k];
        if (from->curvelist) {
            curves[n] = from->curvelist[k];
            from->curvelist[k] = nullptr;
        }
        ++n;
    };
    // The outer loop: A up to the edge, B round from the edge, A after it.
    for (int32_t k = 0; k < pa; ++k) take(A, k, false);
    if (same) {
        for (int32_t k = pb + 1; k < nB0; ++k) take(B, k, false);
        for (int32_t k = 0; k < pb; ++k) take(B, k, false);
    } else {
        for (int32_t k = pb - 1; k >= 0; --k) take(B, k, true);
        for (int32_t k = nB0 - 1; k > pb; --k) take(B, k, true);
    }
    for (int32_t k = pa + 1; k < nA0; ++k) take(A, k, false);
    counts[0] = n;
    // A's inner loops, then B's.
    for (int32_t k = nA0; k < totalA; ++k) take(A, k, false);
    for (int32_t d = 1; d < A->ndom; ++d) counts[d] = A->nedges[d];
    int32_t first = nB0;
    for (int32_t d = 1; d < B->ndom; ++d) {
        const int32_t m = B->nedges[d];
        if (same)
            for (int32_t k = first; k < first + m; ++k) take(B, k, false);
        else
            for (int32_t k = first + m - 1; k >= first; --k) take(B, k, true);
        counts[A->ndom + d - 1] = m;
        first += m;
    }
    // Every edge of B now bounds A (the merged edge included).
    rename_edge_faces(block, B, 0, totalB, b, a);

    // Only the merged edge's own (u, v) curve is left in A; it goes (B's goes
    // with B).
    for (int32_t k = 0; A->curvelist && k < totalA; ++k)
        if (A->curvelist[k]) free_pcurve(&A->curvelist[k]);
    std::free(A->edgeptr);
    std::free(A->direction);
    std::free(A->curvelist);
    std::free(A->nedges);
    A->edgeptr = edges;
    A->direction = dirs;
    A->curvelist = curves;
    A->nedges = counts;
    A->ndom = ndom;

    const int32_t solid_id = A->solid;
    delete_gco_entity(block->gco_data, b);
    for (int s = 0; s < 2; ++s)
        if (merge_in_block(block, edge->vertid[s]))
            if (gco_vertex* v = slot_object<gco_vertex>(block->gco_data, edge->vertid[s], GCO_VERTEX))
                int_array_remove_value(v, edge_id);
    // The edge is in no loop and no vertex list any more.
    delete_gco_entity(block->gco_data, edge_id);
    if (gco_brep* solid = merge_solid_of(block, solid_id))
        if (remove_from_face_list(solid, b) && check_brep_solid(block, solid_id) != 0)
            log_info("Solid %d problem in merge\n", static_cast<int>(solid_id));

    if (same) return 0;
    generate_face_edge_data(block->gco_data, a);
    A = merge_face_of(block, a);
    if (!A) return 0;
    double measure = 0.0;
    if (face_boundary_measure(block->gco_data, block->num_ents, a, &measure) == 0 && measure > 0.0) reverse_face(A);
    const int32_t after = face_entry_count(A);
    for (int32_t k = 0; A->curvelist && k < after; ++k)
        if (A->curvelist[k]) free_pcurve(&A->curvelist[k]);
    return 0;
}

int merge_coplanar_faces(gco_block* block, int32_t solid_id) {
    if (!block || !block->gco_data || !merge_solid_of(block, solid_id)) return 0;
    std::vector<char> done(static_cast<size_t>(block->num_ents), 0);
    // Each merge removes a face from the list, so the walk ends.
    for (;;) {
        gco_brep* solid = merge_solid_of(block, solid_id);
        if (!solid) return 0;
        const int64_t total = brep_face_total(solid->nshells, solid->nfaces);
        if (total <= 0 || !solid->faceid) return 0;
        int32_t f = -1;
        for (int64_t i = 0; i < total && f < 0; ++i) {
            const int32_t id = solid->faceid[i];
            // An entry that names no entity of the block is passed over.
            if (merge_in_block(block, id) && !done[static_cast<size_t>(id)]) f = id;
        }
        if (f < 0) return 0;
        if (merge_across_loop(block, f)) {
            process_face_double_edges(block, f);
            continue;
        }
        done[static_cast<size_t>(f)] = 1;
    }
}
