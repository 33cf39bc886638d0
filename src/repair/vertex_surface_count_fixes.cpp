/*
 * Moves the vertices of a solid onto the surfaces that meet there. For each vertex row the last
 * function weighs the number of distinct surfaces, the number of edge slots and the edges of
 * continuity 2 and 3, then picks one fix: cutting three surfaces, stepping between two, averaging
 * feet, or projecting onto one. The fixes write straight into the vertex objects held in the
 * slots, while the distances in the rows stay as measured beforehand. A vertex with two surfaces
 * and three edges also has its free edges adjusted, and the work then passes along them to
 * neighbouring vertices. The state field of the rows records finished vertices and ends that walk.
 */
#include "repair/vertex_surface_count_fixes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_intersection.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_trim.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/surface_inversion.h"
#include "geometry/vertex_repair.h"
#include "math/vector_math.h"
#include "repair/fixups/edge_refit_helpers.h"
#include "repair/fixups/vertex_fixes.h"

namespace {

bool row_ok(int32_t r, int32_t n) { return r >= 0 && r < n; }

double dist3(const double a[3], const double b[3]) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Null when the row is out of range or its slot does not hold a vertex. The fixes call this first,
// so rows.vertices[row] may be indexed without a further check once it has succeeded.
gco_vertex* row_vertex(gco_data* slots, const vertex_fix_rows& rows, int32_t r) {
    if (!rows.vertices || !row_ok(r, rows.vertex_count)) return nullptr;
    return slot_object<gco_vertex>(slots, rows.vertices[r].vertex, GCO_VERTEX);
}

// Null for a row number out of range, so an edge list may carry entries such as -1. The loops here
// pass over them, but vertex_org_s2_depth needs all three edges and gives up with -2.
const edge_gap_row* edge_at(const vertex_fix_rows& rows, int32_t e) {
    if (!rows.edges || !row_ok(e, rows.edge_count)) return nullptr;
    return &rows.edges[e];
}

// The number of distinct surfaces of the row that the arrays can hold.
int32_t surface_count(const vertex_gap_row& v) {
    // The count is clamped to the slots of the arrays: a count of 5 with 3 slots gives 3, and a
    // negative count gives 0. Loops up to this value therefore stay inside surfaces, distances and
    // positions.
    if (!v.surfaces || v.slots <= 0) return 0;
    return std::max(0, std::min(v.surface_count, v.slots));
}

// Edge rows of the first `limit` entries of the row's edge list with the
// given continuity.
int32_t count_edges_of_type(const vertex_gap_row& v, const vertex_fix_rows& rows, int32_t limit, int32_t type) {
    // The dispatcher passes the number of surfaces as limit, so at a vertex with 3 surfaces and 5
    // edge slots the last two edges are not counted.
    if (!v.edge_rows) return 0;
    int32_t k = 0;
    for (int32_t i = 0; i < std::min(limit, v.slots); ++i) {
        const edge_gap_row* e = edge_at(rows, v.edge_rows[i]);
        if (e && e->continuity == type) ++k;
    }
    return k;
}

// Old distance of the vertex to surface id, from the row; -1 when not listed.
double row_distance(const vertex_gap_row& v, int32_t id) {
    // A row without a distance array also gives -1, so callers treat "unknown" and "not listed"
    // alike.
    for (int32_t s = 0; s < surface_count(v); ++s)
        if (v.surfaces[s] == id) return v.distances ? v.distances[s] : -1;
    return -1;
}

bool list_has_id(const std::vector<int32_t>& list, int32_t id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Distances from P to each surface of the row (projection tolerance tol):
// false when a projection fails.
bool surface_distances(gco_data* slots, const vertex_gap_row& v, const double P[3], double tol, double* sum,
                       double* maximum) {
    *sum = 0;
    *maximum = 0;
    for (int32_t s = 0; s < surface_count(v); ++s) {
        // The first three values of rec are the foot on the surface. The next two triples are the
        // tangent vectors there, which other fixes cross to get the normal.
        double rec[9], uv[2] = {0, 0};
        if (project_point_to_gco_surface(P, slots, v.surfaces[s], tol, 0, 0, rec, uv) != 0) return false;
        const double d = dist3(P, rec);
        *sum += d;
        *maximum = std::max(*maximum, d);
    }
    return true;
}

// The intersection of three surfaces from the vertex with the
// kept-if-closer rule.
int intersect_kept_if_closer(gco_data* slots, const vertex_gap_row& v, gco_vertex* vx, const int32_t surfs[3],
                             double eps) {
    // The cut works on a copy, so a failed intersection leaves the vertex as it was. The result is
    // 0 whether or not the vertex moved, so callers cannot tell the two apart.
    double P[3] = {vx->org[0], vx->org[1], vx->org[2]};
    double dnew[3] = {0, 0, 0};
    if (fix_vertex_three_surfaces(slots, surfs, P, dnew, eps) != 0) return 0;
    double gain = 0;
    for (int s = 0; s < 3; ++s) {
        const double dold = row_distance(v, surfs[s]);
        if (dold < 0) continue;
        // A surface enters the sum when its new distance is below eps or its old one was above
        // eps. With eps 0.01, old distances 0.008, 0.006, 0.002 and new ones 0.001, 0.001, 0.003
        // the gain is 0.007 + 0.005 - 0.001 = 0.011, so the point is taken although the third
        // surface is now farther away.
        if (dnew[s] < eps || dold > eps) gain += dold - dnew[s];
    }
    if (gain > 0)
        for (int k = 0; k < 3; ++k) vx->org[k] = P[k];
    return 0;
}

// Surfaces on the other side of the vertex's edges from surface c, in edge
// order, appended to list until it holds three.
void add_neighbours_across(const vertex_gap_row& v, const vertex_fix_rows& rows, int32_t c,
                           std::vector<int32_t>* list) {
    if (!v.edge_rows) return;
    // Runs over all edge slots, not just as many as there are surfaces, so neighbours behind the
    // later edges are found too.
    for (int32_t i = 0; i < v.slots && list->size() < 3; ++i) {
        const edge_gap_row* e = edge_at(rows, v.edge_rows[i]);
        if (!e) continue;
        int32_t other = -1;
        // An edge with c on both sides yields c itself. The callers start the list with c, so the
        // duplicate test drops it.
        if (e->surface_a == c) other = e->surface_b;
        else if (e->surface_b == c) other = e->surface_a;
        if (other >= 0 && !list_has_id(*list, other)) list->push_back(other);
    }
}

void trace_debug(const char* format, int32_t a) {
    if (fix_solid_debug) log_debug(format, a);
}

}  // namespace

// Grades the stored distances: 0 when one exceeds eps, 2 when all are within eps but one exceeds a
// tenth of it, 1 when all are within a tenth. With eps 0.01, distances 0.0005 and 0.002 give 2,
// while 0.0005 and 0.02 give 0. A row without surfaces or distances gives 1.
int vertex_row_closeness(const vertex_gap_row& row, double eps) {
    bool above_tenth = false;
    for (int32_t s = 0; s < surface_count(row); ++s) {
        const double d = row.distances ? row.distances[s] : 0;
        if (d > eps) return 0;
        if (d > 0.1 * eps) above_tenth = true;
    }
    return above_tenth ? 2 : 1;
}

// Cuts the first three surfaces of the row and moves the vertex if the summed distances improve.
// -1 when there are fewer than three surfaces, otherwise 0 even if nothing moved.
int refine_vertex_three_surfaces(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps) {
    gco_vertex* vx = row_vertex(slots, rows, row);
    if (!vx) return -1;
    const vertex_gap_row& v = rows.vertices[row];
    if (surface_count(v) < 3) return -1;
    return intersect_kept_if_closer(slots, v, vx, v.surfaces, eps);
}

// Picks three surfaces out of the row and cuts them with the kept-if-closer rule. The choice goes
// by surface type and position first and by adjacency across edges second. -1 means that no three
// could be settled on, and the dispatcher may then fall back to averaging.
int fix_vertex_three_of_many(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps) {
    gco_vertex* vx = row_vertex(slots, rows, row);
    if (!vx) return -1;
    const vertex_gap_row& v = rows.vertices[row];
    const int32_t ns = surface_count(v);
    std::vector<int32_t> cands, sides;
    for (int32_t s = 0; s < ns; ++s) {
        const int32_t id = v.surfaces[s];
        const int32_t pos = v.positions ? v.positions[s] : 0;
        // Surfaces other than GCO_PSURFACE, and those at position 0, are first choice. A
        // GCO_PSURFACE at positions 5 to 8 is held in reserve, and one at another position is in
        // neither list.
        if (slot_entity_type(slots, id) != GCO_PSURFACE || pos == 0) cands.push_back(id);
        else if (pos >= 5 && pos <= 8) sides.push_back(id);
    }
    if (cands.size() > 3) return -1;
    if (cands.size() < 3) {
        if (cands.size() + sides.size() <= 3) {
            cands.insert(cands.end(), sides.begin(), sides.end());
        } else if (cands.size() == 1) {
            // The surface number is passed by value, so it stays valid while the same vector grows
            // during the call.
            add_neighbours_across(v, rows, cands[0], &cands);
        } else if (cands.size() == 2) {
            // Candidates and reserves together exceed three here, so with two candidates there are
            // at least two reserves and sides[0] exists. By the same count the branch below, with
            // no candidates, has at least four.
            cands.push_back(sides[0]);
        } else {
            cands.assign(sides.begin(), sides.begin() + 3);
        }
    }
    // Second pass, for rows where the reserves could not fill the set. With two candidates the
    // neighbours of the first are tried. With none at all, for example when all surfaces are
    // GCO_PSURFACE at positions 1 to 4, the first three of the row are used.
    if (cands.size() < 3) {
        if (cands.size() == 1) {
            add_neighbours_across(v, rows, cands[0], &cands);
        } else if (cands.size() == 2) {
            std::vector<int32_t> found{cands[0]};
            add_neighbours_across(v, rows, cands[0], &found);
            // Entry 0 of found is cands[0] itself, so the search starts at 1. Leaving out cands[1]
            // keeps the three surfaces distinct.
            for (size_t i = 1; i < found.size() && cands.size() < 3; ++i)
                if (found[i] != cands[1]) cands.push_back(found[i]);
        } else if (cands.empty() && ns >= 3) {
            cands.assign(v.surfaces, v.surfaces + 3);
        }
    }
    if (cands.size() != 3) return -1;
    const int32_t surfs[3] = {cands[0], cands[1], cands[2]};
    return intersect_kept_if_closer(slots, v, vx, surfs, eps);
}

// Runs fix_vertex_org2 as a trial: the distances to the row's surfaces are measured afresh before
// and after, and the old position comes back unless neither the sum nor the maximum has grown. A
// reverted trial still returns 0. -1 means there is no vertex or the starting distances cannot be
// measured, in which case nothing was tried.
int check_fix_vertex_org2(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps) {
    gco_vertex* vx = row_vertex(slots, rows, row);
    if (!vx) return -1;
    const vertex_gap_row& v = rows.vertices[row];
    const double old[3] = {vx->org[0], vx->org[1], vx->org[2]};
    double sum0 = 0, max0 = 0;
    if (!surface_distances(slots, v, old, 0.001 * eps, &sum0, &max0)) return -1;
    auto restore = [&]() {
        for (int k = 0; k < 3; ++k) vx->org[k] = old[k];
    };
    if (fix_vertex_org2(slots, row, rows.vertices, rows.vertex_count, rows.edges, rows.edge_count, eps) != 0) {
        restore();
        return 0;
    }
    // Both figures must hold. Distances 0.004 and 0.004 that become 0.001 and 0.006 lower the sum
    // from 0.008 to 0.007 but raise the maximum, so the move is undone.
    double sum1 = 0, max1 = 0;
    // A position that can no longer be measured is no proven improvement.
    if (!surface_distances(slots, v, vx->org, 0.001 * eps, &sum1, &max1) || sum1 > sum0 || max1 > max0) {
        restore();
        trace_debug("check_fix_vertex_org2 vertex %d reverted as no improvement\n", v.vertex);
    }
    return 0;
}

// Unlike refine_vertex_three_surfaces, this takes a successful intersection without comparing
// distances. It serves vertices that the dispatcher did not find settled within eps. A failed cut
// leaves the vertex in place and still returns 0; it shows in the trace alone.
int fix_vertex_org3(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps) {
    gco_vertex* vx = row_vertex(slots, rows, row);
    if (!vx) return -1;
    const vertex_gap_row& v = rows.vertices[row];
    if (surface_count(v) < 3) return -1;
    double P[3] = {vx->org[0], vx->org[1], vx->org[2]};
    double d[3];
    if (fix_vertex_three_surfaces(slots, v.surfaces, P, d, eps) == 0) {
        for (int k = 0; k < 3; ++k) vx->org[k] = P[k];
        trace_debug("fix_vertex_org3 vertex %d intersect\n", v.vertex);
    } else {
        trace_debug("fix_vertex_org3 vertex %d failed\n", v.vertex);
    }
    return 0;
}

// Tries the three-surface cut with default settings first and falls back to the measured trial of
// fix_vertex_org2. The result is 0 even when both fail.
int fix_vertex_org2a(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps) {
    gco_vertex* vx = row_vertex(slots, rows, row);
    if (!vx) return -1;
    const vertex_gap_row& v = rows.vertices[row];
    if (surface_count(v) < 3) return -1;
    double P[3] = {vx->org[0], vx->org[1], vx->org[2]};
    if (fix_vertex_three_surfaces_default(slots, v.surfaces, P) == 0) {
        for (int k = 0; k < 3; ++k) vx->org[k] = P[k];
        trace_debug("fix_vertex_org2a vertex %d intersect\n", v.vertex);
    } else if (check_fix_vertex_org2(slots, row, rows, eps) != 0) {
        trace_debug("fix_vertex_org2 vertex %d failed\n", v.vertex);
    }
    return 0;
}

// Leaves the vertex where it is and reports that in the trace, for three or four surfaces with no
// counted edge of continuity 2.
int fix_vertex_org0(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double) {
    if (!row_vertex(slots, rows, row)) return -1;
    trace_debug("fix_vertex_org0 vertex %d no solution\n", rows.vertices[row].vertex);
    return 0;
}

// Finds three surfaces linked by edges of continuity 2 and iterates to their common point. The
// vertex is written only on success, so a return of -1 leaves it unmoved.
int fix_vertex_org3a(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps) {
    gco_vertex* vx = row_vertex(slots, rows, row);
    if (!vx) return -1;
    const vertex_gap_row& v = rows.vertices[row];
    const int32_t ns = surface_count(v);
    std::vector<int32_t> chosen;
    for (int32_t i = 0; i < std::min(ns, v.slots) && v.edge_rows; ++i) {
        const edge_gap_row* e = edge_at(rows, v.edge_rows[i]);
        if (!e || e->continuity != 2) continue;
        // The first edge of continuity 2 with two different surfaces starts the set. A later one
        // adds a third if it shares exactly one surface with the set. Edges (1,2), (3,4), (2,3)
        // give 1, 2, 3: the second shares nothing and is not looked at again.
        if (chosen.empty()) {
            if (e->surface_a < 0 || e->surface_b < 0 || e->surface_a == e->surface_b) continue;
            chosen = {e->surface_a, e->surface_b};
            continue;
        }
        const bool a = list_has_id(chosen, e->surface_a), b = list_has_id(chosen, e->surface_b);
        if (a != b && chosen.size() < 3) {
            const int32_t other = a ? e->surface_b : e->surface_a;
            if (other >= 0) chosen.push_back(other);
        }
    }
    if (chosen.size() != 3) return -1;
    // Rounds of cutting the three tangent planes at the point's feet.
    double P[3] = {vx->org[0], vx->org[1], vx->org[2]};
    for (int round = 0; round < 50; ++round) {
        double feet[3][3], N[3][3];
        for (int s = 0; s < 3; ++s) {
            double rec[9], uv[2] = {0, 0};
            if (project_point_to_gco_surface(P, slots, chosen[s], 1e-9, 0, 0, rec, uv) != 0 ||
                unit_cross_product(rec + 3, rec + 6, N[s], 1e-12) != 0)
                return -1;
            for (int k = 0; k < 3; ++k) feet[s][k] = rec[k];
        }
        double X[3];
        // Each round replaces every surface by its tangent plane at the foot of P and moves P to
        // where the planes meet, which converges quickly once P is near the common point.
        if (intersect_three_planes(feet[0], N[0], feet[1], N[1], feet[2], N[2], X) != 0) {
            // Planes too nearly parallel: the point stands when it lies on
            // all three surfaces within eps.
            for (int s = 0; s < 3; ++s)
                if (dist3(P, feet[s]) > eps) return -1;
            for (int k = 0; k < 3; ++k) vx->org[k] = P[k];
            if (fix_solid_debug) log_info("fix_vertex_org3a but vertex %d fixed with surfaces parallel\n", v.vertex);
            return 0;
        }
        const double step = (X[0] - P[0]) * (X[0] - P[0]) + (X[1] - P[1]) * (X[1] - P[1]) +
                            (X[2] - P[2]) * (X[2] - P[2]);
        for (int k = 0; k < 3; ++k) P[k] = X[k];
        // The step is a squared length, so the limit 1e-18 stands for a move shorter than 1e-9.
        if (step < 1e-18) {
            for (int k = 0; k < 3; ++k) vx->org[k] = P[k];
            if (fix_solid_debug) log_info("fix_vertex_org3a vertex %d fixed\n", v.vertex);
            return 0;
        }
    }
    return -1;
}

// Fallback for surface and edge counts that no other fix covers, in two stages. The first sets the
// vertex to the mean of the three-surface points it can find, and the second pulls it towards its
// feet on all the surfaces. With a valid vertex the result is 0 even if neither stage moved it.
int fix_vertex_org5(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps) {
    gco_vertex* vx = row_vertex(slots, rows, row);
    if (!vx) return -1;
    const vertex_gap_row& v = rows.vertices[row];
    const int32_t ns = surface_count(v);
    const int32_t limit = v.edge_rows ? std::min(ns, v.slots) : 0;
    bool changed = false;
    // Initial fix: three-surface points of sharp edge pairs sharing a surface.
    double mean[3] = {0, 0, 0};
    int found = 0;
    for (int32_t i = 0; i < limit; ++i) {
        const edge_gap_row* e = edge_at(rows, v.edge_rows[i]);
        if (!e || e->continuity != 2) continue;
        const int32_t own[2] = {e->surface_a, e->surface_b};
        // Each side of the edge looks for the first later edge of continuity 2 that shares its
        // surface and brings in a new one. Edges (1,2), (2,3), (3,1) give three points, all on
        // surfaces 1, 2, 3: two from the first edge and one from the second. Every cut starts at
        // the unmoved vertex, so the order does not affect the points.
        for (int side = 0; side < 2; ++side) {
            const int32_t s = own[side];
            if (s < 0) continue;
            for (int32_t m = i + 1; m < limit; ++m) {
                const edge_gap_row* f = edge_at(rows, v.edge_rows[m]);
                if (!f || f->continuity != 2) continue;
                int32_t third = -1;
                if (f->surface_a == s) third = f->surface_b;
                else if (f->surface_b == s) third = f->surface_a;
                if (third < 0 || third == own[0] || third == own[1]) continue;
                const int32_t surfs[3] = {own[0], own[1], third};
                double P[3] = {vx->org[0], vx->org[1], vx->org[2]};
                double d[3];
                if (fix_vertex_three_surfaces(slots, surfs, P, d, eps) != 0) continue;
                for (int k = 0; k < 3; ++k) mean[k] += P[k];
                ++found;
                // One point per side is enough. A failed cut does not reach this line, so the
                // search goes on to the next edge.
                break;
            }
        }
    }
    if (found > 0) {
        for (int k = 0; k < 3; ++k) vx->org[k] = mean[k] / found;
        changed = true;
        if (fix_solid_debug) log_info("fix_vertex_org5 vertex %d initial fix\n", v.vertex);
    }
    // Averaging: five rounds of moving by the mean displacement to the feet.
    double P[3] = {vx->org[0], vx->org[1], vx->org[2]};
    double first_sum = -1, last_sum = -1;
    // Without surfaces the averaging is skipped, which also avoids dividing by ns when it is zero.
    bool failed = ns < 1;
    for (int round = 0; round < 5 && !failed; ++round) {
        double move[3] = {0, 0, 0}, sum = 0;
        for (int32_t s = 0; s < ns; ++s) {
            double rec[9], uv[2] = {0, 0};
            if (project_point_to_gco_surface(P, slots, v.surfaces[s], 1e-9, 0, 0, rec, uv) != 0) {
                failed = true;
                break;
            }
            for (int k = 0; k < 3; ++k) move[k] += rec[k] - P[k];
            sum += dist3(P, rec);
        }
        if (failed) break;
        if (round == 0) first_sum = sum;
        last_sum = sum;
        // The fifth round measures without moving, so last_sum belongs to the final P. Moving
        // there too would leave the comparison below with the sum of an earlier point.
        if (round < 4)
            for (int k = 0; k < 3; ++k) P[k] += move[k] / ns;
    }
    // The averaged point is taken only if its summed distance fell. Otherwise, or when a
    // projection failed, the vertex keeps the result of the first stage.
    if (!failed && last_sum < first_sum) {
        for (int k = 0; k < 3; ++k) vx->org[k] = P[k];
        changed = true;
        if (fix_solid_debug) log_info("fix_vertex_org5 vertex %d initial fix\n", v.vertex);
    }
    if (!changed && fix_solid_debug) log_info("fix_vertex_org5 vertex %d failed\n", v.vertex);
    return 0;
}

// Moves the vertex onto the curve where the first two surfaces of the row meet by stepping between
// their tangent planes. Returns 1 when it was near enough to stay put, 0 when a new position was
// written and -1 on failure with the vertex untouched. vertex_org_s2_depth relies on the 1 to
// leave edge curves alone.
int fix_vertex_two_surfaces(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps) {
    gco_vertex* vx = row_vertex(slots, rows, row);
    if (!vx) return -1;
    const vertex_gap_row& v = rows.vertices[row];
    if (surface_count(v) < 2) return -1;
    const int32_t sa = v.surfaces[0], sb = v.surfaces[1];
    double P[3] = {vx->org[0], vx->org[1], vx->org[2]};
    bool converged = false;
    for (int round = 0; round < 10; ++round) {
        double ra[9], rb[9], uva[2] = {0, 0}, uvb[2] = {0, 0}, nA[3], nB[3];
        if (project_point_to_gco_surface(P, slots, sa, 1e-9, 0, 0, ra, uva) != 0 ||
            project_point_to_gco_surface(P, slots, sb, 1e-9, 0, 0, rb, uvb) != 0 ||
            unit_cross_product(ra + 3, ra + 6, nA, 1e-12) != 0 || unit_cross_product(rb + 3, rb + 6, nB, 1e-12) != 0)
            return -1;
        double hA = 0, hB = 0, w = 0;
        for (int k = 0; k < 3; ++k) {
            hA += (P[k] - ra[k]) * nA[k];
            hB += (P[k] - rb[k]) * nB[k];
            w += nA[k] * nB[k];
        }
        // Tested in the first round only: once a step has been made, the iteration runs on to its
        // own tighter limit.
        if (round == 0 && std::fabs(hA) < 0.5 * eps && std::fabs(hB) < 0.5 * eps) return 1;
        w = std::min(w, 1.0);
        const double A = 1 - w * w;
        // A is the squared sine of the angle between the normals, so this catches surfaces within
        // about 5.7 degrees of tangent, where dividing by A would magnify errors. The foot on the
        // surface that is not a GCO_PSURFACE is preferred if there is just one such; otherwise the
        // midpoint of the two feet is used.
        if (A < 0.01) {
            const bool pa = slot_entity_type(slots, sa) == GCO_PSURFACE;
            const bool pb = slot_entity_type(slots, sb) == GCO_PSURFACE;
            for (int k = 0; k < 3; ++k) {
                if (pa && !pb) P[k] = rb[k];
                else if (pb && !pa) P[k] = ra[k];
                else P[k] = 0.5 * (ra[k] + rb[k]);
            }
            break;
        }
        // The step that puts the point on both tangent planes: hA and hB
        // are the point's heights above them.
        const double bA = (hB * w - hA) / A, bB = (hA * w - hB) / A;
        double step = 0;
        for (int k = 0; k < 3; ++k) {
            const double d = bA * nA[k] + bB * nB[k];
            P[k] += d;
            step += d * d;
        }
        if (std::sqrt(step) < 1e-8) {
            converged = true;
            break;
        }
    }
    const double shift[3] = {P[0] - vx->org[0], P[1] - vx->org[1], P[2] - vx->org[2]};
    // The last point is written even if ten rounds did not converge or the near-tangent case ended
    // the loop. The trace tells these apart from a converged result.
    for (int k = 0; k < 3; ++k) vx->org[k] = P[k];
    if (fix_solid_debug &&
        (std::fabs(shift[0]) > 5e-9 || std::fabs(shift[1]) > 5e-9 || std::fabs(shift[2]) > 5e-9))
        log_info("vertex %d surfs %d %d type4 %s shift %-.8f  %-.8f  %-.8f\n", v.vertex, sa, sb,
                 converged ? "converged" : "unconverged", shift[0], shift[1], shift[2]);
    return 0;
}

// Repairs the vertex by repair_vertex_on_surface, then projects it onto the surface of the first
// face of its first edge. The outcome of the repair is not looked at, since the projection that
// follows decides the result. The vertex needs an edge and that edge a face, else -1.
int fix_vertex_one_surface(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps) {
    gco_vertex* vx = row_vertex(slots, rows, row);
    if (!vx) return -1;
    if (surface_count(rows.vertices[row]) != 1) return -1;
    repair_vertex_on_surface(slots, rows.vertices[row].vertex, eps);
    if (vx->ncurves < 1 || !vx->edgelist) return -1;
    const gco_edge* e = slot_object<gco_edge>(slots, vx->edgelist[0], GCO_EDGE);
    if (!e || e->nface < 1) return -1;
    const gco_face* f = slot_object<gco_face>(slots, e->faceid[0], GCO_FACE);
    if (!f) return -1;
    double rec[9], uv[2] = {0, 0};
    if (project_point_to_gco_surface(vx->org, slots, f->surfid, 1e-8, 0, 0, rec, uv) != 0) return -1;
    for (int k = 0; k < 3; ++k) vx->org[k] = rec[k];
    return 0;
}

namespace {

// A form-0 free edge's curve end at the vertex follows the vertex: a
// string's nearer end point becomes the vertex; a B-spline curve is trimmed
// and its control points from that end move by the vertex's displacement
// from the end control point times 1, 1/2, 1/4, ... (degree of them, at most
// all but one). 0, -10 when the trim fails.
int follow_curve_end(gco_data* slots, const gco_edge* edge, const double X[3], int at_end) {
    const int32_t id = edge->curvid;
    const int32_t type = slot_entity_type(slots, id);
    if (type == GCO_STRING) {
        gco_string* s = static_cast<gco_string*>(slots[id].entity);
        if (!s || s->num_sections < 1 || !s->sections) return 0;
        gco_string_section& first = s->sections[0];
        gco_string_section& last = s->sections[s->num_sections - 1];
        double* p = at_end ? (last.num_points > 0 && last.points ? last.points + 3 * (last.num_points - 1) : nullptr)
                           : (first.num_points > 0 && first.points ? first.points : nullptr);
        if (p)
            for (int k = 0; k < 3; ++k) p[k] = X[k];
        return 0;
    }
    if (type != GCO_PCURVE) return 0;
    gco_pcurve* pc = static_cast<gco_pcurve*>(slots[id].entity);
    // The trim gets the address of the pointer and may leave a different one there, so the slot is
    // updated on both paths. Otherwise it could keep pointing at a curve that has been replaced.
    if (trim_pcurve(&pc) != 0 || !pc) {
        slots[id].entity = pc;
        return -10;
    }
    slots[id].entity = pc;
    const int n = pc->npoints;
    if (n < 2 || !pc->points) return 0;
    const int first = at_end ? n - 1 : 0, dir = at_end ? -1 : 1;
    double D[3];
    // Control points are stored in groups of four values, with the first three relative to the
    // curve's origin. The origin must be added before comparing with the vertex, which is in model
    // coordinates.
    for (int k = 0; k < 3; ++k) D[k] = X[k] - (pc->points[4 * first + k] + pc->origin[k]);
    // With degree 3 and four control points, three of them move, by D, D/2 and D/4. The cap of n -
    // 1 keeps the control point at the other end fixed, so the edge's other vertex still fits.
    const int moved = std::min<int>(std::max<int>(pc->degree, 1), n - 1);
    double f = 1;
    for (int i = 0; i < moved; ++i, f *= 0.5)
        for (int k = 0; k < 3; ++k) pc->points[4 * (first + dir * i) + k] += f * D[k];
    return 0;
}

// Declared ahead because this function and treat_free_edge call each other while working along a
// chain of free edges.
int vertex_org_s2_depth(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps, int32_t depth);

// Treats the free edge e (edge row) at vertex row `row` after the vertex
// moved; `nothing_to_do` when the two-surface fix found nothing to move.
int treat_free_edge(gco_data* slots, int32_t row, int32_t e, const vertex_fix_rows& rows, double eps,
                    bool nothing_to_do, int32_t depth) {
    // The row number is used unchecked: the caller takes it from an edge list it has already
    // looked up through edge_at.
    const edge_gap_row& er = rows.edges[e];
    gco_edge* edge = slot_object<gco_edge>(slots, er.edge, GCO_EDGE);
    gco_vertex* vx = row_vertex(slots, rows, row);
    if (!edge || !vx) return -1;
    // An edge that starts and ends at this vertex counts as being at its start.
    const int at_end = er.end_vertex_row == row && er.start_vertex_row != row ? 1 : 0;
    if (er.form_a == 0) {
        if (!nothing_to_do) {
            const int rc = follow_curve_end(slots, edge, vx->org, at_end);
            if (rc != 0) return rc;
        }
        // The refit runs only when all the gaps are below eps; a negative gap_a rules it out. Its
        // result is not passed on, so a refit that does not succeed does not stop the chain.
        if (er.gap_a >= 0 && er.gap_a < eps && er.gap_b < eps && er.surface_gap < eps)
            refit_edge_curve_to_intersection(slots, eps, er, rows.vertices, rows.vertex_count);
    } else {
        // The edge runs along an iso line of its surface: both vertices
        // onto the surface, then the curve replaced by that iso line.
        for (int end = 0; end < 2; ++end) {
            gco_vertex* w = row_vertex(slots, rows, end ? er.end_vertex_row : er.start_vertex_row);
            double rec[9], uv[2] = {0, 0};
            if (!w || project_point_to_gco_surface(w->org, slots, er.surface_a, 1e-8, 0, 0, rec, uv) != 0)
                return end ? -8 : -7;
            for (int k = 0; k < 3; ++k) w->org[k] = rec[k];
        }
        if (replace_edge_by_iso_line(slots, eps, er, rows.vertices, rows.vertex_count) != 0) return -8;
    }
    // The edge's other vertex.
    const int32_t other = at_end ? er.start_vertex_row : er.end_vertex_row;
    // The chain ends at an edge that closes on this vertex or has no valid vertex row at its far
    // end.
    if (!row_ok(other, rows.vertex_count) || other == row) return 0;
    const vertex_gap_row& ov = rows.vertices[other];
    // A far vertex of the same kind is treated in turn with the depth raised by one. A one-surface
    // vertex in state 2 is projected again, because the iso-line branch may have moved it. Other
    // vertices are left alone here.
    if (surface_count(ov) == 2 && ov.slots == 3) return vertex_org_s2_depth(slots, other, rows, eps, depth + 1);
    if (surface_count(ov) == 1 && ov.state == 2) return fix_vertex_one_surface(slots, other, rows, eps);
    return 0;
}

// Fixes a vertex with two surfaces and three edges, one inner and two of continuity 5, then treats
// its free edges and through them the next vertices. A negative code from further along the chain
// is handed back, but moves and states already set remain.
int vertex_org_s2_depth(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps, int32_t depth) {
    gco_vertex* vx = row_vertex(slots, rows, row);
    if (!vx) return -1;
    vertex_gap_row& v = rows.vertices[row];
    // State 4 marks a vertex as done, which ends the walk when a chain of free edges closes on
    // itself or the dispatcher later reaches a vertex that was treated from a neighbour.
    if (v.state == 4) return 0;
    if (surface_count(v) != 2 || v.slots != 3 || !v.edge_rows) return -1;
    if (depth > rows.vertex_count) return -11;
    int32_t free_edges[2] = {-1, -1}, inner = -1, nfree = 0;
    for (int32_t i = 0; i < 3; ++i) {
        const edge_gap_row* e = edge_at(rows, v.edge_rows[i]);
        if (!e) return -2;
        if (e->continuity == 5) {
            if (nfree < 2) free_edges[nfree] = v.edge_rows[i];
            // Counting goes on past two without storing, so a vertex with three free edges is
            // turned down below instead of overrunning the array.
            ++nfree;
        } else {
            inner = v.edge_rows[i];
        }
    }
    if (nfree != 2 || inner < 0) return -2;
    int code[2];
    for (int f = 0; f < 2; ++f) {
        const edge_gap_row& e = rows.edges[free_edges[f]];
        const int32_t far = e.start_vertex_row == row ? e.end_vertex_row : e.start_vertex_row;
        const bool far_done = row_ok(far, rows.vertex_count) && rows.vertices[far].state >= 4;
        // Code 0 is an edge of form 0. Another form gives 2 when the far vertex is already in
        // state 4 or higher, and 1 when it is not. So form 1 with a far vertex in state 4 gives 2.
        code[f] = e.form_a == 0 ? 0 : (far_done ? 2 : 1);
    }
    const double old[3] = {vx->org[0], vx->org[1], vx->org[2]};
    bool treat[2] = {true, true};
    bool nothing_to_do = false;
    // With both edges bound to finished vertices there is no free edge left to adjust, so the
    // vertex is refused unchanged.
    if (code[0] == 2 && code[1] == 2) return -3;
    if (code[0] != 2 && code[1] != 2) {
        // A failure (-1) is not fatal here; it merely counts as "not settled", and the projections
        // below still bring the vertex to the inner edge's surfaces.
        nothing_to_do = fix_vertex_two_surfaces(slots, row, rows, eps) == 1;
        const edge_gap_row& in = rows.edges[inner];
        const int32_t on[2] = {in.surface_a, in.surface_b};
        // The projections follow one another, so the vertex ends on the foot on the second
        // surface. Its distance to the first then depends on how well the two-surface step has
        // done.
        for (int s = 0; s < 2; ++s) {
            if (on[s] < 0) continue;
            double rec[9], uv[2] = {0, 0};
            if (project_point_to_gco_surface(vx->org, slots, on[s], 1e-8, 0, 0, rec, uv) != 0) return s ? -8 : -7;
            for (int k = 0; k < 3; ++k) vx->org[k] = rec[k];
        }
    } else {
        // kept is the index of the edge whose code is not 2. Only that edge is treated further
        // down, so the one already tied to a finished vertex is not changed again.
        const int kept = code[0] == 2 ? 1 : 0;
        treat[1 - kept] = false;
        const gco_edge* ie = slot_object<gco_edge>(slots, rows.edges[inner].edge, GCO_EDGE);
        const gco_edge* fe = slot_object<gco_edge>(slots, rows.edges[free_edges[kept]].edge, GCO_EDGE);
        if (!ie || !fe) return -6;
        const int32_t t1 = slot_entity_type(slots, ie->curvid), t2 = slot_entity_type(slots, fe->curvid);
        double X[3] = {vx->org[0], vx->org[1], vx->org[2]}, param = 0;
        if (intersect_curves_near_point(slots[ie->curvid].entity, t1, slots[fe->curvid].entity, t2, X, 0.01 * eps,
                                        &param) != 0)
            return -6;
        for (int k = 0; k < 3; ++k) vx->org[k] = X[k];
    }
    // Must be set before the free edges are treated. The recursion can come back to this vertex
    // from its neighbour, and without the mark the two would call each other until the depth
    // limit.
    v.state = 4;
    const double shift[3] = {vx->org[0] - old[0], vx->org[1] - old[1], vx->org[2] - old[2]};
    if (fix_solid_debug && (std::fabs(shift[0]) > 1e-8 || std::fabs(shift[1]) > 1e-8 || std::fabs(shift[2]) > 1e-8))
        log_debug("vertex_org_s2 vertex %d surfs %d %d shift %.8f %.8f %.8f\n", v.vertex, v.surfaces[0],
                  v.surfaces[1], shift[0], shift[1], shift[2]);
    for (int f = 0; f < 2; ++f) {
        if (!treat[f]) continue;
        const int rc = treat_free_edge(slots, row, free_edges[f], rows, eps, nothing_to_do, depth);
        if (rc != 0) return rc;
    }
    return 0;
}

}  // namespace

// Starts a chain at depth 0. A chain deeper than the number of vertex rows is cut off with -11.
int vertex_org_s2(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps) {
    return vertex_org_s2_depth(slots, row, rows, eps, 0);
}

// Goes through the rows in order and gives each usable vertex one treatment. Failures of single
// vertices appear at most in the trace; the result is 0 throughout. The order of the branches
// matters, since several of the later conditions rely on earlier ones having taken the special
// cases.
int fix_vertices_by_surface_count(gco_data* slots, double eps, const vertex_fix_rows& rows) {
    if (!slots || !rows.vertices) return 0;
    for (int32_t r = 0; r < rows.vertex_count; ++r) {
        vertex_gap_row& v = rows.vertices[r];
        if (!row_vertex(slots, rows, r)) continue;
        const int32_t ns = surface_count(v), n = v.slots;
        const int32_t k = count_edges_of_type(v, rows, ns, 2), j = count_edges_of_type(v, rows, ns, 3);
        const int close = vertex_row_closeness(v, eps);
        const int32_t id = v.vertex;
        // The surface count is clamped to the slots, so this means as many distinct surfaces as
        // edge slots. Such a vertex with all distances within eps is at most refined, and one
        // within a tenth of eps stays as it is. With 2 surfaces and 3 slots it goes on to the full
        // choice below, however close it is.
        if (close != 0 && ns >= n) {
            if (close == 2 && ns == 3 && k == 3) refine_vertex_three_surfaces(slots, r, rows, eps);
            else if (close == 2 && k == 4) fix_vertex_three_of_many(slots, r, rows, eps);
            else if (close == 2 && ns == 3 && k == 2) check_fix_vertex_org2(slots, r, rows, eps);
            continue;
        }
        if (ns == 2 && n == 3) {
            // This may also finish vertices of later rows through their shared free edges. Their
            // state 4 makes the later call return at once.
            vertex_org_s2(slots, r, rows, eps);
        } else if (ns == 2) {
            fix_vertex_two_surfaces(slots, r, rows, eps);
        } else if (ns == 3 && k == 3) {
            fix_vertex_org3(slots, r, rows, eps);
        } else if (ns == 3 && k == 2 && j == 1) {
            // Comes before the wider test for three surfaces and two such edges, which would
            // otherwise take this case and skip the three-surface cut.
            fix_vertex_org2a(slots, r, rows, eps);
        } else if ((ns == 3 && k == 2) || (ns == 3 && k == 1) || (ns == 4 && k == 2)) {
            if (check_fix_vertex_org2(slots, r, rows, eps) != 0)
                trace_debug("fix_vertex_org2 vertex %d failed\n", id);
        } else if ((ns == 3 || ns == 4) && k == 0) {
            fix_vertex_org0(slots, r, rows, eps);
        } else if (ns == 4 && k == 3) {
            if (fix_vertex_org3a(slots, r, rows, eps) != 0) trace_debug("fix_vertex_org3a vertex %d failed\n", id);
        } else if (ns == 4 && (k == 1 || k == 4)) {
            if (fix_solid_debug) log_info("Vertex %d fix for ninter %d in 4 surfs case required\n", id, k);
            fix_vertex_org5(slots, r, rows, eps);
        } else if (ns == 1) {
            fix_vertex_one_surface(slots, r, rows, eps);
            // Set whether or not the projection succeeded. It allows treat_free_edge to project
            // this vertex again if a later row moves one of its edges.
            v.state = 2;
        } else if (k == 4) {
            if (fix_vertex_three_of_many(slots, r, rows, eps) != 0) {
                if (fix_solid_debug) log_info("Vertex %d fix for ninter %d in %d surfs case failed\n", id, 4, ns);
                fix_vertex_org5(slots, r, rows, eps);
            }
        } else {
            // Three and four surfaces are fully covered above, so what arrives here has five or
            // more, or none. With none, fix_vertex_org5 leaves the vertex in place.
            if (fix_solid_debug) log_info("Vertex %d fix for ninter %d in %d surfs case required\n", id, k, ns);
            fix_vertex_org5(slots, r, rows, eps);
        }
    }
    return 0;
}
