// The direct fit of a string (polyline) edge's (u, v) curve: the string is
// sampled uniformly, projected onto the surface, repaired at seams, poles and
// domain sides, and fitted piece by piece with cubic B-splines; the fit is
// accepted when it is much more compact than its samples, else the sampling
// is made denser, over a fixed number of passes.
//
// Forms assumed:
//   - (u, v) lists: 2 doubles per sample;
//   - the result: a NURBS pcurve (creation code 702) of degree 3 with weights
//     1, control point x = u, y = v, z = 0, origin 0, untrimmed, parameter 0
//     to its last knot; its stored knots hold the ends three times, inner
//     knots once (twice at a C0 joint of two pieces);
//   - sense and ends as in geometry/edge_uv_curve.h: sense > 0 keeps the
//     string's direction; ends = the 3D start and end point of the result.
//
// Statuses: 0 made, -1 not made (the caller then takes the general route of
// geometry/edge_uv_curve.h). Nothing is reported here; the projection reports
// its own failures.
#ifndef KW_GEOMETRY_EDGE_UV_STRING_FIT_H
#define KW_GEOMETRY_EDGE_UV_STRING_FIT_H

#include <cstdint>

struct gco_data;
struct gco_pcurve;

// The (u, v) curve of the string in slot curve on the surface in slot surf.
// Passes of 21 samples (pieces of 20), then 51, 101, ..., 451 (pieces of 10):
// each pass projects the samples, unwraps closed directions, fixes pole ends,
// snaps onto the range sides (1e-5 of the range width; on a cylinder or cone
// 1e-5 itself in u) and fits them (fit_uv_points_piecewise); the first fit
// with fewer control points than half the samples is kept. A pass whose
// samples' polygon falls short of the string's length by more than 1 % is
// skipped: its samples miss the string's detail between them. -1, *out
// untouched, for a string that closes on itself (chord of at most 1e-6), a
// string whose samples lie farther from the surface than 0.01 of its length,
// samples that cannot be evaluated or projected, or when no pass gives a
// compact enough fit.
int make_string_edge_uv_curve_fit(gco_data* slots, int32_t surf, int32_t curve, int32_t sense, double ends[6],
                                  gco_pcurve** out);

// Fits count (u, v) samples: a degree-1 pcurve when they lie on a line
// (fit_uv_straight_line), else count / a pieces of a + 1 samples (piece j
// from sample j a; count = p a + 1): each gets chord-and-bulge parameters, a
// Bezier of 10 control points (a - 2 when a <= 11) fitted through its end
// samples with up to three parameter corrections, cubic breaks at 1e-4, and a
// least-squares cubic B-spline on them, joined to the pieces before
// (append_cubic_refit). Returns 0 with a new pcurve in *out; -1 with *out
// untouched for bad arguments (count not 2 and not a multiple of a plus one),
// samples that are not finite, a piece that needs more than a - 3 breaks, or a
// fit that fails.
int fit_uv_points_piecewise(const double* uv, int32_t count, int32_t a, gco_pcurve** out);

#endif
