// Moving dimensions into drawing space: a GCO dimension (type 11) or
// dimension2 (type 37) read in the coordinates of its view is carried into
// the coordinates of the drawing sheet. Every point is scaled by the view's
// scale s, turned counter-clockwise by the view's angle a and shifted by the
// view's translation t; every angle is turned by a; the entity then lies in
// the drawing (realm 'd', realm_id the drawing number). Radii are not scaled.
//
// The working values (s, a, t) are those of the last view read and stay for
// the process; the rules below use them.
#ifndef KW_CATIA4_DRAFTS_DIMENSION_MOVES_H
#define KW_CATIA4_DRAFTS_DIMENSION_MOVES_H

#include <cstdint>

#include "gco/gco_block.h"

// Carries the entity in slot id into drawing space; only the slots below id
// are searched for the drawing and the view (the view whose number is the
// entity's picture number). 0 (moved, or it lies on the plane of a merged
// drawing and needs no move) or -1 (no drawing before it, no view, the
// view's data unreadable, or not a dimension: the entity is left unchanged).
int move_dim_to_draw(int32_t model, gco_data* slots, int32_t id, int32_t plane);

// Sets the working values (scale, angle in degrees, translation).
void set_draw_move(double scale, double angle, double t0, double t1);
// The point rule: (x, y) into out.
void move_point_to_draw(double x, double y, double out[2]);
// The point rule in place.
void move_xy_to_draw(double* x, double* y);
// The arc rule: the centre by the point rule, both angles (radians) turned.
void move_arc_to_draw(double* x, double* y, double* start_angle, double* end_angle);
// The text rule: the origin by the point rule, the base angle (radians)
// turned, reduced below 2 pi and snapped: near pi to 0, near 3 pi / 2 to pi / 2.
void move_text_to_draw(const char* label, int index, double* x, double* y, double* angle);
// The angle rule (degrees): turned, then above 360 less 360, above 180 less
// 180, above 179 becomes 0.
double turn_dim_angle(double angle);

#endif
