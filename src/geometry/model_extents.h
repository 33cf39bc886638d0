// Model extents: axis-aligned boxes of GCO entities, of placed instances and
// of a whole model space of a block.
//
// A box is an envelope built from the points the entities store (points,
// string points, control points, facet points, text origins and corners)
// plus a few evaluated curve points: the extremes of arcs and ellipses, nine
// points of other conics, 21 points of dimension arcs and, in the estimate
// only, 251 points of a pcurve. Surfaces are never evaluated, so the box is
// cheap and may be larger than the tight box.
//
// Placement of an instance (ditto): a 3 x 3 matrix M (row by row) and a
// translation t; a point p is placed as p M + t (row vectors). Nested
// placements compose inner before outer: an instance (scale s, matrix D,
// translation d) under the placement (M, t) places its detail by
// (s D M, d M + t).
//
// Every function takes the block's slot array and its entity count where it
// follows stored ids; ids outside the block, dead slots and objects of
// another type than their header names are passed over. A detail that is
// placed inside itself (directly or through other details or groups) is
// reported once per walk and not followed again, so no walk runs away. No
// function allocates memory.
#ifndef KW_GEOMETRY_MODEL_EXTENTS_H
#define KW_GEOMETRY_MODEL_EXTENTS_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_point;
struct gco_conic;
struct gco_string;
struct gco_pcurve;
struct gco_psurface;
struct Gco_char_block;
struct gco_dimension;
struct dimension2;
struct gco_xhatch;
struct gco_cst;
struct fsol2;

struct extents_box {
    double min[3];   // smallest x, y, z added; the largest double after a reset
    double max[3];   // largest x, y, z added; minus the largest double after a reset
};

// Placement of a detail under an instance: p' = p matrix + translation.
struct extents_placement {
    double matrix[3][3];     // row by row
    double translation[3];   // added after the matrix
};

// ---- Boxes and points ----

// Minima to the largest double, maxima to its negative.
void reset_extents_box(extents_box* box);

// True while nothing was added (minimum x above maximum x).
bool extents_box_is_empty(const extents_box& box);

// Lowers each minimum and raises each maximum the point passes.
void box_add_point(double x, double y, double z, extents_box* box);
void box_add_point_vec(const double point[3], extents_box* box);

// ---- Whole model spaces ----

// Resets the box and adds every qualifying entity of slots first to end - 1:
// live, not subordinate (usage 'g'), in realm realm and, unless realm is 'm',
// with realm_id realm_id. An empty box becomes (-1, -1, -1) .. (1, 1, 1).
void compute_entities_box(const gco_data* slots, int32_t num_ents, int32_t first, int32_t end, char realm,
                          int32_t realm_id, extents_box* box);

// compute_entities_box over slots 0 to num_ents - 1.
void get_block_box(const gco_data* slots, int32_t num_ents, char realm, int32_t realm_id, extents_box* box);

// The cheaper variant for the model centre: pcurves by 251 evaluated points,
// instances by their estimate, dimension2 texts unmapped. Same filter and
// empty-box rule.
void compute_entities_box_estimate(const gco_data* slots, int32_t num_ents, int32_t first, int32_t end,
                                   char realm, int32_t realm_id, extents_box* box);
void get_block_box_estimate(const gco_data* slots, int32_t num_ents, char realm, int32_t realm_id,
                            extents_box* box);

// ---- Single entities (objects) ----

void box_add_point_entity(const gco_point* point, extents_box* box);
// Arcs and ellipses by their end points and the extremes inside their range;
// other conics by nine points over the trimmed range.
void box_add_conic(const gco_conic* conic, extents_box* box);
void box_add_string(const gco_string* string, extents_box* box);
void box_add_text(const Gco_char_block* text, extents_box* box);
// Control points (first three values) plus the origin.
void box_add_pcurve_points(const gco_pcurve* curve, extents_box* box);
// 251 points over the trimmed range; the control points when evaluation fails.
void box_add_pcurve_sampled(const gco_pcurve* curve, extents_box* box);
void box_add_psurface(const gco_psurface* surface, extents_box* box);
void box_add_dimension(const gco_dimension* dimension, extents_box* box);
// Text corners (unless the sub-type is 99), terminator symbols, and the lines
// and arcs of the graphics mapped into space by the first text block.
void box_add_dimension2(const dimension2* dimension, extents_box* box);
// Text origins and corners, graphics and symbols, all unmapped (estimate).
void box_add_dimension2_flat(const dimension2* dimension, extents_box* box);
void box_add_xhatch(const gco_xhatch* hatch, extents_box* box);
void box_add_cst(const gco_cst* cst, extents_box* box);
void box_add_fsol2(const fsol2* solid, extents_box* box);

// ---- Single entities (slots and ids) ----

// The pcurve entity id by its control points.
void box_add_pcurve(const gco_data* slots, int32_t num_ents, int32_t id, extents_box* box);
// The fsol's positions: the first half of its points when it carries CGR
// data, the first third when it carries texture coordinates.
void box_add_fsol(const gco_data* slots, int32_t num_ents, int32_t id, extents_box* box);
// The curves (conic, string, pcurve by control points) of the face's edges.
void box_add_face(const gco_data* slots, int32_t num_ents, int32_t id, extents_box* box);
// Every face of every shell of a B-rep or open solid.
void box_add_solid(const gco_data* slots, int32_t num_ents, int32_t id, extents_box* box);
// Member curves of types 2, 3 and 6 of a composite curve.
void box_add_comp_crv(const gco_data* slots, int32_t num_ents, int32_t id, extents_box* box);
// Members of a detail or group, unplaced: points, curves, surfaces, solids,
// csts and composite curves as they are, instances by their estimate, groups
// recursively; other members add nothing.
void box_add_group_members(const gco_data* slots, int32_t num_ents, int32_t id, extents_box* box);
// Exact box of an instance: its detail's member boxes placed by the instance.
void box_add_ditto(const gco_data* slots, int32_t num_ents, int32_t id, extents_box* box);
// Estimate of an instance: a cube of half side 0.35 x the diagonal of its
// detail's unplaced box, round the box centre placed by the instance's matrix
// and translation (without its scale).
void box_add_ditto_estimate(const gco_data* slots, int32_t num_ents, int32_t id, extents_box* box);
// Members of a detail or group under a placement: each member boxed on its
// own, its two corners placed; instances among them followed with their
// placement composed.
void box_add_detail_transformed(const gco_data* slots, int32_t num_ents, int32_t detail_id,
                                const extents_placement& placement, extents_box* box);

#endif
