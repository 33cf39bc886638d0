// Stand-ins for the PMI and model-view writers still to come.
#include "jt/pmi_writers.h"

#include "base/message_log.h"

int put_pmi_entity(JtkUnitHierarchy*, gco_block*, int gco_id) {
    log_debug("put_pmi_entity: not built yet; GCO entity %d not written\n", gco_id);
    // The annotation was read: say on the console that the file lacks it.
    log_warn("Annotation GCO Id %d not written: PMI output is not built yet\n", gco_id);
    screen_warn("WARNING : Annotation GCO Id %d not written: PMI output is not built yet\n", gco_id);
    return -1;
}

int add_view_capture(JtkUnitHierarchy*, gco_block*, int gco_id) {
    log_debug("add_view_capture: not built yet; GCO entity %d not written\n", gco_id);
    return -1;
}

int put_model_views(JtkUnitHierarchy*, gco_block*) {
    log_debug("put_model_views: not built yet; no model views written\n");
    return -1;
}

int put_ref_points_from_point_set(JtkUnitHierarchy*, JtkPointSet*, gco_block*) {
    log_debug("put_ref_points_from_point_set: not built yet; reference points not written\n");
    return -1;
}

int add_to_selection_sets(const gco_attribute_list*, int he_id, int kind, int part_id) {
    log_debug("add_to_selection_sets: not built yet; entity he_id %d (kind %d) of part %d not recorded\n", he_id,
              kind, part_id);
    return 0;
}

int put_selection_set_groups(JtkUnitHierarchy*) {
    log_debug("put_selection_set_groups: not built yet; selection sets not written\n");
    return 0;
}

int build_semantic_pmi_text(gco_data*, int32_t, int32_t index, std::string& text) {
    text.clear();
    log_debug("build_semantic_pmi_text: not built yet; no semantic text for GCO entity %d\n", index);
    return -1;
}
