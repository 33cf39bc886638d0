// Linkage check of one B-rep solid in a slot array, as a converter hands back
// a B-rep entity block: the solid lists faces, the faces list edges that list
// them back and are used once each way, the edges' vertices list the edges and
// the solid, and every vertex lies at the end of its edge's curve and of the
// (u, v) curve of each use, on the face's surface. Every fault is written with
// log_error; the check reads only and changes nothing.
//
// Every id read from the block is checked against count before it is
// followed, so a damaged block is reported, never read outside its array.
#ifndef KW_PRIMITIVES_BREP_LINKAGE_H
#define KW_PRIMITIVES_BREP_LINKAGE_H

#include <cstdint>

struct gco_data;

// The distance tolerance of validate_brep_linkage, in model units (the square
// root of 1e-7, about 0.000316).
double brep_linkage_tolerance();

// check_brep_linkage with brep_linkage_tolerance().
int validate_brep_linkage(gco_data* slots, int32_t count, int32_t solid_id);

// 0 when nothing was reported, -1 otherwise. A slot that is not a B-rep solid
// gives "Error - entity %d is not a brep solid\n" and -1 at once; otherwise the
// whole solid is walked and every fault reported, then "Maximum distance error
// found was %f\n" when a vertex lay farther than tol from a curve or surface.
int check_brep_linkage(gco_data* slots, int32_t count, int32_t solid_id, double tol);

// Results of check_vertex_on_edge_use.
enum VertexUseCheck {
    VERTEX_USE_SOUND = 0,
    VERTEX_USE_NOT_A_VERTEX = 1,
    VERTEX_USE_NO_EDGE_LINK = 2,
    VERTEX_USE_NO_SOLID_LINK = 3,
    VERTEX_USE_OFF_CURVE = 4,
    VERTEX_USE_OFF_UV_CURVE = 5,
    VERTEX_USE_OFF_SURFACE = 6,
};

// Checks vertex vertex_id as one end of edge edge_id used at entry `use` of
// face face_id of solid solid_id: the links first (codes 1 to 3), then the
// distance to the end of the edge's curve (4), then the distance from the
// end of the use's (u, v) curve mapped onto the face's surface (5, or 6 when
// the vertex is off the surface itself). *distance is written for 4 to 6.
// A curve or surface that cannot be evaluated skips that test.
int check_vertex_on_edge_use(gco_data* slots, int32_t count, int32_t vertex_id, int32_t edge_id,
                             int32_t face_id, int32_t solid_id, double tol, int32_t use, double* distance);

#endif
