// CATIA project attributes and set names as GCO attributes.
//
// Project attributes are named values that a project defines once, in an
// attribute table, and that entities carry by attribute number. The table is
// loaded once per run, from the model's project record (link 6 of the master
// workspace's root record, type -113, data sub-record 280, from byte 128) or
// else from the project site file named with the run option read_attr (from
// byte 440). Table layout (big-endian 32-bit integers, blank-padded texts,
// offsets from the start of each item):
//   discrete count (4 bytes, 4 not read), entries of 120 bytes:
//     0 added-by (8), 8 number, 16 comment count, 24 ident (16), 40 value (80)
//   numeric count (8 bytes), entries of 120 bytes:
//     0 added-by (8), 8 number, 16 unit (8), 24 ident (16), 40 comment (80)
//   alphanumeric count (8 bytes), entries: 0 added-by, 8 number, 24 ident, 40 value
//   binary count (8 bytes), entries as the alphanumeric ones
//   per discrete entry with comments: 8 bytes not read, comment 1 (70 in a
//   72-byte field), comment 2 likewise when the count is above 1
// Values of an entity (its data sub-records):
//   52 discrete       8 bytes per entry: number, 4 not read
//   53 numeric        16 bytes: number, 4 not read, the value (file-form double;
//                     halves both 0 or both -1 give 0)
//   54 alphanumeric   number, text length n, the text in (n + 8) / 8 units of 8 bytes
//   55 binary         16 bytes: number, 12 not read
// Attributes made: key 44444, kind 'u', one text, integer or double value.
//
// Sets: with the run option set_read every GCO entity whose CATIA entity
// belongs to a named set gets "SET" (key 11001, kind 'u') with the set's name.
#ifndef KW_CATIA4_READ_PROJECT_ATTRIBUTES_H
#define KW_CATIA4_READ_PROJECT_ATTRIBUTES_H

#include <cstdint>

#include "gco/gco_block.h"

constexpr int KW_PROJECT_ATTRIBUTE_KEY = 44444;
constexpr int KW_SET_ATTRIBUTE_KEY = 11001;
constexpr int KW_MAX_SETS = 1000;

// Adds the project attributes of CATIA entity `entity` (0: the model's root
// record entity) to the entity in slot. Nothing when read_attr is off or the
// slot has no header; a table that cannot be loaded switches read_attr off
// for the rest of the run. Result 0.
int read_cat_attributes(int32_t model, int32_t entity, int32_t type, gco_data* slot);

// Adds "SET" to every GCO entity of the block whose CATIA entity belongs to
// a named set (at most 1000 sets, at most count members each). Result 0.
int read_cat_sets(int32_t model, gco_block* block, int32_t count);

// Forgets the loaded attribute table, so that the next read loads it again.
// For tests; no run calls it (the table is kept for the whole run).
void forget_attribute_table();

#endif
