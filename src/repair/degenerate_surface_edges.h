// Degenerate (pole) edges of a face's domains on a surface whose side
// collapses to a point: a loop whose (u, v) boundary reaches a pole side and
// leaves it elsewhere along the side gets a pole edge along the side between
// the two points (an entry without a 3D edge, edgeptr 0, carrying the (u, v)
// line); a loop that wraps around the closed direction (a cap round a pole)
// gets a pole domain, a vertex loop at the pole with its (u, v) line along
// the pole side; vertex loops are given lines along their nearer side. Curve
// ends within min(1e-4, 0.001 of the range) of a pole side, whose surface
// point lies within the model's point tolerance of the side's, are moved
// onto it.
//
// Pole codes: 0 none, 1 the range start side is a point, 2 the end side, 3
// both. Ranges {u_min, v_min, u_max, v_max}.
#ifndef KW_REPAIR_DEGENERATE_SURFACE_EDGES_H
#define KW_REPAIR_DEGENERATE_SURFACE_EDGES_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_face;

// The pole edges and domains of face face_id for its pole codes: nothing (0)
// when an entry has no (u, v) curve; else the u sides when pole_u is set and
// the v sides when pole_v is set; the sum of their results. New pole
// vertices take slots from *count on (the block grows as needed). -1 after
// "WARN : Unable to process surface domain for surface id %d\n" and "WARN :
// ... Problem at %f %f %f\n", "WARN : Unable to process degenerate surface
// edges for surface id %d\n" (a pole domain needed at a side that is no pole)
// or "... for surf id %d\n" (both pole domains needed, the surface has one
// pole); the face keeps what was done before the failure.
int process_degenerate_surface_edges(gco_block* block, int32_t face_id, int32_t pole_u, int32_t pole_v,
                                     int32_t* count);
int process_degenerate_surface_edges_u(int32_t code, gco_block* block, int32_t face_id, int32_t* count);
int process_degenerate_surface_edges_v(int32_t code, gco_block* block, int32_t face_id, int32_t* count);

// The passes over the domains that snap curve ends onto the pole sides of
// direction d (1: the sides u_min, u_max; 2: v_min, v_max) where the surface
// of slots (when given) puts them within the model's point tolerance
// (run_options.catia_point_tol) of the side, and insert pole
// edges where a loop's link meets a pole side (at most 10 passes; a second
// link on a side in one domain waits for the next pass). *inserted: 1 for
// each side that got an edge. 0; -1 ("WARN : Unable to process surface
// domain for surface id %d\n") for a link that jumps in the other
// coordinate away from a pole.
int process_surface_domain(gco_data* slots, gco_face* face, int32_t surface_id, const double range[4], int32_t code,
                           int32_t closed_other, int32_t d, int32_t* inserted);

// Gives every vertex loop (one entry, negative edgeptr) a (u, v) line along
// the side nearer its vertex (direction 1: the u sides, 2: the v sides).
// 0; -1 ("Error in processing vertex loop domain surface id %d\n") when the
// surface corners cannot be evaluated.
int process_vertex_loop_domains(gco_block* block, gco_face* face, const double range[4], int32_t d);

// Twice the signed area of domain l along u (axis 1) or v (axis 2) from its
// curves; -1 when l is not a domain.
int domain_area(gco_face* face, int32_t l, int32_t axis, double* area);

// For a face of one loop of two entries on one edge: a pole edge in front of
// each link that lies on v_min or v_max. 0; -1 for another face.
int close_double_edge_loop_v(gco_face* face, const double range[4]);

#endif
