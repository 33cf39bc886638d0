// Members of a general sweep primitive (see sweep_members.h).
#include "catia4/csg/sweep_members.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "base/message_log.h"
#include "catia4/csg/entity_stacks.h"
#include "catia4/csg/face_references.h"
#include "catia4/csg/primitive_characteristics.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_count.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/index_records.h"
#include "transform/entity_transforms.h"
#include "transform/transform_record.h"
#include "geometry/contour_planes.h"
#include "math/plane_frame.h"

namespace {

constexpr int64_t kSweepBlockBytes = 44;  // through nbct at bytes 42-43

int32_t sweep_int16(const unsigned char* p) { return static_cast<int16_t>(load_be16(p)); }

// The entity number of the record that pointer k of the Index record at byte
// a names; 0 when the pointer or its record's Data address cannot be read.
int32_t sweep_pointer_entity(int32_t a, int32_t k) {
    const int32_t p = index_pointer_n(a, k);
    if (p <= 0) return 0;
    return record_entity(p / 4);
}

// Pushes an entity number onto the stack; false with the stack's status.
bool push_sweep_member(int32_t* stack, int32_t entity, int32_t* status) {
    *status = stack_push(4, stack, &entity);
    return *status == 0;
}

// Frees both stacks (when made) and gives back no stack.
void drop_sweep_stacks(int32_t* jprof, int32_t* jspin) {
    if (*jprof > 0) stack_free(*jprof);
    if (*jspin > 0) stack_free(*jspin);
    *jprof = 0;
    *jspin = 0;
}

// The profile as the boundary of the sweep's end face; nothing when the face
// reference gives no face.
void stack_end_face_profile(int32_t model, int32_t index_address, int32_t* jprof, int32_t* status) {
    int32_t count = 0, face_status = 0;
    // A face listed with the status of a failed lookup of some other face's
    // base element is still the end face, as for the contour plane.
    std::unique_ptr<int32_t[]> faces(resolve_face_ref(13, 1, index_address, &count, &face_status));
    if (!faces || count < 1) return;
    const int32_t w = entity_record(faces[0]);
    const int32_t pointers = w < 0 ? -2 : index_word_count(4 * w);
    if (pointers < 0) {
        *status = 1992;
        return;
    }
    for (int32_t k = 1; k <= pointers; ++k) {
        // Only the face's edges bound it: its first pointer names the
        // connector to its base surface, a record without data of its own.
        const int32_t p = index_pointer_n(4 * w, k);
        if (p > 0 && get_entity_type(p / 4) != 12) continue;
        int32_t member = sweep_pointer_entity(4 * w, k);
        int32_t curve = 0, kind = 0, member_status = 0;
        if (member > 0) cirmnp(&model, &member, &curve, &kind, &member_status);
        if (member <= 0 || member_status != 0) {
            *status = member_status != 0 ? member_status : 1992;
            return;
        }
        if (kind == 0) continue;  // a member without a boundary curve
        if (!push_sweep_member(jprof, curve, status)) return;
    }
}

}  // namespace

void read_sweep_members(const int32_t* model, const int32_t* primitive, int32_t* jprof, int32_t* jspin,
                        int32_t* zero_word, int32_t iplan_pair[2], int32_t* iclos, int32_t zero_pair1[2], int32_t* jref,
                        int32_t* jaxis, int32_t zero_pair2[2], int32_t* status) {
    const bool end_face = std::getenv("KW_USE_END_FACE_FOR_SWEEP") != nullptr;
    *jprof = 0;
    *jspin = 0;
    *zero_word = 0;
    iplan_pair[0] = 0;
    *iclos = 0;
    zero_pair1[0] = 0;
    *jref = 0;
    *jaxis = 0;
    zero_pair2[0] = 0;
    *status = 0;

    const int32_t d = entity_data_offset(*primitive);
    std::vector<unsigned char> block;
    if (!get_entity_dra(d, 14, 1, block, status)) return;
    if (static_cast<int64_t>(block.size()) < kSweepBlockBytes) {
        *status = KW_PRIM_CORRUPT_VALUES;
        return;
    }
    const unsigned char* b = block.data();
    const int32_t skip = sweep_int16(b + 26), spine = sweep_int16(b + 30), nbct = sweep_int16(b + 42);
    if (skip < 0 || spine < 0 || nbct < 0) {
        *status = KW_PRIM_CORRUPT_VALUES;
        return;
    }
    const int32_t a = data_pointer_at(d);
    const int32_t pointers = a >= 0 ? index_word_count(a) : -2;
    if (pointers < 0) {
        *status = 1992;
        return;
    }
    *jref = sweep_pointer_entity(a, 1);
    *jaxis = sweep_pointer_entity(a, 2);
    iplan_pair[0] = sweep_int16(b + 24);
    iplan_pair[1] = sweep_int16(b + 28);
    *iclos = sweep_int16(b + 40);

    if (end_face) {
        stack_end_face_profile(*model, a, jprof, status);
        if (*status != 0) drop_sweep_stacks(jprof, jspin);
        return;
    }
    // The counts are 16-bit: their sum cannot overflow.
    if (pointers < nbct + skip + spine + 2) return;
    for (int32_t k = skip + 3; k < skip + 3 + spine + nbct; ++k) {
        const int32_t entity = sweep_pointer_entity(a, k);
        int32_t* stack = k < skip + 3 + spine ? jspin : jprof;
        if (entity <= 0) *status = 1992;
        if (entity <= 0 || !push_sweep_member(stack, entity, status)) {
            drop_sweep_stacks(jprof, jspin);
            return;
        }
    }
}

int transform_contour_curves(gco_data* slots, const int32_t* ids, int32_t* count, int32_t, const double plane_axes[9],
                             const double traspa[12], const double trasfc[12], double frame[12]) {
    const gco_transform transforms[2] = {transform_from_values(traspa), transform_from_values(trasfc)};
    for (const gco_transform& t : transforms) {
        for (int32_t i = 0; i < *count; ++i) {
            gco_data record = slots[ids[i]];
            if (transform_entity(&record, &t) != 0) {
                log_error("Error: contour curve %d of type %d cannot be transformed\n", slot_he_id_or_id(slots, ids[i]),
                          slot_entity_type(slots, ids[i]));
                return -1;
            }
        }
    }
    double local[12];
    if (plane_from_axes(plane_axes, local) != 0) return -1;
    if (transform_plane_frame(trasfc, local, frame) != 0) {
        log_error("Error: in evaluation of transformed plane normal vector\n");
        return -1;
    }
    return 0;
}
