// Facet normal helpers (see the header).
#include "facet/facet_normals.h"

#include <cmath>
#include <cstdlib>

#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "math/bspline_basis.h"
#include "math/vector_math.h"

namespace {

// 0 when the knot vector (count stored knots) has an interior distinct knot
// of multiplicity degree, else 1. Knots that cannot be merged leave 1.
int32_t knots_smooth(const double* knots, int32_t count, int32_t degree) {
    // No knots means no crease, so the answer is 1.
    if (knots == nullptr || count < 1) return 1;
    int32_t nd = 0;
    double* values = nullptr;
    int32_t* mults = nullptr;
    int32_t flag = 1;
    // With degree 3 and knots 0 0 0 1 1 1 2 2 2 the distinct values are 0, 1, 2, each of
    // multiplicity 3. Only the 1 is interior, and its 3 equals the degree, so the flag becomes 0.
    // The end knots are left out because full multiplicity there is no crease.
    if (merge_knots(knots, count, &nd, &values, &mults) == 0 && mults != nullptr) {
        for (int32_t k = 1; k < nd - 1; ++k)
            if (mults[k] == degree) flag = 0;
    }
    // Both pointers start as null, so freeing them is valid even if the merge supplied nothing.
    std::free(values);
    std::free(mults);
    return flag;
}

}  // namespace

int pcurve_is_smooth(const gco_pcurve* curve, int32_t* flag) {
    *flag = 1;
    // The count passed below is npoints + degree - 1: a cubic with 4 control points stores 6
    // knots.
    if (curve == nullptr || curve->type != 'n') return 0;
    *flag = knots_smooth(curve->knots, curve->npoints + curve->degree - 1, curve->degree);
    return 0;
}

int psurface_is_smooth(const gco_psurface* surface, int32_t* flag) {
    *flag = 1;
    if (surface == nullptr || surface->type != 'n') return 0;
    *flag = knots_smooth(surface->uknots, surface->ncols + surface->udegree - 1, surface->udegree);
    if (*flag == 1) *flag = knots_smooth(surface->vknots, surface->nrows + surface->vdegree - 1, surface->vdegree);
    return 0;
}

int curve_is_smooth(const gco_generator* curve, int32_t* flag) {
    // flag is left untouched on this return and in the default case.
    if (curve == nullptr || curve->object == nullptr) return -1;
    switch (curve->kind) {
        case GCO_CONIC:
        case GCO_STRING: *flag = 1; return 0;
        case GCO_PCURVE: return pcurve_is_smooth(static_cast<const gco_pcurve*>(curve->object), flag);
        default: return -1;
    }
}

int swept_surface_is_smooth(const gco_generator* curve, int32_t* flag) { return curve_is_smooth(curve, flag); }

int rsurface_is_smooth(const gco_generator* const* curves, int32_t* flag) {
    if (curves == nullptr) return -1;
    // Local flags keep the caller's value unchanged when either curve fails.
    int32_t f1 = 1, f2 = 1;
    if (curve_is_smooth(curves[0], &f1) != 0 || curve_is_smooth(curves[1], &f2) != 0) return -1;
    *flag = f1 == 1 && f2 == 1 ? 1 : 0;
    return 0;
}

int surface_is_smooth(gco_data* slots, int32_t surface_id, int32_t* flag) {
    const int32_t type = slot_entity_type(slots, surface_id);
    // Type 0 leaves e null, and the switch then ends in the default case without reading it.
    const void* e = type != 0 ? slots[surface_id].entity : nullptr;
    switch (type) {
        case GCO_PSURFACE: return psurface_is_smooth(static_cast<const gco_psurface*>(e), flag);
        case GCO_TCYLINDER: return swept_surface_is_smooth(static_cast<const gco_tcylinder*>(e)->generator, flag);
        case GCO_SREVOLUTION:
            return swept_surface_is_smooth(static_cast<const gco_srevolution*>(e)->generator, flag);
        case GCO_RSURFACE: return rsurface_is_smooth(static_cast<const gco_rsurface*>(e)->curves, flag);
        case GCO_PLANE:
        case GCO_CYLINDER:
        case GCO_CONE:
        case GCO_SPHERE:
        case GCO_TORUS: *flag = 1; return 0;
        default: return -1;
    }
}

int triangle_normal(const double p0[3], const double p1[3], const double p2[3], double tol, double normal[3]) {
    const double a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double b[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    // Worked out in a local array, so normal keeps its old contents on failure. The order of the
    // points sets the direction: (0, 0, 0), (2, 0, 0), (0, 3, 0) give (0, 0, 1), and swapping the
    // last two gives (0, 0, -1).
    double n[3];
    if (unit_cross_product(a, b, n, tol) != 0) return -1;
    normal[0] = n[0];
    normal[1] = n[1];
    normal[2] = n[2];
    return 0;
}
