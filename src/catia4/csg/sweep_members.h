// Members of a general sweep primitive of a smart CATIA V4 CSG solid: the
// profile moved along a spine, with a reference element and a sweep axis.
//
// The sweep keeps its counts in its parameter block (sub-record 14 of its own
// Data record; byte offsets from the block's first data byte, big-endian
// signed 16-bit integers):
//   24  iplan         handed back
//   26  skip count    pointers between the axis and the spine, not used
//   28  a word        handed back, not used
//   30  spine count   spine curves
//   40  iclos         the profile's closed flag, handed back
//   42  nbct          profile curves
// and its members as the pointers of its Index record (1-based): 1 the
// reference element (jref), 2 the sweep axis (jaxis), then skip count unused
// pointers, the spine curves and the profile curves, in order. Each pointer
// gives the entity number of the record it names (data address / 8 + 1).
#ifndef KW_CATIA4_CSG_SWEEP_MEMBERS_H
#define KW_CATIA4_CSG_SWEEP_MEMBERS_H

#include <cstdint>

#include "gco/gco_block.h"

// Reads the sweep's members. Every output is set to 0 first (of iplan_pair
// only its first word); zero_word and the zeroed pairs' words are never set
// otherwise. jprof and jspin receive the numbers of new entity stacks
// (entity_stacks.h) of 4-byte entity numbers in reading order, 0 for none;
// the caller frees them.
//
// With the environment variable KW_USE_END_FACE_FOR_SWEEP set (to any value)
// the profile is the boundary of the sweep's end face (the first face of its
// face reference of kind 13, position 1, resolve_face_ref): the curve that
// cirmnp gives for each edge among the pointers of the face's Index record,
// in order (the connector to the face's base surface and edges without a
// geometric curve give none); nothing goes on the spine stack, and nothing at
// all when no face is found.
// Otherwise, when the Index record holds fewer than nbct + skip count + spine
// count + 2 pointers, nothing is stacked and the status is 0.
//
// Status 0; get_entity_dra's status when the block cannot be read;
// KW_PRIM_CORRUPT_VALUES when the block is too short for its counts or a
// count is negative (nothing stacked); 1992 when a member pointer or its
// record cannot be read (stacks freed, 0 given back); a stack's status. Nothing
// is logged.
void read_sweep_members(const int32_t* model, const int32_t* primitive, int32_t* jprof, int32_t* jspin,
                        int32_t* zero_word, int32_t iplan_pair[2], int32_t* iclos, int32_t zero_pair1[2], int32_t* jref,
                        int32_t* jaxis, int32_t zero_pair2[2], int32_t* status);

// Moves every listed curve (GCO ids into slots) in place by traspa, then
// every curve by trasfc (twelve doubles each, column order, translation
// last) with transform_entity, and gives the contour plane of plane_axes
// (origin, first and second axis interleaved by coordinate) placed by trasfc
// as a plane_frame (origin, first and second unit axis, unit normal). The
// count is handed back unchanged; the closed flag is not used. 0; -1 after a
// message when a curve cannot be moved (the curves before it keep the
// transforms applied) or the plane is degenerate (frame untouched).
int transform_contour_curves(gco_data* slots, const int32_t* ids, int32_t* count, int32_t closed,
                             const double plane_axes[9], const double traspa[12], const double trasfc[12],
                             double frame[12]);

#endif
