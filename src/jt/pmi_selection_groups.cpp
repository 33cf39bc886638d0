// Selection sets as design groups: members join their sets as the PMI
// dispatch and the face, region and edge writers write them; the root
// part's writer then turns every set into one design-group PMI entity on
// that part, related to each member (relationship kind 14).
//
// Membership attribute: key 44446, value type 'i', name exactly
// "SELECTION_SET", its first value the set id; an entity with several such
// rows joins several sets, and ids that name no set are ignored.
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "gco/attribute_list.h"
#include "jt/pmi_entities.h"
#include "jt/pmi_writers.h"
#include "jt/reference_paths.h"
#include "jt/selection_sets.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_pmi.h"

namespace {

constexpr int kSelectionSetKey = 44446;   // key of a membership row
constexpr int kRefDesignGroup = 31;       // entity type of a design group
constexpr int kRelationGroupMember = 14;  // relationship kind of a group member

}  // namespace

int add_to_selection_sets(const gco_attribute_list* attributes, int entity_id, int entity_type, int node_id) {
    SelectionSetList& sets = SelectionSetList::instance();
    if (!attributes || attributes->num_attributes <= 0 || !attributes->attributes || sets.getCount() == 0)
        return -1;
    int joined = 0;
    for (int row = 0; row < attributes->num_attributes; ++row) {
        const gco_attribute& a = attributes->attributes[row];
        if (a.key != kSelectionSetKey || a.value_type != 'i' || a.num_values < 1 || !a.values) continue;
        if (std::strcmp(a.name, "SELECTION_SET") != 0) continue;
        const int set_id = a.values[0].i;
        if (set_id < 0) continue;
        const int index = sets.indexOfId(set_id);
        if (index < 0) continue;
        if (sets.addMember(index, entity_id, entity_type, node_id) == 0) ++joined;
    }
    return joined > 0 ? 0 : -1;
}

int put_selection_set_groups(JtkUnitHierarchy* node) {
    if (!node) return 0;
    SelectionSetList& sets = SelectionSetList::instance();
    int part_id = 0;
    node->getId(part_id);
    for (int i = 0; i < sets.getCount(); ++i) {
        auto* group = static_cast<JtkPMIDesignGroup*>(JtkEntityFactory::createPMI(JtkPMI_DESIGN_GROUP, node));
        ++pmi_id_counter;
        const int group_id = pmi_id_counter;
        group->setId(group_id);
        const char* name = sets.getName(i);
        group->setName(JtkString(name ? name : ""));
        const int count = sets.getMembers(1, i, nullptr, nullptr, nullptr);
        if (count <= 0) continue;   // an empty set is still an empty design group
        JtkPMIReference p;
        p.setEntityId(group_id);
        p.setEntityType(kRefDesignGroup);
        set_reference_path_by_id(part_id, &p);
        std::vector<int> ids(static_cast<size_t>(count)), types(ids.size()), nodes(ids.size());
        const int filled = sets.getMembers(0, i, ids.data(), types.data(), nodes.data());
        for (int m = 0; m < filled; ++m) {
            JtkPMIReference q;
            q.setEntityId(ids[static_cast<size_t>(m)]);
            q.setEntityType(types[static_cast<size_t>(m)]);
            set_reference_path_by_id(nodes[static_cast<size_t>(m)], &q);
            node->addRelationship(kRelationGroupMember, p, q);
        }
        log_debug("Selection set %d (%s) written as design group %d with %d members\n", i, name ? name : "",
                  group_id, filled);
    }
    return 0;
}
