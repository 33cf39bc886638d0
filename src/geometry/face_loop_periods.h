// Alignment of a face's loops with the period of a closed surface. The (u, v)
// curves of a loop are made one after another, each on its own, so on a
// surface closed in u or v consecutive curves may sit whole periods apart and
// a loop may lie a period outside the surface's range. The alignment shifts
// curves by whole periods (a shift changes only a curve's origin: x for u, y
// for v) so that each loop runs on continuously and lies in the range, and
// follows the rules at poles, where a loop steps along a degenerate side.
#ifndef KW_GEOMETRY_FACE_LOOP_PERIODS_H
#define KW_GEOMETRY_FACE_LOOP_PERIODS_H

struct gco_data;
struct gco_face;

// Aligns the loops of the face whose surface is in slots (pole codes from
// surface_param_range, closure and range from check_surface_closed; nothing
// is done on a surface closed in neither direction):
//   1. along each loop, a curve whose start lies a whole number of periods
//      (within 0.1 period) from the end of the curve before it is shifted onto
//      it; at a pole side where both curves arrive at and leave the side, the
//      shift is undone when the step along the pole runs the wrong way, and a
//      curve whose gap is not whole periods is shifted so that the step along
//      the pole runs one way by less than a period. When exactly one shift was
//      undone at a pole, at entry j > 0, the loop's entries are rotated so
//      that entry j comes first;
//   2. then, direction by direction, the loops are looked at in order until
//      one lies inside the range (some curve's start, end or mean strictly
//      within it, less 0.001 of the width); a loop found wholly above or below
//      is shifted by one period.
// Vertex loops (a single vertex entry) and entries without a curve are passed
// over. Always 0.
int align_face_loop_periods(gco_face* face, gco_data* slots);

#endif
