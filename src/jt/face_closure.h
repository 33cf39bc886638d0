// Face closure check: whether the loops of a face close within a tolerance.
// At every junction of two consecutive edges of a loop (degenerate entries
// passed over; the first junction is that of the loop's last and first
// edges) it measures the gap between the (u, v) curves mapped onto the
// surface, between the 3D curves, between the shared vertex and both curves,
// between each curve end and the vertex's foot on that curve, and between
// each curve end and the matching (u, v) curve end on the surface. Every gap
// above the tolerance (model units, not scaled) is an error line naming it;
// a gap of exactly the tolerance is accepted. Nothing in the block changes.
#ifndef KW_JT_FACE_CLOSURE_H
#define KW_JT_FACE_CLOSURE_H

struct gco_block;

// 0 when every junction of every loop closes within tol; -1 when a gap is
// larger (every one is reported first) or an evaluation failed (the check
// stops at once).
int check_face_closure(gco_block* block, int face_id, double tol);

#endif
