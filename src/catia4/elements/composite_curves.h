// Composite curves: a CATIA composite curve or contour (type 24, and 212 when
// nested) is a chain of member curves that exist only inside it. Each member
// is made a standalone entity of the in-memory model, read through the
// ordinary element path and placed as its own GCO curve in consecutive
// slots, in member order, carrying the composite's entity number (he_id),
// identifier ("TAG", with the run option cnode), layer and colour. No GCO
// composite object is made.
//
// Member chain: the member count is the 16-bit count at the start of the
// composite's data sub-record 2; the first member's Index record is named by
// link 11 of the composite's Index record, each next one by link 11 of the
// member before it.
#ifndef KW_CATIA4_ELEMENTS_COMPOSITE_CURVES_H
#define KW_CATIA4_ELEMENTS_COMPOSITE_CURVES_H

#include <cstdint>
#include <vector>

#include "catia4/model/read_id_map.h"
#include "catia4/read/read_context.h"
#include "gco/gco_block.h"

// Reads the composite's members into new slots of the block (num_ents
// raised past them; the block grows as needed, with the visibility masks of
// the drawings' views). colour is the composite's colour index; usage 'n' at
// model level, 'g' inside a higher entity. 0; or -1 when the composite has no
// member that can be read or a member fails, with the failure logged and
// every slot made for the composite freed again (nothing of it stays).
// gco_ids is the caller's map of entity numbers (the members are new
// entities beyond it and are not entered).
int dr_cat_composite_curve(int32_t model, int32_t jent, int32_t layer, int32_t colour, int usage, ReadIdMap gco_ids,
                           gco_block* block, const DrawingList& drawings);

// The member count and the standalone entity numbers made for the members
// (-1 for a member that could not be made). Status that of get_sub2_count
// when it fails; 0 when at least one member was made; 1998 when none was.
void get_composite_members(int32_t model, int32_t jent, int32_t* count, std::vector<int32_t>* members,
                           int32_t* status);

#endif
