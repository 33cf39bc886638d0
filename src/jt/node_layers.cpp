// Node layers and point spheres (see node_layers.h).
#include "jt/node_layers.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/well_known_attributes.h"
#include "jt/block_passes.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "gco/live_entities.h"

namespace {

JtkHierarchy* tree_top(JtkHierarchy* node) {
    while (node && node->getParent()) node = node->getParent();
    return node;
}

// Appends a sphere of radius around the point in slot point_id to the
// block; its id, or -1 when the block cannot take it.
int32_t append_point_sphere(gco_block* block, int32_t point_id, double radius, char usage) {
    const gco_point* point = live_object<gco_point>(block->gco_data, block->num_ents, point_id, GCO_POINT);
    if (!point) return -1;
    const double centre[3] = {point->x, point->y, point->z};
    if (!std::isfinite(centre[0]) || !std::isfinite(centre[1]) || !std::isfinite(centre[2])) {
        log_warn("Point %d has no finite position : no point sphere made\n", point_id);
        return -1;
    }
    if (block->num_ents >= block->max_ents && grow_gco_block(block, 1) != 0) {
        log_error("Point sphere of point %d not made : the model cannot grow\n", point_id);
        return -1;
    }
    gco_sphere* sphere = create_sphere(3202, radius, centre);
    entity_header* header = create_entity_header(600, GCO_SPHERE, 33, 'm', 'y', 'y', usage);
    if (!sphere || !header) {
        log_error("Point sphere of point %d not made : out of memory\n", point_id);
        if (sphere) free_sphere(&sphere);
        if (header) free_entity_header(&header);
        return -1;
    }
    const int32_t id = block->num_ents;
    gco_data& slot = block->gco_data[id];
    slot.he_id = block->gco_data[point_id].he_id;
    slot.tg_id = 0;
    slot.header = header;
    slot.entity = sphere;
    int32_t colour0 = 0, colour1 = 0;
    if (get_colour_attribute(block->gco_data, point_id, &colour0, &colour1) == 0)
        set_colour_attribute(block->gco_data, id, colour0, colour1);
    ++block->num_ents;
    return id;
}

}  // namespace

int create_node_layer(gco_block* block, int node_kind, JtkHierarchy* node, JtkHierarchy* owner,
                      const char* node_name) {
    const char* name = node_name ? node_name : "";
    if (!node || !owner) {
        log_error("Node %s not put on a layer : no node or no owner node\n", name);
        return -1;
    }
    entity_header* ditto_header = nullptr;
    if (node_kind >= 0) {
        if (!block || !live_object<ditto>(block->gco_data, block->num_ents, node_kind, GCO_DITTO)) {
            log_error("Node %s not put on a layer : GCO id %d is not a live ditto\n", name, node_kind);
            return -1;
        }
        ditto_header = block->gco_data[node_kind].header;
    }
    if (next_layer_number < 0 || next_layer_number == INT32_MAX) {
        log_error("Node %s not put on a layer : no layer number left\n", name);
        return -1;
    }
    JtkLayerManager* manager = JtkEntityFactory::getLayerManager();
    JtkHierarchy* root = tree_top(owner);
    JtkLayerFilter* root_hidden = manager->getLayerFilter(root, JtkString("HIDDEN"));
    JtkLayerFilter* root_visible = manager->getLayerFilter(root, JtkString("VISIBLE"));
    JtkLayerFilter* owner_hidden = manager->getLayerFilter(owner, JtkString("HIDDEN"));
    JtkLayerFilter* owner_visible = manager->getLayerFilter(owner, JtkString("VISIBLE"));

    const int number = next_layer_number;
    JtkLayer* layer = manager->createLayer(number);
    log_info("Created Layer %d for Product Structure node %s\n", number, name);
    if (ditto_header) ditto_header->layer_number = number;

    JtkLayerFilter* root_named = manager->getLayerFilter(root, JtkString(name));
    root_named->addLayer(layer);
    manager->getLayerFilter(node, JtkString(name))->addLayer(layer);

    const char* default_name = run_options.default_layer_filter;
    if (node_kind == KW_NODE_VISIBLE_GEOMETRY) {
        root_visible->addLayer(layer);
        owner_hidden->addLayer(layer);
    } else if (node_kind == KW_NODE_INVISIBLE_GEOMETRY || (ditto_header && ditto_header->visible == 'n')) {
        root_hidden->addLayer(layer);
        owner_hidden->addLayer(layer);
    } else {
        root_visible->addLayer(layer);
        owner_visible->addLayer(layer);
        if (!default_name) manager->setDefaultFilter(root_visible);
    }
    if (default_name) {
        if (std::strcmp(default_name, name) == 0)
            manager->setDefaultFilter(root_named);
        else if (std::strcmp(default_name, "HIDDEN") == 0)
            manager->setDefaultFilter(root_hidden);
        else if (std::strcmp(default_name, "VISIBLE") == 0)
            manager->setDefaultFilter(root_visible);
    }
    layer->addNode(node);
    ++next_layer_number;
    return 0;
}

int create_point_spheres(gco_block* block, int count_or_id, int mode) {
    if (!block || (mode != 0 && mode != 1)) {
        log_error("Point spheres not made : no model or unknown mode %d\n", mode);
        return -1;
    }
    const double radius = run_options.point_sphere_radius;
    if (!(radius > 0.0) || !std::isfinite(radius)) {
        log_error("Point spheres not made : radius %g is not a positive number\n", radius);
        return -1;
    }
    int made = 0;
    if (mode == 0) {
        const int32_t count = count_or_id < block->num_ents ? count_or_id : block->num_ents;
        for (int32_t id = 0; id < count; ++id) {
            const gco_data& slot = block->gco_data[id];
            if (slot.he_id <= 0 || !slot.header || slot.header->usage != 'n' ||
                slot_entity_type(block->gco_data, id) != GCO_POINT)
                continue;
            if (append_point_sphere(block, id, radius, 'n') >= 0) ++made;
        }
        return made;
    }
    const int32_t detail_id = count_or_id;
    if (!live_object<detail>(block->gco_data, block->num_ents, detail_id, GCO_DETAIL)) {
        log_error("Point spheres not made : GCO id %d is not a live detail\n", detail_id);
        return -1;
    }
    // The member list grows while it is walked; it is read afresh each step.
    for (int32_t i = 0;; ++i) {
        detail* owner = live_object<detail>(block->gco_data, block->num_ents, detail_id, GCO_DETAIL);
        if (!owner || i >= owner->num_ents || !owner->members) break;
        const int32_t member = owner->members[i];
        if (member < 0 || member >= block->num_ents || block->gco_data[member].he_id <= 0 ||
            slot_entity_type(block->gco_data, member) != GCO_POINT)
            continue;
        const int32_t sphere = append_point_sphere(block, member, radius, 'g');
        if (sphere < 0) continue;
        owner = live_object<detail>(block->gco_data, block->num_ents, detail_id, GCO_DETAIL);
        if (!owner || append_detail_member(owner, sphere) != 0) {
            log_error("Point sphere %d not added to detail %d\n", sphere, detail_id);
            continue;
        }
        ++made;
    }
    return made;
}
