// Preparation and fixing of a B-rep solid before the kernel (see
// brep_preparation.h). The solid fix, small-feature fixes and closed-face
// trim are not built yet; the bow-tie trim, the tolerances and the plane fit
// are in bow_tie_surfaces, kernel_tolerances and planar_psurfaces.
#include "repair/brep_preparation.h"

#include "base/message_log.h"

int fix_solid(gco_block*, int32_t solid, int32_t, double tolerance, double) {
    log_debug("fix_solid : not built yet - solid %d not healed (tolerance %g)\n", solid, tolerance);
    return 0;
}

int prepare_closed_face_surface(gco_block*, int32_t face) {
    log_debug("prepare_closed_face_surface : not built yet - face %d unchanged\n", face);
    return 0;
}

