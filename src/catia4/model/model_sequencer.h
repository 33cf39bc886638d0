// Sequencer of a CATIA V4 model file: finds model n among the models stored
// one after another in one file, and loads its three sections into the block
// store (record layout in block_store.h).
//
// The record position (the last record consumed), the current model number
// and the table of model start positions are part of the model state.
#ifndef KW_CATIA4_MODEL_MODEL_SEQUENCER_H
#define KW_CATIA4_MODEL_MODEL_SEQUENCER_H

#include <cstdint>

// Status codes of the sequencer.
constexpr int KW_CAT_MODEL_ALREADY_CURRENT = 11994;   // phase 1 for the current model
constexpr int KW_CAT_MODEL_NOT_CURRENT = 21994;       // phase 2 for another model
constexpr int KW_CAT_UNKNOWN_PHASE = 31994;           // an unknown phase
constexpr int KW_CAT_UNKNOWN_SECTION = 41994;         // a section number other than 1 to 3

// open_model_file; any failure becomes 71994.
void open_model_stream(int handle, const char* name, int32_t* status);
// Reads section j (1, 2, 3) from the position (in/out); status as the table
// of the block store (203, 204, 4001..4004, ...).
void read_model_section(int section, int64_t* position, int32_t* status);
// Moves the position (in front of a model's title) over its three sections.
void skip_model_sections(int64_t* position, int32_t* status);
// Moves the position to the front of the next model's title; 217 at the end.
void skip_to_next_model(int64_t* position, int32_t* status);
// Phase 0 opens the file, 1 selects model n and reads section 1, 2 reads
// sections 2 and 3 of model n; 31994 for another phase.
void model_sequence_step(int32_t model, int phase, const char* name, int32_t* status);
// Status 0, then phase 0. The title and lengths are ignored.
void cat_model_open(const char* name, const char* title, int length1, int length2, int32_t* status);
// Makes model n the loaded model (nothing when it already is) and copies its
// 80-character title to the caller (title of at least 81 characters).
void cat_model_read(int32_t model, const char* name, char* title, int length1, int length2, int32_t* status);

#endif
