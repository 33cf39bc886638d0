// Detail sets: with the collapse-to-sets mode the JT output holds one part
// per CATIA set. Every top-level entity whose SET attribute (key 11001) names
// a set becomes a member of a new detail named after the set, placed by a new
// top-level ditto with the identity transform; the dittos inside each new
// detail are then flattened, so that each set arrives as one part holding its
// geometry.
//
// Per set two entities are appended to the block: the detail (type 35) and the
// ditto (type 36), both with he_id 1, tg_id -1, layer 0, realm 'm', status and
// visible 'y', usage 'n', and the attributes SET and MPARTNAME (kind 'u') and
// TAG (kind 'k'), each holding the set name. A top-level entity without a set
// name joins the set "detailSet" when some entity names that set.
#ifndef KW_JT_DETAIL_SETS_H
#define KW_JT_DETAIL_SETS_H

#include <cstdint>
#include <string>
#include <vector>

#include "base/containers/char_list.h"
#include "gco/gco_block.h"

constexpr int ATTR_KEY_SET = 11001;   // "SET": name of the CATIA set holding the entity

// Name of the set used for top-level entities without a set name.
constexpr const char* DETAIL_SET_FALLBACK = "detailSet";

// The set name of entity id: the text of its SET attribute when its he_id is
// above 0 and the attribute holds exactly one text. True with *name set, else
// false.
bool get_set_name(gco_data* slots, int32_t id, std::string* name);

class DetailSetProcessor {
public:
    DetailSetProcessor() = default;
    DetailSetProcessor(const DetailSetProcessor&) = delete;
    DetailSetProcessor& operator=(const DetailSetProcessor&) = delete;

    // The whole transformation. 0 when the block holds no set (nothing is
    // added); 1 when every set got its detail and ditto and was flattened;
    // -1 when a set could not be added or flattened (reported; the other
    // sets are still made).
    int process(gco_block* block);

    // The distinct set names of the block in order of first appearance.
    void collectSetNames(gco_block* block);
    // Appends the detail and ditto of one set and gathers its members. 0, or
    // -1 when the block could not take them (the block is then unchanged).
    int addSetDitto(gco_block* block, const char* name);
    // Flattens the dittos inside every new set detail. 0, or -1 when one failed.
    int explodeSetDittos(gco_block* block);

    const Generic_Char_List& setNames() const { return names; }

private:
    // Top-level candidates of the set in slot order.
    std::vector<int32_t> gatherSetMembers(gco_block* block, const char* name) const;

    Generic_Char_List names;     // distinct set names in order of first appearance
    int32_t candidates_end = 0;  // entity count when the names were collected: candidates lie below it
    int32_t first_added = 0;     // slot of the first entity the processor added
};

#endif
