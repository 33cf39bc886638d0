// Conics of contours and pipe centre lines as pcurves, so that every profile
// curve downstream is one kind of curve: circular arcs, elliptic arcs and
// parabola segments exactly, as quadratic B-splines (rational for arcs and
// ellipses), hyperbolas by a polynomial fit of degree 11.
//
// Forms assumed (gco_conic, gco/objects/curves.h; evaluation in conic_eval.h):
// the local point p of the conic becomes the model point orient p (orient
// applied as a column form matrix, its columns the local axes); the vertex is a
// local point too.
//
// The pcurves made (create_pcurve 702, form 'n'): control points as model
// x, y, z with their weights (not multiplied), origin (0, 0, 0), untrimmed,
// uniform, closed and planar 0:
//
//   conic      spans                          knots                         rational  iges_type
//   arc        one per started 120 deg        0, 0, D, D, ..., nD, nD       1         2
//   ellipse    one per started 60 deg         as for the arc                1         3
//   parabola   1 (3 control points)           0, 0, 1, 1                    0         4
//
// The middle control point of each arc or ellipse span lies at the middle
// angle with the radii divided by cos(D / 2), weight cos(D / 2); the pcurve's
// parameter is the angle from the conic's start angle. A parabola's parameter
// runs over 0 .. 1.
//
// Each conversion replaces the slot's conic by the pcurve (the conic freed, the
// header's entity_type 6). A conic that cannot be converted stays in its slot.
#ifndef KW_GEOMETRY_CONIC_RATIONAL_PCURVES_H
#define KW_GEOMETRY_CONIC_RATIONAL_PCURVES_H

struct gco_data;

// Largest arc or ellipse sweep converted: one full turn (with rounding room).
constexpr double contour_conic_max_sweep = 6.283186;

// Replaces the slot's conic by a pcurve by its type letter: 'a', 'e' and 'p'
// exactly (the three routines below), 'h' by conic_to_pcurve_by_degree at
// degree 11. A conic of another type letter, or a slot that holds no conic, is
// left alone and 0 is returned. -1, the conic kept in the slot, when the
// hyperbola fit fails ("Error: in conversion of contour hyperbola to a
// B-spline curve\n") or an exact conversion refuses the conic.
int conic_to_contour_pcurve(gco_data* slot);

// The exact conversions of a circular arc, an elliptic arc and a parabola
// segment, whatever the type letter of the slot's conic. 0; -1 with the conic
// kept and a log_error message naming the conic's entity when the slot holds
// no conic, a value is not a finite number, a radius is not positive, an arc
// or ellipse sweep is not in (0, contour_conic_max_sweep], a parabola's
// hmajor is 0 or its end parameter is not above its start, or the pcurve
// cannot be made.
int arc_to_rational_pcurve(gco_data* slot);
int ellipse_to_rational_pcurve(gco_data* slot);
int parabola_to_pcurve(gco_data* slot);

#endif
