// Surface C0 lines (see the header): closure, range and full-multiplicity knot
// lines of a surface entity.
#include "geometry/surface_c0_lines.h"

#include <cstdlib>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/bspline_basis.h"
#include "geometry/edge_uv_fit_tolerances.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_tolerances.h"
#include "repair/uniform_knots.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kUnbounded = surf_tol::unbounded_parameter;
constexpr double kLineTolFraction = uvfit_tol::c0_line_fraction;

void set_range(double range[4], double u0, double v0, double u1, double v1) {
    range[0] = u0;
    range[1] = v0;
    range[2] = u1;
    range[3] = v1;
}

// Closure flags and range of the surface in slot id by its type; -1 (nothing
// written) for a slot that holds no surface. A ruled surface is closed in u
// when both its rails are, each judged by the rule of a tabulated cylinder's
// generator (a full circle or ellipse, or an untrimmed pcurve whose ends meet,
// within 0.001).
int surface_closure(gco_data* slots, int32_t id, int32_t* uc, int32_t* vc, double range[4]) {
    const gco_data& slot = slots[id];
    if (slot.header == nullptr || slot.entity == nullptr) return -1;
    void* e = slot.entity;
    *uc = 0;
    *vc = 0;
    switch (slot.header->entity_type) {
        case GCO_PSURFACE: psurface_param_range(static_cast<gco_psurface*>(e), uc, vc, range); return 0;
        case GCO_TCYLINDER: tcyl_range_info(static_cast<gco_tcylinder*>(e), uc, range); return 0;
        case GCO_SREVOLUTION: srevolution_range_info(static_cast<gco_srevolution*>(e), uc, vc, range); return 0;
        case GCO_RSURFACE: {
            const gco_rsurface* r = static_cast<const gco_rsurface*>(e);
            int32_t closed = r->curves != nullptr ? 1 : 0;
            for (int k = 0; k < 2 && closed == 1; ++k) {
                gco_tcylinder rail{};
                rail.generator = r->curves[k];
                double ignored[4];
                tcyl_range_info(&rail, &closed, ignored);
            }
            *uc = closed;
            set_range(range, 0.0, 0.0, 1.0, 1.0);
            return 0;
        }
        case GCO_PLANE: set_range(range, -kUnbounded, -kUnbounded, kUnbounded, kUnbounded); return 0;
        case GCO_CYLINDER:
            *vc = 1;
            set_range(range, -kUnbounded, 0.0, kUnbounded, 2 * kPi);
            return 0;
        case GCO_CONE:
            *vc = 1;
            cone_param_range(static_cast<gco_cone*>(e), range);
            return 0;
        case GCO_SPHERE:
            *vc = 1;
            set_range(range, -kPi / 2, 0.0, kPi / 2, 2 * kPi);
            return 0;
        case GCO_TORUS: torus_range_info(static_cast<gco_torus*>(e), uc, vc, range); return 0;
        default: return -1;
    }
}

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
    const int st = form == 'n' ? merge_knots(knots, count, &nd, &values, &mults)
                               : uniform_knots(degree, npoints, &nd, &values, &mults);
    if (st == 0 && nd >= 3) {
        int32_t inner = 0;
        for (int32_t i = 1; i < nd - 1; ++i)
            if (mults[i] == degree) ++inner;
        if (inner > 0) {
            double* out = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(inner + 2)));
            if (out != nullptr) {
                int32_t k = 0;
                out[k++] = values[0];
                for (int32_t i = 1; i < nd - 1; ++i)
                    if (mults[i] == degree) out[k++] = values[i];
                out[k] = values[nd - 1];
                *nlines = inner + 1;
                *lines = out;
                *tol = kLineTolFraction * (values[nd - 1] - values[0]);
            }
        }
    }
    std::free(values);
    std::free(mults);
}

// The generator of a swept surface when it is a pcurve, else null.
const gco_pcurve* pcurve_generator(const gco_generator* g) {
    if (g == nullptr || g->kind != GCO_PCURVE) return nullptr;
    return static_cast<const gco_pcurve*>(g->object);
}

}  // namespace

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
    if (slots == nullptr || surface_id < 0 ||
        surface_closure(slots, surface_id, &record->closed_u, &record->closed_v, record->uv_range) != 0) {
        record->closed_u = 0;
        record->closed_v = 0;
        log_error("Error in checking of surface for closed condition\n");
        return 0;
    }

    const gco_data& slot = slots[surface_id];
    const int type = slot.header->entity_type;
    if (type == GCO_PSURFACE) {
        const gco_psurface* s = static_cast<const gco_psurface*>(slot.entity);
        direction_lines(s->type, s->uknots, s->ncols + s->udegree - 1, s->udegree, s->ncols, &record->nu_lines,
                        &record->u_lines, &record->u_line_tol);
        direction_lines(s->type, s->vknots, s->nrows + s->vdegree - 1, s->vdegree, s->nrows, &record->nv_lines,
                        &record->v_lines, &record->v_line_tol);
    } else if (type == GCO_TCYLINDER || type == GCO_SREVOLUTION) {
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
    if (record->nu_lines > 1) std::free(record->u_lines);
    if (record->nv_lines > 1) std::free(record->v_lines);
    record->u_lines = nullptr;
    record->v_lines = nullptr;
    record->nu_lines = 0;
    record->nv_lines = 0;
}
