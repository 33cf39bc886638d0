// Edge points of a solid's faces: the vertex and edge points of the solid's
// boundaries in the point store, shared where edges meet, with each point's
// (u, v) on both faces of its edge. The grid values of the faces' surfaces
// come from facet/grid_line_distribution.h, included here for the callers
// that set up both.
#ifndef KW_FACET_GRID_EDGE_POINTS_H
#define KW_FACET_GRID_EDGE_POINTS_H

#include <cstdint>

#include "facet/facet_point_store.h"
#include "facet/facet_records.h"
#include "facet/grid_line_distribution.h"
#include "gco/gco_block.h"

// One vertex at the ends of the solid's face edges.
struct facet_vertex_record {
    int32_t point;         // the vertex's he_id; once stored, its index in the point store
    double org[3];         // vertex position
    int32_t ncurves;       // entries of the two lists
    int32_t* edge_index;   // per edge of the vertex: its edge record, or -10 for an edge of no face of the solid
    int32_t* edge_end;     // 0 when the vertex is that edge's vertid[0], 1 when its vertid[1]
};

// The vertex points and the points along every edge in the store, with their
// (u, v) on both faces of each edge: vertices moved onto their planar faces,
// each vertex's position stored (its record's point becomes the index), each
// edge divided into min(largest, n - 1) chord segments (n its edge_data_2, or
// npts when that is 0 or less), its end point indices set to its vertices' and
// the (u, v) of its points computed. 0, or -1 with a message.
int make_edge_points(gco_data* slots, int largest, int num_edges, facet_edge_record* edges, int num_vertices,
                     facet_vertex_record* vertices, facet_point_store* store);

// ---- Steps of the above, usable on their own ----

// n chord segments of the edge's curve: n + 1 points spaced by the curve's
// chords (a pcurve through pcurve_edge_points, a conic evenly in angle, a
// straight string evenly along it, a string of several segments evenly along
// all its points), their parameters in t (the curve's range from
// get_gco_curve_extents, at the points' normalised parameters), the n - 1
// interior points appended to the store with their indices in ipts, npts
// n + 1, the first and last point in tpt; with SOLDIAGS the indices are
// listed. The lists must hold n + 1 values. 0, or -1 with "Error in
// calculating points on curve %s %d\n".
int calc_edge_points(gco_data* slots, int n, facet_edge_record* edge, facet_point_store* store);

// The n + 1 points (3 doubles each) that calc_edge_points places on the
// edge's curve for n chord segments, and their normalised parameters. 0, or
// -1 when n is no count or the curve cannot be evaluated to finite points.
int edge_chord_points(gco_data* slots, const facet_edge_record* edge, int n, double* points, double* params);

// n + 1 points (3 doubles each) of a pcurve edge and their parameters
// normalised to 0 .. 1 at the integer counts of its segment count function,
// refined on the surfaces of the edge's faces at chord height tol (the
// refinement may not apply; its result does not matter) and stretched to n
// segments. A curve of another type goes to curve_points_by_type, whose
// result is returned (1 for a type it does not take). 0, or -1.
int pcurve_edge_points(gco_data* slots, const facet_edge_record* edge, double tol, int n, double* points,
                       double* params);


#endif
