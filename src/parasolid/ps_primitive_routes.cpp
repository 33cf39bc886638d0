// Primitives through the B-rep converters (see the header): not built yet.
#include "parasolid/ps_primitive_routes.h"

#include "base/message_log.h"

namespace {

int not_built(const char* route, int* body) {
    log_debug("%s: not built yet\n", route);
    if (body) *body = 0;
    return -1;
}

}  // namespace

int box_primitive_to_ps_body(gco_data, int* body) { return not_built("box_primitive_to_ps_body", body); }
int pipe_primitive_to_ps_body(gco_data, gco_block*, int* body) { return not_built("pipe_primitive_to_ps_body", body); }
int pyramid_to_ps_body(gco_data, gco_block*, int* body) { return not_built("pyramid_to_ps_body", body); }
int close_primitive_to_ps_body(gco_data, gco_block*, int* body) { return not_built("close_primitive_to_ps_body", body); }
int projection_to_ps_body(gco_data, gco_block*, int* body) { return not_built("projection_to_ps_body", body); }
int offset_primitive_to_ps_body(gco_data, gco_block*, int* body) { return not_built("offset_primitive_to_ps_body", body); }
