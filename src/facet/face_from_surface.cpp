// Face from a bare surface (see face_from_surface.h).
//
// Ids, with n kept sides and h the first id after the side curves:
//   open surface   curves, edges h .. h+n-1, vertices h+n .. h+2n-1, solid
//                  h+2n, face h+2n+1; edge k runs from vertex k to vertex
//                  k+1 (the last back to vertex 0), vertex k lists edges k
//                  and k-1.
//   closed surface curves, edges in side order, vertices, solid, face; the
//                  seam edge is listed twice by the face, closed edges sit at
//                  one vertex (see make_closed_surface_face).
#include "facet/face_from_surface.h"

#include <cstddef>
#include <vector>

#include "base/run_options.h"
#include "geometry/curve_entity_length.h"
#include "geometry/surface_iso_curve.h"
#include "geometry/surface_open_solid.h"
#include "geometry/surface_param_range.h"
#include "geometry/surface_uv_range.h"
#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "gco/relations.h"
#include "geometry/curve_dispatch.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_ranges.h"

namespace {

// Most ids one face takes: four curves, four edges, four vertices, solid, face.
constexpr int32_t kMostNewIds = 14;
// A side curve shorter than this (absolute) is a point.
constexpr double kShortSide = 0.001;

// One side of the parameter box.
struct BoxSide {
    int32_t curve = 0;       // curve id; 0 when degenerate
    double start[3] = {0, 0, 0};   // its start point (also kept for a short side when asked)
};


// Iso parameters of side k: direction (1 holds u, 2 holds v) and the
// normalised value.
void side_iso(int k, int32_t* direction, double* value) {
    *direction = k % 2 == 0 ? 2 : 1;
    *value = (k == 1 || k == 2) ? 1.0 : 0.0;
}

// The straight side k of a plane's parameter box, as a two-point string.
void* plane_side(gco_data* slots, int32_t surf, const double range[4], int k, int32_t* type) {
    const double corners[8] = {range[0], range[1], range[2], range[1], range[2], range[3], range[0], range[3]};
    const double uv[4] = {corners[2 * k], corners[2 * k + 1], corners[2 * ((k + 1) % 4)],
                          corners[2 * ((k + 1) % 4) + 1]};
    double p[6];
    if (eval_gco_surface(slots, surf, 2, uv, p) != 0) return nullptr;
    *type = GCO_STRING;
    return create_string(303, p, 304);
}

// Makes side k's curve in slot id. *is_short is set for a side shorter than
// kShortSide, whose entity is freed again; its start point is still
// evaluated when keep_short_start is set. 0, or -1 (the slot is freed).
int make_side(gco_data* slots, int32_t surf, int k, int32_t id, bool plane, const double plane_range[4],
              bool keep_short_start, bool* is_short, BoxSide* side) {
    const gco_data& s = slots[surf];
    int32_t type = 0;
    void* curve = nullptr;
    if (plane) {
        curve = plane_side(slots, surf, plane_range, k, &type);
    } else {
        int32_t direction = 0;
        double value = 0;
        side_iso(k, &direction, &value);
        if (gco_surface_iso_curve(slots, surf, direction, value, 1, &type, &curve) != 0) curve = nullptr;
    }
    if (curve == nullptr) return -1;
    if (!fill_model_slot(slots, id, type, s.header->layer_number, 'g', s.he_id, curve)) {
        free_gco_entity_slot(slots, id);
        return -1;
    }
    double length = 0;
    if (gco_curve_length(slots, id, &length) != 0) {
        free_gco_entity_slot(slots, id);
        return -1;
    }
    *is_short = !(length >= kShortSide);
    if (*is_short && !keep_short_start) {
        free_gco_entity_slot(slots, id);
        return 0;
    }
    if (!plane && (k == 2 || k == 3)) reverse_gco_curve(&slots[id]);
    const double zero = 0.0;
    if (eval_gco_curve(slots, id, 1, &zero, 1, side->start) != 0) {
        free_gco_entity_slot(slots, id);
        return -1;
    }
    if (*is_short)
        free_gco_entity_slot(slots, id);
    else
        side->curve = id;
    return 0;
}

// Frees the side curves made so far.
int fail(gco_data* slots, const BoxSide sides[4]) {
    for (int k = 0; k < 4; ++k)
        if (sides[k].curve > 0) free_gco_entity_slot(slots, sides[k].curve);
    return -1;
}

// An edge to make: its curve, how often the face uses it and its vertices
// (indices into the vertex list).
struct NewEdge {
    int side;
    int32_t curve;
    int nface;
    int v0, v1;
};

// A vertex to make: its point and the sides whose edges it lists.
struct NewVertex {
    double point[3];
    std::vector<int> sides;
};

// Makes the edges, vertices, open solid and face from the plans and finishes
// the surface's slot. entries[k] is the side whose edge side k's entry
// names (-1 for none).
int build_topology(gco_block* block, int32_t surf, int32_t* next, const std::vector<NewEdge>& edges,
                   const std::vector<NewVertex>& vertices, const int entries[4], const int32_t directions[4],
                   int complet, const double range[4], int32_t* solid_out) {
    gco_data* slots = block->gco_data;
    const gco_data& s = slots[surf];
    const int32_t layer = s.header->layer_number;
    const int32_t h = *next;
    const int32_t n_edges = static_cast<int32_t>(edges.size());
    const int32_t vbase = h + n_edges;
    const int32_t solid = vbase + static_cast<int32_t>(vertices.size());
    const int32_t face = solid + 1;
    int32_t edge_of_side[4] = {0, 0, 0, 0};
    for (int32_t k = 0; k < n_edges; ++k) edge_of_side[edges[k].side] = h + k;

    bool made = true;
    for (int32_t k = 0; k < n_edges; ++k) {
        const NewEdge& e = edges[k];
        const int32_t faces[2] = {face, face};
        const int32_t verts[2] = {vbase + e.v0, vbase + e.v1};
        made = fill_model_slot(slots, h + k, GCO_EDGE, layer, 'g', s.he_id, create_edge(2200, e.curve, e.nface, faces, verts)) &&
               made;
    }
    for (std::size_t k = 0; k < vertices.size(); ++k) {
        std::vector<int32_t> list;
        for (int side : vertices[k].sides) list.push_back(edge_of_side[side]);
        made = fill_model_slot(slots, vbase + static_cast<int32_t>(k), GCO_VERTEX, layer, 'g', s.he_id,
                        create_vertex(2300, vertices[k].point, solid, static_cast<int>(list.size()), list.data())) &&
               made;
    }
    const int32_t one[1] = {1}, faces[1] = {face};
    made = fill_model_slot(slots, solid, GCO_OPEN_SOLID, layer, 'n', s.he_id, create_bsolid(2400, complet, 1, one, faces)) &&
           made;
    int32_t entry_ids[4];
    for (int k = 0; k < 4; ++k) entry_ids[k] = entries[k] < 0 ? 0 : edge_of_side[entries[k]];
    int32_t after = face;
    made = made && create_surface_face(slots, solid, surf, entry_ids, directions, range[0], range[2], range[1],
                                       range[3], &after) == 0;
    // Everything made so far is counted by the block, so that it is freed with
    // it even when the construction stopped half way.
    const int32_t end = made ? after : face;
    if (block->num_ents < end) block->num_ents = end;
    if (!made) return -1;
    slots[face].he_id = s.he_id;
    slots[face].tg_id = -1;

    slots[surf].header->usage = 'g';
    if (s.attributes != nullptr) slots[solid].attributes = copy_attributes(&slots[surf].attributes);
    if (s.relations != nullptr) slots[solid].relations = copy_relations(&slots[surf].relations);
    *solid_out = solid;
    *next = after;
    return 0;
}

// The face of a surface closed in u (uc), in v (vc) or both.
int make_closed_surface_face(gco_block* block, int32_t surf, int32_t uc, int32_t vc, const double range[4],
                             int32_t* solid_out, int32_t* next) {
    gco_data* slots = block->gco_data;
    BoxSide sides[4];
    // Sides that get a curve: the seam's twin (side 2 when closed in v, side 3
    // when closed in u) takes the other's edge.
    bool wanted[4] = {true, true, vc != 1, uc != 1};
    bool is_short[4] = {false, false, false, false};
    int32_t id = *next;
    for (int k = 0; k < 4; ++k) {
        if (!wanted[k]) continue;
        if (make_side(slots, surf, k, id, false, range, true, &is_short[k], &sides[k]) != 0) return fail(slots, sides);
        if (!is_short[k]) ++id;
    }
    auto kept = [&](int k) { return sides[k].curve > 0; };

    std::vector<NewEdge> edges;
    std::vector<NewVertex> vertices;
    int entries[4] = {-1, -1, -1, -1};
    int32_t directions[4] = {1, 1, 1, 1};
    auto vertex = [&](int side) {
        NewVertex v;
        for (int i = 0; i < 3; ++i) v.point[i] = sides[side].start[i];
        vertices.push_back(v);
        return static_cast<int>(vertices.size()) - 1;
    };
    auto add_edge = [&](int side, int nface, int v0, int v1) {
        if (!kept(side)) return;
        edges.push_back({side, sides[side].curve, nface, v0, v1});
    };
    // Vertex v lists the side's edge `times` times when that side is kept.
    auto list = [&](int v, int side, int times) {
        for (int t = 0; t < times && kept(side); ++t) vertices[static_cast<std::size_t>(v)].sides.push_back(side);
    };
    int complet = 1;
    if (uc == 1 && vc == 1) {
        // Tori: two closed edges at one vertex, each used twice.
        const int v0 = vertex(0);
        add_edge(0, 2, v0, v0);
        add_edge(1, 2, v0, v0);
        list(v0, 0, 2);
        list(v0, 1, 2);
        const int e[4] = {0, 1, 0, 1};
        const int32_t d[4] = {1, 1, -1, -1};
        for (int k = 0; k < 4; ++k) {
            entries[k] = kept(e[k]) ? e[k] : -1;
            directions[k] = d[k];
        }
        complet = 0;
    } else {
        // Closed in v: the seam is side 0, the closed edges sides 1 and 3.
        // Closed in u: the seam is side 1, the closed edges sides 0 and 2.
        const bool in_v = vc == 1;
        const int seam = in_v ? 0 : 1;
        const int low = in_v ? 3 : 0;    // closed edge at the seam's start
        const int high = in_v ? 1 : 2;   // closed edge at the seam's end
        // V0 sits at the start of side 0; V1 at the seam's far end (the start
        // of side 1 when closed in v, of side 2 when closed in u).
        const int v0 = vertex(0);
        if (kept(seam)) {
            const int v1 = vertex(in_v ? 1 : 2);
            for (int k = 0; k < 4; ++k) {   // edges in side order
                if (k == seam) add_edge(k, 2, v0, v1);
                if (k == low) add_edge(k, 1, v0, v0);
                if (k == high) add_edge(k, 1, v1, v1);
            }
            list(v0, seam, 1);
            list(v0, low, 2);
            list(v1, seam, 1);
            list(v1, high, 2);
        } else {
            // The seam is a point: one vertex carries both closed edges.
            for (int k = 0; k < 4; ++k)
                if (k == low || k == high) {
                    add_edge(k, 1, v0, v0);
                    list(v0, k, 2);
                }
        }
        if (in_v) {
            const int e[4] = {seam, high, seam, low};
            const int32_t d[4] = {1, 1, -1, 1};
            for (int k = 0; k < 4; ++k) {
                entries[k] = kept(e[k]) ? e[k] : -1;
                directions[k] = d[k];
            }
        } else {
            const int e[4] = {low, seam, high, seam};
            const int32_t d[4] = {1, 1, 1, -1};
            for (int k = 0; k < 4; ++k) {
                entries[k] = kept(e[k]) ? e[k] : -1;
                directions[k] = d[k];
            }
        }
    }
    if (edges.empty()) return fail(slots, sides);
    *next = id;
    return build_topology(block, surf, next, edges, vertices, entries, directions, complet, range, solid_out) == 0
               ? 0
               : -1;
}

}  // namespace

int make_face_from_surface(gco_block* block, int32_t surf, int32_t* solid_out, int32_t* next) {
    if (block == nullptr || block->gco_data == nullptr || solid_out == nullptr || next == nullptr) return -1;
    if (surf < 0 || surf >= block->num_ents || *next < 0 || block->max_ents - *next < kMostNewIds) return -1;
    gco_data* slots = block->gco_data;
    const int type = slot_entity_type(slots, surf);
    if (type == 0) return -1;

    int32_t uc = 0, vc = 0;
    double range[4] = {0, 0, 1, 1};
    if (check_surface_closed(slots, surf, &uc, &vc, range) == 0 && (uc == 1 || vc == 1)) {
        // The iso curves of cylinders and cones take u as it stands (the
        // normalised sides are u = 0 and u = 1, the seam runs from one to the
        // other), whereas their range is unbounded in u: the face's box takes
        // the u the edges were made at, so that its (u, v) curves and its
        // edges lie on the same piece of the surface.
        if (type == GCO_CYLINDER || type == GCO_CONE) {
            range[0] = 0.0;
            range[2] = 1.0;
        }
        return make_closed_surface_face(block, surf, uc, vc, range, solid_out, next);
    }

    const double units = run_options.units;
    const double t = units > 1e-6 ? 0.001 / units : 0.001;
    int32_t pu = 0, pv = 0;
    double poles_range[4] = {0, 0, 1, 1};
    get_surface_degenerate_sides(slots, surf, t, &pu, &pv, poles_range);
    const bool degenerate[4] = {pv == 1 || pv == 3, pu == 2 || pu == 3, pv == 2 || pv == 3, pu == 1 || pu == 3};
    double box[4] = {0, 0, 1, 1};
    get_surface_uv_range(slots, surf, box);
    const bool plane = type == GCO_PLANE;

    BoxSide sides[4];
    int32_t id = *next;
    for (int k = 0; k < 4; ++k) {
        if (degenerate[k]) continue;
        bool is_short = false;
        if (make_side(slots, surf, k, id, plane, box, false, &is_short, &sides[k]) != 0) return fail(slots, sides);
        if (!is_short) ++id;
    }
    std::vector<int> kept;
    for (int k = 0; k < 4; ++k)
        if (sides[k].curve > 0) kept.push_back(k);
    const int n = static_cast<int>(kept.size());
    if (n == 0) return fail(slots, sides);

    std::vector<NewEdge> edges;
    std::vector<NewVertex> vertices;
    for (int k = 0; k < n; ++k) {
        edges.push_back({kept[static_cast<std::size_t>(k)], sides[kept[static_cast<std::size_t>(k)]].curve, 1, k, (k + 1) % n});
        NewVertex v;
        for (int i = 0; i < 3; ++i) v.point[i] = sides[kept[static_cast<std::size_t>(k)]].start[i];
        v.sides = {kept[static_cast<std::size_t>(k)], kept[static_cast<std::size_t>((k + n - 1) % n)]};
        vertices.push_back(v);
    }
    int entries[4] = {-1, -1, -1, -1};
    for (int k : kept) entries[k] = k;
    const int32_t directions[4] = {1, 1, 1, 1};
    *next = id;
    return build_topology(block, surf, next, edges, vertices, entries, directions, 1, box, solid_out) == 0 ? 0 : -1;
}
