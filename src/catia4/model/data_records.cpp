// Data records of a CATIA V4 model (layout in data_records.h).
#include "catia4/model/data_records.h"

#include <climits>
#include <cstring>
#include <new>

#include "base/message_log.h"
#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"

// The data-record context.
static int32_t context_type = 0;                        // entity type (98 for an annotation)
static int32_t context_entity = 0;                      // entity number
static int32_t context_length = 0;                      // length in 8-byte units
static const unsigned char* context_buffer = nullptr;   // the caller's buffer, or null
// The real size of the buffer, kept apart from the claimed length so that context_dra can check
// one against the other.
static int64_t context_bytes = 0;                       // size of the buffer in bytes

// Reads a signed big-endian 16-bit number at Data byte d. False, with value untouched, when the
// two bytes are not inside the Data block.
static bool data_int16(int64_t d, int32_t* value) {
    const unsigned char* p = block_bytes_at(KW_DATA_BLOCK, d, 2);
    if (!p) return false;
    *value = static_cast<int16_t>(load_be16(p));
    return true;
}

// Reads the sub-record header at h: its type and its length in units. A
// length below one unit or data beyond the Data block is damage.
static bool sub_record_header(int64_t h, int32_t* type, int64_t* units) {
    const unsigned char* p = block_bytes_at(KW_DATA_BLOCK, h, 8);
    if (!p) return false;
    *type = static_cast<int16_t>(load_be16(p + 2));
    *units = static_cast<int32_t>(load_be32(p + 4));
    // The length counts the 8-byte header too, so 1 unit is a header without data. Refusing less
    // than 1 keeps the callers' walks moving forward, and the product is 64-bit, so a huge length
    // cannot wrap past the test.
    if (*units < 1 || *units * 8 > get_block_size(KW_DATA_BLOCK) - h) {
        report_model_damage(KW_DATA_BLOCK, h, "sub-record of type %d claims %lld units", *type,
                            static_cast<long long>(*units));
        return false;
    }
    return true;
}

// Entity numbers count 8-byte units from 1: entity 1 lies at byte 0, entity 3 at byte 16. Numbers
// below 1, or whose offset does not fit 32 bits, give -1.
int32_t entity_data_offset(int32_t entity) {
    int64_t d = (static_cast<int64_t>(entity) - 1) * 8;
    return (entity < 1 || d > INT32_MAX) ? -1 : static_cast<int32_t>(d);
}

// Finds the n-th sub-record of type t in the record at d and, if needed, in one continuation,
// counting matches across both. Gives -3 for a negative d, -4 for n below 1, -2 for damage, -5
// when no match was met and -6 when there were fewer than n. Address and length are written only
// on success.
int find_sub_record(int32_t d, int t, int n, int32_t* address, int32_t* length) {
    if (d < 0) return -3;
    if (n <= 0) return -4;
    int found = 0;
    bool continued = false;
    int64_t record = d;
    for (;;) {
        int32_t count = 0;
        if (!data_int16(record + 10, &count)) return -2;
        int64_t h = record + 16;
        for (int32_t i = 0; i < count && found < n; ++i) {
            int32_t type = 0;
            int64_t units = 0;
            if (!sub_record_header(h, &type, &units)) return -2;
            // The address skips the 8-byte header and the length leaves it out: a header at byte
            // 32 with 3 units gives address 40 and length 16.
            if (type == t && ++found == n) {
                *address = static_cast<int32_t>(h + 8);
                *length = static_cast<int32_t>(units * 8 - 8);
                return 0;
            }
            h += units * 8;
        }
        if (continued) break;
        continued = true;
        // Looked up from d, the first record. A negative code here only ends the search, so a
        // record without a continuation answers -5 or -6, not an error of its own.
        int32_t next = find_continuation_record(static_cast<int32_t>(d));
        if (next <= 0) break;
        record = next;
    }
    return found == 0 ? -5 : -6;
}

int32_t find_continuation_record(int32_t d) {
    int32_t a = data_pointer_at(d);
    if (a <= 0) return -3;
    int32_t owner = get_entity_type_at(a);
    int32_t b = find_nth_member_of_type(a, 122, 2);
    if (b <= 0) return -9;
    int32_t related = get_entity_type_at(b);
    // Only these pairs of owner type and negative related type count as a continuation; any other
    // pair gives -9.
    bool pairs = (owner == 2 && related == -10) || (owner == 3 && related == -9) ||
                 (owner == 103 && related == -8) || ((owner == 117 || owner == 317) && related == -2);
    if (!pairs) return -9;
    return get_index_data_pointer(b);
}

// Copies the bytes into data. The status is written only when memory runs out (-9999), so success
// is told by the result.
static bool copy_out(const unsigned char* from, int64_t length, std::vector<unsigned char>& data, int32_t* status) {
    try {
        data.assign(from, from + length);
    } catch (const std::bad_alloc&) {
        *status = -9999;
        return false;
    }
    return true;
}

// Takes annotation data from the context buffer. Types 160 to 166 select one part of it; any other
// type gives context_length units from the buffer's start.
static bool context_dra(int t, std::vector<unsigned char>& data, int32_t* status) {
    int64_t start = 0;
    int64_t length = static_cast<int64_t>(context_length) * 8;
    if (t >= 160 && t <= 166) {
        // Seven 8-byte entries, each with its part's length in units at byte 4, lie within the
        // first 8 units; the parts follow in order. For t = 162 with earlier lengths 3 and 5, the
        // length is read at byte 20 and the part starts at byte (8 + 3 + 5) * 8 = 128.
        int64_t units = 8;
        // Stays -1 when the buffer ends before the wanted entry, which the range test below then
        // reports as damage.
        length = -1;
        for (int k = 160; k <= t; ++k) {
            int64_t entry = static_cast<int64_t>(k - 160) * 8 + 4;
            if (entry + 4 > context_bytes) break;
            int64_t len = static_cast<int32_t>(load_be32(context_buffer + entry));
            if (k == t) {
                start = units * 8;
                length = len * 8;
            } else {
                units += len;
            }
        }
    }
    if (length < 0 || start < 0 || start > context_bytes || length > context_bytes - start) {
        report_model_damage(KW_DATA_BLOCK, context_entity, "annotation data of sub-record %d outside its buffer", t);
        *status = -2;
        return false;
    }
    return copy_out(context_buffer + start, length, data, status);
}

bool get_entity_dra(int32_t d, int t, int n, std::vector<unsigned char>& data, int32_t* status) {
    data.clear();
    // With an annotation buffer set, d and n are ignored and the Data block is not searched.
    if (context_type == 98 && context_buffer) return context_dra(t, data, status);
    int32_t address = 0;
    int32_t length = 0;
    int r = find_sub_record(d, t, n, &address, &length);
    if (r != 0) {
        *status = r;
        return false;
    }
    const unsigned char* p = block_bytes_at(KW_DATA_BLOCK, address, length);
    if (address < 16 || !p) {
        *status = address < 16 ? -3 : -2;
        return false;
    }
    return copy_out(p, length, data, status);
}

void read_ident_sub_record(int /*handle*/, int32_t entity, std::string& ident, int32_t* status) {
    ident.clear();
    *status = 0;
    int32_t address = 0;
    int32_t length = 0;
    int32_t d = entity_data_offset(entity);
    if (d < 0) {
        *status = 1992;
        return;
    }
    int r = find_sub_record(d, 1, 1, &address, &length);
    // A missing ident is not an error: the text stays empty with status 0. Other failures become
    // 1992.
    if (r == -5 || r == -6) return;
    const unsigned char* p = r == 0 ? block_bytes_at(KW_DATA_BLOCK, address, length) : nullptr;
    if (!p) {
        *status = 1992;
        return;
    }
    ident.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(length));
}

void read_sub_record_into(const int32_t* d, int /*handle*/, int t, void* destination, int64_t capacity,
                          int32_t* status) {
    int32_t address = 0;
    int32_t length = 0;
    *status = find_sub_record(*d, t, 1, &address, &length);
    if (*status != 0) return;
    // Checked before the copy, so an oversized sub-record leaves the destination untouched. A
    // shorter one is accepted and fills only its own bytes.
    if (length > capacity) {
        report_model_damage(KW_DATA_BLOCK, address, "sub-record %d holds %d bytes, %lld expected", t, length,
                            static_cast<long long>(capacity));
        *status = -2;
        return;
    }
    *status = model_block_read(0, KW_DATA_BLOCK, address, length, destination);
}

void get_sub75_count(int /*handle*/, int32_t entity, int32_t* count, int32_t* status) {
    int32_t d = entity_data_offset(entity);
    if (d < 0) {
        *status = -3;
        return;
    }
    int32_t address = 0;
    int32_t length = 0;
    *status = find_sub_record(d, 75, 1, &address, &length);
    if (*status != 0) return;
    const unsigned char* p = block_bytes_at(KW_DATA_BLOCK, address, 2);
    if (!p) {
        *status = -2;
        return;
    }
    int32_t value = static_cast<int16_t>(load_be16(p));
    // A count that is negative, or needs more than 8 bytes per item than the sub-record has, is
    // taken as stored low byte first. Bytes 05 00 with length 48 read as 1280, which would need
    // 10240 bytes, so the count becomes 5.
    if (value < 0 || static_cast<int64_t>(value) * 8 > length) {
        value = static_cast<int16_t>(static_cast<uint16_t>(p[1] << 8 | p[0]));
    }
    *count = value;
}

// The first sub-record of type 2 or 3 along the chain decides: 103 or 3, and 0 when neither turns
// up or the chain breaks. Unlike find_sub_record, it follows more than one continuation.
int32_t get_curve_data_kind(int32_t w) {
    int32_t dw = get_index_link(w, 5);
    if (dw < 0) return 0;
    int32_t limit = 0;
    get_entity_limit(&limit);
    // The entity limit bounds the walk, so a chain that loops back on itself still ends.
    for (int32_t step = 0; step < limit; ++step) {
        int64_t record = 4 * static_cast<int64_t>(dw);
        int32_t count = 0;
        if (!data_int16(record + 10, &count)) return 0;
        int64_t h = record + 16;
        for (int32_t i = 0; i < count; ++i) {
            int32_t type = 0;
            int64_t units = 0;
            if (!sub_record_header(h, &type, &units)) return 0;
            if (type == 2) return 103;
            if (type == 3) return 3;
            h += units * 8;
        }
        int32_t owner = data_pointer_at(static_cast<int32_t>(record));
        if (owner < 0) return 0;
        // Offsets from data_pointer_at are in bytes while links are in 4-byte words, hence the
        // division here and the multiplication by 4 above. The continuation's Index record must
        // have a negative type.
        int32_t related = get_index_link(owner / 4, 11);
        if (related < 0 || get_entity_type(related) >= 0) return 0;
        dw = get_index_link(related, 5);
        if (dw < 0) return 0;
    }
    return 0;
}

// Walks the ring of Index records for one of type -54 with the given subtype. 253 means the ring
// closed without a match, 254 that it is broken or too long, -2 that the match has no Data offset.
int find_misc_entity(int subtype, int32_t* d) {
    int32_t start_word = index_record_word(static_cast<int64_t>(get_model_ira(0)) + 1);
    if (start_word < 0) return 254;
    const int32_t start = start_word * 4;
    int32_t a = start;
    int32_t limit = 0;
    get_entity_limit(&limit);
    for (int32_t step = 0; step <= limit; ++step) {
        // Advances before testing, so the start record serves only as the end mark and is never
        // matched itself.
        a = next_index_record(a);
        if (a < 0) return 254;
        if (a == start) return 253;
        if (get_entity_type_at(a) == -54 && get_entity_subtype_at(a) == subtype) {
            int32_t offset = get_index_data_pointer(a);
            if (offset < 0) return -2;
            *d = offset;
            return 0;
        }
    }
    report_model_damage(KW_INDEX_BLOCK, start, "the misc ring does not close within %d steps",
                        limit);
    return 254;
}

bool read_misc1_sub_record(int subtype, int t, int n, std::vector<unsigned char>& data, int32_t* status) {
    data.clear();
    int32_t d = 0;
    int r = find_misc_entity(subtype, &d);
    if (r != 0) {
        *status = r;
        if (get_cat_debug_level() >= 20) log_error("Error: Failed to get misc1 dra\n");
        return false;
    }
    int32_t address = 0;
    int32_t length = 0;
    r = find_sub_record(d, t, n, &address, &length);
    if (r != 0) {
        if (get_cat_debug_level() >= 20) log_warn("Warning: Failed to find mics1 sub record type %d\n", t);
        return false;
    }
    try {
        data.assign(static_cast<size_t>(length), 0);
    } catch (const std::bad_alloc&) {
        *status = -1;
        if (get_cat_debug_level() >= 20) log_debug("Error: Failed to malloc memory for misc1 sub record %d data\n", t);
        return false;
    }
    *status = read_data_bytes(address, length, data.data());
    if (*status != 0 && get_cat_debug_level() >= 20) log_debug("Error: Failed to read sub record 17 for misc1\n");
    return true;
}

void clear_dra_context() {
    context_type = 0;
    context_entity = 0;
    context_length = 0;
    context_buffer = nullptr;
    context_bytes = 0;
}

// Keeps the pointer, not a copy: the buffer must stay valid until the context is cleared or set
// again. Only type 98 with a buffer redirects get_entity_dra.
void set_dra_context(int32_t type, int32_t entity, int32_t length, const unsigned char* buffer, int64_t buffer_bytes) {
    context_type = type;
    context_entity = entity;
    context_length = length;
    context_buffer = buffer;
    context_bytes = buffer ? buffer_bytes : 0;
}

void get_dra_context(int32_t* type, int32_t* entity, int32_t* length, const unsigned char** buffer) {
    *type = context_type;
    *entity = context_entity;
    *length = context_length;
    *buffer = context_buffer;
}

int64_t get_dra_context_bytes() { return context_buffer ? context_bytes : 0; }
