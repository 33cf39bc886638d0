// Model state of the open CATIA V4 model: the fields of its global header
// (the Model block) and the process-wide values derived from them.
//
// Global header fields used (byte offsets in the Model block, big-endian;
// doubles in the model's number form):
//
//   OFFSET     SIZE  DESCRIPTION
//   40         4     Data length: next free Data record number (8-byte units, from 1)
//   44         4     Index length: the same for the Index block; entity limit = this / 5
//   584        4     index record address of kind 0 (misc ring)
//   872        4     kind 1 (workspace ring)
//   648        4     kind 2 (master workspace: root record of the walks)
//   592        4     kind 3
//   612        4     kind 4 (record of the current view)
//   628        4     kind 5
//   712        4     kind 6
//   604        4     kind 7
//   700        4     kind 8
//   888        4     current layer
//   892, 893   1+1   colour table switches
//   923        1     colour visualisation mode minus 1
//   1024       32    current layer filter, 256 bits, most significant bit first
//   1104       8     identical curve tolerance
//   1112       8     identical point tolerance
//   1208       8     model unit in millimetres
//   1216       8     model dimension
//
// The state lives from the model's open to close_cat_model (reset_model_state).
#ifndef KW_CATIA4_MODEL_MODEL_STATE_H
#define KW_CATIA4_MODEL_MODEL_STATE_H

#include <cstdint>

constexpr int KW_MODEL_HEADER_MIN_SIZE = 1224;   // Model block bytes the header fields need
constexpr int KW_MODEL_START_TABLE_SIZE = 200;   // models whose start record is remembered
constexpr int KW_MODEL_TITLE_SIZE = 80;          // characters of a model title

// ---- Header fields (after section 1 is loaded) ----
// Takes the header fields into the state. 0, or 203 after a damage report
// when the Model block is too short to hold them.
int take_model_header();
// After the Index block is loaded: refines the current view from the view
// record and bounds the Data and Index lengths by the loaded blocks.
void take_index_header();

// ---- State access (every get_ takes a pointer to its result) ----
// The values the entity walks read at every step are inline.
namespace model_state_detail {
struct WalkedState {
    int32_t data_length = 0;            // Data length
    int32_t index_length = 0;           // Index length
    int32_t entity_limit = 0;           // Index length / 5
    int32_t root_record = 11;           // root record of the walks
    int32_t current_model_number = 0;   // sequencer: model loaded
    int32_t current_view = 0;
};
// Kept by model_state.cpp alone.
extern WalkedState walked;
}  // namespace model_state_detail

inline void get_data_length(int32_t* value) { *value = model_state_detail::walked.data_length; }
void set_data_length(int32_t value);
inline void get_index_length(int32_t* value) { *value = model_state_detail::walked.index_length; }
void set_index_length(int32_t value);
inline void get_entity_limit(int32_t* value) { *value = model_state_detail::walked.entity_limit; }
void set_entity_limit(int32_t value);
inline void get_model_root_record(int32_t* value) { *value = model_state_detail::walked.root_record; }
void set_model_root_record(int32_t value);
inline void get_current_view(int32_t* value) { *value = model_state_detail::walked.current_view; }
void set_current_view(int32_t value);
void get_current_layer(int32_t* value);
void set_current_layer(int32_t value);
void get_current_ring_head(int32_t* value);
void set_current_ring_head(int32_t value);
void get_unit_word(int32_t* value, int index);
void set_unit_word(int32_t value, int index);
inline void get_current_model_number(int32_t* value) { *value = model_state_detail::walked.current_model_number; }
void set_current_model_number(int32_t value);
void get_record_position(int64_t* value);
void set_record_position(int64_t value);
void get_model_start_record(int64_t* value, int index);
void set_model_start_record(int64_t value, int index);
// Copies the title (at most 80 characters and a terminator) to a buffer of 81.
void get_model_title(char* title);
// Replaces the title: " ", then up to 80 characters of the text (null keeps " ").
void set_model_title(const char* title);

// The index record address of kind 0 to 8 minus 1; -1 for another kind
// (logging "Error: Invalid ira type %d\n") and for a stored address below 1.
int32_t get_model_ira(int kind);
// Byte 923 of the Model block plus 1.
void get_colour_visu_mode(int handle, int32_t* mode);

// The path of the last model opened successfully ("" when none).
const char* get_current_model_file_name();
void set_current_model_file_name(const char* path);

// Environment switches of the model access, read by refresh_model_environment
// (at every model open; tests call it after changing the environment).
struct ModelEnvironment {
    int full_dra;          // KW_QOM_FULL_DRA set: data addresses use the low 24 bits only
    int allow_pol;         // KW_ALLOW_CATIA_POL_ENT set: polyhedral entities read as facetted solids
    int catia4_5_faces;    // KW_CATIA4_CATIA5_FACES set: faces with colour 125-127 keep their flags
    int catia5_4;          // KW_CATIA5_CATIA4 set: colour 127 keeps the flags of any entity
    int catdebug;          // GETCATDEBUG as a number, 0 when unset: the debug level when the option is 0
};
void refresh_model_environment();
namespace model_state_detail {
extern ModelEnvironment environment;   // kept by model_state.cpp alone
}  // namespace model_state_detail
inline const ModelEnvironment& model_environment() { return model_state_detail::environment; }
// Replaces the GETCATDEBUG level (the model reader takes 20000 off a larger value).
void set_model_debug_level(int level);

// Closes the model: state to its reset values, per-model caches freed, model
// file closed and blocks freed.
void reset_model_state();

#endif
