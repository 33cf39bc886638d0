// Output preparation stages (see the header).
#include "jt/output_preparation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/containers/uint_list.h"
#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "blockops/detail_explosion.h"
#include "gco/entity_header.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "jt/detail_sets.h"
#include "jt/motion_data.h"
#include "jt/occurrence_tree.h"
#include "jt/output_naming.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "gco/live_entities.h"

// Changes a block in place before it is written: it retypes or merges open solids, picks out the
// members of one part, hides nested groups and instances, and finds the box for the views.
// Entities are named by slot id; a he_id of -1 marks a deleted slot, and usage 'n' or 'g' decides
// whether the grouping and the view box take an entity, so marking a part has to come before both.
// Several stages also rewrite run_options, and so steer the stages after them. The recursive walks
// carry the ids they passed through, which ends a cycle.
extents_box model_extents_box = {{-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0}};
extents_box view_extents_box = {{-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0}};

namespace {

// compute_view_extents turns the first value into the second for one source system, and calculates
// a box only for the second.
constexpr int kViewCalcAuto = 1;
constexpr int kViewCalcOn = 2;
constexpr uint32_t kSourceSystemCatia6 = 60;
constexpr int kMaxNesting = 1000;   // deepest group or ditto nesting the walks follow

// Geometry-only view box, computed once per process.
extents_box cached_geometry_box;
// Kept apart from the box, whose values alone do not show whether it has been computed.
bool cached_geometry_box_filled = false;

// The path holds only the chain from the start of a walk down to the current entity. An entity
// reached again through a separate branch is thus not taken for a cycle.
bool on_path(const std::vector<int32_t>& path, int32_t id) {
    return std::find(path.begin(), path.end(), id) != path.end();
}

// A missing tag and an empty one both give an empty string; the caller then logs the id instead.
std::string tag_of(gco_block* block, int32_t id) {
    char tag[1024] = "";
    if (get_tag_attribute(block->gco_data, id, tag, sizeof tag) != 0) return std::string();
    return tag;
}

// Only the slot is const here, not the header it points to, so the usage can be written. An id
// without a live slot is ignored.
void set_usage(gco_block* block, int32_t id, char usage) {
    if (const gco_data* slot = live_slot(block->gco_data, block->num_ents, id)) slot->header->usage = usage;
}

// ---- Grouping of single-face open solids ----

// The only face of a single-face open solid (first shell of one face), else -1.
int32_t single_face_of(gco_block* block, int32_t id) {
    const gco_brep* solid = live_object<gco_brep>(block->gco_data, block->num_ents, id, GCO_OPEN_SOLID);
    if (!solid || solid->nshells < 1 || !solid->nfaces || solid->nfaces[0] != 1 || !solid->faceid) return -1;
    // Face ids are stored shell after shell, so the single face of the first shell sits at index
    // 0.
    const int32_t face = solid->faceid[0];
    return live_slot(block->gco_data, block->num_ents, face) ? face : -1;
}

// A result of 0 means found. Either attribute is enough, so a face that has just a colour does not
// inherit a material link from its solid.
bool has_appearance(gco_block* block, int32_t id) {
    int index = -1;
    return find_attribute_by_key(block->gco_data, id, ATTR_KEY_COLOUR, &index) == 0 ||
           find_attribute_by_key(block->gco_data, id, ATTR_KEY_MATERIAL_LINK, &index) == 0;
}

// Filled by collect_single_face_solids and read by update_grouped_solid. The two counts can
// differ, because solids that share a face add a candidate each but the face once: three solids on
// two faces give 3 candidates and 2 faces.
struct GroupResult {
    std::vector<int32_t> candidates;   // the merged solids, target first
    Generic_UInt_List faces;           // distinct faces in the order met
};

// Collects the candidates among ids, gives each face its solid's appearance
// when it has none, and deletes every candidate after the first.
void collect_single_face_solids(gco_block* block, const std::vector<int32_t>& ids, GroupResult* result) {
    for (int32_t id : ids) {
        const int32_t face = single_face_of(block, id);
        if (face < 0) continue;
        // Has to happen while the solid still stands, since its attributes are the source. A face
        // with an appearance of its own keeps it.
        if (!has_appearance(block, face)) inherit_appearance_attributes(block->gco_data, id, block->gco_data, face);
        result->faces.addTo(static_cast<uint32_t>(face));
        result->candidates.push_back(id);
        // The first candidate becomes the target of the merge, so it skips the deletion below.
        if (result->candidates.size() == 1) continue;
        gco_brep* solid = static_cast<gco_brep*>(block->gco_data[id].entity);
        // Deletes the slot but leaves the solid object in place. Its first count becomes 0 and its
        // face pointer null, so that nothing reads the freed list through it. The face entity
        // itself lives on in the target.
        block->gco_data[id].he_id = -1;
        solid->nfaces[0] = 0;
        std::free(solid->faceid);
        solid->faceid = nullptr;
        // The face now belongs to the solid that keeps it.
        if (gco_face* object = live_object<gco_face>(block->gco_data, block->num_ents, face, GCO_FACE))
            if (object->solid == id) object->solid = result->candidates.front();
    }
}

// The target's first shell takes the distinct faces; its other shells keep theirs.
void update_grouped_solid(gco_block* block, const GroupResult& result) {
    // Needs at least one candidate; both callers go on only with two or more. The cast below holds
    // because each candidate passed the type check in single_face_of.
    const int32_t target = result.candidates.front();
    gco_brep* solid = static_cast<gco_brep*>(block->gco_data[target].entity);
    std::vector<int32_t> faces;
    for (uint32_t k = 0; k < result.faces.getCount(); ++k) faces.push_back(static_cast<int32_t>(result.faces.getAt(k)));
    // Counts the faces of the shells after the first, a negative count as 0. Example: a target
    // with counts {1, 2} and ids {10, 20, 21} has rest 2; with the distinct faces 10 and 30 it
    // ends with counts {2, 2} and ids {10, 30, 20, 21}.
    int32_t rest = 0;
    for (int32_t s = 1; s < solid->nshells; ++s) rest += std::max(solid->nfaces[s], 0);
    auto* ids = static_cast<int32_t*>(gco_malloc((faces.size() + static_cast<size_t>(rest)) * sizeof(int32_t)));
    if (!ids) {
        log_error("Open Solids Group : no memory to group solid %d\n", target);
        return;
    }
    std::copy(faces.begin(), faces.end(), ids);
    // Starts one past the beginning, because the target's own first face is already among the
    // distinct ones.
    if (rest > 0) std::copy(solid->faceid + 1, solid->faceid + 1 + rest, ids + faces.size());
    // Freed only now, as the line above still copies the tail out of the old list.
    std::free(solid->faceid);
    solid->faceid = ids;
    solid->nfaces[0] = static_cast<int32_t>(faces.size());
    for (int32_t face : faces)
        if (gco_face* object = live_object<gco_face>(block->gco_data, block->num_ents, face, GCO_FACE))
            object->solid = target;
}

// With group_and_sew the solid gets no GROUPED_FACES attribute, so the attribute is found only on
// grouped solids for which sewing was not asked.
void mark_grouped_solid(gco_block* block, int32_t target) {
    if (run_options.group_and_sew)
        log_info("Allow sewing on grouped solid %d\n", target);
    else
        add_int_attribute_k_u(block->gco_data, target, ATTR_KEY_GROUPED_FACES, "GROUPED_FACES", 1, ATTR_KNOWN);
}

// Gathers each live entity of usage 'n', whatever its type; single_face_of then drops those that
// are not open solids of one face. A lone candidate is left as it is and is not marked.
void group_top_level(gco_block* block) {
    std::vector<int32_t> ids;
    for (int32_t id = 0; id < block->num_ents; ++id) {
        const gco_data* slot = live_slot(block->gco_data, block->num_ents, id);
        if (slot && slot->header->usage == 'n') ids.push_back(id);
    }
    GroupResult result;
    collect_single_face_solids(block, ids, &result);
    log_debug("open solids %d -> 1, with faces %d\n", static_cast<int>(result.candidates.size()),
              static_cast<int>(result.faces.getCount()));
    if (result.faces.getCount() < 1 || result.candidates.size() < 2) return;
    log_debug("Updating solid %d\n", result.candidates.front());
    update_grouped_solid(block, result);
    mark_grouped_solid(block, result.candidates.front());
}

// Serves groups and details alike, since both keep their members in a detail object. The ids are
// copied first because the member list is shortened further down.
void group_in_detail(gco_block* block, int32_t id) {
    detail* object = static_cast<detail*>(block->gco_data[id].entity);
    if (!object || object->num_ents <= 0 || !object->members) return;
    std::vector<int32_t> ids(object->members, object->members + object->num_ents);
    GroupResult result;
    collect_single_face_solids(block, ids, &result);
    log_debug("Detail %d open solids %d -> 1, with faces %d\n", id, static_cast<int>(result.candidates.size()),
              static_cast<int>(result.faces.getCount()));
    if (result.candidates.size() > 1) {
        // Deleted solids leave the member list, so that it names live entities only.
        int32_t kept = 0;
        // Compacts the list in place, which works because kept never runs ahead of k. The search
        // starts behind the first candidate, so the target stays a member. Example: members {4, 7,
        // 9} with candidates 4 and 9 become {4, 7}, and num_ents becomes 2.
        for (int32_t k = 0; k < object->num_ents; ++k) {
            const int32_t member = object->members[k];
            const bool deleted =
                std::find(result.candidates.begin() + 1, result.candidates.end(), member) != result.candidates.end();
            if (!deleted) object->members[kept++] = member;
        }
        object->num_ents = kept;
    }
    if (result.faces.getCount() < 2 || result.candidates.size() < 2) return;
    log_info("Single Solid Faces Grouped faces - %d\n", static_cast<int>(result.faces.getCount()));
    update_grouped_solid(block, result);
    mark_grouped_solid(block, result.candidates.front());
}

// ---- Walks over groups and instances ----

void hide_child_groups_at(gco_block* block, int32_t group_id, std::vector<int32_t>* path) {
    const detail* group = live_object<detail>(block->gco_data, block->num_ents, group_id, GCO_GROUP);
    if (!group || !group->members) return;
    // Finding the group on its own path means that it contains itself. The depth limit bounds the
    // recursion for long chains that never repeat an id.
    if (on_path(*path, group_id) || static_cast<int>(path->size()) >= kMaxNesting) {
        log_error("Group %d contains itself or lies too deep, its children are not hidden again\n", group_id);
        return;
    }
    path->push_back(group_id);
    const std::vector<int32_t> members(group->members, group->members + group->num_ents);
    for (int32_t member : members) {
        if (live_type(block->gco_data, block->num_ents, member) != GCO_GROUP) continue;
        log_info("Hide Child Group %d parent %d\n", member, group_id);
        // Only children are hidden, never the group the walk started from. With group 1 holding 2
        // and 2 holding 3, a start at 1 hides 2 and 3 and leaves 1 as it was.
        block->gco_data[member].header->visible = 'n';
        hide_child_groups_at(block, member, path);
    }
    // Taken off again, so that a sibling branch may reach the same group without being reported as
    // a cycle.
    path->pop_back();
}

// Goes from a ditto to the detail it places and on to the dittos among that detail's members,
// handing the hidden state down as an argument. The starting ditto itself is not changed. Nothing
// sets 'y' here, so a ditto hidden along one placement stays hidden when another placement of the
// same detail is walked.
void ref_set_visibility_at(gco_block* block, int32_t ditto_id, int parent_hidden, std::vector<int32_t>* path) {
    const ditto* placement = live_object<ditto>(block->gco_data, block->num_ents, ditto_id, GCO_DITTO);
    if (!placement) return;
    const int32_t detail_id = placement->detail_id;
    const detail* object = live_object<detail>(block->gco_data, block->num_ents, detail_id, GCO_DETAIL);
    if (!object || !object->members) return;
    // The path holds detail ids, not ditto ids, because a cycle means that a detail places itself
    // through some ditto inside it.
    if (on_path(*path, detail_id) || static_cast<int>(path->size()) >= kMaxNesting) {
        log_error("RefSet : detail %d places itself or lies too deep, not followed again\n", detail_id);
        return;
    }
    path->push_back(detail_id);
    const std::vector<int32_t> members(object->members, object->members + object->num_ents);
    for (int32_t member : members) {
        if (member < 0 || live_type(block->gco_data, block->num_ents, member) != GCO_DITTO) continue;
        entity_header* header = block->gco_data[member].header;
        const std::string tag = tag_of(block, member);
        // A visibility other than 'y' counts as hidden and is written back as 'n', and a hidden
        // parent overrides a visible member.
        const bool hidden = parent_hidden || header->visible != 'y';
        if (hidden) header->visible = 'n';
        if (!tag.empty())
            log_debug(hidden ? "\tRefSet HIDDEN %s\n" : "\tRefSet VISIBLE %s\n", tag.c_str());
        else
            log_debug(hidden ? "\tRefSet HIDDEN %d (no name)\n" : "\tRefSet VISIBLE %d (no name)\n", member);
        ref_set_visibility_at(block, member, hidden ? 1 : 0, path);
    }
    path->pop_back();
}

// The caller must pass a live slot, since the header is read without a test. Types that need only
// their own object get it after a null check; the others get the slot array and the id, with which
// they can look up further entities. A type not listed adds nothing to the box.
void add_to_view_box(gco_block* block, int32_t id, extents_box* box) {
    const gco_data* slots = block->gco_data;
    const int32_t n = block->num_ents;
    void* object = slots[id].entity;
    switch (slots[id].header->entity_type) {
        case GCO_POINT: if (object) box_add_point_entity(static_cast<const gco_point*>(object), box); break;
        case GCO_CONIC: if (object) box_add_conic(static_cast<const gco_conic*>(object), box); break;
        case GCO_STRING: if (object) box_add_string(static_cast<const gco_string*>(object), box); break;
        case GCO_PCURVE: box_add_pcurve(slots, n, id, box); break;
        case GCO_PSURFACE: if (object) box_add_psurface(static_cast<const gco_psurface*>(object), box); break;
        case GCO_FACE: box_add_face(slots, n, id, box); break;
        case GCO_BREP:
        case GCO_OPEN_SOLID: box_add_solid(slots, n, id, box); break;
        case GCO_FSOL: box_add_fsol(slots, n, id, box); break;
        case GCO_FSOL2: if (object) box_add_fsol2(static_cast<const fsol2*>(object), box); break;
        case GCO_DITTO: box_add_ditto(slots, n, id, box); break;
        default: break;
    }
}

}  // namespace

// Only the type in the header changes; the object behind it is kept as it is. No open solid is
// left afterwards, so group_open_solids would find nothing to merge if it ran later.
void open_solids_as_brep(gco_block* block) {
    log_info("OPENSOL 2 BREP - allows better diagnostics - dev option only\n");
    if (!block || !block->gco_data) return;
    for (int32_t id = 0; id < block->num_ents; ++id) {
        entity_header* header = block->gco_data[id].header;
        if (!header || header->entity_type != GCO_OPEN_SOLID) continue;
        header->entity_type = GCO_BREP;
        log_info("\tOPENSOL 2 BREP - %d converted\n", id);
    }
}

// First turns each usage 'n' into 'g', then gives 'n' back to members of the detail whose name
// equals export_part. A null export_part or a name that no placed detail has gives 0, and then
// everything that was 'n' stays 'g'.
int mark_export_part_members(gco_block* block) {
    if (!block || !block->gco_data) return 0;
    gco_data* slots = block->gco_data;
    const int32_t n = block->num_ents;
    for (int32_t id = 0; id < n; ++id)
        if (slots[id].header && slots[id].header->usage == 'n') slots[id].header->usage = 'g';
    const char* wanted = run_options.export_part;
    if (!wanted) return 0;
    for (int32_t id = 0; id < n; ++id) {
        const ditto* placement = live_object<ditto>(slots, n, id, GCO_DITTO);
        if (!placement) continue;
        const detail* part = live_object<detail>(slots, n, placement->detail_id, GCO_DETAIL);
        if (!part) continue;
        // The returned text belongs to this function and is freed right after the comparison,
        // before the loop can move on. A null name counts as no match.
        char* name = get_text_attribute(slots, placement->detail_id);
        const bool match = name && std::strcmp(name, wanted) == 0;
        std::free(name);
        if (!match) continue;
        for (int32_t k = 0; part->members && k < part->num_ents; ++k) {
            const int32_t member = part->members[k];
            switch (live_type(slots, n, member)) {
                case GCO_BREP: case GCO_OPEN_SOLID: case GCO_FSOL: case GCO_FSOL2: case GCO_DIMENSION2: case GCO_VIEW_3D:
                    set_usage(block, member, 'n');
                    break;
                // The nested ditto is marked as a whole; the detail it places is not opened.
                case GCO_DITTO:
                    set_usage(block, member, 'n');
                    log_info("XXX Part with sub structure !!\n");
                    break;
                // The group entity keeps its usage; its members are marked instead, one level
                // down.
                case GCO_GROUP: {
                    const detail* group = static_cast<const detail*>(slots[member].entity);
                    for (int32_t g = 0; group && group->members && g < group->num_ents; ++g) {
                        const int32_t inner = group->members[g];
                        switch (live_type(slots, n, inner)) {
                            case GCO_BREP: case GCO_OPEN_SOLID: case GCO_FSOL: case GCO_FSOL2: case 11:
                            case GCO_VIEW_3D:
                                set_usage(block, inner, 'n');
                                break;
                            default: break;
                        }
                    }
                    break;
                }
                default: break;
            }
        }
        // One match is enough, because the members belong to the detail and further dittos of it
        // would lead to the same ones.
        return 1;
    }
    return 0;
}

// Top-level solids are merged as one set, then each group or detail by itself in id order. The
// order matters for a solid that is both top-level and a member, because the first pass has
// already settled its fate when the member list is read.
void group_open_solids(gco_block* block) {
    log_debug("Open Solids Group Start ...\n");
    if (block && block->gco_data) {
        group_top_level(block);
        for (int32_t id = 0; id < block->num_ents; ++id) {
            const int type = live_type(block->gco_data, block->num_ents, id);
            if (type == GCO_GROUP) log_info("Group solids in Group Ent %d\n", id);
            if (type == GCO_GROUP || type == GCO_DETAIL) group_in_detail(block, id);
        }
    }
    log_debug("Open Solids Group End\n");
}

// Leaves an empty file at the library path by opening it for writing and closing it at once.
// struct_read is switched off before that, so it stays off even when the file cannot be created;
// that failure is only logged.
void start_library_part_file() {
    const char* path = run_options.library_parts;
    if (!run_options.create_part_lib || !path || !*path) return;
    run_options.struct_read = 0;
    log_info("Record Part Into Library File\n");
    if (file_exists(path)) {
        log_info("Delete existing parts library file %s", path);
        std::remove(path);
    }
    if (FILE* file = std::fopen(path, "w")) {
        std::fclose(file);
        log_info("Reuse Parts - created library file \n\t%s\n\n", path);
    } else {
        log_info("Reuse Parts - Failed To created library file \n\t%s\n\n", path);
    }
}

// The return value is 0 on each path; the outcome lies in run_options. One live ditto makes the
// block an assembly and clears expand_part.
int try_expand_part(gco_block* block, const char* output_path, JtkConfig* config, JtkCADExporter* exporter) {
    (void)output_path;
    (void)config;
    (void)exporter;
    if (!run_options.expand_part || !block) return 0;
    for (int32_t id = 0; id < block->num_ents && block->gco_data; ++id) {
        if (live_type(block->gco_data, block->num_ents, id) != GCO_DITTO) continue;
        log_info("Ignore 'expand_part' option, this is an assembly !\n");
        run_options.expand_part = 0;
        return 0;
    }
    log_info("Accept 'expand_part' option, this is a part\n");
    // With -1 a later apply_detail_set_mode does nothing.
    run_options.collapse_hierarchy = -1;
    set_output_units_code(block);
    return 0;
}

void hide_child_groups(gco_block* block, int32_t group_id) {
    if (!block || !block->gco_data) return;
    std::vector<int32_t> path;
    hide_child_groups_at(block, group_id, &path);
}

// The block has to be set first, because the flush and the printing take none of their own.
void build_occurrence_tree(gco_block* block) {
    Generic_GCO_Manager* manager = Generic_GCO_Manager::instance();
    manager->setBlock(block);
    manager->flush(1, 1);
    manager->printTree("OCCUR TREE");
}

// An id of 0 or more walks that one ditto with the given parent_hidden. A negative id walks each
// ditto of usage 'n', where the ditto's own visibility takes the place of parent_hidden.
// ref_set_node_only switches both off.
void apply_ref_set_visibility(gco_block* block, int32_t ditto_id, int parent_hidden) {
    const bool wanted = (run_options.ref_set_list && *run_options.ref_set_list) || run_options.ref_set_hidden;
    if (!wanted || run_options.ref_set_node_only || !block || !block->gco_data) return;
    std::vector<int32_t> path;
    if (ditto_id >= 0) {
        ref_set_visibility_at(block, ditto_id, parent_hidden, &path);
        return;
    }
    for (int32_t id = 0; id < block->num_ents; ++id) {
        if (live_type(block->gco_data, block->num_ents, id) != GCO_DITTO) continue;
        const entity_header* header = block->gco_data[id].header;
        if (header->usage != 'n') continue;
        // The path can be shared by these walks, since each one removes what it added and leaves
        // it empty.
        ref_set_visibility_at(block, id, header->visible != 'y' ? 1 : 0, &path);
    }
}

void print_node_attribute_report(gco_block* block) {
    static const char* const rule = "-----------------------------------------------------------------";
    log_debug("START DETAIL/DITTO/DESIGN ATTR REPORT ---------------------------\n");
    for (int32_t id = 0; block && block->gco_data && id < block->num_ents; ++id) {
        const gco_data& slot = block->gco_data[id];
        if (!slot.header || !slot.attributes) continue;
        const char* kind = nullptr;
        switch (slot.header->entity_type) {
            case GCO_DETAIL: kind = "DETAIL"; break;
            case GCO_DITTO: kind = "DITTO "; break;
            case GCO_DESIGN: kind = "DESIGN"; break;
            // Inside a switch, continue acts on the loop, so slots of other types are passed over
            // entirely.
            default: continue;
        }
        log_debug("%s\n", rule);
        for (int r = 0; slot.attributes->attributes && r < slot.attributes->num_attributes; ++r) {
            const gco_attribute& row = slot.attributes->attributes[r];
            // Doubles as the sign that the row is wanted. Each format takes the kind and then the
            // text, so one call below serves the four names.
            const char* format = nullptr;
            if (std::strcmp(row.name, "MPARTNAME") == 0) format = "%s MPARTNAME   : %s\n";
            else if (std::strcmp(row.name, "REFASSYNAME") == 0) format = "%s REFASSYNAME : %s\n";
            else if (std::strcmp(row.name, "TAG") == 0) format = "%s TAG         : %s\n";
            else if (std::strcmp(row.name, "MTIME") == 0) format = "%s MTIME       : %s\n";
            if (!format) continue;
            // A value that is missing or not text is printed as an empty string.
            const char* text = row.value_type == 't' && row.num_values > 0 && row.values && row.values[0].t
                                   ? row.values[0].t : "";
            log_debug(format, kind, text);
        }
    }
    log_debug("%s\n", rule);
}

// Tries three sources in order: the model box when the calculation is off, the stored box, and
// last a scan of the block. The step from auto to on is written to run_options, so it outlasts
// this call.
void compute_view_extents(gco_block* block, extents_box* box) {
    if (!box) return;
    if (block && block->source_system == kSourceSystemCatia6 && run_options.view_calc == kViewCalcAuto) {
        log_info("view_calc_on - auto enabled for Catia6 data\n");
        run_options.view_calc = kViewCalcOn;
    }
    if (run_options.view_calc != kViewCalcOn) {
        *box = model_extents_box;
        return;
    }
    log_info("view_calc_on - calculate geom only extents\n");
    if (cached_geometry_box_filled) {
        *box = cached_geometry_box;
        return;
    }
    // Started empty, so that geometry anywhere gives its own tight box.
    reset_extents_box(box);
    for (int32_t id = 0; block && block->gco_data && id < block->num_ents; ++id) {
        const gco_data* slot = live_slot(block->gco_data, block->num_ents, id);
        // Usage 'g' is also what mark_export_part_members leaves on entities outside the chosen
        // part, so these do not widen the box.
        if (!slot || slot->header->usage == 'g' || slot->header->realm != 'm') continue;
        add_to_view_box(block, id, box);
    }
    // A minimum still above the maximum shows that nothing was added. The cube from -1 to 1 then
    // stands in, so callers do not get an inverted box, and it is stored like a computed one.
    if (box->min[0] > box->max[0]) *box = extents_box{{-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0}};
    cached_geometry_box = *box;
    cached_geometry_box_filled = true;
}

// Mode 2 returns the processor's result and resets the mode to -1, so a second call does nothing.
// Modes 3 and 5 explode the details and keep their value, and the remaining modes leave the block
// alone.
int apply_detail_set_mode(gco_block* block) {
    const int mode = run_options.collapse_hierarchy;
    if (mode == 2) {
        DetailSetProcessor processor;
        const int result = processor.process(block);
        run_options.collapse_hierarchy = -1;
        return result;
    }
    if ((mode == 3 || mode == 5) && block) explode_details(block);
    return 0;
}

// Uses up the shared motion list: once motions are found, the instance is deleted on both ways
// out, with or without an exporter. An empty list returns early and is not deleted.
void export_motion_data(JtkHierarchy* root, const char* output_directory) {
    MotionList* motions = MotionList::instance();
    if (!motions || motions->count() == 0) return;
    motions->print();
    JtkMotionExporter* exporter = JtkEntityFactory::createMotionExporter();
    if (!exporter) {
        log_error("Motion data not exported : the JT toolkit made no motion exporter\n");
        MotionList::deleteInstance();
        return;
    }
    const JtkString location(output_directory ? output_directory : "");
    for (int i = 0; i < motions->count(); ++i) {
        exporter->setRoot(root);
        exporter->setOutputLocation(location);
        motions->exportDefinition(exporter, i);
        // A result of 0 is only warned about. finishDefinition still follows for this motion, and
        // the loop goes on to the next.
        if (exporter->exportMotion(0, JtkString()) == 0)
            log_warn("Motion '%s' not written : the JT output has no motion data\n", motions->definition(i)->name.c_str());
        motions->finishDefinition(exporter, i);
    }
    MotionList::deleteInstance();
}
