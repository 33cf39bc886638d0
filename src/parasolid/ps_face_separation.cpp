// Solid to kernel bodies by face separation (see the header): not built yet.
#include "parasolid/ps_face_separation.h"

#include <vector>

#include "parasolid/ps_routes.h"

// The faces are counted as failed, so that the solid summary and the run's
// failure figure show what the output lacks.
int brep_to_ps_by_face_separation(gco_block* block, int32_t solid, std::vector<int>*, int*, int* failed) {
    report_route_not_built("brep_to_ps_by_face_separation", block, solid, "bodies by face separation are");
    if (failed) *failed += route_solid_faces(block, solid);
    return -1;
}

int solid_has_grouped_faces(const gco_block*, int32_t) { return 0; }
