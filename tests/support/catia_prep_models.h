// Test helper: a CATIA V4 volume whose faces need splitting before the
// kernel takes them: a cube with a top on a polynomial surface of two by two
// bicubic patches that meets itself with a crease along both middle lines.
#ifndef KW_TESTS_SUPPORT_CATIA_PREP_MODELS_H
#define KW_TESTS_SUPPORT_CATIA_PREP_MODELS_H

#include "support/catia_model_writer.h"

// The bulge of the creased top: on each patch z = 2 + kCreasedTopBulge
// u (1 - u) v (1 - v) in the patch's own parameters.
constexpr double kCreasedTopBulge = 1.6;
// The volume the creased cube encloses: 8 and the four patches' bulges.
constexpr double kCreasedCubeVolume = 8.0 + 4.0 * kCreasedTopBulge / 36.0;

// The cube [0, 2]^3 as a volume of six faces: five plane sides as
// catia_box_sides(2) lays them out, and the top on a surface of 2 x 2
// bicubic patches, patch (i, j) (1-based) x = i - 1 + u, y = j - 1 + v with
// the bulge above, which vanishes along the patches' sides, so the top is
// flat along the cube's edges and creased along x = 1 and y = 1. The top's
// loop runs A (0, 0, 2), B (2, 0, 2), E (2, 2, 2), C (0, 2, 2), each edge of
// two segments, one on each patch it crosses, and shares a support ring with
// the side's edge along it; the edge A B has a geometric curve too, of two
// straight cubic segments meeting at x = 1 (a C0 joint). Returns the volume's index; top_face receives
// the top face's index.
int catia_add_creased_top_cube(CatiaWriterModel& model, int* top_face = nullptr);

#endif
