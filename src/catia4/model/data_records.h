// Data records of a CATIA V4 model: the typed sub-records of an entity, the
// search through continuation records and the data-record context.
//
// An entity number (jent) n names the entity's first Data record, at Data
// byte (n-1)*8. Below, d is a Data byte offset.
//
// Data record (big-endian):
//   OFFSET  SIZE  DESCRIPTION
//   0       4     Index record number of the owning entity (low 24 bits)
//   4       4     not interpreted (the record length in units when made in memory)
//   8       2     not interpreted
//   10      2     N, the number of sub-records
//   12      4     not interpreted
//   16      ...   the first sub-record
//
// Sub-record: 8-byte header (2 bytes not interpreted, 16-bit type at +2,
// 32-bit length in 8-byte units including the header at +4), then its data
// (length*8 - 8 bytes); the next sub-record follows directly.
//
// Continuation (find_sub_record): when the entity's own record lacks a
// sub-record, the search goes on once in the Data record of the entity that
// the owner's second pointer with key 122 names, when the types pair as
// (owner 2, related -10), (3, -9), (103, -8) or (117 or 317, -2).
//
// A sub-record whose length is below one unit or whose data runs past the
// Data block is damage: the search stops there with its read failure.
#ifndef KW_CATIA4_MODEL_DATA_RECORDS_H
#define KW_CATIA4_MODEL_DATA_RECORDS_H

#include <cstdint>
#include <string>
#include <vector>

// Data byte offset (n-1)*8 of entity n's first Data record; -1 when n is
// below 1 or the offset does not fit a 32-bit offset.
int32_t entity_data_offset(int32_t entity);

// 0 with the Data byte address and data length in bytes of the n-th
// sub-record of type t; -3 for d < 0, -4 for n <= 0, -2 when a read fails,
// -5 when none was found, -6 when fewer than n were found.
int find_sub_record(int32_t d, int t, int n, int32_t* address, int32_t* length);
// Data byte offset of the continuation record of the entity whose first Data
// record is at d; -3 when its Index record is not at a positive offset, -9
// when the key-122 pointer is missing or the types do not pair.
int32_t find_continuation_record(int32_t d);
// The data of the n-th sub-record of type t in a new buffer (true), or false
// with the status of find_sub_record or read_data_bytes (-9999 without
// memory). Served from the data-record context while it holds type 98 and a
// buffer; the status is then left as the caller set it.
bool get_entity_dra(int32_t d, int t, int n, std::vector<unsigned char>& data, int32_t* status);
// The entity's first identifier (sub-record 1) unconverted, or empty with
// status 0 when there is none; status 1992 when the read fails.
void read_ident_sub_record(int handle, int32_t entity, std::string& ident, int32_t* status);
// Copies the whole data of the first sub-record of type t into the
// destination of `capacity` bytes; status of find_sub_record or
// model_block_read, and -2 (a damage report) when the data does not fit.
void read_sub_record_into(const int32_t* d, int handle, int t, void* destination, int64_t capacity, int32_t* status);
// The signed 16-bit count at the start of the entity's first sub-record 75
// (the two bytes exchanged when the number is negative or too large for the
// sub-record); count untouched on failure.
void get_sub75_count(int handle, int32_t entity, int32_t* count, int32_t* status);
// 103 (conic data first), 3 (curve data first) or 0, for the curve record at w.
int32_t get_curve_data_kind(int32_t w);

// The misc1 entity (type -54) of a subtype on the misc ring of Model kind 0:
// 0 and its Data byte offset; 253 when the ring comes back to its start,
// 254 when it ends (or the kind-0 address is negative), -2 when the data
// offset is negative.
int find_misc_entity(int subtype, int32_t* d);
// The data of the n-th sub-record of type t of that misc1 entity (true), or
// false with the status.
bool read_misc1_sub_record(int subtype, int t, int n, std::vector<unsigned char>& data, int32_t* status);

// ---- Data-record context (set by the draft reader around an annotation) ----
// The buffer stays the caller's; its size in bytes bounds every read of it.
void clear_dra_context();
void set_dra_context(int32_t type, int32_t entity, int32_t length, const unsigned char* buffer, int64_t buffer_bytes);
void get_dra_context(int32_t* type, int32_t* entity, int32_t* length, const unsigned char** buffer);
// Size in bytes of the context's buffer (0 without one): the bound of every read of it.
int64_t get_dra_context_bytes();

#endif
