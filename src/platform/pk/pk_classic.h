/* The classic interface of the solid-modelling kernel layer: six-letter
 * calls that take every argument by address and end with an ifail cell,
 * set to 0 on success or to a code of pk_tokens.h. A call that fails changes
 * nothing but its ifail cell: no output is written, no entity is made. A
 * null ifail pointer makes the call do nothing.
 *
 * Tags, lengths, roll-back and the session are described in pk.h.
 *
 * Calls:
 *   lists       CRLIST PTINLI PTTGLI GTINLI GTRLLI GTTGLI COLIST CCLIST
 *   entities    DELENT OUIDEN ENENTY
 *   points      CRCAPO OUTPOI
 *   surfaces    CRBSPS CRPLSU CRCYSU CRCOSU CRSPSU CRTOSU CRSIPS CRSEPS CRLFPS
 *   SP curves   CRSPCU CRSPTC OUSPCU
 *   parameters  OUINTP SEINTP
 *   roll-back   ROLSMK ROLBLM
 *   abort       KABORT */
#ifndef KW_PLATFORM_PK_PK_CLASSIC_H
#define KW_PLATFORM_PK_PK_CLASSIC_H

#include "platform/pk/pk_tokens.h"

#ifdef __cplusplus
extern "C" {
#endif

/* --- Lists ---------------------------------------------------------------
 * A list is an entity holding values of one kind: integers (10001), tags
 * (10003) or reals (10002, made only by the layer's own calls for their
 * results). Positions count from 1. Each kind is read and written only by
 * its own calls: GTRLLI of a tag list gives KI_wrong_list_type. A tag list
 * takes any integer values; they are checked where they are used. */

/* Makes an empty list of the given type (10001 or 10003). */
void CRLIST(const int* list_type, int* list, int* ifail);

/* Writes count values from position start (1 .. length + 1) on, growing the
 * list when they run past its end. count 0 changes nothing. */
void PTINLI(const int* list, const int* start, const int* count, const int* values, int* ifail);
void PTTGLI(const int* list, const int* start, const int* count, const int* tags, int* ifail);

/* Reads count values from position start on into buffer (room for count
 * values). Every position must lie in the list; otherwise the buffer is left
 * as it was. */
void GTINLI(const int* list, const int* start, const int* count, int* buffer, int* ifail);
void GTRLLI(const int* list, const int* start, const int* count, double* buffer, int* ifail);
void GTTGLI(const int* list, const int* start, const int* count, int* buffer, int* ifail);

/* The number of values in a list. */
void COLIST(const int* list, int* count, int* ifail);

/* Appends the values of list appended (of the same type) to list. appended
 * is left as it was and stays alive; it may be list itself. */
void CCLIST(const int* list, const int* appended, int* ifail);

/* --- Entities ------------------------------------------------------------ */

/* Deletes an entity of any class. KI_bad_tag for a tag that names no live
 * entity (a second DELENT of the same tag). */
void DELENT(const int* entity, int* ifail);

/* The entity's persistent identifier: its tag. */
void OUIDEN(const int* entity, int* identifier, int* ifail);

/* The entity's type codes: its category, then its class (pk_tokens.h); a
 * point gives 2000, 2001; a tag list 10000, 10003. codes needs room for
 * KI_max_entity_codes values; count receives the number written. */
void ENENTY(const int* entity, int* codes, int* count, int* ifail);

/* --- Points -------------------------------------------------------------- */

/* Makes a point at position[3] (metres). KI_bad_position when a coordinate
 * lies outside +-500 m or is not a number; then nothing is made. */
void CRCAPO(const double* position, int* point, int* ifail);

/* The point's position[3] in metres. */
void OUTPOI(const int* point, double* position, int* ifail);

/* --- Surfaces ------------------------------------------------------------
 * Every call makes one surface entity (class KI_class_surface) and gives
 * its tag; a failing call makes none and writes no output. Positions,
 * radii and vectors are in metres; a position (control point, origin, axis
 * point, centre) must lie in the modelling space (KI_bad_position, also for
 * a coordinate that is not a number); a direction that is zero or not a
 * number gives KI_bad_vector; a radius or angle outside its range, or not a
 * number, KI_bad_value. A radius may be at most 1000 m. Only the positions
 * given are checked against the modelling space, not the extent of the
 * surface made from them.
 *
 * Parameters. Each surface has the parameters (u, v) of the data it is made
 * from, as given below, so that the same (u, v) gives the same point as the
 * surface the data describes. Lengths among them are in metres, angles in
 * radians. A surface made about an axis (cylinder, cone, torus, plane) gets
 * the layer's frame on it: z along the axis, x the world axis (x, y or z)
 * with the smallest component along z (the first of equal ones) made
 * perpendicular to z, y = z x x; its angles are measured from x towards y,
 * right-handed about z. */

/* B-spline surface. dimension 3 (x, y, z) or 4 (x, y, z, weight: the
 * position and its weight, from 1e-100 to 1e100, not the weighted
 * position); order_u,
 * order_v (degree + 1, 2 .. 26); ncols control points along u and nrows
 * along v.
 *   points      ncols x nrows points of dimension values, row by row: a row
 *               holds the ncols points of one v index, in u order, so point
 *               (column c, row r) starts at (r * ncols + c) * dimension;
 *   u_knots     ncols + order_u knots, v_knots nrows + order_v: full knot
 *               vectors, every knot repeated as often as its multiplicity;
 *   knot_count  the number of knots given in both, ncols + order_u + nrows +
 *               order_v, or 0 meaning that number;
 *   state       set to 0 when the surface is made (it carries nothing else).
 * The call reads exactly the values the counts say: the arrays must hold
 * them. Over knot[order - 1] .. knot[count] of each direction the surface is
 * sum N_c(u) N_r(v) w P / sum N_c(u) N_r(v) w, whether the end knots are
 * repeated order times (clamped) or fewer (taken as they are). An inner knot
 * repeated order times is a break between two pieces: taken when the pieces
 * meet (the control points on either side lie within 1e-10 m, and on a
 * rational surface their weights differ by one factor all along), refused
 * with KI_curve_break otherwise. (u, v) are the knot values.
 * Codes: KI_bad_value a dimension other than 3 or 4, or a weight outside
 * 1e-100 .. 1e100 or not a number; KI_bad_order (987); KI_wrong_count (980) fewer points
 * than the order, a knot_count other than 0 or the sum above, or counts too
 * large for 32 bits; KI_bad_knots (978); KI_bad_multiplicity (983);
 * KI_curve_break; KI_bad_position (911) a point outside the modelling space
 * or not a number. */
void CRBSPS(const int* dimension, const int* order_u, const int* order_v, const int* ncols, const int* nrows,
            const double* points, const double* u_knots, const double* v_knots, const int* knot_count, int* state,
            int* surface, int* ifail);

/* Plane through origin[3] with the normal normal[3] (any length above 0).
 * (u, v) in metres along the frame's x and y: origin + u x + v y. */
void CRPLSU(const double* origin, const double* normal, int* surface, int* ifail);

/* Cylinder of the given radius about the axis through point[3] along
 * axis[3] (any length above 0). u: metres along the axis from point; v: the
 * angle about it. point + radius (cos v x + sin v y) + u z. */
void CRCYSU(const double* point, const double* axis, const double* radius, int* surface, int* ifail);

/* Cone about the axis through point[3] along axis[3], of the given radius
 * at point (0 puts the apex there) and half angle angle. Layer-defined
 * sign: a positive angle makes the cone narrow along the axis, a negative
 * one widen; 0 < |angle| < pi/2 (at least 1e-11 from either end). u:
 * metres along the cone's lines from the circle at point; v: the angle
 * about the axis. With a = -angle:
 * point + (radius + u sin a) (cos v x + sin v y) + u cos a z. */
void CRCOSU(const double* point, const double* axis, const double* radius, const double* angle, int* surface,
            int* ifail);

/* Sphere about centre[3]; its frame is the world's (z the polar axis, x the
 * zero of longitude). u: the latitude (-pi/2 .. pi/2); v: the longitude.
 * centre + radius cos u (cos v x + sin v y) + radius sin u z. */
void CRSPSU(const double* centre, const double* radius, int* surface, int* ifail);

/* Torus about the axis through point[3] along axis[3]: major radius of the
 * centre circle, minor radius of the tube (both above 0). u: the angle
 * round the tube; v: the angle about the axis.
 * point + (major + minor cos u) (cos v x + sin v y) + minor sin u z. */
void CRTOSU(const double* point, const double* axis, const double* major_radius, const double* minor_radius,
            int* surface, int* ifail);

/* Surface of revolution: the curve generator turned about the axis through
 * axis_point[3] along axis_direction[3], right-handed, by angle radians
 * from where it lies. 0 < angle; an angle of 2 pi - 1e-11 or more (up to
 * 2 pi + 1e-11) gives the whole, closed surface, a smaller one the surface
 * up to that angle. u: the generator's parameter (metres for a line, as
 * the curve calls give it); v: the angle turned (0 .. angle). The generator
 * must be a curve in space (KI_wrong_curve_type for an SP curve); the
 * surface keeps its own copy of it. */
void CRSIPS(const int* generator, const double* axis_point, const double* axis_direction, const double* angle,
            int* surface, int* ifail);

/* Extrusion: the curve generator swept along vector[3] (metres; each
 * component at most 1000 m). u: the generator's parameter (metres for a
 * line); v: the part of the vector swept, 0 on the generator and 1 at the
 * generator moved by the whole vector: generator(u) + v vector. The
 * generator must be a curve in space; the surface keeps its own copy. */
void CRSEPS(const int* generator, const double* vector, int* surface, int* ifail);

/* Lofted surface through count curves. The layer makes the ruled surface
 * between two curves only: count 2, curves[2] the two curves in space,
 * degree 1 (straight lines across), form KI_loft_ruled (13711) and
 * conditions 0 (no end conditions); other values give KI_bad_token. Each
 * curve must have two ends (KI_bad_value for an unbounded line). u runs
 * from 0 to 1 along both curves in step with their own parameters (u is
 * the fraction of each curve's parameter range); v from 0 on the first
 * curve to 1 on the second: (1 - v) c1(u) + v c2(u). A curve that is not a
 * B-spline curve (a conic, or a curve of it) is taken as its exact rational
 * B-spline form, whose parameter runs unevenly against the conic's angle;
 * rational curves make v run unevenly across. */
void CRLFPS(const int* count, const int* curves, const int* degree, const int* form, const int* conditions,
            int* surface, int* ifail);

/* --- SP curves ------------------------------------------------------------
 * An SP curve (type KI_curve_sp, 3006) is a B-spline curve in a surface's
 * (u, v) parameters (CRBSPS, CRPLSU, ...: the parameters those calls
 * describe). It keeps the surface's geometry and tag as given: deleting the
 * surface entity leaves it whole. Results come as one curve in a tag list
 * (KI_class_tag_list), which the caller deletes with DELENT. */

/* SP curve from B-spline data in the surface's (u, v): dimension 2 (u, v)
 * or 3 (u, v, weight); order 2 .. 26; count points; knots: count + order,
 * every knot repeated as often as its multiplicity; knot_count: count +
 * order, or 0 meaning that number. The checks, codes and breaks of CRBSPS
 * (points that are not numbers give KI_bad_value; (u, v) points meet within
 * 1e-12 of the largest coordinate, or of 1). split: 1, the data is one
 * curve; no other value is taken (KI_bad_token). The curve may run outside
 * the surface's parameter range; nothing checks it. *n: 1; *list: a tag
 * list holding the SP curve. */
void CRSPCU(const int* surface, const int* dimension, const int* order, const int* count, const double* points,
            const double* knots, const int* knot_count, const int* split, int* n, int* list, int* ifail);

/* The curve (in space) projected onto the surface, as one SP curve over
 * the curve's whole parameter range and in step with the curve's
 * parameter. tolerance: metres, above 0. option: 0 or 1, both giving the
 * same projection. The projection (Open CASCADE's, approximate) must follow
 * the curve within max(tolerance, 1e-7 m), measured between the curve and
 * the SP curve's image at the same parameters at a few dozen points per
 * span; otherwise KI_projection_failed (1063). *n: 1; *list: a tag list
 * holding the SP curve. A curve without two ends gives KI_bad_value. */
void CRSPTC(const int* curve, const int* surface, const double* tolerance, const int* option, int* n, int* list,
            int* ifail);

/* The B-spline data of an SP curve: the tag of the surface it was made on
 * (as given then, live or not), dimension 2 (u, v) or 3 (u, v, weight: a
 * rational curve), order, count of control points, periodic (always 0: the
 * layer's SP curves are not periodic), and two real lists the caller
 * deletes: points (count x dimension values, the layer's (u, v) of the
 * surface) and knots (count + order, every knot repeated as often as its
 * multiplicity). KI_wrong_curve_type for a curve that is not an SP curve. */
void OUSPCU(const int* curve, int* surface, int* dimension, int* order, int* count, int* periodic, int* points,
            int* knots, int* ifail);

/* --- Interface parameters ------------------------------------------------
 * Tokens, values and defaults in pk_tokens.h (KI_param_...). A roll-back
 * puts back the values a parameter had at the mark. */

void OUINTP(const int* token, int* value, double* second, int* ifail);
void SEINTP(const int* token, const int* value, const double* second, int* ifail);

/* --- Roll-back -----------------------------------------------------------
 * ROLSMK sets a mark (its number in mark; the same numbers as PK_MARK_t).
 * ROLBLM rolls the session back to the newest live mark, which stays: the
 * same mark can be rolled back to again and again. KI_no_mark when no mark
 * is live. */

void ROLSMK(int* mark, int* ifail);
void ROLBLM(int* ifail);

/* --- Abort ---------------------------------------------------------------
 * Asks the kernel operation under way to stop: the Open CASCADE algorithm
 * running in it sees the request through its progress indicator at its next
 * progress check, stops, and its call ends with KI_aborted. A request made
 * while no operation runs is forgotten when the next call starts. ifail is
 * 0; how is not used. Safe to call from a signal handler: it only sets a
 * flag, and never starts the session. */
void KABORT(const int* how, int* ifail);

#ifdef __cplusplus
}
#endif

#endif
