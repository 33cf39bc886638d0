// The ends and the (u, v) of a facetted edge's points: which vertex point
// starts the edge and which ends it, the parameter range of each face's
// (u, v) curve of the edge, and the (u, v) of every point on both faces,
// found by walking the (u, v) curve's parameters until the surface points
// line up with the edge's 3D points.
#ifndef KW_FACET_EDGE_UV_POINTS_H
#define KW_FACET_EDGE_UV_POINTS_H

#include "facet/facet_point_store.h"
#include "facet/facet_records.h"
#include "facet/grid_edge_points.h"
#include "gco/gco_block.h"

// The first and last ipts of edge record ei become the point indices of its
// two vertices: the vertex nearer the first computed point (tpt[4..6]) first;
// when the two are about as near (squared distances both below 1e-8 or within
// a factor 0.8) the first face's loop decides: the start vertex comes first
// when another edge of that face at the vertex is the edge before this one in
// its loop, last otherwise. Then the tpt pairs become the parameter range of
// each face's (u, v) curve of the edge, end before start where the face uses
// the edge reversed. 0; -1 with a message when a vertex record or a face's
// (u, v) curve is missing.
int assign_edge_end_vertices(gco_data* slots, const facet_vertex_record* vertices, int num_vertices,
                             facet_edge_record* edges, int ei);

// The (u, v) of every point of the edge on each face it has, first face in
// the first half of uv, second in the second: the edge's parameters mapped
// onto the face's curve range, then up to three rounds of evaluating the
// (u, v) curve and the surface there and adjust_uv_sample_parameters. On a
// plane face an edge of more than two points has its interior store points
// farther than 4.5e-6 from the plane moved onto it. 0; -1 with "Error in
// calculating edge uv points on edge curve block %d\n", "Error in
// calculating surface points on surface %s %d\n" or "  Invalid plane vectors
// - plane %s %d\n" (also for values that are not numbers).
int calc_edge_uv_points(gco_data* slots, facet_edge_record* edge, facet_point_store* store);

// The (u, v) of the edge's points after points were inserted between its
// ends: on each face the interior points' (u, v) are the store points
// projected onto the surface (tolerance 1e-6, starting from the face's (u, v)
// curve at the mapped parameter), interior points of a plane face are snapped
// as by calc_edge_uv_points, and the end pairs are put back from saved_ends
// (first face's first and last pair, then the second face's). 0; -1 with
// "Error in calculating edge uv points on edge curve block %d\n" or "Error in
// evaluation of surface normal for added point" " on surface %s %d\n".
int recalc_edge_uv_keep_ends(gco_data* slots, facet_edge_record* edge, const double saved_ends[8],
                             facet_point_store* store);

// One adjustment of the face curve parameters s (npts of them) of the edge so
// that the surface points S (3 doubles per point, evaluated at s) come nearer
// to the edge's store points: an interior point whose store point lies before
// S_j along the chord from S_(j-1) (or far from S_j) draws s_j back towards
// s_(j-1); one that lies beyond S_j moves it on towards s_(j+1). Returns 1
// when a parameter changed, else 0.
int adjust_uv_sample_parameters(const facet_point_store* store, const facet_edge_record* edge, const double* S,
                                double* s);

#endif
