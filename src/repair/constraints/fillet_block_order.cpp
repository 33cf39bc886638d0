/*
 * Grows a block of sets breadth first from a start set on a surface of revolution, admitting
 * neighbours by constraint type, generator kind and radius. It then writes the start radius into
 * the generators of the block's members and records pairwise orders between the block and its
 * secondary sets. The lists come first because the radius tests need the radii as they were before
 * the snapping. The end-face rules run last: they look at the order recorded so far and add links
 * of type 12 or 13. What passes between the steps is the constraint_order with its sets, plus the
 * lists of set indices.
 */
#include "repair/constraints/fillet_block_order.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/message_log.h"
#include "gco/live_entities.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/surfaces.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/string_eval.h"
#include "math/vector_math.h"
#include "repair/constraints/annulus_order.h"
#include "repair/constraints/srev_classifiers.h"
#include "repair/constraints/tcyl_classifiers.h"

namespace {

constexpr int kTcyl = 8, kSrev = 9, kPlane = 22;

// The predicates below go through this check, so an index outside the sets gives type 0 or null
// rather than a read past the array.
bool valid(const constraint_order* o, int32_t i) { return i >= 0 && i < o->set_count; }

int type_of(const constraint_order* o, int32_t s) {
    return valid(o, s) ? live_type(o->block->gco_data, o->block->num_ents, o->sets[s].surf_gco_id) : 0;
}

gco_srevolution* srev_of(const constraint_order* o, int32_t s) {
    return valid(o, s) ? live_block_object<gco_srevolution>(o->block, o->sets[s].surf_gco_id, kSrev) : nullptr;
}

gco_tcylinder* tcyl_of(const constraint_order* o, int32_t s) {
    return valid(o, s) ? live_block_object<gco_tcylinder>(o->block, o->sets[s].surf_gco_id, kTcyl) : nullptr;
}

// Tries the surface as an srev first and then as a tcylinder; another surface kind gives null,
// which kind() and arc() accept.
const gco_generator* gen_of(const constraint_order* o, int32_t s) {
    if (gco_srevolution* r = srev_of(o, s)) return r->generator;
    if (gco_tcylinder* t = tcyl_of(o, s)) return t->generator;
    return nullptr;
}

// 0 stands for a missing generator or one without an object, so the tests for 2 (a gco_conic
// object) and 3 (a gco_string object) fail and the casts that follow such a test have an object to
// work on.
int kind(const gco_generator* g) { return g && g->object ? g->kind : 0; }

// Narrower than kind 2: a conic whose type is not 'a' gives null, so arc_srev and arc_tcyl are
// stricter than conic_srev and conic_tcyl.
gco_conic* arc(const gco_generator* g) {
    if (kind(g) != 2) return nullptr;
    auto* c = static_cast<gco_conic*>(g->object);
    return c->type == 'a' ? c : nullptr;
}

bool is_srev(const constraint_order* o, int32_t s) { return type_of(o, s) == kSrev && srev_of(o, s); }
bool is_tcyl(const constraint_order* o, int32_t s) { return type_of(o, s) == kTcyl && tcyl_of(o, s); }
bool arc_srev(const constraint_order* o, int32_t s) { return is_srev(o, s) && arc(gen_of(o, s)); }
bool conic_srev(const constraint_order* o, int32_t s) { return is_srev(o, s) && kind(gen_of(o, s)) == 2; }
bool line_srev(const constraint_order* o, int32_t s) { return is_srev(o, s) && kind(gen_of(o, s)) == 3; }
bool arc_tcyl(const constraint_order* o, int32_t s) { return is_tcyl(o, s) && arc(gen_of(o, s)); }
bool conic_tcyl(const constraint_order* o, int32_t s) { return is_tcyl(o, s) && kind(gen_of(o, s)) == 2; }
bool line_tcyl(const constraint_order* o, int32_t s) { return is_tcyl(o, s) && kind(gen_of(o, s)) == 3; }
bool plane(const constraint_order* o, int32_t s) { return type_of(o, s) == kPlane; }

bool contains(const std::vector<int32_t>& v, int32_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// The return code of the test is not looked at; r starts at 0, so a test that leaves r alone reads
// as "does not precede".
bool precedes(constraint_order* o, int32_t x, int32_t y) {
    int r = 0;
    test_set_precedes(o, x, y, &r);
    return r == 1;
}

// A refused order is dropped without a message; only a recorded one is traced, under the name of
// its rule.
void add(constraint_order* o, int32_t earlier, int32_t later, const char* rule) {
    if (add_constraint_after(o, earlier, later) == 0 && fix_solid_tracing())
        log_debug("constraint %s - %d is after %d\n", rule, later, earlier);
}

// later after earlier, or failing that the other way, traced with the rule.
void add_either(constraint_order* o, int32_t earlier, int32_t later, const char* rule) {
    // The reverse order is tried only after the preferred one is refused, so at most one of the
    // two is recorded by a call.
    if (add_constraint_after(o, earlier, later) == 0) {
        if (fix_solid_tracing()) log_debug("constraint %s - %d is after %d\n", rule, later, earlier);
    } else if (add_constraint_after(o, later, earlier) == 0 && fix_solid_tracing()) {
        log_debug("constraint %s - %d is after %d\n", rule, earlier, later);
    }
}

// Looks at the first fconstraint entries only, the face constraints at the front of the array; the
// entries behind them do not count.
int blend_count(const surface_constraint_set& s) {
    int k = 0;
    for (int32_t i = 0; i < s.fconstraint; ++i)
        if (s.constraints[i].type == 10 || s.constraints[i].type == 11) ++k;
    return k;
}

bool names(const surface_constraint_set& s, int32_t n) {
    for (int32_t i = 0; i < s.fconstraint; ++i)
        if (s.constraints[i].face_id == n) return true;
    return false;
}

// A fillet-block link of the type in both sets, behind their face constraints.
void insert_link(constraint_order* o, int32_t a, int32_t b, int type) {
    // The link is written from both sides, so either set names the other and a later names() test
    // succeeds from a or from b.
    const int32_t pair[2][2] = {{a, b}, {b, a}};
    for (const auto& p : pair) {
        surface_constraint_set& set = o->sets[p[0]];
        surface_constraint c;
        c.type = type;
        c.face_id = p[1];
        c.surf_gco_id = o->sets[p[1]].surf_gco_id;
        // Inserting at index fconstraint puts the link right behind the face constraints; raising
        // fconstraint afterwards makes it one of them, and pconstraint is recomputed as what
        // remains of the total.
        if (insert_constraint(&set, set.fconstraint, c) == 0) ++set.fconstraint;
        set.pconstraint = set.nconstraint - set.fconstraint;
    }
}

// Unit normal of an end face: for a plane the cross product of its two directions, for a tcylinder
// with a line generator that of the line and the sweep direction. Other surfaces, and directions
// too close to parallel for the 1e-5 tolerance, give -1.
int end_normal(constraint_order* o, int32_t s, double n[3]) {
    if (plane(o, s)) {
        const auto* p = live_block_object<gco_plane>(o->block, o->sets[s].surf_gco_id, kPlane);
        return p ? unit_cross_product(p->uvec, p->vvec, n, 1e-5) : -1;
    }
    if (line_tcyl(o, s)) {
        const gco_tcylinder* t = tcyl_of(o, s);
        double ends[6], g[3], d[3], s0 = 0, s1 = 0;
        if (string_line_direction(static_cast<const gco_string*>(t->generator->object), ends, g) != 0) return -1;
        if (get_line_direction(t, d, &s0, &s1) != 0) return -1;
        return unit_cross_product(g, d, n, 1e-5);
    }
    return -1;
}

}  // namespace

// Orders perpendicular end faces that meet around one member m. The first face of a pair must be
// named by m itself, the second must be a plane reached through a conic srev next to m. The second
// then comes after the first.
int order_fillet_block_perpendicular_ends(constraint_order* o, const std::vector<int32_t>& extended,
                                          const std::vector<std::pair<int32_t, int32_t>>& pairs) {
    for (int32_t m : extended) {
        std::vector<int32_t> planes;
        const bool tube = conic_tcyl(o, m);
        const bool line = line_srev(o, m);
        if (!tube && !line) continue;
        // The constraint type that leads from m to the conic srev depends on m: 5 from a
        // tcylinder, 4 from an srev with a line generator.
        const int via = tube ? 5 : 4;
        const surface_constraint_set& ms = o->sets[m];
        for (int32_t i = 0; i < ms.fconstraint; ++i) {
            const surface_constraint& c = ms.constraints[i];
            if (c.type != via || !conic_srev(o, c.face_id)) continue;
            // Second step of the search: the planes that this neighbour names through type 5 are
            // gathered, each once however many neighbours lead to it.
            const surface_constraint_set& ns = o->sets[c.face_id];
            for (int32_t j = 0; j < ns.fconstraint; ++j)
                if (ns.constraints[j].type == 5 && plane(o, ns.constraints[j].face_id) &&
                    !contains(planes, ns.constraints[j].face_id))
                    planes.push_back(ns.constraints[j].face_id);
        }
        if (planes.empty()) continue;
        for (const auto& pr : pairs) {
            const int32_t a = pr.first, b = pr.second;
            if (!names(o->sets[m], a) || !contains(planes, b)) continue;
            // A pair already ordered in either direction is left alone, which also keeps a pair
            // that several members share from being ordered again.
            if (precedes(o, a, b) || precedes(o, b, a)) continue;
            if (!names(o->sets[a], b)) insert_link(o, a, b, 13);
            if (add_constraint_after(o, a, b) == 0 && fix_solid_tracing()) log_debug("constraint10y - %d is after %d\n", b, a);
        }
    }
    return 0;
}

// Sorts the end faces into parallel and perpendicular pairs by their normals and orders the
// parallel ones here. All normals are formed before anything is linked, so a -1 leaves the order
// and the sets as they were.
int order_fillet_block_parallel_ends(constraint_order* o, const std::vector<int32_t>& ends,
                                     const std::vector<int32_t>& extended) {
    if (ends.size() < 2) return 0;
    std::vector<std::array<double, 3>> normals(ends.size());
    for (size_t i = 0; i < ends.size(); ++i)
        if (end_normal(o, ends[i], normals[i].data()) != 0) return -1;
    std::vector<std::pair<int32_t, int32_t>> parallel, perpendicular;
    for (size_t j = 0; j < ends.size(); ++j)
        for (size_t m = 0; m < j; ++m) {
            // The absolute value makes the facing direction irrelevant: normals (0,0,1) and
            // (0,0,-1) have the dot product -1, so d is 1 and the pair is parallel. With (0,0,1)
            // and (1,0,0) d is 0 and the pair is perpendicular. Angles in between enter neither
            // list.
            const double d = std::fabs(dot3(normals[j].data(), normals[m].data()));
            if (std::fabs(d - 1) < 1e-5) parallel.push_back({ends[j], ends[m]});
            if (d < 1e-5) perpendicular.push_back({ends[j], ends[m]});
        }
    if (parallel.empty() && perpendicular.empty()) return 0;
    for (int32_t m : extended) {
        if (!line_srev(o, m) && !conic_tcyl(o, m)) continue;
        for (const auto& pr : parallel) {
            const int32_t a = pr.first, b = pr.second;
            // Counts the entries of m that name a or b; with exactly two, m is taken as the member
            // lying between the two end faces.
            int hits = 0;
            for (int32_t i = 0; i < o->sets[m].fconstraint; ++i) {
                const int32_t n = o->sets[m].constraints[i].face_id;
                if (n == a || n == b) ++hits;
            }
            if (hits != 2 || precedes(o, a, b) || precedes(o, b, a)) continue;
            // Picks the earlier face e. If just one of the two already has sets before it, that
            // one leads. Otherwise the one with more face constraints leads and a tie goes to a:
            // with 4 entries for a and 6 for b, e is b and a comes after it.
            const bool a_before = o->sets[a].nbefore > 0, b_before = o->sets[b].nbefore > 0;
            int32_t e;
            if (a_before && !b_before)
                e = a;
            else if (b_before && !a_before)
                e = b;
            else
                e = o->sets[a].fconstraint >= o->sets[b].fconstraint ? a : b;
            const int32_t l = e == a ? b : a;
            // The link is left out when e already names l, but the order is still requested.
            if (!names(o->sets[e], l)) insert_link(o, e, l, 12);
            if (add_constraint_after(o, e, l) == 0 && fix_solid_tracing()) log_debug("constraint10m - %d is after %d\n", l, e);
        }
    }
    return order_fillet_block_perpendicular_ends(o, extended, perpendicular);
}

int order_fillet_block(constraint_order* o, int32_t s, int32_t cluster_size, double heal_tol,
                       fillet_block_lists* lists) {
    if (!o || !is_srev(o, s)) return -1;
    const gco_conic* start_arc = arc(gen_of(o, s));
    if (!start_arc) return 0;
    // The major radius of the start arc is the reference for the whole block; it is copied here
    // and later written to the other members.
    const double c = start_arc->hmajor;
    // Radii within one percent of c count as the same. With c = 5 the margin f is 0.05, so 5.04
    // matches and 5.06 does not.
    const double f = 0.01 * c;
    auto matches = [&](double r) { return std::fabs(c - r) < f; };
    // Dereferences the arc directly, so it may be called only behind arc_srev or arc_tcyl, as the
    // conditions below do through the order of their && terms.
    auto arc_radius = [&](int32_t x) { return arc(gen_of(o, x))->hmajor; };
    fillet_block_lists local;
    fillet_block_lists& l = lists ? *lists : local;
    // Clears lists the caller passes in, so results of an earlier call do not mix with this one.
    l = fillet_block_lists{};
    l.block.reserve(static_cast<size_t>(cluster_size > 0 ? cluster_size : 1));
    l.block.push_back(s);
    std::vector<int> mark;
    // The block is its own queue: members appended in the loop are visited later in the same loop.
    // It goes by index because push_back may move the storage. A set enters the block once, which
    // bounds the loop.
    for (size_t qi = 0; qi < l.block.size(); ++qi) {
        const int32_t q = l.block[qi];
        int m = 0;
        if (conic_srev(o, q))
            for (int32_t i = 0; i < o->sets[q].fconstraint && m == 0; ++i)
                if (o->sets[q].constraints[i].type == 10 || o->sets[q].constraints[i].type == 11)
                    m = o->sets[q].constraints[i].type;
        // One mark per visited member, so mark.back() belongs to q below: the first blend type (10
        // or 11) among its face constraints, or 0 when it has none or is no conic srev.
        mark.push_back(m);
        for (int32_t i = 0; i < o->sets[q].fconstraint; ++i) {
            const surface_constraint con = o->sets[q].constraints[i];
            const int32_t n = con.face_id;
            const int t = con.type;
            if (!valid(o, n) || contains(l.block, n)) continue;
            enum { none, block, block_end, blend, secondary } to = none;
            // The branches are tried in order and the first match decides. A pair of srev sets
            // under types 1 to 3 whose radius does not match can still join through the next
            // branch, which compares the whole surfaces.
            if (t >= 1 && t <= 3 && is_srev(o, q) && arc_srev(o, n) && matches(arc_radius(n))) {
                to = block;
            } else if (((t >= 1 && t <= 3) || t == 14) && is_srev(o, q) && is_srev(o, n) && con.iso_type != 1 &&
                       same_srev_surface(srev_of(o, q), srev_of(o, n), heal_tol) == 0) {
                to = block;
            } else if (t == 5 && (line_srev(o, q) || (conic_srev(o, q) && con.iso_type == 1)) &&
                       (plane(o, n) || line_tcyl(o, n))) {
                to = block_end;
            } else if (t == 6 && is_tcyl(o, q) && plane(o, n)) {
                to = block_end;
            } else if (t == 6 && conic_tcyl(o, q) && line_tcyl(o, n)) {
                to = block_end;
            } else if (t == 6 && line_tcyl(o, q) && arc_tcyl(o, n) && matches(arc_radius(n))) {
                to = block;
            } else if (t == 6 && is_srev(o, q) && arc_tcyl(o, n)) {
                // Joins as a blend only if the first blend constraint of q is of type 10 and the
                // radius fits; with mark 11 or 0 even a fitting radius goes to the secondary list.
                to = mark.back() == 10 && matches(arc_radius(n)) ? blend : secondary;
            } else if ((t == 10 || t == 11) && conic_srev(o, q) && arc_tcyl(o, n) && matches(arc_radius(n))) {
                to = blend;
            } else if ((t == 10 || t == 11) && conic_srev(o, q) && line_srev(o, n)) {
                double r = 0;
                // A line srev has no arc radius to compare, so its cylinder radius is derived
                // within f. When that fails the neighbour is not listed from here.
                if (srev_cylinder_radius(srev_of(o, n), f, &r) == 0) to = matches(r) ? blend : secondary;
            } else if ((t == 10 || t == 11) && (line_srev(o, q) || is_tcyl(o, q)) && arc_srev(o, n) &&
                       matches(arc_radius(n))) {
                to = blend;
            }
            if (to == block || to == block_end || to == blend) {
                l.block.push_back(n);
                if (to == block_end && !contains(l.ends, n)) l.ends.push_back(n);
                if (to == blend) ++l.blend_joins;
                // A set that was secondary from one member may join the block from another; it is
                // then taken off the secondary list so that it stands in one list only.
                auto sec = std::find(l.secondary.begin(), l.secondary.end(), n);
                if (sec != l.secondary.end()) l.secondary.erase(sec);
            } else if (to == secondary && !contains(l.secondary, n)) {
                l.secondary.push_back(n);
            }
        }
    }
    // Without a blend join the annulus ordering runs first; the steps below still follow when the
    // block has at least two members.
    if (l.blend_joins == 0) order_annulus_constraints(o, s, cluster_size);
    if (l.block.size() < 2) return 0;

    for (int32_t m : l.block) {
        if (conic_srev(o, m)) {
            gco_srevolution* r = srev_of(o, m);
            auto* conic = static_cast<gco_conic*>(r->generator->object);
            if (std::fabs(conic->hmajor - c) > 1e-5 * c && fix_solid_tracing())
                log_debug("Fillet corner srev radius %.9f to %.9f\n", conic->hmajor, c);
            // The evaluation cache was built with the old radius and has to go whenever the
            // generator changes. The same holds for the line srev and tcylinder branches.
            conic->hmajor = c;
            free_srev_eval_cache(&r->cache);
        } else if (line_srev(o, m)) {
            gco_srevolution* r = srev_of(o, m);
            auto* g = static_cast<gco_string*>(r->generator->object);
            for (int32_t i = 0; i < o->sets[m].fconstraint; ++i) {
                const surface_constraint& con = o->sets[m].constraints[i];
                if (con.type != 10 || con.iso_type != 1) continue;
                double ends[6], dir[3];
                if (string_line_direction(g, ends, dir) != 0) continue;
                double f1[3], f2[3], t1 = 0, t2 = 0, d1 = 0, d2 = 0;
                if (project_point_on_axis(ends, r->axis, f1, &t1, &d1) != 0 ||
                    project_point_on_axis(ends + 3, r->axis, f2, &t2, &d2) != 0)
                    continue;
                // Both ends must lie farther than f from the axis, since the scaling below divides
                // by these distances.
                if (!(d1 > f && d2 > f)) continue;
                double* pts = g->sections[0].points;
                if (con.value1 < 0.1) {
                    if (std::fabs(d1 - c) > 1e-5 * c && fix_solid_tracing())
                        log_debug("Fillet blend linear srev radius %.9f to %.9f\n", d1, c);
                    // Moves the line's first point straight towards or away from the axis until
                    // its distance is c, keeping its height along the axis. With the z axis, c = 5
                    // and the end (5.04, 0, 2), the foot is (0, 0, 2), d1 is 5.04 and the new end
                    // is (5, 0, 2). A value1 below 0.1 selects this end, one above 0.9 the other.
                    for (int k = 0; k < 3; ++k) pts[k] = f1[k] + (ends[k] - f1[k]) * c / d1;
                }
                if (con.value1 > 0.9) {
                    if (std::fabs(d2 - c) > 1e-5 * c && fix_solid_tracing())
                        log_debug("Fillet blend linear srev radius %.9f to %.9f\n", d2, c);
                    for (int k = 0; k < 3; ++k) pts[3 + k] = f2[k] + (ends[3 + k] - f2[k]) * c / d2;
                }
                free_srev_eval_cache(&r->cache);
            }
        } else if (conic_tcyl(o, m)) {
            gco_tcylinder* t = tcyl_of(o, m);
            auto* conic = static_cast<gco_conic*>(t->generator->object);
            if (std::fabs(conic->hmajor - c) > 1e-5 * c && fix_solid_tracing())
                log_debug("Fillet blend tcyl radius %.9f to %.9f\n", conic->hmajor, c);
            conic->hmajor = c;
            free_tcyl_eval_cache(&t->cache);
        }
    }
    // The secondary sets take part in the ordering from here on, but their radii were not snapped.
    std::vector<int32_t> extended = l.block;
    for (int32_t x : l.secondary)
        if (!contains(extended, x)) extended.push_back(x);

    // Together these rules put the flanking planes and line tcylinders first, then the straight
    // and swept tubes, then the conic srev corners. Rules 10b and 10d ask from the tube's side for
    // the order that 10p asks for from the corner's side.
    for (int32_t m : extended) {
        for (int32_t i = 0; i < o->sets[m].fconstraint; ++i) {
            const surface_constraint con = o->sets[m].constraints[i];
            const int32_t n = con.face_id;
            const int t = con.type;
            if (!valid(o, n)) continue;
            if (conic_tcyl(o, m)) {
                if (t == 6 && (plane(o, n) || line_tcyl(o, n))) add(o, n, m, "10a");
                if ((t == 10 || t == 11) && is_srev(o, n)) add(o, m, n, "10b");
            } else if (line_srev(o, m)) {
                if (t == 5 && (plane(o, n) || line_tcyl(o, n))) add(o, n, m, "10c");
                if ((t == 10 || t == 11) && conic_srev(o, n)) add(o, m, n, "10d");
                if (t == 14 && is_srev(o, n) && same_srev_surface(srev_of(o, m), srev_of(o, n), heal_tol) == 0) {
                    // On one shared surface the set with fewer face constraints follows: with 3
                    // entries in m and 5 in n, m comes after n. A tie puts n after m.
                    if (o->sets[m].fconstraint < o->sets[n].fconstraint)
                        add_either(o, n, m, "10j");
                    else
                        add_either(o, m, n, "10k");
                }
            } else if (conic_srev(o, m) && contains(extended, n)) {
                if (t == 5) add(o, n, m, "10i");
                if (t == 6) add(o, n, m, "10h");
                if (t == 10 || t == 11) add(o, n, m, "10p");
            }
        }
    }
    // Second pass, for srev members that continue each other. It runs after the rules above, so
    // their orders are already requested when these weaker preferences by blend count are added.
    for (int32_t m : extended) {
        if (!is_srev(o, m)) continue;
        for (int32_t i = 0; i < o->sets[m].fconstraint; ++i) {
            const surface_constraint con = o->sets[m].constraints[i];
            const int32_t n = con.face_id;
            if (!valid(o, n)) continue;
            if (con.type >= 1 && con.type <= 3) {
                // The set with fewer blend constraints comes later: with 1 in m and 2 in n, m
                // follows n. Equal counts put n after m.
                if (blend_count(o->sets[m]) < blend_count(o->sets[n]))
                    add(o, n, m, "10e");
                else
                    add(o, m, n, "10f");
            } else if (con.type == 14 && is_srev(o, n) &&
                       same_srev_surface(srev_of(o, m), srev_of(o, n), heal_tol) == 0) {
                if (blend_count(o->sets[m]) < blend_count(o->sets[n]))
                    add_either(o, n, m, "10l");
                else
                    add_either(o, m, n, "10m");
            }
        }
    }
    // The result is not passed on: an end face without a usable normal skips the end rules, and
    // the orders recorded above remain.
    if (!l.ends.empty()) order_fillet_block_parallel_ends(o, l.ends, extended);
    return 0;
}
