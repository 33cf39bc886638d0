// The primitive kinds whose conversion to a B-rep block is not built yet. Each
// says so at the debug level and fails, so that the writer reports the
// primitive as not converted instead of dropping it silently.
#include "base/message_log.h"
#include "primitives/primitive_builders.h"

// Fails the conversion of a kind that is not built yet.
static int not_built_yet(const char* builder, int32_t* count) {
    *count = 0;
    log_debug("%s not built yet: primitive not converted\n", builder);
    return -1;
}

int create_offset_solid(gco_data, gco_data*, double tolerance, gco_data**, int32_t* count) {
    log_debug("create_offset_solid: offset tolerance %g\n", tolerance);
    return not_built_yet("create_offset_solid", count);
}
