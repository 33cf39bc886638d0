// The grid facetter of one surface block (see base_surface_facetting.h): the
// stages of block_grid.h, block_boundary.h, block_facet_points.h,
// block_tracing.h and block_triangles.h run in order over one work space.
//
// Divisions: work space sizes; diagnostics; degenerate sides; seams; the stages;
// facet_base_surface.
#include "facet/base_surface_facetting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "facet/block_boundary.h"
#include "facet/block_facet_points.h"
#include "facet/block_facetting.h"
#include "facet/block_grid.h"
#include "facet/block_tracing.h"
#include "facet/block_triangles.h"
#include "facet/facet_point_store.h"
#include "facet/grid_intersections.h"
#include "geometry/surface_param_range.h"
#include "geometry/surface_ranges.h"

namespace {

// ---- Work space sizes ----

// The capacities a block's work space starts with; every count is checked
// against 32 bits before anything is allocated.
struct work_sizes {
    int32_t points;         // facet points of the store and of the block set
    int32_t entries;        // traced facets of the store
    int32_t ncells;         // growth step of the store: the number of grid nodes
};

bool fits(int64_t n) { return n >= 0 && n <= INT32_MAX; }

// 0 with the sizes, or -1 when a count does not fit.
int block_work_sizes(const facet_surface_block& block, const block_boundary& boundary, work_sizes* sizes) {
    const int64_t d = boundary.num_points;
    const int64_t nu = block.nuvals;
    const int64_t nv = block.nvvals;
    const int64_t records = grid_crossing_capacity(&block, boundary.num_points);
    const int64_t points = nu * 5 + nv * (nu + 5) + d * 2;
    const int64_t nodes = nu * nv;
    const int64_t entries = nodes * (static_cast<int64_t>(boundary.num_edges) + 4);
    if (!fits(records) || !fits(points) || !fits(nodes) || !fits(entries)) return -1;
    sizes->points = static_cast<int32_t>(points);
    sizes->entries = static_cast<int32_t>(entries);
    sizes->ncells = static_cast<int32_t>(nodes);
    return 0;
}

// ---- Diagnostics (SOLDIAGS) ----

void print_block_boundary(const facet_surface_block& block, const block_boundary& boundary) {
    log_info("Boundary definition\nNbounds %d nedges %d\n", block.ndom, block.ndom > 0 ? block.nedges[0] : 0);
    for (int32_t d = 1; d < block.ndom; ++d) log_info(" %d", block.nedges[d]);
    log_info("\n");
    for (int32_t k = 0; k < boundary.num_points; ++k)
        log_info("%2d u %8.5f, v %8.5f, off u %8.5f, v %8.5f\n", boundary.flags[k], boundary.points[2 * k],
                 boundary.points[2 * k + 1], boundary.offset[2 * k], boundary.offset[2 * k + 1]);
    for (int32_t k = 0; k < boundary.num_points; ++k)
        log_info("X %8.5f Y %8.5f,\n", boundary.offset[2 * k], boundary.offset[2 * k + 1]);
}

// The values of one direction, a line break after the 12th value and after
// every 11th one from then on.
void print_grid_values(const double* values, int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
        log_info("%f ", values[k]);
        if (k > 0 && k % 11 == 0) log_info(" \n");
    }
}

void print_block_grid(const facet_surface_block& block) {
    log_info("Grid - nuvals %d nvvals %d\nuvals ", block.nuvals, block.nvvals);
    print_grid_values(block.uvals, block.nuvals);
    log_info("\nvvals ");
    print_grid_values(block.vvals, block.nvvals);
    log_info("\n");
}

// ---- Degenerate sides ----

// Pulls every boundary point off the far side of a degenerate (pole) side of
// the surface range: u rises to the low u when the low u side is a pole, falls
// to the high u when the high side is; v alike. Points already inside stay.
void clamp_boundary_to_poles(block_boundary* boundary, const double range[4], int32_t fu, int32_t fv) {
    for (int32_t k = 0; k < boundary->num_points; ++k) {
        double& u = boundary->points[2 * k];
        double& v = boundary->points[2 * k + 1];
        if (pole_code_names_start(fu) && u < range[0]) u = range[0];
        if (pole_code_names_end(fu) && u > range[2]) u = range[2];
        if (pole_code_names_start(fv) && v < range[1]) v = range[1];
        if (pole_code_names_end(fv) && v > range[3]) v = range[3];
    }
}

// ---- Seams ----

// The side flags the grid is widened with: those of the degenerate sides,
// and both sides of a direction in which the surface is closed and the
// boundary reaches from one seam side to the other (within 1e-6 of the
// period). The grid then ends on the seam sides themselves, so that the
// boundary meets the grid alike on both sides of the seam and the facet
// points along the two sides are the same.
// seam_range gets the surface's closed range, and seam[k] tells whether the
// boundary spans direction k from seam side to seam side.
void seam_widening_flags(gco_data* slots, int32_t surf, const block_boundary& boundary, int32_t flags[2],
                         double range[4], bool seam[2]) {
    int32_t closed[2] = {0, 0};
    if (boundary.num_points < 1 || check_surface_closed(slots, surf, &closed[0], &closed[1], range) != 0) return;
    for (int k = 0; k < 2; ++k) {
        const double period = range[k + 2] - range[k];
        if (closed[k] != 1 || !(period > 0.0)) continue;
        double lo = range[k + 2], hi = range[k];
        for (int32_t p = 0; p < boundary.num_points; ++p) {
            lo = std::min(lo, boundary.points[2 * static_cast<size_t>(p) + k]);
            hi = std::max(hi, boundary.points[2 * static_cast<size_t>(p) + k]);
        }
        const double tol = 1e-6 * period;
        if (std::fabs(lo - range[k]) <= tol && std::fabs(hi - range[k + 2]) <= tol) {
            flags[k] = 3;
            seam[k] = true;
        }
    }
}

// ---- The stages ----

// Negates the u of every point of the set (a block of negative sense is
// triangulated in the mirrored parameter plane, so that its facets run
// counter-clockwise there).
void negate_set_u(facet_set* set) {
    for (int32_t k = 0; k < set->num_points; ++k) set->uv[2 * k] = -set->uv[2 * k];
}

// Marks the points of the boundary polygon that were already in `before`
// (the polygon as it was before refinement added points between them, in
// the same order): 1 for those, 0 for added ones.
std::vector<char> points_kept_from(const std::vector<double>& before, const block_boundary& boundary) {
    const size_t n = static_cast<size_t>(std::max(boundary.num_points, 0));
    std::vector<char> kept(n, 0);
    size_t j = 0;
    for (size_t i = 0; i < n && 2 * j + 1 < before.size(); ++i) {
        if (boundary.points[2 * i] == before[2 * j] && boundary.points[2 * i + 1] == before[2 * j + 1]) {
            kept[i] = 1;
            ++j;
        }
    }
    return kept;
}

// The facet points of the boundary polygon's edge points (its points that
// are marked in from_edges), as marks over the set's npoints points.
std::vector<char> boundary_anchors(const block_boundary& boundary, const std::vector<char>& from_edges,
                                   int32_t npoints) {
    std::vector<char> anchors(static_cast<size_t>(std::max(npoints, 0)), 0);
    const size_t n = std::min({from_edges.size(), boundary.words.size(), static_cast<size_t>(boundary.num_points)});
    for (size_t p = 0; p < n; ++p) {
        const int32_t id = boundary.words[p];
        if (from_edges[p] && id >= 0 && id < npoints) anchors[static_cast<size_t>(id)] = 1;
    }
    return anchors;
}

// Which of the sides of range named (uv) lies on: 1 for the low or high u
// side (side[0], side[2]), 2 for a v side (side[1], side[3]), 0 for none.
int range_side_of(const double uv[2], const double range[4], const bool side[4]) {
    for (int k = 0; k < 4; ++k) {
        const double tol = 1e-9 * std::max(1.0, std::fabs(range[(k % 2) + 2] - range[k % 2]));
        if (side[k] && std::fabs(uv[k % 2] - range[k]) <= tol) return k % 2 + 1;
    }
    return 0;
}

bool on_range_side(const double uv[2], const double range[4], const bool side[4]) {
    return range_side_of(uv, range, side) != 0;
}

// Marks as anchors the points on the named sides of range: the two sides
// of a seam that the face spans come from the same grid lines, so their
// points match already. (Points of a degenerate (pole) side, which all lie
// at the pole, the stitching keeps by their pole codes.)
void keep_side_points(const facet_set& set, const double range[4], const bool side[4], std::vector<char>* anchors) {
    for (int32_t id = 0; id < set.num_points && static_cast<size_t>(id) < anchors->size(); ++id)
        if (on_range_side(set.uv + 2 * static_cast<size_t>(id), range, side)) (*anchors)[static_cast<size_t>(id)] = 1;
}

// Everything a block's facetting holds between its stages.
struct block_work {
    block_boundary boundary;
    block_grid_records grid;
    std::vector<grid_intersect> records;
    std::vector<node_state> nodes;
    facet_point_store store{};
    int32_t nsnapped = 0;
    int32_t count = 0;
    int32_t fu = 0;
    int32_t fv = 0;
};

// Steps 2 to 13 on a block whose grid is defined; the result of the block.
int facet_block(gco_data* slots, facet_surface_block* block, int block_index, const facet_edge_record* edges,
                int num_records, double chord_tol, bool diags, block_work* w, facet_set* out) {
    block_boundary& boundary = w->boundary;

    // The boundary polygon, oriented counter-clockwise, refined where it
    // strays from the surface between u lines. The block keeps its face's
    // sense: a face whose sense is negative has its loops running clockwise
    // in (u, v) already (they run counter-clockwise about its outward
    // normal), so turning them round says nothing more about its outside.
    if (collect_block_boundary(block, block_index, edges, num_records, &boundary) != 0) return kBlockFailed;
    if (boundary.num_points < 3) return kBlockFacetted;
    remove_boundary_self_crossings(&boundary);
    orient_boundary(&boundary);
    const std::vector<double> edge_points = boundary.points;
    refine_boundary_at_u_lines(slots, block, edges, num_records, chord_tol, &boundary);
    const int32_t d = boundary.num_points;
    const std::vector<char> from_edges = points_kept_from(edge_points, boundary);

    // Work space.
    work_sizes sizes{};
    bool room = block_work_sizes(*block, boundary, &sizes) == 0;
    if (room) room = init_facet_point_store(&w->store, sizes.points, sizes.entries, sizes.ncells) == 0;
    if (room) room = init_facet_set_points(out, sizes.points) == 0;
    if (!room) {
        log_error("Initial error allocation failure\n");
        return kBlockFailed;
    }

    // Degenerate sides: the boundary is kept on the near side of each pole.
    double range[4] = {0.0, 0.0, 0.0, 0.0};
    get_surface_degenerate_sides(slots, block->surfid, 0.01 * chord_tol, &w->fu, &w->fv, range);
    if (w->fu != 0 || w->fv != 0) clamp_boundary_to_poles(&boundary, range, w->fu, w->fv);

    // The grid widened over the boundary and evaluated (with its snap
    // tolerances).
    int32_t sides[2] = {w->fu, w->fv};
    double seam_range[4] = {0.0, 0.0, 0.0, 0.0};
    bool seam[2] = {false, false};
    seam_widening_flags(slots, block->surfid, boundary, sides, seam_range, seam);
    widen_block_grid(block, boundary.points.data(), d, range, sides[0], sides[1]);
    if (evaluate_block_grid(slots, block, &w->grid) != 0) return kBlockFailed;

    // The offset copy the crossing stage may move.
    boundary.offset.assign(boundary.points.begin(), boundary.points.begin() + 2 * static_cast<size_t>(d));
    if (diags) print_block_boundary(*block, boundary);

    // Crossings and facet points.
    if (find_grid_crossings(block, &boundary, &w->grid.tol_u, &w->grid.tol_v, &w->records, &w->nsnapped,
                            &w->count) != 0)
        return kBlockFailed;
    if (classify_grid_nodes(block, boundary, w->records.data(), w->count, &w->nodes) != 0) return kBlockFailed;
    if (make_node_points(block, w->grid, w->records.data(), w->count, &w->nodes, &w->store, out) != 0)
        return kBlockFailed;
    const int32_t first_crossing = w->store.npoints;
    if (make_crossing_points(block, w->grid, w->records.data(), w->count, &w->store, out) != 0) return kBlockFailed;
    put_crossing_points_on_surface(slots, block->surfid, first_crossing, &w->store, out);
    if (diags) {
        print_block_grid(*block);
        print_grid_intersects(w->records.data(), w->count, w->nsnapped);
    }
    if (make_boundary_points(block, w->grid, w->records.data(), w->nsnapped, &boundary, &w->store, out) != 0)
        return kBlockFailed;

    // Tracing: one facet when the first loop lies in one grid triangle,
    // otherwise cell by cell (a failure there leaves the block partly done).
    int result = kBlockFacetted;
    single_facet_verdict(&boundary, block->nvvals);
    const size_t verdict = 2 * static_cast<size_t>(d);
    if (boundary.words.size() > verdict && boundary.words[verdict] == 1) {
        if (boundary_as_single_facet(block, boundary, w->grid, &w->store) != 0) return kBlockFailed;
    } else if (trace_grid_cells(block, &boundary, &w->records, &w->count, &w->nsnapped, w->nodes, w->grid,
                                &w->store) != 0) {
        result = kBlockPartlyFacetted;
    }

    // The traces must cover the boundary polygon once: a boundary that runs
    // over itself, or a walk that went astray, is reported, not passed on as
    // a face of the wrong area.
    if (check_traced_area(block, boundary, w->store, *out) != 0) result = kBlockPartlyFacetted;

    // Facet records; a block without traces fails here.
    const int degenerate = (w->fu != 0 || w->fv != 0) ? 1 : 0;
    // The edge points, which the neighbouring faces share, stand for
    // themselves where close points are merged, and the points on a pole
    // side are kept apart.
    const bool poles[4] = {pole_code_names_start(w->fu), pole_code_names_start(w->fv), pole_code_names_end(w->fu),
                           pole_code_names_end(w->fv)};
    const std::vector<char> own = boundary_anchors(boundary, from_edges, w->store.npoints);
    std::vector<char> apart(static_cast<size_t>(std::min(w->store.npoints, out->num_points)), 0);
    if (degenerate)
        for (size_t id = 0; id < apart.size(); ++id)
            apart[id] = static_cast<char>(on_range_side(out->uv + 2 * id, range, poles));
    if (facet_records_from_traces(block, degenerate, &w->store, chord_tol, out, own, apart) != 0) return kBlockFailed;

    // Triangles, then points and normals on the surface.
    if (block->dirn < 0) negate_set_u(out);
    const int triangulated = triangulate_facet_set(out);
    if (block->dirn < 0) negate_set_u(out);
    if (triangulated != 0) return kBlockFailed;
    restore_boundary_uv(boundary, w->records.data(), w->nsnapped, w->count, out);

    // Along the boundary only the edges' own points stay: the points where
    // grid lines cross it (and the points refinement added) depend on this
    // face's grid, which a neighbouring face does not share, so its facets
    // would not meet these.
    std::vector<char> anchors = boundary_anchors(boundary, from_edges, out->num_points);
    const bool seams[4] = {seam[0], seam[1], seam[0], seam[1]};
    keep_side_points(*out, seam_range, seams, &anchors);
    std::vector<char> pole(static_cast<size_t>(out->num_points), 0);
    for (int32_t id = 0; id < out->num_points; ++id)
        pole[static_cast<size_t>(id)] =
            static_cast<char>(range_side_of(out->uv + 2 * static_cast<size_t>(id), range, poles));
    std::vector<double> edge_uv;
    for (size_t k = 0; 2 * k + 1 < boundary.edge_uv.size(); ++k) {
        const double* p = boundary.edge_uv.data() + 2 * k;
        if (!on_range_side(p, seam_range, seams)) edge_uv.insert(edge_uv.end(), {p[0], p[1]});
    }
    stitch_boundary_to_edge_points(out, anchors, edge_uv, pole);
    facet_set_box(out);
    if (facet_points_and_normals(out, slots, block->surfid, block->dirn < 0 ? -1 : 1) != 0) {
        log_error("Error in generation of fsurf points and normals\n");
        result = kBlockFailed;
    }

    // Boundary points pulled onto the edges' curves.
    snap_boundary_to_edges(slots, block->surfid, edges, num_records, boundary, chord_tol, out);

    // Points no triangle uses were never put on the surface: they go, and
    // the box is that of the points as they end.
    drop_unused_facet_points(out);
    facet_set_box(out);
    return result;
}

}  // namespace

int facet_base_surface(gco_data* slots, facet_surface_block block, int block_index, const facet_edge_record* edges,
                       int num_records, facet_set* out) {
    if (!slots || !out || num_records < 0 || (num_records > 0 && !edges)) {
        log_error("Failure to create facet definition for base surface\n");
        return kBlockFailed;
    }
    const bool diags = run_options.soldiags != 0;
    const double chord_tol = run_options.soltol;
    if (!(chord_tol > 0.0)) {
        log_error("Facet chord tolerance %g is not positive: surface block %d not facetted\n", chord_tol, block_index);
        return kBlockFailed;
    }

    // A grid made here is this call's own.
    const bool own_grid = block.nuvals <= 0;
    if (own_grid) {
        block.nuvals = block.nvvals = 0;
        block.uvals = block.vvals = nullptr;
        if (define_block_grid(slots, &block, chord_tol) != 0) {
            log_error("Failure to create facet definition for base surface\n");
            std::free(block.uvals);
            std::free(block.vvals);
            return kBlockFailed;
        }
    }

    block_work work;
    int result = kBlockFailed;
    try {
        result = facet_block(slots, &block, block_index, edges, num_records, chord_tol, diags, &work, out);
    } catch (const std::bad_alloc&) {
        log_error("Memory allocation failure in facetting surface block %d\n", block_index);
        result = kBlockFailed;
    }

    free_facet_point_store(&work.store);
    if (own_grid) {
        std::free(block.uvals);
        std::free(block.vvals);
    }
    return result;
}
