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

// The cube as catia_add_pdegen_cube lays it out, its top on a polynomial
// surface whose first patch in v (of two) collapses to the segment A B
// (a whole span collapsed across the surface's width) and whose second is
// the square A B E C; the top's loop runs round the second patch only.
// Returns the volume's index; top_face receives the top face's index.
int catia_add_pdegen5_cube(CatiaWriterModel& model, int* top_face = nullptr);

#endif
