// Instance occurrence and BOM list (see the header).
#include "postread/bom_list.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "base/message_log.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/well_known_attributes.h"
#include "gco/live_entities.h"

namespace {

// Counts how often instances occur in the assembly tree, lists each occurrence with its path, and
// adds a bill of materials to entity 0 as text attributes. Both walks go from an instance to its
// detail and on to the instances among that detail's members, and do not follow a detail placed
// inside itself. list_ditto_occurrences runs NestedCounter first, which visits shared details
// once, and expands the tree with OccurrenceCollector only if the total is within the limit. The
// quantities are then tallied from the records.
constexpr size_t kMaxOccurrences = 1000000;   // occurrences listed at most; a larger tree is reported
// Counts are held in 64 bits and cut to this limit after each addition, so the sums cannot
// overflow and the result fits the int32_t that count_nested_dittos returns.
constexpr int64_t kCountLimit = INT32_MAX;

const char* const kBomName = "BOM_PROPERTY";
const char* const kNoName = "BLANK";

const detail* detail_of(const gco_block* block, int32_t detail_id) {
    return live_object<detail>(block->gco_data, block->num_ents, detail_id, GCO_DETAIL);
}

const ditto* instance_of(const gco_block* block, int32_t id) {
    return live_object<ditto>(block->gco_data, block->num_ents, id, GCO_DITTO);
}

// The detail's name text, "BLANK" when it has none.
std::string detail_name(gco_block* block, int32_t detail_id) {
    // The returned text is owned here and freed once it is copied; free accepts null.
    char* text = get_text_attribute(block->gco_data, detail_id);
    std::string name = text ? text : kNoName;
    std::free(text);
    return name;
}

void report_cycle(int32_t detail_id, int32_t instance_id) {
    log_error("BOM list: detail %d is placed inside itself by instance %d - not followed\n", detail_id, instance_id);
}

// Nested instance counts per detail, each detail counted once; a detail met
// again while it is being counted closes a cycle and its instance is left out.
struct NestedCounter {
    gco_block* block;
    std::unordered_map<int32_t, int64_t> done;   // detail id -> instances below one placement of it
    std::unordered_map<int32_t, bool> open;      // details being counted

    // Each instance among the members adds one for itself plus all that lies below its detail. If
    // detail A holds two instances of B, and B holds three of C, then B gives 3 and A gives 2 * (1
    // + 3) = 8; the second B is answered from done.
    int64_t below_detail(int32_t detail_id) {
        auto found = done.find(detail_id);
        if (found != done.end()) return found->second;
        const detail* members = detail_of(block, detail_id);
        if (!members || !members->members) return 0;
        // Marked before the recursion, so that an instance further down that places this detail
        // again is recognised as a cycle instead of recursing without end.
        open[detail_id] = true;
        int64_t count = 0;
        for (int32_t k = 0; k < members->num_ents; ++k) {
            const int32_t member = members->members[k];
            const ditto* instance = instance_of(block, member);
            if (!instance) continue;
            if (open[instance->detail_id]) {
                report_cycle(instance->detail_id, member);
                continue;
            }
            count += 1 + below_detail(instance->detail_id);
            if (count > kCountLimit) count = kCountLimit;
        }
        open[detail_id] = false;
        done[detail_id] = count;
        return count;
    }
};

// Post-order collection along one path of details.
struct OccurrenceCollector {
    gco_block* block;
    std::vector<occurrence_record>* records;
    std::vector<int32_t> open_details;   // details of the instances on the path, top first
    bool full = false;                   // the record limit was reached

    // Records of the nested instances are appended first, then the instance's own, and then its id
    // is written at index depth into all of them. Instance 5 at depth 0, whose detail holds
    // instances 7 and 8, gives the paths {5, 7}, {5, 8} and {5}. The last id of a path is thus the
    // instance the record stands for.
    void collect(int32_t id, int32_t depth) {
        const ditto* instance = instance_of(block, id);
        if (!instance || depth < 0 || full) return;
        // Only the details on the current path are compared, so the same detail may still appear
        // in sibling branches, each giving records of its own.
        for (int32_t open_id : open_details) {
            if (open_id != instance->detail_id) continue;
            report_cycle(instance->detail_id, id);
            return;
        }
        const size_t first = records->size();
        open_details.push_back(instance->detail_id);
        const detail* members = detail_of(block, instance->detail_id);
        for (int32_t k = 0; members && members->members && k < members->num_ents; ++k)
            if (instance_of(block, members->members[k])) collect(members->members[k], depth + 1);
        // Taken off the path before returning, or the next sibling that places the same detail
        // would be reported as a cycle.
        open_details.pop_back();
        if (records->size() >= kMaxOccurrences) {
            full = true;
            return;
        }
        occurrence_record own;
        // The path has depth + 1 places, filled with -1 until each level writes its own while the
        // recursion unwinds.
        own.instance_ids.assign(static_cast<size_t>(depth) + 1, -1);
        own.he_ids.assign(static_cast<size_t>(depth) + 1, -1);
        records->push_back(std::move(own));
        const int32_t he_id = block->gco_data[id].he_id;
        for (size_t r = first; r < records->size(); ++r) {
            occurrence_record& record = (*records)[r];
            if (static_cast<size_t>(depth) >= record.instance_ids.size()) continue;
            record.instance_ids[depth] = id;
            record.he_ids[depth] = he_id;
        }
    }
};

// These instances are the tops of the listing; others are reached only through the detail that
// holds them. instance_of comes first, so the header is read only from a slot with a live
// instance.
bool is_standalone_instance(const gco_block* block, int32_t id) {
    return instance_of(block, id) && block->gco_data[id].header->usage == 'n';
}

int add_bom_property(gco_block* block, const std::string& text) {
    const int result = add_text_attribute_k_u(block->gco_data, 0, ATTR_KEY_BOM_PROPERTY, kBomName, text.c_str(), 'k');
    log_debug("%s\n", text.c_str());
    return result;
}

}  // namespace

int32_t count_nested_dittos(gco_block* block, int32_t id) {
    if (!block) return 0;
    const ditto* instance = instance_of(block, id);
    if (!instance) return 0;
    // Counting starts at the instance's detail, so the instance itself is not included.
    NestedCounter counter{block, {}, {}};
    return static_cast<int32_t>(counter.below_detail(instance->detail_id));
}

void collect_occurrence_paths(gco_block* block, int32_t id, int32_t depth, std::vector<occurrence_record>* records) {
    if (!block || !records) return;
    // New records are appended to those already there, which keep their contents. With a depth
    // above 0 the places before it stay -1: depth 2 gives {-1, -1, id} for the instance itself.
    OccurrenceCollector collector{block, records, {}, false};
    collector.collect(id, depth);
}

int detail_has_instances(gco_block* block, int32_t id) {
    if (!block) return 0;
    const detail* members = detail_of(block, id);
    for (int32_t k = 0; members && members->members && k < members->num_ents; ++k)
        if (instance_of(block, members->members[k])) return 1;
    return 0;
}

int list_ditto_occurrences(gco_block* block) {
    if (!block || !block->gco_data || block->num_ents < 1) return -1;
    // One counter serves all top instances, so a detail used under several of them is counted once
    // and then looked up.
    NestedCounter counter{block, {}, {}};
    int64_t total = 0;
    for (int32_t id = 0; id < block->num_ents; ++id) {
        if (!is_standalone_instance(block, id)) continue;
        total += 1 + counter.below_detail(instance_of(block, id)->detail_id);
        if (total > kCountLimit) total = kCountLimit;
    }
    log_debug("DITTO : Top Level Total : %d\n", static_cast<int>(total));

    int result = 0;
    // Expanding the tree takes one record per occurrence, so the count is checked first. Above the
    // limit no quantities are written, but the input line at the end still is.
    if (total > static_cast<int64_t>(kMaxOccurrences)) {
        log_error("BOM list: %d instance occurrences - more than %d, not listed\n", static_cast<int>(total),
                  static_cast<int>(kMaxOccurrences));
    } else if (total > 0) {
        std::vector<occurrence_record> records;
        records.reserve(static_cast<size_t>(total));
        OccurrenceCollector collector{block, &records, {}, false};
        for (int32_t id = 0; id < block->num_ents; ++id)
            if (is_standalone_instance(block, id)) collector.collect(id, 0);

        std::unordered_map<int32_t, std::string> names;
        // Each name is fetched once per detail, as the same detail can recur in a great many
        // paths. The returned reference stays valid while further names are added, because
        // unordered_map does not move its elements.
        auto name_of = [&](int32_t detail_id) -> const std::string& {
            auto found = names.find(detail_id);
            if (found == names.end()) found = names.emplace(detail_id, detail_name(block, detail_id)).first;
            return found->second;
        };
        std::vector<int32_t> counted;                  // details in order of first appearance
        std::unordered_map<int32_t, int32_t> quantity;
        for (const occurrence_record& record : records) {
            std::string line = "OCCURRENCE Ditto List :";
            for (size_t p = 0; p < record.instance_ids.size(); ++p) {
                const ditto* instance = instance_of(block, record.instance_ids[p]);
                const int32_t detail_id = instance ? instance->detail_id : -1;
                char numbers[96];
                std::snprintf(numbers, sizeof numbers, "(%d) %d HEID %d ", detail_id, record.instance_ids[p],
                              record.he_ids[p]);
                line += ": " + name_of(detail_id) + numbers;
            }
            log_debug("%s\n", line.c_str());
            // Only the last instance of a path is counted, since those above it have records of
            // their own. If 7 and 8 in {5, 7}, {5, 8} and {5} place the same detail, it gets
            // quantity 2 and the detail of 5 gets 1.
            const ditto* own = record.instance_ids.empty() ? nullptr : instance_of(block, record.instance_ids.back());
            if (!own) continue;
            // The old value is 0 only at the first appearance, which keeps each detail once in
            // counted. As records come nested first, a part is normally listed before the assembly
            // that holds it.
            if (quantity[own->detail_id]++ == 0) counted.push_back(own->detail_id);
        }
        for (int32_t detail_id : counted) {
            char count[16];
            std::snprintf(count, sizeof count, "%d", quantity[detail_id]);
            const char* kind = detail_has_instances(block, detail_id) ? "Assy" : "Part";
            result = add_bom_property(block, std::string("BOM: ") + kind + ": " + name_of(detail_id) +
                                                 ": Quantity " + count);
        }
    }

    // The input name is read from entity 0, which must be a live design with a name; otherwise the
    // line says "BLANK".
    const design* input = live_object<design>(block->gco_data, block->num_ents, 0, GCO_DESIGN);
    const std::string input_name = (input && input->name) ? input->name : kNoName;
    result = add_bom_property(block, "BOM: Input: " + input_name + ": Quantity 1");
    return result;
}
