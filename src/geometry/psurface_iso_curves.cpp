// Psurface iso-parameter curves (forms in psurface_iso_curves.h).
#include "geometry/psurface_iso_curves.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "math/bspline_basis.h"
#include "math/geometry_tolerances.h"
#include "geometry/psurface_knots.h"

namespace {

// The largest degree and point count a pcurve holds.
constexpr int32_t kMaxInt16 = 32767;

// What distinguishes the two iso-curve routines.
struct IsoVariant {
    bool always_clamped;       // clamped knots whatever the form
    bool snap_ends;            // values at the first or last knot copy the boundary
    bool rebase_origin;        // origin moves to the first control point
    bool relative_from_first;  // relative value first + f (last - first), else f x last
    const char* surface_word;  // "nsurface" or "bsurface" in the messages
};

const IsoVariant kNurbsVariant = {false, true, true, true, "nsurface"};
const IsoVariant kClampedVariant = {true, false, false, false, "bsurface"};

// Control point (x, y, z, w) of the net at row r, column c.
inline const double* net_point(const gco_psurface* s, int32_t r, int32_t c) {
    return s->rows[r] + 4 * static_cast<std::size_t>(c);
}

// Working storage of the blend: the knot view, the basis values and the
// curve's control points.
struct IsoWork {
    psurface_knot_view knots;
    std::vector<double> basis;
    std::vector<double> points;
};

// The iso curve's fields other than its control points (in IsoWork::points).
struct IsoShape {
    int32_t degree = 0;
    int32_t npoints = 0;
    const double* knots = nullptr;   // the run direction's knots, in the knot view
    double origin[3] = {0.0, 0.0, 0.0};
    int uniform = 0;
    int closed = 0;
};

// Blends the iso curve's control points into work.points and describes the
// curve in shape. 0, or -1 (with the message of a basis failure).
int make_iso_points(const gco_psurface* s, int32_t direction, double value, int32_t relative,
                    const IsoVariant& variant, IsoWork& work, IsoShape& shape) {
    psurface_knot_view& knots = work.knots;
    if (psurface_knot_view_init(s, variant.always_clamped || s->type != 'n', &knots) != 0) return -1;

    const bool u_held = direction == 1;
    const double* held = u_held ? knots.u : knots.v;
    const int32_t nheld = u_held ? knots.nu : knots.nv;
    const int32_t p = u_held ? s->udegree : s->vdegree;
    const int32_t nheld_points = u_held ? s->ncols : s->nrows;
    const int32_t npoints = u_held ? s->nrows : s->ncols;
    const double first = held[0], last = held[nheld - 1];

    if (relative == 1) value = variant.relative_from_first ? first + value * (last - first) : value * last;

    // Indices of the held direction blended, and their basis values.
    int32_t snap = -1;   // boundary index copied instead of blending
    if (variant.snap_ends) {
        const double tol = knot_tolerance(last - first);
        if (std::fabs(value - first) < tol) {
            snap = 0;
        } else if (std::fabs(value - last) < tol) {
            snap = nheld_points - 1;
        }
    }
    std::vector<double>& basis = work.basis;
    basis.resize(static_cast<std::size_t>(p) + 1);
    int32_t start = 0;
    if (snap < 0 && bspline_basis_values(nheld, p, held, value, 0, basis.data(), &start) != 0) {
        if (u_held) {
            log_error("Failure to evaluate u basis values for u = %f on %s\n", value, variant.surface_word);
        } else {
            log_error("Failure to evaluate v basis values for v = %f on %s\n", value, variant.surface_word);
        }
        return -1;
    }

    const bool rational = s->rational != 0;
    std::vector<double>& points = work.points;
    points.resize(4 * static_cast<std::size_t>(npoints));
    for (int32_t j = 0; j < npoints; ++j) {
        double* o = &points[4 * static_cast<std::size_t>(j)];
        if (snap >= 0) {
            const double* P = u_held ? net_point(s, j, snap) : net_point(s, snap, j);
            for (int k = 0; k < 4; ++k) o[k] = P[k];
            continue;
        }
        double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
        for (int32_t k = 0; k <= p; ++k) {
            const double* P = u_held ? net_point(s, j, start + k) : net_point(s, start + k, j);
            const double b = rational ? basis[k] * P[3] : basis[k];
            x += b * P[0];
            y += b * P[1];
            z += b * P[2];
            w += b;
        }
        if (rational) {
            if (!(w != 0.0)) return -1;   // no point: the weights cancel
            o[0] = x / w;
            o[1] = y / w;
            o[2] = z / w;
            o[3] = w;
        } else {
            o[0] = x;
            o[1] = y;
            o[2] = z;
            o[3] = 1.0;
        }
    }

    for (int k = 0; k < 3; ++k) shape.origin[k] = s->origin[k];
    if (variant.rebase_origin) {
        const double first_point[3] = {points[0], points[1], points[2]};
        for (int k = 0; k < 3; ++k) shape.origin[k] += first_point[k];
        for (int32_t j = 0; j < npoints; ++j) {
            for (int k = 0; k < 3; ++k) points[4 * static_cast<std::size_t>(j) + k] -= first_point[k];
        }
    }

    shape.degree = u_held ? s->vdegree : s->udegree;
    shape.npoints = npoints;
    shape.knots = u_held ? knots.v : knots.u;
    shape.uniform = u_held ? s->uniform_v : s->uniform_u;
    shape.closed = u_held ? s->vclosed : s->uclosed;
    return 0;
}

int make_iso_curve(const gco_psurface* s, int32_t direction, double value, int32_t relative,
                   const IsoVariant& variant, gco_pcurve** result) {
    if (result == nullptr) return -1;
    IsoWork work;
    IsoShape shape;
    if (make_iso_points(s, direction, value, relative, variant, work, shape) != 0) return -1;
    gco_pcurve* curve = create_pcurve(702, static_cast<int>(shape.degree), static_cast<int>(shape.npoints),
                                      work.points.data(), shape.knots, shape.origin, 0, nullptr, shape.uniform,
                                      static_cast<int>(s->rational), shape.closed, 0, 0);
    if (curve == nullptr) return -1;
    *result = curve;
    return 0;
}

}  // namespace

int psurface_iso_curve(const gco_psurface* surface, int32_t direction, double value, int32_t relative,
                       gco_pcurve** result) {
    return make_iso_curve(surface, direction, value, relative, kNurbsVariant, result);
}

int psurface_iso_bcurve(const gco_psurface* surface, int32_t direction, double value, int32_t relative,
                        gco_pcurve** result) {
    return make_iso_curve(surface, direction, value, relative, kClampedVariant, result);
}

namespace {

// The iso-curve routine a surface's form takes: the NURBS form its own
// knots, the B-spline forms clamped knots; null for another form.
const IsoVariant* variant_of(const gco_psurface* surface) {
    if (surface == nullptr) return nullptr;
    switch (surface->type) {
        case 'n': return &kNurbsVariant;
        case 's':
        case 'z': return &kClampedVariant;
        default: return nullptr;
    }
}

}  // namespace

int surface_iso_curve(const gco_psurface* surface, int32_t direction, double value, int32_t relative,
                      gco_pcurve** result) {
    const IsoVariant* variant = variant_of(surface);
    return variant ? make_iso_curve(surface, direction, value, relative, *variant, result) : -1;
}

namespace {

// The curve of make_iso_curve made in place (see surface_iso_curve_in_place).
int make_iso_curve_in_place(const gco_psurface* surface, int32_t direction, double value, int32_t relative,
                            const IsoVariant& variant, gco_pcurve* curve) {
    if (curve == nullptr) return -1;
    thread_local IsoWork work;
    IsoShape shape;
    if (make_iso_points(surface, direction, value, relative, variant, work, shape) != 0) return -1;
    if (shape.degree < 1 || shape.npoints < 1 || shape.degree > kMaxInt16 || shape.npoints > kMaxInt16) return -1;
    *curve = gco_pcurve{};
    curve->gco_type = GCO_PCURVE;
    curve->type = 'n';
    curve->degree = static_cast<int16_t>(shape.degree);
    curve->npoints = static_cast<int16_t>(shape.npoints);
    curve->points = work.points.data();
    curve->knots = const_cast<double*>(shape.knots);
    for (int k = 0; k < 3; ++k) curve->origin[k] = shape.origin[k];
    curve->extents[0] = shape.knots[0];
    curve->extents[1] = shape.knots[shape.npoints + shape.degree - 2];
    curve->uniform = static_cast<int16_t>(shape.uniform);
    curve->rational = static_cast<int16_t>(surface->rational);
    curve->closed = static_cast<int16_t>(shape.closed);
    return 0;
}

}  // namespace

int psurface_iso_curve_in_place(const gco_psurface* surface, int32_t direction, double value, int32_t relative,
                                gco_pcurve* curve) {
    return make_iso_curve_in_place(surface, direction, value, relative, kNurbsVariant, curve);
}

int surface_iso_curve_in_place(const gco_psurface* surface, int32_t direction, double value, int32_t relative,
                               gco_pcurve* curve) {
    const IsoVariant* variant = variant_of(surface);
    return variant ? make_iso_curve_in_place(surface, direction, value, relative, *variant, curve) : -1;
}
