// Named tolerances of the geometry library's numerical base, in one place.
//
// Each value says what it bounds and whether it is absolute or a fraction of a
// range. They are not interchangeable: an absolute length test, a sine or
// cosine test, a pivot test and a fraction of a knot range answer different
// questions even where the numbers coincide. None is divided by the unit scale
// except the one given in millimetres (trim_min_kept_length_mm), which its user
// divides by the run's unit scale.
//
// Every comparison against these values is written so that a NaN operand fails
// the test that would let a computation go on (`!(x >= tol)` means "too small or
// not a number").
#ifndef KW_MATH_GEOMETRY_TOLERANCES_H
#define KW_MATH_GEOMETRY_TOLERANCES_H

#include <limits>

namespace geom_tol {

// ---- Vectors and matrices (absolute values) --------------------------------

// normalise_vector: a vector whose squared length is below this is not scaled.
constexpr double normalise_min_squared_length = 1e-10;
// normalise_vector_or_zero: a vector shorter than this becomes (0, 0, 0).
constexpr double normalise_or_zero_min_length = 1e-5;
// angle_between_vectors: product of the two lengths below this gives angle 0.
constexpr double angle_min_length_product = 1e-6;
// angle_between_vectors: a cosine above this is taken as exactly 1 (largest
// double below 1), below its negative as exactly -1.
constexpr double angle_cosine_one = 0.9999999999999999;
// angle_between_vectors: a cosine strictly within +-this is taken as 0.
constexpr double angle_cosine_zero = 1e-16;
// estimate_segment_length: chords shorter than this give length 0.
constexpr double segment_min_chord = 1e-6;
// estimate_segment_length: tangent cosines at least this (in magnitude) count
// as straight (factor 1).
constexpr double segment_straight_cosine = 0.9999;
// make_axis_frame: length and sine tolerance of its unit cross products.
constexpr double axis_frame_tol = 1e-9;

// ---- Lines and planes ------------------------------------------------------

// point_line_projection: a segment whose squared length is below this is a point.
constexpr double projection_min_squared_length = 1e-13;
// line_intersection_2d / _3d: directions shorter than this are degenerate.
constexpr double line_min_direction_length = 1e-6;
// line_intersection_2d: |sine| of the angle between the lines below this: parallel.
constexpr double line2d_min_sine = 1e-4;
// line_intersection_3d: tolerance of the unit cross products of its frame.
constexpr double line3d_frame_tol = 1e-6;
// line_intersection_3d: determinant (absolute, frame branch) or determinant over
// |D1| |D2| (coordinate-plane branch) below this: parallel.
constexpr double line3d_min_determinant = 1e-8;
// line_plane_intersect: squared length of line direction or plane normal below
// this is degenerate.
constexpr double plane_min_squared_length = 1e-8;
// line_plane_intersect: |cosine| between line and normal below this: parallel.
constexpr double plane_min_cosine = 1e-8;
// intersect_three_planes: | |Na . Nb| - 1 | below this: two normals parallel.
constexpr double plane_parallel_cosine = 5e-5;
// intersect_three_planes: second pivot of the hand ordering below this makes
// the second and third planes change places.
constexpr double plane_order_min_pivot = 1e-6;

// ---- Small dense linear systems --------------------------------------------

// Pivot magnitude below this fails invert_matrix and the first column of
// solve_linear_system (absolute).
constexpr double pivot_min = 1e-7;
// solve_linear_system, columns after the first: a pivot below pivot_min but at
// least this is accepted (after rescaling the remaining rows) when the entry to
// its right is at most 1 in magnitude.
constexpr double pivot_absolute_min = 1e-11;
// solve_linear_system: factor applied to the remaining rows for such a pivot.
constexpr double pivot_rescale = 1e4;
// Both solvers: a pivot at most this fraction of the largest coefficient of the
// input matrix means the matrix is singular to working precision, whatever its
// absolute size.
constexpr double pivot_relative_min = 1e-12;

// ---- B-spline knots and Bezier spans ---------------------------------------

// Knot tolerance eps: this fraction of the knot range (relative).
constexpr double knot_fraction = 1e-7;
// Span search: parameters are lowered by this fraction of eps (1e-9 of the range)
// so that a parameter on an interior knot belongs to the span on its left.
constexpr double span_shift_fraction = 0.01;
// Basis evaluation: a parameter within this fraction of eps (1e-10 of the range)
// of an end knot is moved onto that knot.
constexpr double end_snap_fraction = 0.001;
// Basis evaluation accepts parameters strictly within this many knot ranges
// outside the knot vector (extrapolating the end spans).
constexpr double parameter_margin_ranges = 2.0;
// rational_bezier_point, rational pcurve points and the edge (u, v) fits'
// eval_2d_bezier: the point is divided by its weight only when |W| is above
// this.
constexpr double rational_min_weight = 1e-4;
// wrap_parameter_to_range: ranges narrower than this give their midpoint.
constexpr double wrap_min_width = 1e-4;
// wrap_parameter_to_range: at most this many additions or subtractions.
constexpr int wrap_max_steps = 100000;

// ---- Curve evaluation --------------------------------------------------------

// conic_length: samples per radian of range (per unit of length for a
// parabola), plus two.
constexpr double conic_length_samples_per_unit = 10.0;
// rational_bezier_point_and_tangent: below this t the tangent comes from the
// last two de Casteljau points (divisor 1 - t), from it on from the first two
// (divisor t).
constexpr double rational_tangent_split = 0.95;
// Form 'n' derivative evaluation: weights all within this of the first weight
// (absolute) make a curve polynomial.
constexpr double equal_weights = 1e-8;

// ---- Pcurve trimming (fractions of the knot range R, relative) ----------------

// An end further than this from its end knot is cut (also the cut tolerance h
// that snaps a cut value onto a nearby interior knot).
constexpr double trim_cut_fraction = 1e-7;
// d: a kept piece shorter than this fraction is checked for its length.
constexpr double trim_short_fraction = 1e-6;
// An end nearer than this to its end knot needs nothing.
constexpr double trim_nudge_fraction = 1e-10;
// A cut value within this many h of an interior knot on the kept side moves to
// the knot; the end span is then extended back to the value.
constexpr double trim_near_knot_factor = 10.0;
// Shortest length a trim may keep, in millimetres (divided by the unit scale).
constexpr double trim_min_kept_length_mm = 0.001;


// ---- Point inversion onto curves (absolute lengths unless stated) -------------

// Fixed tolerance of project_point_on_conic and pcurve_closest_param.
constexpr double curve_inversion_tol = 1e-6;
// Iterative curve inversions stop when successive points are closer than this
// fraction of their tolerance.
constexpr double inversion_step_fraction = 0.01;
// Iterative curve inversions give up after this many steps.
constexpr int inversion_max_steps = 50;
// Arc inversion: a point within this of the centre (in the plane) takes the
// start angle; lowered to arc_centre_radius_fraction of the radius for tiny arcs.
constexpr double arc_centre_tol = 1e-6;
constexpr double arc_centre_radius_fraction = 0.01;
// Arc inversion: angular slack of the range test (radians) for points away
// from the circle.
constexpr double arc_angle_tol = 1e-6;
// Arc inversion: |d^2 - r^2| below this fraction of r^2 is near the circle
// (the angular slack then follows the sweep)...
constexpr double arc_near_circle_fraction = 0.1;
// ...and below this fraction on the circle (accepted outside the range).
constexpr double arc_on_circle_fraction = 0.01;
// Pcurve inversion start: a squared distance below this is "near" (0.001).
constexpr double inversion_near_squared = 1e-6;
// Pcurve inversion: a point within this of the first or last sample settles
// there when the start search found nothing.
constexpr double inversion_end_snap = 0.001;
// Pcurve inversion: parameters compared through this fraction of the knot range.
constexpr double inversion_knot_fraction = 1e-7;
// Closed pcurves: a parameter this fraction of the trimmed range below its
// start may be wrapped by one period.
constexpr double wrap_slack_fraction = 1e-4;

// ---- Rounding -------------------------------------------------------------------

// Lengths below this many units in the last place of the largest coordinate
// a computation works with are lost in its rounding (rounding_floor).
constexpr double rounding_units = 8.0;

}  // namespace geom_tol

// The length that rounding hides among coordinates of magnitude up to
// largest: an iteration asked for a finer tolerance cannot meet it and settles
// at this instead. At 1e4 model units it is about 2e-11.
inline double rounding_floor(double largest) {
    return geom_tol::rounding_units * std::numeric_limits<double>::epsilon() * largest;
}

// The knot tolerance eps of a knot vector whose range (last stored knot minus
// first) is knot_range.
inline double knot_tolerance(double knot_range) { return geom_tol::knot_fraction * knot_range; }

#endif
