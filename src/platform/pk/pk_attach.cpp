// Geometry attached to topology: ATTGEO and DETGEO. Meanings and codes are
// in pk_classic.h. The topological entity keeps a copy of the geometry's
// payload with the geometry's tag (AttachedGeometry); the change is made
// through Session::replace and gives the body a new version, so that its
// completed shape is made again and a roll-back puts the entity back.
#include <GeomAbs_Shape.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <memory>
#include <utility>

#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_curve_parameters.h"
#include "platform/pk/pk_geometry.h"
#include "platform/pk/pk_topology.h"

namespace pk_layer {

namespace {

// Tangents whose directions differ by less than this (radians) at a knot
// where a B-spline is only continuous count as one: the curve is G1 there.
constexpr double kTangentAngle = 1e-6;

// The B-spline behind a curve handle (through trims), or null.
template <class BSpline, class Trimmed, class Handle_t>
Handle(BSpline) bspline_behind(Handle_t curve) {
    while (!curve.IsNull()) {
        if (auto bspline = Handle(BSpline)::DownCast(curve)) return bspline;
        auto trimmed = Handle(Trimmed)::DownCast(curve);
        if (trimmed.IsNull()) return nullptr;
        curve = trimmed->BasisCurve();
    }
    return nullptr;
}

// Whether the tangents on either side of a break point turn (the curve is
// not G1 there): both derivatives non-zero and apart in direction, or one of
// them zero.
bool turns(const gp_Vec& before, const gp_Vec& after) {
    const double tiny = 1e-12;
    if (before.Magnitude() <= tiny || after.Magnitude() <= tiny) return true;
    return before.Angle(after) > kTangentAngle;
}

// A B-spline curve that is only C0 at an inner knot where its tangent turns.
bool curve_not_g1(const Handle(Geom_BSplineCurve)& curve) {
    const int degree = curve->Degree();
    for (int i = curve->FirstUKnotIndex() + 1; i < curve->LastUKnotIndex(); ++i) {
        if (curve->Multiplicity(i) < degree) continue;
        const double t = curve->Knot(i);
        gp_Pnt p;
        gp_Vec before, after;
        curve->LocalD1(t, i - 1, i, p, before);
        curve->LocalD1(t, i, i + 1, p, after);
        if (turns(before, after)) return true;
    }
    return false;
}

// The same for a B-spline surface, along each direction, at a few places
// across the other.
bool surface_not_g1(const Handle(Geom_BSplineSurface)& surface) {
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    surface->Bounds(u0, u1, v0, v1);
    constexpr int kAcross = 5;
    for (int along_u = 0; along_u < 2; ++along_u) {
        const int degree = along_u ? surface->UDegree() : surface->VDegree();
        const int first = along_u ? surface->FirstUKnotIndex() : surface->FirstVKnotIndex();
        const int last = along_u ? surface->LastUKnotIndex() : surface->LastVKnotIndex();
        for (int i = first + 1; i < last; ++i) {
            const int multiplicity = along_u ? surface->UMultiplicity(i) : surface->VMultiplicity(i);
            if (multiplicity < degree) continue;
            const double knot = along_u ? surface->UKnot(i) : surface->VKnot(i);
            for (int k = 0; k <= kAcross; ++k) {
                const double s = k / double(kAcross);
                gp_Pnt p;
                gp_Vec du0, dv0, du1, dv1;
                if (along_u) {
                    const double v = v0 + s * (v1 - v0);
                    surface->LocalD1(knot, v, i - 1, i, surface->FirstVKnotIndex(), surface->LastVKnotIndex(), p,
                                     du0, dv0);
                    surface->LocalD1(knot, v, i, i + 1, surface->FirstVKnotIndex(), surface->LastVKnotIndex(), p,
                                     du1, dv1);
                    if (turns(du0, du1)) return true;
                } else {
                    const double u = u0 + s * (u1 - u0);
                    surface->LocalD1(u, knot, surface->FirstUKnotIndex(), surface->LastUKnotIndex(), i - 1, i, p,
                                     du0, dv0);
                    surface->LocalD1(u, knot, surface->FirstUKnotIndex(), surface->LastUKnotIndex(), i, i + 1, p,
                                     du1, dv1);
                    if (turns(dv0, dv1)) return true;
                }
            }
        }
    }
    return false;
}

}  // namespace

// Whether checked geometry passes: a curve that is not degenerate (its
// interval's ends and middle not all within the linear precision of one
// another) and B-splines G1 at every inner knot.
bool curve_passes(const CurveData& curve) {
    if (curve.curve.IsNull()) {
        auto uv = bspline_behind<Geom2d_BSplineCurve, Geom2d_TrimmedCurve>(curve.uv);
        if (!uv.IsNull() && uv->Continuity() == GeomAbs_C0) {
            // A (u, v) curve with a break: checked through its points in space.
            for (int i = uv->FirstUKnotIndex() + 1; i < uv->LastUKnotIndex(); ++i) {
                if (uv->Multiplicity(i) < uv->Degree()) continue;
                gp_Pnt2d p;
                gp_Vec2d before, after;
                uv->LocalD1(uv->Knot(i), i - 1, i, p, before);
                uv->LocalD1(uv->Knot(i), i, i + 1, p, after);
                gp_Pnt q;
                gp_Vec su, sv;
                curve.on->D1(p.X(), p.Y(), q, su, sv);
                if (turns(su * before.X() + sv * before.Y(), su * after.X() + sv * after.Y())) return false;
            }
        }
    } else if (auto bspline = bspline_behind<Geom_BSplineCurve, Geom_TrimmedCurve>(curve.curve)) {
        if (curve_not_g1(bspline)) return false;
    }
    double t0 = 0.0, t1 = 0.0;
    curve_interval(curve, &t0, &t1);
    const gp_Pnt a = curve_point(curve, t0), m = curve_point(curve, 0.5 * (t0 + t1)), b = curve_point(curve, t1);
    const double least = kLinearPrecision * kMillimetresPerMetre;
    return a.Distance(m) > least || m.Distance(b) > least || a.Distance(b) > least;
}

bool surface_passes(const SurfaceData& surface) {
    Handle(Geom_Surface) basis = surface.surface;
    if (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(basis)) basis = trimmed->BasisSurface();
    if (auto bspline = Handle(Geom_BSplineSurface)::DownCast(basis)) return !surface_not_g1(bspline);
    return true;
}

namespace {

// Whether ATTGEO checks the geometry it attaches: interface parameter 10
// on and 12 (relaxed checks) off.
bool checking_geometry() {
    int check = 1, relax = 0;
    double second = 0.0;
    session().parameter(KI_param_check_geometry, &check, &second);
    session().parameter(KI_param_relax_checks, &relax, &second);
    return check == 1 && relax == 0;
}

// The topological entity ATTGEO and DETGEO take: a vertex, an edge or a face.
int find_carrier(const int* tag, const TopologyData** found) {
    if (int code = find_topology(*tag, found)) return code;
    const int cls = (*found)->cls;
    if (cls != KI_class_vertex && cls != KI_class_edge && cls != KI_class_face) return KI_wrong_class;
    return KI_no_errors;
}

// Puts the entity back with new geometry (null: none) and sense, and gives
// its body a new version.
int replace_geometry(int tag, const TopologyData& old, std::shared_ptr<const AttachedGeometry> geometry,
                     bool same_sense) {
    TopologyData changed = old;
    changed.geometry = std::move(geometry);
    changed.same_sense = same_sense;
    const int body = old.body;
    if (body != 0)
        if (int code = touch_body(body)) return code;
    return session().replace(tag, std::move(changed));
}

}  // namespace

}  // namespace pk_layer

using pk_layer::classic_call;

extern "C" void ATTGEO(const int* entity, const int* geometry, const int* sense, int* ifail) {
    classic_call("ATTGEO", ifail, [&]() -> int {
        if (!entity || !geometry || !sense) return KI_null_argument;
        const pk_layer::TopologyData* carrier = nullptr;
        if (int code = pk_layer::find_carrier(entity, &carrier)) return code;
        const pk_layer::Entity* found = pk_layer::session().find(*geometry);
        if (!found) return KI_bad_tag;
        auto attached = std::make_shared<pk_layer::AttachedGeometry>();
        attached->tag = *geometry;
        bool passes = true;
        if (const gp_Pnt* point = std::get_if<gp_Pnt>(found)) {
            if (carrier->cls != KI_class_vertex) return KI_wrong_geometry_class;
            attached->geometry = *point;
        } else if (const pk_layer::CurveData* curve = std::get_if<pk_layer::CurveData>(found)) {
            if (carrier->cls != KI_class_edge) return KI_wrong_geometry_class;
            attached->geometry = *curve;
            passes = !pk_layer::checking_geometry() || pk_layer::curve_passes(*curve);
        } else if (const pk_layer::SurfaceData* surface = std::get_if<pk_layer::SurfaceData>(found)) {
            if (carrier->cls != KI_class_face) return KI_wrong_geometry_class;
            attached->geometry = *surface;
            passes = !pk_layer::checking_geometry() || pk_layer::surface_passes(*surface);
        } else {
            return KI_wrong_class;
        }
        // A face takes sense 1 (its normal along the surface's) or 0
        // (against it); edges and vertices take 1 only.
        if (carrier->cls == KI_class_face ? (*sense != 0 && *sense != 1) : *sense != 1) return KI_bad_value;
        if (carrier->geometry) return KI_geometry_attached;
        if (!passes) return KI_invalid_geometry;
        return pk_layer::replace_geometry(*entity, *carrier, std::move(attached), *sense == 1);
    });
}

extern "C" void DETGEO(const int* entity, int* ifail) {
    classic_call("DETGEO", ifail, [&]() -> int {
        if (!entity) return KI_null_argument;
        const pk_layer::TopologyData* carrier = nullptr;
        if (int code = pk_layer::find_carrier(entity, &carrier)) return code;
        if (!carrier->geometry) return KI_geometry_missing;
        return pk_layer::replace_geometry(*entity, *carrier, nullptr, true);
    });
}
