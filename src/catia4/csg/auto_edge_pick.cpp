// Automatic edge pick of fillets and chamfers (see auto_edge_pick.h and
// feature_helpers.h).
#include "catia4/csg/auto_edge_pick.h"

#include <cmath>
#include <cstdlib>

#include "base/message_log.h"
#include "catia4/brep/brep_conventions.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/csg/feature_edges.h"
#include "catia4/csg/feature_frame.h"
#include "catia4/csg/feature_helpers.h"
#include "catia4/csg/pick_edge_search.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/read_id_map.h"
#include "gco/gco_types.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"

namespace {

// Kind of an edge marked for removal in the kind list.
constexpr int32_t kRemovedEdge = -3;
// The pick kind of a secondary pick, whose lone edges are removed.
constexpr int32_t kSecondaryPick = 3;
// The one edge value of a functional feature's pick record.
constexpr int32_t kFunctionalEdgeValue = 8;

// Tests for equality, so a higher debug level does not turn these messages on.
bool pick_debug() { return get_cat_debug_level() == KW_FEATURE_DEBUG_LEVEL; }

// "<FEAT> : Found %d edges " and the entity numbers, eight to a line.
void log_found_curves(const std::vector<int32_t>& curves) {
    if (!pick_debug()) return;
    log_debug("<FEAT> : Found %d edges ", static_cast<int32_t>(curves.size()));
    for (size_t k = 0; k < curves.size(); ++k) {
        log_continue("%d ", curves[k]);
        // After every eighth number the line is closed and a new one is opened through log_debug,
        // as the first one was; log_continue only adds to the current line.
        if ((k + 1) % 8 == 0) {
            log_continue("\n");
            log_debug("%s", "");
        }
    }
    log_continue("\n");
}

// A count without a list is taken as zero, so loops bounded by this result never index a null
// ids_a.
int32_t edge_count(const feature_info* info) { return info->n_ids_a > 0 && info->ids_a ? info->n_ids_a : 0; }

// Stores each curve as edges of the feature; the edges added get the kind.
void store_curves(int32_t model, const std::vector<int32_t>& curves, int32_t kind, gco_block* block, int32_t gco_id,
                  const feature_info* info, std::vector<int32_t>* kinds, int32_t* status) {
    for (int32_t curve : curves) store_feature_edge_curve(model, curve, block, gco_id, status);
    // Keeps kinds parallel to info->ids_a, however many edges a curve added. Old entries stay and
    // only new ones get this kind: with {2, 2} and a pick of kind 3 that adds three edges the list
    // becomes {2, 2, 3, 3, 3}. This relies on edges being appended at the end.
    kinds->resize(static_cast<size_t>(edge_count(info)), kind);
}

void free_records(edge_pick** records, int32_t n) {
    if (!records) return;
    // Entries are set to null once freed, so a later call on the same array does not free a record
    // twice. The array itself stays with the caller, who deletes it.
    for (int32_t k = 0; k < n; ++k) {
        free_edge_pick(records[k]);
        records[k] = nullptr;
    }
}

// A functional feature's first two picks take the second face of the third
// as their first face, and the third goes.
void share_functional_face(edge_pick** records, int32_t n) {
    // With fewer than three records, or a null one among the first three, nothing is changed and
    // the edges are searched with the faces as read.
    if (n < 3 || !records[0] || !records[1] || !records[2]) return;
    for (int k = 0; k < 2; ++k) {
        face_ref copy;
        // The copy is made before the old face is released, so a record whose copy fails keeps its
        // own first face. Each record gets a separate copy because each frees its faces on its
        // own.
        if (!copy_face_ref(records[2]->face2, &copy)) {
            log_error("ERROR  : no memory for the faces of functional edge %d\n", k);
            continue;
        }
        free_face_ref(&records[k]->face1);
        records[k]->face1 = copy;
    }
    // The null left here makes the search loop skip this entry without counting it as a failed
    // pick.
    free_edge_pick(records[2]);
    records[2] = nullptr;
}

// Start and end points of the curve of each edge of the list; ok false for an
// edge whose curve cannot be evaluated (status the evaluation's).
struct EdgeEnds {
    double p[6] = {0, 0, 0, 0, 0, 0};
    int32_t curve = -1;
    // Starts as a failure, so an id that is out of range or not an edge can never match another
    // edge.
    int status = -1;
};

EdgeEnds edge_ends(gco_block* block, int32_t edge) {
    EdgeEnds ends;
    if (edge < 0 || edge >= block->num_ents || slot_entity_type(block->gco_data, edge) != GCO_EDGE) return ends;
    ends.curve = static_cast<const gco_edge*>(block->gco_data[edge].entity)->curvid;
    // The two parameters are the ends of the curve; their points fill p[0] to p[2] and p[3] to
    // p[5].
    const double params[2] = {0.0, 1.0};
    ends.status = eval_gco_curve(block->gco_data, ends.curve, 2, params, 1, ends.p);
    return ends;
}

bool ends_touch(const EdgeEnds& a, const EdgeEnds& b, double tolerance) {
    // All four pairings of ends are tried, because two adjoining edges may run in either
    // direction. A distance equal to the tolerance does not count as touching.
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            const double* p = a.p + 3 * i;
            const double* q = b.p + 3 * j;
            const double d[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
            if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) < tolerance) return true;
        }
    }
    return false;
}

// Marks the secondary edges that touch no other edge of the feature and,
// unless KW_DONT_DELETE_SINGLE_AUTO_PICKS is set, takes them out of the list.
void remove_lone_secondary_edges(gco_block* block, feature_info* info, std::vector<int32_t>* kinds, int32_t* status) {
    const int32_t n = edge_count(info);
    const double tolerance = 0.01 / brep_unit_scale();
    const bool debug = pick_debug();
    std::vector<EdgeEnds> ends;
    // The ends of all edges are evaluated once, before the pairwise comparison, and the list is
    // not changed until every edge has been judged.
    for (int32_t i = 0; i < n; ++i) ends.push_back(edge_ends(block, info->ids_a[i]));
    bool marked = false;
    for (int32_t i = 0; i < n; ++i) {
        const EdgeEnds& e = ends[static_cast<size_t>(i)];
        const bool secondary = (*kinds)[static_cast<size_t>(i)] == kSecondaryPick;
        // Primary edges are never removed; they pass this point only at the debug level, to have
        // their end points logged.
        if (!secondary && !debug) continue;
        *status = e.status;
        if (debug)
            log_info("Info: Edge %d %d endpoints\n%g %g %g %g %g %g\n", i, e.curve, e.p[0], e.p[1], e.p[2], e.p[3],
                     e.p[4], e.p[5]);
        if (!secondary) continue;
        // Without a match the edge is removed, and that includes a secondary edge whose own curve
        // cannot be evaluated. The partner may be of either kind, so two secondary edges that
        // touch only each other both stay.
        int32_t match = -1;
        if (e.status == 0) {
            for (int32_t j = 0; j < n && match < 0; ++j) {
                const EdgeEnds& other = ends[static_cast<size_t>(j)];
                if (j != i && other.status == 0 && ends_touch(e, other, tolerance)) match = j;
            }
        }
        if (match >= 0) {
            if (debug) log_info("Info: Matched with %d\n", match);
            continue;
        }
        log_info("\n");
        log_info("Info: Removing edge %d\n", i);
        (*kinds)[static_cast<size_t>(i)] = kRemovedEdge;
        marked = true;
    }
    // The variable counts as set whatever its value. The edges are then still reported as removed
    // but remain in the list.
    if (!marked || std::getenv("KW_DONT_DELETE_SINGLE_AUTO_PICKS")) return;
    // Compacts the list in place and keeps the order; kept never passes i, so no unread entry is
    // overwritten. Ids {10, 11, 12} with kinds {2, -3, 3} become {10, 12}. The kinds are not
    // compacted, so they no longer match ids_a after this.
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        if ((*kinds)[static_cast<size_t>(i)] > 0) info->ids_a[kept++] = info->ids_a[i];
    }
    info->n_ids_a = kept;
}

bool model_find_edges(int32_t model, int32_t subtype, const edge_pick* pick, ReadIdMap gco_ids, gco_block* block,
                      std::vector<int32_t>* curves) {
    int32_t count = 0, status = 0;
    int32_t* found = find_pick_edges(model, subtype, pick, gco_ids, block, &count, &status);
    // A null result means the search failed, while an array with count 0 is a success with no
    // curves. The status of the search is dropped here, so the caller learns of a failure only
    // through false.
    if (!found) return false;
    curves->assign(found, found + (count > 0 ? count : 0));
    delete[] found;
    return true;
}

bool model_find_gap_edges(int32_t model, int32_t subtype, const edge_pick* pick, int32_t gco_id, ReadIdMap gco_ids,
                          gco_block* block, std::vector<int32_t>* curves) {
    int32_t count = 0, status = 0;
    int32_t* found = find_tangent_gap_edges(model, subtype, pick, gco_id, gco_ids, block, &count, &status);
    if (!found) return false;
    curves->assign(found, found + (count > 0 ? count : 0));
    // The found array is owned here and released once its numbers are in the vector.
    delete[] found;
    return true;
}

}  // namespace

const AutoPickSearches& model_auto_pick_searches() {
    // The table binds the searches that work on the model; auto_pick_edges_using reaches them only
    // through the table it is given, so another set can take their place.
    static const AutoPickSearches searches{read_edge_picks, model_find_edges, model_find_gap_edges};
    return searches;
}

void auto_pick_edges(int32_t model, int32_t subtype, int32_t primitive, feature_pick* pick, ReadIdMap gco_ids,
                     gco_block* block, int32_t gco_id, int32_t* status) {
    auto_pick_edges_using(model_auto_pick_searches(), model, subtype, primitive, pick, gco_ids, block, gco_id, status);
}

void auto_pick_edges_using(const AutoPickSearches& searches, int32_t model, int32_t subtype, int32_t primitive,
                           const feature_pick* pick, ReadIdMap gco_ids, gco_block* block, int32_t gco_id,
                           int32_t* status) {
    *status = 0;
    feature_info* info = feature_entity_info(block, gco_id);
    if (!info) {
        log_error("ERROR  : feature %d has no feature information for its edges\n", gco_id);
        *status = KW_FEATURE_EDGES_NO_INFO;
        return;
    }
    // Functional means exactly one edge value and that value is 8. A null pick counts as not
    // functional.
    const int functional = pick && pick->nedges() == 1 && pick->edge_values[0] == kFunctionalEdgeValue ? 1 : 0;
    int32_t n = 0;
    edge_pick** records = searches.read_picks(primitive, functional, &n, status);
    // From here on n > 0 implies that records is not null, which the loops below depend on.
    if (!records || n < 0) n = 0;
    if (functional) share_functional_face(records, n);
    if (*status != 0) {
        // The pick reader has reported what it could not read. The feature
        // keeps its entity without edges, so that its solid is still read.
        log_warn("Warning: edge picks of feature %d cannot be read (%d): it has no edges\n", primitive, *status);
        *status = 0;
        free_records(records, n);
        delete[] records;
        return;
    }
    if (n == 0) {
        // The reader may return an array even when it holds no picks, so it is still deleted.
        free_records(records, n);
        delete[] records;
        return;
    }
    // The kind of the pick that gave each edge; edges the feature already had
    // count as primary.
    std::vector<int32_t> kinds(static_cast<size_t>(edge_count(info)), 2);
    std::vector<bool> failed(static_cast<size_t>(n), false);
    bool any_failed = false;
    for (int32_t k = 0; k < n; ++k) {
        edge_pick* record = records[k];
        // Passes over the third record of a functional feature, which share_functional_face has
        // already released.
        if (!record) continue;
        std::vector<int32_t> curves;
        const bool listed = searches.find_edges(model, subtype, record, gco_ids, block, &curves);
        if (listed) log_found_curves(curves);
        // A failed search and an empty result are treated alike. The record is kept, because the
        // second pass may search with it again.
        if (!listed || curves.empty()) {
            failed[static_cast<size_t>(k)] = true;
            any_failed = true;
            continue;
        }
        store_curves(model, curves, record->kind, block, gco_id, info, &kinds, status);
        free_edge_pick(record);
        records[k] = nullptr;
    }
    if (any_failed) {
        // The count includes edges the feature had before this call. When it is zero the status
        // set here reaches the caller, since the removal finds nothing to do and the chaining is
        // skipped.
        if (edge_count(info) == 0) {
            *status = KW_AUTO_PICK_NO_EDGES;
        } else {
            log_warn("Warning: Failed to read full curve list on first attempt to fill gaps\n");
            // The gap search runs only after every pick has had its first search, so the edges
            // found by later picks are already on the feature. Only failed picks of kind 3 are
            // tried again; a failed pick of another kind stays failed and leads to the error
            // below.
            for (int32_t k = 0; k < n; ++k) {
                edge_pick* record = records[k];
                if (!record || !failed[static_cast<size_t>(k)] || record->kind != kSecondaryPick) continue;
                std::vector<int32_t> curves;
                if (searches.find_gap_edges(model, subtype, record, gco_id, gco_ids, block, &curves))
                    log_found_curves(curves);
                if (curves.empty()) continue;
                store_curves(model, curves, record->kind, block, gco_id, info, &kinds, status);
                failed[static_cast<size_t>(k)] = false;
            }
        }
        free_records(records, n);
        bool still_failed = false;
        for (bool f : failed) still_failed = still_failed || f;
        if (still_failed) log_error("ERROR  : Failed to read full curve list\n");
    }
    // Lone edges must go before the chaining, so that chain_feature_edges works on the final list.
    remove_lone_secondary_edges(block, info, &kinds, status);
    if (edge_count(info) > 0) chain_feature_edges(block, gco_id, status);
    if (n != edge_count(info)) log_warn("Warning: Different number of edge curves obtained to expected\n");
    free_records(records, n);
    delete[] records;
}
