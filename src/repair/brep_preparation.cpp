// Preparation and fixing of a B-rep solid before the kernel (see
// brep_preparation.h). The closed-face trim is not built yet (the solid fix
// is in solid_fix, the small-feature fix loop in
// small_features/analysis_fix_loop); the bow-tie trim, the tolerances and the plane fit
// are in bow_tie_surfaces, kernel_tolerances and planar_psurfaces.
#include "repair/brep_preparation.h"

#include "base/message_log.h"

int prepare_closed_face_surface(gco_block*, int32_t face) {
    log_debug("prepare_closed_face_surface : not built yet - face %d unchanged\n", face);
    return 0;
}
