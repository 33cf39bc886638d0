// Fixes, tolerances, repairs and check analysis around the building of one
// kernel body: vertex fixes before the kernel, vertex tolerance multipliers,
// kernel curve and surface degeneracy fixes, tolerant modelling of edges and
// vertices, kernel repairs, body check fault analysis and short-edge
// deletion.
//
// Lengths in the GCO block are model units; lengths handed to the kernel are
// metres (model lengths divided by the kernel scale, ps_kernel.h). Bad
// topology (ids outside the block, missing entities, unreadable loops) is
// skipped with a message; no routine here stops the build of a body.
#ifndef KW_PARASOLID_PS_BODY_FIXES_H
#define KW_PARASOLID_PS_BODY_FIXES_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

struct gco_face;

// Vertex spikes and degenerate pcurves of the solid's faces: every edge is
// visited once (from the face that uses it in the positive sense), its
// pcurve ends fixed (option fix_degen), its vertices moved onto their
// curves and their spikes removed. 0.
int fix_solid_vertices(gco_block* block, int32_t solid);

// The spike at a vertex of two edges of the face: when the two curves run
// back along each other, both are cut back to where they separate and the
// vertex moves there. -1 when the entity is not a vertex, no loop edge of
// the face ends at it, an edge found is null or a projection, evaluation or
// extent fails; 0 when there is no spike or the search gives up; otherwise
// the sum of the two trim results.
int fix_vertex_spike(gco_block* block, int32_t face, int32_t vertex);

// Curve a evaluated at t (with its tangent), that point projected onto curve
// b and b evaluated there: the cosine of the two tangents times both senses,
// the distance of the two points and the parameter on b. Points and
// tangents go to the arrays when they are not null. 0, or -1 when an
// evaluation or the projection fails or a tangent has no length.
int curve_pair_tangent_cosine(gco_block* block, int32_t a, int32_t b, double t, int sense_a, int sense_b,
                              double point_a[3], double tangent_a[3], double point_b[3], double tangent_b[3],
                              double* cosine, double* distance, double* parameter_b);

// Vertex edge-curve tolerance multipliers (option vertex_check): where the
// curves of a loop corner cross off its vertex, the vertex's VERTEX_TOL_MULT
// is set so that its VERTEX_TOL reaches 1.01 times that distance, and every
// VERTEX_TOL of the solid's vertex id range is multiplied by its
// multiplier. 0, or -1 when a corner failed.
int check_vertex_edge_curve_tolerances(gco_block* block, int32_t solid);

// The multiplier of the corner at the end of loop entry e1 of the face,
// whose next loop edge is entry e2 (entries counted over all loops). 0, or
// -1 when the corner vertex is not a vertex or a projection or evaluation
// fails.
int set_corner_tolerance_multiplier(gco_block* block, const gco_face* face, int e1, int e2);

// Degeneracies of a kernel surface or curve (the tag may change). 0 when
// nothing is left to fix; non-zero when nothing was fixed.
int fix_kernel_surface(int* surface_tag);
int fix_kernel_curve(int* curve_tag);

// Kernel tolerances of an edge (factor: the tolerant-modelling factor) and
// of a vertex; the tag may change. 0, or -1 when every fallback was refused.
int set_edge_kernel_tolerance(gco_block* block, int32_t edge, int* edge_tag, int factor);
int set_vertex_kernel_tolerance(gco_block* block, int32_t vertex, int* vertex_tag);

// Another round of tolerant modelling for the faults of a body check (the
// check's token and entity lists). 0, or -1 when a fault cannot be mended by
// tolerances (nothing is changed then).
int retry_tolerant_model(int token_list, int entity_list, int faults, int factor, gco_block* block, int edges,
                         int vertices, int first_edge, int first_vertex, const int32_t* edge_ids,
                         const int32_t* vertex_ids, int* tags);

// Kernel repairs: the last repair call's error (0 when it succeeded); -1
// when there is nothing to repair.
int repair_kernel_edges(int count, const int* edge_tags);
int repair_kernel_faces(int count, const int* face_tags);
int repair_kernel_shells(int body_tag);

// Reads the result lists of a body check that found `faults` faults into
// tokens, entities and positions (`faults` entries each; position_list 0
// reads no positions and leaves positions empty; positions may then be null).
// A list that cannot be read leaves its entries 0. 0 when every list given
// was read, else the number of the first that was not (1 the tokens, 2 the
// entities, 3 the positions); -1 when faults is not between 1 and 2^20.
int read_body_check_faults(int faults, int token_list, int entity_list, int position_list, std::vector<int>* tokens,
                           std::vector<int>* entities, std::vector<int>* positions);

// Deletes the three result lists of a body check that found `faults` faults
// (none when faults is 0 or less), the lists the position list holds and the
// face lists the entity list holds for face-face faults (13816). 0,
// or -1 when the position list could not be read (its held lists stay).
int release_body_check_lists(int faults, int token_list, int entity_list, int position_list);

// Analysis of the faults a body check found: 10 when the body may be kept,
// 0 otherwise.
int analyse_body_check_faults(int body_tag, int token_list, int entity_list, int position_list, int faults,
                              gco_block* block, int32_t solid, const int* tags, int first_face, int faces,
                              int first_edge, int edges, const int32_t* edge_ids);

// The tolerances of the edges and vertices around the faces of the solid
// whose kernel tag is entity, at the debug level; only with the environment
// variable DEBUG_PRINT_FACE set. position: the fault's, metres.
void print_fault_face(int entity, const double position[3], gco_block* block, int32_t solid, const int* tags,
                      int first_face, int faces, int first_edge, int edges, const int32_t* edge_ids);

// Deletes edges shorter than the tolerances of their end vertices (factor:
// the tolerant-modelling factor), merging one end vertex into the other, and
// faces left with two edges that run along each other. A short seam edge
// that alone bounds its face, which the edge collapse refuses, takes the
// face with it. 0, or -1 when a deletion removed the solid itself.
int delete_short_edges(gco_block* block, int32_t solid, int factor);

// Whether the short edge at loop entry `entry` of the face (loop `loop`) may
// go because the curve of its neighbour at vertex (an end with two edges)
// already passes through its far vertex: 1 yes, 0 no, -1 when the vertex is
// at neither end of the edge in the loop. chord: the short edge's chord.
int short_edge_on_neighbour_curve(gco_block* block, const gco_face* face, int loop, int entry, int32_t vertex,
                                  double chord);

// Removes a face whose one loop holds two edges that run along each other
// within their tolerances: its first edge is replaced by the second in the
// neighbouring face.
void collapse_two_edge_face(gco_block* block, int32_t solid, int32_t face, int factor);

#endif
