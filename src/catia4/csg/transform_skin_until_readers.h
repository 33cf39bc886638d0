// Transformation, skin and until features of smart CATIA V4 CSG solids.
//
// A transformation primitive becomes a psol of sub-type 29 holding a
// ptransf: the transform's kind, number, scale and matrix, with the
// primitive's placement in its feature information (origin the placement's
// translation, direction and axis its first and second column). Its record
// is sub-record 14 of the primitive's Data record (offsets from its first
// data byte):
//
//   36  BE16 number
//   38  BE16 kind: 0 mirror, 1 translation, 2 rotation, 4 scale, any other
//       unknown (ptransf kinds 4, 2, 1, 3 and -1)
//   40  twelve doubles E0 to E11 (kinds 1, 2 and 4): the matrix rows (E0,
//       E3, E6), (E1, E4, E7), (E2, E5, E8) and the translation (E9, E10,
//       E11)
//
// A mirror takes its plane from the element that pointer 1 of the
// primitive's Index record names: a plane (CATIA type 4), or a functional
// surface (type 36) whose first face lies on a plane. The matrix rows are
// then the plane's origin, first and second direction as stored, with a
// zero translation.
//
// A skin primitive names the element its skin is built on by pointer 1 of
// its Index record; an until primitive adds the faces that bound it to the
// feature information of the primitive it limits.
#ifndef KW_CATIA4_CSG_TRANSFORM_SKIN_UNTIL_READERS_H
#define KW_CATIA4_CSG_TRANSFORM_SKIN_UNTIL_READERS_H

#include <cstdint>

#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

constexpr int32_t KW_CATIA_SUBTYPE_UNTIL = 36;  // CATIA sub-type of an until primitive

// ptransf kinds.
constexpr int32_t KW_TRANSFORM_ROTATION = 1;
constexpr int32_t KW_TRANSFORM_TRANSLATION = 2;
constexpr int32_t KW_TRANSFORM_SCALE = 3;
constexpr int32_t KW_TRANSFORM_MIRROR = 4;
constexpr int32_t KW_TRANSFORM_UNKNOWN = -1;

// The transform record of the transformation primitive: kind, number and
// the twelve matrix values (all 0 unless the record fills them). *status 0;
// KW_FEATURE_RECORD_MISSING (1) when sub-record 14 is missing (kind and number not written);
// KW_PRIM_CORRUPT_VALUES when the record is too short for its kind or holds
// a value that is not a finite number; or the status of the mirror's face
// resolution, element lookup or plane record that failed.
void read_transform_record(int32_t model, int32_t solid, int32_t primitive, int32_t* transform_type, int32_t* number,
                           double matrix[12], int32_t* status);

// The transformation entity in the slot at the block's num_ents (num_ents
// raised; its GCO id is num_ents - 1 afterwards): usage g, layer 1, the CSG
// solid's entity number as he_id. A mirror has scale 1 and number 1; any
// other kind's rows are divided by the length of its first row, which
// becomes the scale. The number is negated when trasfc turns space inside
// out (negative determinant). A record that cannot be read, or a first row
// of length 0, gives the identity with scale 1 (number 1 for an unreadable
// record) after a warning naming the primitive. *status 0, or
// KW_FEATURE_NOT_STORED when the entity cannot be stored.
void read_transform_feature(int32_t model, int32_t solid, int32_t primitive, const double trasfc[12],
                            const double traspa[12], ReadIdMap gco_ids, gco_block* block, int32_t* status);

// The element a functional surface (CATIA type 36) stands for: the base
// element of the first face its face reference resolves to. *kind 10 when
// that is a plane (type 4), else 5; *flag 1. *status 0; 1 when the element
// is not of type 36; 2 when the face resolution fails or gives no face;
// otherwise the status of the face's base element lookup.
void resolve_functional_surface(int32_t model, int32_t element, int32_t* resolved, int32_t* flag, int32_t* kind,
                                int32_t* status);

// The element a skin primitive is built on: its entity number and CATIA
// type; type 35 (a form that is not supported) when the primitive's Index
// record has no pointer. *parameter and *status always 0.
void read_skin_parent(int32_t model, int32_t solid, int32_t primitive, int32_t* parent, int32_t* parent_type,
                      int32_t* parameter, int32_t* status);

// Adds the faces bounding the until primitive to the feature information of
// the psol at limited_id (the primitive the until limits; its transforms,
// in the model's number form, are not used). *status always 0.
void read_until_limit(int32_t model, int32_t solid, int32_t primitive, const unsigned char trasfc[96],
                      const unsigned char traspa[96], ReadIdMap gco_ids, gco_block* block, int32_t limited_id,
                      int32_t* status);

#endif
