// Block passes before writing (see block_passes.h).
#include "jt/block_passes.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <unordered_set>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "blockops/block_copy.h"
#include "gco/well_known_attributes.h"
#include "jt/colour_helpers.h"
#include "jt/export_helpers.h"
#include "parasolid/fsol_conversion.h"
#include "parasolid/ps_he_id_table.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "gco/live_entities.h"

// Reworks a gco_block in place, and every pass shares the same slot array. A slot leaves use by
// getting he_id -1, so ids stored elsewhere keep their meaning, and new entities go behind the
// existing slots. Because appending can change block->gco_data and num_ents, the passes read both
// again through the block after an append. Loops that append fix their end beforehand and so do
// not visit their own results. The he_id pass fills solid_he_id_table, through which faces are
// later found by he_id, and the layer pass leaves its result in next_layer_number.
int32_t next_layer_number = 9;

namespace {

// The text from get_text_attribute belongs to the caller, so it is copied into tag and released
// here. When there is no text, tag stays as it was.
bool has_tag(gco_data* slots, int32_t id, std::string& tag) {
    char* text = get_text_attribute(slots, id);
    if (!text) return false;
    tag = text;
    std::free(text);
    return true;
}

// Nesting shown by the group listing: deeper groups are named, not opened,
// so that the indent stays within its 255 characters and a group that holds
// itself cannot loop.
constexpr int kMaxGroupLevel = 60;

// Recursive part of the listing. path holds the groups open from the start group down to this one;
// each call adds its own id before the members and takes it off afterwards.
void print_group(gco_block* block, int32_t group_id, int level, std::vector<int32_t>& path) {
    const detail* group = live_object<detail>(block->gco_data, block->num_ents, group_id, GCO_GROUP);
    if (!group) return;
    // Four spaces per level, starting with four at level 0. Counting from level 0, the deepest
    // opened level, 60, gives 4 * 61 = 244 spaces.
    const std::string indent(static_cast<size_t>(4 * (level + 1)), ' ');
    log_info("%sStart  GROUP : %d containing %d entities\n", indent.c_str(), group_id, group->num_ents);
    const gco_attribute_list* list = block->gco_data[group_id].attributes;
    if (list && list->attributes)
        for (int i = 0; i < list->num_attributes; ++i) attribute_type_name(&list->attributes[i], indent.c_str());
    path.push_back(group_id);
    for (int32_t i = 0; i < group->num_ents && group->members; ++i) {
        const int32_t member = group->members[i];
        const entity_header* header =
            (member >= 0 && member < block->num_ents) ? block->gco_data[member].header : nullptr;
        // A member id outside the block, or a slot without a header, is still listed, with type 0,
        // and is never opened.
        const int type = header ? header->entity_type : 0;
        log_info("%s    Entity %d GCO ID %d Type %d\n", indent.c_str(), i, member, type);
        if (type != GCO_GROUP) continue;
        // Only groups on the current path count as met. If group 5 holds 9 and 9 holds 5, the
        // second 5 is just named, but a group held by two different branches is printed in full
        // under both.
        bool on_path = false;
        for (int32_t p : path) on_path = on_path || p == member;
        if (on_path || level + 1 > kMaxGroupLevel)
            log_info("%s    (GROUP %d not opened again)\n", indent.c_str(), member);
        else
            print_group(block, member, level + 1, path);
    }
    // Must match the push above, otherwise sibling groups would find this one on their path and
    // not open it.
    path.pop_back();
    log_info("%sEnd   GROUP : %d \n", indent.c_str(), group_id);
}

// The face ids of all shells of a solid, checked against the object's counts.
std::vector<int32_t> solid_face_ids(const gco_brep* solid) {
    // faceid holds the faces of all shells one after another, with nfaces giving the length of
    // each run. For nfaces {2, 3} the result is the first five ids. A missing solid or array gives
    // an empty list.
    std::vector<int32_t> faces;
    if (!solid || solid->nshells <= 0 || !solid->nfaces || !solid->faceid) return faces;
    // Summed in 64 bits so that many large shell counts cannot overflow; negative counts add
    // nothing.
    int64_t total = 0;
    for (int32_t s = 0; s < solid->nshells; ++s)
        if (solid->nfaces[s] > 0) total += solid->nfaces[s];
    faces.assign(solid->faceid, solid->faceid + total);
    return faces;
}

}  // namespace

void print_group_contents(gco_block* block, int32_t group_id, int level) {
    // A level below -1 would make the indent length negative, which as size_t is a huge string, so
    // negative levels are turned away before print_group is reached.
    if (!block || level < 0) return;
    std::vector<int32_t> path;
    print_group(block, group_id, level, path);
}

int groups_have_duplicate_names(gco_block* block) {
    if (!block || !block->gco_data) return 0;
    std::set<std::string> names;
    for (int32_t id = 0; id < block->num_ents; ++id) {
        const gco_data& slot = block->gco_data[id];
        if (!slot.header || slot.header->entity_type != GCO_GROUP) continue;
        std::string name;
        // Groups without TAG text cannot clash and are left out of the comparison.
        if (!has_tag(block->gco_data, id, name)) continue;
        if (!names.insert(name).second) return 1;
    }
    return 0;
}

// Works in one walk over the slots: the first open solid of a name is remembered in kept, and each
// later one hands over its faces and is deleted. Open solids without a TAG are left alone.
int merge_open_solids_by_name(gco_block* block) {
    if (!block || !block->gco_data) return 0;
    gco_data* slots = block->gco_data;
    std::map<std::string, int32_t> kept;  // TAG -> first open solid
    int merged = 0;
    for (int32_t id = 0; id < block->num_ents; ++id) {
        gco_brep* other = live_object<gco_brep>(slots, block->num_ents, id, GCO_OPEN_SOLID);
        if (!other) continue;
        std::string name;
        if (!has_tag(slots, id, name)) continue;
        auto found = kept.find(name);
        if (found == kept.end()) {
            kept.emplace(name, id);
            continue;
        }
        const int32_t keep_id = found->second;
        // The cast needs no new check: kept holds only ids that passed live_object as open solids,
        // and this loop deletes the later solid, never the kept one.
        gco_brep* keep = static_cast<gco_brep*>(slots[keep_id].entity);
        const int32_t moved = (other->nshells > 0 && other->nfaces && other->faceid && other->nfaces[0] > 0)
                                  ? other->nfaces[0] : 0;
        if (moved > 0) {
            const std::vector<int32_t> old_faces = solid_face_ids(keep);
            const int32_t first = (keep->nshells > 0 && keep->nfaces) ? std::max(keep->nfaces[0], 0) : 0;
            // The new faces must go in at the end of the first shell's run, not at the end of the
            // list, or the later shells would read the wrong ids. With faces {a, b, c}, counts {2,
            // 1} and moved faces {x, y}, the list becomes {a, b, x, y, c} and the counts {4, 1}.
            std::vector<int32_t> faces(old_faces.begin(), old_faces.begin() + std::min<size_t>(first, old_faces.size()));
            faces.insert(faces.end(), other->faceid, other->faceid + moved);
            faces.insert(faces.end(), old_faces.begin() + std::min<size_t>(first, old_faces.size()), old_faces.end());
            auto* list = static_cast<int32_t*>(gco_malloc(faces.size() * sizeof(int32_t)));
            // A kept solid that has shells goes on using its count array; one without shells gets
            // a new array for a single shell.
            int32_t* counts = keep->nshells > 0 ? keep->nfaces : static_cast<int32_t*>(gco_calloc(1, sizeof(int32_t)));
            if (!list || !counts) {
                std::free(list);
                // Frees the count array only if it was allocated just above; the one owned by the
                // kept solid must survive.
                if (counts != keep->nfaces) std::free(counts);
                log_warn("Open solid %d not merged into %d: no memory\n", id, keep_id);
                // Nothing has been changed at this point, so both solids stay live and usable.
                continue;
            }
            std::copy(faces.begin(), faces.end(), list);
            // The old list can go only now, since its ids are already copied into faces and the
            // new list is complete.
            std::free(keep->faceid);
            keep->faceid = list;
            if (keep->nshells <= 0) {
                keep->nshells = 1;
                keep->nfaces = counts;
            }
            keep->nfaces[0] = first + moved;
            // Each moved face also names its solid, and that back reference has to follow the
            // move.
            for (int32_t i = 0; i < moved; ++i) {
                gco_face* face = live_object<gco_face>(slots, block->num_ents, other->faceid[i], GCO_FACE);
                if (face) face->solid = keep_id;
            }
        }
        slots[id].he_id = -1;
        merged = 1;
    }
    return merged;
}

// Handles the slots from previous + 1 up to but not including end, so previous -1 starts at slot
// 0. A solid that cannot be converted is passed over and remains a facetted solid.
void fsol_to_brep_pass(gco_block* block, int32_t end, int32_t previous) {
    if (!block || !block->gco_data) return;
    log_debug("Converting FSOL -> BREP ...\n");
    // end is held to the slot count at entry. B-reps appended later lie at or beyond it and are
    // not visited.
    if (end > block->num_ents) end = block->num_ents;
    for (int32_t id = std::max(previous + 1, 0); id < end; ++id) {
        if (!live_object<void>(block->gco_data, block->num_ents, id, GCO_FSOL)) continue;
        double rgb[3] = {0, 0, 0};
        const int coloured = get_entity_rgb(block, id, rgb);
        gco_data copy = block->gco_data[id];
        gco_data* converted = nullptr;
        int32_t count = 0;
        if (convert_fsol_to_brep(&copy, &converted, &count) != 0 || !converted || count <= 0) {
            if (converted) {
                // The converted array is wrapped in a block of its own so that free_gco_block can
                // release the entities together with the array.
                gco_block failed{converted, count, count, 1};
                free_gco_block(&failed);
            }
            continue;
        }
        gco_block temporary{converted, count, count, 1};
        // An open mesh gives an open B-rep, which no route writes yet: the
        // solid stays facetted rather than be lost.
        const auto* solid = static_cast<const gco_brep*>(converted[0].entity);
        if (!solid || solid->complet != 0) {
            log_info("FSOL [%d] is not closed: kept as facets\n", id);
            free_gco_block(&temporary);
            continue;
        }
        // Everything from this slot on comes from the copy, which is how the loop below finds the
        // new solids.
        const int32_t first_new = block->num_ents;
        if (copy_gco_block(&temporary, block) == 0) {
            const int32_t owner = find_detail_of_member(block, id);
            for (int32_t n = first_new; n < block->num_ents; ++n) {
                if (!live_object<gco_brep>(block->gco_data, block->num_ents, n, GCO_BREP)) continue;
                // If the facetted solid was a member of a detail, each new B-rep joins the same
                // detail and gets usage 'g'. Without an owner the usage stays as copied.
                if (owner >= 0) {
                    append_detail_member(static_cast<detail*>(block->gco_data[owner].entity), n);
                    block->gco_data[n].header->usage = 'g';
                }
                if (coloured) set_packed_rgb_colour(block, n, rgb);
            }
        }
        free_gco_block(&temporary);
        block->gco_data[id].he_id = -1;
        log_debug("FSOL [%d] REMOVED he-id = -1\n", id);
    }
}

int toggle_solids_as_fsol(gco_block* block, int mode) {
    if (!block || !block->gco_data) return 0;
    for (int32_t id = 0; id < block->num_ents; ++id) {
        gco_data* slot = &block->gco_data[id];
        if (slot->he_id < 0 || !slot->header || !slot->entity) continue;
        const int type = slot->header->entity_type;
        // Mode 0 changes only the type in the header. The object behind it is untouched, and that
        // is what lets mode 1 tell the solids apart and restore them.
        if (mode == 0) {
            if (type == GCO_BREP || type == GCO_OPEN_SOLID) slot->header->entity_type = GCO_FSOL;
        } else if (mode == 1 && type == GCO_FSOL) {
            // Only solids retyped by mode 0 carry the B-rep object; a real
            // facetted solid keeps its type.
            const gco_brep* solid = static_cast<const gco_brep*>(slot->entity);
            if (solid->gco_type != GCO_BREP) continue;
            // The former type is not stored but derived from the object: complet 0 means a closed
            // solid, any other value an open one.
            slot->header->entity_type = solid->complet == 0 ? GCO_BREP : GCO_OPEN_SOLID;
        }
    }
    return 0;
}

// Collects solids of usage 'n' in slot order and closes a group when it is full or the last slot
// is reached. Seven solids with group_size 3 give details of 3, 3 and 1, named _geom1 to _geom3.
int split_master_geom(gco_block* block, const char* root_name, int group_size) {
    if (!block || !root_name || group_size < 1) {
        log_error("split_master_geom, PRE CONDITION (1) failire\n");
        return 0;
    }
    std::vector<int32_t> group;
    // Only a starting capacity: the cap keeps a very large group_size from reserving memory for
    // solids that may not exist.
    group.reserve(static_cast<size_t>(std::min(group_size, 4096)));
    // Fixed before the loop, as each group appends a detail and a ditto that must not be walked
    // themselves.
    const int32_t last = block->num_ents;
    int k = 0;
    for (int32_t id = 0; id < last; ++id) {
        gco_data& slot = block->gco_data[id];
        if (slot.header && slot.header->usage == 'n') {
            const int type = slot.header->entity_type;
            if (type == GCO_BREP || type == GCO_OPEN_SOLID || type == GCO_FSOL || type == GCO_PSOL) {
                slot.header->usage = 'g';
                group.push_back(id);
            }
        }
        // The test stands outside the solid check, so the last slot closes an unfinished group
        // even when it holds something else.
        if (group.empty() || (static_cast<int>(group.size()) < group_size && id != last - 1)) continue;
        const std::string name = std::string(root_name) + "_geom" + std::to_string(++k);
        // Room for both new entities, the detail and the ditto that places it, is made before
        // either is created.
        if (block->max_ents - block->num_ents < 2 && grow_gco_block(block, 2) != 0) return 0;
        detail* members = create_detail(2700, static_cast<int>(group.size()), group.data());
        const int32_t detail_id = place_structure_slot(block, members, GCO_DETAIL, 'g', block->num_ents);
        if (detail_id < 0) return 0;
        block->gco_data[detail_id].header->status = 'n';
        if (set_tag_attribute(block->gco_data, detail_id, name.c_str()) != 0) return 0;
        // Nine values of a unit 3x3 matrix followed by a zero offset, so the solids stay where
        // they are.
        const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        ditto* placement = create_ditto(2710, detail_id, run_options.scale, identity);
        const int32_t ditto_id = place_structure_slot(block, placement, GCO_DITTO, 'n', block->num_ents);
        if (ditto_id < 0) return 0;
        block->gco_data[ditto_id].header->status = 'n';
        group.clear();
    }
    return 1;
}

int32_t max_he_id(gco_block* block) {
    int32_t largest = -1;
    if (!block || !block->gco_data) return largest;
    for (int32_t id = 0; id < block->num_ents; ++id) largest = std::max(largest, block->gco_data[id].he_id);
    return largest;
}

void make_he_ids_unique(gco_data* slots, int32_t count) {
    if (!slots || count <= 0) return;
    int32_t solids = 0, dimensions = 0;
    for (int32_t id = 0; id < count; ++id) {
        const int type = live_type(slots, count, id);
        if (type == GCO_BREP || type == GCO_OPEN_SOLID) ++solids;
        if (type == GCO_DIMENSION2) ++dimensions;
    }
    // Returns before the table is cleared, so without both kinds of entity neither he_ids nor the
    // table change.
    if (solids == 0 || dimensions == 0) return;

    clear_solid_he_id_table();
    solid_he_id_table.reserve(static_cast<size_t>(solids) + 1);
    std::unordered_set<int32_t> solid_ids, face_ids, edge_ids;  // he_ids of earlier rows
    bool renumbered = false;
    auto renumber = [&](gco_data& slot, const char* what, int32_t id) {
        const int32_t old_id = slot.he_id;
        // The new number is not compared with those in use, so he_id_counter must already stand at
        // or above the largest he_id of the block.
        slot.he_id = ++he_id_counter;
        renumbered = true;
        log_debug("Changing he_id %d of %s %d to %d for uniqueness\n", old_id, what, id, slot.he_id);
    };
    for (int32_t id = 0; id < count; ++id) {
        const int type = live_type(slots, count, id);
        if (type != GCO_BREP && type != GCO_OPEN_SOLID) continue;
        const gco_brep* solid = static_cast<const gco_brep*>(slots[id].entity);
        // Renumbering comes before the row is built, so that the table records the final he_id.
        if (solid_ids.count(slots[id].he_id)) renumber(slots[id], "Solid", id);
        solid_he_id_row row{id, slots[id].he_id, {}, {}};
        std::set<int32_t> row_edges;
        for (int32_t face_id : solid_face_ids(solid)) {
            gco_face* face = live_object<gco_face>(slots, count, face_id, GCO_FACE);
            if (!face) continue;
            if (face_ids.count(slots[face_id].he_id)) renumber(slots[face_id], "Face", face_id);
            row.faces.push_back({face_id, slots[face_id].he_id, 0, {}});
            int64_t uses = 0;
            for (int32_t d = 0; d < face->ndom && face->nedges; ++d)
                if (face->nedges[d] > 0) uses += face->nedges[d];
            for (int64_t u = 0; u < uses && face->edgeptr; ++u) {
                const int32_t edge_id = face->edgeptr[u];
                if (edge_id <= 0 || !live_object<void>(slots, count, edge_id, GCO_EDGE)) continue;
                // An edge is normally met once from each face it bounds; only the first meeting
                // adds it to the row.
                if (!row_edges.insert(edge_id).second) continue;
                if (edge_ids.count(slots[edge_id].he_id)) renumber(slots[edge_id], "edge", edge_id);
                row.edges.push_back({edge_id, slots[edge_id].he_id, 0, {}});
            }
        }
        log_debug("Found %d faces and %d edges\n", static_cast<int>(row.faces.size()),
                  static_cast<int>(row.edges.size()));
        // The ids join the sets only after the row is finished, so they are compared between
        // solids, not within one. Solids, faces and edges have separate sets, and a face may share
        // a number with an edge.
        solid_ids.insert(row.he_id);
        for (const auto& f : row.faces) face_ids.insert(f.he_id);
        for (const auto& e : row.edges) edge_ids.insert(e.he_id);
        solid_he_id_table.push_back(std::move(row));
    }
    // The row with he_id -1 marks the end of the table; find_face_by_he_id stops there.
    solid_he_id_table.push_back({-1, -1, {}, {}});
    if (renumbered)
        log_debug("Solid definitions contain non-unique identifiers - this may cause problems with PMI association\n");
    else
        log_debug("Solid definitions have unique identifiers\n");
}

void create_jt_layers(gco_block* block) {
    std::vector<int32_t> layers;
    std::unordered_set<int32_t> seen;
    if (block && block->gco_data)
        for (int32_t id = 0; id < block->num_ents; ++id) {
            const entity_header* header = block->gco_data[id].header;
            if (header && seen.insert(header->layer_number).second) layers.push_back(header->layer_number);
        }
    log_info("There are %d different layers \n", static_cast<int>(layers.size()));
    JtkLayerManager* manager = JtkEntityFactory::getLayerManager();
    // Without layers this stays -1 and the next number becomes 9, the same as the starting value.
    // Layers 3, 7 and 3 give two layers and a next number of 17.
    int32_t highest = -1;
    for (int32_t number : layers) {
        if (manager) manager->createLayer(number);
        log_info("Created Layer %d \n", number);
        highest = std::max(highest, number);
    }
    // Layer numbers near the top of the range cannot have ten more above them.
    next_layer_number = highest > INT32_MAX - 10 ? INT32_MAX : highest + 10;
}

// Searches every detail's member list in turn, so the cost grows with the whole block, and an id
// held by several details yields the one in the lowest slot.
int32_t find_detail_of_member(gco_block* block, int32_t id) {
    if (!block || !block->gco_data || id < 0) return -1;
    for (int32_t d = 0; d < block->num_ents; ++d) {
        const detail* object = live_object<detail>(block->gco_data, block->num_ents, d, GCO_DETAIL);
        if (!object || !object->members) continue;
        for (int32_t i = 0; i < object->num_ents; ++i)
            if (object->members[i] == id) return d;
    }
    return -1;
}

int get_entity_rgb(gco_block* block, int32_t id, double rgb[3]) {
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents) return 0;
    int32_t system = 0, value = 0;
    if (get_colour_attribute(block->gco_data, id, &system, &value) != 0) return 0;
    // Conversion works on a local copy, so rgb keeps the caller's values whenever 0 is returned.
    double converted[3] = {rgb[0], rgb[1], rgb[2]};
    if (colour_to_rgb(system, value, converted) < 0) return 0;
    for (int i = 0; i < 3; ++i) rgb[i] = converted[i];
    return 1;
}

int32_t pack_rgb_colour(const double rgb[3]) {
    // One component above 1 switches all three to the byte scale: {0.5, 200, 0} packs as 0, 200,
    // 0.
    const bool bytes = rgb[0] > 1 || rgb[1] > 1 || rgb[2] > 1;
    int32_t packed = 0;
    for (int i = 0; i < 3; ++i) {
        double c = bytes ? rgb[i] : rgb[i] * 255.0;
        // Out-of-range and NaN components are held to a byte, so the cast is defined.
        if (!(c >= 0)) c = 0;
        if (c > 255) c = 255;
        // Each step shifts the earlier components up by one byte, and the cast drops the fraction.
        // {1, 0.5, 0} gives 255, 127 and 0, that is 0xFF7F00.
        packed = packed * 256 + static_cast<int32_t>(c);
    }
    return packed;
}

int set_packed_rgb_colour(gco_block* block, int32_t id, const double rgb[3]) {
    // Packed before the id is checked, so rgb must point to three values even when the id is bad.
    const int32_t packed = pack_rgb_colour(rgb);
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents ||
        set_colour_attribute(block->gco_data, id, COLOUR_SYSTEM_RGB, packed) < 0) {
        log_warn("Failed to add colour to gco id [%d]\n", id);
        ++warning_counter;
        return -1;
    }
    return 0;
}
