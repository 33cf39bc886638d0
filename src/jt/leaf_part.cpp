// Leaf detail part: the JT part of a leaf detail and the builder run over its
// entity list.
#include "jt/leaf_part.h"

#include <cstring>
#include <string>

#include "base/containers/char_list.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "jt/assembly_script.h"
#include "jt/export_helpers.h"
#include "jt/geometry_writers.h"
#include "jt/library_parts.h"
#include "jt/materials.h"
#include "jt/node_file_names.h"
#include "jt/node_layers.h"
#include "jt/node_properties.h"
#include "jt/node_writers.h"
#include "jt/output_naming.h"
#include "jt/part_builder.h"
#include "jt/pmi_writers.h"
#include "jt/reuse_parts.h"
#include "platform/jtk/jtk_entity_factory.h"

// Turns a detail placed by a ditto into a JT part and hands it, with its name, to the caller's
// table and name list. put_leaf_detail_eai checks its input, makes the part, gives it properties
// and material, records it as a library part and then runs PartBuilder::buildLeafPart, which walks
// the detail's members and decides whether the main part is added. The file name is set before it
// is read for the recording, and mass properties come after the build. reused_part_seen carries
// state from leaf to leaf: one reused leaf changes how later empty ones are treated until the
// reset.
int32_t reused_part_seen = 0;

void reset_leaf_part_run_state() { reused_part_seen = 0; }

namespace {

// The slot of a live entity of the type with its object, or null.
gco_data* live_object(gco_block* block, int id, int type) {
    // The range test comes before the slot is indexed, and a negative he_id marks a slot that is
    // not live. Callers cast the slot's entity on the strength of the type test, so it must stay
    // part of this check.
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents) return nullptr;
    gco_data* slot = &block->gco_data[id];
    if (slot->he_id < 0 || !slot->header || slot->header->entity_type != type || !slot->entity) return nullptr;
    return slot;
}

bool layer_filtering() {
    return run_options.layer_filter || run_options.layer_filter_hide_empty || run_options.default_layer_filter;
}

// Part and name are added together so that the table and the name list stay in step.
void add_leaf_part(JtkUnitHierarchy* part, const std::string& name, JtkPartTable* table, Generic_Char_List* names) {
    table->addPart(JtkString(name), part);
    names->addTo(name.c_str());
}

}  // namespace

// The text returned belongs to the block's attribute row; the caller must not free it or use it
// after the block is gone.
const char* find_refassyname(gco_block* block, int slot_id) {
    if (!block || !block->gco_data || slot_id < 0 || slot_id >= block->num_ents) return nullptr;
    const gco_attribute_list* list = block->gco_data[slot_id].attributes;
    if (!list || !list->attributes) return nullptr;
    for (int r = 0; r < list->num_attributes; r++) {
        const gco_attribute& row = list->attributes[r];
        if (std::strcmp(row.name, "REFASSYNAME") != 0) continue;
        // The search ends at the first row of that name: if it holds no text the result is null,
        // even when a later row of the same name has some.
        if (row.value_type != 't' || row.num_values < 1 || !row.values) return nullptr;
        return row.values[0].t;
    }
    return nullptr;
}

int put_leaf_detail_eai(gco_block* block, int ditto_id, int detail_id, const char* node_name,
                        JtkUnitHierarchy* parent, JtkPartTable* table, Generic_Char_List* names,
                        JtkPartTable* hybrid_table, int* status) {
    if (status) *status = 0;
    if (!block || !block->gco_data) {
        log_error("Leaf part of detail %d not written: no model\n", detail_id);
        if (status) *status = -1;
        return -1;
    }
    // Both ids are proved here because the code below indexes the slots and casts the detail's
    // entity without testing again.
    if (!live_object(block, ditto_id, GCO_DITTO) || !live_object(block, detail_id, GCO_DETAIL)) {
        log_error("Leaf part not written: ditto %d or detail %d is not a valid entity\n", ditto_id, detail_id);
        if (status) *status = -1;
        return -1;
    }
    if (!table || !names) {
        log_error("Leaf part of detail %d not written: no part table\n", detail_id);
        if (status) *status = -1;
        return -1;
    }
    // A std::string cannot be built from null, so a missing name becomes empty here; the calls
    // below that take node_name itself still receive the null.
    const std::string name = node_name ? node_name : "";

    if (parent) {
        JtkString parent_name;
        parent->getName(parent_name);
        if (!parent_name.isUTF8Encoded()) log_info("Name of node is NOT UTF8 encoded \n");
    }
    log_debug("In put_leaf_detail_eai ...\n");
    log_debug("  processHybridAssemblies Flag = %d\n", run_options.hybrid_jt ? 1 : 0);

    const int mtime = mtime_attribute_value(block, detail_id);
    int result = 0;

    JtkPart* part;
    // With library instances the part carries the ditto's place in the list of dittos asked about:
    // if ditto 57 asks first and ditto 12 second, they get 1 and 2, and 57 gets 1 again on a later
    // request. record_library_part uses the same number as the suffix of an instanced entry, so
    // part and entry agree.
    if (run_options.lib_instances) {
        int id = library_part_id(block, ditto_id);
        log_info("Library Parts being generated/used - label leaf nodes consistently [%s][%d]\n",
                 node_name ? node_name : "NULL", id);
        part = JtkEntityFactory::createPart(JtkString(name), mtime, id);
    } else {
        part = JtkEntityFactory::createPart(JtkString(name), mtime, ditto_id);
    }
    if (!part) {
        log_error("Leaf part of detail %d not written: the part could not be made\n", detail_id);
        if (status) *status = -1;
        return -1;
    }
    part->ref();
    block->gco_data[ditto_id].tg_id = ditto_id;
    part->setUnits(output_units_code);

    JtkBrep* brep = nullptr;
    // The B-rep stays null for a detail with fsol2 content, and in XT mode without brep_wire; the
    // builder is then given that null. The first case also clears brep_wire in the global options,
    // so code that runs later sees it as 0.
    if (detail_holds_fsol2(block, detail_id)) {
        run_options.brep_wire = 0;
    } else if (!brep_mode_is_xt() || run_options.brep_wire) {
        brep = JtkEntityFactory::createBrep(-1);
        part->addBrep(brep);
    }

    if (layer_filtering()) create_node_layer(block, ditto_id, part, parent, node_name);

    // Without an attribute list on the detail no file name is set here, and the recording below
    // then depends on what the part already reports.
    if (block->gco_data[detail_id].attributes) {
        put_jt_node_properties(block, detail_id, part);
        put_jt_node_properties(block, ditto_id, part);
        setJtFilename(block, detail_id, node_name, part, hybrid_table);
    }

    JtkMaterial* material = nullptr;
    get_jt_material(block, detail_id, nullptr, &material, nullptr);
    if (material) {
        material->setInheritType(2);
        part->attachMaterial(material);
    }

    // The builder takes the address of a parent pointer. This local copy keeps the caller's
    // pointer out of its reach, and it is declared first so that it outlives the builder.
    JtkUnitHierarchy* parent_holder = parent;
    PartBuilder builder(&parent_holder, part, brep);

    // Library parts are recorded under the JT file name without ".jt" when
    // the part has a real one, else under the node name.
    JtkString file_name;
    part->getFilename(file_name);
    // More than three characters means there is something besides a bare ".jt": "bolt.jt" is
    // recorded as "bolt", while ".jt" alone falls through to the node name.
    if (file_name.length() > 3) {
        std::string record = file_name.str();
        if (record.size() >= 3 && record.compare(record.size() - 3, 3, ".jt") == 0) record.resize(record.size() - 3);
        log_info("Library Parts use FILE NAME for JT %s\n", file_name.c_str());
        // record_library_part sanitizes its entry name when this flag is set. It is switched off
        // so that the file name is recorded as the part carries it, and must be put back because
        // the flag is global.
        const int32_t sanitize = jt_name_sanitize;
        jt_name_sanitize = 0;
        record_library_part(block, ditto_id, detail_id, record.c_str());
        jt_name_sanitize = sanitize;
    } else {
        log_info("Library Parts use DETAIL NAME for JT %s\n", node_name ? node_name : "NULL");
        record_library_part(block, ditto_id, detail_id, node_name);
    }

    builder.buildLeafPart(block, detail_id, mtime, node_name, table, names);

    // Runs after the builder because missing values are computed from the bodies already attached
    // to the part.
    if (run_options.mprops) result = put_mass_properties(part, block, detail_id);

    const detail* d = static_cast<const detail*>(block->gco_data[detail_id].entity);
    if (run_options.body_colour && d->num_ents >= 1) addBodyMaterial(block, part);

    if (status) *status = result;
    return result;
}

// Returns 0 only when the block or the detail is unusable; a reused leaf, an empty one and a
// missing table or name list all end in 1.
int PartBuilder::buildLeafPart(gco_block* in_block, int in_detail_id, int mtime, const char* node_name,
                               JtkPartTable* table, Generic_Char_List* names) {
    if (!in_block || !in_block->gco_data) return 0;
    gco_data* detail_slot = live_object(in_block, in_detail_id, GCO_DETAIL);
    if (!detail_slot) {
        log_error("Detail %d is not a valid detail - leaf part not built\n", in_detail_id);
        return 0;
    }
    const detail* d = static_cast<const detail*>(detail_slot->entity);

    JtkString name;
    if (main_part) main_part->getName(name);
    if (!name.isUTF8Encoded()) log_info("Name of Part is NOT UTF8 encoded \n");
    PutPartScript* script = PutPartScript::instance(0);
    if (script && script->isInitialisedOK()) script->addNodeToScript(in_block->gco_data, in_detail_id, node_name);

    // The reset precedes the assignments below, so it cannot undo them.
    resetState();
    scope_kind = PB_SCOPE_LEAF;
    block = in_block;
    items = in_block->gco_data;

    // A missing member array or a negative count becomes zero, which keeps the member loop from
    // reading anything.
    int count = d->members ? d->num_ents : 0;
    if (count < 0) count = 0;
    // A run that creates the part library does not look parts up in it unless reuse_parts is also
    // set. On a hit the count drops to zero before detail_count and the shared region are set up,
    // so the members are not walked, while the model views and finishScope still run.
    if (run_options.reuse_parts || (run_options.library_parts && !run_options.create_part_lib)) {
        if (ReuseParts::instance()->checkPart(find_refassyname(in_block, in_detail_id), node_name)) {
            count = 0;
            reused_part_seen = 1;
        }
    }
    detail_count = count;
    create_shared_region(this);
    detail_id = in_detail_id;
    part_table = table;
    part_names = names;

    if (!brep_mode_is_xt() && regroup_invalid_solids(in_block, 0, in_detail_id, main_brep, part_id) == 1)
        holds_geometry = 1;

    int index = -1;
    bool body_read = false;
    // A detail with this attribute takes its body from a Parasolid part instead of its members. A
    // negative result from the read falls back to the member walk.
    if (find_attribute_by_key(items, in_detail_id, ATTR_KEY_ALTMPARTNAME, &index) == 0 && index >= 0)
        body_read = read_parasolid_part(in_block, in_detail_id, main_part) >= 0;
    if (!body_read) {
        for (int i = 0; i < count; i++) {
            const int id = d->members[i];
            if (id < 0 || id >= in_block->num_ents) {
                log_warn("Detail %d member %d is not an entity of the model - skipped\n", in_detail_id, id);
                continue;
            }
            // Entities that are no longer live are passed over without a message, unlike ids
            // outside the model.
            if (in_block->gco_data[id].he_id < 0) continue;
            addKindPart(dispatchEntity(in_block, id), in_block, id, mtime);
        }
    }

    put_model_views(main_part, in_block);
    finishScope();

    // The leaf part itself: wanted when it holds geometry; an empty one is
    // still written unless per-kind parts stand for the leaf.
    if (!table || !names || !main_part) return 1;
    const int mode = run_options.collapse_hierarchy;
    // In modes 1 and -1 a leaf without geometry is still added, without the message below, once a
    // part was reused or with struct_read.
    const bool merging_reuse = (run_options.struct_read || reused_part_seen) && (mode == 1 || mode == -1);
    if (holds_geometry || merging_reuse) {
        add_leaf_part(main_part, name.str(), table, names);
    } else if (!run_options.struct_read) {
        // In mode 0 or 4 an empty main part is dropped when per-kind parts were added; in mode 2,
        // say, it is added regardless. With struct_read this branch is not reached, so an empty
        // leaf that is not merged leaves no entry.
        if (!((mode == 0 || mode == 4) && kind_parts_added)) {
            log_info("Adding Empty Geometry Node [%s], detail id = [%d]\n", node_name ? node_name : "NULL",
                     in_detail_id);
            add_leaf_part(main_part, name.str(), table, names);
        }
    }
    return 1;
}
