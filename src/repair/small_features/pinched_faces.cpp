// Pinched and self-intersecting faces (see pinched_faces.h).
//
// Divisions: loop positions; the pinch analysis of one face; the common
// point of two sides; the fix of one pinch; the walks of a face and of the
// faces split off it.
//
// Positions are entry indexes over all loops of the face (flat), as the
// analysis rows and loop_find_edge give them; the loop operations of
// face_pinch_splits.h take loop positions where they say so. A split edge
// (split_edge_at_point) inserts one entry behind the one split, so every
// position noted after it moves up by one.
#include "repair/small_features/pinched_faces.h"

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/brep_link_check.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_intersection.h"
#include "geometry/face_domains.h"
#include "geometry/face_topology.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/topology_lists.h"
#include "facet/degenerate_surfaces.h"
#include "repair/curve_hull_tree.h"
#include "repair/face_self_intersection.h"
#include "repair/face_tolerance_checks.h"
#include "repair/fixups/face_loop_spikes.h"
#include "repair/fixups/face_pinch_splits.h"
#include "repair/small_features/edge_spikes.h"
#include "repair/small_features/small_edges.h"

namespace {

// ---------------------------------------------------------------- loop positions

gco_face* pinch_face_object(gco_block* block, int32_t face_id) {
    return live_block_object<gco_face>(block, face_id, GCO_FACE);
}


// The entry before (step -1) or after (step +1) `entry` in its loop,
// cyclically, stepping over one entry that is no edge. -1 when there is none.
int32_t pinch_neighbour_entry(const gco_face* face, int32_t entry, int step) {
    int32_t first = 0, last = 0, other = -1;
    const int32_t loop = face_entry_loop(face, entry, &first, &last);
    if (loop < 0) return -1;
    const int r = step < 0 ? loop_previous_edge(face, entry, loop, first, last, &other)
                           : check_solid_face_links(face, entry, loop, first, last, &other);
    return r == 0 ? other : -1;
}

double pinch_distance(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// One side of a pinch: the edge found for the row's id and its entry, and
// the pair of entries around the corner at the point, c ending there and e
// starting there.
struct pinch_side {
    int32_t edge = -1;    // the side's edge
    int32_t entry = -1;   // its entry in the face
    bool tiny = false;    // both ends of the edge lie at the point: it is the corner
    int32_t c = -1, e = -1;   // flat entries around the corner
};

// The edge and entry of the face that id stands for: the edge itself (its
// first use), or the first entry whose edge lies on curve id. False when the
// face has neither.
bool pinch_side_of(gco_block* block, const gco_face* face, int32_t id, pinch_side* side) {
    const int n = face_entry_count(face);
    if (n <= 0 || id <= 0 || id >= block->num_ents) return false;
    if (slot_entity_type(block->gco_data, id) == GCO_EDGE) {
        int32_t loop = -1, position = -1, entry = -1;
        if (loop_find_edge(face, id, &loop, &position, &entry) != 0) return false;
        side->edge = id;
        side->entry = entry;
        return true;
    }
    for (int k = 0; k < n; ++k) {
        const int32_t e = face->edgeptr[k];
        const gco_edge* edge = e > 0 ? live_block_object<gco_edge>(block, e, GCO_EDGE) : nullptr;
        if (edge != nullptr && edge->curvid == id) {
            side->edge = e;
            side->entry = k;
            return true;
        }
    }
    return false;
}

const gco_vertex* pinch_vertex_object(gco_block* block, int32_t id) {
    return live_block_object<gco_vertex>(block, id, GCO_VERTEX);
}

// A position noted before a split, with whether its entry ends at its corner
// (a c entry: when it is the entry split, the second piece ends there).
struct pinch_noted {
    int32_t* position;
    bool ends_at_corner;
};

// Finds or makes the corner of a side at P (see fix_pinch_point step 2).
// `others` are the positions of the other side, moved when the edge is
// split. 0, or -1 when a lookup or the split fails.
int pinch_corner(gco_block* block, int32_t face_id, pinch_side* side, const double P[3], double x,
                 std::initializer_list<pinch_noted> others) {
    const gco_face* face = pinch_face_object(block, face_id);
    const gco_edge* edge = live_block_object<gco_edge>(block, side->edge, GCO_EDGE);
    if (face == nullptr || edge == nullptr) return -1;
    const gco_vertex* v0 = pinch_vertex_object(block, edge->vertid[0]);
    const gco_vertex* v1 = pinch_vertex_object(block, edge->vertid[1]);
    if (v0 == nullptr || v1 == nullptr) return -1;
    const double d0 = pinch_distance(P, v0->org), d1 = pinch_distance(P, v1->org);
    const bool forward = face->direction[side->entry] > 0;
    const int32_t m = side->entry;
    if (d0 < x && d1 < x) {
        side->tiny = true;
        side->c = side->e = m;
        return 0;
    }
    if (d0 < x || d1 < x) {
        // The corner is the vertex at P: the use ends there when it is the
        // use's end vertex (vertid[1] of a forward use).
        const bool ends_there = (d1 < x) == forward;
        const int32_t other = pinch_neighbour_entry(face, m, ends_there ? 1 : -1);
        if (other < 0) return -1;
        side->c = ends_there ? m : other;
        side->e = ends_there ? other : m;
        return 0;
    }
    if (split_edge_at_point(block, side->edge, P, x) != 0) return -1;
    for (const pinch_noted& p : others)
        if (*p.position > m || (*p.position == m && p.ends_at_corner)) ++*p.position;
    side->c = m;
    side->e = m + 1;
    return 0;
}

// ---------------------------------------------------------------- the walks

// The first row of the key with `count` values: true with them.
bool pinch_row(gco_block* block, int32_t face_id, int key, int count, double* values, bool* present) {
    int row = -1;
    *present = find_attribute_by_key(block->gco_data, face_id, key, &row) == 0;
    if (!*present) return false;
    int n = count;
    return get_attribute_doubles(block->gco_data, face_id, row, &n, values) == 0 && n == count;
}

// An id stored as a double, truncated; -1 for a value that is no 32-bit
// integer (not a number, or out of range), which names nothing.
int32_t pinch_row_id(double value) {
    return value > -2147483649.0 && value < 2147483648.0 ? static_cast<int32_t>(value) : -1;
}

struct pinch_walk_kind {
    int key;             // the row's key
    int count;           // its values
    int point;           // index of the point's x
    const char* found;   // "has self intersect" or "has pinch point"
};

constexpr pinch_walk_kind kSelfIntersectWalk = {5030, 5, 2, "has self intersect"};
constexpr pinch_walk_kind kPinchPointWalk = {5035, 9, 3, "has pinch point"};

// What the walks of one call did.
struct pinch_walk_tally {
    int fixed = 0;    // pinches fixed
    int failed = 0;   // fixes that failed
};

// One walk of fix_pinched_face over the rows of one key of face h.
void pinch_walk(gco_block* block, int32_t h, double x, const pinch_walk_kind& kind, bool new_face,
                pinch_walk_tally& tally) {
    const gco_face* face = pinch_face_object(block, h);
    const int64_t uses = face != nullptr ? face_entry_count(face) : 0;
    const int64_t limit = uses > 0 ? uses * uses : 0;
    for (int64_t attempt = 0; attempt < limit; ++attempt) {
        face = pinch_face_object(block, h);
        if (face == nullptr) return;
        double row[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
        bool present = false;
        const bool readable = pinch_row(block, h, kind.key, kind.count, row, &present);
        if (!present) return;
        double P[3] = {row[kind.point], row[kind.point + 1], row[kind.point + 2]};
        // A point that is no point names no place: the row cannot be read.
        if (!readable || !std::isfinite(P[0]) || !std::isfinite(P[1]) || !std::isfinite(P[2])) continue;
        const int32_t solid = face->solid;
        log_info("#AMSG00 %s %d %s at %f, %f, %f\n", new_face ? "New face" : "Face", h, kind.found, P[0], P[1], P[2]);
        const int32_t id1 = pinch_row_id(row[0]), id2 = pinch_row_id(row[1]);
        refine_pinch_point(block, id1, id2, P);
        if (fix_pinch_point(block, h, id1, id2, P, x) != 0) {
            log_info("#AMSG00 Solid %d Face %d fix failed at %f, %f, %f\n", solid, h, P[0], P[1], P[2]);
            ++tally.failed;
            return;
        }
        ++tally.fixed;
        log_info("#AMSG00 Solid %d Face %d fixed at %f, %f, %f\n", solid, h, P[0], P[1], P[2]);
        if (pinch_face_object(block, h) == nullptr) return;
        recheck_face_pinches(block, h, x);
        // A fix that left the pinch as it was would find it again at every
        // attempt: the walk ends.
        double again[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
        if (pinch_row(block, h, kind.key, kind.count, again, &present)) {
            bool same = true;
            for (int i = 0; i < kind.count; ++i) same = same && again[i] == row[i];
            if (same) return;
        }
    }
}

// The position of face f in its solid's face list, with its shell.
bool pinch_face_position(gco_block* block, int32_t solid, int32_t f, int32_t* shell, int64_t* position) {
    const gco_brep* brep = live_block_object<gco_brep>(block, solid, GCO_BREP);
    if (brep == nullptr) brep = live_block_object<gco_brep>(block, solid, GCO_OPEN_SOLID);
    if (brep == nullptr || brep_face_total(brep->nshells, brep->nfaces) < 0 || brep->faceid == nullptr) return false;
    int64_t at = 0;
    for (int32_t s = 0; s < brep->nshells; ++s)
        for (int32_t k = 0; k < brep->nfaces[s]; ++k, ++at)
            if (brep->faceid[at] == f) {
                *shell = s;
                *position = at;
                return true;
            }
    return false;
}

const gco_brep* pinch_solid(gco_block* block, int32_t solid) {
    const gco_brep* brep = live_block_object<gco_brep>(block, solid, GCO_BREP);
    return brep != nullptr ? brep : live_block_object<gco_brep>(block, solid, GCO_OPEN_SOLID);
}

}  // namespace

// ---------------------------------------------------------------- the pinch analysis

int recheck_face_pinches(gco_block* block, int32_t face_id, double tolerance) {
    const gco_face* face = pinch_face_object(block, face_id);
    if (face == nullptr) return 0;
    delete_attributes_by_key(block, face_id, 5030);
    delete_attributes_by_key(block, face_id, 5035);
    const int n = face_entry_count(face);
    std::vector<curve_hull_tree*> trees;
    for (int k = 0; k < n; ++k) {
        const int32_t e = face->edgeptr[k];
        if (e <= 0) continue;
        const gco_edge* edge = live_block_object<gco_edge>(block, e, GCO_EDGE);
        curve_hull_tree* tree = nullptr;
        if (edge != nullptr && build_curve_hull_tree(block, edge->curvid, &tree) != 0) {
            for (curve_hull_tree* t : trees) free_curve_hull_tree(t);
            return -1;
        }
        trees.push_back(tree);
    }
    if (!trees.empty())
        face_self_intersection_check(block, face_id, trees.data(), static_cast<int32_t>(trees.size()), tolerance);
    for (curve_hull_tree* t : trees) free_curve_hull_tree(t);
    return 0;
}

// ---------------------------------------------------------------- the common point

namespace {

// The curve an id stands for: the id itself, or an edge's curve.
int32_t pinch_curve_of(gco_block* block, int32_t id) {
    if (id <= 0 || id >= block->num_ents) return -1;
    const gco_edge* edge = live_block_object<gco_edge>(block, id, GCO_EDGE);
    return edge != nullptr ? edge->curvid : id;
}

// Whether parameter t of curve id (a projection's parameter: a string's in
// points, which its extents give as fractions) lies within its extents.
bool pinch_param_in_extents(gco_block* block, int32_t curve, double t) {
    double a = 0, b = 0;
    if (get_gco_curve_extents(block->gco_data, curve, &a, &b) != 0) return false;
    if (slot_entity_type(block->gco_data, curve) == GCO_STRING) {
        const int32_t spans = gco_string_spans(block->gco_data, curve);
        if (spans <= 0) return false;
        t /= spans;
    }
    const double lo = a < b ? a : b, hi = a < b ? b : a;
    return t >= lo && t <= hi;
}

}  // namespace

int refine_pinch_point(gco_block* block, int32_t id1, int32_t id2, double point[3]) {
    if (block == nullptr || block->gco_data == nullptr || point == nullptr) return 0;
    const int32_t c1 = pinch_curve_of(block, id1), c2 = pinch_curve_of(block, id2);
    if (c1 <= 0 || c2 <= 0 || c1 >= block->num_ents || c2 >= block->num_ents) return 0;
    gco_data* slots = block->gco_data;
    const int32_t t1 = slot_entity_type(slots, c1), t2 = slot_entity_type(slots, c2);
    if (t1 == 0 || t2 == 0) return 0;
    double X[3] = {point[0], point[1], point[2]}, param = 0;
    const double tol = 1e-6 / run_unit_scale();
    if (intersect_curves_near_point(slots[c1].entity, t1, slots[c2].entity, t2, X, tol, &param) != 0) return 0;
    if (!pinch_param_in_extents(block, c1, param)) return 0;
    double foot[3] = {0, 0, 0}, t = 0, dist = 0;
    if (project_point_on_curve(slots[c2].entity, t2, X, tol, foot, &t, &dist) != 0) return 0;
    if (!pinch_param_in_extents(block, c2, t)) return 0;
    point[0] = X[0];
    point[1] = X[1];
    point[2] = X[2];
    return 0;
}

// ---------------------------------------------------------------- the fix of one pinch

int fix_pinch_point(gco_block* block, int32_t face_id, int32_t id1, int32_t id2, double point[3],
                    double tolerance) {
    const double x = tolerance;
    const gco_face* face = block != nullptr ? pinch_face_object(block, face_id) : nullptr;
    if (face == nullptr || point == nullptr) return -1;
    const int32_t solid = face->solid;
    pinch_side one, two;
    if (!pinch_side_of(block, face, id1, &one) || !pinch_side_of(block, face, id2, &two)) return -1;
    if (two.entry < one.entry) std::swap(one, two);
    // Two rows naming one edge: there is nothing to join, and nothing is
    // split for it.
    if (one.edge == two.edge) return -1;
    if (pinch_corner(block, face_id, &one, point, x, {{&two.entry, false}}) != 0) return -1;
    if (pinch_corner(block, face_id, &two, point, x, {{&one.c, true}, {&one.e, false}}) != 0) return -1;
    face = pinch_face_object(block, face_id);
    if (face == nullptr) return -1;
    const int32_t c = face->edgeptr[one.c], e = face->edgeptr[one.e];
    const int32_t g = face->edgeptr[two.c];
    if (c == g) return -1;
    int32_t first1 = 0, last1 = 0, first2 = 0, last2 = 0;
    int32_t loop1 = face_entry_loop(face, one.c, &first1, &last1);
    int32_t loop2 = face_entry_loop(face, two.c, &first2, &last2);
    if (loop1 < 0 || loop2 < 0) return -1;
    gco_data* slots = block->gco_data;
    if (loop1 == loop2) {
        const bool follows = pinch_neighbour_entry(face, one.e, 1) == two.c;
        if (!follows) {
            // An edge between the two corners: short, it goes.
            int32_t between = -1;
            if (two.e == one.c)
                between = c;
            else if (two.c == one.e)
                between = e;
            if (between > 0 && is_short_edge(slots, between, x) == 1)
                return delete_short_edge(slots, block->num_ents, between, x);
        } else if (edge_runs_along_next_edge(slots, block->num_ents, face_id, one.e, x) == 1) {
            if (merge_corner_edges(block, e, g, face_id, x) == 0) return 0;
            if (check_brep_solid(block, solid) != 0) return -1;
        }
        face = pinch_face_object(block, face_id);
        if (face == nullptr) return -1;
        if (loop1 > 0)
            return split_inner_loop_at_pinch(block, solid, face_id, loop1, c, g, one.c - first1, one.e - first1,
                                             two.c - first1, two.e - first1, x);
        if (!one.tiny && !two.tiny)
            return split_face_at_outer_pinch(block, solid, face_id, c, g, one.c, one.e, two.c, two.e, x);
        return 0;
    }
    if (loop1 > loop2) {
        std::swap(one, two);
        std::swap(loop1, loop2);
        std::swap(first1, first2);
    }
    return join_face_loops_at_pinch(slots, block->num_ents, face_id, loop1, loop2, face->edgeptr[one.c],
                                    one.c - first1, one.c, face->edgeptr[one.e], one.e - first1, one.e,
                                    face->edgeptr[two.c], two.c - first2, two.c, face->edgeptr[two.e],
                                    two.e - first2, two.e, x);
}

// ---------------------------------------------------------------- the face and its split-off faces

int fix_pinched_face(gco_block* block, int32_t face_id, double tolerance) {
    const gco_face* face = block != nullptr ? pinch_face_object(block, face_id) : nullptr;
    if (face == nullptr) return -1;
    const int32_t solid = face->solid;
    int32_t shell = 0;
    int64_t position = 0;
    if (!pinch_face_position(block, solid, face_id, &shell, &position)) return -1;
    const int32_t faces_before = pinch_solid(block, solid)->nfaces[shell];

    int row = -1;
    if (find_attribute_by_key(block->gco_data, face_id, 5030, &row) != 0 &&
        find_attribute_by_key(block->gco_data, face_id, 5035, &row) != 0)
        recheck_face_pinches(block, face_id, tolerance);

    face = pinch_face_object(block, face_id);
    const bool make_uv = face != nullptr && face_entry_count(face) > 0 &&
                         (face->curvelist == nullptr || face->curvelist[0] == nullptr);
    if (make_uv && generate_face_loops(block->gco_data, face_id) != 0) {
        log_error("Failure to create simple face edge curves - cannot proceed\n");
        return -1;
    }

    pinch_walk_tally tally;
    pinch_walk(block, face_id, tolerance, kSelfIntersectWalk, false, tally);
    pinch_walk(block, face_id, tolerance, kPinchPointWalk, false, tally);

    // The faces split off follow the face in its shell's list, one per face
    // gained; faces gained from them extend the walk.
    const int64_t limit = 2 * static_cast<int64_t>(block->num_ents) + 16;
    for (int64_t j = 0; j < limit; ++j) {
        const gco_brep* brep = pinch_solid(block, solid);
        if (brep == nullptr || shell >= brep->nshells) break;
        const int64_t gained = static_cast<int64_t>(brep->nfaces[shell]) - faces_before;
        if (j >= gained) break;
        int32_t now_shell = 0;
        int64_t now = 0;
        const int64_t base = pinch_face_position(block, solid, face_id, &now_shell, &now) ? now : position - 1;
        const int64_t at = base + 1 + j;
        if (at < 0 || at >= brep_face_total(brep->nshells, brep->nfaces)) break;
        const int32_t h = brep->faceid[at];
        if (pinch_face_object(block, h) == nullptr) continue;
        recheck_face_pinches(block, h, tolerance);
        pinch_walk(block, h, tolerance, kSelfIntersectWalk, true, tally);
        pinch_walk(block, h, tolerance, kPinchPointWalk, true, tally);
    }

    gco_face* own = pinch_face_object(block, face_id);
    if (make_uv && own != nullptr && own->curvelist != nullptr) {
        const int n = face_entry_count(own);
        for (int k = 0; k < n; ++k) free_pcurve(&own->curvelist[k]);
    }
    // Failed fixes and none that succeeded: the face is as pinched as it was.
    return tally.failed > 0 && tally.fixed == 0 ? -1 : 0;
}
