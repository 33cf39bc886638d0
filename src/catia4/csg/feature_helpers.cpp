// Edge and face helpers of the feature readers: not built yet (see
// feature_helpers.h).
#include "catia4/csg/feature_helpers.h"

#include "catia4/read/unread_entities.h"

void auto_pick_edges(int32_t, int32_t, int32_t, feature_pick*, int32_t*, gco_block*, int32_t, int32_t* status) {
    log_reader_not_built("auto_pick_edges");
    *status = 0;
}
