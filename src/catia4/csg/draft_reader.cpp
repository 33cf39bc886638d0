// Draft features (see draft_reader.h).
#include "catia4/csg/draft_reader.h"

#include <cstdio>
#include <vector>

#include "base/message_log.h"
#include "catia4/csg/edge_picks.h"
#include "catia4/csg/face_references.h"
#include "catia4/csg/feature_frame.h"
#include "catia4/csg/feature_helpers.h"
#include "catia4/csg/transform_skin_until_readers.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/index_records.h"
#include "catia4/model/read_id_map.h"
#include "catia4/model/xmat.h"
#include "gco/objects/feature_primitives.h"

namespace {

// Byte offsets in the draft's record: the direction is three reals at 40, 48 and 56, the taper one
// real at 80.
constexpr int64_t kDraftDirectionAt = 40;
constexpr int64_t kDraftTaperAt = 80;
constexpr int32_t kPlaneType = 4;
constexpr int32_t kFunctionalSurfaceType = 36;
constexpr int32_t kFunctionalOnPlane = 10;
// Cells of a plane's description block: origin x, y, z at cells 0, 3, 6.
constexpr int32_t kPlaneCells = 7;

// The neutral element of the draft: pointer 1 of its Index record a. 0 when
// there is none; *status that of a relimited edge that cannot be read.
int32_t draft_neutral_element(int32_t a, int32_t draft, int32_t* status) {
    // A negative record position or an Index record without pointers gives -1, so it ends in the
    // same warning as a pointer that is not positive.
    const int32_t p = a >= 0 && index_word_count(a) >= 1 ? index_pointer_n(a, 1) : -1;
    if (p <= 0) {
        log_warn("WARNING: Draft %d has no neutral element - read without a position\n", draft);
        return 0;
    }
    // An edge is not an element with a position, so it is followed to its first face and on to
    // that face's child. Other pointers lead to the element directly through their data pointer.
    if (get_entity_type_at(p) == 36 && get_entity_subtype_at(p) == 0) {
        int32_t type = 0, pos = 0, prim = 0;
        read_relimited_edge(p, &type, &pos, &prim, status);
        // Failing to read the edge is an error for the whole draft. The other dead ends in this
        // method give 0 with a warning, and the draft is read without a position.
        if (*status != 0) return 0;
        int32_t count = 0, resolution = 0;
        int32_t* faces = resolve_face_ref(type, pos, prim, &count, &resolution);
        // The face is copied out before the list, which belongs to this method, is deleted.
        int32_t face = faces && count > 0 ? faces[0] : 0;
        delete[] faces;
        int32_t child = 0, child_type = 0, child_status = 0;
        if (face > 0) get_entity_child(0, &face, &child, &child_type, &child_status);
        if (face <= 0 || child_status != 0 || child <= 0) {
            log_warn("WARNING: Draft %d neutral edge gives no element - read without a position\n", draft);
            return 0;
        }
        return child;
    }
    const int32_t d = get_index_data_pointer(p);
    if (d <= 0) {
        log_warn("WARNING: Draft %d has no neutral element - read without a position\n", draft);
        return 0;
    }
    // Turns a data pointer into an entity number counted from 1, the inverse of the (n - 1) * 8
    // used in read_draft_record: 80 gives 11, and 11 gives 80 again.
    return d / 8 + 1;
}

// The feature_info of the feature object of the psol in slot gco_id, or null.
feature_info* draft_feature_info(gco_block* block, int32_t gco_id) {
    if (!block || gco_id < 0 || gco_id >= block->num_ents) return nullptr;
    const auto* solid = static_cast<const psol*>(block->gco_data[gco_id].entity);
    if (!solid || solid->subtype != PSOL_DRAFT || !solid->prim.record) return nullptr;
    return static_cast<pdrft*>(solid->prim.record)->finfo;
}

}  // namespace

void read_draft_record(int32_t, int32_t, int32_t draft, int32_t* neutral, double* angle, double direction[3],
                       int32_t* status) {
    *status = 0;
    *neutral = 0;
    *angle = 0.0;
    direction[0] = direction[1] = direction[2] = 0.0;
    std::vector<unsigned char> data;
    if (!read_feature_record(draft, data, status)) return;
    const FeatureRecord record{data};
    // Read into locals first, so a record that is too short or an unreadable edge leaves the
    // outputs at zero.
    double values[4] = {0, 0, 0, 0};
    if (!record.real(kDraftDirectionAt, &values[0]) || !record.real(kDraftDirectionAt + 8, &values[1]) ||
        !record.real(kDraftDirectionAt + 16, &values[2]) || !record.real(kDraftTaperAt, &values[3])) {
        log_error("ERROR  : draft %d record is too short\n", draft);
        *status = KW_FEATURE_RECORD_MISSING;
        return;
    }
    const int32_t a = data_pointer_at((draft - 1) * 8);
    const int32_t element = draft_neutral_element(a, draft, status);
    if (*status != 0) return;
    if (element != 0) {
        const int32_t w = data_pointer_at((element - 1) * 8);
        // Just a warning: the element is returned all the same, and set_feature_position decides
        // whether it can be used. It also accepts a functional surface that resolves to a plane.
        if (get_entity_type_at(w) != kPlaneType) log_warn("WARNING: Draft neutral entity not plane\n");
    }
    *neutral = element;
    direction[0] = values[0];
    direction[1] = values[1];
    direction[2] = values[2];
    *angle = values[3];
}

// The draft's psol must already be in slot gco_id, since the position is written into its record.
// A plane is used as it is, and a functional surface is replaced by the plane it resolves to;
// anything else gives -1.
void set_feature_position(int32_t model, int32_t neutral, gco_block* block, int32_t gco_id, int32_t* status) {
    *status = 0;
    int32_t primary = 0, secondary = 0, scratch = 0;
    int32_t element = neutral;
    cirtps(&model, &element, &primary, &secondary, &scratch, status);
    if (*status != 0) {
        log_error("ERROR  : %d getting type for parent geometry %d\n", *status, neutral);
        return;
    }
    if (feature_debug_on())
        log_debug("<FEAT> : Feature Position Element %d ptype %d stype %d\n", neutral, primary, secondary);
    int32_t plane = neutral;
    if (primary == kFunctionalSurfaceType) {
        int32_t resolved = 0, flag = 0, kind = 0;
        resolve_functional_surface(model, neutral, &resolved, &flag, &kind, status);
        if (*status != 0) {
            log_error("ERROR  : %d evaluating functional surface %d\n", *status, neutral);
            return;
        }
        if (kind != kFunctionalOnPlane) {
            *status = -1;
            log_error("ERROR  : Element %d Primary type %d not supported for feature positioning\n", resolved, kind);
            return;
        }
        plane = resolved;
    } else if (primary != kPlaneType) {
        *status = -1;
        log_error("ERROR  : Element %d Primary type %d not supported for feature positioning\n", neutral, primary);
        return;
    }
    int32_t cells = 0;
    cirsiz(model, &plane, &cells, status);
    // The origin's last coordinate is in cell 6, so fewer than 7 cells would make the reads below
    // run past the buffer.
    if (*status == 0 && cells < kPlaneCells) *status = KW_XMAT_NO_DATA;
    if (*status != 0) {
        log_error("ERROR  : %d getting description block size for plane %d\n", *status, plane);
        return;
    }
    std::vector<XmatCell> xmat(static_cast<size_t>(cells));
    dr_cat_data_type(model, &plane, &cells, xmat.data(), status);
    if (*status != 0) {
        log_error("ERROR  : %d getting description block for plane %d\n", *status, plane);
        return;
    }
    feature_info* info = draft_feature_info(block, gco_id);
    // A slot without a draft psol is passed over with *status still 0.
    if (!info) return;
    // vector_a holds the position; the direction went into vector_b when read_draft_feature read
    // the record.
    info->vector_a[0] = xmat_double(xmat.data(), 0);
    info->vector_a[1] = xmat_double(xmat.data(), 3);
    info->vector_a[2] = xmat_double(xmat.data(), 6);
}

void read_draft_feature(int32_t model, int32_t solid, int32_t primitive, const double*, const double*,
                        ReadIdMap gco_ids, gco_block* block, int32_t* gco_id, int32_t* status) {
    begin_feature_entity(block, gco_id);
    FeatureInfoPtr info = make_feature_info();
    if (!info) {
        *status = KW_FEATURE_NOT_STORED;
        return;
    }
    int32_t neutral = 0, st = 0;
    double angle = 0.0;
    read_draft_record(model, solid, primitive, &neutral, &angle, info->vector_b, &st);
    if (st != 0) {
        log_error("Error %d - reading draft %d\n", st, primitive);
        *status = st;
        return;
    }
    char text[64];
    // The angle is kept as a number and as text with 16 decimals: 5 becomes 5.0000000000000000.
    std::snprintf(text, sizeof text, "%.16f", angle);
    pdrft* draft = create_pdrft(2600, info.get(), angle, text);
    // From here on the feature's info is reached through the stored psol, as draft_feature_info
    // does.
    info.reset();
    if (!draft || !store_feature_psol(block, *gco_id, PSOL_DRAFT, solid, draft, free_pdrft)) {
        *status = KW_FEATURE_NOT_STORED;
        return;
    }
    // Has to follow the storing above, as the position is set through the slot. A failure here
    // leaves the draft in the block without a position, and its status is returned at the end.
    if (neutral != 0) set_feature_position(model, neutral, block, *gco_id, &st);
    int32_t faces_status = 0;
    // The faces are read even when the position could not be set. The draft's GCO id is passed
    // along, so this too needs the psol stored first.
    read_feature_faces(model, KW_CATIA_DRAFT_SUBTYPE, primitive, *gco_id, gco_ids, block, &faces_status);
    *status = st;
}
