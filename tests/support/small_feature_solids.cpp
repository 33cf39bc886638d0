// Solids with small features (see the header).
#include "support/small_feature_solids.h"

#include <cmath>

#include "geometry/face_topology.h"
#include "support/gap_test_solids.h"

// Makes points, edges and faces in the numbering that the loops below rely on: bottom edges from
// 0, top edges from n, uprights from 2n. Consecutive polygon points must differ, since each side's
// u direction is divided by the edge length.
TestSolid append_polygon_prism(gco_block* block, const std::vector<PolygonPoint>& polygon, double height) {
    const int n = static_cast<int>(polygon.size());
    std::vector<GapPoint> p;
    for (const PolygonPoint& q : polygon) p.push_back({q[0], q[1], 0.0});
    for (const PolygonPoint& q : polygon) p.push_back({q[0], q[1], height});
    std::vector<GapEdge> edges;
    auto line = [&](int a, int b) { edges.push_back({append_gap_line(block, p[static_cast<size_t>(a)], p[static_cast<size_t>(b)]), a, b}); };
    for (int k = 0; k < n; ++k) line(k, (k + 1) % n);
    for (int k = 0; k < n; ++k) line(n + k, n + (k + 1) % n);
    for (int k = 0; k < n; ++k) line(k, n + k);
    std::vector<GapFace> faces;
    // With u along y and v along x the normal points down. The loop therefore takes the bottom
    // edges backwards: -4, -3, -2, -1 for n = 4.
    GapFace bottom{append_gap_plane(block, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}), {}};
    for (int k = n - 1; k >= 0; --k) bottom.loop.push_back(-(k + 1));
    faces.push_back(bottom);
    GapFace top{append_gap_plane(block, {0, 0, height}, {1, 0, 0}, {0, 1, 0}), {}};
    for (int k = 0; k < n; ++k) top.loop.push_back(n + k + 1);
    faces.push_back(top);
    for (int k = 0; k < n; ++k) {
        const PolygonPoint& a = polygon[static_cast<size_t>(k)];
        const PolygonPoint& b = polygon[static_cast<size_t>((k + 1) % n)];
        const double dx = b[0] - a[0], dy = b[1] - a[1], length = std::sqrt(dx * dx + dy * dy);
        GapFace side{append_gap_plane(block, {a[0], a[1], 0}, {dx / length, dy / length, 0}, {0, 0, 1}), {}};
        // For n = 4 and k = 3 this is 4, 9, -8, -12: along the bottom from 3 to 0, up at 0, back
        // along the top, down at 3. The modulo brings the last side back to upright 0.
        side.loop = {k + 1, 2 * n + (k + 1) % n + 1, -(n + k + 1), -(2 * n + k + 1)};
        faces.push_back(side);
    }
    TestSolid s = append_gap_solid(block, p, edges, faces, 26);
    for (int32_t face : s.faces) generate_face_edge_data(block->gco_data, face);
    return s;
}

std::vector<PolygonPoint> square_with_tiny_edges(double side, int tiny, double tiny_length) {
    std::vector<PolygonPoint> p = {{0, 0}, {side, 0}, {side, side}};
    // The top side runs from x = side back to x = 0.
    for (int k = 0; k < tiny; ++k) {
        // With side 10 and two tiny edges the centres are x = 7 and x = 3. The points stay in
        // order only while tiny_length is below the spacing, 0.8 side / tiny, here 4.
        const double x = 0.9 * side - 0.8 * side * (k + 0.5) / tiny;
        p.push_back({x + 0.5 * tiny_length, side});
        p.push_back({x - 0.5 * tiny_length, side});
    }
    p.push_back({0, side});
    return p;
}
