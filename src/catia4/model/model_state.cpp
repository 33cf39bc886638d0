// Model state of the open CATIA V4 model (header fields in model_state.h).
#include "catia4/model/model_state.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/drafts/draft_readers.h"
#include "catia4/drafts/draft_table.h"
#include "catia4/drafts/view_visibility.h"
#include "catia4/elements/colours.h"
#include "catia4/elements/fonts_graphisms.h"
#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/model_damage.h"

// The state; reset values in the comments.
static int32_t unit_words[2] = {0, 0};     // stored model unit words (bytes 1212, 1208) [0, 0]
model_state_detail::WalkedState model_state_detail::walked;
static int32_t& data_length = model_state_detail::walked.data_length;       // [0]
static int32_t& index_length = model_state_detail::walked.index_length;     // [0]
static int32_t& entity_limit = model_state_detail::walked.entity_limit;     // [0]
static int32_t& root_record = model_state_detail::walked.root_record;       // [11]
static char model_title[KW_MODEL_TITLE_SIZE + 1] = " ";   // [" "]
static int32_t& current_model_number = model_state_detail::walked.current_model_number;   // [0]
static int64_t record_position = 0;        // sequencer: last record consumed [0]
static int64_t model_start_table[KW_MODEL_START_TABLE_SIZE] = {};   // [all 0]
static int32_t& current_view = model_state_detail::walked.current_view;   // [0]
static int32_t current_layer = 0;          // [0]
static int32_t current_ring_head = 0;      // [0]
static std::string current_model_file;     // path of the last model opened

static bool model_word(int64_t offset, int32_t* value) {
    const unsigned char* p = block_bytes_at(KW_MODEL_BLOCK, offset, 4);
    if (!p) return false;
    *value = static_cast<int32_t>(load_be32(p));
    return true;
}

static bool model_double(int64_t offset, double* value) {
    const unsigned char* p = block_bytes_at(KW_MODEL_BLOCK, offset, 8);
    if (!p) return false;
    *value = read_buffer_double(p);
    return true;
}

int take_model_header() {
    note_model_changed();
    int64_t size = get_block_size(KW_MODEL_BLOCK);
    if (size < KW_MODEL_HEADER_MIN_SIZE) {
        report_model_damage(KW_MODEL_BLOCK, size, "the global header holds %lld bytes, %d are needed",
                            static_cast<long long>(size), KW_MODEL_HEADER_MIN_SIZE);
        return KW_CAT_DATA_TOO_BIG;
    }
    model_word(40, &data_length);
    model_word(44, &index_length);
    entity_limit = index_length / 5;
    model_word(612, &current_view);
    model_word(648, &root_record);
    model_word(888, &current_layer);
    model_double(1104, &run_options.catia_curve_tol);
    model_double(1112, &run_options.catia_point_tol);
    model_word(1212, &unit_words[0]);
    model_word(1208, &unit_words[1]);
    model_double(1216, &run_options.catia_model_dimension);
    return 0;
}

void take_index_header() {
    note_model_changed();
    // The current view: the signed 16 bits at byte 10 of the view record.
    const unsigned char* p = block_bytes_at(KW_INDEX_BLOCK, 8 * static_cast<int64_t>(current_view) + 2, 2);
    current_view = p ? static_cast<int16_t>(load_be16(p)) : 0;

    // The lengths bound entity numbers and links and the entity limit bounds
    // every walk: a header that claims more records than the blocks hold is
    // damaged, and the lengths are cut to what was loaded.
    int64_t data_units = get_block_size(KW_DATA_BLOCK) / 8 + 1;
    int64_t index_units = get_block_size(KW_INDEX_BLOCK) / 8 + 1;
    if (data_length < 0 || data_length > data_units) {
        report_model_damage(KW_MODEL_BLOCK, 40, "Data length %d, the Data block holds %lld records",
                            data_length, static_cast<long long>(data_units - 1));
        data_length = data_length < 0 ? 0 : static_cast<int32_t>(data_units);
    }
    if (index_length < 0 || index_length > index_units) {
        report_model_damage(KW_MODEL_BLOCK, 44, "Index length %d, the Index block holds %lld records",
                            index_length, static_cast<long long>(index_units - 1));
        index_length = index_length < 0 ? 0 : static_cast<int32_t>(index_units);
        entity_limit = index_length / 5;
    }
}

// A value the walks read: set, and the model's generation moved.
static void set_walked(int32_t& value, int32_t v) {
    value = v;
    note_model_changed();
}
void set_data_length(int32_t v) { set_walked(data_length, v); }
void set_index_length(int32_t v) { set_walked(index_length, v); }
void set_entity_limit(int32_t v) { set_walked(entity_limit, v); }
void set_model_root_record(int32_t v) { set_walked(root_record, v); }
void set_current_view(int32_t v) {
    if (v != current_view) set_walked(current_view, v);   // the view every dimension names again changes nothing
}
void get_current_layer(int32_t* v) { *v = current_layer; }
void set_current_layer(int32_t v) { current_layer = v; }
void get_current_ring_head(int32_t* v) { *v = current_ring_head; }
void set_current_ring_head(int32_t v) { current_ring_head = v; }

void get_unit_word(int32_t* v, int index) {
    if (index == 0 || index == 1) *v = unit_words[index];
}

void set_unit_word(int32_t v, int index) {
    if (index == 0 || index == 1) unit_words[index] = v;
}

void set_current_model_number(int32_t v) { current_model_number = v; }
void get_record_position(int64_t* v) { *v = record_position; }
void set_record_position(int64_t v) { record_position = v; }

void get_model_start_record(int64_t* v, int index) {
    if (index >= 0 && index < KW_MODEL_START_TABLE_SIZE) *v = model_start_table[index];
}

void set_model_start_record(int64_t v, int index) {
    if (index >= 0 && index < KW_MODEL_START_TABLE_SIZE) model_start_table[index] = v;
}

void get_model_title(char* title) {
    std::memcpy(title, model_title, sizeof model_title);
}

void set_model_title(const char* title) {
    std::strcpy(model_title, " ");
    if (!title) return;
    size_t n = strnlen(title, KW_MODEL_TITLE_SIZE);
    std::memcpy(model_title, title, n);
    model_title[n > 0 ? n : 1] = '\0';
}

int32_t get_model_ira(int kind) {
    static const int offsets[9] = {584, 872, 648, 592, 612, 628, 712, 604, 700};
    if (kind < 0 || kind > 8) {
        log_error("Error: Invalid ira type %d\n", kind);
        return -1;
    }
    int32_t address = 0;
    if (!model_word(offsets[kind], &address)) return -1;
    // Record numbers start at 1: an address below names no record (its
    // callers add the 1 back and find none), and the smallest stored
    // value minus 1 would not fit.
    return address < 1 ? -1 : address - 1;
}

void get_colour_visu_mode(int /*handle*/, int32_t* mode) {
    int32_t b = block_read_one(KW_MODEL_BLOCK, 1, 923);
    *mode = (b < 0 ? 0 : b) + 1;
}

const char* get_current_model_file_name() { return current_model_file.c_str(); }
void set_current_model_file_name(const char* path) { current_model_file = path ? path : ""; }

ModelEnvironment model_state_detail::environment = {0, 0, 0, 0, 0};
static ModelEnvironment& environment = model_state_detail::environment;

static int environment_set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? 1 : 0;
}

void refresh_model_environment() {
    note_model_changed();
    environment.full_dra = environment_set("KW_QOM_FULL_DRA");
    environment.allow_pol = environment_set("KW_ALLOW_CATIA_POL_ENT");
    environment.catia4_5_faces = environment_set("KW_CATIA4_CATIA5_FACES");
    environment.catia5_4 = environment_set("KW_CATIA5_CATIA4");
    const char* catdebug = std::getenv("GETCATDEBUG");
    environment.catdebug = (catdebug && *catdebug) ? std::atoi(catdebug) : 0;
}

void set_model_debug_level(int level) { environment.catdebug = level; }

void reset_model_state() {
    note_model_changed();
    unit_words[0] = 0;
    unit_words[1] = 0;
    data_length = 0;
    index_length = 0;
    entity_limit = 0;
    root_record = 11;
    std::strcpy(model_title, " ");
    current_model_number = 0;
    record_position = 0;
    for (int64_t& s : model_start_table) s = 0;
    current_view = 0;
    current_layer = 0;
    current_ring_head = 0;
    // The per-model caches of the element readers: colour table, mode colour
    // record, visualisation colour caches, views per backplane and the
    // graphism table, the draft table and the per-view visibility table.
    free_colour_table();
    free_colour_index_cache();
    free_visu_colour_cache();
    free_backplane_views();
    free_graphism_table();
    free_draft_table();
    reset_drawing_slot_index();
    forget_plane_list();
    free_view_table_cache();
    close_model_file();
    reset_model_damage_count();
}
