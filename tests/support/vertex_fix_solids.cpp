/*
 * Describes the pyramid as corner points, an edge table with one line per edge, and five surfaces
 * with their loops, and hands all of it to append_gap_solid. The loops name edges by table
 * position plus one, negative when walked from the second end to the first, so the order of the
 * edge table and the loops must change together.
 */
#include "support/vertex_fix_solids.h"

#include <cmath>
#include <vector>

#include "support/gap_test_solids.h"

namespace {

// A plane through a with unit direction u along a base edge and its second
// direction towards the apex.
int32_t pyramid_side_plane(gco_block* block, const GapPoint& a, const GapPoint& u) {
    const GapPoint apex = {1, 1, 1};
    GapPoint w = {apex[0] - a[0], apex[1] - a[1], apex[2] - a[2]};
    const double along = w[0] * u[0] + w[1] * u[1] + w[2] * u[2];
    // Taking away the part along u, which must have unit length, leaves w square to u within the
    // plane. For the front side w goes from (1, 1, 1) to (0, 1, 1), and u x w points outward, to
    // -y and +z.
    for (int k = 0; k < 3; ++k) w[k] -= along * u[k];
    const double n = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    for (int k = 0; k < 3; ++k) w[k] /= n;
    return append_gap_plane(block, a, u, w);
}

}  // namespace

TestSolid append_square_pyramid(gco_block* block, bool front_psurface, double lift) {
    const std::vector<GapPoint> p = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 1}};
    std::vector<GapEdge> e;
    const int ends[8][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 4}, {2, 4}, {3, 4}};
    for (const auto& ab : ends) e.push_back({append_gap_line(block, p[ab[0]], p[ab[1]]), ab[0], ab[1]});
    const int32_t base = append_gap_plane(block, {0, 0, 0}, {0, 1, 0}, {1, 0, 0});
    // At u = 0.5, v = 0.75 the psurface has z = 1 + 0.75 lift, so a lift of 0.1 passes 0.075 above
    // the apex.
    const int32_t front =
        front_psurface ? append_gap_psurface(block, 1, 1, 2, 2,
                                             {{-1, -0.5, -0.5}, {3, -0.5, -0.5}, {-1, 1.5, 1.5 + lift},
                                              {3, 1.5, 1.5 + lift}})
                       : pyramid_side_plane(block, {0, 0, 0}, {1, 0, 0});
    const int32_t right = pyramid_side_plane(block, {2, 0, 0}, {0, 1, 0});
    const int32_t back = pyramid_side_plane(block, {2, 2, 0}, {-1, 0, 0});
    const int32_t left = pyramid_side_plane(block, {0, 2, 0}, {0, -1, 0});
    // Front {1, 6, -5} walks 0 to 1, 1 to 4 and 4 back to 0. The base runs 0, 3, 2, 1, so each
    // edge is used once each way.
    const std::vector<GapFace> f = {{base, {-4, -3, -2, -1}},
                                    {front, {1, 6, -5}},
                                    {right, {2, 7, -6}},
                                    {back, {3, 8, -7}},
                                    {left, {4, 5, -8}}};
    return append_gap_solid(block, p, e, f);
}
