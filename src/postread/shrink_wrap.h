// Shrink wrap and hole filling of B-rep solids: the holes of a solid (the
// inner loops of its faces) are closed, the faces that line a small hole
// through the solid are dropped, a solid of several shells is split into
// single-shell solids, and what remains is rebuilt as one or more solids. In
// tag mode (option tag_holes and kin) nothing is removed; every hole found
// is marked by a named point "Hole-Location-%d" instead. All work on a solid
// happens on a copy in a block of its own; only the result is copied back.
//
// Divisions: hole points; the per-face operations for unsewn solids; solid
// making and closure; the shell and solid wraps.
#ifndef KW_POSTREAD_SHRINK_WRAP_H
#define KW_POSTREAD_SHRINK_WRAP_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

// The owning group of the solid in hand: the slot of the detail or group
// whose member is being wrapped, or -1 for a standalone solid. Set by the
// feature removal for every solid; the tagged hole points join it.
extern int32_t feature_owner_index;

// Shrink wraps solid solid_id of the block. *count: 0 when nothing changed,
// -1 when the solid was removed altogether, else the number of solids that
// replace it, whose ids are then in list. 0, or -1 for a failed copy,
// allocation or surface evaluation (the solid is then left as it was unless
// a later step had already replaced it).
int shrink_wrap_solid(gco_block* block, int32_t solid_id, int32_t* count, std::vector<int32_t>& list);

// The same for a solid of one shell.
int shrink_wrap_shell(gco_block* block, int32_t solid_id, int32_t* count, std::vector<int32_t>& list);

// A new open solid (27) of the given faces in the next slot of the block, on
// the source solid's layer with its usage and he_id: the faces and the
// vertices of their outer loops name it. 0 with *id, or -1.
int solid_from_faces(gco_block* block, int32_t source, const std::vector<int32_t>& faces, int32_t* id);

// Types the solid as open (27, complet 1) when an edge of its faces has
// fewer than two faces, else as a B-rep solid (26, complet 0).
void set_solid_closure(gco_block* block, int32_t solid_id);

// The per-face operations for a solid that could not be sewn: the face's
// inner loops dropped (not in tag mode), or in tag mode its first inner
// loop marked as a possible hole.
void remove_inner_domains(gco_block* block, int32_t face_id);
void tag_possible_hole(gco_block* block, int32_t face_id);

// Named points: a hole point (colour (100, 0x00ff00)) or a possible-hole
// point (colour (100, 0xffff00)) appended to the block, each kind numbered
// from 1 for the process; the id of the point, or -1. add_point_to_group
// appends the point to the owning group's members when there is one.
int32_t add_hole_point(gco_block* block, const double position[3]);
int32_t add_possible_hole_point(gco_block* block, const double position[3]);
void add_point_to_group(gco_block* block, int32_t point_id);

#endif
