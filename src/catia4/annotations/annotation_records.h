// Sub-records 160 to 167 of a CATIA V4 annotation entity (type 98) and of the
// members of an annotation chain (type -123), and the accessors of the
// annotation's type, drafting standard, dual-value mode and chain position.
//
// Every accessor takes the annotation's data address d ((entity number - 1)
// times 8), reads the sub-records it needs afresh into its own buffer (a
// checked RecordBytes copy freed on every path) and returns 0 or a negative
// status; outputs are written only as each one states. Byte positions are
// offsets in the sub-record data (without its 8-byte header); integers are
// big-endian, 16-bit words signed, bytes unsigned; floats and doubles are in
// the model's number form (IBM hexadecimal for MVS models, IEEE otherwise).
//
// Sub-record 160, annotation header:
//   OFFSET  SIZE  DESCRIPTION
//   1       1     drafting standard: 1 ISO, 2 ANSI, 3 DIN, 4 JIS, 5 ASME
//   4       1     type: 1 distance, 2 length, 3 angular, 4 radius, 5 diameter,
//                 6 chamfer, 7 slope, 9 simple text, 11 GDT, 12 datum feature,
//                 13 datum target, 14 balloon, 15 text with leader
//   5       1     sub-type
//   19      1     2 for an element of an annotation chain
//   24      8     note text angle (radians); 32, 40 note anchor (x, y)
//
// Sub-record 161, parameters in four sections:
//   0       16    eight 16-bit words: w0 + w1 8-byte items, w2 4-byte items,
//                 w4 16-bit items (w1 alone also an option: 2 marks extra
//                 items of radius and diameter annotations)
//   16      ...   the 8-byte items, then the 4-byte items (from byte
//                 8 (2 + w0 + w1)), the 16-bit items, the byte items
// Item k of a section is addressed by its 0-based index; an index outside
// its section, or a byte item past the record, is refused (KW_ANNOT_BAD_INDEX).
//
// Sub-record 163, geometry (S: +16 for type 3, +24 when byte 4 is 2 and the
// type is not 6, +16 for a radius whose byte 2 is 4):
//   1       1     which point a single extension line starts from
//   2       1     4: the radius variant with an extra 16-byte block
//   4       1     value position code (2: an extra 24-byte block)
//   5       1     number of dimension line components
//   8-55    6x8   main points (8, 16), (24, 32), arc centre (40, 48)
//   42      1     signed, with code 2: line components minus 1 (58 for type 3
//                 and for type 2 sub-type 2)
//   48+S    2     1 when the annotation has a single extension line
//   48      2     type 15: number of leaders; leader blocks from 56
//   69, 70  1     chamfer: value position codes
// Leader block (type 15): a 16-byte head (byte 8 signed item count m, byte
// 11 not 8: 8 more head bytes, byte 13 end kind), then m items of 24 bytes.
//
// Sub-record 164, values: 16-bit value mode at 2, tolerance count at byte 5,
// 32-byte value blocks from 8 (40 bytes when the word at 30 is 48); chamfer
// format codes at 28 and 60.
// Sub-record 165, texts: 16-bit item count at 2, items from 24 (16-bit count
// L at 0, kind at 4, group tag at 7; 28 + L rounded up to 4 bytes).
// Sub-record 166, graphic tokens: word 1 low byte the token count, word 3
// the option bits, tokens from word 5.
// Sub-record 167 (chain head only): byte 4 the chain mode.
//
// Chains: the head is a type-98 entity, its members type -123 (type byte
// 133); in each element's Index record the first pointer with key 122 leads
// to the previous element and the second to the next.
#ifndef KW_CATIA4_ANNOTATIONS_ANNOTATION_RECORDS_H
#define KW_CATIA4_ANNOTATIONS_ANNOTATION_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "catia4/model/record_bytes.h"

struct dim2_value_format;

// Status of a read whose index or offset lies outside its section or record.
constexpr int KW_ANNOT_BAD_INDEX = -99;
// Status of annot_chain_mode when the walk meets more members than the model
// has Index records (a ring that never reaches its head).
constexpr int KW_ANNOT_CHAIN_RING = -7;

// ---- Sub-record access ----
// Sub-record t of the annotation at d into rec (true), or false with the
// lookup's status in *status when given (left alone while the sub-records
// come from a context buffer).
bool read_annot_record(int32_t d, int t, RecordBytes* rec, int32_t* status = nullptr);

// Walks the text items of sub-record 165: on_item(kind) per item, up to the
// announced count; false when the record ends before that count.
template <typename OnItem>
bool walk_text_items(const RecordBytes& r, OnItem on_item) {
    int count = 0;
    if (!r.s16(2, &count)) return false;
    int64_t at = 24;
    int first_tag = -1;
    for (int i = 0; i < count; ++i) {
        int length = 0, kind = 0, tag = 0;
        if (!r.has(at, 28) || !r.s16(at, &length) || !r.u8(at + 4, &kind) || !r.u8(at + 7, &tag))
            return false;
        length &= 0xFFFF;
        on_item(kind);
        if (first_tag < 0) first_tag = tag;
        int64_t next = at + 28 + ((static_cast<int64_t>(length) + 3) / 4) * 4;
        int next_count = 0;
        if (tag != first_tag || !r.s16(next, &next_count) || next + (next_count & 0xFFFF) > r.size()) next += 8;
        at = next;
    }
    return true;
}
// An 8-byte file double at byte `at` of the record.
bool record_double(const RecordBytes& rec, int64_t at, double* v);

// Sub-record 161 with its section starts.
struct AnnotParams {
    RecordBytes rec;
    int32_t w0 = 0, w1 = 0, w2 = 0, w4 = 0;   // header counts (w1 also an option)
    int64_t double_at = 16, float_at = 0, short_at = 0, byte_at = 0;   // byte starts of the sections
    // Reads and lays out the record; false when missing or its header does
    // not fit (counts negative or sections past the record).
    bool load(int32_t d);
    bool dbl(int64_t k, double* v) const;
    bool flt(int64_t k, double* v) const;
    bool shr(int64_t k, int* v) const;
    bool byt(int64_t k, int* v) const;
};

// ---- Type, kind and chain accessors ----
int get_annotation_type(int32_t d, int32_t* type, int32_t* sub_type);
int annot_chain_flag(int32_t d, int32_t* flag);
int annot_kind4_flag(int32_t d, int32_t* flag);
int annot_single_extension_flag(int32_t d, int32_t* flag);
// Standard byte 1, replaced by KW_CATIA4_DIM_STD (decimal; a word gives 0;
// read once per model: dim_standard_override, drafting_standard.h).
int get_dim_standard(int32_t d, int32_t* standard);
int annot_dual_value_mode(int32_t d, int32_t* mode);
// 0 no chain; 4 the chain's head; 3, 1, 2 a member by its key-122 pointers.
int annot_chain_role(int32_t d, int32_t* kind);
int annot_chain_position(int32_t d, int32_t* position);
// Tolerance code to the format's tolerance_type (1, 3 -> 1; 2, 4 -> 3; 5-7 -> 10).
void set_tolerance_type(int code, dim2_value_format* value);
int annot_chain_mode(int32_t d, int32_t* mode);
// Byte at of sub-record 167 of the head of the chain the annotation at data
// address d belongs to: 0 with value 0 when it is no chain member, else the
// statuses of walk_to_chain_head, -2 a bad address, -6 the byte unreadable.
int chain_head_byte(int32_t d, size_t at, int32_t* value);
// Walks from the Index record a of a chain member (type -123) along its
// type-122 links to the annotation at the head of the chain and gives that
// annotation's data address in head: 0, or ring_status when the walk meets
// more members than the model has Index records, -3 when a link is missing,
// -4 when the walk ends on no annotation, -5 when the head has no data.
int walk_to_chain_head(int32_t a, int ring_status, int32_t* head);

#endif
