// Type, colour and placement of a primitive (or feature) of a CATIA V4 CSG
// solid.
//
// Both transforms are 3x4 matrices of twelve doubles in column order: values
// 0-2 the image of the x axis, 3-5 of y, 6-8 of z, 9-11 the translation
// (p'[i] = v[9+i] + v[i] p[0] + v[3+i] p[1] + v[6+i] p[2]). Read as four rows
// of three the same values are a gco_transform. The primitive transform is
// the first 96 data bytes of sub-record 2; the parent transform the inverse
// of the positioning matrix of sub-record 34 (identity without one).
#ifndef KW_CATIA4_CSG_PRIMITIVE_CHARACTERISTICS_H
#define KW_CATIA4_CSG_PRIMITIVE_CHARACTERISTICS_H

#include <cstdint>

// CSG primitive types (from the primitive's Index subtype).
enum csg_primitive_type : int32_t {
    CSG_ISOLATE = 0, CSG_SPLIT_PLANE = 1, CSG_SKIN = 3, CSG_CUBOID = 9, CSG_SPHERE = 16, CSG_CYLINDER = 17,
    CSG_CONE = 18, CSG_TORUS = 19, CSG_SWEEP = 23, CSG_PRISM = 24, CSG_PYRAMID = 25, CSG_FILLET = 26,
    CSG_DRAFT = 27, CSG_CHAMFER = 28, CSG_SHELL = 29, CSG_UNTIL = 31, CSG_PIPE = 32, CSG_THICKNESS = 33,
    CSG_TRANSFORM = 35, CSG_IMPORT = 36, CSG_VASE = 40, CSG_LIMIT_TRIM = 44, CSG_VOLUME = 48,
    CSG_POLYHEDRAL = 49, CSG_PLANAR_FACE = 50, CSG_OFFSET = 51, CSG_PROJECT = 52, CSG_CLOSE = 53,
    CSG_MACRO = 100,
};

// Statuses of the placement checks (no other reader path uses them).
constexpr int32_t KW_PRIM_SINGULAR_POSITIONING = 1995;   // the positioning matrix has no inverse
constexpr int32_t KW_PRIM_CORRUPT_VALUES = 1996;         // a decoded value is not a finite number

// The CSG primitive type of a CATIA primitive subtype; -1 without a row.
// Subtype 100 gives 0 (isolate) only when allow_pol is set, else -1.
int32_t csg_primitive_type_of_subtype(int32_t subtype, bool allow_pol);

// Type, colour index (cirvis) and both transforms, each as 96 bytes in the
// model's number form. status 0; 3032 (no row, or subtype 100 without
// KW_ALLOW_CATIA_POL_ENT; *type then -1 or the looked-up type); a cirvis
// status; 1992 (sub-record count below 1, a damaged sub-record, or no
// sub-record 2 in the chain); 1999 (a continuation without a valid Data
// address); 1991 (chain longer than the entity limit);
// KW_PRIM_SINGULAR_POSITIONING (the positioning matrix's determinant is zero
// relative to its entries); KW_PRIM_CORRUPT_VALUES (a positioning matrix too
// short for 12 values, or a transform value that is not finite). The parent
// transform is the identity only when the chain ends (no continuation of
// type -2 or below) without a positioning matrix. Nothing is logged.
void read_prim_characteristics(const int32_t* model, const int32_t* solid, const int32_t* primitive, int32_t* type,
                               int32_t* colour, unsigned char primitive_transform[96],
                               unsigned char parent_transform[96], int32_t* status);

// The twelve doubles of a transform in the model's number form.
void decode_prim_transform(const unsigned char bytes[96], double values[12]);

// The CSG primitive type of a primitive entity, for the entity count: the
// type and status of read_prim_characteristics.
void get_csg_primitive_type(const int32_t* model, int32_t primitive, int32_t* type, int32_t* status);

#endif
