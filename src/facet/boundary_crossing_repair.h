// Boundary crossing repair: the grid facetter needs face boundaries that cross
// neither themselves nor each other in the (u, v) domain of the face's
// surface. Once the face-data stage has placed the points of every edge and
// their (u, v) on both faces, these functions find crossings of the boundary
// polygons and remove them by changing the edges' points (parameters, point
// indices, (u, v) pairs and counts).
#ifndef KW_FACET_BOUNDARY_CROSSING_REPAIR_H
#define KW_FACET_BOUNDARY_CROSSING_REPAIR_H

#include <cstdint>
#include <vector>

#include "facet/facet_point_store.h"
#include "facet/facet_records.h"
#include "gco/gco_block.h"

// One loop of a face's (u, v) boundary: its points in loop order (not closed:
// the last point joins the first), and for each point its index in the point
// store, the edge record it comes from and its position on that edge.
struct boundary_loop_polygon {
    std::vector<double> uv;        // 2 per point
    std::vector<int32_t> ipts;     // point store index of each point
    std::vector<int32_t> record;   // edge record of each point
    std::vector<int32_t> at;       // index of each point on its edge
    int count() const { return static_cast<int>(ipts.size()); }
};

// Proper crossings of the closed polygon of n points (the last repeating the
// first): segment i runs from point i to i + 1, and every segment is tested
// against the later ones that do not meet it (i + 2 on, segments 0 and n - 2
// meeting at the closing point), through the segments' overlapping boxes.
// Parallel segments ((d x e)^2 <= 1e-10 |d|^2 |e|^2) never cross. *count gets
// the number of crossings; for the first one (in the order of its first
// segment, then its second) *s1, *s2 and point. When it found crossings, the
// point count, the crossing count, the first pair and the whole polygon
// ("INS POI: X%f Y%f Z0.0\n") are logged once at debug level. 0.
int find_polygon_crossings(const double* points, int n, int* s1, int* s2, int* count, double point[2]);

// First crossing of two segments of the closed polygon of count points (the
// closing segment from the last point to the first included) that share no
// point: -1 with the segment indices, 0 when there is none.
int loop_self_crossing(const double* points, int count, int* first, int* second);

// Pairs of segment boxes the crossing searches above (and those of the face
// boundary check) compared since the process started: the work of the
// searches, which meet each segment only with the segments near it.
uint64_t boundary_box_pairs_compared();

// First proper crossing between two closed polygons: -1 with the segment
// indices, 0 when there is none.
int loops_crossing(const double* a, int count_a, const double* b, int count_b, int* sa, int* sb);

// 0 when the closed polygon runs counter-clockwise (the sum of (u_i - u_i-1)
// x (v_i + v_i-1) is negative), -1 otherwise.
int loop_orientation(const double* points, int count);

// 0 with the point of line p0-p1 nearest to line q0-q1; -1 with p0 when a
// direction or their cross product is shorter than 1e-4 or the lines are
// parallel within 1e-4.
int boundary_crossing_point(const double p0[3], const double p1[3], const double q0[3], const double q1[3],
                           double out[3]);

// The (u, v) boundary loops of surface block bi, built from the points of its
// edges on the block's side of each edge, in the direction the face uses the
// edge (from the tpt parameters). 0, or -1 with a message when an edge index
// or point count disagrees with the records or a (u, v) value is not a number.
int face_boundary_polygons(const facet_surface_block* blocks, int bi, const facet_edge_record* edges,
                           int num_edges, std::vector<boundary_loop_polygon>& loops);

// Takes points first to last (inclusive) out of the edge's t, ipts and both
// faces' (u, v) lists; npts and edge_data_2 follow. The ends of the edge are
// never removed: -1 when the range touches them or lies outside the edge.
int remove_edge_points(facet_edge_record* edge, int first, int last);

// The (u, v) of edge record ei's interior points made again on both its faces
// from its store points (recalc_edge_uv_keep_ends), its end pairs kept. 0 or -1.
int refresh_edge_uv_points(gco_data* slots, facet_edge_record* edges, int ei, facet_point_store* store);

// Quick cure for a one-face solid whose first loop crosses itself once, next
// to a vertex: the points between the crossing and the vertex go from both
// edges when the crossing lies within 0.01 / unit scale of the vertex; else
// "Unable to cure self-intersecting 2D edge. dist = %f\n" and nothing
// changes. The face is that of the first edge record; the loop's edges are
// matched to their records through the block's edge list. 0, or -1 with
// "Memory allocation error\n" when the work arrays cannot be had.
int cure_single_crossing(gco_data* slots, facet_surface_block* blocks, facet_edge_record* edges, int num_edges);

// For every surface block: a block on a surface of revolution first gets its
// straying chords divided (srev_edge_definition_check); then up to 20 passes
// test each loop of the face's boundary polygon (build_face_uv_boundary) for
// a crossing of its own between segments that share no point and every two
// loops for a crossing of each other. A crossing first takes the other
// edges' points onto the edges (correct_overlapping_edges, adding at most as
// many points over all passes as the face's polygon had at the start); when
// that removes no crossing of the loop (or the two loops), the edges holding
// it are split into quarters (refine_crossing_edges, with one attempt counter
// per edge of the face kept over the passes); a crossing after whose
// refinement the next pass finds the loop (or the two loops) with no fewer
// crossings is given up, as one whose edges cannot be refined any more. Each
// pass counts a loop's crossings once. A loop of single chords turned
// the wrong way (the first loop clockwise, a later one, a hole,
// counter-clockwise) gets points added too, with a warning when none can be.
// A face whose edges cannot be
// refined any more, whose check fails or that still crosses after the passes
// is reported with the 3D point of its last crossing ("  Error in creating
// non-overlapping boundary for face" ... "Solid not processed\n"). 0 when
// every face settled, else -1 (the following faces are still checked); -1 at
// once when a face's boundary polygon cannot be built.
int make_non_overlapping_boundaries(gco_data* slots, facet_surface_block* blocks, int num_blocks,
                                    facet_edge_record* edges, int num_edges, facet_point_store* store);

// Block bi on a surface of revolution: when the surface at the (u, v)
// midpoint of some chord of the block's edges lies more than sqrt 2 x chord
// tolerance from the chord's midpoint and more than 1.5 x from its line, every
// edge of the block planned with k < 25 points (edge_data_2, or npts when that
// is not positive) whose curve is not a string gets m points inserted into
// each chord (increase_edge_definition; m = 9 for k <= 2, 5 for 3, 3 up to 9,
// 2 up to 15, else 1), and the block on each edge's other side gets grid
// values when it has none and is not a plane; then the block itself gets grid
// values when it has none. 0; -1 with "Error in evaluation of srev check
// point\n" when the surface cannot be evaluated, or when an insertion or the
// grid values fail.
int srev_edge_definition_check(gco_data* slots, facet_surface_block* blocks, int bi, facet_edge_record* edges,
                               facet_point_store* store);

// Inserts m (>= 1) evenly spaced curve points into every chord of edge record
// ei: 1 + (npts - 1)(m + 1) points, the old ones keeping their store indices,
// the new ones appended to the store; npts and edge_data_2 become the new
// count and the edge's (u, v) are made again. The lists grow with realloc, so
// they must come from malloc. 0; -1 with "  Failure to evaluate curve %s %d to
// increase edge definition\n" when the curve cannot be evaluated, and -1 when
// memory runs out.
int increase_edge_definition(gco_data* slots, int m, facet_edge_record* edges, int ei, facet_point_store* store);

// Every chord of edge record ei split into four on its curve (three points
// inserted per chord, see increase_edge_definition, failing with "  Failure to
// evaluate curve %s %d to correct overlapping edge\n"); then on the edge's
// other face and on block bi, where the surface is not a plane, a grid with
// values gets quadruple_grid_density within the face's cap
// (block_grid_line_cap) and one without is distributed at 0.0625 x the
// chord tolerance. 0 or -1.
int quarter_edge_segments(gco_data* slots, facet_surface_block* blocks, int bi, facet_edge_record* edges, int ei,
                          facet_point_store* store);

// Every u interval of block bi split into four equal parts when nuvals > 2
// (nuvals becomes 4 (nuvals - 1) + 1), v likewise; a direction with two
// values, or one that would get more than most_u (most_v) values, stays as
// it is. 0, or -1 with a message when memory runs out (the grid unchanged in
// that direction).
int quadruple_grid_density(facet_surface_block* blocks, int bi, int32_t most_u, int32_t most_v);

// A crossing of polygon segments a and b of block bi's boundary polygon
// (edge_starts as build_face_uv_boundary gives them, num_edges of them in the
// face's edge order; counters one per such edge, kept across passes): the
// edges holding the two segments have their counters raised and are split by
// quarter_edge_segments, both of them unless, in pass 0, they follow each
// other in one loop and cross at their junction (then only the one whose
// chord meets the junction), and never one already refined three times. 0
// once the edges are chosen (a failed split is not passed on); -1 when both
// edges have been refined three times.
int refine_crossing_edges(gco_data* slots, facet_surface_block* blocks, int bi, int32_t* counters, int a, int b,
                          const int32_t* edge_starts, int num_edges, facet_edge_record* edges, int num_records,
                          int pass, facet_point_store* store);

// Every point of every edge of block bi (in the face's loop order and
// direction, but the one the face leaves the edge at) is projected onto the
// curve of every other edge of the face (not onto the previous edge for the
// point the two share); a projection inside that curve's extents and nearer
// than the chord tolerance (run_options.soltol) is noted for that edge. Then
// each edge with notes takes them in through add_points_to_edge, and in pass
// 0 an edge without notes has its (u, v) refreshed. More notes than
// max_added change nothing: the caller bounds the points a face may gain.
// num_edges is the number of edge records. 0 when some edge gained points; 1
// when none did (nothing noted, more noted than allowed, or every note merged
// away), so that the caller refines the edges instead; -1 with "Error in
// fsol edge add\n" when an insertion fails, and -1 for unusable arguments.
int correct_overlapping_edges(gco_data* slots, facet_surface_block* blocks, int bi, int num_edges,
                              facet_edge_record* edges, int pass, facet_point_store* store, int max_added);

// Adds the points of edge record ei's curve at the k actual curve parameters
// (any order) to the edge: the store grows by k and the curve is evaluated at
// all of them ("  Failure to evaluate curve %s %d to correct overlapping
// edge\n" for a parameter or point that is not a number); over the curve's
// extents ("  Failure to get curve %s %d extents\n"; shorter than 1e-6:
// "  Degenerate curve %s %d extents\n") a parameter goes between the two
// points of the edge around it when it lies more than 1e-4 (normalised) from
// the next point and from the last point placed, its point appended to the
// store; nothing goes beyond the edge's ends. npts becomes the merged count,
// the (u, v) of both faces are made again with the end pairs kept
// (recalc_edge_uv_keep_ends), and the edge's other face and block bi, when
// not planes and without grid values, are distributed at 0.25 x the chord
// tolerance. The lists grow with realloc, so they must come from malloc. 0
// (also when nothing was inserted), or -1.
int add_points_to_edge(gco_data* slots, facet_surface_block* blocks, int bi, facet_edge_record* edges, int ei, int k,
                       const double* params, facet_point_store* store);

#endif
