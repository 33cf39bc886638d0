// Curve hull trees: an edge curve (conic, string or pcurve) covered by
// parameter segments, each with its end points, end derivatives and the box
// of its cubic Hermite hull, and the pairwise intersection of two trees that
// finds where two curves cross or come closer than a tolerance.
//
// A segment's box is the box of P0, P1, P0 + (d/3) D0 and P1 - (d/3) D1
// (d = t1 - t0), the control polygon of the Hermite cubic through its end
// data; a string segment's box is that of P0 and P1, and its derivative the
// span vector at both ends. The segments made from the curve have level 1;
// the intersection splits a level-1 segment into five level-2 children once,
// when its box first meets another, and compares level-2 leaves only, so a
// tree is never more than two levels deep.
//
//   level 1:  |------- s0 -------|------- s1 -------| ...
//   level 2:  |-c0-|-c1-|-c2-|-c3-|-c4-|
//
// Parameters are the curves' native ones: a conic's angle, a string's point
// index, a pcurve's knot parameter.
#ifndef KW_REPAIR_CURVE_HULL_TREE_H
#define KW_REPAIR_CURVE_HULL_TREE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "repair/face_tolerance_checks.h"

struct gco_string;

// One finding of a tree intersection, kept by the segment of the first tree
// in which it lies.
struct curve_pair_result {
    int32_t code = 0;             // 1 the curves meet, 2 within the tolerance, 3 to be ignored
    double point_a[3] = {0, 0, 0};  // point on this tree's curve
    double point_b[3] = {0, 0, 0};  // point on the other curve
    double distance = 0.0;        // |point_a - point_b|
    int32_t read_mark = -1;       // -1 when made; the other edge's curve id once stored on a face
    double param_a = 0.0;         // parameter on this curve
    double param_b = 0.0;         // parameter on the other curve
};

struct curve_hull_segment {
    int32_t level = 1;            // 1 made from the curve, 2 a part of a subdivided one
    double t0 = 0.0, t1 = 0.0;    // parameter interval
    int32_t span_hint = -1;       // knot span (first control point) for pcurves; -1 until known
    double start[6] = {0, 0, 0, 0, 0, 0};  // point and first derivative at t0
    double end[6] = {0, 0, 0, 0, 0, 0};    // point and first derivative at t1
    double box[6] = {0, 0, 0, 0, 0, 0};    // min x, y, z, max x, y, z
    std::unique_ptr<curve_hull_tree> child;       // the five parts; null until subdivided
    std::unique_ptr<curve_pair_result> result;    // the finding in this segment; null when none
};

struct curve_hull_tree {
    void* curve = nullptr;        // the curve object covered (not owned)
    int32_t curve_type = 0;       // GCO type: 2 conic, 3 string, 6 pcurve
    std::vector<curve_hull_segment> segments;
};

// The most level-1 segments a tree is made of; a curve that would need more
// (a conic over an absurd parameter range) is refused.
constexpr int32_t kMaxHullSegments = 4096;

// Builds the tree of a curve object of GCO type 2, 3 or 6: a conic in
// 1 + (end - start) (truncated) equal parts of its range; a string one
// segment per polyline span of its first section; a pcurve from its sample
// table (made first when it has none): one segment per table interval up to
// 200 entries, else groups of c intervals, c = (entries - 1) / m with
// m = truncate(L x unit scale x 8) (L the polyline length through the table
// points, m at least 1, c at least 2), the last group ending at the last
// entry. 0 with *tree; -1 with *tree null (nothing left allocated) for
// another type, a curve that cannot be evaluated, a range that is not finite
// or too long, or a pcurve whose table cannot be made.
int build_curve_hull_tree_of(void* curve, int32_t curve_type, curve_hull_tree** tree);

// True when the boxes widened by tol overlap in x, y and z, a's interval
// meets range_a and b's meets range_b (closed comparisons).
bool segment_boxes_overlap(const curve_hull_segment& a, const curve_hull_segment& b, const double range_a[2],
                           const double range_b[2], double tol);

// Splits segment index of the tree into five equal children (once; 0 at
// once when they exist). The parent's box becomes the union of theirs. 0; -1
// with no child made when an evaluation fails.
int subdivide_curve_segment(curve_hull_tree* tree, int32_t index);

// 0 when segments a and b cannot hold a closest approach (every end point of
// one lies on the same side of both end normal planes of the other), 1
// otherwise.
int segment_pair_may_approach(const curve_hull_segment& a, const curve_hull_segment& b);

// Closest approach of leaf a of tree A and leaf b of tree B within the
// ranges: a bracketed search on e(s) = (F(s) - A(s)) . A'(s), F the foot of
// A(s) on B, of at most 20 steps. 0 with *code 1 (they meet), 2 (within tol),
// 3 (they touch at the end of the searched range) or 0 (nothing) and the
// parameters, points and distance of the report; -1 when an evaluation or a
// projection fails.
int segment_pair_closest_approach(curve_hull_tree* A, curve_hull_segment& a, curve_hull_tree* B,
                                  curve_hull_segment& b, const double range_a[2], const double range_b[2], double tol,
                                  double* param_a, double* param_b, double point_a[3], double point_b[3],
                                  double* distance, int32_t* code);

// Tests segment index of A against every segment of B: boxes first, then
// the children (subdivided on the way), then the leaves; the first report
// inside the ranges (widened by 1e-6) becomes the segment's result. A
// segment holding a result is not tested again. 0; -1 when a subdivision or a
// leaf test failed (the results found stay).
int curve_segment_intersect(curve_hull_tree* A, int32_t index, curve_hull_tree* B, const double range_a[2],
                            const double range_b[2], double tol);

// curve_segment_intersect for every segment of A without a result. 0; -1
// when one of them failed (the others are still tested).
int curve_tree_intersect(curve_hull_tree* A, curve_hull_tree* B, const double range_a[2], const double range_b[2],
                         double tol);

// Point and first derivative (6 doubles) of the tree's curve at native
// parameter t; span is the knot span guess for a pcurve (updated), may be
// null. 0 or -1.
int hull_tree_curve_eval(const curve_hull_tree* tree, double t, int32_t* span, double out[6]);

// Foot of P on the tree's curve with tolerance tol; for a pcurve from start
// parameter start (project_point_on_nurbs_pcurve_from), else
// project_point_on_curve. 0 or -1.
int hull_tree_curve_project(const curve_hull_tree* tree, const double P[3], double tol, double start,
                            double foot[3], double* t, double* distance);

// The nearest point of the string's first section to P: each span's foot
// clamped to the span (closest_point_on_segment_clamped), the nearest one
// kept (the first on a tie). The string inversion of the geometry library
// takes a foot on the extension of a span where P lies in the corner beyond
// it, which can put the foot on the other curve's side of a corner and
// make two curves seem to meet; these checks measure to the polyline itself.
// 0 with foot, *t (span index + fraction) and *distance; -1 for a string
// without a first section of two points.
int string_nearest_point(const gco_string* string, const double P[3], double foot[3], double* t, double* distance);

// The parameter interval the tree covers: the first segment's t0 and the
// last one's t1.
void hull_tree_range(const curve_hull_tree* tree, double range[2]);

// How many segments this thread has subdivided (subdivide_curve_segment) and
// how many results its tree intersections have made, so far: a caller that
// keeps what depends on the trees (their boxes, whether they hold results
// the caller has still to take) between intersections sees from the counts
// whether one changed anything. Either pointer may be null.
void curve_hull_work_counts(int64_t* subdivisions, int64_t* results);

#endif
