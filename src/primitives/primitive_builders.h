// The builders of the primitive kinds, one per psol subtype (1 to 9, 11 to
// 13), each returning a B-rep entity block (primitives/brep_entity_block.h).
//
// Every builder takes its own copy of the primitive's slot: the copy shares the
// header and the record with the model, so a builder reads the primitive
// through it, and a change it makes to the record is a change to the model.
// The builders of subtypes 6 to 13 also take the model's slot array, since
// their records name other entities by GCO id. Each returns 0 with the new
// block in *block and its slot count in *count, or -1 having reported why;
// *block is then not set and *count is 0.
#ifndef KW_PRIMITIVES_PRIMITIVE_BUILDERS_H
#define KW_PRIMITIVES_PRIMITIVE_BUILDERS_H

#include <cstdint>

#include "gco/gco_block.h"

// Sphere (1): 11 slots, he_id of the primitive on the solid.
int sphere_to_brep(gco_data primitive, gco_data** block, int32_t* count);

// Box (2): 45 slots, he_id of the primitive on the solid.
int ppipd_to_brep(gco_data primitive, gco_data** block, int32_t* count);

// Box for the kernel's body builder: the same block with he_id 0 on the solid.
int ppipd_to_brep_block(gco_data primitive, gco_data** block, int32_t* count);

// Cylinder (3) and cone (4).
int cylinder_to_brep(gco_data primitive, gco_data** block, int32_t* count);
int cone_to_brep(gco_data primitive, gco_data** block, int32_t* count);

// Torus (5): 29 slots, he_id of the primitive on the solid.
int torus_to_brep(gco_data primitive, gco_data** block, int32_t* count);

// Rotational sweep (6), pipe (7), linear sweep (8), pyramid (9), close (11),
// projection (13) and offset (12, at the tolerance given in model units).
int rotational_sweep_to_brep(gco_data primitive, gco_data* model, gco_data** block, int32_t* count);
int pipe_to_brep(gco_data primitive, gco_data* model, gco_data** block, int32_t* count);
int linear_sweep_to_brep(gco_data primitive, gco_data* model, gco_data** block, int32_t* count);
int pyramid_to_brep(gco_data primitive, gco_data* model, gco_data** block, int32_t* count);
int close_primitive_to_brep(gco_data primitive, gco_data* model, gco_data** block, int32_t* count);
int create_offset_solid(gco_data primitive, gco_data* model, double tolerance, gco_data** block, int32_t* count);
int projection_to_brep(gco_data primitive, gco_data* model, gco_data** block, int32_t* count);

#endif
