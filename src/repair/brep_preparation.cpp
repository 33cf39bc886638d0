// Preparation and fixing of a B-rep solid before the kernel (see
// brep_preparation.h). The small-feature fixes and closed-face trim are not
// built yet (the solid fix is in solid_fix); the bow-tie trim, the tolerances and the plane fit
// are in bow_tie_surfaces, kernel_tolerances and planar_psurfaces.
#include "repair/brep_preparation.h"

#include "base/message_log.h"

int fix_solid_analysis(gco_block*, double tolerance, int32_t solid) {
    log_debug("fix_solid_analysis : not built yet - small features of solid %d not fixed (tolerance %g)\n", solid,
              tolerance);
    return 0;
}

int prepare_closed_face_surface(gco_block*, int32_t face) {
    log_debug("prepare_closed_face_surface : not built yet - face %d unchanged\n", face);
    return 0;
}

