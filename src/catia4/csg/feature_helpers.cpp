// The face list helper of the feature readers: not built yet (see
// feature_helpers.h). The automatic edge pick is in auto_edge_pick.cpp.
#include "catia4/csg/feature_helpers.h"

#include "catia4/read/unread_entities.h"

void read_feature_faces(int32_t, int32_t, int32_t, int32_t, int32_t*, gco_block*, int32_t* status) {
    log_reader_not_built("read_feature_faces");
    *status = 0;
}
