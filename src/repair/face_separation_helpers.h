// Services of the face-separation and open-solid routes of the body builder:
// the sewing tolerance of a solid, own vertices for the face corners at
// vertices of more than two edges, and a face's geometry copied into another
// block as coloured free-standing entities. The (u, v) box of a face's loop
// that these routes also take is face_domain_uv_box (geometry/face_domain_box.h).
#ifndef KW_REPAIR_FACE_SEPARATION_HELPERS_H
#define KW_REPAIR_FACE_SEPARATION_HELPERS_H

#include <cstdint>

#include "gco/gco_block.h"

// 1 and *value when entity id carries a SEWING_TOLERANCE row (key 70904)
// whose first value is a finite double; 0, *value untouched, otherwise (no
// attribute list, no such row, or the first such row holds no double).
int get_sewing_tolerance(gco_data* slots, int32_t id, double* value);

// Gives every face corner of solid solid_id at a vertex of more than two
// edges a vertex of its own: walking the faces (shells in order) and their
// loops, the corner between use e and the edge use p before it in the loop
// (for the first use, the loop's last edge use), at e's start vertex V, gets
// a new vertex at V's position owned by the solid, listing e and p, with a
// copy of V's header and V's he_id and tg_id; e's and p's entries that named
// V name it, and V loses e and p from its edge list. A corner whose two uses
// hold the same edge, or whose p does not end at V, is left alone. 0; -1
// when memory runs out (what was split stays split). A solid id that names
// no B-rep or open solid changes nothing and gives 0.
int split_multi_edge_vertices(gco_block* block, int32_t solid_id);

// Copies the surface of face face_id of the source block, then the curve of
// every edge use (an edge used twice is copied twice), each into the next
// slot of the target block (copy_gco_entity), standing alone (usage 'n') on
// layer *layer, which then rises by one, and coloured (COLOUR 100 and
// 0x00FF00 for the surface, 0xFF0000 for curves). Ids that name no surface
// (curve) of the source block that can be copied alone
// (is_face_geometry_type, face_separation.h) are passed over with a message. 0; -1, nothing copied,
// when the entity is not a face or the target cannot grow.
int copy_face_geometry_coloured(gco_block* target, int32_t* layer, gco_block* source, int32_t face_id);

#endif
