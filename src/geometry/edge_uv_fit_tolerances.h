// Named tolerances and factors of the edge (u,v) curve fitting, refinement and
// C0-line code, in one place.
//
// Each value says what it bounds and whether it is absolute (in (u,v), in
// model units, or in the curve's parameter) or a fraction of a range. Those
// given per unit are divided by the run's unit scale where it is positive.
// Comparisons against them are written so that a NaN operand fails the test
// that would let a computation go on.
#ifndef KW_GEOMETRY_EDGE_UV_FIT_TOLERANCES_H
#define KW_GEOMETRY_EDGE_UV_FIT_TOLERANCES_H

namespace uvfit_tol {

// ---- Surface C0 lines -------------------------------------------------------------

// Tolerance of a line value: this fraction of its direction's knot range.
constexpr double c0_line_fraction = 2e-7;

// ---- Span fits --------------------------------------------------------------------

// Straight-line test (absolute, in (u,v)): chord distance and coinciding points.
constexpr double straight_line = 1e-5;
// Tangent jump at a span end: the first difference exceeds this many times the
// next one ...
constexpr double tangent_jump_ratio = 2.0;
// ... and this fraction of the end tangent's component.
constexpr double tangent_jump_fraction = 0.1;
// Tangent magnitude test of passes 0 and 1: the end tangent's size (sum of
// absolute components) below this times the size two samples in ...
constexpr double tangent_size_low = 0.5;
// ... or above this times it fails the span.
constexpr double tangent_size_high = 2.0;
// A replaced end tangent turning from the sample's by a cosine below this
// makes its joint a corner.
constexpr double corner_cosine = 0.9985;
// Lowest fit tolerance (model units) from pass 6 on, once a tangent was replaced.
constexpr double late_lowest_tolerance = 1e-4;
// Late passes: the squared span tolerance is at least this times the largest
// squared curve-to-foot distance (the tolerance at least a tenth of it).
constexpr double foot_distance_factor = 0.01;
// Guard on a sample's squared tangent length, relative to the squared tolerance.
constexpr double tangent_guard = 0.001;
// Largest parameter offset (curve parameter) taken as a sample misplaced along
// the curve.
constexpr double misplaced_offset = 0.01;
// Parameter offset assumed when the sample's tangent is unusable.
constexpr double unusable_offset = 0.02;
// Correction steps of a misplaced sample.
constexpr int correction_steps = 2;
// Fit tolerance while both forcing switches are 1.
constexpr double forced_tolerance = 100000.0;
// Highest Bezier degree eval_2d_bezier evaluates.
constexpr int max_bezier_degree = 20;
// (eval_2d_bezier divides by the weight as rational_bezier_point does, with
// geom_tol::rational_min_weight.)
// 3D check and forced-fit report: projection tolerance as a fraction of the
// fit tolerance.
constexpr double projection_fraction = 0.01;

// ---- Refinement and C0-line crossings ----------------------------------------------

// Projection tolerance of new samples, per unit.
constexpr double refine_projection = 5e-6;
// Projection tolerance of the crossing search (absolute).
constexpr double crossing_projection = 1e-6;
// A value lies on a line within this fraction of its direction's range ...
constexpr double line_hit_fraction = 5e-8;
// ... or, after the last step of the search, within this many times that.
constexpr double line_near_factor = 10.0;
// Newton steps of the crossing search.
constexpr int crossing_steps = 10;
// A crossing nearer than this fraction of its interval to an end sample is not
// taken.
constexpr double crossing_margin = 0.01;

}  // namespace uvfit_tol

#endif
