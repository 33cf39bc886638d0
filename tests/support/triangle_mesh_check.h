// Checks of a triangle mesh given as loose triangles (three corners each, as
// a facetter or a JT shape gives them): corners of different triangles are
// the same point when they lie within a tolerance; the mesh is closed when
// every edge is used by exactly two triangles, once each way (so that the
// triangles are turned alike); its enclosed volume is the sum of the signed
// tetrahedra to the origin, positive when the triangles face outward.
#ifndef KW_TESTS_SUPPORT_TRIANGLE_MESH_CHECK_H
#define KW_TESTS_SUPPORT_TRIANGLE_MESH_CHECK_H

#include <array>
#include <vector>

struct MeshTriangle {
    std::array<std::array<double, 3>, 3> corner;   // counter-clockwise seen from the outside
};

struct MeshCheck {
    int triangles = 0;          // triangles looked at
    int collapsed = 0;          // triangles with two corners at one point
    int open_edges = 0;         // edges not used by exactly two triangles
    int same_way_edges = 0;     // edges used twice the same way (neighbours turned apart)
    double volume = 0.0;        // enclosed volume, positive for outward triangles
    double area = 0.0;          // total area
};

// Welds the corners within same (a cell grid of 10 x same finds them) and
// counts the faults above.
MeshCheck check_triangle_mesh(const std::vector<MeshTriangle>& mesh, double same = 1e-5);

#endif
