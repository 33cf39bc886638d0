// Drawing, view and annotation transforms: texts (4), dimensions (11),
// dimension2 (37), cross-hatches (38), CSTs (39), constraints (40), sketches
// (41), axis systems (16) and 3D views (46). The readers move drawing
// annotations from view space onto the sheet with them; block and detail
// transforms place annotations and camera views of instances.
//
// A 2D point (x, y) is mapped as the point (x, y, 0) by p M + t, keeping the
// new x and y.
//
// Angle rule A (degrees: a dimension's dim_angle and proj_angle, an xhatch's
// angle): add the rotation term, subtract 360 when above 360, then 180 when
// above 180, then set 0 when above 179. Angle rule B (a text's base_angle,
// radians): subtract the rotation term (0), then 2 pi when above 2 pi.
#ifndef KW_GCO_TRANSFORM_ANNOTATION_TRANSFORMS_H
#define KW_GCO_TRANSFORM_ANNOTATION_TRANSFORMS_H

#include "gco/gco_block.h"
#include "transform/transform_record.h"

struct Gco_char_block;
struct gco_constraint;
struct gco_cst;
struct gco_espace;
struct gco_sketch;

// (x, y) mapped as (x, y, 0); one or two points.
void transform_2d_point(const gco_transform* record, double* x, double* y);
void transform_2d_points(const gco_transform* record, double* x0, double* y0, double* x1, double* y1);

// The angle rules (see above).
double apply_angle_rule_a(double angle, double rotation);
double apply_angle_rule_b(double angle);

// orient becomes M^T orient and origin gains t in the new axes; -1 for an
// empty holder. Heights and spacings are not scaled.
int transform_text(const gco_transform* record, Gco_char_block** holder);

// Dimension (11) or dimension2 (37) of the slot record; flag 0. Returns 0.
int transform_dimension(const gco_transform* record, gco_data* slot, int flag);

// Dimension2 id with its linked dimension2 (attribute 30311); flag 0. Returns 0.
int transform_dimension2(const gco_transform* record, gco_data* slots, int num_ents, int id, int flag);

// Cross-hatch of the slot record. Returns 0.
int transform_xhatch(const gco_transform* record, gco_data* slot);

// Every constrained point mapped as a point; -1 for an empty holder.
int transform_cst(const gco_transform* record, gco_cst** holder);

// Geometry points of records whose geometry_code_3 is 1 mapped by M then t.
int transform_constraint(const gco_transform* record, gco_constraint** holder);

// Plane origin and axes by M (the axes carry the scale), then t on the origin.
int transform_sketch(const gco_transform* record, gco_sketch** holder);

// offset becomes offset M, mapping mapping M (rows are axes), then offset + t.
int transform_espace_axes(const gco_transform* record, gco_espace** holder);

// Axes rotated about the origin by R, a right-handed frame rebuilt when
// mirroring, offset and scale times s, offset plus t. -1 unless type 16.
int transform_espace(gco_espace** holder, const gco_transform* record, const gco_transform* unit, double scale,
                     double determinant);

// Camera: scale, clipping and window times s, origin by M then t, axes by R,
// camera attributes mapped. -1 when the slot has no object.
int transform_view_3d(const gco_transform* record, const gco_transform* unit, double scale, gco_data* slots, int id);

// The first key-444445 'd' row of the entity: with exactly eight values its
// four (x, y) corners are mapped. 1 when a box was mapped, else 0.
int move_text_box_attribute(const gco_transform* record, gco_data* slots, int id);

#endif
