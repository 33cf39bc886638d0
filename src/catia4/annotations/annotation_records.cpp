// Annotation sub-records and the type, kind and chain accessors (layouts in
// annotation_records.h).
//
// Sections: sub-record access; type and standard; flags; chains.
#include "catia4/annotations/annotation_records.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "catia4/annotations/drafting_standard.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_state.h"
#include "gco/objects/dimension2.h"

// ---- Sub-record access ----

bool read_annot_record(int32_t d, int t, RecordBytes* rec, int32_t* status) {
    int32_t local = 0;
    int32_t* s = status ? status : &local;
    // The buffer may be reused by the caller, so it is emptied first and bytes of an earlier
    // record are not mixed with this one.
    rec->bytes.clear();
    return get_entity_dra(d, t, 1, rec->bytes, s);
}

bool record_double(const RecordBytes& rec, int64_t at, double* v) {
    // The range is tested before the bytes are indexed; on false *v is left as it was.
    if (!rec.has(at, 8)) return false;
    *v = read_buffer_double(&rec.bytes[static_cast<size_t>(at)]);
    return true;
}

bool AnnotParams::load(int32_t d) {
    if (!read_annot_record(d, 161, &rec)) return false;
    // The words at 0, 2, 4 and 8 are taken; the one at 6 is passed over.
    if (!rec.s16(0, &w0) || !rec.s16(2, &w1) || !rec.s16(4, &w2) || !rec.s16(8, &w4)) return false;
    // A negative count would move a later section start backwards, over the sections before it.
    if (w0 < 0 || w1 < 0 || w2 < 0 || w4 < 0) return false;
    double_at = 16;
    // With w0 = 3, w1 = 2, w2 = 4 and w4 = 5 the 4-byte items start at 8 * 7 = 56, the 16-bit
    // items at 56 + 16 = 72 and the byte items at 72 + 10 = 82, so the record needs at least 82
    // bytes.
    float_at = 8 * (2 + static_cast<int64_t>(w0) + w1);
    short_at = float_at + 4 * static_cast<int64_t>(w2);
    byte_at = short_at + 2 * static_cast<int64_t>(w4);
    // The three counted sections must lie inside the record; the byte
    // section is bounded by the record's end.
    return byte_at <= rec.size();
}

bool AnnotParams::dbl(int64_t k, double* v) const {
    // One index runs over both groups of 8-byte items: with w0 = 3, item 3 is the first of the w1
    // group.
    if (k < 0 || k >= static_cast<int64_t>(w0) + w1) return false;
    return record_double(rec, double_at + 8 * k, v);
}

bool AnnotParams::flt(int64_t k, double* v) const {
    if (k < 0 || k >= w2) return false;
    return rec.f32(float_at + 4 * k, v);
}

bool AnnotParams::shr(int64_t k, int* v) const {
    if (k < 0 || k >= w4) return false;
    return rec.s16(short_at + 2 * k, v);
}

bool AnnotParams::byt(int64_t k, int* v) const {
    // The byte section has no count, so the upper limit is left to rec.u8. A negative k must be
    // stopped here, as it would reach back into the 16-bit items.
    if (k < 0) return false;
    return rec.u8(byte_at + k, v);
}

// ---- Type and standard ----

namespace {

const char* unsupported_type_name(int type) {
    switch (type) {
        case 7: return "slope";
        case 11: return "GDT";
        case 12: return "datum feature";
        case 13: return "datum target";
        case 14: return "balloon";
        default: return "";
    }
}

// A type added here also needs a case in annotation_dimension_type, or its dimension2 keeps the
// type it was created with.
bool supported_type(int type) { return (type >= 1 && type <= 6) || type == 9 || type == 15; }

}  // namespace

int get_annotation_type(int32_t d, int32_t* type, int32_t* sub_type) {
    RecordBytes r;
    int t = 0, s = 0;
    if (!read_annot_record(d, 160, &r) || !r.u8(4, &t) || !r.u8(5, &s)) return -2;
    // An unsupported type is no failure: the caller gets status 0, type 0 and the sub-type as
    // read.
    if (!supported_type(t)) {
        // Straight into the progress file, every time the type is met.
        progress_line("Warning: Annotation type %d - %s not currently supported\n", t, unsupported_type_name(t));
        t = 0;
    }
    *type = t;
    *sub_type = s;
    return 0;
}

int get_dim_standard(int32_t d, int32_t* standard) {
    *standard = 0;
    RecordBytes r;
    int s = 0;
    if (!read_annot_record(d, 160, &r) || !r.u8(1, &s)) return -2;
    int32_t replaced = 0;
    // The override replaces the byte only after it was read, so a missing sub-record 160 gives -2
    // even when an override is set.
    if (dim_standard_override(&replaced)) s = replaced;
    *standard = s;
    return 0;
}

// ---- Flags ----

int annot_chain_flag(int32_t d, int32_t* flag) {
    *flag = 0;
    RecordBytes r;
    int b = 0;
    if (!read_annot_record(d, 160, &r) || !r.u8(19, &b)) return -2;
    *flag = b == 2 ? 1 : 0;
    return 0;
}

int annot_kind4_flag(int32_t d, int32_t* flag) {
    RecordBytes r;
    int b = 0;
    if (!read_annot_record(d, 163, &r) || !r.u8(2, &b)) return -2;
    *flag = b == 4 ? 1 : 0;
    return 0;
}

int annot_single_extension_flag(int32_t d, int32_t* flag) {
    // Unlike annot_chain_flag, *flag is not cleared first and keeps the caller's value on every
    // failing return.
    RecordBytes r;
    if (!read_annot_record(d, 163, &r)) return -2;
    int32_t type = 0, sub = 0;
    int status = get_annotation_type(d, &type, &sub);
    // Shifted by 10 so that a failed type read (-2) comes out as -12, apart from this function's
    // own -2.
    if (status != 0) return status - 10;
    int code = 0;
    if (!r.u8(4, &code)) return -2;
    // The flag word moves behind the optional blocks. A radius with code 2 and the kind-4 block
    // has it at 48 + 24 + 16 = 88, a chamfer always at 48.
    int64_t at = 48;
    if (type == 3) at += 16;
    if (code == 2 && type != 6) at += 24;
    if (type == 4) {
        int32_t k4 = 0;
        if (annot_kind4_flag(d, &k4) != 0) return -20;
        if (k4) at += 16;
    }
    int word = 0;
    if (!r.s16(at, &word)) return KW_ANNOT_BAD_INDEX;
    *flag = word == 1 ? 1 : 0;
    return 0;
}

int annot_dual_value_mode(int32_t d, int32_t* mode) {
    RecordBytes r;
    int32_t lookup = 0;
    // Subtracting 1 keeps a lookup status of 0 from passing as success: it becomes -1.
    if (!read_annot_record(d, 164, &r, &lookup)) return lookup - 1;
    int32_t type = 0, sub = 0;
    int status = get_annotation_type(d, &type, &sub);
    if (status != 0) return status;
    int vmode = 0;
    if (!r.s16(2, &vmode)) return -2;
    // Outside chamfers only value mode 2 is dual; every other mode gives 0 without an error.
    if (type != 6) {
        *mode = vmode == 2 ? 1 : 0;
        return 0;
    }
    if (vmode == 1) {
        *mode = 0;
    } else if (vmode == 4) {
        *mode = 1;
    } else if (vmode == 2) {
        // A chamfer in mode 2 is dual only when neither format code is angular and the two differ:
        // codes 3 and 4 give 1, while 3 and 6, or 3 and 3, give 0.
        int c1 = 0, c2 = 0;
        if (!r.s16(28, &c1) || !r.s16(60, &c2)) return -2;
        auto angular = [](int c) { return c == 6 || c == 7 || c == 8 || c == 9 || c == 12 || c == 13; };
        *mode = (!angular(c1) && !angular(c2) && c1 != c2) ? 1 : 0;
    } else {
        return -4;
    }
    return 0;
}

void set_tolerance_type(int code, dim2_value_format* value) {
    if (!value) return;
    // Codes outside 1 to 7 leave tolerance_type unchanged.
    if (code == 1 || code == 3) value->tolerance_type = 1;
    else if (code == 2 || code == 4) value->tolerance_type = 3;
    else if (code >= 5 && code <= 7) value->tolerance_type = 10;
}

// ---- Chains ----

namespace {

// Index byte offset of the entity whose data is at d; negative when none.
int32_t annotation_index_record(int32_t d) {
    if (d < 0) return -2;
    return data_pointer_at(d);
}

// 3, 1 or 2 for a chain member at Index offset a, or -3 for a missing pointer.
int member_position(int32_t a) {
    // The next link is tested first, so a lone member, with the head on both sides, is 3 and not
    // 1. In a chain of A, B and C the positions are 1, 2 and 3.
    const int32_t next = find_nth_member_of_type(a, 122, 2);
    if (next < 0) return -3;
    if (get_entity_type_at(next) == 98) return 3;
    const int32_t previous = find_nth_member_of_type(a, 122, 1);
    if (previous < 0) return -3;
    return get_entity_type_at(previous) == 98 ? 1 : 2;
}

}  // namespace

int annot_chain_role(int32_t d, int32_t* kind) {
    *kind = 0;
    int32_t flag = 0;
    int status = annot_chain_flag(d, &flag);
    if (status != 0) return status - 10;
    if (!flag) return 0;
    const int32_t a = annotation_index_record(d);
    if (a < 0) return -2;
    const int32_t own = get_entity_type_at(a);
    if (own == 98) {
        *kind = 4;
        return 0;
    }
    // The header byte marks a chain element, but the Index type is neither head nor member.
    if (own != -123) return -4;
    const int p = member_position(a);
    if (p < 0) return p;
    *kind = p;
    return 0;
}

int annot_chain_position(int32_t d, int32_t* position) {
    *position = 0;
    const int32_t a = annotation_index_record(d);
    if (a < 0) return -2;
    // Goes by the Index type alone, without the header flag annot_chain_role needs. The head
    // therefore gives 0 here and 4 there.
    if (get_entity_type_at(a) != -123) return 0;
    const int p = member_position(a);
    if (p < 0) return p;
    *position = p;
    return 0;
}

int walk_to_chain_head(int32_t a, int ring_status, int32_t* head) {
    *head = 0;
    // The walk is bounded by the number of Index records: a ring of members
    // that never reaches its head ends with a status instead of walking on.
    int32_t bound = 0;
    get_index_length(&bound);
    int64_t steps = 0;
    while (get_entity_type_at(a) == -123) {
        // Counted before the link is followed: with 3 Index records the fifth step gives up and
        // returns ring_status.
        if (++steps > static_cast<int64_t>(bound) + 1) return ring_status;
        a = find_nth_member_of_type(a, 122, 2);
        if (a < 0) return -3;
    }
    if (get_entity_type_at(a) != 98) return -4;
    const int32_t data = get_index_data_pointer(a);
    if (data < 1) return -5;
    *head = data;
    return 0;
}

int chain_head_byte(int32_t d, size_t at, int32_t* value) {
    *value = 0;
    const int32_t a = annotation_index_record(d);
    if (a < 0) return -2;
    // Also the way out for the head itself, whose own sub-record 167 is not read. A value of 0 can
    // thus mean no member or a stored 0.
    if (get_entity_type_at(a) != -123) return 0;
    int32_t head = 0;
    const int status = walk_to_chain_head(a, KW_ANNOT_CHAIN_RING, &head);
    if (status != 0) return status;
    RecordBytes r;
    int b = 0;
    // The walk gives the head's data address, which is what the sub-record reader expects.
    if (!read_annot_record(head, 167, &r) || !r.u8(at, &b)) return -6;
    *value = b;
    return 0;
}

int annot_chain_mode(int32_t d, int32_t* mode) { return chain_head_byte(d, 4, mode); }
