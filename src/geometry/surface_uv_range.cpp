// Parameter range of a surface entity by its type (see surface_uv_range.h).
#include "geometry/surface_uv_range.h"

#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_tolerances.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

void get_surface_uv_range(gco_data* slots, int32_t id, double range[4]) {
    if (slots == nullptr || range == nullptr) return;
    // Written first so that the early return and the types without a case leave a usable unit
    // range, not whatever the caller's array held.
    set_uv_range(range, 0.0, 0.0, 1.0, 1.0);
    if (id < 0 || slots[id].header == nullptr || slots[id].entity == nullptr) return;
    void* e = slots[id].entity;
    const double unbounded = surf_tol::unbounded_parameter;
    switch (slots[id].header->entity_type) {
        case GCO_PSURFACE: psurface_knot_range(static_cast<gco_psurface*>(e), range); break;
        case GCO_TCYLINDER: tcyl_param_range(static_cast<gco_tcylinder*>(e), range); break;
        case GCO_SREVOLUTION: srevolution_range(static_cast<gco_srevolution*>(e), range); break;
        // Along its axis a cylinder has no end of its own, so u gets a large symmetric bound,
        // while v is one full turn.
        case GCO_CYLINDER: set_uv_range(range, -unbounded, 0.0, unbounded, 2 * kPi); break;
        case GCO_CONE: cone_param_range(static_cast<gco_cone*>(e), range); break;
        // u goes from pole to pole and v once around.
        case GCO_SPHERE: set_uv_range(range, -kPi / 2, 0.0, kPi / 2, 2 * kPi); break;
        case GCO_TORUS: torus_param_range(static_cast<gco_torus*>(e), range); break;
        default: break;   // the plane, the ruled surface and the rest: 0 .. 1
    }
}

// With this order the low and high ends of direction d (0 for u, 1 for v) are range[d] and range[d
// + 2], which the trimming code relies on.
void set_uv_range(double range[4], double u0, double v0, double u1, double v1) {
    range[0] = u0;
    range[1] = v0;
    range[2] = u1;
    range[3] = v1;
}
