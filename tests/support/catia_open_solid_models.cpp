// Models of the open-solid route (see the header).
#include "support/catia_open_solid_models.h"

// Turns the sides of a box into plane faces and then a skin or volume that names those faces by
// index. The faces are therefore written first, and the solid goes in last, which is why its index
// is the entity count minus one. The variants differ in which sides they keep, whether neighbours
// share edges and how faces are split into shells.
int catia_add_four_sided_skin(CatiaWriterModel& model, double L, const std::array<double, 3>& offset,
                              std::vector<int>* face_indexes) {
    std::vector<CatiaWriterPlanarSide> sides = catia_box_sides(L, offset);
    sides.erase(sides.begin(), sides.begin() + 2);   // the bottom and the top
    const std::vector<int> faces = catia_add_planar_faces(model, sides);
    if (face_indexes != nullptr) *face_indexes = faces;
    model.entities.push_back(catia_skin(faces, std::vector<double>(faces.size(), 1.0)));
    return static_cast<int>(model.entities.size()) - 1;
}

int catia_add_box_with_unshared_edges(CatiaWriterModel& model, double L, const std::array<double, 3>& offset,
                                      std::vector<int>* face_indexes) {
    std::vector<int> faces;
    for (const CatiaWriterPlanarSide& side : catia_box_sides(L, offset)) {
        // One call per side leaves no neighbour in the same call to join edges with; passing all
        // the sides together would link them.
        const std::vector<int> one = catia_add_planar_faces(model, {side});
        faces.insert(faces.end(), one.begin(), one.end());
    }
    if (face_indexes != nullptr) *face_indexes = faces;
    model.entities.push_back(catia_volume(faces, {static_cast<int>(faces.size())}, std::vector<int>(faces.size(), 1)));
    return static_cast<int>(model.entities.size()) - 1;
}

int catia_add_box_in_two_shells(CatiaWriterModel& model, double L, const std::array<double, 3>& offset,
                                std::vector<int>* face_indexes) {
    // Six orientations of 1, one per face; the shell sizes 3 + 3 must add up to the same six.
    return catia_add_planar_volume(model, catia_box_sides(L, offset), std::vector<int>(6, 1), face_indexes, {3, 3});
}

int catia_add_four_sided_open_volume(CatiaWriterModel& model, double L, const std::array<double, 3>& offset) {
    std::vector<CatiaWriterPlanarSide> sides = catia_box_sides(L, offset);
    sides.erase(sides.begin(), sides.begin() + 2);   // the bottom and the top
    return catia_add_planar_volume(model, sides, std::vector<int>(sides.size(), 1));
}
