// Cutting a simple polygon in its plane into triangles, for facets of
// facetted solids whose holes have been bridged into the outer loop.
#ifndef KW_FACET_TRACE_POLYGON_TRIANGULATION_H
#define KW_FACET_TRACE_POLYGON_TRIANGULATION_H

#include <cstdint>
#include <vector>

// Cuts the polygon of n points (plane coordinates xy, 2 doubles a point, and
// point indices; the first two points are repeated after the last, so both
// arrays hold n + 2 entries) into triangles. Consecutive points at the same
// place are taken once; a bridged polygon may pass the same place twice.
// Each triangle is appended to triangles as its three point indices i, j,
// k, counter-clockwise in the plane (a flat array: no record per triangle).
// Points on a straight line give no triangle. Returns 0, or -1 after
// logging "Error in triangulation - cannot find valid cut\n" (error level)
// when no ear can be cut; the triangles appended before stay appended.
int triangulate_trace_polygon(std::vector<int32_t>& triangles, int n, const double* xy, const int32_t* indices);

#endif
