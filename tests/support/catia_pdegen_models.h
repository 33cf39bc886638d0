// Test helper: CATIA V4 models whose faces lie on polynomial surfaces that
// collapse along part of one side only (partially degenerate surfaces), for
// the tests of the read option pdegen and the split of such faces.
#ifndef KW_TESTS_SUPPORT_CATIA_PDEGEN_MODELS_H
#define KW_TESTS_SUPPORT_CATIA_PDEGEN_MODELS_H

#include "support/catia_model_writer.h"

// The cube [0, 2]^3 as a volume of six faces: five plane sides as
// catia_box_sides(2) lays them out, and the top (z = 2) on a polynomial
// surface of one patch in u and two in v, both bilinear: the first patch
// (v in [0, 1]) the triangle A (0, 0, 2), B (2, 0, 2), D (2, 1, 2), its
// column at u = 0 collapsed to A; the second the quadrilateral A, D, E
// (2, 2, 2), C (0, 2, 2). The top's loop runs A B (v = 0), B E (u = 1, over
// both patches), E C (v = 2), C A (u = 0, v from 2 to 1); the collapsed span
// of the u = 0 side has no edge. Each top edge shares a support ring with the
// side's edge along it. Returns the volume's index; top_face receives the
// top face's index.
int catia_add_pdegen_cube(CatiaWriterModel& model, int* top_face = nullptr);

// The prism over the triangle A (0, 0), B (2, 0), E (2, 2) from z = 0 to 2:
// the bottom and three plane sides (the third on the plane x = y), and the
// top on a polynomial surface of one patch in u and two in v whose whole
// u = 0 column collapses to A (a fully degenerate side): the first patch the
// cube's triangle A B D, the second the triangle A, D, E. The top's loop
// runs A B (v = 0), B E (u = 1, over both patches), E A (v = 2). Returns the
// volume's index; top_face receives the top face's index.
int catia_add_pdegen5_prism(CatiaWriterModel& model, int* top_face = nullptr);

#endif
