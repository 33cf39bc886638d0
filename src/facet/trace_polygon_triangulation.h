// Triangles of facet polygons: the traced facets of the grid facetter (plane
// coordinates are the facet's (u, v)) and the facets of facetted solids
// (plane coordinates in the facet's plane). Holes are first joined to the
// outer loop by bridge edges (bridge_facet_loops); the one closed list that
// results is then cut into triangles by ear clipping
// (triangulate_trace_polygon). Both callers share the one ear clipper.
//
// Point numbers index the caller's points; equal numbers are one point (a
// bridge passes its two ends twice). Triangles are appended to a flat list,
// three point numbers a triangle, so that a cut of millions of triangles
// needs no record per triangle.
#ifndef KW_FACET_TRACE_POLYGON_TRIANGULATION_H
#define KW_FACET_TRACE_POLYGON_TRIANGULATION_H

#include <cstdint>
#include <vector>

// Joins the holes of a polygon to its outer loop. loops holds nloops loops,
// each as its point count followed by its point numbers, the first loop the
// outer one (counter-clockwise) and the holes clockwise; uv holds the (u, v)
// of all those points loop after loop. On return numbers holds the bridged
// polygon (each hole spliced in once, from its leftmost point round to it
// again, between two copies of the outer point it is bridged to) and uv its
// (u, v), two points more per hole. One loop is copied as it stands.
// 0, or -1 with a message (nothing useful in the outputs) when a count is
// negative, the uv array is short, a coordinate is not a number or a hole
// has no edge to its left to bridge to (it lies outside the outer loop).
int bridge_facet_loops(int nloops, const int32_t* loops, std::vector<double>& uv, std::vector<int32_t>& numbers);

// Cuts the polygon of n points into triangles. uv holds 2 doubles a point and
// numbers the point numbers; the polygon is closed by repeating its first two
// points after the last (both arrays hold n + 2 entries); the arrays are not
// changed. Each triangle is appended to triangles as three point numbers, in
// the polygon's own turning sense (the polygon is expected counter-clockwise).
// Points closer than the merge distance are taken as one point, spikes and
// points on a straight line give no triangle, and a polygon without area
// gives no triangle and no error. The spike and area limits are a hundredth
// of the chord tolerance (the SOLTOL run option, or 0.01 while it is unset).
// Returns 0, or -1 after "Error in triangulation - cannot find valid cut\n"
// (error level) when no ear can be cut and no spike removed; the triangles
// appended before stay appended. When the environment variable
// DEBUG_FIX_SOLID is set the failing polygon is also written edge by edge to
// the information log.
int triangulate_trace_polygon(std::vector<int32_t>& triangles, int n, const double* uv, const int32_t* numbers);

// The pieces of the ear clipper, for tests. A polygon here is parallel
// arrays of n (u, v) pairs and point numbers, not closed by repeats.

// Cuts the quadrilateral of 4 points from its flattest corner to the corner
// opposite; 0, or -1 when n is not 4.
int split_quadrilateral(std::vector<int32_t>& triangles, int n, const double* uv, const int32_t* numbers);

// 1 when some point lies farther than tol / 100 from the line through the
// first point and the point farthest from it (and that point is at least
// tol / 100 away), else 0.
int polygon_has_area(int n, const double* uv, double tol);

// Removes points that lie on the line through their neighbours or make a
// spike out and back along it (within tol / 100); n drops by one per point
// removed. 1 when any point was removed, else 0.
int remove_polygon_spikes(int* n, double* uv, int32_t* numbers, double tol);

// Removes point k of the parallel arrays of n points (n drops by one).
void remove_polygon_vertex(int* n, double* uv, int32_t* numbers, int k);

#endif
