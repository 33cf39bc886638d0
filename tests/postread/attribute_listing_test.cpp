// Attribute listing: the file's blocks, the value texts of every kind, the
// name filter, and damaged input (missing or over-long name lists, huge and
// non-UTF-8 texts, a mask row that holds no text).
#include "postread/attribute_listing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "base/containers/char_list.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "support/postread_test_support.h"
#include "support/test_constants.h"
#include "support/test_output_dir.h"

namespace {

// Builds small entity blocks in memory, attaches attribute rows to them and compares what the
// listing code makes of them with exact texts. The checks work at three levels:
// attribute_value_text for one row, collect_entity_attributes for the names and values of one
// entity, and write_attribute_listing for the whole file, which the fixture's listing helper has
// written and reads back. Settings go in through the shared run_options, and messages are read
// back with written(). Entity ids follow the order of adding, from 0, and the expected texts
// depend on that.
const char* const kSeparator = "\n--------------------------------------------------------------------\n";

class AttributeListingTest : public PostReadTest {
protected:
    // The files have fixed names in a shared directory and are not removed afterwards, so a new
    // test needs a name no other test uses.
    std::string output_path(const char* name) const { return std::string(KW_TEST_OUTPUT_DIR) + "/attribute_listing_" + name; }
    static std::string read_file(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened gives an empty text, so a listing that was never written
        // shows up as a failed comparison.
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void write_file(const std::string& path, const std::string& content) {
        // The stream closes when the function returns, so the content is complete before the code
        // under test opens the file.
        std::ofstream out(path, std::ios::binary);
        out << content;
    }
    // Writes the listing of the block into a file of the test and returns it.
    std::string listing(TestBlock& block, const char* name) {
        const std::string path = output_path(name);
        // run_options keeps this pointer after the function has ended, so it gets a heap copy and
        // not the buffer of the local path.
        run_options.attributes_file = strdup(path.c_str());
        write_attribute_listing(&block.block);
        return read_file(path);
    }
    // The value text of the entity's only row.
    static std::string value_of(TestBlock& block, int32_t id) {
        std::string text;
        attribute_value_text(block.slots(), block.count(), id, 0, &text);
        return text;
    }
};

TEST_F(AttributeListingTest, ModelWithoutDesignOrInstances) {
    TestBlock block;
    block.add(GCO_POINT, create_point(100, 0.0, 0.0, 0.0));
    // Even with nothing to list, the file has its heading and two separators: the one that ends
    // the design section and the one that ends the file.
    EXPECT_EQ(listing(block, "empty.txt"), std::string("Attributes in GCO\n\n") + kSeparator + kSeparator);
}

TEST_F(AttributeListingTest, InstancesOfOneDetailListTheDetailOnce) {
    TestBlock block;
    const int32_t design_id = block.add(GCO_DESIGN, create_design(-1));
    attach_text_attribute(block.slots(), design_id, 9, "MODEL", "m1");
    const int32_t detail_id = block.add(GCO_DETAIL, create_detail(0), 'g');
    attach_text_attribute(block.slots(), detail_id, 1001, "TAG", "PART");
    for (int k = 0; k < 3; ++k) {
        const int32_t id = block.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, kIdentityPlacement));
        attach_int_attribute(block.slots(), id, 7, "NUMBER", k);
    }
    // This instance, id 5, has no attributes and must not produce a block, not even a heading.
    const int32_t bare = block.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, kIdentityPlacement));
    (void)bare;
    // The design is id 0, the detail 1 and the numbered instances 2 to 4. The detail's block
    // follows the first instance that places it and is not repeated after instances 3 and 4. The
    // additional separator at the end closes the file.
    EXPECT_EQ(listing(block, "instances.txt"),
              std::string("Attributes in GCO\n\n") + "Design Ent Attrs\n\n\tMODEL = m1\n" + kSeparator +
                  "Ditto Ent Attrs - (instance_node) (2) -> (part_node) (1) \n\n\tNUMBER = 0\n" + kSeparator +
                  "Detail Ent Attrs - (part_node) (1)\n\n\tTAG = PART\n" + kSeparator +
                  "Ditto Ent Attrs - (instance_node) (3) -> (part_node) (1) \n\n\tNUMBER = 1\n" + kSeparator +
                  "Ditto Ent Attrs - (instance_node) (4) -> (part_node) (1) \n\n\tNUMBER = 2\n" + kSeparator +
                  kSeparator);
}

TEST_F(AttributeListingTest, ValueTextsByKind) {
    TestBlock block;
    const int32_t text = block.add(GCO_POINT, create_point(0));
    // A line break inside a value would break the one line per attribute layout, so both the
    // newline and the carriage return must come out as blanks.
    attach_text_attribute(block.slots(), text, 5, "T", "a\nb\rc");
    const int32_t integers = block.add(GCO_POINT, create_point(0));
    const int32_t values[3] = {1, 2, 3};
    attach_int_array_attribute(block.slots(), integers, 5, "I", 3, values);
    const int32_t third = block.add(GCO_POINT, create_point(0));
    const double one_third = 1.0 / 3.0;
    attach_double_attribute(block.slots(), third, 5, "D", 1, &one_third);
    const int32_t single = block.add(GCO_POINT, create_point(0));
    // The same number as in the row before, but with value type 'f': it is printed with six
    // digits, where the double row gets sixteen.
    block.slots()[single].attributes = create_attributes(1900, 1, 5, 'u', "F", 'f', 1, one_third);
    const int32_t mixed = block.add(GCO_POINT, create_point(0));
    block.slots()[mixed].attributes = create_attributes(1900, 1, 5, 'u', "C", 'c', 2, 'x', 'y');
    const int32_t shorts = block.add(GCO_POINT, create_point(0));
    block.slots()[shorts].attributes = create_attributes(1900, 1, 5, 'u', "S", 's', 2, -4, 9);
    EXPECT_EQ(value_of(block, text), "a b c");
    EXPECT_EQ(value_of(block, integers), "1 2 3");
    EXPECT_EQ(value_of(block, third), "0.3333333333333333");
    EXPECT_EQ(value_of(block, single), "0.333333");
    EXPECT_EQ(value_of(block, mixed), "x y");
    EXPECT_EQ(value_of(block, shorts), "-4 9");
    // The old content shows that the text is cleared even when there is no such row. Row 1 is just
    // past the entity's only row, and the return value 0 reports that nothing was found.
    std::string none = "left over";
    EXPECT_EQ(attribute_value_text(block.slots(), block.count(), text, 1, &none), 0);
    EXPECT_EQ(none, "");
    // Id 99 lies past the end of the block and has to be turned down by the count, before any slot
    // is read.
    EXPECT_EQ(attribute_value_text(block.slots(), block.count(), 99, 0, &none), 0);
}

TEST_F(AttributeListingTest, ParametersPairUpOnlyWhenTheCountsAgree) {
    TestBlock block;
    const int32_t id = block.add(GCO_POINT, create_point(0));
    attach_text_attribute(block.slots(), id, 44448, "PARAM NAME", "length");
    attach_text_attribute(block.slots(), id, 44449, "PARAM VALUE", "12");
    std::vector<std::string> names;
    std::vector<std::string> values;
    // One name row and one value row make a pair, which adds the entry length = 12. The value row
    // is also listed under its own name, while the name row is not, so two rows give two entries.
    EXPECT_EQ(collect_entity_attributes(&block.block, id, &names, &values), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"PARAM VALUE", "length"}));
    EXPECT_EQ(values, (std::vector<std::string>{"12", "12"}));
    attach_text_attribute(block.slots(), id, 44448, "PARAM NAME", "width");
    // Now two names stand against one value, so nothing is paired and only the value row remains.
    // The exact comparison also shows that the vectors are refilled: the entries of the first call
    // are gone.
    EXPECT_EQ(collect_entity_attributes(&block.block, id, &names, &values), 1);
    EXPECT_EQ(names, (std::vector<std::string>{"PARAM VALUE"}));
    EXPECT_EQ(collect_entity_attributes(&block.block, -1, &names, &values), 0);
}

TEST_F(AttributeListingTest, MassPropertiesOfASolidAreFiveLines) {
    TestBlock block;
    // The solid has no geometry behind it, so the five lines can only come from the attribute row.
    const int32_t solid = block.add(GCO_BREP, nullptr);
    const double mass[5] = {8.0, 24.0, 1.0, 2.0, 3.25};
    attach_double_attribute(block.slots(), solid, 80001, "MPROPS", 5, mass);
    const int32_t detail_id = block.add(GCO_DETAIL, create_detail(0));
    attach_double_attribute(block.slots(), detail_id, 80001, "MPROPS", 5, mass);
    std::vector<std::string> names;
    std::vector<std::string> values;
    EXPECT_EQ(collect_entity_attributes(&block.block, solid, &names, &values), 5);
    // The names are padded to ten characters, blanks included, so the values line up in a listing.
    // The values have three decimals: 3.25 becomes 3.250.
    EXPECT_EQ(names, (std::vector<std::string>{"Volume mm3", "Area   mm2", "CofG x mm ", "CofG y mm ", "CofG z mm "}));
    EXPECT_EQ(values, (std::vector<std::string>{"8.000", "24.000", "1.000", "2.000", "3.250"}));
    // Only solids have mass properties to read: the detail's row is dropped.
    EXPECT_EQ(collect_entity_attributes(&block.block, detail_id, &names, &values), 0);
}

TEST_F(AttributeListingTest, HugeAndLatin1TextsAndMaskRows) {
    run_options.warnings = 1;
    TestBlock block;
    const int32_t id = block.add(GCO_POINT, create_point(0));
    // 40000 characters are past the 32K limit, so this row is left out and reported by name. The
    // row after it must still be collected.
    attach_text_attribute(block.slots(), id, 5, "HUGE", std::string(40000, 'x').c_str());
    attach_text_attribute(block.slots(), id, 5, "LATIN", "caf\xe9");
    // A copied visibility mask row: type 't' but its cells hold a count and a mask.
    gco_attribute_list* list = block.slots()[id].attributes;
    // The braces set the members not assigned below to zero.
    gco_attribute mask_row{};
    mask_row.kind = 'k';
    mask_row.key = 1;
    std::strcpy(mask_row.name, "VIEW ENT VIS BITMASK");
    mask_row.value_type = 't';
    mask_row.num_values = 2;
    gco_attribute_value cells[2];
    unsigned char mask[17] = {0xff, 0x0f};
    // A reader that trusted type 't' would look for a text in this cell, which holds the number
    // 16.
    cells[0].i = 16;
    cells[1].mask = mask;
    mask_row.values = cells;
    modify_attributes(&list, 101, &mask_row);
    std::vector<std::string> names;
    std::vector<std::string> values;
    // Three rows go in and two come out: only HUGE is dropped. The mask row keeps its place with
    // an empty value, so names and values stay the same length.
    EXPECT_EQ(collect_entity_attributes(&block.block, id, &names, &values), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"LATIN", "VIEW ENT VIS BITMASK"}));
    // The single Latin-1 byte e9 is converted to its two-byte UTF-8 form, c3 a9.
    EXPECT_EQ(values, (std::vector<std::string>{"caf\xc3\xa9", ""}));
    EXPECT_NE(written().find("Very Large (32K plus) attribute detected [HUGE] (ignored)\n"), std::string::npos);
}

TEST_F(AttributeListingTest, NameListFiltersAndReportsBadLines) {
    run_options.warnings = 1;
    const std::string list_path = output_path("names.txt");
    // The first line ends in a carriage return and a newline, and both must go, or the name would
    // not match. The second line is 2000 characters long, past the limit of 1023.
    write_file(list_path, "KEEP\r\n" + std::string(2000, 'n') + "\nALSO\n");
    Generic_Char_List names;
    EXPECT_EQ(read_name_list_file(list_path.c_str(), &names), 0);
    // A count of 2 shows that the long line is skipped as a whole: its remainder is not taken for
    // another name, and reading goes on with ALSO. The result is still 0, as a bad line is not a
    // failure.
    EXPECT_EQ(names.count, 2u);
    EXPECT_TRUE(names.contains("KEEP"));
    EXPECT_TRUE(names.contains("ALSO"));
    EXPECT_NE(written().find("line 2 is longer than 1023 characters - ignored\n"), std::string::npos);

    TestBlock block;
    const int32_t design_id = block.add(GCO_DESIGN, create_design(-1));
    attach_text_attribute(block.slots(), design_id, 9, "KEEP", "yes");
    attach_text_attribute(block.slots(), design_id, 9, "DROP", "no");
    // With a name list set, only rows named in it are listed, so DROP disappears while the layout
    // around KEEP stays the same.
    run_options.attr_file_include = strdup(list_path.c_str());
    EXPECT_EQ(listing(block, "filtered.txt"),
              std::string("Attributes in GCO\n\nDesign Ent Attrs\n\n\tKEEP = yes\n") + kSeparator + kSeparator);
}

TEST_F(AttributeListingTest, MissingFilesAreReported) {
    run_options.warnings = 1;
    run_options.errors = 1;
    Generic_Char_List names;
    EXPECT_EQ(read_name_list_file("/nonexistent/names.txt", &names), -1);
    EXPECT_NE(written().find("Attribute name list file /nonexistent/names.txt cannot be opened"), std::string::npos);
    TestBlock block;
    block.add(GCO_DESIGN, create_design(-1));
    run_options.attributes_file = strdup("/nonexistent/listing.txt");
    // The function's result is not looked at here; a listing file that cannot be created is
    // recognised by its message.
    write_attribute_listing(&block.block);
    EXPECT_NE(written().find("Attribute listing file /nonexistent/listing.txt cannot be created"), std::string::npos);
}

}  // namespace
