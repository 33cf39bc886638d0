// Parameter blocks of the contour primitives (see contour_primitive_blocks.h).
#include "catia4/csg/contour_primitive_blocks.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "base/message_log.h"
#include "catia4/csg/face_references.h"
#include "catia4/csg/primitive_characteristics.h"
#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/index_records.h"
#include "catia4/model/xmat.h"

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.141592653589793;

int32_t load_int16(const unsigned char* p) { return static_cast<int16_t>(load_be16(p)); }

void copy_doubles(const unsigned char* from, FileDouble* to, int n) {
    for (int i = 0; i < n; ++i) std::memcpy(to[i], from + 8 * i, 8);
}

// The prism's contour count and the sum of its element counts, when the
// block holds the count and every element count; false otherwise.
bool prism_counts(const unsigned char* block, int64_t bytes, int32_t* nbdom, int32_t* nbct) {
    if (bytes < 146) return false;
    const int32_t domains = load_int16(block + 144);
    if (domains < 0 || bytes < 146 + 2 * static_cast<int64_t>(domains)) return false;
    int32_t sum = 0;
    for (int32_t i = 0; i < domains; ++i) {
        const int32_t n = load_int16(block + 146 + 2 * i);
        if (n < 0) return false;
        sum += n;  // at most 32767 counts of at most 32767 each: no overflow
    }
    *nbdom = domains;
    *nbct = sum;
    return true;
}

// The 16-bit count at `at` when the block holds it and it is not negative.
bool block_count(const unsigned char* block, int64_t bytes, int64_t at, int32_t* count) {
    if (bytes < at + 2) return false;
    const int32_t n = load_int16(block + at);
    if (n < 0) return false;
    *count = n;
    return true;
}

// The parameter block of the primitive with at least `needed` data bytes:
// its bytes (all of them, *bytes their count), or null with the status.
const unsigned char* contour_block(int32_t primitive, int64_t needed, PrimitiveBlock* block, int32_t* status) {
    *status = find_primitive_block(primitive, block);
    if (*status != 0) return nullptr;
    const unsigned char* p =
        block->bytes >= needed ? block_bytes_at(KW_DATA_BLOCK, block->data, block->bytes) : nullptr;
    if (!p) *status = KW_PRIM_CORRUPT_VALUES;
    return p;
}

// False (status KW_CONTOUR_COUNT_MISMATCH, logged) when the block's count
// differs from the caller's array size.
bool count_fits(int32_t primitive, const char* what, int32_t count, int32_t size, int32_t* status) {
    if (count == size) return true;
    log_error("Error: contour primitive %d has %d %s in its parameter block, %d expected\n", primitive, count, what,
              size);
    *status = KW_CONTOUR_COUNT_MISMATCH;
    return false;
}

// The n contour elements from link 10 on; false (status 1992) when a link
// or its Data address is missing.
bool contour_elements(const PrimitiveBlock& block, int32_t n, int32_t* elements, int32_t* status) {
    for (int32_t i = 0; i < n; ++i) {
        elements[i] = primitive_block_link_entity(block, 10 + i);
        if (elements[i] <= 0) {
            *status = KW_XMAT_NOT_FOUND;
            return false;
        }
    }
    return true;
}

}  // namespace

void contour_plane_axes(const unsigned char coefficients[32], FileDouble plane[9]) {
    double n[3], d = read_buffer_double(coefficients + 24);
    for (int k = 0; k < 3; ++k) n[k] = read_buffer_double(coefficients + 8 * k);
    const double a[3] = {std::fabs(n[0]), std::fabs(n[1]), std::fabs(n[2])};
    const int dropped = (a[0] <= a[1] && a[0] <= a[2]) ? 0 : (a[1] <= a[2] ? 1 : 2);
    const int p = dropped == 0 ? 1 : 0;
    const int q = dropped == 2 ? 1 : 2;
    double u[3] = {0, 0, 0};
    u[p] = n[q];
    u[q] = n[p];
    if (std::fabs(u[p]) >= std::fabs(u[q]))
        u[p] = -u[p];
    else
        u[q] = -u[q];
    const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (length > 0) {
        for (double& c : u) c /= length;
    }
    const double v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
    // The origin is the foot of (0, 0, 0) on the plane, -d n / |n|^2: -d n
    // only when the stored normal is a unit vector.
    const double nn = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    const double scale = nn > 0.0 ? d / nn : 0.0;
    for (int k = 0; k < 3; ++k) {
        encode_file_double(-scale * n[k], plane[3 * k]);
        encode_file_double(u[k], plane[3 * k + 1]);
        encode_file_double(v[k], plane[3 * k + 2]);
    }
}

bool read_prism_contour_desc(const unsigned char* block, int64_t bytes, int32_t* nbct, FileDouble plane[9],
                             int32_t* nbdom) {
    int32_t domains = 0, elements = 0;
    if (!prism_counts(block, bytes, &domains, &elements)) return false;
    *nbdom = domains;
    *nbct = elements;
    contour_plane_axes(block + 112, plane);
    return true;
}

bool read_pyramid_contour_desc(const unsigned char* block, int64_t bytes, int32_t* nbct, FileDouble plane[9]) {
    if (!block_count(block, bytes, 82, nbct)) return false;
    contour_plane_axes(block + 48, plane);
    return true;
}

bool read_pipe_contour_desc(const unsigned char* block, int64_t bytes, int32_t* nbct, FileDouble plane[9],
                            int32_t* iclos) {
    if (!block_count(block, bytes, 34, nbct)) return false;
    *iclos = load_int16(block + 32);
    for (int i = 0; i < 9; ++i) encode_file_double(0.0, plane[i]);
    return true;
}

bool read_vase_contour_desc(const unsigned char* block, int64_t bytes, int32_t* nbct, FileDouble plane[9],
                            int32_t* iclos) {
    if (!block_count(block, bytes, 122, nbct)) return false;
    *iclos = load_int16(block + 120);
    contour_plane_axes(block + 88, plane);
    return true;
}

bool read_sweep_contour_desc(int32_t model, int32_t primitive, const unsigned char* block, int64_t bytes, int32_t* nbct,
                             double plane[9], int32_t* iclos) {
    if (!block_count(block, bytes, 42, nbct)) return false;
    *iclos = 1;
    const int32_t d = entity_data_offset(primitive);
    const int32_t a = d >= 0 ? data_pointer_at(d) : -2;
    int32_t count = 0, status = 0;
    std::unique_ptr<int32_t[]> faces(a >= 0 ? resolve_face_ref(13, 1, a, &count, &status) : nullptr);
    if (!faces || count < 1) {
        // The xy plane: origin 0, first axis (1, 0, 0), second axis (0, 1, 0),
        // interleaved by coordinate like the face's plane below.
        for (int k = 0; k < 9; ++k) plane[k] = 0.0;
        plane[1] = 1.0;
        plane[5] = 1.0;
        return true;
    }
    int32_t face = faces[0], child = 0, child_type = 0;
    get_entity_child(model, &face, &child, &child_type, &status);
    std::vector<unsigned char> data;
    const int32_t child_data = status == 0 ? entity_data_offset(child) : -1;
    if (child_data < 0 || !get_entity_dra(child_data, 2, 1, data, &status) || data.size() < 72) return true;
    // A plane element stores its origin and axes interleaved by coordinate
    // (Ox, Ux, Vx, Oy, ...), the order the contour plane is given in.
    for (int k = 0; k < 9; ++k) plane[k] = read_buffer_double(data.data() + 8 * k);
    return true;
}

void read_prim_contour_data(const int32_t* model, const int32_t*, const int32_t* primitive, int32_t* nbct,
                            FileDouble plane[9], int32_t* iclos, int32_t* nbdom, int32_t* status) {
    *status = 0;
    const int32_t d = entity_data_offset(*primitive);
    std::vector<unsigned char> data;
    if (!get_entity_dra(d, 14, 1, data, status)) return;
    const unsigned char* block = data.data();
    const int64_t bytes = static_cast<int64_t>(data.size());
    bool read = true;
    switch (get_entity_subtype_at(data_pointer_at(d))) {
        case 4:
            *iclos = 1;
            read = read_prism_contour_desc(block, bytes, nbct, plane, nbdom);
            break;
        case 6:
            *iclos = 1;
            *nbdom = 1;
            read = read_pyramid_contour_desc(block, bytes, nbct, plane);
            break;
        case 8:
            *nbdom = 0;
            read = read_pipe_contour_desc(block, bytes, nbct, plane, iclos);
            break;
        case 10:
            *nbdom = 1;
            read = read_vase_contour_desc(block, bytes, nbct, plane, iclos);
            break;
        case 24: {
            *nbdom = 1;
            // A plane that cannot be read from the end face stays as given.
            double native[9];
            for (int k = 0; k < 9; ++k) native[k] = read_buffer_double(plane[k]);
            read = read_sweep_contour_desc(*model, *primitive, block, bytes, nbct, native, iclos);
            if (read) {
                for (int k = 0; k < 9; ++k) encode_file_double(native[k], plane[k]);
            }
            break;
        }
        default:
            break;
    }
    if (!read) *status = KW_PRIM_CORRUPT_VALUES;
}

void read_prism_data(const int32_t*, const int32_t*, const int32_t* primitive, int32_t* nbdom, int32_t* counts,
                     int32_t counts_size, int32_t* elements, int32_t elements_size, FileDouble sweep[3],
                     FileDouble first_limit[9], FileDouble second_limit[9], int32_t* status) {
    PrimitiveBlock block;
    const unsigned char* p = contour_block(*primitive, 146, &block, status);
    if (!p) return;
    int32_t domains = 0, total = 0;
    if (!prism_counts(p, block.bytes, &domains, &total)) {
        *status = KW_PRIM_CORRUPT_VALUES;
        return;
    }
    if (!count_fits(*primitive, "contours", domains, counts_size, status) ||
        !count_fits(*primitive, "contour elements", total, elements_size, status))
        return;
    *nbdom = domains;
    for (int32_t i = 0; i < domains; ++i) counts[i] = load_int16(p + 146 + 2 * i);
    if (!contour_elements(block, total, elements, status)) return;
    copy_doubles(p + 24, sweep, 3);
    contour_plane_axes(p + 48, first_limit);
    contour_plane_axes(p + 80, second_limit);
}

namespace {

// The block of a primitive with one list of elements, whose 16-bit count
// lies at count_at: the block found (at least min_bytes long), the count
// checked against the block and the caller's array, *nbct set and the
// elements read. Null after a status.
const unsigned char* single_list_block(int32_t primitive, int32_t min_bytes, int32_t count_at, const char* what,
                                       int32_t* nbct, int32_t* elements, int32_t elements_size, PrimitiveBlock* block,
                                       int32_t* status) {
    const unsigned char* p = contour_block(primitive, min_bytes, block, status);
    if (!p) return nullptr;
    int32_t n = 0;
    if (!block_count(p, block->bytes, count_at, &n)) {
        *status = KW_PRIM_CORRUPT_VALUES;
        return nullptr;
    }
    if (!count_fits(primitive, what, n, elements_size, status)) return nullptr;
    *nbct = n;
    return contour_elements(*block, n, elements, status) ? p : nullptr;
}

}  // namespace

void read_pyramid_data(const int32_t*, const int32_t*, const int32_t* primitive, int32_t* nbct, int32_t* elements,
                       int32_t elements_size, FileDouble apex[3], int32_t* status) {
    PrimitiveBlock block;
    const unsigned char* p =
        single_list_block(*primitive, 84, 82, "contour elements", nbct, elements, elements_size, &block, status);
    if (!p) return;
    copy_doubles(p + 24, apex, 3);
}

void read_pipe_data(const int32_t*, const int32_t*, const int32_t* primitive, int32_t* nbct, int32_t* elements,
                    int32_t elements_size, FileDouble radius, int32_t* arc_divisions, int32_t* status) {
    PrimitiveBlock block;
    const unsigned char* p =
        single_list_block(*primitive, 36, 34, "centre-line elements", nbct, elements, elements_size, &block, status);
    if (!p) return;
    std::memcpy(radius, p + 24, 8);
    *arc_divisions = load_int16(p + 22);
}

void read_vase_data(const int32_t*, const int32_t*, const int32_t* primitive, int32_t* nbct, int32_t* elements,
                    int32_t elements_size, FileDouble axis_point[3], FileDouble axis_direction[3],
                    FileDouble start_angle, FileDouble end_angle, int32_t* status) {
    PrimitiveBlock block;
    const unsigned char* p =
        single_list_block(*primitive, 124, 122, "contour elements", nbct, elements, elements_size, &block, status);
    if (!p) return;
    copy_doubles(p + 48, axis_point, 3);
    copy_doubles(p + 24, axis_direction, 3);
    encode_file_double(read_buffer_double(p + 72) * kDegreesPerRadian, start_angle);
    encode_file_double(read_buffer_double(p + 80) * kDegreesPerRadian, end_angle);
}
