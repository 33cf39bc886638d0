/*
 * Turns the face constraints of one cluster into pairwise before/after decisions and then into a
 * linear solve order. Decisions made by the rules here pass through add_constraint_after, which
 * refuses duplicates and cycles, so a rule may propose an edge without proving it first.
 * order_constraint_cluster drives the rest: psurface and fillet-block rules run once, the numbered
 * rules run in repeated passes because one set's decision can settle its neighbour, and
 * constraints that stay undecided are finally deleted. The sets themselves carry the result
 * between steps, and begin_constraint_order must have sized the visit marks before any precedence
 * test.
 */
#include "repair/constraints/constraint_order.h"
#include "repair/constraints/fillet_block_order.h"

#include <algorithm>
#include <cmath>

#include "base/message_log.h"
#include "gco/live_entities.h"
#include "gco/objects/generator.h"
#include "gco/objects/surfaces.h"
#include "geometry/solid_fix_debug.h"
#include "repair/constraints/plane_psurface_classifiers.h"
#include "repair/constraints/srev_classifiers.h"
#include "repair/constraints/tcyl_classifiers.h"
#include "repair/constraints/vertex_constraints.h"

namespace {

constexpr int kPsurf = 7, kTcyl = 8, kSrev = 9, kPlane = 22;

bool valid(const constraint_order* o, int32_t i) { return i >= 0 && i < o->set_count; }

// An index out of range gives 0, which matches none of the surface codes, so callers can compare
// the result without checking the index first.
int set_type(const constraint_order* o, int32_t s) {
    return valid(o, s) ? live_type(o->block->gco_data, o->block->num_ents, o->sets[s].surf_gco_id) : 0;
}

bool precedes(constraint_order* o, int32_t x, int32_t y) {
    int r = 0;
    test_set_precedes(o, x, y, &r);
    return r == 1;
}

// Gives 0 for a missing generator and for one without an object, so a nonzero kind also tells the
// caller that object can be cast and dereferenced.
int generator_kind(const gco_generator* g) { return g && g->object ? g->kind : 0; }

// After S by add_constraint_after (N, S), traced on success.
void after(constraint_order* o, int32_t n, int32_t s, const char* rule) {
    if (add_constraint_after(o, n, s) == 0 && fix_solid_tracing()) log_info("constraint %s - %d is after %d\n", rule, s, n);
}

// The first face constraint of set n whose neighbour is s; null when none.
const surface_constraint* constraint_towards(const constraint_order* o, int32_t n, int32_t s) {
    if (!valid(o, n)) return nullptr;
    const surface_constraint_set& set = o->sets[n];
    for (int32_t i = 0; i < set.fconstraint && set.constraints; ++i)
        if (set.constraints[i].face_id == s) return &set.constraints[i];
    return nullptr;
}

// Compares counts only and does not look at which neighbours are listed. A set without face
// constraints and with empty lists is therefore ordered from the start.
bool fully_ordered(const surface_constraint_set& s) { return s.nbefore + s.nafter == s.fconstraint; }

}  // namespace

// Must run before any precedence test, since it sizes visit_mark to one entry per set. A negative
// count becomes 0, which makes every index invalid. The tables pointer is not touched here, so a
// caller that wants vertex constraints read sets it separately.
void begin_constraint_order(constraint_order* order, gco_block* block, surface_constraint_set* sets,
                            int32_t set_count) {
    order->block = block;
    order->sets = sets;
    order->set_count = set_count > 0 ? set_count : 0;
    order->visit_mark.assign(static_cast<size_t>(order->set_count), 0);
    order->visit_stamp = 0;
    order->stack.clear();
}

// Walks backwards from y through the before lists, depth first with an explicit stack, until x
// turns up. With 1 in the before list of 2 and 2 in that of 3, the test (1, 3) goes from 3 to 2,
// finds 1 there and gives 1, while (3, 1) finds nothing before 1 and gives 0.
void test_set_precedes(constraint_order* o, int32_t x, int32_t y, int* result) {
    *result = 0;
    if (!valid(o, x) || !valid(o, y)) return;
    if (x == y) {
        *result = 1;
        return;
    }
    // A new stamp makes all marks of earlier tests stale at once, so the array need not be cleared
    // per call. Only when the counter wraps to 0 could old marks look current, hence the refill
    // and the restart at 1.
    if (++o->visit_stamp == 0) {
        std::fill(o->visit_mark.begin(), o->visit_mark.end(), 0);
        o->visit_stamp = 1;
    }
    o->stack.clear();
    o->stack.push_back(y);
    o->visit_mark[y] = o->visit_stamp;
    while (!o->stack.empty()) {
        const int32_t cur = o->stack.back();
        o->stack.pop_back();
        const surface_constraint_set& s = o->sets[cur];
        for (int32_t i = 0; i < s.nbefore; ++i) {
            const int32_t b = s.beforelist[i];
            if (b == x) {
                *result = 1;
                return;
            }
            // Marking when a set is pushed, not when it is popped, keeps a set reachable along two
            // paths from entering the stack twice.
            if (valid(o, b) && o->visit_mark[b] != o->visit_stamp) {
                o->visit_mark[b] = o->visit_stamp;
                o->stack.push_back(b);
            }
        }
    }
}

// Each relation is stored twice, in x's before list and in y's after list, and both must agree
// because the passes count them together. The precedence test asks whether x already comes before
// y, in which case the new entry would close a cycle.
int add_constraint_after(constraint_order* o, int32_t y, int32_t x) {
    if (!valid(o, x) || !valid(o, y)) return -1;
    if (in_before_list(&o->sets[x], y) || precedes(o, x, y)) return -1;
    if (append_before(&o->sets[x], y) != 0) return -1;
    if (append_after(&o->sets[y], x) != 0) {
        // Takes back the entry just appended to x, which is the last one, so that a failed second
        // append leaves no half-recorded relation.
        --o->sets[x].nbefore;
        return -1;
    }
    return 0;
}

// A psurface goes after each neighbour of another type. Between two psurfaces the choice follows
// an order that already exists, then the iso types: if s sees iso type 0 and n sees s with iso
// type 2, n goes after s; if neither test holds, s goes after n. A choice that contradicts the
// recorded order is refused and the pair stays undecided here.
int order_psurf_neighbour_constraints(constraint_order* o, int32_t s) {
    if (!valid(o, s)) return 0;
    for (int32_t i = 0; i < o->sets[s].fconstraint; ++i) {
        const surface_constraint c = o->sets[s].constraints[i];
        const int32_t n = c.face_id;
        if (!valid(o, n) || n == s) continue;
        if (set_type(o, n) != kPsurf) {
            if (add_constraint_after(o, n, s) == 0 && fix_solid_tracing()) log_debug("constraint ps %d is after %d\n", s, n);
            continue;
        }
        // A pair of psurfaces is met from both sides; once one side has decided it, the other must
        // leave it as it is.
        if (in_after_list(&o->sets[s], n) || in_before_list(&o->sets[s], n)) continue;
        bool n_after_s = precedes(o, s, n);
        if (!n_after_s && (c.iso_type == 0 || c.iso_type > 4)) {
            const surface_constraint* back = constraint_towards(o, n, s);
            n_after_s = back && back->iso_type >= 1 && back->iso_type <= 4;
        }
        // Recorded through the checked addition, so that the lists never
        // hold a cycle or a duplicate.
        if (n_after_s) {
            if (add_constraint_after(o, s, n) == 0 && fix_solid_tracing()) log_debug("constraint ps %d is after %d\n", n, s);
        } else if (add_constraint_after(o, n, s) == 0 && fix_solid_tracing()) {
            log_debug("constraint ps %d is after %d\n", s, n);
        }
    }
    return 0;
}

// Neither s nor the two positions are checked, so the caller passes valid ones. Result 2 needs a
// conic generator and two type 4 constraints whose value1 differ by more than a tenth of its angle
// span: for a span of 2.0 the limit is 0.2, so 0.5 and 0.8 give 2, while 0.5 and 0.6 give 0.
int classify_tcyl_constraint_pair(constraint_order* o, int32_t s, int32_t a, int32_t b) {
    const surface_constraint& ca = o->sets[s].constraints[a];
    const surface_constraint& cb = o->sets[s].constraints[b];
    if (ca.type == 4 && cb.type == 4) {
        const auto* t = live_block_object<gco_tcylinder>(o->block, o->sets[s].surf_gco_id, kTcyl);
        if (t && generator_kind(t->generator) == 2) {
            const auto* conic = static_cast<const gco_conic*>(t->generator->object);
            if (std::abs(ca.value1 - cb.value1) > 0.1 * std::abs(conic->end_angle - conic->start_angle)) return 2;
        }
    }
    if (ca.type == 6 && cb.type == 6) return 1;
    return 0;
}

// Gives 1 only when both constraints are type 5 on iso type 2, the set's own generator is of kind
// 3 and both neighbours score. A plane scores by itself; an srev or tcyl neighbour is judged by
// its generator kind and, where needed, by the iso type of its first constraint back towards s.
int classify_srev_constraint_pair(constraint_order* o, int32_t s, int32_t a, int32_t b) {
    const surface_constraint& ca = o->sets[s].constraints[a];
    const surface_constraint& cb = o->sets[s].constraints[b];
    if (ca.type != 5 || cb.type != 5 || ca.iso_type != 2 || cb.iso_type != 2) return 0;
    const auto* own = live_block_object<gco_srevolution>(o->block, o->sets[s].surf_gco_id, kSrev);
    if (!own || generator_kind(own->generator) != 3) return 0;
    auto score = [&](const surface_constraint& c) {
        const int type = live_type(o->block->gco_data, o->block->num_ents, c.surf_gco_id);
        const surface_constraint* back = constraint_towards(o, c.face_id, s);
        if (type == kPlane) return 1;
        if (type == kSrev) {
            const auto* n = live_block_object<gco_srevolution>(o->block, c.surf_gco_id, kSrev);
            return n && generator_kind(n->generator) == 3 && back && back->iso_type == 2 ? 1 : 0;
        }
        if (type == kTcyl) {
            const auto* n = live_block_object<gco_tcylinder>(o->block, c.surf_gco_id, kTcyl);
            if (!n) return 0;
            if (generator_kind(n->generator) == 3) return 1;
            return back && back->iso_type == 1 ? 1 : 0;
        }
        return 0;
    };
    return score(ca) + score(cb) == 2 ? 1 : 0;
}

// Neighbours of different surface types are unrelated by definition here, and so are equal types
// other than tcyl, srev and plane. The two values that match_srev_srev writes are not used; only
// its code counts.
int match_pair_neighbours(constraint_order* o, int32_t s, int32_t a, int32_t b, double heal_tol) {
    const int32_t ia = o->sets[s].constraints[a].surf_gco_id;
    const int32_t ib = o->sets[s].constraints[b].surf_gco_id;
    const int ta = live_type(o->block->gco_data, o->block->num_ents, ia);
    const int tb = live_type(o->block->gco_data, o->block->num_ents, ib);
    if (ta != tb) return 0;
    if (ta == kTcyl) {
        const auto* x = live_block_object<gco_tcylinder>(o->block, ia, kTcyl);
        const auto* y = live_block_object<gco_tcylinder>(o->block, ib, kTcyl);
        return x && y && match_tcyl_tcyl(x, y, heal_tol) != 0 ? 1 : 0;
    }
    if (ta == kSrev) {
        auto* x = live_block_object<gco_srevolution>(o->block, ia, kSrev);
        auto* y = live_block_object<gco_srevolution>(o->block, ib, kSrev);
        double pa = 0, pb = 0;
        const int m = x && y ? match_srev_srev(x, y, heal_tol, &pa, &pb) : 0;
        return m == 1 || m == 2 || m == 3 || m == 14 ? 1 : 0;
    }
    if (ta == kPlane) {
        const int m = compare_planes(live_block_object<gco_plane>(o->block, ia, kPlane),
                                     live_block_object<gco_plane>(o->block, ib, kPlane), heal_tol);
        return m == 1 || m == 2 ? 1 : 0;
    }
    return 0;
}

// Collects the constraints that could still fix s in pending and acts only when one or two are
// left; with more, nothing is recorded and a later pass tries again once neighbours have been
// decided. A refused addition is not reported, since the caller judges progress from the list
// counts.
int order_surface_constraints(constraint_order* o, int32_t s, int own_type, double heal_tol, int level) {
    (void)level;
    if (!valid(o, s)) return 0;
    surface_constraint_set& set = o->sets[s];
    const int32_t F = set.fconstraint;
    std::vector<int32_t> pending;
    pending.reserve(static_cast<size_t>(set.nconstraint > 0 ? set.nconstraint : 1));
    for (int32_t i = 0; i < F; ++i) {
        const surface_constraint& c = set.constraints[i];
        // Neighbours already after s cannot help to fix it, so they are no candidates.
        if (c.type >= 4 && c.type != 9 && !in_after_list(&set, c.face_id)) pending.push_back(i);
    }
    auto is_pending = [&](int32_t p) { return std::find(pending.begin(), pending.end(), p) != pending.end(); };
    for (int32_t pos = 0; pos < F; ++pos) {
        const surface_constraint c = set.constraints[pos];
        // Type 7 starts out in pending, so it leads only after rule 5 has emptied the list, or
        // when its neighbour is already after s, where the after-list test below skips it.
        const bool leading = c.type == 1 || c.type == 2 || c.type == 3 || c.type == 14 || (c.type == 7 && !is_pending(pos));
        if (!leading) continue;
        const int32_t n = c.face_id;
        // A leading neighbour that is already solved before s settles the matter, so the emptied
        // list keeps rules 2 to 8 from adding more predecessors.
        if (in_before_list(&set, n)) {
            pending.clear();
            break;
        }
        if (in_after_list(&set, n)) continue;
        // Counts the constraints of s whose neighbour is tied to n: n itself, a neighbour of n, a
        // face that a neighbour of n holds by a type up to 3 or 14, or one already after s. With
        // three constraints towards n, j and k, where n borders j and k is already after s, the
        // total is 3 and rule 5 applies.
        int32_t total = 0;
        for (int32_t k = 0; k < F; ++k) {
            const int32_t j = set.constraints[k].face_id;
            bool linked = j == n;
            if (!linked && valid(o, n)) {
                const surface_constraint_set& ns = o->sets[n];
                for (int32_t q = 0; q < ns.fconstraint && !linked; ++q) {
                    const surface_constraint& nc = ns.constraints[q];
                    if (nc.face_id == j) {
                        linked = true;
                        break;
                    }
                    const int32_t m = nc.face_id;
                    // Going through s would link every neighbour of s to n and make the count
                    // meaningless.
                    if (m == s || !valid(o, m)) continue;
                    const surface_constraint_set& ms = o->sets[m];
                    for (int32_t r = 0; r < ms.fconstraint; ++r) {
                        const surface_constraint& mc = ms.constraints[r];
                        if ((mc.type <= 3 || mc.type == 14) && mc.face_id == j) {
                            linked = true;
                            break;
                        }
                    }
                }
            }
            if (linked || in_after_list(&set, j)) ++total;
        }
        // All neighbours hang together with n, so those still undecided go before s, except over
        // type 9 constraints.
        if (total == F) {
            for (int32_t j = 0; j < F; ++j) {
                const surface_constraint& cj = set.constraints[j];
                if (cj.type == 9 || in_before_list(&set, cj.face_id) || in_after_list(&set, cj.face_id)) continue;
                after(o, cj.face_id, s, "5");
            }
            pending.clear();
            continue;
        }
        if (!is_pending(pos)) pending.push_back(pos);
    }
    if (pending.size() == 1) {
        after(o, set.constraints[pending[0]].face_id, s, "2");
    } else if (pending.size() == 2) {
        int32_t a = pending[0], b = pending[1];
        // The lower type becomes a, so the rules below handle the pair the same way whichever was
        // found first.
        if (set.constraints[b].type < set.constraints[a].type) std::swap(a, b);
        int kind = 0;
        if (own_type == kTcyl) kind = classify_tcyl_constraint_pair(o, s, a, b);
        if (own_type == kSrev) kind = classify_srev_constraint_pair(o, s, a, b);
        const int32_t A = set.constraints[a].face_id, B = set.constraints[b].face_id;
        if (kind == 1) {
            if (match_pair_neighbours(o, s, a, b, heal_tol) == 0) {
                after(o, A, s, "3");
                after(o, B, s, "4");
            } else {
                // A neighbour is blocked when its place relative to s is already known, either
                // before s or somewhere after it.
                const bool blocked_a = in_before_list(&set, A) || precedes(o, s, A);
                const bool blocked_b = in_before_list(&set, B) || precedes(o, s, B);
                // Two related neighbours are not both put before s; s goes between them instead. B
                // comes first only if it already precedes A, so the new chain agrees with the
                // recorded order.
                if (!blocked_a && !blocked_b) {
                    const int32_t earlier = precedes(o, B, A) ? B : A;
                    const int32_t later = earlier == A ? B : A;
                    after(o, earlier, s, "8");
                    if (add_constraint_after(o, s, later) == 0 && fix_solid_tracing())
                        log_info("constraint 8 - %d is after %d\n", later, s);
                } else if (!blocked_a) {
                    if (add_constraint_after(o, s, A) == 0 && fix_solid_tracing()) log_info("constraint 7 - %d is after %d\n", A, s);
                } else if (!blocked_b) {
                    if (add_constraint_after(o, s, B) == 0 && fix_solid_tracing()) log_info("constraint 8 - %d is after %d\n", B, s);
                }
            }
        } else if (kind == 2) {
            // Checked for both neighbours beforehand, so that s is not placed after one of them
            // while a cycle refuses the other.
            if (!precedes(o, s, A) && !precedes(o, s, B)) {
                after(o, A, s, "4a");
                after(o, B, s, "4b");
            }
        }
    }
    return 0;
}

void break_constraint_cycles(constraint_order* o, const int32_t* cluster, int32_t count) {
    int32_t touched = 0;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t m = cluster[k];
        if (!valid(o, m)) continue;
        surface_constraint_set& set = o->sets[m];
        bool first = true;
        // The index moves on only past a kept entry, because a removal shifts the next constraint
        // into position i.
        for (int32_t i = 0; i < set.fconstraint;) {
            const surface_constraint c = set.constraints[i];
            if (c.type == 9 || in_before_list(&set, c.face_id) || in_after_list(&set, c.face_id)) {
                ++i;
                continue;
            }
            if (fix_solid_tracing()) {
                if (first)
                    log_info("Face %d constraints not fully ordered - total %d, nbefore %d nafter %d\n", m,
                             set.fconstraint, set.nbefore, set.nafter);
                if (c.type > 0)
                    log_info("   deleted type %d with face %d between surface %d and %d, isotype %d\n", c.type, c.face_id,
                             set.surf_gco_id, c.surf_gco_id, c.iso_type);
                else
                    log_info("   deleted type 0 with face %d between surface %d and %d\n", c.face_id, set.surf_gco_id,
                             c.surf_gco_id);
            }
            if (first) ++touched;
            first = false;
            remove_constraint(&set, i);
            // remove_constraint lowers only nconstraint. The face constraints fill the first
            // fconstraint positions, so this count has to fall with each removal or the loop would
            // run into the entries behind them.
            --set.fconstraint;
        }
        set.pconstraint = set.nconstraint - set.fconstraint;
    }
    if (touched > 0 && fix_solid_tracing()) log_info("Constraints deleted for %d faces\n", touched);
}

// An empty before list passes at once, which is how the first sets of a solution get placed. The
// placed vector needs one entry per set, not per cluster member.
int check_befores_placed(const constraint_order* o, int32_t s, const std::vector<uint8_t>& placed) {
    if (!valid(o, s)) return -1;
    const surface_constraint_set& set = o->sets[s];
    for (int32_t i = 0; i < set.nbefore; ++i) {
        const int32_t b = set.beforelist[i];
        if (!valid(o, b) || !placed[b]) return -1;
    }
    return 0;
}

// Called right after s has been placed, so that neighbours held by a type 1 to 3 constraint follow
// it directly instead of waiting for their turn in the cluster list. It goes one step deep: sets
// appended here do not pull in their own neighbours.
void place_dependent_sets(constraint_order* o, int32_t s, const std::vector<uint8_t>& member,
                          std::vector<uint8_t>& placed, std::vector<int32_t>& solution) {
    const int type = set_type(o, s);
    if (type != kTcyl && type != kSrev && type != kPlane) return;
    const surface_constraint_set& set = o->sets[s];
    for (int32_t i = 0; i < set.nconstraint; ++i) {
        const surface_constraint& c = set.constraints[i];
        const int32_t n = c.face_id;
        // The member test keeps out neighbours that belong to other clusters.
        if (c.type < 1 || c.type > 3 || !valid(o, n) || !member[n] || placed[n]) continue;
        if (check_befores_placed(o, n, placed) != 0) continue;
        solution.push_back(n);
        placed[n] = 1;
    }
}

int check_fillet_block_constraints(constraint_order* o, const int32_t* cluster, int32_t count, double heal_tol) {
    int status = 0;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t m = cluster[k];
        if (!valid(o, m)) continue;
        for (int32_t j = 0; j < o->sets[m].nconstraint; ++j) {
            const int type = o->sets[m].constraints[j].type;
            // The before count is read again for each constraint, so once a set has gained a
            // predecessor its remaining blend constraints are passed over.
            if ((type != 10 && type != 11) || set_type(o, m) != kSrev || o->sets[m].nbefore != 0) continue;
            // A failed block only sets the status; the other blocks are still tried.
            if (order_fillet_block(o, m, count, heal_tol) != 0) {
                status = -1;
                if (fix_solid_tracing()) log_error("Error in fillet block constraint processing for surface %d\n", o->sets[m].surf_gco_id);
            }
        }
    }
    return status;
}


// The psurface and fillet rules come first, so the passes start from their decisions. The linear
// order is built only when every member counts as finished, and each failure returns with an empty
// solution.
int order_constraint_cluster(constraint_order* o, const int32_t* cluster, int32_t count, double heal_tol,
                             std::vector<int32_t>& solution) {
    solution.clear();
    if (!o || !cluster || count <= 0) return -1;
    for (int32_t k = 0; k < count; ++k)
        if (set_type(o, cluster[k]) == kPsurf) order_psurf_neighbour_constraints(o, cluster[k]);
    if (check_fillet_block_constraints(o, cluster, count, heal_tol) != 0 && fix_solid_tracing())
        log_info("Error return from fillet block check\n");

    std::vector<uint8_t> done(static_cast<size_t>(o->set_count), 0);
    // An upper bound only, 50 passes for a cluster of 5; the stagnation count normally ends the
    // loop far sooner. The product is taken in 64 bits so that large clusters do not overflow it.
    const int64_t max_passes = 2 * static_cast<int64_t>(count) * count;
    int32_t previous = 0, stagnant = 0, level = 1, finished = 0;
    for (int64_t pass = 0; pass < max_passes; ++pass) {
        finished = 0;
        for (int32_t k = 0; k < count; ++k) {
            const int32_t m = cluster[k];
            if (!valid(o, m)) {
                // An index out of range counts as finished, otherwise the total could never reach
                // count.
                ++finished;
                continue;
            }
            surface_constraint_set& set = o->sets[m];
            if (done[m] || fully_ordered(set)) {
                done[m] = 1;
                ++finished;
                continue;
            }
            // With all neighbours but one after m, only that one can still fix it. For three face
            // constraints and two after entries, the neighbour not yet listed goes before m.
            if (set.fconstraint - set.nafter == 1) {
                for (int32_t i = 0; i < set.fconstraint; ++i) {
                    const int32_t n = set.constraints[i].face_id;
                    if (in_after_list(&set, n)) continue;
                    if (add_constraint_after(o, n, m) == 0) {
                        if (fix_solid_tracing()) log_info("constraint 1 - %d is after %d\n", m, n);
                        break;
                    }
                }
            } else {
                order_surface_constraints(o, m, set_type(o, m), heal_tol, level);
            }
            if (set.nbefore + set.nafter > set.fconstraint) {
                if (fix_solid_tracing()) log_info("Error in constraints for order evaluation\n");
                // More entries than face constraints cannot be mended by adding relations, so the
                // set is closed here and no longer blocks the cluster.
                done[m] = 1;
            } else if (fully_ordered(set)) {
                done[m] = 1;
            }
            if (done[m]) ++finished;
        }
        if (finished == count) break;
        // Counts passes in a row that finish no further set. If 3 of 5 sets stay finished,
        // undecided constraints are deleted from the seventh such pass on; this lowers
        // fconstraint, so the next pass can find the sets fully ordered and the count starts
        // again. At twelve the loop gives up.
        if (finished == previous) {
            ++stagnant;
        } else {
            stagnant = 0;
        }
        previous = finished;
        if (stagnant >= 4) level = 2;
        if (stagnant >= 7) break_constraint_cycles(o, cluster, count);
        if (stagnant >= 12) break;
    }
    // Counted afresh because the last pass may have deleted constraints after its own count was
    // taken.
    finished = 0;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t m = cluster[k];
        if (!valid(o, m) || done[m] || fully_ordered(o->sets[m]) ||
            o->sets[m].nbefore + o->sets[m].nafter > o->sets[m].fconstraint)
            ++finished;
    }
    if (finished != count) {
        log_warn("Cluster of %d faces not ordered - not solved\n", count);
        return -1;
    }
    if (eval_vertex_constraints(o, cluster, count) != 0 && fix_solid_tracing())
        log_info("Error - point constraints not fulfilled\n");

    std::vector<uint8_t> member(static_cast<size_t>(o->set_count), 0), placed(static_cast<size_t>(o->set_count), 0);
    for (int32_t k = 0; k < count; ++k)
        if (valid(o, cluster[k])) member[cluster[k]] = 1;
    int32_t members = 0;
    for (int32_t k = 0; k < count; ++k) members += valid(o, cluster[k]) && member[cluster[k]] ? 1 : 0;
    solution.reserve(static_cast<size_t>(count));
    const int64_t max_rounds = static_cast<int64_t>(count) * count;
    for (int64_t round = 0; round < max_rounds && static_cast<int32_t>(solution.size()) < members; ++round) {
        const size_t before = solution.size();
        for (int32_t k = 0; k < count; ++k) {
            const int32_t m = cluster[k];
            // A set waits until everything in its before list is placed. A predecessor outside the
            // cluster is never placed, so such a set ends in the order sort error below.
            if (!valid(o, m) || placed[m] || check_befores_placed(o, m, placed) != 0) continue;
            solution.push_back(m);
            placed[m] = 1;
            place_dependent_sets(o, m, member, placed, solution);
        }
        // A round that places nothing leaves every later round the same.
        if (solution.size() == before) break;
    }
    if (static_cast<int32_t>(solution.size()) < members) {
        log_error("Error in order sort for constraint processing\n");
        solution.clear();
        return -1;
    }
    // The partition is stable because the relative order within both groups already respects the
    // before lists; an unstable one could put a surface ahead of one it depends on.
    std::stable_partition(solution.begin(), solution.end(), [&](int32_t m) { return set_type(o, m) != kPsurf; });
    return 0;
}
