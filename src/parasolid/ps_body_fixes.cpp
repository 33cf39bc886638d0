// Fixes, tolerances, repairs and check analysis around the building of one
// kernel body (see ps_body_fixes.h). Not built yet: each routine says so at
// the debug level, changes nothing and gives its neutral result.
#include "parasolid/ps_body_fixes.h"

#include "base/message_log.h"

int fix_solid_vertices(gco_block*, int32_t solid) {
    log_debug("fix_solid_vertices : not built yet - vertices of solid %d taken as they are\n", solid);
    return 0;
}

int check_vertex_edge_curve_tolerances(gco_block*, int32_t solid) {
    log_debug("check_vertex_edge_curve_tolerances : not built yet - solid %d unchanged\n", solid);
    return 0;
}

int fix_kernel_surface(int* surface_tag) {
    log_debug("fix_kernel_surface : not built yet - surface tag %d not fixed\n", surface_tag ? *surface_tag : 0);
    return 1;
}

int fix_kernel_curve(int* curve_tag) {
    log_debug("fix_kernel_curve : not built yet - curve tag %d not fixed\n", curve_tag ? *curve_tag : 0);
    return 1;
}

int set_edge_kernel_tolerance(gco_block*, int32_t edge, int* edge_tag, int factor) {
    log_debug("set_edge_kernel_tolerance : not built yet - edge %d (tag %d, factor %d) keeps its tolerance\n", edge,
              edge_tag ? *edge_tag : 0, factor);
    return 0;
}

int set_vertex_kernel_tolerance(gco_block*, int32_t vertex, int* vertex_tag) {
    log_debug("set_vertex_kernel_tolerance : not built yet - vertex %d (tag %d) keeps its tolerance\n", vertex,
              vertex_tag ? *vertex_tag : 0);
    return 0;
}

int retry_tolerant_model(int, int, int faults, int factor, gco_block*, int, int, int, int, const int32_t*,
                         const int32_t*, int*) {
    log_debug("retry_tolerant_model : not built yet - %d faults left to the analysis (factor %d)\n", faults, factor);
    return -1;
}

int repair_kernel_edges(int count, const int*) {
    log_debug("repair_kernel_edges : not built yet - %d edges not repaired\n", count);
    return 0;
}

int repair_kernel_faces(int count, const int*) {
    log_debug("repair_kernel_faces : not built yet - %d faces not repaired\n", count);
    return 0;
}

int repair_kernel_shells(int body_tag) {
    log_debug("repair_kernel_shells : not built yet - shells of body tag %d not repaired\n", body_tag);
    return 0;
}

int analyse_body_check_faults(int body_tag, int, int, int, int faults, gco_block*, int32_t solid, const int*, int,
                              int, int, int, const int32_t*) {
    log_debug("analyse_body_check_faults : not built yet - %d faults of body tag %d (solid %d) not analysed\n",
              faults, body_tag, solid);
    return 0;
}

int delete_short_edges(gco_block*, int32_t solid, int factor) {
    log_debug("delete_short_edges : not built yet - no short edge of solid %d deleted (factor %d)\n", solid, factor);
    return 0;
}
