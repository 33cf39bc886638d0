// Entity header: the type code, layer, space and flags that every live entity
// of a gco_block carries, and its create, copy, free and print functions.
//
// Creation codes (first argument of create_entity_header; further arguments are
// passed through "..." as int, characters included):
//   0    empty header: every field 0.
//   -1   point header: entity_type 1, layer 0, realm 'm', realm_id 0,
//        status 'y', visible 'y', usage 'n'.
//   600  (int entity_type, int layer_number, int realm, int status,
//         int visible, int usage): fields from the arguments, realm_id 0 (the
//        caller sets it for an entity in a drawing or view).
//   601  (int entity_type): entity_type from the argument, the rest as for -1.
//   other: gco_error 2; the header comes back with entity_type 17 only.
// No memory: gco_error 6 and null.
#ifndef KW_GCO_ENTITY_HEADER_H
#define KW_GCO_ENTITY_HEADER_H

#include <cstdint>

struct entity_header {
    uint8_t entity_type;    // GCO type code (gco/gco_types.h); 0 in an empty header, 17 after a bad creation code
    int32_t layer_number;   // layer in the source model; 0 by default
    char realm;             // space: 'm' model (default), 'd' drawing, 'v' view; 0 in an empty header
    int32_t realm_id;       // for 'd' and 'v': number of the drawing or view holding the entity; else 0
    char status;            // 'y' (default, as the readers set it) or 'n'; carried unchanged
    char visible;           // 'y' shown, 'n' hidden
    char usage;             // 'n' standalone, 'g' subordinate to a higher entity
};

// New header by creation code (see above), or null when memory runs out.
entity_header* create_entity_header(int code, ...);

// New header equal to the one in the holder (address of a slot's header), or
// null with gco_error 1 when the holder holds none. An empty source (type 0)
// gives an empty copy; realm_id is always copied.
entity_header* copy_entity_header(entity_header** holder);

// Frees the header in the holder and sets the holder to null; an empty holder
// reports gco_error 1 and changes nothing.
void free_entity_header(entity_header** holder);

// Writes the header field by field through log_info; a null header writes nothing.
void print_entity_header(const entity_header* header);

#endif
