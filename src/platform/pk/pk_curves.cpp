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
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_curve_parameters.h"
#include "platform/pk/pk_geometry.h"

namespace pk_layer {

namespace {

constexpr int kMaxOrder = 26;  // Open CASCADE's largest degree is 25

// A length in metres that is a number above the linear precision.
bool length_above_precision(double metres) { return std::isfinite(metres) && metres > kLinearPrecision; }

// Whether the box centre +- extent (metres, per axis) lies in the
// modelling space.
bool extent_inside(const double* centre, const double* extent) {
    for (int i = 0; i < 3; ++i)
        if (!in_modelling_space(centre[i] - extent[i]) || !in_modelling_space(centre[i] + extent[i])) return false;
    return true;
}

// A circle's x axis, fixed by its unit normal alone: the world axis with the
// smallest absolute component of the normal (x, then y, then z on a tie),
// made perpendicular to the normal.
gp_Dir circle_x_axis(const gp_Dir& normal) {
    int axis = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(normal.Coord(i + 1)) < std::fabs(normal.Coord(axis + 1))) axis = i;
    gp_XYZ x(0.0, 0.0, 0.0);
    x.SetCoord(axis + 1, 1.0);
    x -= normal.XYZ() * normal.XYZ().Coord(axis + 1);
    return gp_Dir(x);
}

// The centre (millimetres) and unit normal of a circle or an ellipse.
int conic_frame(const double* centre, const double* normal, gp_Pnt* inside, gp_Dir* unit_normal) {
    if (int code = position_inside(centre, inside)) return code;
    if (!unit_direction(normal, unit_normal)) return KI_bad_vector;
    return KI_no_errors;
}

// --- B-spline curves ----------------------------------------------------------

// The knot vector's checks: numbers, non-decreasing, no value repeated more
// than order times, and a parameter range that is not empty. (Distinct values
// too close for Open CASCADE to tell apart are found by its constructor:
// occt_bspline.)
int check_knots(const double* knots, int total, int order, int count) {
    for (int i = 0; i < total; ++i) {
        if (!std::isfinite(knots[i])) return KI_bad_knots;
        if (i > 0 && knots[i] < knots[i - 1]) return KI_bad_knots;
    }
    for (int i = 0; i < total;) {
        int j = i;
        while (j + 1 < total && knots[j + 1] == knots[i]) ++j;
        if (j - i + 1 > order) return KI_bad_multiplicity;
        i = j + 1;
    }
    if (!(knots[order - 1] < knots[count])) return KI_bad_knots;
    return KI_no_errors;
}

// The control points' checks: positions in the modelling space, weights
// above 0.
int check_points(const double* points, int count, int dimension) {
    for (int i = 0; i < count; ++i) {
        const double* point = points + static_cast<std::ptrdiff_t>(i) * dimension;
        gp_Pnt inside;
        if (int code = position_inside(point, &inside)) return code;
        if (dimension == 4 && !(std::isfinite(point[3]) && point[3] > gp::Resolution())) return KI_bad_value;
    }
    return KI_no_errors;
}

// A B-spline curve in homogeneous form (w x, w y, w z, w; millimetres) on a
// full knot vector, for the exact edits that bring a given curve to the
// form Open CASCADE takes.
struct Homogeneous {
    int degree = 0;
    std::vector<std::array<double, 4>> poles;
    std::vector<double> knots;

    int multiplicity(double u) const {
        return static_cast<int>(std::count(knots.begin(), knots.end(), u));
    }
    int last_index_of(double u) const {
        return static_cast<int>(std::upper_bound(knots.begin(), knots.end(), u) - knots.begin()) - 1;
    }
    int first_index_of(double u) const {
        return static_cast<int>(std::lower_bound(knots.begin(), knots.end(), u) - knots.begin());
    }

    // Inserts u r times (r + multiplicity(u) <= degree), u inside the knot
    // range and below its last value (Boehm's algorithm): the curve stays the
    // same.
    void insert(double u, int r) {
        const int p = degree;
        const int s = multiplicity(u);
        const int k = last_index_of(u);  // knots[k] <= u < knots[k + 1]
        const int n = static_cast<int>(poles.size()) - 1;
        std::vector<double> new_knots(knots.size() + static_cast<std::size_t>(r));
        for (int i = 0; i <= k; ++i) new_knots[i] = knots[i];
        for (int i = 1; i <= r; ++i) new_knots[k + i] = u;
        for (std::size_t i = static_cast<std::size_t>(k) + 1; i < knots.size(); ++i) new_knots[i + r] = knots[i];
        std::vector<std::array<double, 4>> q(poles.size() + static_cast<std::size_t>(r));
        for (int i = 0; i <= k - p; ++i) q[i] = poles[i];
        for (int i = k - s; i <= n; ++i) q[i + r] = poles[i];
        std::vector<std::array<double, 4>> work(static_cast<std::size_t>(p - s + 1));
        for (int i = 0; i <= p - s; ++i) work[i] = poles[k - p + i];
        int l = k - p;
        for (int j = 1; j <= r; ++j) {
            l = k - p + j;
            for (int i = 0; i <= p - j - s; ++i) {
                const double alpha = (u - knots[l + i]) / (knots[i + k + 1] - knots[l + i]);
                for (int c = 0; c < 4; ++c) work[i][c] = alpha * work[i + 1][c] + (1.0 - alpha) * work[i][c];
            }
            q[l] = work[0];
            q[k + r - j - s] = work[p - j - s];
        }
        for (int i = l + 1; i < k - s; ++i) q[i] = work[i - l];
        knots = std::move(new_knots);
        poles = std::move(q);
    }

    // Makes the start of the range, knots[degree], a knot of multiplicity
    // degree + 1 at the front, leaving out what lies before it.
    void clamp_start() {
        const double a = knots[degree];
        const int s = multiplicity(a);
        if (s < degree) insert(a, degree - s);
        const int last = last_index_of(a);
        poles.erase(poles.begin(), poles.begin() + (last - degree));
        knots.erase(knots.begin(), knots.begin() + last + 1);
        knots.insert(knots.begin(), static_cast<std::size_t>(degree + 1), a);
    }

    // The same at the end of the range, knots[number of poles].
    void clamp_end() {
        const double b = knots[poles.size()];
        const int s = multiplicity(b);
        if (s < degree) insert(b, degree - s);
        const int first = first_index_of(b);
        poles.resize(static_cast<std::size_t>(first));
        knots.resize(static_cast<std::size_t>(first));
        knots.insert(knots.end(), static_cast<std::size_t>(degree + 1), b);
    }

    // Takes out every inner break (a knot of multiplicity degree + 1) where
    // the pieces on either side meet within the confusion distance: the
    // second piece's homogeneous poles are scaled to the first's weight,
    // which leaves it as it was, and its first pole and one copy of the knot
    // go. KI_curve_break where they do not meet.
    int merge_breaks(bool rational) {
        for (std::size_t f = static_cast<std::size_t>(degree) + 1; f + degree + 1 < knots.size(); ++f) {
            if (knots[f] != knots[f + degree] || knots[f - 1] == knots[f]) continue;
            const std::array<double, 4>& left = poles[f - 1];
            const std::array<double, 4>& right = poles[f];
            const double wl = rational ? left[3] : 1.0;
            const double wr = rational ? right[3] : 1.0;
            const gp_Pnt end(left[0] / wl, left[1] / wl, left[2] / wl);
            const gp_Pnt start(right[0] / wr, right[1] / wr, right[2] / wr);
            if (end.Distance(start) > Precision::Confusion()) return KI_curve_break;
            if (rational) {
                const double factor = wl / wr;
                for (std::size_t i = f; i < poles.size(); ++i)
                    for (double& c : poles[i]) c *= factor;
            }
            poles.erase(poles.begin() + static_cast<std::ptrdiff_t>(f));
            knots.erase(knots.begin() + static_cast<std::ptrdiff_t>(f + degree));
        }
        return KI_no_errors;
    }
};

// Whether the knot vector is clamped (end values repeated order times) with
// no inner break (a value repeated order times): the form Open CASCADE takes
// as it is.
bool occt_takes_as_given(const double* knots, int total, int order) {
    const int p = order - 1;
    if (knots[0] != knots[p] || knots[total - 1] != knots[total - 1 - p]) return false;
    for (int i = order; i + order < total; ++i)
        if (knots[i] == knots[i + p] && knots[i - 1] != knots[i]) return false;
    return true;
}

// The curve of checked CRBSPC data, into `made`.
int make_bspline(int dimension, int order, int count, const double* points, const double* knots, CurveData* made) {
    const int total = count + order;
    const bool rational = dimension == 4;
    const int degree = order - 1;
    Handle(Geom_BSplineCurve) curve;
    bool kept_as_given = true;
    if (occt_takes_as_given(knots, total, order)) {
        TColgp_Array1OfPnt poles(1, count);
        TColStd_Array1OfReal weights(1, rational ? count : 1);
        for (int i = 0; i < count; ++i) {
            const double* point = points + static_cast<std::ptrdiff_t>(i) * dimension;
            poles.SetValue(i + 1, gp_Pnt(point[0] * kMillimetresPerMetre, point[1] * kMillimetresPerMetre,
                                         point[2] * kMillimetresPerMetre));
            if (rational) weights.SetValue(i + 1, point[3]);
        }
        if (int code = occt_bspline(poles, rational ? &weights : nullptr, knots, total, degree, &curve)) return code;
    } else {
        Homogeneous h;
        h.degree = degree;
        h.knots.assign(knots, knots + total);
        h.poles.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const double* point = points + static_cast<std::ptrdiff_t>(i) * dimension;
            const double w = rational ? point[3] : 1.0;
            h.poles[i] = {point[0] * kMillimetresPerMetre * w, point[1] * kMillimetresPerMetre * w,
                          point[2] * kMillimetresPerMetre * w, w};
        }
        h.clamp_start();
        h.clamp_end();
        if (int code = h.merge_breaks(rational)) return code;
        const int n = static_cast<int>(h.poles.size());
        TColgp_Array1OfPnt poles(1, n);
        TColStd_Array1OfReal weights(1, rational ? n : 1);
        for (int i = 0; i < n; ++i) {
            const std::array<double, 4>& q = h.poles[i];
            // Without weights the fourth coordinate stays 1 but for rounding: not divided by.
            const double w = rational ? q[3] : 1.0;
            poles.SetValue(i + 1, gp_Pnt(q[0] / w, q[1] / w, q[2] / w));
            if (rational) weights.SetValue(i + 1, w);
        }
        if (int code = occt_bspline(poles, rational ? &weights : nullptr, h.knots.data(),
                                    static_cast<int>(h.knots.size()), degree, &curve))
            return code;
        kept_as_given = false;
    }
    made->type = KI_curve_bspline;
    made->curve = curve;
    // Open CASCADE drops weights that are all equal: OUBSPC must still give
    // back dimension 4.
    if (!kept_as_given || (rational && !curve->IsRational())) {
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
    if (!std::isfinite(t1) || !std::isfinite(t2)) return KI_bad_value;
    if (is_closed(basis)) {
        if (t2 == t1) t2 = t1 + kTwoPi;
        const double slack = kParameterSlack * std::max({1.0, std::fabs(t1), std::fabs(t2)});
        if (!(t2 > t1) || t2 - t1 > kTwoPi + slack) return KI_bad_value;
        t2 = std::min(t2, t1 + kTwoPi);
    } else if (basis.type == KI_curve_line) {
        if (!(t2 > t1)) return KI_bad_value;
        for (double t : {t1, t2}) {
            const gp_Pnt end = curve_point(basis, t);
            const double metres[3] = {end.X() / kMillimetresPerMetre, end.Y() / kMillimetresPerMetre,
                                      end.Z() / kMillimetresPerMetre};
            gp_Pnt inside;
            if (int code = position_inside(metres, &inside)) return code;
        }
    } else {
        if (!parameter_on_curve(basis, &t1) || !parameter_on_curve(basis, &t2) || !(t2 > t1)) return KI_bad_value;
    }
    const double o1 = occt_parameter(basis, t1);
    const double o2 = occt_parameter(basis, t2);
    auto extras = std::make_shared<CurveExtras>();
    made->type = KI_curve_trimmed;
    made->basis = basis_tag;
    extras->parameter_scale = basis.parameter_scale();
    double first = 0.0;
    if (lies_on_surface(basis)) {
        made->uv = new Geom2d_TrimmedCurve(basis.uv, o1, o2);
        made->on = basis.on;
        made->surface = basis.surface;
        first = made->uv->FirstParameter();
    } else {
        made->curve = new Geom_TrimmedCurve(basis.curve, o1, o2);
        first = made->curve->FirstParameter();
    }
    // Open CASCADE moves the start of a closed curve's trim into its first
    // turn; the kernel parameter stays as given.
    extras->parameter_offset = t1 * extras->parameter_scale - first;
    extras->has_interval = true;
    extras->interval[0] = t1;
    extras->interval[1] = t2;
    made->extras = std::move(extras);
    return KI_no_errors;
}

}  // namespace

// Distinct knot values and their multiplicities of a full knot vector.
static void distinct_knots(const double* knots, int total, std::vector<double>* values, std::vector<int>* mults) {
    for (int i = 0; i < total; ++i) {
        if (!values->empty() && values->back() == knots[i]) {
            ++mults->back();
        } else {
            values->push_back(knots[i]);
            mults->push_back(1);
        }
    }
}

int occt_bspline(const TColgp_Array1OfPnt& poles, const TColStd_Array1OfReal* weights, const double* knots,
                 int total, int degree, Handle(Geom_BSplineCurve)* curve) {
    std::vector<double> values;
    std::vector<int> mults;
    distinct_knots(knots, total, &values, &mults);
    TColStd_Array1OfReal knot_values(1, static_cast<int>(values.size()));
    TColStd_Array1OfInteger knot_mults(1, static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        knot_values.SetValue(static_cast<int>(i) + 1, values[i]);
        knot_mults.SetValue(static_cast<int>(i) + 1, mults[i]);
    }
    try {
        if (weights)
            *curve = new Geom_BSplineCurve(poles, *weights, knot_values, knot_mults, degree);
        else
            *curve = new Geom_BSplineCurve(poles, knot_values, knot_mults, degree);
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
        if (!pk_layer::unit_direction(direction, &unit)) return KI_bad_vector;
        const double length =
            std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
        if (!pk_layer::length_above_precision(length)) return KI_bad_vector;
        const double end[3] = {point[0] + direction[0], point[1] + direction[1], point[2] + direction[2]};
        gp_Pnt end_inside;
        if (int code = pk_layer::position_inside(end, &end_inside)) return code;
        CurveData made;
        made.type = KI_curve_line;
        made.curve = new Geom_Line(inside, unit);
        auto extras = std::make_shared<pk_layer::CurveExtras>();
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
        for (int i = 0; i < 3; ++i) extent[i] = *radius * std::sqrt(std::max(0.0, 1.0 - axis.Coord(i + 1) * axis.Coord(i + 1)));
        if (!pk_layer::extent_inside(centre, extent)) return KI_bad_position;
        CurveData made;
        made.type = KI_curve_circle;
        made.curve = new Geom_Circle(gp_Ax2(inside, axis, pk_layer::circle_x_axis(axis)), *radius * kMillimetresPerMetre);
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
        if (std::fabs(major.Dot(axis)) > pk_layer::kLinearPrecision) return KI_bad_vector;
        const gp_Dir x(major.XYZ() - axis.XYZ() * major.Dot(axis));
        const double big = *major_radius;
        const double small = *minor_radius;
        if (!pk_layer::length_above_precision(small) || !std::isfinite(big) || small > big) return KI_bad_value;
        const gp_Dir y = axis.Crossed(x);
        double extent[3];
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
        if (*dimension != 3 && *dimension != 4) return KI_bad_value;
        if (*order < 2 || *order > pk_layer::kMaxOrder) return KI_bad_order;
        if (*count < *order) return KI_wrong_count;
        const std::int64_t total = static_cast<std::int64_t>(*count) + *order;
        const std::int64_t reals = static_cast<std::int64_t>(*count) * *dimension;
        if (total > std::numeric_limits<int>::max() || reals > std::numeric_limits<int>::max()) return KI_wrong_count;
        if (*knot_count != 0 && *knot_count != total) return KI_wrong_count;
        if (int code = pk_layer::check_knots(knots, static_cast<int>(total), *order, *count)) return code;
        if (int code = pk_layer::check_points(points, *count, *dimension)) return code;
        CurveData made;
        if (int code = pk_layer::make_bspline(*dimension, *order, *count, points, knots, &made)) return code;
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
            if (!pk_layer::nearest_parameter(*basis, inside, &t[i], &distance) ||
                !(distance <= pk_layer::kLinearPrecision * kMillimetresPerMetre))
                return KI_not_on_curve;
        }
        if (t[1] <= t[0]) {
            if (!pk_layer::is_closed(*basis)) return KI_wrong_order;
            t[1] += pk_layer::kTwoPi;
        }
        CurveData made;
        if (int code = pk_layer::make_trimmed(*curve, *basis, t[0], t[1], &made)) return code;
        return session().add(std::move(made), part);
    });
}
