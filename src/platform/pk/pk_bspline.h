// B-spline data as the calls take it: an order and a count of control
// points per direction, the points as dimension values each, and a full
// ("flat") knot vector of count + order values in which every knot appears
// as often as its multiplicity. The checks give the kernel's codes
// (pk_tokens.h, B-spline data); the knots become Open CASCADE's distinct
// values with multiplicities. Internal to src/platform/pk/.
//
// The layer reads exactly as many values as the counts say: the caller's
// arrays must hold them. Counts are checked for overflow before anything is
// read.
//
// A control net (BSplineNet) holds a B-spline surface's data, or a curve's
// as a net of one row, for the edits Open CASCADE does not make: breaks
// (inner knots repeated order times) taken out where the pieces meet, and
// repeated control lines dropped.
#ifndef KW_PLATFORM_PK_PK_BSPLINE_H
#define KW_PLATFORM_PK_PK_BSPLINE_H

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <cstdint>
#include <vector>

namespace pk_layer {

// The largest order taken: Open CASCADE's largest degree, 25, plus 1.
constexpr int kMaxOrder = 26;

// KI_bad_order for an order outside 2 .. kMaxOrder, KI_wrong_count for
// fewer control points than the order; 0 otherwise.
int check_order_and_count(int order, int count);

// KI_wrong_count when points x dimension values (or the knots, count +
// order) would pass 2^31 - 1, the most an Open CASCADE array holds.
int check_array_size(std::int64_t points, int dimension);

// Distinct knots and their multiplicities, as Open CASCADE takes them.
struct KnotVector {
    std::vector<double> values;
    std::vector<int> multiplicities;

    TColStd_Array1OfReal occt_values() const;
    TColStd_Array1OfInteger occt_multiplicities() const;
    // Whether an inner knot is repeated order times (a break).
    bool has_break(int order) const;
};

// The distinct knots of a flat knot vector (sorted).
KnotVector distinct_knots(const double* flat, std::size_t count);

// Checks the count + order knots of one direction (order and count checked
// already) and gives them as a KnotVector: KI_bad_knots for a knot not a
// number, knots decreasing, two distinct knots closer than Open CASCADE
// tells apart, or an empty parameter range (knot[order - 1] not below
// knot[count]); KI_bad_multiplicity for a knot repeated more than order
// times. Unclamped ends (end knots repeated fewer than order times) are
// taken as they are: the geometry then runs over knot[order - 1] ..
// knot[count]. An inner knot repeated order times (a break) is taken here;
// the caller takes it out (BSplineNet::merge_breaks) or refuses it.
int read_knots(const double* flat, int count, int order, KnotVector* knots);

// The range of weights taken. No geometry needs weights farther apart, and
// beyond it the weighted sums of points inside the modelling space could
// overflow.
constexpr double kLeastWeight = 1e-100;
constexpr double kLargestWeight = 1e100;

// Whether a weight is taken: a number in kLeastWeight .. kLargestWeight.
inline bool weight_ok(double weight) { return weight >= kLeastWeight && weight <= kLargestWeight; }

// A B-spline control net: nu x nv points (u the first index), flat knots
// of each direction, weights when rational. A curve is a net with nv 1 and
// no v knots.
struct BSplineNet {
    int degree_u = 0, degree_v = 0;
    int nu = 0, nv = 0;
    std::vector<double> knots_u, knots_v;  // flat: nu + degree_u + 1, nv + degree_v + 1 (or none)
    std::vector<gp_Pnt> points;            // point (i, j) at i * nv + j
    std::vector<double> weights;           // the same layout; empty when not rational

    const gp_Pnt& point(int i, int j) const { return points[static_cast<std::size_t>(i * nv + j)]; }
    double weight(int i, int j) const {
        return weights.empty() ? 1.0 : weights[static_cast<std::size_t>(i * nv + j)];
    }

    // Whether control lines a and b (columns along u, else rows) coincide,
    // point by point, within tolerance.
    bool lines_coincide(bool along_u, int a, int b, double tolerance) const;
    // Drops line j of a direction with the knot at flat index knot.
    void drop_line(bool along_u, int j, int knot);
    // Takes out every break of a direction (an inner knot repeated order
    // times) where the pieces meet: the lines on either side coincide within
    // tolerance, and on a rational net their weights differ by one factor
    // (within 1e-12 of it), by which the second piece's are then scaled.
    // The geometry stays the same. False, with the net as it was or partly
    // merged, when a break's pieces do not meet (or a weight scaled leaves
    // the range taken).
    bool merge_breaks(bool along_u, double tolerance);
    // Open CASCADE's surface of the net.
    Handle(Geom_BSplineSurface) surface() const;
};

// The net of an Open CASCADE B-spline surface.
BSplineNet net_of(const Geom_BSplineSurface& surface);

}  // namespace pk_layer

#endif
