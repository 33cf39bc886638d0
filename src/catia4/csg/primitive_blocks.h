// Decoders of the parameter blocks of CATIA V4 CSG primitives.
//
// Every primitive keeps its defining values in the first sub-record of type
// 14 along its chain of Data records (its own record, then the continuation
// records that link 11 of each Index record names when the named record's
// type is negative, through their link 5): the parameter block. Byte offsets
// below count from the block's first data byte (after its 8-byte header).
//
// Doubles are returned in the model's number form ("file form": big-endian
// IEEE, or IBM hexadecimal for an MVS model), 8 bytes each; callers decode
// them with read_buffer_double. Integers are big-endian and signed. Links of
// a kind (link 10: the base entity) are read from the Index record of the
// Data record that holds the block, a continuation's when the block lies in
// one; an entity number is (d + 2) / 2 of the linked record's Data word d.
//
// Statuses: 0; 1992 (a record without sub-records, no block in the chain, a
// damaged sub-record, or a link of the kind missing); 1999 (a continuation
// without a Data address); 1991 (the chain longer than the entity limit);
// KW_PRIM_CORRUPT_VALUES (the block shorter than its kind's layout). Nothing
// is logged; the outputs are undefined on failure.
//
// Layouts:
//   split plane  4 side word (16-bit), 8 plane: origin O, first axis U,
//                second axis V interleaved by coordinate (Ox, Ux, Vx, Oy,
//                ...); V comes back negated when the side word is -1
//   cuboid       24 centre, 48 / 72 / 96 edge vectors A, B, C, 120 one more
//                double; returned: corner centre - (A + B + C) / 2, the unit
//                edge directions, the three lengths, the extra value as stored
//   sphere       32 radius, 40 inner radius, 48 centre
//   cylinder     32 radius, 40 inner radius, 48 axis end 1, 72 axis end 2
//   cone         24 radius at B, 32 radius at A, 40 end B, 64 end A
//   torus        24 major radius, 32 minor radius, 40 centre, 64 axis vector
//   close        16 u count, 18 v count (16-bit); link 10 the base entity
//   offset       16 u count, 18 v count, 24 first distance (returned
//                negated), 32 second distance; link 10 the base entity
//   project      16 v count, 18 u count, 24 direction, 48 plane as the split
//                plane's; link 10 the base entity
#ifndef KW_CATIA4_CSG_PRIMITIVE_BLOCKS_H
#define KW_CATIA4_CSG_PRIMITIVE_BLOCKS_H

#include <cstdint>

// One double in the model's number form.
using FileDouble = unsigned char[8];

// Where the parameter block of a primitive lies.
struct PrimitiveBlock {
    int64_t data = 0;          // Data byte offset of its first data byte
    int64_t bytes = 0;         // its data bytes (by the 16-bit length)
    int32_t index_record = 0;  // byte offset of the Index record of the Data record holding it
};

// The shared lookup: 0 with the block, or 1992, 1999, 1991. The chain goes
// on through continuation records of type -2 and below only.
int32_t find_primitive_block(int32_t primitive, PrimitiveBlock* block);

// The entity number that link `link` of the block's Index record names
// (through that record's link 5); 0 when the link or its Data address is missing.
int32_t primitive_block_link_entity(const PrimitiveBlock& block, int link);

void read_split_plane_data(const int32_t* model, const int32_t* solid, const int32_t* primitive, FileDouble plane[9],
                           int32_t* status);
void read_cuboid_data(const int32_t* model, const int32_t* solid, const int32_t* primitive, FileDouble corner[3],
                      FileDouble a[3], FileDouble b[3], FileDouble c[3], FileDouble lengths[3], FileDouble extra,
                      int32_t* status);
void read_sphere_data(const int32_t* model, const int32_t* solid, const int32_t* primitive, FileDouble centre[3],
                      FileDouble inner_radius, FileDouble radius, int32_t* status);
void read_cylinder_data(const int32_t* model, const int32_t* solid, const int32_t* primitive, FileDouble end1[3],
                        FileDouble end2[3], FileDouble inner_radius, FileDouble radius, int32_t* status);
void read_cone_data(const int32_t* model, const int32_t* solid, const int32_t* primitive, FileDouble end_a[3],
                    FileDouble end_b[3], FileDouble radius_a, FileDouble radius_b, int32_t* status);
void read_torus_data(const int32_t* model, const int32_t* solid, const int32_t* primitive, FileDouble centre[3],
                     FileDouble axis[3], FileDouble major_radius, FileDouble minor_radius, int32_t* status);
// The close and polyhedral primitives.
void read_close_data(const int32_t* model, const int32_t* solid, const int32_t* primitive, int32_t* base,
                     int32_t* u_count, int32_t* v_count, int32_t* status);
void read_offset_data(const int32_t* model, const int32_t* solid, const int32_t* primitive, int32_t* base,
                      FileDouble first, FileDouble second, int32_t* u_count, int32_t* v_count, int32_t* status);
void read_project_data(const int32_t* model, const int32_t* solid, const int32_t* primitive, int32_t* base,
                       FileDouble direction[3], FileDouble plane[9], int32_t* u_count, int32_t* v_count,
                       int32_t* status);

// The volume an import primitive imports: pointer 3 of the Index record of
// the local solid that find_local_solid (local_solids.h) gives for the
// primitive, as an entity number; status 0, or -1 with *volume 0 when no
// local solid is found. (Defined in primitive_import_volume.cpp.)
void get_import_volume(const int32_t* model, const int32_t* primitive, int32_t* volume, int32_t* status);

// Deleting an entity through the emulated interface is not supported:
// *status -1, nothing else.
void emul_fail3(const int32_t* model, const int32_t* entity, int32_t* status);

#endif
