// The constraint step of the solid fix (see the header).
//
// Divisions: tolerances and set kinds; the need test; the ordering with its
// dump; the solve; the step over all clusters.
#include "repair/constraints/constraint_clusters.h"

#include <cstdint>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_types.h"
#include "geometry/solid_fix_debug.h"
#include "repair/constraints/constraint_order.h"
#include "repair/constraints/constraint_walk.h"
#include "repair/constraints/plane_solver.h"
#include "repair/constraints/solver_operations.h"
#include "repair/constraints/srev_solver.h"
#include "repair/constraints/tcyl_solver.h"
#include "repair/constraints/vertex_constraints.h"

#include "repair/fixups/psurface_constraint_fix.h"

namespace {


// For these two constraint types face_id is an index into the vertex rows, not into the sets, so
// it must not be used to look up a neighbouring set.
constexpr int32_t kPointConstraint = 8;
constexpr int32_t kVertexConstraint = 9;

// The id is checked against the block here because slot_entity_type receives the bare slot array
// without its length. 0 means that no type could be read.
int32_t set_surface_type(const gco_block* block, const surface_constraint_set& set) {
    if (!block || !block->gco_data || set.surf_gco_id < 0 || set.surf_gco_id >= block->num_ents) return 0;
    return slot_entity_type(block->gco_data, set.surf_gco_id);
}

// True once the two counts together cover the face constraints: with fconstraint 3, one set before
// and two after is complete. A set without face constraints is complete from the start.
bool complete(const surface_constraint_set& set) { return set.nbefore + set.nafter == set.fconstraint; }

// The vertex row's distance to surface `surface`, or -1 when the row does
// not list it.
double vertex_distance_to(const vertex_gap_row& row, int32_t surface) {
    // The row may count more surfaces than it has slots, so the smaller of the two bounds the
    // scan.
    for (int32_t k = 0; row.surfaces && row.distances && k < row.surface_count && k < row.slots; ++k)
        if (row.surfaces[k] == surface) return row.distances[k];
    return -1;
}

}  // namespace

// Keeps the heal tolerance from falling below a floor that shrinks as the unit scale grows. At
// scale 1 the floor is 0.0001, so 0.00005 is raised to it while 0.002 passes unchanged; at scale
// 1000 the floor is 0.0000001.
double constraint_cluster_tolerance(double heal_tol) {
    const double least = 0.0001 / run_unit_scale();
    return heal_tol > least ? heal_tol : least;
}

// ---- Need ---------------------------------------------------------------------------

int cluster_needs_fix(const surface_constraint_set* sets, const gap_tables* tables, const int32_t* cluster,
                      int32_t size, double fine_tol) {
    // Stops at the first distance above fine_tol; a distance equal to it still passes. Missing
    // input counts as no need, so the caller skips the cluster.
    if (!sets || !tables || !cluster) return 0;
    for (int32_t k = 0; k < size; ++k) {
        const int32_t m = cluster[k];
        if (m < 0 || m >= tables->face_count) continue;
        const surface_constraint_set& set = sets[m];
        for (int32_t i = 0; set.constraints && i < set.nconstraint; ++i) {
            const surface_constraint& c = set.constraints[i];
            if (c.type == kPointConstraint || c.type == kVertexConstraint) {
                if (c.face_id < 0 || c.face_id >= tables->vertex_count) continue;
                // The distances to all surfaces stored in the vertex row are tested, not just the
                // one to this set's surface.
                const vertex_gap_row& v = tables->vertices[c.face_id];
                for (int32_t s = 0; v.distances && s < v.surface_count && s < v.slots; ++s)
                    if (v.distances[s] > fine_tol) return 1;
                continue;
            }
            const std::vector<int32_t> rows = shared_edge_rows(tables->faces[m], tables->edges, tables->edge_count,
                                                               set.surf_gco_id, c.surf_gco_id);
            // With no shared edge row there is nothing to measure for the pair, so the constraint
            // does not ask for a fix. Where there are several rows, the first one decides.
            if (rows.empty()) continue;
            const edge_gap_row& e = tables->edges[rows.front()];
            if (e.gap_a > fine_tol || e.gap_b > fine_tol || e.surface_gap > fine_tol) return 1;
            for (int32_t vr : {e.start_vertex_row, e.end_vertex_row}) {
                if (vr < 0 || vr >= tables->vertex_count) continue;
                const vertex_gap_row& v = tables->vertices[vr];
                // At the end vertices only the two surfaces of the pair matter. One that the row
                // does not list gives -1, which never exceeds a tolerance of zero or more.
                if (vertex_distance_to(v, set.surf_gco_id) > fine_tol || vertex_distance_to(v, c.surf_gco_id) > fine_tol)
                    return 1;
            }
        }
    }
    return 0;
}

// ---- Order --------------------------------------------------------------------------

namespace {

// position is the place in the cluster and index the set index; face may be -1 when the tables
// have no row for the set.
void dump_unordered_set(const surface_constraint_set& set, int32_t position, int32_t index, int32_t face) {
    log_info("\nface %d constraint %d surf gco_id %d face gco id %d\n", position, index, set.surf_gco_id, face);
    log_info("nconstraint %d     ", set.nconstraint);
    log_info("fconstraint %d     ", set.fconstraint);
    log_info("pconstraint %d\n", set.pconstraint);
    log_info("nbefore %d\n", set.nbefore);
    if (set.nbefore > 0 && set.beforelist) {
        log_info("before_list ");
        for (int32_t i = 0; i < set.nbefore; ++i) log_info("%d ", set.beforelist[i]);
        log_info("\n");
    }
    log_info("nafter %d\n", set.nafter);
    if (set.nafter > 0 && set.afterlist) {
        log_info("after_list ");
        for (int32_t i = 0; i < set.nafter; ++i) log_info("%d ", set.afterlist[i]);
        log_info("\n");
    }
    for (int32_t i = 0; set.constraints && i < set.nconstraint; ++i) {
        const surface_constraint& c = set.constraints[i];
        log_info("    constraint %d id %d\n", i, c.face_id);
        log_info("       type  %d", c.type);
        log_info("       gco id  %d", c.surf_gco_id);
        log_info("       iso type  %d\n", c.iso_type);
    }
}

}  // namespace

// Works in three stages: directions are given to the constraints until every member is complete,
// the members are then placed behind their predecessors, and psurfaces are finally moved to the
// end. The result in order holds set indices; on -1 it is empty, but directions already recorded
// in the sets remain.
int order_constraint_cluster(gco_block* block, gap_tables* tables, surface_constraint_set* sets, int32_t set_count,
                             const int32_t* cluster, int32_t size, double tol, std::vector<int32_t>& order) {
    order.clear();
    if (!block || !sets || !cluster || size <= 0 || set_count <= 0) return -1;
    // Checked once for the whole cluster, because the members index sets and the flag arrays below
    // without further tests.
    for (int32_t k = 0; k < size; ++k)
        if (cluster[k] < 0 || cluster[k] >= set_count) return -1;
    constraint_order o;
    begin_constraint_order(&o, block, sets, set_count);
    o.tables = tables;
    for (int32_t k = 0; k < size; ++k) {
        const int32_t m = cluster[k];
        if (fix_solid_tracing()) log_info("face constraint %d is surface %d\n", m, sets[m].surf_gco_id);
        // Psurface neighbours and fillet blocks are handled before the sweeps, so the sweeps start
        // from the directions recorded here. A failed fillet check is traced and does not stop the
        // ordering.
        if (set_surface_type(block, sets[m]) == GCO_PSURFACE) order_psurf_neighbour_constraints(&o, m);
    }
    if (check_fillet_block_constraints(&o, cluster, size, tol) != 0 && fix_solid_tracing())
        log_info("Error return from fillet block check\n");

    // Orientation sweeps: bounded by 2 size^2, and by twelve sweeps in a row
    // that complete no new member.
    std::vector<uint8_t> done(static_cast<size_t>(set_count), 0);
    // Computed in 64 bits, since 2 size^2 no longer fits 32 bits from size 32768 on. Two members
    // get 8 sweeps, so the limit of twelve idle sweeps can take effect only from three members (18
    // sweeps) upwards.
    const int64_t max_sweeps = 2 * static_cast<int64_t>(size) * size;
    int32_t finished = 0, stagnant = 0, level = 1;
    for (int64_t sweep = 0; sweep < max_sweeps && finished < size; ++sweep) {
        int32_t newly = 0;
        for (int32_t k = 0; k < size; ++k) {
            const int32_t m = cluster[k];
            if (done[m]) continue;
            surface_constraint_set& set = sets[m];
            if (!complete(set)) {
                // When all but one of the neighbours already come after m, the remaining one has
                // to come before it, and no surface-specific rule is needed. With three face
                // constraints and two sets in the after list, the loop below looks for the third
                // and puts m after it.
                if (set.fconstraint - set.nafter != 1) {
                    order_surface_constraints(&o, m, set_surface_type(block, set), tol, level);
                } else {
                    for (int32_t i = 0; set.constraints && i < set.fconstraint; ++i) {
                        const int32_t n = set.constraints[i].face_id;
                        if (in_after_list(&set, n)) continue;
                        if (add_constraint_after(&o, n, m) == 0) {
                            if (fix_solid_tracing()) log_info("constraint 1 - %d is after %d\n", m, n);
                            break;
                        }
                    }
                }
            }
            // Tested again because the step above may just have given the last direction. A member
            // that was already complete at its turn gets here without being ordered.
            if (complete(set)) {
                // A finished member is skipped in later sweeps, so finished rises once per member
                // and can be compared with size.
                done[m] = 1;
            } else if (set.nbefore + set.nafter > set.fconstraint) {
                // More directions than face constraints can never become complete, as with two
                // constraints but two sets before and one after. The member is closed anyway so
                // that it does not hold up the sweeps.
                if (fix_solid_tracing()) log_info("Error in constraints for order evaluation\n");
                done[m] = 1;
            }
            if (done[m]) {
                ++finished;
                ++newly;
            }
        }
        if (finished >= size) break;
        if (newly > 0) {
            stagnant = 0;
            continue;
        }
        // Help comes in steps as idle sweeps add up: from the fourth the ordering rules run at
        // level 2, from the seventh cycles are broken after each idle sweep, and the twelfth ends
        // the attempt. Progress resets the count but leaves the level where it is.
        ++stagnant;
        if (stagnant >= 4) level = 2;
        if (stagnant >= 7) break_constraint_cycles(&o, cluster, size);
        if (stagnant >= 12) break;
    }
    if (finished < size) {
        if (fix_solid_tracing()) {
            log_info("Error - no order definition for constraint processing\n");
            for (int32_t k = 0; k < size; ++k) {
                const int32_t m = cluster[k];
                if (done[m]) continue;
                const int32_t face = tables && m < tables->face_count && tables->faces ? tables->faces[m].face : -1;
                dump_unordered_set(sets[m], k, m, face);
            }
        }
        return -1;
    }
    // Runs once the face constraints have their directions and before placement reads them. A
    // failure is traced only, and the face order is still built.
    if (eval_vertex_constraints(&o, cluster, size) != 0 && fix_solid_tracing())
        log_info("Error - point constraints not fulfilled\n");

    // Placement: a member follows once every set before it is placed.
    std::vector<uint8_t> member(static_cast<size_t>(set_count), 0), placed(static_cast<size_t>(set_count), 0);
    // These flags, like placed, are indexed by set and not by position in the cluster, hence their
    // length of set_count.
    for (int32_t k = 0; k < size; ++k) member[cluster[k]] = 1;
    const int64_t max_rounds = static_cast<int64_t>(size) * size;
    order.reserve(static_cast<size_t>(size));
    for (int64_t round = 0; round < max_rounds && static_cast<int32_t>(order.size()) < size; ++round) {
        const size_t before = order.size();
        for (int32_t k = 0; k < size; ++k) {
            const int32_t m = cluster[k];
            // A member whose predecessors are not all placed waits for a later round. Since order
            // is filled in this way, reading it from front to back meets the predecessors first.
            if (placed[m] || check_befores_placed(&o, m, placed) != 0) continue;
            order.push_back(m);
            placed[m] = 1;
            place_dependent_sets(&o, m, member, placed, order);
        }
        // This is how a cycle shows: two sets that are each before the other both wait forever,
        // and the round adds nothing.
        if (order.size() == before) break;   // every later round would place nothing too
    }
    if (static_cast<int32_t>(order.size()) < size) {
        if (fix_solid_tracing()) log_info("Error in order sort for constraint processing\n");
        // A partial order is dropped, so that the caller cannot solve half a cluster.
        order.clear();
        return -1;
    }
    // Psurfaces go last: neighbouring pairs swapped until a pass swaps none.
    for (int32_t pass = 0; pass < size; ++pass) {
        bool swapped = false;
        for (size_t i = 0; i + 1 < order.size(); ++i) {
            const bool first_ps = set_surface_type(block, sets[order[i]]) == GCO_PSURFACE;
            const bool second_ps = set_surface_type(block, sets[order[i + 1]]) == GCO_PSURFACE;
            // Swapping only a psurface followed by another type keeps the sequence inside both
            // kinds. With psurfaces P and Q, the order P, a, Q, b becomes a, P, b, Q after one
            // pass and a, b, P, Q after the second; the third finds nothing to swap. This rule
            // outranks the placement, so a set may move ahead of a psurface that was placed before
            // it.
            if (first_ps && !second_ps) {
                std::swap(order[i], order[i + 1]);
                swapped = true;
            }
        }
        if (!swapped) break;
    }
    if (fix_solid_tracing()) {
        log_info("Solution order -\n");
        for (size_t i = 0; i < order.size(); ++i) {
            log_info("%d  ", order[i]);
            if ((i + 1) % 10 == 0) log_info(" \n");
        }
        if (order.size() % 10 != 0) log_info("\n");
    }
    return 0;
}

// ---- Solve --------------------------------------------------------------------------

int solve_constraint_cluster(gco_block* block, gap_tables* tables, surface_constraint_set* sets,
                             const std::vector<int32_t>& order, double fine_tol, double tol) {
    if (!block || !tables || !sets) return -1;
    const solver_context ctx = make_solver_context(block, tables, sets);
    int sum = 0;
    // The sequence matters: by the time a surface is adapted to its neighbours, those placed ahead
    // of it have had their own turn.
    for (int32_t m : order) {
        if (m < 0 || m >= tables->face_count) continue;
        const surface_constraint_set& set = sets[m];
        const int32_t type = set_surface_type(block, set);
        // With nothing before it, a surface has nothing to adapt to and stays as it is for the
        // others to follow. Psurfaces are exempt and go to their fix even without predecessors.
        if (set.nbefore == 0 && type != GCO_PSURFACE) continue;   // a reference surface
        if (fix_solid_tracing()) log_debug("Constrain surface %d\n", set.surf_gco_id);
        switch (type) {
            case GCO_PSURFACE:
                sum += fix_psurf_constraints(ctx, m, fine_tol);
                break;
            case GCO_TCYLINDER:
                sum += solve_tcyl_constraints(ctx, m, fine_tol, tol);
                break;
            case GCO_SREVOLUTION:
                sum += solve_srev_constraints(ctx, m, fine_tol, tol);
                break;
            case GCO_PLANE:
                sum += solve_plane_constraints(ctx, m);
                break;
            // Surfaces of other types are left unchanged and add nothing to the sum.
            default:
                break;
        }
    }
    return sum;
}

// ---- The step -----------------------------------------------------------------------

int fix_constraint_clusters(gco_block* block, double heal_tol, double fine_tol, gap_tables* tables) {
    if (!block || !tables || tables->face_count <= 0 || !tables->faces) return 0;
    // Two tolerances are in play from here on: fine_tol decides whether a cluster needs work,
    // while the raised tol bounds the walk and the ordering.
    const double tol = constraint_cluster_tolerance(heal_tol);
    constraint_walk walk;
    if (begin_constraint_walk(&walk, block, tables, tol) != 0) return 0;
    const int32_t n = tables->face_count;
    std::vector<int32_t> cluster, order;
    for (int32_t i = 0; i < n; ++i) {
        // A face reached by an earlier walk already belongs to a cluster, so it does not start
        // another one.
        if (walk.reached[static_cast<size_t>(i)]) continue;
        const int32_t size = walk_constraint_cluster(&walk, i);
        if (size <= 1) continue;   // a face on its own needs no order
        cluster.assign(walk.cluster.begin(), walk.cluster.end());
        if (cluster_needs_fix(walk.sets, tables, cluster.data(), size, fine_tol) == 0) {
            if (fix_solid_tracing()) log_debug("Automatic Yippee - no fix needed\n");
            continue;
        }
        if (order_constraint_cluster(block, tables, walk.sets, n, cluster.data(), size, tol, order) != 0) {
            if (fix_solid_tracing()) log_debug("Rats\n");
            // A cluster without an order is left unsolved and the next one is tried; one failure
            // does not end the step.
            continue;
        }
        const int sum = solve_constraint_cluster(block, tables, walk.sets, order, fine_tol, tol);
        // The sum reaches only the trace. The step returns 0 whether or not the solvers succeeded,
        // so a caller cannot tell from the result.
        if (fix_solid_tracing()) log_debug(sum != 0 ? "Whoops\n" : "Yippee\n");
    }
    // The walk stays open until the last cluster is done, because ordering and solving both work
    // on the sets it holds.
    end_constraint_walk(&walk);
    return 0;
}
