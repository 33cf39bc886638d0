// Feature step splitting (see step_splitting.h).
#include "catia4/csg/step_splitting.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "base/message_log.h"
#include "catia4/brep/face_entities.h"
#include "catia4/csg/feature_frame.h"
#include "catia4/csg/feature_picks.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/topology.h"

namespace {

// Walks the steps of a csol and turns a fillet or chamfer step whose pick holds differing values
// into a chain of steps with one value apiece. For such a step the values are sorted and cut into
// portions of equal value, the primitive is copied once per further portion, the edges are shared
// out, and the new steps are inserted. The slot ids of the copies link the stages: they receive
// the edges and values, and then become the third entry of the inserted steps. The order matters,
// because edges are shared out from the primitive's old list before that list is replaced.
constexpr int32_t kFilletStep = 11;
constexpr int32_t kChamferStep = 13;

// One value of a fillet or chamfer pick: the picked edge's place and its values.
struct SplitValue {
    int32_t index;  // position in the pick's values and among the primitive's picked edges
    double a;       // radius, or first offset
    double b;       // second offset (chamfer)
    double c;       // angle (chamfer)
};

// Exact comparison, without a tolerance: radii 2.0 and 2.0001 end up in different portions. For a
// fillet b and c are 0 and are not looked at.
bool same_split_value(const SplitValue& x, const SplitValue& y, bool chamfer) {
    return chamfer ? x.a == y.a && x.b == y.b && x.c == y.c : x.a == y.a;
}

// Largest first by radius or first offset; for a chamfer then, within each
// run of equal first offsets, by second offset or angle.
void order_split_values(std::vector<SplitValue>& v, bool chamfer) {
    const size_t n = v.size();
    // Writing the bound as b + 1 < n keeps an empty list from wrapping the unsigned size. The swap
    // moves the whole SplitValue, so index still names the original edge after sorting. The sort
    // is not stable: radii 2, 5, 2, 3 at places 0 to 3 become 5, 3, 2, 2 from places 1, 3, 2, 0.
    for (size_t b = 0; b + 1 < n; ++b) {
        for (size_t p = b + 1; p < n; ++p) {
            if (v[p].a > v[b].a) std::swap(v[b], v[p]);
        }
    }
    if (!chamfer) return;
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        // Moves on until i is the last member of a run of equal first offsets. With first offsets
        // 4, 4, 2 the run 0 to 1 is handled at i = 1, start becomes 2, and the last value forms a
        // run of its own with nothing to exchange.
        if (i + 1 < n && v[i + 1].a == v[i].a) continue;
        for (size_t b = start; b < i; ++b) {
            for (size_t p = b + 1; p <= i; ++p) {
                if (v[p].b > v[b].b || v[p].c > v[b].c) std::swap(v[b], v[p]);
            }
        }
        start = i + 1;
    }
}

// The fillet or chamfer object of the psol in slot id (both null when the
// slot holds no such psol).
struct SplitFeature {
    pfill* fillet = nullptr;
    pchmf* chamfer = nullptr;
    // Null when neither pointer is set, which is how callers detect that the slot did not hold the
    // wanted kind of feature.
    feature_info* info() const { return fillet ? fillet->finfo : chamfer ? chamfer->finfo : nullptr; }
};

SplitFeature split_feature_at(const gco_block* block, int32_t id, bool chamfer) {
    SplitFeature f;
    // The range test comes first because the id is taken from a step's entries and is used as an
    // index into the slot table.
    if (id < 0 || id >= block->num_ents || slot_entity_type(block->gco_data, id) != GCO_PSOL) return f;
    const auto* p = static_cast<const psol*>(block->gco_data[id].entity);
    if (!p || !p->prim.record) return f;
    // The subtype decides what the untyped record is cast to, so it must agree with the requested
    // kind. A chamfer psol asked for as a fillet leaves both pointers null.
    if (!chamfer && p->subtype == PSOL_FILLET) f.fillet = static_cast<pfill*>(p->prim.record);
    if (chamfer && p->subtype == PSOL_CHAMFER) f.chamfer = static_cast<pchmf*>(p->prim.record);
    return f;
}

// Gives the feature the value (a chamfer also its kind from the three values).
void set_split_value(const SplitFeature& f, const SplitValue& v, int32_t id) {
    if (f.fillet) {
        set_prim_value(&f.fillet->fillet_radius, v.a);
        if (feature_debug_on()) log_debug("<FEAT> : Fillet %d Radius %f \n", id, v.a);
        return;
    }
    // Equal offsets win over the angle: (2, 2, 45) gives option 1, (3, 2, 30) gives option 3 and
    // (3, 2, 0) gives option 2.
    f.chamfer->option = v.a == v.b ? 1 : v.c > 0 ? 3 : 2;
    set_prim_value(&f.chamfer->values[0], v.a);
    set_prim_value(&f.chamfer->values[1], v.b);
    set_prim_value(&f.chamfer->values[2], v.c);
    if (feature_debug_on())
        log_debug("<FEAT> : Chamfer %d Offset1 %f Offset2 %f Offset Angle %f \n", id, v.a, v.b, v.c);
}

// A new gco_malloc'd copy of the ids (null for none); false without memory.
bool gco_id_array(const std::vector<int32_t>& ids, int32_t** out) {
    *out = nullptr;
    // An empty list counts as success with a null array, so callers must test the return value and
    // not the pointer.
    if (ids.empty()) return true;
    *out = static_cast<int32_t*>(gco_malloc(ids.size() * sizeof(int32_t)));
    if (!*out) return false;
    std::copy(ids.begin(), ids.end(), *out);
    return true;
}

// The edges (and faces, with their flags) of one portion of a split feature.
struct SplitPortion {
    std::vector<int32_t> edges, faces, face_flags;
};

// Gives the feature_info the portion's edges (and faces when they are kept
// one per edge); false without memory (feature_info unchanged).
bool give_portion(feature_info* info, const SplitPortion& p, bool faces) {
    int32_t *edges = nullptr, *face_ids = nullptr, *flags = nullptr;
    // The new arrays are allocated before an old one is freed, which is what lets a failure leave
    // the feature_info as it was. The pointers start as null, so freeing those not yet allocated
    // does nothing.
    if (!gco_id_array(p.edges, &edges) ||
        (faces && (!gco_id_array(p.faces, &face_ids) || !gco_id_array(p.face_flags, &flags)))) {
        std::free(edges);
        std::free(face_ids);
        std::free(flags);
        return false;
    }
    std::free(info->ids_a);
    info->ids_a = edges;
    info->n_ids_a = static_cast<int32_t>(p.edges.size());
    // Without one face per edge, ids_b, values_b and n_ids_b stay untouched. The flags have no
    // count of their own and share n_ids_b, so the two arrays are replaced together.
    if (faces) {
        std::free(info->ids_b);
        std::free(info->values_b);
        info->ids_b = face_ids;
        info->values_b = flags;
        info->n_ids_b = static_cast<int32_t>(p.faces.size());
    }
    return true;
}

// Each portion's picked edges in order, each followed by the further edges
// connected to it on one side and then on the other.
std::vector<SplitPortion> distribute_split_edges(const gco_block* block, const feature_info& info,
                                                 const std::vector<SplitValue>& values,
                                                 const std::vector<int32_t>& portion_of, int32_t portions, bool faces,
                                                 bool* further_used) {
    const int32_t n = static_cast<int32_t>(values.size());
    const int32_t further_count = info.n_ids_a - n;
    // The first n entries of ids_a are the picked edges, and the rest are the candidates for
    // chaining. An index found among the candidates therefore needs n added before it can address
    // ids_a or ids_b.
    const int32_t* further = info.ids_a + n;
    std::vector<SplitPortion> out(static_cast<size_t>(portions));
    auto take = [&](SplitPortion& p, int32_t k) {
        p.edges.push_back(info.ids_a[k]);
        if (!faces) return;
        p.faces.push_back(info.ids_b[k]);
        // A primitive may have faces without flags; the portion then gets 0 for each, so that
        // faces and face_flags keep equal lengths.
        p.face_flags.push_back(info.values_b ? info.values_b[k] : 0);
    };
    for (int32_t k = 0; k < n; ++k) {
        const int32_t g = portion_of[static_cast<size_t>(k)];
        SplitPortion& p = out[static_cast<size_t>(g)];
        // k counts in sorted order while index is the place in the primitive's own lists; mixing
        // the two would give an edge another edge's value.
        const int32_t picked = values[static_cast<size_t>(k)].index;
        take(p, picked);
        if (feature_debug_on()) {
            if (faces)
                log_debug("<FEAT> : Picked Edge %d (face %d) added to portion %d \n", info.ids_a[picked],
                          info.ids_b[picked], g);
            else
                log_debug("<FEAT> : Picked Edge %d added to portion %d \n", info.ids_a[picked], g);
        }
        // Both walks start again from the picked edge. The first follows connected edges until
        // none is left, and the second picks up what still touches the picked edge, normally at
        // its other end. Used marks last across the whole distribution, so a further edge
        // reachable from two picked edges goes to the one sorted first, that is, the one with the
        // larger value.
        for (int side = 0; side < 2; ++side) {
            int32_t last = info.ids_a[picked];
            for (int32_t found;
                 (found = find_connected_edge(block, last, further_count, further, further_used)) >= 0;) {
                take(p, n + found);
                // Continuing from the edge just found makes the walk follow a chain. It ends
                // because each hit marks one candidate as used.
                last = further[found];
                if (!feature_debug_on()) continue;
                if (faces)
                    log_debug("<FEAT> : Tangential Edge %d (face %d) added to portion %d \n", last,
                              info.ids_b[n + found], g);
                else
                    log_debug("<FEAT> : Tangential Edge %d added to portion %d \n", last, g);
            }
        }
    }
    return out;
}

// Splits step s (0-based) of the csol when its values differ; the number of
// steps inserted after it. -1 when the step has no feature pick.
int32_t split_feature_step(gco_block* block, int32_t csol_id, int32_t s, int32_t* status) {
    auto* c = static_cast<csol*>(block->gco_data[csol_id].entity);
    const int32_t code = c->ops[s][0];
    const bool chamfer = code == kChamferStep;
    // A step is three numbers: the operation code, a reference to another step, and the slot of
    // the primitive it applies.
    const int32_t primitive = c->ops[s][2];
    if (feature_debug_on())
        log_debug(chamfer ? "<FEAT> : Post Processing Chamfer %d \n" : "<FEAT> : Post Processing Fillet %d \n",
                  primitive);
    // A variable-radius fillet carries its values in its own edges and has no pick.
    if (!chamfer && primitive >= 0 && primitive < block->num_ents &&
        slot_entity_type(block->gco_data, primitive) == GCO_PSOL &&
        static_cast<const psol*>(block->gco_data[primitive].entity)->subtype == PSOL_VARIABLE_FILLET)
        return 0;
    const feature_pick* pick = find_feature_pick(primitive);
    if (!pick) {
        *status = -1;
        // A negative result ends the caller's pass, whereas returning 0 with status -1, as further
        // down, lets it go on to the next step.
        return -1;
    }
    const SplitFeature feature = split_feature_at(block, primitive, chamfer);
    feature_info* info = feature.info();
    const int32_t n = pick->nvalues();
    // Only a pick of one edge per value, with as many edges as values, can
    // be split; a pick without values has nothing to split.
    if (!info || n < 1 || info->n_ids_a < n || !info->ids_a) return 0;
    // A chamfer value is read from three parallel arrays, so the two not measured by nvalues()
    // must be long enough before they are indexed.
    if (chamfer && (pick->offsets2.size() < static_cast<size_t>(n) || pick->angles.size() < static_cast<size_t>(n)))
        return 0;
    for (int32_t size : pick->group_sizes) {
        if (size != 1) return 0;
    }
    if (feature_debug_on()) {
        log_debug(chamfer ? "<FEAT> : Chamfer offset values are different and match no. of edges\n"
                          : "<FEAT> : Fillet radius values are different and match no. of edges\n");
        log_debug(chamfer ? "<FEAT> : Chamfer will be divided into separate operations\n"
                          : "<FEAT> : Fillet will be divided into separate operations\n");
    }
    std::vector<SplitValue> values;
    for (int32_t i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        values.push_back(chamfer ? SplitValue{i, pick->offsets1[k], pick->offsets2[k], pick->angles[k]}
                                 : SplitValue{i, pick->radii[k], 0, 0});
    }
    order_split_values(values, chamfer);
    // Sorted radii 5, 3, 2, 2 give portion_start {0, 1, 2} and portion_of {0, 1, 2, 2}: three
    // portions, hence two copies. Comparing neighbours only is enough when equal values stand next
    // to each other.
    std::vector<int32_t> portion_of(values.size(), 0);
    std::vector<size_t> portion_start = {0};
    for (size_t k = 1; k < values.size(); ++k) {
        if (!same_split_value(values[k], values[k - 1], chamfer)) portion_start.push_back(k);
        portion_of[k] = static_cast<int32_t>(portion_start.size()) - 1;
    }
    const int32_t portions = static_cast<int32_t>(portion_start.size());

    // The copies first, so that a copy that cannot be made leaves the step as it was.
    std::vector<int32_t> copies;
    for (int32_t t = 1; t < portions; ++t) {
        const int32_t slot = block->num_ents;
        FaceSlots room{block, nullptr};
        if (!face_slot_room(room, static_cast<int64_t>(slot) + 1) ||
            copy_gco_entity(block->gco_data, primitive, block->gco_data, slot) != 0) {
            // The failed slot is not yet counted in num_ents, so it is freed separately from the
            // finished copies. Lowering num_ents by their number then restores the count from
            // before the loop.
            if (slot < block->max_ents && block->gco_data[slot].header) free_gco_entity_slot(block->gco_data, slot);
            for (int32_t id : copies) free_gco_entity_slot(block->gco_data, id);
            block->num_ents -= static_cast<int32_t>(copies.size());
            log_error("ERROR  : no copy of feature %d for its values - csol %d\n", primitive, csol_id);
            *status = -1;
            return 0;
        }
        // Raised at once, because the next copy takes its slot from num_ents and split_feature_at
        // refuses ids at or above it.
        block->num_ents = slot + 1;
        copies.push_back(slot);
    }
    const int32_t m = info->n_ids_a;
    const bool faces = info->n_ids_b == m && info->ids_b;
    // The trailing parentheses zero the array, so every further edge starts as unused.
    std::unique_ptr<bool[]> further_used(new bool[static_cast<size_t>(m - n) + 1]());
    const std::vector<SplitPortion> parts =
        distribute_split_edges(block, *info, values, portion_of, portions, faces, further_used.get());
    if (feature_debug_on()) {
        // An edge still unused here is in no portion, so it drops out of the feature once the
        // portions replace the edge lists.
        for (int32_t f = 0; f < m - n; ++f) {
            if (!further_used[static_cast<size_t>(f)])
                log_debug("<FEAT> : Unattached Edge %d being ignored \n", info->ids_a[n + f]);
        }
    }
    for (int32_t g = 0; g < portions; ++g) {
        // Portion 0, with the largest first value, stays on the original primitive; portion g uses
        // copy g - 1.
        const int32_t id = g == 0 ? primitive : copies[static_cast<size_t>(g - 1)];
        const SplitFeature target = split_feature_at(block, id, chamfer);
        if (!target.info() || !give_portion(target.info(), parts[static_cast<size_t>(g)], faces)) {
            log_error("ERROR  : no memory for the edges of feature %d - csol %d\n", id, csol_id);
            *status = -1;
        }
        if (target.info()) set_split_value(target, values[portion_start[static_cast<size_t>(g)]], id);
    }
    // With equal values throughout there is one portion and no new step, but the primitive has
    // still had its edge list rebuilt and its value set.
    if (copies.empty()) return 0;
    if (feature_debug_on()) log_debug("<FEAT> : Adding %d new lines of history\n", static_cast<int>(copies.size()));
    // s is 0-based here and insert_split_steps counts from 1, hence s + 1.
    if (!insert_split_steps(c, s + 1, code, copies)) {
        log_error("ERROR  : no memory for the split steps of feature %d - csol %d\n", primitive, csol_id);
        *status = -1;
        return 0;
    }
    return static_cast<int32_t>(copies.size());
}

}  // namespace

int32_t find_connected_edge(const gco_block* block, int32_t edge_id, int32_t count, const int32_t* candidates,
                            bool* used) {
    auto edge_at = [block](int32_t id) -> const gco_edge* {
        if (id < 0 || id >= block->num_ents || slot_entity_type(block->gco_data, id) != GCO_EDGE) return nullptr;
        return static_cast<const gco_edge*>(block->gco_data[id].entity);
    };
    const gco_edge* edge = block ? edge_at(edge_id) : nullptr;
    if (!edge || !candidates || !used) return -1;
    // The vertex loop is the outer one, so every candidate is tried against the start vertex
    // before the end vertex counts. For an edge with vertices (7, 9) and candidates (9, 4) and (7,
    // 3) the result is 1, not 0.
    for (int end = 0; end < 2; ++end) {
        for (int32_t i = 0; i < count; ++i) {
            if (used[i]) continue;
            const gco_edge* other = edge_at(candidates[i]);
            if (other && (other->vertid[0] == edge->vertid[end] || other->vertid[1] == edge->vertid[end])) {
                used[i] = true;
                return i;
            }
        }
    }
    return -1;
}

bool insert_split_steps(csol* c, int32_t s, int32_t code, const std::vector<int32_t>& copies) {
    const int32_t added = static_cast<int32_t>(copies.size());
    if (added == 0) return true;
    const size_t total = static_cast<size_t>(c->nops) + static_cast<size_t>(added);
    // Both arrays are obtained before the csol is touched, and the old ones are freed only after
    // their contents have been carried over.
    auto* ops = static_cast<int32_t(*)[3]>(gco_calloc(total + 1, sizeof(int32_t[3])));
    auto* state = static_cast<int32_t*>(gco_calloc(total + 1, sizeof(int32_t)));
    if (!ops || !state) {
        std::free(ops);
        std::free(state);
        return false;
    }
    for (int32_t i = 0; i < s; ++i) {
        for (int v = 0; v < 3; ++v) ops[i][v] = c->ops[i][v];
        state[i] = c->op_state[i];
    }
    for (int32_t t = 1; t <= added; ++t) {
        const int32_t at = s + t - 1;  // 0-based place of 1-based step s + t
        ops[at][0] = code;
        // Step k is referred to as -k, so the new steps form a chain. After step 2, two copies
        // become step 3 with reference -2 and step 4 with reference -3.
        ops[at][1] = -(s + t - 1);
        ops[at][2] = copies[static_cast<size_t>(t - 1)];
        state[at] = 1;
    }
    for (int32_t i = s; i < c->nops; ++i) {
        ops[i + added][0] = c->ops[i][0];
        for (int v = 1; v < 3; ++v) {
            const int32_t value = c->ops[i][v];
            // References to step s now mean the last step of its chain, and later ones follow
            // their moved steps. With s = 2 and two steps added, -2 becomes -4, -3 becomes -5 and
            // -1 stays. Because s is at least 1, slot ids, which are not negative, never pass the
            // test.
            ops[i + added][v] = value <= -s ? value - added : value;
        }
        state[i + added] = c->op_state[i];
    }
    std::free(c->ops);
    std::free(c->op_state);
    c->ops = ops;
    c->op_state = state;
    c->nops = static_cast<int32_t>(total);
    return true;
}

void split_fillet_chamfer_steps(gco_block* block, int32_t csol_id, int32_t* status) {
    *status = 0;
    if (!block || csol_id < 0 || csol_id >= block->num_ents || slot_entity_type(block->gco_data, csol_id) != GCO_CSOL)
        return;
    // nops is read again on each round because a split makes the list longer.
    for (int32_t s = 0; s < static_cast<const csol*>(block->gco_data[csol_id].entity)->nops; ++s) {
        const auto* c = static_cast<const csol*>(block->gco_data[csol_id].entity);
        if (c->ops[s][0] != kFilletStep && c->ops[s][0] != kChamferStep) continue;
        const int32_t added = split_feature_step(block, csol_id, s, status);
        if (added < 0) return;
        // Skips the steps just inserted, which already carry a single value; the loop's own
        // increment then reaches the step that originally followed.
        s += added;
    }
}
