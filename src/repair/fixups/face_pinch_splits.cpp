// Face splits and loop joins at pinch points.
#include "repair/fixups/face_pinch_splits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/message_log.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/face_domains.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_trim.h"
#include "geometry/topology_lists.h"
#include "repair/split_check_points.h"

namespace {

// The refusals, at the warning level: branches that do not meet at a pinch
// of the loop named, and lobes whose orientations allow no split.
const char* const kNoPinch = "Pinch of face %d not repaired - branches do not meet in loop %d\n";
const char* const kBadLobes = "Pinch of face %d not repaired - lobes of loop %d cannot be split\n";

// Gives null instead of a wrong cast: the id must lie in 1..num_ents - 1 and the slot must hold
// the type asked for, since the cast from the slot's entity pointer checks nothing itself. Slot 0
// is refused, so an id of 0 can stand for no object.
template <typename T>
T* live_object(gco_data* slots, int32_t num_ents, int32_t id, int type) {
    if (slots == nullptr || id <= 0 || id >= num_ents || slot_entity_type(slots, id) != type) return nullptr;
    return static_cast<T*>(slots[id].entity);
}

// One loop entry, its (u, v) curve owned by whoever holds the entry.
struct Entry {
    int32_t edge = 0;
    int32_t sense = 1;
    gco_pcurve* uv = nullptr;
};
using Loop = std::vector<Entry>;

// Turns the flat arrays into one Loop per domain; the index at runs on across the loops while j
// restarts, so with nedges {4, 3} entry 0 of loop 1 comes from position 4. The curve pointers are
// copied, not the curves: the face and the loops name the same curves until write_loops hands them
// over. Without a curve list each entry gets a null uv.
bool read_loops(const gco_face* face, std::vector<Loop>* loops) {
    if (face_entry_count(face) < 0) return false;
    loops->assign(static_cast<size_t>(face->ndom), Loop());
    int32_t at = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        for (int32_t j = 0; j < face->nedges[d]; ++j, ++at) {
            Entry e;
            e.edge = face->edgeptr[at];
            e.sense = face->direction[at];
            e.uv = face->curvelist != nullptr ? face->curvelist[at] : nullptr;
            (*loops)[static_cast<size_t>(d)].push_back(e);
        }
    }
    return true;
}

// Replaces the face's loop arrays by the loops given, which take over the
// (u, v) curves. false, the face unchanged, when memory runs out.
bool write_loops(gco_face* face, const std::vector<Loop>& loops) {
    size_t total = 0;
    for (const Loop& l : loops) total += l.size();
    const size_t ndom = loops.size();
    // All four arrays are obtained before an old one is freed, so that running out of memory
    // leaves the face as it was. The minimum of 1 keeps a face without entries from asking for
    // zero elements, where a null result would look like a failure.
    auto* nedges = static_cast<int32_t*>(gco_calloc(std::max<size_t>(ndom, 1), sizeof(int32_t)));
    auto* edgeptr = static_cast<int32_t*>(gco_calloc(std::max<size_t>(total, 1), sizeof(int32_t)));
    auto* direction = static_cast<int32_t*>(gco_calloc(std::max<size_t>(total, 1), sizeof(int32_t)));
    auto* curves = static_cast<gco_pcurve**>(gco_calloc(std::max<size_t>(total, 1), sizeof(gco_pcurve*)));
    if (nedges == nullptr || edgeptr == nullptr || direction == nullptr || curves == nullptr) {
        std::free(nedges);
        std::free(edgeptr);
        std::free(direction);
        std::free(curves);
        return false;
    }
    size_t at = 0;
    for (size_t d = 0; d < ndom; ++d) {
        nedges[d] = static_cast<int32_t>(loops[d].size());
        for (const Entry& e : loops[d]) {
            edgeptr[at] = e.edge;
            direction[at] = e.sense;
            curves[at] = e.uv;
            ++at;
        }
    }
    if (total == 0) direction[0] = 1;
    // Frees the arrays but not the curves that curvelist names. A curve in the loops given lives
    // on under this face; one left out of them must have another owner by now.
    std::free(face->nedges);
    std::free(face->edgeptr);
    std::free(face->direction);
    std::free(face->curvelist);
    face->nedges = nedges;
    face->edgeptr = edgeptr;
    face->direction = direction;
    face->curvelist = curves;
    face->ndom = static_cast<int32_t>(ndom);
    return true;
}

// The vertex at which entry c ends in loop order.
int32_t pinch_vertex(gco_data* slots, int32_t num_ents, const Entry& c) {
    // The curve's own direction does not matter here, just the sense: an edge with vertid {7, 9}
    // ends at 9 for sense 1 and at 7 for sense -1. An entry whose edge is not live gives -1, which
    // merge_pinch refuses.
    const gco_edge* edge = live_object<gco_edge>(slots, num_ents, c.edge, GCO_EDGE);
    if (edge == nullptr) return -1;
    return c.sense >= 1 ? edge->vertid[1] : edge->vertid[0];
}

int merge_pinch(gco_data* slots, int32_t num_ents, int32_t v1, int32_t v2, double tol) {
    // Tested before the comparison below, because two failed vertex lookups are both -1 and would
    // otherwise pass as a pinch that shares its vertex already.
    if (v1 <= 0 || v2 <= 0) return -1;
    if (v1 == v2) return 0;
    return merge_vertices(slots, num_ents, v1, v2, tol) == 0 ? 0 : -1;
}

// The (u, v) points of a curve at the fractions 0 and 1.
bool uv_ends(gco_pcurve* curve, double start[2], double end[2]) {
    if (curve == nullptr) return false;
    const double f[2] = {0.0, 1.0};
    double out[6];
    if (eval_pcurve(curve, 2, f, 1, out) != 0) return false;
    // The evaluation fills three numbers per point with u and v first, so the point at fraction 1
    // starts at out[3].
    start[0] = out[0];
    start[1] = out[1];
    end[0] = out[3];
    end[1] = out[4];
    return true;
}

// Signed area of a lobe, with the closing terms between its curves when
// gaps is set. false when a curve is missing or cannot be evaluated.
bool lobe_area(const Loop& lobe, bool gaps, double* area) {
    // Callers look at the sign alone. Taking the closing term's formula round the unit square
    // (0,0), (1,0), (1,1), (0,1) gives 0, 0, -1 x 2 = -2 and 0: counterclockwise in (u, v) comes
    // out negative, the orientation of an outer loop.
    double sum = 0.0;
    const size_t n = lobe.size();
    for (size_t i = 0; i < n; ++i) {
        double a = 0.0;
        if (lobe[i].uv == nullptr || pcurve_signed_area_u(lobe[i].uv, &a) != 0) return false;
        sum += a;
        if (gaps) {
            double s0[2], e0[2], s1[2], e1[2];
            // The successor is taken modulo n, so the last curve closes onto the first and a lobe
            // of one curve closes onto itself.
            if (!uv_ends(lobe[i].uv, s0, e0) || !uv_ends(lobe[(i + 1) % n].uv, s1, e1)) return false;
            sum += (s1[0] - e0[0]) * (e0[1] + s1[1]);
        }
    }
    *area = sum;
    // A NaN would answer no to both sA > 0 and sA < 0 and pass the callers' orientation tests as
    // neither case, so a sum that is not finite counts as a failure.
    return std::isfinite(sum);
}

// The two lobes of a loop for branches at positions o (c1), h (e1), v (c2),
// b (e2), o < v.
void make_lobes(const Loop& loop, int32_t o, int32_t h, int32_t v, int32_t b, Loop* A, Loop* B) {
    A->clear();
    B->clear();
    const int32_t n = static_cast<int32_t>(loop.size());
    // For n = 6, o = 1, h = 2, v = 3, b = 4 lobe A becomes entries 0, 1, 4, 5 and lobe B entries
    // 2, 3. Both end at the pinch and start again from it, and the curve pointers are shared with
    // the loop, not duplicated.
    for (int32_t i = 0; i <= o; ++i) A->push_back(loop[static_cast<size_t>(i)]);
    // b is 0 when the second branch lies across the loop's end, as with v = 5 in a loop of 6.
    // Entries 0..o are in A already, and running from 0 to the end would add the whole loop again.
    if (b != 0)
        for (int32_t i = b; i < n; ++i) A->push_back(loop[static_cast<size_t>(i)]);
    for (int32_t i = h; i <= v; ++i) B->push_back(loop[static_cast<size_t>(i)]);
}

// Positions of a branch pair on a loop of n entries, ordered so that c1
// comes first; false when they cannot be two branches of a pinch.
bool order_branches(const Loop& loop, int32_t* c1, int32_t* c2, int32_t* o, int32_t* h, int32_t* v, int32_t* b) {
    const int32_t n = static_cast<int32_t>(loop.size());
    for (const int32_t p : {*o, *h, *v, *b})
        if (p < 0 || p >= n) return false;
    if (loop[static_cast<size_t>(*o)].edge != *c1 || loop[static_cast<size_t>(*v)].edge != *c2) return false;
    // Once the earlier branch is first, only the later one can wrap. With n = 6, c1 at 5, e1 at 0,
    // c2 at 2 and e2 at 3 the swap gives o = 2, h = 3, v = 5, b = 0, which passes the test below
    // since (5 + 1) % 6 = 0. The edge ids are swapped along with their positions to stay paired.
    if (*o > *v) {
        std::swap(*c1, *c2);
        std::swap(*o, *v);
        std::swap(*h, *b);
    }
    // e1 follows c1 and e2 follows c2 in the loop.
    return *h == *o + 1 && *b == (*v + 1) % n && *h <= *v && *o != *v;
}

// Makes room for two new slots.
bool reserve_two_slots(gco_block* block) {
    if (block->max_ents - block->num_ents < 3 && grow_gco_block(block, 100) != 0) return false;
    return block->max_ents - block->num_ents >= 2;
}

// Puts new_face right after old_face in the solid's face list; its shell
// count grows by one.
bool insert_solid_face(gco_data* slots, int32_t num_ents, int32_t solid_id, int32_t old_face, int32_t new_face) {
    gco_brep* solid = live_object<gco_brep>(slots, num_ents, solid_id, GCO_BREP);
    if (solid == nullptr) solid = live_object<gco_brep>(slots, num_ents, solid_id, GCO_OPEN_SOLID);
    if (solid == nullptr) return false;
    // The face list is one flat array, shell after shell, so its length is the sum of the shells'
    // counts. The upper bound keeps the list, one longer after the insertion, within the range of
    // an int32_t.
    const int64_t total = brep_face_total(solid->nshells, solid->nfaces);
    if (total <= 0 || solid->faceid == nullptr || total >= INT32_MAX) return false;
    int64_t at = 0;
    int32_t shell = -1;
    int64_t position = -1;
    for (int32_t s = 0; s < solid->nshells && position < 0; ++s)
        for (int32_t f = 0; f < solid->nfaces[s]; ++f, ++at)
            if (solid->faceid[at] == old_face) {
                shell = s;
                position = at;
                break;
            }
    if (position < 0) return false;
    auto* list = static_cast<int32_t*>(gco_calloc(static_cast<size_t>(total + 1), sizeof(int32_t)));
    if (list == nullptr) return false;
    // With shells of 2 and 3 faces, list 5, 7, 9, 11, 13 and old face 9, position is 2 and shell
    // 1: the list becomes 5, 7, 9, new, 11, 13 and the counts 2 and 4. Placing the new face
    // elsewhere than inside its shell's run would shift a face into the neighbouring shell.
    for (int64_t k = 0, j = 0; k < total; ++k) {
        list[j++] = solid->faceid[k];
        if (k == position) list[j++] = new_face;
    }
    std::free(solid->faceid);
    solid->faceid = list;
    ++solid->nfaces[shell];
    return true;
}

// Creates the face of the given loops beside face_id (see the header): 0
// with *new_id, -1 when a copy or memory fails (the loops' curves then stay
// with the caller).
int create_pinch_face(gco_block* block, int32_t solid_id, int32_t face_id, const std::vector<Loop>& loops,
                      int32_t* new_id) {
    if (!reserve_two_slots(block)) return -1;
    // Read after the reserve, because growing the block can replace the slot array. The callers
    // look up their slots and face again after this function for the same reason.
    gco_data* slots = block->gco_data;
    const gco_face* old = live_object<gco_face>(slots, block->num_ents, face_id, GCO_FACE);
    if (old == nullptr || old->surfid <= 0 || old->surfid >= block->num_ents) return -1;
    const int32_t surface = block->num_ents;
    const int32_t face = surface + 1;
    // Both slots lie beyond num_ents and may hold leftovers, so they are marked unused before the
    // copy writes into the first.
    set_unused_slot(slots[surface]);
    set_unused_slot(slots[face]);
    if (copy_gco_entity(slots, old->surfid, slots, surface) != 0) {
        free_gco_entity_slot(slots, surface);
        set_unused_slot(slots[surface]);
        return -1;
    }
    int64_t total = 0;
    for (const Loop& l : loops) total += static_cast<int64_t>(l.size());
    gco_face* made = create_face(2100, old->solid, surface, static_cast<int>(loops.size()), static_cast<int>(total),
                                 old->dirn);
    entity_header* header = copy_entity_header(&slots[face_id].header);
    // write_loops replaces the arrays that create_face made and passes the curve pointers to the
    // new face. It comes last in the condition, so when one of the other two allocations failed no
    // pointer has changed hands.
    if (made == nullptr || header == nullptr || !write_loops(made, loops)) {
        if (made != nullptr) {
            // The curves belong to the caller still.
            for (int64_t k = 0; made->curvelist != nullptr && k < total; ++k) made->curvelist[k] = nullptr;
            free_face(&made);
        }
        free_entity_header(&header);
        free_gco_entity_slot(slots, surface);
        set_unused_slot(slots[surface]);
        return -1;
    }
    slots[face].he_id = slots[face_id].he_id;
    slots[face].tg_id = slots[face_id].tg_id;
    slots[face].header = header;
    slots[face].entity = made;
    // The count rises once both slots are filled, so every earlier failure leaves the block with
    // the entities it had. It has to rise before the steps below, whose lookups refuse ids at or
    // beyond the count.
    block->num_ents += 2;
    if (!insert_solid_face(slots, block->num_ents, solid_id, face_id, face)) {
        // The face stays in the block; its solid does not list it.
        *new_id = face;
        return -1;
    }
    for (const Loop& l : loops)
        for (const Entry& e : l) {
            gco_edge* edge = live_object<gco_edge>(slots, block->num_ents, e.edge, GCO_EDGE);
            if (edge == nullptr) continue;
            // One place is renamed per loop entry, hence the break. An edge that lists the old
            // face twice and has one entry in each part ends up between the new and the old face;
            // with both entries in the new loops it is visited twice and both places change.
            for (int k = 0; k < 2 && k < edge->nface; ++k)
                if (edge->faceid[k] == face_id) {
                    edge->faceid[k] = face;
                    break;
                }
        }
    *new_id = face;
    return 0;
}

// The distance from p to the nearest point of a polyline.
double nearest_point_gap(const std::vector<double>& poly, const double p[2]) {
    double best = std::numeric_limits<double>::infinity();
    // Measures to the polyline's vertices, not to the segments between them; an empty polyline
    // gives infinity, so the other lobe wins the comparison.
    for (size_t k = 0; k + 1 < poly.size(); k += 2)
        best = std::min(best, std::hypot(poly[k] - p[0], poly[k + 1] - p[1]));
    return best;
}

// Gathers the lobe's curves in loop order for the polyline routine. Fewer than four numbers, that
// is fewer than two points, cannot bound anything and count as a failure.
bool lobe_polyline(const Loop& lobe, std::vector<double>* points) {
    std::vector<gco_pcurve*> curves;
    for (const Entry& e : lobe) {
        if (e.uv == nullptr) return false;
        curves.push_back(e.uv);
    }
    return face_outer_loop_polyline(static_cast<int32_t>(curves.size()), curves.data(), points) == 0 &&
           points->size() >= 4;
}

}  // namespace

// Works in a fixed order: the branches and the lobe areas are checked first, then the pinch
// vertices are merged, then the inner loops are shared out, and the faces are written last. The
// refusals that log a warning come before the merge and so leave everything as it was; a failure
// after it leaves the vertices merged.
int split_face_at_outer_pinch(gco_block* block, int32_t solid_id, int32_t face_id, int32_t c1, int32_t c2,
                              int32_t pos_c1, int32_t pos_e1, int32_t pos_c2, int32_t pos_e2, double tol) {
    if (block == nullptr) return -1;
    gco_data* slots = block->gco_data;
    gco_face* face = live_object<gco_face>(slots, block->num_ents, face_id, GCO_FACE);
    std::vector<Loop> loops;
    if (face == nullptr || !read_loops(face, &loops) || loops.empty()) return -1;
    int32_t o = pos_c1, h = pos_e1, v = pos_c2, b = pos_e2;
    if (!order_branches(loops[0], &c1, &c2, &o, &h, &v, &b)) {
        log_warn(kNoPinch, face_id, 0);
        return -1;
    }
    Loop A, B;
    make_lobes(loops[0], o, h, v, b, &A, &B);
    double sA = 0.0, sB = 0.0;
    if (!lobe_area(A, true, &sA) || !lobe_area(B, true, &sB)) return -1;
    if (sA > 0 && sB > 0) {
        log_warn(kBadLobes, face_id, 0);
        return -1;
    }
    const int32_t p1 = pinch_vertex(slots, block->num_ents, loops[0][static_cast<size_t>(o)]);
    const int32_t p2 = pinch_vertex(slots, block->num_ents, loops[0][static_cast<size_t>(v)]);
    if (merge_pinch(slots, block->num_ents, p1, p2, tol) != 0) return -1;
    // Lobes of opposite orientation are a boundary and a hole hanging on it at one point. With the
    // vertex shared, the single loop describes that already, so no second face is needed.
    if ((sA < 0) != (sB < 0)) return 0;

    // Each inner loop goes with the lobe whose polyline holds its points.
    std::vector<double> polyA, polyB;
    if (!lobe_polyline(A, &polyA) || !lobe_polyline(B, &polyB)) return -1;
    const int32_t nA = static_cast<int32_t>(polyA.size() / 2), nB = static_cast<int32_t>(polyB.size() / 2);
    std::vector<Loop> with_a{A}, with_b{B};
    int last = 0;   // 1 lobe A, 2 lobe B, 0 none yet
    std::vector<size_t> unplaced;
    // Loop 0 is skipped because its entries are in A and B already. The order of the inner loops
    // matters, since a loop that cannot be placed by its own points follows the last one that
    // could.
    for (size_t L = 1; L < loops.size(); ++L) {
        int place = 0;
        for (const Entry& e : loops[L]) {
            for (const double f : {0.3333, 0.6666}) {
                double p[3];
                if (e.uv == nullptr || eval_pcurve(e.uv, 1, &f, 1, p) != 0) continue;
                // The result is 0 for a point inside the polygon, -1 outside and 1 on it. A loop
                // is placed when exactly one lobe holds the point and the other excludes it;
                // inside both, outside both or on a line leaves it open.
                const int inA = point_in_uv_polygon(nA, polyA.data(), p);
                const int inB = point_in_uv_polygon(nB, polyB.data(), p);
                // A point on a polyline (1) places nothing.
                if (inA == -1 && inB == 0) place = 2;
                if (inA == 0 && inB == -1) place = 1;
                // Until a loop has been placed, two points of each curve are tried in turn.
                // Afterwards the search ends with the loop's first curve and its first point that
                // can be evaluated, and an undecided result falls back on last.
                if (place != 0 || last != 0) break;
            }
            if (place != 0 || last != 0) break;
        }
        if (place == 0) place = last;
        if (place == 0) {
            // Nothing placed yet: the lobe whose polyline passes nearer the
            // loop's first point.
            double p[3] = {0, 0, 0};
            const double f = 0.0;
            if (!loops[L].empty() && loops[L][0].uv != nullptr && eval_pcurve(loops[L][0].uv, 1, &f, 1, p) == 0)
                place = nearest_point_gap(polyA, p) <= nearest_point_gap(polyB, p) ? 1 : 2;
            else
                place = 2;
        } else {
            // A choice by nearness does not set last, so it is not passed on to later loops, and
            // they are still tried with all their points.
            last = place;
        }
        (place == 1 ? with_a : with_b).push_back(loops[L]);
    }
    int32_t made = 0;
    if (create_pinch_face(block, solid_id, face_id, with_a, &made) != 0) {
        if (made == 0) return -1;
    }
    // The block may have grown, so the slot array and the face are looked up again before the old
    // face is rewritten.
    slots = block->gco_data;
    face = live_object<gco_face>(slots, block->num_ents, face_id, GCO_FACE);
    // Up to this write the old face still lists lobe A's curves too. Since write_loops frees
    // arrays and not curves, they live on under the new face.
    if (face == nullptr || !write_loops(face, with_b)) {
        // The new face owns lobe A's curves; drop the old face's pointers to them.
        return -1;
    }
    return made > 0 && slot_entity_type(slots, made) == GCO_FACE ? 0 : -1;
}

// Follows the same order as the outer split, but the other inner loops are not shared out: they
// all stay with the old face, and the new face gets a single loop.
int split_inner_loop_at_pinch(gco_block* block, int32_t solid_id, int32_t face_id, int32_t loop, int32_t c1,
                              int32_t c2, int32_t pos_c1, int32_t pos_e1, int32_t pos_c2, int32_t pos_e2,
                              double tol) {
    if (block == nullptr) return -1;
    gco_data* slots = block->gco_data;
    gco_face* face = live_object<gco_face>(slots, block->num_ents, face_id, GCO_FACE);
    std::vector<Loop> loops;
    if (face == nullptr || !read_loops(face, &loops) || loop < 1 || loop >= static_cast<int32_t>(loops.size()))
        return -1;
    Loop& L = loops[static_cast<size_t>(loop)];
    int32_t o = pos_c1, h = pos_e1, v = pos_c2, b = pos_e2;
    if (!order_branches(L, &c1, &c2, &o, &h, &v, &b)) {
        log_warn(kNoPinch, face_id, loop);
        return -1;
    }
    Loop A, B;
    make_lobes(L, o, h, v, b, &A, &B);
    double sA = 0.0, sB = 0.0;
    if (!lobe_area(A, false, &sA) || !lobe_area(B, false, &sB)) return -1;
    const int32_t p1 = pinch_vertex(slots, block->num_ents, L[static_cast<size_t>(o)]);
    const int32_t p2 = pinch_vertex(slots, block->num_ents, L[static_cast<size_t>(v)]);
    if (sA > 0 && sB > 0) {
        // Two lobes of inner orientation are two holes meeting at a point, which one loop can
        // describe once the vertex is shared. This is done just for a lobe B of two entries; other
        // sizes are refused before a vertex is touched.
        if (B.size() == 2 && p1 != p2 && p1 > 0 && p2 > 0) return merge_vertices(slots, block->num_ents, p1, p2, tol);
        log_warn(kBadLobes, face_id, loop);
        return -1;
    }
    if (sA < 0 && sB < 0) {
        log_warn(kBadLobes, face_id, loop);
        return -1;
    }
    if (merge_pinch(slots, block->num_ents, p1, p2, tol) != 0) return -1;
    // With sA = -3 and sB = 2 lobe A bounds the new face and lobe B remains the hole. A and B are
    // copies, so overwriting L further down does not disturb them.
    const bool a_outer = sA < 0;
    const Loop& outer = a_outer ? A : B;
    const Loop& kept = a_outer ? B : A;
    int32_t made = 0;
    if (create_pinch_face(block, solid_id, face_id, {outer}, &made) != 0 && made == 0) return -1;
    // L refers into loops, so this replaces the split loop in place and the write below keeps the
    // other loops at their index.
    L = kept;
    slots = block->gco_data;
    face = live_object<gco_face>(slots, block->num_ents, face_id, GCO_FACE);
    if (face == nullptr || !write_loops(face, loops)) return -1;
    return made > 0 ? 0 : -1;
}

// Checks the positions twice, within the loops and in the flat arrays, then builds the joined loop
// beside the old ones and writes it. The edges keep their face, so no edge entry changes. The
// bounds on loop_a and loop_b also keep the two loops distinct.
int join_face_loops_at_pinch(gco_data* slots, int32_t num_ents, int32_t face_id, int32_t loop_a, int32_t loop_b,
                             int32_t c1, int32_t d, int32_t flat_c1, int32_t e1, int32_t s, int32_t flat_e1,
                             int32_t c2, int32_t o, int32_t flat_c2, int32_t e2, int32_t w, int32_t flat_e2,
                             double tol) {
    gco_face* face = live_object<gco_face>(slots, num_ents, face_id, GCO_FACE);
    std::vector<Loop> loops;
    if (face == nullptr || !read_loops(face, &loops)) return -1;
    const int32_t nl = static_cast<int32_t>(loops.size());
    if (loop_a < 0 || loop_b <= loop_a || loop_b >= nl) return -1;
    const Loop& A = loops[static_cast<size_t>(loop_a)];
    const Loop& B = loops[static_cast<size_t>(loop_b)];
    const int32_t na = static_cast<int32_t>(A.size()), nb = static_cast<int32_t>(B.size());
    if (d < 0 || d >= na || s < 0 || s >= na || o < 0 || o >= nb || w < 0 || w >= nb) return -1;
    if (A[static_cast<size_t>(d)].edge != c1 || A[static_cast<size_t>(s)].edge != e1 ||
        B[static_cast<size_t>(o)].edge != c2 || B[static_cast<size_t>(w)].edge != e2) {
        log_warn(kNoPinch, face_id, loop_b);
        return -1;
    }
    // The flat positions must name the same entries.
    int32_t first_a = 0, first_b = 0;
    // With loops of 4, 3 and 5 entries and loop_b = 2, first_b is 7, so a branch at o = 1 must
    // come with flat position 8. A mismatch means the caller's positions belong to different
    // entries.
    for (int32_t k = 0; k < loop_a; ++k) first_a += static_cast<int32_t>(loops[static_cast<size_t>(k)].size());
    for (int32_t k = 0; k < loop_b; ++k) first_b += static_cast<int32_t>(loops[static_cast<size_t>(k)].size());
    if (flat_c1 != first_a + d || flat_e1 != first_a + s || flat_c2 != first_b + o || flat_e2 != first_b + w) {
        log_warn(kNoPinch, face_id, loop_b);
        return -1;
    }
    const int32_t p1 = pinch_vertex(slots, num_ents, A[static_cast<size_t>(d)]);
    const int32_t p2 = pinch_vertex(slots, num_ents, B[static_cast<size_t>(o)]);
    if (p1 <= 0 || p2 <= 0) return -1;
    // The path goes along loop a to the pinch, once round loop b and back into loop a. With na =
    // 4, d = 1, s = 2 and nb = 3, o = 0, w = 1 the result is a0, a1, b1, b2, b0, a2, a3, each
    // entry once.
    Loop joined;
    for (int32_t i = 0; i <= d; ++i) joined.push_back(A[static_cast<size_t>(i)]);
    for (int32_t i = w; i < nb; ++i) joined.push_back(B[static_cast<size_t>(i)]);
    // When c2 is the last entry, w is 0 and the run above has taken all of loop b; adding 0..o
    // would repeat it. The test on d and s below does the same for loop a.
    if (o < w)
        for (int32_t i = 0; i <= o; ++i) joined.push_back(B[static_cast<size_t>(i)]);
    if (d < s)
        for (int32_t i = s; i < na; ++i) joined.push_back(A[static_cast<size_t>(i)]);
    std::vector<Loop> result;
    for (int32_t k = 0; k < nl; ++k) {
        if (k == loop_b) continue;
        result.push_back(k == loop_a ? joined : loops[static_cast<size_t>(k)]);
    }
    // Written before the merge, so that running out of memory changes neither loops nor vertices.
    // The pinch vertices were read earlier from the old loops.
    if (!write_loops(face, result)) return -1;
    if (p1 != p2 && merge_vertices(slots, num_ents, p1, p2, tol) != 0) return -1;
    return 0;
}
