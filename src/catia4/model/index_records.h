// Index records of a CATIA V4 model: field, link and pointer accessors and
// the remapping of stored type bytes into the type codes the readers use.
//
// Records are addressed by record number r (from 1, in 8-byte units), by
// byte offset (r-1)*8 or by word index (r-1)*2 (the record's first 32-bit
// word in its block). Below, w is a word index and a a byte offset of an
// Index record. A link or pointer word holds a record number in its low 24
// bits; the top byte is a pointer's key.
//
// Index record (big-endian; 2L words, word n at byte 4n):
//   OFFSET  SIZE  DESCRIPTION
//   0       2     L, the record length in 8-byte units
//   2       2     not interpreted (191 in records made in memory)
//   4       1     type byte (above 128: the negative type byte-256)
//   5       1     subtype
//   6       2     view or backplane number (signed)
//   10      1     layer
//   12      1     display flags: bit 1 pickable, bit 2 shown (bit 6 for
//                 types 13 and 163), bit 7 own colour present
//   13      1     bit 7 blanked, bits 0-6 colour index
//   14      1     line thickness
//   15      1     bits 4-7 line type minus 1
//   4n      4     link n (1 <= n <= 2L-1), record number in the low 24 bits
//   20      4     link 5: the entity's Data record (its entity number)
//   28      4     link 7: next record of the ring
//   32      2     pointer count c
//   36+4k   4     pointer k (1 <= k <= c): key in the top byte, record number
//
// Every accessor gives its stated negative value when a read falls outside
// the loaded block; links are also refused when the record they name lies
// outside the loaded block.
#ifndef KW_CATIA4_MODEL_INDEX_RECORDS_H
#define KW_CATIA4_MODEL_INDEX_RECORDS_H

#include <cstdint>

#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/model_state.h"

constexpr int32_t KW_TYPE_UNREADABLE = -9999;   // type of a record outside the Index block

// ---- Types ----
namespace index_records_detail {
// Type bytes that the remapping turns into another code than the byte itself
// (or byte - 256 above 128), some by the record's links or the reader phase:
// a table of the 256 bytes, as every walk step asks.
struct RemappedTypeBytes {
    bool remapped[256];
    constexpr RemappedTypeBytes() : remapped() {
        const int bytes[] = {12, 14, 16, 17, 21, 22, 23, 24, 82, 86, 87, 88, 131, 232, 249, 253, 254};
        for (int b : bytes) remapped[b] = true;
    }
};
inline constexpr RemappedTypeBytes remapped_type_bytes{};
// For a type byte b (0 to 255).
constexpr bool remapped_type_byte(int b) { return remapped_type_bytes.remapped[b]; }
// The remapping of such a byte for the record at w.
int32_t remapped_type(int32_t w);
}  // namespace index_records_detail

// Remapped type code (inline: every walk step asks).
inline int32_t get_entity_type(int32_t w) {
    const unsigned char* p = block_bytes_at(KW_INDEX_BLOCK, 4 * static_cast<int64_t>(w) + 4, 2);
    if (!p) return KW_TYPE_UNREADABLE;
    const int b = p[0];
    if (index_records_detail::remapped_type_byte(b)) return index_records_detail::remapped_type(w);
    return b <= 128 ? b : b - 256;
}
// Subtype byte 0 to 255; -1 when unreadable.
inline int32_t get_entity_subtype(int32_t w) {
    const unsigned char* p = block_bytes_at(KW_INDEX_BLOCK, 4 * static_cast<int64_t>(w) + 5, 1);
    return p ? *p : -1;
}
int32_t get_entity_type_at(int32_t a);     // get_entity_type(a / 4)
int32_t get_entity_subtype_at(int32_t a);  // -9999 for a negative a
// Raw type byte, subtype and view at bytes 4 to 7: 0, or -2 / -3 (outputs untouched).
int get_index_type_fields(int32_t a, int32_t* type, int32_t* subtype, int32_t* view);
// Pipe ring of a type-131 record: 163, or a negative code (-1001 ... -1023).
int32_t classify_pipe_ring(int32_t w);

// Reader phases that change the remapping: a CSG solid being read (type
// byte 232) and a skin being read (type byte 253).
void set_csg_solid_reading(int on);
void set_skin_reading(int on);
int get_skin_reading();

// ---- Links and pointers ----
int32_t entity_index_word6(int32_t a);        // signed 16 bits at byte 6; -1 when unreadable
// Word index of the record link n names, or -1 (inline below).
inline int32_t get_index_link(int32_t w, int n);
int32_t get_index_data_pointer(int32_t a);    // Data byte offset of link 5; 0 stays 0; -2 unreadable
int32_t next_index_record(int32_t a);         // link 7 as a byte offset; -2 unreadable
int32_t index_link6_offset(int32_t a);        // link 6 as a byte offset; -2 unreadable
// Data word at d, low 24 bits, as an Index byte offset (-8 for record 0); -2 unreadable.
inline int32_t data_pointer_at(int32_t d) {
    const unsigned char* p = block_bytes_at(KW_DATA_BLOCK, d, 4);
    return p ? static_cast<int32_t>(load_be32(p) & 0xFFFFFFu) * 8 - 8 : -2;
}
int32_t index_word_count(int32_t a);          // pointer count at byte 32; -2 unreadable
int32_t index_pointer_n(int32_t a, int k);    // byte offset of pointer k; 0, -1, -2
// Pointer k with its key (top byte, sign-extended): the byte offset, -1 (no
// such pointer or record number 0), -999 (read failed); key -1 first.
int32_t index_pointer_with_key(int32_t a, int k, int32_t* key);
// Byte offset of the n-th pointer carrying the key, or the negative result
// that ended the list; 0 for n <= 0.
int32_t find_nth_member_of_type(int32_t a, int key, int n);
// Among words 10 to 2L-1, the n-th non-zero word whose top byte is the key:
// its record as a word index, or -1.
int32_t index_link_with_key(int32_t w, int key, int n);

// Index record word n of record w as stored (big-endian decoded); false
// when outside the block. (Inline, as the next one: every walk step asks.)
inline bool index_word(int32_t w, int n, int32_t* value) {
    const unsigned char* p = block_bytes_at(KW_INDEX_BLOCK, 4 * (static_cast<int64_t>(w) + n), 4);
    if (!p) return false;
    *value = static_cast<int32_t>(load_be32(p));
    return true;
}
namespace index_records_detail {
// get_index_link of link 5 (the Data record), whose stored value may need repair.
int32_t data_link(int32_t w);
// The word index of record number v of a link, when v lies within the Data
// length and the record inside block; else -1.
inline int32_t linked_record(int64_t v, int block) {
    int32_t data_length = 0;
    get_data_length(&data_length);
    if (v < 1 || v > data_length) return -1;
    if ((v - 1) * 8 >= get_block_size(block)) return -1;
    return static_cast<int32_t>((v - 1) * 2);
}
}  // namespace index_records_detail

// Every link but 5 names an Index record: its record number, when the record
// (length L) holds word n (2L > n) and the number lies within the Data length
// and inside the Index block.
inline int32_t get_index_link(int32_t w, int n) {
    if (n == 5) return index_records_detail::data_link(w);
    if (w < 0 || n < 0) return -1;
    const unsigned char* p = block_bytes_at(KW_INDEX_BLOCK, 4 * static_cast<int64_t>(w), 4 * (static_cast<int64_t>(n) + 1));
    if (!p) return -1;
    const int32_t length = static_cast<int16_t>(load_be16(p));
    if (2 * length < n + 1) return -1;
    const int64_t v = load_be32(p + 4 * static_cast<int64_t>(n)) & 0xFFFFFFu;
    return index_records_detail::linked_record(v, KW_INDEX_BLOCK);
}

// ---- Several fields of one record with one check ----
// A walk step reads the type, subtype and several links of one record: the
// record's first `bytes` bytes are checked once, and the fields are then
// read from them with the same answers as the accessors above give.

// The first `bytes` bytes of Index record w (word index); null when they do
// not all lie inside the Index block (the caller then asks the accessors).
inline const unsigned char* index_record_bytes(int32_t w, int64_t bytes) {
    return block_bytes_at(KW_INDEX_BLOCK, 4 * static_cast<int64_t>(w), bytes);
}
// get_entity_type(w), from the first 6 bytes p of the record.
inline int32_t entity_type_of(int32_t w, const unsigned char* p) {
    const int b = p[4];
    if (index_records_detail::remapped_type_byte(b)) return index_records_detail::remapped_type(w);
    return b <= 128 ? b : b - 256;
}
// get_index_link(w, n) for n other than 5, from the first 4(n+1) bytes p of the record.
inline int32_t index_link_of(const unsigned char* p, int n) {
    const int32_t length = static_cast<int16_t>(load_be16(p));
    if (2 * length < n + 1) return -1;
    const int64_t v = load_be32(p + 4 * static_cast<int64_t>(n)) & 0xFFFFFFu;
    return index_records_detail::linked_record(v, KW_INDEX_BLOCK);
}

// Prefetches for a walk along link 7 that found its entity in the record
// whose first 32 bytes p were checked: its next call steps on to the record
// of link 7 (asked for by the call before, so read now) and finds the next
// entity there or further on. The memory is asked for the record after that
// one and for the Data record that the first one's link 5 names. A prefetch
// reads nothing an answer depends on; records outside their block are not
// asked for.
inline void prefetch_walk_ahead(const unsigned char* p) {
    const int32_t w = index_link_of(p, 7);
    const unsigned char* q = w < 0 ? nullptr : index_record_bytes(w, 32);
    if (!q) return;
    const ModelBlockView& index = get_block_view(KW_INDEX_BLOCK);
    const int64_t after = (static_cast<int64_t>(load_be32(q + 28) & 0xFFFFFFu) - 1) * 8;
    if (after >= 0 && after < index.size) __builtin_prefetch(index.bytes + after);
    const ModelBlockView& data = get_block_view(KW_DATA_BLOCK);
    const int64_t d = (static_cast<int64_t>(load_be32(q + 20) & 0xFFFFFFu) - 1) * 8;
    if (d >= 0 && d < data.size) __builtin_prefetch(data.bytes + d);
}

// Whether a word index names the start of a record inside the Index block.
inline bool index_record_inside(int64_t w) { return w >= 0 && 4 * w + 8 <= get_block_size(KW_INDEX_BLOCK); }
// Word index (r-1)*2 of Index record r; -1 when the record is not inside the Index block.
inline int32_t index_record_word(int64_t record) {
    int64_t w = (record - 1) * 2;
    return (record >= 1 && index_record_inside(w)) ? static_cast<int32_t>(w) : -1;
}

#endif
