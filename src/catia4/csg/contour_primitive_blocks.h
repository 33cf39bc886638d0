// Parameter blocks of the CSG primitives built from a contour: the prism (a
// contour swept between two limit planes), the pyramid (a contour and an
// apex), the pipe (a centre line and a radius), the vase (a contour turned
// about an axis) and the general sweep (a profile moved along a spine; its
// other members are read by read_sweep_members, sweep_members.h).
//
// Each is read in two steps. read_prim_contour_data fetches the primitive's
// parameter block (the first sub-record 14 of its own Data record) and, by
// the primitive's CATIA subtype, calls one contour description routine: the
// element count, the contour plane and the closed and contour-count flags,
// from which the reader sizes its arrays. Then the kind's parameter decoder
// finds the block again with the shared lookup (find_primitive_block) and
// returns the contour's curve entity numbers and the kind's values.
//
// Byte offsets count from the block's first data byte; integers are
// big-endian and signed (16-bit values widened); doubles are in the model's
// number form (FileDouble) unless stated. Contour element i (from 0) is the
// entity that link 10 + i of the Index record of the record holding the block
// names; with several contours (prism) those of contour 0 come first.
//
// Layouts:
//   prism (4)    24 sweep vector, 48 first and 80 second limit plane, 112
//                contour plane (planes as coefficients a, b, c, d of
//                a x + b y + c z + d = 0), 144 number of contours, 146 + 2i
//                element count of contour i
//   pyramid (6)  24 apex point, 48 contour plane (a, b, c, d), 82 elements
//   pipe (8)     22 arc division count, 24 radius, 32 closed flag, 34
//                centre-line elements; no contour plane
//   vase (10)    24 axis direction, 48 point on the axis, 72 start and 80
//                end angle (radians), 88 contour plane (a, b, c, d), 120
//                closed flag, 122 elements
//
// A plane of coefficients becomes plane_axes (origin O, first axis U, second
// axis V interleaved by coordinate: Ox, Ux, Vx, Oy, ...): O = -d n with
// n = (a, b, c); U has 0 in the component of n of smallest magnitude (x, then
// y, then z on ties), the other two components of n swapped into it and the
// larger of them (the first on a tie) negated, then U is made a unit vector;
// V = n x U. A plane with n = 0 keeps U and V zero, for the plane builders to
// refuse.
#ifndef KW_CATIA4_CSG_CONTOUR_PRIMITIVE_BLOCKS_H
#define KW_CATIA4_CSG_CONTOUR_PRIMITIVE_BLOCKS_H

#include <cstdint>

#include "catia4/csg/primitive_blocks.h"

// The parameter block's element or contour count differs from the size the
// caller's arrays were given (from the contour description read first).
constexpr int32_t KW_CONTOUR_COUNT_MISMATCH = 1989;

// The plane a x + b y + c z + d = 0 of four file-form doubles as plane_axes:
// origin the foot of (0, 0, 0) on the plane (-d (a, b, c) for a unit normal),
// a unit first axis across the normal, the second axis (a, b, c) x the first.
void contour_plane_axes(const unsigned char coefficients[32], FileDouble plane[9]);

// ---- Contour descriptions ----
// Each reads the block's `bytes` data bytes and sets the outputs its kind
// stores; false (outputs untouched) when the block is too short for the
// fields or a count is negative.

// nbct: the sum of the contour element counts; plane from bytes 112-143; nbdom from bytes 144-145.
bool read_prism_contour_desc(const unsigned char* block, int64_t bytes, int32_t* nbct, FileDouble plane[9],
                             int32_t* nbdom);
// nbct from bytes 82-83; plane from bytes 48-79.
bool read_pyramid_contour_desc(const unsigned char* block, int64_t bytes, int32_t* nbct, FileDouble plane[9]);
// nbct from bytes 34-35; plane nine encoded zeros; iclos from bytes 32-33.
bool read_pipe_contour_desc(const unsigned char* block, int64_t bytes, int32_t* nbct, FileDouble plane[9],
                            int32_t* iclos);
// nbct from bytes 122-123; plane from bytes 88-119; iclos from bytes 120-121.
bool read_vase_contour_desc(const unsigned char* block, int64_t bytes, int32_t* nbct, FileDouble plane[9],
                            int32_t* iclos);

// nbct from bytes 42-43; iclos 1. The sweep's profile plane is that of its
// end face: the first face of its face reference of kind 13, position 1
// (resolve_face_ref with the Index address of the primitive's record), whose
// underlying entity (get_entity_child), a plane element, holds origin, first
// and second axis as the first nine doubles of its sub-record 2, interleaved
// by coordinate as every plane element; they come back decoded (native
// doubles) in that order. Without a face the plane is the xy plane,
// (0, 1, 0, 0, 0, 1, 0, 0, 0) interleaved; when the face's data cannot be
// read the plane is left as it was. model and primitive: the primitive's
// model and entity number.
bool read_sweep_contour_desc(int32_t model, int32_t primitive, const unsigned char* block, int64_t bytes,
                             int32_t* nbct, double plane[9], int32_t* iclos);
// The contour description of a contour primitive: fetches the first
// sub-record 14 of the primitive's own Data record and, by its CATIA
// subtype, sets the flags and calls the routine above: 4 (prism) iclos 1;
// 6 (pyramid) iclos 1, nbdom 1; 8 (pipe) nbdom 0; 10 (vase) nbdom 1; 24
// (sweep) nbdom 1, its plane encoded in the model's number form like the
// others'. Any other subtype sets nothing more. Status 0; get_entity_dra's
// status when the block cannot be read (nothing set); KW_PRIM_CORRUPT_VALUES
// when the block is too short for its kind's fields or holds a negative
// count. Nothing is logged.
void read_prim_contour_data(const int32_t* model, const int32_t* unused, const int32_t* primitive, int32_t* nbct,
                            FileDouble plane[9], int32_t* iclos, int32_t* nbdom, int32_t* status);

// ---- Parameter decoders ----
// Arguments as the decoders of primitive_blocks.h; each array comes with the
// number of entries the caller made room for. Statuses: the lookup's (1991,
// 1992, 1999); KW_PRIM_CORRUPT_VALUES (the block shorter than its kind's
// fields and counts, or a negative count); KW_CONTOUR_COUNT_MISMATCH (a
// count of the block differs from its array's size: logged, nothing
// written to the arrays); 1992 also when a contour element's link or its
// Data address is missing. The outputs are undefined on failure.

// nbdom; the element count of each contour (counts_size entries); the
// elements (elements_size entries, their sum); the sweep vector; both limit
// planes as plane_axes.
void read_prism_data(const int32_t* model, const int32_t* solid, const int32_t* primitive, int32_t* nbdom,
                     int32_t* counts, int32_t counts_size, int32_t* elements, int32_t elements_size,
                     FileDouble sweep[3], FileDouble first_limit[9], FileDouble second_limit[9], int32_t* status);
void read_pyramid_data(const int32_t* model, const int32_t* solid, const int32_t* primitive, int32_t* nbct,
                       int32_t* elements, int32_t elements_size, FileDouble apex[3], int32_t* status);
void read_pipe_data(const int32_t* model, const int32_t* solid, const int32_t* primitive, int32_t* nbct,
                    int32_t* elements, int32_t elements_size, FileDouble radius, int32_t* arc_divisions,
                    int32_t* status);
// The angles come back in degrees.
void read_vase_data(const int32_t* model, const int32_t* solid, const int32_t* primitive, int32_t* nbct,
                    int32_t* elements, int32_t elements_size, FileDouble axis_point[3], FileDouble axis_direction[3],
                    FileDouble start_angle, FileDouble end_angle, int32_t* status);

#endif
