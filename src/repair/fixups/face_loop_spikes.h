// Loop surgery of the solid fix's face passes for spikes: an edge E of a
// face F that runs back along its loop neighbour N (the edge before or after
// it in the loop), so that the loop encloses no area between them. The pass
// finds such an edge with edge_runs_along_next_edge; when E's far end (away
// from the vertex g that E and N share) lies inside N, fold_spike_edge cuts N
// there, and when it lies at N's far vertex, remove_spike_edge_pair takes
// both edges out.
//
// Topology terms (gco/objects/topology.h): a face's loop entries lie in flat
// arrays, loop after loop; an entry's position is its index there. Seen from
// a loop, an entry of sense 1 runs from vertid[0] to vertid[1], of sense -1
// the other way. Every operation checks each id against the block's num_ents
// slots and returns -1 without undoing what it already changed when a later
// step fails.
#ifndef KW_REPAIR_FIXUPS_FACE_LOOP_SPIKES_H
#define KW_REPAIR_FIXUPS_FACE_LOOP_SPIKES_H

#include <cstdint>

struct gco_data;
struct gco_face;

// Removes the first entry of edge edge_id from the face's loops: its (u, v)
// curve is freed, the later entries move down, the loop's count drops by one
// and a loop left without entries is removed. 0; -1 when the face does not
// use the edge.
int face_remove_loop_edge(gco_face* face, int32_t edge_id);

// Whether the edge at the given position of face face_id runs along the next
// edge of its loop (the neighbour at its end vertex in loop order) within
// tol: its curve is sampled inside its vertex interval (a conic at
// 10 x range + 2 samples, at least 5; a string 5; a pcurve its control point
// count + 3; 0.001 of the range kept clear at each end), each sample is
// projected onto the next edge's curve and those that fall inside that
// edge's range (widened by 1e-4 of it) are counted. 1 when more than half
// the samples are counted and none of them lies farther than tol; 0 when
// not, also when there is no next edge or it is the edge itself, or for a
// negative position; -1 when the entry is no edge or the edge's interval,
// a sample or a projection fails.
int edge_runs_along_next_edge(gco_data* slots, int32_t num_ents, int32_t face_id, int32_t position, double tol);

// Folds spike edge E (at position e_position of face face_id) into its
// neighbour N (edge n_id at loop n_loop, position n_position; direction -1
// when N comes before E in the loop, 1 after; n_shared_end 0 or 1 names N's
// vertid that E shares). X = samples[3 far_index ...] is E's far end,
// lying inside N. N is cut at X: the piece between X and the shared vertex
// g goes from F's loop with E; N now runs from E's far vertex, which lists
// it, and its curve is retrimmed (trim_edge_curve_to_vertices). When N has
// another face F2, E takes the cut-off piece there (N's entry in F2 is split
// at X) and bounds F2 in place of F; without F2, E leaves F (and, having no
// other face, the block: its vertices lose it and go when it was their last
// edge). 0; -1 when F is not a face of both edges, X cannot be found on N's
// (u, v) curves, or E's entry cannot be removed. A failed split of N's entry
// in F2 leaves F2 as it was and still gives 0.
int fold_spike_edge(gco_data* slots, int32_t num_ents, int32_t face_id, int32_t e_position, int32_t n_id,
                    int32_t direction, int32_t n_loop, int32_t n_position, int32_t n_shared_end,
                    int32_t far_index, int32_t sample_count, const double* samples);

// Removes the spike pair E (at position e_position of face face_id) and its
// neighbour N (edge n_id at position n_position; n_shared_end names N's
// vertid shared with E, the tip g), which covers E over its whole length.
// N goes; when g has no other edge than E and N, g and E go too. The far
// vertices of E and N become one (N's). Both leave F's loops; in N's other
// face F2 E takes N's place (or, with the tip gone and F2 also E's other
// face, both leave F2). 0; -1 when F is not a face of both edges, N's use in
// F2 cannot be found, or an entry cannot be removed. A spike whose tip has
// only the two edges but whose edges go on into other faces than each
// other's (E would be left without its tip) is refused with -1 and "Spike
// edges %d and %d of face %d meet other faces - not removed\n" at the
// warning level, nothing changed.
int remove_spike_edge_pair(gco_data* slots, int32_t num_ents, int32_t face_id, int32_t e_position, int32_t n_id,
                           int32_t n_position, int32_t n_shared_end);

#endif
