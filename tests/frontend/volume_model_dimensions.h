#pragma once

// Dimensions of the box and cylinder volumes of the generated models that
// the translation tests of tessellated and kernel-body output share.

#include <array>
#include <vector>

#include "support/catia_model_writer.h"

constexpr double kBoxSide = 10.0;
constexpr double kCylinderRadius = 4.0, kCylinderHeight = 10.0;
const std::array<double, 3> kCylinderBase = {30, 0, 0};

// The box at the origin and the cylinder beside it, as one model.
inline CatiaWriterModel box_and_cylinder_model() {
    CatiaWriterModel m;
    catia_add_planar_volume(m, catia_box_sides(kBoxSide), std::vector<int>(6, 1));
    catia_add_cylinder_volume(m, kCylinderRadius, kCylinderHeight, kCylinderBase);
    return m;
}
