// Transformation, skin and until features (see transform_skin_until_readers.h).
#include "catia4/csg/transform_skin_until_readers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/message_log.h"
#include "base/string_utils.h"
#include "catia4/csg/csg_slots.h"
#include "catia4/csg/edge_picks.h"
#include "catia4/csg/face_references.h"
#include "catia4/csg/feature_frame.h"
#include "catia4/csg/feature_helpers.h"
#include "catia4/csg/primitive_characteristics.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_count.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/read_id_map.h"
#include "catia4/read/read_context.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "transform/transform_record.h"

namespace {

// Turns a transformation primitive into a ptransf held by a psol, and finds the elements that
// functional surfaces, skins and untils refer to. For a transformation, read_transform_feature
// calls read_transform_record for the kind, number and matrix, splits the scale from the rows and
// appends the result to the block. A mirror goes through read_mirror_plane as well, because its
// matrix comes from another element's Data record. That path shares functional_surface_element
// with resolve_functional_surface. A transformation record that cannot be read is still stored, as
// an identity, after a warning.
constexpr int64_t kTransformNumberAt = 36;
constexpr int64_t kTransformKindAt = 38;
// Twelve doubles from byte 40 end at byte 136, so a record of kind 1, 2 or 4 that is shorter than
// that fails in transform_doubles.
constexpr size_t kTransformValuesAt = 40;
constexpr int32_t kCatiaPlaneType = 4;
constexpr int32_t kCatiaFunctionalSurfaceType = 36;
// Reported together with parent 0 when read_skin_parent finds no usable pointer.
constexpr int32_t kUnsupportedSkinParent = 35;
constexpr int32_t kTransformLayer = 1;

// Stored kind 3 has no case and falls to the default like any other number. The default is
// negative, and read_transform_record reads matrix values only for kinds above 0, so an unknown
// kind keeps a zero matrix.
int32_t transform_kind(int kind) {
    switch (kind) {
        case 0:
            return KW_TRANSFORM_MIRROR;
        case 1:
            return KW_TRANSFORM_TRANSLATION;
        case 2:
            return KW_TRANSFORM_ROTATION;
        case 4:
            return KW_TRANSFORM_SCALE;
        default:
            return KW_TRANSFORM_UNKNOWN;
    }
}

const char* transform_name(int32_t type) {
    switch (type) {
        case KW_TRANSFORM_ROTATION:
            return "Rotation";
        case KW_TRANSFORM_TRANSLATION:
            return "Translation";
        case KW_TRANSFORM_SCALE:
            return "Scale";
        case KW_TRANSFORM_MIRROR:
            return "Mirror";
        default:
            return "Unknown";
    }
}

// n doubles of the record from a byte offset; false when they run past the
// record or one is not a finite number.
bool transform_doubles(const std::vector<unsigned char>& data, size_t at, int n, double* out) {
    // The end is checked before the first read: 9 doubles at offset 0 need 72 bytes. On a later
    // failure out may be partly filled, which is why the callers read into a local array and copy
    // it to the matrix only on success.
    if (at + 8 * static_cast<size_t>(n) > data.size()) return false;
    for (int i = 0; i < n; ++i) {
        out[i] = read_buffer_double(&data[at + 8 * static_cast<size_t>(i)]);
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

// The base element of the first face that the face reference of the
// functional surface at Index address a resolves to. 0 with the element
// and its type; 2 when the reference cannot be read or resolved to a face
// (*resolution the status of the step that failed, 0 when the resolution
// simply gave no face); otherwise the status of the element lookup, with
// *element_type 0.
int32_t functional_surface_element(int32_t a, int32_t* element, int32_t* element_type, int32_t* resolution) {
    *element = 0;
    *element_type = 0;
    *resolution = 0;
    int32_t type = 0, pos = 0, prim = 0;
    read_relimited_edge(a, &type, &pos, &prim, resolution);
    if (*resolution != 0) return 2;
    int32_t count = 0;
    int32_t* faces = resolve_face_ref(type, pos, prim, &count, resolution);
    // The first face number is copied out before the array is released; the array belongs to this
    // function. A null array, a count of 0 and a face number of 0 or less all end as "no face".
    const int32_t face = faces && count > 0 ? faces[0] : 0;
    delete[] faces;
    if (face <= 0) return 2;
    int32_t child = 0, child_type = 0, status = 0;
    int32_t face_entity = face;
    get_entity_child(0, &face_entity, &child, &child_type, &status);
    if (status != 0) return status;
    *element = child;
    *element_type = child_type;
    return 0;
}

// The mirror's plane rows into matrix[0..8] (translation 0). status as
// read_transform_record gives it; the matrix stays zero when the element is
// not a plane.
void read_mirror_plane(int32_t d, int32_t primitive, double matrix[12], int32_t* status) {
    const int32_t a = data_pointer_at(d);
    int32_t key = 0;
    // Every failed step on the way yields -1 or 0, so a missing pointer arrives at the type test
    // below as type 0 and is treated as "not a plane", without an error status.
    const int32_t p = a > 0 ? index_pointer_with_key(a, 1, &key) : -1;
    int32_t type = p > 0 ? get_entity_type_at(p) : 0;
    int32_t plane_data = p > 0 ? get_index_data_pointer(p) : -1;
    // A functional surface is replaced by the base element of its first face, so that the plane
    // test and the reading below work on one type and one Data offset for both forms.
    if (type == kCatiaFunctionalSurfaceType) {
        int32_t element = 0, element_type = 0, resolution = 0;
        const int32_t r = functional_surface_element(p, &element, &element_type, &resolution);
        if (r == 2) {
            // A resolution that gave no face leaves the matrix zero; one that
            // failed is the record's failure.
            *status = resolution;
            if (resolution == 0)
                log_warn("WARNING : transform %d mirror surface resolves to no face - matrix left zero\n", primitive);
            return;
        }
        if (r != 0) {
            *status = r;
            return;
        }
        type = element_type;
        plane_data = entity_data_offset(element);
    }
    if (type != kCatiaPlaneType) {
        log_warn("WARNING : transform %d mirror element is not a plane - matrix left zero\n", primitive);
        return;
    }
    std::vector<unsigned char> data;
    // get_entity_dra may fail without setting a status, and a missing offset never reaches it;
    // both must still count as a failure, so 1 is filled in when the status is 0.
    if (plane_data <= 0 || !get_entity_dra(plane_data, 2, 1, data, status)) {
        if (*status == 0) *status = 1;
        return;
    }
    // An empty plane record is not an error here: the matrix stays zero and the status stays as it
    // is.
    if (data.empty()) return;
    double q[9];
    if (!transform_doubles(data, 0, 9, q)) {
        *status = KW_PRIM_CORRUPT_VALUES;
        return;
    }
    for (int row = 0; row < 3; ++row) {
        // The nine values are transposed on the way in: matrix[1] takes q[3] and matrix[3] takes
        // q[1].
        for (int col = 0; col < 3; ++col) matrix[3 * row + col] = q[row + 3 * col];
    }
    for (int i = 9; i < 12; ++i) matrix[i] = 0.0;
}

void set_identity(double matrix[12]) {
    // In a 3 by 3 matrix stored row by row the diagonal lies at 0, 4 and 8, the indices divisible
    // by 4.
    for (int i = 0; i < 9; ++i) matrix[i] = (i % 4 == 0) ? 1.0 : 0.0;
    for (int i = 9; i < 12; ++i) matrix[i] = 0.0;
}

}  // namespace

void read_transform_record(int32_t, int32_t, int32_t primitive, int32_t* transform_type, int32_t* number,
                           double matrix[12], int32_t* status) {
    *status = 0;
    // Zeroed before anything can fail, so every early return leaves defined values.
    for (int i = 0; i < 12; ++i) matrix[i] = 0.0;
    std::vector<unsigned char> data;
    if (!read_feature_record(primitive, data, status)) return;
    const FeatureRecord record{data};
    int32_t stored_number = 0, kind = 0;
    // Number and kind are handed out before the matrix is read. A record whose values turn out
    // corrupt has therefore already given the caller its kind.
    if (!record.be16(kTransformNumberAt, &stored_number) || !record.be16(kTransformKindAt, &kind)) {
        *status = KW_PRIM_CORRUPT_VALUES;
        return;
    }
    *number = stored_number;
    *transform_type = transform_kind(kind);
    const int32_t d = entity_data_offset(primitive);
    if (*transform_type == KW_TRANSFORM_MIRROR) {
        read_mirror_plane(d, primitive, matrix, status);
    } else if (*transform_type > 0) {
        double e[12];
        if (!transform_doubles(data, kTransformValuesAt, 12, e)) {
            *status = KW_PRIM_CORRUPT_VALUES;
            return;
        }
        for (int row = 0; row < 3; ++row) {
            // Same transposition as for the mirror plane: matrix[1] takes e[3], matrix[2] takes
            // e[6]. The translation in the last three values is copied in order.
            for (int col = 0; col < 3; ++col) matrix[3 * row + col] = e[row + 3 * col];
        }
        for (int i = 9; i < 12; ++i) matrix[i] = e[i];
    }
}

void read_transform_feature(int32_t model, int32_t solid, int32_t primitive, const double trasfc[12], const double*,
                            ReadIdMap, gco_block* block, int32_t* status) {
    // A record without a kind keeps the identity, which suits a translation.
    int32_t type = KW_TRANSFORM_TRANSLATION, number = 1, record_status = 0;
    double matrix[12];
    double scale = 1.0;
    read_transform_record(model, solid, primitive, &type, &number, matrix, &record_status);
    if (record_status != 0) {
        log_warn("WARNING : transform %d record cannot be read (status %d) - identity used\n", primitive,
                 record_status);
        // The kind stays as far as the record got, so a mirror whose plane failed is stored as a
        // mirror with an identity matrix. The scale is still 1.
        set_identity(matrix);
        number = 1;
    } else if (type != KW_TRANSFORM_MIRROR) {
        // One scale is taken for the whole matrix, from the first row alone. A first row (0, 3, 4)
        // has length 5 and becomes (0, 0.6, 0.8) with scale 5; the other two rows are divided by
        // the same 5, and the translation is not divided. Mirrors skip this, so their rows stay as
        // stored.
        const double length = std::sqrt(matrix[0] * matrix[0] + matrix[1] * matrix[1] + matrix[2] * matrix[2]);
        if (length > 0.0 && std::isfinite(length)) {
            scale = length;
            for (int i = 0; i < 9; ++i) matrix[i] /= scale;
        } else {
            log_warn("WARNING : transform %d has a first row of length 0 - identity used\n", primitive);
            // An unknown kind comes through here too, since its matrix is all zero. Only the rows
            // are replaced; the translation and the number are kept.
            for (int i = 0; i < 9; ++i) matrix[i] = (i % 4 == 0) ? 1.0 : 0.0;
        }
    }
    if (feature_debug_on()) {
        log_debug("<FEAT> : Transform data : type %s number %d scale %f\n", transform_name(type), number, scale);
        for (int row = 0; row < 3; ++row)
            log_debug("<FEAT> : Transform data : rotation %f %f %f\n", matrix[3 * row], matrix[3 * row + 1],
                      matrix[3 * row + 2]);
        log_debug("<FEAT> : Transform data : translation %f %f %f\n", matrix[9], matrix[10], matrix[11]);
    }
    FeatureInfoPtr info = make_feature_info();
    if (info) {
        for (int i = 0; i < 3; ++i) {
            info->vector_a[i] = trasfc[9 + i];
            info->vector_b[i] = trasfc[i];
            info->vector_c[i] = trasfc[3 + i];
        }
    }
    const gco_transform placement = transform_from_values(trasfc);
    double determinant = 0.0;
    matrix_determinant(&placement, &determinant);
    // A placement with a negative determinant turns number 3 into -3. The mirror rule has to
    // follow, because a mirror is stored with number 1 whatever the placement.
    if (determinant < 0.0) number = -number;
    if (type == KW_TRANSFORM_MIRROR) number = 1;
    char number_text[16];
    *std::to_chars(number_text, number_text + sizeof number_text - 1, number).ptr = '\0';
    const G16Text scale_text(scale);
    // Each object is made only if the one before it exists, so a single test of solid_object
    // further down covers every failed allocation.
    ptransf* record =
        info ? create_ptransf(2600, info.get(), type, number, number_text, scale, scale_text.text, matrix) : nullptr;
    psol* solid_object = record ? create_psol(2600, PSOL_TRANSFORMATION) : nullptr;
    if (solid_object) solid_object->prim.record = record;
    *status = 0;
    // Once the append succeeds the block holds the psol, and nothing may be freed here.
    if (solid_object && append_csg_entity(block, &block->num_ents, GCO_PSOL, kTransformLayer, KW_USAGE_MEMBER, solid,
                                          solid_object) >= 0)
        return;
    // The record hangs in the psol once that exists, so only one of the two is freed: the psol
    // with its record, or the record alone when no psol was made.
    if (solid_object)
        free_psol(&solid_object);
    else
        free_ptransf(&record);
    *status = KW_FEATURE_NOT_STORED;
}

void resolve_functional_surface(int32_t, int32_t element, int32_t* resolved, int32_t* flag, int32_t* kind,
                                int32_t* status) {
    *status = 0;
    *flag = 1;
    const int32_t w = element > 0 ? entity_record(element) : -1;
    if (w < 0 || get_entity_type(w) != kCatiaFunctionalSurfaceType) {
        *status = 1;
        return;
    }
    int32_t child = 0, child_type = 0, resolution = 0;
    // functional_surface_element expects an Index address, the form read_mirror_plane gets from
    // index_pointer_with_key, so the position from entity_record is multiplied by 4.
    const int32_t r = functional_surface_element(4 * w, &child, &child_type, &resolution);
    if (r == 2) {
        *status = 2;
        return;
    }
    *kind = child_type == kCatiaPlaneType ? 10 : 5;
    *status = r;
    // The kind is written even when the base element lookup fails (5, as the type is then 0), but
    // *resolved is left as the caller had it.
    if (r == 0) *resolved = child;
}

void read_skin_parent(int32_t, int32_t, int32_t primitive, int32_t* parent, int32_t* parent_type, int32_t* parameter,
                      int32_t* status) {
    *status = 0;
    *parameter = 0;
    *parent = 0;
    *parent_type = kUnsupportedSkinParent;
    // The defaults are set first, so each early return below reports "no supported parent" with
    // status 0.
    const int32_t d = entity_data_offset(primitive);
    const int32_t a = d >= 0 ? data_pointer_at(d) : -1;
    if (a <= 0 || index_word_count(a) <= 0) return;
    int32_t key = 0;
    const int32_t p = index_pointer_with_key(a, 1, &key);
    const int32_t parent_data = p > 0 ? get_index_data_pointer(p) : -1;
    // A pointer that leads to no entity with data is as good as none.
    if (parent_data <= 0) return;
    *parent_type = get_entity_type_at(p);
    *parent = parent_data / 8 + 1;
}

void read_until_limit(int32_t model, int32_t, int32_t primitive, const unsigned char*, const unsigned char*,
                      ReadIdMap gco_ids, gco_block* block, int32_t limited_id, int32_t* status) {
    *status = 0;
    // Tested up front because the faces are added to this feature information; without it there is
    // nothing to extend.
    if (!feature_entity_info(block, limited_id)) {
        log_warn("WARNING : until %d limits entity %d, which holds no feature - its faces are not added\n", primitive,
                 limited_id);
        return;
    }
    int32_t faces_status = 0;
    read_feature_faces(model, KW_CATIA_UNTIL_SUBTYPE, primitive, limited_id, gco_ids, block, &faces_status);
    // Fetched again after the call so that the count logged includes the faces just added.
    // faces_status stays local, and the caller sees 0.
    const feature_info* info = feature_entity_info(block, limited_id);
    if (feature_debug_on())
        log_debug("<FEAT> : Feature %d : No. of parent faces = %d\n", limited_id, info ? info->n_ids_b : 0);
}
