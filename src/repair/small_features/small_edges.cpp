// Small edges and sliver faces (see small_edges.h).
#include "repair/small_features/small_edges.h"

#include "base/message_log.h"

int remove_small_edge(gco_block*, int32_t, double) {
    log_debug("remove_small_edge: not built yet\n");
    return -1;
}

int fix_sliver_face(gco_block*, int32_t, int32_t, double) {
    log_debug("fix_sliver_face: not built yet\n");
    return -1;
}

int collapse_two_edge_face(gco_block*, int32_t, int32_t) {
    log_debug("collapse_two_edge_face: not built yet\n");
    return 0;
}

int split_edge_at_point(gco_block*, int32_t, const double*, double) {
    log_debug("split_edge_at_point: not built yet\n");
    return -1;
}

int merge_corner_edges(gco_block*, int32_t, int32_t, int32_t, double) {
    log_debug("merge_corner_edges: not built yet\n");
    return -1;
}
