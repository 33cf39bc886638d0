// Face separation: a B-rep or open solid taken apart into one-face open
// solids, each with its own copies of its surface, edge curves, edges and
// vertices, so that every face can become a sheet body of its own and the
// sheets be sewn afterwards; and the link check that decides which faces can
// be taken.
//
// The result is a new array of gco_data slots (not a gco_block), filled group
// by group, one group per face that passes the link check. A group starting
// at slot e, for a face of k distinct edges and v distinct vertices:
//
//   SLOT                 CONTENT
//   e                    the open solid (type 27): one shell, one face e + 1;
//                        he_id the face's, layer the source solid's
//   e + 1                the face copy: solid e, surface e + 2, its header,
//                        he_id and attribute list
//   e + 2                the surface copy
//   e + 3 .. e + 2 + k   the edges' curve copies, edges in order of first use
//   e + 3 + k .. + 2k    the edge copies, same order
//   then v slots         the vertex copies, in order of first mention
//
// The next group starts at e + 3 + 2k + v. Every GCO id inside the copies is
// an index into the new array. The array is allocated once, with room for
// twice the sum of n + 2 g + 3 over the solid's faces (n the face's non-null
// uses, g those holding an edge), every slot zeroed: he_id and tg_id 0, no
// header, no object. Slots after the last group stay zeroed.
//
// Ownership: the array and everything in it belong to the caller, who frees
// each slot's object and header (and lists) and then the array; wrapping it in
// a gco_block of count slots and calling free_gco_block does both.
#ifndef KW_REPAIR_FACE_SEPARATION_H
#define KW_REPAIR_FACE_SEPARATION_H

#include <cstdint>

#include "gco/gco_block.h"

// Takes solid solid_id (type 26 or 27) of the block apart as above. Faces
// whose slot is deleted (he_id < 0), that fail check_face_links or have no
// domain are left out. *array receives the new array and *count the number of
// slots filled (the start of the group that would follow), also after a
// failure. 0; -1, *array null and *count 0, when the entity is neither a B-rep
// nor an open solid, its face list cannot be read or the array cannot be
// had; -1 after a message when a copy failed, also when the face's surface
// or an edge's curve is of a type is_face_geometry_type refuses (its copy
// would name slots of the block): that shell's walk ends there and the
// groups made before stay whole (the failed group's slots are zeroed again).
// The block is only read.
int separate_solid_faces(gco_block* block, int32_t solid_id, gco_data** array, int32_t* count);

// Whether an entity of GCO type `type` can stand as a face's surface
// (surface true: psurface, tabulated cylinder, surface of revolution, ruled
// surface, plane, cylinder, cone, sphere, torus) or as an edge's curve
// (conic, string, pcurve): geometry whose copy holds no GCO id of the block
// it came from, so that it can be copied into another array or block alone.
bool is_face_geometry_type(int type, bool surface);

// Checks the topological links of face face_id: every edge use names an edge
// that lists the face, two vertices that list the edge, and starts where the
// use before it in the loop ends (the first use of a loop where its last edge
// use ends); a vertex-loop entry names a vertex. Every broken link is written
// at the error level. 0 when sound (also for a face without domains); -1
// when the entity is not a face, its loop data cannot be read or any error
// was written.
int check_face_links(gco_block* block, int32_t face_id);

#endif
