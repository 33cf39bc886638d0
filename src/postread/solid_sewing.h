// The program's own sewing of B-rep and open solids, without the solid
// modelling kernel: the faces of the given solids are rebuilt into bodies.
// Small and sliver faces (narrower than 1.05 tolerances across,
// face_sliver_width) go first; then the end vertices of the free edges
// (edges of one face) that lie within the tolerance of each other are merged
// on a vertex grid, free edges are split where a sewing vertex lies on them,
// free edges that run between the same vertices and coincide are merged into
// edges of two faces (with a chosen or rebuilt curve), vertices whose edges
// fall apart into several fans get a twin per fan, edges that continue each
// other at a vertex of two edges are joined, and the faces are collected
// into connected bodies with consistent face orientation: a body whose every
// edge has two faces is a B-rep solid (26), one with a free edge an open
// solid (27, a sheet).
//
// Divisions: the driver and vertex merging (solid_sewing.cpp), the edge
// splitting and merging (sewing_edges.cpp), the vertex separation and edge
// joining (sewing_vertices.cpp).
//
// Slot states the sewing uses: a slot released by the sewing has its object
// and header freed and he_id -999 (free_gco_entity_slot) and may be reused by
// the sewing; a slot deleted with delete_gco_entity keeps its header (type 0)
// and he_id -1 and is never reused. Every id read from an object is checked
// against the block before it is followed.
//
// Result codes (sew_solids and the steps):
//   0     done (also when no body is left after the face removal)
//   -1    the small-edge removal of a body failed
//   1001  a body id is negative, outside the block, or no solid (26 or 27)
//   1002  the bodies hold fewer than two faces together
//   1003  memory exhausted
//   1004  an edge of a merged vertex does not end at that vertex
//   1005  a curve could not be evaluated, extended or split
//   1006  an edge is missing from its face's loops, or names a face that is
//         no face of the block
//   1007  a face edge curve could not be evaluated or split; a vertex fan
//         could not be followed
//   1008  the edges do not merge (ignored by the group step); an edge of a
//         new body is not in the loops of the face across it
//   1009  more bodies than the body list holds; a side direction that cannot
//         be computed while pairing more than two coinciding edges
#ifndef KW_POSTREAD_SOLID_SEWING_H
#define KW_POSTREAD_SOLID_SEWING_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

constexpr int SEW_OK = 0;
constexpr int SEW_BAD_BODY = 1001;
constexpr int SEW_TOO_FEW_FACES = 1002;
constexpr int SEW_NO_MEMORY = 1003;
constexpr int SEW_BAD_VERTEX_EDGE = 1004;
constexpr int SEW_CURVE_FAILED = 1005;
constexpr int SEW_EDGE_NOT_IN_FACE = 1006;
constexpr int SEW_FACE_CURVE_FAILED = 1007;
constexpr int SEW_NO_MERGE = 1008;
constexpr int SEW_TOO_MANY_BODIES = 1009;

// The sewing's debug switch: on while KW_DEBUG_SEW_SOLID is set (to any
// value), read afresh at each call of sew_solids; the edge and vertex steps
// read it too.
extern bool sew_debug;

// ---- Driver ------------------------------------------------------------------

// Sews the solids of bodies (count entries) of the block with tolerance tol
// (a length in model units). On return with 0, bodies holds the ids of the new
// bodies and *count their number, which is never more than the count given.
// The input solids end deleted; their faces, edges, vertices, surfaces and
// curves are reused. A failure returns its code at once; the block then stays
// consistent as far as the sewing had come.
int sew_solids(gco_block* block, std::vector<int32_t>& bodies, int32_t* count, double tol);

// The first slot from *hint below *end that is free (header null and he_id
// -999, or he_id 0 and no header); when there is none, *end itself, and *end
// grows by one. The hint becomes the slot + 1. A slot at or beyond the
// block's capacity grows the block first (by extra slots, at least one); the
// block's entity count is raised to cover the slot. The slot, or -1 when the
// block cannot grow.
int32_t next_free_slot(gco_block* block, int32_t* hint, int32_t* end, int32_t extra = 0);

// The merge step of the vertex matching: for every representative with merged
// vertices, the vertices merged into it hand their edges over to it and are
// released; the merged vertices leave the vertex list. merged_into[q] is -1
// for a representative, else the vertex-list position of its representative.
// 0, 1003 or 1004.
int merge_sew_vertices(gco_block* block, std::vector<int32_t>& vertices, const std::vector<int32_t>& merged_into,
                       const std::vector<int32_t>& merge_counts);

// The debug dump of a face without its edge curves (INFO level).
void print_face_topology(const struct gco_face* face);

// ---- Edge splitting and merging -------------------------------------------------

// Cuts every free edge of the list (edges appended by the splitting included)
// at each vertex of the vertex list that lies on its inside, farther than tol
// from both its ends. New edges are appended to the list. 0, 1003, 1005, 1006
// or 1007.
int split_edges_at_vertices(gco_block* block, std::vector<int32_t>& free_edges, const std::vector<int32_t>& vertices,
                            int32_t* hint, double tol);

// Edges of one group that all start and end at one vertex: coinciding pairs
// are merged. 0, 1003, 1005, or 1008 when more than two coincide.
int merge_closed_edge_group(gco_block* block, const std::vector<int32_t>& group, double tol);

// 1 when edges p and q (between the same two vertices) coincide within tol, 0
// when not, 1008 when their end vertices do not correspond or their ends lie
// too far apart or point away from each other; 1003 or 1005 on failure.
// *deviation starts at 100 tol and holds the measured deviation once sampled.
int check_edge_pair_merge(gco_block* block, int32_t p, int32_t q, double tol, double* deviation);

// Merges edge q into edge p: p takes q's face, q's use in that face becomes
// p's, p's curve is chosen (deviation below 0.1 tol) or rebuilt, and q with
// its curve is released. dir_p, dir_q: +1 or -1, the edges' senses relative
// to the group's first edge. 0 or 1008.
int merge_edge_pair(gco_block* block, int32_t p, int32_t q, int32_t dir_p, int32_t dir_q, double deviation,
                    double tol);

// More than two edges between two different vertices. 0 or a code.
int merge_edge_group(gco_block* block, const std::vector<int32_t>& group, const std::vector<int32_t>& directions,
                     double tol);

// n edges that all coincide are merged in pairs by their side vectors. 0,
// 1003, 1005, 1009 or the code of merge_edge_pair.
int pair_edge_group(gco_block* block, std::vector<int32_t> edges, std::vector<int32_t> directions, double tol);

// Points and first derivatives (6 doubles per sample) along the curve entity
// in slot curve. 0, 1003 or 1005.
int sample_edge_curve(gco_block* block, int32_t curve, std::vector<double>& samples);

// 1 when the two vectors point the same way within about 5.13 degrees.
int tangents_parallel(const double a[3], const double b[3]);

// The largest distance of the sample points from curve `curve` (0 when no
// projection succeeded). 0.
int curve_max_deviation(const std::vector<double>& samples, gco_block* block, int32_t curve, double tol,
                        double* deviation);

// Keeps one of the two edges' curves for edge p, by the curve preference
// (string, then conic, then the simpler pcurve).
void choose_merged_curve(gco_block* block, int32_t p, int32_t q, int32_t dir_p, int32_t dir_q);

// A new curve for the merged edge p (q the edge merged into it) fitted to the
// surfaces of its two faces: for two strings, p's string with its ends put on
// both surfaces; for two conics between a plane and a surface of revolution
// that is a cylinder or a cone, the plane's exact section of it (a circle or
// an ellipse over a full turn, srev_plane_section); otherwise a cubic
// B-spline on both surfaces, or a copy of p's curve when the fit fails; *type
// its GCO type. 0 (the result is then never null), -1 when not even a copy of
// p's curve can be made.
int make_merged_curve(gco_block* block, int32_t p, int32_t q, double tol, void** curve, int32_t* type);

// A copy of a conic, string, pcurve or comp_crv object; null with GCO error 1
// ("BAD OBJECT TYPE", "copy_curve") for another type or a missing object.
void* copy_curve(void* object, int32_t type);

// ---- Vertex separation and edge joining ----------------------------------------

// Gives every vertex of the list whose edges form several fans a twin per
// further fan. 0, 1003 or 1007.
int disconnect_vertices(gco_block* block, const std::vector<int32_t>& vertices, int32_t* hint);

// The edge next to edge e at vertex v in the loops of face f (second: the
// face is the edge's second; occurrence 1 takes v as e's end when e starts
// and ends there). 0 with *next, -1 when there is none.
int next_edge_at_vertex(gco_block* block, int32_t f, int32_t e, int32_t v, int32_t second, int32_t occurrence,
                        int32_t* next);

// Joins the two edges of every vertex of the list that has exactly two edges
// continuing each other in the same faces. 0.
int join_edges_at_vertices(gco_block* block, const std::vector<int32_t>& vertices, double tol);

// The joins of two pcurve edges and of two straight string edges at vertex
// v. 0 (joined, or left alone after a failed trim or join), -1 when the edges
// do not qualify.
int join_pcurve_edges(gco_block* block, int32_t v, const int32_t curves[2], const int32_t ends[2],
                      const double params[2], double tol);
int join_string_edges(gco_block* block, int32_t v, const int32_t curves[2], const int32_t ends[2], double tol);

#endif
