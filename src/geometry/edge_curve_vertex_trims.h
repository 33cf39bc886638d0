// The retrims of an edge curve to the edge's two vertices by the curve's
// kind, as trim_edge_curve_to_vertices (geometry/face_domains.h) runs them
// after a change of an edge's vertex: a conic's angles, a string's end points,
// a pcurve's extents (a closed pcurve is cycled when its vertices come in the
// wrong order, a vertex just beyond the knot range is clamped to it).
//
// Each takes the slots of a block of num_ents entities and an edge id whose
// curve is of the function's kind; the vertices are vertid[0] (the start) and
// vertid[1] (the end). Messages go to the error and warning levels whatever
// the debug switches (texts below).
#ifndef KW_GEOMETRY_EDGE_CURVE_VERTEX_TRIMS_H
#define KW_GEOMETRY_EDGE_CURVE_VERTEX_TRIMS_H

#include <cstdint>

struct gco_data;

// start_angle and end_angle become the parameters a and b of the start and
// end vertex on the conic. When a > b - 1e-7 and the two vertex points lie
// closer than 1e-5 or (b - a) hmajor is below 1e-7 (one vertex round the
// whole conic), b grows by 2 pi, for an edge that starts and ends at one
// vertex or lies on a full turn; two vertices at one point of a part arc
// keep their empty interval. A full turn whose ends still come in reverse
// order is put in order by a turn (the start below the range's end: b up a
// turn, else a down one). -1 when the start vertex cannot
// be projected, or after "Error in location of vertex trimming point on edge
// conic\n" (error level) when the end vertex cannot.
int trim_conic_edge_to_vertices(gco_data* slots, int32_t num_ents, int32_t edge_id);

// The string's first point (of its first section) becomes the start vertex's
// foot on the string and its last point (of its last section) the end
// vertex's. -1 when a projection fails or the string has no point.
int trim_string_edge_to_vertices(gco_data* slots, int32_t num_ents, int32_t edge_id);

// The pcurve is trimmed to [f, e], the parameters of the start and end
// vertex (set_gco_curve_extents, whose result is returned: the curve is cut
// down and its knots start at 0 after); nothing changes (0) when f and e already
// lie within the parameter tolerance d (about 1e-4 of length) of the knot
// range's ends, or of the extents of a trimmed curve.
//
// Vertices in reverse order (f > e - 1e-4 d) need a closed curve (its whole
// knot range tested), else "Error in vertex trimming points on edge bcurve -
// incorrect order\n" and -1. One vertex at both ends (|f - e| < d): at the
// range's start or end the edge takes the whole range; elsewhere the curve is
// cycled (joined with itself and trimmed to one period from the vertex),
// replaces the old pcurve in its slot, and "Error in vertex trimming points
// on edge bcurve\n" (error) and "Closed curve found - curve will be cycled
// and trimmed - WARNING only\n" (warning) are written. Two vertices in reverse
// order: the "incorrect order" error, the end moves up one period, and the
// curve is cycled and trimmed to [f, e] with the same warning. A failed cycle
// writes the "incorrect order" error again and gives -1.
//
// A vertex beyond the knot range by more than the tolerance l (about 0.001
// of length) writes "Error in vertex trimming points on edge bcurve - not on
// curve\n" and is clamped to the range's end, with a warning by how far it
// lies: up to 10 l "   ... continuing to process - WARNING only\n"; up to a
// tenth of the knot range A "   ... continuing to process - SEVERE
// WARNING\n"; up to 2 A "   ... continuing to process - VERY SEVERE
// WARNING!!\n"; beyond 2 A the result is -1 and the curve is unchanged.
// -1 also when a vertex cannot be projected or the pcurve has no knot range.
int trim_pcurve_edge_to_vertices(gco_data* slots, int32_t num_ents, int32_t edge_id);

#endif
