// CSG solids of several tests (see catia_csg_models.h).
#include "support/catia_csg_models.h"

#include <array>
#include <vector>

#include "support/catia_primitive_writer.h"

void catia_add_solid_facets(CatiaWriterEntity& solid, double x) {
    const std::vector<std::array<double, 3>> points = {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}, {x, 0, 1}};
    const std::vector<std::array<int, 2>> edges = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
    std::vector<CatiaWriterFace> faces;
    for (const std::vector<int>& loop : {std::vector<int>{3, 2, 1, 0}, std::vector<int>{1, 5, 4, 0},
                                         std::vector<int>{2, 6, 5, 0}, std::vector<int>{3, 4, 6, 0}})
        faces.push_back({0, {CatiaWriterFacet{{0, 0, 1}, {loop}}}});
    solid.subrecords.push_back(catia_facetted_body(points, faces, edges));
}

int catia_add_csg_solid_with_facets(CatiaWriterModel& model, const CatiaCsgSolid& solid) {
    const int index = catia_add_csg_solid(model, solid);
    catia_add_solid_facets(model.entities[static_cast<size_t>(index)]);
    return index;
}

int catia_add_box_cylinder_sphere_solid(CatiaWriterModel& model, double x, double cylinder_radius,
                                        double sphere_radius, const std::string& identifier) {
    const int box = catia_add_primitive(model, catia_cuboid_primitive({x, 0, 0}, {2, 0, 0}, {0, 4, 0}, {0, 0, 6}));
    const int cylinder = catia_add_primitive(model, catia_cylinder_primitive({x, 0, -5}, {x, 0, 5}, cylinder_radius));
    const int sphere = catia_add_primitive(model, catia_sphere_primitive({x + 1, 2, 3}, sphere_radius));
    CatiaCsgSolid solid;
    solid.tokens = {csg_op(3), csg_op(1), csg_operand(1), csg_operand(2), csg_operand(3)};
    solid.operands = {box, cylinder, sphere};
    solid.identifier = identifier;
    const int index = catia_add_csg_solid(model, solid);
    catia_add_solid_facets(model.entities[static_cast<size_t>(index)], x);
    return index;
}

namespace {

int csg_models_add(CatiaWriterModel& m, const CatiaWriterEntity& e) {
    m.entities.push_back(e);
    return static_cast<int>(m.entities.size()) - 1;
}

// The lines of a closed polygon through the points; their indices.
std::vector<int> csg_models_polygon(CatiaWriterModel& m, const std::vector<CatiaPoint3>& p) {
    std::vector<int> out;
    for (size_t i = 0; i < p.size(); ++i) out.push_back(csg_models_add(m, catia_line(p[i], p[(i + 1) % p.size()])));
    return out;
}

// A CSG solid whose history is the one primitive at the index.
void csg_models_single_solid(CatiaWriterModel& m, int primitive) {
    CatiaCsgSolid s;
    s.tokens = {csg_operand(1)};
    s.operands = {primitive};
    catia_add_csg_solid_with_facets(m, s);
}

}  // namespace

void catia_add_contour_primitive_solids(CatiaWriterModel& m) {
    const double pi = 3.14159265358979323846;
    const CatiaPlaneEquation xy = {0, 0, 1, 0};
    const int plane = csg_models_add(m, catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    const std::vector<int> outer = csg_models_polygon(m, {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}});
    const int hole = csg_models_add(m, catia_conic({0, 10, 5, 3, 0, 0, 2 * pi}, plane));
    csg_models_single_solid(
        m, catia_add_primitive(m, catia_prism_primitive({outer, {hole}}, {0, 0, 1}, xy, {0, 0, 1, -30}, xy)));
    const std::vector<int> base = csg_models_polygon(m, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    csg_models_single_solid(m, catia_add_primitive(m, catia_pyramid_primitive(base, {5, 5, 6}, xy)));
    const std::vector<int> profile = csg_models_polygon(m, {{2, 0, 0}, {4, 0, 0}, {4, 0, 5}, {2, 0, 5}});
    csg_models_single_solid(
        m, catia_add_primitive(m, catia_vase_primitive(profile, {0, 0, 1}, {0, 0, 0}, 0, 2 * pi, {0, 1, 0, 0})));
    const int run = csg_models_add(m, catia_line({0, 0, 0}, {20, 0, 0}));
    const int bend = csg_models_add(m, catia_conic({0, 20, 10, 10, 0, -pi / 2.0, 0}, plane));
    csg_models_single_solid(m, catia_add_primitive(m, catia_pipe_primitive({run, bend}, 2.0, 4)));
}
