// Test-only: the arguments the body builder hands the kernel's curve calls
// for GCO curves, made from the GCO entity exactly as the builder makes them
// (lengths divided by the kernel scale, the conic frame applied, knot
// vectors completed and, for sense -1, reflected, control points reversed).
// The round-trip tests make kernel curves from these and compare their
// points with the GCO evaluators'.
//
// Left out: the builder's joint smoothing (a control point between two
// collinear neighbours at an inner knot of full multiplicity is removed) and
// its pcurve trim; the test curves have neither.
#ifndef KW_TESTS_PARASOLID_KERNEL_GEOMETRY_CONVERSION_H
#define KW_TESTS_PARASOLID_KERNEL_GEOMETRY_CONVERSION_H

#include <cmath>
#include <vector>

#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/conic_eval.h"
#include "math/bspline_basis.h"

namespace kernel_conversion {

// The default kernel scale: model millimetres per kernel metre.
constexpr double kKernelScale = 1000.0;

struct Vector3 {
    double v[3] = {0, 0, 0};
};

// The model point orient x vertex of a conic (orient is stored row by row).
inline Vector3 conic_centre(const gco_conic& conic, double scale) {
    const double vertex[3] = {conic.vertex.x, conic.vertex.y, conic.vertex.z};
    Vector3 centre;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) centre.v[r] += conic.orient[r][c] * vertex[c];
        centre.v[r] /= scale;
    }
    return centre;
}

// sense x the given column of orient.
inline Vector3 conic_column(const gco_conic& conic, int column, int sense) {
    Vector3 axis;
    for (int r = 0; r < 3; ++r) axis.v[r] = sense * conic.orient[r][column];
    return axis;
}

// CRCICU's arguments: centre, normal (sense x the third column of orient),
// radius.
struct CircleArguments {
    Vector3 centre, normal;
    double radius = 0;
};

inline CircleArguments circle_arguments(const gco_conic& conic, int sense, double scale = kKernelScale) {
    CircleArguments a;
    a.centre = conic_centre(conic, scale);
    a.normal = conic_column(conic, 2, sense);
    a.radius = conic.hmajor / scale;
    return a;
}

// CRELCU's arguments: the circle's centre and normal, the major radius,
// major axis sense x (cos theta x first column + sin theta x second column),
// the minor radius.
struct EllipseArguments {
    Vector3 centre, normal, major_axis;
    double major_radius = 0, minor_radius = 0;
};

inline EllipseArguments ellipse_arguments(const gco_conic& conic, int sense, double scale = kKernelScale) {
    EllipseArguments a;
    a.centre = conic_centre(conic, scale);
    a.normal = conic_column(conic, 2, sense);
    const Vector3 x = conic_column(conic, 0, sense);
    const Vector3 y = conic_column(conic, 1, sense);
    for (int r = 0; r < 3; ++r) a.major_axis.v[r] = std::cos(conic.theta) * x.v[r] + std::sin(conic.theta) * y.v[r];
    a.major_radius = conic.hmajor / scale;
    a.minor_radius = conic.hminor / scale;
    return a;
}

// The points ENPAPC locates on the kernel circle for a trimmed arc: the
// arc's points at the fractions 0 and 1 (sense +1) or 1 and 0 (sense -1),
// divided by the scale. False when the arc cannot be evaluated.
inline bool arc_end_points(const gco_conic& conic, int sense, Vector3* first, Vector3* second,
                           double scale = kKernelScale) {
    const double fractions[2] = {sense > 0 ? 0.0 : 1.0, sense > 0 ? 1.0 : 0.0};
    double points[6];
    if (eval_arc_points(&conic, 2, fractions, 1, points) != 0) return false;
    for (int i = 0; i < 3; ++i) {
        first->v[i] = points[i] / scale;
        second->v[i] = points[3 + i] / scale;
    }
    return true;
}

// CRBSPC's arguments for a pcurve: dimension, order, count, control points
// and the full knot vector.
struct BSplineArguments {
    int dimension = 3, order = 0, count = 0;
    std::vector<double> points, knots;
};

// The stored knots completed (the first value repeated once more at the
// front, the last once more at the end); for sense -1 reflected (value j
// becomes last - value(count + degree - j)) when the pcurve has explicit
// knots. Control points in order (sense +1) or reversed, the origin added,
// divided by the scale, the weight after them when rational. Then every knot
// below its predecessor by less than 1e-7 of the knot range is raised to it.
inline bool bspline_arguments(const gco_pcurve& pcurve, int sense, BSplineArguments* a,
                              double scale = kKernelScale) {
    const int degree = pcurve.degree;
    const int n = pcurve.npoints;
    std::vector<double> stored(static_cast<std::size_t>(n + degree - 1));
    if (pcurve.type == 'n') {
        stored.assign(pcurve.knots, pcurve.knots + n + degree - 1);
    } else if (make_clamped_knots(degree, n + degree - 1, stored.data()) != 0) {
        return false;
    }
    a->knots.clear();
    a->knots.push_back(stored.front());
    a->knots.insert(a->knots.end(), stored.begin(), stored.end());
    a->knots.push_back(stored.back());
    if (sense < 0 && pcurve.type == 'n') {
        const std::vector<double> given = a->knots;
        const double last = given.back();
        const std::size_t top = static_cast<std::size_t>(n + degree);
        for (std::size_t j = 0; j <= top; ++j) a->knots[j] = last - given[top - j];
    }
    const bool rational = pcurve.rational > 0;
    a->dimension = rational ? 4 : 3;
    a->order = degree + 1;
    a->count = n;
    a->points.clear();
    for (int k = 0; k < n; ++k) {
        const double* p = pcurve.points + 4 * (sense > 0 ? k : n - 1 - k);
        for (int c = 0; c < 3; ++c) a->points.push_back((p[c] + pcurve.origin[c]) / scale);
        if (rational) a->points.push_back(p[3]);
    }
    const double w = (a->knots[static_cast<std::size_t>(n)] - a->knots[0]) * 1e-7;
    for (std::size_t j = 1; j < a->knots.size(); ++j)
        if (a->knots[j] < a->knots[j - 1] && a->knots[j - 1] - a->knots[j] < w) a->knots[j] = a->knots[j - 1];
    return true;
}

// CRLICU's arguments for a two-point string section: the first point and
// the second less the first, divided by the scale.
struct LineArguments {
    Vector3 point, direction;
};

inline LineArguments line_arguments(const gco_string_section& section, double scale = kKernelScale) {
    LineArguments a;
    for (int i = 0; i < 3; ++i) {
        a.point.v[i] = section.points[i] / scale;
        a.direction.v[i] = (section.points[3 + i] - section.points[i]) / scale;
    }
    return a;
}

}  // namespace kernel_conversion

#endif
