// Facet points of one surface block (see the header).
#include "facet/block_facet_points.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#include "base/message_log.h"
#include "base/run_options.h"
#include "facet/grid_boundary_polygon.h"
#include "facet/grid_node_states.h"
#include "geometry/finite_values.h"
#include "geometry/surface_eval.h"

namespace {

// A node record is u, v and then the 3D point, so callers pass rec + 2 as the point and rec[0],
// rec[1] as its (u, v).
constexpr int kNodeDoubles = 5;

bool diag() { return run_options.soldiags != 0; }

// The boundary's arrays hold what its point count says.
bool boundary_arrays_fit(const block_boundary& b) {
    const size_t d = static_cast<size_t>(b.num_points);
    // offset holds two doubles per point and flags one word. The count is tested first, so a
    // negative count, which would turn into a huge size above, is refused before the sizes are
    // compared.
    return b.num_points >= 1 && b.offset.size() >= 2 * d && b.flags.size() >= d;
}

// The grid records hold every node and cell of the block's grid.
bool grid_records_fit(const facet_surface_block* block, const block_grid_records& grid) {
    const size_t nu = static_cast<size_t>(block->nuvals), nv = static_cast<size_t>(block->nvvals);
    // The counts less one are unsigned here and would wrap for a count of 0, so the callers run
    // check_facet_grid before this.
    return grid.nodes.size() >= kNodeDoubles * nu * nv &&
           grid.cells.size() >= kCellGeometryDoubles * (nu - 1) * (nv - 1);
}

// Room for n more facet points in the store and in the set, the two kept in
// step (point number k is entry k of both). 0, or -1 with a message.
int room_for_points(facet_point_store* store, facet_set* set, int64_t n) {
    if (store == nullptr || set == nullptr) {
        log_error("Facet points of a surface block without a point store or facet set\n");
        return -1;
    }
    // push_point writes one index into both arrays, so a catid would name two different points if
    // the counts differed.
    if (store->npoints != set->num_points) {
        log_error("Facet point store (%d points) and facet set (%d points) are out of step\n", store->npoints,
                  set->num_points);
        return -1;
    }
    // The sum is taken in 64 bits. A quarter of the 32-bit range also leaves room for three
    // coordinates per point: 3 x 536870911 still fits in an int32_t.
    if (n < 0 || static_cast<int64_t>(store->npoints) + n > std::numeric_limits<int32_t>::max() / 4) {
        log_error("Too many facet points for one surface block (%lld more after %d)\n", static_cast<long long>(n),
                  store->npoints);
        return -1;
    }
    if (grow_store_points(store, set, static_cast<int>(n)) != 0) return -1;
    // grow_store_points is handed the set as well, so the set is grown here only if it is still
    // short, and only by what is missing.
    if (set->alloc_points < store->npoints + n &&
        grow_facet_set(set, static_cast<int>(store->npoints + n - set->alloc_points), 0) != 0)
        return -1;
    // push_point does not check for room, so both capacities are tested once more before any point
    // is written.
    if (store->alloc_points < store->npoints + n || set->alloc_points < set->num_points + n) {
        log_error("Memory allocation error - cannot allocate additional memory");
        log_error(" for ogl facetted surface points creation\n");
        return -1;
    }
    return 0;
}

// Appends one facet point (room made before); its catid.
int32_t push_point(facet_point_store* store, facet_set* set, const double p[3], double u, double v) {
    // The number is the count before the append, and both counts go up by one below, which keeps
    // store and set in step.
    const int32_t id = store->npoints;
    double* q = store->points + 3 * static_cast<size_t>(id);
    double* s = set->points + 3 * static_cast<size_t>(id);
    for (int k = 0; k < 3; ++k) q[k] = s[k] = p[k];
    set->uv[2 * static_cast<size_t>(id)] = u;
    set->uv[2 * static_cast<size_t>(id) + 1] = v;
    ++store->npoints;
    ++set->num_points;
    return id;
}

// Whether a boundary end (u, v) lies on grid line i of u / j of v.
bool on_u_line(const facet_surface_block* b, const double e[2], int32_t i, double tol_u) {
    return std::fabs(e[0] - b->uvals[i]) < tol_u;
}
bool on_v_line(const facet_surface_block* b, const double e[2], int32_t j, double tol_v) {
    return std::fabs(e[1] - b->vvals[j]) < tol_v;
}

// Whether the diagonal of cell (i, j) must not be tested against segment
// a-b: an end of the segment lies on an end node of the diagonal (or the
// segment already passes through one), both ends lie on the same side line
// of the cell, or the diagonal is the grid element an end was snapped onto.
// crossed_nodes lists the nodes the segment's own crossings lie at.
bool skip_diagonal(const facet_surface_block* b, const double a[2], const double e[2], int32_t i, int32_t j,
                   double tol_u, double tol_v, const std::vector<int32_t>& crossed_nodes, const grid_intersect* records,
                   int32_t snap_a, int32_t snap_e) {
    const double* ends[2] = {a, e};
    // The diagonal runs from node (i, j) to node (i + 1, j + 1). An end within tolerance of either
    // node touches the diagonal only at that corner.
    for (const double* p : ends) {
        if (on_u_line(b, p, i, tol_u) && on_v_line(b, p, j, tol_v)) return true;
        if (on_u_line(b, p, i + 1, tol_u) && on_v_line(b, p, j + 1, tol_v)) return true;
    }
    // A line crossing that fell on an end node of the diagonal already has a record, and testing
    // the diagonal would list the same place again.
    const int32_t nv = b->nvvals;
    for (int32_t n : crossed_nodes)
        if (n == grid_node_index(i, j, nv) || n == grid_node_index(i + 1, j + 1, nv)) return true;
    // A segment running along one of the four side lines can meet the diagonal only at a corner.
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t line_u = i + k, line_v = j + k;
        if (on_u_line(b, a, line_u, tol_u) && on_u_line(b, e, line_u, tol_u)) return true;
        if (on_v_line(b, a, line_v, tol_v) && on_v_line(b, e, line_v, tol_v)) return true;
    }
    // Piece type 2 is the diagonal. An end snapped onto it has its own record, and a snap index of
    // -1 means the end was not snapped.
    const int32_t diagonal = grid_line_number(i, j, 2, nv);
    if (snap_a >= 0 && records[snap_a].num == diagonal) return true;
    if (snap_e >= 0 && records[snap_e].num == diagonal) return true;
    return false;
}

}  // namespace

// Example: 4 boundary points on an 11 x 11 grid with one loop give C = 16 + 22 x 10 = 236 and a
// room of 240 records. A block with ndom below 1 counts as one loop.
int64_t grid_crossing_capacity(const facet_surface_block* block, int32_t npoints) {
    if (block == nullptr || npoints < 0 || block->nuvals < 0 || block->nvvals < 0) return -1;
    const int64_t loops = block->ndom > 1 ? block->ndom : 1;
    const int64_t d = npoints;
    const int64_t c = 4 * d + (static_cast<int64_t>(block->nuvals) + block->nvvals) * loops * 10;
    const int64_t room = d + c;
    return room > std::numeric_limits<int32_t>::max() ? -1 : room;
}

// Snapping comes first because it moves the polygon. Each segment of the moved polygon is then cut
// with the u lines, the v lines and the diagonals, in that order, since the diagonal test needs to
// know which nodes the line crossings hit.
int find_grid_crossings(const facet_surface_block* block, block_boundary* boundary, double* tol_u, double* tol_v,
                        std::vector<grid_intersect>* records, int32_t* nsnapped, int32_t* count) {
    // The counts are cleared before any check and set only at the very end, so a failed call
    // leaves them at 0.
    if (nsnapped) *nsnapped = 0;
    if (count) *count = 0;
    if (check_facet_grid(block) != 0) return -1;
    if (boundary == nullptr || tol_u == nullptr || tol_v == nullptr || records == nullptr || nsnapped == nullptr ||
        count == nullptr) {
        log_error("Boundary-grid crossings of surface %d called without their records\n", block->surfid);
        return -1;
    }
    if (!boundary_arrays_fit(*boundary)) {
        log_error("Boundary of surface %d: %d points do not fit its arrays\n", block->surfid, boundary->num_points);
        return -1;
    }
    const int32_t npoints = boundary->num_points;
    int64_t ndom = block->ndom;
    if (boundary->num_loops > ndom) ndom = boundary->num_loops;  // room for every loop the polygon holds
    // A copy carries the larger loop count into the capacity formula, so the caller's block stays
    // as it is.
    facet_surface_block sized = *block;
    sized.ndom = static_cast<int32_t>(ndom);
    const int64_t room = grid_crossing_capacity(&sized, npoints);
    if (room < 0) {
        log_error("Boundary-grid crossings of surface %d: no room for %d boundary points on a %d x %d grid\n",
                  block->surfid, npoints, block->nuvals, block->nvvals);
        return -1;
    }
    const int32_t capacity = static_cast<int32_t>(room);
    try {
        // The vector keeps this full size and is not resized below, so rec stays valid throughout.
        // Only *count tells how many entries are in use.
        records->assign(static_cast<size_t>(capacity), grid_intersect{});
    } catch (const std::bad_alloc&) {
        log_error("Memory allocation error - no room for %d boundary-grid crossings of surface %d\n", capacity,
                  block->surfid);
        return -1;
    }
    grid_intersect* rec = records->data();

    double* uv = boundary->offset.data();
    const int32_t* marks = boundary->flags.data();
    int32_t n = 0;
    // uv points into boundary->offset, so the boundary's own offset points move here and the
    // segments below run between the moved points. n then goes on counting behind the snapped
    // records.
    if (snap_boundary_to_grid(block, uv, npoints, marks, tol_u, tol_v, 0, rec, capacity, &n) != 0) return -1;
    const int32_t snapped = n;
    *tol_u *= 0.95;
    *tol_v *= 0.95;
    // These are the values after the 0.95 factor: a snap tolerance of 0.01 becomes 0.0095, so the
    // tests below are a little stricter than the snap was.
    const double tu = *tol_u, tv = *tol_v;

    // The snapped record of each boundary point, or -1.
    std::vector<int32_t> snap_of(static_cast<size_t>(npoints), -1);
    // For a snapped record, seg is the index of the boundary point itself. The table gives each
    // segment quick access to the records of its two ends.
    for (int32_t r = 0; r < snapped; ++r)
        if (rec[r].seg >= 0 && rec[r].seg < npoints) snap_of[static_cast<size_t>(rec[r].seg)] = r;

    // One mark per grid line. A mark of 0 or more makes the loops below pass over that line for
    // the current segment. The u line stage is handed vmarks too, so marks it leaves there count
    // in the v loop.
    std::vector<int32_t> umarks(static_cast<size_t>(block->nuvals), -1);
    std::vector<int32_t> vmarks(static_cast<size_t>(block->nvvals), -1);
    std::vector<int32_t> crossed_nodes;
    for (int32_t k = 0; k < npoints; ++k) {
        int32_t prev = 0, next = 0;
        // The flags separate the loops of the polygon, so the end of segment k comes from them and
        // not from k + 1, which could belong to another loop.
        boundary_neighbours(marks, npoints, k, &prev, &next);
        const double* A = uv + 2 * k;
        const double* B = uv + 2 * next;
        grid_line_range range{};
        int ia = 0, ib = 0, ja = 0, jb = 0;
        grid_index_range(block, A[0], A[1], B[0], B[1], &ia, &ib, &ja, &jb);
        range.ia = ia;
        range.ib = ib;
        range.ja = ja;
        range.jb = jb;
        mark_segment_end_lines(block, A, B, range, tu, tv, umarks.data(), vmarks.data());
        // Records first to n - 1 belong to this segment. The node list, the sorting and the
        // direction updates below all rely on that range.
        const int32_t first = n;
        const double du = B[0] - A[0], dv = B[1] - A[1];
        // A segment whose u extent is within the tolerance runs along the u lines, and dividing by
        // so small a du would give no usable parameter.
        if (std::fabs(du) > tu) {
            for (int32_t i = ia; i <= ib; ++i) {
                if (umarks[static_cast<size_t>(i)] >= 0) continue;
                // Parameter of the line along the segment: from u = 0.2 to 0.8 the line at 0.5
                // gives s = 0.5. Both ends are excluded, as a crossing there would also turn up on
                // the neighbouring segment.
                const double s = (block->uvals[i] - A[0]) / du;
                if (s > 0.0 && s < 1.0 &&
                    add_u_line_crossing(block, A, B, k, i, s, range, tv, umarks.data(), vmarks.data(), rec, capacity,
                                        &n) != 0)
                    return -1;
            }
        }
        // The same for the v lines. Both blocks run for a slanted segment and neither for one
        // shorter than both tolerances.
        if (std::fabs(dv) > tv) {
            for (int32_t j = ja; j <= jb; ++j) {
                if (vmarks[static_cast<size_t>(j)] >= 0) continue;
                const double s = (block->vvals[j] - A[1]) / dv;
                if (s > 0.0 && s < 1.0 &&
                    add_v_line_crossing(block, A, B, k, j, s, range, tu, umarks.data(), vmarks.data(), rec, capacity,
                                        &n) != 0)
                    return -1;
            }
        }
        crossed_nodes.clear();
        // A record at node n carries num = -3n, so -21 means node 7. Zero is ambiguous, being node
        // 0 or grid piece 0, and a tline near 0, the start of the piece, tells that it is the
        // node.
        for (int32_t r = first; r < n; ++r)
            if (rec[r].num < 0 || (rec[r].num == 0 && rec[r].tline < 1e-5)) crossed_nodes.push_back(-rec[r].num / 3);
        for (int32_t i = ia; i < ib; ++i)
            for (int32_t j = ja; j < jb; ++j) {
                if (skip_diagonal(block, A, B, i, j, tu, tv, crossed_nodes, rec, snap_of[static_cast<size_t>(k)],
                                  snap_of[static_cast<size_t>(next)]))
                    continue;
                if (add_diagonal_crossing(block, A, B, k, i, j, tu, rec, capacity, &n) != 0) return -1;
            }
        if (n > first) {
            // The records were added line by line and then cell by cell. They must be sorted along
            // the segment before the first and last are used as the neighbours of its ends.
            order_segment_crossings(rec, first, n);
            const int32_t sa = snap_of[static_cast<size_t>(k)], sb = snap_of[static_cast<size_t>(next)];
            // A snapped start point leaves towards the first crossing, and a snapped end point is
            // reached from the last one. With no crossing on the segment the directions stay as
            // they were.
            if (sa >= 0) {
                rec[sa].out_dir[0] = rec[first].u - rec[sa].u;
                rec[sa].out_dir[1] = rec[first].v - rec[sa].v;
            }
            if (sb >= 0) {
                rec[sb].in_dir[0] = rec[sb].u - rec[n - 1].u;
                rec[sb].in_dir[1] = rec[sb].v - rec[n - 1].v;
            }
        }
        // A catid of -1 means no facet point yet, which make_node_points and make_crossing_points
        // look for.
        for (int32_t r = first; r < n; ++r) rec[r].catid = -1;
    }
    *nsnapped = snapped;
    *count = n;
    return 0;
}

// Every node is classified from the crossings around it, so the list must be complete and
// boundary.offset must still be the snapped polygon it was made from.
int classify_grid_nodes(const facet_surface_block* block, const block_boundary& boundary,
                        const grid_intersect* records, int32_t count, std::vector<node_state>* nodes) {
    if (check_facet_grid(block) != 0) return -1;
    if (nodes == nullptr || !boundary_arrays_fit(boundary) || count < 0 || (count > 0 && records == nullptr)) {
        log_error("Grid nodes of surface %d cannot be classified without the boundary and its crossings\n",
                  block->surfid);
        return -1;
    }
    const int32_t nv = block->nvvals;
    const int32_t nnodes = block->nuvals * nv;
    // Only the state is overwritten below, so every catid is still -1 when make_node_points
    // starts.
    nodes->assign(static_cast<size_t>(nnodes), node_state{kNodeOutside, -1});
    // Built once and handed to every node's classification.
    grid_crossing_index lookup;
    if (index_grid_crossings(records, count, nv, &lookup) != 0) return -1;
    for (int32_t n = 0; n < nnodes; ++n) {
        // Grid elements are numbered three to a node, so node n is passed as 3 * n: node 7 as 21.
        int32_t result = 0, index = -1;
        if (classify_grid_node(records, count, 3 * n, nv, boundary.offset.data(), boundary.flags.data(),
                               boundary.num_points, &result, &index, &lookup) != 0)
            return -1;
        (*nodes)[static_cast<size_t>(n)].state = node_state_of_result(result, index);
    }
    return 0;
}

int make_node_points(const facet_surface_block* block, const block_grid_records& grid, grid_intersect* records,
                     int32_t count, std::vector<node_state>* nodes, facet_point_store* store, facet_set* set) {
    if (check_facet_grid(block) != 0) return -1;
    const int32_t nnodes = block->nuvals * block->nvvals;
    if (nodes == nullptr || static_cast<int64_t>(nodes->size()) != nnodes || !grid_records_fit(block, grid) ||
        count < 0 || (count > 0 && records == nullptr)) {
        log_error("Grid node points of surface %d: node records missing\n", block->surfid);
        return -1;
    }
    // Room is taken for every node at once, although outside nodes use none of it, because
    // push_point relies on the room being there.
    if (room_for_points(store, set, nnodes) != 0) return -1;
    if (diag()) log_info("Grid starting catid after %d ", store->npoints);
    for (int32_t n = 0; n < nnodes; ++n) {
        node_state& ns = (*nodes)[static_cast<size_t>(n)];
        // States below kNodeInside get no point. A state of 0 or more is the index of the record
        // at that node, which is why it is held against count next.
        if (ns.state < kNodeInside) continue;
        if (ns.state >= count) {
            log_error("Grid node %d of surface %d names crossing %d of %d\n", n, block->surfid, ns.state, count);
            return -1;
        }
        const double* rec = grid.nodes.data() + kNodeDoubles * static_cast<size_t>(n);
        if (!all_finite(rec, kNodeDoubles)) {
            log_error("Grid node %d of surface %d has no valid point\n", n, block->surfid);
            return -1;
        }
        ns.catid = push_point(store, set, rec + 2, rec[0], rec[1]);
        // Sharing the number with the record keeps make_crossing_points from making a second point
        // at the same node.
        if (ns.state >= 0) records[ns.state].catid = ns.catid;
    }
    // Every other record at a node with a point (two loops that touch there)
    // shares that point too.
    for (int32_t r = 0; r < count; ++r) {
        const int32_t num = records[r].num;
        // This passes over records that already have a number and those on a grid piece. Record
        // number 0 counts as node 0 only with tline near 0, and the negated test also passes over
        // a tline that is not a number.
        if (records[r].catid >= 0 || num > 0 || (num == 0 && !(records[r].tline < 1e-5))) continue;
        const int32_t n = -num / 3;
        if (n < nnodes && (*nodes)[static_cast<size_t>(n)].catid >= 0) records[r].catid = (*nodes)[static_cast<size_t>(n)].catid;
    }
    if (diag()) log_info("     ending catid %d\n", store->npoints);
    return 0;
}

// This must follow make_node_points, which numbers the records at nodes. The remaining ones,
// snapped or crossing, lie on a line piece or a diagonal and get their points here in list order.
int make_crossing_points(const facet_surface_block* block, const block_grid_records& grid, grid_intersect* records,
                         int32_t count, facet_point_store* store, facet_set* set) {
    if (check_facet_grid(block) != 0) return -1;
    if (count < 0 || (count > 0 && records == nullptr) || !grid_records_fit(block, grid)) {
        log_error("Crossing points of surface %d: records missing\n", block->surfid);
        return -1;
    }
    if (room_for_points(store, set, count) != 0) return -1;
    const int32_t nu = block->nuvals, nv = block->nvvals;
    for (int32_t r = 0; r < count; ++r) {
        grid_intersect& g = records[r];
        if (g.catid >= 0) continue;
        // A negative number means a node, so there is no grid piece to interpolate along.
        if (g.num < 0) {
            log_error("Error in generating intersection facet points\n");
            return -1;
        }
        int32_t i = 0, j = 0, type = 0;
        decode_line_number(g.num, nv, &i, &j, &type);
        // Type 0 runs along a u line to node (i, j + 1), type 1 along a v line to (i + 1, j), and
        // type 2 is the diagonal to (i + 1, j + 1).
        const int32_t i1 = type == 0 ? i : i + 1;
        const int32_t j1 = type == 1 ? j : j + 1;
        if (i < 0 || j < 0 || type > 2 || i1 >= nu || j1 >= nv || !std::isfinite(g.u) || !std::isfinite(g.v)) {
            log_error("Crossing %d of surface %d lies on no grid piece (num %d)\n", r, block->surfid, g.num);
            return -1;
        }
        // Fraction along the piece: on a u line with v from 2 to 4, a crossing at v = 2.5 gives
        // 0.25. Along the diagonal u and v advance by the same fraction, so u alone is enough.
        const double f = type == 0 ? (g.v - block->vvals[j]) / (block->vvals[j1] - block->vvals[j])
                                   : (g.u - block->uvals[i]) / (block->uvals[i1] - block->uvals[i]);
        const double* a = grid.nodes.data() + kNodeDoubles * static_cast<size_t>(grid_node_index(i, j, nv));
        const double* b = grid.nodes.data() + kNodeDoubles * static_cast<size_t>(grid_node_index(i1, j1, nv));
        double q[kNodeDoubles];
        // All five values are interpolated together, so the stored (u, v) lies exactly on the grid
        // piece like the 3D point.
        for (int k = 0; k < kNodeDoubles; ++k) q[k] = a[k] + f * (b[k] - a[k]);
        if (!all_finite(q, kNodeDoubles)) {
            log_error("Error in generating intersection facet points\n");
            return -1;
        }
        g.catid = push_point(store, set, q + 2, q[0], q[1]);
    }
    return 0;
}

void put_crossing_points_on_surface(gco_data* slots, int32_t surface_id, int32_t first, facet_point_store* store,
                                    facet_set* set) {
    if (slots == nullptr || store == nullptr || set == nullptr || first < 0) return;
    const int32_t end = std::min(store->npoints, set->num_points);
    // The end is the current point count, so this has to run before make_boundary_points, or that
    // function's points would be moved too.
    for (int32_t id = first; id < end; ++id) {
        const double* uv = set->uv + 2 * static_cast<size_t>(id);
        double p[3];
        // The surface is evaluated into a local point first, so a failed evaluation leaves both
        // arrays as they were.
        if (!all_finite(uv, 2) || eval_gco_surface(slots, surface_id, 1, uv, p) != 0 || !all_finite(p, 3)) continue;
        double* q = store->points + 3 * static_cast<size_t>(id);
        double* s = set->points + 3 * static_cast<size_t>(id);
        for (int k = 0; k < 3; ++k) q[k] = s[k] = p[k];
    }
}

// The snapped points take numbers handed out earlier, so make_node_points and make_crossing_points
// must have run on the same records.
int make_boundary_points(const facet_surface_block* block, const block_grid_records& grid,
                         const grid_intersect* records, int32_t nsnapped, block_boundary* boundary,
                         facet_point_store* store, facet_set* set) {
    if (check_facet_grid(block) != 0) return -1;
    if (boundary == nullptr || !boundary_arrays_fit(*boundary) || !grid_records_fit(block, grid) || nsnapped < 0 ||
        (nsnapped > 0 && records == nullptr)) {
        log_error("Boundary points of surface %d: boundary or grid records missing\n", block->surfid);
        return -1;
    }
    const int32_t npoints = boundary->num_points;
    const int32_t nu = block->nuvals, nv = block->nvvals;
    // Layout for D points: D catids, D place words, then one verdict word. With 4 points these are
    // words 0 to 3, 4 to 7 and 8.
    boundary->words.assign(2 * static_cast<size_t>(npoints) + 1, 0);
    int32_t* catids = boundary->words.data();
    int32_t* places = catids + npoints;
    std::vector<int32_t> snap_of(static_cast<size_t>(npoints), -1);
    for (int32_t r = 0; r < nsnapped; ++r)
        if (records[r].seg >= 0 && records[r].seg < npoints) snap_of[static_cast<size_t>(records[r].seg)] = r;

    if (room_for_points(store, set, npoints) != 0) return -1;
    if (diag()) {
        log_info("Offset points catia ids and facet within grid\n");
        log_info("triangular facets\n");
    }
    for (int32_t p = 0; p < npoints; ++p) {
        const int32_t r = snap_of[static_cast<size_t>(p)];
        if (r >= 0) {
            if (records[r].catid < 0 || records[r].catid >= store->npoints) {
                log_error("Snapped boundary point %d of surface %d has no facet point\n", p, block->surfid);
                return -1;
            }
            catids[p] = records[r].catid;
            // The complement is negative even for element 0, where a plain minus sign would be
            // lost: 0 becomes -1 and 21 becomes -22.
            places[p] = ~std::abs(records[r].num);
            continue;
        }
        const double u = boundary->offset[2 * static_cast<size_t>(p)];
        const double v = boundary->offset[2 * static_cast<size_t>(p) + 1];
        if (!std::isfinite(u) || !std::isfinite(v)) {
            log_error("Boundary point %d of surface %d has no valid (u,v)\n", p, block->surfid);
            return -1;
        }
        // The cell column: the one before the first u line above u, the last
        // column when no line lies above (the fraction then exceeds 1).
        int32_t h = nu - 2;
        for (int32_t i = 0; i < nu; ++i)
            if (block->uvals[i] > u) {
                h = i - 1;
                break;
            }
        // A u below the first line gives -1 here. It is taken to column 0 with a negative
        // fraction, so the point is extrapolated from that cell.
        if (h < 0) h = 0;
        // The row is found in the same way, with the same treatment below the first and above the
        // last v line.
        int32_t m = nv - 2;
        for (int32_t j = 0; j < nv; ++j)
            if (block->vvals[j] > v) {
                m = j - 1;
                break;
            }
        if (m < 0) m = 0;
        const double r_u = (u - block->uvals[h]) / (block->uvals[h + 1] - block->uvals[h]);
        const double r_v = (v - block->vvals[m]) / (block->vvals[m + 1] - block->vvals[m]);
        // The diagonal is where both fractions are equal. Triangle 1 lies on the side of larger v,
        // and a point on the diagonal itself goes to triangle 0.
        const int32_t t = r_v > r_u ? 1 : 0;
        // Cells are stored column by column with nv - 1 cells each: with nv = 5, column 2 and row
        // 1 give cell 9.
        const double* c = grid.cells.data() + kCellGeometryDoubles * (static_cast<size_t>(h) * (nv - 1) + m);
        double q[3];
        // Both triangles start from the corner at c[4]. Each has its own pair of edge vectors, at
        // 7 and 10 or at 16 and 19, scaled by the u and v fractions.
        for (int k = 0; k < 3; ++k)
            q[k] = t == 0 ? c[4 + k] + r_u * c[7 + k] + r_v * c[10 + k] : c[4 + k] + r_u * c[16 + k] + r_v * c[19 + k];
        if (!all_finite(q, 3)) {
            log_error("Boundary point %d of surface %d gives no valid facet point\n", p, block->surfid);
            return -1;
        }
        catids[p] = push_point(store, set, q, u, v);
        places[p] = grid_triangle_id(h, m, t == 1, nv);
        if (diag()) log_info("uvoff %f %f, catid %d facet %d\n", u, v, catids[p], places[p]);
    }
    return 0;
}

void restore_boundary_uv(const block_boundary& boundary, const grid_intersect* records, int32_t nsnapped,
                         int32_t count, facet_set* set) {
    if (set == nullptr || set->uv == nullptr || boundary.num_points < 0) return;
    const int32_t npoints = boundary.num_points;
    const size_t n = static_cast<size_t>(npoints);
    if (boundary.words.size() < n || boundary.points.size() < 2 * n || boundary.flags.size() < n) return;
    // points and not offset is read here, since the snap changed offset.
    const double* P = boundary.points.data();
    // An id outside the set, such as a catid still at -1, or a value that is not finite changes
    // nothing, so that point keeps the (u, v) it has.
    auto put = [set](int32_t id, double u, double v) {
        if (id < 0 || id >= set->num_points || !std::isfinite(u) || !std::isfinite(v)) return;
        set->uv[2 * static_cast<size_t>(id)] = u;
        set->uv[2 * static_cast<size_t>(id) + 1] = v;
    };
    // Snapped records are left out because their seg names a point, not a segment. Their facet
    // points are reached through the catids in the last loop.
    for (int32_t r = std::max<int32_t>(nsnapped, 0); records != nullptr && r < count; ++r) {
        const grid_intersect& g = records[r];
        // Written as a negated range so that a tseg that is not a number is passed over as well.
        if (g.seg < 0 || g.seg >= npoints || !(g.tseg >= 0.0 && g.tseg <= 1.0)) continue;
        int32_t prev = 0, next = 0;
        // This is the same neighbour rule that find_grid_crossings used, so tseg is applied to the
        // segment it was measured on.
        boundary_neighbours(boundary.flags.data(), npoints, g.seg, &prev, &next);
        const double* a = P + 2 * static_cast<size_t>(g.seg);
        const double* b = P + 2 * static_cast<size_t>(next);
        // For a segment from (0, 0) to (2, 1), a tseg of 0.25 gives (0.5, 0.25).
        put(g.catid, a[0] + g.tseg * (b[0] - a[0]), a[1] + g.tseg * (b[1] - a[1]));
    }
    // This loop comes last so that a boundary point's own (u, v) wins over that of a crossing
    // sharing its catid.
    for (size_t p = 0; p < n; ++p) put(boundary.words[p], P[2 * p], P[2 * p + 1]);
}
