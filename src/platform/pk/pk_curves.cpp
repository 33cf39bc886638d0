// Curves made by the classic calls: lines (CRLICU), circles (CRCICU),
// ellipses (CRELCU), B-spline curves (CRBSPC) and trimmed curves (CRTRCU,
// CRCUPC). Meanings, units and codes are in pk_classic.h; every check comes
// before the entity is made, so a failed call makes nothing.
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_ConstructionError.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/pk/pk_bspline.h"
#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_curve_parameters.h"
#include "platform/pk/pk_geometry.h"

namespace pk_layer {

namespace {


// A length in metres that is a number above the linear precision.
bool length_above_precision(double metres) { return std::isfinite(metres) && metres > kLinearPrecision; }

// Whether the box centre +- extent (metres, per axis) lies in the
// modelling space.
bool extent_inside(const double* centre, const double* extent) {
    // Both ends are tested on each axis because a centre that lies inside says nothing of the
    // curve around it: a large radius near the border can still leave the modelling space.
    for (int i = 0; i < 3; ++i)
        if (!in_modelling_space(centre[i] - extent[i]) || !in_modelling_space(centre[i] + extent[i])) return false;
    return true;
}

// The centre (millimetres) and unit normal of a circle or an ellipse.
int conic_frame(const double* centre, const double* normal, gp_Pnt* inside, gp_Dir* unit_normal) {
    // The centre is judged before the normal, so when both are bad the caller gets the position's
    // code.
    if (int code = position_inside(centre, inside)) return code;
    if (!unit_direction(normal, unit_normal)) return KI_bad_vector;
    return KI_no_errors;
}

// --- B-spline curves ----------------------------------------------------------

// The control points' checks: positions in the modelling space, weights
// in the range taken.
int check_points(const double* points, int count, int dimension) {
    for (int i = 0; i < count; ++i) {
        // Points are packed with a stride of dimension, so at dimension 4 point 2 starts at
        // points[8] and its weight is points[11]. The widening cast keeps the product out of int
        // arithmetic.
        const double* point = points + static_cast<std::ptrdiff_t>(i) * dimension;
        gp_Pnt inside;
        if (int code = position_inside(point, &inside)) return code;
        if (dimension == 4 && !weight_ok(point[3])) return KI_bad_value;
    }
    return KI_no_errors;
}

// The curve of checked CRBSPC data, into `made`.
int make_bspline(int dimension, int order, int count, const double* points, const double* knots, CurveData* made) {
    // A full knot vector has count + order entries: four control points of order 4, a cubic, take
    // eight knots.
    const int total = count + order;
    const bool rational = dimension == 4;
    // The curve is treated as a net with a single row in v, so that it goes through the net's own
    // conversion to Open CASCADE's form.
    BSplineNet net;
    net.degree_u = order - 1;
    net.nu = count;
    net.nv = 1;
    net.rational = rational;
    net.knots_u.assign(knots, knots + total);
    net.points.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double* point = points + static_cast<std::ptrdiff_t>(i) * dimension;
        // Coordinates are scaled to millimetres but the weight is not, and points without a weight
        // get 1.
        net.set(i, 0,
                gp_Pnt(point[0] * kMillimetresPerMetre, point[1] * kMillimetresPerMetre,
                       point[2] * kMillimetresPerMetre),
                rational ? point[3] : 1.0);
    }
    // This has to be asked before to_occt_form, which works on the net itself; afterwards the
    // answer would no longer be about the caller's data.
    const bool kept_as_given = net.in_occt_form(true);
    if (!net.to_occt_form(true, Precision::Confusion())) return KI_curve_break;
    Handle(Geom_BSplineCurve) curve;
    try {
        curve = net.curve();
    } catch (const Standard_ConstructionError&) {
        return KI_bad_knots;  // distinct knots too close for Open CASCADE to tell apart
    }
    made->type = KI_curve_bspline;
    made->curve = curve;
    // Open CASCADE drops weights that are all equal: OUBSPC must still give
    // back dimension 4.
    if (!kept_as_given || (rational && !curve->IsRational())) {
        // The caller's own arrays are copied here, still in metres and with the full knot vector,
        // because the handle alone can no longer reproduce them.
        auto extras = std::make_shared<CurveExtras>();
        extras->has_given = true;
        extras->given.dimension = dimension;
        extras->given.order = order;
        extras->given.count = count;
        extras->given.points.assign(points, points + static_cast<std::ptrdiff_t>(count) * dimension);
        extras->given.knots.assign(knots, knots + total);
        made->extras = std::move(extras);
    }
    return KI_no_errors;
}

// --- Trimmed curves -------------------------------------------------------------

// The trimmed curve of basis (tag basis_tag) between kernel parameters t1
// and t2, checked as CRTRCU says.
int make_trimmed(int basis_tag, const CurveData& basis, double t1, double t2, CurveData* made) {
    // Tested first because the comparisons below do not stop every infinite value: on a line, an
    // infinite t2 is still greater than t1.
    if (!std::isfinite(t1) || !std::isfinite(t2)) return KI_bad_value;
    if (is_closed(basis)) {
        // Equal parameters on a closed curve mean one full turn, so 1 and 1 become 1 and 1 + 2 pi.
        // On other curves they are refused.
        if (t2 == t1) t2 = t1 + kTwoPi;
        // The slack grows with the parameters, as their rounding does: for 0 and 2 pi it is about
        // 6.3e-11, and it never falls below 1e-11.
        const double slack = kParameterSlack * std::max({1.0, std::fabs(t1), std::fabs(t2)});
        if (!(t2 > t1) || t2 - t1 > kTwoPi + slack) return KI_bad_value;
        // An excess that the slack let through is cut off here, so the stored interval never asks
        // for more than one turn.
        t2 = std::min(t2, t1 + kTwoPi);
    } else if (basis.type == KI_curve_line) {
        if (!(t2 > t1)) return KI_bad_value;
        // A line may be trimmed beyond its own interval, so its ends are checked as positions
        // instead. A line made with length 2 can be trimmed from -1 to 5 if both end points lie in
        // the modelling space.
        for (double t : {t1, t2}) {
            const gp_Pnt end = curve_point(basis, t);
            const double metres[3] = {end.X() / kMillimetresPerMetre, end.Y() / kMillimetresPerMetre,
                                      end.Z() / kMillimetresPerMetre};
            gp_Pnt inside;
            if (int code = position_inside(metres, &inside)) return code;
        }
    } else {
        // Both parameters are checked, and perhaps moved onto an end, before they are compared.
        // Two values that land on the same end are therefore refused as an empty interval.
        if (!parameter_on_curve(basis, &t1) || !parameter_on_curve(basis, &t2) || !(t2 > t1)) return KI_bad_value;
    }
    const double o1 = occt_parameter(basis, t1);
    const double o2 = occt_parameter(basis, t2);
    auto extras = std::make_shared<CurveExtras>();
    made->type = KI_curve_trimmed;
    made->basis = basis_tag;
    extras->parameter_scale = basis.parameter_scale();
    double first = 0.0;
    // For a curve on a surface only the (u, v) curve is trimmed. The 3D handle stays null, which
    // is how lies_on_surface recognises the result, so it can be trimmed again in the same way.
    if (lies_on_surface(basis)) {
        made->uv = new Geom2d_TrimmedCurve(basis.uv, o1, o2);
        made->on = basis.on;
        made->surface = basis.surface;
        first = made->uv->FirstParameter();
    } else {
        made->curve = new Geom_TrimmedCurve(basis.curve, o1, o2);
        // The start is read back from the handle because it can differ from o1. A circle trimmed
        // from 7 to 8 starts at about 0.717, which makes the offset 6.283, and occt_parameter(7)
        // then gives 0.717 again.
        first = made->curve->FirstParameter();
    }
    // Open CASCADE moves the start of a closed curve's trim into its first
    // turn; the kernel parameter stays as given.
    extras->parameter_offset = t1 * extras->parameter_scale - first;
    // The interval is stored as the settled kernel parameters, so it need not be worked back from
    // the handle with rounding.
    extras->has_interval = true;
    extras->interval[0] = t1;
    extras->interval[1] = t2;
    made->extras = std::move(extras);
    return KI_no_errors;
}

}  // namespace

int occt_bspline(const TColgp_Array1OfPnt& poles, const TColStd_Array1OfReal* weights, const double* knots,
                 int total, int degree, Handle(Geom_BSplineCurve)* curve) {
    // Open CASCADE wants each distinct knot once with its multiplicity: 0 0 0 0 1 1 1 1 becomes
    // the values 0, 1 with multiplicities 4, 4.
    const KnotVector k = distinct_knots(knots, static_cast<std::size_t>(total));
    // The output handle is assigned only once the constructor has succeeded, so a failure leaves
    // it as it was.
    try {
        if (weights)
            *curve = new Geom_BSplineCurve(poles, *weights, k.occt_values(), k.occt_multiplicities(), degree);
        else
            *curve = new Geom_BSplineCurve(poles, k.occt_values(), k.occt_multiplicities(), degree);
    } catch (const Standard_ConstructionError&) {
        return KI_bad_knots;
    }
    return KI_no_errors;
}

}  // namespace pk_layer

using pk_layer::classic_call;
using pk_layer::CurveData;
using pk_layer::kMillimetresPerMetre;
using pk_layer::session;

extern "C" void CRLICU(const double* point, const double* direction, int* curve, int* ifail) {
    classic_call("CRLICU", ifail, [&]() -> int {
        if (!point || !direction || !curve) return KI_null_argument;
        gp_Pnt inside;
        if (int code = pk_layer::position_inside(point, &inside)) return code;
        gp_Dir unit;
        double length = 0.0;
        // The direction also carries the line's length, which has to be taken here because the
        // unit vector loses it. A direction of (0, 3, 4) gives the interval [0, 5].
        if (!pk_layer::unit_direction(direction, &unit, &length)) return KI_bad_vector;
        if (!pk_layer::length_above_precision(length)) return KI_bad_vector;
        // The far end of the interval is point + direction, and it must lie in the modelling space
        // just as the start does.
        const double end[3] = {point[0] + direction[0], point[1] + direction[1], point[2] + direction[2]};
        gp_Pnt end_inside;
        if (int code = pk_layer::position_inside(end, &end_inside)) return code;
        CurveData made;
        made.type = KI_curve_line;
        made.curve = new Geom_Line(inside, unit);
        auto extras = std::make_shared<pk_layer::CurveExtras>();
        // Geom_Line measures its parameter in millimetres along a unit direction while callers
        // count metres, so t = 2 is 2000 on the handle.
        extras->parameter_scale = kMillimetresPerMetre;
        extras->has_interval = true;
        extras->interval[0] = 0.0;
        extras->interval[1] = length;
        made.extras = std::move(extras);
        return session().add(std::move(made), curve);
    });
}

extern "C" void CRCICU(const double* centre, const double* normal, const double* radius, int* curve, int* ifail) {
    classic_call("CRCICU", ifail, [&]() -> int {
        if (!centre || !normal || !radius || !curve) return KI_null_argument;
        gp_Pnt inside;
        gp_Dir axis;
        if (int code = pk_layer::conic_frame(centre, normal, &inside, &axis)) return code;
        if (!pk_layer::length_above_precision(*radius)) return KI_bad_value;
        double extent[3];
        // A circle reaches r sqrt(1 - n^2) from its centre along an axis where its unit normal has
        // component n. With normal (0.6, 0, 0.8) and radius 1 the extents are 0.8, 1 and 0.6. The
        // max keeps a component rounded slightly above 1 from giving the root of a negative
        // number.
        for (int i = 0; i < 3; ++i) extent[i] = *radius * std::sqrt(std::max(0.0, 1.0 - axis.Coord(i + 1) * axis.Coord(i + 1)));
        if (!pk_layer::extent_inside(centre, extent)) return KI_bad_position;
        CurveData made;
        made.type = KI_curve_circle;
        made.curve = new Geom_Circle(pk_layer::axis_frame(inside, axis).Ax2(), *radius * kMillimetresPerMetre);
        return session().add(std::move(made), curve);
    });
}

extern "C" void CRELCU(const double* centre, const double* normal, const double* major_radius,
                       const double* major_axis, const double* minor_radius, int* curve, int* ifail) {
    classic_call("CRELCU", ifail, [&]() -> int {
        if (!centre || !normal || !major_radius || !major_axis || !minor_radius || !curve) return KI_null_argument;
        gp_Pnt inside;
        gp_Dir axis;
        if (int code = pk_layer::conic_frame(centre, normal, &inside, &axis)) return code;
        gp_Dir major;
        if (!pk_layer::unit_direction(major_axis, &major)) return KI_bad_vector;
        // Both vectors have unit length, so the product is the cosine of their angle, and the
        // linear precision serves here as a plain number.
        if (std::fabs(major.Dot(axis)) > pk_layer::kLinearPrecision) return KI_bad_vector;
        // The small part along the normal that the test above tolerates is removed, so the extents
        // and the ellipse are built on perpendicular axes.
        const gp_Dir x(major.XYZ() - axis.XYZ() * major.Dot(axis));
        const double big = *major_radius;
        const double small = *minor_radius;
        // The major radius needs only the finite test: being at least the minor one, it is above
        // the precision too. Equal radii are accepted and still make an ellipse.
        if (!pk_layer::length_above_precision(small) || !std::isfinite(big) || small > big) return KI_bad_value;
        const gp_Dir y = axis.Crossed(x);
        double extent[3];
        // Along one axis the ellipse moves as big x cos t + small y sin t, whose largest value is
        // the hypotenuse of the two factors. Radii 3 and 2 with the major axis along X and the
        // normal along Z give extents 3, 2 and 0.
        for (int i = 0; i < 3; ++i) extent[i] = std::hypot(big * x.Coord(i + 1), small * y.Coord(i + 1));
        if (!pk_layer::extent_inside(centre, extent)) return KI_bad_position;
        CurveData made;
        made.type = KI_curve_ellipse;
        made.curve = new Geom_Ellipse(gp_Ax2(inside, axis, x), big * kMillimetresPerMetre, small * kMillimetresPerMetre);
        return session().add(std::move(made), curve);
    });
}

extern "C" void CRBSPC(const int* dimension, const int* order, const int* count, const double* points,
                       const double* knots, const int* knot_count, int* state, int* curve, int* ifail) {
    classic_call("CRBSPC", ifail, [&]() -> int {
        if (!dimension || !order || !count || !points || !knots || !knot_count || !state || !curve)
            return KI_null_argument;
        // Dimension, order and count are settled before points or knots are read, since they
        // determine how far those arrays are walked.
        if (*dimension != 3 && *dimension != 4) return KI_bad_value;
        if (int code = pk_layer::check_order_and_count(*order, *count)) return code;
        if (int code = pk_layer::check_array_size(*count, *dimension)) return code;
        // A knot count of 0 is accepted as not stated; the knots are then still read as count +
        // order values.
        if (*knot_count != 0 && *knot_count != *count + *order) return KI_wrong_count;
        if (int code = pk_layer::check_knots(knots, *count, *order)) return code;
        if (int code = pk_layer::check_points(points, *count, *dimension)) return code;
        CurveData made;
        if (int code = pk_layer::make_bspline(*dimension, *order, *count, points, knots, &made)) return code;
        // The state is written only after the curve has been added, so a failed call leaves it
        // untouched.
        if (int code = session().add(std::move(made), curve)) return code;
        *state = 0;
        return KI_no_errors;
    });
}

extern "C" void CRTRCU(const int* curve, const double* t1, const double* t2, int* trimmed, int* ifail) {
    classic_call("CRTRCU", ifail, [&]() -> int {
        if (!curve || !t1 || !t2 || !trimmed) return KI_null_argument;
        const CurveData* basis = nullptr;
        if (int code = pk_layer::find_curve(*curve, &basis)) return code;
        CurveData made;
        // The tag is passed beside the data because the new curve records it as its basis.
        if (int code = pk_layer::make_trimmed(*curve, *basis, *t1, *t2, &made)) return code;
        return session().add(std::move(made), trimmed);
    });
}

extern "C" void CRCUPC(const int* curve, const double* start, const double* end, int* part, const int* option,
                       int* ifail) {
    classic_call("CRCUPC", ifail, [&]() -> int {
        if (!curve || !start || !end || !part || !option) return KI_null_argument;
        if (*option != 2) return KI_bad_token;
        const CurveData* basis = nullptr;
        if (int code = pk_layer::find_curve(*curve, &basis)) return code;
        double t[2] = {0.0, 0.0};
        const double* points[2] = {start, end};
        for (int i = 0; i < 2; ++i) {
            gp_Pnt inside;
            if (int code = pk_layer::position_inside(points[i], &inside)) return code;
            double distance = 0.0;
            // The distance comes back in millimetres, so the precision of 1e-8 metres is scaled to
            // 1e-5. The negated comparison also refuses a distance that is not a number.
            if (!pk_layer::nearest_parameter(*basis, inside, &t[i], &distance) ||
                !(distance <= pk_layer::kLinearPrecision * kMillimetresPerMetre))
                return KI_not_on_curve;
        }
        // On a closed curve an end at or before the start is reached by passing the origin of the
        // angle. Start 5 and end 1 become 5 and about 7.283, an arc of 2.283 radians; equal points
        // give the full turn. A trimmed arc does not count as closed, so there the order is
        // refused.
        if (t[1] <= t[0]) {
            if (!pk_layer::is_closed(*basis)) return KI_wrong_order;
            t[1] += pk_layer::kTwoPi;
        }
        CurveData made;
        if (int code = pk_layer::make_trimmed(*curve, *basis, t[0], t[1], &made)) return code;
        return session().add(std::move(made), part);
    });
}
