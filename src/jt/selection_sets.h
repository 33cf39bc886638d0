// The process-wide list of selection sets: named sets that attributes put
// entities into and that the PMI writer turns into design groups. The node
// property writer registers each set when it meets its SELECTION_SET
// attribute.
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

private:
    struct Set {
        std::string name;   // set name
        int id = 0;         // set id, 0 until given
    };
    std::vector<Set> sets_;  // sets in order of addition
};

#endif
