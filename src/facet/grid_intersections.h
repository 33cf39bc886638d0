// Where a face's (u, v) boundary meets the facet grid of its surface block.
//
// The grid of a facet_surface_block has nodes (i, j) at (uvals[i], vvals[j]);
// every cell is cut by its diagonal into a lower and an upper triangle. The
// boundary arrives as closed polylines in (u, v), loop after loop. The code
// here snaps boundary points that lie close to a grid line, node or diagonal
// onto it and records each boundary point on the grid and each crossing of a
// boundary segment with a grid line or diagonal as one grid_intersect. The
// records feed the node classification (facet/grid_node_states.h), the cell
// tracer and the traced facet store.
//
// Grid numbering, shared by all of them:
// - node (i, j) has the node index n = i * nvvals + j;
// - every node owns three grid segments with line number num = n * 3 + lntype:
//   lntype 0 the const-u segment from (i, j) to (i, j+1), 1 the const-v
//   segment from (i, j) to (i+1, j), 2 the diagonal of cell (i, j) from (i, j)
//   to (i+1, j+1). tline runs from 0 at the segment's own node to 1 at its far
//   end (along the diagonal it is the u fraction of the cell);
// - a point exactly at node n has the line number -(n * 3); a crossing at node
//   n by a boundary segment running along the const-u line through it has
//   -(n * 3) - 1;
// - cell (i, j) splits into a lower triangle (v fraction not above the u
//   fraction), triangle id n * 2, and an upper one, n * 2 + 1, n the index of
//   the cell's lower-left node.
//
// Boundary layout: uv holds 2 doubles per boundary point, loop after loop;
// loop_marks holds one int per point, a negative value at index 1 or later
// marking the first point of a new loop (index 0 always starts the first).
// The segment of point k runs to the next point of its loop; the last point
// of a loop is followed by the loop's first.
//
// Record arrays are the caller's: every operation that appends takes the
// array's capacity and fails (-1, with a message) instead of writing past it.
#ifndef KW_FACET_GRID_INTERSECTIONS_H
#define KW_FACET_GRID_INTERSECTIONS_H

#include <cstdint>

#include "facet/facet_records.h"

// One point where the boundary meets the grid.
struct grid_intersect {
    int32_t num;         // line number of the grid segment or node (above)
    int32_t seg;         // boundary point starting the boundary segment; for a snapped vertex the vertex
    int32_t catid;       // point number in the point store; -1 until the driver assigns one
    double tseg;         // parameter along the boundary segment (0 at seg, 1 at the next point); 0 for a vertex
    double tline;        // parameter along the grid segment; 0 at a node
    double u, v;         // position
    double out_dir[2];   // to the next point along the boundary (next crossing or the segment's end)
    double in_dir[2];    // from the previous point along the boundary
    int32_t cross_sign;  // +1 or -1, the sense of a crossing; 0 for a snapped vertex
};

// State of a grid node for the tracer: inside, outside, or the index of the
// grid_intersect record lying at the node; with the node's point number.
struct node_state {
    int32_t state;       // kNodeInside, kNodeOutside or a record index (>= 0)
    int32_t catid;       // point number of a node inside or on the boundary; -1 otherwise
};

constexpr int32_t kNodeInside = -1;
constexpr int32_t kNodeOutside = -2;

// The grid lines of u and v index ranges ia..ib and ja..jb that a boundary
// segment's (u, v) box covers.
struct grid_line_range {
    int32_t ia, ib;
    int32_t ja, jb;
};

// ---- Grid numbering ----

inline int32_t grid_node_index(int32_t i, int32_t j, int32_t nvvals) { return i * nvvals + j; }

// Line number n * 3 + lntype of a segment of node (i, j).
inline int32_t grid_line_number(int32_t i, int32_t j, int32_t lntype, int32_t nvvals) {
    return (i * nvvals + j) * 3 + lntype;
}

// Line number of a point lying at node (i, j); along_u gives the form of a
// crossing by a boundary segment that runs along the node's const-u line.
inline int32_t grid_node_line_number(int32_t i, int32_t j, int32_t nvvals, bool along_u = false) {
    return -((i * nvvals + j) * 3) - (along_u ? 1 : 0);
}

// Triangle id of the lower (upper false) or upper triangle of cell (i, j).
inline int32_t grid_triangle_id(int32_t i, int32_t j, bool upper, int32_t nvvals) {
    return (i * nvvals + j) * 2 + (upper ? 1 : 0);
}

// i, j and lntype of a non-negative line number: i = num / (3 nvvals),
// j = num / 3 - i nvvals, lntype = num - 3 (j + i nvvals).
void decode_line_number(int32_t num, int32_t nvvals, int32_t* i, int32_t* j, int32_t* lntype);

// ---- Boundary points ----

// Index of the first point of the loop holding point k, and of its last point.
void boundary_loop_bounds(const int32_t* loop_marks, int32_t npoints, int32_t k, int32_t* first, int32_t* last);

// The previous and next point of point k within its loop.
void boundary_neighbours(const int32_t* loop_marks, int32_t npoints, int32_t k, int32_t* prev, int32_t* next);

// 0 when the block's grid can carry crossings: at least two lines each way,
// finite values rising strictly. Otherwise logs why for surface surfid and
// returns -1.
int check_facet_grid(const facet_surface_block* block);

// ---- Crossings ----

// Lowers the snap tolerances, snaps the boundary points in place onto grid
// lines, nodes and (unless no_diagonal) cell diagonals, and appends one record
// per boundary point that lies on the grid (in point order). The lowered
// tolerances are written back. 0; -1 with a message for a grid that cannot
// carry crossings, a non-finite boundary point or tolerance, or a full array.
int snap_boundary_to_grid(const facet_surface_block* block, double* uv, int32_t npoints, const int32_t* loop_marks,
                          double* utol, double* vtol, int no_diagonal, grid_intersect* records, int32_t capacity,
                          int32_t* count);

// Lowers the u and v snap tolerances so that no two distinct boundary points,
// and no turning point with its neighbours, fall within one snap window.
void limit_snap_tolerances(const double* uv, const int32_t* loop_marks, int32_t npoints, double* utol, double* vtol);

// Marks the grid lines of the range that pass through an end of segment a-b:
// umarks[i] (and vmarks[j]) become -1 for lines that do not, otherwise the
// other line's index at a node or 0. The mark arrays are indexed by the grid
// line index (nuvals and nvvals entries).
void mark_segment_end_lines(const facet_surface_block* block, const double a[2], const double b[2],
                            const grid_line_range& range, double utol, double vtol, int32_t* umarks, int32_t* vmarks);

// The crossing of segment a-b (boundary point seg) with const-u line i at
// segment parameter s, searched over v lines range.ja..range.jb. 0 (with or
// without a record), -1 when the array is full.
int add_u_line_crossing(const facet_surface_block* block, const double a[2], const double b[2], int32_t seg,
                        int32_t i, double s, const grid_line_range& range, double vtol, int32_t* umarks,
                        int32_t* vmarks, grid_intersect* records, int32_t capacity, int32_t* count);

// The crossing with const-v line j at segment parameter s, searched over u
// lines range.ia..range.ib. 0 (with or without a record), -1 when full.
int add_v_line_crossing(const facet_surface_block* block, const double a[2], const double b[2], int32_t seg,
                        int32_t j, double s, const grid_line_range& range, double utol, int32_t* umarks,
                        int32_t* vmarks, grid_intersect* records, int32_t capacity, int32_t* count);

// The crossing of segment a-b with the diagonal of cell (i, j), kept or
// dropped near the segment's ends by tolerance tol. 0, -1 when full.
int add_diagonal_crossing(const facet_surface_block* block, const double a[2], const double b[2], int32_t seg,
                          int32_t i, int32_t j, double tol, grid_intersect* records, int32_t capacity,
                          int32_t* count);

// Lines a0 + s (a1 - a0) and b0 + t (b1 - b0): s, t and the determinant;
// nearly parallel lines give s = t = -10 and det 0.
void intersect_2d_segments(const double a0[2], const double a1[2], const double b0[2], const double b1[2], double* s,
                           double* t, double* det);

// With the solid diagnostics option (SOLDIAGS) on: lists the records at the
// info level, the first nsnapped being the snapped boundary vertices.
void print_grid_intersects(const grid_intersect* records, int32_t count, int32_t nsnapped);

// Sorts records first .. end - 1 (the crossings of one boundary segment) by
// tseg and chains their in_dir and out_dir.
void order_segment_crossings(grid_intersect* records, int32_t first, int32_t end);

#endif
