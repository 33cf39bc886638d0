// The rows the typed adders append to an entity that already has a list,
// in place, are the rows that a one-row list copied onto it (the way of
// add_entity_attributes) gives: keys, kinds, names (a long one cut short),
// types and values to the bit; and they own their values (rows deleted and
// the block freed under the sanitizers).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gco/attribute_list.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "support/attribute_rows_text.h"

namespace attribute_row_append_tests {

// A block of a few empty slots, freed with what they hold.
struct AppendBlock {
    gco_block block{};
    AppendBlock() {
        block.gco_data = static_cast<gco_data*>(std::calloc(4, sizeof(gco_data)));
        block.max_ents = 4;
        block.num_ents = 4;
        for (int i = 0; i < 4; ++i) block.gco_data[i].he_id = i;
    }
    ~AppendBlock() { free_gco_block(&block); }
};

// The rows a typed adder appends to an entity with a list: the same as the
// old way, a one-row list copied on and freed.
TEST(AttributeRowAppend, AppendedRowsAreTheRowsAOneRowListCopiedOnGave) {
    AppendBlock fast, old;
    const double ds[3] = {1.5, -2.25, 1e-300};
    const int32_t is[2] = {7, -9};
    // The first row of each: the packed list as the entity's own.
    ASSERT_EQ(add_double_attribute(fast.block.gco_data, 1, 5001, "EDGE_TOL", 0.25), 0);
    ASSERT_EQ(add_double_attribute(old.block.gco_data, 1, 5001, "EDGE_TOL", 0.25), 0);
    ASSERT_EQ(attach_int_attribute(fast.block.gco_data, 1, 5101, "EDGE_TYPE_AND_FORM", 1003), 0);
    ASSERT_EQ(attach_double_attribute(fast.block.gco_data, 1, 5030, "FACE_SELF_INTERSECT", 3, ds), 0);
    ASSERT_EQ(attach_int_array_attribute(fast.block.gco_data, 1, 77, "INTS", 2, is), 0);
    ASSERT_EQ(add_double_attribute_k_u(fast.block.gco_data, 1, 78, "KNOWN", 3.0, ATTR_KNOWN), 0);
    ASSERT_EQ(add_int_attribute_k_u(fast.block.gco_data, 1, 79, "KNOWN INT", 4, ATTR_KNOWN), 0);
    ASSERT_EQ(add_double_arr_attribute_k_u(fast.block.gco_data, 1, 80, "", 2, ds, ATTR_UNKNOWN), 0);
    ASSERT_EQ(add_int_arr_attribute_k_u(fast.block.gco_data, 1, 81,
                                        "A NAME LONGER THAN THE EIGHTY CHARACTERS OF A ROW NAME, WHICH IS CUT "
                                        "SHORT WHERE THE ROW ENDS",
                                        1, is, ATTR_KNOWN),
              0);
    auto add_old = [&](int key, char kind, const char* name, char type, int count, const void* values) {
        gco_attribute_list* list = create_attributes(1902, 1, key, kind, name, type, count, values);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(add_entity_attributes(old.block.gco_data, 1, list), 0);
        free_attributes(&list);
    };
    const int32_t code = 1003;
    const double known = 3.0;
    const int32_t four = 4;
    add_old(5101, ATTR_UNKNOWN, "EDGE_TYPE_AND_FORM", 'i', 1, &code);
    add_old(5030, ATTR_UNKNOWN, "FACE_SELF_INTERSECT", 'd', 3, ds);
    add_old(77, ATTR_UNKNOWN, "INTS", 'i', 2, is);
    add_old(78, ATTR_KNOWN, "KNOWN", 'd', 1, &known);
    add_old(79, ATTR_KNOWN, "KNOWN INT", 'i', 1, &four);
    add_old(80, ATTR_UNKNOWN, "", 'd', 2, ds);
    add_old(81, ATTR_KNOWN,
            "A NAME LONGER THAN THE EIGHTY CHARACTERS OF A ROW NAME, WHICH IS CUT SHORT WHERE THE ROW ENDS", 'i', 1,
            is);
    EXPECT_EQ(attribute_rows_text(fast.block), attribute_rows_text(old.block));
    const gco_attribute_list* list = fast.block.gco_data[1].attributes;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->num_attributes, 8);
    // Each row owns its values: deleting rows and freeing the block leaves
    // nothing behind (the sanitizer build sees to that).
    EXPECT_EQ(delete_attribute(fast.block.gco_data, 1, 0), 0);
    EXPECT_EQ(delete_attribute(fast.block.gco_data, 1, 3), 0);
    EXPECT_EQ(fast.block.gco_data[1].attributes->num_attributes, 6);
    int index = -1;
    ASSERT_EQ(find_attribute_by_key(fast.block.gco_data, 1, 5030, &index), 0);
    double back[3] = {0, 0, 0};
    int count = 3;
    ASSERT_EQ(get_attribute_doubles(fast.block.gco_data, 1, index, &count, back), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(back[2], 1e-300);
}

}  // namespace attribute_row_append_tests
