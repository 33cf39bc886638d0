// Box, sphere, cylinder, cone and torus primitives of CATIA V4 CSG solids:
// each becomes one psol (GCO type 29, usage 'n', the CSG solid's layer and
// entity number as he_id) holding a ppipd (box, sub-type 2) or a prot
// (sphere 1, cylinder 3, cone 4, torus 5), placed by the primitive
// transform: points by the whole transform, directions by its 3x3 part.
// Every length follows a scaling transform: the radii (and the torus's major
// radius) are multiplied by its uniform scale, the heights of cylinder and
// cone are measured between the placed end points, and a box's edge
// directions, not renormalised, carry the scale to its edge lengths. Value
// texts are the values printed with "%.16g". A transform without a scale is
// refused (KW_PRIM_CORRUPT_VALUES).
//
// Arguments: model, solid and primitive entity numbers, the primitive
// transform (twelve decoded doubles, column order, translation last), the
// block and its slot counter (the psol goes in slot *num_ents, which is then
// incremented), the status: 0, a decoder status (primitive_blocks.h) after
// "Error: reading <kind> data - solid %d\n", or KW_PRIM_CORRUPT_VALUES when a
// value is not a finite number; nothing is made on failure.
#ifndef KW_CATIA4_CSG_ANALYTIC_PRIMITIVES_H
#define KW_CATIA4_CSG_ANALYTIC_PRIMITIVES_H

#include <cstdint>

#include "gco/gco_block.h"

// Exchanges the ends of a cone whose radius at the first point is below this
// (model units), so that an apex given first becomes the second point.
constexpr double kConeApexRadius = 0.001;

void read_prim_parallelepiped(int32_t model, int32_t solid, int32_t primitive, const double transform[12],
                              gco_block* block, int32_t* num_ents, int32_t* status);
void read_prim_sphere(int32_t model, int32_t solid, int32_t primitive, const double transform[12], gco_block* block,
                      int32_t* num_ents, int32_t* status);
void read_prim_cylinder(int32_t model, int32_t solid, int32_t primitive, const double transform[12],
                        gco_block* block, int32_t* num_ents, int32_t* status);
void read_prim_cone(int32_t model, int32_t solid, int32_t primitive, const double transform[12], gco_block* block,
                    int32_t* num_ents, int32_t* status);
void read_prim_torus(int32_t model, int32_t solid, int32_t primitive, const double transform[12], gco_block* block,
                     int32_t* num_ents, int32_t* status);

#endif
