// B-spline data as the calls take it: an order and a count of control
// points per direction, the points as dimension values each, and a full
// ("flat") knot vector of count + order values in which every knot appears
// as often as its multiplicity. The checks give the kernel's codes
// (pk_tokens.h); the knots become Open CASCADE's distinct values with
// multiplicities. Internal to src/platform/pk/.
//
// The layer reads exactly as many values as the counts say: the caller's
// arrays must hold them. Counts are checked for overflow before anything is
// read.
//
// A control net (BSplineNet) holds a B-spline surface's data, or a curve's
// as a net of one row, for the exact edits that bring given data to the
// form Open CASCADE takes: unclamped ends clamped, breaks (inner knots
// repeated order times) taken out where the pieces meet.
#ifndef KW_PLATFORM_PK_PK_BSPLINE_H
#define KW_PLATFORM_PK_PK_BSPLINE_H

#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <gp_Pnt.hxx>

#include <array>
#include <cmath>
#include <cstddef>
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
};

// The distinct knots of a flat knot vector (sorted).
KnotVector distinct_knots(const double* flat, std::size_t count);

// Checks the count + order knots of one direction (order and count checked
// already): KI_bad_knots for a knot not a number, knots decreasing, two
// distinct knots closer than Open CASCADE tells apart, or an empty
// parameter range (knot[order - 1] not below knot[count]);
// KI_bad_multiplicity for a knot repeated more than order times. Unclamped
// ends (end knots repeated fewer than order times) and breaks (inner knots
// repeated order times) pass: BSplineNet::to_occt_form takes them in.
int check_knots(const double* flat, int count, int order);

// The range of weights taken. No geometry needs weights farther apart, and
// beyond it the weighted sums of points inside the modelling space could
// overflow.
constexpr double kLeastWeight = 1e-100;
constexpr double kLargestWeight = 1e100;

// Whether a weight is taken: a number in kLeastWeight .. kLargestWeight.
inline bool weight_ok(double weight) { return weight >= kLeastWeight && weight <= kLargestWeight; }

// Control points closer than this meet at a break, millimetres (Open
// CASCADE's confusion distance, 1e-10 m).
constexpr double kMeetingPoints = 1e-7;

// A B-spline control net: nu x nv points (u the first index), each its
// position and weight, flat knots of each direction. A curve is a net with
// nv 1 and no v knots; a (u, v) curve keeps z 0.
struct BSplineNet {
    int degree_u = 0, degree_v = 0;
    int nu = 0, nv = 0;
    bool rational = false;
    std::vector<double> knots_u, knots_v;        // flat: nu + degree_u + 1, nv + degree_v + 1 (or none)
    std::vector<std::array<double, 4>> points;   // point (i, j) at i * nv + j: x, y, z, weight

    std::array<double, 4>& at(int i, int j) { return points[static_cast<std::size_t>(i * nv + j)]; }
    const std::array<double, 4>& at(int i, int j) const { return points[static_cast<std::size_t>(i * nv + j)]; }
    gp_Pnt point(int i, int j) const { return gp_Pnt(at(i, j)[0], at(i, j)[1], at(i, j)[2]); }
    double weight(int i, int j) const { return at(i, j)[3]; }
    void set(int i, int j, const gp_Pnt& p, double w) { at(i, j) = {p.X(), p.Y(), p.Z(), w}; }

    // Whether both ends of a direction are clamped (their knots repeated
    // order times) and no inner knot is repeated order times: the form
    // Open CASCADE takes as it is.
    bool in_occt_form(bool along_u) const;
    // Brings a direction to that form, the geometry unchanged: its range's
    // ends made knots repeated order times (what lies outside the range
    // left out), and its breaks taken out where the pieces meet: the lines
    // on either side coincide within tolerance, and on a rational net their
    // weights differ by one factor all along (within 1e-12 of it), by which
    // the second piece's are scaled. False when a break's pieces do not meet
    // or a weight scaled leaves the range taken; the net is then partly
    // edited.
    bool to_occt_form(bool along_u, double tolerance);

    // Whether control lines a and b (columns along u, else rows) coincide,
    // point by point, within tolerance.
    bool lines_coincide(bool along_u, int a, int b, double tolerance) const;

    // Open CASCADE's geometry of the net: a surface; the curve of a net of
    // one row; its (x, y) as a (u, v) curve.
    Handle(Geom_BSplineSurface) surface() const;
    Handle(Geom_BSplineCurve) curve() const;
    Handle(Geom2d_BSplineCurve) uv_curve() const;

private:
    // The control lines of a direction, each the points across it in
    // homogeneous form (w x, w y, w z, w), for the edits.
    using Line = std::vector<std::array<double, 4>>;
    std::vector<Line> lines(bool along_u) const;
    void set_lines(bool along_u, const std::vector<Line>& lines);
};

// The net of an Open CASCADE B-spline surface.
BSplineNet net_of(const Geom_BSplineSurface& surface);

}  // namespace pk_layer

#endif
