// The domain (loop) work around the seam split of a face: the outer domain
// put first, the decision whether a face on a closed surface needs the seam
// split, vertex loops on pole sides that other loops reach already removed,
// and the loops of the face that keeps the split face's slot made continuous
// across the periods. All work in place on the face and create no entities.
//
// A domain's loop sum is the signed trapezoid sum of its (u, v) curves
// (pcurve_uv_area_term) and of the joints between them, (v_start + v_prev) x
// (u_start - u_prev); a negative sum is a counter-clockwise loop. Ranges are
// {u_min, v_min, u_max, v_max}.
#ifndef KW_REPAIR_SEAM_DOMAINS_H
#define KW_REPAIR_SEAM_DOMAINS_H

#include <cstdint>

struct gco_face;

// Moves the outer domain of a face on a surface closed in neither direction
// to the front: a vertex loop, else the domain of the most negative loop sum
// (none when no sum is negative). Entries, senses, curves and counts move
// together; the order of the others is kept. 0.
int put_outer_domain_first(gco_face* face);

// *needed becomes 1 when the face's loops need the seam split: a loop wraps
// across the seam (a joint jumping more than 0.1 of a closed direction's
// period), a vertex loop, no counter-clockwise first domain, points beyond a
// pole side, points straddling a closed direction's min or max line by more
// than 0.01 or spanning more than 0.9999 of its period. A face closed in both
// directions without a counter-clockwise loop gets an empty domain in front
// (or its first empty one moved there). The chosen domain is moved to the
// front. 0 (-1 only for a null face or output).
int prepare_seam_split_domains(gco_face* face, int32_t closed_u, int32_t closed_v, int32_t pole_u, int32_t pole_v,
                               const double range[4], int32_t* needed);

// Removes each vertex loop (one entry, negative edgeptr, with a curve) that
// sits within 0.001 of a pole side in u (pole code 1 or 3 at u_min, 2 or 3 at
// u_max) or, failing that, in v, when an edge curve of another domain starts
// or ends within 0.001 of it in that coordinate. 0.
int remove_pole_vertex_loops(gco_face* face, const double range[4], int32_t pole_u, int32_t pole_v);

// Makes every loop of the face continuous across the periods, u first (when
// closed in u), then v: a curve whose start lies one period (within 0.001)
// from the previous end is moved onto it, and a loop so moved whose mean
// coordinate falls outside the range moves back by a period. 0; -1 after
// "Error - disconnected face edges\n" (error level) when a loop's last end
// and first start lie a period apart.
int join_seam_face_loops(gco_face* face, int32_t closed_u, int32_t closed_v, const double range[4]);

#endif
