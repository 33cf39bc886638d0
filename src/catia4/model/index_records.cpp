// Index records of a CATIA V4 model (layout in index_records.h).
#include "catia4/model/index_records.h"

#include <climits>

#include "base/run_options.h"
#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/entity_creation.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"

// Decodes big-endian Index records in the loaded block into remapped types, links and pointers. A
// type lookup enters remap_type at depth 0, and for a few type bytes the answer depends on
// neighbouring records, whose types are then asked at depth 1 so that lookups do not nest further.
// The two flags below, the run options and the model environment also steer the remapping, so one
// unchanged record can have different types in different phases, and the phase must be set before
// types are asked. Functions taking w expect a word index, those taking a expect a byte offset,
// which is 4 * w.
static int csg_solid_reading = 0;   // 1 while a CSG solid is being read
static int skin_reading = 0;        // 1 while a skin is being read

// The flag alters the types given for type byte 232 although no stored byte changes, so it is
// announced as a model change, even when it already had this value.
void set_csg_solid_reading(int on) {
    csg_solid_reading = on ? 1 : 0;
    note_model_changed();
}
void set_skin_reading(int on) {
    skin_reading = on ? 1 : 0;
    note_model_changed();
}
int get_skin_reading() { return skin_reading; }

// ---- Checked reads ----

static const unsigned char* index_bytes(int64_t offset, int64_t length) {
    return block_bytes_at(KW_INDEX_BLOCK, offset, length);
}

static bool record_length(int64_t a, int32_t* length) {
    const unsigned char* p = index_bytes(a, 2);
    if (!p) return false;
    *length = static_cast<int16_t>(load_be16(p));
    return true;
}

// A stored record number (low 24 bits) as a byte offset, -8 for record 0.
static int32_t record_offset(uint32_t word) { return static_cast<int32_t>(word & 0xFFFFFFu) * 8 - 8; }

// ---- Types ----

static int32_t shallow_type(int32_t w);

// The remapped type. `depth` 0 follows links (types 17 and 131); deeper
// calls stand in for the answers those rules can give, which is enough for
// the comparisons made with them and keeps a cycle of links from recursing.
static int32_t remap_type(int32_t w, int depth) {
    const unsigned char* p = index_bytes(4 * static_cast<int64_t>(w) + 4, 2);
    if (!p) return KW_TYPE_UNREADABLE;
    int b = p[0];
    int s = p[1];
    switch (b) {
        case 12: return 24;
        case 14: return s == 2 ? 15 : 14;
        case 16:
            if (!model_environment().allow_pol) return 16;
            [[fallthrough]];
        case 17: {
            if (depth > 0) return 117;
            int32_t a = get_index_link(w, 10);
            // Type 317 needs a record of type -2 and subtype 1 behind link 10 or link 11, but link
            // 11 is looked at only when link 10 already leads to a type -2 record. A link back to
            // the record itself does not count.
            if (a < 0 || a == w || shallow_type(a) != -2) return 117;
            if (get_entity_subtype(a) == 1) return 317;
            int32_t c = get_index_link(w, 11);
            if (c >= 0 && c != w && shallow_type(c) == -2 && get_entity_subtype(c) == 1) return 317;
            return 117;
        }
        case 21:
        case 22:
        case 23:
        case 24:
            if (s == 103) return 164;
            if (s == 101) return 165;
            return -b;
        case 82:
        case 86:
        case 87:
        case 88: return b + 100;
        // At depth 0 a ring that fails its checks gives its negative code, such as -1005, as the
        // type itself, so callers can meet values below -1000 here.
        case 131: return depth > 0 ? 163 : classify_pipe_ring(w);
        case 232:
            if (csg_solid_reading) {
                if (s >= 5 && s <= 7) return s;
                if (s == 16 && model_environment().allow_pol) return 117;
            }
            // The subtype is taken as signed: 3 gives 203, while 255 counts as -1 and gives 199.
            return 200 + static_cast<int8_t>(s);
        case 249: return 12;
        case 253:
            // Outside these two conditions the result is the plain 253 - 256 = -3, the same as the
            // default rule gives.
            if ((s == 52 && skin_reading) || (run_options.csg_entity > 0 && s == 0)) return 13;
            return -3;
        case 254:
            if (run_options.csg_entity > 0 && s == 0) return 7;
            return -2;
        default: return b <= 128 ? b : b - 256;
    }
}

static int32_t shallow_type(int32_t w) { return remap_type(w, 1); }

int32_t index_records_detail::remapped_type(int32_t w) { return remap_type(w, 0); }

int32_t get_entity_type_at(int32_t a) { return get_entity_type(a / 4); }

// The test comes before the division because -2 / 4 truncates to 0, which would name the first
// record.
int32_t get_entity_subtype_at(int32_t a) { return a < 0 ? -9999 : get_entity_subtype(a / 4); }

int get_index_type_fields(int32_t a, int32_t* type, int32_t* subtype, int32_t* view) {
    unsigned char b[4];
    int r = model_block_read(0, KW_INDEX_BLOCK, static_cast<int64_t>(a) + 4, 4, b);
    if (r != 0) return r;
    *type = b[0];
    *subtype = b[1];
    *view = static_cast<int16_t>(load_be16(b + 2));
    return 0;
}

// Accepts the record when its links 10, 11 and 12 all name one other record a of type -23, and the
// ring of link 11 from a returns to a after at least one member. A member has type -24 and subtype
// 0 to 3, and its links 12 and 13 must lead to type -21 records. Other records on the ring are
// passed over.
int32_t classify_pipe_ring(int32_t w) {
    int32_t a = get_index_link(w, 10);
    int32_t b = get_index_link(w, 11);
    int32_t c = get_index_link(w, 12);
    if (b != a || c != a) return -1001;
    if (a < 0) return -1011;
    if (a == w) return -1021;
    if (shallow_type(a) != -23) return -1002;
    int32_t limit = 0;
    get_entity_limit(&limit);
    int members = 0;
    int32_t x = get_index_link(a, 11);
    for (int32_t step = 0;; ++step) {
        if (x < 0) return -1012;
        if (x == w) return -1022;
        // Closure is tested before the step bound, so a ring with exactly `limit` records besides
        // a still closes. The bound stops a chain that loops without coming back to a or w.
        if (x == a) return members > 0 ? 163 : -1003;
        if (step >= limit) {
            report_model_damage(KW_INDEX_BLOCK, 4 * static_cast<int64_t>(a),
                                "the pipe ring does not close within %d steps", limit);
            return -1012;
        }
        int32_t s = get_entity_subtype(x);
        if (shallow_type(x) == -24 && s >= 0 && s <= 3) {
            int32_t l12 = get_index_link(x, 12);
            int32_t l13 = get_index_link(x, 13);
            if (l12 < 0 || l13 < 0) return -1013;
            if (l12 == w || l13 == w) return -1023;
            if (shallow_type(l12) != -21 || shallow_type(l13) != -21) return -1005;
            ++members;
        }
        x = get_index_link(x, 11);
    }
}

// ---- Links and pointers ----

int32_t entity_index_word6(int32_t a) {
    const unsigned char* p = index_bytes(static_cast<int64_t>(a) + 6, 2);
    return p ? static_cast<int16_t>(load_be16(p)) : -1;
}

int32_t index_records_detail::data_link(int32_t w) {
    constexpr int n = 5;
    if (w < 0) return -1;
    int32_t length = 0;
    if (!record_length(4 * static_cast<int64_t>(w), &length)) return -1;
    // Word 5 exists only in a record of at least 6 words, so L must be 3 or more.
    if (2 * length < n + 1) return -1;
    int32_t word = 0;
    if (!index_word(w, n, &word)) return -1;
    // Without full_dra the top byte stays part of the number: 0x01000005 is then 16777221, not 5,
    // and linked_record checks it as such.
    int64_t v = model_environment().full_dra ? static_cast<uint32_t>(word) & 0xFFFFFFu : word;
    // Only a stored zero is handed to repair; a non-zero number out of range ends as -1.
    if (v == 0) v = repair_data_address(w);
    return linked_record(v, KW_DATA_BLOCK);
}

int32_t get_index_data_pointer(int32_t a) {
    const unsigned char* p = index_bytes(static_cast<int64_t>(a) + 20, 4);
    if (!p) return -2;
    int64_t v = static_cast<int32_t>(load_be32(p));
    if (model_environment().full_dra) v &= 0xFFFFFF;
    if (v == 0) return 0;
    // Computed in 64 bits because an unmasked word times 8 can exceed 32 bits; record 5 gives 5 *
    // 8 - 8 = 32.
    int64_t offset = v * 8 - 8;
    if (offset > INT32_MAX || offset < INT32_MIN) return -2;
    return static_cast<int32_t>(offset);
}

// Unlike get_index_link, this does not check that the target lies in the block. A stored record
// number 0 gives -8, distinct from the -2 of a failed read.
int32_t next_index_record(int32_t a) {
    const unsigned char* p = index_bytes(static_cast<int64_t>(a) + 28, 4);
    return p ? record_offset(load_be32(p)) : -2;
}

int32_t index_link6_offset(int32_t a) {
    const unsigned char* p = index_bytes(static_cast<int64_t>(a) + 24, 4);
    return p ? record_offset(load_be32(p)) : -2;
}

int32_t index_word_count(int32_t a) {
    const unsigned char* p = index_bytes(static_cast<int64_t>(a) + 32, 2);
    return p ? static_cast<int16_t>(load_be16(p)) : -2;
}

int32_t index_pointer_n(int32_t a, int k) {
    int32_t count = index_word_count(a);
    if (count == -2) return -2;
    if (count < k) return -1;
    const unsigned char* p = index_bytes(static_cast<int64_t>(a) + 36 + 4 * static_cast<int64_t>(k), 4);
    if (!p) return -2;
    uint32_t word = load_be32(p);
    if ((word & 0xFFFFFFu) == 0) return 0;
    return record_offset(word);
}

int32_t index_pointer_with_key(int32_t a, int k, int32_t* key) {
    *key = -1;
    int32_t length = 0;
    if (!record_length(a, &length)) return -999;
    // The record length, not the pointer count, sets the limit here. With L = 6 the record has 48
    // bytes: pointer 2 ends at 36 + 8 + 4 = 48 and fits, pointer 3 would end at 52 and gives -1.
    if (static_cast<int64_t>(length) * 8 < 36 + 4 * static_cast<int64_t>(k) + 4) return -1;
    const unsigned char* p = index_bytes(static_cast<int64_t>(a) + 36 + 4 * static_cast<int64_t>(k), 4);
    if (!p) return -999;
    uint32_t word = load_be32(p);
    if ((word & 0xFFFFFFu) == 0) return -1;
    *key = static_cast<int8_t>(word >> 24);
    return record_offset(word);
}

// A pointer with record number 0 ends the search even if later ones carry the key. Keys compare
// sign-extended, so a top byte of 0xFF matches -1, not 255.
int32_t find_nth_member_of_type(int32_t a, int key, int n) {
    if (n <= 0) return 0;
    int found = 0;
    // The record length (at most 32767 units) bounds the pointers examined.
    for (int k = 1;; ++k) {
        int32_t carried = -1;
        int32_t r = index_pointer_with_key(a, k, &carried);
        if (r < 0) return r;
        if (carried == key && ++found == n) return r;
    }
}

int32_t index_link_with_key(int32_t w, int key, int n) {
    int32_t length = 0;
    if (w < 0 || !record_length(4 * static_cast<int64_t>(w), &length)) return -1;
    int32_t index_length = 0;
    get_index_length(&index_length);
    int found = 0;
    for (int word_n = 10; word_n <= 2 * length - 1; ++word_n) {
        int32_t word = 0;
        if (!index_word(w, word_n, &word)) return -1;
        uint32_t u = static_cast<uint32_t>(word);
        // Masking the key lets -1 and 255 both match a top byte of 0xFF. Zero words are skipped,
        // so gaps do not end the search.
        if (u == 0 || static_cast<int>((u >> 24) & 0xFF) != (key & 0xFF)) continue;
        if (++found < n) continue;
        int64_t r = u & 0xFFFFFFu;
        // A matching word with record number 0 has already been counted, so as the n-th match it
        // gives -1 instead of moving on to the next.
        if (r == 0 || r > index_length || !index_record_inside((r - 1) * 2)) return -1;
        return static_cast<int32_t>((r - 1) * 2);
    }
    return -1;
}
