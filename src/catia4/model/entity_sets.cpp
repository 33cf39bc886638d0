// Identifier texts and the set that holds an entity (see entity_sets.h).
#include "catia4/model/entity_sets.h"

#include <cstring>
#include <string>

#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"

void get_entity_ident(int handle, const int32_t* entity, int32_t* length, char* text, int32_t* status) {
    *length = 0;
    text[0] = '\0';
    std::string ident;
    int32_t r = 0;
    read_ident_sub_record(handle, *entity, ident, &r);
    if (r != 0) {
        *status = 1992;
        return;
    }
    size_t n = ident.size() < KW_IDENT_TEXT_SIZE - 1 ? ident.size() : KW_IDENT_TEXT_SIZE - 1;
    std::memcpy(text, ident.data(), n);
    text[n] = '\0';
    if (get_mvs_flag() == 1) translate_ebcdic_ascii(text, static_cast<int>(n), 0);
    *length = static_cast<int32_t>(n);
}

namespace {

// Kind of a type-0 record: 1, 2, 4 for a set record, 0 for a ring head, -1
// for anything else.
int ring_record_kind(int32_t w) {
    if (get_entity_type(w) != 0) return -1;
    int32_t s = get_entity_subtype(w);
    if (s == 35) return 1;
    if (s == 36) return 2;
    if (s == 37) return 4;
    if (s == 0 || s == 128) return 0;
    return -1;
}

// The entity number of a record: its data address / 8 + 1 (0 without data).
int32_t record_entity(int32_t w) {
    int32_t d = get_index_data_pointer(w * 4);
    return d > 0 ? d / 8 + 1 : 0;
}

}  // namespace

void find_entity_set(int /*handle*/, const int32_t* entity, int32_t* set, int32_t* mode, int32_t* head, int32_t* aux,
                     int32_t* status) {
    *status = 0;
    *head = -1;
    int32_t set_w = -2;
    int32_t head_w = -1;
    int32_t limit = 0;
    get_entity_limit(&limit);

    int32_t d = entity_data_offset(*entity);
    int32_t a = d < 0 ? -1 : data_pointer_at(d);
    int32_t own = (a >= 0 && index_record_inside(a / 4)) ? a / 4 : -1;

    if (*mode == -1 && get_cat_debug_level() != -1) {
        int32_t ring = 0;
        get_current_ring_head(&ring);
        if (index_record_inside(ring)) {
            head_w = ring;
            int kind = ring_record_kind(ring);
            if (kind > 0) {
                set_w = ring;
                *mode = kind;
            }
            *aux = entity_index_word6(ring * 4);
        }
    } else {
        if (own < 0) {
            *status = 1992;
            *set = 1;
            return;
        }
        *aux = entity_index_word6(own * 4);
        // Along the entity's ring to the first ring head or set record.
        int32_t w = own;
        for (int32_t step = 0; step < limit; ++step) {
            w = get_index_link(w, 7);
            if (w < 0 || w == own) break;
            int kind = ring_record_kind(w);
            if (kind > 0) {
                head_w = w;
                set_w = w;
                *mode = kind;
                break;
            }
            if (kind == 0) {
                head_w = w;
                break;
            }
        }
    }
    // From a head that is no set, along pointer 1 to the set record that owns the ring.
    if (head_w >= 0 && set_w != head_w) {
        int32_t w = head_w;
        for (int32_t step = 0; step < limit; ++step) {
            int32_t p = index_pointer_n(w * 4, 1);
            if (p <= 0 || !index_record_inside(p / 4)) break;
            w = p / 4;
            if (w == head_w) break;
            int kind = ring_record_kind(w);
            if (kind > 0) {
                set_w = w;
                *mode = kind;
                break;
            }
        }
    }
    if (head_w >= 0) *head = record_entity(head_w);
    *set = set_w >= 0 ? set_w / 2 + 1 : 1;
}
