// Kernel attributes of exact bodies: appearance (colour, translucency) and
// identity (he_ids, monikers, GUID table), and the tag map lines that let a
// user trace kernel tags back to GCO ids.
//
// The definitions are looked up by name and made when missing; a definition
// that cannot be made keeps the tag 0, which disables its attribute. With
// the environment variable KWL_DEBUG set the definitions and attribute values
// are reported at the info level.
//
// Attributes (owners; integer, real and string fields):
//   SDL/TYSA_COLOUR              face; red, green, blue 0 to 1 (the kernel's own)
//   SDL/TYSA_TRANSLUCENCY        face; 1 - the face's opacity (the kernel's own)
//   XT_ENTITY_ID or KWL/HE_ID    face, edge, vertex; the he_id
//   JT_ENTITY_PROP               face, edge, vertex; the he_id (direct XT mode only)
//   MONIKER/BODY_ID_ATTRIB       body; two integers (defined, never written)
//   MONIKER/GUID_TABLE_ATTRIB    body; 0, then "{" UUID "}" and the company text
//   MONIKER/MONIKER_DATA_ATTRIB  face, edge, vertex; 0, the moniker id, an empty string
#ifndef KW_PARASOLID_PS_ATTRIBUTES_H
#define KW_PARASOLID_PS_ATTRIBUTES_H

#include <cstdint>
#include <string>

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

// The attributes of GCO entity gco_id on each face of sheet body body_tag,
// then on the body, with no he_id table row.
void attach_sheet_face_attributes(int body_tag, gco_data* items, int32_t gco_id);

// First integer of the entity's XT_ENTITY_ID attribute (the last attribute
// when it has several), or -1.
int get_xt_entity_id(int tag);

// The he_id to write for face (25) or edge (24) he_id of the solid in row
// `row` of the he_id table: the he_id itself at its first use, a new one from
// he_id_counter at every later use (listed under the entry). Another type, a
// row outside the table or an he_id without an entry keep the he_id.
int32_t unique_he_id_for_entity(int type, int row, int32_t he_id);

// A new UUID in its 36-character text form. When the system cannot give
// one, the error is logged and a fallback that is still distinct is given.
std::string create_moniker_uuid();

// The text of the GUID table of a body: "{" UUID "}" followed by the
// company text, and the two string lengths.
extern const char* const kGuidTableCompany;

// Index of the he_id uniqueness table's row of the solid with this he_id;
// -1 when there is none or no table.
int find_he_id_table_row(int32_t he_id);

// Tag map and write lines of one created kernel entity (options gco_tag_map,
// and the error line when error is not 0).
void log_gco_tag_map(int32_t gco_id, int32_t he_id, int tag, int error, const char* type_name);

#endif
