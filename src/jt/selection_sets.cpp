// The process-wide list of selection sets (see selection_sets.h).
#include "jt/selection_sets.h"

#include "base/message_log.h"

// Keeps the sets in one vector and uses a set's position there as its index, so an index from
// addSet stays valid until init empties the list; nothing here removes or reorders single sets.
// Callers find an index by name or id, then pass it to the calls that read or change the set,
// which check its range first. The list is a function-local static, built at the first call.
SelectionSetList& SelectionSetList::instance() {
    static SelectionSetList list;
    return list;
}

int SelectionSetList::indexOf(const char* name) const {
    if (!name) return -1;
    for (size_t i = 0; i < sets_.size(); ++i)
        if (sets_[i].name == name) return static_cast<int>(i);
    return -1;
}

int SelectionSetList::addSet(const char* name) {
    // Duplicate names are accepted, and indexOf then finds only the earliest, so a caller that
    // wants unique names must look first. A null name is stored as an empty one.
    sets_.push_back(Set{name ? name : "", 0, {}});
    return count() - 1;
}

int SelectionSetList::setSetId(int index, int id) {
    if (index < 0 || index >= count()) {
        log_error("Selection Set %d not found ...\n", index);
        return -1;
    }
    sets_[static_cast<size_t>(index)].id = id;
    return 0;
}

const char* SelectionSetList::name(int index) const {
    return (index < 0 || index >= count()) ? nullptr : sets_[static_cast<size_t>(index)].name.c_str();
}

int SelectionSetList::id(int index) const {
    return (index < 0 || index >= count()) ? -1 : sets_[static_cast<size_t>(index)].id;
}

// Sets start with id 0, so a search for 0 also finds a set that was never given an id.
int SelectionSetList::indexOfId(int id) const {
    for (size_t i = 0; i < sets_.size(); ++i)
        if (sets_[i].id == id) return static_cast<int>(i);
    return -1;
}

int SelectionSetList::addMember(int index, int entity_id, int entity_type, int node_id) {
    if (index < 0 || index >= count()) {
        log_error("Selection Set %d not found ...\n", index);
        return -1;
    }
    sets_[static_cast<size_t>(index)].members.push_back(Member{entity_id, entity_type, node_id});
    return 0;
}

int SelectionSetList::getMembers(int mode, int index, int* ids, int* types, int* nodes) const {
    if (index < 0 || index >= count()) {
        log_error("Selection Set %d not found ...\n", index);
        return -1;
    }
    const std::vector<Member>& members = sets_[static_cast<size_t>(index)].members;
    // Call with mode 1 first to size the arrays; every other mode value copies.
    if (mode == 1) return static_cast<int>(members.size());
    int filled = 0;
    for (const Member& m : members) {
        if (ids) ids[filled] = m.id;
        if (types) types[filled] = m.type;
        if (nodes) nodes[filled] = m.node;
        ++filled;
    }
    return filled;
}
