// Collapse of a short edge (see short_edge_collapse.h).
#include "geometry/short_edge_collapse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/entity_deletion.h"
#include "geometry/solid_face_deletion.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_ranges.h"
#include "geometry/topology_lists.h"

namespace {

// Distance within which the kept vertex counts as lying on a degenerate side.
constexpr double kPoleTolerance = 0.001;

template <typename T>
T* collapse_object(gco_data* slots, int32_t num_ents, int32_t id, int type) {
    if (id <= 0 || id >= num_ents || slot_entity_type(slots, id) != type) return nullptr;
    return static_cast<T*>(slots[id].entity);
}

// One use of the edge to be taken out of a face: the face, the flat entry
// index, its loop and that loop's first entry; at_pole when the use stays as
// an empty use or vertex loop; line the (u, v) curve made for an empty use.
struct CollapseUse {
    int32_t face_id = 0;
    gco_face* face = nullptr;
    int32_t entry = -1, loop = -1, first = 0;
    bool at_pole = false;
    gco_pcurve* line = nullptr;
};

// The flat entry index of the first (last when `last`) use of edge_id in the
// face, with its loop and the loop's first entry; false when there is none.
bool find_collapse_use(const gco_face* face, int32_t edge_id, bool last, CollapseUse* use) {
    const int total = face_entry_count(face);
    if (total <= 0) return false;
    bool found = false;
    int32_t at = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        for (int32_t j = at; j < at + face->nedges[d]; ++j) {
            if (face->edgeptr[j] != edge_id) continue;
            if (found && !last) return true;
            use->entry = j;
            use->loop = d;
            use->first = at;
            found = true;
        }
        at += face->nedges[d];
    }
    return found;
}

// True when the vertex lies within kPoleTolerance of a degenerate side of the
// face's surface: the corner (u_min, v_min) when a side code names a start
// side, else the corner (u_max, v_max) when one names an end side.
bool vertex_at_surface_pole(gco_data* slots, int32_t num_ents, const gco_face* face, const double org[3]) {
    const int32_t surface = face->surfid;
    if (surface <= 0 || surface >= num_ents || slot_entity_type(slots, surface) == 0) return false;
    int32_t u_code = 0, v_code = 0;
    double range[4] = {0, 0, 0, 0};
    get_surface_degenerate_sides(slots, surface, kPoleTolerance, &u_code, &v_code, range);
    double uv[2];
    if (pole_code_names_start(u_code) || pole_code_names_start(v_code)) {
        uv[0] = range[0];
        uv[1] = range[1];
    } else if (pole_code_names_end(u_code) || pole_code_names_end(v_code)) {
        uv[0] = range[2];
        uv[1] = range[3];
    } else {
        return false;
    }
    double point[3];
    if (eval_gco_surface(slots, surface, 1, uv, point) != 0) return false;
    const double dx = point[0] - org[0], dy = point[1] - org[1], dz = point[2] - org[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz) < kPoleTolerance;
}

// The (u, v) point of a control point of a pcurve (the point plus origin).
void uv_control_point(const gco_pcurve* curve, int32_t k, double uv[2]) {
    uv[0] = curve->points[4 * k] + curve->origin[0];
    uv[1] = curve->points[4 * k + 1] + curve->origin[1];
}

// Frees a (u, v) curve when there is one.
void release_uv_curve(gco_pcurve** curve) {
    if (*curve != nullptr) free_pcurve(curve);
}

bool has_points(const gco_pcurve* curve) { return curve != nullptr && curve->points != nullptr && curve->npoints > 0; }

// Removes flat entry j of the face with its (u, v) curve; a loop left empty
// is dropped.
void drop_collapse_entry(gco_face* face, int32_t j, int32_t loop) {
    const int total = face_entry_count(face);
    if (face->curvelist != nullptr) release_uv_curve(&face->curvelist[j]);
    for (int32_t m = j; m + 1 < total; ++m) {
        face->edgeptr[m] = face->edgeptr[m + 1];
        face->direction[m] = face->direction[m + 1];
        if (face->curvelist != nullptr) face->curvelist[m] = face->curvelist[m + 1];
    }
    if (face->curvelist != nullptr) face->curvelist[total - 1] = nullptr;
    if (--face->nedges[loop] > 0) return;
    for (int32_t d = loop; d + 1 < face->ndom; ++d) face->nedges[d] = face->nedges[d + 1];
    if (face->ndom > 1) {
        --face->ndom;
    } else {
        face->ndom = 0;
        face->nedges[0] = 0;
    }
}

// True when the solid is left with one shell and no face.
bool solid_left_empty(gco_data* slots, int32_t num_ents, int32_t solid_id) {
    if (solid_id <= 0 || solid_id >= num_ents) return false;
    const int type = slot_entity_type(slots, solid_id);
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return false;
    const auto* solid = static_cast<const gco_brep*>(slots[solid_id].entity);
    return solid->nshells == 1 && solid->nfaces != nullptr && solid->nfaces[0] == 0;
}

// True when the vertex lists the edge.
bool lists_edge(const gco_vertex* vertex, int32_t edge_id) {
    for (int32_t j = 0; vertex->edgelist != nullptr && j < vertex->ncurves; ++j)
        if (vertex->edgelist[j] == edge_id) return true;
    return false;
}

void free_lines(std::vector<CollapseUse>& uses) {
    for (CollapseUse& use : uses) release_uv_curve(&use.line);
}

}  // namespace

int collapse_short_edge(gco_data* slots, int32_t num_ents, int32_t edge_id, int32_t vertex_id) {
    if (slots == nullptr) return -1;
    gco_edge* edge = collapse_object<gco_edge>(slots, num_ents, edge_id, GCO_EDGE);
    if (edge == nullptr || edge->nface < 0 || edge->nface > 2) return -1;

    // Faces bounded by this edge alone go first, with a solid they leave empty.
    for (int32_t k = 0; k < edge->nface;) {
        const int32_t f = edge->faceid[k];
        const gco_face* face = collapse_object<gco_face>(slots, num_ents, f, GCO_FACE);
        if (face == nullptr || face->ndom != 1 || face_entry_count(face) != 1 || face->edgeptr[0] != edge_id) {
            ++k;
            continue;
        }
        const int32_t solid = face->solid;
        if (delete_solid_face(slots, num_ents, f) != 0) return -1;
        if (solid_left_empty(slots, num_ents, solid)) delete_gco_entity(slots, solid);
        edge = collapse_object<gco_edge>(slots, num_ents, edge_id, GCO_EDGE);
        if (edge == nullptr) return 0;
        if (edge->nface < 0 || edge->nface > 2) return -1;
        if (k < edge->nface && edge->faceid[k] == f) ++k;  // the face stayed on the edge: do not meet it again
    }

    // The uses to take out: the last use in the first face, the first use in
    // the second (a seam edge so gives both of its uses).
    const bool seam = edge->nface == 2 && edge->faceid[0] == edge->faceid[1];
    std::vector<CollapseUse> uses;
    for (int32_t k = 0; k < edge->nface; ++k) {
        CollapseUse use;
        use.face_id = edge->faceid[k];
        use.face = collapse_object<gco_face>(slots, num_ents, use.face_id, GCO_FACE);
        if (use.face == nullptr || !find_collapse_use(use.face, edge_id, k == 0, &use)) return -1;
        uses.push_back(use);
    }
    if (seam && uses[0].entry == uses[1].entry) return -1;
    for (const CollapseUse& use : uses) {
        int32_t taken = 0;
        for (const CollapseUse& other : uses) taken += other.face == use.face && other.loop == 0 ? 1 : 0;
        if (use.loop == 0 && use.face->nedges[0] <= taken) return -1;
    }

    // The vertices: vertex_id goes, the edge's other end stays.
    const int32_t gone = vertex_id;
    int32_t kept;
    if (edge->vertid[0] == gone) {
        kept = edge->vertid[1];
    } else if (edge->vertid[1] == gone) {
        kept = edge->vertid[0];
    } else {
        return -1;
    }
    gco_vertex* vg = collapse_object<gco_vertex>(slots, num_ents, gone, GCO_VERTEX);
    gco_vertex* vk = collapse_object<gco_vertex>(slots, num_ents, kept, GCO_VERTEX);
    if (vg == nullptr || vk == nullptr || vg->edgelist == nullptr || vg->ncurves < 1) return -1;
    if (vk->ncurves < 0 || !lists_edge(vg, edge_id) || !lists_edge(vk, edge_id)) return -1;
    for (int32_t j = 0; j < vg->ncurves; ++j) {
        const int32_t e = vg->edgelist[j];
        if (e == edge_id) continue;
        const gco_edge* other = collapse_object<gco_edge>(slots, num_ents, e, GCO_EDGE);
        if (other == nullptr || (other->vertid[0] != gone && other->vertid[1] != gone)) return -1;
    }

    // Uses at a pole of their face's surface stay as empty uses (with a
    // straight (u, v) curve across) or as vertex loops; made before anything
    // changes, so that a line that cannot be made refuses the collapse.
    for (CollapseUse& use : uses) {
        gco_face* face = use.face;
        const int32_t n = face->nedges[use.loop], p = use.entry - use.first;
        const int32_t prev = use.first + (p + n - 1) % n, next = use.first + (p + 1) % n;
        if (face->edgeptr[prev] <= 0 || face->edgeptr[next] <= 0) continue;
        if (!vertex_at_surface_pole(slots, num_ents, face, vk->org)) continue;
        use.at_pole = true;
        if (n == 1 || face->curvelist == nullptr || face->curvelist[use.entry] == nullptr) continue;
        const gco_pcurve* before = face->curvelist[prev];
        const gco_pcurve* after = face->curvelist[next];
        if (!has_points(before) || !has_points(after)) continue;
        double start[2], end[2];
        uv_control_point(before, before->npoints - 1, start);
        uv_control_point(after, 0, end);
        if (create_uv_line(start[0], start[1], end[0], end[1], &use.line) == nullptr) {
            free_lines(uses);
            return -1;
        }
    }

    // The kept vertex's new edge list, made before anything changes.
    int32_t* merged = nullptr;
    int32_t merged_count = 0;
    if (gone != kept) {
        const size_t room = static_cast<size_t>(vk->ncurves) + static_cast<size_t>(vg->ncurves) + 1;
        merged = static_cast<int32_t*>(gco_malloc(sizeof(int32_t) * room));
        if (merged == nullptr) {
            free_lines(uses);
            return -1;
        }
        for (const gco_vertex* v : {static_cast<const gco_vertex*>(vk), static_cast<const gco_vertex*>(vg)})
            for (int32_t j = 0; v->edgelist != nullptr && j < v->ncurves; ++j)
                if (v->edgelist[j] != edge_id) merged[merged_count++] = v->edgelist[j];
    }

    // Each face: the later entry first, so that a seam's two uses in one face
    // keep their indices.
    std::sort(uses.begin(), uses.end(), [](const CollapseUse& a, const CollapseUse& b) { return a.entry > b.entry; });
    for (CollapseUse& use : uses) {
        gco_face* face = use.face;
        if (!use.at_pole) {
            drop_collapse_entry(face, use.entry, use.loop);
        } else if (face->nedges[use.loop] == 1) {
            face->edgeptr[use.entry] = -kept;
        } else {
            face->edgeptr[use.entry] = 0;
            if (use.line != nullptr) {
                release_uv_curve(&face->curvelist[use.entry]);
                face->curvelist[use.entry] = use.line;
                use.line = nullptr;
            }
        }
    }
    free_lines(uses);

    // The edges of the removed vertex end at the kept one, which lists them.
    if (gone != kept) {
        for (int32_t j = 0; j < merged_count; ++j) {
            gco_edge* other = collapse_object<gco_edge>(slots, num_ents, merged[j], GCO_EDGE);
            if (other == nullptr) continue;
            for (int32_t& v : other->vertid)
                if (v == gone) v = kept;
        }
        std::free(vk->edgelist);
        vk->edgelist = merged;
        vk->ncurves = merged_count;
        delete_gco_entity(slots, gone);
    } else {
        int_array_remove_value(vg, edge_id);
    }

    const int32_t curve = edge->curvid;
    if (curve > 0 && curve < num_ents && curve != edge_id) delete_gco_entity(slots, curve);
    delete_gco_entity(slots, edge_id);
    return 0;
}
