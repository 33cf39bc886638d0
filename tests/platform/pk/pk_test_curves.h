// Curves for the surface and SP-curve tests, made straight into the session
// as the curve calls make them (millimetres inside, the layer's frame on a
// circle's normal): a line segment, a circle, a B-spline curve. By-value
// wrappers named after the curve calls, giving back a code.
#ifndef KW_TESTS_PLATFORM_PK_PK_TEST_CURVES_H
#define KW_TESTS_PLATFORM_PK_PK_TEST_CURVES_H

#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <array>
#include <cmath>
#include <vector>

#include "platform/pk/pk_bspline.h"
#include "platform/pk/pk_geometry.h"
#include "platform/pk/pk_session.h"

namespace pk_test {

using Xyz = std::array<double, 3>;

inline int add_test_curve(int type, const Handle(Geom_Curve)& curve, int* tag) {
    pk_layer::CurveData data;
    data.type = type;
    data.curve = curve;
    return pk_layer::session().add(std::move(data), tag);
}

// The line from point along direction, over [0, |direction|] metres.
inline int crlicu(const Xyz& point, const Xyz& direction, int* curve) {
    gp_Pnt p;
    gp_Dir d;
    if (pk_layer::position_inside(point.data(), &p) != 0 || !pk_layer::unit_direction(direction.data(), &d)) return -1;
    const double length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                     direction[2] * direction[2]);
    return add_test_curve(KI_curve_line, new Geom_TrimmedCurve(new Geom_Line(p, d), 0.0, length * 1000.0), curve);
}

// The circle about centre, turning right-handed about normal from the
// layer's x axis.
inline int crcicu(const Xyz& centre, const Xyz& normal, double radius, int* curve) {
    gp_Pnt c;
    gp_Dir n;
    if (pk_layer::position_inside(centre.data(), &c) != 0 || !pk_layer::unit_direction(normal.data(), &n)) return -1;
    return add_test_curve(KI_curve_circle, new Geom_Circle(pk_layer::axis_frame(c, n).Ax2(), radius * 1000.0), curve);
}

// A B-spline curve from CRBSPC's data (dimension 3 or 4, metres, flat knots).
inline int crbspc(int dimension, int order, int count, const std::vector<double>& points,
                  const std::vector<double>& knots, int* curve) {
    pk_layer::KnotVector k;
    if (pk_layer::read_knots(knots.data(), count, order, &k) != 0) return -1;
    TColgp_Array1OfPnt poles(1, count);
    TColStd_Array1OfReal weights(1, count);
    for (int i = 0; i < count; ++i) {
        const double* p = &points[static_cast<std::size_t>(i * dimension)];
        poles(i + 1) = gp_Pnt(p[0] * 1000.0, p[1] * 1000.0, p[2] * 1000.0);
        weights(i + 1) = dimension == 4 ? p[3] : 1.0;
    }
    return add_test_curve(KI_curve_bspline,
                          new Geom_BSplineCurve(poles, weights, k.occt_values(), k.occt_multiplicities(), order - 1),
                          curve);
}

}  // namespace pk_test

#endif
