// Kernel attributes of exact bodies: appearance (colour, translucency) and
// identity (he_ids, monikers, GUID table), and the tag map lines that let a
// user trace kernel tags back to GCO ids.
//
// Only the tag map is built yet: the definitions are not made (every tag
// stays 0, which disables its attribute) and no attribute value is written;
// each of those calls says so at the debug level.
#ifndef KW_PARASOLID_PS_ATTRIBUTES_H
#define KW_PARASOLID_PS_ATTRIBUTES_H

#include <cstdint>

#include "gco/gco_block.h"

// Tags of the kernel attribute definitions; 0 disables the attribute.
struct PsAttributeDefs {
    int colour = 0;          // SDL/TYSA_COLOUR
    int translucency = 0;    // SDL/TYSA_TRANSLUCENCY
    int id = 0;              // XT_ENTITY_ID (direct XT mode) or KWL/HE_ID
    int jt_entity_prop = 0;  // JT_ENTITY_PROP (direct XT mode)
    int body_id = 0;         // MONIKER/BODY_ID_ATTRIB
    int guid_table = 0;      // MONIKER/GUID_TABLE_ATTRIB
    int moniker_data = 0;    // MONIKER/MONIKER_DATA_ATTRIB
};

// The process's definition tags (reset to 0 at the start of each run).
PsAttributeDefs& ps_attribute_defs();

// Looks up or creates the definitions. 0.
int define_ps_attributes();

// Writes the attributes of GCO entity gco_id onto kernel entity tag; row is
// the solid's row in the he_id uniqueness table, or -1. The failing
// attribute's kernel error, or 0.
int attach_ps_attributes(gco_data* items, int32_t gco_id, int tag, int row);

// Monikers and GUID table of a body made without GCO faces: 0, -1, or the
// GUID table's kernel error.
int attach_body_monikers(int body_tag);

// First integer of the entity's XT_ENTITY_ID attribute, or -1.
int get_xt_entity_id(int tag);

// Index of the he_id uniqueness table's row of the solid with this he_id;
// -1 when there is none or no table.
int find_he_id_table_row(int32_t he_id);

// Tag map and write lines of one created kernel entity (options gco_tag_map,
// and the error line when error is not 0).
void log_gco_tag_map(int32_t gco_id, int32_t he_id, int tag, int error, const char* type_name);

#endif
