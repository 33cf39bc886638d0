// Occurrence tree: turns the shared assembly structure of a block into a tree
// with its own branch per placement, in place, before the JT structure is
// written.
//
// In a block an assembly is a tree of details (type 35, member lists) placed
// by dittos (type 36). A detail placed by several dittos is shared. flush
// gives every further placement of a sub-assembly (a detail with a live ditto
// among its members) its own branch: a new detail holding copies of the
// member dittos, recursively; and every further placement of a leaf detail
// its own copy of the detail (same members, PMI entities copied). Details are
// flushed by depth, top first, so a leaf that a new branch places twice is
// cloned when its own depth comes. PMI entities (type 37) in the copies are
// unique entities: the 3D views (type 46) that show the original list the
// copy too, and their AT_TYPE geometry links are prefixed with the placing
// ditto's he_id. Finally every ditto's he_id becomes its GCO id and every
// PMI link to an edge or face gains a row naming the ditto whose detail holds
// that geometry.
//
// New details: type 35, layer 0, realm 'm', status and visible 'y', usage
// 'g', he_id 1, the TAG of the detail they replace. New dittos: the same
// header values, he_id their own GCO id, the ORIG_DITTO_ID of the ditto they
// copy. Copies of PMI entities keep the he_id of the entity they copy.
//
// Bad structure: a detail that places itself (directly or through other
// details) is reported and not followed again, so no walk or copy runs away;
// branches nested deeper than kOccurrenceTreeMaxDepth levels are reported and
// not copied further. When the block cannot grow the flush stops with an
// error, leaving every entity made so far complete.
#ifndef KW_JT_OCCURRENCE_TREE_H
#define KW_JT_OCCURRENCE_TREE_H

#include <cstdint>
#include <string>
#include <vector>

#include "gco/gco_block.h"

constexpr int ATTR_KEY_AT_TYPE = 8884;             // "AT_TYPE": PMI geometry links, "KIND,he_id,..."
constexpr int ATTR_KEY_VIEW_VISIBLE_PMI = 30301;   // "view_visible_pmi": a PMI entity shown in a 3D view
constexpr int ATTR_KEY_ORIG_DITTO_ID = 40011;      // "ORIG_DITTO_ID": the ditto a ditto was copied from

// Deepest nesting of dittos the manager copies, searches or prints.
constexpr int kOccurrenceTreeMaxDepth = 255;

class Generic_GCO_Manager {
public:
    // The process's manager, made at the first call and never destroyed.
    static Generic_GCO_Manager* instance();

    // Attaches the block of the current run; INFO with its entity count.
    void setBlock(gco_block* block);
    // Builds the occurrence tree (see above). leaf_cloning 1 copies further
    // placements of leaf details; unique_pmi 1 copies PMI entities into new
    // branches and adds the ditto links.
    void flush(int32_t leaf_cloning, int32_t unique_pmi);
    // Logs every top-level ditto and the dittos below it, one line each.
    void printTree(const char* title);

    // ---- Inner operations, open for the stages that inspect the tree ----

    // Live details in slot order.
    std::vector<int32_t> listDetails() const;
    // Ditto levels between the top and the first placement of the detail,
    // found depth first: 0 under a top-level ditto, -1 when no ditto reaches it.
    int detailDepth(int32_t detail_id) const;
    // True for a detail with a live ditto among its members, or a ditto whose
    // detail is one.
    bool isSubAssembly(int32_t id) const;
    // Appends item to the member list of detail_id and marks the detail 'g';
    // an id that is not a detail is reported and nothing changes.
    int addItemToDetail(int32_t detail_id, int32_t item_id);
    // The ditto at or below x whose own detail holds the edge (edge true) or
    // face with he_id, or -1.
    int32_t findGeomParentDitto(int32_t ditto_id, int32_t he_id, bool edge);
    // Prefixes the AT_TYPE rows of the PMI members of detail_id (-1: the
    // ditto's own detail) with "\tDITTO,<he_id of ditto>,". 1, or 0 when the
    // id is not a ditto.
    int updatePMIGeomAttrToInstance(int32_t ditto_id, int32_t detail_id);

private:
    Generic_GCO_Manager() = default;

    void flushDetail(int32_t detail_id);
    int32_t makeNewBranch(int32_t ditto_id, std::vector<int32_t>* path);
    int32_t cloneBranchDetail(int32_t detail_id);
    int32_t cloneLeafDetail(int32_t detail_id, int32_t ditto_id);
    int32_t copyDitto(int32_t ditto_id);
    int32_t newDetail(int32_t replaced_detail);
    int32_t copyPMI(int32_t pmi_id);
    void updateViews(int32_t first_new_slot, const std::vector<int32_t>& originals,
                     const std::vector<int32_t>& copies, const char* ending);
    void linkPMIToGeometry();
    int32_t findGeomParentDittoAt(int32_t ditto_id, int32_t he_id, bool edge, std::vector<int32_t>* path);
    void printBranch(int32_t ditto_id, int level, std::vector<int32_t>* path);
    // Next free slot, grown first when the block is full; -1 when it cannot grow.
    int32_t takeSlot();
    int growBlock();
    // Stores object under a new subordinate header of type in slot id (from
    // takeSlot) and counts it. False when either is missing (reported, the
    // flush stops making entities); the caller then frees object.
    bool storeNew(int32_t id, int type, void* object, int32_t he_id, const char* what);
    std::string tagOf(int32_t id) const;

    gco_block* block = nullptr;      // block of the current run; null before setBlock
    int32_t leaf_cloning = 0;        // 1: further placements of leaves are cloned
    int32_t unique_pmi = 0;          // 1: PMI copied into branches and linked to dittos
    int32_t first_occurrence = -1;   // first ditto placing the detail being flushed; -1 none
    bool out_of_room = false;        // the block could not grow during this flush
};

#endif
