// The last stages of facetting a surface block: the traced facets (planar
// polygons in (u, v), possibly with holes) cut into triangles, then every
// facet point put on the surface and every triangle vertex given a surface
// normal.
#ifndef KW_FACET_BLOCK_TRIANGLES_H
#define KW_FACET_BLOCK_TRIANGLES_H

#include <cstdint>
#include <vector>

#include "facet/facet_records.h"
#include "gco/gco_block.h"

// Replaces the facets of the set by triangles in (u, v): each facet's holes
// are bridged to its outer polygon (bridge_facet_loops) and the resulting
// polygon is cut by triangulate_trace_polygon; every triangle (npoly 1,
// vertices 3, i, j, k) takes the normal of the facet it came from. Failures
// are scored: a facet whose holes cannot be bridged or that gives no
// triangle adds 5, one that gives some of its triangles adds 1; once the
// score reaches 50 the remaining facets are not triangulated. The old facet
// records are released whatever happens. 0, or -1 when the score reached 50
// or a facet record is malformed (counts that do not fit its list, or point
// numbers outside the set; the set then holds the triangles made so far).
int triangulate_facet_set(facet_set* set);

// Puts the points of the set's triangles on surface surface_id and fills each
// record's surface, normal (when its three points form one) and vertex
// normals. On a smooth surface each point is evaluated once at its (u, v)
// and its normal is shared; on a surface with creases each record evaluates
// its vertices at (u, v) clamped into the record's (u, v) box shrunk by a
// millionth of the surface's range (nothing for a plane) and extrapolates
// along the derivatives, and a point shared by several records ends at the
// mean of their estimates. A vertex normal that cannot be formed falls back
// to the record's normal. sense -1 (a face turned against its surface):
// the surface normals are turned round, so that they point the way the
// triangles face, as the record normals already do. 0; -1 with a message
// when a record holds more than one polygon, names a point outside the set,
// a (u, v) is not a number or the surface cannot be evaluated (records
// handled before keep their results).
int facet_points_and_normals(facet_set* set, gco_data* slots, int32_t surface_id, int sense = 1);

// Removes the points no facet of the set names (points of facets that were
// dropped or never traced, which nothing puts on the surface), keeping the
// others in their order and renumbering the facets' lists. Facet lists that
// name a point outside the set leave the set as it is. The number of points
// removed, or -1 when the set is malformed or memory runs out.
int32_t drop_unused_facet_points(facet_set* set);
// Makes the mesh boundary of the set's triangles run through the edges'
// points alone, so that faces facetted one by one meet along their shared
// edges at the same points. First the boundary triangles that stand for no
// part of the face are flipped with a neighbour (the flat ones a
// triangulation leaves along straight runs of boundary points, and those that
// putting the boundary points back onto a curved boundary turned over), so
// that every boundary side lies on a proper triangle.
// Then every point of edge_uv (2 doubles per point) that lies strictly
// inside a boundary side of the mesh in (u, v) is put in: a new point
// (placed on the surface later with the others) splits the triangle of that
// side; one at a boundary point makes that point an anchor (as are the
// points marked in anchors, ids past its end not, and the points on a pole
// side).
// A side that runs to a point on a degenerate (pole) side of the surface
// stands for the edge from its other end straight to the pole: pole[id] is
// 1 for a point on a pole side of constant u, 2 of constant v (0, or past
// its end, for none), and the edge points on the way are put in too.
// Then every chain of other boundary points between two anchors, running
// straight in (u, v) (points where grid lines crossed the boundary), moves
// into the face by a small part of its triangles' height, and the sliver
// between the two anchors and the moved chain is filled with triangles. A
// chain whose move or fill would turn a triangle over stays as it is. No
// triangle grows, so the chord error does not either. Records that are not
// triangles stay as they are. The number of points taken off the boundary,
// or -1 when the set is malformed or memory runs out (the facets are then as
// they were; points put in stay unused).
int32_t stitch_boundary_to_edge_points(facet_set* set, const std::vector<char>& anchors,
                                       const std::vector<double>& edge_uv, const std::vector<char>& pole = {});

#endif
