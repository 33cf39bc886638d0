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

int close_primitive_to_brep(gco_data, gco_data*, gco_data**, int32_t* count) {
    return not_built_yet("close_primitive_to_brep", count);
}
