// Test helper: solids with small features for the small-feature fix and its
// benchmark: a prism over a polygon of the xy plane, and the polygon of a
// square whose top side is broken by tiny edges (each tiny edge makes two
// short edges of the prism, at its bottom and its top, and a sliver side
// face between them).
#ifndef KW_TESTS_SUPPORT_SMALL_FEATURE_SOLIDS_H
#define KW_TESTS_SUPPORT_SMALL_FEATURE_SOLIDS_H

#include <array>
#include <cstdint>
#include <vector>

#include "gco/gco_block.h"
#include "support/brep_test_solids.h"

using PolygonPoint = std::array<double, 2>;

// A B-rep solid (type 26) of one shell: the prism over polygon (n points,
// counter-clockwise in x, y) from z = 0 to z = height. Vertex k is polygon
// point k at z = 0, vertex n + k the same at z = height; straight string
// edges: k the bottom edge from point k to k + 1, n + k the top edge above
// it, 2 n + k the upright at point k. Faces on planes whose u x v points out
// of the prism, loops counter-clockwise in (u, v): the bottom, the top, then
// side k over bottom edge k (u along it, v up). Every face's (u, v) curves
// are made.
TestSolid append_polygon_prism(gco_block* block, const std::vector<PolygonPoint>& polygon, double height);

// The square [0, side]^2, counter-clockwise from the origin, whose top side
// (y = side) is broken by `tiny` edges of length tiny_length, spread evenly
// between x = 0.1 side and x = 0.9 side: 4 + 2 tiny points.
std::vector<PolygonPoint> square_with_tiny_edges(double side, int tiny, double tiny_length);

#endif
