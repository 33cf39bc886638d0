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
 *   curves      CRLICU CRCICU CRELCU CRBSPC CRTRCU CRCUPC
 *   transforms  CREROT CRETRA APPTRA
 *   evaluation  ENPAPC ENPOPC ENCUPA
 *   read-back   OUTCUR OUBSPC OUBSCU OUTRCU OUCOCU
 *   surfaces    CRBSPS CRPLSU CRCYSU CRCOSU CRSPSU CRTOSU CRSIPS CRSEPS CRLFPS
 *   SP curves   CRSPCU CRSPTC OUSPCU
 *   parameters  OUINTP SEINTP
 *   roll-back   ROLSMK ROLBLM
 *   abort       KABORT
 *   topology    CRTOBY NEGENT PIERCE
 *   geometry    ATTGEO DETGEO
 *   enquiry     IDCOEN IDPOFV ENBYTY OUBSED OUGEEF CLPTEN
 *   sheets      CRBYGE CRTSFA CRMINO SCRIBE
 *   solids      CRSPSO CRCYSO CRCOSO CRTOSO SWEENT SWIENT CRSOFA
 *   assemblies  CREASS CREINS GETMOD
 *   attributes  ENDFNM CRATDF CREATT */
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
 * point gives 2000, 2001; a tag list 10000, 10003; a curve adds its curve
 * type (a trimmed curve 2000, 2002, 3009). codes needs room for
 * KI_max_entity_codes values; count receives the number written. */
void ENENTY(const int* entity, int* codes, int* count, int* ifail);

/* --- Points -------------------------------------------------------------- */

/* Makes a point at position[3] (metres). KI_bad_position when a coordinate
 * lies outside +-500 m or is not a number; then nothing is made. */
void CRCAPO(const double* position, int* point, int* ifail);

/* The point's position[3] in metres. */
void OUTPOI(const int* point, double* position, int* ifail);

/* --- Curves ------------------------------------------------------------------
 * A curve is an entity of class KI_class_curve with a curve type (OUTCUR):
 * 3001 line, 3002 circle, 3003 ellipse, 3005 B-spline, 3006 SP curve (a
 * (u, v) curve on a surface), 3009 trimmed curve. Positions and lengths are
 * in metres; directions need not be unit vectors.
 *
 * Every curve has a parameter t and an interval [t0, t1] (ENCUPA):
 *   line       t is the distance from the line's point along its direction,
 *              in metres; the interval is [0, |d|] for the direction d it was
 *              made with (the line itself has no ends: ENPOPC takes any t);
 *   circle     the angle in radians from the circle's x axis, turning right-
 *              handed about its normal; [0, 2 pi];
 *   ellipse    the angle as for the circle, from the major axis; [0, 2 pi];
 *   B-spline   the knots as given; [knot(order - 1), knot(count)] (knots
 *              counted from 0);
 *   SP curve   the parameter of its (u, v) curve;
 *   trimmed    its basis curve's parameter; [t1, t2] as given to CRTRCU.
 * Circles and ellipses are closed: ENPOPC takes any angle and ENPAPC gives
 * angles in [0, 2 pi). A line takes any parameter. Other curves take
 * parameters inside their interval only (within 1e-11 of its larger end's
 * size, counted as the end).
 *
 * Checks of every call that makes a curve, before anything is made:
 *   KI_bad_position (911)  a position (point, centre, control point, a line's
 *                          end, or a circle's or ellipse's extent) outside the
 *                          modelling space, -500 m to 500 m, or not a number;
 *   KI_bad_vector          a direction that is zero or not a number;
 *   KI_bad_value           a radius, weight or parameter that is not a
 *                          number or lies outside its range;
 *   KI_bad_tag, KI_wrong_class   a tag that names no live entity, or no curve;
 *   KI_null_argument       a pointer the call needs is null.
 * A call that fails makes nothing and writes no output but ifail. */

/* A line through point[3] along direction[3]. The direction need not be a
 * unit vector: its length, in metres, is the end of the line's interval
 * [0, |direction|], and point + direction must lie in the modelling space as
 * well. KI_bad_vector when |direction| is 1e-8 m or less. */
void CRLICU(const double* point, const double* direction, int* curve, int* ifail);

/* A circle of the given radius (metres, above 1e-8) about centre[3], in the
 * plane through it perpendicular to normal[3]; it turns right-handed about
 * the normal. Its x axis (the point at angle 0) is fixed by the normal alone:
 * the world axis (x, then y, then z) with the smallest absolute component of
 * the unit normal, made perpendicular to the normal and unit. The whole
 * circle must lie in the modelling space. */
void CRCICU(const double* centre, const double* normal, const double* radius, int* curve, int* ifail);

/* An ellipse about centre[3] in the plane perpendicular to normal[3], with
 * major_radius along major_axis[3] (angle 0) and minor_radius along
 * normal x major_axis (angle pi / 2), both in metres, the minor radius above
 * 1e-8 and not above the major one (KI_bad_value otherwise). major_axis must
 * be perpendicular to the normal within 1e-8 of the cosine of their angle
 * (KI_bad_vector otherwise); it is then made exactly perpendicular. The whole
 * ellipse must lie in the modelling space. */
void CRELCU(const double* centre, const double* normal, const double* major_radius, const double* major_axis,
            const double* minor_radius, int* curve, int* ifail);

/* A B-spline curve: dimension 3 (x, y, z per control point) or 4 (x, y, z,
 * weight: rational), order (degree + 1, 2 to 26), count control points and
 * count + order knots.
 *   points      count x dimension reals: Cartesian positions in metres, not
 *               multiplied by the weight, each followed by its weight (from
 *               1e-100 to 1e100) when the dimension is 4;
 *   knots       the full knot vector, non-decreasing, no value repeated more
 *               than order times;
 *   knot_count  the number of knots in knots: count + order, or 0 meaning
 *               count + order;
 *   state       set to 0 when the curve is made (it carries nothing else).
 * The call reads exactly count x dimension reals from points and
 * count + order reals from knots: the buffers must hold that many.
 * The curve is t -> sum N_i(t) w_i P_i / sum N_i(t) w_i over the interval
 * [knot(order - 1), knot(count)]: end knots repeated fewer than order times
 * (an unclamped vector) give the same curve over that interval as a clamped
 * one. An inner knot repeated order times is a break between two pieces: it
 * is taken when the pieces meet (their control points on either side lie
 * within 1e-10 m; the curve is then continuous there, and the second piece's
 * weights are scaled to the first's), and refused with KI_curve_break
 * otherwise. OUBSPC gives back the dimension, order, points and knots as
 * given.
 * Codes: KI_bad_value a dimension other than 3 or 4, or a weight outside
 * 1e-100 .. 1e100 (no geometry needs weights farther apart, and beyond
 * them the weighted sums could overflow) or not a number;
 * KI_bad_order (987) an order outside 2 .. 26; KI_wrong_count (980) fewer
 * points than the order, a knot_count other than 0 or count + order, or
 * counts too large for 32 bits; KI_bad_knots (978) a knot that is not a
 * number, knots that decrease or whose values lie too close to tell apart,
 * or knot(order - 1) not below knot(count); KI_bad_multiplicity (983) a knot
 * value repeated more than order times; KI_curve_break (above);
 * KI_bad_position (911). */
void CRBSPC(const int* dimension, const int* order, const int* count, const double* points, const double* knots,
            const int* knot_count, int* state, int* curve, int* ifail);

/* The part of a curve between its parameters t1 and t2: a trimmed curve
 * (type 3009) whose basis (OUTRCU) is the given curve's tag; it keeps its own
 * copy of the geometry, so it does not change when the basis curve is
 * deleted or moved. On a circle or ellipse t1 may be any angle and
 * t1 < t2 <= t1 + 2 pi (t2 may pass 2 pi); t2 equal to t1 gives the whole
 * turn from t1. On a line t1 < t2, both ends inside the modelling space. On
 * any other curve (a B-spline, an SP curve, a trimmed curve)
 * t0 <= t1 < t2 <= t1' for its interval [t0, t1']. Otherwise KI_bad_value. */
void CRTRCU(const int* curve, const double* t1, const double* t2, int* trimmed, int* ifail);

/* The part of a curve from the point start[3] to the point end[3], along the
 * curve's direction: a trimmed curve as CRTRCU makes it between the points'
 * parameters (ENPAPC). On a circle or ellipse the arc runs from start to end,
 * 2 pi added to the end's angle when it is not above the start's (so equal
 * points give the whole turn); on another curve end must lie after start
 * (KI_wrong_order, 961, otherwise). option must be 2 (KI_bad_token
 * otherwise). KI_not_on_curve when a point lies farther than 1e-8 m from the
 * curve. */
void CRCUPC(const int* curve, const double* start, const double* end, int* part, const int* option, int* ifail);

/* --- Transformations -------------------------------------------------------
 * A transformation is an entity of class KI_class_transform, a rigid motion
 * that APPTRA applies to geometry. */

/* The rotation by angle (radians, right-handed about direction[3]) about the
 * axis through point[3]. When |angle| is below 1e-11 no rotation is needed:
 * the call gives KI_no_rotation (32) and makes nothing. */
void CREROT(const double* point, const double* direction, const double* angle, int* transform, int* ifail);

/* The translation by distance (metres, any sign; |distance| at most 1000)
 * along the unit vector of direction[3]. */
void CRETRA(const double* direction, const double* distance, int* transform, int* ifail);

/* Moves a point, a curve or a surface by a transformation, in place: the
 * entity keeps its tag, and a roll-back to a mark set before puts it back.
 * A B-spline curve's given data (OUBSPC) moves with it; an SP curve moves
 * with its own copy of its surface (the surface entity it was made on, whose
 * tag OUSPCU gives, stays where it is). Parameters do not change.
 * KI_bad_position when the moved entity's defining positions would leave the
 * modelling space (a point; a line's ends; a circle's or ellipse's extent;
 * control points; an analytic surface's position; a swept surface's curve
 * and a revolution's axis point); KI_wrong_class for an entity that is no
 * point, curve or surface, or a transform that is not a transformation. */
void APPTRA(const int* entity, const int* transform, int* ifail);

/* --- Evaluation -------------------------------------------------------------- */

/* The parameter of the point of the curve nearest to point[3], over its
 * interval (a line: over the whole line); the point must lie within 1e-8 m
 * of the curve (KI_not_on_curve otherwise). */
void ENPAPC(const int* curve, const double* point, double* parameter, int* ifail);

/* The curve's point[3] at a parameter (KI_bad_value outside the curve's
 * interval, or for a parameter or a point that is not finite). */
void ENPOPC(const int* curve, const double* parameter, double* point, int* ifail);

/* The curve's parameter interval [start, end] (see Curves above). */
void ENCUPA(const int* curve, double* start, double* end, int* ifail);

/* --- Read-back ---------------------------------------------------------------- */

/* A curve's type and defining data. point, first and second take 3 reals
 * each, lengths 2; what does not apply is 0.
 *   3001 line      point: the line's point; first: its unit direction;
 *   3002 circle    point: the centre; first: the unit normal; second: the
 *                  unit x axis; lengths[0]: the radius;
 *   3003 ellipse   point: the centre; first: the unit major axis; second:
 *                  the unit minor axis; lengths: the major and minor radii;
 *   3005 B-spline, 3006 SP curve, 3009 trimmed curve
 *                  point: the start of its interval; first: the end.
 * 3004 (intersection curve) is never given. */
void OUTCUR(const int* curve, int* type, double* point, double* first, double* second, double* lengths,
            int* ifail);

/* A B-spline curve's (type 3005) data: dimension 3 or 4 (rational), order,
 * count control points, and three new lists the caller reads and deletes:
 * points, a real list of count x dimension values (metres, each followed by
 * its weight when the dimension is 4); knots, a real list of count + order
 * knots; properties, an integer list of property_count tokens (13701 for a
 * periodic curve; this layer's curves are never periodic, so it is empty).
 * A curve made by CRBSPC gives back what it was given. KI_wrong_curve_type
 * for another type of curve. */
void OUBSPC(const int* curve, int* dimension, int* order, int* count, int* points, int* knots, int* properties,
            int* property_count, int* ifail);

/* The same data for any curve, as a B-spline curve whose knots span the
 * curve's interval: exact for lines, circles, ellipses, B-spline curves and
 * curves trimmed from them; an SP curve (or one trimmed from it) is
 * approximated in space within tolerance (metres, above 0). Its parameter is
 * the curve's on lines, B-splines and SP curves and their trims; on circles
 * and ellipses (rational quadratic pieces) it runs over the same interval
 * but not in step with the angle. option must be 0 (KI_bad_token
 * otherwise). A closed curve comes back clamped, never periodic. */
void OUBSCU(const int* curve, const double* tolerance, const int* option, int* dimension, int* order, int* count,
            int* points, int* knots, int* properties, int* property_count, int* ifail);

/* A trimmed curve's (type 3009) basis curve tag as it was given to CRTRCU or
 * CRCUPC (it may have been deleted since), its start and end points
 * (points[6], metres) and its parameters (parameters[2]).
 * KI_wrong_curve_type for another type of curve. */
void OUTRCU(const int* curve, int* basis, double* points, double* parameters, int* ifail);

/* Chord points of a curve from start[3] to end[3] (each taken at the curve's
 * point nearest to it): a new real list of count reals (x, y, z of each
 * point in metres, in order along the curve, the first and last at those
 * nearest points) that the caller reads and deletes. The chords are split
 * until each one's middle lies within tolerance (metres) of the curve, the
 * tangents at its ends turn by at most angle (radians) and it is at most
 * chord (metres) long; all three above 0. On a circle or ellipse the points
 * run from start to end along the curve, a whole turn when both are the same
 * point; on another curve end must not lie before start (KI_wrong_order,
 * 961). KI_too_many_points (1064) when more than 100,000 points would be
 * needed. The points follow the curve approximately: within tolerance at the
 * chords' middles. */
void OUCOCU(const int* curve, const double* start, const double* end, const double* tolerance, const double* angle,
            const double* chord, int* list, int* count, int* ifail);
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
 * up to that angle. u: the generator's parameter as the curve calls give
 * it (metres along a line; the angle of a circle; a trimmed curve's own);
 * v: the angle turned (0 .. angle). The generator
 * must be a curve in space (KI_wrong_curve_type for an SP curve); the
 * surface keeps its own copy of it. */
void CRSIPS(const int* generator, const double* axis_point, const double* axis_direction, const double* angle,
            int* surface, int* ifail);

/* Extrusion: the curve generator swept along vector[3] (metres; each
 * component at most 1000 m). u: the generator's parameter as the curve
 * calls give it; v: the part of the vector swept, 0 on the generator and 1 at the
 * generator moved by the whole vector: generator(u) + v vector. The
 * generator must be a curve in space; the surface keeps its own copy. */
void CRSEPS(const int* generator, const double* vector, int* surface, int* ifail);

/* Lofted surface through count curves. The layer makes the ruled surface
 * between two curves only: count 2, curves[2] the two curves in space,
 * degree 1 (straight lines across), form KI_loft_ruled (13711) and
 * conditions 0 (no end conditions); other values give KI_bad_token. u runs
 * from 0 to 1 along both curves in step with their own parameters (u is
 * the fraction of each curve's interval, as ENCUPA gives it); v from 0 on
 * the first curve to 1 on the second: (1 - v) c1(u) + v c2(u). A curve that is not a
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
 * the curve's interval (ENCUPA) whose parameter is the curve's: the SP
 * curve's point at t lies over the curve's point at t. tolerance: metres, above 0. option: 0 or 1, both giving the
 * same projection. The projection (Open CASCADE's, approximate) must follow
 * the curve within max(tolerance, 1e-7 m), measured between the curve and
 * the SP curve's image at the same parameters at a few dozen points per
 * span; otherwise KI_projection_failed (1063). *n: 1; *list: a tag list
 * holding the SP curve. */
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

/* --- Topology ---------------------------------------------------------------
 * Bodies, their graphs and their geometry: see pk_topology.h inside the
 * layer for the model. */

/* (topology calls) */

/* --- Attaching geometry -------------------------------------------------- */

/* (attach calls) */

/* --- Enquiry ------------------------------------------------------------- */

/* (enquiry calls) */

/* --- Sheets and laminae -------------------------------------------------- */

/* (sheet calls) */

/* A sheet body of one face covering the whole of a surface: a sphere, a
 * torus, a B-spline surface, a ruled surface, a surface of revolution or an
 * extrusion of a bounded curve (a circle, an ellipse, a B-spline or trimmed
 * curve; an extrusion runs over v 0 .. 1 of its vector). option must be 0
 * (KI_bad_token otherwise). Layer-defined results beside the body: face, the
 * tag of the sheet's face; shell, the tag of its shell. A surface without
 * bounds in a direction (a plane, a cylinder, a cone; a surface swept or
 * turned from a line) gives KI_unbounded_surface (1044) and no body.
 * Closed directions get Open CASCADE's seam and the poles of a sphere its
 * degenerate edges, which the body's entities do not show. */
void CRBYGE(const int* surface, const int* option, int* face, int* shell, int* body, int* ifail);

/* A sheet body of one face: the surface trimmed by loops of curves.
 *   loops   a tag list of tag lists, one per loop, each holding the loop's
 *           curves: SP curves (or curves trimmed from them) of this surface,
 *           used with their own (u, v) curves, or any other curve, taken in
 *           space and projected onto the surface (it must lie on it within
 *           ftol: KI_projection_failed, 1063, otherwise). An SP curve of
 *           another surface is taken in space. Empty loops are left out.
 *   etol    edge tolerance, metres, above 0: curves shorter than it are left
 *           out, and curve ends closer than it meet at one vertex;
 *   ftol    face tolerance, metres, above 0.
 *   option  0 or 1 (the same face either way); check must be 1 (the face
 *           made is checked, its state given) and mode 16303 (a face from a
 *           surface and loops); other values give KI_bad_token.
 * The curves of a loop may come in any order and either way round: they are
 * put in order round the loop. The loop that holds all the others becomes
 * the outer loop, running so that the face lies inside it with its normal
 * along the surface's; the others are holes. Loops that go round a closed
 * surface (a circle round a cylinder or a sphere) hold nothing inside them:
 * the face lies on their left seen from the side the surface's normal points
 * to (two loops round a cylinder are turned, where needed, to bound the band
 * between them), and Open CASCADE's seam joins them, unseen by enquiries.
 * With ifail 0, state says what was found, the first fault standing:
 *   16401 the face is valid;
 *   16402 every curve is shorter than etol: no body is made, body and face
 *         are 0;
 *   16403 a loop does not close within etol (its ends are joined all the
 *         same, the vertex taking the gap into its tolerance), or the face
 *         made has another fault of its loops;
 *   16404 curves cross or touch away from a vertex;
 *   16405 no loop holds all the others, or a hole lies inside a hole: the
 *         loops are left as given;
 *   16406 a loop's curves cannot be put in order round it, or it passes
 *         twice through one of its vertices (more than two curve ends meet
 *         there).
 * With any state but 16402 the body (a sheet, one face) and its face are
 * made, as the state describes them: a face with a state other than 16401
 * may not be valid. ifail KI_invalid_surface (914) when the surface has no
 * normal anywhere inside the loops (it collapses onto a curve or a point);
 * then nothing is made. */
void CRTSFA(const int* surface, const int* option, const int* loops, const double* etol, const double* ftol,
            const int* check, const int* mode, int* body, int* face, int* state, int* ifail);

/* A minimal body (an acorn): one vertex at the point entity's position, in
 * one face without a surface (a vertex loop) in one shell. The vertex keeps
 * a copy of the point: the point entity may be deleted. Body type 5604. */
void CRMINO(const int* point, int* body, int* ifail);

/* Scribes an edge onto an acorn or a wire body: the part of curve (a curve
 * in space; KI_wrong_curve_type for an SP curve) from start[3] to end[3]
 * (metres, each within 1e-8 m of the curve: KI_not_on_curve otherwise). On
 * a circle or an ellipse the edge runs from start to end along the curve, a
 * whole turn when they are one point (the edge then has one vertex); on
 * another curve it spans the two points, either way round, and the points
 * must differ unless the curve closes there. *edge: the new edge's tag.
 * Layer-defined lamina: the edges lie in the body's face without a surface,
 * each edge in a loop of its own that runs along it both ways;
 * an end within 1e-8 m of a vertex joins the edge there. The first edge
 * scribed on an acorn takes its vertex loop's place (the acorn's vertex
 * stays only where the edge ends on it); the body is then a wire body
 * (5603). An edge that closes the body's only chain (joining its two ends),
 * or a whole closed curve scribed on an acorn, divides the face into two
 * faces without surfaces sharing the closed loop: the shell's first face
 * has the loop running the way it was scribed, the second the other way;
 * the body becomes a sheet (5602), ready for a surface to be attached to
 * one face. Codes: KI_edge_crossing (942) when the curve crosses, touches or
 * runs along an edge away from the vertices it joins; KI_through_vertex
 * (943) when it runs through a vertex other than at its ends; KI_bad_value
 * for points that are one point of a curve that does not close there, or
 * for an edge that would close a loop other than the only chain's (a closed
 * curve on a wire body, a chain closed at an inner vertex, a body of
 * several chains), which this layer does not divide; KI_wrong_class for a
 * body other than an acorn or a wire body in this form (a solid, a sheet,
 * the divided lamina). A failed call changes nothing. */
void SCRIBE(const int* body, const int* curve, const double* start, const double* end, int* edge, int* ifail);

/* --- Primitive and swept solids ------------------------------------------ */

/* (solid calls) */

/* --- Assemblies and transmit files --------------------------------------- */

/* (assembly calls) */

/* --- Attributes ---------------------------------------------------------- */

/* (attribute calls) */

#ifdef __cplusplus
}
#endif

#endif
