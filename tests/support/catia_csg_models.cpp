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
