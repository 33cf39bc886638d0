// Open solid to sheet bodies (see the header): not built yet.
#include "parasolid/ps_open_solid.h"

#include <vector>

#include "base/message_log.h"
#include "parasolid/ps_routes.h"

// The faces are counted as failed, so that the solid summary and the run's
// failure figure show what the output lacks.
int open_solid_to_ps_bodies(gco_block* block, int32_t id, std::vector<int>*, int*, int* faces_failed) {
    report_route_not_built("open_solid_to_ps_bodies", block, id, "sewn sheet bodies of its faces are");
    if (faces_failed) *faces_failed += route_solid_faces(block, id);
    return -1;
}

int report_face_creation_fault(int ifail, int state) {
    log_debug("report_face_creation_fault: not built yet (ifail %d, state %d)\n", ifail, state);
    return 0;
}
