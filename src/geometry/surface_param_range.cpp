// Pole codes and closure of a surface entity (see surface_param_range.h).
#include "geometry/surface_param_range.h"

#include "base/message_log.h"
#include "geometry/surface_uv_range.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_tolerances.h"

namespace {

// Answers two questions about a surface held in a slot: which sides of its parameter rectangle
// shrink to a point, and whether it closes on itself in u or v. Both answers branch on the entity
// type and come with the parameter range. Pole queries choose a tolerance for the type and leave
// the measuring to the degenerate-sides routines, while closure queries go to range routines that
// bring their own tolerances. Only the boxes of the plane, cylinder and sphere are written out
// here.
constexpr double kPi = 3.14159265358979323846;

// Pole tolerances of the types whose poles are measured: absolute, but
// relative to the major radius for the torus.
constexpr double kPsurfacePoleTol = 1e-6;
constexpr double kSrevolutionPoleTol = 1e-5;
constexpr double kRsurfacePoleTol = 0.001;
constexpr double kTorusPoleTol = 1e-6;

}  // namespace

void srev_param_range_poles(const gco_srevolution* surface, int32_t* pu, int32_t* pv, double range[4]) {
    // A point of the surface lies as far from the axis as the generator point
    // it was turned from, so the generator's ends decide.
    get_srevolution_degenerate_sides(surface, kSrevolutionPoleTol, pu, pv, range);
}

double torus_param_range_poles(const gco_torus* torus, int32_t* pu, int32_t* pv, double range[4]) {
    get_torus_degenerate_sides(torus, kTorusPoleTol, pu, pv, range);
    return 2 * kPi;
}

void surface_param_range(gco_data* slots, int32_t surf, int32_t* pu, int32_t* pv, double range[4]) {
    if (pu == nullptr || pv == nullptr || range == nullptr) return;
    const int type = slot_entity_type(slots, surf);
    // The slot is indexed here only once its type has matched; every other id goes on to the
    // dispatcher, which checks the slot itself.
    if (type == GCO_SREVOLUTION) {
        srev_param_range_poles(static_cast<const gco_srevolution*>(slots[surf].entity), pu, pv, range);
        return;
    }
    if (type == GCO_TORUS) {
        torus_param_range_poles(static_cast<const gco_torus*>(slots[surf].entity), pu, pv, range);
        return;
    }
    double tol = 0.0;   // the quadrics, plane and tabulated cylinder measure nothing
    // This tolerance counts only while the psurface has no cached pole codes; afterwards the
    // stored codes come back whatever is passed.
    if (type == GCO_PSURFACE) tol = kPsurfacePoleTol;
    if (type == GCO_RSURFACE) tol = kRsurfacePoleTol;
    get_surface_degenerate_sides(slots, surf, tol, pu, pv, range);
}

int check_surface_closed(gco_data* slots, int32_t surf, int32_t* uc, int32_t* vc, double range[4]) {
    if (uc == nullptr || vc == nullptr || range == nullptr) return -1;
    *uc = 0;
    *vc = 0;
    const double unbounded = surf_tol::unbounded_parameter;
    const int type = slot_entity_type(slots, surf);
    // Type 0 means there is no entity to read, and the slot is then not indexed, which matters for
    // a negative id.
    void* e = type != 0 ? slots[surf].entity : nullptr;
    switch (type) {
        case GCO_PSURFACE: psurface_param_range(static_cast<gco_psurface*>(e), uc, vc, range); return 0;
        // Only the u flag is passed on, so the v flag keeps the 0 set above.
        case GCO_TCYLINDER: tcyl_range_info(static_cast<gco_tcylinder*>(e), uc, range); return 0;
        case GCO_SREVOLUTION: srevolution_range_info(static_cast<gco_srevolution*>(e), uc, vc, range); return 0;
        case GCO_RSURFACE: rsurface_range_info(static_cast<gco_rsurface*>(e), uc, vc, range); return 0;
        case GCO_PLANE: set_uv_range(range, -unbounded, -unbounded, unbounded, unbounded); return 0;
        case GCO_CYLINDER:
            *vc = 1;
            set_uv_range(range, -unbounded, 0.0, unbounded, 2 * kPi);
            return 0;
        case GCO_CONE:
            *vc = 1;
            cone_param_range(static_cast<gco_cone*>(e), range);
            return 0;
        case GCO_SPHERE:
            *vc = 1;
            set_uv_range(range, -kPi / 2, 0.0, kPi / 2, 2 * kPi);
            return 0;
        case GCO_TORUS: torus_range_info(static_cast<gco_torus*>(e), uc, vc, range); return 0;
        default: break;
    }
    log_error("Error in checking of surface for closed condition\n");
    return -1;
}
