// Entity information in the manner of the CATIA V4 interface: type and
// subtype (cirtps), layer (cirlay), visibility and colour (cirvis), the
// layer filter (circfi) and all of them with the size in one call
// (entity_info). Arguments by address, status last.
#ifndef KW_CATIA4_MODEL_ENTITY_INFO_H
#define KW_CATIA4_MODEL_ENTITY_INFO_H

#include <cstdint>

constexpr int KW_LAYER_COUNT = 256;   // layers of a layer filter

// Type and subtype of entity J (curves by their data kind: 0, 3, 103, 203, 204).
void cirtps(const int32_t* model, const int32_t* entity, int32_t* type, int32_t* subtype, int32_t* scratch,
            int32_t* status);
// Layer (byte 10 of the Index record).
void cirlay(const int32_t* model, const int32_t* entity, int32_t* layer, int32_t* status);
// Shown and pickable flags, colour (1 to 128, 0 none), blanked flag,
// thickness and line type; status 1 for an entity number below 1.
void cirvis(const int32_t* model, const int32_t* entity, int32_t* shown, int32_t* pickable, int32_t* colour,
            int32_t* blanked, int32_t* thickness, int32_t* line_type, int32_t* status);
// Layer filter of a filter entity (0: the current filter of the Model
// block): class 0 to 3 and 256 flags (1 = layer visible).
void circfi(const int32_t* model, const int32_t* filter, int32_t* filter_class, int32_t* flags, int32_t* status);
// The entity's first sub-record 2 as flags, eight per byte, most significant
// bit first, 1 when the bit is clear; at most `capacity` flags are written.
// Status -2 when the sub-record is missing, -3 when it cannot be read.
void read_layer_filter_bits(int handle, const int32_t* entity, int32_t* flags, int capacity, int32_t* status);
// cirtps, cirsiz, cirlay and cirvis in one call; result the status.
int entity_info(const int32_t* model, const int32_t* entity, int32_t* type, int32_t* subtype, int32_t* size,
                int32_t* layer, int32_t* shown, int32_t* colour, int32_t* colour_from_mode);

#endif
