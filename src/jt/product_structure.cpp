// Product structure writer (see product_structure.h).
#include "jt/product_structure.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/containers/char_list.h"
#include "base/containers/string_list.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/well_known_attributes.h"
#include "jt/cadid_map.h"
#include "jt/export_driver.h"
#include "jt/geometry_parts.h"
#include "jt/leaf_part.h"
#include "jt/motion_data.h"
#include "jt/node_names.h"
#include "jt/node_file_names.h"
#include "jt/node_layers.h"
#include "jt/node_properties.h"
#include "jt/node_writers.h"
#include "jt/output_naming.h"
#include "jt/part_builder.h"
#include "jt/reference_sets.h"
#include "jt/plmxml_node_names.h"
#include "jt/structure_writers.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "gco/live_entities.h"

namespace {

// Only rows with this key, type 'd' and the exact value count below are read as motion;
// put_occurrence_data skips the rest without a message.
constexpr int ATTR_KEY_MOTION = 44445;     // motion frame of a ditto: frame id and a 4x3 placement
// One frame number plus four rows of three placement values: 1 + 4 * 3 = 13.
constexpr int MOTION_VALUE_COUNT = 13;

// Details whose nodes are being written, outermost first: a ditto that
// places one of them again would place a detail inside itself.
std::vector<int32_t>& details_being_written() {
    // One list shared by the whole recursion of put_ditto_node, which pushes a detail before
    // writing its members and pops it afterwards. Its size is therefore the current nesting depth,
    // and a push without its pop would make later dittos of that detail look recursive.
    static std::vector<int32_t> path;
    return path;
}

// In these two modes put_ditto_node records the name of each leaf part it attaches, and
// put_repeated_detail looks a repeated detail up in that list rather than in the part table.
bool separate_collapse_mode() {
    return run_options.collapse_hierarchy == 0 || run_options.collapse_hierarchy == 4;
}

// When this holds, put_ditto_node does not consult the node cache, so a detail placed three times
// is written three times, each under its own ditto's name.
bool unique_name_mode() {
    return run_options.kw_rwc_5626_instance_output == 1 || run_options.occur_tree;
}

bool layer_filtering() {
    return run_options.layer_filter || run_options.layer_filter_hide_empty || run_options.default_layer_filter;
}

const char* named_ref_set() {
    return run_options.ref_set_name ? run_options.ref_set_name : REF_SET_DEFAULT_NAME;
}

// Does nothing when either side is null, so callers can pass a null parent or the result of a
// failed creation without a check.
void attach(JtkUnitHierarchy* parent, JtkHierarchy* child) {
    if (parent && child) parent->addChild(child);
}

// The detail's ditto members in member order.
std::vector<int32_t> ditto_members(gco_block* block, const detail* object) {
    // Members that are not live dittos are dropped, and a ditto listed twice stays listed twice. A
    // detail without a member list gives an empty result, which put_ditto_node takes as a leaf.
    std::vector<int32_t> dittos;
    for (int32_t i = 0; object->members && i < object->num_ents; ++i)
        if (live_type(block->gco_data, block->num_ents, object->members[i]) == GCO_DITTO)
            dittos.push_back(object->members[i]);
    return dittos;
}

// Reference sets of an assembly's geometry part.
void assembly_ref_sets(JtkUnitHierarchy* parent) {
    // The driver makes the store only under these options.
    if (!run_options.ref_set_list && !run_options.ref_set_hidden) return;
    // Null is passed because the store is only fetched here; if there is none, nothing is written.
    RefSetStore* store = RefSetStore::instance(nullptr);
    if (!store || !last_geometry_part) return;
    const std::string part_name = last_geometry_part->name().str();
    if (part_name.find("_geom") != std::string::npos) {
        log_info("sub-assy-ref-set-------------------- - skip %s\n", part_name.c_str());
        return;
    }
    // Both sets are only created under the parent here. Unlike leaf_ref_sets, no part is added to
    // them.
    store->createRefSet(REF_SET_SHOW_ALL, parent);
    store->createRefSet(named_ref_set(), parent);
    log_info("sub-assy-ref-set--------------------\n");
}

// Reference sets of a leaf part.
void leaf_ref_sets(gco_block* block, int ditto_id, JtkUnitHierarchy* parent, JtkHierarchy* part) {
    if (part->name().str().find("_geom") != std::string::npos) {
        log_info("leaf-node-ref-set-------------------- - skip _geom nodes\n");
        return;
    }
    RefSetStore* store = RefSetStore::instance(nullptr);
    if (!store) return;
    log_info("leaf-node-ref-set--------------------\n");
    JtkReferenceSet* show_all = store->createRefSet(REF_SET_SHOW_ALL, parent);
    JtkReferenceSet* named = store->createRefSet(named_ref_set(), parent);
    // Visibility counts only when apply_ref_set_list_file returns true: then a ditto whose flag is
    // not 'y' is left out of the named set. When it returns false the part joins the named set
    // whatever its visibility.
    if (!apply_ref_set_list_file(store, parent, part)) {
        add_part_to_ref_set(store, named, part);
    } else if (block->gco_data[ditto_id].header->visible == 'y') {
        add_part_to_ref_set(store, named, part);
    } else {
        log_debug("--- RefSet-Node Is Filtered An Invisible %d - omit from ref set\n", ditto_id);
    }
    // The show-all set takes the part in every case, including an invisible one just kept out of
    // the named set.
    add_part_to_ref_set(store, show_all, part);
}

// The instance of put_detail_instance and put_listed_part_instance.
JtkInstance* place_instance(gco_block* block, int ditto_id, DetailNodeEntry& entry, JtkUnitHierarchy* parent,
                            const float node_transform[16]) {
    // The instance refers to the node kept in the cache entry, so the detail's content is not
    // written again. On failure the ditto is counted as a warning and its tg_id stays untouched.
    JtkInstance* instance = JtkEntityFactory::createInstance(entry.node);
    if (!instance) {
        log_warn("Detail %d has no node to instance: ditto %d skipped\n", entry.detail_id, ditto_id);
        ++warning_counter;
        return nullptr;
    }
    instance->setTransform(JtkEntityFactory::createTransform(node_transform));
    attach(parent, instance);
    instance->setId(ditto_id);
    // The ditto's slot records the id its JT node carries, as the first-occurrence path in
    // put_ditto_node does too.
    block->gco_data[ditto_id].tg_id = ditto_id;
    return instance;
}

// An instance with its occurrence data and the ditto's properties; kind and
// name go into the report.
void put_instance_with_data(gco_block* block, int ditto_id, const char* kind, const char* name,
                            DetailNodeEntry& entry, JtkUnitHierarchy* parent, const float node_transform[16],
                            const std::string& occurrence_chain, const std::string& cadid_chain) {
    JtkInstance* instance = place_instance(block, ditto_id, entry, parent, node_transform);
    // The failure has already been logged and counted by place_instance.
    if (!instance) return;
    log_debug("Instance (%s) Added of Detail - %s\n", kind, name ? name : "");
    put_occurrence_data(block, ditto_id, instance, &occurrence_chain, &cadid_chain);
    put_jt_node_properties(block, ditto_id, instance);
}

// Step C: a detail that was written before becomes instances of its node.
int put_repeated_detail(gco_block* block, int ditto_id, int detail_id, const std::string& node_name,
                        DetailNodeEntry& entry, JtkUnitHierarchy* parent, JtkPartTable* part_table,
                        StringList* leaf_part_names, const float node_transform[16],
                        const std::string& occurrence_chain, const std::string& cadid_chain) {
    // In the separate modes the recorded leaf part names decide how many instances are made: one
    // per matching name, or a single one when nothing matches. The other modes make exactly one
    // instance and name it after the node.
    if (separate_collapse_mode()) {
        bool any = false;
        const bool name_mirrored = node_name.find("-mirrored") != std::string::npos;
        const bool name_scaled = node_name.find("-scale") != std::string::npos;
        for (uint32_t i = 0; leaf_part_names && i < leaf_part_names->count; ++i) {
            const char* listed = leaf_part_names->get(i);
            // This is a prefix comparison over the length of node_name, so "Arm" also finds
            // "Arm-mirrored", while "Arm-mirrored" does not find the shorter "Arm".
            if (!listed || std::strncmp(listed, node_name.c_str(), node_name.size()) != 0) continue;
            // The prefix match would mix variants, so a mirrored or scaled name counts only if the
            // node name has the same marker. For "Arm", the listed "Arm-mirrored" is skipped; for
            // "Arm-mirrored" it is accepted.
            if ((std::strstr(listed, "-mirrored") && !name_mirrored) || (std::strstr(listed, "-scale") && !name_scaled)) {
                log_debug("search instance list for %s skipping %s\n", node_name.c_str(), listed);
                continue;
            }
            any = true;
            put_listed_part_instance(block, ditto_id, listed, entry, parent, node_transform, occurrence_chain,
                                     cadid_chain);
        }
        // No recorded name fits, for instance because the detail is an assembly, whose name is not
        // put on the list. It still gets one instance, so the placement is not lost.
        if (!any)
            put_detail_instance(block, ditto_id, node_name.c_str(), entry, parent, node_transform, occurrence_chain,
                                cadid_chain);
        return 0;
    }
    log_debug("Checking for existence of Detail - %s\n", entry.name.c_str());
    // The lookup uses the name from the detail's first writing, not this ditto's node name, which
    // may differ. The result affects only the log and the layer step below, not whether an
    // instance is made.
    const bool found = part_table && part_table->findPart(JtkString(entry.name.c_str()));
    log_debug(found ? "Found existence of Detail - %s\n" : "NOT Found existence of Detail - %s\n", entry.name.c_str());
    JtkInstance* instance = place_instance(block, ditto_id, entry, parent, node_transform);
    if (!instance) return 0;
    if (found && layer_filtering()) create_node_layer(block, ditto_id, instance, parent, node_name.c_str());
    instance->setName(JtkString(node_name.c_str()));
    log_debug("Instance Added of Detail - %s\n", node_name.c_str());
    put_occurrence_data(block, ditto_id, instance, &occurrence_chain, &cadid_chain);
    if (run_options.inst_attrs) {
        // With instance attributes the instance carries the ditto's and the
        // detail's own attributes, marked as instance attributes.
        set_instance_attribute_mode(1);
        put_jt_node_properties(block, ditto_id, instance);
        put_jt_node_properties(block, detail_id, instance);
        // The mode outlives this call, so it has to be cleared here, or the properties of later
        // nodes would be written as instance attributes too.
        set_instance_attribute_mode(0);
    } else {
        put_jt_node_properties(block, ditto_id, instance);
    }
    return 0;
}

}  // namespace

// The cache lives until the program ends, and all calls of put_ditto_node share it.
DetailNodeCache& DetailNodeCache::instance() {
    static DetailNodeCache cache;
    return cache;
}

// Scans to the end without stopping, so of several entries for one detail the newest wins. Returns
// -1 when there is none.
int DetailNodeCache::find(int32_t detail_id) const {
    int found = -1;
    for (int i = 0; i < count(); ++i)
        if (entries_[static_cast<size_t>(i)].detail_id == detail_id && entries_[static_cast<size_t>(i)].variant0 == 1)
            found = i;
    return found;
}

// Returns an index rather than a reference, because a later add may move the entries. The node
// stays null until put_ditto_node has written the detail's members.
int DetailNodeCache::add(int32_t detail_id, const std::string& name) {
    entries_.push_back({detail_id, 1, name, nullptr});
    return count() - 1;
}

// Turns nine rotation values and three translation values into a 4x4 matrix with the translation
// in its last row. Scale multiplies only the rotation part: scale 2 with an identity rotation and
// translation (5, 0, 0) gives 2 on the first three diagonal elements and 5 in element 12. On
// failure elements holds the identity and the result is -1.
int ditto_node_transform(double scale, const double transform[12], float elements[16]) {
    // Indexes 0, 5, 10 and 15 are the diagonal of a 4x4 matrix.
    for (int i = 0; i < 16; ++i) elements[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    if (!(std::isfinite(scale) && scale != 0.0)) return -1;
    // The work is done in a copy, so a value rejected halfway leaves the identity in elements and
    // not a partly filled matrix.
    float values[16];
    for (int i = 0; i < 16; ++i) values[i] = elements[i];
    for (int r = 0; r < 3; ++r) {
        // The source has three values per row and the target four: for r = 1, c = 2, transform[5]
        // goes to values[6].
        for (int c = 0; c < 3; ++c) values[4 * r + c] = static_cast<float>(transform[3 * r + c] * scale);
        values[12 + r] = static_cast<float>(transform[9 + r]);
    }
    // Tested after the conversion to float, so this also catches doubles that are finite but too
    // large for a float.
    for (float v : values)
        if (!std::isfinite(v)) return -1;
    for (int i = 0; i < 16; ++i) elements[i] = values[i];
    return 0;
}

int get_detail_mtime(gco_block* block, int detail_id) { return mtime_attribute_value(block, detail_id); }

// Writes the CAD id map entry for the node and registers each motion frame found in the ditto's
// attributes. A null occurrence chain leaves out the map and does the motion part only, which
// suits nodes whose map entry was written earlier.
void put_occurrence_data(gco_block* block, int ditto_id, JtkHierarchy* node, const std::string* occurrence_chain,
                         const std::string* cadid_chain) {
    if (!block || !block->gco_data || ditto_id < 0 || ditto_id >= block->num_ents) return;
    if (occurrence_chain) {
        // write_cadid_map takes pointers to modifiable strings, so it gets copies and the caller's
        // chains stay as they are for the next node.
        std::string occurrence = *occurrence_chain;
        std::string cadid = cadid_chain ? *cadid_chain : std::string();
        write_cadid_map(block, ditto_id, &occurrence, &cadid, 1, node);
    }
    const gco_data& slot = block->gco_data[ditto_id];
    if (!slot.attributes || !slot.attributes->attributes) return;
    for (int i = 0; i < slot.attributes->num_attributes; ++i) {
        const gco_attribute& row = slot.attributes->attributes[i];
        if (row.key != ATTR_KEY_MOTION || row.value_type != 'd' || row.num_values != MOTION_VALUE_COUNT || !row.values)
            continue;
        const double frame = row.values[0].d;
        // The range is tested before the cast below, since converting a double that does not fit
        // into int32_t is undefined. A fraction is cut off there: frame 3.7 becomes 3.
        if (!std::isfinite(frame) || frame > INT32_MAX || frame < INT32_MIN) {
            log_warn("Motion %s of ditto %d has no usable frame number - ignored\n", row.name, ditto_id);
            continue;
        }
        float elements[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        // Value 0 is the frame, so the placement starts at 1: r = 3, c = 2 reads value 12, the
        // last one, into elements[14]. The fourth column keeps its preset 0, 0, 0, 1.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) elements[4 * r + c] = static_cast<float>(row.values[1 + 3 * r + c].d);
        JtkTransform* transform = JtkEntityFactory::createTransform(elements);
        if (transform)
            MotionList::instance()->addInstance(row.name, ditto_id, node, static_cast<int32_t>(frame), transform);
    }
}

// Used when no listed leaf part name fits the node. It differs from put_listed_part_instance only
// in the word logged and the value returned.
int put_detail_instance(gco_block* block, int ditto_id, const char* node_name, DetailNodeEntry& entry,
                        JtkUnitHierarchy* parent, const float node_transform[16], const std::string& occurrence_chain,
                        const std::string& cadid_chain) {
    put_instance_with_data(block, ditto_id, "Assy", node_name, entry, parent, node_transform, occurrence_chain,
                           cadid_chain);
    return 0;
}

int put_listed_part_instance(gco_block* block, int ditto_id, const char* listed_name, DetailNodeEntry& entry,
                             JtkUnitHierarchy* parent, const float node_transform[16],
                             const std::string& occurrence_chain, const std::string& cadid_chain) {
    put_instance_with_data(block, ditto_id, "Part", listed_name, entry, parent, node_transform, occurrence_chain,
                           cadid_chain);
    return 1;
}

// Writes one ditto and, through recursion, everything below it. A detail met for the first time is
// built as an assembly or as leaf parts and cached; a later ditto of it only adds instances. A
// ditto that cannot be placed is skipped with 0, so the parent's loop goes on with its next
// member. Otherwise the result is that of the last call that set status.
int put_ditto_node(gco_block* block, int ditto_id, JtkUnitHierarchy* parent, JtkPartTable* part_table,
                   JtkEntityTable* entity_table, StringList* leaf_part_names, JtkPartTable* hybrid_table,
                   const std::string& occurrence_chain, const std::string& cadid_chain, JtkConfig* config,
                   JtkCADExporter* exporter, const char* output_directory, const char* base_name) {
    // A1: the call's own copies of the chains.
    std::string occurrence = occurrence_chain;
    // write_cadid_map gets pointers to these copies before the members are written, and the
    // members receive them afterwards. What it changes thus reaches the levels below but not the
    // dittos beside this one.
    std::string cadid = cadid_chain;

    if (!block || !block->gco_data) return 0;
    const ditto* placement = live_object<ditto>(block->gco_data, block->num_ents, ditto_id, GCO_DITTO);
    if (!placement) {
        log_warn("Entity %d is not a ditto - no JT node made for it\n", ditto_id);
        ++warning_counter;
        return 0;
    }
    // A2: the structure option of the exporter.
    int structure_option = 0;
    // Without an exporter the option stays 0.
    if (exporter) exporter->getSetting(JtkSTRUCTURE, structure_option);

    // A3, A4: transforms and the detail.
    const int32_t detail_id = placement->detail_id;
    // A detail with he_id -1 is left out on purpose, so this is tested before the type check
    // below, which would count it as a warning.
    if (detail_id >= 0 && detail_id < block->num_ents && block->gco_data[detail_id].he_id == -1) {
        log_debug("OMIT DITTO [%d] has invalid DETAIL [%d]\n", ditto_id, detail_id);
        return 0;
    }
    const detail* object = live_object<detail>(block->gco_data, block->num_ents, detail_id, GCO_DETAIL);
    if (!object) {
        log_warn("Ditto %d places entity %d, which is not a detail - skipped\n", ditto_id, detail_id);
        ++warning_counter;
        return 0;
    }
    float node_transform[16];
    // Like the other rejections, this one comes before the detail enters the cache. A skipped
    // ditto must leave no entry behind, or a later valid ditto would try to instance a node that
    // was never built.
    if (ditto_node_transform(placement->scale, placement->transform, node_transform) != 0) {
        log_warn("Ditto %d has a scale of 0 or a transform that is not finite - skipped\n", ditto_id);
        ++warning_counter;
        return 0;
    }
    std::vector<int32_t>& path = details_being_written();
    // Bounds the recursion depth: with MAX_DETAIL_NESTING details already open, a further one is
    // refused.
    if (path.size() >= static_cast<size_t>(MAX_DETAIL_NESTING)) {
        log_warn("Ditto %d is nested deeper than %d details - skipped\n", ditto_id, MAX_DETAIL_NESTING);
        ++warning_counter;
        return 0;
    }
    // If detail A places B and B places A, the path is A, B when the inner ditto of A arrives, and
    // that ditto is dropped. Without this the recursion would run until the nesting limit.
    for (int32_t open : path)
        if (open == detail_id) {
            log_warn("Ditto %d places detail %d inside itself - skipped\n", ditto_id, detail_id);
            ++warning_counter;
            return 0;
        }

    // A5, A6: the node name and the mirror and scale fix.
    std::string node_name;
    if (unique_name_mode())
        make_unique_node_name(block, ditto_id, node_name);
    else
        make_node_name(block, ditto_id, node_name);
    // Has to run before node_transform is used, so that first occurrences and repeated instances
    // are both placed with the matrix it leaves.
    apply_mirror_scale_fix(block, detail_id, node_transform, node_name.c_str());
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // A8: a detail written before is instanced.
    DetailNodeCache& cache = DetailNodeCache::instance();
    const int cached = unique_name_mode() ? -1 : cache.find(detail_id);
    if (cached >= 0)
        return put_repeated_detail(block, ditto_id, detail_id, node_name, cache.at(cached), parent, part_table,
                                   leaf_part_names, node_transform, occurrence, cadid);

    // B: first occurrence of the detail.
    int status = 0;
    // Only the index is kept, since writing the members can add entries and move the storage. The
    // entry has no node yet, but the check for self-placement keeps any ditto below from reaching
    // it in that state.
    const int entry = cache.add(detail_id, node_name);
    if (run_options.write_plmxml || run_options.plmxml_only || run_options.write_stepbom) {
        std::string stem = recorded_output_path;
        const size_t dot = stem.rfind('.');
        // Cuts the extension off: "out/model.jt" becomes "out/model".
        if (dot != std::string::npos) stem.resize(dot);
        make_plmxml_node_name(block, ditto_id, stem.c_str(), structure_option);
    }
    log_debug("Assembly Node added - %s\n", node_name.c_str());
    const std::vector<int32_t> members = ditto_members(block, object);
    const int n = static_cast<int>(members.size());
    const int mtime = get_detail_mtime(block, detail_id);
    JtkAssembly* assembly = JtkEntityFactory::createAssembly(JtkString(node_name.c_str()), mtime);
    assembly->setUnits(output_units_code);
    if (n > 0) assembly->setId(ditto_id);
    block->gco_data[ditto_id].tg_id = ditto_id;
    if (run_options.explodepart) attach(parent, assembly);

    int row = 0;
    // True only under the subnode option and when the detail carries the attribute, whose lookup
    // returns 0 on success. Such a detail gets its own file name, and with members its assembly is
    // attached at the very end rather than in the member loop.
    const bool leaf_marked =
        run_options.subnode && find_attribute_by_key(block->gco_data, detail_id, ATTR_KEY_ORIGINAL_LEAF, &row) == 0;
    if (leaf_marked && run_options.mprops) status = put_mass_properties(assembly, block, detail_id);

    // Kept open only while the members are written. An early return added between here and the pop
    // would leave the detail on the path.
    path.push_back(detail_id);
    for (int i = 0; i < n; ++i) {
        if (i == 0) {
            // Done once, before the first member, because the members continue the chains this
            // call leaves. A detail without members gets its map entry from put_occurrence_data in
            // the leaf case.
            write_cadid_map(block, ditto_id, &occurrence, &cadid, 0, assembly);
            // A marked detail waits, as its parent may receive a reference to a separate file
            // instead of this assembly.
            if (!leaf_marked) attach(parent, assembly);
        }
        status = put_ditto_node(block, members[static_cast<size_t>(i)], assembly, part_table, entity_table,
                                leaf_part_names, hybrid_table, occurrence, cadid, config, exporter, output_directory,
                                base_name);
    }
    path.pop_back();

    // B9 (the cache may have grown while the members were written).
    assembly->setTransform(JtkEntityFactory::createTransform(leaf_marked ? identity : node_transform));
    // From here on the detail can be instanced. The leaf case and the marked case below may
    // replace this node with a part or a file reference.
    cache.at(entry).node = assembly;

    if (n > 0 || run_options.explodepart) {
        // B10: assembly case.
        int geometry_status = 0;
        put_assembly_geometry_part(block, ditto_id, detail_id, assembly, &geometry_status);
        assembly_ref_sets(parent);
        // The chains are null because the map entry of an assembly with members was written in the
        // loop above; only motion data is left to add.
        put_occurrence_data(block, ditto_id, assembly, nullptr, nullptr);
    } else {
        // B11: leaf case.
        JtkPartTable* leaf_table = JtkEntityFactory::createPartTable();
        Generic_Char_List part_names;
        log_debug("Leaf Node to be added  - %s\n", node_name.c_str());
        if (run_options.create_point_sphere) create_point_spheres(block, detail_id, 1);
        // One detail may yield several parts: their names come back in part_names, and leaf_table
        // resolves each name to its node.
        put_leaf_detail_eai(block, ditto_id, detail_id, node_name.c_str(), parent, leaf_table, &part_names,
                            hybrid_table, &status);
        for (uint32_t i = 0; i < part_names.count; ++i) {
            const char* part_name = part_names.get(i);
            JtkUnitHierarchy* part = part_name ? leaf_table->findPart(JtkString(part_name)) : nullptr;
            if (!part) continue;
            // The part hangs directly under the parent with no assembly between them, so it has to
            // carry the ditto's placement itself.
            part->setTransform(JtkEntityFactory::createTransform(node_transform));
            if (leaf_marked)
                status = set_node_jt_file_name(part, output_directory, base_name, node_name.c_str(), config, exporter);
            attach(parent, part);
            if (run_options.ref_set_list || run_options.ref_set_hidden) leaf_ref_sets(block, ditto_id, parent, part);
            put_occurrence_data(block, ditto_id, part, &occurrence, &cadid);
            // Since leaf_marked implies subnode, this leaves out just one case: subnode on and the
            // detail not marked. Otherwise the part becomes the node that repeated dittos
            // instance; with several parts, the last one does.
            if (!(run_options.subnode && !leaf_marked)) {
                if (part_table) part_table->addPart(part);
                cache.at(entry).node = part;
            }
            if (entity_table) entity_table->addEntity(part);
            // This feeds the list that put_repeated_detail searches, with the newest name first.
            if (separate_collapse_mode() && leaf_part_names) leaf_part_names->prepend(part_name);
        }
    }

    // B12.
    if (structure_option == JtkPER_NODE) set_file_name_from_attributes(block, detail_id, assembly);

    // B13: a former leaf detail that now places other details.
    if (leaf_marked && n > 0) {
        status = set_node_jt_file_name(assembly, output_directory, base_name, node_name.c_str(), config, exporter);
        // These outputs force the separate-file branch. The option is global, so it stays on for
        // the dittos that follow.
        if (run_options.plmxml_only || run_options.write_stepbom) run_options.export_subnodes = 1;
        if (run_options.export_subnodes) {
            // The assembly goes into its own file with the identity transform set earlier. The
            // parent gets an empty assembly of the same name and file name, which carries the
            // placement, so the placement is applied once.
            status = export_node_file(assembly, output_directory, base_name, config, exporter, node_name.c_str());
            JtkAssembly* reference = JtkEntityFactory::createAssembly(JtkString(node_name.c_str()), mtime);
            reference->setUnits(output_units_code);
            status = set_node_jt_file_name(reference, output_directory, base_name, node_name.c_str(), config,
                                           exporter);
            reference->setTransform(JtkEntityFactory::createTransform(node_transform));
            reference->setId(ditto_id);
            block->gco_data[ditto_id].tg_id = ditto_id;
            attach(parent, reference);
            if (part_table) part_table->addPart(reference);
            // Repeated dittos must instance the reference that stands in this structure, not the
            // assembly exported to its own file.
            cache.at(entry).node = reference;
        } else {
            assembly->setId(ditto_id);
            // No separate file here, so the assembly itself goes under the parent and its identity
            // transform is replaced by the real placement.
            assembly->setTransform(JtkEntityFactory::createTransform(node_transform));
            block->gco_data[ditto_id].tg_id = ditto_id;
            attach(parent, assembly);
            status = read_sub_assembly_nodes(assembly);
        }
    }
    return status;
}
