// Preparation and fixing of a B-rep solid before the kernel (see
// brep_preparation.h). The solid fix, bow-tie trim, small-feature fixes,
// tolerances, closed-face trim and plane fit are not built yet.
#include "repair/brep_preparation.h"

#include "base/message_log.h"

int fix_solid(gco_block*, int32_t solid, int32_t, double tolerance, double) {
    log_debug("fix_solid : not built yet - solid %d not healed (tolerance %g)\n", solid, tolerance);
    return 0;
}

int trim_bow_tie_degenerate_surfaces(gco_block*, int32_t solid) {
    log_debug("trim_bow_tie_degenerate_surfaces : not built yet - surfaces of solid %d not trimmed\n", solid);
    return 0;
}

int fix_solid_analysis(gco_block*, double tolerance, int32_t solid) {
    log_debug("fix_solid_analysis : not built yet - small features of solid %d not fixed (tolerance %g)\n", solid,
              tolerance);
    return 0;
}

int set_edge_vertex_tolerances(gco_block*, int32_t solid, double*) {
    log_debug("set_edge_vertex_tolerances : not built yet - no tolerances on solid %d\n", solid);
    return 0;
}

int prepare_closed_face_surface(gco_block*, int32_t face) {
    log_debug("prepare_closed_face_surface : not built yet - face %d unchanged\n", face);
    return 0;
}

int fit_plane_to_psurface(const gco_psurface*, gco_plane**, double tolerance) {
    log_debug("fit_plane_to_psurface : not built yet - no plane fitted (tolerance %g)\n", tolerance);
    return -1;
}
