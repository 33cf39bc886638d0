// Where the selection settings of a configuration land.
//
// The mask rows of a configuration block (entity types, layers, set and entity
// names, the no-show switch) add no arguments: they change the run's selection
// at once. This file is the one place that knows where that selection lives:
// the entity-type and layer selection tables, the layer filter, the run option
// noshow and the set and entity-tag masks of the CATIA reader. The
// configuration code reaches them only through config_selection_targets().
//
// The defaults point at the run's own tables and services; tests install
// their own targets.
#ifndef KW_FRONTEND_CONFIG_CONFIG_SELECTION_H
#define KW_FRONTEND_CONFIG_CONFIG_SELECTION_H

#include <cstdint>

// Entries of the entity-type selection table and of the layer table.
constexpr int32_t KW_CONFIG_ENTITY_MASK_SIZE = 33;
constexpr int32_t KW_CONFIG_LAYER_MASK_SIZE = 1025;

struct ConfigSelectionTargets {
    int32_t*
        entity_mask;      // entmask: KW_CONFIG_ENTITY_MASK_SIZE entries (5 and 6 bit sets); null: not applied
    int32_t* layer_mask;  // laymask: KW_CONFIG_LAYER_MASK_SIZE flags, layers 0 to 1024; null: not applied
    int32_t* layer_filter_mode;  // layer filter state: -1 no named filter, 1 apply the named filter; null:
                                 // not applied
    void (*set_layer_filter_name)(const char* name);  // stores the layer filter name; null: not applied
    int32_t* noshow;  // run option noshow (1 read hidden entities); null: not applied
    void (*set_set_mask_default)(
        int32_t state);  // state of sets not listed (1 all, 0 none); null: not applied
    void (*add_set_mask)(char* name,
                         int32_t state);  // lists a set name (upper-cased in place) with its state
    void (*set_ent_tag_mask_default)(int32_t state);  // state of entity tags not listed
    void (*add_ent_tag_mask)(char* name,
                             int32_t state);  // lists an entity tag (name or number) with its state
};

// The targets in use: those installed with set_config_selection_targets,
// else the defaults.
const ConfigSelectionTargets& config_selection_targets();
// Installs targets (copied); null goes back to the defaults.
void set_config_selection_targets(const ConfigSelectionTargets* targets);

#endif
