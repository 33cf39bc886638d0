// Parent dittos: groups become details placed by an instance of their own.
//
// The JT product structure is built from details (type 35) and their
// instances, the dittos (type 36); a group (type 45) collects entities
// without placing them. Before the product structure is written, every group
// becomes a detail and gets a "parent ditto": a ditto with the identity
// placement, appended at the end of the block, that places it. A standalone
// group's parent ditto is standalone (usage 'n'); a group nested in a detail
// or another group gets a subordinate parent ditto (usage 'g') that takes the
// group's place in the owner's member list.
//
// Parent ditto: detail id the group, scale 1, identity placement; header type
// 36, layer 0, model space, status 'y', visible as the group, he_id the
// group's GCO id; TAG the group's TAG or "UNKNOWN". The group carries the
// back link "PARENT DITTO" (key 40000, integer, kind 'u') with the ditto's id.
//
// With the run option remove_groups_with_axis_systems a group whose members
// are all axis systems (type 16) is dissolved instead: its members move up one
// level and the group entity is removed.
//
// Damaged structure: member ids outside the block are passed over; a group
// that holds itself, directly or through other groups, loses the reference
// that closes the circle (reported), so that no later walk goes round it.
#ifndef KW_POSTREAD_PARENT_DITTOS_H
#define KW_POSTREAD_PARENT_DITTOS_H

#include "gco/gco_block.h"

constexpr int ATTR_KEY_PARENT_DITTO = 40000;

// The whole pass over the block; the export driver calls it once per output
// when the block holds a live group.
void add_parent_dittos(gco_block* block);

// Converts the groups among the members of detail or group owner_id, depth
// first. 1 when the owner had no member group or its last member group was
// converted; 0 when that last member group was dissolved or left as it was.
int add_member_parent_dittos(gco_block* block, int owner_id);

// 1 when slot id is a group whose member list is empty or whose every member
// with a header (ids inside the block) is an axis system; else 0.
int group_has_only_axis_systems(gco_block* block, int id);

// Dissolves axis-system group group_id held by owner_id (-1 for none): with
// no owner or a standalone owner its members become standalone; with an
// owning group or detail its members take its place in the owner's list (the
// first at its position, the others at the end). The group is removed and its
// entry leaves the owner's list when nothing takes it. 1 when dissolved; 0
// when the option is off, the slot is not an axis-system group, or the owner
// is neither a group nor a detail.
int dissolve_axis_system_group(gco_block* block, int group_id, int owner_id);

// Removes entity id in place: frees its object, attribute and relation lists,
// sets its header's type to 0 and he_id and tg_id to -999. -1 for a negative
// id or a null array, else 0.
int remove_gco_entity(gco_data* slots, int id);

#endif
