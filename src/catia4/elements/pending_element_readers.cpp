// Element readers not built yet (see pending_element_readers.h).
#include "catia4/elements/pending_element_readers.h"

#include "catia4/read/unread_entities.h"

namespace {

// Answers the two sweep readers without looking at their arguments. Each passes its own name to
// shared helpers that log it and hand KW_READER_NOT_BUILT back twice, as return value and through
// status, which must not be null.
int not_built(const char* reader) {
    log_reader_not_built(reader);
    return KW_READER_NOT_BUILT;
}

int not_built_status(const char* reader, int32_t* status) {
    *status = KW_READER_NOT_BUILT;
    return not_built(reader);
}

}  // namespace

int dr_cat_str_sweep(int32_t, const XmatCell*, int32_t, int32_t, int32_t, int32_t, gco_block*, int32_t* status) {
    return not_built_status("dr_cat_str_sweep", status);
}

int dr_cat_gpr_sweep(int32_t, const XmatCell*, int32_t, int32_t, int32_t, int32_t, gco_block*, int32_t* status) {
    return not_built_status("dr_cat_gpr_sweep", status);
}
