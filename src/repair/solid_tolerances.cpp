// Tolerance analysis of a B-rep solid (see solid_tolerances.h): not built yet.
#include "repair/solid_tolerances.h"

#include "base/message_log.h"

int check_viewer_tols(gco_block*, int32_t solid, double edge_tolerance, double, double) {
    log_debug("check_viewer_tols : not built yet - no tolerances measured on solid %d (edge tolerance %g)\n", solid,
              edge_tolerance);
    return 0;
}

int delete_solid_tolerance_attributes(gco_block*, int32_t solid) {
    log_debug("delete_solid_tolerance_attributes : not built yet - solid %d unchanged\n", solid);
    return 0;
}

int check_edge_tolerances(gco_block*, int32_t curve, int32_t surface1, int32_t surface2, const double*, double*) {
    log_debug("check_edge_tolerances : not built yet - no gaps of curve %d to surfaces %d and %d measured\n", curve,
              surface1, surface2);
    return -1;
}

int remeasure_edge_gap(gco_block*, int32_t edge, double*) {
    log_debug("remeasure_edge_gap : not built yet - edge %d not measured\n", edge);
    return -1;
}
