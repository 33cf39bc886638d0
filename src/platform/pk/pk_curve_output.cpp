// Curves read back: OUTCUR (type and defining data), OUBSPC and OUBSCU
// (B-spline data in lists), OUTRCU (a trimmed curve's basis and ends) and
// OUCOCU (chord points). Lengths go out in metres; the lists are new
// entities the caller reads and deletes. Meanings and codes are in
// pk_classic.h.
#include <Approx_CurveOnSurface.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <TColStd_Array1OfReal.hxx>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_curve_parameters.h"
#include "platform/pk/pk_geometry.h"
#include "platform/pk/pk_internal.h"

namespace pk_layer {

// --- B-spline data ------------------------------------------------------------------

GivenBSpline bspline_out(const Handle(Geom_BSplineCurve)& bspline, const CurveData& curve) {
    // The curve's data comes along with the B-spline because the knots are turned into its kernel
    // parameters; the B-spline may be a conversion of that curve rather than its own geometry.
    GivenBSpline out;
    const bool rational = bspline->IsRational();
    // A rational pole takes four reals, its position in metres followed by the plain weight. The
    // coordinates are not multiplied by it: (10, 20, 30) with weight 0.5 goes out as 0.01, 0.02,
    // 0.03, 0.5.
    out.dimension = rational ? 4 : 3;
    out.order = bspline->Degree() + 1;
    out.count = bspline->NbPoles();
    out.points.reserve(static_cast<std::size_t>(out.count) * static_cast<std::size_t>(out.dimension));
    for (int i = 1; i <= out.count; ++i) {
        const gp_Pnt& pole = bspline->Pole(i);
        for (int c = 1; c <= 3; ++c) out.points.push_back(pole.Coord(c) / kMillimetresPerMetre);
        if (rational) out.points.push_back(bspline->Weight(i));
    }
    // Knots go out flat, repeated by multiplicity: a clamped cubic with 4 poles gives 8 values,
    // matching count + order.
    const TColStd_Array1OfReal& knots = bspline->KnotSequence();
    out.knots.reserve(static_cast<std::size_t>(knots.Length()));
    for (int i = knots.Lower(); i <= knots.Upper(); ++i) out.knots.push_back(kernel_parameter(curve, knots(i)));
    return out;
}

namespace {

// A B-spline curve's own data: as CRBSPC was given it, when kept.
GivenBSpline own_bspline_out(const CurveData& curve) {
    const GivenBSpline* given = curve.given();
    // Without kept data the values are rebuilt from the geometry; with it, the caller gets the
    // same numbers back, free of rounding from unit conversion.
    if (!given) return bspline_out(Handle(Geom_BSplineCurve)::DownCast(curve.curve), curve);
    return *given;
}

}  // namespace

// Makes all three lists or none, and writes the outputs only once all exist, so a caller never
// sees a tag from a failed call.
int give_bspline(const GivenBSpline& out, int* dimension, int* order, int* count, int* points, int* knots,
                 int* properties, int* property_count) {
    Session& s = session();
    // Zero marks a list not made yet; the cleanup below depends on it.
    int made[3] = {0, 0, 0};
    int code = make_real_list(out.points.data(), static_cast<int>(out.points.size()), &made[0]);
    if (code == KI_no_errors) code = make_real_list(out.knots.data(), static_cast<int>(out.knots.size()), &made[1]);
    if (code == KI_no_errors) {
        // The property list is empty but still a real entity, so the caller has three tags to
        // delete even though the property count is zero.
        ListData none;
        none.type = KI_class_integer_list;
        code = s.add(std::move(none), &made[2]);
    }
    // Takes back the lists already made, since their tags would otherwise be lost to the caller.
    if (code != KI_no_errors) {
        for (int tag : made)
            if (tag != 0) s.remove(tag);
        return code;
    }
    *dimension = out.dimension;
    *order = out.order;
    *count = out.count;
    *points = made[0];
    *knots = made[1];
    *properties = made[2];
    *property_count = 0;
    return KI_no_errors;
}

namespace {

void to_metres(const gp_XYZ& inside, double* metres) {
    for (int i = 0; i < 3; ++i) metres[i] = inside.Coord(i + 1) / kMillimetresPerMetre;
}

// For directions, which are unit vectors and must not be scaled as positions are.
void to_reals(const gp_XYZ& value, double* reals) {
    for (int i = 0; i < 3; ++i) reals[i] = value.Coord(i + 1);
}

// A B-spline curve over the interval of a curve on a surface, within
// tolerance (millimetres) of it, with the (u, v) curve's parameter.
Handle(Geom_BSplineCurve) approximate_on_surface(const CurveData& curve, double tolerance) {
    double t0 = 0.0, t1 = 0.0;
    curve_interval(curve, &t0, &t1);
    // The adaptors work in the geometry's own parameters, so the kernel interval is converted
    // first.
    const double o0 = occt_parameter(curve, t0);
    const double o1 = occt_parameter(curve, t1);
    Handle(Geom2dAdaptor_Curve) uv = new Geom2dAdaptor_Curve(curve.uv, o0, o1);
    Handle(GeomAdaptor_Surface) on = new GeomAdaptor_Surface(curve.on);
    Approx_CurveOnSurface approximation(uv, on, o0, o1, tolerance);
    // Allows at most 100 segments of degree up to 14 with C2 continuity, and builds only the 3D
    // curve.
    approximation.Perform(100, 14, GeomAbs_C2, Standard_True, Standard_False);
    // A result can exist and still miss the tolerance when the segment limit is reached, so the
    // error reached is tested as well. OUBSCU turns the null into KI_invalid_geometry.
    if (!approximation.IsDone() || !approximation.HasResult() || !(approximation.MaxError3d() <= tolerance))
        return nullptr;
    return approximation.Curve3d();
}

// --- Chord points -----------------------------------------------------------------

// The chord points of `curve` between kernel parameters a < b (millimetres),
// or KI_too_many_points. Spans are split in half, leftmost first, until each
// meets the three tolerances (millimetres, radians, millimetres) or is too
// short in parameter to split.
int chord_points(const CurveData& curve, double a, double b, double tolerance, double angle, double chord,
                 std::vector<gp_Pnt>* points) {
    struct Span {
        double a, b;
    };
    // Stops the halving where no split can help, such as at a corner, where the angle between the
    // end tangents stays too large. About 40 halvings reach this length, since 2 to the power 40
    // is roughly 1e12.
    const double least_span = (b - a) * 1e-12;
    std::vector<Span> spans = {{a, b}};
    // The start goes in once, and each accepted span adds only its end, so points shared by
    // neighbouring spans are not doubled.
    points->push_back(curve_point(curve, a));
    while (!spans.empty()) {
        const Span span = spans.back();
        spans.pop_back();
        gp_Pnt pa, pb;
        gp_Vec da, db;
        curve_point_and_derivative(curve, span.a, &pa, &da);
        curve_point_and_derivative(curve, span.b, &pb, &db);
        const double middle = 0.5 * (span.a + span.b);
        // A chord that is too long settles the split, and the middle point is then not evaluated.
        bool split = pa.Distance(pb) > chord;
        if (!split) {
            // The middle point's distance from the chord.
            const gp_Pnt pm = curve_point(curve, middle);
            const gp_Vec along(pa, pb);
            const gp_Vec to_middle(pa, pm);
            const double length = along.Magnitude();
            // This value stands when the ends coincide and there is no chord to measure from. A
            // full circle of radius 5 has its middle point 10 away, so it is split although its
            // ends meet.
            double deviation = to_middle.Magnitude();
            if (length > 0.0) {
                // The foot of the perpendicular is held between the ends, so a middle point beyond
                // an end is measured from that end and not from the chord's extension.
                const double s = std::min(std::max(to_middle.Dot(along) / (length * length), 0.0), 1.0);
                deviation = pm.Distance(pa.Translated(along * s));
            }
            split = deviation > tolerance;
        }
        // Angle raises an exception for a zero vector, so spans with a vanishing derivative at an
        // end skip this test. It yields 0 to pi, so a full turn looks like no turn; the deviation
        // test has to catch that.
        if (!split && da.Magnitude() > 0.0 && db.Magnitude() > 0.0) split = da.Angle(db) > angle;
        if (split && span.b - span.a > least_span) {
            // The right half is pushed first so that the left is popped next, which puts the
            // points out in increasing parameter. From 0 to 8, the span 4 to 8 waits while 0 to 4
            // is handled.
            spans.push_back({middle, span.b});
            spans.push_back({span.a, middle});
            continue;
        }
        points->push_back(pb);
        // The start counts towards the limit. On this return the points gathered so far stay in
        // the vector, and OUCOCU drops them.
        if (static_cast<int>(points->size()) > kMaxChordPoints) return KI_too_many_points;
    }
    return KI_no_errors;
}

}  // namespace

}  // namespace pk_layer

using pk_layer::classic_call;
using pk_layer::CurveData;
using pk_layer::kMillimetresPerMetre;

extern "C" void OUTCUR(const int* curve, int* type, double* point, double* first, double* second, double* lengths,
                       int* ifail) {
    classic_call("OUTCUR", ifail, [&]() -> int {
        if (!curve || !type || !point || !first || !second || !lengths) return KI_null_argument;
        const CurveData* data = nullptr;
        if (int code = pk_layer::find_curve(*curve, &data)) return code;
        // Values a type lacks go out as zeros: a line has no second direction or lengths, and a
        // circle has a zero second length.
        double p[3] = {0, 0, 0}, f[3] = {0, 0, 0}, s[3] = {0, 0, 0}, l[2] = {0, 0};
        if (data->type == KI_curve_line) {
            const gp_Lin line = Handle(Geom_Line)::DownCast(data->curve)->Lin();
            pk_layer::to_metres(line.Location().XYZ(), p);
            pk_layer::to_reals(line.Direction().XYZ(), f);
        } else if (data->type == KI_curve_circle) {
            const gp_Circ circle = Handle(Geom_Circle)::DownCast(data->curve)->Circ();
            pk_layer::to_metres(circle.Location().XYZ(), p);
            // For a circle the first direction is the normal of its plane and the second points to
            // where its angle starts.
            pk_layer::to_reals(circle.Axis().Direction().XYZ(), f);
            pk_layer::to_reals(circle.XAxis().Direction().XYZ(), s);
            l[0] = circle.Radius() / kMillimetresPerMetre;
        } else if (data->type == KI_curve_ellipse) {
            const gp_Elips ellipse = Handle(Geom_Ellipse)::DownCast(data->curve)->Elips();
            pk_layer::to_metres(ellipse.Location().XYZ(), p);
            // Unlike the circle, an ellipse gives its major and minor axis directions; the normal
            // is their cross product, first by second.
            pk_layer::to_reals(ellipse.XAxis().Direction().XYZ(), f);
            pk_layer::to_reals(ellipse.YAxis().Direction().XYZ(), s);
            l[0] = ellipse.MajorRadius() / kMillimetresPerMetre;
            l[1] = ellipse.MinorRadius() / kMillimetresPerMetre;
        } else {
            // B-spline, SP and trimmed curves: the ends of the interval.
            double t0 = 0.0, t1 = 0.0;
            // Here `first` carries a position in metres, not a direction, so a caller must look at
            // the type before using it.
            pk_layer::curve_interval(*data, &t0, &t1);
            pk_layer::to_metres(pk_layer::curve_point(*data, t0).XYZ(), p);
            pk_layer::to_metres(pk_layer::curve_point(*data, t1).XYZ(), f);
        }
        *type = data->type;
        // Copied only after all values are worked out, so a failure above leaves the caller's
        // arrays as they were.
        std::copy(p, p + 3, point);
        std::copy(f, f + 3, first);
        std::copy(s, s + 3, second);
        std::copy(l, l + 2, lengths);
        return KI_no_errors;
    });
}

extern "C" void OUBSPC(const int* curve, int* dimension, int* order, int* count, int* points, int* knots,
                       int* properties, int* property_count, int* ifail) {
    classic_call("OUBSPC", ifail, [&]() -> int {
        if (!curve || !dimension || !order || !count || !points || !knots || !properties || !property_count)
            return KI_null_argument;
        const CurveData* data = nullptr;
        if (int code = pk_layer::find_curve(*curve, &data)) return code;
        // Other types are refused rather than converted; OUBSCU is the call that converts.
        if (data->type != KI_curve_bspline) return KI_wrong_curve_type;
        return pk_layer::give_bspline(pk_layer::own_bspline_out(*data), dimension, order, count, points, knots,
                                      properties, property_count);
    });
}

extern "C" void OUBSCU(const int* curve, const double* tolerance, const int* option, int* dimension, int* order,
                       int* count, int* points, int* knots, int* properties, int* property_count, int* ifail) {
    classic_call("OUBSCU", ifail, [&]() -> int {
        if (!curve || !tolerance || !option || !dimension || !order || !count || !points || !knots || !properties ||
            !property_count)
            return KI_null_argument;
        const CurveData* data = nullptr;
        if (int code = pk_layer::find_curve(*curve, &data)) return code;
        // Checked for every curve, even though only the approximation on a surface uses the
        // tolerance.
        if (!(std::isfinite(*tolerance) && *tolerance > 0.0)) return KI_bad_value;
        if (*option != 0) return KI_bad_token;
        pk_layer::GivenBSpline out;
        if (data->type == KI_curve_bspline) {
            out = pk_layer::own_bspline_out(*data);
        } else {
            // A curve on a surface is approximated within the tolerance, which is converted from
            // metres first. Other types go through bspline_of, which takes no tolerance.
            Handle(Geom_BSplineCurve) bspline =
                pk_layer::lies_on_surface(*data)
                    ? pk_layer::approximate_on_surface(*data, *tolerance * kMillimetresPerMetre)
                    : pk_layer::bspline_of(*data);
            if (bspline.IsNull()) return KI_invalid_geometry;
            // Passing the original curve gives the knots in its own kernel parameters, so they
            // agree with its interval.
            out = pk_layer::bspline_out(bspline, *data);
        }
        return pk_layer::give_bspline(out, dimension, order, count, points, knots, properties, property_count);
    });
}

extern "C" void OUTRCU(const int* curve, int* basis, double* points, double* parameters, int* ifail) {
    classic_call("OUTRCU", ifail, [&]() -> int {
        if (!curve || !basis || !points || !parameters) return KI_null_argument;
        const CurveData* data = nullptr;
        if (int code = pk_layer::find_curve(*curve, &data)) return code;
        if (data->type != KI_curve_trimmed) return KI_wrong_curve_type;
        double t0 = 0.0, t1 = 0.0;
        pk_layer::curve_interval(*data, &t0, &t1);
        // Holds the start in the first three reals and the end in the last three, in the same
        // order as the two parameters.
        double ends[6];
        pk_layer::to_metres(pk_layer::curve_point(*data, t0).XYZ(), ends);
        pk_layer::to_metres(pk_layer::curve_point(*data, t1).XYZ(), ends + 3);
        *basis = data->basis;
        std::copy(ends, ends + 6, points);
        parameters[0] = t0;
        parameters[1] = t1;
        return KI_no_errors;
    });
}

extern "C" void OUCOCU(const int* curve, const double* start, const double* end, const double* tolerance,
                       const double* angle, const double* chord, int* list, int* count, int* ifail) {
    classic_call("OUCOCU", ifail, [&]() -> int {
        if (!curve || !start || !end || !tolerance || !angle || !chord || !list || !count) return KI_null_argument;
        const CurveData* data = nullptr;
        if (int code = pk_layer::find_curve(*curve, &data)) return code;
        // The angle is in radians and is later passed on unscaled, while the other two are lengths
        // in metres.
        for (double value : {*tolerance, *angle, *chord})
            if (!(std::isfinite(value) && value > 0.0)) return KI_bad_value;
        gp_Pnt ends[2];
        if (int code = pk_layer::position_inside(start, &ends[0])) return code;
        if (int code = pk_layer::position_inside(end, &ends[1])) return code;
        double t[2] = {0.0, 0.0};
        // From here on only the parameters count: the chain begins and ends at the curve's points
        // there, not at the given positions.
        for (int i = 0; i < 2; ++i) {
            double distance = 0.0;
            if (!pk_layer::nearest_parameter(*data, ends[i], &t[i], &distance)) return KI_not_on_curve;
        }
        if (pk_layer::is_closed(*data)) {
            // On a closed curve an end at or before the start means going on through the seam.
            // Start 3 and end 1 give 3 to about 7.28, and equal ends give a full turn.
            if (t[1] <= t[0]) t[1] += pk_layer::kTwoPi;
        } else if (t[1] < t[0]) {
            return KI_wrong_order;
        }
        std::vector<gp_Pnt> chain;
        // Only an open curve gets here with equal ends. The point is given twice, so the chain has
        // at least two points, and chord_points keeps its need for a < b.
        if (t[1] == t[0]) {
            chain.assign(2, pk_layer::curve_point(*data, t[0]));
        } else if (int code = pk_layer::chord_points(*data, t[0], t[1], *tolerance * kMillimetresPerMetre, *angle,
                                                     *chord * kMillimetresPerMetre, &chain)) {
            return code;
        }
        // Three reals go out for each point, and the returned count is of reals: 5 points give 15.
        std::vector<double> reals(chain.size() * 3);
        for (std::size_t i = 0; i < chain.size(); ++i) pk_layer::to_metres(chain[i].XYZ(), &reals[3 * i]);
        // The count is set only after the list exists, so a failure here leaves it unchanged.
        if (int code = pk_layer::make_real_list(reals.data(), static_cast<int>(reals.size()), list)) return code;
        *count = static_cast<int>(reals.size());
        return KI_no_errors;
    });
}
