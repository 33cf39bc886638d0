// Copies of block slots kept while a face split edits them, so that a
// failure part-way can put every kept slot back as it was and empty the
// slots the split had filled (which count as free again).
#ifndef KW_REPAIR_SLOT_SNAPSHOT_H
#define KW_REPAIR_SLOT_SNAPSHOT_H

#include <cstdint>
#include <utility>
#include <vector>

#include "gco/gco_block.h"

class SlotSnapshot {
public:
    SlotSnapshot() = default;
    SlotSnapshot(const SlotSnapshot&) = delete;
    SlotSnapshot& operator=(const SlotSnapshot&) = delete;
    ~SlotSnapshot();
    // Keeps a copy of slot id (ids of 0 or below, and ids kept already, are
    // passed over). false when the copy cannot be made.
    bool keep(gco_data* slots, int32_t id);
    // Puts every kept copy back into its slot, freeing what the slot held.
    void restore(gco_data* slots);

private:
    std::vector<std::pair<int32_t, gco_data>> saved_;
};

// Frees the entities of slots from .. to - 1 and leaves them unused.
void clear_new_slots(gco_data* slots, int32_t from, int32_t to);

#endif
