// SP curves, curves in a surface's parameters: CRSPCU (from B-spline data),
// CRSPTC (a curve projected onto a surface), OUSPCU (the data read back).
//
// The (u, v) curve is kept in the Open CASCADE surface's own parameters, as
// its topology takes it; the surface's SurfaceParameters turn the layer's
// (u, v) into those on the way in and back on the way out (an exact map of
// the control points: a swap and a scale). The curves are always B-spline
// curves, not periodic.
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2dConvert_ApproxCurve.hxx>
#include <Geom2d_Conic.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomProjLib.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <ShapeConstruct_ProjectCurveOnSurface.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "platform/pk/pk_bspline.h"
#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_curve_parameters.h"
#include "platform/pk/pk_geometry.h"
#include "platform/pk/pk_session.h"

namespace pk_layer {

namespace {

// The finest projection tolerance, metres.
constexpr double kFinestProjection = 1e-7;
// Points compared per knot span of the projected curve, and at least in all.
constexpr int kSamplesPerSpan = 16;
constexpr int kLeastSamples = 64;
constexpr int kMostSamples = 20000;

// Deletes the first `count` tags again: what a call added before it failed.
void take_back(const int* tags, std::size_t count) {
    while (count > 0) session().remove(tags[--count]);
}

// (u, v) control points closer than this, relative to the largest
// coordinate (or 1), meet.
constexpr double kMeetingParameters = 1e-12;

// The largest (u, v) coordinate times its weight taken. The knots are
// clamped, and the curve is evaluated, on the weighted coordinates and
// their blends: with the room of a factor two these stay finite.
constexpr double kLargestWeightedParameter = std::numeric_limits<double>::max() / 2;

// Adds the entities in order and gives their tags. When one cannot be
// added, those added before it are deleted again, so that a failing call
// leaves no entity behind.
int add_together(std::vector<Entity>& entities, int* tags) {
    std::size_t added = 0;
    try {
        for (; added < entities.size(); ++added) {
            if (int code = session().add(std::move(entities[added]), &tags[added])) {
                take_back(tags, added);
                return code;
            }
        }
    } catch (...) {
        take_back(tags, added);
        throw;
    }
    return KI_no_errors;
}

// Adds the SP curve and a tag list holding it: *n 1 and the list's tag.
int add_sp_curve(CurveData&& curve, int* n, int* list) {
    int tags[2] = {0, 0};
    if (int code = session().add(std::move(curve), &tags[0])) return code;
    try {
        ListData holding;
        holding.type = KI_class_tag_list;
        holding.values.push_back(tags[0]);
        if (int code = session().add(std::move(holding), &tags[1])) {
            take_back(tags, 1);
            return code;
        }
    } catch (...) {
        take_back(tags, 1);
        throw;
    }
    *n = 1;
    *list = tags[1];
    return KI_no_errors;
}

// An SP curve on the surface of that tag.
CurveData sp_curve(int surface_tag, const SurfaceData& surface, const Handle(Geom2d_BSplineCurve)& uv) {
    CurveData sp;
    sp.type = KI_curve_sp;
    sp.uv = uv;
    sp.on = surface.surface;
    sp.surface = surface_tag;
    auto extras = std::make_shared<CurveExtras>();
    extras->on_parameters = surface.parameters;
    sp.extras = std::move(extras);
    return sp;
}

// The largest distance, in millimetres, between the curve and the image of
// the (u, v) curve at the same parameters, sampled over first .. last. The
// samples run through the knot spans in order, so the adaptors' span caches
// evaluate them (the same points to rounding; the distance is only held
// against a tolerance).
double largest_deviation(const Handle(Geom_Curve)& curve, const Handle(Geom2d_BSplineCurve)& uv,
                         const Handle(Geom_Surface)& surface, double first, double last) {
    const int samples = std::min(kMostSamples, std::max(kLeastSamples, kSamplesPerSpan * (uv->NbKnots() - 1)));
    const GeomAdaptor_Curve in_space(curve);
    const Geom2dAdaptor_Curve in_uv(uv);
    const GeomAdaptor_Surface on(surface);
    double largest = 0.0;
    for (int i = 0; i <= samples; ++i) {
        const double t = i == samples ? last : first + (last - first) * i / samples;
        const gp_Pnt2d p = in_uv.Value(t);
        const double d = in_space.Value(t).Distance(on.Value(p.X(), p.Y()));
        if (!(d <= largest)) largest = d;  // a NaN distance stays as the largest
    }
    return largest;
}

// Whether the curve is an affine function of its parameter: a line, or a
// B-spline of degree 1 and two poles without weights (either trimmed).
bool straight_in_parameter(Handle(Geom_Curve) curve) {
    while (auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(curve)) curve = trimmed->BasisCurve();
    if (curve->IsKind(STANDARD_TYPE(Geom_Line))) return true;
    const auto spline = Handle(Geom_BSplineCurve)::DownCast(curve);
    return !spline.IsNull() && spline->Degree() == 1 && spline->NbPoles() == 2 && !spline->IsRational();
}

// More than the rounding of a distance between points of the modelling
// space (millimetres).
constexpr double kDistanceRounding = 1e-6;

// Whether the curve and the image of the (u, v) curve stay within allowed
// (millimetres) of each other over first .. last: largest_deviation within
// allowed. A straight curve over a plane with a straight (u, v) curve of
// degree 1 makes the difference of the two an affine function of the
// parameter, whose length is largest at an end: when both ends lie well
// within allowed (by more than rounding), so does every sample between
// (NaN at an end is not within); otherwise the samples decide.
bool deviation_within(const Handle(Geom_Curve)& curve, const Handle(Geom2d_BSplineCurve)& uv,
                      const Handle(Geom_Surface)& surface, double first, double last, double allowed) {
    if (surface->IsKind(STANDARD_TYPE(Geom_Plane)) && uv->Degree() == 1 && uv->NbPoles() == 2 &&
        !uv->IsRational() && straight_in_parameter(curve)) {
        const GeomAdaptor_Curve in_space(curve);
        const Geom2dAdaptor_Curve in_uv(uv);
        const GeomAdaptor_Surface on(surface);
        double largest = 0.0;
        for (double t : {first, last}) {
            const gp_Pnt2d p = in_uv.Value(t);
            const double d = in_space.Value(t).Distance(on.Value(p.X(), p.Y()));
            if (!(d <= largest)) largest = d;
        }
        if (largest <= allowed - kDistanceRounding) return true;
    }
    return largest_deviation(curve, uv, surface, first, last) <= allowed;
}

// Open CASCADE's analysis of the surface that the projector works on: its
// sampling grid of points to start projections from (Extrema_ExtPS), its
// iso-curve boxes and singularities, each built on first use for the
// surface alone. The edges of a face are projected onto its surface one
// after the other, so the analysis of the last surface is kept by the
// session and handed out again for the same surface (held by its handle,
// so that no other surface can take its address; surfaces are never
// changed in place, a transformation makes a new one). The analysis built
// once gives the same points as one built anew: none of what it keeps
// depends on the points projected.
Handle(ShapeAnalysis_Surface) surface_analysis(const Handle(Geom_Surface)& surface) {
    Session& s = session();
    Handle(ShapeAnalysis_Surface) analysis = Handle(ShapeAnalysis_Surface)::DownCast(s.projected_surface_analysis);
    if (s.projected_surface != surface || analysis.IsNull()) {
        analysis = new ShapeAnalysis_Surface(surface);
        s.projected_surface_analysis = analysis;
        s.projected_surface = surface;
    }
    return analysis;
}

// The (u, v) curve of the curve projected onto the surface over first ..
// last, as a B-spline curve in step with the curve's parameter; null when
// Open CASCADE gives none.
Handle(Geom2d_BSplineCurve) projected(const Handle(Geom_Curve)& curve, const Handle(Geom_Surface)& surface,
                                      double first, double last, double precision) {
    Handle(Geom2d_Curve) uv;
    ShapeConstruct_ProjectCurveOnSurface projector;
    projector.Init(surface_analysis(surface), precision);
    Handle(Geom_Curve) c3d = curve;  // the projector may hand back another handle
    if (!projector.Perform(c3d, first, last, uv) || uv.IsNull()) {
        double reached = precision;
        uv = GeomProjLib::Curve2d(curve, first, last, surface, reached);
    }
    if (uv.IsNull()) return nullptr;
    if (uv->FirstParameter() != first || uv->LastParameter() != last) uv = new Geom2d_TrimmedCurve(uv, first, last);
    // An exact (u, v) conic (a circle projected onto a plane) would become
    // a rational B-spline whose parameter no longer runs in step with the
    // curve's; it is approximated as a function of its own parameter instead.
    Handle(Geom2d_Curve) basis = uv;
    if (auto trimmed = Handle(Geom2d_TrimmedCurve)::DownCast(uv); !trimmed.IsNull()) basis = trimmed->BasisCurve();
    if (basis->IsKind(STANDARD_TYPE(Geom2d_Conic))) {
        Geom2dConvert_ApproxCurve approx(uv, precision * 1e-2, GeomAbs_C2, 64, 8);
        if (approx.HasResult()) uv = approx.Curve();
    }
    Handle(Geom2d_BSplineCurve) b = Geom2dConvert::CurveToBSplineCurve(uv);
    if (b.IsNull()) return nullptr;
    if (b == uv) b = Handle(Geom2d_BSplineCurve)::DownCast(b->Copy());
    if (b->IsPeriodic()) b->SetNotPeriodic();
    return b;
}

// The (u, v) curve with its parameter taken from the Open CASCADE
// parameter of `curve` to the curve's own (its knots mapped the same way,
// which leaves the points where they were).
Handle(Geom2d_BSplineCurve) in_kernel_parameter(const Handle(Geom2d_BSplineCurve)& uv, const CurveData& curve) {
    if (curve.parameter_scale() == 1.0 && curve.parameter_offset() == 0.0) return uv;
    TColStd_Array1OfReal knots = uv->Knots();
    for (double& k : knots) k = kernel_parameter(curve, k);
    if (uv->IsRational())
        return new Geom2d_BSplineCurve(uv->Poles(), *uv->Weights(), knots, uv->Multiplicities(), uv->Degree());
    return new Geom2d_BSplineCurve(uv->Poles(), knots, uv->Multiplicities(), uv->Degree());
}

}  // namespace

}  // namespace pk_layer

using pk_layer::classic_call;
using pk_layer::kMillimetresPerMetre;
using pk_layer::session;

extern "C" void CRSPCU(const int* surface, const int* dimension, const int* order, const int* count,
                       const double* points, const double* knots, const int* knot_count, const int* split, int* n,
                       int* list, int* ifail) {
    classic_call("CRSPCU", ifail, [&]() -> int {
        if (!surface || !dimension || !order || !count || !knot_count || !split || !n || !list)
            return KI_null_argument;
        const pk_layer::SurfaceData* on = nullptr;
        if (int code = pk_layer::find_surface(*surface, &on)) return code;
        const int dim = *dimension;
        if (dim != 2 && dim != 3) return KI_bad_value;
        if (*split != 1) return KI_bad_token;
        if (int code = pk_layer::check_order_and_count(*order, *count)) return code;
        if (int code = pk_layer::check_array_size(*count, dim)) return code;
        if (*knot_count != 0 && *knot_count != *count + *order) return KI_wrong_count;
        if (!points || !knots) return KI_null_argument;
        if (int code = pk_layer::check_knots(knots, *count, *order)) return code;
        // The (u, v) curve as a net of one row (z 0), in the surface's own
        // parameters.
        pk_layer::BSplineNet net;
        net.degree_u = *order - 1;
        net.nu = *count;
        net.nv = 1;
        net.rational = dim == 3;
        net.knots_u.assign(knots, knots + *count + *order);
        net.points.resize(static_cast<std::size_t>(*count));
        double largest = 0.0;
        for (int i = 0; i < *count; ++i) {
            const double* p = points + static_cast<std::size_t>(i) * static_cast<std::size_t>(dim);
            const gp_Pnt2d uv = on->parameters.to_surface(p[0], p[1]);
            if (!std::isfinite(uv.X()) || !std::isfinite(uv.Y())) return KI_bad_value;
            if (dim == 3 && !pk_layer::weight_ok(p[2])) return KI_bad_value;
            const double weight = dim == 3 ? p[2] : 1.0;
            if (!(std::fabs(uv.X()) * weight <= pk_layer::kLargestWeightedParameter) ||
                !(std::fabs(uv.Y()) * weight <= pk_layer::kLargestWeightedParameter))
                return KI_bad_value;
            net.set(i, 0, gp_Pnt(uv.X(), uv.Y(), 0.0), weight);
            largest = std::max({largest, std::fabs(uv.X()), std::fabs(uv.Y())});
        }
        if (!net.to_occt_form(true, pk_layer::kMeetingParameters * (1.0 + largest))) return KI_curve_break;
        return pk_layer::add_sp_curve(pk_layer::sp_curve(*surface, *on, net.uv_curve()), n, list);
    });
}

extern "C" void CRSPTC(const int* curve, const int* surface, const double* tolerance, const int* option, int* n,
                       int* list, int* ifail) {
    classic_call("CRSPTC", ifail, [&]() -> int {
        if (!curve || !surface || !tolerance || !option || !n || !list) return KI_null_argument;
        const pk_layer::CurveData* data = nullptr;
        if (int code = pk_layer::find_space_curve(*curve, &data)) return code;
        const pk_layer::SurfaceData* on = nullptr;
        if (int code = pk_layer::find_surface(*surface, &on)) return code;
        if (!(*tolerance > 0.0) || !std::isfinite(*tolerance)) return KI_bad_value;
        if (*option != 0 && *option != 1) return KI_bad_token;
        double t0 = 0.0, t1 = 0.0;
        pk_layer::curve_interval(*data, &t0, &t1);
        const double first = pk_layer::occt_parameter(*data, t0), last = pk_layer::occt_parameter(*data, t1);
        const double allowed = std::max(*tolerance, pk_layer::kFinestProjection) * kMillimetresPerMetre;
        const double precision = std::min(allowed, pk_layer::kFinestProjection * kMillimetresPerMetre);
        const Handle(Geom2d_BSplineCurve) uv = pk_layer::projected(data->curve, on->surface, first, last, precision);
        if (uv.IsNull()) return KI_projection_failed;
        if (!pk_layer::deviation_within(data->curve, uv, on->surface, first, last, allowed))
            return KI_projection_failed;
        return pk_layer::add_sp_curve(pk_layer::sp_curve(*surface, *on, pk_layer::in_kernel_parameter(uv, *data)), n,
                                      list);
    });
}

extern "C" void OUSPCU(const int* curve, int* surface, int* dimension, int* order, int* count, int* periodic,
                       int* points, int* knots, int* ifail) {
    classic_call("OUSPCU", ifail, [&]() -> int {
        if (!curve || !surface || !dimension || !order || !count || !periodic || !points || !knots)
            return KI_null_argument;
        const pk_layer::CurveData* sp = nullptr;
        if (int code = pk_layer::find_curve(*curve, &sp)) return code;
        if (sp->type != KI_curve_sp || sp->uv.IsNull()) return KI_wrong_curve_type;
        Handle(Geom2d_BSplineCurve) b = Handle(Geom2d_BSplineCurve)::DownCast(sp->uv);
        if (b.IsNull()) b = Geom2dConvert::CurveToBSplineCurve(sp->uv);
        if (b->IsPeriodic()) {
            b = Handle(Geom2d_BSplineCurve)::DownCast(b->Copy());
            b->SetNotPeriodic();
        }
        const int dim = b->IsRational() ? 3 : 2;
        const int np = b->NbPoles();
        const pk_layer::SurfaceParameters on_parameters = sp->on_parameters();
        pk_layer::ListData values;
        values.type = KI_class_real_list;
        values.reals.reserve(static_cast<std::size_t>(np) * static_cast<std::size_t>(dim));
        for (int i = 1; i <= np; ++i) {
            double u = 0, v = 0;
            on_parameters.to_layer(b->Pole(i).X(), b->Pole(i).Y(), &u, &v);
            values.reals.push_back(u);
            values.reals.push_back(v);
            if (dim == 3) values.reals.push_back(b->Weight(i));
        }
        pk_layer::ListData flat;
        flat.type = KI_class_real_list;
        const TColStd_Array1OfReal& sequence = b->KnotSequence();
        flat.reals.assign(sequence.begin(), sequence.end());
        const int on = sp->surface;  // read before the adds move the table
        std::vector<pk_layer::Entity> lists;
        lists.reserve(2);
        lists.emplace_back(std::move(values));
        lists.emplace_back(std::move(flat));
        int tags[2] = {0, 0};
        if (int code = pk_layer::add_together(lists, tags)) return code;
        *surface = on;
        *dimension = dim;
        *order = b->Degree() + 1;
        *count = np;
        *periodic = 0;
        *points = tags[0];
        *knots = tags[1];
        return KI_no_errors;
    });
}
