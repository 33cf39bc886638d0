// CATIA V4 models with small features (see the header).
#include "support/catia_small_feature_models.h"

#include <cmath>

namespace {

constexpr double kPrismSide = 10.0, kPrismHeight = 4.0;

// The prism's polygon; the top side keeps its points on y = 10 so that the
// sliver sides lie in the plane of their neighbours.
std::vector<std::array<double, 2>> small_feature_polygon() {
    return {{0, 0}, {kPrismSide, 0}, {kPrismSide, kPrismSide}, {7.0007, kPrismSide}, {7.0002, kPrismSide},
            {5.0012, kPrismSide}, {5.0002, kPrismSide}, {2.0007, kPrismSide}, {2.00045, kPrismSide - 1.0},
            {2.0002, kPrismSide}, {0, kPrismSide}};
}

}  // namespace

std::vector<CatiaWriterPlanarSide> catia_polygon_prism_sides(const std::vector<std::array<double, 2>>& p,
                                                             double height) {
    std::vector<CatiaWriterPlanarSide> sides;
    // Bottom: u = y, v = x, so that u x v = -z; the polygon reversed is
    // counter-clockwise about -z, and (y, x) of it counter-clockwise in (u, v).
    CatiaWriterPlanarSide bottom{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {{}}};
    for (size_t k = p.size(); k-- > 0;) bottom.loops[0].push_back({p[k][1], p[k][0]});
    sides.push_back(bottom);
    CatiaWriterPlanarSide top{{0, 0, height}, {1, 0, 0}, {0, 1, 0}, {{}}};
    for (const auto& q : p) top.loops[0].push_back({q[0], q[1]});
    sides.push_back(top);
    for (size_t k = 0; k < p.size(); ++k) {
        const auto& a = p[k];
        const auto& b = p[(k + 1) % p.size()];
        const double dx = b[0] - a[0], dy = b[1] - a[1], length = std::sqrt(dx * dx + dy * dy);
        sides.push_back({{a[0], a[1], 0},
                         {dx / length, dy / length, 0},
                         {0, 0, 1},
                         {{{0, 0}, {length, 0}, {length, height}, {0, height}}}});
    }
    return sides;
}

CatiaWriterModel catia_small_feature_prism_model() {
    CatiaWriterModel m;
    m.point_tolerance = 1e-6;
    m.curve_tolerance = 1e-6;
    const std::vector<CatiaWriterPlanarSide> sides = catia_polygon_prism_sides(small_feature_polygon(), kPrismHeight);
    catia_add_planar_volume(m, sides, std::vector<int>(sides.size(), 1));
    return m;
}

double catia_small_feature_prism_area() {
    const std::vector<std::array<double, 2>> p = small_feature_polygon();
    double twice_area = 0, perimeter = 0;
    for (size_t k = 0; k < p.size(); ++k) {
        const auto& a = p[k];
        const auto& b = p[(k + 1) % p.size()];
        twice_area += a[0] * b[1] - b[0] * a[1];
        perimeter += std::hypot(b[0] - a[0], b[1] - a[1]);
    }
    return twice_area + perimeter * kPrismHeight;
}

double catia_small_feature_prism_removed_area() {
    // The two sliver sides, and the spike's tongue in the top and the bottom.
    return (0.0005 + 0.001) * kPrismHeight + 2 * 0.5 * 0.0005 * 1.0;
}
