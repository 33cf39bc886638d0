// The GCO interchange file: a whole array of GCO slots written front to back
// in the text or the binary form (gcofile/gco_write_stream.h), for converter
// processes, sub-part translations and people who debug a translation.
//
// Layout: the magic, the format version 9, the entity count n and the run's
// unit scale, then slot 0 to n-1, each as its frame (its index as the entity
// id, he_id, tg_id, the header, relations and attributes records) and the
// type record of its header's entity type (gcofile/gco_records.h). There is
// no trailer and no index.
#ifndef KW_GCOFILE_GCO_FILE_H
#define KW_GCOFILE_GCO_FILE_H

#include <cstdint>

#include "gcofile/gco_write_stream.h"

struct gco_data;
struct entity_header;
struct gco_relations;
struct gco_attribute_list;

constexpr int32_t GCO_FILE_VERSION = 9;
constexpr int32_t GCO_HEADER_RECORD_VERSION = 2;
constexpr int32_t GCO_RELATIONS_RECORD_VERSION = 10;
constexpr int32_t GCO_ATTRIBUTES_RECORD_VERSION = 1;

// Writes slots 0 to n-1 to the file at path in the form (1 text, anything else
// binary). The slots are changed: a slot without header gets a new type-0
// header (layer 0, realm 'm', status 'y', visible 'y', usage 'g'), and an
// entity of a type the file has no record for gets type 0 in its header (an
// omission). Reads PUTGCODEBUG for the drawing record's debug level. On
// failure (no slots, n not positive, the file not opened, a write or the close
// failed) the run's write status becomes 1. The outcome is reported
// (report_gco_write_status). 0, or -1 on failure.
int write_gco_file(const char* path, int form, gco_data* slots, int32_t n);

// 1 when the entity type of slot i has a type record; 0 for type 0 (silently)
// and for every other type (logged as "Unsupported entity id %d - %s"). 0 for
// absent slots or header.
int gco_check_supported(const gco_data* slots, int32_t i);

// The frame's records, each under the write status (nothing written while it
// is not 0; -1 at a failed write). An absent header is written as the type-0
// header write_gco_file attaches; absent or empty relations or attributes (a
// count of 0 or less, or no rows) as the single integer 0 behind the version.
void gco_put_header(GcoWriteStream& s, const entity_header* header, int32_t* status);
void gco_put_relations(GcoWriteStream& s, const gco_relations* relations, int32_t* status);
void gco_put_attributes(GcoWriteStream& s, const gco_attribute_list* attributes, int32_t* status);

// Ends the held line in the text form (the binary form has no lines). Under
// the write status.
void gco_end_line(GcoWriteStream& s, int32_t* status);

// The type record of an entity of entity_type with the slot's object, by the
// writers of gcofile/gco_records.h; nothing for type 0 and the unsupported
// types.
void gco_put_type_record(GcoWriteStream& s, int entity_type, const void* object, int32_t* status);

// The end-of-write report for the file at path: status 0 good, else failed;
// attempted, the slots the entity loop started; omissions, the entities
// written without their type record. Viewer mode prints its own lines on
// standard error; otherwise the QEL footer is printed unless the run is quiet.
void report_gco_write_status(const char* path, int status, int attempted, int omissions);

#endif
