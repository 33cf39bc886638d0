// Work data of the grid facetter while it facets one surface block of a
// prepared face: the evaluated grid (node and cell records with the snap
// tolerances) and the block's (u, v) boundary polygon with its per-point
// words. The stages that fill and read them are declared in block_grid.h,
// block_boundary.h, block_facet_points.h, block_tracing.h and
// block_triangles.h; base_surface_facetting.h runs them in order.
#ifndef KW_FACET_BLOCK_FACETTING_H
#define KW_FACET_BLOCK_FACETTING_H

#include <cstddef>
#include <cstdint>
#include <vector>

// The grid of a block evaluated on its surface. Node (i, j) is
// (uvals[i], vvals[j]), numbered i x nvvals + j; cell (i, j) has node (i, j)
// as its lower-left corner and is numbered i x (nvvals - 1) + j.
struct block_grid_records {
    // 5 doubles per node, in node order: u, v, x, y, z.
    std::vector<double> nodes;
    // 25 doubles per cell, in cell order: u_i, du, v_j, dv; P00; P10 - P00;
    // P11 - P10; N1; P11 - P01; P01 - P00; N2 (Pab the point of node
    // (i + a, j + b), N1 and N2 the unit normals of the cell's lower and upper
    // triangles). This is the cell geometry layout the cell tracer reads.
    std::vector<double> cells;
    // Snap tolerances: min(0.02, 0.01 x the mean grid spacing) in u and v.
    double tol_u = 0.0;
    double tol_v = 0.0;
};

// The (u, v) boundary polygon of a block: num_points points in loop order,
// loop after loop, each loop closed implicitly (its last point runs to its
// first).
struct block_boundary {
    std::vector<double> points;       // 2 per point: (u, v)
    std::vector<double> offset;       // 2 per point: the copy the crossing stage may move
    std::vector<int32_t> flags;       // -1 at the first point of every loop, 1 elsewhere
    // 2 x num_points + 1 words, filled by the facet point stage: each point's
    // catid, then each point's place word (the grid triangle holding it, or
    // the complement of |num| of the grid element it was snapped onto), then
    // the single-facet verdict.
    std::vector<int32_t> words;
    // Per loop edge, in loop order: the polygon index of the edge's first
    // point, negated for the first edge of each loop (the first loop's first
    // edge has index 0).
    std::vector<int32_t> edge_starts;
    // Per loop edge, same order: the index of its facet_edge_record. The
    // block record's own edge list is shared with other blocks and is never
    // changed; an edge dropped from the polygon is dropped here.
    std::vector<int32_t> edge_records;
    int32_t num_points = 0;
    int32_t num_edges = 0;            // loop edges over all loops
    int32_t num_loops = 0;
    double area_sum = 0.0;            // > 0 when the boundary as a whole runs clockwise
    // 2 per point: the (u, v) on this face of every edge's inner points (its
    // ends are the vertices), including those of straight iso-parameter edges
    // that the polygon reduces to their two ends.
    std::vector<double> edge_uv;
};

// One past the last point of the loop that starts at point `first`: the next
// loop's first point, or num_points.
inline int32_t boundary_loop_end(const block_boundary& b, int32_t first) {
    int32_t end = first + 1;
    while (end < b.num_points && b.flags[static_cast<size_t>(end)] != -1) ++end;
    return end;
}

#endif
