// An entity's identifier text and the set that holds it: the two questions
// the set and tag masks, the colour modes and the per-entity messages ask
// about an entity.
//
// Index records (index_records.h) involved:
//   set record   type 0, subtype 35, 36 or 37 (mode 1, 2, 4), heads a ring
//   ring head    type 0, subtype 0 or 128
// The members of a set or workspace ring are linked through link 7 back to
// the ring's head; the records of a ring head's pointer-1 chain lead to the
// set record that owns the ring.
#ifndef KW_CATIA4_MODEL_ENTITY_SETS_H
#define KW_CATIA4_MODEL_ENTITY_SETS_H

#include <cstdint>

constexpr int KW_IDENT_TEXT_SIZE = 81;   // characters of an identifier text buffer (80 and the terminator)

// The entity's identifier (its first data sub-record 1), at most 80
// characters, translated to ASCII for an MVS model, into text (room for
// KW_IDENT_TEXT_SIZE characters); length its byte count. No identifier or a
// failed read: length 0 and text empty; a failed read sets status 1992.
void get_entity_ident(int handle, const int32_t* entity, int32_t* length, char* text, int32_t* status);

// The set that holds the entity. mode in: -1 uses the ring head the entity
// walk entered last, any other value searches from the entity's own Index
// record. Outputs: set, the set record's number (byte offset / 8 + 1), 1
// when there is none; mode 1, 2 or 4 by the set's subtype 35, 36, 37 (left
// as it was without a set); head, the entity number of the ring head (-1
// when none was found); aux, the view word of the entity's Index record (of
// the ring head in the shortcut); status 0, or 1992 when the entity's Index
// record cannot be read. Every ring is followed at most entity-limit steps.
void find_entity_set(int handle, const int32_t* entity, int32_t* set, int32_t* mode, int32_t* head, int32_t* aux,
                     int32_t* status);

#endif
