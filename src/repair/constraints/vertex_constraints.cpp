/*
 * Settles which surfaces of a cluster define a vertex where several of them meet, and makes the
 * others follow. Type 9 constraints are the input: on a dependent set they become type 8, which
 * binds its surface to the vertex, and on a defining set iso_type leaves 0 to mark the vertex as
 * evaluated. eval_vertex_constraints counts the smooth and sharp edges at the vertex to pick an
 * evaluator, while check_button_vertex_constraints orders surfaces with parallel normals. Both
 * work in place on the sets and rows of one constraint_order, and each new order is added through
 * add_constraint_after.
 */
#include "repair/constraints/vertex_constraints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "gco/live_entities.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/surface_inversion.h"
#include "math/vector_math.h"

namespace {

constexpr int kPlane = 22;

bool valid_set(const constraint_order* o, int32_t i) { return i >= 0 && i < o->set_count; }

vertex_gap_row* vertex_row(constraint_order* o, int32_t v) {
    return o->tables && v >= 0 && v < o->tables->vertex_count ? &o->tables->vertices[v] : nullptr;
}

const edge_gap_row* edge_row(const constraint_order* o, int32_t r) {
    return o->tables && r >= 0 && r < o->tables->edge_count ? &o->tables->edges[r] : nullptr;
}

// Bounds the walks over surfaces and also those over edge_rows, which are indexed alike. A
// surface_count above slots is cut to slots, and a row without a surface array counts as empty.
int32_t surfaces_of(const vertex_gap_row* row) {
    return row->surfaces ? std::min(row->surface_count, row->slots) : 0;
}

// The first cluster member on the surface, -1 none.
int32_t set_of_surface(const constraint_order* o, int32_t surface, const int32_t* cluster, int32_t count) {
    for (int32_t k = 0; k < count; ++k)
        if (valid_set(o, cluster[k]) && o->sets[cluster[k]].surf_gco_id == surface) return cluster[k];
    return -1;
}

// r starts at 0, so a test that leaves it untouched counts as no precedence. The evaluators ask
// this before they add an order, because adding the opposite of an existing one would close a
// cycle.
bool precedes(constraint_order* o, int32_t x, int32_t y) {
    int r = 0;
    test_set_precedes(o, x, y, &r);
    return r == 1;
}

// Unit normal of the surface at the foot of p. 0 or -1.
int surface_normal(constraint_order* o, int32_t surface, const double p[3], double tol, double n[3]) {
    if (!live_slot(o->block->gco_data, o->block->num_ents, surface)) return -1;
    double rec[9], uv[2] = {0, 0};
    if (project_point_to_gco_surface(p, o->block->gco_data, surface, tol, 0, 0, rec, uv) != 0) return -1;
    // The normal is the cross product of the two vectors that the projection leaves at rec[3] and
    // rec[6]. Its sign depends on how the surface is parametrised, so callers compare normals by
    // absolute value only.
    return unit_cross_product(rec + 3, rec + 6, n, tol);
}

// The first constraint of set s naming vertex row v (types 8 and 9), null none.
surface_constraint* vertex_constraint(constraint_order* o, int32_t s, int32_t v) {
    surface_constraint_set& set = o->sets[s];
    // Indexes below fconstraint belong to the face constraints, whose face_id is a set index.
    // Starting behind them keeps a set index from being taken for the vertex row v.
    for (int32_t i = set.fconstraint; i < set.nconstraint; ++i)
        if ((set.constraints[i].type == 9 || set.constraints[i].type == 8) && set.constraints[i].face_id == v)
            return &set.constraints[i];
    return nullptr;
}

// Judges by type over the whole array, so types above 9 count as face constraints just like those
// below 8.
bool has_face_constraint(const surface_constraint_set& s) {
    for (int32_t i = 0; i < s.nconstraint; ++i)
        if (s.constraints[i].type < 8 || s.constraints[i].type > 9) return true;
    return false;
}

// Carries one smooth edge between two steps: smooth_edge_tangent fills the curve, both side
// surfaces, the foot and the tangent, then choose_crossing adds the sets. set_a or set_b stays -1
// when that side has no set in the cluster.
struct smooth_edge_data {
    int32_t curve = 0;
    int32_t set_a = -1, set_b = -1;
    int32_t surface_a = -1, surface_b = -1;
    double foot[3] = {0, 0, 0};
    double tangent[3] = {0, 0, 0};
};

// Projects the vertex onto the edge's curve and takes the tangent there, since the vertex itself
// may lie off the curve. Returns -1 for a dead edge, vertex or curve, and for a tangent that
// cannot be normalised.
int smooth_edge_tangent(constraint_order* o, const vertex_gap_row& row, const edge_gap_row& e, smooth_edge_data* d) {
    const auto* edge = live_block_object<gco_edge>(o->block, e.edge, 24);
    const auto* vx = live_block_object<gco_vertex>(o->block, row.vertex, 23);
    if (!edge || !vx || !live_slot(o->block->gco_data, o->block->num_ents, edge->curvid)) return -1;
    double t = 0, dist = 0, out[6];
    if (project_point_to_gco_curve(o->block->gco_data, edge->curvid, vx->org, d->foot, &t, &dist) != 0) return -1;
    if (eval_gco_curve_derivs(o->block->gco_data, edge->curvid, 1, &t, 0, out) != 0) return -1;
    // out holds the curve point in elements 0 to 2 and the first derivative in 3 to 5.
    std::copy(out + 3, out + 6, d->tangent);
    if (normalise_vector(d->tangent) != 0) return -1;
    d->curve = edge->curvid;
    d->surface_a = e.surface_a;
    d->surface_b = e.surface_b;
    return 0;
}

// Rules 9 and 9a for one smooth edge; threshold the crossing bound. On
// success the defining sets (edge sets, then the crossing set) and the
// dependents.
int choose_crossing(constraint_order* o, const vertex_gap_row& row, smooth_edge_data& d, double threshold,
                    const int32_t* cluster, int32_t count, std::vector<int32_t>& defining,
                    std::vector<int32_t>& dependent, int32_t* crossing_surface) {
    int32_t best[2] = {-1, -1};
    double best_c[2] = {0, 0};
    int32_t best_surface[2] = {-1, -1};
    std::vector<int32_t> others;
    const int32_t n = surfaces_of(&row);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t s = row.surfaces[i];
        const int32_t x = set_of_surface(o, s, cluster, count);
        // Surfaces without a set in this cluster take no part: they can neither define the vertex
        // nor become dependent.
        if (x < 0) continue;
        if (s == d.surface_a) {
            d.set_a = x;
            continue;
        }
        if (s == d.surface_b) {
            d.set_b = x;
            continue;
        }
        // Recorded before the angle test, so a surface too flat to the edge to serve as the
        // crossing still ends up among the dependents.
        others.push_back(x);
        double normal[3];
        if (surface_normal(o, s, d.foot, 1e-9, normal) != 0) return -1;
        // Sine of the angle between the edge and the surface: 1 where the edge pierces it
        // squarely, 0 where it runs along it. A bound of 0.05 asks for about 2.9 degrees, 0.1 for
        // about 5.7. A surface nearly along the edge would give a badly placed intersection point.
        const double c = std::fabs(dot3(d.tangent, normal));
        // Written as a negated comparison so that a NaN is rejected as well.
        if (!(c > threshold)) continue;
        // Group 0 holds sets with a face constraint, group 1 those without. Each group keeps its
        // own best, so the two kinds are not compared until the loop is over.
        const int g = has_face_constraint(o->sets[x]) ? 0 : 1;
        if (best[g] < 0) {
            best[g] = x, best_c[g] = c, best_surface[g] = s;
        } else if (precedes(o, x, best[g])) {
            best[g] = x, best_c[g] = c, best_surface[g] = s;
        } else if (precedes(o, best[g], x)) {
            continue;
        } else if (c > best_c[g]) {
            best[g] = x, best_c[g] = c, best_surface[g] = s;
        }
    }
    int32_t crossing = -1;
    // A crossing from group 0 wins even over a steeper one from group 1, for example 0.2 over 0.9.
    if (best[0] >= 0 && best_c[0] >= 0.01)
        crossing = best[0], *crossing_surface = best_surface[0];
    else if (best[1] >= 0 && best_c[1] >= 0.01)
        crossing = best[1], *crossing_surface = best_surface[1];
    if (crossing < 0) {
        if (fix_solid_tracing()) log_info("multi surface vertex with no intersection found\n");
        return -1;
    }
    // Callers use the defining entries as indexes into o->sets, so both sides of the edge must
    // have been found in the cluster.
    if (d.set_a < 0 || d.set_b < 0) return -1;
    defining = {d.set_a, d.set_b, crossing};
    dependent.clear();
    for (int32_t x : others)
        if (x != crossing) dependent.push_back(x);
    return 0;
}

// Rewrites the constraint on v of each dependent set so that its surface is held to the
// intersection of the given curve and surface. vertex_constraint also finds a constraint that is
// type 8 already, whose values are then overwritten. Sets without a constraint on v are left
// alone.
void make_point_constraints(constraint_order* o, const std::vector<int32_t>& dependent, int32_t v, double curve,
                            double surface) {
    for (int32_t x : dependent) {
        surface_constraint* c = vertex_constraint(o, x, v);
        if (!c) continue;
        c->type = 8;
        c->iso_type = 1;
        c->value1 = curve;
        c->value2 = surface;
    }
}

}  // namespace

// Handles a vertex with one smooth edge: the two sets beside the edge and the set crossing it
// define the point, and the remaining cluster sets at the vertex follow. The failing returns come
// before the first change, so a -1 leaves sets and row as they were.
int eval_level1_vertex_constraint(constraint_order* o, int32_t v, const int32_t* cluster, int32_t count) {
    vertex_gap_row* row = vertex_row(o, v);
    if (!row || !row->edge_rows) return -1;
    const edge_gap_row* smooth = nullptr;
    for (int32_t i = 0; i < surfaces_of(row) && !smooth; ++i) {
        // The edge rows run parallel to the surfaces of the vertex. The first edge whose
        // continuity is not 2 is taken as the smooth one.
        const edge_gap_row* e = edge_row(o, row->edge_rows[i]);
        if (e && e->continuity != 2) smooth = e;
    }
    if (!smooth) return -1;
    smooth_edge_data d;
    if (smooth_edge_tangent(o, *row, *smooth, &d) != 0) return -1;
    std::vector<int32_t> defining, dependent;
    int32_t crossing_surface = -1;
    if (choose_crossing(o, *row, d, 0.05, cluster, count, defining, dependent, &crossing_surface) != 0) return -1;
    for (int32_t dset : defining) {
        for (int32_t x : dependent) {
            // A dependent that already precedes the defining set gets no new order, which would
            // close a cycle, yet it still becomes a point constraint below.
            if (in_before_list(&o->sets[x], dset) || precedes(o, x, dset)) continue;
            // The call stands first in the condition, so the order is added whether or not tracing
            // is on.
            if (add_constraint_after(o, dset, x) == 0 && fix_solid_tracing())
                log_debug("constraint 9 - vertex %d - %d is after %d\n", row->vertex, x, dset);
        }
        surface_constraint* c = vertex_constraint(o, dset, v);
        // Leaving 0 keeps eval_vertex_constraints from taking up the same vertex again when it
        // reaches this set.
        if (c && c->type == 9) c->iso_type = 1;
    }
    make_point_constraints(o, dependent, v, d.curve, crossing_surface);
    return 0;
}

// Applies the rule of eval_level1_vertex_constraint to each smooth edge in turn, with the stricter
// crossing bound 0.1. An edge that cannot be evaluated is passed over, so 0 says that a smooth
// edge was met and not that one was applied.
int eval_levelm_vertex_constraint(constraint_order* o, int32_t v, int32_t sharp, const int32_t* cluster,
                                  int32_t count) {
    (void)sharp;
    vertex_gap_row* row = vertex_row(o, v);
    if (!row || !row->edge_rows || surfaces_of(row) == 0) return -1;
    bool any_smooth = false;
    for (int32_t i = 0; i < surfaces_of(row); ++i) {
        const edge_gap_row* e = edge_row(o, row->edge_rows[i]);
        if (!e || e->continuity == 2) continue;
        any_smooth = true;
        smooth_edge_data d;
        if (smooth_edge_tangent(o, *row, *e, &d) != 0) continue;
        std::vector<int32_t> defining, dependent;
        int32_t crossing_surface = -1;
        if (choose_crossing(o, *row, d, 0.1, cluster, count, defining, dependent, &crossing_surface) != 0) continue;
        // Unlike the single-edge case, one dependent that precedes a defining set drops the whole
        // edge. The check runs over all pairs before anything is changed, so a dropped edge leaves
        // no partial order behind.
        bool blocked = false;
        for (int32_t x : dependent)
            for (int32_t dset : defining)
                if (precedes(o, x, dset)) blocked = true;
        if (blocked) continue;
        for (int32_t dset : defining) {
            for (int32_t x : dependent) {
                if (in_before_list(&o->sets[x], dset) || in_after_list(&o->sets[x], dset)) continue;
                if (add_constraint_after(o, dset, x) == 0 && fix_solid_tracing())
                    log_debug("constraint 9a - %d is after %d\n", x, dset);
            }
            surface_constraint* c = vertex_constraint(o, dset, v);
            if (c && c->type == 9) c->iso_type = 1;
        }
        // When a later smooth edge names the same dependent again, its curve and crossing surface
        // replace those of the earlier edge.
        make_point_constraints(o, dependent, v, d.curve, crossing_surface);
    }
    return any_smooth ? 0 : -1;
}

// Handles a vertex with sharp edges only: three sets whose surfaces intersect in the point are
// chosen, stored in the vertex row, and the remaining candidates are bound to the vertex and
// ordered after them. ctype -4 means three defining sets, -5 that the third of them is itself held
// to the vertex. Sets and row stay unchanged on -1.
int eval_three_point_vertex(constraint_order* o, int32_t v, const int32_t* cluster, int32_t count) {
    vertex_gap_row* row = vertex_row(o, v);
    if (!row) return -1;
    const auto* vx = live_block_object<gco_vertex>(o->block, row->vertex, 23);
    if (!vx) return -1;
    const int32_t n = surfaces_of(row);
    std::vector<std::array<double, 3>> normals(static_cast<size_t>(n));
    // Normals are needed for every surface of the vertex, also those outside the cluster, so one
    // failed projection ends the evaluation.
    for (int32_t i = 0; i < n; ++i)
        if (surface_normal(o, row->surfaces[i], vx->org, 1e-5, normals[i].data()) != 0) {
            log_error("Error in surface normal evaluation for m point vertex %d\n", row->vertex);
            return -1;
        }
    // p counts the type 8 and q the type 9 constraints of the set, over all its vertices and not
    // just this one.
    struct entry {
        int32_t set;
        int32_t index;   // position among the vertex's surfaces
        int32_t p, q;
    };
    std::vector<entry> chosen, candidates;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t x = set_of_surface(o, row->surfaces[i], cluster, count);
        if (x < 0) continue;
        const surface_constraint_set& set = o->sets[x];
        int32_t face = 0, points = 0, vertices = 0;
        bool point_for_v = false;
        for (int32_t j = 0; j < set.nconstraint; ++j) {
            const surface_constraint& c = set.constraints[j];
            if (c.type < 8) ++face;
            if (c.type == 8) {
                ++points;
                if (c.face_id == v) point_for_v = true;
            }
            if (c.type == 9) ++vertices;
        }
        const bool plane = live_type(o->block->gco_data, o->block->num_ents, row->surfaces[i]) == kPlane;
        // A plane with a face constraint or at least two point constraints has little freedom left
        // and must define the point. A freer plane can still be moved to it and waits as a
        // candidate.
        if (plane) {
            if (face > 0 || points > 1)
                chosen.push_back({x, i, points, vertices});
            else
                candidates.push_back({x, i, points, vertices});
        } else if (set.nconstraint == 0 || !point_for_v) {
            chosen.push_back({x, i, points, vertices});
        }
    }
    auto parallel_to_chosen = [&](const entry& c, double tol) {
        // Equal and opposite normals both count as parallel. The tolerance 0.1 rejects |dot| above
        // 0.9, about 26 degrees, and 0.01 rejects it above 0.99, about 8 degrees.
        for (const entry& h : chosen)
            if (std::fabs(std::fabs(dot3(normals[c.index].data(), normals[h.index].data())) - 1) < tol) return true;
        return false;
    };
    if (chosen.size() < 3) {
        // Candidates whose set precedes another's first, by exchanges.
        const size_t k = candidates.size();
        size_t steps = 0;
        bool exchanged = true;
        // Only neighbours are exchanged, and precedence need not relate every pair, so the k * k
        // step limit guarantees an end even if the exchanges never settle.
        while (exchanged && steps < k * k) {
            exchanged = false;
            for (size_t i = 0; i + 1 < k && steps < k * k; ++i, ++steps)
                if (precedes(o, candidates[i + 1].set, candidates[i].set)) {
                    std::swap(candidates[i], candidates[i + 1]);
                    exchanged = true;
                }
        }
        // First fill: only candidates with no type 8 or 9 constraint at all, and with a normal
        // well apart from those chosen so far. After an erase the next candidate moves into place
        // i, so i stays.
        for (size_t i = 0; i < candidates.size() && chosen.size() < 3;) {
            if (candidates[i].p == 0 && candidates[i].q == 0 && !parallel_to_chosen(candidates[i], 0.1)) {
                chosen.push_back(candidates[i]);
                candidates.erase(candidates.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }
    // Second fill, with the finer parallel tolerance: takes the candidate with the most type 8
    // constraints, then the most type 9 ones, and the earlier one on a tie. From (p, q) pairs 0 2,
    // 1 0 and 1 3 it picks the last. A candidate preceded by one earlier in the list is passed
    // over. Returns false when none qualifies.
    auto second_fill = [&]() -> bool {
        int best = -1;
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (parallel_to_chosen(candidates[i], 0.01)) continue;
            bool preceded = false;
            for (size_t j = 0; j < i; ++j)
                if (precedes(o, candidates[j].set, candidates[i].set)) preceded = true;
            if (preceded) continue;
            if (best < 0 || candidates[i].p > candidates[best].p ||
                (candidates[i].p == candidates[best].p && candidates[i].q > candidates[best].q))
                best = static_cast<int>(i);
        }
        if (best < 0) return false;
        chosen.push_back(candidates[best]);
        candidates.erase(candidates.begin() + best);
        return true;
    };
    // Two chosen at a vertex of four surfaces stop the loop, so that their third is added below
    // and gets ctype -5. With five surfaces the same two are filled up to three here and give -4.
    while (chosen.size() < 3 && !(chosen.size() == 2 && n == 4) && second_fill()) {
    }
    int ctype = 0;
    // More than three chosen sets also fall through to the failure branch, as the point would be
    // overdetermined.
    if (chosen.size() == 3) {
        ctype = -4;
    } else if (chosen.size() == 2 && n == 4 && second_fill()) {
        ctype = -5;
    } else {
        if (fix_solid_tracing()) log_debug("Multi point constraint %d in %d required\n", static_cast<int>(chosen.size()), n);
        return -1;
    }
    // All three fields receive set indexes here, in the order of choice.
    row->set_curve = chosen[0].set;
    row->set_curve2 = chosen[1].set;
    row->set_surface = chosen[2].set;
    row->ctype = ctype;
    if (fix_solid_tracing())
        log_debug(ctype == -4 ? "3pt vertex %d to use faces %d %d %d\n" : "3pt type -5 vertex %d to use faces %d %d %d\n",
                  row->vertex, o->sets[chosen[0].set].surf_gco_id, o->sets[chosen[1].set].surf_gco_id,
                  o->sets[chosen[2].set].surf_gco_id);
    // Binds a set to the vertex with iso_type 3, whereas the smooth-edge rules write 1. An
    // existing type 8 on v is converted too.
    auto to_points = [&](int32_t x) {
        surface_constraint_set& set = o->sets[x];
        for (int32_t j = set.fconstraint; j < set.nconstraint; ++j)
            if ((set.constraints[j].type == 9 || set.constraints[j].type == 8) && set.constraints[j].face_id == v) {
                set.constraints[j].type = 8;
                set.constraints[j].iso_type = 3;
            }
    };
    for (const entry& c : candidates) {
        if (fix_solid_tracing())
            log_debug("face %d constrained to vertex %d, existing n8 %d\n", o->sets[c.set].surf_gco_id, row->vertex,
                      std::abs(c.p));
        to_points(c.set);
    }
    const int defining_count = 3;
    for (int k = 0; k < defining_count; ++k) {
        // The third set of a -5 vertex is turned into a point constraint below instead of being
        // marked as purely defining.
        if (ctype == -5 && k == 2) continue;
        surface_constraint_set& set = o->sets[chosen[k].set];
        for (int32_t j = set.fconstraint; j < set.nconstraint; ++j)
            if (set.constraints[j].face_id == v && (set.constraints[j].type == 9 || set.constraints[j].type == 8))
                set.constraints[j].iso_type = 3;
    }
    if (ctype == -5) {
        const int32_t t = chosen[2].set;
        if (fix_solid_tracing())
            log_debug("face %d constrained to type -5 vertex %d, existing n8 %d\n", o->sets[t].surf_gco_id, row->vertex,
                      std::abs(chosen[2].p));
        to_points(t);
        // The third set must be solved after the first two, since it is held to the point they
        // help to define. An existing opposite order is kept and only traced.
        for (int k = 0; k < 2; ++k) {
            const int32_t d = chosen[k].set;
            if (precedes(o, t, d)) {
                if (fix_solid_tracing()) log_debug("constraint -5 prevention for %d to be after %d\n", t, d);
            } else if (add_constraint_after(o, d, t) == 0 && fix_solid_tracing()) {
                log_debug("constraint -5 %d is after %d\n", t, d);
            }
        }
    }
    // Each candidate left over goes after all three defining sets, again except where it already
    // precedes one of them.
    for (int k = 0; k < 3; ++k)
        for (const entry& x : candidates) {
            const int32_t d = chosen[k].set;
            if (precedes(o, x.set, d)) {
                if (fix_solid_tracing()) log_debug("constraint -4 prevention for %d to be after %d\n", x.set, d);
            } else if (add_constraint_after(o, d, x.set) == 0 && fix_solid_tracing()) {
                log_debug("constraint -4 %d is after %d\n", x.set, d);
            }
        }
    return 0;
}

// Walks the type 9 constraints of the cluster that still have iso_type 0 and evaluates their
// vertices. Returns 0 for missing input, and -1 if one evaluation failed, though the walk goes on
// to the end.
int eval_vertex_constraints(constraint_order* o, const int32_t* cluster, int32_t count) {
    if (!o || !o->tables || !cluster) return 0;
    int status = 0;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t m = cluster[k];
        if (!valid_set(o, m)) continue;
        for (int32_t j = 0; j < o->sets[m].nconstraint; ++j) {
            const surface_constraint c = o->sets[m].constraints[j];
            // One evaluation marks the constraints of several sets, so a vertex shared by them is
            // normally handled once. After a failure the 0 remains, and the next set naming the
            // vertex tries again.
            if (c.type != 9 || c.iso_type != 0) continue;
            const vertex_gap_row* row = vertex_row(o, c.face_id);
            if (!row) continue;
            int32_t smooth = 0, sharp = 0;
            for (int32_t i = 0; i < surfaces_of(row) && row->edge_rows; ++i) {
                const edge_gap_row* e = edge_row(o, row->edge_rows[i]);
                if (!e) continue;
                if (e->continuity == 2)
                    ++sharp;
                else
                    ++smooth;
            }
            // Edges with continuity 2, 2 and 0 give sharp 2 and smooth 1 and take the single-edge
            // rule. Two smooth edges beside a sharp one take the multi-edge rule, and sharp edges
            // alone the three-set rule.
            if (smooth == 1) {
                if (eval_level1_vertex_constraint(o, c.face_id, cluster, count) != 0) {
                    status = -1;
                    if (fix_solid_tracing()) log_info("Error in evaluation of level 1 vertex constraint\n");
                }
            } else if (smooth >= 2 && sharp > 0) {
                if (eval_levelm_vertex_constraint(o, c.face_id, sharp, cluster, count) != 0) {
                    status = -1;
                    if (fix_solid_tracing()) log_info("Error in evaluation of level m vertex constraint\n");
                }
            } else if (smooth == 0 && sharp > 0) {
                if (eval_three_point_vertex(o, c.face_id, cluster, count) != 0) {
                    status = -1;
                    if (fix_solid_tracing()) log_info("Error in evaluation of level m vertex constraint\n");
                }
            } else if (smooth >= 2 && fix_solid_tracing()) {
                log_info("Info only - multiple parallel vertex constraints at %d\n", row->vertex);
            }
        }
    }
    return status;
}

// Compares the surfaces at the vertex in pairs. Where two have parallel normals and no chain of
// face constraints links them, one set is ordered after the other and bound to the vertex. A
// failed normal returns -1 before anything is changed.
int check_button_vertex(constraint_order* o, int32_t v, const int32_t* cluster, int32_t count) {
    vertex_gap_row* row = vertex_row(o, v);
    if (!row) return -1;
    const auto* vx = live_block_object<gco_vertex>(o->block, row->vertex, 23);
    if (!vx) return -1;
    const int32_t n = surfaces_of(row);
    std::vector<std::array<double, 3>> normals(static_cast<size_t>(n));
    std::vector<int32_t> sets(static_cast<size_t>(n), -1);
    for (int32_t i = 0; i < n; ++i) {
        if (surface_normal(o, row->surfaces[i], vx->org, 1e-5, normals[i].data()) != 0) return -1;
        sets[i] = set_of_surface(o, row->surfaces[i], cluster, count);
    }
    // fconstraint is both the number of face constraints and the index of the first vertex
    // constraint.
    auto face_count = [&](int32_t x) { return o->sets[x].fconstraint; };
    auto has_low = [&](int32_t x) {
        for (int32_t k = 0; k < o->sets[x].fconstraint; ++k)
            if (o->sets[x].constraints[k].type <= 3) return true;
        return false;
    };
    auto make_points = [&](int32_t later) {
        surface_constraint_set& set = o->sets[later];
        for (int32_t k = set.fconstraint; k < set.nconstraint; ++k)
            if (set.constraints[k].face_id == v) {
                set.constraints[k].type = 8;
                set.constraints[k].iso_type = 1;
            }
    };
    auto order_pair = [&](int32_t earlier, int32_t later) {
        // The later set is bound to the vertex only if the order was accepted. Otherwise it could
        // be solved before the set it has to follow.
        if (add_constraint_after(o, earlier, later) == 0) make_points(later);
    };
    for (int32_t i = 0; i < n; ++i) {
        const int32_t x = sets[i];
        if (x < 0) continue;
        // The sets of the vertex reachable from x through face constraints.
        std::vector<int32_t> reached = {x};
        // reached grows while it is walked, so the loop uses an index. Only sets of this vertex
        // are followed: if x names y and y names z, both are reached, but a chain through a face
        // elsewhere is not seen.
        for (size_t k = 0; k < reached.size(); ++k) {
            const surface_constraint_set& set = o->sets[reached[k]];
            for (int32_t q = 0; q < set.fconstraint; ++q) {
                const int32_t nb = set.constraints[q].face_id;
                if (std::find(sets.begin(), sets.end(), nb) != sets.end() &&
                    std::find(reached.begin(), reached.end(), nb) == reached.end())
                    reached.push_back(nb);
            }
        }
        for (int32_t j = 0; j < n; ++j) {
            const int32_t y = sets[j];
            if (j == i || y < 0 || std::find(reached.begin(), reached.end(), y) != reached.end()) continue;
            // Parallel here means |dot| above 0.9999, within about 0.8 degrees, far tighter than
            // in the three-set rule.
            if (!(std::fabs(std::fabs(dot3(normals[i].data(), normals[j].data())) - 1) < 1e-4)) continue;
            // The set without face constraints goes later, as it is the freer one to move onto the
            // vertex.
            if (face_count(x) == 0) {
                order_pair(y, x);
            } else if (face_count(y) == 0) {
                order_pair(x, y);
            } else {
                // A face constraint of type 3 or lower makes its set the earlier one. When both
                // sets have such a constraint, no order is added.
                const bool lx = has_low(x), ly = has_low(y);
                if (lx && !ly) {
                    order_pair(x, y);
                } else if (ly && !lx) {
                    order_pair(y, x);
                    // x now follows y, so no further partner is sought for it.
                    break;
                } else if (!lx && !ly) {
                    const auto others = [&](int32_t z) { return o->sets[z].nconstraint - o->sets[z].fconstraint; };
                    // The set with fewer face constraints goes later, and on a tie the one with
                    // fewer or equally many other constraints. With 2 face constraints each and 3
                    // against 1 others, x is earlier and y later.
                    bool x_later = face_count(x) < face_count(y) ||
                                   (face_count(x) == face_count(y) && others(x) <= others(y));
                    if (x_later)
                        order_pair(y, x);
                    else
                        order_pair(x, y);
                }
            }
        }
    }
    for (int32_t x : sets) {
        if (x < 0) continue;
        surface_constraint_set& set = o->sets[x];
        // The mark -1 goes on each type 9 left in these sets, whichever vertex it names, so the
        // walk in check_button_vertex_constraints passes them over from now on.
        for (int32_t k = set.fconstraint; k < set.nconstraint; ++k)
            if (set.constraints[k].type == 9) set.constraints[k].iso_type = -1;
    }
    return 0;
}

// Runs check_button_vertex over the cluster's type 9 constraints with iso_type 0. A failure is
// remembered in the result and does not stop the walk.
int check_button_vertex_constraints(constraint_order* o, const int32_t* cluster, int32_t count) {
    if (!o || !o->tables || !cluster) return 0;
    int status = 0;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t m = cluster[k];
        if (!valid_set(o, m)) continue;
        for (int32_t j = 0; j < o->sets[m].nconstraint; ++j) {
            const surface_constraint c = o->sets[m].constraints[j];
            if (c.type != 9 || c.iso_type != 0) continue;
            if (check_button_vertex(o, c.face_id, cluster, count) != 0) {
                status = -1;
                if (fix_solid_tracing()) log_debug("Error in button vertex constraint processing for vertex %d\n", c.face_id);
            }
        }
    }
    // The -1 marks serve this walk alone and are set back to 0, the value eval_vertex_constraints
    // looks for. This needs its own loop, since resetting during the walk would bring the same
    // constraints up again. The marked sets all come from the cluster, so none is missed.
    for (int32_t k = 0; k < count; ++k) {
        const int32_t m = cluster[k];
        if (!valid_set(o, m)) continue;
        for (int32_t j = 0; j < o->sets[m].nconstraint; ++j)
            if (o->sets[m].constraints[j].type == 9 && o->sets[m].constraints[j].iso_type < 0)
                o->sets[m].constraints[j].iso_type = 0;
    }
    return status;
}
