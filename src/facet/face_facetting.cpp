// Facetting of one face (see face_facetting.h): not built yet.
#include "facet/face_facetting.h"

#include "base/message_log.h"

int facet_face(gco_data* slots, int32_t face_id, facet_set* out) {
    (void)slots;
    (void)out;
    log_debug("facet_face not built yet: face %d not facetted\n", face_id);
    return -1;
}
