// Assembly structure objects: the design (type 13) that describes the whole
// model and sits by convention in slot 0, the detail (type 35) that collects
// entities to be placed many times, the ditto (type 36) that places a detail
// with a transform, and the group (type 45), a detail under another type code.
//
// Member ids and detail_id are GCO ids (slot indices) of the same block; the
// functions here copy them unchanged (the block copy rewrites them).
//
// Creation codes (compared as 16-bit values):
//   create_design   0     empty design: no name, every field 0.
//                   -1    default design: name "GCODESIGN", kind 0, both dates
//                         the current time, units 1.0.
//                   900   (name, design_kind, creation_date,
//                         last_modification_date, units): a copy of name (none
//                         for a null name) and the other fields as given.
//   create_detail   0, -1 empty detail (type 35); 2, -2 empty group (type 45).
//                   2700 / 2701 (count, members): detail / group with num_ents
//                         count and a copy of count ids; no member array when
//                         count <= 0. Null members for a positive count:
//                         gco_error 7 and null.
//   create_ditto    0, -1 detail_id 0, scale 0.0, identity transform.
//                   2710  (detail_id, scale, transform): the values as given;
//                         a null transform: gco_error 7 and null.
//   other codes     gco_error 2; the object comes back with only its type code.
// No memory: gco_error 6 and null.
#ifndef KW_GCO_OBJECTS_ASSEMBLY_OBJECTS_H
#define KW_GCO_OBJECTS_ASSEMBLY_OBJECTS_H

#include <cstdint>

#include "gco/gco_block.h"

struct design {
    int32_t type;                     // always 13 (GCO_DESIGN)
    char* name;                       // owned design name (the model's name); null in an empty design
    uint8_t design_kind;              // one-byte code: 0 by default, 6 from the CATIA V4 reader; not interpreted here
    int32_t creation_date;            // seconds since 1 January 1970
    int32_t last_modification_date;   // seconds since 1 January 1970
    double units;                     // model unit in millimetres (1, 25.4, 304.8, 914.4 or 1000); 0 when empty
};

// Detail (type 35) and group (type 45) share this layout.
struct detail {
    int32_t type;        // 35 for a detail, 45 for a group
    int32_t num_ents;    // number of members
    int32_t* members;    // owned array of num_ents member GCO ids; null when num_ents <= 0
};

struct ditto {
    int32_t type;            // always 36 (GCO_DITTO)
    int32_t detail_id;       // GCO id of the detail this ditto places
    double scale;            // uniform scale of the placement; 1.0 from creators without a scale, 0.0 by default
    double transform[12];    // four rows of three: rows 1 to 3 the 3 x 3 matrix row by row, row 4 the translation
};

// New objects by creation code (see above), or null.
design* create_design(int code, const char* name = nullptr, int design_kind = 0, int32_t creation_date = 0,
                      int32_t last_modification_date = 0, double units = 0.0);
detail* create_detail(int code, int count = 0, const int32_t* members = nullptr);
ditto* create_ditto(int code, int detail_id = 0, double scale = 0.0, const double* transform = nullptr);

// Appends id to the end of the member list of a detail or group. 0, or -1
// (list unchanged) for a null object, a member count that cannot grow, or no
// memory.
int append_detail_member(detail* object, int32_t id);

// Places a new detail, group or ditto object (type GCO_DETAIL, GCO_GROUP or
// GCO_DITTO) in the block's next free slot with a header of that type (code
// 600, model space, shown, usage as given) and the given he_id: its id. -1
// with an error logged when the object is null, no slot is free or the header
// cannot be made; the object is freed then.
int32_t place_structure_slot(gco_block* block, void* object, int type, char usage, int32_t he_id);

// Copy of the design in the holder: a full copy when it has a name, else an
// empty design (dates and units not carried over). Null with gco_error 1 when
// the holder holds none.
design* copy_design(design** holder);

// Copy of the detail or group in the holder, always as a detail (type 35);
// null with gco_error 1 when the holder holds none or the copy fails.
detail* copy_detail(detail** holder);

// Copies the group in the holder as a group (type 45) into the object pointer of
// slots[target_id] and sets that slot's NUM_ALLOC attribute to the member
// count. 0, or -1 (gco_error 1 for an empty holder) when no copy was made. The
// slot's attribute list is expected to be copied already.
int copy_gco_group(gco_data* slots, int target_id, detail** holder);

// Copy of the ditto in the holder; null with gco_error 1 when it holds none.
ditto* copy_ditto(ditto** holder);

// free_design: an empty holder reports gco_error 1 and changes nothing.
// free_detail (types 35 and 45) and free_ditto: an empty holder stays null
// without a report. Each frees the object and what it owns and nulls the holder.
void free_design(design** holder);
void free_detail(detail** holder);
void free_ditto(ditto** holder);

// Dumps through log_info; a null object prints nothing. There is no dump for
// designs and groups.
void print_detail(const detail* object);
void print_ditto(const ditto* object);

#endif
