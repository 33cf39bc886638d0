// CATIA V4 models of standalone primitive solids (see the header).
#include "support/catia_primitive_body_models.h"

#include <array>
#include <vector>

#include "support/catia_csg_models.h"
#include "support/catia_primitive_writer.h"

namespace {

// Fills a model with six primitive solids standing 10 apart along x, and on request three
// degenerate ones after them. Solid i takes colour i and has its volume at index i of
// kPrimitiveBodyVolumes, so the order of the calls and of both tables must agree. The prism and
// the vase refer to their outlines by index, so those lines are appended first.
constexpr double kBodyModelPi = 3.14159265358979323846;

// Appends the lines of a polyline through the points (closed: back to the
// first); their indices.
std::vector<int> primitive_model_lines(CatiaWriterModel& m, const std::vector<std::array<double, 3>>& points,
                                       bool closed) {
    std::vector<int> out;
    const size_t n = points.size();
    // A closed polyline of n points gives n lines, an open one n - 1; no points give none, as the
    // sum avoids an unsigned n - 1.
    for (size_t k = 0; k + 1 < n + (closed ? 1 : 0); ++k) {
        m.entities.push_back(catia_line(points[k], points[(k + 1) % n]));
        out.push_back(static_cast<int>(m.entities.size()) - 1);
    }
    return out;
}

void add_coloured(CatiaWriterModel& m, CatiaPrimitive primitive, int colour) {
    primitive.colour = colour;
    catia_add_single_primitive_solid(m, catia_add_primitive(m, primitive));
}

}  // namespace

// From the dimensions below: the tube is pi (1 - 0.25) 4 = 3 pi, the torus 2 pi^2 * 3 * 2^2 = 24
// pi^2, the prism 4 * 4 * 5 = 80.
const double kPrimitiveBodyVolumes[6] = {32.0 * kBodyModelPi / 3.0, 3.0 * kBodyModelPi, 4.0 * kBodyModelPi,
                                         24.0 * kBodyModelPi * kBodyModelPi, 80.0, 12.0 * kBodyModelPi};

void catia_add_primitive_body_solids(CatiaWriterModel& m, bool bad) {
    const int* c = kPrimitiveBodyColours;
    add_coloured(m, catia_sphere_primitive({0, 0, 0}, 2.0), c[0]);
    add_coloured(m, catia_cylinder_primitive({10, 0, 0}, {10, 0, 4}, 1.0, 0.5), c[1]);
    add_coloured(m, catia_cone_primitive({20, 0, 0}, {20, 0, 3}, 2.0, 0.0), c[2]);
    add_coloured(m, catia_torus_primitive({30, 0, 0}, {0, 0, 1}, 3.0, 2.0), c[3]);
    const CatiaPlaneEquation xy = {0, 0, 1, 0};
    const std::vector<int> square = primitive_model_lines(m, {{40, 0, 0}, {44, 0, 0}, {44, 4, 0}, {40, 4, 0}}, true);
    add_coloured(m, catia_prism_primitive({square}, {0, 0, 1}, xy, {0, 0, 1, -5}, xy), c[4]);
    // Left open because the missing side lies on the axis x = 50 and would sweep no surface.
    const std::vector<int> profile =
        primitive_model_lines(m, {{50, 0, 0}, {52, 0, 0}, {52, 0, 3}, {50, 0, 3}}, false);
    add_coloured(m, catia_vase_primitive(profile, {0, 0, 1}, {50, 0, 0}, 0, 2 * kBodyModelPi, {0, 1, 0, 0}, 0), c[5]);
    if (!bad) return;
    add_coloured(m, catia_sphere_primitive({70, 0, 0}, 0.0), c[0]);
    add_coloured(m, catia_cylinder_primitive({80, 0, 0}, {80, 0, 0}, 1.0), c[1]);
    add_coloured(m, catia_sphere_primitive({90, 0, 0}, 1.0, 3.0), c[2]);
}
