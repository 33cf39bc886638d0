// Test helper: psurfaces of surfaces of revolution (see revolved_psurfaces.h).
#include "support/revolved_psurfaces.h"

#include <cmath>
#include <vector>

#include "gco/objects/psurface.h"

gco_psurface* make_revolved_psurface(double r0, double z0, double r1, double z1, bool circles_along_u) {
    const double w = std::sqrt(0.5);
    const double generator[2][2] = {{r0, z0}, {r1, z1}};
    // Circle point j (0 .. 8) of radius r at height z: corners of the
    // circumscribed square at odd j, with weight cos 45 degrees.
    auto circle_point = [&](int j, double r, double z, std::vector<double>* net) {
        const double angle = j * M_PI / 4.0;
        // A corner pole lies at r / cos 45 degrees: for r = 1 and j = 1 it is (1, 1, z) with
        // weight 0.7071. Point 8 falls on point 0 again and closes the circle.
        const double rad = (j % 2) ? r / w : r;
        net->insert(net->end(), {rad * std::cos(angle), rad * std::sin(angle), z, (j % 2) ? w : 1.0});
    };
    std::vector<double> net;
    const std::vector<double> circle_knots = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    const std::vector<double> line_knots = {0, 1};
    const double origin[3] = {0, 0, 0};
    if (circles_along_u) {
        // The net is stored with u running fastest, so a whole circle of 9 poles is written for
        // each generator end.
        for (const auto& g : generator)
            for (int j = 0; j < 9; ++j) circle_point(j, g[0], g[1], &net);
        return create_psurface(802, 2, 1, 9, 2, net.data(), 0.0, circle_knots.data(), line_knots.data(), origin, 0,
                               0, 1, 1, 0, 0, 0);
    }
    // Here u is the generator, so the two generator ends are written for each circle point. The
    // degrees, pole counts and knot vectors swap places to match.
    for (int j = 0; j < 9; ++j)
        for (const auto& g : generator) circle_point(j, g[0], g[1], &net);
    return create_psurface(802, 1, 2, 2, 9, net.data(), 0.0, line_knots.data(), circle_knots.data(), origin, 0, 0, 1,
                           0, 1, 0, 0);
}

gco_psurface* make_hemisphere_psurface(double r) {
    const double w = std::sqrt(0.5);
    // Generator control points (distance from the axis, height, weight).
    const double generator[3][3] = {{r, 0.0, 1.0}, {r, r, w}, {0.0, r, 1.0}};
    std::vector<double> net;
    for (const auto& g : generator) {
        for (int j = 0; j < 9; ++j) {
            const double angle = j * M_PI / 4.0;
            const double rad = (j % 2) ? g[0] / w : g[0];
            // The weight is the product of the generator's and the circle's weights: 0.5 at an odd
            // j of the middle row, 0.7071 where just one of them is a corner. In the last row g[0]
            // is 0, so all nine poles fall on (0, 0, r) while their weights still alternate.
            net.insert(net.end(), {rad * std::cos(angle), rad * std::sin(angle), g[1], g[2] * ((j % 2) ? w : 1.0)});
        }
    }
    const std::vector<double> circle_knots = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    const std::vector<double> arc_knots = {0, 0, 1, 1};
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, 2, 2, 9, 3, net.data(), 0.0, circle_knots.data(), arc_knots.data(), origin, 0, 0, 1,
                           1, 0, 0, 0);
}
