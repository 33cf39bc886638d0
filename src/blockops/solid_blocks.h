// Solid blocks and face extraction: a small stand-alone block holding one
// B-rep solid with its sub-entities, or one facetted solid, so that a solid
// can be written or handed to the kernel by itself; marking a solid and its
// sub-entities as no longer live once written separately; and turning every
// face of a solid into a single-face open solid of its own.
//
// The solid blocks number the solid's members from 1 upward in increasing old
// id order; slot 0 holds the solid itself; source_system has all bits set.
#ifndef KW_GCO_BLOCKOPS_SOLID_BLOCKS_H
#define KW_GCO_BLOCKOPS_SOLID_BLOCKS_H

#include <cstdint>

#include "gco/gco_block.h"

// New block in *out (its previous contents are not freed) with the solid in
// slot 0 and copies of its faces, surfaces, edges, curves and vertices; faces
// and vertices name solid 0; vertex edge lists keep only the solid's edges.
// Room for twice the entities. 0; -1 for a solid with a negative or
// out-of-block reference, or a member of a type it cannot copy ("Error in copy
// brep block - unsupported type %d\n"); *out is then left empty.
int copy_brep_block(gco_data* slots, int num_ents, int solid_id, gco_block* out);

// New one-slot block with a copy of fsol (28) or fsol2 (47) id. 0; -1 with
// "Error in copy fsol block - unsupported type %d\n" for another type.
int copy_fsol_block(gco_data* slots, int num_ents, int id, gco_block* out);

// Sets he_id -1 on the solid, its faces, their surfaces, edges, edge curves and
// vertices; nothing is freed. 0; -1 when the slot is not a B-rep or open solid.
int mark_solid_deleted(gco_data* slots, int num_ents, int solid_id);

// Every face of the solid becomes a standalone single-face open solid appended
// to the block, its vertices re-fixed. 0; -1 when the slot is not a solid or
// any face could not be extracted (each failure is reported and undone).
int extract_solid_faces(gco_block* block, int solid_id);

// rebuild_face_topology for the face; on failure every slot it appended is
// freed and num_ents restored. 0 and *new_id, or the rebuild's failure code.
int32_t rebuild_face_topology_or_undo(gco_block* block, int face_id, int32_t* new_id);

// Repairs the start vertex of every edge use of the face on its surfaces at a
// tolerance of 0.001 model units (0.001 / units when |units| > 0.01). 0; -1
// when the slot is not a face with an object.
int refix_face_vertices(gco_data* slots, int num_ents, int face_id);

#endif
