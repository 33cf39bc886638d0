// Surfaces: CRBSPS, CRPLSU, CRCYSU, CRCOSU, CRSPSU, CRTOSU, CRSIPS, CRSEPS,
// CRLFPS, and the test evaluator pk_layer_eval_surface.
//
// Each call checks its arguments as they cross the interface (metres into
// millimetres), builds the Open CASCADE surface, and records with it how
// the layer's (u, v) (pk_classic.h, Surfaces) map onto the surface's own
// parameters (SurfaceParameters): Open CASCADE's quadrics and surfaces of
// revolution take the angle first, where the layer takes it second, and
// measure lengths in millimetres.
#include <BSplCLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax1.hxx>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/pk/pk_bspline.h"
#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_curve_parameters.h"
#include "platform/pk/pk_geometry.h"
#include "platform/pk/pk_session.h"

namespace pk_layer {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Largest radius taken, metres: the width of the modelling space.
constexpr double kLargestRadius = 2 * kModellingSpace;
// Angles closer than this to a limit count as the limit (a full turn of a
// surface of revolution; a cone as wide as a plane or as narrow as a line).
constexpr double kAngleTolerance = 1e-11;

// A radius in metres as kept inside: KI_bad_value unless it is a number in
// (0, kLargestRadius], or [0, ...] when zero is allowed.
int radius_inside(double metres, bool zero_allowed, double* millimetres) {
    const bool low_ok = zero_allowed ? metres >= 0.0 : metres > 0.0;
    if (!low_ok || !(metres <= kLargestRadius)) return KI_bad_value;
    *millimetres = metres * kMillimetresPerMetre;
    return KI_no_errors;
}

// An axis given as a point and a direction.
int axis_inside(const double* point, const double* direction, gp_Pnt* origin, gp_Dir* z) {
    if (int code = position_inside(point, origin)) return code;
    if (!unit_direction(direction, z)) return KI_bad_vector;
    return KI_no_errors;
}

// Adds the surface and gives its tag.
int add_surface(int type, const Handle(Geom_Surface)& geometry, const SurfaceParameters& parameters, int* tag) {
    SurfaceData data;
    data.type = type;
    data.surface = geometry;
    data.parameters = parameters;
    int made = 0;
    if (int code = session().add(std::move(data), &made)) return code;
    *tag = made;
    return KI_no_errors;
}

// The layer's parameters of a surface made from a generator curve: its
// parameter (as the curve calls give it) becomes the Open CASCADE curve's as
// the curve says, in the surface's direction `swept`.
void take_generator_parameters(const CurveData& generator, bool along_u, SurfaceParameters* p) {
    (along_u ? p->scale_u : p->scale_v) = generator.parameter_scale();
    (along_u ? p->offset_u : p->offset_v) = generator.parameter_offset();
}

// Whether a parameter lies in [low, high] (the surface's range in its
// direction; infinite ends and periodic directions take any), within
// rounding of the larger of the ends' sizes and 1.
bool within(double t, double low, double high, bool periodic) {
    if (periodic) return true;
    const double slack = 1e-11 * std::max({1.0, std::isfinite(low) ? std::fabs(low) : 0.0,
                                           std::isfinite(high) ? std::fabs(high) : 0.0});
    return t >= low - slack && t <= high + slack;
}

// --- Curves for the ruled surface ----------------------------------------------

// The curve as a B-spline curve over its interval, clamped, not periodic,
// with its knots mapped linearly onto 0 .. 1 (so its parameter runs in step
// with the curve's own).
Handle(Geom_BSplineCurve) relative_bspline(const CurveData& curve) {
    Handle(Geom_BSplineCurve) b = bspline_of(curve);
    double t0 = 0.0, t1 = 0.0;
    curve_interval(curve, &t0, &t1);
    const double first = occt_parameter(curve, t0), last = occt_parameter(curve, t1);
    if (first != b->Knot(1) || last != b->Knot(b->NbKnots()) || b->Multiplicity(1) != b->Degree() + 1 ||
        b->Multiplicity(b->NbKnots()) != b->Degree() + 1)
        b->Segment(first, last);
    TColStd_Array1OfReal knots = b->Knots();
    const double k0 = knots(1), k1 = knots(knots.Upper());
    for (int i = 1; i <= knots.Upper(); ++i) knots(i) = (knots(i) - k0) / (k1 - k0);
    knots(1) = 0.0;
    knots(knots.Upper()) = 1.0;
    if (b->IsRational())
        return new Geom_BSplineCurve(b->Poles(), *b->Weights(), knots, b->Multiplicities(), b->Degree());
    return new Geom_BSplineCurve(b->Poles(), knots, b->Multiplicities(), b->Degree());
}

// Gives b every knot of a (at least a's multiplicity); knots closer than
// the tolerance count as one.
void insert_knots_of(const Handle(Geom_BSplineCurve)& a, const Handle(Geom_BSplineCurve)& b) {
    b->InsertKnots(a->Knots(), a->Multiplicities(), 1e-12, false);
}

// The ruled surface (1 - v) c1(u) + v c2(u) over u, v in 0 .. 1.
Handle(Geom_Surface) ruled_surface(const Handle(Geom_BSplineCurve)& c1, const Handle(Geom_BSplineCurve)& c2) {
    const int degree = std::max(c1->Degree(), c2->Degree());
    c1->IncreaseDegree(degree);
    c2->IncreaseDegree(degree);
    insert_knots_of(c1, c2);
    insert_knots_of(c2, c1);
    const int n = c1->NbPoles();
    if (c2->NbPoles() != n) return nullptr;
    TColgp_Array2OfPnt poles(1, n, 1, 2);
    TColStd_Array2OfReal weights(1, n, 1, 2);
    for (int i = 1; i <= n; ++i) {
        poles(i, 1) = c1->Pole(i);
        poles(i, 2) = c2->Pole(i);
        weights(i, 1) = c1->Weight(i);
        weights(i, 2) = c2->Weight(i);
    }
    TColStd_Array1OfReal v_knots(1, 2);
    v_knots(1) = 0.0;
    v_knots(2) = 1.0;
    TColStd_Array1OfInteger v_mults(1, 2);
    v_mults.Init(2);
    if (c1->IsRational() || c2->IsRational())
        return new Geom_BSplineSurface(poles, weights, c1->Knots(), v_knots, c1->Multiplicities(), v_mults, degree, 1);
    return new Geom_BSplineSurface(poles, c1->Knots(), v_knots, c1->Multiplicities(), v_mults, degree, 1);
}

}  // namespace

}  // namespace pk_layer

using pk_layer::classic_call;
using pk_layer::kMillimetresPerMetre;
using pk_layer::SurfaceParameters;

extern "C" void CRBSPS(const int* dimension, const int* order_u, const int* order_v, const int* ncols,
                       const int* nrows, const double* points, const double* u_knots, const double* v_knots,
                       const int* knot_count, int* state, int* surface, int* ifail) {
    classic_call("CRBSPS", ifail, [&]() -> int {
        if (!dimension || !order_u || !order_v || !ncols || !nrows || !knot_count || !state || !surface)
            return KI_null_argument;
        const int dim = *dimension;
        if (dim != 3 && dim != 4) return KI_bad_value;
        if (int code = pk_layer::check_order_and_count(*order_u, *ncols)) return code;
        if (int code = pk_layer::check_order_and_count(*order_v, *nrows)) return code;
        pk_layer::BSplineNet net;
        net.nu = *ncols;
        net.nv = *nrows;
        const std::int64_t count = static_cast<std::int64_t>(net.nu) * net.nv;
        if (int code = pk_layer::check_array_size(count, dim)) return code;
        const std::int64_t knots = static_cast<std::int64_t>(net.nu) + *order_u + net.nv + *order_v;
        if (*knot_count != 0 && *knot_count != knots) return KI_wrong_count;
        if (!points || !u_knots || !v_knots) return KI_null_argument;
        if (int code = pk_layer::check_knots(u_knots, net.nu, *order_u)) return code;
        if (int code = pk_layer::check_knots(v_knots, net.nv, *order_v)) return code;
        net.degree_u = *order_u - 1;
        net.degree_v = *order_v - 1;
        net.rational = dim == 4;
        net.knots_u.assign(u_knots, u_knots + net.nu + *order_u);
        net.knots_v.assign(v_knots, v_knots + net.nv + *order_v);
        net.points.resize(static_cast<std::size_t>(count));
        // Given row by row (rows along v), kept column by column.
        const double* p = points;
        for (int r = 0; r < net.nv; ++r) {
            for (int c = 0; c < net.nu; ++c, p += dim) {
                gp_Pnt inside;
                if (int code = pk_layer::position_inside(p, &inside)) return code;
                if (dim == 4 && !pk_layer::weight_ok(p[3])) return KI_bad_value;
                net.set(c, r, inside, dim == 4 ? p[3] : 1.0);
            }
        }
        if (!net.to_occt_form(true, pk_layer::kMeetingPoints) || !net.to_occt_form(false, pk_layer::kMeetingPoints))
            return KI_curve_break;
        int tag = 0;
        if (int code = pk_layer::add_surface(KI_surface_bspline, net.surface(), SurfaceParameters(), &tag))
            return code;
        *surface = tag;
        *state = 0;
        return KI_no_errors;
    });
}

extern "C" void CRPLSU(const double* origin, const double* normal, int* surface, int* ifail) {
    classic_call("CRPLSU", ifail, [&]() -> int {
        if (!origin || !normal || !surface) return KI_null_argument;
        gp_Pnt o;
        gp_Dir n;
        if (int code = pk_layer::axis_inside(origin, normal, &o, &n)) return code;
        SurfaceParameters lengths;
        lengths.scale_u = kMillimetresPerMetre;
        lengths.scale_v = kMillimetresPerMetre;
        return pk_layer::add_surface(KI_surface_plane, new Geom_Plane(pk_layer::axis_frame(o, n)), lengths, surface);
    });
}

extern "C" void CRCYSU(const double* point, const double* axis, const double* radius, int* surface, int* ifail) {
    classic_call("CRCYSU", ifail, [&]() -> int {
        if (!point || !axis || !radius || !surface) return KI_null_argument;
        gp_Pnt p;
        gp_Dir z;
        double r = 0;
        if (int code = pk_layer::axis_inside(point, axis, &p, &z)) return code;
        if (int code = pk_layer::radius_inside(*radius, false, &r)) return code;
        return pk_layer::add_surface(KI_surface_cylinder,
                                     new Geom_CylindricalSurface(pk_layer::axis_frame(p, z), r),
                                     pk_layer::angle_second(kMillimetresPerMetre), surface);
    });
}

extern "C" void CRCOSU(const double* point, const double* axis, const double* radius, const double* angle,
                       int* surface, int* ifail) {
    classic_call("CRCOSU", ifail, [&]() -> int {
        if (!point || !axis || !radius || !angle || !surface) return KI_null_argument;
        gp_Pnt p;
        gp_Dir z;
        double r = 0;
        if (int code = pk_layer::axis_inside(point, axis, &p, &z)) return code;
        if (int code = pk_layer::radius_inside(*radius, true, &r)) return code;
        const double a = std::fabs(*angle);
        if (!(a >= pk_layer::kAngleTolerance && a <= pk_layer::kPi / 2 - pk_layer::kAngleTolerance))
            return KI_bad_value;
        // Open CASCADE's semi-angle widens the cone along its axis when
        // positive; the layer's narrows it.
        return pk_layer::add_surface(KI_surface_cone,
                                     new Geom_ConicalSurface(pk_layer::axis_frame(p, z), -*angle, r),
                                     pk_layer::angle_second(kMillimetresPerMetre), surface);
    });
}

extern "C" void CRSPSU(const double* centre, const double* radius, int* surface, int* ifail) {
    classic_call("CRSPSU", ifail, [&]() -> int {
        if (!centre || !radius || !surface) return KI_null_argument;
        gp_Pnt c;
        double r = 0;
        if (int code = pk_layer::position_inside(centre, &c)) return code;
        if (int code = pk_layer::radius_inside(*radius, false, &r)) return code;
        const gp_Ax3 world(c, gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
        return pk_layer::add_surface(KI_surface_sphere, new Geom_SphericalSurface(world, r),
                                     pk_layer::angle_second(1.0), surface);
    });
}

extern "C" void CRTOSU(const double* point, const double* axis, const double* major_radius,
                       const double* minor_radius, int* surface, int* ifail) {
    classic_call("CRTOSU", ifail, [&]() -> int {
        if (!point || !axis || !major_radius || !minor_radius || !surface) return KI_null_argument;
        gp_Pnt p;
        gp_Dir z;
        double major = 0, minor = 0;
        if (int code = pk_layer::axis_inside(point, axis, &p, &z)) return code;
        if (int code = pk_layer::radius_inside(*major_radius, false, &major)) return code;
        if (int code = pk_layer::radius_inside(*minor_radius, false, &minor)) return code;
        return pk_layer::add_surface(KI_surface_torus,
                                     new Geom_ToroidalSurface(pk_layer::axis_frame(p, z), major, minor),
                                     pk_layer::angle_second(1.0), surface);
    });
}

extern "C" void CRSIPS(const int* generator, const double* axis_point, const double* axis_direction,
                       const double* angle, int* surface, int* ifail) {
    classic_call("CRSIPS", ifail, [&]() -> int {
        if (!generator || !axis_point || !axis_direction || !angle || !surface) return KI_null_argument;
        const pk_layer::CurveData* curve = nullptr;
        if (int code = pk_layer::find_space_curve(*generator, &curve)) return code;
        gp_Pnt p;
        gp_Dir z;
        if (int code = pk_layer::axis_inside(axis_point, axis_direction, &p, &z)) return code;
        const double turn = 2 * pk_layer::kPi;
        if (!(*angle >= pk_layer::kAngleTolerance && *angle <= turn + pk_layer::kAngleTolerance)) return KI_bad_value;
        SurfaceParameters parameters = pk_layer::angle_second(1.0);
        pk_layer::take_generator_parameters(*curve, false, &parameters);
        Handle(Geom_Surface) made =
            new Geom_SurfaceOfRevolution(Handle(Geom_Curve)::DownCast(curve->curve->Copy()), gp_Ax1(p, z));
        // Open CASCADE's revolution turns by its first parameter.
        if (*angle < turn - pk_layer::kAngleTolerance)
            made = new Geom_RectangularTrimmedSurface(made, 0.0, *angle, true);
        return pk_layer::add_surface(KI_surface_revolution, made, parameters, surface);
    });
}

extern "C" void CRSEPS(const int* generator, const double* vector, int* surface, int* ifail) {
    classic_call("CRSEPS", ifail, [&]() -> int {
        if (!generator || !vector || !surface) return KI_null_argument;
        const pk_layer::CurveData* curve = nullptr;
        if (int code = pk_layer::find_space_curve(*generator, &curve)) return code;
        gp_Dir along;
        double metres = 0.0;
        if (!pk_layer::unit_direction(vector, &along, &metres)) return KI_bad_vector;
        for (int i = 0; i < 3; ++i)
            if (!(std::fabs(vector[i]) <= pk_layer::kLargestRadius)) return KI_bad_value;
        const double length = metres * kMillimetresPerMetre;
        SurfaceParameters p;
        pk_layer::take_generator_parameters(*curve, true, &p);
        p.scale_v = length;
        return pk_layer::add_surface(
            KI_surface_extrusion,
            new Geom_SurfaceOfLinearExtrusion(Handle(Geom_Curve)::DownCast(curve->curve->Copy()), along), p, surface);
    });
}

extern "C" void CRLFPS(const int* count, const int* curves, const int* degree, const int* form, const int* conditions,
                       int* surface, int* ifail) {
    classic_call("CRLFPS", ifail, [&]() -> int {
        if (!count || !curves || !degree || !form || !conditions || !surface) return KI_null_argument;
        if (*count != 2 || *degree != 1 || *form != KI_loft_ruled || *conditions != 0) return KI_bad_token;
        Handle(Geom_BSplineCurve) sides[2];
        for (int i = 0; i < 2; ++i) {
            const pk_layer::CurveData* curve = nullptr;
            if (int code = pk_layer::find_space_curve(curves[i], &curve)) return code;
            sides[i] = pk_layer::relative_bspline(*curve);
        }
        const Handle(Geom_Surface) made = pk_layer::ruled_surface(sides[0], sides[1]);
        if (made.IsNull()) return KI_invalid_geometry;
        return pk_layer::add_surface(KI_surface_ruled, made, SurfaceParameters(), surface);
    });
}

extern "C" int pk_layer_eval_surface(int surface, double u, double v, double position[3]) {
    auto work = [&]() -> int {
        if (!position) return KI_null_argument;
        const pk_layer::SurfaceData* data = nullptr;
        if (int code = pk_layer::find_surface(surface, &data)) return code;
        if (!std::isfinite(u) || !std::isfinite(v)) return KI_bad_value;
        const gp_Pnt2d uv = data->parameters.to_surface(u, v);
        double bounds[4];
        data->surface->Bounds(bounds[0], bounds[1], bounds[2], bounds[3]);
        if (!pk_layer::within(uv.X(), bounds[0], bounds[1], data->surface->IsUPeriodic()) ||
            !pk_layer::within(uv.Y(), bounds[2], bounds[3], data->surface->IsVPeriodic()))
            return KI_bad_value;
        const gp_Pnt p = data->surface->Value(uv.X(), uv.Y());
        for (int i = 0; i < 3; ++i) position[i] = p.Coord(i + 1) / kMillimetresPerMetre;
        return KI_no_errors;
    };
    return pk_layer::guarded("pk_layer_eval_surface", work);
}
