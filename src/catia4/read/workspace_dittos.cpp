// Space dittos and their detail workspaces (see workspace_dittos.h).
//
// Sections: the ditto state; slot helpers; the whole-workspace passes and
// the walk of a workspace; the detail and the exploded reads; the entry.
#include "catia4/read/workspace_dittos.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <new>
#include <unordered_map>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/brep/brep_readers.h"
#include "catia4/csg/csg_reader.h"
#include "catia4/drafts/draft_readers.h"
#include "catia4/elements/axis_systems.h"
#include "catia4/elements/composite_curves.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/elements/nurbs_elements.h"
#include "catia4/elements/pipes.h"
#include "catia4/elements/space_texts.h"
#include "catia4/model/codecs.h"
#include "catia4/model/ditto_lookup.h"
#include "catia4/model/entity_count.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/entity_masks.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"
#include "catia4/model/read_id_map.h"
#include "catia4/model/xmat.h"
#include "catia4/read/entity_loop.h"
#include "catia4/read/model_reader.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "transform/entity_transforms.h"
#include "transform/transform_record.h"
#include "gco/well_known_attributes.h"

// ---- The ditto state of one model read ----

namespace {

// Stays false until reset_ditto_state(). While it is false, read_ditto_detail() makes neither a
// detail nor a ditto and returns 1.
bool workspace_reading = true;   // off once the selected component's workspace has been read
// For "*MASTER" it stays true to the end of the model read. For a named component it is true only
// while that workspace is being read, so the dittos nested in it can tell that they are inside the
// selection.
bool component_matched = false;  // the selected component's workspace (or "*MASTER") was met
// Used in two ways: RD_ditto_CATIA() searches it to refuse a workspace placed inside itself, and
// its size picks the data array in depth_xmat().
std::vector<int32_t> reading_path;   // workspaces being read, outermost first
int64_t exploded_reads = 0;          // entity reads made by exploded dittos so far
int64_t exploded_workspace_reads = 0;   // workspaces read again by exploded dittos so far
bool exploded_limit_met = false;        // the limit was met and reported: later dittos are skipped at once
// The detail slot made for each workspace in this read: the later dittos of a
// workspace find it here instead of searching the whole block.
std::unordered_map<int32_t, int32_t> workspace_details;
// The entity data array of the workspace read at each nesting depth, kept
// from one ditto's read to the next (a deque: arrays keep their place while
// deeper ones are added).
std::deque<std::vector<XmatCell>> depth_xmats;

// Both options are needed: a component mode without a name counts as no selection, and
// is_component() relies on this test before it compares with the name pointer.
bool component_set() { return run_options.component != 0 && run_options.component_name != nullptr; }

bool is_component(const std::string& name) {
    return component_set() && name == run_options.component_name;
}

}  // namespace

// Must run before each model read: workspace numbers and slot ids belong to one model, so an entry
// left in workspace_details could point a ditto at a slot of another model.
void reset_ditto_state() {
    workspace_reading = true;
    component_matched = false;
    reading_path.clear();
    exploded_reads = 0;
    exploded_workspace_reads = 0;
    exploded_limit_met = false;
    workspace_details.clear();
    // Swapping with an empty deque gives back the deque's own storage as well as the arrays, which
    // clear() alone need not do.
    std::deque<std::vector<XmatCell>>().swap(depth_xmats);
}

// The status tells only of a bad workspace number. A missing Data record, a failed identifier read
// and a blank identifier all give an empty name with status 0.
std::string get_workspace_name(int32_t workspace, int32_t* status) {
    *status = 0;
    if (workspace < 1) {
        *status = 8001;
        return std::string();
    }
    // A negative index word stands for no record here and is turned into entity 0, which the next
    // test answers with an empty name.
    const int32_t w = index_record_word(workspace);
    int32_t entity = w < 0 ? 0 : record_entity(w);
    if (entity <= 0) return std::string();
    char ident[KW_IDENT_TEXT_SIZE] = {};
    int32_t length = 0, st = 0;
    get_entity_ident(0, &entity, &length, ident, &st);
    if (st != 0 || length <= 0) return std::string();
    // The reported length is only an upper bound: the text ends at its first zero byte, at that
    // length or after 80 characters, whichever comes first.
    std::string name(ident, strnlen(ident, std::min<size_t>(static_cast<size_t>(length), 80)));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

namespace {

// ---- Slot helpers ----

// Room for `extra` more slots after the block's entities (the block grows
// by at least twice its entities); false when it cannot grow.
bool ensure_room(gco_block* block, const DrawingList& drawings, int64_t extra) {
    // Counted in 64 bits so that the sums cannot overflow. With 100 entities, 8 extra slots and
    // max_ents 105, need is 109 and the block is asked to grow to max(300, 125) = 300 slots; an
    // empty block would get max(0, 25) = 25.
    const int64_t need = static_cast<int64_t>(block->num_ents) + extra + 1;
    if (need <= block->max_ents) return true;
    int64_t n = std::max<int64_t>(3 * static_cast<int64_t>(block->num_ents), need + 16);
    // When tripling would pass the limit, only the exact need is asked for; when even that passes
    // it, the block is left as it is and the caller gets false.
    if (n > INT32_MAX / 2) n = need;
    if (n > INT32_MAX / 2) return false;
    realloc_gco_data(block, static_cast<int32_t>(n), drawings);
    // Whether the growth worked is judged by max_ents, not by the call. The slot array may have
    // moved, so slot pointers must be taken after ensure_room(), as read_workspace_element() does.
    return need <= block->max_ents;
}

// Callers use this on the slot at num_ents before counting it, so the next entity read takes the
// same slot again.
void discard_slot(gco_data* slot) {
    free_gco_entity_slot(slot, 0);
    set_unused_slot(*slot);
}

// The detail made for the workspace in this read, or -1. A slot that no
// longer holds that detail is forgotten.
int32_t find_workspace_detail(const gco_block* block, int32_t workspace) {
    const auto found = workspace_details.find(workspace);
    if (found == workspace_details.end()) return -1;
    const int32_t id = found->second;
    // The remembered id is checked against the block before use: it must be in range, carry this
    // workspace number and still be a detail. Otherwise the entry is dropped and
    // read_ditto_detail() treats the workspace as not yet read.
    if (id >= 0 && id < block->num_ents) {
        const gco_data& s = block->gco_data[id];
        if (s.he_id == workspace && s.header && s.header->entity_type == GCO_DETAIL) return id;
    }
    workspace_details.erase(found);
    return -1;
}

// ---- The passes and the walk of one workspace ----

struct WorkspaceRead {
    int32_t model;
    int32_t workspace;
    // Handed on to the solids reader and to nested dittos; read_ditto_detail() copies them into
    // entmask when the selected component is met.
    const int32_t* saved_masks;
    // Slot id by CATIA entity number; a negative value means not read yet, and walk_workspace()
    // reads only such entities.
    ReadIdMap gco_ids;
    gco_block* block;
    const DrawingList& drawings;
    bool exploded;                   // standalone entities, no member list
    std::vector<int32_t>* members;   // detail members (null when exploded)
    std::string name;                // the workspace's name
    int debug;
    // A nested ditto fills the array of its own depth, so this one still holds its data when the
    // walk returns to this workspace.
    std::vector<XmatCell>& xmat;     // the data array of this read's depth
};

// The data array for the workspace read at the current nesting depth.
std::vector<XmatCell>& depth_xmat() {
    // RD_ditto_CATIA() has already put the current workspace on the path, so the outermost
    // workspace has depth 1 and uses element 1; element 0 stays empty.
    const size_t depth = reading_path.size();
    while (depth_xmats.size() <= depth) depth_xmats.emplace_back();
    return depth_xmats[depth];
}

// For readers that may fill several slots for one entity: the slots from first up to the block's
// end all become members. Does nothing when exploded, where there is no member list.
void add_members(WorkspaceRead& r, int32_t first) {
    if (!r.members) return;
    for (int32_t id = first; id < r.block->num_ents; ++id) r.members->push_back(id);
}

// Reports one entity and marks the read as faulty, but does not stop it: the walk goes on with the
// next entity.
void entity_failed(const WorkspaceRead& r, const EntityRecord& e) {
    report_entity_error(r.model, e.jent, e.type);
    raise_read_error();
}

// Solids, volumes, skins and faces of the workspace, in the order of the
// model read; -1 when a volume or skin pass failed.
int read_workspace_passes(WorkspaceRead& r, int32_t count) {
    // Held in a lambda because its turn depends on the smart option: before the B-rep solids when
    // it is set, after them when it is not. Failures here and in the solids pass are recorded and
    // the later passes still run.
    auto csg = [&] {
        if (read_csg_gco(r.model, r.block->max_ents, r.workspace, r.saved_masks, r.gco_ids, r.block) != 0) {
            log_error("Error: processing csg solids\n");
            raise_read_error();
        }
    };
    int result = 0;
    if (run_options.smart) csg();
    if (entmask[MASK_BREP] == 1 && read_solide_gco(r.model, r.gco_ids, r.block, r.drawings) != 0) {
        log_error("Error: processing ditto solides\n");
        raise_read_error();
    }
    if (!run_options.smart) csg();
    int rc = 0;
    // One chain on purpose: a failed volume pass skips skins and faces, and a failed skin pass
    // skips faces. Passes that succeed or are masked off fall through to the faces, whose own
    // failure is recorded without making the result -1.
    if (entmask[MASK_BREP] == 1 && (rc = read_volumes_gco(r.model, r.gco_ids, r.block, r.drawings)) != 0) {
        log_error("Error: processing volumes %d\n", rc);
        result = -1;
    } else if (entmask[MASK_SKIN] == 1 && (rc = read_skins_gco(r.model, r.gco_ids, r.block, r.drawings, 0)) != 0) {
        log_error("Error: processing skins %d\n", rc);
        result = -1;
    } else if ((rc = read_ws_faces_gco(r.model, r.gco_ids, r.block, r.drawings, count)) != 0) {
        log_error("Error: processing faces %d\n", rc);
        raise_read_error();
    }
    if (result != 0) raise_read_error();
    return result;
}

void read_attached_texts(WorkspaceRead& r, const EntityRecord& e) {
    dr_cat_space_text(r.model, e.jent, e.layer, entity_rgb(e.colour), r.block, e.type, r.drawings);
}

// Points, lines, curves, planes, surfaces and conics through the element
// reader; axis systems (structure reads of a detail) and pipes.
void read_workspace_element(WorkspaceRead& r, const EntityRecord& e) {
    const bool element = (e.type >= 1 && e.type <= 5) || (e.type >= 20 && e.type <= 23) || e.type == 103;
    // Axis systems are read only as members of a detail, with struct_read on, and, if a component
    // is selected, only once it has been met.
    const bool axis = e.type == 8 && !r.exploded && run_options.struct_read != 0 &&
                      (!component_set() || component_matched);
    if (!element && !axis && e.type != 163) return;
    int32_t layer = e.layer;
    // Works on a copy of the layer because the mask check takes a pointer; e.layer must stay as
    // the walk delivered it for the readers below.
    const int32_t mask = gcheck_mask_cat(e.type, e.subtype, &layer, e.shown);
    int32_t subtype = e.subtype;
    const char* name = element_reader_name(e.type, e.subtype, mask, &subtype);
    const int32_t ier = dr_cat_data_buffer(0, e.jent, e.lmat, r.xmat);
    if (ier == KW_XMAT_TYPE_NOT_HANDLED) {
        log_entity_not_converted(e.jent, e.type);
        raise_read_error();
        return;
    }
    if (ier != 0) {
        entity_failed(r, e);
        return;
    }
    // The readers must never be given a count beyond the array. With 5000 cells in the array, an
    // lmat of 120 stays 120, while 0 or 6000 becomes 5000.
    int32_t cells = e.lmat;
    if (cells <= 0 || cells > static_cast<int32_t>(r.xmat.size())) cells = static_cast<int32_t>(r.xmat.size());
    gco_block* block = r.block;
    if (e.type == 163) {
        // A pipe can need more slots than the 8 that walk_workspace() keeps free, so the room is
        // worked out from its data before the first slot is written.
        if (!ensure_room(block, r.drawings, pipe_slots_needed(r.xmat.data(), cells) + 1)) {
            entity_failed(r, e);
            return;
        }
        const int32_t first = block->num_ents;
        int32_t status = 0;
        dr_cat_pipe(r.model, r.xmat.data(), cells, e.jent, e.layer, e.colour, block, &status);
        if (status == 0 && block->num_ents > first) {
            // A pipe may fill several slots: its entity number is mapped to the last one, while
            // all of them become members.
            r.gco_ids[e.jent] = block->num_ents - 1;
            add_members(r, first);
        } else {
            raise_read_error();
        }
        return;
    }
    const int32_t id = block->num_ents;
    // This slot lies just past the counted entities. It joins the block only when num_ents is
    // raised at the end, so an early return leaves the block's count unchanged.
    gco_data* slot = &block->gco_data[id];
    if (axis) {
        const int rc = dr_cat_axis(r.model, e.jent, r.xmat.data(), cells, e.layer, KW_USAGE_MEMBER, slot);
        // The default system is not an error: nothing is made and the slot stays free for the next
        // entity.
        if (rc == KW_AXIS_DEFAULT_SYSTEM) return;
        if (rc != 0) {
            discard_slot(slot);
            entity_failed(r, e);
            return;
        }
        r.gco_ids[e.jent] = id;
        slot->he_id = e.jent;
        slot->tg_id = 0;
        print_entity_processed(r.model, e.jent, e.layer, name, id);
        if (r.members) r.members->push_back(id);
        block->num_ents += 1;
        return;
    }
    // Entities of the selected component are standalone even though they are read through the
    // detail path, because no detail is made to hold them.
    const int usage = r.exploded || is_component(r.name) ? KW_USAGE_STANDALONE : KW_USAGE_MEMBER;
    const int rc = dr_cat_ent(r.model, e.jent, r.xmat.data(), cells, e.type, subtype, e.layer, usage, slot);
    if (rc != 0) {
        discard_slot(slot);
        entity_failed(r, e);
        return;
    }
    slot->he_id = e.jent;
    slot->tg_id = 0;
    slot->header->realm_id = 0;
    // A failure here is only logged; the entity itself is kept.
    if (r.exploded && run_options.draft > 0 &&
        dr_vis_attr(r.model, block->gco_data, id, id, e.jent, r.xmat.data(), cells, e.type, r.drawings) != 0) {
        log_error("Error: reading entity visibility\n");
    }
    print_entity_processed(r.model, e.jent, e.layer, name, id);
    if (r.members) r.members->push_back(id);
    tag_with_identifier(block->gco_data, id, e.jent);
    set_colour_attribute(block->gco_data, id, 100, entity_rgb(e.colour));
    // Counted before the attached texts are read, since their reader is given the block and would
    // otherwise find this slot still free.
    block->num_ents += 1;
    read_attached_texts(r, e);
}

void read_workspace_entity(WorkspaceRead& r, const EntityRecord& e) {
    gco_block* block = r.block;
    const int32_t first = block->num_ents;
    switch (e.type) {
        case 28: {
            // A hidden ditto is skipped with all that its workspace holds, unless the noshow
            // option asks for hidden entities.
            if (e.shown == 0 && run_options.noshow == 0) return;
            if (r.exploded ? (run_options.component == 1 && run_options.struct_read == 0)
                           : (run_options.component == 1 && component_matched)) {
                return;
            }
            // RD_ditto_CATIA() ignores this argument and reads the placement from the ditto
            // itself. This workspace is passed as the parent, so that it is current again when the
            // walk goes on.
            const double unused[12] = {};
            const int rc = RD_ditto_CATIA(r.model, e.jent, r.workspace, r.saved_masks, unused, r.gco_ids, block,
                                          r.drawings);
            if (rc == 0) {
                // With structure kept, the nested ditto is the last slot. A detail made by the
                // same call lies before it and is not a member: the ditto refers to it. Result 1
                // means nothing was made and is no error.
                if (r.members && block->num_ents > first) r.members->push_back(block->num_ents - 1);
            } else if (rc != 1) {
                log_error("Error: processing nested ditto - %d\n", rc);
                raise_read_error();
            }
            return;
        }
        case 17:
        case 117: {
            FaceSlots slots{block, &r.drawings};
            const int rc = RD_isol_CATIA(r.model, e.jent, slots, r.gco_ids, &block->num_ents);
            if (rc != 0) {
                raise_read_error();
            } else if (!r.exploded) {
                const int32_t rgb = entity_rgb(e.colour);
                // The faces reader may have made several slots for this entity, so the colour goes
                // on the whole range from first.
                for (int32_t id = first; id < block->num_ents; ++id) set_colour_attribute(block->gco_data, id, 100, rgb);
                add_members(r, first);
            }
            return;
        }
        case 46:
        case 47: {
            int32_t layer = e.layer;
            if ((gcheck_mask_cat(e.type, e.subtype, &layer, e.shown) & MASK_BIT_NURBS) == 0) return;
            // The walk lets through only entities with a negative id, so putting this value back
            // after a successful read marks the entity as unread again for a detail.
            const int32_t kept = r.gco_ids[e.jent];
            const int rc = e.type == 46 ? dr_cat_nurbs_curve(r.model, e.jent, e.type, e.layer, e.colour, e.shown,
                                                             r.gco_ids, &block->num_ents, block->gco_data)
                                        : dr_cat_nurbs_surface(r.model, e.jent, e.type, e.layer, e.colour, e.shown,
                                                               r.gco_ids, &block->num_ents, block->gco_data);
            if (rc != 0) {
                // The reader works on the slot at num_ents, so what a failed read left there is
                // cleared before the next entity uses it.
                discard_slot(&block->gco_data[block->num_ents]);
                entity_failed(r, e);
                return;
            }
            if (block->num_ents > first) read_attached_texts(r, e);
            // Within a detail they are read but stay outside its members.
            if (!r.exploded) r.gco_ids[e.jent] = kept;
            return;
        }
        case 24: {
            const int usage = r.exploded ? KW_USAGE_STANDALONE : KW_USAGE_MEMBER;
            const int rc = dr_cat_composite_curve(r.model, e.jent, e.layer, e.colour, usage, r.gco_ids, block,
                                                  r.drawings);
            if (rc != 0) {
                entity_failed(r, e);
                return;
            }
            print_entity_processed(r.model, e.jent, e.layer, "composite curve", -1);
            add_members(r, first);
            read_attached_texts(r, e);
            return;
        }
        default: read_workspace_element(r, e); return;
    }
}

// Walks the current workspace at most `limit` entities and reads every
// wanted one; -1 when the walk failed or the block cannot grow.
int walk_workspace(WorkspaceRead& r, int32_t limit) {
    int32_t data_length = 0;
    get_data_length(&data_length);
    EntityWalk walk;
    int32_t jent = 0;
    // The count bounds the steps, not the entities read: unwanted and out-of-range entities use up
    // a step too. A negative entity number from next_entity() ends the walk early.
    for (int32_t step = 0; step < limit && jent >= 0; ++step) {
        // Room is made before each entity because the readers write straight into the slot at
        // num_ents.
        if (!ensure_room(r.block, r.drawings, 8)) {
            log_error("Error: realloc gco_data failed for %d to %d\n", r.block->max_ents, 3 * r.block->num_ents);
            raise_read_error();
            return -1;
        }
        EntityRecord e;
        const int rc = next_entity(r.model, &jent, &e, &walk);
        if (rc != 0) {
            screen_print("next entity error %d\n", rc);
            raise_read_error();
            return -1;
        }
        // Entity numbers index gco_ids, so a number outside 1 to data_length must not get past
        // this line.
        if (jent < 1 || jent > data_length) continue;
        int32_t layer = e.layer;
        int32_t m = r.model, j = jent;
        // The id test comes first and drops what the passes over solids, volumes, skins and faces
        // have already read. Dittos are exempt from the tag mask, so that they are opened even
        // when their own tag is not selected.
        const bool wanted = r.gco_ids[jent] < 0 && check_set_mask(&m, &j) != 0 &&
                            (e.type == 28 || check_ent_tag_mask(&m, &j) != 0) &&
                            gcheck_mask_cat(e.type, e.subtype, &layer, e.shown) > 0;
        if (r.debug >= 4) log_debug("Debug: in ditto workspace %d jent %d wanted %d\n", r.workspace, jent, wanted);
        if (wanted) read_workspace_entity(r, e);
    }
    return 0;
}

// The data array zeroed at 5000 cells, as a new one would be, whatever the
// read before at this depth left in it.
bool prepare_xmat(WorkspaceRead& r, const char* failure) {
    // Running out of memory becomes a false result instead of an exception leaving the read. The
    // failure text is a format that may print the cell count; one without a placeholder simply
    // ignores it.
    try {
        r.xmat.assign(5000, XmatCell{});
    } catch (const std::bad_alloc&) {
        log_error(failure, 5000);
        return false;
    }
    return true;
}

// ---- Structure kept: the detail, read once, and the ditto ----

// Makes the parent workspace current (the master workspace for 0).
void restore_parent(int32_t model, int32_t parent, int32_t* status) {
    if (parent == 0) {
        set_master_wsp(&model, status);
    } else {
        set_current_wsp(&model, &parent, status);
    }
}


// Returns 0 with the new ditto in the block's last slot, which RD_ditto_CATIA() relies on to
// number and colour it, 1 when no ditto was made, and another value on failure. The workspace must
// already be on reading_path.
int read_ditto_detail(int32_t model, int32_t jent, int32_t parent, int32_t workspace, const double values[12],
                      const int32_t* saved_masks, ReadIdMap gco_ids, gco_block* block, const DrawingList& drawings) {
    int32_t detail_id = find_workspace_detail(block, workspace);
    if (detail_id >= 0 && workspace_reading) {
        log_info("catia detail id %d previously processed - gco id %d\n", workspace, detail_id);
    }
    if (detail_id < 0 && workspace_reading) {
        // Slots from here on belong to this workspace; used to collect the solids and to tell
        // whether anything was made.
        const int32_t start = block->num_ents;
        int32_t status = 0;
        std::vector<int32_t> members;
        WorkspaceRead r{model, workspace, saved_masks, gco_ids, block, drawings, false, &members,
                        get_workspace_name(workspace, &status), get_cat_debug_level(), depth_xmat()};
        const bool named_component = is_component(r.name);
        if (component_set() && (named_component || std::strcmp(run_options.component_name, "*MASTER") == 0)) {
            component_matched = true;
            if (run_options.struct_read == 0) std::copy(saved_masks, saved_masks + KW_ENTMASK_SIZE, entmask);
            // Mode 2 explodes the dittos nested in the component and mode 3 keeps them as dittos;
            // mode 1 leaves them out, in read_workspace_entity().
            if (run_options.component == 2) run_options.offditto = 0;
            if (run_options.component == 3) run_options.offditto = 1;
        }
        // The count walks from the parent (so that it knows which workspaces
        // are open) and makes the parent current again: this workspace is
        // made current once more for its passes and its walk.
        int32_t highest = 0;
        restore_parent(model, parent, &status);
        int32_t count = count_ents_ditto(&model, &highest, jent, parent);
        // A failed count is taken as zero, so that the walk makes no steps.
        if (count < 0) count = 0;
        set_current_wsp(&model, &workspace, &status);
        if (status != 0) return status;
        if (!prepare_xmat(r, "Error: malloc of %d failed for xmat\n")) return -1;
        if (read_workspace_passes(r, count) != 0) return -1;
        if (run_options.struct_read && count == 0) count = 1;
        // The passes do not say what they made, so their standalone solids are picked out of the
        // new slots here. This must come before the walk, which adds its own members: afterwards
        // an entity could be listed twice.
        for (int32_t id = start; id < block->num_ents; ++id) {
            const entity_header* h = block->gco_data[id].header;
            if (!h || h->usage != KW_USAGE_STANDALONE) continue;
            const int t = h->entity_type;
            if (t == GCO_CSOL || t == GCO_OPEN_SOLID || t == GCO_BREP || t == GCO_FSOL) members.push_back(id);
        }
        if (walk_workspace(r, count) != 0) return -1;
        // An empty workspace gets no detail. With struct_read an empty detail may still be made,
        // and with mode 1 the code goes on so that the end of the selected component is noticed
        // below.
        if (block->num_ents == start && run_options.struct_read == 0 && run_options.component != 1) return 1;
        if (!component_set() || (component_matched && !named_component)) {
            if (block->num_ents > start) log_read("***detail entities from %d to %d\n", start, block->num_ents - 1);
            if (!ensure_room(block, drawings, 2)) return -1;
            detail* object = create_detail(2700, static_cast<int>(members.size()), members.data());
            detail_id = place_structure_slot(block, object, GCO_DETAIL, KW_USAGE_MEMBER, workspace);
            if (detail_id < 0) return -1;
            // Recorded only once the detail has its slot, so a failed read is never reused and
            // later dittos of the workspace go straight to the placement below.
            workspace_details[workspace] = detail_id;
            if (r.name.empty()) {
                log_read("catia detail id %d processed - gco id %d\n", workspace, detail_id);
            } else {
                log_read("catia detail %s id %d processed - gco id %d\n", r.name.c_str(), workspace, detail_id);
                set_tag_attribute(block->gco_data, detail_id, r.name.c_str());
            }
            // The solids from the passes and the nested dittos were made standalone. As parts of
            // this detail they become members, so they do not also count as entities in their own
            // right.
            for (int32_t id : members) {
                if (id >= 0 && id < block->num_ents && block->gco_data[id].header) {
                    block->gco_data[id].header->usage = KW_USAGE_MEMBER;
                }
            }
        } else if (component_matched && named_component) {
            // The selected component has been read as standalone entities:
            // nothing further of this model is read.
            workspace_reading = false;
            component_matched = false;
            // Sends the model's later dittos down this path, where workspace_reading is tested;
            // the exploded path does not look at that flag.
            run_options.offditto = 1;
            std::fill(entmask, entmask + KW_ENTMASK_SIZE, 0);
        }
    }
    // With a component selected, a ditto is made only inside it or for "*MASTER". Dittos met
    // before the component, after it, or placing the component itself end here with 1.
    if (component_set() && (!component_matched || !workspace_reading)) return 1;
    if (detail_id < 0) return 1;
    if (!ensure_room(block, drawings, 2)) return -1;
    // Cannot be zero: RD_ditto_CATIA() has refused such placements. For first values 0, 2, 0 the
    // scale is 2; a matrix of 0 2 0, -2 0 0, 0 0 2 becomes 0 1 0, -1 0 0, 0 0 1, while a
    // translation of 10 20 30 stays as it is.
    const double scale = std::sqrt(values[0] * values[0] + values[1] * values[1] + values[2] * values[2]);
    double placement[12];
    for (int i = 0; i < 9; ++i) placement[i] = values[i] / scale;
    for (int i = 9; i < 12; ++i) placement[i] = values[i];
    ditto* object = create_ditto(2710, detail_id, scale, placement);
    // The entity number is left at 0 here; RD_ditto_CATIA() fills in he_id afterwards.
    return place_structure_slot(block, object, GCO_DITTO, KW_USAGE_STANDALONE, 0) < 0 ? -1 : 0;
}

// ---- Structure exploded: the workspace read again and moved ----

int read_ditto_exploded(int32_t model, int32_t workspace, const double values[12], const int32_t* saved_masks,
                        ReadIdMap gco_ids, gco_block* block, const DrawingList& drawings) {
    if (exploded_limit_met) {
        log_debug("Debug: ditto of workspace %d skipped - the reads of exploded dittos are spent\n", workspace);
        return -1;
    }
    // Slots from here to the block's end are the ones this ditto moves.
    const int32_t first = block->num_ents;
    int32_t data_length = 0;
    get_data_length(&data_length);
    // Each ditto reads the workspace afresh: forget what an earlier one read.
    std::vector<int32_t> read_again;
    {
        EntityWalk walk;
        int32_t types[KW_ENTITY_TYPE_LIST_SIZE];
        int32_t flags[KW_ENTITY_TYPE_LIST_SIZE];
        const int32_t n = default_entity_types(run_options.draft > 0 ? 1 : 0, types, flags);
        int32_t entity = 0;
        // The step limit ends the walk even if the entity chain never reports its end.
        for (int32_t step = 0; step < KW_COUNT_WALK_LIMIT; ++step) {
            int32_t next = 0, end = 0, status = 0;
            gisetl(&model, &n, types, nullptr, &entity, &next, &end, &status, &walk);
            if (status != 0 || end) break;
            entity = next;
            if (entity > 0 && entity <= data_length) read_again.push_back(entity);
        }
    }
    const int32_t count = static_cast<int32_t>(read_again.size());
    const int64_t per_entity = KW_DITTO_EXPLODED_FACTOR * static_cast<int64_t>(data_length);
    // For a model of 500 entities, 64 x 500 = 32000 is below the minimum, so 65536 entity reads
    // are allowed, and 16 x 500 = 8000 workspace reads. With 2000 entities the limits are 128000
    // and 32000.
    const int64_t budget = std::max<int64_t>(KW_DITTO_EXPLODED_MINIMUM, per_entity);
    const int64_t workspace_budget = std::max<int64_t>(
        KW_DITTO_EXPLODED_READS_MINIMUM, KW_DITTO_EXPLODED_READS_FACTOR * static_cast<int64_t>(data_length));
    // Tested before anything is read, so a ditto over the limit is refused whole and not cut off
    // halfway.
    if (exploded_reads + count > budget || exploded_workspace_reads + 1 > workspace_budget) {
        log_error("Error: dittos of workspace %d exceed the reads of exploded dittos of this model (%lld workspaces, "
                  "%lld entities) - skipped\n",
                  workspace, static_cast<long long>(workspace_budget), static_cast<long long>(budget));
        log_error("Error: the remaining exploded dittos of this model are skipped\n");
        exploded_limit_met = true;
        raise_read_error();
        return -1;
    }
    exploded_reads += count;
    ++exploded_workspace_reads;
    // Without this the walk would find the ids left by an earlier ditto of the same workspace and
    // skip those entities. It waits until the budget test has passed, so a refused ditto leaves
    // the earlier ids alone.
    for (int32_t entity : read_again) gco_ids[entity] = -1;
    int32_t status = 0;
    WorkspaceRead r{model, workspace, saved_masks, gco_ids, block, drawings, true, nullptr,
                    get_workspace_name(workspace, &status), get_cat_debug_level(), depth_xmat()};
    if (!prepare_xmat(r, "no malloc of xmat\n")) return -1;
    if (read_workspace_passes(r, count) != 0) return -1;
    if (walk_workspace(r, count) != 0) return -1;
    const gco_transform transform = transform_from_values(values);
    // Entities of nested exploded dittos lie in this range too. They were already moved by the
    // inner ditto and are now moved again by this one, which gives the combined placement.
    transform_entity_range(block->gco_data, block->num_ents, first, block->num_ents, &transform);
    return 0;
}

}  // namespace

// ---- The entry ----

int RD_ditto_CATIA(int32_t model, int32_t jent, int32_t parent_workspace, const int32_t saved_masks[KW_ENTMASK_SIZE],
                   const double[12], ReadIdMap gco_ids, gco_block* block, const DrawingList& drawings) {
    const int debug = get_cat_debug_level();
    int32_t workspace = 0, status = 0;
    // Twelve doubles of 8 bytes: the nine matrix values fill bytes 0 to 71 and the translation
    // starts at byte 72.
    unsigned char raw[96] = {};
    read_ditto_wsp(0, &jent, &workspace, raw, &status);
    if (debug >= 4) {
        log_debug("Debug: space ditto %d wsp %d ier %d\n", jent, workspace, status);
        if (parent_workspace != 0) {
            log_debug("Debug: nested ditto inside wsp %d\n", parent_workspace);
        } else {
            log_debug("Debug: ditto referenced from master wsp \n");
        }
    }
    if (status != 0) {
        log_error("ERROR : finding workspace from ditto \n");
        return status;
    }
    double values[12];
    bool finite = true;
    for (int i = 0; i < 12; ++i) {
        values[i] = read_buffer_double(raw + 8 * i);
        finite = finite && std::isfinite(values[i]);
    }
    const double scale = std::sqrt(values[0] * values[0] + values[1] * values[1] + values[2] * values[2]);
    // Written as !(scale > 0.0) so that a NaN is refused as well. The scale needs its own finite
    // test because finite values can overflow when squared: 1e200 squared is already infinite.
    // Both reading paths depend on this check.
    if (!finite || !(scale > 0.0) || !std::isfinite(scale)) {
        log_error("Error: ditto catia id %d has a placement that is not a number or has no scale - skipped\n", jent);
        raise_read_error();
        return -1;
    }
    // With workspaces 3 and 7 being read, a ditto of 3 found in 7 is refused here. The same
    // workspace placed twice side by side is fine, because the path is popped after each read.
    if (std::find(reading_path.begin(), reading_path.end(), workspace) != reading_path.end() ||
        reading_path.size() >= static_cast<size_t>(KW_DITTO_NESTING_LIMIT)) {
        log_error("Error: ditto catia id %d places workspace %d inside itself or nests too deep - skipped\n", jent,
                  workspace);
        raise_read_error();
        return -1;
    }
    set_current_wsp(&model, &workspace, &status);
    if (status != 0) {
        // A separate status keeps the first error: the caller is told why the switch failed, not
        // how the restore went.
        int32_t restored = 0;
        restore_parent(model, parent_workspace, &restored);
        return status;
    }
    // Pushed before the read, since both the nested dittos and depth_xmat() look at the path.
    // There must be no return between here and pop_back(), or later dittos of this workspace would
    // be refused as nested in themselves.
    reading_path.push_back(workspace);
    int result = 0;
    int32_t type = 0, subtype = 0, size = 0, layer = 0, shown = 0, colour = 0, from_mode = 0;
    if (run_options.offditto != 0) {
        result = read_ditto_detail(model, jent, parent_workspace, workspace, values, saved_masks, gco_ids, block, drawings);
        if (result == 0) {
            const int32_t id = block->num_ents - 1;
            block->gco_data[id].he_id = jent;
            const int info = entity_info(&model, &jent, &type, &subtype, &size, &layer, &shown, &colour, &from_mode);
            // Layer 256 is printed when the ditto's own attributes cannot be read; the ditto is
            // kept, but without a colour.
            print_entity_processed(model, jent, info == 0 ? layer : 256, "ditto", id);
            tag_with_identifier(block->gco_data, id, jent);
            if (info == 0 && colour > 0) set_colour_attribute(block->gco_data, id, 100, entity_rgb(colour));
        }
    } else {
        const int32_t first = block->num_ents;
        result = read_ditto_exploded(model, workspace, values, saved_masks, gco_ids, block, drawings);
        const int info = entity_info(&model, &jent, &type, &subtype, &size, &layer, &shown, &colour, &from_mode);
        if (info == 0 && colour > 0) {
            const int32_t rgb = entity_rgb(colour);
            // Runs whatever the result, so entities made before a failure get the ditto's colour
            // too. Slots without a CATIA entity number are passed over. Nested dittos have
            // coloured their entities earlier, so the outer ditto's colour is applied last.
            for (int32_t id = first; id < block->num_ents; ++id) {
                if (block->gco_data[id].he_id > 0) update_colour_attribute(block->gco_data, id, 100, rgb);
            }
        }
    }
    reading_path.pop_back();
    // The parent workspace is current again whatever the result, so that the
    // walk of the parent goes on where it was.
    restore_parent(model, parent_workspace, &status);
    // A failed read outranks the outcome of the restore. After a result of 0 or 1, a parent that
    // could not be made current again is reported instead, because the caller's walk depends on
    // it.
    if (result != 0 && result != 1) return result;
    return status != 0 ? status : result;
}
