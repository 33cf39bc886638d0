#include "repair/split_face_vertex_merge.h"

#include <cmath>
#include <vector>

#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/topology.h"
#include "geometry/face_domains.h"

namespace {

gco_face* live_face(gco_block* block, int32_t id) {
    return live_block_object<gco_face>(block, id, GCO_FACE);
}

gco_edge* live_edge(gco_block* block, int32_t id) {
    return live_block_object<gco_edge>(block, id, GCO_EDGE);
}

gco_vertex* live_vertex(gco_block* block, int32_t id) {
    return live_block_object<gco_vertex>(block, id, GCO_VERTEX);
}

// Start (sense 0) or end (sense 1) vertex of a use by its direction.
int32_t use_vertex(const gco_edge* edge, int32_t direction, int sense) {
    const bool along = direction >= 1;
    return (along == (sense == 1)) ? edge->vertid[1] : edge->vertid[0];
}

double gap(const double a[3], const double b[3]) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// First entry of loop l.
int32_t loop_base(const gco_face* f, int32_t l) {
    int32_t base = 0;
    for (int32_t k = 0; k < l; ++k) base += f->nedges[k];
    return base;
}

// Collapses the short edges from vertex `start` to vertex `prev` (prev going).
// 0 when none was collapsed, 1 when one or more were, -1 on failure.
int collapse_edges_between(gco_block* block, int32_t start, int32_t prev, double tol) {
    const gco_vertex* s = live_vertex(block, start);
    if (!s) return -1;
    std::vector<int32_t> candidates;
    if (s->edgelist)
        for (int32_t j = 0; j < s->ncurves; ++j) candidates.push_back(s->edgelist[j]);
    int collapsed = 0;
    for (int32_t id : candidates) {
        const gco_edge* e = live_edge(block, id);
        if (!e) continue;
        const bool joins = (e->vertid[0] == start && e->vertid[1] == prev) ||
                           (e->vertid[0] == prev && e->vertid[1] == start);
        if (!joins || is_short_edge(block->gco_data, id, tol) != 1) continue;
        if (remove_face_domains(block->gco_data, block->num_ents, id, prev) != 0) return -1;
        collapsed = 1;
        // The previous vertex went with the first collapse: the other edges
        // between the two now start and end at `start`.
        break;
    }
    return collapsed;
}

}  // namespace

double split_face_merge_tolerance(double unit_scale) {
    return unit_scale > 0.0 && unit_scale < 100000.0 ? 0.001 / unit_scale : 0.001;
}

int merge_split_face_vertices(gco_block* block, int32_t face_id, double tol) {
    gco_face* f = live_face(block, face_id);
    if (!f || f->ndom < 0 || (f->ndom > 0 && !f->nedges)) return -1;
    for (int32_t l = 0; l < f->ndom; ++l) {
        int32_t m = f->nedges[l];
        if (m < 1) continue;
        int32_t base = loop_base(f, l);
        // The previous vertex: the end of the last edge use (the last entry,
        // or the one before it).
        int32_t prev = 0;
        for (int32_t back = 0; back < 2 && back < m && prev == 0; ++back) {
            const int32_t e = base + m - 1 - back;
            if (f->edgeptr[e] <= 0) continue;
            const gco_edge* edge = live_edge(block, f->edgeptr[e]);
            if (!edge) return -1;
            prev = use_vertex(edge, f->direction[e], 1);
        }
        for (int32_t k = 0; k < m; ++k) {
            const int32_t id = f->edgeptr[base + k];
            if (id <= 0) continue;
            const gco_edge* edge = live_edge(block, id);
            if (!edge) return -1;
            const int32_t start = use_vertex(edge, f->direction[base + k], 0);
            if (start != prev && prev > 0) {
                const gco_vertex* a = live_vertex(block, start);
                const gco_vertex* b = live_vertex(block, prev);
                if (a && b && gap(a->org, b->org) < tol) {
                    const int collapsed = collapse_edges_between(block, start, prev, tol);
                    if (collapsed < 0) return -1;
                    if (collapsed == 1) {
                        // The collapse edited loops (maybe this one): find
                        // this use again.
                        f = live_face(block, face_id);
                        if (!f || l >= f->ndom) return -1;
                        m = f->nedges[l];
                        base = loop_base(f, l);
                        int32_t at = -1;
                        for (int32_t j = 0; j < m && at < 0; ++j)
                            if (f->edgeptr[base + j] == id) at = j;
                        if (at < 0) return -1;
                        k = at;
                        prev = start;
                    }
                    if (start != prev &&
                        merge_vertices(block->gco_data, block->num_ents, prev, start, tol) != 0)
                        return -1;
                }
            }
            edge = live_edge(block, id);
            if (!edge) return -1;
            prev = use_vertex(edge, f->direction[base + k], 1);
        }
    }
    return 0;
}
