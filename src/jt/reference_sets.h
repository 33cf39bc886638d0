// Reference sets: named selections of an assembly's parts that a JT viewer
// can switch between. With the option ref_set_list (a list file of node
// names) or ref_set_hidden every assembly node gets "SHOW_ALL", holding all
// leaf parts below it, and a second set named by ref_set_name (default
// "TYPE_DESIGN") that leaves out the invisible parts the list file names
// (ref_set_list) or all invisible parts (ref_set_hidden).
//
// The store keeps every set under its full name, the set name, '-' and the
// node name, so that each is made once per process and later runs of a batch
// re-use it.
//
// Reference-set list file: one node name per line. Characters below 32 (line
// ends included) are removed from a line; empty lines name nothing; the
// comparison with node names is exact and case-sensitive. A line of 512 or
// more characters is reported ("Refset List file line too long !\n") and
// compared whole. A missing file is an empty list.
#ifndef KW_JT_REFERENCE_SETS_H
#define KW_JT_REFERENCE_SETS_H

#include <cstddef>
#include <string>
#include <vector>

class JtkHierarchy;
class JtkReferenceSet;
class JtkReferenceSetManager;

constexpr const char* REF_SET_SHOW_ALL = "SHOW_ALL";
constexpr const char* REF_SET_DEFAULT_NAME = "TYPE_DESIGN";

class RefSetStore {
public:
    // The process's store: the first call with a node makes it on the
    // toolkit's reference set manager; later calls return it whatever they
    // pass; calls without a node before then return null. A store made
    // before the toolkit released its objects (JtkEntityFactory::fini) is
    // dropped and made again by the next call with a node.
    static RefSetStore* instance(JtkHierarchy* root);

    // A store of its own on manager (tests and instance()).
    RefSetStore(JtkReferenceSetManager* manager, JtkHierarchy* root);

    // The set set_name on node: the stored one of the same full name, else a
    // new one made by the manager and stored. Null without a name or node, or
    // when the manager cannot make it. row is not used.
    JtkReferenceSet* createRefSet(const char* set_name, JtkHierarchy* node, int row = 0);
    // The set stored under full_name, or null.
    JtkReferenceSet* lookupRefSet(const char* full_name);
    // Stores set under full_name: 1; 0 when either is absent or the name is stored already.
    int storeRefSet(const char* full_name, JtkReferenceSet* set);
    // Shows the set stored under name; when none is, every set whose full
    // name is name, '-' and a node name.
    void showRefSet(const char* name);

    // Names of the list file, loaded at the first list query (see above).
    const std::vector<std::string>& listNames();

    JtkReferenceSetManager* manager() const { return manager_; }
    JtkHierarchy* root() const { return root_; }

private:
    JtkReferenceSetManager* manager_;          // toolkit's manager; not owned
    JtkHierarchy* root_;                       // root node given at creation; not owned
    std::vector<std::string> full_names_;      // set name '-' node name, parallel to sets_
    std::vector<JtkReferenceSet*> sets_;       // toolkit sets; not owned
    bool list_loaded_ = false;                 // the list file was read
    std::vector<std::string> list_names_;      // cleaned, non-empty lines of the list file
};

// Adds part to set with a report at debug level; a failure is only reported.
void add_part_to_ref_set(RefSetStore* store, JtkReferenceSet* set, JtkHierarchy* part);

// 1 when leaf belongs to the hidden-when-invisible selection: always with
// ref_set_hidden; with ref_set_list when the leaf's or the assembly's name is
// a line of the list file. Else 0.
int apply_ref_set_list_file(RefSetStore* store, JtkHierarchy* assembly, JtkHierarchy* leaf);

// The names of a reference-set list file held in memory (size bytes): each
// line cleaned of characters below 32, empty lines dropped. Lines of 512 or
// more characters are reported.
std::vector<std::string> parse_ref_set_list(const char* data, size_t size);

#endif
