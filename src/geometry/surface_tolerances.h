// Named tolerances of the geometry library's surface routines, in one place
// (the numerical base keeps its own in geometry_tolerances.h).
//
// Each value says what it bounds and whether it is absolute or a fraction of a
// range; they are not interchangeable. Comparisons against them are written so
// that a NaN operand fails the test that would let a computation go on.
#ifndef KW_GEOMETRY_SURFACE_TOLERANCES_H
#define KW_GEOMETRY_SURFACE_TOLERANCES_H

namespace surf_tol {

// ---- Surface evaluation ---------------------------------------------------------

// Psurface points: a direction's basis is kept while its parameter moves by no
// more than this fraction of the direction's knot range.
constexpr double basis_reuse_points = 1e-9;
// Psurface points with derivatives: the same fraction.
constexpr double basis_reuse_derivs = 1e-7;
// Quadrics: tolerance of unit(centre_vector x reference_axis) (lengths and sine).
constexpr double quadric_frame = 1e-6;

// Quadric iso curves: tolerance of unit(centre_vector x reference_axis).
constexpr double quadric_iso_frame = 1e-7;

// Surface of revolution iso circles: the radial vector is scaled by this before
// it is normalised, so that only a point within 1e-8 of the axis has none.
constexpr double srev_iso_radial_scale = 1000.0;
// Surface of revolution iso curves: tolerance of unit(A x R).
constexpr double srev_iso_frame = 1e-8;

// ---- Surface normal ---------------------------------------------------------------

// Tolerance of the normal's unit cross product (lengths and sine).
constexpr double normal_cross = 0.001;
// Pole codes for the normal's fallback are asked with this tolerance.
constexpr double normal_pole_tol = 0.001;
// A parameter within this fraction of its range from a pole side is on it.
constexpr double normal_pole_closeness = 0.001;
// The fallback takes derivatives this fraction of the other range apart.
constexpr double normal_pole_step = 0.1;

// ---- Curve intersection near a point -------------------------------------------

// Projections onto a curve use this fraction of the routine's tolerance.
constexpr double intersect_projection_fraction = 0.1;
// A line direction's squared length must exceed this to divide by it.
constexpr double intersect_min_direction_squared = 1e-7;
// A tangent whose cosine with the line is within this of 1 runs parallel.
constexpr double intersect_parallel = 1e-5;
// Rounds of the curve-with-line iteration.
constexpr int intersect_line_rounds = 10;
// Rounds of the curve-with-curve iterations.
constexpr int intersect_rounds = 25;
// The pcurve iteration's working tolerance starts at this many tol and is
// lowered tenfold this many times.
constexpr double intersect_start_factor = 1000.0;
constexpr int intersect_levels = 3;

// ---- Ranges, closure and degenerate sides ----------------------------------------

// Stands for an unbounded side of a plane, cylinder or cone range (a parameter
// value, not a tolerance).
constexpr double unbounded_parameter = 10000.0;
// Psurface poles: a direction whose other columns (rows) all lie within this
// many times the pole tolerance of their first point is a curve, not poles.
constexpr double whole_net_factor = 5.0;
// Absolute pole tolerance of get_psurface_degenerate_sides_1e6.
constexpr double psurface_pole_1e6 = 1e-6;
// Absolute closure tolerance of psurface_param_range.
constexpr double psurface_closure = 0.001;
// Closure: an inner point more than this many end gaps (|dx| + |dy| + |dz|)
// from the first point shows that a line of the net is not collapsed.
constexpr double closure_inner_factor = 10.0;
// Swept surfaces: closure tolerance of a surface of revolution (angles in
// radians and control point coordinates alike).
constexpr double srevolution_closure = 1e-4;
// Swept surfaces: closure tolerance of a tabulated cylinder.
constexpr double tcylinder_closure = 0.001;
// Cone: an angle (radians) below this in magnitude makes it a cylinder.
constexpr double cone_min_angle = 1e-7;
// Cone: an apex parameter below this in magnitude lies on the reference circle.
constexpr double cone_apex_on_circle = 1e-11;
// Torus: |R - r| below this fraction of R makes the tube touch the axis.
constexpr double torus_touch = 1e-6;

// ---- Psurface trimming (factors of the knot tolerance w = 1e-7 of the range) ------

// A trim must keep at least this many w (1e-4 of the knot range).
constexpr double trim_min_kept_factor = 1000.0;
// Start and end within this many w of the ends change nothing.
constexpr double trim_unchanged_factor = 0.1;

// ---- Ruled surfaces ---------------------------------------------------------------

// Knot ranges (last minus first knot) below this cannot be merged; merged
// knots are scaled onto 0 .. 1 only when their range exceeds it.
constexpr double ruling_min_knot_range = 1e-5;

// ---- Edge curves fitted to surface samples -------------------------------------

// Chord parameters: a neighbour chord whose squared length is at most this
// (absolute) takes the deviation from the point itself.
constexpr double chord_min_squared = 1e-11;
// Degree search: parameter corrections continue while the largest step exceeds
// this (a fraction of the span's 0 .. 1 parameter range).
constexpr double fit_parameter_step = 0.02;
// Degree search: a squared deviation below this fraction of tol^2 ends it.
constexpr double fit_good_fraction = 0.01;
// Degree search: above this many tol^2 an order is skipped.
constexpr double fit_poor_factor = 100.0;
// Cubic breaks: positions on a grid of this many steps over 0 .. 1.
constexpr int break_grid_steps = 100;
// Largest number of surface samples an edge fit takes on.
constexpr long long edge_fit_max_samples = 1LL << 22;

// Iso curves of ruled surfaces: a u-held iso pcurve within this of its chord
// (absolute) is a straight two-point string.
constexpr double ruling_straight = 1e-5;

// ---- Edge curves from (u,v) curves ------------------------------------------------

// A held value within this (absolute, parameter units) of a pole side lies on it.
constexpr double edge_pole_closeness = 1e-4;
// Pole codes of surfaces other than psurfaces are asked with this tolerance.
constexpr double edge_surface_pole_tol = 0.001;

// ---- Polynomial patches to a B-spline net ---------------------------------------

// Joint continuity: rows whose end derivative has a squared length at most this
// (absolute, a length of 1e-3) are skipped.
constexpr double patch_min_derivative_squared = 1e-6;
// Collocation: pieces after the first start this fraction of a collocation
// step after their joint, so that the point lies on the piece's own span.
constexpr double patch_collocation_offset = 0.1;
// Pole solve: a pole whose summed column weights are below this has no support.
constexpr double patch_pole_min_weight = 0.001;
// Largest number of patch samples (nu (p + 1) nv (q + 1)) a merge takes on.
constexpr long long patch_max_samples = 1LL << 24;

// ---- Point inversion onto surfaces ----------------------------------------------------

// Newton step: a first derivative shorter than this (absolute) is degenerate.
constexpr double newton_min_derivative = 1e-7;
// Newton step: one tangent more than this many times longer than the other...
constexpr double newton_anisotropy = 50.0;
// ...with |unit(S_u) x unit(S_v)| below this is nearly parallel to it.
constexpr double newton_parallel_sine = 0.02;
// Newton step: tolerance of unit(N x U), the in-plane normal of U.
constexpr double newton_frame = 1e-7;
// Reversal damping: the previous step counts when its squared length exceeds
// this (psurfaces; parameter units squared)...
constexpr double psurface_reversal_min = 1e-25;
// ...and this (surfaces of revolution, tabulated cylinders, ruled surfaces).
constexpr double swept_reversal_min = 1e-10;
// Psurface span search: a parameter within this fraction of the knot range of
// an end knot is evaluated at that knot (1e-10 of the range).
constexpr double span_end_snap = 1e-10;
// Psurface inversion: more than this many consecutive knot-crossing steps in
// one direction is an oscillation across a knot.
constexpr int psurface_oscillation_steps = 20;
// Iterations of one Newton pass (every surface inversion).
constexpr int inversion_max_iterations = 100;
// Psurface inversion: a Newton pass whose distance to the point has not come
// down by psurface_progress_share (of itself) in this many iterations makes
// no progress and ends unconverged.
constexpr int psurface_stall_iterations = 30;
constexpr double psurface_progress_share = 1e-3;
// Psurface inversion: a start nearer than this fraction of tol is the answer.
constexpr double start_settles_fraction = 0.01;
// Psurface inversion: pole codes are asked with this absolute tolerance
// (get_psurface_degenerate_sides_1e6) and a parameter within this (parameter
// units, not scaled) of a pole side is put on it as the last resort.
constexpr double psurface_pole_side_reach = 0.001;
// Psurface iso-curve fallback: a cross refinement whose distance exceeds this
// (model units) is refined once more.
constexpr double iso_fallback_refine_distance = 0.1;
// Psurface corner search: a corner on a degenerate side accepts points within
// this many tol; a descent starts within this many times a corner's own
// tolerance; it takes at most this many steps.
constexpr double corner_pole_factor = 50.0;
constexpr double corner_descent_factor = 100.0;
constexpr int corner_descent_steps = 10;
// Psurface control-net start: squared distances at and above this (a distance
// of 1000 model units) give no start.
constexpr double net_start_max_squared = 1e6;
// Column edges of the control-net start accept parameters this far outside
// 0 .. 1 as on the edge.
constexpr double net_start_edge_slack = 0.001;
// Psurface iso-curve start: tolerance of its pcurve inversions (model units),
// the good distance in millimetres (divided by the unit scale when that
// exceeds 0.001), the windows beyond the knot range (a fraction of it) and
// the number of refinement steps.
constexpr double iso_start_inversion_tol = 1e-4;
constexpr double iso_start_good_mm = 0.05;
constexpr double iso_start_window = 0.01;
constexpr int iso_start_refinements = 3;
// Surfaces of revolution: pole codes are asked with this tolerance; a
// parameter within these (parameter units) of a pole side is on it.
constexpr double srev_pole_tol = 0.001;
constexpr double srev_on_pole = 1e-4;
constexpr double srev_on_pole_strict = 1e-6;
// Surfaces of revolution: (S_u . S_v)^2 above this means the derivatives are
// not orthogonal and the general Newton step is used.
constexpr double srev_orthogonal = 1e-14;
// Surfaces of revolution and tabulated cylinders: generator samples start
// this fraction of the range inside its ends; a string generator crossing
// the axis within this fraction of an end is cut there.
constexpr double swept_sample_inset = 0.001;
constexpr double srev_axis_end = 1e-4;
// Tabulated cylinders: tolerance of unit(segment x directrix) and of the 2x2
// solve of the start search.
constexpr double tcyl_start_frame = 1e-4;
// Tabulated cylinders: more than this many consecutive knot-crossing steps
// snap onto the knot.
constexpr int tcyl_crossing_steps = 10;
// Ruled surfaces: closure, pole and straight-ruling tolerance (absolute).
constexpr double rsurface_tol = 0.001;
// Quadric closed forms: tolerance of unit(centre_vector x reference_axis).
constexpr double inversion_quadric_frame = 1e-7;
// Quadric closed forms: a point within this (absolute; for spheres and tori
// times a radius) of the axis takes angle 0.
constexpr double inversion_on_axis = 1e-6;
// Fallback: refinement iterations.
constexpr int fallback_refinements = 20;

}  // namespace surf_tol

#endif
