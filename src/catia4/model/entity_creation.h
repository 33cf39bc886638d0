// In-memory entity creation and data-address repair: the two places where
// the reader changes the loaded Index and Data blocks (never the file).
//
// A member of a composite curve (type -10, -9 or -8) has no entity of its
// own; make_entity_from_sub_curve appends a standalone entity for it:
//
// New Data record at Data record D (the Data length), 32 bytes:
//   OFFSET  VALUE
//   0       32-bit I (its Index record)
//   4       32-bit 4 (record length in units)
//   8       16-bit 1, then 16-bit 1 (one sub-record)
//   12      32-bit 0
//   16      16-bit 1, 16-bit 1 (sub-record type 1, the identifier)
//   20      32-bit 2 (sub-record length in units)
//   24      eight blanks
//
// New Index record at Index record I (the Index length), 48 bytes:
//   OFFSET  VALUE
//   0       16-bit 6 (length), 16-bit 191
//   4       type 2 subtype 0 (member -10); type 3 subtype 13 (-9, -8); 16-bit 0
//   8       0
//   12      display flags and colour of the member; thickness 2; line type 0
//   16      01 00 00 04
//   20      32-bit D (link 5)
//   24, 28  0 (links 6 and 7)
//   32      16-bit 2 (pointer count), 16-bit 0
//   36      32-bit I
//   40, 44  pointers 1 and 2: key 122 and the member's record number
//
// Through the key-122 pointers the new entity finds its data in the
// member's Data record (the continuation rule of data_records.h).
#ifndef KW_CATIA4_MODEL_ENTITY_CREATION_H
#define KW_CATIA4_MODEL_ENTITY_CREATION_H

#include <cstdint>

// Appends a standalone entity for the member at word index m: status 0 and
// the new entity number; 1997 when the member is not of type -8, -9 or -10;
// 1998 for a -9 member without curve data; 1992 when the blocks cannot hold
// the new records.
void make_entity_from_sub_curve(const int32_t* m, int32_t* entity, int32_t* status);
// The repaired data address (a Data record number) of the Index record at
// word index w whose link 5 is 0, or 0.
int64_t repair_data_address(int32_t w);

#endif
