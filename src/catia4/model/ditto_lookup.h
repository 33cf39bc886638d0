// Where a space ditto and a draw ditto lead: the detail workspace each one
// places, the ditto's placement values, and the search of a sub-record
// through an entity's chain of continuation records that both use (the
// composite-curve count uses it too).
//
// Continuation chain: the entity's own Data record first; when it lacks the
// sub-record, link 11 of the current Index record names a continuation
// record (its type at most a limit), whose link 5 gives the next Data record
// to search. The chain is followed at most entity-limit records, and a chain
// that comes back on itself ends at once.
//
// Space ditto (type 28): the workspace is the record named by the first
// pointer with key 0 of its Index record; data sub-record 2 starts with 12
// doubles in file form (3x3 matrix, then translation).
// Draw ditto (type 90): data sub-record 2 starts with x, y, angle (radians)
// and scale s in file form; the detail workspace is the first pointer with
// key 0 of its Index record.
#ifndef KW_CATIA4_MODEL_DITTO_LOOKUP_H
#define KW_CATIA4_MODEL_DITTO_LOOKUP_H

#include <cstdint>

// The first sub-record of type t of the entity, searched along its
// continuation chain whose records must have a type of at most
// max_continuation_type. Status 0 with the sub-record's data address and
// length in bytes (Data block); 1992 when a continuation is missing, not a
// continuation or its records are damaged; 1999 when a continuation has no
// data address; 1991 when the chain ends without it within the entity limit
// or loops.
int32_t find_sub_record_in_chain(int32_t entity, int t, int32_t max_continuation_type, int64_t* address,
                                 int64_t* length);

// The ditto's workspace (an Index record number) and its 12 stored values
// (96 bytes, file form). Status 0, 1997 (no key-0 pointer), 1992 (sub-record
// 2 missing or shorter than 96 bytes), 1999 (continuation without data
// address).
void read_ditto_wsp(int handle, const int32_t* ditto, int32_t* workspace, unsigned char* values, int32_t* status);

// Only for a draw ditto in the current view: the detail workspace (an Index
// record number) and the 2D transform (2x2 matrix row by row, then the
// translation: six doubles). Status 0; 14 when the draw ditto is in another
// view; 1994 when its data cannot be read or it has no detail member.
void read_dditto_transform(int handle, const int32_t* draw_ditto, int32_t* workspace, double* transform,
                           int32_t* status);

#endif
