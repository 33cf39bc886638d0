// Primitive and feature readers not built yet (see
// primitive_reader_placeholders.h).
#include "catia4/csg/primitive_reader_placeholders.h"

#include "catia4/read/unread_entities.h"

namespace {

void not_built(const char* reader, int32_t* status) {
    log_reader_not_built(reader);
    *status = KW_READER_NOT_BUILT;
}

}  // namespace

void read_prim_draft(int32_t, int32_t, int32_t, const double*, const double*, int32_t*, gco_block*, int32_t*,
                     int32_t* status) {
    not_built("read_prim_draft", status);
}
