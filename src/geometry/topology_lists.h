// Lists of the topology objects as the face and solid repairs read and grow
// them: the loop entries of a face, the edge list of a vertex, the face list
// of an edge.
#ifndef KW_GEOMETRY_TOPOLOGY_LISTS_H
#define KW_GEOMETRY_TOPOLOGY_LISTS_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_edge;
struct gco_face;
struct gco_vertex;

// The number of loop entries of a face (the sum of nedges) when its loop data
// can be read: ndom not negative, nedges present with no negative count, the
// entry arrays present for a non-zero total (and the total below 2^30); -1
// otherwise, also for a null face.
int face_entry_count(const gco_face* face);

// The loop holding flat entry e of the face, with that loop's first and last
// flat entries in *first and *last when they are given; -1 when the face's
// loop data cannot be read (face_entry_count) or e lies in no loop.
int32_t face_entry_loop(const gco_face* face, int32_t e, int32_t* first = nullptr, int32_t* last = nullptr);

// Appends edge_id to the edgelist of vertex vertex_id and increments its
// ncurves. 0; -1 when the slot is not a vertex or the list cannot grow (the
// vertex is then unchanged).
int vertex_add_edge(gco_data* slots, int32_t vertex_id, int32_t edge_id);

// Removes every occurrence of value from the vertex's edgelist, the other
// entries keeping their order, and sets ncurves to the number left (a
// negative count or a missing list counts as empty). 0; -1 for a null vertex.
int int_array_remove_value(gco_vertex* vertex, int32_t value);

// The face of an edge of two faces that is not face_id, when face_id is
// the other; -1 otherwise (also for a seam edge of face_id on both sides).
int32_t edge_other_face(const gco_edge* edge, int32_t face_id);

// Drops face_id from the edge's face list when the edge has it, the
// remaining face moving first and the freed place -1; nface counts the faces
// left.
void edge_drop_face(gco_edge* edge, int32_t face_id);

// Puts face `to` in the place of the first use of face `from` in the edge's
// face list; the edge is unchanged when it has no face `from`.
void edge_replace_face(gco_edge* edge, int32_t from, int32_t to);

// Inserts an entry for edge new_edge_id beside entry e of loop d of the face
// (e indexes the per-entry arrays, loops one after another, and must lie in
// loop d): the entries after e move up by one; entry e + 1 takes e's sense
// and a copy of e's (u, v) curve (none when e has none). With a positive
// sense (1 or more) the new edge goes to e + 1, otherwise it takes e and the
// old edge moves to e + 1, so that the new edge follows the old one along the
// old edge's curve. nedges[d] grows by one. 0; -1 with the face unchanged
// when the face, d or e is unusable or memory runs out.
int insert_face_loop_edge(gco_face* face, int32_t d, int32_t e, int32_t new_edge_id);

// For entry e of face face_id, an edge of two faces: its other use, as the
// face (*other_face), the entry (*other_entry) and the loop (*other_loop)
// there. For a seam edge (both faces this one) it is the other entry of this
// face that names the edge; otherwise the first entry of the other face that
// names it. Entries and loops are counted over all loops of the face. 0, with
// *other_entry and *other_loop -1 when no entry names the edge (or the other
// face is no face); -1 when the entry is no edge of two faces.
int edge_partner_use(gco_data* slots, int32_t face_id, int32_t e, int32_t* other_face, int32_t* other_entry,
                     int32_t* other_loop);

// Removes loop d of the face: the (u, v) curves of its entries are freed, the
// entries of the later loops move down over them, ndom drops by one and the
// loop's count leaves nedges. The removed entries' edges are not touched. 0;
// -3 after "Error - face domain removal is required for a non" and
// "existing face domain\n" (error level) when d is not a loop of the face (or
// its loop data cannot be read), the face then unchanged.
int remove_face_domain(int32_t d, gco_face* face);

// The first use of edge edge_id in the face (loops in order, entries in
// order): 0 with its loop, its position in that loop and its position in the
// whole entry list; -1 with *loop -1 when the face does not use the edge (or
// its loop data cannot be read).
int loop_find_edge(const gco_face* face, int32_t edge_id, int32_t* loop, int32_t* position, int32_t* entry);

// The previous edge entry of entry e in the loop whose entries run from first
// to last (indexes of the whole entry list, first <= e <= last), cyclically:
// the entry before e when it is an edge (id above 0), else the one before
// that; from the loop's first entry the last one, else the one before the
// last. Every step that wraps from the second entry to the last or skips a
// non-edge entry needs a loop of at least 3 entries. 0 with *previous; -1 when
// there is none or the indexes are unusable. loop is the loop's index (not
// read beyond the check that the face has it).
int loop_previous_edge(const gco_face* face, int32_t e, int32_t loop, int32_t first, int32_t last,
                       int32_t* previous);

// The edge that meets edge edge_id at its vertex vertex_id in the loops of
// face face_id: where the loop arrives at the edge's use (the previous entry)
// when the vertex is the end the loop enters by, else the next entry, an
// empty entry (0) being stepped over. A loop of only this edge gives the edge
// itself. 0 with *other; -1 when the vertex is no end of the edge, the face
// does not use the edge, a loop is empty before it is found, or the
// neighbour found is no edge.
int find_edge_vertex_index(gco_data* slots, int32_t face_id, int32_t edge_id, int32_t vertex_id, int32_t* other);

// The next edge entry after entry e in the loop whose entries run from first
// to last, cyclically, stepping over one entry that is no edge. 0 with
// *next; -1 when there is none.
int check_solid_face_links(const gco_face* face, int32_t e, int32_t loop, int32_t first, int32_t last, int32_t* next);

#endif
