// Tolerance attributes of edges and vertices (see ps_tolerance_attributes.h).
#include "parasolid/ps_tolerance_attributes.h"

#include "gco/attribute_list.h"

namespace {

// The index is checked against the row count and the row must hold doubles, so *value is written
// only when true is returned.
bool first_double(gco_data* slots, int32_t id, int index, double* value) {
    const gco_attribute_list* list = slots[id].attributes;
    if (list == nullptr || list->attributes == nullptr || index < 0 || index >= list->num_attributes) return false;
    const gco_attribute& row = list->attributes[index];
    if (row.value_type != 'd' || row.num_values < 1 || row.values == nullptr) return false;
    *value = row.values[0].d;
    return true;
}

}  // namespace

// A negative id or null slots is answered with false before any slot is read.
bool tolerance_value(gco_data* slots, int32_t id, int key, int which, double* value) {
    if (slots == nullptr || id < 0) return false;
    // index carries the last match from call to call; -1 starts the search, and found keeps the
    // latest hit once the search fails.
    int index = -1, found = -1;
    while (find_next_attribute_by_key(slots, id, key, &index) == 0) {
        found = index;
        if (which == 0) break;
    }
    return found >= 0 && first_double(slots, id, found, value);
}

int set_tolerance_rows(gco_data* slots, int32_t id, int key, double value) {
    if (slots == nullptr || id < 0) return 0;
    int index = -1, set = 0;
    // A row that refuses the value is left out of the count, but the rows after it are still
    // tried.
    while (find_next_attribute_by_key(slots, id, key, &index) == 0)
        if (set_attribute_doubles(slots, id, index, 1, &value) == 0) ++set;
    return set;
}

bool set_last_tolerance_row(gco_data* slots, int32_t id, int key, double value) {
    if (slots == nullptr || id < 0) return false;
    int index = -1, found = -1;
    while (find_next_attribute_by_key(slots, id, key, &index) == 0) found = index;
    // With no matching row found stays -1, and nothing is written.
    return found >= 0 && set_attribute_doubles(slots, id, found, 1, &value) == 0;
}
