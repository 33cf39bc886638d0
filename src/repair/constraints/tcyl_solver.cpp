/*
 * Gathers the constraints of one set by dependency and hands the work to a solver. With two or
 * more dependencies it builds a list of constraint indexes, first the types other than 8 in
 * before-list order, then the type 8 ones, which may be applied on the spot. The front entry of
 * that list decides the route: an identical, parallel or coaxial type is solved first and the
 * others follow it, otherwise the mix of types 4, 6, 8 and 11 selects a solver or ends in -1.
 */
#include "repair/constraints/tcyl_solver.h"

#include <utility>
#include <vector>

#include "base/message_log.h"
#include "repair/constraints/solver_operations.h"
#include "repair/constraints/tcyl_solvers.h"

namespace {

bool primary_type(int32_t type) { return type == 1 || type == 2 || type == 3 || type == 7; }

int solve_single(const tcyl_solve_context& ctx, int32_t set, int32_t ci, double gap_tol) {
    switch (ctx.sets[set].constraints[ci].type) {
        case 1: return solve_tcyl_type1(ctx, set, ci, gap_tol);
        case 2: return solve_tcyl_type2(ctx, set, ci, gap_tol);
        case 3: return solve_tcyl_type3(ctx, set, ci, gap_tol);
        case 4: return solve_tcyl_type4(ctx, set, ci);
        case 5: return solve_tcyl_type5(ctx, set, ci);
        case 6: return solve_tcyl_type6(ctx, set, ci);
        case 12: return solve_tcyl_type12(ctx, set, ci);
        default:
            if (tcyl_tracing()) log_debug("Tcyl solver type %d required\n", ctx.sets[set].constraints[ci].type);
            return -1;
    }
}

}  // namespace

int solve_tcyl_constraints(const tcyl_solve_context& ctx, int32_t set, double gap_tol, double heal_tol) {
    if (!ctx.sets || set < 0 || set >= ctx.set_count) return -1;
    const surface_constraint_set& s = ctx.sets[set];
    if (s.nbefore <= 0) return 0;
    if (!s.beforelist) return -1;
    const surface_constraint* cs = s.constraints;
    const int32_t nc = cs ? s.nconstraint : 0;
    if (s.nbefore == 1) {
        for (int32_t i = 0; i < nc; ++i)
            if (cs[i].face_id == s.beforelist[0]) return solve_single(ctx, set, i, gap_tol);
        return -1;
    }

    std::vector<int32_t> list;
    list.reserve(nc > 0 ? nc : 1);
    for (int32_t b = 0; b < s.nbefore; ++b)
        for (int32_t i = 0; i < nc; ++i) {
            if (cs[i].face_id != s.beforelist[b] || cs[i].type == 8) continue;
            list.push_back(i);
            // A primary with a lower type number takes the front, which alone is tested for the
            // primary route below: types 6, 3, 1 in this order give 6, then 3 6, then 1 6 3.
            if (primary_type(cs[i].type) && cs[i].type < cs[list[0]].type) std::swap(list[0], list.back());
        }
    int result = 0;
    int32_t k = 0;
    for (int32_t i = 0; i < nc; ++i) {
        if (cs[i].type != 8) continue;
        list.push_back(i);
        ++k;
        // For type 8 the face_id is a row of ctx.vertices and not a set index. A point whose row
        // is out of range is not applied but still counts in k and n.
        const int32_t row = cs[i].face_id;
        if (row < 0 || row >= ctx.vertex_count || !ctx.vertices) continue;
        const vertex_gap_row& vr = ctx.vertices[row];
        if (vr.ctype == 1 && cs[i].iso_type == 1) {
            const surface_constraint copy = cs[i];
            result = apply_point_constraint(ctx.slots, copy, ctx.vertices, ctx.vertex_count);
        } else if (vr.ctype < 3 && tcyl_tracing()) {
            log_debug("point constraint ctype %d itype %d\n", vr.ctype, cs[i].iso_type);
        }
    }
    const int32_t n = static_cast<int32_t>(list.size());
    // Without point constraints each set of the before list has to give one entry. With them n may
    // differ, since they are collected by type and not by set.
    if (n != s.nbefore && k == 0) {
        log_debug("tcyl constraints - error in identifying dependencies\n");
        return -1;
    }
    if (n == 0) return result;
    const int32_t first = cs[list[0]].type;
    if (primary_type(first)) {
        if (first == 7) result = solve_tcyl_type7(ctx, set, list[0]);
        else result = solve_single(ctx, set, list[0], gap_tol);
        // The front entry has fixed the tcyl, so a further type 6 must not move it again and only
        // has its edges refitted. Type 8 entries were handled while the list was built.
        for (int32_t j = 1; j < n; ++j) {
            const int32_t type = cs[list[j]].type;
            if (type == 6) result = fix_tcyl_echo_type6(ctx, set, list[j]);
            else if (type != 8 && type != 9 && tcyl_tracing()) log_debug("Tcyl edge fixer type %d required\n", type);
        }
        return result;
    }
    if (k == n) {
        if (k == 1) return solve_tcyl_type8(ctx, set, list[0]);
        if (tcyl_tracing()) log_debug("tcyl constraints - %d point constraint (%d others) required\n", k, 0);
        return result;
    }
    if (k > 0 && tcyl_tracing()) log_debug("tcyl constraints - %d point constraint (%d others) required\n", k, n - k);
    int32_t j = 0, i = 0;
    for (int32_t m = 0; m < n; ++m) {
        if (cs[list[m]].type == 6) ++j;
        if (cs[list[m]].type == 11) ++i;
    }
    // Type 6 entries move ahead of type 11 ones, because the calls below read them from the front:
    // 11 11 6 becomes 6 11 11.
    if (j > 0 && i > 0)
        for (int32_t m = 0; m < n; ++m) {
            if (cs[list[m]].type != 11) continue;
            for (int32_t q = m + 1; q < n; ++q)
                if (cs[list[q]].type == 6) {
                    std::swap(list[m], list[q]);
                    break;
                }
        }
    const int32_t t0 = cs[list[0]].type, t1 = n > 1 ? cs[list[1]].type : 0;
    if (n > 1 && t0 == 6 && t1 == 6) return solve_tcyl_2xtype6(ctx, set, list.data());
    if (n > 1 && t0 == 4 && t1 == 4) return solve_tcyl_2xtype4(ctx, set, list.data(), gap_tol, heal_tol);
    // n counts point constraints as well: one type 6 beside one type 8 gives i + j = 1 against n =
    // 2 and ends here, while 6 11 11 gives 3 against 3 and goes on.
    if ((j > 1 && i > 0) || (j > 0 && i + j != n)) {
        if (tcyl_tracing())
            log_debug("tcyl constraints - %d dependencies required - %d type 6 %d type 11\n", n, j, i);
        // A mix that no solver handles leaves the surface unsolved: the
        // cluster must not pass as solved.
        return -1;
    }
    if (j == 1 && i + j == n) return solve_tcyl_type6(ctx, set, list[0]);
    if (tcyl_tracing()) log_debug("tcyl constraints - %d dependencies required - types %d %d \n", n, t0, t1);
    return -1;
}
