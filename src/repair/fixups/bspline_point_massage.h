// Point massaging of B-spline curves: a clamped B-spline is made to pass
// within a tolerance of a target by moving its control points and, where
// moving is not enough, by inserting knots and starting again one level
// deeper on the refined curve. The target is a curve entity of the block
// (massage_bspline_to_curve, massage_bspline_to_curve_level), one surface or
// the meeting line of two surfaces (massage_bspline_to_surfaces).
//
// Curves handed in: degree d (>= 1), n (>= d + 1) control points of three
// doubles in model coordinates (absolute, not relative to the pcurve's
// origin), n weights (all 1), n + d - 1 stored knots, non-decreasing, the
// first and the last value each repeated d times. The caller's arrays are
// changed in place at the level it calls; deeper levels work on enlarged
// copies. The result reaches the pcurve only at the level that stops
// refining. A curve not in that form, a non-positive weight or a
// non-positive tolerance gives -1 with nothing changed.
//
// Levels: the first call passes 0 and runs as level 1; every refinement is
// one level more. A level that wants new knots refines while it is below 6,
// or while the new knots are fewer than half of its distinct knots and it is
// below 10; otherwise the fit ends with -1 and the pcurve is left as it was.
// At most 100 sweeps of control-point moves run per level, and a refined
// curve holds at most 4096 control points (more ends the fit with -1). The
// work of one massage over all its levels is bounded by kMassageWorkBound
// units, counted as its targets are looked for: a foot on a curve or on one
// surface 1, the midpoint of the feet on two surfaces 2, a point moved onto
// the meeting line of two surfaces 100 (the intersection search projects
// onto both surfaces up to 55 times each, and a projection onto a psurface
// far from the point may search its whole net: one fit makes at most 200 of
// them), and 102 more when that search fails (it then ran all its steps)
// and the midpoint of the feet stands in. The target that would pass the
// bound is not
// looked for: the massage ends with -1, the pcurve left as it was. A caller
// that does more of this work around the massage (curve_to_bspline_fit) hands
// in the units left and the massage spends from them.
//
// A status of 0 means that the curve lies within the tolerance of its
// target at ten parameters of every knot span and at the knots themselves:
// when the checks between control points find no error, every level checks
// the spans so, and an error there asks for knots in its span as the checks
// between control points do.
#ifndef KW_REPAIR_FIXUPS_BSPLINE_POINT_MASSAGE_H
#define KW_REPAIR_FIXUPS_BSPLINE_POINT_MASSAGE_H

#include <cstdint>
#include <vector>

struct gco_data;
struct gco_pcurve;

// Work units of one whole fit (see above).
constexpr int64_t kMassageWorkBound = 20000;
constexpr int64_t kMassageWorkCurveFoot = 1;
constexpr int64_t kMassageWorkSurfaceFoot = 1;
constexpr int64_t kMassageWorkMeanOfFeet = 2;
constexpr int64_t kMassageWorkIntersection = 100;
constexpr int64_t kMassageWorkFailedIntersection = 100;   // more, when the search ends without the meeting line

// Surface-pair modes of massage_bspline_to_surfaces.
constexpr int32_t kMassageOntoIntersection = 1;   // onto the meeting line of the two surfaces
constexpr int32_t kMassageOntoMean = 2;           // onto the midpoint of the two feet

// Massages the curve onto the curve entity curve_id (conic, string or
// pcurve; feet by project_point_on_curve_entity with 0.01 tolerance). When
// no knot is needed at this first level, the curve goes on to
// massage_bspline_to_surfaces with surface_1, surface_2 and mode (as its
// level 2) and that status is returned; with surface_1 below 1 the result is
// written here instead. Once knots were needed the curve is fitted to the
// target curve only (massage_bspline_to_curve_level). 0 or -1.
int massage_bspline_to_curve(gco_data* block, int32_t curve_id, int32_t surface_1, int32_t surface_2,
                             gco_pcurve* pcurve, double tolerance, int32_t n, int32_t d, double* knots,
                             double* points, double* weights, int32_t level, int32_t mode);

// The same, spending from *work_left the units of work the caller has left
// (kMassageWorkBound when work_left is null); *work_left receives what is
// left at the end.
int massage_bspline_to_curve(gco_data* block, int32_t curve_id, int32_t surface_1, int32_t surface_2,
                             gco_pcurve* pcurve, double tolerance, int32_t n, int32_t d, double* knots,
                             double* points, double* weights, int32_t level, int32_t mode, int64_t* work_left);

// The same engine one level deeper, with the curve entity as the only
// target; the level that needs no knot writes the result. 0 or -1.
int massage_bspline_to_curve_level(gco_data* block, int32_t curve_id, gco_pcurve* pcurve, double tolerance,
                                   int32_t n, int32_t d, double* knots, double* points, double* weights,
                                   int32_t level);

// The engine with surfaces as the target (0.01 tolerance for every foot):
// surface_2 below 0, the foot on surface_1; mode 1, the point moved onto the
// intersection (edge_point_to_intersection), else the midpoint of its feet;
// mode 2, the midpoint of its feet (project_point_to_surface_pair). New knots
// keep one millionth of the knot range apart; a span too narrow for them gets
// none, and the level then writes its result and returns -1. 0 or -1.
int massage_bspline_to_surfaces(gco_data* block, int32_t surface_1, int32_t surface_2, gco_pcurve* pcurve,
                                double tolerance, int32_t n, int32_t d, double* knots, double* points,
                                double* weights, int32_t level, int32_t mode);

// The same, spending from *work_left as massage_bspline_to_curve does.
int massage_bspline_to_surfaces(gco_data* block, int32_t surface_1, int32_t surface_2, gco_pcurve* pcurve,
                                double tolerance, int32_t n, int32_t d, double* knots, double* points,
                                double* weights, int32_t level, int32_t mode, int64_t* work_left);

// The knot rules of a level, for a curve with K distinct knots k[0..K-1]
// (spans j = 1..K-1, span j from k[j-1] to k[j]):
//   - massage_knot_count: the knots a check error R asks for (onto_surfaces 0:
//     1, 2, 3, 5 or 10 above 0, 5, 25, 500 and 5000 tolerances; 1: above 0,
//     4, 10, 100 and 1000 tolerances);
//   - mark_span_knots: the error at parameter X asks for count knots in the
//     span holding it (the first k[j] > X); a span that had fewer takes the
//     count, and its inner neighbours (never the first or the last span) with
//     none get one; nadd holds K counts, entry j for span j;
//   - massage_new_knots: the new knot values, spread evenly inside their
//     spans, span by span; onto_surfaces 1 keeps them one millionth of the
//     knot range apart (fewer knots, or none in a span too narrow).
int32_t massage_knot_count(double R, double tolerance, int32_t onto_surfaces);
void mark_span_knots(const double* k, int32_t K, double X, int32_t count, int32_t* nadd);
std::vector<double> massage_new_knots(const double* k, int32_t K, const int32_t* nadd, int32_t onto_surfaces);

// Replaces point (3 doubles) by the midpoint of its feet on surface_a and
// surface_b (projections with 0.01 tolerance, seams crossed, started from
// uv_a and uv_b when use_start is 1) and writes the (u, v) of the feet and
// the unit normals there (from the foot's derivatives, else from the
// surface's normal at (u, v)). 0; -1 with the point unchanged when a
// projection fails, -1 with the point moved when a normal cannot be found.
int project_point_to_surface_pair(gco_data* block, int32_t surface_a, int32_t surface_b, double tolerance,
                                  double point[3], double normal_a[3], double normal_b[3], double uv_a[2],
                                  double uv_b[2], int32_t use_start);

#endif
