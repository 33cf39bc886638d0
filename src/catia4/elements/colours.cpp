// Colours of CATIA elements (see colours.h).
//
// Sections: default table; model table and map_colour_index; mode colour
// record; backplane views; visualisation colour; release.
#include "catia4/elements/colours.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/model/block_store.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"

namespace {

constexpr int32_t kColourCount = 126;       // entries 0 to 125
constexpr int kMiscColourSubtype = 1;       // the misc1 entity holding the colour records
constexpr int kTableSubRecord = 17;         // sub-record of the stored colour table
constexpr int kModeSubRecord = 15;          // sub-record of the mode colours
// A layer's byte is at its own number and a type's at 255 + type, so type 1 is at 256 and type 127
// at 382, the last byte.
constexpr int kModeRecordBytes = 383;       // layers 0-255 and element types 1-127
// Layer 255 is valid too, but get_visualisation_colour looks it up without the cache.
constexpr int32_t kLayerCacheSize = 255;    // layers 0 to 254 are cached

// ---- Default table ----

// Level 1 to 15 of a ramp as the default table holds it (six decimals).
double ramp_level(int level, bool grey) {
    // The two darkest greys are coarser values than the same levels of the coloured ramps,
    // 0.066667 and 0.133333.
    if (grey && level == 1) return 0.07;
    if (grey && level == 2) return 0.13;
    static const double levels[16] = {0.0,      0.066667, 0.133333, 0.2,      0.266667, 0.333333, 0.4,      0.466667,
                                      0.533333, 0.6,      0.666667, 0.733333, 0.8,      0.866667, 0.933333, 1.0};
    return levels[level];
}

// ---- Model table ----

enum class TableState { unknown, present, absent };
// Both present and absent are remembered, so the model is searched once until free_colour_table
// sets unknown again.
TableState table_state = TableState::unknown;
std::vector<double> model_table;   // kColourCount x (r, g, b) while present
bool missing_table_warned = false;

void debug_to_progress_file(const char* text) {
    std::FILE* f = get_progress_stream();
    if (f && get_cat_debug_level() >= 20) std::fputs(text, f);
}

void build_model_table() {
    // Set first so that each early return below leaves a settled answer and the search is not
    // repeated for every colour.
    table_state = TableState::absent;
    if (block_read_one(KW_MODEL_BLOCK, 1, 892) != 1 || block_read_one(KW_MODEL_BLOCK, 1, 893) != 1) {
        debug_to_progress_file("Debug: Colour table not stored in model file\n");
        return;
    }
    std::vector<unsigned char> data;
    int32_t status = 0;
    // A sub-record too short for the 126 entries is taken as no table.
    if (!read_misc1_sub_record(kMiscColourSubtype, kTableSubRecord, 1, data, &status) || status != 0 ||
        data.size() < static_cast<size_t>(12 + 4 * (kColourCount - 1))) {
        debug_to_progress_file("Debug: Colour table not found in model file\n");
        return;
    }
    model_table.assign(static_cast<size_t>(kColourCount) * 3, 0.0);
    // Entries 0 to 5 are the same as in the default table, whatever the sub-record holds for them.
    const double fixed[6][3] = {{1, 1, 1}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    for (int i = 0; i < 6; ++i) {
        for (int c = 0; c < 3; ++c) model_table[static_cast<size_t>(i * 3 + c)] = fixed[i][c];
    }
    for (int i = 6; i < kColourCount; ++i) {
        // Entry 6 is read from bytes 34 and 35. Blue has a byte to itself, while the next byte
        // packs green in the high nibble and red in the low one: 0x5F gives red 15/15 = 1.0 and
        // green 5/15 = 0.333.
        unsigned char blue = data[static_cast<size_t>(10 + 4 * i)];
        unsigned char green_red = data[static_cast<size_t>(11 + 4 * i)];
        model_table[static_cast<size_t>(i * 3)] = (green_red & 0x0F) / 15.0;
        model_table[static_cast<size_t>(i * 3 + 1)] = (green_red >> 4) / 15.0;
        model_table[static_cast<size_t>(i * 3 + 2)] = blue / 15.0;
    }
    table_state = TableState::present;
}

// ---- Mode colour record ----

std::vector<signed char> mode_record;        // kModeRecordBytes bytes once loaded
std::vector<unsigned char> mode_reported;    // 1 while the position is not yet reported

bool load_mode_record() {
    // An empty vector means not loaded. A failed read leaves it empty, so the next call tries
    // again.
    if (!mode_record.empty()) return true;
    std::vector<unsigned char> data;
    int32_t status = 0;
    if (!read_misc1_sub_record(kMiscColourSubtype, kModeSubRecord, 1, data, &status) || status != 0) return false;
    // Positions the sub-record does not reach have no colour (index 0).
    mode_record.assign(kModeRecordBytes, -1);
    for (size_t i = 0; i < data.size() && i < static_cast<size_t>(kModeRecordBytes); ++i) {
        // Bytes are kept signed and one less than the colour index: 4 stands for index 5, and 0xFF
        // becomes -1, which is index 0. Bytes past the 383 positions are ignored.
        mode_record[i] = static_cast<signed char>(data[i]);
    }
    mode_reported.assign(kModeRecordBytes, 1);
    return true;
}

// The colour byte (offset 13) of the Index record at byte offset a, as stored.
int32_t index_colour_byte(int64_t a) {
    // A failed read comes back negative and is turned into 0, no colour.
    int32_t b = block_read_one(KW_INDEX_BLOCK, 1, a + 13);
    return b < 0 ? 0 : b;
}

// ---- Caches of the visualisation colour ----

std::vector<int32_t> layer_cache;                        // layers 0-254, -1 not looked up
std::vector<int32_t> type_cache;                         // types 1.., -1 not looked up
// The key is a set head in mode 1 and a view number in mode 4, and the mode is not stored with it.
// The entries therefore hold for one mode only; clear them with free_visu_colour_cache before
// changing the mode.
std::vector<std::pair<int32_t, int32_t>> pair_cache;     // (key, colour) of the set and view modes
std::vector<int32_t> backplane_cache;                    // backplane 1.. -> Index byte offset, -1 unknown

int32_t pair_lookup(int32_t key, int32_t mode) {
    for (const auto& p : pair_cache) {
        if (p.first == key) return p.second;
    }
    // Preset to 0 because get_mode_colour_index leaves the colour alone when it finds none. That 0
    // is cached as well, so the key is not looked up again.
    int32_t colour = 0;
    int32_t status = 0;
    get_mode_colour_index(0, key, mode, &colour, &status);
    pair_cache.emplace_back(key, colour);
    return colour;
}

// Slot and key are separate because types start at 1: type 5 uses slot 4 but is looked up as key
// 5. A slot beyond the cache is looked up without being stored.
int32_t cached_lookup(std::vector<int32_t>& cache, size_t slot, int32_t key, int32_t mode) {
    if (slot < cache.size() && cache[slot] != -1) return cache[slot];
    int32_t colour = 0;
    int32_t status = 0;
    get_mode_colour_index(0, key, mode, &colour, &status);
    // A failed record read is looked for again next time.
    if (slot < cache.size() && status == 0 && !mode_record.empty()) cache[slot] = colour;
    return colour;
}

bool is_drawing_type(int32_t type) {
    static const int32_t types[] = {80, 81, 82, 85, 86, 87, 88, 89, 90, 91, 92, 95, 98, 99, 100, 102, 182, 186, 188};
    for (int32_t t : types) {
        if (t == type) return true;
    }
    return false;
}

}  // namespace

// ---- map_colour_index ----

void get_default_colour(int32_t index, double* red, double* green, double* blue) {
    *red = *green = *blue = 1.0;
    // An index outside the table gives white, set just above.
    if (index < 0 || index >= kColourCount) return;
    static const double fixed[6][3] = {{1, 1, 1}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    if (index < 6) {
        *red = fixed[index][0];
        *green = fixed[index][1];
        *blue = fixed[index][2];
        return;
    }
    // Each ramp has 15 entries. Index 21 gives ramp 1, level 1, a red of 0.066667; index 125 gives
    // ramp 7, level 15, which is (0, 0.466667, 1).
    const int ramp = (index - 6) / 15;   // grey, red, green, blue, yellow, magenta, cyan, blue-green
    const double v = ramp_level((index - 6) % 15 + 1, ramp == 0);
    // The last ramp has the blue mask, and its green is held at 0.466667 for every level.
    static const double masks[8][3] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                       {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {0, 0, 1}};
    *red = masks[ramp][0] * v;
    *green = ramp == 7 ? 0.466667 : masks[ramp][1] * v;
    *blue = masks[ramp][2] * v;
}

void get_model_colour(int, int32_t index, double* red, double* green, double* blue, int32_t* status) {
    if (table_state == TableState::unknown) build_model_table();
    // An index out of range gets the same status as a missing table. In both cases the three
    // components are not written, so callers must preset them or use the default table.
    if (table_state != TableState::present || index < 0 || index >= kColourCount) {
        *status = KW_COLOUR_NO_TABLE;
        return;
    }
    *status = 0;
    *red = model_table[static_cast<size_t>(index * 3)];
    *green = model_table[static_cast<size_t>(index * 3 + 1)];
    *blue = model_table[static_cast<size_t>(index * 3 + 2)];
    std::FILE* f = get_progress_stream();
    if (f && get_cat_debug_level() >= 20) {
        std::fprintf(f, "Debug: Colour index %3d => RGB %f %f %f\n", index, *red, *green, *blue);
    }
}

void map_colour_index(int handle, int32_t* colour) {
    int32_t index = *colour;
    // Index 0 and values above 125 are taken as 1, which is white in both tables.
    if (index < 1 || index > 125) index = 1;
    double r = 1.0, g = 1.0, b = 1.0;
    int32_t status = 0;
    get_model_colour(handle, index, &r, &g, &b, &status);
    if (status == KW_COLOUR_NO_TABLE) {
        get_default_colour(index, &r, &g, &b);
        // The warning comes once per run, not once per model: free_colour_table does not rearm it.
        if (!missing_table_warned) {
            missing_table_warned = true;
            log_warn("Warning: No colour table saved in model using default RGB values\n");
        }
    }
    // Fractions are cut, not rounded. Default index 6 has level 0.07, and 255 * 0.07 = 17.85
    // becomes 17. The packed value has red in the high byte: (17 * 256 + 17) * 256 + 17 = 1118481.
    const int32_t R = static_cast<int32_t>(255.0 * r);
    const int32_t G = static_cast<int32_t>(255.0 * g);
    const int32_t B = static_cast<int32_t>(255.0 * b);
    *colour = (R * 256 + G) * 256 + B;
    if (get_cat_debug_level() >= 20) log_debug("Debug: Colour RGB Index %d %d %d -> %d \n", R, G, B, *colour);
}

// ---- Mode colours ----

void get_mode_colour_index(int, int32_t key, int32_t mode, int32_t* colour, int32_t* status) {
    *status = 0;
    if (mode == 1 || mode == 4) {
        // The colour is left as the caller set it and the status stays 0. This also covers the
        // view number -1 that find_backplane_view can return.
        if (key <= 0) return;
        if (mode == 1) {
            // In mode 1 the key is an entity, reached through its Data record to the byte offset
            // of its Index record. A negative result at either step leaves the colour unchanged.
            int32_t d = entity_data_offset(key);
            int32_t a = d < 0 ? -1 : data_pointer_at(d);
            if (a >= 0) *colour = index_colour_byte(a);
        } else {
            *colour = index_colour_byte((static_cast<int64_t>(key) - 1) * 8);
        }
        return;
    }
    if (mode != 2 && mode != 3) {
        *status = KW_COLOUR_BAD_MODE;
        return;
    }
    int position = 0;
    if (mode == 2) {
        if (key < 0 || key > 255) {
            *status = KW_COLOUR_BAD_LAYER;
            if (get_cat_debug_level() >= 20) log_error("Error: Layer index %d out of range\n", key);
            return;
        }
        position = key;
    } else {
        if (key >= 1 && key <= 127) {
            // Types follow the 256 layers, so type 1 is at position 256.
            position = 255 + key;
        } else if (key == 317) {
            // Type 317 shares the position of type 17, 272.
            position = 255 + 17;
        } else {
            *status = KW_COLOUR_BAD_TYPE;
            if (get_cat_debug_level() >= 20) log_error("Error: Unsupported element type %d\n", key);
            return;
        }
    }
    // Without a record the colour is untouched and the status still 0, so callers must preset the
    // colour.
    if (!load_mode_record()) return;
    *colour = mode_record[static_cast<size_t>(position)] + 1;
    // Each layer or type is logged only at its first lookup after the record is loaded.
    if (mode_reported[static_cast<size_t>(position)]) {
        mode_reported[static_cast<size_t>(position)] = 0;
        log_info("Info: %s %3d has colour index %3d\n", mode == 2 ? "Layer" : "Element type", key, *colour);
    }
}

// ---- Backplane views ----

void find_backplane_view(int handle, int32_t entity, int32_t* set, int32_t* view, int32_t* status) {
    *status = 0;
    *view = 1;
    int32_t mode = 0, head = 0, aux = 0;
    find_entity_set(handle, &entity, set, &mode, &head, &aux, status);
    if (*status != 0) return;
    int32_t d = entity_data_offset(entity);
    int32_t a = d < 0 ? -1 : data_pointer_at(d);
    if (a < 0) return;
    const int32_t backplane = entity_index_word6(a);
    // An entity in a set above 1 whose set mode is 2 belongs to no view; -1 then leads to colour 0
    // in view mode.
    if (*set > 1 && mode == 2) {
        *view = -1;
        return;
    }
    // Without a backplane number the view stays 1, as preset.
    if (backplane < 1) return;
    // The resize must come before the reference below is taken, since growing the vector may move
    // its elements.
    if (backplane_cache.size() < static_cast<size_t>(backplane)) backplane_cache.resize(static_cast<size_t>(backplane), -1);
    int32_t& entry = backplane_cache[static_cast<size_t>(backplane - 1)];
    if (entry < 0) {
        // Set numbers count 8-byte units from 1, so set 3 is at byte 16. The scan compares this
        // with pointer 1 of each candidate view.
        const int64_t set_offset = (static_cast<int64_t>(*set) - 1) * 8;
        const int64_t size = get_block_size(KW_INDEX_BLOCK);
        for (int64_t at = 0; at + 16 <= size;) {
            // The record length is the first halfword, in 8-byte units. Block reads take an index
            // in units of the size read, hence at / 2; the type lookups below take a word index,
            // at / 4.
            const int32_t length = block_read_one(KW_INDEX_BLOCK, 2, at / 2);
            // A length of zero or less would keep the scan from moving forward, so it ends there.
            if (length <= 0) break;
            const int32_t w = static_cast<int32_t>(at / 4);
            int32_t key = 0;
            if (get_entity_type(w) == 30 && (get_entity_subtype(w) == 0 || get_entity_subtype(w) == 128) &&
                entity_index_word6(static_cast<int32_t>(at)) == backplane &&
                index_pointer_with_key(static_cast<int32_t>(at), 1, &key) == set_offset) {
                if (entry < 0) {
                    // The first match is the one kept. The scan goes on only to warn about a
                    // second, then stops.
                    entry = static_cast<int32_t>(at);
                } else {
                    log_warn("Warning: Muliple views for backplane %d in same work space\n", backplane);
                    break;
                }
            }
            at += static_cast<int64_t>(length) * 8;
        }
    }
    // Turns the byte offset back into a number counted from 1, so offset 16 is view 3. Mode 4 of
    // get_mode_colour_index reverses this with (key - 1) * 8. When no view was found the entry
    // stays -1, the view stays 1, and the next call scans again.
    if (entry >= 0) *view = entry / 8 + 1;
}

// ---- Visualisation colour ----

int32_t get_visualisation_colour(int32_t model, int32_t entity, int32_t type) {
    // A cvm of 0 means the mode is still to be taken from the model. The result is stored in the
    // run options, so later calls skip this step. A mode outside 1 to 4 falls to the default case
    // and gives colour 0.
    if (run_options.cvm == 0) {
        int32_t mode = 0;
        get_colour_visu_mode(0, &mode);
        static const char* const names[] = {"Set", "Layer", "Element Type", "View"};
        log_info("Info: Colour visualisation mode: %s\n", mode >= 1 && mode <= 4 ? names[mode - 1] : "Unknown");
        run_options.cvm = mode;
    }
    int32_t colour = 0;
    int32_t status = 0;
    switch (run_options.cvm) {
        case 1: {
            int32_t set = 0, mode = -1, head = -1, aux = 0;
            find_entity_set(0, &entity, &set, &mode, &head, &aux, &status);
            // The key is the set's head, not the entity, so all entities of one set share a cache
            // entry.
            if (status == 0) colour = pair_lookup(head, 1);
            break;
        }
        case 2: {
            int32_t layer = 0;
            cirlay(&model, &entity, &layer, &status);
            if (status != 0) break;
            if (layer >= 0 && layer < kLayerCacheSize) {
                if (layer_cache.empty()) layer_cache.assign(kLayerCacheSize, -1);
                colour = cached_lookup(layer_cache, static_cast<size_t>(layer), layer, 2);
            } else {
                get_mode_colour_index(0, layer, 2, &colour, &status);
            }
            break;
        }
        case 3:
            // Types below 1 have no cache slot and keep colour 0. The cache grows to the largest
            // type seen: type 317 makes it 317 long.
            if (type <= 0) break;
            if (type_cache.size() < static_cast<size_t>(type)) type_cache.resize(static_cast<size_t>(type), -1);
            colour = cached_lookup(type_cache, static_cast<size_t>(type - 1), type, 3);
            break;
        case 4: {
            // Types that are not drawing types take the colour of view 1, without a search for
            // their backplane.
            int32_t key = 1;
            if (is_drawing_type(type)) {
                int32_t set = 0;
                find_backplane_view(0, entity, &set, &key, &status);
                if (status != 0) break;
            }
            colour = pair_lookup(key, 4);
            break;
        }
        default: break;
    }
    if (get_cat_debug_level() >= 5) log_debug("Debug: Adjusted colour to %d\n", colour);
    return colour;
}

// ---- Release ----

void free_colour_table() {
    model_table.clear();
    model_table.shrink_to_fit();
    // Back to unknown, so the next get_model_colour reads the table again.
    table_state = TableState::unknown;
}

void free_colour_index_cache() {
    // An empty record makes load_mode_record read it again, and each position is then logged
    // afresh. Colours already copied into the layer and type caches stay until
    // free_visu_colour_cache.
    mode_record.clear();
    mode_reported.clear();
}

void free_visu_colour_cache() {
    // The mode held in run_options.cvm is not reset here.
    layer_cache.clear();
    type_cache.clear();
    pair_cache.clear();
}

// The cached values are byte offsets into the Index block, so they mean nothing once another
// model's block is loaded.
void free_backplane_views() { backplane_cache.clear(); }

void reset_colour_warning_for_tests() { missing_table_warned = false; }
