// Face loop checking (see face_loop_check.h).
#include "catia4/brep/face_loop_check.h"

int check_face_loop(int32_t*, int32_t, int32_t, gco_pcurve**, int32_t*, int32_t*, int32_t*, gco_data*) { return -1; }
int edge_uv_ends(gco_pcurve*, gco_data*, double[6]) { return -1; }
int match_edge_ends(const double[6], const double[6], double, int32_t*, int32_t*) { return -1; }
int match_edge_to_point(const double[3], const double[6], double, int32_t*) { return -1; }
int match_three_edge_ends(const double[6], const double[6], const double[6], double, int32_t*, int32_t*) {
    return -1;
}
int match_curve_ends_3d(int32_t, int32_t, int32_t, gco_pcurve* const*, gco_data*, int32_t*) { return -1; }
int close_edge_gap(int32_t*, int32_t, int32_t, gco_pcurve**, int32_t*, int32_t*, int32_t, int32_t, double[6],
                   double[6], double[6], double[6], gco_data*) {
    return -1;
}
void join_edge_ends(const double[6], const double[6], gco_pcurve*, gco_pcurve*, int32_t, int32_t) {}
int insert_gap_line_edge(int32_t*, int32_t, int32_t, gco_pcurve**, int32_t*, int32_t*, int32_t, const double[2],
                         const double[2]) {
    return -1;
}
void report_edge_mismatch(const double[6], const double[6], int32_t, int32_t) {}
void print_edge_curve_ends(gco_pcurve* const*, int32_t, gco_data*) {}
