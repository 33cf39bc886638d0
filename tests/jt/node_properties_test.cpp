// Tests of the node property writer: attribute rows as JT properties, value
// texts, multi-line keys, the filter list and time stamp, the well-known
// renamings, state codes and the texts the writer repairs or refuses.
#include "jt/node_properties.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "gco/well_known_attributes.h"
#include "jt/node_property_test_support.h"

namespace {

using NodePropertiesTest = NodePropertyTest;

// With no mapping loaded, the kind decides: the three ATTR_UNKNOWN rows are written, and
// BOOKKEEPING, which is ATTR_KNOWN, is left out.
TEST_F(NodePropertiesTest, UnmappedAttributesOfUnknownKindAreWrittenUnderTheirNames) {
    const int32_t d = add_detail();
    const int32_t ints[2] = {3, 4};
    const double reals[2] = {0.5, 1e+20};
    add_int_arr_attribute_k_u(b.block.gco_data, d, 900, "COUNTS", 2, ints, ATTR_UNKNOWN);
    add_double_arr_attribute_k_u(b.block.gco_data, d, 901, "REALS", 2, reals, ATTR_UNKNOWN);
    // In the expected text the blank and line break after "second" come out as a single blank, and
    // so does the \r\n at the end.
    add_text_attribute_k_u(b.block.gco_data, d, 902, "NOTE", "first line\nsecond \nthird\r\n", ATTR_UNKNOWN);
    add_text_attribute_k_u(b.block.gco_data, d, 903, "BOOKKEEPING", "internal", ATTR_KNOWN);

    EXPECT_EQ(put_jt_node_properties(&b.block, d, node_), 0);
    const std::vector<Prop> rows = attribute_props(node_);
    // This stops the test if a row is missing, since the lines below index up to rows[2].
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].key, "COUNTS");
    EXPECT_EQ(rows[0].value, "3 4 ");   // a blank after every value
    EXPECT_EQ(rows[1].value, "0.5 1e+20 ");
    EXPECT_EQ(rows[2].key, "NOTE");
    EXPECT_EQ(rows[2].value, "first line second third ");   // line breaks turned into blanks
    EXPECT_EQ(rows[2].state, 0);
}

TEST_F(NodePropertiesTest, AMappedMultiLineTextGivesOneNumberedPropertyPerLine) {
    // The first column of a mapping line is the attribute name and the second is the JT key it is
    // written under. Numbered keys are built from the second, so K_SOURCE gives K_01.
    use_mapping("K_SOURCE,K,1,0,0,0\nWIDE,W,1,0,0,0\n");
    const int32_t d = add_detail();
    // The empty line gets no number: "three" becomes K_03, not K_04, and the log counts three
    // lines.
    add_text_attribute_k_u(b.block.gco_data, d, 900, "K_SOURCE", "one\ntwo\n\nthree", ATTR_UNKNOWN);
    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += "x\n";
    add_text_attribute_k_u(b.block.gco_data, d, 901, "WIDE", hundred.c_str(), ATTR_UNKNOWN);
    put_jt_node_properties(&b.block, d, node_);
    EXPECT_EQ(value(node_, "K_01"), "one");
    EXPECT_EQ(value(node_, "K_02"), "two");
    EXPECT_EQ(value(node_, "K_03"), "three");
    EXPECT_EQ(value(node_, "K_04"), "<absent>");
    EXPECT_EQ(value(node_, "K"), "<absent>");
    EXPECT_EQ(value(node_, "W_0001"), "x");   // 100 lines take four digits
    EXPECT_EQ(value(node_, "W_0100"), "x");
    EXPECT_NE(written().find("Multi-line attribute with [3] lines\n"), std::string::npos);
    // Only lines with text count. This string has breaks at both ends and an empty line in the
    // middle, yet holds just "a" and "b".
    EXPECT_EQ(count_text_lines("\n\na\n\nb\n"), 2);
    EXPECT_EQ(count_text_lines(""), 0);
}

TEST_F(NodePropertiesTest, WithMultiLineAttributesOffAMappedTextStaysOneProperty) {
    use_mapping("K_SOURCE,K,1,0,0,0\n");
    run_options.disable_multi_line_attribs = 0;
    const int32_t d = add_detail();
    add_text_attribute_k_u(b.block.gco_data, d, 900, "K_SOURCE", "one\ntwo", ATTR_UNKNOWN);
    put_jt_node_properties(&b.block, d, node_);
    EXPECT_EQ(value(node_, "K"), "one two");
}

// The limit is inclusive: 32000 characters are written in full. One more and the whole attribute
// is dropped, with no shortened text in its place.
TEST_F(NodePropertiesTest, ATextBeyond32000CharactersIsSkippedWithAWarning) {
    const int32_t d = add_detail();
    const std::string limit(32000, 'a'), beyond(32001, 'b');
    add_text_attribute_k_u(b.block.gco_data, d, 900, "AT_LIMIT", limit.c_str(), ATTR_UNKNOWN);
    add_text_attribute_k_u(b.block.gco_data, d, 901, "BEYOND", beyond.c_str(), ATTR_UNKNOWN);
    put_jt_node_properties(&b.block, d, node_);
    EXPECT_EQ(value(node_, "AT_LIMIT"), limit);
    EXPECT_EQ(value(node_, "BEYOND"), "<absent>");
    EXPECT_NE(written().find("Very Large (32K plus) attribute detected [BEYOND] (ignored)\n"), std::string::npos);
    // The warning names the attribute it skips, so the name of the one at the limit must not show
    // up in the log.
    EXPECT_EQ(written().find("[AT_LIMIT]"), std::string::npos);
}

TEST_F(NodePropertiesTest, ABlocklessCallWritesOnlyTheTimeStamp) {
    // With no block there is no entity to read, so neither attributes nor translator and unit
    // properties are added. The call still counts as a success and returns 0.
    EXPECT_EQ(put_jt_node_properties(nullptr, -1, node_), 0);
    const std::vector<Prop> all = props(node_);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].key, "Time stamp");
    // The pattern asks for date and time joined by a T and a zone offset with a colon in it. The
    // clock decides the value, so only its form can be checked.
    EXPECT_TRUE(std::regex_match(all[0].value, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
        << all[0].value;
}

// The choice is made on the first call and then kept, so the order of the calls is what this test
// is about. Swapping the design and the detail changes the result for both.
TEST_F(NodePropertiesTest, TheFirstEntityDecidesWhetherTagsAreFilteredForTheProcess) {
    const int32_t d = add_detail();
    set_tag_attribute(b.block.gco_data, design_, "MODEL");
    set_tag_attribute(b.block.gco_data, d, "BOLT");

    // First call on a design of CATIA data: TAG stays, written as Model Name.
    put_jt_node_properties(&b.block, design_, node_);
    EXPECT_EQ(value(node_, "Model Name"), "MODEL");
    JtkAssembly* other = JtkEntityFactory::createAssembly("OTHER");
    put_jt_node_properties(&b.block, d, other);
    EXPECT_EQ(value(other, "Model Name"), "BOLT");

    // First call on a detail: TAG is filtered for the rest of the process.
    reset_node_property_state();
    // The state was just reset, so the next call counts as the first one again. A fresh node is
    // used because the earlier ones already carry a Model Name.
    JtkAssembly* third = JtkEntityFactory::createAssembly("THIRD");
    put_jt_node_properties(&b.block, d, third);
    // The design kept its TAG in the first half of the test. Here it loses it, because the detail
    // was written first.
    put_jt_node_properties(&b.block, design_, third);
    EXPECT_EQ(value(third, "Model Name"), "<absent>");
}

TEST_F(NodePropertiesTest, WellKnownAttributesAreRenamed) {
    const int32_t d = add_detail();
    // The pointer is taken after add_detail, since adding an entity may move the slot array and
    // leave an older pointer dangling.
    gco_data* s = b.block.gco_data;
    // This row is ATTR_KNOWN and no mapping is loaded, yet it is written. The renaming of
    // well-known attributes applies in spite of the kind.
    add_text_attribute_k_u(s, d, ATTR_KEY_MPARTNAME, "MPARTNAME", "part.model", ATTR_KNOWN);
    add_text_attribute_k_u(s, d, ATTR_KEY_FILEOWNER, "FILEOWNER", "jane", ATTR_UNKNOWN);
    add_text_attribute_k_u(s, d, ATTR_KEY_FILESAVETIME, "FILESAVETIME", "Mon Jan  1", ATTR_UNKNOWN);
    // The text is a count of seconds since the epoch, here exactly one day, and it is written as a
    // readable date.
    add_text_attribute_k_u(s, d, ATTR_KEY_MTIME, "MTIME", "86400", ATTR_UNKNOWN);
    add_text_attribute_k_u(s, d, 33300002, "VERSION", "9.9", ATTR_UNKNOWN);
    put_jt_node_properties(&b.block, d, node_);
    EXPECT_EQ(value(node_, "Source Model Name"), "part.model");
    EXPECT_EQ(value(node_, "File Owner"), "jane");
    EXPECT_EQ(value(node_, "File Last Modified"), "Mon Jan  1");
    const time_t day = 86400;
    char expected[64];
    // ctime_r gives local time, so the expected text depends on the time zone of the machine and
    // has to be computed, not spelled out.
    ctime_r(&day, expected);
    // ctime_r ends its text with a line break, which the property does not have.
    expected[std::strlen(expected) - 1] = '\0';
    EXPECT_EQ(value(node_, "Model Save date/time"), expected);
    EXPECT_EQ(value(node_, "VERSION"), "<absent>");

    // A modification time that is not positive gives nothing.
    JtkAssembly* other = JtkEntityFactory::createAssembly("OTHER");
    const int32_t e = add_detail();   // may move the slot array
    add_text_attribute_k_u(b.block.gco_data, e, ATTR_KEY_MTIME, "MTIME", "0", ATTR_UNKNOWN);
    put_jt_node_properties(&b.block, e, other);
    EXPECT_EQ(value(other, "Model Save date/time"), "<absent>");
}

// A PARAMETER_NAME supplies the key for the PARAMETER_VALUE that follows it, so the order in which
// the rows are added matters.
TEST_F(NodePropertiesTest, ParameterPairsAreKeyedByTheLastNameOfThePath) {
    const int32_t d = add_detail();
    gco_data* s = b.block.gco_data;
    // The doubled backslashes are single ones in the text. From Part1\Body\Length only Length is
    // kept as the key.
    add_text_attribute_k_u(s, d, 44448, "PARAMETER_NAME", "Part1\\Body\\Length", ATTR_UNKNOWN);
    add_text_attribute_k_u(s, d, 44449, "PARAMETER_VALUE", "12mm", ATTR_UNKNOWN);
    // Nothing follows the last backslash here. The key is then the backslash itself, since an
    // empty key could not be written.
    add_text_attribute_k_u(s, d, 44448, "PARAMETER_NAME", "Ends\\", ATTR_UNKNOWN);
    add_text_attribute_k_u(s, d, 44449, "PARAMETER_VALUE", "slash", ATTR_UNKNOWN);
    // No value follows this name, so it yields no property, only the message in the log.
    add_text_attribute_k_u(s, d, 44448, "PARAMETER_NAME", "Lonely", ATTR_UNKNOWN);
    put_jt_node_properties(&b.block, d, node_);
    EXPECT_EQ(value(node_, "Length"), "12mm");
    EXPECT_EQ(value(node_, "\\"), "slash");
    EXPECT_EQ(value(node_, "PARAMETER_VALUE"), "<absent>");
    EXPECT_EQ(value(node_, "Lonely"), "<absent>");
    EXPECT_NE(written().find("PARAMETER_NAME attribute found without PARAMETER_VALUE\n"), std::string::npos);

    // With this option the whole path is the key. The result goes to a second node, so keys from
    // the first call cannot be mistaken for it.
    run_options.PARAMETER_TOPNODE_PATH = 1;
    JtkAssembly* other = JtkEntityFactory::createAssembly("OTHER");
    put_jt_node_properties(&b.block, d, other);
    EXPECT_EQ(value(other, "Part1\\Body\\Length"), "12mm");
}

TEST_F(NodePropertiesTest, SelectionSetAttributesRegisterTheirSetsOnce) {
    const int32_t d = add_detail();
    gco_data* s = b.block.gco_data;
    add_text_attribute_k_u(s, d, 900, "SELECTION_SET12", "Bolts", ATTR_UNKNOWN);
    add_text_attribute_k_u(s, d, 901, "SELECTION_SET7", "Bolts", ATTR_UNKNOWN);
    add_text_attribute_k_u(s, d, 902, "MY_SELECTION_SET", "Nuts", ATTR_UNKNOWN);
    put_jt_node_properties(&b.block, d, node_);
    // Each of the three attributes becomes a property, although only two sets are registered.
    EXPECT_EQ(named(node_, "Selection Set").size(), 3u);
    SelectionSetList& sets = SelectionSetList::instance();
    // Sets are told apart by their text, not by the attribute name. "Bolts" comes first with
    // SELECTION_SET12 and keeps id 12; the later SELECTION_SET7 with the same text adds nothing.
    // MY_SELECTION_SET has no number after it, so "Nuts" gets id 0.
    ASSERT_EQ(sets.count(), 2);
    EXPECT_STREQ(sets.name(0), "Bolts");
    EXPECT_EQ(sets.id(0), 12);
    EXPECT_STREQ(sets.name(1), "Nuts");
    EXPECT_EQ(sets.id(1), 0);
}

TEST_F(NodePropertiesTest, StateCodesMarkHiddenInstanceAndUnitsProperties) {
    use_mapping("HIDE_ME,Hidden,6,0,0,0\nMULTI,Multi,6,0,0,0\n");
    const int32_t d = add_detail();
    add_text_attribute_k_u(b.block.gco_data, d, 900, "HIDE_ME", "h", ATTR_UNKNOWN);
    add_text_attribute_k_u(b.block.gco_data, d, 901, "MULTI", "a\nb", ATTR_UNKNOWN);
    add_text_attribute_k_u(b.block.gco_data, d, 902, "PLAIN", "p", ATTR_UNKNOWN);
    // The mode is on while both mapped and unmapped attributes are written, to show which state
    // wins. Hidden comes before instance, and the units property keeps a state of its own.
    set_instance_attribute_mode(1);
    put_jt_node_properties(&b.block, d, node_);
    // The mode is not tied to a node, so it is switched off at once, before an ASSERT could leave
    // the test and pass it on to later ones.
    set_instance_attribute_mode(0);
    ASSERT_EQ(named(node_, "Hidden").size(), 1u);
    EXPECT_EQ(named(node_, "Hidden")[0].state, NODE_PROP_STATE_HIDDEN);
    // The hidden state of a mapping line applies to the numbered properties made from a multi-line
    // text as well.
    EXPECT_EQ(named(node_, "Multi_02")[0].state, NODE_PROP_STATE_HIDDEN);
    EXPECT_EQ(named(node_, "PLAIN")[0].state, NODE_PROP_STATE_INSTANCE);
    EXPECT_EQ(named(node_, "JT_PROP_MEASUREMENT_UNITS")[0].state, NODE_PROP_STATE_UNITS);
}

TEST_F(NodePropertiesTest, NodesCarryingTheSamePropertyShareOneObject) {
    // Every node of a run gets the translator, unit and source properties:
    // one property object serves all the nodes that carry the same key,
    // value and state; another value, state or toolkit generation makes
    // another object, and each node still reads its own values.
    JtkAssembly* first = JtkEntityFactory::createAssembly("FIRST");
    JtkAssembly* second = JtkEntityFactory::createAssembly("SECOND");
    put_jt_node_properties(&b.block, design_, first);
    put_jt_node_properties(&b.block, design_, second);
    ASSERT_EQ(first->numProperties(), second->numProperties());
    // This keeps the loop below from passing on nodes with hardly any properties to compare.
    ASSERT_GE(first->numProperties(), 6);
    for (int i = 0; i < first->numProperties(); ++i) {
        if (first->getProperty(i)->getKey().str() == "Time stamp") continue;   // the clock may tick between
        // The comparison is between pointers: equal texts in two separate objects would fail here.
        EXPECT_EQ(first->getProperty(i), second->getProperty(i)) << first->getProperty(i)->getKey().str();
    }

    JtkAssembly* a = JtkEntityFactory::createAssembly("A");
    JtkAssembly* c = JtkEntityFactory::createAssembly("C");
    ASSERT_EQ(attach_node_property(a, "Colour", "red", 0), 1);
    ASSERT_EQ(attach_node_property(c, "Colour", "blue", 0), 1);
    // Key and value match the "red" of node A, so the state alone has to keep the two apart.
    ASSERT_EQ(attach_node_property(c, "Colour", "red", NODE_PROP_STATE_HIDDEN), 1);
    // Attaching the same property again adds a second entry to the node; it does not replace the
    // first. Node A ends with red and red, node C with blue and hidden red.
    ASSERT_EQ(attach_node_property(a, "Colour", "red", 0), 1);
    EXPECT_EQ(props(a)[0].value, "red");
    EXPECT_EQ(props(c)[0].value, "blue");
    EXPECT_EQ(props(c)[1].value, "red");
    EXPECT_EQ(props(c)[1].state, NODE_PROP_STATE_HIDDEN);
    EXPECT_EQ(props(a)[1].state, 0);
    EXPECT_NE(a->getProperty(0), c->getProperty(1)) << "another state is another property";

    // After the toolkit released every object none of them is handed out
    // again (the sanitizer build sees a released one used).
    JtkEntityFactory::fini();
    JtkEntityFactory::init(0, 0, nullptr);
    // Nodes and properties made before fini() must not be touched from here on, so the check uses
    // a new node. It repeats the earlier key, value and state, the combination a stale entry would
    // match.
    JtkAssembly* later = JtkEntityFactory::createAssembly("LATER");
    ASSERT_EQ(attach_node_property(later, "Colour", "red", 0), 1);
    EXPECT_EQ(props(later)[0].value, "red");
    EXPECT_EQ(props(later)[0].state, 0);
}

TEST_F(NodePropertiesTest, AReleasedCacheMakesEachPropertyAfresh) {
    // The end of an export forgets the properties kept for reuse: the next
    // node gets a property object of its own, with the same value.
    JtkAssembly* before = JtkEntityFactory::createAssembly("BEFORE");
    JtkAssembly* again = JtkEntityFactory::createAssembly("AGAIN");
    JtkAssembly* after = JtkEntityFactory::createAssembly("AFTER");
    ASSERT_EQ(attach_node_property(before, "Colour", "red", 0), 1);
    ASSERT_EQ(attach_node_property(again, "Colour", "red", 0), 1);
    // This shows that sharing works before the release; without it, the difference checked below
    // would prove nothing.
    EXPECT_EQ(before->getProperty(0), again->getProperty(0));
    release_node_property_cache();
    ASSERT_EQ(attach_node_property(after, "Colour", "red", 0), 1);
    // The node BEFORE still holds the first object, so the new one cannot have been given the same
    // address by chance.
    EXPECT_NE(after->getProperty(0), before->getProperty(0));
    EXPECT_EQ(props(after)[0].value, "red");
    EXPECT_EQ(props(after)[0].state, 0);
}

TEST_F(NodePropertiesTest, TextsThatAreNotUtf8AreReadAsLatin1) {
    const int32_t d = add_detail();
    // Each Latin-1 byte from 80 up becomes two bytes in UTF-8: C9 turns into C3 89, E8 into C3 A8
    // and FF into C3 BF. The key is converted as well as the value.
    add_text_attribute_k_u(b.block.gco_data, d, 900, "CAF\xC9", "cr\xE8me \xFF", ATTR_UNKNOWN);
    put_jt_node_properties(&b.block, d, node_);
    EXPECT_EQ(value(node_, "CAF\xC3\x89"), "cr\xC3\xA8me \xC3\xBF");
    // The check covers all properties of the node, including those the writer adds by itself.
    for (const Prop& p : props(node_)) {
        EXPECT_TRUE(JtkString::isUTF8Encoded(p.key.c_str())) << p.key;
        EXPECT_TRUE(JtkString::isUTF8Encoded(p.value.c_str())) << p.value;
    }
}

TEST_F(NodePropertiesTest, KeysTheJtLayerRefusesAreSkippedAndTheRestIsWritten) {
    // The three targets are an empty key and two names that JT files use for their own purposes:
    // the node name and the link to the meta data segment.
    use_mapping("EMPTY_TARGET,,1,0,0,0\nNAME_CLASH,JT_PROP_NAME,1,0,0,0\nLINK,JT_LLPROP_METADATA,1,0,0,0\n");
    const int32_t d = add_detail();
    add_text_attribute_k_u(b.block.gco_data, d, 900, "EMPTY_TARGET", "a", ATTR_UNKNOWN);
    add_text_attribute_k_u(b.block.gco_data, d, 901, "NAME_CLASH", "b", ATTR_UNKNOWN);
    add_text_attribute_k_u(b.block.gco_data, d, 902, "LINK", "c", ATTR_UNKNOWN);
    // This row is added last so that it is reached only if the writer carries on after the three
    // refused keys.
    add_text_attribute_k_u(b.block.gco_data, d, 903, "AFTER", "d", ATTR_UNKNOWN);
    put_jt_node_properties(&b.block, d, node_);
    for (const Prop& p : props(node_)) {
        EXPECT_FALSE(p.key.empty());
        EXPECT_NE(p.key, "JT_PROP_NAME");
        EXPECT_NE(p.key, "JT_LLPROP_METADATA");
    }
    EXPECT_EQ(value(node_, "AFTER"), "d");
    EXPECT_NE(written().find("Property [JT_PROP_NAME] not created by the JT toolkit (skipped)"), std::string::npos);
}

TEST_F(NodePropertiesTest, ViewVisibilityBookkeepingIsNeverWritten) {
    use_mapping("NULL,,1,0,0,0\n");   // every name through under its default key
    const int32_t d = add_detail();
    const int32_t cells[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Both rows are ATTR_KNOWN and this mapping lets BOOKKEEPING through, so the visibility row
    // must be held back by a rule of its own that the mapping cannot lift.
    add_int_arr_attribute_k_u(b.block.gco_data, d, 2, "ENT VIS ATTR", 8, cells, ATTR_KNOWN);
    add_text_attribute_k_u(b.block.gco_data, d, 903, "BOOKKEEPING", "internal", ATTR_KNOWN);
    put_jt_node_properties(&b.block, d, node_);
    EXPECT_EQ(value(node_, "ENT VIS ATTR"), "<absent>");
    EXPECT_EQ(value(node_, "BOOKKEEPING"), "internal");   // kind k reaches the file through the mapping
}

TEST_F(NodePropertiesTest, FormattingCoversEveryValueType) {
    const int32_t d = add_detail();
    // Each group is key, kind, name, type letter, number of values and the values. The arguments
    // are variadic and not converted, so reals need a decimal point and the counts must match what
    // follows.
    gco_attribute_list* list = create_attributes(1900, 4,                  //
                                                 900, 'u', "F", 'f', 2, 1.5, 0.25,   //
                                                 901, 'u', "S", 's', 2, -7, 8,       //
                                                 902, 'u', "C", 'c', 2, 'x', 'y',    //
                                                 903, 'u', "T", 't', 1, "\nstart");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(add_entity_attributes(b.block.gco_data, d, list), 0);
    // The list is no longer needed: the calls below read the rows from the entity. They are
    // addressed by position from 0, which works because nothing else was attached to this new
    // detail.
    free_attributes(&list);
    std::string out;
    ASSERT_EQ(format_attribute_value(&b.block, d, 0, out), 0);
    EXPECT_EQ(out, "1.5 0.25 ");
    format_attribute_value(&b.block, d, 1, out);
    EXPECT_EQ(out, "-7 8 ");
    format_attribute_value(&b.block, d, 2, out);
    EXPECT_EQ(out, "x y ");
    format_attribute_value(&b.block, d, 3, out);
    // A leading line break becomes a blank too. Unlike numbers and characters, a text gets no
    // blank added at its end.
    EXPECT_EQ(out, " start");
    // The four rows have positions 0 to 3, so 4 is the first one out of range.
    EXPECT_EQ(format_attribute_value(&b.block, d, 4, out), -1);
    // The estimate is no exact length: the text of this row, "1.5 0.25 ", takes only 9 characters.
    EXPECT_EQ(estimate_attribute_text_size(&b.block, d, 0), 256);
}

}  // namespace
