// Pinched and self-intersecting faces: a face whose boundary touches itself
// (two of its edges come within the tolerance of each other at a pinch
// point) or crosses itself. The tolerance analysis records such places as
// face rows (double values, ids stored as doubles and used truncated):
//   5030 "FACE_SELF_INTERSECT"  id 1, id 2, the crossing point x, y, z
//   5035 "FACE_MIN_WIDTH"       id 1, id 2, the width, the point on the first
//                               x, y, z, the point on the second x, y, z
// where each id names an edge of the face or the 3D curve of one. A fix puts
// a loop corner of each side exactly at the point (splitting an edge where
// there is none) and then joins the corners: the loop is divided into two,
// one of which becomes a new face right after the old one in its solid's
// face list, or two loops become one (repair/fixups/face_pinch_splits.h).
// Every message of a fix begins "#AMSG00 ".
#ifndef KW_REPAIR_SMALL_FEATURES_PINCHED_FACES_H
#define KW_REPAIR_SMALL_FEATURES_PINCHED_FACES_H

#include <cstdint>

#include "gco/gco_block.h"

// Fixes the pinches of face face_id at tolerance x, the first row of each key
// at a time, the face analysed again after each fix; then the faces split off
// it in the same way. A walk ends at its first failed fix, when no row is
// left, when a fix leaves the row as it was, or after (the face's use count)
// squared attempts. (u, v) curves that the face lacked are made for the time
// of the call. 0; -1 when the face is not in its solid's face list, its
// (u, v) curves cannot be made, or fixes were attempted and every one of
// them failed.
int fix_pinched_face(gco_block* block, int32_t face_id, double tolerance);

// Replaces the face's FACE_SELF_INTERSECT and FACE_MIN_WIDTH rows by a fresh
// pinch analysis of its edge curves (face_self_intersection_check). 0, or -1
// when a curve's hull tree cannot be made (the rows are then gone).
int recheck_face_pinches(gco_block* block, int32_t face_id, double tolerance);

// Moves point (3 doubles) onto the common point of entities id1 and id2
// (curves, or edges standing for their curves) near it, when one is found
// (tolerance 1e-6 mm in model units) whose parameters lie within both curves'
// extents; otherwise the point stays. Always 0.
int refine_pinch_point(gco_block* block, int32_t id1, int32_t id2, double point[3]);

// Fixes one pinch of face face_id at point between the sides id1 and id2
// (edges of the face, or curves of its edges): a corner is made on each side
// at the point, then a short edge between the corners is deleted, two edges
// running along each other are merged, or the loop is split or joined at the
// corners. 0 (also when the pinch is left as it is: a tiny edge on the outer
// loop); -1 when a side is not found on the face, both sides are one edge, or
// a split fails; otherwise the result of the operation the fix is handed to.
int fix_pinch_point(gco_block* block, int32_t face_id, int32_t id1, int32_t id2, double point[3],
                    double tolerance);

#endif
