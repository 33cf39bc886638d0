// Test helper: a hollow box as one B-rep solid of two shells, an outer cube
// and an inner cube (the void), built from two
// test cubes (brep_test_solids.h), for the tests of the routes that sew
// separated faces and subtract the voids.
#ifndef KW_TESTS_SUPPORT_HOLLOW_TEST_BOX_H
#define KW_TESTS_SUPPORT_HOLLOW_TEST_BOX_H

#include <cstdint>

#include "gco/gco_block.h"
#include "support/brep_test_solids.h"

// Appends a B-rep solid of two shells: the cube of side outer at the origin
// and the cube of side inner with its smallest corner at (offset, offset,
// offset), with its faces as the test cube has them (normals outwards: the
// face routes make each face a sheet of its own, so the void's sense does
// not matter to them). The inner cube's own solid
// slot is left deleted (he_id -1); its faces and vertices name the hollow
// solid. The returned TestSolid lists the outer cube's ids, then the inner
// cube's, in faceid order.
TestSolid append_hollow_test_box(gco_block* block, double outer, double inner, double offset);

#endif
