// CATIA V4 models of standalone primitive solids for the kernel body tests,
// the fuzzer's seeds and the benchmarks: each primitive the history of a CSG
// solid of its own (catia_csg_models.h), on top of the primitive writer.
#ifndef KW_TESTS_SUPPORT_CATIA_PRIMITIVE_BODY_MODELS_H
#define KW_TESTS_SUPPORT_CATIA_PRIMITIVE_BODY_MODELS_H

#include "support/catia_model_writer.h"

// Colour indices of the primitives below, in their order.
constexpr int kPrimitiveBodyColours[6] = {3, 4, 5, 6, 7, 8};

// Exact volumes of the primitives below, in their order.
extern const double kPrimitiveBodyVolumes[6];

// Appends six CSG solids of one primitive each, 10 apart along x (each
// within 5 of its place), each with
// its own colour index (kPrimitiveBodyColours):
//   sphere:   radius 2 about (0, 0, 0): 32 pi / 3;
//   cylinder: radius 1, inner radius 0.5, from (10, 0, 0) to (10, 0, 4): 3 pi;
//   cone:     radius 2 at (20, 0, 0), 0 at (20, 0, 3): 4 pi;
//   torus:    major radius 3, minor 2 about (30, 0, 0), axis z: 24 pi^2;
//   prism:    the square [40, 44] x [0, 4] (four lines) swept from z = 0 to
//             5: 80;
//   vase:     the open profile (50, 0, 0) (52, 0, 0) (52, 0, 3) (50, 0, 3)
//             (three lines, its ends on the axis) swung a full turn about
//             the z axis through (50, 0, 0): 12 pi.
// With bad, three more that cannot be built: a sphere of radius 0 at (70, 0,
// 0), a cylinder whose axis points coincide at (80, 0, 0), a hollow sphere
// whose inner radius 3 is above its radius 1 at (90, 0, 0).
void catia_add_primitive_body_solids(CatiaWriterModel& model, bool bad = false);

#endif
