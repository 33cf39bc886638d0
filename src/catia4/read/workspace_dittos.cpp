// Space ditto reader: not built yet (see workspace_dittos.h).
#include "catia4/read/workspace_dittos.h"

#include "catia4/read/unread_entities.h"

int RD_ditto_CATIA(int32_t, int32_t, int32_t, const int32_t[KW_ENTMASK_SIZE], const double[12], int32_t*, gco_block*,
                   const DrawingList&) {
    log_reader_not_built("RD_ditto_CATIA");
    return KW_READER_NOT_BUILT;
}

void reset_ditto_state() {}
