// Boundary order of a face and its (u, v) boundary polygon for the grid
// facetter: in which direction and from which point the face traverses each of
// its edges, the check that consecutive edges of a loop meet in a shared point,
// the polygon that the grid tracing walks (straight iso-parameter edges reduced
// to their two ends, junction duplicates removed), the reversal of clockwise
// loops, and two small geometric services of the tracing: the crossing of two
// (u, v) segments and the grid lines that cover a (u, v) box.
//
// The edge order of a face is four arrays with one entry per edge of the face,
// in the face's edge order (its loops one after the other):
//   records     index of the edge's facet_edge_record
//   halves      offset of this face's (u, v) pairs in the record's uv list:
//               0 for the record's first face, 2 x npts for its second
//   directions  +1 when the face runs from the edge's first point to its last,
//               -1 the other way
//   starts      the edge point the traversal starts at: 0 for +1, npts - 1 for -1
#ifndef KW_FACET_GRID_BOUNDARY_POLYGON_H
#define KW_FACET_GRID_BOUNDARY_POLYGON_H

#include <cstdint>
#include <vector>

#include "facet/facet_records.h"

// Which side (0 or 1) of edge record e belongs to surface block bi; `seen`
// counts the earlier uses of the same edge in the block, so that a seam edge
// that the face uses twice gives its first use side 0 and its second side 1.
// -1 when the edge is not an edge of the block.
int block_edge_side(const facet_edge_record& e, int bi, int seen);

// Number of edges over all loops of the block (0 for a block without loops or
// with a negative loop count).
int block_edge_count(const facet_surface_block* block);

// The edge order of surface block `block_index` (block is blocks[block_index])
// over its num_edges edges; records index edges[0 .. num_records - 1]. Each
// output array holds num_edges entries; an edge the block uses twice (a seam)
// takes its first side for its first use and its second side for the other.
// Loops of three or more edges are checked edge to edge with link_edge_ends; an edge that has to turn round to
// meet its predecessor is turned and reported ("it discrepancy curve %d face
// %d\n"), a loop whose edges do not meet fails. 0; -1 with "Sorting error -
// face data %d incorrectly" " aligned with edges %d\n" when an edge is not an
// edge of the block (or its record is out of range), and -1 with "  Error on
// boundary of surface with gco id %d " " - constituent edges non-continuous\n"
// when any checked loop failed (every loop is still checked).
int order_face_edges(const facet_surface_block* block, int block_index, int num_edges,
                     const facet_edge_record* edges, int num_records, int32_t* records, int32_t* halves,
                     int32_t* directions, int32_t* starts);

// Directions for edge record a followed by edge record b: a's traversal end
// (its last point index for *dir_a >= 0, its first for *dir_a < 0) is b's
// start, a turning round only when its given end meets neither end of b. 0
// with *dir_a and *dir_b set (a closed b, whose ends are one point, keeps
// *dir_b); -1 (both unchanged) when the two share no end point.
int link_edge_ends(const facet_edge_record* edges, int a, int b, int32_t* dir_a, int32_t* dir_b);

// The (u, v) boundary polygon of the block from its edge order. Every array
// has room for `capacity` vertices (the sum of npts over the block's edges is
// always enough); edge_starts has one entry per edge of the block. Out: the
// vertex count, their (u, v) (2 doubles each), loop flags (-1 at the first
// vertex of every loop, 1 elsewhere), point-store indices, the polygon index
// of each edge's first vertex (negated for the first edge of a loop) and the
// area sum (negative for counter-clockwise loops). 0, or -1 with a message
// when the capacity is short, an edge has fewer than two points or a (u, v)
// value is not a number.
int build_grid_boundary_polygon(const facet_surface_block* block, const facet_edge_record* edges,
                                const int32_t* records, const int32_t* halves, const int32_t* directions,
                                const int32_t* starts, int capacity, int* num_vertices, double* points,
                                int32_t* loop_flags, int32_t* point_indices, int32_t* edge_starts,
                                double* area_sum);

// The boundary polygon of a face for its crossing checks: every point of each
// edge in the face's traversal except the edge's last (the next edge's
// first), loop after loop.
struct face_uv_boundary {
    std::vector<double> points;          // (u, v) of each vertex
    std::vector<int32_t> loop_flags;     // 1, or -1 at the first vertex of every loop after the first
    std::vector<int32_t> point_indices;  // point-store index of each vertex
    std::vector<int32_t> edge_starts;    // per edge: index of its first vertex, negated for a loop's first edge
    int num_vertices = 0;                // the sum of npts - 1 over the face's edges
    int num_edges = 0;                   // edges of the face over all loops
    double area_sum = 0.0;               // sum of (u_i - u_(i-1)) (v_i + v_(i-1)), loops closed; < 0 counter-clockwise
};

// Orders the edges of surface block block_index (order_face_edges) and fills
// out from the order (collect_boundary_polygon). 0, or -1 when the ordering
// fails (out left empty).
int build_face_uv_boundary(const facet_surface_block* block, int block_index, const facet_edge_record* edges,
                           int num_records, face_uv_boundary* out);

// The filling step of build_face_uv_boundary from an edge order. 0, or -1
// when an edge has fewer than two points.
int collect_boundary_polygon(const facet_surface_block* block, const facet_edge_record* edges,
                             const int32_t* records, const int32_t* halves, const int32_t* directions,
                             const int32_t* starts, face_uv_boundary* out);

// Reverses every loop of the polygon in place (its first vertex stays first)
// and renumbers the edge starts to match. A loop begins at every vertex with
// flag -1; an edge loop begins at edge 0 and at every negative edge start.
void reverse_boundary_loops(double* points, const int32_t* loop_flags, int32_t* point_indices,
                            int num_vertices, int32_t* edge_starts, int num_edges);

// Intersection of the lines through segment P (pu0, pv0)-(pu1, pv1) and
// segment Q: 1 with the parameter along each (not limited to 0 .. 1) and the
// point; 0 when either segment is shorter than 1e-5 or the two are parallel
// within |P x Q| / (|P| |Q|) < 0.001 (outputs unchanged).
int intersect_uv_segments(double pu0, double pv0, double pu1, double pv1, double qu0, double qv0, double qu1,
                          double qv1, double* tp, double* tq, double* u, double* v);

// Grid lines of the block covering the (u, v) box with corners (u0, v0) and
// (u1, v1): the first u index is the last i >= 1 with uvals[i] below the
// box's smaller u (0 when none), the last u index the first i >= 1 with
// uvals[i] above its larger u (nuvals - 1 when none); v likewise. A direction
// without grid values gives 0 and 0.
void grid_index_range(const facet_surface_block* block, double u0, double v0, double u1, double v1, int* iu_first,
                      int* iu_last, int* iv_first, int* iv_last);

#endif
