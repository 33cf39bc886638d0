// Decoders of the parameter blocks of CSG primitives (see primitive_blocks.h).
#include "catia4/csg/primitive_blocks.h"

#include <cmath>
#include <cstring>

#include "catia4/csg/primitive_characteristics.h"
#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_chain.h"
#include "catia4/model/index_records.h"
#include "catia4/model/xmat.h"

namespace {

// The block with at least `needed` data bytes: its bytes, or null with the
// status (the lookup's, or KW_PRIM_CORRUPT_VALUES for a short block).
const unsigned char* block_of_kind(int32_t primitive, int64_t needed, PrimitiveBlock* block, int32_t* status) {
    *status = find_primitive_block(primitive, block);
    if (*status != 0) return nullptr;
    // The length is compared before the bytes are fetched, so each reader can use its fixed
    // offsets up to `needed` without further checks.
    const unsigned char* bytes = block->bytes >= needed ? block_bytes_at(KW_DATA_BLOCK, block->data, needed) : nullptr;
    if (!bytes) *status = KW_PRIM_CORRUPT_VALUES;
    return bytes;
}

// The eight bytes of each value are copied as they stand, without decoding, so the results stay in
// the form the file stores.
void copy_doubles(const unsigned char* from, FileDouble* to, int n) {
    for (int i = 0; i < n; ++i) std::memcpy(to[i], from + 8 * i, 8);
}

// The cast restores the sign: the bytes FF FF give -1, not 65535, which the flag test in
// read_split_plane_data depends on.
int32_t load_int16(const unsigned char* p) { return static_cast<int16_t>(load_be16(p)); }

// The layout of the round primitives: two doubles at `values` and the next
// 8 bytes, then one point (second null) or two points of three doubles from
// `points` on, in a block of at least `needed` bytes.
void read_values_and_points(int32_t primitive, int64_t needed, int values, FileDouble first, FileDouble second,
                            int points, FileDouble* point1, FileDouble* point2, int32_t* status) {
    // Outputs are written only after the block has been found and is long enough; on failure they
    // keep their old contents and only the status tells.
    PrimitiveBlock block;
    const unsigned char* p = block_of_kind(primitive, needed, &block, status);
    if (!p) return;
    std::memcpy(first, p + values, 8);
    std::memcpy(second, p + values + 8, 8);
    copy_doubles(p + points, point1, 3);
    if (point2) copy_doubles(p + points + 24, point2, 3);
}

// The base entity of link 10; false (status 1992) when it is missing.
bool base_entity(const PrimitiveBlock& block, int32_t* base, int32_t* status) {
    *base = primitive_block_link_entity(block, 10);
    // *base has already been overwritten at this point, so on failure it holds a value that is not
    // an entity number.
    if (*base > 0) return true;
    *status = KW_XMAT_NOT_FOUND;
    return false;
}

}  // namespace

int32_t find_primitive_block(int32_t primitive, PrimitiveBlock* block) {
    DataChainRules rules;
    rules.continuation_below_minus_1 = true;
    return search_data_chain(primitive, rules, [&](const SubRecordView& s, bool&) {
        // Only a sub-record of type 14 is taken as the parameter block; the rest of the chain is
        // passed over.
        if (s.type != 14) return false;
        block->data = s.data;
        block->bytes = s.short_bytes;
        // The index record is kept with the data because primitive_block_link_entity follows its
        // links later.
        block->index_record = s.index_record;
        return true;
    });
}

int32_t primitive_block_link_entity(const PrimitiveBlock& block, int link) {
    // A block with no index record has no links, and 0 is the answer for every failed step here,
    // as it is no valid entity number.
    if (block.index_record < 0) return 0;
    const int32_t linked = get_index_link(block.index_record / 4, link);
    const int32_t dw = linked >= 0 ? get_index_link(linked, 5) : -1;
    // Converts the linked value to an entity number, two words per entity: 0 gives 1, and 10 gives
    // 6.
    return dw >= 0 ? (dw + 2) / 2 : 0;
}

// The block needs 80 bytes: 8 before the plane and nine doubles of 8.
void read_split_plane_data(const int32_t*, const int32_t*, const int32_t* primitive, FileDouble plane[9],
                           int32_t* status) {
    PrimitiveBlock block;
    const unsigned char* p = block_of_kind(*primitive, 80, &block, status);
    if (!p) return;
    copy_doubles(p + 8, plane, 9);
    if (load_int16(p + 4) == -1) {
        // A flag of -1 flips the sign of the third value in each group of three. The values are in
        // file form, so each is decoded, negated and encoded again.
        for (int i : {2, 5, 8}) encode_file_double(-read_buffer_double(plane[i]), plane[i]);
    }
}

void read_cuboid_data(const int32_t*, const int32_t*, const int32_t* primitive, FileDouble corner[3], FileDouble a[3],
                      FileDouble b[3], FileDouble c[3], FileDouble lengths[3], FileDouble extra, int32_t* status) {
    PrimitiveBlock block;
    const unsigned char* p = block_of_kind(*primitive, 128, &block, status);
    if (!p) return;
    // The block stores the centre and three full edge vectors, which are turned into a corner,
    // unit directions and lengths. These sums need decoded numbers, unlike the plain copies of the
    // round primitives.
    double centre[3], edge[3][3], length[3];
    for (int k = 0; k < 3; ++k) centre[k] = read_buffer_double(p + 24 + 8 * k);
    for (int e = 0; e < 3; ++e) {
        for (int k = 0; k < 3; ++k) edge[e][k] = read_buffer_double(p + 48 + 24 * e + 8 * k);
        length[e] = std::sqrt(edge[e][0] * edge[e][0] + edge[e][1] * edge[e][1] + edge[e][2] * edge[e][2]);
    }
    FileDouble* units[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        // Half of each edge is taken off the centre. With centre (5, 5, 5) and edges of 10, 4 and
        // 2 along x, y and z, the corner is (0, 3, 4) and the lengths are 10, 4 and 2.
        encode_file_double(centre[k] - (edge[0][k] + edge[1][k] + edge[2][k]) / 2.0, corner[k]);
        for (int e = 0; e < 3; ++e) encode_file_double(edge[e][k] / length[e], units[e][k]);
    }
    for (int e = 0; e < 3; ++e) encode_file_double(length[e], lengths[e]);
    // The last value follows the edges, which end at byte 120, and is passed on in file form.
    std::memcpy(extra, p + 120, 8);
}

void read_sphere_data(const int32_t*, const int32_t*, const int32_t* primitive, FileDouble centre[3],
                      FileDouble inner_radius, FileDouble radius, int32_t* status) {
    // The block stores the outer radius before the inner one, the reverse of the parameter order.
    // One point from byte 48 ends at 72, the length asked for.
    read_values_and_points(*primitive, 72, 32, radius, inner_radius, 48, centre, nullptr, status);
}

void read_cylinder_data(const int32_t*, const int32_t*, const int32_t* primitive, FileDouble end1[3],
                        FileDouble end2[3], FileDouble inner_radius, FileDouble radius, int32_t* status) {
    // As for the sphere the outer radius comes first, but two points follow, so the block must
    // reach byte 96.
    read_values_and_points(*primitive, 96, 32, radius, inner_radius, 48, end1, end2, status);
}

void read_cone_data(const int32_t*, const int32_t*, const int32_t* primitive, FileDouble end_a[3], FileDouble end_b[3],
                    FileDouble radius_a, FileDouble radius_b, int32_t* status) {
    // Radius and point are swapped together: the first stored radius and the first stored point
    // both go to end b. Changing one pair without the other would put each radius at the wrong
    // end.
    read_values_and_points(*primitive, 88, 24, radius_b, radius_a, 40, end_b, end_a, status);
}

void read_torus_data(const int32_t*, const int32_t*, const int32_t* primitive, FileDouble centre[3], FileDouble axis[3],
                     FileDouble major_radius, FileDouble minor_radius, int32_t* status) {
    // Shares the cone's offsets, but the second triple is the axis and not a second end point.
    read_values_and_points(*primitive, 88, 24, major_radius, minor_radius, 40, centre, axis, status);
}

void read_close_data(const int32_t*, const int32_t*, const int32_t* primitive, int32_t* base, int32_t* u_count,
                     int32_t* v_count, int32_t* status) {
    PrimitiveBlock block;
    const unsigned char* p = block_of_kind(*primitive, 20, &block, status);
    // The order of the two tests matters, because the link lookup uses the block that the first
    // step filled in. The counts stay unwritten if either fails.
    if (!p || !base_entity(block, base, status)) return;
    *u_count = load_int16(p + 16);
    *v_count = load_int16(p + 18);
}

void read_offset_data(const int32_t*, const int32_t*, const int32_t* primitive, int32_t* base, FileDouble first,
                      FileDouble second, int32_t* u_count, int32_t* v_count, int32_t* status) {
    PrimitiveBlock block;
    const unsigned char* p = block_of_kind(*primitive, 40, &block, status);
    if (!p || !base_entity(block, base, status)) return;
    *u_count = load_int16(p + 16);
    *v_count = load_int16(p + 18);
    // The first offset changes sign on the way out, so it has to be decoded and encoded again; the
    // second is copied byte for byte.
    encode_file_double(-read_buffer_double(p + 24), first);
    std::memcpy(second, p + 32, 8);
}

void read_project_data(const int32_t*, const int32_t*, const int32_t* primitive, int32_t* base, FileDouble direction[3],
                       FileDouble plane[9], int32_t* u_count, int32_t* v_count, int32_t* status) {
    // The plane's nine doubles start at byte 48 and end at 120, which sets the length required.
    PrimitiveBlock block;
    const unsigned char* p = block_of_kind(*primitive, 120, &block, status);
    if (!p || !base_entity(block, base, status)) return;
    *v_count = load_int16(p + 16);
    *u_count = load_int16(p + 18);
    // The direction fills bytes 24 to 47 and the plane follows directly, both left in file form.
    copy_doubles(p + 24, direction, 3);
    copy_doubles(p + 48, plane, 9);
}

// Reports failure without reading its other arguments.
void emul_fail3(const int32_t*, const int32_t*, int32_t* status) { *status = -1; }
