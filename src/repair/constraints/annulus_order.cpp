/*
 * Starting from one srev set, collects the chain of linked rings with their equivalents, then
 * records which set must come after which. The walk struct fills the shared annulus_lists by
 * recursion, and those lists also serve as the visited marks that end the recursion. Gathering has
 * to finish before ordering starts, because outside, group and owned_by give answers that hold
 * only for complete lists. The ordering then runs twice over the rings: first ring against
 * neighbour, with the result repeated for equivalents, then inside each group of equivalents.
 */
#include "repair/constraints/annulus_order.h"

#include <algorithm>

#include "base/message_log.h"
#include "gco/live_entities.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/surfaces.h"
#include "geometry/solid_fix_debug.h"

namespace {

constexpr int kTcyl = 8, kSrev = 9, kPlane = 22;

bool valid(const constraint_order* o, int32_t i) { return i >= 0 && i < o->set_count; }

int surface_type(const constraint_order* o, int32_t id) {
    return live_type(o->block->gco_data, o->block->num_ents, id);
}

// An index out of range gives 0, which matches none of the three type codes above, so callers can
// compare the result without checking the index first.
int set_type(const constraint_order* o, int32_t s) { return valid(o, s) ? surface_type(o, o->sets[s].surf_gco_id) : 0; }

// The generator of an srev or tcyl surface, null for anything else.
const gco_generator* generator_of(const constraint_order* o, int32_t surface) {
    // The type is tested before the object is fetched, so each surface is read as the class that
    // its own type names.
    const int type = surface_type(o, surface);
    if (type == kSrev) {
        const auto* s = live_block_object<gco_srevolution>(o->block, surface, kSrev);
        return s ? s->generator : nullptr;
    }
    if (type == kTcyl) {
        const auto* t = live_block_object<gco_tcylinder>(o->block, surface, kTcyl);
        return t ? t->generator : nullptr;
    }
    return nullptr;
}

// 0 stands for no generator as well as for a generator without an object. A non-zero kind
// therefore guarantees an object pointer that can be dereferenced, which arc_generator relies on
// for its cast.
int generator_kind(const gco_generator* g) { return g && g->object ? g->kind : 0; }

bool arc_generator(const gco_generator* g) {
    return generator_kind(g) == 2 && static_cast<const gco_conic*>(g->object)->type == 'a';
}

// Borrows the order and the lists and owns neither. The lists grow while the methods recurse, so
// entries are reached by index; a reference or iterator into them would dangle after a push_back.
struct annulus_walk {
    constraint_order* o;
    annulus_lists* l;
    bool in_lists(int32_t x) const {
        return std::find(l->annulus.begin(), l->annulus.end(), x) != l->annulus.end() ||
               std::find(l->equivalents.begin(), l->equivalents.end(), x) != l->equivalents.end();
    }
    // Maps a set to the ring that stands for its group: an owner gives itself, an equivalent gives
    // its owner. The result is -1 for a set outside the lists and also for a ring without
    // equivalents, since such a ring never appears in owners.
    int32_t group(int32_t x) const {
        if (std::find(l->owners.begin(), l->owners.end(), x) != l->owners.end()) return x;
        for (size_t i = 0; i < l->equivalents.size(); ++i)
            if (l->equivalents[i] == x) return l->owners[i];
        return -1;
    }
    bool owned_by(int32_t x, int32_t g) const {
        if (g < 0) return false;
        for (size_t i = 0; i < l->equivalents.size(); ++i)
            if (l->equivalents[i] == x && l->owners[i] == g) return true;
        return false;
    }
    // Collects the sets reachable from x over equivalence links, direct ones first and then
    // theirs. The inner calls enter their own argument as owner, and the last loop rewrites that
    // to x. If 4 finds 5 and 5 finds 6, then 6 is first owned by 5 and ends up owned by 4.
    void gather_equivalents(int32_t x) {
        const size_t start = l->equivalents.size();
        const surface_constraint_set& set = o->sets[x];
        for (int32_t i = 0; i < set.fconstraint; ++i) {
            const int32_t n = set.constraints[i].face_id;
            if (!valid(o, n) || n == x || in_lists(n) || !is_equivalence_link(o, x, i)) continue;
            l->equivalents.push_back(n);
            l->owners.push_back(x);
        }
        // The end is fixed before recursing because the calls append to the same list; what they
        // append has already been followed by the call that found it.
        const size_t direct_end = l->equivalents.size();
        for (size_t k = start; k < direct_end; ++k) gather_equivalents(l->equivalents[k]);
        for (size_t k = start; k < l->equivalents.size(); ++k) l->owners[k] = x;
    }
    // Depth-first walk along the chain, with p the ring entry that x counts for. For a chain A, B,
    // C started at A, the rings become 1, 2, 1: B and C begin at 1 for the link that led to them,
    // and B gains one more on finding C.
    void gather(int32_t x, size_t p) {
        const size_t e0 = l->equivalents.size();
        gather_equivalents(x);
        const size_t e1 = l->equivalents.size();
        const surface_constraint_set& set = o->sets[x];
        for (int32_t i = 0; i < set.fconstraint; ++i) {
            const int32_t n = set.constraints[i].face_id;
            // The link test stays last because it can write iso_type; it is reached only for a
            // valid neighbour that is not yet listed.
            if (!valid(o, n) || n == x || in_lists(n) || !is_annulus_link(o, x, i)) continue;
            l->rings[p] += 1;
            l->annulus.push_back(n);
            l->rings.push_back(1);
            gather(n, l->annulus.size() - 1);
        }
        // Links found from an equivalent count for the same ring p. The range stops at e1 because
        // equivalents appended later belong to rings deeper in the chain.
        for (size_t k = e0; k < e1; ++k) gather(l->equivalents[k], p);
    }
    // Neighbours are listed once per constraint, not once per set: two constraints to the same
    // outside set give two entries, and a test for size 1 then fails.
    std::vector<int32_t> outside(int32_t x) const {
        std::vector<int32_t> out;
        const surface_constraint_set& set = o->sets[x];
        for (int32_t i = 0; i < set.fconstraint; ++i) {
            const int32_t n = set.constraints[i].face_id;
            if (valid(o, n) && !in_lists(n)) out.push_back(n);
        }
        return out;
    }
    void add(int32_t earlier, int32_t later, const char* rule) {
        if (add_constraint_after(o, earlier, later) == 0 && fix_solid_tracing())
            log_debug("constraint %s - %d is after %d\n", rule, later, earlier);
    }
    // Repeats "b after a" for the groups of a and b.
    void propagate(int32_t a, int32_t b) {
        const int32_t ga = group(a), gb = group(b);
        auto related_to_b = [&](int32_t x) { return x == gb || owned_by(x, gb); };
        // Without a group for a, only a's own constraints are searched for other members of b's
        // group. If 7 owns 8 and "7 after 2" was just recorded, a constraint of 2 that names 8
        // also gives "8 after 2".
        if (ga < 0) {
            const surface_constraint_set& set = o->sets[a];
            for (int32_t i = 0; i < set.fconstraint; ++i) {
                const int32_t x = set.constraints[i].face_id;
                if (x != b && valid(o, x) && gb >= 0 && related_to_b(x)) add(a, x, "21b");
            }
            return;
        }
        // With a group, the other equivalents of a's ring are searched instead, and those touching
        // b or a member of its group are put before that set.
        for (size_t k = 0; k < l->equivalents.size(); ++k) {
            const int32_t e = l->equivalents[k];
            if (l->owners[k] != ga || e == a) continue;
            const surface_constraint_set& set = o->sets[e];
            for (int32_t i = 0; i < set.fconstraint; ++i) {
                const int32_t x = set.constraints[i].face_id;
                if (valid(o, x) && (x == b || (gb >= 0 && related_to_b(x)))) add(e, x, "21a");
            }
        }
    }
};

}  // namespace

int find_constraint_to_set(const constraint_order* o, int32_t x, int32_t y, int32_t* position) {
    if (!valid(o, x)) return -1;
    // The first match wins, and position is written only on a hit, so after -1 the caller's
    // variable still holds its earlier value.
    for (int32_t i = 0; i < o->sets[x].fconstraint; ++i)
        if (o->sets[x].constraints[i].face_id == y) {
            *position = i;
            return 0;
        }
    return -1;
}

int is_equivalence_link(constraint_order* o, int32_t x, int32_t position) {
    // The position is not checked here; the caller must pass one below the set's constraint count.
    const surface_constraint& c = o->sets[x].constraints[position];
    if (c.type >= 1 && c.type <= 3) return 1;
    return c.type == 14 && set_type(o, x) == kSrev && surface_type(o, c.surf_gco_id) == kSrev ? 1 : 0;
}

int is_annulus_link(constraint_order* o, int32_t x, int32_t position) {
    surface_constraint& c = o->sets[x].constraints[position];
    const int xt = set_type(o, x);
    const int nt = surface_type(o, c.surf_gco_id);
    const bool nb_conic_tcyl = nt == kTcyl && generator_kind(generator_of(o, c.surf_gco_id)) == 2;
    // The answer depends on the side the pair is seen from: type 5 counts from a tcyl towards an
    // srev, type 6 from an srev towards a tcyl with a kind 2 generator. Type 10 takes an srev
    // neighbour with iso_type 1 whatever x is.
    switch (c.type) {
        case 4:
            if (xt != kSrev) return 0;
            c.iso_type = 1;
            return 1;
        case 5: return xt == kTcyl && nt == kSrev && c.iso_type == 2 ? 1 : 0;
        case 6: return xt == kSrev && nb_conic_tcyl && c.iso_type == 1 ? 1 : 0;
        case 10:
            if (nt == kSrev && c.iso_type == 1) return 1;
            if (nb_conic_tcyl && ((xt == kSrev && c.iso_type == 1) || (xt == kTcyl && c.iso_type == 2))) return 1;
            return 0;
        default: return 0;
    }
}

int order_annulus_constraints(constraint_order* o, int32_t s, int32_t cluster_size, annulus_lists* lists) {
    if (!o || !valid(o, s) || set_type(o, s) != kSrev) return -1;
    annulus_lists local;
    annulus_lists& l = lists ? *lists : local;
    // Whatever a caller's lists held before is dropped, even when the annulus turns out to hold s
    // alone.
    l = annulus_lists{};
    const size_t room = static_cast<size_t>(cluster_size > 0 ? cluster_size : 1);
    l.annulus.reserve(room);
    l.equivalents.reserve(room);
    l.annulus.push_back(s);
    // The start ring begins at 0, unlike the others, because no link led to it.
    l.rings.push_back(0);
    annulus_walk w{o, &l};
    w.gather(s, 0);
    if (l.annulus.size() < 2) return 0;
    if (fix_solid_tracing()) {
        log_debug("Annulus constraints %d  starting with constraint %d surface %d\n", static_cast<int>(l.annulus.size()), s,
                  o->sets[s].surf_gco_id);
        for (int32_t a : l.annulus) log_debug("%d ", o->sets[a].surf_gco_id);
        log_debug(" \n");
        log_debug("Equivalent constraints %d \n", static_cast<int>(l.equivalents.size()));
        for (int32_t e : l.equivalents) log_debug("%d ", o->sets[e].surf_gco_id);
        log_debug(" \n\n");
    }
    for (size_t r = 0; r < l.annulus.size(); ++r) {
        const int32_t R = l.annulus[r];
        if (fix_solid_tracing()) {
            log_debug("   face %d  surface %d n-annulus %d\n", R, o->sets[R].surf_gco_id, l.rings[r]);
            log_debug("      equivs");
            bool any = false;
            for (size_t k = 0; k < l.equivalents.size(); ++k)
                if (l.owners[k] == R) {
                    log_debug("  %d", o->sets[l.equivalents[k]].surf_gco_id);
                    any = true;
                }
            log_debug(any ? " \n" : " none\n");
        }
        const std::vector<int32_t> out = w.outside(R);
        // Rings that fail this test are not ordered on their own account; they can still be put
        // before or after a ring that passes.
        if (set_type(o, R) != kSrev || generator_kind(generator_of(o, o->sets[R].surf_gco_id)) != 2) continue;
        // Counts the predecessors chosen for R, two at most. An outside neighbour taken below uses
        // one of the two places, which leaves one for a neighbouring ring.
        int k = 0;
        int32_t pos = -1;
        if (out.size() == 1 && find_constraint_to_set(o, R, out[0], &pos) == 0) {
            const surface_constraint& c = o->sets[R].constraints[pos];
            const int nt = surface_type(o, c.surf_gco_id);
            const bool line_tcyl = nt == kTcyl && generator_kind(generator_of(o, c.surf_gco_id)) == 3;
            if (c.type == 5 && (nt == kPlane || line_tcyl)) {
                const int32_t Q = out[0];
                const bool open = !w.outside(Q).empty();
                if (add_constraint_after(o, Q, R) == 0) {
                    if (fix_solid_tracing()) log_debug(open ? "constraint 20a - %d is after %d\n" : "constraint 20b - %d is after %d\n", R, Q);
                    if (open)
                        w.propagate(Q, R);
                    else
                        w.propagate(R, Q);
                }
                k = 1;
            }
        }
        for (size_t g = 0; g < l.annulus.size() && k < 2; ++g) {
            const int32_t G = l.annulus[g];
            if (G == R || find_constraint_to_set(o, R, G, &pos) != 0) continue;
            const int32_t ns = o->sets[R].constraints[pos].surf_gco_id;
            const int nt = surface_type(o, ns);
            const gco_generator* gen = generator_of(o, ns);
            const bool fits = (nt == kSrev && (arc_generator(gen) || generator_kind(gen) == 3)) ||
                              (nt == kTcyl && arc_generator(gen));
            if (!fits) continue;
            // When R already precedes G, the link is recorded in that same direction, as the
            // opposite one would contradict it, and no place is used up. Otherwise G becomes a
            // predecessor of R and k rises, even if the addition is refused.
            int r_precedes_g = 0;
            test_set_precedes(o, R, G, &r_precedes_g);
            if (r_precedes_g) {
                if (add_constraint_after(o, R, G) == 0) {
                    if (fix_solid_tracing()) log_debug("constraint 20d - %d is after %d\n", G, R);
                    w.propagate(R, G);
                }
            } else {
                if (add_constraint_after(o, G, R) == 0) {
                    if (fix_solid_tracing()) log_debug("constraint 20c - %d is after %d\n", R, G);
                    w.propagate(G, R);
                }
                ++k;
            }
        }
    }
    // Orders each group internally, with the ring itself as the placed starting point. If ring 4
    // has equivalents 5 and 6, and 6 has a constraint to 5 but none to 4, the result is 5 after 4
    // and then 6 after 5.
    for (int32_t R : l.annulus) {
        std::vector<int32_t> group = {R};
        std::vector<uint8_t> placed = {1};
        for (size_t k = 0; k < l.equivalents.size(); ++k)
            if (l.owners[k] == R) {
                group.push_back(l.equivalents[k]);
                placed.push_back(0);
            }
        for (size_t e = 1; e < group.size(); ++e) {
            const surface_constraint_set& set = o->sets[group[e]];
            for (int32_t i = 0; i < set.fconstraint && !placed[e]; ++i) {
                const int32_t p = set.constraints[i].face_id;
                // Only earlier group members that are already placed qualify, so the links inside
                // a group cannot form a loop.
                for (size_t q = 0; q < e; ++q)
                    if (group[q] == p && placed[q]) {
                        if (add_constraint_after(o, p, group[e]) == 0 && fix_solid_tracing())
                            log_debug("constraint 20e - %d is after %d\n", group[e], p);
                        // Set even when the addition is refused, so that later members can still
                        // hang on this one; it also ends the scan of the constraints, while the
                        // break leaves just the inner loop.
                        placed[e] = 1;
                        break;
                    }
            }
            if (!placed[e] && fix_solid_tracing())
                log_debug("Error in 20e set for face %d surface %d\n", group[e], o->sets[group[e]].surf_gco_id);
        }
    }
    return 0;
}
