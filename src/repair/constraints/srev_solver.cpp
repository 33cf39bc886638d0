/*
 * Decides which constraint of a srev drives its solve and passes it to the solver for that type. A
 * single dependency goes straight to solve_primary. Several are gathered into a list of constraint
 * indices with the strongest type in front; that one shapes the surface and the echo fixers then
 * refit the edges of the others. Lists without such a leading type go to the solvers that take
 * several constraints at once, for two type 5 or for type 10 or 11.
 */
#include "repair/constraints/srev_solver.h"

#include <vector>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "repair/constraints/solver_operations.h"
#include "repair/constraints/srev_axis_solvers.h"
#include "repair/constraints/srev_contact_solvers.h"
#include "repair/constraints/srev_double_contact_solver.h"
#include "repair/constraints/srev_fillet_block_solver.h"
#include "repair/constraints/srev_parallel_solver.h"
#include "repair/constraints/srev_ring_solver.h"
#include "repair/constraints/srev_type7_solvers.h"

using namespace srev_support;

namespace {

// The solver of a primary constraint of the type; -1 with its trace for a
// type without one.
int solve_primary(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci, int32_t type,
                  double gap_tol, double heal_tol) {
    switch (type) {
    case 1: return solve_srev_type1(ctx, set, srev, ci, gap_tol);
    case 2: return solve_srev_type2(ctx, set, srev, ci, gap_tol);
    case 3: return solve_srev_type3(ctx, set, srev, ci, gap_tol);
    case 4: return solve_srev_type4(ctx, set, srev, ci);
    case 5: return solve_srev_type5(ctx, set, srev, ci);
    case 6: return solve_srev_type6(ctx, set, srev, ci);
    case 7: return solve_srev_type7(ctx, set, srev, ci);
    // The type 10 solver takes a list, so a single constraint is passed as a list of one. Type 11
    // has no case here: solve_srev_constraints calls its solver directly with the whole list.
    case 10: return solve_srev_type10(ctx, set, srev, 1, &ci, gap_tol, heal_tol);
    case 14: return solve_srev_type14(ctx, set, srev, ci, gap_tol);
    default:
        if (tracing()) log_debug("Srev solver type %d required\n", type);
        return -1;
    }
}

}  // namespace

// Only logs, one pair of lines for each edge shared with the constraint's surface, and always
// returns 0. Curve and vertex numbers print as 0 when the row's edge cannot be found.
int report_missing_constraint(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    if (!c) return 0;
    for (int32_t r : shared_edges(ctx, set, srev, c->surf_gco_id)) {
        const edge_gap_row& row = ctx.edges[r];
        const gco_edge* e = slot_object<gco_edge>(ctx.slots, row.edge, GCO_EDGE);
        log_info("Missing contraint for surfaces %d %d, face %d, edge %d, curve %d\n", srev, c->surf_gco_id, set,
                 row.edge, e ? e->curvid : 0);
        log_info("                      vertices %d %d\n", e ? e->vertid[0] : 0, e ? e->vertid[1] : 0);
    }
    return 0;
}

int solve_srev_constraints(const srev_solve_context& ctx, int32_t set, double gap_tol, double heal_tol) {
    if (!ctx.sets || set < 0 || set >= ctx.set_count) return -1;
    const surface_constraint_set& s = ctx.sets[set];
    // A srev that depends on no other set has nothing to be fitted to, which counts as success.
    if (s.nbefore <= 0) return 0;
    if (!s.beforelist) return -1;
    const int32_t srev = s.surf_gco_id;
    if (s.nbefore == 1) {
        if (!s.constraints || s.nconstraint <= 0) return -1;
        int32_t ci = -1;
        // The first usable constraint naming the dependency wins; further ones to the same set are
        // not looked at.
        for (int32_t i = 0; i < s.nconstraint; ++i)
            if (s.constraints[i].face_id == s.beforelist[0] && s.constraints[i].type != 8 &&
                s.constraints[i].type != 9) {
                ci = i;
                break;
            }
        if (ci < 0) return -1;
        const int32_t type = s.constraints[ci].type;
        const int status = solve_primary(ctx, set, srev, ci, type, gap_tol, heal_tol);
        if (tracing()) {
            if (type == 3) log_debug("New srev solver type %d \n", type);
            if (type == 14) log_debug("srev solver type %d used  returns %d\n", type, status);
            if (status != 0) log_debug("Srev solver type %d Error\n", type);
        }
        return status;
    }
    // Several dependencies: the list, its primary first.
    std::vector<int32_t> list;
    list.reserve(s.nconstraint > 0 ? s.nconstraint : 1);
    auto type_at = [&](int32_t ci) { return s.constraints[ci].type; };
    for (int32_t b = 0; b < s.nbefore; ++b) {
        for (int32_t i = 0; i < s.nconstraint && s.constraints; ++i) {
            const surface_constraint& c = s.constraints[i];
            // The face_id of a point or vertex constraint (types 8 and 9)
            // is a vertex row, not a set: it never names a dependency.
            if (c.face_id != s.beforelist[b] || c.type == 8 || c.type == 9) continue;
            list.push_back(i);
            if (list.size() == 1) continue;
            // Types 1 to 3 rank by number, then 7 and 14, then the rest. Constraints arriving as
            // 5, 7, 2 give the list 5, then 7 5, then 2 5 7. Between 7 and 14 the later one leads,
            // and of two equal types from 1 to 3 the earlier one stays.
            const int32_t primary = type_at(list[0]);
            bool promote = false;
            if (c.type >= 1 && c.type <= 3) promote = c.type < primary;
            else if (c.type == 7 || c.type == 14) promote = primary > 3;
            if (promote) std::swap(list[0], list.back());
        }
    }
    int status = 0;
    int32_t points = 0;
    // Point constraints are appended after the dependencies, so one can lead the list only when no
    // dependency was matched.
    for (int32_t i = 0; i < s.nconstraint && s.constraints; ++i) {
        const surface_constraint& c = s.constraints[i];
        if (c.type != 8) continue;
        list.push_back(i);
        ++points;
        const int32_t row = c.face_id;
        if (row < 0 || row >= ctx.vertex_count) continue;
        const int32_t ctype = ctx.vertices[row].ctype;
        if (ctype == 1 && c.iso_type == 1) {
            // Applied through a copy, which leaves the constraint stored in the set unchanged.
            surface_constraint copy = c;
            status = apply_point_constraint(ctx.slots, copy, ctx.vertices, ctx.vertex_count);
        } else if (ctype <= 2 && tracing()) {
            log_debug("point constraint ctype %d itype %d\n", ctype, c.iso_type);
        }
    }
    const int32_t length = static_cast<int32_t>(list.size());
    // Without points the list must be as long as the dependency list: two dependencies matched by
    // three constraints are ambiguous and refused. With points the lengths may differ, so the test
    // is skipped.
    if (points == 0 && length != s.nbefore) {
        log_error("srev constraints - error in identifying dependencies\n");
        return -1;
    }
    if (length == 0) return -1;
    const int32_t primary = type_at(list[0]);
    if ((primary >= 1 && primary <= 3) || primary == 7 || primary == 14) {
        status = solve_primary(ctx, set, srev, list[0], primary, gap_tol, heal_tol);
        if ((primary == 3 || primary == 14) && tracing())
            log_debug("srev solver type %d used  returns %d\n", primary, status);
        // The echo fixers run after the primary solver because they refit edges to the surface it
        // has produced. Types 1 to 3 share one fixer, and point constraints were already dealt
        // with while the list was built.
        for (int32_t k = 1; k < length; ++k) {
            const int32_t ci = list[k];
            switch (type_at(ci)) {
            case 1:
            case 2:
            case 3: status = fix_srev_echo_type3(ctx, set, srev, ci, gap_tol); break;
            case 4: status = fix_srev_echo_type4(ctx, set, srev, ci); break;
            case 5: status = fix_srev_echo_type5(ctx, set, srev, ci); break;
            case 6: status = fix_srev_echo_type6(ctx, set, srev, ci); break;
            case 7: status = fix_srev_echo_type7(ctx, set, srev, ci); break;
            case 10: status = fix_srev_echo_type10(ctx, set, srev, ci); break;
            case 8:
            case 9: break;
            default:
                if (tracing()) {
                    log_debug("Srev edge fixer type %d required\n", type_at(ci));
                    report_missing_constraint(ctx, set, srev, ci);
                }
                break;
            }
        }
        return status;
    }
    // With points but no leading type, no surface solver is run; the result is that of the last
    // point applied, or 0 if there was none.
    if (points > 0) {
        if (tracing())
            log_debug("srev constraints - %d point constraint (%d others) required\n", points, length);
        return status;
    }
    // Tested before the scan below, so a list of types 5, 5, 10 is solved here. The solver
    // receives no length, only the list with both type 5 entries in front.
    if (length >= 2 && type_at(list[0]) == 5 && type_at(list[1]) == 5)
        return solve_srev_2xtype5(ctx, set, srev, list.data());
    // The first type 10 or 11 in the list picks the solver, which gets the whole list because the
    // other entries, such as types 5 and 6 for a ring, are part of the same solve.
    for (int32_t k = 0; k < length; ++k) {
        const int32_t t = type_at(list[k]);
        if (t == 10) return solve_srev_type10(ctx, set, srev, length, list.data(), gap_tol, heal_tol);
        if (t == 11) return solve_srev_type11(ctx, set, srev, length, list.data(), gap_tol);
    }
    if (tracing())
        log_debug("srev constraints - %d dependencies required - types %d %d \n", length, type_at(list[0]),
                  length > 1 ? type_at(list[1]) : 0);
    return -1;
}
