// Workspace and placement of space and draw dittos (see ditto_lookup.h).
#include "catia4/model/ditto_lookup.h"

#include <cmath>
#include <cstring>

#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"

namespace {

// Scans the sub-records of the one Data record at d for the first of type t:
// 1 found, 0 not there, -1 damaged.
int scan_record(int64_t d, int t, int64_t* address, int64_t* length) {
    // The whole 16-byte head must lie in the Data block before the count at +10 is read; otherwise
    // the record counts as damaged.
    const unsigned char* head = block_bytes_at(KW_DATA_BLOCK, d, 16);
    if (!head) return -1;
    // The count is signed, so a stored FFFF becomes -1, the loop does not run and the result is 0,
    // not there.
    const int32_t count = static_cast<int16_t>(load_be16(head + 10));
    const int64_t block_size = get_block_size(KW_DATA_BLOCK);
    int64_t h = d + 16;
    for (int32_t i = 0; i < count; ++i) {
        const unsigned char* p = block_bytes_at(KW_DATA_BLOCK, h, 8);
        if (!p) return -1;
        int32_t type = static_cast<int16_t>(load_be16(p + 2));
        int64_t units = static_cast<int32_t>(load_be32(p + 4));
        // The lower bound makes h advance on each pass; the division keeps the upper bound free of
        // overflow. With 24 bytes left from h, at most 3 units pass.
        if (units < 1 || units > (block_size - h) / 8) {
            report_model_damage(KW_DATA_BLOCK, h, "sub-record of type %d claims %lld units", type,
                                static_cast<long long>(units));
            return -1;
        }
        // Tested only after the length check, so a reported sub-record lies wholly inside the
        // block: 13 units give 96 data bytes at h + 8.
        if (type == t) {
            *address = h + 8;
            *length = units * 8 - 8;
            return 1;
        }
        h += units * 8;
    }
    return 0;
}

// The Index record (word index) that the Data record at d names.
int32_t owner_record(int64_t d) {
    // Refused before the narrowing cast below, which would otherwise turn a large offset into a
    // different one.
    if (d < 0 || d > INT32_MAX) return -1;
    int32_t a = data_pointer_at(static_cast<int32_t>(d));
    return (a >= 0 && index_record_inside(a / 4)) ? a / 4 : -1;
}

// A double in file form: IBM hexadecimal for an MVS model, else IEEE.
double file_double(const unsigned char* stored) { return read_buffer_double(stored); }

}  // namespace

int32_t find_sub_record_in_chain(int32_t entity, int t, int32_t max_continuation_type, int64_t* address,
                                 int64_t* length) {
    int64_t d = (static_cast<int64_t>(entity) - 1) * 8;
    if (entity < 1) return 1992;
    int32_t w = owner_record(d);
    if (w < 0) return 1992;
    int32_t limit = 0;
    get_entity_limit(&limit);
    // Brent's test: a chain that comes back to a record it has passed loops.
    int32_t checkpoint = w;
    // The checkpoint moves at steps 2, 4, 8 and so on, so the gap between two moves outgrows a
    // loop of any length and the chain meets its checkpoint again.
    int64_t next_checkpoint = 2;
    for (int64_t step = 1; step <= limit; ++step) {
        int r = scan_record(d, t, address, length);
        if (r == 1) return 0;
        // Damage ends the search at once; only a record that plainly lacks the sub-record leads on
        // to its continuation.
        if (r < 0) return 1992;
        int32_t next = get_index_link(w, 11);
        if (next < 0) return 1992;
        // With a limit of -2, a record of type -9 continues the chain and one of type 28 ends it.
        if (get_entity_type(next) > max_continuation_type) return 1992;
        int32_t data = get_index_link(next, 5);
        if (data < 0) return 1999;
        if (next == checkpoint) {
            report_model_damage(KW_INDEX_BLOCK, 4 * static_cast<int64_t>(next), "continuation records loop");
            return 1991;
        }
        if (step == next_checkpoint) {
            checkpoint = next;
            next_checkpoint *= 2;
        }
        w = next;
        // Link 5 is a word index, hence the factor 4 to get a byte offset.
        d = static_cast<int64_t>(data) * 4;
    }
    return 1991;
}

void read_ditto_wsp(int /*handle*/, const int32_t* ditto, int32_t* workspace, unsigned char* values, int32_t* status) {
    *status = 0;
    int64_t d = (static_cast<int64_t>(*ditto) - 1) * 8;
    int32_t w = *ditto < 1 ? -1 : owner_record(d);
    if (w < 0) {
        *status = 1992;
        return;
    }
    // The result is a byte offset of 8-byte steps: 16 gives record number 3. Offset 0 counts as no
    // pointer.
    int32_t named = find_nth_member_of_type(w * 4, 0, 1);
    if (named <= 0) {
        *status = 1997;
        return;
    }
    *workspace = named / 8 + 1;
    int64_t address = 0, length = 0;
    int32_t r = find_sub_record_in_chain(*ditto, 2, -2, &address, &length);
    // A looping or exhausted chain is reported like a missing sub-record; 1999 passes through
    // unchanged. The workspace is already set by then.
    if (r == 1991) r = 1992;
    if (r != 0) {
        *status = r;
        return;
    }
    const unsigned char* p = length >= 96 ? block_bytes_at(KW_DATA_BLOCK, address, 96) : nullptr;
    if (!p) {
        report_model_damage(KW_DATA_BLOCK, address, "ditto data of %lld bytes, 96 needed", static_cast<long long>(length));
        *status = 1992;
        return;
    }
    // The values stay in file form, so the caller has to convert them.
    std::memcpy(values, p, 96);
}

void read_dditto_transform(int /*handle*/, const int32_t* draw_ditto, int32_t* workspace, double* transform,
                           int32_t* status) {
    *status = 0;
    int64_t d = (static_cast<int64_t>(*draw_ditto) - 1) * 8;
    int32_t w = *draw_ditto < 1 ? -1 : owner_record(d);
    if (w < 0) {
        *status = 1994;
        return;
    }
    // The caller must make the ditto's view current first; cnt_ents_dditto tries one background
    // plane after another until the status is 0.
    int32_t view = entity_index_word6(w * 4);
    int32_t current = 0;
    get_current_view(&current);
    if (view != current) {
        *status = 14;
        return;
    }
    std::vector<unsigned char> data;
    int32_t r = 0;
    // The cause in r is dropped: a failed read and data shorter than four doubles both give 1994.
    if (!get_entity_dra(static_cast<int32_t>(d), 2, 1, data, &r) || data.size() < 32) {
        *status = 1994;
        return;
    }
    const double x = file_double(&data[0]);
    const double y = file_double(&data[8]);
    const double angle = file_double(&data[16]);
    const double scale = file_double(&data[24]);
    // Scale 2 with angle 0 gives the matrix 2, 0, 0, 2.
    const double c = scale * std::cos(angle);
    const double s = scale * std::sin(angle);
    transform[0] = c;
    transform[1] = s;
    // A sine term of 0 is stored as 0, not as negative zero.
    transform[2] = std::fabs(s) > 1e-6 ? -s : s;
    transform[3] = c;
    transform[4] = x;
    transform[5] = y;
    // The transform is already filled here, so a missing key-0 pointer leaves it written but the
    // workspace untouched.
    int32_t named = find_nth_member_of_type(w * 4, 0, 1);
    if (named <= 0) {
        *status = 1994;
        return;
    }
    *workspace = named / 8 + 1;
}
