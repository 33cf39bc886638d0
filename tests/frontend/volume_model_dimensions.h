#pragma once

// Dimensions of the box and cylinder volumes of the generated models that
// the translation tests of tessellated and kernel-body output share.

#include <array>

constexpr double kBoxSide = 10.0;
constexpr double kCylinderRadius = 4.0, kCylinderHeight = 10.0;
const std::array<double, 3> kCylinderBase = {30, 0, 0};
