// Entities whose reader is not built yet.
//
// While some element families have no reader, their entry points exist with
// their final names and answer KW_READER_NOT_BUILT without reading anything.
// The entity loop reports every entity that gets this answer as not yet read
// and raises the read error flag, so that such an entity is never dropped
// silently. A whole-model pass that is not built yet (solids, volumes,
// skins, annotations) reports each selected entity of its types the same way.
#ifndef KW_CATIA4_READ_UNREAD_ENTITIES_H
#define KW_CATIA4_READ_UNREAD_ENTITIES_H

#include <cstdint>

#include "catia4/model/read_id_map.h"

// Result of a reader that is not built yet (no entity made, nothing logged
// beyond a debug line).
constexpr int KW_READER_NOT_BUILT = -9000;

// "Debug: %s not built yet\n" at debug level 1 and above.
void log_reader_not_built(const char* reader);

// Logs "Warning: %s catia id %d not yet read\n" and raises the read error flag.
void report_entity_not_read(int32_t jent, const char* name);

// Reports every entity of the listed CATIA types in the current workspace
// that is not yet mapped in gco_ids (null: none is) and that the entity
// category, layer and no-show masks select. One walk of the workspace (bounded
// by the entity limit) serves every pass of a read that asks for the types
// of the passes not built yet (solids, volumes, skins, faces, annotations);
// other types get a walk of their own.
void report_unread_entities(int32_t model, const int32_t* types, int type_count, ReadIdMap gco_ids,
                            const char* name);
// Forgets the walk kept for the passes: called at the start of each read.
void reset_unread_scan();

#endif
