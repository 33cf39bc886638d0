/*
 * Appends the curves and surfaces of three small open solids to a block, then joins them into
 * faces through append_gap_solid. The two cylinder functions build on one another: the split
 * cylinder calls the side function twice to get two separate surfaces. In each solid, edges name
 * their end points by index, and loops name edges by number plus one, with a minus sign where the
 * loop runs against the edge.
 */
#include "support/psurface_fix_solids.h"

#include <cmath>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/psurface.h"
#include "support/gap_test_solids.h"

int32_t append_psurface_cylinder_side(gco_block* block, double r, double h) {
    // Slot 0 holds a point, so that id 0 keeps meaning "none".
    if (block->num_ents == 0) append_test_entity(block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    // The weight of the corner poles is cos 45 degrees. Halfway along the first quarter x is r (1
    // + 2w) / (2 + 2w) = 0.7071 r, which is exactly on the circle.
    const double w = std::sqrt(0.5);
    const double ring[9][3] = {{r, 0, 1}, {r, r, w}, {0, r, 1}, {-r, r, w}, {-r, 0, 1},
                               {-r, -r, w}, {0, -r, 1}, {r, -r, w}, {r, 0, 1}};
    std::vector<double> points;
    for (int row = 0; row < 2; ++row)
        for (const auto& p : ring) points.insert(points.end(), {p[0], p[1], row * h, p[2]});
    // There are npoints + degree - 1 knots, so 10 for u and 2 for v. Each quarter turn takes 0.25
    // of u, which puts angle pi at u = 0.5, where the faces are split.
    const double uknots[10] = {0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1}, vknots[2] = {0, 1};
    const double origin[3] = {0, 0, 0};
    return append_test_entity(block, GCO_PSURFACE,
                              create_psurface(802, 2, 1, 9, 2, points.data(), 0.0, uknots, vknots, origin, 0, 1, 1,
                                              1, 0, 0, 0));
}

TestSolid append_split_psurface_cylinder(gco_block* block, double r, double h) {
    const int32_t s0 = append_psurface_cylinder_side(block, r, h);
    const int32_t s1 = append_psurface_cylinder_side(block, r, h);
    const double pi = std::acos(-1.0);
    const int32_t seam = append_gap_line(block, {r, 0, 0}, {r, 0, h});
    const int32_t back = append_gap_line(block, {-r, 0, 0}, {-r, 0, h});
    const int32_t b0 = append_gap_arc(block, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, r, 0, pi);
    const int32_t b1 = append_gap_arc(block, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, r, pi, 2 * pi);
    const int32_t t0 = append_gap_arc(block, {0, 0, h}, {1, 0, 0}, {0, 1, 0}, r, 0, pi);
    const int32_t t1 = append_gap_arc(block, {0, 0, h}, {1, 0, 0}, {0, 1, 0}, r, pi, 2 * pi);
    const std::vector<GapPoint> points = {{r, 0, 0}, {-r, 0, 0}, {r, 0, h}, {-r, 0, h}};
    const std::vector<GapEdge> edges = {{seam, 0, 2}, {back, 1, 3}, {b0, 0, 1}, {b1, 1, 0}, {t0, 2, 3}, {t1, 3, 2}};
    // Face 0 goes along b0 (0 to 1), up back (1 to 3), against t0 (3 to 2) and down the seam (2 to
    // 0). Face 1 uses seam and back the opposite way round, so each line is shared in opposite
    // directions.
    const std::vector<GapFace> faces = {{s0, {3, 2, -5, -1}}, {s1, {4, 1, -6, -2}}};
    return append_gap_solid(block, points, edges, faces, 27);
}

TestSolid append_psurface_square(gco_block* block) {
    const int32_t s = append_gap_psurface(block, 1, 1, 2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    const std::vector<GapPoint> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    const int32_t ab = append_gap_line(block, points[0], points[1]);
    const int32_t bd = append_gap_line(block, points[1], points[3]);
    const int32_t dc = append_gap_line(block, points[3], points[2]);
    const int32_t ca = append_gap_line(block, points[2], points[0]);
    const std::vector<GapEdge> edges = {{ab, 0, 1}, {bd, 1, 3}, {dc, 3, 2}, {ca, 2, 0}};
    return append_gap_solid(block, points, edges, {{s, {1, 2, 3, 4}}}, 27);
}

TestSolid append_psurface_square_with_wall(gco_block* block, double wall_y) {
    const int32_t s = append_gap_psurface(block, 1, 1, 2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    // Only the plane moves with wall_y. The wall's edges stay at y = 0, so a wall_y of 0.01 leaves
    // them 0.01 off their surface.
    const int32_t wall = append_gap_plane(block, {0, wall_y, 0}, {1, 0, 0}, {0, 0, 1});
    const std::vector<GapPoint> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, -1}, {1, 0, -1}};
    std::vector<GapEdge> edges;
    const int ends[7][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {1, 5}, {5, 4}, {4, 0}};
    for (const auto& e : ends) edges.push_back({append_gap_line(block, points[e[0]], points[e[1]]), e[0], e[1]});
    return append_gap_solid(block, points, edges, {{s, {1, 2, 3, 4}}, {wall, {-7, -6, -5, -1}}}, 27);
}
