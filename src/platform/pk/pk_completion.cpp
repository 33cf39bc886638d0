// Completion of a body's graph into an Open CASCADE shape (pk_topology.h).
#include "platform/pk/pk_topology.h"

namespace pk_layer {

// Not built yet: only a completed shape kept for the body's current version
// (an imported one) is given; a graph that needs completing gives
// KI_geometry_missing.
int complete_body(int body, std::shared_ptr<const CompletedBody>* completed) {
    const TopologyData* found = nullptr;
    if (int code = find_body(body, &found)) return code;
    if (found->extras && found->extras->completed && found->extras->completed->version == found->extras->version) {
        *completed = found->extras->completed;
        return KI_no_errors;
    }
    return KI_geometry_missing;
}

}  // namespace pk_layer
