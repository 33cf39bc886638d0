// Draw dittos (see draw_dittos.h).
#include "catia4/drafts/draw_dittos.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "catia4/drafts/annotation_pass.h"
#include "catia4/drafts/draft_readers.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/model/ditto_lookup.h"
#include "catia4/model/entity_masks.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"
#include "catia4/model/xmat.h"
#include "catia4/read/entity_loop.h"
#include "catia4/read/model_reader.h"
#include "gco/entity_header.h"
#include "transform/entity_transforms.h"
#include "transform/transform_record.h"
#include "gco/well_known_attributes.h"

namespace {

// Used as a stack around the dr_cat_dditto call in RD_dditto_CATIA_nested. A workspace found here
// is still being read further out, so placing it again would recurse without end. Once it is
// popped, a later ditto may place the same workspace again.
std::vector<int32_t> ditto_path;   // workspaces being read by draw dittos, outermost first

// These types go to read_ann_gco instead of the element converter; draw_member_kind returns null
// for them.
bool is_annotation(int32_t type) {
    return type == 91 || type == 98 || type == 99 || type == 100 || type == 102;
}

// Room for `extra` more slots after the block's entities.
bool ensure_slots(gco_block* block, const DrawingList& drawings, int64_t extra) {
    // The 64-bit sum cannot overflow for large requests, and one slot beyond the request is kept
    // spare: 10 entities and extra 6 give need 17. Whether the block really grew is judged by
    // max_ents after the call. A slot pointer must be taken after this function, not before, since
    // growing may replace the array.
    const int64_t need = static_cast<int64_t>(block->num_ents) + extra + 1;
    if (need <= block->max_ents) return true;
    if (need > INT32_MAX / 2) return false;
    realloc_gco_data(block, static_cast<int32_t>(need), drawings);
    return need <= block->max_ents;
}

// Parent 0 means the master workspace, which is selected by a call of its own rather than by
// number.
void restore_workspace(int32_t model, int32_t parent, int32_t* status) {
    if (parent == 0) {
        set_master_wsp(&model, status);
    } else {
        set_current_wsp(&model, &parent, status);
    }
}

// One member read by the element converter into the next free slot.
void read_member_element(int32_t model, const EntityRecord& e, int32_t rgb, std::vector<XmatCell>& xmat,
                         gco_block* block, ReadIdMap gco_ids, int32_t plane, const DrawingList& drawings, int debug) {
    if (debug >= 4) log_debug("Debug: lmat %d curlmat %d\n", e.lmat, static_cast<int32_t>(xmat.size()));
    if (debug >= 4) log_debug("Debug: before dr_cat_data ier %d\n", 0);
    const int32_t ier = dr_cat_data_buffer(0, e.jent, e.lmat, xmat);
    if (debug >= 4) log_debug("Debug: after dr_cat_data ier %d\n", ier);
    if (ier != 0) {
        report_entity_error(model, e.jent, e.type);
        raise_read_error();
        return;
    }
    // A type without a name is not an error: the member is passed over and no slot is used.
    const char* name = draw_member_kind(e.type);
    if (!name) return;
    if (!ensure_slots(block, drawings, 2)) {
        report_entity_error(model, e.jent, e.type);
        raise_read_error();
        return;
    }
    int32_t cells = e.lmat;
    // A cell count that is not positive or exceeds the buffer is replaced by the buffer's full
    // size, so the converter is never told of more cells than xmat holds.
    if (cells <= 0 || cells > static_cast<int32_t>(xmat.size())) cells = static_cast<int32_t>(xmat.size());
    if (debug >= 25) log_debug("Debug: in dr_cat_dditto dr_cat_ent passed bpln %d\n", plane);
    const int32_t id = block->num_ents;
    gco_data* slot = &block->gco_data[id];
    const int rc = dr_cat_ent(model, e.jent, xmat.data(), cells, e.type, e.subtype, e.layer, KW_USAGE_STANDALONE, slot);
    if (rc != 0) {
        // num_ents has not been raised yet, so clearing the slot here lets the next member take
        // the same one.
        free_gco_entity_slot(slot, 0);
        set_unused_slot(*slot);
        report_entity_error(model, e.jent, e.type);
        raise_read_error();
        return;
    }
    slot->he_id = e.jent;
    slot->tg_id = 0;
    // Marks the member as read; dr_cat_dditto skips an element whose entry is no longer negative.
    gco_ids[e.jent] = id;
    set_colour_attribute(block->gco_data, id, 100, rgb);
    if (slot->header) {
        slot->header->realm_id = plane;
        // 'v' is used only for a non-zero plane on which no drawing is found among the slots
        // before this one; plane 0 and a plane with a drawing both give 'm'.
        slot->header->realm = plane != 0 && !find_drawing_by_bpln(block->gco_data, id, plane) ? 'v' : 'm';
    }
    // A failure here is only logged, and the entity is kept without raising a read error.
    if (dr_vis_attr(model, block->gco_data, id, id, e.jent, xmat.data(), cells, e.type, DrawingList{}) != 0) {
        log_error("Error: reading visibility attributes.\n");
    }
    print_entity_processed(model, e.jent, e.layer, name, id);
    // Raised last, so the slot counts as an entity only once its header, colour and visibility
    // have been dealt with.
    block->num_ents += 1;
}

}  // namespace

// The null result doubles as the test for whether dr_cat_ent is used at all: read_member_element
// and the symbol reader both skip or redirect a type on it. Adding a case here therefore sends
// that type to the converter in both places.
const char* draw_member_kind(int32_t type) {
    switch (type) {
        case 1: return "point";
        case 2: return "line ";
        case 3: return "curve";
        case 4: return "plane";
        case 5: return "surface";
        case 17:
        case 117: return "solid";
        case 20: return "arc  ";
        case 21:
        case 22:
        case 23:
        case 103: return "conic";
        case 80: return "draw point ";
        case 81: return "draw line ";
        case 82:
        case 182: return "draw circle";
        case 86:
        case 186: return "draw ellipse";
        case 87:
        case 187: return "draw parabola";
        case 88:
        case 188: return "draw hyperbola";
        case 89: return "draw curve";
        default: return nullptr;
    }
}

// The third axis gets the signed area of the two plane axes divided by the first axis's length.
// For scale 2 without rotation at (10, 5), t is 2,0,0,2,10,5, the length is 2 and the area 4, so
// the values are 2,0,0, 0,2,0, 0,0,2, 10,5,0. A mirrored placement gives a negative third axis.
// `values` is written only on success.
bool draw_placement_values(const double t[6], double values[12]) {
    for (int i = 0; i < 6; ++i) {
        if (!std::isfinite(t[i])) return false;
    }
    const double length = std::sqrt(t[0] * t[0] + t[1] * t[1]);
    // Finite input can still overflow when squared, so the length is tested again; the negated
    // comparison also refuses NaN.
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    const double v[12] = {t[0], t[1], 0.0, t[2], t[3], 0.0, 0.0, 0.0, (t[0] * t[3] - t[1] * t[2]) / length,
                          t[4], t[5], 0.0};
    std::copy(v, v + 12, values);
    return true;
}

// Works on whichever workspace is current, so the caller must have switched to it; `workspace` is
// only handed on as the parent of nested dittos. It walks the members twice, first to count and
// then to read, and moves the new slots together at the end.
int dr_cat_dditto(int32_t model, int32_t workspace, const double t[6], int32_t colour, gco_block* block,
                  ReadIdMap gco_ids, int32_t plane, const DrawingList& drawings) {
    const int debug = get_cat_debug_level();
    if (debug >= 4) log_debug("Debug: in dr_cat_dditto bpln = %d \n", plane);
    int32_t data_length = 0;
    get_data_length(&data_length);
    // First walk: count the members and mark them unread, so that a detail
    // placed by several dittos is read for each of them.
    int32_t count = 0;
    {
        EntityWalk walk;
        int32_t jent = 0;
        for (int32_t step = 0; step < KW_DRAW_DITTO_WALK_LIMIT && jent >= 0; ++step) {
            EntityRecord e;
            if (next_entity(model, &jent, &e, &walk) != 0) break;
            // gco_ids is indexed by jent, so numbers outside 1..data_length are kept away from it
            // in both walks.
            if (jent > 0 && jent <= data_length) {
                ++count;
                gco_ids[jent] = -1;
            }
        }
    }
    if (debug >= 4) log_debug("Debug: in dr_cat_dditto count = %d\n", count);
    // Slots from here to num_ents belong to this ditto, including those added by nested ones. Both
    // the rollback and the final move rely on that range.
    const int32_t first = block->num_ents;
    if (!ensure_slots(block, drawings, 3 * static_cast<int64_t>(count))) {
        log_error("Error: no malloc of xmat\n");
        return -1;
    }
    std::vector<XmatCell> xmat;
    try {
        xmat.assign(5000, XmatCell{});
    } catch (const std::bad_alloc&) {
        log_error("Error: no malloc of xmat\n");
        return -1;
    }
    EntityWalk walk;
    int32_t jent = 0;
    for (int32_t step = 0; step < count && jent >= 0; ++step) {
        EntityRecord e;
        const int rc = next_entity(model, &jent, &e, &walk);
        if (rc != 0) {
            log_error("Error: next entity error %d\n", rc);
            raise_read_error();
            // A broken walk discards what this ditto has added so far, and putting the count back
            // hides the cleared slots.
            for (int32_t id = first; id < block->num_ents; ++id) {
                free_gco_entity_slot(block->gco_data, id);
                set_unused_slot(block->gco_data[id]);
            }
            block->num_ents = first;
            return -1;
        }
        if (jent < 1 || jent > data_length) continue;
        // Colour 0 means the member has none of its own and takes the ditto's. As rgb is also what
        // a nested ditto receives, a colour passes down through several levels until a member sets
        // its own.
        const int32_t rgb = e.colour == 0 ? colour : entity_rgb(e.colour);
        if (debug >= 4) log_debug("Debug: processing type %d jent %d\n", e.type, e.jent);
        if (!ensure_slots(block, drawings, 8)) {
            report_entity_error(model, e.jent, e.type);
            raise_read_error();
            continue;
        }
        if (e.type == 90) {
            // This call switches to another workspace and comes back to `workspace`, which is why
            // the walk can go on afterwards. A failed nested ditto raises the read error but does
            // not stop its siblings.
            const int r = RD_dditto_CATIA_nested(model, e.jent, workspace, rgb, block, gco_ids, plane, drawings);
            if (r != 0) {
                log_error("Error: processing nested draw ditto - %d\n", r);
                raise_read_error();
            }
            continue;
        }
        // gcheck_mask_cat gets the address of this copy, so e.layer reaches the readers unchanged.
        int32_t layer = e.layer;
        if (is_annotation(e.type)) {
            int32_t own = plane;
            // Type 91 looks up its own background plane and passes it through cicbpl; the other
            // annotation types use the plane given to the ditto.
            if (e.type == 91) {
                int32_t found = 0;
                entity_bpln(model, e.jent, e.type, e.subtype, &found);
                own = found;
                int32_t ier = 0;
                cicbpl(&model, &own, &ier);
                if (ier != 0 && debug >= 4) log_debug("Debug: cicbpl bpln %d ier %d\n", own, ier);
            }
            const int32_t ichk = gcheck_mask_cat(e.type, e.subtype, &layer, e.shown);
            if (debug >= 4) {
                log_debug("Debug: i %d jent %d type %d lay %d sho %d ichk %d\n", step, e.jent, e.type, e.layer,
                          e.shown, ichk);
            }
            if (ichk != 0) {
                read_ann_gco(model, e.jent, e.type, e.subtype, nullptr, e.lmat, e.layer, e.shown, rgb, own, count,
                             gco_ids, block, drawings, -1, 0);
            }
            continue;
        }
        // The first walk set the entries to -1, so a value of 0 or more means this element has
        // already been given a slot.
        if (gco_ids[e.jent] >= 0) continue;
        const int32_t ichk = gcheck_mask_cat(e.type, e.subtype, &layer, e.shown);
        if (debug >= 4) {
            log_debug("Debug: i %d jent %d type %d lay %d sho %d ichk %d\n", step, e.jent, e.type, e.layer, e.shown,
                      ichk);
        }
        if (ichk == 0) continue;   // any selected value: curve and surface types give their bit set
        read_member_element(model, e, rgb, xmat, block, gco_ids, plane, drawings, debug);
    }
    if (debug >= 25) {
        log_debug("Debug: in dr_dditto_cat tra=%f,%f,%f %f,%f,%f\n", t[0], t[1], t[2], t[3], t[4], t[5]);
    }
    double values[12];
    if (draw_placement_values(t, values)) {
        const gco_transform transform = transform_from_values(values);
        // Nested contents lie inside this range and were already moved by their own call, so the
        // outer placement is applied on top. Moving members one by one as they are read would have
        // to cover the nested slots as well.
        transform_dditto(block->gco_data, block->num_ents, first, block->num_ents, &transform);
    }
    return 0;
}

// The refusals all come before the workspace is switched, so the parent is still current on those
// returns. After the switch has been tried, there is a single way out, through restore_workspace.
int RD_dditto_CATIA_nested(int32_t model, int32_t jent, int32_t parent_workspace, int32_t colour, gco_block* block,
                           ReadIdMap gco_ids, int32_t plane, const DrawingList& drawings) {
    const int debug = get_cat_debug_level();
    int32_t workspace = 0, status = 0;
    double t[6] = {};
    read_dditto_transform(0, &jent, &workspace, t, &status);
    if (debug >= 25) {
        log_debug("Debug: in RD_dditto_CATIA DRAW ditto %d workspace %d \n", jent, workspace);
        log_debug("Debug: dditto transform tra[]=%f,%f,%f,%f,%f,%f ier %d\n", t[0], t[1], t[2], t[3], t[4], t[5],
                  status);
        log_debug("Debug: draw ditto %d  wsp %d  ier %d\n", jent, workspace, status);
        if (parent_workspace != 0) {
            log_debug("Debug: nested ditto inside wsp %d\n", parent_workspace);
        } else {
            log_debug("Debug: ditto referenced from master wsp \n");
        }
    }
    if (status != 0) return status;
    double values[12];
    if (!draw_placement_values(t, values)) {
        log_error("Error: draw ditto catia id %d has a placement that is not a number or has no scale - skipped\n",
                  jent);
        return -1;
    }
    // If workspace 5 places 7 and 7 places 5, the path is {5, 7} when 5 turns up again, and that
    // ditto is refused. The size test stops long chains of different workspaces: with 64 on the
    // path, one more is refused.
    if (std::find(ditto_path.begin(), ditto_path.end(), workspace) != ditto_path.end() ||
        ditto_path.size() >= static_cast<size_t>(KW_DRAW_DITTO_NESTING_LIMIT)) {
        log_error("Error: draw ditto catia id %d places workspace %d inside itself or nests too deep - skipped\n",
                  jent, workspace);
        return -1;
    }
    set_current_wsp(&model, &workspace, &status);
    if (debug >= 25) log_debug("Debug: in RD_dditto_CATIA changed to workspace %d, ier %d\n", workspace, status);
    int result = -1;
    if (status == 0) {
        ditto_path.push_back(workspace);
        result = dr_cat_dditto(model, workspace, t, colour, block, gco_ids, plane, drawings);
        ditto_path.pop_back();
    }
    int32_t restored = 0;
    // Runs even when the switch failed, because the caller continues its walk in the parent
    // workspace.
    restore_workspace(model, parent_workspace, &restored);
    return result != 0 ? -1 : 0;
}
