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
 *   attributes  ENDFNM CRATDF CREATT
 *   checks      CHCKEN MENDEN
 *   tolerances  SETLEN OUTLEN
 *   properties  MASSPR
 *   sewing      SUBBYS OFFABY
 *   repairs     MERGEN SIMPEN SPLTEN */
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
 * entity (a second DELENT of the same tag). A body goes with every entity
 * of its graph (shells, faces, loops, edges, vertices) and their
 * attributes; a shell, face, loop, edge or vertex of a body is not deleted
 * alone (KI_not_a_body_entity, 9043: delete its body). */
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
 * point, curve, surface or body, or a transform that is not a transformation.
 * A body (layer-defined) moves whole: its completed shape is moved and its
 * graph made anew from it, every face, edge and vertex keeping its tag and
 * attributes; KI_bad_position when the moved body would leave the modelling
 * space, the code of its completion when it cannot be completed. */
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
 * (points that are not numbers give KI_bad_value, and so does a (u, v)
 * coordinate in the surface's own parameters that times its weight passes
 * half the largest number; (u, v) points meet within 1e-12 of the largest
 * coordinate, or of 1). split: 1, the data is one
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

/* A body's whole topology, without geometry, from three lists of equal
 * length n: types (an integer list of classes 5001 vertex .. 5006 body), ids
 * (an integer list of identifiers, each above 0) and children (a tag list:
 * for each entity the tag of an integer list of its children's identifiers,
 * or 0 for none). Children by class:
 *   body   its shells;             shell  its faces;
 *   face   its loops (none: the whole of a closed surface);
 *   loop   its edges in the order the loop runs, each signed (-id: the loop
 *          runs against the edge), or one vertex (a vertex loop: an apex,
 *          a pole);
 *   edge   its start vertex, then its end vertex; one vertex for a closed
 *          edge; none for a ring edge (a closed edge with no vertex);
 *   vertex none.
 * body_class says what the graph must be:
 *   15201  a solid: every edge in two loops;
 *   15202  a sheet: every edge in one or two loops;
 *   15203  any body: among them wires, whose face runs along each edge both
 *          ways (a loop e, -e; a closed chain as two loops, each the other
 *          reversed); the body is a wire (ENBYTY 5603) when every loop is
 *          such, an acorn (5604) when its one loop is a vertex loop, a
 *          sheet otherwise.
 * A made graph: *tags a new tag list of the entities' tags in the order of
 * the lists (the caller deletes it, and the child lists it made), *state
 * 15101 and *failing_id 0. A refused graph makes nothing: ifail 0, *tags 0,
 * *state the first fault found, *failing_id the identifier it names:
 *   15102  the body is not the first entity, or not the only one: the
 *          offending entity (0 for empty lists);
 *   15103  an identifier given twice: it;
 *   15104  a child that is no identifier of the lists, or negative other
 *          than an edge of a loop: the child as given;
 *   15105  a child named twice in one list (an edge twice in the same
 *          sense): the child;
 *   15106  a child of a class its parent does not take: the parent;
 *   15107  a body without shells, a shell without faces, a loop without
 *          children: the parent;
 *   15108  a vertex with children, an edge with more than two, a vertex
 *          loop with more than its vertex: the parent;
 *   15109  layer-defined: a vertex both of a vertex loop and of an edge, or
 *          an edge whose two loops run along it in the same sense: it;
 *   15110  an entity other than the body that no list names, or an edge of
 *          a solid in fewer than two loops: it;
 *   15111  a shell, face or loop named by two parents, an edge by three
 *          loops, a vertex by two vertex loops: it;
 *   15112  a wire face (15203) with an edge it does not run both ways: the
 *          loop of that edge;
 *   15113  a loop whose edges, taken in their signs, do not run each from
 *          the end of the one before (the last before the first): the loop;
 *   15114  an edge whose two loops lie in faces of different shells: it;
 *   15115  a shell whose faces are not all connected by edges: the shell;
 *   15116  a vertex whose edges are not all connected through the loops
 *          (the loops passing it from edge to edge): the vertex.
 * The checks run in that order. Codes (nothing made, no output written):
 * KI_bad_token a body_class other than these three or a type that is no
 * topological class; KI_bad_tag, KI_wrong_class, KI_wrong_list_type a list
 * tag (the three lists or a child list) that names no live list or a list
 * of the other type; KI_out_of_range lists of different lengths;
 * KI_bad_value an identifier not above 0. */
void CRTOBY(const int* body_class, const int* types, const int* ids, const int* children, int* tags, int* state,
            int* failing_id, int* ifail);

/* Turns a body inside out: every face's normal (and so the side its
 * material lies on) the other way, every loop run the other way round (its
 * edges in reverse order, each in the other sense; a vertex loop as it
 * was). Entities, tags, geometry and attributes stay. Twice gives the body
 * back. KI_bad_tag, KI_wrong_class for a tag that names no body. */
void NEGENT(const int* body, int* ifail);

/* Takes a face out of its body, leaving a hole: the face and its loops are
 * deleted (with their attributes), and so are the edges no other face
 * uses and the vertices no edge or vertex loop left uses; the other edges
 * of the face bound one face fewer. A solid becomes a sheet. When the
 * face held its shell's faces together, the shell is split: it keeps the
 * faces still connected (by edges) to its first one, and each other group
 * becomes a new shell of the body, after it, in the order of its first
 * face. KI_bad_tag, KI_wrong_class for a tag that names no face;
 * KI_bad_value (layer-defined) for its shell's only face. */
void PIERCE(const int* face, int* ifail);

/* --- Attaching geometry -------------------------------------------------- */

/* Attaches geometry to a topological entity of a body: a surface to a face,
 * a curve (of any type, an SP curve among them) to an edge, a point to a
 * vertex. The entity keeps a copy of the geometry, under the geometry's tag:
 * the geometry entity itself stays as it was and may be used again.
 * sense, on a face (layer-defined): 1 when the face's normal (pointing out
 * of its body's material) runs along the surface's normal, 0 when against
 * it. Edges and vertices take sense 1 only (their curve runs along the edge).
 * With interface parameter 10 (KI_param_check_geometry) at 1 and 12
 * (KI_param_relax_checks) at 0, the geometry is checked first:
 * KI_invalid_geometry (999) for a B-spline curve or surface that is only
 * C0 at an inner knot where its tangent turns (not G1), or a curve whose
 * ends and middle lie within 1e-8 m of one another (degenerate); otherwise
 * the structure alone is checked.
 * Codes: KI_bad_tag (a dead tag), KI_wrong_class (the entity is no vertex,
 * edge or face; the geometry no point, curve or surface),
 * KI_wrong_geometry_class (a curve given to a face, a surface to an edge,
 * ...), KI_geometry_attached (the entity has geometry: DETGEO it first),
 * KI_bad_value (a sense other than above), KI_invalid_geometry. */
void ATTGEO(const int* entity, const int* geometry, const int* sense, int* ifail);

/* Takes the geometry off a face, edge or vertex (the geometry entity, if
 * still alive, is left as it is). KI_geometry_missing when none is
 * attached; KI_bad_tag, KI_wrong_class as ATTGEO. */
void DETGEO(const int* entity, int* ifail);

/* --- Enquiry ------------------------------------------------------------- */

/* The constituents of one type of an entity: a new tag list (which the
 * caller deletes) and its length. type:
 *   5001 vertices, 5002 edges, 5003 loops, 5004 faces, 5005 shells: those
 *        below a topological entity (a body's faces, a face's edges, an
 *        edge's vertices: 0 for a ring edge, 1 for a closed edge, else 2),
 *        each once, in the order of its graph (children in order, depth
 *        first); an entity of that type gives itself;
 *   5006 the body a topological entity belongs to (a body: itself); of a tag
 *        list (the results of a call), the bodies its entities belong to,
 *        each once, in the list's order;
 *   5010 fins: one per use of an edge in a loop (class 5010, made on the
 *        first ask and the same tags on the next): an edge's fins in every
 *        face of its body, a face's, loop's, shell's or body's fins within
 *        it, each in graph order; a fin gives itself;
 *   2002 curves: the curve of an edge or a fin's edge (the curves of the
 *        edges below any other entity), the tag of the curve attached; a
 *        curve entity is made from the attached copy when that tag no longer
 *        names it. Edges without a curve give none.
 * Open CASCADE's own seams and degenerate edges are never listed (a
 * cylinder shows its two circle edges). KI_bad_token for another type;
 * KI_wrong_class for an entity that is neither topological nor (type 5006)
 * a tag list; KI_wrong_list_type for an integer list. */
void IDCOEN(const int* entity, const int* type, int* list, int* count, int* ifail);

/* The point of a vertex: the tag of the point attached (a point entity is
 * made from the attached copy when that tag no longer names it), or 0 when
 * the vertex has no point (ATTGEO has not given it one): that is not a
 * failure. */
void IDPOFV(const int* vertex, int* point, int* ifail);

/* A body's type: KI_body_solid 5601, KI_body_sheet 5602, and
 * (layer-defined) KI_body_wire 5603, KI_body_acorn 5604. */
void ENBYTY(const int* body, int* type, int* ifail);

/* The B-spline form of an edge's curve between its vertices (the range its
 * completed shape gives it), as OUBSCU gives a curve's: dimension, order,
 * count, and three new lists (points, knots in the curve's kernel
 * parameters, properties: empty, the form is never periodic). Exact for
 * every curve in space; an SP curve's edge gives the curve made from it.
 * tolerance: metres, above 0 (KI_bad_value); option 0 (KI_bad_token).
 * KI_invalid_surface (914) when the edge has no 3D curve (none attached);
 * the codes of completion when its body cannot be completed. */
void OUBSED(const int* edge, const double* tolerance, const int* option, int* dimension, int* order, int* count,
            int* points, int* knots, int* properties, int* property_count, int* ifail);

/* A fin's curve data (layer-defined layout): parameters[2] the kernel
 * parameters of the edge's curve at the fin's start and end (in the fin's
 * direction, so reversed for a fin that runs against its edge); curve_type
 * the curve's type (OUTCUR); sense 1 when the fin runs along the curve, 0
 * against it; points[6] the fin's start and end (metres). KI_wrong_class for
 * an entity that is no fin; the codes of OUBSED otherwise. */
void OUGEEF(const int* fin, double* parameters, int* curve_type, int* sense, double* points, int* ifail);

/* The closest point to point[3] (metres) of an edge (over its range; a fin
 * gives its edge's) or of a curve (over its interval; a line over the whole
 * line): its kernel parameter, its distance (metres) and closest[3]
 * (metres). KI_wrong_class for another entity; KI_bad_position for a point
 * outside the modelling space; the codes of OUBSED for an edge. */
void CLPTEN(const int* entity, const double* point, double* parameter, double* distance, double* closest, int* ifail);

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

/* The primitives make a new solid body each and give its tag; a failing
 * call makes nothing. Positions and lengths are in metres: a centre or base
 * must lie in the modelling space (KI_bad_position, also for a coordinate
 * that is not a number); an axis that is zero or not a number gives
 * KI_bad_vector; a radius or height that is not a number, below 1e-8 m or
 * above 1000 m gives KI_bad_value. The axis need not be a unit vector. A
 * primitive's faces carry the surfaces of the layer's frame on its axis
 * (see Surfaces): a sphere has one face (its poles are vertices), a
 * cylinder three faces and two circle edges, a cone two faces (one with an
 * apex vertex when a radius is 0) or three, a torus one face. */

/* Sphere of the given radius about centre[3]. */
void CRSPSO(const double* centre, const double* radius, int* body, int* ifail);

/* Cylinder of the given radius from the circle about base[3] along axis[3]
 * for height. */
void CRCYSO(const double* base, const double* axis, const double* radius, const double* height, int* body,
            int* ifail);

/* Cone (a frustum) from the circle of radius1 about base[3] along axis[3]
 * to the circle of radius2 at height. Either radius may be 0 (a point: the
 * cone's apex), not both (KI_bad_value). Radii that differ by less than
 * 1e-8 m make the cylinder of their mean radius. */
void CRCOSO(const double* base, const double* axis, const double* radius1, const double* radius2,
            const double* height, int* body, int* ifail);

/* Torus about the axis through centre[3] along axis[3]: the centre circle
 * of major_radius, the tube of minor_radius. The minor radius must be below
 * the major one (KI_bad_value), or the tube would pass through the axis. */
void CRTOSO(const double* centre, const double* axis, const double* major_radius, const double* minor_radius,
            int* body, int* ifail);

/* Sweeps. The body is swept in place and keeps its tag: a sheet of one face
 * sweeps to a solid, a wire body to a sheet. A solid, an acorn, or a sheet
 * of more than one face is not swept (layer-defined: KI_wrong_class); a
 * face or any other entity given as the body gives KI_wrong_class, a dead
 * tag KI_bad_tag; a body whose geometry cannot complete it, the code of
 * its completion (KI_geometry_missing). The entities the sweep keeps (a
 * face as the bottom of its prism, with its edges and vertices) keep their
 * tags and attributes; the others are new, and entities the sweep used up
 * are deleted. lateral receives a new tag list, which the caller deletes,
 * of the lateral faces: the faces swept from the body's edges, in the order
 * of the edges. KI_invalid_geometry when Open CASCADE cannot sweep the body
 * or gives a result that is not valid. A failing call changes nothing. */

/* Linear sweep along vector[3] (metres, each component at most 1000 m;
 * KI_bad_vector when it is 1e-8 m long or less, or not a number). */
void SWEENT(const int* body, const double* vector, int* lateral, int* ifail);

/* Rotational sweep about the axis through point[3] along direction[3],
 * right-handed, by angle radians: 0 < angle (KI_bad_value for an angle
 * below 1e-11 or not finite). An angle within 1e-11 of a full turn or
 * above it sweeps a full turn (layer-defined: turning further sweeps
 * nothing more); a full turn of a face leaves no end faces. An edge on the
 * axis sweeps no face (nothing of it is listed); a body that meets the axis
 * other than on its boundary would sweep through itself:
 * KI_invalid_geometry. */
void SWIENT(const int* body, const double* point, const double* direction, const double* angle, int* lateral,
            int* ifail);

/* Solids from faces: sews copies of the faces in the tag list faces (faces
 * of any bodies, each taken once; the faces and their bodies are left as
 * they were) across gaps up to 1e-6 m, and makes a new body of each
 * connected piece: a solid of positive volume when its faces close, state
 * KI_solid_made (13401); otherwise (layer-defined) a sheet, state
 * KI_solid_open (13402). Each new face takes the attributes of the face it
 * was copied from. option must be KI_solid_from_faces (13301; KI_bad_token
 * otherwise). bodies receives a new tag list of the bodies made, states a
 * new integer list of their states in the same order; the caller deletes
 * both. Codes: KI_wrong_class for a list that is no list, or a value that
 * is no face; KI_wrong_list_type for an integer list; KI_out_of_range for
 * an empty list; KI_bad_tag for a dead tag in it; KI_geometry_missing for a
 * face without a surface; KI_invalid_geometry when sewing gives no valid
 * piece. */
void CRSOFA(const int* faces, const int* option, int* bodies, int* states, int* ifail);

/* --- Assemblies and transmit files --------------------------------------- */

/* (assembly calls) */

/* An assembly: a collection of instances, each placing a part (a body or
 * another assembly). assembly_class must be KI_assembly_collective (5051;
 * KI_bad_token otherwise). The assembly starts empty. DELENT of an assembly
 * deletes its instances with it, never their parts; DELENT of an instance
 * takes it out of its assembly. */
void CREASS(const int* assembly_class, int* assembly, int* ifail);

/* An instance of part in assembly, appended to the assembly's instances.
 * part: a live body or assembly (KI_bad_tag, KI_wrong_class otherwise); an
 * assembly that is the assembly itself or holds it through its instances
 * gives KI_assembly_cycle. instance_class must be KI_instance_positioning
 * (5071; KI_bad_token otherwise). transform: 0 for none, or a live
 * transformation (CREROT, CRETRA), kept by tag and not applied to the part.
 * A part deleted later leaves its instances naming the dead tag (asking its
 * class gives KI_bad_tag). */
void CREINS(const int* assembly, const int* part, const int* instance_class, const int* transform, int* instance,
            int* ifail);

/* Reads a part from a transmit file: the least a transmit reader can be,
 * for this layer reads no transmit form. name holds name_length characters
 * (not ended by a NUL; 0 .. KI_max_file_name, KI_bad_count below 0 and
 * KI_bad_name above); the file is that name with the extension of the
 * transmit form in force (interface parameter KI_param_transmit_form): for
 * text ".x_t", ".xmt_txt", ".X_T", then ".XMT_TXT"; for binary ".x_b",
 * ".xmt_bin", ".X_B", then ".XMT_BIN". When
 * no such file exists as a regular file that can be opened for reading:
 * KI_file_not_found (58); otherwise KI_transmit_unsupported (9001). No
 * entity is made either way; the test hook pk_layer_set_transmit_part
 * (pk.h) gives a part instead, once, and pk_layer_set_transmit_version_failure
 * makes a file found fail the version check (KI_transmit_version_failed). */
void GETMOD(const int* name_length, const char* name, int* part, int* ifail);

/* --- Attributes ---------------------------------------------------------- */

/* (attribute calls) */

/* Attribute definitions are entities (class KI_class_attribute_definition)
 * found by name. Two exist in every session from its start (no call makes
 * them): "SDL/TYSA_COLOUR" (three real fields: red, green, blue) and
 * "SDL/TYSA_TRANSLUCENCY" (one real field), both of class
 * KI_attribute_class_1, owned by faces, edges and bodies. The layer makes
 * them when a definition is first looked up or a roll-back mark is first
 * set, whichever comes first, so that no roll-back ever undoes them. A
 * definition is never deleted: DELENT of one gives KI_wrong_class.
 *
 * An attribute (class KI_class_attribute) holds values for the fields of
 * its definition, one value per field, and belongs to one topological
 * entity; an entity's attributes are kept in the order made. DELENT of an
 * attribute takes it off its owner; deleting the owner deletes them. A
 * roll-back undoes a made attribute like any other entity.
 *
 * Names: name_length characters of name (not ended by a NUL), 1 ..
 * KI_max_attdef_name, none of them NUL: KI_bad_name otherwise (KI_bad_count
 * for a length below 0). */

/* The definition of that name in *definition, or 0 when there is none (the
 * call succeeds). */
void ENDFNM(const int* name_length, const char* name, int* definition, int* ifail);

/* A new definition. count (3) lists go with count tokens: each of
 * KI_attdef_class, KI_attdef_owner_types and KI_attdef_field_types once, in
 * any order (KI_bad_token otherwise). Each list is an integer list
 * (KI_class_integer_list; KI_wrong_list_type for another kind) holding:
 *   KI_attdef_class        one class token, KI_attribute_class_1 .. _7;
 *   KI_attdef_owner_types  1 to 6 distinct classes among KI_class_vertex ..
 *                          KI_class_body (5001 .. 5006);
 *   KI_attdef_field_types  0 to KI_max_attdef_fields field types
 *                          (KI_attribute_field_integer, _real, _string).
 * Other values give KI_bad_token, a field list longer than that
 * KI_out_of_range. A name that is taken already gives KI_duplicate_item
 * (1059). The lists are read, not kept: the caller deletes them. */
void CRATDF(const int* name_length, const char* name, const int* count, const int* tokens, const int* lists,
            int* definition, int* ifail);

/* An attribute of definition on entity, with its values: int_count
 * integers, real_count reals (numbers), string_count strings whose lengths
 * (string_lengths, each 0 or more) add up to char_count characters, given
 * one after the other in chars. The counts must equal the definition's
 * integer, real and string fields (KI_bad_field otherwise); the values fill
 * those fields in their order. An array may be null when its count is 0.
 * A negative count or length gives KI_bad_count, a real that is not a number
 * KI_bad_value. entity: a live entity (KI_bad_tag) whose class is among the
 * definition's owners; otherwise KI_owner_not_allowed (357), the layer's
 * answer to a vertex given an attribute of faces and edges. The attribute's
 * tag goes to *attribute, which may be null. */
void CREATT(const int* entity, const int* definition, const int* int_count, const int* ints, const int* real_count,
            const double* reals, const int* string_count, const int* string_lengths, const int* char_count,
            const char* chars, int* attribute, int* ifail);

/* --- Checks and mending --------------------------------------------------- */

/* (check calls) */

/* What the checks find (CHCKEN, PK_BODY_check; tokens in pk_tokens.h).
 * First the graph: every face (of a solid or sheet body, but the back of a
 * lamina: a sheet's face without a surface whose loops run the other way over
 * those of a face with one, which the body's shape leaves out), edge and
 * vertex must carry its geometry; each that lacks it is a fault 13803, and then
 * nothing else is checked. Then the body's Open CASCADE shape is checked
 * shell by shell (a wire or acorn body whole) by Open CASCADE's checker,
 * with its geometric controls, and what it finds becomes:
 *   13818  a vertex off its edge's curve (entity: the edge);
 *   13822  a vertex off a face's surface (the face);
 *   13823  an edge off a face's surface, without a (u, v) curve there, or
 *          not same-parameter (the face);
 *   13804  a self-intersecting loop, or crossing loops (the face);
 *   13826  an open, badly oriented or badly nested loop (the face); faces of
 *          a shell badly oriented (the shell);
 *   13803  a face without a surface, an edge without a curve;
 *   13808  an invalid 3D curve (the edge);
 *   13812  anything else it finds (the entity where it lies).
 * Then each vertex whose point was given (ATTGEO) on each edge whose curve
 * was given: farther than the kernel's precision (1e-8 m) from the curve's
 * end, 13818 (the edge); from a face's surface there (a face whose surface
 * was given), 13822 (the face). (Completion widens a vertex's tolerance to
 * reach its edges, which Open CASCADE's checker then accepts; geometry an
 * Open CASCADE operation made keeps the tolerances it was made with.)
 * Then each solid's volume (13801, the body, when negative); the senses of
 * its shells' faces (pk_topology.h's shell senses): 13826 on each face turned
 * against the other faces of its shell, 13828 on each shell turned wholly
 * the wrong way for its place (a void whose faces point out of it) while
 * another shell is not (a solid turned wholly inside out is the one fault
 * 13801); every B-spline
 * curve and surface of the body (13808 when not G1 at an inner knot, and a
 * degenerate curve), and every face on a cone or sphere whose apex or pole
 * lies in the face with no vertex there (13825). Faults on parts of the
 * shape that are not entities (seams, degenerate edges, the vertices
 * completion made) are given on their face. The same fault of the same
 * entity is given once.
 * Last, Open CASCADE's tests of the body's faces, edges and vertices against
 * each other (BOPAlgo_ArgumentAnalyzer's self-interference test, which also
 * intersects each face that is not on a plane, cylinder, cone, sphere or
 * ring torus with itself, and its small-edge test):
 *   13805  a face whose surface cuts itself inside the face (the surface,
 *          or the face when its surface has no tag);
 *   13804  edges or vertices of one face that cross or touch away from the
 *          vertices they share (the face);
 *   13816  two faces that cross or touch away from the edges and vertices
 *          they share (a tag list of the two faces, which the caller deletes
 *          with the entity list; PK_BODY_check gives the faces as entity_1
 *          and entity_2), at a point where they meet;
 *   13834  with it, when the two faces lie in two shells: the shells cross
 *          (the second shell; PK_BODY_check's entity_2 the first);
 *   13821  an edge shorter than its vertices' tolerances (the edge);
 *   13829  these tests could not be made: Open CASCADE failed, or they ran
 *          past their bound, a tenth of the call's time budget (30 s
 *          without one); the body.
 * A check stopped by the call's time budget ends with KI_over_time_budget;
 * neither is a body found sound. The check is approximate: Open CASCADE's
 * own tolerances decide. */

/* Checks a body. n_options (0 or more) options may be given in options
 * (null when 0); they are not read: every check runs. *n_faults receives
 * the number of faults. With faults, three new lists (the caller deletes
 * them; a position list with the real lists it holds, an entity list with
 * the face lists of its 13816 faults): *faults an integer
 * list of the fault tokens, *entities a tag list of the faulty entity of
 * each (a body, shell, face, edge, curve or surface), *positions a tag list
 * of one real list per fault holding a position near it (x, y, z in
 * metres; the origin for a fault 13803, whose entity has no geometry to
 * place it); all in one order. Without faults the three are 0 and no list is
 * made. Codes: KI_bad_tag, KI_wrong_class (not a body), KI_bad_count,
 * KI_null_argument; a code of completion (Open CASCADE refused the body's
 * shape); KI_aborted. The body is not changed. */
void CHCKEN(const int* body, const int* n_options, const int* options, int* n_faults, int* faults, int* entities,
            int* positions, int* ifail);

/* Mends a body: Open CASCADE's shape healing (ShapeFix_Shape) on a copy of
 * its shape, which takes the body's place only when it passes the checks of
 * CHCKEN (above) with no fault: *state KI_mend_done (15501), the body made
 * anew, every entity the healing kept or changed keeping its tag and
 * attributes, entities it removed deleted, new ones given new tags.
 * Otherwise *state KI_mend_failed (15502) and the body is as it was (the
 * call succeeds). option: 1 (KI_bad_token otherwise). A body with faults
 * 13803 (geometry missing) cannot be mended (15502). Codes: KI_bad_tag,
 * KI_wrong_class (not a body), KI_null_argument, KI_aborted, a code of
 * completion. */
void MENDEN(const int* body, const int* option, int* state, int* ifail);

/* --- Tolerances and mass properties ---------------------------------------- */

/* (tolerance and property calls) */

/* Tolerances. Every edge and vertex of a body has a tolerance: how far its
 * geometry may lie from where the entities around it meet (Open CASCADE's
 * tolerance of the edge or vertex, in metres here). A body's entities start
 * with the tolerances its completion or the operation that made it gave
 * them. A vertex's tolerance is never below those of its edges, an edge's
 * never below those of its faces: setting one keeps that order by raising
 * the others (never lowering them).
 *
 * The tolerance SETLEN gives is kept with the edge or vertex itself: every
 * later form of the body keeps at least that tolerance there, whether its
 * shape is made again from the graph (after ATTGEO, DETGEO, PIERCE, SCRIBE)
 * or comes from an operation on the shape (NEGENT, sweeps, sewing,
 * repairs). The entity's tolerance is the larger of the one SETLEN gave and
 * the one its geometry needs: SETLEN never lowers it below what the
 * geometry needs, nor below what an earlier SETLEN gave once a call has
 * used the body's shape since (layer-defined). Setting tolerances costs no
 * work on the body's shape: the shape takes them all at once when a call
 * next needs it. A roll-back to a mark set before SETLEN gives back the
 * tolerance the entity had. */

/* Sets the tolerance of an edge or a vertex to tolerance metres. The entity
 * keeps its tag: results receives a new tag list (the caller deletes it)
 * holding that tag, and *second is 0 (layer-defined: this layer never
 * replaces the entity). A vertex given a tolerance below one of its edges'
 * gets that edge's tolerance instead; an edge given one below one of its
 * faces' gets the face's; an edge's vertices are raised to the edge's new
 * tolerance where below it. Codes: KI_bad_tag; KI_wrong_class for
 * anything but an edge or vertex of a body; KI_bad_value for a tolerance
 * that is not a number; KI_bad_tolerance (1043, layer-defined) for a
 * tolerance below 1e-8 m or above a tenth of the edge's length (a vertex:
 * of its shortest edge's; a vertex without edges has no upper limit); the
 * code of its body's completion (KI_geometry_missing). A failing call
 * changes nothing. */
void SETLEN(const int* entity, const double* tolerance, int* results, int* second, int* ifail);

/* The tolerance of an edge or a vertex of a body, metres. Codes as SETLEN's
 * (no KI_bad_tolerance). */
void OUTLEN(const int* entity, double* tolerance, int* ifail);

/* Mass properties of count bodies (entities[count], all solids or all
 * sheets), at unit density, exact (Open CASCADE's integration of the
 * faces, to the accuracy of its Gauss points; accuracy is checked but not
 * needed). token: KI_mass_amount, KI_mass_centre or KI_mass_inertia (14001
 * .. 14003, KI_bad_token otherwise); every list is made whichever is given.
 * accuracy: above 0 and at most 1 (KI_bad_value otherwise). Five new real
 * lists (layer-defined), which the caller deletes:
 *   area     1 real: the area of the faces, square metres;
 *   volume   1 real: the signed volume, cubic metres (below 0 for an inside
 *            out solid); 0 for sheets;
 *   centre   3 reals: the centre of the volume (solids) or of the area
 *            (sheets), metres;
 *   mass     1 real: the volume (solids) or area (sheets) times the density 1;
 *   inertia  9 reals: the moments of inertia about the centre, row by row
 *            (xx, xy, xz, yx, ..., zz), of the volume (kg m^2 at a density of
 *            1 kg/m^3) or of the area (at 1 kg/m^2).
 * Codes: KI_bad_count (count below 1), KI_null_argument, KI_bad_tag,
 * KI_wrong_class (not a body, or a wire or acorn body), KI_duplicate_item (a
 * body twice), KI_mixed_body_types, KI_zero_amount (no volume or no area: no centre), the code of a body's
 * completion. Nothing is written on failure. */
void MASSPR(const int* entities, const int* count, const int* token, const double* accuracy, int* area, int* volume,
            int* centre, int* mass, int* inertia, int* ifail);

/* --- Sewing, subtraction and offsets ---------------------------------------- */

/* (sewing calls) */

/* Subtracts the solids of tools from the solid body target, one tool after
 * the other (Open CASCADE's Boolean cut). tools: a tag list of solid bodies,
 * or (layer-defined) one solid body's tag. The target keeps its tag, and its
 * faces, edges and vertices theirs where the cut kept or trimmed them (with
 * their attributes); the faces the tools left are new. The tools are
 * deleted. Each solid of the result is one body: the first is the target,
 * any further one a new body. results receives a new tag list, which the
 * caller deletes, of those bodies (the target first); n_results their
 * number. Codes: KI_bad_tag; KI_wrong_class for a target or tool that is
 * not a solid body, or a tools list that is no tag list; KI_tool_is_target
 * when the target is among the tools; KI_body_repeated for a tool given
 * twice; KI_out_of_range for an empty list; KI_geometry_missing for a body
 * that cannot be completed; KI_non_manifold (547) when a result solid has an
 * edge of more than two faces; KI_nothing_left when no solid is left;
 * KI_invalid_geometry when Open CASCADE fails or gives a solid that is not
 * valid; KI_aborted after KABORT. A failed call changes nothing. */
void SUBBYS(const int* target, const int* tools, int* results, int* n_results, int* ifail);

/* Offsets the faces of a solid or sheet body by offset metres (outwards,
 * along the faces' normals; negative inwards), with Open CASCADE's offset
 * by join, arcs closing the gaps at convex edges. The body keeps its tag
 * and its faces theirs (each offset face is the one it came from, with its
 * attributes). |offset| at least 1e-8 m and at most 1000 m, tolerance above
 * 0 (metres; the offset's coincidence tolerance, at most 1e-5 m: a larger
 * value is taken as 1e-5 m) (KI_bad_value). option_1 .. option_4 and
 * option_5 are accepted and not read (layer-defined). state receives 0 on
 * success. Codes: KI_bad_tag, KI_wrong_class (not a solid or sheet body),
 * KI_geometry_missing, KI_offset_failed (1072) when Open CASCADE cannot
 * offset the body or gives no valid body of the same type, and at once,
 * before Open CASCADE starts, for a body that is not valid or whose edges
 * together are longer than 100 000 times |offset| (an offset that short
 * would run for minutes, deaf to KABORT and the time budget), KI_aborted
 * after KABORT. A failed call changes nothing. */
void OFFABY(const int* body, const double* offset, const int* option_1, const int* option_2, const int* option_3,
            const int* option_4, const double* tolerance, const int* option_5, int* state, int* ifail);

/* --- Repairs, merging, simplification and splitting ------------------------- */

/* (repair calls) */

/* MERGEN, SIMPEN and SPLTEN work on a copy of the body's shape and take the
 * result as the body's new form; entities kept or changed keep their tags
 * and attributes, pieces of a split entity carry copies of its attributes.
 * A failing call changes nothing. All are approximate: Open CASCADE's
 * shape upgrade tools stand for the kernel's own. */

/* Merges redundant topology of a solid or sheet body: edges that run on in
 * the same curve between the same faces become one, and the vertices
 * between them go (ShapeUpgrade_UnifySameDomain, edges only). Faces are
 * never merged, so every face keeps its tag and attributes. Codes:
 * KI_null_argument, KI_bad_tag, KI_wrong_class, the completion code,
 * KI_nothing_merged (48) when there was nothing to merge (the body as it
 * was), KI_repair_failed when the result is not valid. */
void MERGEN(const int* body, int* ifail);

/* Simplifies the geometry of a solid or sheet body: a face on a B-spline
 * (or other free-form) surface that lies within 1e-8 m of a plane,
 * cylinder, cone, sphere or torus gets that surface
 * (ShapeCustom_Surface::ConvertToAnalytical); option must be
 * KI_simplify_geometry (else KI_bad_token). *count: the faces simplified (0
 * changes nothing). Codes besides: KI_null_argument, KI_bad_tag,
 * KI_wrong_class, the completion code, KI_repair_failed when the result is
 * not valid. */
void SIMPEN(const int* body, const int* option, int* count, int* ifail);

/* Splits the closed faces (periodic in a direction, with a seam) and the
 * closed edges (one vertex) of a solid or sheet body: each closed face at
 * *split_points points (1 to 16; KI_bad_value otherwise) in its closed
 * direction(s) (ShapeUpgrade_ShapeDivideClosed), then each closed edge that
 * is left in two (ShapeUpgrade_ShapeDivideClosedEdges). The first piece of
 * a split entity keeps its tag; the others are new and carry copies of its
 * attributes. A body with nothing closed is left as it was (ifail 0).
 * Codes: KI_null_argument, KI_bad_tag, KI_wrong_class, the completion code,
 * KI_repair_failed when the result is not valid. */
void SPLTEN(const int* body, const int* split_points, int* ifail);

#ifdef __cplusplus
}
#endif

#endif
