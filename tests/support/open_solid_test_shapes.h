// Test helper: small open solids (type 27) built entity by entity in a block,
// whose free edges (nface 1) leave holes: a box without top and bottom, a
// disc, a plate with two holes, a hemisphere. Each edge names the faces that
// use it; each vertex its edges and the solid.
#ifndef KW_TESTS_SUPPORT_OPEN_SOLID_TEST_SHAPES_H
#define KW_TESTS_SUPPORT_OPEN_SOLID_TEST_SHAPES_H

#include "gco/gco_block.h"
#include "support/brep_test_solids.h"

// The four side faces of append_test_cube's cube (size, corner at the
// origin): the eight edges round the missing top and bottom are free (nface
// 1, faceid[0] their side face); the four upright edges join two faces.
TestSolid append_test_box_skin(gco_block* block, double size = 1.0);

// A plane face (normal +z, dirn 1) bounded by one full circle of radius
// about the origin: one closed edge on one vertex.
TestSolid append_test_disc(gco_block* block, double radius = 1.0);

// A square plate (side size, normal +z, dirn 1) with two square holes: an
// outer loop of four edges and two inner loops of four, every edge free.
TestSolid append_test_holed_plate(gco_block* block, double size = 10.0);

// The upper half of a sphere of radius about the origin, face dirn as
// given, bounded by the equator: one closed edge on one vertex.
TestSolid append_test_hemisphere(gco_block* block, double radius = 1.0, int dirn = 1);

#endif
