// Ruled surfaces and generator curves for the kernel (see
// ruled_surface_conversion.h).
#include "repair/ruled_surface_conversion.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/message_log.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/conic_conversion.h"
#include "geometry/curve_moves.h"
#include "geometry/pcurve_edit.h"
#include "geometry/ruled_surface.h"
#include "geometry/string_eval.h"
#include "math/bspline_basis.h"

int pcurve_to_nurbs_form(gco_pcurve* c) {
    if (!c || !c->points) return -1;
    if (c->type == 'n') return 0;
    if (c->type != 's' && c->type != 'z') return -1;
    // A Bezier span of degree p needs p + 1 points and a B-spline at least as many, so a cubic
    // with 3 points is refused before anything is allocated.
    if (c->degree < 1 || c->npoints < c->degree + 1) return -1;
    const int32_t p = c->degree;
    const int32_t n = c->type == 'z' ? p + 1 : c->npoints;
    // The usual n + p + 1 knots less the outermost one at each end: a cubic with 4 points stores
    // 6.
    const int32_t count = n + p - 1;
    auto* knots = static_cast<double*>(gco_calloc(static_cast<size_t>(count), sizeof(double)));
    // Every step that can fail, the knots here and the weight test below, comes before the first
    // write to the curve, so an error return leaves it unchanged.
    if (!knots || make_clamped_knots(p, count, knots) != 0) {
        std::free(knots);
        return -1;
    }
    int16_t rational = 0;
    if (c->type == 'z' && c->rational) {
        // A rational Bezier is stored homogeneous; form 'n' is not.
        for (int32_t i = 0; i < n; ++i)
            if (!(std::fabs(c->points[4 * i + 3]) > 1e-12)) {
                std::free(knots);
                return -1;
            }
        // A homogeneous point (2, 4, 6, 2) becomes (1, 2, 3) and keeps its weight 2 in the fourth
        // place.
        for (int32_t i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k) c->points[4 * i + k] /= c->points[4 * i + 3];
        rational = 1;
    } else {
        for (int32_t i = 0; i < n; ++i) c->points[4 * i + 3] = 1.0;
    }
    free_pcurve_data(&c->samples);
    std::free(c->knots);
    c->knots = knots;
    c->npoints = static_cast<int16_t>(n);
    c->type = 'n';
    if (c->trim_flag != 1) {
        c->trim_flag = 0;
        c->extents[0] = knots[0];
        c->extents[1] = knots[count - 1];
    }
    // Forms 's' and 'z' are evaluated without their origin; 'n' adds it.
    c->origin[0] = c->origin[1] = c->origin[2] = 0;
    c->uniform = c->closed = c->iges_type = c->planar = 0;
    c->rational = rational;
    return 0;
}

int conic_to_rational_pcurve(const gco_conic* conic, gco_pcurve** result) {
    if (!result) return -1;
    *result = nullptr;
    if (!conic) return -1;
    const char t = conic->type;
    if (t != 'a' && t != 'e' && t != 'h' && t != 'p') return -1;
    const double a0 = conic->start_angle, a1 = conic->end_angle;
    // The negated comparison also sends a NaN sweep to the general conversion. At 3.14 phi is
    // 1.57, so cos(phi) stays positive and the divisor of f below is greater than 1.
    if (t == 'h' || t == 'p' || !(a1 - a0 <= 3.14)) return conic_to_nurbs_pcurve(conic, result);
    if (!(a1 - a0 > 0)) return -1;
    const double phi = (a1 - a0) / 2;
    const double ra = conic->hmajor;
    const double rb = t == 'a' ? conic->hmajor : conic->hminor;
    const double ct = std::cos(conic->theta), st = std::sin(conic->theta);
    double origin[3], X[3], Y[3], Z[3];
    const double vertex[3] = {conic->vertex.x, conic->vertex.y, conic->vertex.z};
    matrix_times_vector3(vertex, &conic->orient[0][0], origin, X, Y, Z);
    // Turns a point by theta within the conic's plane and maps it onto the axes X and Y. The
    // origin is left out because create_pcurve takes it separately and the points are relative to
    // it.
    auto to3d = [&](double x, double y, double* out) {
        const double u = x * ct - y * st, v = x * st + y * ct;
        for (int k = 0; k < 3; ++k) out[k] = u * X[k] + v * Y[k];
    };
    double P0[3], P3[3], D0[3], D3[3];
    to3d(ra * std::cos(a0), rb * std::sin(a0), P0);
    to3d(ra * std::cos(a1), rb * std::sin(a1), P3);
    // These are derivatives by the angle and not unit tangents: the factor f below is scaled to
    // their length.
    to3d(-ra * std::sin(a0), rb * std::cos(a0), D0);
    to3d(-ra * std::sin(a1), rb * std::cos(a1), D3);
    // The exact quadratic arc (middle weight cos phi at the tangents'
    // meeting point P0 + tan(phi) D0) raised to degree 3.
    const double f = 2 * std::sin(phi) / (1 + 2 * std::cos(phi));
    const double w = (1 + 2 * std::cos(phi)) / 3;
    double pts[16];
    for (int k = 0; k < 3; ++k) {
        pts[k] = P0[k];
        pts[4 + k] = P0[k] + f * D0[k];
        pts[8 + k] = P3[k] - f * D3[k];
        pts[12 + k] = P3[k];
    }
    pts[3] = pts[15] = 1.0;
    pts[7] = pts[11] = w;
    const double knots[6] = {a0, a0, a0, a1, a1, a1};
    const double extents[2] = {a0, a1};
    *result = create_pcurve(702, 3, 4, pts, knots, origin, 0, extents, 0, 1, 0, 0, 0);
    return *result ? 0 : -1;
}

int generator_curve_to_pcurve(const gco_generator* generator, gco_pcurve** result) {
    if (!result) return -1;
    *result = nullptr;
    if (!generator || !generator->object) return -1;
    switch (generator->kind) {
        case GCO_CONIC: return conic_to_rational_pcurve(static_cast<const gco_conic*>(generator->object), result);
        case GCO_STRING: return string_to_pcurve(static_cast<const gco_string*>(generator->object), result);
        case GCO_PCURVE: break;
        default: return -1;
    }
    auto* source = static_cast<gco_pcurve*>(generator->object);
    const char type = source->type;
    const int16_t rational = source->rational, trim = source->trim_flag;
    const double e0 = source->extents[0], e1 = source->extents[1];
    gco_pcurve* copy = copy_pcurve(&source);
    if (!copy) return -1;
    if (type == 's' || type == 'z') {
        // The copy is rebuilt untrimmed; the source's rational Bezier flag and
        // trimming are what the conversion has to honour.
        copy->rational = rational;
        if (trim == 1) {
            copy->trim_flag = 1;
            copy->extents[0] = e0;
            copy->extents[1] = e1;
        }
        // The conversion works in place, so it is given the copy; the curve the generator owns
        // keeps its form.
        if (pcurve_to_nurbs_form(copy) != 0) {
            free_pcurve(&copy);
            return -1;
        }
    }
    *result = copy;
    return 0;
}

int rsurface_rails_to_psurface(const gco_rsurface* surface, gco_psurface** result) {
    if (!surface || !result || !surface->curves) return -1;
    gco_pcurve* rail2 = nullptr;
    gco_pcurve* rail1 = nullptr;
    if (generator_curve_to_pcurve(surface->curves[1], &rail2) != 0) return -1;
    if (generator_curve_to_pcurve(surface->curves[0], &rail1) != 0) {
        free_pcurve(&rail2);
        return -1;
    }
    // Rail 1 is a pcurve made here, so turning it round leaves the generator's own curve alone.
    if (surface->jdir == 1) reverse_pcurve(&rail1);
    gco_psurface* made = nullptr;
    const int code = ruled_to_psurface(rail1, rail2, &made);
    free_pcurve(&rail1);
    free_pcurve(&rail2);
    // A builder that reports 0 but gives no surface counts as a failure too; the message then
    // shows code 0.
    if (code != 0 || !made) {
        log_error("Error in conversion of ruled surface to psurface %d\n", code);
        return -1;
    }
    *result = made;
    return 0;
}
