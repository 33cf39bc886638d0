// One primitive of every kind the converters build (box, sphere, solid and
// hollow cylinder, frustum, full cone, torus), placed off the axes, scalable,
// with its exact volume and area: the cases that the closed-mesh checks of
// the converters and of the JT output share.
#ifndef KW_TESTS_PRIMITIVES_PRIMITIVE_KINDS_H
#define KW_TESTS_PRIMITIVES_PRIMITIVE_KINDS_H

#include <cmath>
#include <cstdint>

#include "primitives/primitive_test_support.h"
#include "support/test_constants.h"

namespace primitive_kinds {

using ::kPi;

// One kind of primitive at unit size, placed off the axes, with its exact
// volume and area; the sizes scale it.
struct Kind {
    const char* name;
    int32_t (*make)(PrimitiveModel& model, double size);
    double volume;   // at unit size
    double area;     // at unit size
};

inline double frustum_area(double r1, double r2, double h) {
    return kPi * (r1 * r1 + r2 * r2) + kPi * (r1 + r2) * std::hypot(h, r1 - r2);
}

// The axis of the rotational kinds: from an off-axis point along a slanted
// unit direction, length l at unit size.
inline int32_t rotation(PrimitiveModel& model, int subtype, double size, double l, double v1, double v2) {
    const double p1[3] = {3.0 * size, -2.0 * size, 1.5 * size};
    const double d[3] = {0.48, -0.6, 0.64};
    const double p2[3] = {p1[0] + l * size * d[0], p1[1] + l * size * d[1], p1[2] + l * size * d[2]};
    return model.add_rotation(subtype, p1, p2, v1 * size, v2 * size);
}

inline const Kind kKinds[] = {
    {"Box",
     [](PrimitiveModel& m, double size) {
         // Edges along a rotated frame, lengths 1, 2 and 3.
         const double o[3] = {2.0 * size, 1.0 * size, -3.0 * size};
         const double a[3] = {0.48, -0.6, 0.64}, b[3] = {0.8, 0.6, 0.0}, c[3] = {-0.36, 0.48, 0.8};
         const double l[3] = {1.0 * size, 2.0 * size, 3.0 * size};
         return m.add_box(o, a, b, c, l);
     },
     6.0, 22.0},
    {"Sphere", [](PrimitiveModel& m, double size) { return rotation(m, PSOL_SPHERE, size, 1.0, 0.0, 1.5); },
     4.0 / 3.0 * kPi * 1.5 * 1.5 * 1.5, 4.0 * kPi * 1.5 * 1.5},
    {"SolidCylinder", [](PrimitiveModel& m, double size) { return rotation(m, PSOL_CYLINDER, size, 4.0, 0.0, 1.5); },
     kPi * 1.5 * 1.5 * 4.0, frustum_area(1.5, 1.5, 4.0)},
    {"HollowCylinder",
     [](PrimitiveModel& m, double size) { return rotation(m, PSOL_CYLINDER, size, 3.0, 1.0, 2.0); },
     kPi * (4.0 - 1.0) * 3.0, 2 * kPi * (4.0 - 1.0) + 2 * kPi * (2.0 + 1.0) * 3.0},
    {"Frustum", [](PrimitiveModel& m, double size) { return rotation(m, PSOL_CONE, size, 3.0, 2.0, 1.0); },
     kPi * 3.0 * (4.0 + 2.0 + 1.0) / 3.0, frustum_area(2.0, 1.0, 3.0)},
    {"FullCone", [](PrimitiveModel& m, double size) { return rotation(m, PSOL_CONE, size, 3.0, 2.0, 0.0); },
     kPi * 3.0 * 4.0 / 3.0, frustum_area(2.0, 0.0, 3.0)},
    {"ConeWithItsApexFirst",
     [](PrimitiveModel& m, double size) { return rotation(m, PSOL_CONE, size, 3.0, 0.0, 2.0); },
     kPi * 3.0 * 4.0 / 3.0, frustum_area(2.0, 0.0, 3.0)},
    {"Torus", [](PrimitiveModel& m, double size) { return rotation(m, PSOL_TORUS, size, 1.0, 2.5, 0.75); },
     2 * kPi * kPi * 2.5 * 0.75 * 0.75, 4 * kPi * kPi * 2.5 * 0.75},
};

}  // namespace primitive_kinds

#endif
