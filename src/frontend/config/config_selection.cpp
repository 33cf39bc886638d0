// Default targets of the configuration's selection settings.
//
// Stand-ins until the selection tables (entmask, laymask, the layer filter
// state and name), the run option noshow and the CATIA reader's set and
// entity-tag mask services are linked in: then the defaults below point at
// them instead, and nothing else changes.
#include "frontend/config/config_selection.h"

namespace {

int32_t standin_entity_mask[KW_CONFIG_ENTITY_MASK_SIZE];
int32_t standin_layer_mask[KW_CONFIG_LAYER_MASK_SIZE];
int32_t standin_layer_filter_mode = -1;
int32_t standin_noshow = 0;

void ignore_name(const char*) {}
void ignore_state(int32_t) {}
void ignore_named_state(char*, int32_t) {}

const ConfigSelectionTargets default_targets = {
    standin_entity_mask, standin_layer_mask, &standin_layer_filter_mode,
    ignore_name,         &standin_noshow,    ignore_state,
    ignore_named_state,  ignore_state,       ignore_named_state};

ConfigSelectionTargets installed_targets;
bool targets_installed = false;

}  // namespace

const ConfigSelectionTargets& config_selection_targets() {
    return targets_installed ? installed_targets : default_targets;
}

void set_config_selection_targets(const ConfigSelectionTargets* targets) {
    targets_installed = targets != nullptr;
    if (targets) installed_targets = *targets;
}
