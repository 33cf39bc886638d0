// Face build (see face_build.h).
#include "catia4/brep/face_build.h"

int util_face_build(const XmatCell*, int32_t, int32_t*, int32_t, int32_t, const int32_t*, gco_data*, int32_t*) {
    return -1;
}
int util_face_domains(gco_face**, gco_data*) { return -1; }
int util_face_edges(int32_t, gco_face*, int32_t, gco_data*) { return 0; }
int check_single_loop_curve(gco_data*, int32_t) { return -1; }
