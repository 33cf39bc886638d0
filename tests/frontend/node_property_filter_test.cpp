// The Filter block of the configuration file, read by the program's own
// configuration reader, removes metadata names and the time stamp from the
// JT node properties.
#include <gtest/gtest.h>

#include <string>

#include "frontend/config/config_file_reader.h"
#include "gco/well_known_attributes.h"
#include "jt/node_properties.h"
#include "jt/node_property_test_support.h"

namespace {

using NodePropertyFilterTest = NodePropertyTest;

TEST_F(NodePropertyFilterTest, TheConfigurationFilterRemovesNamesAndTheTimeStamp) {
    // Names containing spaces are quoted and SECRET is bare, so both spellings of a value go
    // through the reader.
    const std::string config = write_file(path("tess.config"),
                                          "Filter\n{\n"
                                          "  MetadataKey = \"Source Model Name\"\n"
                                          "  MetadataKey = \"Translation Date/Time\"\n"
                                          "  MetadataKey = SECRET\n"
                                          "}\n");
    set_text_option(run_options.opts_config, config);
    // Both the configuration path and the block reader are set before the properties are put on
    // the node, because the filter is looked up through them.
    install_config_block_reader(read_config_block_value);
    const int32_t d = add_detail();
    add_text_attribute_k_u(b.block.gco_data, d, ATTR_KEY_MPARTNAME, "MPARTNAME", "part.model", ATTR_UNKNOWN);
    add_text_attribute_k_u(b.block.gco_data, d, 900, "SECRET", "x", ATTR_UNKNOWN);
    add_text_attribute_k_u(b.block.gco_data, d, 901, "KEPT", "y", ATTR_UNKNOWN);
    // The Filter block does not name this key, yet the single row expected below means it must not
    // appear among the attribute properties either.
    add_text_attribute_k_u(b.block.gco_data, d, 902, "REFASSYNAME", "z", ATTR_UNKNOWN);
    put_jt_node_properties(&b.block, d, node_);
    const std::vector<Prop> rows = attribute_props(node_);
    // Fatal, because rows[0] is read next.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].key, "KEPT");
    EXPECT_EQ(value(node_, "Time stamp"), "<absent>");
    // The configuration's own path is still written, which shows the filter drops just the names
    // it matches.
    EXPECT_EQ(value(node_, "Translator Config"), config);
}

}  // namespace
