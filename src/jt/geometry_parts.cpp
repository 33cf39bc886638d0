// Root geometry part and assembly geometry parts.
#include "jt/geometry_parts.h"

#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "jt/block_passes.h"
#include "jt/geometry_writers.h"
#include "jt/node_layers.h"
#include "jt/node_properties.h"
#include "jt/node_writers.h"
#include "jt/output_naming.h"
#include "jt/part_builder.h"
#include "jt/pmi_writers.h"
#include "platform/jtk/jtk_entity_factory.h"

// Turns the loose geometry of the model, and that of a detail placed by a ditto, into JT parts.
// Each put function checks its input, names and makes the parts and their breps, then runs one
// PartBuilder per part through the matching build function, which dispatches the entities and
// hangs the part under its parent node. With layer filtering the same scope is walked twice, once
// per visibility, each time with a builder of its own. The functions share run_options: a
// GCO_FSOL2 entity clears brep_wire and nothing here sets it again, so one call can affect the
// parts made after it.
JtkPart* last_geometry_part = nullptr;

namespace {

constexpr int XT_UNIT_CODE = 5;   // unit code of the XT bodies on JT parts

bool layer_filtering() {
    return run_options.layer_filter || run_options.layer_filter_hide_empty || run_options.default_layer_filter;
}

// Gives null for an id out of range, a negative he_id or a missing header, so callers may read the
// header of a non-null result unchecked. The entity pointer is not tested; code that casts it has
// to do that itself.
gco_data* live_slot(gco_block* block, int id) {
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents) return nullptr;
    gco_data* slot = &block->gco_data[id];
    return slot->he_id >= 0 && slot->header ? slot : nullptr;
}

// A visible flag other than 'y' or 'n' passes only GEOM_ALL, so with two filtered passes such an
// entity lands in neither part.
bool admitted(const gco_data* slot, int filter) {
    if (filter == GEOM_VISIBLE) return slot->header->visible == 'y';
    if (filter == GEOM_INVISIBLE) return slot->header->visible == 'n';
    return true;
}

// Accepts a null node, which leaves the name as a default JtkString. A name that is not UTF-8 is
// only logged and still used.
std::string node_name(JtkHierarchy* node) {
    JtkString name;
    if (node) node->getName(name);
    if (!name.isUTF8Encoded()) log_info("Name of node is NOT UTF8 encoded \n");
    return name.str();
}

// The top of the tree the node hangs in (the run's root node).
JtkHierarchy* tree_root(JtkHierarchy* node) {
    while (node && node->getParent()) node = node->getParent();
    return node;
}

// A geometry part of the root or of an assembly: id, units.
JtkPart* new_geometry_part(const std::string& name, int mtime, int create_id, int id, bool plain) {
    // With plain set (the root part in XT mode) the part is created from its name alone, and mtime
    // and create_id are not used.
    JtkPart* part = plain ? JtkEntityFactory::createPart(JtkString(name), 0)
                          : JtkEntityFactory::createPart(JtkString(name), mtime, create_id);
    if (!part) return nullptr;
    part->setId(id);
    part->setUnits(output_units_code);
    return part;
}

// A null part gives a null brep, so callers can pass the invisible part without asking whether it
// was made.
JtkBrep* new_brep(JtkPart* part) {
    if (!part) return nullptr;
    JtkBrep* brep = JtkEntityFactory::createBrep(-1);
    part->addBrep(brep);
    return brep;
}

}  // namespace

bool has_no_top_level_ditto(gco_block* block) {
    if (!block || !block->gco_data) return true;
    for (int id = 0; id < block->num_ents; id++) {
        gco_data* slot = live_slot(block, id);
        if (slot && slot->header->entity_type == GCO_DITTO && slot->header->usage == 'n') return false;
    }
    return true;
}

int put_root_part(gco_block* block, JtkUnitHierarchy* root, int mtime, int* status) {
    if (status) *status = 0;
    if (!block || !root) {
        log_error("Root geometry part not written: no model or no root node\n");
        return 0;
    }
    const std::string root_name = node_name(root);

    bool no_brep = false;
    // One standalone model-space GCO_FSOL2 is enough to do without a brep. This must be settled
    // before the parts are made, because both brep_wire and no_brep decide below whether breps are
    // created.
    for (int id = 0; id < block->num_ents && !no_brep; id++) {
        gco_data* slot = live_slot(block, id);
        if (slot && slot->header->usage == 'n' && slot->header->realm == 'm' &&
            slot->header->entity_type == GCO_FSOL2)
            no_brep = true;
    }
    if (no_brep) run_options.brep_wire = 0;

    // For a root named "car" the part is "car" when no standalone ditto exists, and "car_geom"
    // otherwise.
    const bool single = has_no_top_level_ditto(block);
    const std::string name = single ? root_name : root_name + "_geom";
    const std::string invisible_name = root_name + "_invis_geom";
    const bool filtering = layer_filtering();
    const bool xt = brep_mode_is_xt();

    // With use_part this stays the root node itself: no part or brep is made, and the builder
    // writes straight onto the root.
    JtkUnitHierarchy* part = root;
    JtkPart* invisible = nullptr;
    JtkBrep* brep = nullptr;
    JtkBrep* invisible_brep = nullptr;
    if (!run_options.use_part) {
        JtkPart* made = new_geometry_part(name, mtime, ROOT_GEOMETRY_PART_ID, ROOT_GEOMETRY_PART_ID, xt);
        if (!made) {
            log_error("Root geometry part %s could not be made\n", name.c_str());
            return 0;
        }
        part = made;
        if (filtering)
            invisible = new_geometry_part(invisible_name, mtime, ROOT_GEOMETRY_PART_ID, ROOT_GEOMETRY_PART_ID, xt);
        if (xt) JtkXTEntityFactory::setUnits(XT_UNIT_CODE);
        // A brep is left out in two cases: a GCO_FSOL2 was found, or the mode is XT with brep_wire
        // off. In any other mode brep_wire does not matter here.
        if (!no_brep && !(xt && !run_options.brep_wire)) {
            brep = new_brep(made);
            invisible_brep = new_brep(invisible);
        }
    }

    const int forced = run_options.is_sub_part ? 1 : 0;
    // The builders receive the address of this local pointer, so it has to stay in scope until
    // both passes are done.
    JtkUnitHierarchy* root_holder = root;
    PartBuilder builder(&root_holder, part, brep);
    if (single) builder.setSinglePart();

    int result;
    if (filtering && invisible) {
        PartBuilder hidden(&root_holder, invisible, invisible_brep);
        // The result of the invisible pass is dropped; the visible pass alone decides what this
        // function returns.
        build_root_geometry(&hidden, block, mtime, forced, GEOM_INVISIBLE);
        result = build_root_geometry(&builder, block, mtime, forced, GEOM_VISIBLE);
    } else {
        // Without a part of their own (use_part) the invisible entities go
        // with the others onto the root node.
        result = build_root_geometry(&builder, block, mtime, forced, GEOM_ALL);
    }

    if (single) {
        put_selection_set_groups(part);
        if (run_options.mprops) {
            put_mass_properties(part, block, 0);
            put_mass_properties(root, block, 0);
        }
    } else {
        put_selection_set_groups(root);
    }

    // Layers are made only where the visible and invisible geometry sit in parts separate from the
    // root's own. With use_part, part is the root, and in the single case the part stands for the
    // whole model.
    if (filtering && !single && !run_options.use_part) {
        create_node_layer(block, -1, part, root, name.c_str());
        if (invisible) create_node_layer(block, -2, invisible, root, invisible_name.c_str());
    }

    if (result == 0 || result == 2) {
        screen_print("\n");
        return 0;
    }
    return 1;
}

int build_root_geometry(PartBuilder* builder, gco_block* block, int mtime, int forced, int filter) {
    if (!builder || !block) return 0;
    builder->resetState();
    builder->scope_kind = PB_SCOPE_MODEL;
    builder->block = block;
    builder->items = block->gco_data;
    create_shared_region(builder);

    // Runs before entities are dispatched. A result of 1 marks the part as holding geometry, so it
    // is attached even if no later entity adds any.
    if (!brep_mode_is_xt() &&
        regroup_invalid_solids(block, block->num_ents, -1, builder->main_brep, builder->part_id) == 1)
        builder->holds_geometry = 1;

    // The count is read afresh: entities appended during the loop are visited
    // too. A primitive that cannot be converted gives its surface back to the
    // model (usage 'n'); the surface usually comes before it and was passed
    // over as subordinate, so the entities that became normal behind the
    // loop are visited again until none is left.
    // Annotations (dimension2) read into drawing or view space are written
    // too: the PMI writer places them by their own text frame.
    auto in_model = [](const gco_data* slot) {
        return slot->header->realm == 'm' || slot->header->entity_type == GCO_DIMENSION2;
    };
    // Usage is read from the header on each call, not remembered, so an entity that becomes 'n'
    // during the loop is picked up by the next test.
    auto wanted = [&](gco_data* slot) {
        return slot && in_model(slot) && slot->header->usage == 'n' && admitted(slot, filter);
    };
    // The JT output holds model-space entities only; the others read into
    // drawing or view space are named, so that none is left out unsaid.
    int outside_model = 0;
    // The visibility filter applies here too, so with two passes an entity marked 'y' or 'n' is
    // reported once, by the pass it belongs to.
    for (int id = 0; id < block->num_ents; id++) {
        const gco_data* slot = live_slot(block, id);
        if (!slot || slot->header->usage != 'n' || in_model(slot) || !admitted(slot, filter)) continue;
        log_info("GCO Entity %d of type %d in %s space not written\n", id, slot->header->entity_type,
                 slot->header->realm == 'd' ? "drawing" : "view");
        outside_model++;
    }
    if (outside_model > 0) {
        log_warn("%d entities in drawing or view space not written: the JT output holds model-space entities "
                 "only\n",
                 outside_model);
        screen_warn("WARNING : %d entities in drawing or view space not written: the JT output holds model-space "
                    "entities only\n",
                    outside_model);
    }
    // One flag per entity id, kept across the sweeps, so that no entity is dispatched twice
    // however often the loop starts again.
    std::vector<char> visited;
    for (bool again = true; again;) {
        again = false;
        for (int id = 0; id < block->num_ents; id++) {
            // num_ents can grow while entities are dispatched, so the flags are extended here,
            // with new ids starting as not visited.
            if (static_cast<size_t>(id) >= visited.size()) visited.resize(static_cast<size_t>(block->num_ents), 0);
            if (visited[static_cast<size_t>(id)]) continue;
            gco_data* slot = live_slot(block, id);
            if (!wanted(slot)) continue;
            // Marked before the dispatch, whatever its outcome, so an entity that yields nothing
            // cannot keep the outer loop running.
            visited[static_cast<size_t>(id)] = 1;
            builder->addKindPart(builder->dispatchEntity(block, id), block, id, mtime);
        }
        // Looks for wanted entities the sweep missed. If converting entity 9 turns entity 4 to
        // usage 'n', the sweep is already past 4; this scan finds it, and the next sweep
        // dispatches 4 alone. Ids beyond the flags count as not visited.
        for (int id = 0; id < block->num_ents && !again; id++)
            again = (static_cast<size_t>(id) >= visited.size() || !visited[static_cast<size_t>(id)]) &&
                    wanted(live_slot(block, id));
    }

    JtkUnitHierarchy* parent = builder->parent_ref ? *builder->parent_ref : nullptr;
    // Model views go on the part in the single case, otherwise on the parent node that the part
    // hangs under.
    if (builder->single_part) {
        if (run_options.body_colour) addBodyMaterial(block, builder->main_part);
        put_model_views(builder->main_part, block);
    } else {
        put_model_views(parent, block);
    }
    builder->finishScope();

    if (forced || builder->holds_geometry) {
        if (forced && !builder->holds_geometry) log_info("Forced JT write for attributes only \n");
        // With use_part the main part is the root node, which is also the parent; the inequality
        // keeps it from being added as its own child.
        if (parent && builder->main_part && builder->main_part != parent) parent->addChild(builder->main_part);
    }
    return builder->drawing_saved ? 2 : 1;
}

int put_assembly_geometry_part(gco_block* block, int ditto_id, int detail_id, JtkUnitHierarchy* assembly,
                               int* status) {
    // Cleared before any check, so a call that fails leaves null here and not the part of an
    // earlier call.
    last_geometry_part = nullptr;
    if (status) *status = 0;
    const std::string assembly_name = node_name(assembly);
    gco_data* ditto_slot = live_slot(block, ditto_id);
    gco_data* detail_slot = live_slot(block, detail_id);
    if (!assembly || !ditto_slot || ditto_slot->header->entity_type != GCO_DITTO || !detail_slot ||
        detail_slot->header->entity_type != GCO_DETAIL || !detail_slot->entity) {
        log_error("Assembly geometry part not written: ditto %d or detail %d is not a valid entity\n", ditto_id,
                  detail_id);
        return 0;
    }

    put_jt_node_properties(block, detail_id, assembly);
    put_jt_node_properties(block, ditto_id, assembly);

    const int mtime = mtime_attribute_value(block, detail_id);
    const std::string name = assembly_name + "_geom";
    const std::string invisible_name = assembly_name + "_invis_geom";
    const bool filtering = layer_filtering();

    // The detail id goes to createPart and the ditto id becomes the part's id: for ditto 12
    // placing detail 7, createPart gets 7 and setId gets 12. If this part cannot be made,
    // everything goes into the one visible part with GEOM_ALL.
    JtkPart* invisible = filtering ? new_geometry_part(invisible_name, mtime, detail_id, ditto_id, false) : nullptr;
    JtkPart* part = new_geometry_part(name, mtime, detail_id, ditto_id, false);
    if (!part) {
        log_error("Assembly geometry part %s could not be made\n", name.c_str());
        return 0;
    }
    ditto_slot->tg_id = ditto_id;

    JtkBrep* brep = nullptr;
    JtkBrep* invisible_brep = nullptr;
    // Same rule as for the root part, but judged per detail. brep_wire may already have been
    // cleared by an earlier root or assembly call, in which case an XT part gets no brep here.
    if (detail_holds_fsol2(block, detail_id)) {
        run_options.brep_wire = 0;
    } else if (!brep_mode_is_xt() || run_options.brep_wire) {
        brep = new_brep(part);
        invisible_brep = new_brep(invisible);
    }

    JtkUnitHierarchy* assembly_holder = assembly;
    PartBuilder builder(&assembly_holder, part, brep);
    int visible_attached = 0;
    int invisible_attached = 0;
    if (filtering && invisible) {
        visible_attached = build_assembly_geometry(&builder, block, detail_id, mtime, GEOM_VISIBLE);
        PartBuilder hidden(&assembly_holder, invisible, invisible_brep);
        invisible_attached = build_assembly_geometry(&hidden, block, detail_id, mtime, GEOM_INVISIBLE);
    } else {
        visible_attached = build_assembly_geometry(&builder, block, detail_id, mtime, GEOM_ALL);
    }

    // A build result of 1 means the part was attached to the assembly; a part left unattached gets
    // no layer. The layers hang on the top of the tree, not on this assembly, which may lie
    // deeper.
    if (filtering && (visible_attached == 1 || invisible_attached == 1)) {
        JtkHierarchy* root = tree_root(assembly);
        if (visible_attached == 1) create_node_layer(block, -1, part, root, name.c_str());
        if (invisible_attached == 1) create_node_layer(block, -2, invisible, root, invisible_name.c_str());
        detail_slot->header->layer_number = next_layer_number;
    }

    last_geometry_part = part;
    return status ? *status : 0;
}

int build_assembly_geometry(PartBuilder* builder, gco_block* block, int detail_id, int mtime, int filter) {
    if (!builder || !block || !block->gco_data) return 0;
    gco_data* detail_slot = live_slot(block, detail_id);
    if (!detail_slot || detail_slot->header->entity_type != GCO_DETAIL || !detail_slot->entity) return 0;
    const detail* d = static_cast<const detail*>(detail_slot->entity);

    builder->resetState();
    builder->scope_kind = PB_SCOPE_ASSEMBLY;
    builder->items = block->gco_data;
    builder->block = block;
    create_shared_region(builder);
    builder->detail_id = detail_id;
    // A missing member list or a count of zero or less becomes 0, so the loop below never touches
    // a null list.
    builder->detail_count = d->members && d->num_ents > 0 ? d->num_ents : 0;

    if (!brep_mode_is_xt() &&
        regroup_invalid_solids(block, 0, detail_id, builder->main_brep, builder->part_id) == 1)
        builder->holds_geometry = 1;

    // Members are taken in list order without a test of usage or space, unlike in the model scope,
    // and in a single sweep. An id listed twice is dispatched twice.
    for (int i = 0; i < builder->detail_count; i++) {
        const int id = d->members[i];
        if (id < 0 || id >= block->num_ents) {
            log_warn("Detail %d member %d is not an entity of the model - skipped\n", detail_id, id);
            continue;
        }
        gco_data* slot = live_slot(block, id);
        // A member that is in range but not live, or not admitted by the filter, is passed over
        // without a warning.
        if (!slot || !admitted(slot, filter)) continue;
        builder->addKindPart(builder->dispatchEntity(block, id), block, id, mtime);
    }

    JtkUnitHierarchy* parent = builder->parent_ref ? *builder->parent_ref : nullptr;
    put_model_views(parent, block);
    builder->finishScope();

    // Tested after finishScope, as in the model scope. There is no forced case: an assembly part
    // without geometry stays unattached, and the 0 returned tells the caller to make no layer for
    // it.
    if (builder->holds_geometry && parent && builder->main_part) {
        parent->addChild(builder->main_part);
        return 1;
    }
    return 0;
}
