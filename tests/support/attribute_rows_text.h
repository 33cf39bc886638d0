// Every attribute row of every slot of a block as text, one line a row (slot
// id, key, name, kind and value type, then the values, doubles printed to the
// bit as hex floats): for tests that show two ways of making or editing
// attributes leave the same rows.
#ifndef KW_TESTS_SUPPORT_ATTRIBUTE_ROWS_TEXT_H
#define KW_TESTS_SUPPORT_ATTRIBUTE_ROWS_TEXT_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "gco/attribute_list.h"
#include "gco/gco_block.h"

inline std::string attribute_rows_text(const gco_block& block) {
    std::string out;
    char text[64];
    for (int32_t id = 0; id < block.num_ents; ++id) {
        const gco_attribute_list* list = block.gco_data[id].attributes;
        for (int r = 0; list && list->attributes && r < list->num_attributes; ++r) {
            const gco_attribute& a = list->attributes[r];
            out += std::to_string(id) + " " + std::to_string(a.key) + " " + a.name + " " + a.kind + a.value_type;
            for (int v = 0; a.values && v < a.num_values; ++v) {
                if (a.value_type == 'd') std::snprintf(text, sizeof text, " %a", a.values[v].d);
                else if (a.value_type == 'i') std::snprintf(text, sizeof text, " %d", a.values[v].i);
                else std::snprintf(text, sizeof text, " ?");
                out += text;
            }
            out += "\n";
        }
    }
    return out;
}

#endif
