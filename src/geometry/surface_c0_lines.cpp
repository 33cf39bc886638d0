// Surface C0 lines (see the header): closure, range and full-multiplicity knot
// lines of a surface entity.
#include "geometry/surface_c0_lines.h"

#include <cstdlib>

#include "geometry/surface_param_range.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "math/bspline_basis.h"
#include "geometry/edge_uv_fit_tolerances.h"
#include "geometry/uniform_knots.h"

namespace {

constexpr double kLineTolFraction = uvfit_tol::c0_line_fraction;

// The lines of one direction from its knot source: form 'n' by its stored
// knots (count values), other forms by the implied uniform knots of degree
// and npoints. Leaves *nlines 0 and *lines null when there are none.
void direction_lines(char form, const double* knots, int32_t count, int32_t degree, int32_t npoints,
                     int32_t* nlines, double** lines, double* tol) {
    *nlines = 0;
    *lines = nullptr;
    *tol = 0.0;
    int32_t nd = 0;
    double* values = nullptr;
    int32_t* mults = nullptr;
    // Either source gives the distinct knots in values and their multiplicities in mults, index by
    // index, so the scan below does not depend on the form.
    const int st = form == 'n' ? merge_knots(knots, count, &nd, &values, &mults)
                               : uniform_knots(degree, npoints, &nd, &values, &mults);
    // With fewer than three distinct knots there is nothing between the first and the last, so no
    // line can exist.
    if (st == 0 && nd >= 3) {
        int32_t inner = 0;
        // Both end knots are skipped: they are repeated degree times as well and would be counted
        // as lines. Degree 3 with knots 0,0,0,1,1,1,2,2,2 gives inner 1, two intervals and the
        // array 0, 1, 2. Uniform knots of degree 1 with 4 points (0, 1, 2, 3) give inner 2 and
        // three intervals.
        for (int32_t i = 1; i < nd - 1; ++i)
            if (mults[i] == degree) ++inner;
        if (inner > 0) {
            double* out = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(inner + 2)));
            if (out != nullptr) {
                int32_t k = 0;
                out[k++] = values[0];
                for (int32_t i = 1; i < nd - 1; ++i)
                    if (mults[i] == degree) out[k++] = values[i];
                // k has reached inner + 1 here, the last of the inner + 2 slots.
                out[k] = values[nd - 1];
                *nlines = inner + 1;
                *lines = out;
                *tol = kLineTolFraction * (values[nd - 1] - values[0]);
            }
        }
    }
    // Reached on every path; the pointers start null, and freeing null does nothing.
    std::free(values);
    std::free(mults);
}

// The generator of a swept surface when it is a pcurve, else null.
const gco_pcurve* pcurve_generator(const gco_generator* g) {
    // The kind must be tested before the cast, because static_cast checks nothing at run time.
    if (g == nullptr || g->kind != GCO_PCURVE) return nullptr;
    return static_cast<const gco_pcurve*>(g->object);
}

}  // namespace

// Resets the record before any lookup, so it can be passed to free_surface_c0_lines whatever
// happens next. Arrays from an earlier fill are overwritten, not freed, so free a filled record
// before using it again.
int prepare_edge_curve_data(gco_data* slots, int32_t surface_id, surface_c0_lines* record) {
    if (record == nullptr) return 0;
    record->closed_u = 0;
    record->closed_v = 0;
    record->nu_lines = 0;
    record->nv_lines = 0;
    record->u_lines = nullptr;
    record->v_lines = nullptr;
    record->u_line_tol = 0.0;
    record->v_line_tol = 0.0;
    // check_surface_closed reports a slot without a surface itself.
    if (check_surface_closed(slots, surface_id, &record->closed_u, &record->closed_v, record->uv_range) != 0) {
        record->closed_u = 0;
        record->closed_v = 0;
        return 0;
    }

    // The header and entity are read without a null test, so this must stay after the closure
    // check.
    const gco_data& slot = slots[surface_id];
    const int type = slot.header->entity_type;
    if (type == GCO_PSURFACE) {
        const gco_psurface* s = static_cast<const gco_psurface*>(slot.entity);
        // Columns run along u and rows along v. Seven columns of degree 3 mean 7 + 3 - 1 = 9
        // stored u knots.
        direction_lines(s->type, s->uknots, s->ncols + s->udegree - 1, s->udegree, s->ncols, &record->nu_lines,
                        &record->u_lines, &record->u_line_tol);
        direction_lines(s->type, s->vknots, s->nrows + s->vdegree - 1, s->vdegree, s->nrows, &record->nv_lines,
                        &record->v_lines, &record->v_line_tol);
    } else if (type == GCO_TCYLINDER || type == GCO_SREVOLUTION) {
        // The generator is the u direction of both types, so the v fields keep their reset values.
        const gco_generator* g = type == GCO_TCYLINDER ? static_cast<const gco_tcylinder*>(slot.entity)->generator
                                                       : static_cast<const gco_srevolution*>(slot.entity)->generator;
        const gco_pcurve* c = pcurve_generator(g);
        if (c != nullptr)
            direction_lines(c->type, c->knots, c->npoints + c->degree - 1, c->degree, c->npoints,
                            &record->nu_lines, &record->u_lines, &record->u_line_tol);
    }
    return 0;
}

void free_surface_c0_lines(surface_c0_lines* record) {
    if (record == nullptr) return;
    // The count, not the pointer, decides whether an array is freed, so the two must be changed
    // together. A filled direction has a count of at least 2.
    if (record->nu_lines > 1) std::free(record->u_lines);
    if (record->nv_lines > 1) std::free(record->v_lines);
    record->u_lines = nullptr;
    record->v_lines = nullptr;
    record->nu_lines = 0;
    record->nv_lines = 0;
}
