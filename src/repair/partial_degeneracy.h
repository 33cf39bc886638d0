// Repair of partially degenerate surface edges: faces on NURBS psurfaces
// that the CATIA reader marked with PDEGEN 6 (a boundary side of the control
// net collapses over some knot spans only) are split at those spans, so that
// every piece's surface degenerates on whole sides or not at all. Run after a
// model read with the option pdegen, and by the body builder before the
// kernel.
#ifndef KW_REPAIR_PARTIAL_DEGENERACY_H
#define KW_REPAIR_PARTIAL_DEGENERACY_H

#include <cstdint>

#include "gco/gco_block.h"

// Splits every marked face of every live B-rep or open solid of the block
// (split_degenerate_face with 0.001) and removes the marker from the
// surfaces that were fixed; *errors grows by the number of faces that could
// not be fixed. 0.
int fix_partial_degeneracy(gco_block* block, int32_t* errors);

// Splits face face_id at the v spans, then the u spans of its psurface that
// collapse within tolerance on a side, and adds the new faces to its solid
// after the last face of its shell; the block may grow. With surf_check the
// face's check points follow the pieces. 0, or -1 on failure.
int split_degenerate_face(gco_block* block, int32_t face_id, double tolerance);

#endif
