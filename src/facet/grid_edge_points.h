// Grid values and edge points of a solid's faces: a face's surface fitted once
// to the face's (u, v) domain and given the u and v values of its parameter
// grid, and the vertex and edge points of the solid's boundaries in the point
// store, shared where edges meet, with each point's (u, v) on both faces of
// its edge.
#ifndef KW_FACET_GRID_EDGE_POINTS_H
#define KW_FACET_GRID_EDGE_POINTS_H

#include <cstdint>

#include "facet/facet_point_store.h"
#include "facet/facet_records.h"
#include "gco/gco_block.h"

// One vertex at the ends of the solid's face edges.
struct facet_vertex_record {
    int32_t point;         // the vertex's he_id; once stored, its index in the point store
    double org[3];         // vertex position
    int32_t ncurves;       // entries of the two lists
    int32_t* edge_index;   // per edge of the vertex: its edge record, or -10 for an edge of no face of the solid
    int32_t* edge_end;     // 0 when the vertex is that edge's vertid[0], 1 when its vertid[1]
};

// Grid values of surface block i: the face of the block (found through the
// first edge of its edge list) has its surface fitted to its (u, v) domain
// unless it already carries the facetting attribute 11011; then the grid
// values by surface type (psurface, tabulated cylinder, surface of revolution,
// ruled surface). Other types get no grid values and 0. -1 when a fitting step
// or the distribution fails.
int surface_segment_distribution(gco_data* slots, int i, facet_surface_block* blocks, double chord_tol);

// The vertex points and the points along every edge in the store, with their
// (u, v) on both faces of each edge: vertices moved onto their planar faces,
// each vertex's position stored (its record's point becomes the index), each
// edge divided into min(largest, n - 1) chord segments (n its edge_data_2, or
// npts when that is 0 or less), its end point indices set to its vertices' and
// the (u, v) of its points computed. 0, or -1 with a message.
int make_edge_points(gco_data* slots, int largest, int num_edges, facet_edge_record* edges, int num_vertices,
                     facet_vertex_record* vertices, facet_point_store* store);

// ---- Steps of the above, usable on their own ----

// Chord segments of a curve entity that keep the chord height within tol:
// arcs and ellipses from their radius of curvature, hyperbolas, parabolas and
// pcurves from sampled curvature (pcurves span by span), a string its
// point-to-point segments; 0 for any other type or a tolerance that is not
// positive (the curve cannot be divided).
int curve_chord_segment_count(gco_data* slots, int curve_id, double tol);

// n chord segments of the edge's curve: n + 1 parameters in t (the curve's
// range divided evenly), the n - 1 interior points appended to the store with
// their indices in ipts, npts n + 1, the first and last point in tpt. The lists
// must hold n + 1 values. 0, or -1 with "Error in calculating points on curve
// %s %d\n".
int edge_curve_points(gco_data* slots, int n, facet_edge_record* edge, facet_point_store* store);

// For a face on a psurface closed in u or v (psurface_param_range): when the
// box of the face's (u, v) curves covers less than 90 % of that direction's
// range and runs past its upper (lower) end, the NURBS knots of that direction
// move one period up (down), so that the face lies inside the range. Other
// surfaces, faces without curves and forms without knots are left alone.
// Returns 0.
int shift_closed_psurface_to_face(gco_data* slots, int face_id);

// Not built yet (each reports so at the debug level, returns 0 and changes
// nothing): fitting a face's surface to its domain.
int trim_surface_to_face_domain(gco_data* slots, int face_id);
int extend_surface_to_face_domain(gco_data* slots, int face_id);

// Grid values of block i on a psurface, tabulated cylinder, surface of
// revolution or ruled surface: evenly spaced u and v values over the
// surface's range (replacing any the block had), as many in each direction as
// keep the chord height of the surface's iso-lines within chord_tol. 0, or -1
// with "Failure to evaluate nsegs for <surface> %s %d\n" when the surface
// cannot be evaluated or its range is unbounded.
int psurf_segment_distribution(gco_data* slots, int i, facet_surface_block* blocks, double chord_tol);
int tcyl_segment_distribution(gco_data* slots, int i, facet_surface_block* blocks, double chord_tol);
int srev_segment_distribution(gco_data* slots, int i, facet_surface_block* blocks, double chord_tol);
int rsurf_segment_distribution(gco_data* slots, int i, facet_surface_block* blocks, double chord_tol);

#endif
