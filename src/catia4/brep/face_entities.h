// The entities of one face, one routine per kind: the base surface, an edge's
// geometric curve, the edge itself as a curve in the surface's (u,v) space,
// and a 3D curve computed for an edge that has none. Each routine converts one
// CATIA element with dr_cat_ent into the next free slot (*ngco), advances it
// and records the CATIA-to-GCO mapping; on failure the slot counter is left
// unchanged.
//
// The (u,v) curve of an edge carries two links (edge_links.h): link 1 the
// base surface's GCO id, link 2 the GCO id of the edge's 3D curve (0 when it
// has none).
#ifndef KW_CATIA4_BREP_FACE_ENTITIES_H
#define KW_CATIA4_BREP_FACE_ENTITIES_H

#include <cstdint>
#include <string>
#include <vector>

#include "catia4/brep/edge_links.h"
#include "catia4/model/read_id_map.h"
#include "catia4/model/xmat.h"
#include "catia4/read/read_context.h"
#include "gco/gco_block.h"

struct gco_pcurve;

// The block a face is read into, with the drawings whose views grow with it.
// Slots are taken at *ngco; room is made before each one (the slot array may
// move, so callers take block->gco_data afresh after a call).
struct FaceSlots {
    gco_block* block = nullptr;
    const DrawingList* drawings = nullptr;   // null: no drawings
};
// The B-rep readers grow the slot array by a quarter at a time: the array is
// kept once the model is read (its slot structs cost as much as the model's
// smaller entities), so a larger step would leave most of a big model's last
// step unused. Growing never moves an entity to another id.
//
// Room for the slots up to count - 1, the block grown to count + count / 4
// + 64 slots when it is smaller; false, with an error line, when the block
// cannot grow that far.
bool face_slot_room(FaceSlots& slots, int64_t count);
// Room before the next item of a pass: when fewer than an eighth of the
// entity count, plus 64, slots are free, the block grows to count + count / 4
// + 64 slots (an item's readers make room for each of their slots as well).
// False, with an error line, when not even one slot is free.
bool item_slot_headroom(gco_block* block, const DrawingList& drawings);
// The entity's identifier; empty when it has none or it cannot be read
// (status, when given, receives the read's status).
std::string entity_identifier(int32_t model, int32_t entity, int32_t* status = nullptr);
// Whether n is an entity number of the id map (entry 0 holds minus the
// number of entries).
bool in_id_map(ReadIdMap gco_ids, int32_t n);
// Type code stored at the start of a slot's object (pcurve 6 before the face
// build turns an edge slot's (u,v) curve into a GCO edge, 24 after); 0 when
// the slot holds none.
int32_t object_code(const gco_data& slot);
// Frees the (u,v) pcurve an edge slot still holds (nothing else): its header
// says edge (or deleted), so freeing by the header's type would not free the
// pcurve's arrays.
void release_uv_curve(gco_data& slot);
// Frees what was made in slots [from, to) (an edge slot's (u,v) curve
// included), leaves them unused and clears the map entries that name those
// slots: a failed read leaves no entities past the count it gives back.
void free_made_slots(gco_data* all, ReadIdMap gco_ids, int32_t from, int32_t to);


// The face's base surface (a plane or a polynomial surface) into slot *ngco;
// *surface is the CATIA number on entry and the GCO id on return. 0; -1 no
// memory; -3 entity information failed; -4 data not read; -5 not a plane or
// surface; -6 conversion failed.
int util_face_srf(int32_t model, int32_t* surface, int32_t layer, ReadIdMap gco_ids, FaceSlots& slots,
                  int32_t* ngco);
// An edge's geometric curve; *curve as for util_face_srf. A curve already read
// during the current item is reused (no slot taken). A NURBS curve (type 46)
// is read from its own sub-records as the main read reads it, into a member
// pcurve. 0; -11 information failed or a composite curve; -12 data not read;
// -1 conversion failed.
int util_face_crv(int32_t model, int32_t* curve, int32_t layer, std::vector<XmatCell>& xmat, ReadIdMap gco_ids,
                  FaceSlots& slots, int32_t* ngco);
// The edge as a (u,v) pcurve under an edge header, linked to the surface and
// the curve (0 none). 0; -9 information failed; -10 not an edge; -13 data not
// read; -1 conversion failed.
int util_dr_edge(int32_t model, int32_t edge, int32_t surface, int32_t curve, int32_t layer,
                 std::vector<XmatCell>& xmat, ReadIdMap gco_ids, FaceSlots& slots, int32_t* ngco);
// The 3D curve of the edge's (u,v) curve on its surface, into slot *ngco with
// the CREATED attribute. 0 made; 1 the edge's image is a single point (no
// slot taken); -1 failure.
int util_create_face_crv(int32_t surface, int32_t edge, double tol, FaceSlots& slots, int32_t* ngco);
// Re-parametrises the edge's (u,v) curve from surface spans onto the distinct
// knot values of a psurface (option `cont`); nothing for other surfaces.
void remap_edge_uv_to_knots(gco_data* slots, int32_t surface, int32_t edge);
// Records `other` among the layers of the geometry of faces on layer `face`
// (option `draft`); 0, -1 without memory.
int util_face_geom_lays(int32_t face, int32_t other);
// The table is emptied by clear_face_layer_table (brep_readers.h) at the
// start of every model read.

#endif
