// Link check of a B-rep or open solid: the solid lists its faces and each face
// names the solid; the faces' loops list edges that name the face; each edge
// names vertices that list the edge and name the solid; consecutive edge uses
// of a loop meet at one vertex; an edge shared by two faces is used once in
// each direction. The check reads the objects only and changes nothing.
//
// Every broken link is written at the info level as one line tagged "#TMSG"
// with a class digit: 0 solid and summary lines, 1 entity type errors, 2
// back-pointer and vertex-sequence errors, 3 edge use errors, 4 vertex errors
// of an edge, 5 vertex-loop errors. A damaged solid ends with a summary of the
// error classes.
#ifndef KW_GEOMETRY_BREP_LINK_CHECK_H
#define KW_GEOMETRY_BREP_LINK_CHECK_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_face;

// Checks solid solid_id of the block. 0 when every link holds (also for a
// solid without shells); -1 when links are broken or the entity is not a
// B-rep (26) or open (27) solid; -2 when entity type errors were found (a face,
// edge or vertex id naming something else, or an object that cannot be read
// as what it should be: a corrupt body). Ids outside the block count as
// entities of the wrong type.
int check_brep_solid(const gco_block* block, int32_t solid_id);

// The sense sum of the two uses of edge edge_id: 1 when its nface is not 2;
// otherwise the sum over its two faces of (the direction of the face's entry
// naming the edge) x (the face's dirn), the second search of a seam (both
// faces the same) starting after the entry the first found: 0 when the uses
// run against each other, 2 or -2 when they run the same way; 3 when a face
// has no loops, cannot be read or does not list the edge.
int edge_use_sense_sum(const gco_block* block, int32_t edge_id);

// 0 when slot vertex_id holds a vertex (type 23) whose edgelist contains
// edge_id and whose solid is solid_id; 1 when it is not a vertex, 2 when the
// edge is missing from its edgelist, 3 when its solid differs.
int check_vertex_links(const gco_block* block, int32_t vertex_id, int32_t edge_id, int32_t solid_id);

// The entry after position p in loop `loop` (entries first to last, inclusive)
// that names an edge (entries of 0 or less are not edges): entry p + 1 when it
// is an edge, else p + 2 when it lies in the loop and is an edge, else, when
// p + 1 is the last entry, the first entry when that is an edge. From the last
// entry: the first entry when it is an edge, else the second when the loop has
// at least three entries and it is an edge. 0 with *next set, or -1 when there
// is none.
int next_loop_edge_entry(const gco_face* face, int p, int loop, int first, int last, int* next);

#endif
