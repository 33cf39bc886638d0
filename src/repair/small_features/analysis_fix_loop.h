// The small-feature fix of a B-rep solid after its tolerance analysis
// (check_viewer_tols, repair/solid_tolerances.h): the loop that reads the
// analysis rows of the solid's edges and faces and hands each flagged entity
// to its fixer, and the removal of a face that has lost all its edges.
//
// Analysis rows read (double rows, written by check_viewer_tols):
//   edge 5010 "EDGE_CURVE_LENGTH"     1 value: the length of the edge's curve
//   face 5025 "FACE_SLIVER_WIDTH"     1 value: the width of the face
//   face 5026 "FACE_EDGE_EDGE_WIDTH"  one value per edge use, in edgeptr
//                                     order over all loops
//   face 5030 "FACE_SELF_INTERSECT"   5 values: two crossing curve or edge
//                                     ids, the crossing point
//   face 5035 "FACE_MIN_WIDTH"        9 values: two ids, the width, a point on
//                                     each
// (the keys are the analysis's own: face_checks.h and
// face_self_intersection.h). A row that is not double-valued, or holds other than these counts of
// values, counts as absent, so that a damaged row flags nothing; only an
// edge-edge row may be shorter than the face's uses (the uses beyond it
// count as not narrow).
//
// The loop, fix_solid_analysis (declared in repair/brep_preparation.h): at
// most three passes, each running four options in order, 1 small edges
// (remove_small_edge), 2 sliver faces (fix_sliver_face), 3 edge spikes
// (fix_face_all_edge_edge_width), 4 pinched and self-intersecting faces
// (fix_pinched_face); a pass follows another only when some fix of that one
// succeeded. The solid is analysed again after each option that attempted a
// fix. Every message of a fix begins "#AMSG00 ".
#ifndef KW_REPAIR_SMALL_FEATURES_ANALYSIS_FIX_LOOP_H
#define KW_REPAIR_SMALL_FEATURES_ANALYSIS_FIX_LOOP_H

#include <cstdint>

#include "gco/gco_block.h"

// Small-feature fix of solid `solid` (type 26 or 27) at tolerance x (a
// length in model units). 0, or -1 when a re-analysis of the solid failed
// (the loop still finishes its passes) or `solid` is no B-rep or open
// solid. When the fixes remove the solid's last face, the slot receives an
// empty open solid (type 27, one shell, no faces) and the loop ends there.
int fix_solid_analysis(gco_block* block, double tolerance, int32_t solid);

// Deletes face face_id, which must have no loop left (ndom 0, or a first loop
// of no uses), from its solid: the face leaves the solid's face list (its
// shell's count drops by one), its surface (unless another face of the solid
// still lies on it) and the face are deleted (delete_gco_entity), and the
// solid is deleted too when it is left with one shell and no face. 0; -1
// when the face still has edge uses or the slot holds no face.
int delete_face_from_solid(gco_block* block, int32_t face_id);

#endif
