// Face splits and loop joins at a pinch point: a point where a face's loop
// touches itself or another loop of the same face. The pinch repair of the
// solid fix makes sure two loop vertices sit there, one on each branch, and
// hands the face to one of the operations below by where the branches lie:
// on the outer loop (split_face_at_outer_pinch), on one inner loop
// (split_inner_loop_at_pinch), on two loops (join_face_loops_at_pinch).
//
// A branch is given by the entry c that ends at the pinch point and the entry
// e that starts there. The pinch vertex of a branch is the vertex at which c
// ends in loop order (vertid[1] for sense 1, vertid[0] for sense -1); the two
// pinch vertices are merged into the first (merge_vertices with the caller's
// tolerance) when they are different entities.
//
// For a loop of n entries whose first branch (c1 at position o, e1 at h)
// comes before the second (c2 at v, e2 at b), lobe A holds entries 0..o and
// then b..n-1 (only 0..o when e2 is entry 0), lobe B entries h..v. A lobe's
// signed area is the sum of pcurve_signed_area_u over its entries' (u, v)
// curves (which run in loop order), for the outer loop plus the closing
// terms (ub - ua)(va + vb) from each curve's end to the next one's start; a
// negative area is the orientation of an outer loop.
//
// A new face made here lies on a copy of the old face's surface in a new
// slot, has the old face's solid, dirn, header copy and he_id, and goes into
// the solid's face list right after the old face (its shell's count growing
// by one); every edge of its loops names it in place of the old face. The
// block grows by 100 slots first when fewer than 3 are free.
//
// A refused pinch is reported at the warning level, the face unchanged:
// "Pinch of face %d not repaired - branches do not meet in loop %d\n" when
// the positions do not name two branches of one pinch of that loop (a
// branch given on another loop, a hole's vertex among them), and "Pinch of
// face %d not repaired - lobes of loop %d cannot be split\n" when the lobes'
// orientations allow neither a split nor a merge.
#ifndef KW_REPAIR_FIXUPS_FACE_PINCH_SPLITS_H
#define KW_REPAIR_FIXUPS_FACE_PINCH_SPLITS_H

#include <cstdint>

struct gco_block;
struct gco_data;

// Splits face face_id of solid solid_id at a pinch of its outer loop (loop
// 0), the branches given by their edges c1, c2 and the loop positions of c1,
// e1, c2, e2. Both lobes with inner-loop orientation: -1. Otherwise the pinch
// vertices are merged; a lobe of inner-loop orientation (a hole touching the
// boundary) leaves the loop whole (0). Two lobes of outer orientation make
// two faces: lobe A the outer loop of a new face, lobe B the old face's; each
// inner loop goes with the lobe whose polyline (face_outer_loop_polyline,
// repair/split_check_points.h) holds one of its (u, v) points
// at the fractions 0.3333 and 0.6666 (and not the other's), a loop that
// places nothing going with the last one placed, or (the first ones) with
// the lobe whose polyline has the point nearest its first point. 0; -1 when
// a position is no such entry of loop 0, an area or a polyline cannot be
// evaluated, the merge fails, or memory or a copy fails.
int split_face_at_outer_pinch(gco_block* block, int32_t solid_id, int32_t face_id, int32_t c1, int32_t c2,
                              int32_t pos_c1, int32_t pos_e1, int32_t pos_c2, int32_t pos_e2, double tol);

// Splits inner loop `loop` of face face_id at a pinch (areas without closing
// terms). Both lobes of inner orientation: when lobe B has exactly two
// entries and the pinch vertices differ, the result of their merge (the loop
// stays whole), else -1. Both of outer orientation: -1. Otherwise the pinch
// vertices are merged and the lobe of outer orientation becomes the single
// loop of a new face; the other lobe stays in the loop, moved to its start.
// 0, -1 (bad positions, a failed area, merge, copy or memory), or the merge's
// result.
int split_inner_loop_at_pinch(gco_block* block, int32_t solid_id, int32_t face_id, int32_t loop, int32_t c1,
                              int32_t c2, int32_t pos_c1, int32_t pos_e1, int32_t pos_c2, int32_t pos_e2,
                              double tol);

// Joins loops loop_a < loop_b of face face_id that touch at a pinch: branch
// 1 on loop a (c1 at loop position d and flat position, e1 at s), branch 2
// on loop b (c2 at o, e2 at w). Loop a becomes its entries 0..d, loop b's
// w..end, loop b's 0..o (when o < w), loop a's s..end (when d < s); loop b
// goes; the pinch vertices are merged when they differ. 0; -1 when a
// position does not name its edge, memory fails or the merge fails.
int join_face_loops_at_pinch(gco_data* slots, int32_t num_ents, int32_t face_id, int32_t loop_a, int32_t loop_b,
                             int32_t c1, int32_t d, int32_t flat_c1, int32_t e1, int32_t s, int32_t flat_e1,
                             int32_t c2, int32_t o, int32_t flat_c2, int32_t e2, int32_t w, int32_t flat_e2,
                             double tol);

#endif
