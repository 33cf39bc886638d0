// Not-yet-built services of the sewing (see sewing_placeholders.h).
#include "postread/sewing_placeholders.h"

#include "base/message_log.h"

// Both functions only log a debug line and return -1; the second also nulls its output when it is
// given a pointer.
int measure_face_width(gco_data*, int32_t, int32_t, double, double*) {
    log_debug("measure_face_width: not built yet\n");
    return -1;
}

int srev_plane_conic(const gco_srevolution*, const gco_plane*, gco_conic** conic) {
    log_debug("srev_plane_conic: not built yet\n");
    if (conic) *conic = nullptr;
    return -1;
}
