// Test helper: walks every GCO id stored in the objects and id-carrying
// attributes of a block's live entities and reports each one that does not
// name a live entity of the type expected there.
#ifndef KW_TESTS_SUPPORT_BLOCK_REFERENCES_H
#define KW_TESTS_SUPPORT_BLOCK_REFERENCES_H

#include <string>
#include <vector>

#include "gco/gco_block.h"

// One line per bad reference ("entity 12 (type 25) surfid 40: not live"); empty
// when every stored id is sound. Values that name no entity by convention (a
// vertex solid below 0, face uses of 0, feature edge entries of 0 or less, CSG
// operands below 1) are not checked.
std::vector<std::string> check_block_references(const gco_block& block);

// Number of ids the last check looked at (so a test can see the walk did work).
int checked_reference_count();

#endif
