// The process-wide list of selection sets: named sets that attributes put
// entities into and that the PMI writer turns into design groups. The node
// property writer registers each set when it meets its SELECTION_SET
// attribute; the PMI dispatch and the face, region and edge writers add
// members (add_to_selection_sets); the root part's writer makes one design
// group per set (put_selection_set_groups, pmi_selection_groups.h).
//
// Sets are numbered from 0 in insertion order; members keep insertion order.
// A member is an entity id and type (99 a PMI entity by its PMI id, 48 an
// edge, 49 a face, 50 a body region by he_id) and the id of the JT node that
// owns it.
#ifndef KW_JT_SELECTION_SETS_H
#define KW_JT_SELECTION_SETS_H

#include <string>
#include <vector>

class SelectionSetList {
public:
    static SelectionSetList& instance();   // the process's list

    // Index of the set named name, -1 when there is none.
    int indexOf(const char* name) const;
    // Appends a set named by a copy of name; its index.
    int addSet(const char* name);
    // Sets the id of set index: 0, or -1 with "Selection Set %d not found ...\n"
    // (error) when there is no such set.
    int setSetId(int index, int id);
    int count() const { return static_cast<int>(sets_.size()); }
    const char* name(int index) const;   // null outside the range
    int id(int index) const;             // -1 outside the range
    // Empties the list.
    void init() { sets_.clear(); }

    // The names the PMI writers use for the same operations.
    int getCount() const { return count(); }
    const char* getName(int index) const { return name(index); }
    // Index of the first set with that id, -1 when none.
    int indexOfId(int id) const;
    // Appends a member to set index: 0, or -1 with "Selection Set %d not
    // found ...\n" (error) when there is no such set.
    int addMember(int index, int entity_id, int entity_type, int node_id);
    // mode 1: the member count of set index; mode 0: its members copied into
    // the three arrays (each with room for the member count; null arrays
    // take nothing) and how many were copied. -1 with the message above for
    // an index outside the list.
    int getMembers(int mode, int index, int* ids, int* types, int* nodes) const;

private:
    struct Member {
        int id;     // entity id: PMI id or he_id
        int type;   // entity type (99, 48, 49, 50)
        int node;   // id of the JT node that owns the entity
    };
    struct Set {
        std::string name;             // set name
        int id = 0;                   // set id, 0 until given
        std::vector<Member> members;  // members in order of addition
    };
    std::vector<Set> sets_;  // sets in order of addition
};

#endif
