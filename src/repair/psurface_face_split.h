// Split of faces on NURBS psurfaces at C0 knot lines and closures.
//
// A face on a psurface whose control net has a crease (an interior knot of
// full multiplicity in u or v, a C0 knot line) or that closes on itself is
// cut into faces that each lie on one smooth, single-valued piece of the
// surface. The face's edge data are regenerated first, with retries at
// growing tolerances whose messages are captured and kept only when the last
// attempt fails; then its corners are matched and its domains rebuilt.
//
// Direction codes: 1 u, 2 v. New entities are appended to the block from
// *count on (the block grows as needed, *count and num_ents follow); the new
// faces are appended to the caller's list.
#ifndef KW_REPAIR_PSURFACE_FACE_SPLIT_H
#define KW_REPAIR_PSURFACE_FACE_SPLIT_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

// The whole split of one face. 0 (also when the surface has no C0 knot
// line: nothing done), or a non-zero status (the new faces listed are then
// not to be used); -1 when the surface is not a psurface. *split_flag
// becomes 1 when a surface was trimmed or widened without a split.
int split_psurface_face(gco_block* block, int32_t face_id, int32_t* count, int32_t* split_flag,
                        std::vector<int32_t>* new_faces);

// A face on a closed psurface: in each closed direction the surface trimmed
// to a face covering less than 99 % of the period (*split_flag 1), or the
// face split at the knot of highest multiplicity. 0 or -1.
int split_closed_psurface_face(gco_block* block, int32_t face_id, int32_t* count, int32_t* split_flag,
                               std::vector<int32_t>* new_faces);

// Splits the face, and the pieces again, at every C0 knot line in direction
// (after trimming the surface to the face's nearest C0 knots). 0, 1 when the
// surface was changed but nothing split, or a negative status.
int split_face_at_c0_knots(gco_block* block, int32_t face_id, int32_t* count, int32_t direction,
                           std::vector<int32_t>* new_faces);

// Trims the closed psurface of the face in direction to the face's extent
// box (to the nearest knots, else 0.1 % of the extent beyond it) and clears
// its closed flag there. 1 when it was widened again to cover the face, 0
// when not, -1 when there is nothing to trim or the trim fails.
int trim_closed_psurface_to_face(gco_data* slots, int32_t face_id, int32_t direction, const double box[4]);

// Trims the psurface of the face in direction to the C0 knots nearest the
// face's ends (within a window of 5e-6 of its extent, or with tolerant
// modelling 0.01 or a tenth of the extent) and widens it to cover the face.
// 1 when the surface changed, 0 when not, -1 on failure.
int trim_psurface_to_face_knots(gco_data* slots, int32_t face_id, int32_t direction);

#endif
