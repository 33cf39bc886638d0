// Entity information in the manner of the CATIA V4 interface (see entity_info.h).
#include "catia4/model/entity_info.h"

#include "base/message_log.h"
#include "catia4/elements/colours.h"
#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"
#include "catia4/model/xmat.h"

// The Index record (word index) named by the first word of the entity's
// Data record, taken whole; -1 when it names none inside the Index block.
// word (optional) receives that first word.
[[gnu::always_inline]] static inline int32_t entity_record(int32_t entity, uint32_t* word = nullptr) {
    const unsigned char* p = block_bytes_at(KW_DATA_BLOCK, (static_cast<int64_t>(entity) - 1) * 8, 4);
    if (entity < 1 || !p) return -1;
    if (word) *word = load_be32(p);
    int64_t r = static_cast<int32_t>(load_be32(p));
    int64_t w = (r - 1) * 2;
    if (r < 1 || !index_record_inside(w)) return -1;
    return static_cast<int32_t>(w);
}

static inline const unsigned char* record_bytes(int32_t w) {
    return w < 0 ? nullptr : block_bytes_at(KW_INDEX_BLOCK, 4 * static_cast<int64_t>(w), 16);
}

// cirtps for an entity whose Index record w and its type t
// (get_entity_type) are known.
[[gnu::always_inline]] static inline void record_types(int32_t entity, int32_t w, int32_t t, int32_t* type,
                                                       int32_t* subtype) {
    *subtype = 1;
    if (t == 3 || t == 203) {
        int32_t kind = get_curve_data_kind(w);
        if (t == 3) {
            t = kind;
        } else {
            t = kind == 0 ? 0 : (kind == 103 ? 204 : 203);
        }
    }
    if (t == 3 || t == 5) {
        int32_t count = 0;
        int32_t r = 0;
        get_sub75_count(0, entity, &count, &r);
        if (r == 0 && count > 0) *subtype = 2;
    }
    if (t == 98 || t == 100 || t == -123 || t == -3) {
        *subtype = static_cast<int8_t>(get_entity_subtype(w));
    }
    *type = t;
}

// The visibility fields of cirvis from the first 16 bytes p of an Index
// record and its type t (get_entity_type).
[[gnu::always_inline]] static inline void record_visibility(int32_t t, const unsigned char* p, int32_t* shown,
                                                            int32_t* pickable, int32_t* colour, int32_t* blanked,
                                                            int32_t* thickness, int32_t* line_type) {
    unsigned f = p[12];
    *shown = (t == 13 || t == 163) ? (f >> 6) & 1 : (f >> 2) & 1;
    *pickable = (f >> 1) & 1;
    bool own_colour = (f >> 7) & 1;
    unsigned h = p[13];
    *blanked = (h >> 7) & 1;
    unsigned index = h & 127;
    *colour = own_colour ? static_cast<int32_t>(index) + 1 : 0;
    if (index >= 125) {
        const ModelEnvironment& env = model_environment();
        bool keeps = t == 117 || t == 317 || t == 28 || t == 13 || t == 7 || (t == 6 && env.catia4_5_faces) ||
                     (index == 127 && env.catia5_4);
        if (keeps) {
            *colour = t == -2 ? 127 : 0;
        } else {
            *shown = 0;
            *pickable = 0;
        }
    }
    *thickness = p[14];
    *line_type = (p[15] >> 4) + 1;
}

void cirtps(const int32_t* /*model*/, const int32_t* entity, int32_t* type, int32_t* subtype, int32_t* scratch,
            int32_t* status) {
    *status = 0;
    *subtype = 1;
    if (scratch) *scratch = 0;
    int32_t w = entity_record(*entity);
    if (w < 0) {
        *status = 1992;
        return;
    }
    record_types(*entity, w, get_entity_type(w), type, subtype);
}

void cirlay(const int32_t* /*model*/, const int32_t* entity, int32_t* layer, int32_t* status) {
    const unsigned char* p = record_bytes(entity_record(*entity));
    if (!p) {
        *status = 1992;
        return;
    }
    *layer = p[10];
    *status = 0;
}

void cirvis(const int32_t* /*model*/, const int32_t* entity, int32_t* shown, int32_t* pickable, int32_t* colour,
            int32_t* blanked, int32_t* thickness, int32_t* line_type, int32_t* status) {
    if (*entity <= 0) {
        *status = 1;
        return;
    }
    int32_t w = entity_record(*entity);
    const unsigned char* p = record_bytes(w);
    if (!p) {
        *status = 1992;
        return;
    }
    *status = 0;
    record_visibility(get_entity_type(w), p, shown, pickable, colour, blanked, thickness, line_type);
}

void circfi(const int32_t* /*model*/, const int32_t* filter, int32_t* filter_class, int32_t* flags, int32_t* status) {
    *status = 0;
    *filter_class = 1;
    unsigned char bits[32] = {};
    int32_t filter_view = 0;
    int32_t current_view = 0;
    get_current_view(&current_view);
    if (*filter == 0) {
        if (model_block_read(0, KW_MODEL_BLOCK, 1024, 32, bits) != 0) {
            *status = -2;
            return;
        }
        for (int i = 0; i < KW_LAYER_COUNT; ++i) flags[i] = (bits[i / 8] >> (7 - i % 8)) & 1 ? 0 : 1;
        return;
    }
    int32_t w = entity_record(*filter);
    if (w < 0) {
        *status = 1992;
        return;
    }
    filter_view = entity_index_word6(w * 4);
    int32_t address = 0;
    int32_t length = 0;
    *status = find_sub_record(entity_data_offset(*filter), 21, 1, &address, &length);
    if (*status != 0) return;
    // A sub-record shorter than the 32 filter bytes leaves the missing
    // layers visible.
    int32_t n = length < 32 ? (length < 0 ? 0 : length) : 32;
    if (n > 0 && model_block_read(0, KW_DATA_BLOCK, address, n, bits) != 0) {
        *status = -2;
        return;
    }
    for (int i = 0; i < KW_LAYER_COUNT; ++i) {
        uint32_t word = load_be32(bits + 4 * (i / 32));
        flags[i] = (word >> (31 - i % 32)) & 1 ? 0 : 1;
    }
    int32_t layer = 0;
    get_current_layer(&layer);
    bool all_others = true;
    for (int i = 0; i < KW_LAYER_COUNT; ++i) {
        if (i != layer && flags[i] != 1) all_others = false;
    }
    bool layer_inside = layer >= 0 && layer < KW_LAYER_COUNT;
    bool own = layer_inside && flags[layer] == 1;
    if (own && filter_view != current_view) flags[layer] = 0;
    if (all_others && !own) {
        *filter_class = 2;
    } else if (all_others && own) {
        *filter_class = 1;
    } else if (!own) {
        *filter_class = 3;
    } else {
        *filter_class = 0;
    }
}

void read_layer_filter_bits(int /*handle*/, const int32_t* entity, int32_t* flags, int capacity, int32_t* status) {
    std::vector<unsigned char> data;
    int32_t r = 0;
    int64_t d = (static_cast<int64_t>(*entity) - 1) * 8;
    if (*entity < 1 || d > INT32_MAX || !get_entity_dra(static_cast<int32_t>(d), 2, 1, data, &r)) {
        *status = (r == -5 || r == -6 || r == 0) ? -2 : -3;
        return;
    }
    int64_t n = static_cast<int64_t>(data.size()) * 8;
    if (n > capacity) n = capacity;
    for (int64_t i = 0; i < n; ++i) flags[i] = (data[static_cast<size_t>(i / 8)] >> (7 - i % 8)) & 1 ? 0 : 1;
}

int entity_info(const int32_t* model, const int32_t* entity, int32_t* type, int32_t* subtype, int32_t* size,
                int32_t* layer, int32_t* shown, int32_t* colour, int32_t* colour_from_mode) {
    // cirtps, cirlay and cirvis all read the Index record that the entity's
    // Data record names: it is found once here.
    const int debug = get_cat_debug_level();
    int32_t status = 0;
    *subtype = 1;
    uint32_t word = 0;
    const int32_t w = entity_record(*entity, &word);
    // The record's first 16 bytes (type, layer, visibility) checked once.
    const unsigned char* p = record_bytes(w);
    const int32_t stored_type = w < 0 ? 0 : (p ? entity_type_of(w, p) : get_entity_type(w));
    if (w < 0) {
        status = 1992;
    } else {
        record_types(*entity, w, stored_type, type, subtype);
    }
    if (debug >= 5) log_debug("Debug: cirtps ptype %d stype %d ier %d\n", *type, *subtype, status);
    bool no_size = status != 0 || (*type == 17 && *subtype == 2);
    switch (*type) {
        // Types without a size of their own.
        case 28: case 24: case 212: case 317: case 13: case 35: case -3: case 91:
        case 90: case 95: case 98: case 99: case 46: case 47: case 37: case 85: case 92: no_size = true; break;
        default: break;
    }
    *size = 0;
    if (!no_size) {
        // cirsiz finds the record from the low 24 bits of the word: the
        // same record when the top byte is clear.
        if ((word >> 24) == 0 && (static_cast<int64_t>(*entity) - 1) * 8 <= INT32_MAX) {
            cirsiz_of_record(*entity, w, stored_type, size, &status);
        } else {
            cirsiz(0, entity, size, &status);
        }
        if (debug >= 5) log_debug("Debug: in entity_info cirsiz lmat %d ier %d\n", *size, status);
        // A drawing entity of another view is sized again once its
        // backplane is made current; the backplane search belongs to the
        // draft reader.
    }
    if (debug >= 5) log_debug("Debug: in entity_info lmat = %d ier = %d\n", *size, status);
    int32_t pickable = 0;
    int32_t blanked = 0;
    int32_t thickness = 0;
    int32_t line_type = 0;
    if (status == 0) {
        p = record_bytes(w);   // again: the sizing may have moved the block
        if (p) {
            *layer = p[10];
        } else {
            status = 1992;
        }
        if (debug >= 5) log_debug("Debug: cirlay lay %d ier %d\n", *layer, status);
        if (p) record_visibility(stored_type, p, shown, &pickable, colour, &blanked, &thickness, &line_type);
    }
    // An entity without a colour of its own takes the visualisation colour
    // of the model's colour mode (not dittos, draw dittos and pipes).
    *colour_from_mode = 0;
    if (status == 0 && *colour == 0 && *type != 28 && *type != 90 && *type != 163) {
        *colour = get_visualisation_colour(*model, *entity, *type);
        *colour_from_mode = 1;
    }
    if (debug >= 5) {
        log_debug("Debug: cirvis ent %d sho %d pic %d col %d blnk %d thk %d lng %d ier %d\n", *entity, *shown,
                  pickable, *colour, blanked, thickness, line_type, status);
    }
    return status;
}
