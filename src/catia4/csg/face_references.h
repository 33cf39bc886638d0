// Faces of a face reference of a smart CATIA V4 CSG solid.
//
// A pick or a reference element does not name a face entity: it names the
// face at position `pos` among the faces of kind `type` that a primitive
// produced in the solid's history. The faces live in the local solids of the
// solid (local_solids.h): a record of Index type 13 lists its faces directly;
// any other local solid lists face groups (Index type -2 or -3, subtype 0)
// from its pointer 3 on, whose sub-record 2 gives each face its face number.
#ifndef KW_CATIA4_CSG_FACE_REFERENCES_H
#define KW_CATIA4_CSG_FACE_REFERENCES_H

#include <cstdint>

// The CATIA entity numbers of the faces a face reference designates: a new
// array of *count numbers (the caller frees it with delete[]), or null.
// prim is the Index address of the primitive the reference names. *status 0;
// 2 (no local solid), 4 (no face list), 5 (fewer faces than the position),
// 10 (fewer faces than the position once the other operand's faces are
// taken away), 1991 (relimited edges of type-61 references nested deeper
// than 16, as a loop of links in a damaged model makes them), or the status
// of a record lookup that failed on the way. The failure lines go straight
// into the progress file, whatever the message options.
int32_t* resolve_face_ref(int32_t type, int32_t pos, int32_t prim, int32_t* count, int32_t* status);

// The faces of a local solid (or a solid, Index type 13) as a new array of
// *count Index addresses (delete[] by the caller), or null; *face_numbers
// (delete[]'d and reallocated here, owned by the caller) their face numbers:
// a solid's faces are numbered by their 0-based position, a face group's by
// its sub-record 2 (0 for a face no entry numbers). With sort set (not for a
// solid) the faces are ordered by face number by selection: each place in
// turn takes the first face of the smallest number among the rest.
// *status 0, or that of the last bad face group: 2 (not a face group), 3
// (fewer than 3 pointers, or face numbers running past their data), or the
// failed read of its sub-record 2; the other groups are still taken.
int32_t* get_local_solid_faces(int32_t local_solid, int sort, int32_t* count, int32_t** face_numbers, int32_t* status);

// The faces (entity numbers, delete[] by the caller) of the local solid of
// the operand the feature being read acts on; sub-type 36 (until) takes the
// operation's local solid. Null with *count 0 when there is none.
int32_t* get_operand_local_solid_faces(int32_t sub_type, int32_t* count);

#endif
