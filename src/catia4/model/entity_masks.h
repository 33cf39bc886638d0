// Per-entity selection tests of the CATIA reader: the entity category and
// layer test (gcheck_mask_cat), the set and entity-tag tests, and the
// draft-name mask.
//
// The tables they read live elsewhere: entmask, laymask and the layer
// filter state in base/selection_masks.h, the no-show rule in
// run_options.noshow, the set and tag lists in set_tag_masks.h.
//
// No-show rule (run_options.noshow): 0 entities that are not shown are not
// selected; above 0 they are; -1-m selects them and reports them on layer m.
//
// Category of a type code (after remapping), as an entmask entry:
//   1 point 1; 2 line 2; 3 arc 20; 4 conic 21 22 23 103; 5 curve 3 24 46;
//   6 surface 4 5 47; 7 face 6; 8 solid 17 117; 10 axis 8; 11 B-rep 7 317;
//   12 80 85; 13 81 92; 14 82 182; 15 83; 16 86 186; 17 87 187; 18 88 188;
//   19 pipe 163; 23 89; 24 dimension 91 100 102 (98 of kinds 2, 3);
//   25 draw text 99 (98 of kind 1); 27 skin 13 35; 28 CST 14; 29 GPR 164 165;
//   30 STR 18. Types 28, 90 and 95 are always selected (value 1); every
//   other type has value 0.
#ifndef KW_CATIA4_MODEL_ENTITY_MASKS_H
#define KW_CATIA4_MODEL_ENTITY_MASKS_H

#include <cstdint>
#include <vector>

#include "catia4/model/set_tag_masks.h"

// The category value of type t times the layer flag: 0 when not selected.
// kind: for type 98, 1 text, 2 or 3 dimension. layer in/out: becomes m for an
// entity that is not shown under the rule -1-m. For curve and surface types
// the value is the entry's bit set times the layer flag. A layer outside 0
// to 1024 has no flag: 0.
int32_t gcheck_mask_cat(int32_t type, int32_t kind, int32_t* layer, int32_t shown);

// The state (0, 1 or 2) the set mask gives the set that holds the entity: 1
// for an empty list, an entity in no set, or a set without identifier.
int32_t check_set_mask(const int32_t* model, const int32_t* entity);
// The state the entity-tag mask gives the entity, by its identifier or, when
// it has none, its number in decimal; 1 for an empty list.
int32_t check_ent_tag_mask(const int32_t* model, const int32_t* entity);

// The state a name list gives a name (trailing blanks ignored): the first
// entry equal to it, or ending in "%" and a prefix of it; else 1 when the
// default is not 0, 0 when it is. An empty list or an empty name gives 1.
int32_t match_mask_name(const std::vector<MaskName>& list, int32_t default_state, const char* name);

// ---- Draft-name mask (read by the draft reader) ----
// As add_set_mask, for the draft-name list.
void add_draft_mask(char* name, int state);
void set_draft_mask_default(int state);     // [0]
int32_t get_draft_mask_default();
const std::vector<MaskName>& get_draft_mask_list();
// 1 when the list is empty, else as match_mask_name.
int32_t check_draft_mask(const char* name);
// Empties the list and sets the default back to 0. For tests.
void clear_draft_mask();

#endif
