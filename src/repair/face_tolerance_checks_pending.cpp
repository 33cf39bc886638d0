// The face checks of the tolerance analysis (see face_tolerance_checks.h):
// not built yet. Each routine says so at the debug level and changes nothing.
#include "repair/face_tolerance_checks.h"

#include "base/message_log.h"

int build_curve_hull_tree(gco_block*, int32_t curve_id, curve_hull_tree** tree) {
    log_debug("build_curve_hull_tree : not built yet - no tree for curve %d\n", curve_id);
    if (tree != nullptr) *tree = nullptr;
    return -1;
}

void free_curve_hull_tree(curve_hull_tree*) {}

int check_face_tolerances(gco_block*, int32_t face_id, double, double, double, curve_hull_tree* const*, int32_t,
                          std::vector<double>&) {
    log_debug("check_face_tolerances : not built yet - face %d not checked\n", face_id);
    return 0;
}

int prune_face_width_attributes(gco_block*, int32_t face_id, double) {
    log_debug("prune_face_width_attributes : not built yet - face %d unchanged\n", face_id);
    return 0;
}
