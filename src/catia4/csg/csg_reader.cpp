// CSG solid reading driver: not built yet (see csg_reader.h).
#include "catia4/csg/csg_reader.h"

#include "catia4/read/unread_entities.h"

int read_csg_gco(int32_t, int32_t, int32_t, const int32_t[KW_ENTMASK_SIZE], int32_t*, gco_block*) {
    log_reader_not_built("read_csg_gco");
    return 0;
}

void reset_csg_reader_flags() {}
