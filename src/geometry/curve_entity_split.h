// Split of a curve entity at a parameter into two slots of one block: the
// piece before the parameter stays in the curve's own slot, the piece after
// it goes into a slot the caller has made room for, with copies of the
// curve's header, relation and attribute lists and its he_id. The three curve
// types that edges use are handled: a straight string (one section of two
// points, parameter 0 at its first point and 1 at its second), a pcurve (its
// trim range; one made without a trim holds its knot range there) and a conic
// (its angle range). Also two small helpers of the face splitting: the
// (u, v) box of a uv pcurve and an in-place sort of parameter values.
#ifndef KW_GEOMETRY_CURVE_ENTITY_SPLIT_H
#define KW_GEOMETRY_CURVE_ENTITY_SPLIT_H

#include <cstdint>

struct gco_block;
struct gco_pcurve;

// The common checks of the three splits: both ids inside the block's used
// slots (num_ents) and different, slot curve_id holding an object of the
// given GCO type, slot new_id holding no entity. Each split below fails with
// -1 and changes nothing when they do not hold or t is not finite.

// The string's second point becomes (1 - t) P0 + t P1, which is also the
// first point of the copy in new_id. 0; -1 (nothing created) when the string
// has more than one section or its section more than two points.
int split_string_entity_at(gco_block* block, int32_t curve_id, int32_t new_id, double t);

// The pcurve keeps its trim range [start, t], the copy in new_id [t, end]
// (trim flag set on both); both are trimmed with trim_pcurve, the copy only
// when the original's trim succeeded. 0 when both trims succeed, else -1 (the
// copy stays in new_id either way).
int split_pcurve_entity_at(gco_block* block, int32_t curve_id, int32_t new_id, double t);

// The conic's end_angle becomes t and the copy's start_angle t. 0.
int split_conic_entity_at(gco_block* block, int32_t curve_id, int32_t new_id, double t);

// box = {u_min, v_min, u_max, v_max} of the pcurve's control points plus its
// origin (x as u, y as v): the box of the control polygon, which holds the
// curve. 0; -1 with box unwritten for a pcurve without points.
int pcurve_uv_box(const gco_pcurve* curve, double box[4]);

// Sorts count doubles ascending in place by neighbour exchanges: pass i walks
// the first count - i values; the sort stops after a pass without an exchange
// or after count passes. Equal values keep their order. Returns the number of
// passes made (1 for a sorted array of two or more values).
int sort_doubles_ascending(double* values, int32_t count);

#endif
