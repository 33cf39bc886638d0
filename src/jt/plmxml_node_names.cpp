// PLM XML node names (see plmxml_node_names.h).
#include "jt/plmxml_node_names.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/well_known_attributes.h"
#include "jt/export_helpers.h"
#include "jt/jt_exporter_setup.h"
#include "jt/node_names.h"
#include "jt/plmxml/plmxml_writer.h"
#include "platform/jtk/jtk_string.h"

namespace {

// Type of a live entity, 0 for a deleted, missing or header-less slot.
int live_type(const gco_block* block, int id) {
    // The range is tested before the slot is read, so an id taken unchecked from a ditto may be
    // passed in.
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents) return 0;
    const gco_data& slot = block->gco_data[id];
    if (slot.he_id < 0 || !slot.header) return 0;
    return slot.header->entity_type;
}

// The file name the JT export gives a node of this name.
std::string jt_file_name_of(const std::string& node_name) {
    // The ending is added after the cleaning, so the dot of ".jt" is not subject to it.
    return JtkSanitizeString::FileNameOfNode(JtkString(node_name), "node") + ".jt";
}

bool step_bom_requested() { return run_options.write_stepbom != 0; }

// Sets the value of every text row of key on entity id to text; false when
// the entity has no such row.
bool set_text_rows(gco_block* block, int id, int key, const std::string& text) {
    // The search starts before the first row and carries on from the last index found. Rows of the
    // same key that hold no text are passed over and do not count as found, so the caller then
    // adds a new row.
    bool found = false;
    int index = -1;
    while (find_next_attribute_by_key(block->gco_data, id, key, &index) == 0) {
        const gco_attribute& row = block->gco_data[id].attributes->attributes[index];
        if (row.value_type != 't') continue;
        const char* value = text.c_str();
        set_text_attribute_values(block->gco_data, id, index, 1, &value);
        found = true;
    }
    return found;
}

}  // namespace

// Stores the file name as MPARTNAME on the detail a ditto places, or on slot 0 for the design,
// where the writer later reads the location. Dittos that share a detail write to the same rows, so
// the last one handled decides.
int make_plmxml_node_name(gco_block* block, int entity_id, const char* output_path, int structure_option) {
    (void)structure_option;
    const int type = live_type(block, entity_id);
    if (type != GCO_DITTO && !(type == GCO_DESIGN && entity_id == 0)) return 0;

    // The output base name: the path after its last separator.
    const std::string path = output_path ? output_path : "";
    const size_t separator = path.find_last_of("/\\");
    std::string tag_text = separator == std::string::npos ? path : path.substr(separator + 1);
    // Taken before "_geom" may be added to tag_text below, so the directory keeps the plain output
    // name.
    const std::string base_directory = JtkSanitizeString::FileNameOfNode(JtkString(tag_text), "model");

    int target = 0;
    std::string node_name;
    bool flat = false;   // the root that stands for the whole output
    if (type == GCO_DITTO) {
        const ditto* placement = static_cast<const ditto*>(block->gco_data[entity_id].entity);
        target = placement ? placement->detail_id : -1;
        // A ditto whose detail is missing or deleted is skipped here, before anything is written
        // to the target.
        if (live_type(block, target) != GCO_DETAIL) return 0;
        make_node_name(block, entity_id, node_name);
        if (classify_detail(block, target) == 2) node_name += "_geom";
    } else {
        int count = 0;
        int* ids = nullptr;
        // Just the count is needed; the array is freed at once, which is harmless when the list
        // was empty and ids is null.
        list_top_level_dittos(block, &count, &ids);
        std::free(ids);
        const bool geometry = root_has_geometry(block) != 0;
        node_name = tag_text;
        // With loose geometry the count includes the -1 entry, so more than 1 means that dittos
        // stand beside it. Two dittos and a solid give 3, and the design's own geometry needs the
        // suffix; a solid alone gives 1 and stands for the whole output.
        if (geometry && count > 1) {
            node_name += "_geom";
            tag_text += "_geom";
        } else {
            flat = geometry;
        }
    }

    std::string file_name;
    // These cases put the file directly beside the output; the per-part structure puts it in a
    // directory named after the output, and other modes set no name.
    if (flat || (run_options.write_plmxml && structure_mode == JT_STRUCTURE_FULL_SHATTER) ||
        run_options.plmxml_only || step_bom_requested())
        file_name = jt_file_name_of(node_name);
    else if (structure_mode == JT_STRUCTURE_PER_PART)
        file_name = base_directory + "/" + jt_file_name_of(node_name);
    else
        return 0;
    // The same test that set_representation_location makes when it reads the name, done here
    // before any attribute is changed.
    if (!plmxml_location_stays_inside(file_name)) {
        log_warn("PLMXML : node file name %s of entity %d leaves the output directory - not set\n", file_name.c_str(),
                 entity_id);
        ++warning_counter;
        return 0;
    }

    if (!set_text_rows(block, target, ATTR_KEY_MPARTNAME, file_name))
        add_mpartname_attribute(block->gco_data, target, file_name.c_str());
    // The design also gets a tag, as its loose geometry is named from slot 0 in the document; for
    // a ditto no tag is touched.
    if (type == GCO_DESIGN && !set_text_rows(block, target, ATTR_KEY_TAG, tag_text))
        set_tag_attribute(block->gco_data, target, tag_text.c_str());
    log_debug("PLMXML : node file name of entity %d : %s\n", entity_id, file_name.c_str());
    return 0;
}
