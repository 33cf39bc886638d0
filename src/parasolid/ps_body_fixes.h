// Fixes, tolerances, repairs and check analysis around the building of one
// kernel body: vertex fixes before the kernel, vertex tolerance multipliers,
// kernel curve and surface degeneracy fixes, tolerant modelling of edges and
// vertices, kernel repairs, body check fault analysis and short-edge
// deletion.
//
// Not built yet: each leaves the solid and the body as they are, says so at
// the debug level and returns its neutral result (given per routine).
#ifndef KW_PARASOLID_PS_BODY_FIXES_H
#define KW_PARASOLID_PS_BODY_FIXES_H

#include <cstdint>

#include "gco/gco_block.h"

// Vertex spikes and degenerate pcurves of the solid's faces. 0.
int fix_solid_vertices(gco_block* block, int32_t solid);

// Vertex edge-curve tolerance multipliers. 0, or -1 when a corner failed.
int check_vertex_edge_curve_tolerances(gco_block* block, int32_t solid);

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

// Analysis of the faults a body check found: 10 when the body may be kept,
// 0 otherwise.
int analyse_body_check_faults(int body_tag, int token_list, int entity_list, int position_list, int faults,
                              gco_block* block, int32_t solid, const int* tags, int first_face, int faces,
                              int first_edge, int edges, const int32_t* edge_ids);

// Deletes edges shorter than the tolerant-modelling tolerance. 0, or -1 when
// a deletion removed the solid itself.
int delete_short_edges(gco_block* block, int32_t solid, int factor);

#endif
