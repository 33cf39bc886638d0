// Iso-parameter curve of a surface entity by its type (see surface_iso_curve.h).
#include "geometry/surface_iso_curve.h"

#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/psurface_iso_curves.h"
#include "geometry/ruled_surface.h"
#include "geometry/surface_iso_curves.h"
#include "geometry/surface_tolerances.h"
#include "geometry/curve_simplification.h"

namespace {

// Iso curve of a ruled surface through a temporary psurface.
int rsurface_iso_curve(const gco_rsurface* s, int32_t direction, double value, int32_t relative, int32_t* type,
                       void** curve) {
    // The psurface form lives for this call only and is freed whether or not a curve was made, so
    // the returned curve must not point into it. Each call converts again; a caller needing
    // several curves converts once and uses ruled_surface_iso_curve directly, as IsoSource does.
    gco_psurface* temporary = nullptr;
    if (rsurface_to_psurface(s, &temporary) != 0) return -1;
    const int status = ruled_surface_iso_curve(temporary, direction, value, relative, type, curve);
    free_psurface(&temporary);
    return status;
}

}  // namespace

// Holding u (direction 1) gives a ruling, linear in v: u = 0.25 runs straight from curve 1 at v =
// 0 to curve 2 at v = 1, so it can be handed out as a string. Holding v blends the two curves and
// stays a pcurve. The caller owns the result and must free it according to the type returned.
int ruled_surface_iso_curve(const gco_psurface* ruled, int32_t direction, double value, int32_t relative,
                            int32_t* type, void** curve) {
    if (ruled == nullptr || type == nullptr || curve == nullptr) return -1;
    gco_pcurve* iso = nullptr;
    const int status = surface_iso_curve(ruled, direction, value, relative, &iso);
    if (status != 0) return status;
    gco_string* line = nullptr;
    // A ruling that does not reduce to a string within the tolerance is no error: control falls
    // through and the pcurve is returned.
    if (direction == 1 && pcurve_to_string(iso, surf_tol::ruling_straight, &line) == 0 && line != nullptr) {
        // The string replaces the pcurve, which no one else would free; on the other path its
        // ownership passes to the caller.
        free_pcurve(&iso);
        *type = GCO_STRING;
        *curve = line;
        return 0;
    }
    *type = GCO_PCURVE;
    *curve = iso;
    return 0;
}

int gco_surface_iso_curve(gco_data* slots, int32_t id, int32_t direction, double value, int32_t relative,
                          int32_t* type, void** curve) {
    if (slots == nullptr || id < 0 || type == nullptr || curve == nullptr) return -1;
    if (slots[id].header == nullptr || slots[id].entity == nullptr) return -1;
    void* e = slots[id].entity;
    switch (slots[id].header->entity_type) {
        case GCO_PSURFACE: {
            gco_pcurve* iso = nullptr;
            const int status = surface_iso_curve(static_cast<gco_psurface*>(e), direction, value, relative, &iso);
            // On failure type and curve stay unwritten, so callers must test the status before
            // reading or freeing them.
            if (status == 0) {
                *type = GCO_PCURVE;
                *curve = iso;
            }
            return status;
        }
        case GCO_TCYLINDER:
            return tcylinder_iso_curve(static_cast<gco_tcylinder*>(e), direction, value, relative, type, curve);
        case GCO_SREVOLUTION:
            return srevolution_iso_curve(static_cast<gco_srevolution*>(e), direction, value, relative, type, curve);
        case GCO_RSURFACE:
            return rsurface_iso_curve(static_cast<gco_rsurface*>(e), direction, value, relative, type, curve);
        case GCO_CYLINDER:
            return cylinder_iso_curve(static_cast<gco_cylinder*>(e), direction, value, relative, type, curve);
        case GCO_CONE: return cone_iso_curve(static_cast<gco_cone*>(e), direction, value, relative, type, curve);
        case GCO_SPHERE: return sphere_iso_curve(static_cast<gco_sphere*>(e), direction, value, relative, type, curve);
        case GCO_TORUS: return torus_iso_curve(static_cast<gco_torus*>(e), direction, value, relative, type, curve);
        // A fallback inversion on a plane therefore ends with -1 at its first iso curve.
        default: return -1;   // the plane and every other type
    }
}
