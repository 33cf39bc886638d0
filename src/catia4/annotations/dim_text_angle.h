// Dimension text angle and attachment: the points a dimension line hangs on,
// the direction angle of the line, and the angle at which its text is drawn
// by the orientation mode (1 parallel, 2 perpendicular, 3 horizontal,
// 4 vertical, 5 by angle) and the directional reference (3 the dimension
// line; anything else screen or view). Angles in radians, pi 3.141592654,
// comparisons within 0.0001.
//
// Attachment points: x0, y0, x1, y1 (the two ends), x2, y2 (the centre of a
// circular line, point kind 2).
#ifndef KW_CATIA4_ANNOTATIONS_DIM_TEXT_ANGLE_H
#define KW_CATIA4_ANNOTATIONS_DIM_TEXT_ANGLE_H

#include <cstdint>

constexpr int KW_DIM_ANGLE_DEGENERATE = -7;   // a circular line of zero radius or a chord beyond its diameter
constexpr int KW_DIM_ATTACH_CYCLE = -9;       // the attachment points asked again while they are being read

int get_dim_attach_points(int32_t d, int merge, int32_t* point_kind, double points[6]);
int get_dim_text_angle(int32_t d, double* line_angle, double* text_angle);

// The direction angle of the line in [0, 2 pi): 0 or KW_DIM_ANGLE_DEGENERATE.
int dim_line_angle(int point_kind, const double points[6], double* angle);
// The text angle by orientation mode and reference.
double dim_text_angle_by_mode(int mode, int reference, double orientation_angle, double line_angle);

// The chain attachment reader (annot_attach_point.cpp): component
// `component` of read_dim_line_component as point kind (2 circular, else 1)
// and points; the main component of a chain member in the middle or at the
// end of its chain is joined to the member before it. The merge flag is
// taken as the callers pass it; the join does not depend on it. A request
// for an annotation whose points are being read (the component reader's
// text extent asks for the text angle) gives KW_DIM_ATTACH_CYCLE; the
// answer of an outermost request that met a refusal is kept and given
// again at once (dim_line_build.h).
int annot_attach_point(int32_t d, int component, int merge, int32_t* point_kind, double points[6]);
// The free attachment reader of an annotation in no chain: extension line
// component `component` (distance, overrun and gap of
// get_extension_line_params, the distance through inclined_attach_distance
// with that reader's second double as the inclination) as a straight
// segment, point kind 1. 0; the type status minus 10, the parameter status
// minus 20, -30 when the extension line cannot be built.
int annot_free_attach_point(int32_t d, int component, int32_t* point_kind, double points[6]);
// The distance of a free extension line: for a diameter (type 5) of
// sub-type 6, whose extension lines are inclined to its dimension line by
// `inclination` (radians, 0 when the layout has none), the stored distance
// over the sine of the inclination; an inclination whose sine is within
// 0.0001 of 0 (lines along the dimension line) and every other annotation
// keep the stored distance.
double inclined_attach_distance(int32_t type, int32_t sub, double distance, double inclination);

#endif
