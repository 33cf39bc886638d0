// By-value wrappers of the kernel layer's curve, transformation, evaluation
// and read-back calls for tests: each gives back the ifail.
#ifndef KW_TESTS_PLATFORM_PK_PK_CURVE_TEST_SUPPORT_H
#define KW_TESTS_PLATFORM_PK_PK_CURVE_TEST_SUPPORT_H

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/pk/pk_classic.h"

namespace pk_test {

using Xyz = std::array<double, 3>;

// ifail starts at -1, so a call that wrote no code could not pass for success, which is 0; the
// wrappers below do the same.
inline int crlicu(const Xyz& point, const Xyz& direction, int* curve) {
    int ifail = -1;
    CRLICU(point.data(), direction.data(), curve, &ifail);
    return ifail;
}

inline int crcicu(const Xyz& centre, const Xyz& normal, double radius, int* curve) {
    int ifail = -1;
    CRCICU(centre.data(), normal.data(), &radius, curve, &ifail);
    return ifail;
}

inline int crelcu(const Xyz& centre, const Xyz& normal, double major, const Xyz& major_axis, double minor,
                  int* curve) {
    int ifail = -1;
    CRELCU(centre.data(), normal.data(), &major, major_axis.data(), &minor, curve, &ifail);
    return ifail;
}

// CRBSPC with the knot count given as count + order (the caller's 0).
inline int crbspc(int dimension, int order, int count, const std::vector<double>& points,
                  const std::vector<double>& knots, int* curve, int knot_count = 0) {
    int state = -1;
    int ifail = -1;
    // With knot_count 0 the layer takes count + order knots, so 7 points of order 4 need 11.
    // Another value goes through unchanged, which lets a test pass 10 and expect KI_wrong_count.
    CRBSPC(&dimension, &order, &count, points.data(), knots.data(), &knot_count, &state, curve, &ifail);
    return ifail;
}

inline int crtrcu(int curve, double t1, double t2, int* trimmed) {
    int ifail = -1;
    CRTRCU(&curve, &t1, &t2, trimmed, &ifail);
    return ifail;
}

inline int crcupc(int curve, const Xyz& start, const Xyz& end, int* part, int option = 2) {
    int ifail = -1;
    CRCUPC(&curve, start.data(), end.data(), part, &option, &ifail);
    return ifail;
}

inline int crerot(const Xyz& point, const Xyz& direction, double angle, int* transform) {
    int ifail = -1;
    CREROT(point.data(), direction.data(), &angle, transform, &ifail);
    return ifail;
}

// The direction need not be a unit vector: {1, 1, 0} with distance 0.5 moves by 0.5 / sqrt(2)
// along x and along y.
inline int cretra(const Xyz& direction, double distance, int* transform) {
    int ifail = -1;
    CRETRA(direction.data(), &distance, transform, &ifail);
    return ifail;
}

inline int apptra(int entity, int transform) {
    int ifail = -1;
    APPTRA(&entity, &transform, &ifail);
    return ifail;
}

inline int enpapc(int curve, const Xyz& point, double* parameter) {
    int ifail = -1;
    ENPAPC(&curve, point.data(), parameter, &ifail);
    return ifail;
}

inline int enpopc(int curve, double parameter, Xyz* point) {
    int ifail = -1;
    ENPOPC(&curve, &parameter, point->data(), &ifail);
    return ifail;
}

// The point at a parameter; NaNs when ENPOPC fails.
inline Xyz point_at(int curve, double parameter) {
    Xyz point;
    // A NaN coordinate fails both EXPECT_NEAR and EXPECT_EQ, so a failed evaluation shows up in
    // the caller's comparison without a check of its own.
    if (enpopc(curve, parameter, &point) != 0) point.fill(std::numeric_limits<double>::quiet_NaN());
    return point;
}

inline int encupa(int curve, double* start, double* end) {
    int ifail = -1;
    ENCUPA(&curve, start, end, &ifail);
    return ifail;
}

// OUTCUR's outputs.
struct CurveForm {
    // What the fields hold depends on type. Line: a point and the unit direction, second zero.
    // Circle: centre, unit normal, x axis, and the radius in lengths[0]. Ellipse: centre, major
    // axis, minor axis and both radii. B-spline and trimmed curve: the two end points in point and
    // first.
    int type = 0;
    Xyz point{}, first{}, second{};
    std::array<double, 2> lengths{};
};

inline int outcur(int curve, CurveForm* form) {
    int ifail = -1;
    OUTCUR(&curve, &form->type, form->point.data(), form->first.data(), form->second.data(), form->lengths.data(),
           &ifail);
    return ifail;
}

// OUBSPC's or OUBSCU's outputs, the lists read and deleted.
struct BSplineForm {
    int dimension = 0, order = 0, count = 0;
    std::vector<double> points, knots;
    std::vector<int> properties;
};

// Reads and deletes the three lists of a B-spline read-back.
inline void read_bspline_lists(int points, int knots, int properties, BSplineForm* form) {
    // The loop runs over the addresses of the two parameters, so comparing with &points tells
    // which member to fill. The properties are integers and need GTINLI, hence the separate block
    // below.
    for (int* list : {&points, &knots}) {
        int count = 0, ifail = -1;
        COLIST(list, &count, &ifail);
        std::vector<double> values(static_cast<std::size_t>(count));
        int start = 1;
        if (count > 0) GTRLLI(list, &start, &count, values.data(), &ifail);
        (list == &points ? form->points : form->knots) = values;
        DELENT(list, &ifail);
    }
    int count = 0, ifail = -1;
    COLIST(&properties, &count, &ifail);
    form->properties.resize(static_cast<std::size_t>(count));
    int start = 1;
    if (count > 0) GTINLI(&properties, &start, &count, form->properties.data(), &ifail);
    DELENT(&properties, &ifail);
}

inline int oubspc(int curve, BSplineForm* form) {
    int points = 0, knots = 0, properties = 0, property_count = -1, ifail = -1;
    OUBSPC(&curve, &form->dimension, &form->order, &form->count, &points, &knots, &properties, &property_count,
           &ifail);
    // The list tags are set only by a successful call, so after a failure there is nothing to read
    // or delete.
    if (ifail == 0) read_bspline_lists(points, knots, properties, form);
    return ifail;
}

inline int oubscu(int curve, double tolerance, BSplineForm* form, int option = 0) {
    int points = 0, knots = 0, properties = 0, property_count = -1, ifail = -1;
    OUBSCU(&curve, &tolerance, &option, &form->dimension, &form->order, &form->count, &points, &knots, &properties,
           &property_count, &ifail);
    if (ifail == 0) read_bspline_lists(points, knots, properties, form);
    return ifail;
}

// points receives the start point in its first three numbers and the end point in the last three;
// parameters receives t1 and t2.
inline int outrcu(int curve, int* basis, std::array<double, 6>* points, std::array<double, 2>* parameters) {
    int ifail = -1;
    OUTRCU(&curve, basis, points->data(), parameters->data(), &ifail);
    return ifail;
}

// OUCOCU's chord points, the list read and deleted.
inline int oucocu(int curve, const Xyz& start, const Xyz& end, double tolerance, double angle, double chord,
                  std::vector<Xyz>* points) {
    int list = 0, count = -1, ifail = -1;
    OUCOCU(&curve, start.data(), end.data(), &tolerance, &angle, &chord, &list, &count, &ifail);
    // A failure returns before points is cleared, so the caller's earlier contents stay.
    if (ifail != 0) return ifail;
    // count is the number of reals, three to a point: five chord points give 15.
    std::vector<double> reals(static_cast<std::size_t>(count));
    int first = 1, read = -1;
    if (count > 0) GTRLLI(&list, &first, &count, reals.data(), &read);
    DELENT(&list, &read);
    points->clear();
    for (std::size_t i = 0; i + 2 < reals.size(); i += 3) points->push_back({reals[i], reals[i + 1], reals[i + 2]});
    return ifail;
}

inline double distance(const Xyz& a, const Xyz& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The point at t of a B-spline curve on any knot vector (end knots repeated
// or not), by de Boor's algorithm on homogeneous points: the reference the
// layer's curves are compared with.
inline Xyz de_boor(int dimension, int order, const std::vector<double>& points, const std::vector<double>& knots, double t) {
    const int p = order - 1;
    const int n = static_cast<int>(points.size()) / dimension;
    int k = p;
    // The search runs downwards for the last non-empty span starting at or before t, so the end
    // parameter still finds a span. On kCubicKnots, t = 1 gives k = 6, the span from 0.75 to 1,
    // and t = 0.25 gives k = 4.
    for (int j = n - 1; j >= p; --j) {
        if (knots[j] <= t && knots[j] < knots[j + 1]) {
            k = j;
            break;
        }
    }
    std::vector<std::array<double, 4>> d(static_cast<std::size_t>(order));
    for (int j = 0; j <= p; ++j) {
        const double* point = &points[static_cast<std::size_t>((j + k - p) * dimension)];
        // Points of dimension 4 hold the plain position and its weight, so the position is
        // multiplied by the weight here and divided again at the end.
        const double w = dimension == 4 ? point[3] : 1.0;
        d[j] = {point[0] * w, point[1] * w, point[2] * w, w};
    }
    for (int r = 1; r <= p; ++r) {
        // j runs downwards because d[j] needs d[j - 1] from the previous round.
        for (int j = p; j >= r; --j) {
            // The lower knot index is at most k and the upper at least k + 1, so the divisor is no
            // smaller than the span found above and cannot be zero.
            const double alpha = (t - knots[j + k - p]) / (knots[j + 1 + k - r] - knots[j + k - p]);
            for (int c = 0; c < 4; ++c) d[j][c] = (1.0 - alpha) * d[j - 1][c] + alpha * d[j][c];
        }
    }
    return {d[p][0] / d[p][3], d[p][1] / d[p][3], d[p][2] / d[p][3]};
}

}  // namespace pk_test

#endif
