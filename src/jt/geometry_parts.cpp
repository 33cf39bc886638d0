#include "jt/geometry_parts.h"

#include "base/message_log.h"

JtkPart* last_geometry_part = nullptr;

bool has_no_top_level_ditto(gco_block*) { return true; }

int put_root_part(gco_block*, JtkUnitHierarchy*, int, int* status) {
    if (status) *status = 0;
    return 0;
}

int build_root_geometry(PartBuilder*, gco_block*, int, int, int) { return 0; }

int put_assembly_geometry_part(gco_block*, int, int, JtkUnitHierarchy*, int* status) {
    last_geometry_part = nullptr;
    if (status) *status = 0;
    return 0;
}

int build_assembly_geometry(PartBuilder*, gco_block*, int, int, int) { return 0; }
