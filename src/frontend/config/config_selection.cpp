// Default targets of the configuration's selection settings: the run's
// entity-type and layer tables with the layer filter (selection_masks.h), the
// run option noshow, and the set and entity-tag masks of the CATIA reader.
#include "frontend/config/config_selection.h"

#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/model/set_tag_masks.h"

static_assert(KW_CONFIG_ENTITY_MASK_SIZE == KW_ENTMASK_SIZE, "entity table sizes agree");
static_assert(KW_CONFIG_LAYER_MASK_SIZE == KW_LAYMASK_SIZE, "layer table sizes agree");

namespace {

const ConfigSelectionTargets default_targets = {
    entmask,          laymask,           &layer_filter_state,
    set_layer_filter_name, &run_options.noshow, set_set_mask_default,
    add_set_mask,     set_ent_tag_mask_default, add_ent_tag_mask};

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
