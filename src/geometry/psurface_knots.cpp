// Psurface knot vectors and net check (forms in psurface_knots.h).
#include "geometry/psurface_knots.h"

#include <cstddef>

#include "gco/objects/psurface.h"
#include "math/bspline_basis.h"

// Picks the knot arrays of both directions, borrowed from the surface or generated into the view,
// once the net check has passed. That check bounds the sizes: ncols of at least udegree + 1 makes
// nu at least 2 * udegree.
bool psurface_net_ok(const gco_psurface* surface) {
    if (surface == nullptr || surface->rows == nullptr) return false;
    if (surface->udegree < 1 || surface->vdegree < 1) return false;
    if (surface->ncols < surface->udegree + 1 || surface->nrows < surface->vdegree + 1) return false;
    for (int32_t r = 0; r < surface->nrows; ++r) {
        if (surface->rows[r] == nullptr) return false;
    }
    return true;
}

int psurface_knot_view_init(const gco_psurface* surface, bool always_clamped, psurface_knot_view* view) {
    if (view == nullptr || !psurface_net_ok(surface)) return -1;
    // Degree 3 with 5 columns gives 7 knots, clamped as 0, 0, 0, 1, 2, 2, 2.
    const int32_t nu = surface->ncols + surface->udegree - 1;
    const int32_t nv = surface->nrows + surface->vdegree - 1;
    view->nu = nu;
    view->nv = nv;
    if (surface->type == 'n' && !always_clamped) {
        if (surface->uknots == nullptr || surface->vknots == nullptr) return -1;
        // Borrowed, so the view must not outlive the surface's knot arrays.
        view->u = surface->uknots;
        view->v = surface->vknots;
        return 0;
    }
    if (!always_clamped && surface->type != 's' && surface->type != 'z') return -1;
    view->clamped_u.resize(static_cast<std::size_t>(nu));
    view->clamped_v.resize(static_cast<std::size_t>(nv));
    make_clamped_knots(surface->udegree, nu, view->clamped_u.data());
    make_clamped_knots(surface->vdegree, nv, view->clamped_v.data());
    // Taken after the resizes, which may move the storage; refilling the view can invalidate
    // pointers copied from it.
    view->u = view->clamped_u.data();
    view->v = view->clamped_v.data();
    return 0;
}
