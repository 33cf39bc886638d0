// Primitive solid to kernel body: not built yet.
#include "parasolid/ps_routes.h"

int primitive_to_ps_body(gco_block* block, int32_t id, int*, const char** kind_name) {
    if (kind_name) *kind_name = "unknown";
    report_route_not_built("primitive_to_ps_body", block, id, "kernel bodies of primitive solids are");
    return -1;
}
