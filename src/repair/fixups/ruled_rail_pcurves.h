// Rails of a ruled surface as polynomial B-spline pcurves, so that the
// solid fix's surface redefinition can replace the ruled surface by a
// psurface between them. A rail is a generator curve: a conic, a string or
// a pcurve.
//
// Every fitted result is a C1 chain of s Bezier spans of order k (degree
// k - 1), each fitted to samples with prescribed end tangents: the control
// polygon is the first sample, the inner points 1 .. k - 2 of every span and
// the last point of the last span ((k - 2) s + 2 points); the knots hold the
// first breakpoint k - 1 times, every inner one k - 2 times and the last
// k - 1 times. Such a pcurve is of form 'n', unweighted, with its origin at
// its first point (so its first control point is (0, 0, 0)), extents its
// first and last knot and its flags 0.
//
// The input curves are never changed; every result is a new pcurve the
// caller frees (free_pcurve). No messages are written, but for the ruled
// surface conversion's error line.
#ifndef KW_REPAIR_FIXUPS_RULED_RAIL_PCURVES_H
#define KW_REPAIR_FIXUPS_RULED_RAIL_PCURVES_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_conic;
struct gco_generator;
struct gco_pcurve;

// The rail as a pcurve within tol: a conic fitted (conic_to_pcurve_by_tol),
// a string as its degree-1 pcurve, a rational pcurve made polynomial, any
// other pcurve copied (a form 's' or 'z' copy gets its clamped knots). 0; -1
// for another curve kind or a failed conversion.
int curve_to_rail_pcurve(const gco_generator* rail, double tol, gco_pcurve** out);

// The rail again for the degree of the other rail: a circular arc (or a
// rational pcurve within 1e-6 of one) by the arc tables, which choose their
// own degree; another conic or rational pcurve at that degree; a string of
// degree 1; any other pcurve copied. 0 or -1.
int curve_to_rail_pcurve_of_degree(const gco_generator* rail, int32_t degree, gco_pcurve** out);

// A polynomial pcurve within tol of a rational one: its spans refitted with
// a common order from 4 up to at most 10 (degree 3 to 9). 0; -1 when a fit
// fails.
int rational_pcurve_to_polynomial(gco_pcurve* pcurve, double tol, gco_pcurve** out);

// The pcurve refitted span by span at the degree (3 or more). 0; -1 when a
// fit fails or the degree is below 3.
int pcurve_to_degree(gco_pcurve* pcurve, int32_t degree, gco_pcurve** out);

// The degree and span count the arc tables give for an arc of the radius
// (model units, scaled to millimetres by the run's unit) and sweep (radians)
// within the tolerance. 0; -1 (outputs unwritten) for a sweep that is not
// a number in (0, 2 pi], which the tables have no column for.
int arc_approximation_size(double radius, double sweep, double tol, int32_t* degree, int32_t* spans);

// A circular arc by the tables (arc_approximation_size, arc_to_pcurve). 0;
// -1 when the conic is no circular arc or the conversion fails.
int arc_to_pcurve_by_table(const gco_conic* conic, double tol, gco_pcurve** out);

// A circular arc as spans spans of the degree, its knots in angle units
// from start_angle to end_angle. 0; -1 when the conic is no circular arc or
// a span fit fails.
int arc_to_pcurve(const gco_conic* conic, int32_t degree, int32_t spans, gco_pcurve** out);

// Replaces the ruled surface of slot id by the psurface between its two
// rails made pcurves within tol (the second one again at the first one's
// degree when theirs differ, or the other way round; the first reversed
// when the surface's jdir is 1). 0 with the slot holding the psurface (type
// 7); -1 with the ruled surface unchanged when a rail cannot be converted,
// or the join's code, written as "Error in conversion of ruled surface to
// psurface %d\n".
int ruled_surface_rails_to_psurface(gco_data* slots, int32_t id, double tol);

#endif
