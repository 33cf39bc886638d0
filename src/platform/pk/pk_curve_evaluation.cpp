// Curve evaluation: ENPAPC (parameter of a point), ENPOPC (point at a
// parameter), ENCUPA (parameter interval), and what the curve calls share
// (pk_curve_parameters.h): kernel parameters, points, nearest points and
// the B-spline form of a curve. An SP curve's point is its surface's point
// at the (u, v) of its (u, v) curve.
#include <Adaptor3d_CurveOnSurface.hxx>
#include <ElCLib.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomConvert.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfReal.hxx>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_curve_parameters.h"
#include "platform/pk/pk_geometry.h"

namespace pk_layer {

namespace {


// The Open CASCADE range of the curve's handle (the 3D curve, or the (u, v)
// curve of one on a surface).
void occt_range(const CurveData& curve, double* first, double* last) {
    if (lies_on_surface(curve)) {
        *first = curve.uv->FirstParameter();
        *last = curve.uv->LastParameter();
    } else {
        *first = curve.curve->FirstParameter();
        *last = curve.curve->LastParameter();
    }
}

// The nearest point to `point` of the adaptor's piece [a, b], when nearer
// than *best (a squared distance) at *best_o: the best of samples, then the
// root of the squared distance's derivative beside it, by Newton steps kept
// inside the samples around it (bisection where a step leaves them). The
// pieces are smooth, so the samples find the right neighbourhood.
void nearest_on_piece(const Adaptor3d_Curve& curve, const gp_Pnt& point, double a, double b, double* best_o,
                      double* best) {
    constexpr int kSamples = 16;
    double samples[kSamples + 1];
    int nearest = 0;
    double nearest_distance = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= kSamples; ++i) {
        samples[i] = i == kSamples ? b : a + (b - a) * i / kSamples;
        const double d = point.SquareDistance(curve.Value(samples[i]));
        if (d < nearest_distance) {
            nearest_distance = d;
            nearest = i;
        }
    }
    auto consider = [&](double u) {
        const double d = point.SquareDistance(curve.Value(u));
        if (d < *best) {
            *best = d;
            *best_o = u;
        }
    };
    consider(samples[nearest]);
    // g(u) = (C(u) - point) . C'(u): negative before the foot, positive after.
    auto g = [&](double u) {
        gp_Pnt p;
        gp_Vec d1;
        curve.D1(u, p, d1);
        return gp_Vec(point, p).Dot(d1);
    };
    double lo = samples[std::max(nearest - 1, 0)];
    double hi = samples[std::min(nearest + 1, kSamples)];
    if (!(g(lo) < 0.0 && g(hi) > 0.0)) {
        // No sign change: the foot is at a sample next to the nearest one, or
        // on one side only.
        if (nearest > 0 && g(samples[nearest]) > 0.0) hi = samples[nearest];
        else if (nearest < kSamples && g(samples[nearest]) < 0.0) lo = samples[nearest];
        else return;
        if (!(g(lo) < 0.0 && g(hi) > 0.0)) return;
    }
    double u = 0.5 * (lo + hi);
    for (int step = 0; step < 100 && hi - lo > 4.0 * DBL_EPSILON * std::max({1.0, std::fabs(lo), std::fabs(hi)}); ++step) {
        gp_Pnt p;
        gp_Vec d1, d2;
        curve.D2(u, p, d1, d2);
        const gp_Vec to_curve(point, p);
        const double value = to_curve.Dot(d1);
        if (value == 0.0) break;
        if (value < 0.0) lo = u;
        else hi = u;
        const double slope = d1.Dot(d1) + to_curve.Dot(d2);
        double next = slope > 0.0 ? u - value / slope : 0.5 * (lo + hi);
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        if (next == u) break;
        u = next;
    }
    consider(u);
}

}  // namespace

void curve_interval(const CurveData& curve, double* t0, double* t1) {
    if (curve.extras && curve.extras->has_interval) {
        *t0 = curve.extras->interval[0];
        *t1 = curve.extras->interval[1];
        return;
    }
    double first = 0.0, last = 0.0;
    occt_range(curve, &first, &last);
    *t0 = kernel_parameter(curve, first);
    *t1 = kernel_parameter(curve, last);
}

bool parameter_on_curve(const CurveData& curve, double* t) {
    if (!std::isfinite(*t)) return false;
    if (is_closed(curve) || curve.type == KI_curve_line) return true;
    double t0 = 0.0, t1 = 0.0;
    curve_interval(curve, &t0, &t1);
    const double slack = kParameterSlack * std::max({1.0, std::fabs(t0), std::fabs(t1)});
    if (*t < t0 - slack || *t > t1 + slack) return false;
    *t = std::min(std::max(*t, t0), t1);
    return true;
}

gp_Pnt curve_point(const CurveData& curve, double t) {
    const double o = occt_parameter(curve, t);
    if (!lies_on_surface(curve)) return curve.curve->Value(o);
    const gp_Pnt2d uv = curve.uv->Value(o);
    return curve.on->Value(uv.X(), uv.Y());
}

void curve_point_and_derivative(const CurveData& curve, double t, gp_Pnt* point, gp_Vec* derivative) {
    const double o = occt_parameter(curve, t);
    if (!lies_on_surface(curve)) {
        curve.curve->D1(o, *point, *derivative);
    } else {
        gp_Pnt2d uv;
        gp_Vec2d duv;
        curve.uv->D1(o, uv, duv);
        gp_Vec du, dv;
        curve.on->D1(uv.X(), uv.Y(), *point, du, dv);
        *derivative = du * duv.X() + dv * duv.Y();
    }
    *derivative *= curve.parameter_scale();  // d/dt = d/do x do/dt
}

bool nearest_parameter(const CurveData& curve, const gp_Pnt& point, double* t, double* distance) {
    if (curve.type == KI_curve_line) {
        // The line has no ends: the foot of the perpendicular.
        const gp_Lin line = Handle(Geom_Line)::DownCast(curve.curve)->Lin();
        const double o = ElCLib::Parameter(line, point);
        *t = kernel_parameter(curve, o);
        *distance = line.Distance(point);
        return true;
    }
    double t0 = 0.0, t1 = 0.0;
    curve_interval(curve, &t0, &t1);
    const double o0 = occt_parameter(curve, t0);
    const double o1 = occt_parameter(curve, t1);
    double best_o = o0;
    double best = std::numeric_limits<double>::infinity();
    // Piece by piece between the places where the curve's derivatives jump
    // (knots): a nearest point of each piece, the best kept.
    auto search = [&](const Adaptor3d_Curve& adaptor) {
        const int pieces = adaptor.NbIntervals(GeomAbs_CN);
        TColStd_Array1OfReal cuts(1, pieces + 1);
        adaptor.Intervals(cuts, GeomAbs_CN);
        for (int i = 1; i <= pieces; ++i) {
            const double a = std::max(cuts(i), o0);
            const double b = std::min(cuts(i + 1), o1);
            // Restricted to the piece, so that derivatives at its ends are its own.
            if (b > a) nearest_on_piece(*adaptor.Trim(a, b, 0.0), point, a, b, &best_o, &best);
        }
    };
    if (lies_on_surface(curve)) {
        Handle(Geom2dAdaptor_Curve) uv = new Geom2dAdaptor_Curve(curve.uv, o0, o1);
        Handle(GeomAdaptor_Surface) on = new GeomAdaptor_Surface(curve.on);
        search(Adaptor3d_CurveOnSurface(uv, on));
    } else {
        search(GeomAdaptor_Curve(curve.curve, o0, o1));
    }
    if (!std::isfinite(best)) return false;
    *t = std::min(std::max(kernel_parameter(curve, best_o), t0), t1);
    if (is_closed(curve)) {
        double turns = std::fmod(*t - t0, kTwoPi);
        if (turns < 0.0) turns += kTwoPi;
        *t = t0 + turns;
    }
    *distance = std::sqrt(best);
    return true;
}

Handle(Geom_BSplineCurve) bspline_of(const CurveData& curve) {
    if (lies_on_surface(curve)) return nullptr;
    Handle(Geom_BSplineCurve) bspline = Handle(Geom_BSplineCurve)::DownCast(curve.curve);
    if (!bspline.IsNull()) return Handle(Geom_BSplineCurve)::DownCast(bspline->Copy());
    Handle(Geom_Curve) bounded = curve.curve;
    if (curve.type == KI_curve_line) {
        double t0 = 0.0, t1 = 0.0;
        curve_interval(curve, &t0, &t1);
        bounded = new Geom_TrimmedCurve(curve.curve, occt_parameter(curve, t0), occt_parameter(curve, t1));
    }
    bspline = GeomConvert::CurveToBSplineCurve(bounded);
    if (bspline->IsPeriodic()) bspline->SetNotPeriodic();
    return bspline;
}

}  // namespace pk_layer

using pk_layer::classic_call;
using pk_layer::CurveData;
using pk_layer::kMillimetresPerMetre;

extern "C" void ENPAPC(const int* curve, const double* point, double* parameter, int* ifail) {
    classic_call("ENPAPC", ifail, [&]() -> int {
        if (!curve || !point || !parameter) return KI_null_argument;
        const CurveData* data = nullptr;
        if (int code = pk_layer::find_curve(*curve, &data)) return code;
        gp_Pnt inside;
        if (int code = pk_layer::position_inside(point, &inside)) return code;
        double t = 0.0, distance = 0.0;
        if (!pk_layer::nearest_parameter(*data, inside, &t, &distance) ||
            !(distance <= pk_layer::kLinearPrecision * kMillimetresPerMetre))
            return KI_not_on_curve;
        *parameter = t;
        return KI_no_errors;
    });
}

extern "C" void ENPOPC(const int* curve, const double* parameter, double* point, int* ifail) {
    classic_call("ENPOPC", ifail, [&]() -> int {
        if (!curve || !parameter || !point) return KI_null_argument;
        const CurveData* data = nullptr;
        if (int code = pk_layer::find_curve(*curve, &data)) return code;
        double t = *parameter;
        if (!pk_layer::parameter_on_curve(*data, &t)) return KI_bad_value;
        const gp_Pnt p = pk_layer::curve_point(*data, t);
        if (!std::isfinite(p.X()) || !std::isfinite(p.Y()) || !std::isfinite(p.Z())) return KI_bad_value;
        point[0] = p.X() / kMillimetresPerMetre;
        point[1] = p.Y() / kMillimetresPerMetre;
        point[2] = p.Z() / kMillimetresPerMetre;
        return KI_no_errors;
    });
}

extern "C" void ENCUPA(const int* curve, double* start, double* end, int* ifail) {
    classic_call("ENCUPA", ifail, [&]() -> int {
        if (!curve || !start || !end) return KI_null_argument;
        const CurveData* data = nullptr;
        if (int code = pk_layer::find_curve(*curve, &data)) return code;
        pk_layer::curve_interval(*data, start, end);
        return KI_no_errors;
    });
}
