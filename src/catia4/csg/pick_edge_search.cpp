// Edges between the picked faces of a fillet or chamfer (see
// pick_edge_search.h).
#include "catia4/csg/pick_edge_search.h"

#include <algorithm>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "catia4/brep/brep_conventions.h"
#include "catia4/brep/face_entities.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/csg/face_references.h"
#include "catia4/csg/feature_frame.h"
#include "catia4/csg/pick_geometry.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/read_id_map.h"
#include "gco/gco_types.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/topology.h"

namespace {

// Finds the edges where two picked faces meet, and the edges that run on tangentially from a
// feature's existing edge list. Both searches read the picked faces into scratch slots, build a
// search box from the face boxes, and read the local solid's candidate faces in that box one after
// another. The first keeps edges lying on both picked surfaces and lets the trims select among
// them; the second tests curves for tangency. Results are CATIA entity numbers rather than slots,
// so they outlast the scratch slots, which are released after each candidate and each pair.
bool feature_debug() { return get_cat_debug_level() == KW_FEATURE_DEBUG_LEVEL; }

// The pick tolerance: 0.01 mm in model units.
double pick_tolerance() { return 0.01 / brep_unit_scale(); }

// The faces of a reference behind its debug head line: each "%6d ", a new
// "Debug: Faces " line before faces 0, 10, 20, ... of a list of more than
// two, and the line's end.
void dump_faces(const face_ref& ref) {
    for (int32_t i = 0; i < ref.nface && ref.faces != nullptr; ++i) {
        // A list of 12 faces is broken before faces 0 and 10, while one or two faces stay on the
        // head line.
        if (ref.nface > 2 && i % 10 == 0) {
            log_continue("\n");
            log_debug("Debug: Faces ");
        }
        log_continue("%6d ", ref.faces[i]);
    }
    log_continue("\n");
}

void dump_pick(const edge_pick& pick) {
    if (!feature_debug()) return;
    // The primitive is printed as prim / 8 + 1, so a stored 16 shows as 3.
    log_debug("<DEBUG>: Face 1 type %3d pos %3d prim %6d nface %3d", pick.face1.type, pick.face1.pos,
              pick.face1.prim / 8 + 1, pick.face1.nface);
    dump_faces(pick.face1);
    log_debug("<DEBUG>: Face 2 type %3d pos %3d prim %6d nface %3d", pick.face2.type, pick.face2.pos,
              pick.face2.prim / 8 + 1, pick.face2.nface);
    dump_faces(pick.face2);
    for (int32_t i = 0; i < pick.ntrims && pick.trims != nullptr; ++i) {
        const face_ref& t = pick.trims[i];
        log_debug("<DEBUG>: Trim %d type %3d pos %3d prim %6d nface %3d", i, t.type, t.pos, t.prim / 8 + 1, t.nface);
        dump_faces(t);
    }
}

// The faces of the operand's local solid, owned.
struct LocalFaces {
    // The array must come from new[]. Pass this struct by reference: a copy would delete the same
    // array twice.
    int32_t* faces = nullptr;
    int32_t count = 0;
    ~LocalFaces() { delete[] faces; }
};

// One picked face read into scratch slots: its surface slot (0 when nothing
// was read), its base element and its box.
struct PickedFace {
    int32_t surface = 0;
    int32_t base = 0;
    bool has_box = false;
    double box[6] = {0, 0, 0, 0, 0, 0};
};

// Reads the face, its base element and its box independently, so a face without a surface can
// still supply a box and the other way round. A failed box read overwrites *status; callers look
// at surface and has_box to decide whether the pair is usable.
PickedFace read_picked_face(int32_t model, int32_t entity, gco_block* block, ReadIdMap gco_ids, int32_t* counter,
                            int32_t* status) {
    PickedFace p;
    const gco_face* face = read_pick_face(model, entity, block, gco_ids, counter, &p.surface, status);
    p.base = entity;
    if (face != nullptr) {
        int32_t child = 0, child_type = 0, child_status = 0;
        // The child lookup gets the address of a copy, so entity still names the face for the box
        // read below.
        int32_t e = entity;
        get_entity_child(model, &e, &child, &child_type, &child_status);
        // The base is the entity itself when the face could not be read, and 0 when the face was
        // read but its child was not found.
        p.base = child_status == 0 ? child : 0;
    }
    int32_t box_status = 0;
    get_face_box(entity, p.box, &box_status);
    p.has_box = box_status == 0;
    if (box_status != 0) *status = box_status;
    return p;
}

// The union of the known boxes widened by t; false when neither is known.
bool union_box(const PickedFace& a, const PickedFace& b, double t, double out[6]) {
    if (!a.has_box && !b.has_box) return false;
    for (int axis = 0; axis < 3; ++axis) {
        // Boxes are stored as low and high per axis: indices 0 and 1, then 2 and 3, then 4 and 5.
        // With [0, 10], [8, 20] and t = 0.01 the union is [-0.01, 20.01].
        const int lo = 2 * axis, hi = lo + 1;
        if (a.has_box && b.has_box) {
            out[lo] = std::min(a.box[lo], b.box[lo]) - t;
            out[hi] = std::max(a.box[hi], b.box[hi]) + t;
        } else {
            const double* known = a.has_box ? a.box : b.box;
            out[lo] = known[lo] - t;
            out[hi] = known[hi] + t;
        }
    }
    return true;
}

// The overlap of the two boxes widened by t (one box widened when only it
// is known, with a warning); false, with an error line, when neither is.
bool overlap_box(const PickedFace& a, const PickedFace& b, double t, double out[6]) {
    if (a.has_box && b.has_box) {
        for (int axis = 0; axis < 3; ++axis) {
            const int lo = 2 * axis, hi = lo + 1;
            // With [0, 10], [8, 20] and t = 0.01 this gives [7.99, 10.01]. Boxes further apart
            // than 2t give a low above the high, and the function still returns true; the caller's
            // wider second round covers that case.
            out[lo] = std::max(a.box[lo], b.box[lo]) - t;
            out[hi] = std::min(a.box[hi], b.box[hi]) + t;
        }
        return true;
    }
    if (a.has_box) log_warn("<WARNING>: Failed to get volume for face 2\n");
    if (b.has_box) log_warn("<WARNING>: Failed to get volume for face 1\n");
    // At most one box is known here, so the union is simply that box widened.
    if (!union_box(a, b, t, out)) {
        log_error("<ERROR>: Failed to get volumes\n");
        return false;
    }
    return true;
}

// The live edge of an edge use and the CATIA entity number of its curve
// (the curve slot's he_id); false for anything else.
bool edge_and_curve(const gco_block* block, int32_t e, int32_t* curve, int32_t* he_id) {
    // The range test comes first because e indexes the slot array. On false the outputs are left
    // as they were.
    if (e <= 0 || e >= block->max_ents || slot_entity_type(block->gco_data, e) != GCO_EDGE) return false;
    const auto* edge = static_cast<const gco_edge*>(block->gco_data[e].entity);
    const int32_t c = edge->curvid;
    // A curve without a positive he_id is refused, since the searches identify and return edges by
    // that number.
    if (c <= 0 || c >= block->max_ents || block->gco_data[c].header == nullptr || block->gco_data[c].he_id <= 0)
        return false;
    *curve = c;
    *he_id = block->gco_data[c].he_id;
    return true;
}

bool contains(const std::vector<int32_t>& list, int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Returns a new[] array that the receiver must delete[]. An empty result and a failed allocation
// both give null with *count 0.
int32_t* new_result(const std::vector<int32_t>& result, int32_t* count) {
    *count = 0;
    if (result.empty()) return nullptr;
    auto* out = new (std::nothrow) int32_t[result.size()];
    if (out == nullptr) return nullptr;
    std::copy(result.begin(), result.end(), out);
    *count = static_cast<int32_t>(result.size());
    return out;
}

// The search of one pair of picked faces.
struct PairSearch {
    int32_t model;
    gco_block* block;
    PickScratchMap& map;
    int32_t* counter;
    int32_t* status;
    double t;
    int32_t s1, s2;                     // the picked faces' surface slots
    const std::vector<int32_t>& trims;  // the trims' surface slots
    std::vector<int32_t>& result;
    int32_t tracker = 0;
    int32_t found = 0;

    // The curve slot the entity map gives for the last result entry; -1 when none.
    int32_t last_result_curve() const {
        // The last entry is an entity number, so the id map has to turn it back into a curve slot
        // before its geometry can be compared.
        const int32_t h = result.empty() ? 0 : result.back();
        const ReadIdMap ids = map.ids();
        return in_id_map(ids, h) ? ids[h] : -1;
    }

    bool on_surface(int32_t sg, int32_t edge, int32_t s) const {
        gco_data* all = block->gco_data;
        // A candidate lying on the picked surface itself has the same he_id, so its edges count as
        // on that surface without the geometric test.
        if (sg > 0 && all[sg].he_id == all[s].he_id) return true;
        return edge_on_surface(edge, s, t, all) == 1;
    }

    // The edges of one domain, from edge use q on.
    void walk_domain(const gco_face& face, int32_t sg, int32_t first, int32_t n) {
        // pending is 0 with no open chain, otherwise the negative end class of the edge that
        // opened it. It is local, so a chain never carries over into another domain.
        int pending = 0;
        size_t chain_start = result.size();
        for (int32_t q = first; q < first + n; ++q) {
            int32_t curve = 0, h = 0;
            // An edge already in the result, for instance met again from the neighbouring face, is
            // skipped before it can touch the tracker or the chain state.
            if (!edge_and_curve(block, face.edgeptr[q], &curve, &h) || contains(result, h)) continue;
            const int32_t e = face.edgeptr[q];
            if (!on_surface(sg, e, s1) || !on_surface(sg, e, s2)) continue;
            // The tracker counts the distinct edges on both surfaces by its
            // sign; the common edge met again from the face across it is
            // the same edge.
            if (tracker == 0) {
                tracker = h;
            } else if (tracker != h && tracker != -h) {
                tracker = -tracker;
            }
            int r = 0;
            bool accepted = true;
            // Kept because pending is updated before the edge is stored, and the code below must
            // still tell an opening edge from a closing one.
            const int pending_before = pending;
            if (!trims.empty()) {
                gco_data* all = block->gco_data;
                r = classify_edge_ends(curve, static_cast<int32_t>(trims.size()), trims.data(), t, all);
                int tangent = 0;
                // An edge the trims do not classify (r = 0) can be accepted only while a chain is
                // open, and then only if it is tangential to the last stored edge.
                if (r != 0 || pending != 0) {
                    const int32_t last = last_result_curve();
                    // The sign class of the opening edge decides the argument order: for -1 the
                    // stored curve comes first, for -2 the new one does.
                    if (pending == -1) tangent = check_curves_tangential(last, curve, t, all);
                    if (pending == -2) tangent = check_curves_tangential(curve, last, t, all);
                }
                accepted = r != 0 || tangent == 1;
                // The first negative class opens a chain and the next one closes it. Classes -1, 0
                // (tangential), -2 take pending from 0 to -1, leave it at -1, then return it to 0,
                // and all three edges are kept.
                if (r < 0 && pending == 0) {
                    pending = r;
                } else if (r < 0 && pending < 0) {
                    pending = 0;
                }
            }
            if (!accepted) continue;
            // Flips the sign so that an accepted edge is not taken for a refused one: a lone edge
            // 57 refused by the trims leaves 57, an accepted one leaves -57.
            tracker = -tracker;
            ++found;
            // Taken before the push, so that dropping an unclosed chain removes its opening edge
            // too.
            if (r < 0 && pending_before == 0) chain_start = result.size();
            result.push_back(h);
        }
        // A chain one end started and nothing closed: with an even number of
        // trims both ends must close it.
        if (pending < 0 && trims.size() % 2 == 0 && chain_start < result.size()) result.resize(chain_start);
    }

    // One round over the candidates of the search box.
    void round(const LocalFaces& local, const double box[6], int32_t c1, int32_t c2) {
        int32_t ncand = 0;
        int32_t* candidates = find_candidate_faces(model, local.count, local.faces, box, c1, c2, &ncand, status);
        // The picked faces and trims were read before this point, so releasing from base on drops
        // just the candidate and keeps their slots usable.
        const int32_t base = *counter;
        tracker = 0;
        for (int32_t i = 0; i < ncand; ++i) {
            if (feature_debug()) log_debug("<DEBUG>: Read face %d %d\n", i, candidates[i]);
            int32_t sg = 0;
            const gco_face* face = read_pick_face(model, candidates[i], block, map.ids(), counter, &sg, status);
            if (*status == 0 && face != nullptr) {
                int32_t q = 0;
                for (int32_t d = 0; d < face->ndom; ++d) {
                    const int32_t n = face->nedges ? face->nedges[d] : 0;
                    if (n <= 0) continue;
                    // Edge uses of all domains lie in one array. Counts 4 and 3 walk uses 0 to 3
                    // and then 4 to 6; q is where the next domain starts.
                    walk_domain(*face, sg, q, n);
                    q += n;
                }
            }
            // The release needs the counter's end value, so it must come before the reset.
            map.release(block, base, *counter);
            *counter = base;
        }
        delete[] candidates;
    }
};

// The feature's edge list: the GCO ids of the edges of the feature entity's
// feature_info.
std::vector<int32_t> feature_edges(const gco_block* block, int32_t feature_id) {
    // The entries are slots of the block, not CATIA entity numbers; edge_curve turns them into
    // curve slots.
    std::vector<int32_t> edges;
    const feature_info* info = feature_entity_info(block, feature_id);
    if (info == nullptr || info->ids_a == nullptr) return edges;
    for (int32_t i = 0; i < info->n_ids_a; ++i) edges.push_back(info->ids_a[i]);
    return edges;
}

// The curve slot of an edge of the block; -1 when it is none.
int32_t edge_curve(const gco_block* block, int32_t e) {
    if (e <= 0 || e >= block->max_ents || slot_entity_type(block->gco_data, e) != GCO_EDGE) return -1;
    return static_cast<const gco_edge*>(block->gco_data[e].entity)->curvid;
}

}  // namespace

// Tries the face pairs in order and stops at the first one that yields an edge. Each pair is
// searched in the overlap of its boxes first, then in their union if nothing was accepted.
int32_t* find_pick_edges(int32_t model, int32_t sub_type, const edge_pick* pick, ReadIdMap gco_ids, gco_block* block,
                         int32_t* count, int32_t* status) {
    *count = 0;
    if (pick == nullptr || block == nullptr) return nullptr;
    LocalFaces local;
    local.faces = get_operand_local_solid_faces(sub_type, &local.count);
    if (local.faces == nullptr) {
        log_error("<Error>: Failed to get faces for local solid\n");
        return nullptr;
    }
    dump_pick(*pick);
    // With a unit scale of 1 this is 0.01, with 1000 it is 0.00001. The same value widens the
    // boxes and serves the geometric tests.
    const double t = pick_tolerance();
    PickScratchMap map(gco_ids);
    std::vector<int32_t> result;
    int32_t tracker = 0;
    bool stop = false;
    try {
        for (int32_t i1 = 0; i1 < pick->face1.nface && pick->face1.faces && result.empty() && !stop; ++i1) {
            for (int32_t i2 = 0; i2 < pick->face2.nface && pick->face2.faces && result.empty() && !stop; ++i2) {
                const int32_t first = block->num_ents;
                int32_t counter = first;
                const PickedFace p1 =
                    read_picked_face(model, pick->face1.faces[i1], block, map.ids(), &counter, status);
                const PickedFace p2 =
                    read_picked_face(model, pick->face2.faces[i2], block, map.ids(), &counter, status);
                double box[6];
                if (!overlap_box(p1, p2, t, box)) {
                    map.release(block, first, counter);
                    // Having neither box ends the whole search, not just this pair.
                    stop = true;
                    break;
                }
                // A picked face that cannot be read gives no surface to test
                // the edges against: the pair is skipped.
                if (p1.surface <= 0 || p2.surface <= 0) {
                    map.release(block, first, counter);
                    continue;
                }
                std::vector<int32_t> trims;
                for (int32_t k = 0; k < pick->ntrims && pick->trims; ++k) {
                    int32_t slot = 0;
                    const face_ref& trim = pick->trims[k];
                    if (trim.nface > 0 && trim.faces)
                        read_pick_face(model, trim.faces[0], block, map.ids(), &counter, &slot, status);
                    // A trim that has no face or cannot be read still adds its slot, possibly 0,
                    // so the size stays equal to ntrims and the even or odd test on chains counts
                    // the picked trims.
                    trims.push_back(slot);
                }
                PairSearch search{model, block, map, &counter, status, t, p1.surface, p2.surface, trims, result};
                search.round(local, box, p1.base, p2.base);
                if (search.found == 0) {
                    if (feature_debug()) log_debug("<DEBUG>: Minimal volumn search failed\n");
                    // The return value can be ignored: overlap_box succeeded, so at least one box
                    // is known. If only one is, this round repeats the same box.
                    union_box(p1, p2, t, box);
                    search.round(local, box, p1.base, p2.base);
                }
                tracker = search.tracker;
                map.release(block, first, counter);
                if (feature_debug()) log_debug("<DEBUG>: Found %d edges\n", search.found);
            }
        }
    } catch (const std::bad_alloc&) {
        log_error("ERROR  : unable to extend storage - no memory\n");
        return nullptr;
    }
    // A positive tracker names an edge that lay on both surfaces but was refused by the trims; it
    // is returned rather than nothing.
    if (result.empty() && tracker > 0) {
        log_debug("<DEBUG>: only found one edge but failed on trimming\n");
        result.push_back(tracker);
    }
    return new_result(result, count);
}

// Unlike find_pick_edges this visits every face pair, ignores the trims and does not require an
// edge to lie on the picked surfaces. New edges are compared with the feature's original list
// only, so an edge tangential merely to a newly found one is not added.
int32_t* find_tangent_gap_edges(int32_t model, int32_t sub_type, const edge_pick* pick, int32_t feature_id,
                                ReadIdMap gco_ids, gco_block* block, int32_t* count, int32_t* status) {
    *count = 0;
    if (pick == nullptr || block == nullptr) return nullptr;
    const std::vector<int32_t> edges = feature_edges(block, feature_id);
    LocalFaces local;
    local.faces = get_operand_local_solid_faces(sub_type, &local.count);
    if (local.faces == nullptr) return nullptr;
    dump_pick(*pick);
    // Nothing can continue an empty edge list.
    if (edges.empty()) return nullptr;
    const double t = pick_tolerance();
    PickScratchMap map(gco_ids);
    std::vector<int32_t> result;
    try {
        for (int32_t i1 = 0; i1 < pick->face1.nface && pick->face1.faces; ++i1) {
            for (int32_t i2 = 0; i2 < pick->face2.nface && pick->face2.faces; ++i2) {
                const int32_t first = block->num_ents;
                int32_t counter = first;
                const PickedFace p1 =
                    read_picked_face(model, pick->face1.faces[i1], block, map.ids(), &counter, status);
                const PickedFace p2 =
                    read_picked_face(model, pick->face2.faces[i2], block, map.ids(), &counter, status);
                // The picked faces supply just their boxes and base elements here, so a face whose
                // surface could not be read still takes part.
                double box[6];
                // Without either box there is no region to search.
                if (!union_box(p1, p2, t, box)) {
                    map.release(block, first, counter);
                    continue;
                }
                int32_t ncand = 0;
                int32_t* candidates =
                    find_candidate_faces(model, local.count, local.faces, box, p1.base, p2.base, &ncand, status);
                const int32_t base = counter;
                for (int32_t i = 0; i < ncand; ++i) {
                    int32_t sg = 0;
                    const gco_face* face =
                        read_pick_face(model, candidates[i], block, map.ids(), &counter, &sg, status);
                    int32_t total = 0;
                    // Domain boundaries do not matter for this test, so the positive counts are
                    // summed and the edge uses walked as one run: counts 4, 0 and 3 give 7.
                    for (int32_t d = 0; face != nullptr && face->nedges && d < face->ndom; ++d)
                        total += std::max(face->nedges[d], 0);
                    for (int32_t q = 0; *status == 0 && face != nullptr && q < total; ++q) {
                        int32_t curve = 0, h = 0;
                        if (!edge_and_curve(block, face->edgeptr[q], &curve, &h) || contains(result, h)) continue;
                        gco_data* all = block->gco_data;
                        bool accepted = false;
                        // Tangency is tested with the curves in both orders. The reversed pass
                        // runs only if no edge of the list matched in the first.
                        for (size_t k = 0; k < edges.size() && !accepted; ++k) {
                            const int32_t c = edge_curve(block, edges[k]);
                            accepted = c > 0 && check_curves_tangential(curve, c, t, all) == 1;
                        }
                        for (size_t k = 0; k < edges.size() && !accepted; ++k) {
                            const int32_t c = edge_curve(block, edges[k]);
                            accepted = c > 0 && check_curves_tangential(c, curve, t, all) == 1;
                        }
                        if (accepted) result.push_back(h);
                    }
                    map.release(block, base, counter);
                    counter = base;
                }
                delete[] candidates;
                map.release(block, first, counter);
            }
        }
    } catch (const std::bad_alloc&) {
        log_error("ERROR  : unable to extend storage - no memory\n");
        return nullptr;
    }
    // Entries are entity numbers, unique across all pairs because of the test against result
    // above.
    return new_result(result, count);
}
