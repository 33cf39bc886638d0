// Colours of CATIA elements: the colour index (1 to 125) of an element as an
// RGB value 0xRRGGBB, through the colour table stored in the model or the
// fixed default table, and the colour index of an element without one of its
// own by the model's colour visualisation mode (set, layer, element type or
// view).
//
// Model fields read (Model block bytes; misc1 entity of subtype 1 on the misc
// ring; sub-record data offsets count after the 8-byte sub-record header):
//   OFFSET        SIZE  DESCRIPTION
//   Model 892     1     1 when a colour table is stored (both bytes must be 1)
//   Model 893     1     1 when a colour table is stored
//   Model 923     1     colour visualisation mode minus 1
//   misc1 sub 17  4     colour i (6 to 125) at data bytes 8+4i to 11+4i: byte
//                       10+4i the blue level, byte 11+4i the green level in its
//                       high and the red level in its low four bits (levels /15)
//   misc1 sub 15  383   signed colour index minus 1 of layer k at byte k
//                       (0-255) and of element type t at byte 255+t (1-127)
//   Index 13      1     the colour byte of a record as stored (set and view modes)
//
// Per-model tables and caches are freed by the model's close
// (reset_model_state), so that the next model starts afresh.
#ifndef KW_CATIA4_ELEMENTS_COLOURS_H
#define KW_CATIA4_ELEMENTS_COLOURS_H

#include <cstdint>

constexpr int32_t KW_COLOUR_NO_TABLE = 466;        // the model stores no colour table
constexpr int32_t KW_COLOUR_BAD_LAYER = 351;       // a layer outside 0 to 255
constexpr int32_t KW_COLOUR_BAD_TYPE = 408;        // an element type without a mode colour
constexpr int32_t KW_COLOUR_BAD_MODE = 463;        // a visualisation mode outside 1 to 4

// *colour holds a colour index on entry (outside 1 to 125 taken as 1) and
// the RGB value on return. Never fails; a model without a colour table uses
// the default table and warns once per process.
void map_colour_index(int handle, int32_t* colour);
// The model table's components of a colour index (table built on first use);
// status 0, or 466 when the model has no colour table.
void get_model_colour(int handle, int32_t index, double* red, double* green, double* blue, int32_t* status);
// The default table's components of a colour index 0 to 125.
void get_default_colour(int32_t index, double* red, double* green, double* blue);

// The colour index of an entity without a colour of its own, by the colour
// visualisation mode (run option cvm, else the model's, stored back into the
// option); 0 when none can be found.
int32_t get_visualisation_colour(int32_t model, int32_t entity, int32_t type);
// Mode colour of a key: mode 1 an entity number (the colour byte of its Index
// record), 2 a layer, 3 an element type, 4 an Index record number. Status 0,
// 351, 408 or 463; the colour is left untouched on error and for a key of 0
// or less in modes 1 and 4.
void get_mode_colour_index(int handle, int32_t key, int32_t mode, int32_t* colour, int32_t* status);
// The Index record number of the view that shows the entity's backplane in
// its workspace (1 when none matched, -1 for a set of kind 2).
void find_backplane_view(int handle, int32_t entity, int32_t* set, int32_t* view, int32_t* status);

// Release of the per-model tables at model close.
void free_colour_table();
void free_colour_index_cache();
void free_visu_colour_cache();
void free_backplane_views();
// Forgets that the missing-table warning was given. For tests; no run calls it.
void reset_colour_warning_for_tests();

#endif
