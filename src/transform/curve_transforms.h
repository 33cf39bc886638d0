// Point and curve transforms by a transform record
// (transform/transform_record.h): the moves of points (type 1), strings
// (3), pcurves (6), conics (2) and composite curves (44). The moves by a bare
// matrix or vector that these are made of, and the end-point setters, are in
// geometry/curve_moves.h.
//
// Transforms drop a pcurve's sample table; generators (type 20) have no
// transform. Every function works on the object through its holder (the
// address of the object pointer) and returns 0, or -1 when the holder or the
// object is null.
#ifndef KW_GCO_TRANSFORM_CURVE_TRANSFORMS_H
#define KW_GCO_TRANSFORM_CURVE_TRANSFORMS_H

#include "gco/gco_block.h"
#include "transform/transform_record.h"
#include "geometry/curve_moves.h"

struct gco_conic;
struct gco_pcurve;
struct gco_point;
struct gco_string;

// ---- Point ----

// rotate_point with M, then translate_point with t.
int transform_point(const gco_transform* record, gco_point** holder);

// ---- String and pcurve ----

// transform_string_points with M, then translate_string with t.
int transform_string(const gco_transform* record, gco_string** holder);

// Drops the sample table, rotate_pcurve with M, translate_pcurve with t.
int transform_pcurve(const gco_transform* record, gco_pcurve** holder);

// ---- Conic ----

// Rigid conic transform, no scale or mirror handling: orient becomes
// M^T orient, then vertex gains t in the new axes.
int transform_conic(const gco_transform* record, gco_conic** holder);

// The rotational half of transform_conic: orient becomes M^T orient.
int rotate_conic_axes(const gco_transform* record, gco_conic** holder);

// The conic transform of the entry operations: orient rotated by R; when the
// transform mirrors (d < 0) a right-handed frame is rebuilt from the mirrored
// x and y axes with the centre kept; vertex times s; t added in the new axes;
// hmajor and hminor times s (a parabola's angles too, they are lengths).
// -1 for an empty holder or an object whose type code is not 2.
int transform_conic_with_scale(gco_conic** holder, const gco_transform* record, const gco_transform* unit,
                               double scale, double determinant);

// ---- Composite curve ----

// tolerance times s, then transform_gco_entity on every member curve; the sum
// of the members' statuses. -1 when slot id holds no composite curve.
int transform_comp_crv(gco_data* slots, int num_ents, int id, const gco_transform* record,
                       const gco_transform* unit, double scale, double determinant);

#endif
