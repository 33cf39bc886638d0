// Node writers that the part writers call: the Parasolid read-back of a
// detail. (The library parts file is in library_parts.h.)
//
// A detail can name a Parasolid transmit file that already holds its
// geometry: the first text value of its attribute 21002 (ALTMPARTNAME). The
// leaf-part writer asks read_parasolid_part to read that file and put the
// bodies it holds on the JT part as XT bodies; when that succeeds it writes
// none of the detail's own entities.
#ifndef KW_JT_NODE_WRITERS_H
#define KW_JT_NODE_WRITERS_H

#include <string>

// The mass properties writer, put_mass_properties, which the same callers use.
#include "jt/mass_properties.h"

class JtkHierarchy;
class JtkUnitHierarchy;
class JtkPartTable;
struct gco_block;

// The file a detail's reference names: the path itself when it names an
// existing file; else, when its last component has an extension, that
// component ("%s.%s" of its base name and extension) when it exists in the
// working directory. Null when neither exists (error "Unable to locate
// referenced external file %s\n", except for a path without an extension,
// which gives null without a message) or the path is null (error "ERROR:
// Referenced external file is NULL\n").
const char* locate_referenced_part_file(const char* path, std::string* located);

// Reads the transmit file that the detail's attribute 21002 names and puts
// the bodies it holds on part (a JT part): a body file gives its body; an
// assembly file the body of each instance that places a body (the
// instances' transforms are not applied). Returns the tag the file was read
// into (0 or more) when at least one body was put on the part, else -1: the
// entity is not a live detail with such an attribute, the part is not a JT
// part, the file is not found or not read, or it holds no body.
int read_parasolid_part(gco_block* block, int detail_id, JtkUnitHierarchy* part);

#endif
