// Test helper: an open solid shaped as a staircase strip extruded along x
// from 0 to width: faces alternate between flat plane strips (horizontal,
// then vertical) and quarter-cylinder fillets (surfaces of revolution about
// lines along x, convex then concave), every long edge a straight line along
// x where two faces meet tangentially, the end edges lines and arcs of one
// face each. Slot 0 of an empty block receives a point first.
#ifndef KW_TESTS_SUPPORT_FILLET_STRIP_SOLIDS_H
#define KW_TESTS_SUPPORT_FILLET_STRIP_SOLIDS_H

#include "gco/gco_block.h"
#include "support/brep_test_solids.h"

// faces strips (at least 1) of flat length `flat` and fillet radius r. The
// ids; faces in strip order, the fillets at the odd positions.
TestSolid append_fillet_strip(gco_block* block, int faces, double width = 10.0, double flat = 4.0, double r = 1.0);

#endif
