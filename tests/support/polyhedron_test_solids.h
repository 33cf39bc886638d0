// Test helper: B-rep solids of plane faces and string edges built from a list
// of corner points, edges between them and face loops, for the tests of the
// topology repairs that need shapes a cube does not give: doubled edges, thin
// two-edge faces, short edges and closed edges.
#ifndef KW_TESTS_SUPPORT_POLYHEDRON_TEST_SOLIDS_H
#define KW_TESTS_SUPPORT_POLYHEDRON_TEST_SOLIDS_H

#include <array>
#include <cstdint>
#include <vector>

#include "gco/gco_block.h"
#include "support/brep_test_solids.h"

using PolyPoint = std::array<double, 3>;

// An edge from corner a to corner b on a string through the inner points.
struct PolyEdge {
    int a = 0, b = 0;
    std::vector<PolyPoint> inner;
};

// Appends a solid (type 26 or 27) of one shell: vertex k at points[k], edge k
// on a string of its own from its corner a to its corner b (through its inner
// points), and a face per loop. A loop lists edges by number from 1: +k uses
// edge k - 1 along its string, -k against it. Each face lies on a plane
// through its first corner whose normal is the loop's Newell normal (or any
// normal across the first edge when the loop encloses no area). Edges name
// their faces in face order, vertices list their edges in edge order. The
// block grows as needed; slot 0 receives a point first in an empty block.
TestSolid append_test_polyhedron(gco_block* block, const std::vector<PolyPoint>& points,
                                 const std::vector<PolyEdge>& edges, const std::vector<std::vector<int>>& loops,
                                 int solid_type = 26);

// The loop through the corners in order (closing back to the first) as edge
// numbers for append_test_polyhedron: each step takes the first edge between
// its two corners that is not listed in skip, +k along it or -k against it; 0
// where there is none.
std::vector<int> poly_loop(const std::vector<PolyEdge>& edges, const std::vector<int>& corners,
                           const std::vector<int>& skip = {});

// The twelve edges of the unit cube, edge k from its smaller corner to its
// larger as append_test_cube orders them, and its six faces' loops (bottom,
// top, y = 0, y = 1, x = 0, x = 1, each running anticlockwise seen from
// outside) as corner lists.
std::vector<PolyEdge> unit_cube_edges();
std::vector<std::vector<int>> unit_cube_face_corners();

// The corners of the unit cube as append_test_cube numbers them: corner k at
// (k & 1, k >> 1 & 1, k >> 2 & 1).
std::vector<PolyPoint> unit_cube_corners();

// The number of live entities of the type among the slots of the block.
int count_live_entities(const gco_block& block, int type);

#endif
