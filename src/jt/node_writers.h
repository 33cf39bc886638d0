// Node writers that the part writers call and that are still to come: the
// Parasolid read-back of a detail. (The library parts
// file is in library_parts.h.)
//
// Until each is built it reports at debug level that it is not built yet and
// what it was asked to do, changes nothing and returns its neutral result, so
// that the callers' flow is the final one.
#ifndef KW_JT_NODE_WRITERS_H
#define KW_JT_NODE_WRITERS_H

// The mass properties writer, put_mass_properties, which the same callers use.
#include "jt/mass_properties.h"

class JtkHierarchy;
class JtkUnitHierarchy;
class JtkPartTable;
struct gco_block;

// Reads the Parasolid body that the detail's attributes name into part:
// 0 when a body was read, negative when none was (always, until built).
int read_parasolid_part(gco_block* block, int detail_id, JtkUnitHierarchy* part);

#endif
